#pragma once

#include "base/platform/kezarchive/APathName.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

// The folders and projects of the archive, in stored order.
class CAPathNameTable
{
public:
    CAPathNameTable() = default;
    CAPathNameTable(const CAPathNameTable&) = delete;
    CAPathNameTable& operator=(const CAPathNameTable&) = delete;

    std::size_t size() const noexcept { return m_paths.size(); }
    bool empty() const noexcept { return m_paths.empty(); }
    // Null past the end.
    CAPathName* operator[](std::size_t index) const noexcept;
    // Null when the archive holds no folder or project with that UUID.
    CAPathName* Get(const CUUID& uuid) const noexcept;

    CAPathName* Add(const kez::kza::PathNameRecord& record, CVDBArchive* archive);
    bool Remove(const CUUID& uuid);
    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<CAPathName>> m_paths;
    std::unordered_map<CUUID, CAPathName*> m_byUuid;
};
