#pragma once

// Replacements of referenced objects: from the file row of an object that is referenced to
// the file row of the object that shall be referenced instead, ordered by the key rows'
// object UUIDs.

#include "base/abstractdata/RowFiles.h"

#include <map>

struct SRowFilesLessInKey
{
    bool operator()(const CRowFiles& left, const CRowFiles& right) const
    {
        return left.IsLessInKey(right, CRowFilesPrimaryKey::GetKey());
    }
};

using CRowFilesReplacementMap = std::map<CRowFiles, CRowFiles, SRowFilesLessInKey>;
