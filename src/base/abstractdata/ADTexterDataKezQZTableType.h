#pragma once

// The type column of the Tavik tables list: the name of a table type code, and the
// order of two codes by those names (ordinal), so the column sorts as it reads.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"

#include <string>

struct ADTexterDataKezQZTableType
{
    // 0 "User" ... 5 "Tavik"; any other code "uninterpreted...".
    static const wchar_t* GetTypeName(unsigned char type);

    std::wstring& GetText(std::wstring& out, const unsigned char& type) const
    {
        out = GetTypeName(type);
        return out;
    }
    bool IsLess(const unsigned char& a, const unsigned char& b) const
    {
        return std::wstring(GetTypeName(a)) < std::wstring(GetTypeName(b));
    }
};

struct ADLesserDataKezQZTableType : ADTexterDataKezQZTableType
{
};
