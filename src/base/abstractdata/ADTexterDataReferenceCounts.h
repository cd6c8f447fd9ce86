#pragma once

// The reference columns of file rows: how many objects refer to a file, and into how many
// folders it is linked, as a count and its noun ("1 object", "3 folders").

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"

#include <string>

struct ADTexterDataReferencedBy
{
    std::wstring& GetText(std::wstring& out, const unsigned int& count) const;
};

struct ADTexterDataLinksInto
{
    std::wstring& GetText(std::wstring& out, const unsigned int& count) const;
};
