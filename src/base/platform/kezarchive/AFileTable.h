#pragma once

#include "base/platform/kezarchive/AFileHeader.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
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
    CAFileHeader* Add(kez::kza::FileHeaderRecord record, CVDBArchive* archive);
    bool Remove(const CUUID& uuid);
    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<CAFileHeader>> m_files;
    std::vector<CAFileHeader*> m_view;
    std::unordered_map<CUUID, CAFileHeader*> m_byUuid;
};
