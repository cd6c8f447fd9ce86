#pragma once

#include "base/abstractdata/RowFiles.h"

// Whether objects of the type hold others: folders and projects.
inline bool IsContainerType(unsigned short type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}
