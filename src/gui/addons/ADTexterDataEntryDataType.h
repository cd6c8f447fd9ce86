#pragma once

#include <string>

// The text of an add-on entry's data type (NVQZAddons::EVDataType, stored as its low byte):
// "Unknown", "String", "UUID", "Date", "Number", "XML", "Undefined" for any other value.
struct ADTexterDataEntryDataType
{
    static const wchar_t* GetTypeText(unsigned char type);

    std::wstring& GetText(std::wstring& out, const unsigned char& type) const
    {
        out = GetTypeText(type);
        return out;
    }
};
