#pragma once

#include <cstdint>
#include <set>

// One referenced object with the positions that refer to it.
struct SArchiveReferenceEntry
{
    std::uint64_t m_ui64Value = 0;
    std::set<std::uint64_t> m_setReferences;
};
