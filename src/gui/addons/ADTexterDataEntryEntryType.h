#pragma once

#include <string>

// The text of an add-on entry's entry type (NVQZAddons::EVDataEntryType, stored as its low
// byte): "Normal", "List", "Invalid", "Undefined" for any other value.
struct ADTexterDataEntryEntryType
{
    static const wchar_t* GetEntryTypeText(unsigned char entryType);

    std::wstring& GetText(std::wstring& out, const unsigned char& entryType) const
    {
        out = GetEntryTypeText(entryType);
        return out;
    }
};
