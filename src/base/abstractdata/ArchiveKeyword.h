#pragma once

#include <cstdint>
#include <string>

// One entry of an archive's keyword table.
struct SArchiveKeyword
{
    SArchiveKeyword() = default;
    // A keyword without a name gets an empty one.
    SArchiveKeyword(std::uint16_t id, const char* name) : m_uiId(id), m_Name(name ? name : "") {}

    std::uint32_t m_uiId = 0;
    std::string m_Name; // UTF-8, as the archive keeps it
};
