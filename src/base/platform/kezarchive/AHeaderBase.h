#pragma once

// The base of every object an archive stores: where it stands in the archive file and what
// kind of object it is.

#include "base/platform/kezarchive/KzaModel.h"

#include <cstdint>

class CVDBArchive;

class CAHeaderBase
{
public:
    // The object kinds GetARObjectType reports.
    enum EARObjectType : int
    {
        eFreeBlock = 0,
        eComment = 1,
        eKeyword = 2,
        eUser = 3,
        eFileHeader = 4,
        eFileName = 5,
        ePathName = 6,
        eUnitHeader = 7,
        eUnitData = 8,
        eAddonTempl = 10,
        eExtHeaderItem = 11,
    };

    CAHeaderBase() = default;
    CAHeaderBase(const CAHeaderBase&) = default;
    CAHeaderBase& operator=(const CAHeaderBase&) = default;
    virtual ~CAHeaderBase();

    virtual int GetARObjectType() const noexcept = 0;

    // The segment's byte offset in the archive file; with framed false the offset of its
    // payload. 0: not stored (yet).
    std::uint64_t GetPosition(bool framed = true) const noexcept;
    std::uint64_t GetPrevPosition() const noexcept { return m_segment.prev; }
    std::uint64_t GetNextPosition() const noexcept { return m_segment.next; }
    // Bytes the segment takes in the file; with framed false its payload only.
    std::uint64_t SizeOnDisk(bool framed = true) const noexcept;

    CVDBArchive* GetArchive() const noexcept { return m_pArchive; }
    void SetArchive(CVDBArchive* archive) noexcept { m_pArchive = archive; }
    // Cuts the link to the archive; the values stay.
    void Detach() noexcept { m_pArchive = nullptr; }

    // Where the object is stored, as the segment walk reports it.
    void SetSegment(const kez::kza::SegmentInfo& segment) noexcept { m_segment = segment; }
    const kez::kza::SegmentInfo& GetSegment() const noexcept { return m_segment; }

protected:
    CVDBArchive* m_pArchive = nullptr;
    kez::kza::SegmentInfo m_segment;
};

// A block of the file that holds removed data until the archive is packed.
class CAFreeBlock : public CAHeaderBase
{
public:
    CAFreeBlock() = default;
    explicit CAFreeBlock(const kez::kza::SegmentInfo& segment);
    int GetARObjectType() const noexcept override { return eFreeBlock; }
};
