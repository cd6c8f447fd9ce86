#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The header of one data unit of a file inside an archive.
struct SArchiveFileUnit
{
    std::uint32_t m_uiUnitId = 0;
    std::uint32_t m_uiDataStart = 0; // offset of the data behind the unit's header
    std::uint64_t m_ui64Size = 0;
    std::uint32_t m_uiFragmentCount = 0;
    std::uint32_t m_uiVersionUnit = 0; // not 0 for a version unit
    std::uint64_t m_ui64Position = 0;
    std::uint64_t m_ui64FurtherPosition = 0;
    std::uint64_t m_ui64NextPosition = 0;
    std::wstring m_Name;
    std::vector<std::wstring> m_vecAttributes;
};
