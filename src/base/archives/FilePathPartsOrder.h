#pragma once

#include "base/abstractdata/FilePathParts.h"

#include <tuple>

// The order of archive paths in the job maps: by extension, then name, then folder, each
// compared code unit by code unit, so paths that differ only in letter case are different
// archives.
struct SFilePathPartsOrder
{
    bool operator()(const SFilePathParts& left, const SFilePathParts& right) const
    {
        return std::tie(left.m_Extension, left.m_Name, left.m_Folder) <
               std::tie(right.m_Extension, right.m_Name, right.m_Folder);
    }
};
