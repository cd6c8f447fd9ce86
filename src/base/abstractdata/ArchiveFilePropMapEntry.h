#pragma once

#include <cstdint>
#include <string>

// The value of the last map of a file's properties inside an archive.
struct SArchiveFilePropMapEntry
{
    std::uint64_t m_ui64Value = 0;
    std::uint16_t m_usValue = 0;
    std::wstring m_Text;
    std::uint64_t m_ui64First = 0;
    std::uint64_t m_ui64Second = 0;
};
