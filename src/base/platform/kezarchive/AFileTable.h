#pragma once

#include "base/platform/dbcommon/UUIDIndex.h"
#include "base/platform/kezarchive/AFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The file headers of the archive, one per object UUID, in stored order.
class CAFileTable
{
public:
    CAFileTable() = default;
    CAFileTable(const CAFileTable&) = delete;
    CAFileTable& operator=(const CAFileTable&) = delete;

    std::size_t size() const noexcept { return m_files.size(); }
    bool empty() const noexcept { return m_files.empty(); }
    // Null when the archive holds no header for uuid.
    CAFileHeader* GetFile(const GUID& uuid) const noexcept;
    CAFileHeader* operator[](const GUID& uuid) const noexcept { return GetFile(uuid); }
    // Every header in stored order.
    const std::vector<CAFileHeader*>& Unsorted() const noexcept { return m_view; }

    void Reserve(std::size_t count);
    // Null (and record untouched) when record has the null UUID or one the table holds.
    CAFileHeader* Add(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive);
    // Adds without looking for a header of that UUID (null when it is null); IndexAdded, before
    // any other call, then indexes what was added so, keeping the first header of each UUID.
    CAFileHeader* AddUnindexed(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive);
    void IndexAdded();
    // A header for a record read in place: once its record is filled, KeepMade adds it as
    // AddUnindexed does; the next Make (or Clear) drops one not kept.
    CAFileHeader* Make(CVDBArchive* archive);
    void KeepMade();
    bool Remove(const CUUID& uuid);
    void Clear() noexcept;

private:
    // The headers by UUID, so that a table of many headers costs no allocation per header.
    using Index = CUUIDIndex<CAFileHeader>;

    // Owns a header made in the reserved block (destroyed in place) or on its own.
    struct Release
    {
        bool own; // false: made in the block
        void operator()(CAFileHeader* header) const noexcept;
    };

    // The headers of a Reserve in one block: a large table takes few, large pages.
    std::unique_ptr<std::byte[]> m_block;
    std::size_t m_blockSize = 0;
    std::size_t m_blockUsed = 0;
    std::vector<std::unique_ptr<CAFileHeader, Release>> m_files;
    std::unique_ptr<CAFileHeader, Release> m_made;
    std::vector<CAFileHeader*> m_view;
    std::size_t m_indexed = 0; // the first headers of m_view that are in m_byUuid
    Index m_byUuid;
};
