#include "platform/kezarchive/AHeaderBase.h"

namespace {
// The segment frame: kind, flags, length, prev and next before the payload, its CRC-64 after.
constexpr std::uint64_t kFrameBefore = 28;
constexpr std::uint64_t kFrameAfter = 8;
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
