#include "base/platform/kezarchive/AHeaderBase.h"

#include "base/platform/kezarchive/KzaFormat.h"

namespace {
constexpr std::uint64_t kFrameBefore = kez::kza::format::kSegmentHead;
constexpr std::uint64_t kFrameAfter = kez::kza::format::kSegmentOverhead - kez::kza::format::kSegmentHead;
} // namespace

CAHeaderBase::~CAHeaderBase() = default;

std::uint64_t CAHeaderBase::GetPosition(bool framed) const noexcept
{
    if (framed || m_segment.position == 0)
        return m_segment.position;
    return m_segment.position + kFrameBefore;
}

std::uint64_t CAHeaderBase::SizeOnDisk(bool framed) const noexcept
{
    if (framed)
        return m_segment.sizeOnDisk;
    return m_segment.sizeOnDisk >= kFrameBefore + kFrameAfter ? m_segment.sizeOnDisk - kFrameBefore - kFrameAfter : 0;
}

CAFreeBlock::CAFreeBlock(const kez::kza::SegmentInfo& segment)
{
    m_segment = segment;
}
