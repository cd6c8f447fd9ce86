#pragma once

#include "base/platform/kezarchive/AFileName.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// The path names of one file, in stored order.
class CAFileNameTable
{
public:
    CAFileNameTable() = default;
    CAFileNameTable(const CAFileNameTable&) = delete;
    CAFileNameTable& operator=(const CAFileNameTable&) = delete;

    std::size_t size() const noexcept { return m_names.size(); }
    bool empty() const noexcept { return m_names.empty(); }
    // Counting from 0; null past the end.
    CAFileName* GetFileName(std::size_t index) const noexcept;
    CAFileName* operator[](std::size_t index) const noexcept { return GetFileName(index); }
    // The first path name with that name (compared exactly); null when none.
    CAFileName* ByName(std::string_view name) const noexcept;
    // The first path name in folder; null when none.
    CAFileName* ByFolder(const CUUID& folder) const noexcept;
    // Every path name in stored order.
    const std::vector<CAFileName*>& Unsorted() const noexcept { return m_view; }

private:
    friend class CAFileHeader;
    void Rebuild(CAFileHeader* header, std::size_t count);

    std::vector<CAFileName> m_names; // never grows in place, so that m_view stays good
    std::vector<CAFileName*> m_view;
};
