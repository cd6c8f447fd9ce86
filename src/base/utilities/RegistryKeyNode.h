#pragma once

#include "base/utilities/RegistryValueEntry.h"

#include <string>
#include <vector>

// One registry key with its whole subtree, in the order the key was read.
struct SRegistryKeyNode
{
    std::wstring name; // the key's own name, not a path
    std::vector<SRegistryKeyNode> subKeys;
    std::vector<SRegistryValueEntry> values;
};
