#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

// One named registry value in the form the settings file carries it.
struct SRegistryValueEntry
{
    std::wstring name; // empty for the key's unnamed value
    DWORD type = 0;    // REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ or REG_QWORD
    // REG_SZ and REG_EXPAND_SZ: the text in UTF-8; REG_DWORD and REG_QWORD: the unsigned
    // decimal number; REG_BINARY: Base64 of the bytes; REG_MULTI_SZ: Base64 of the
    // strings in UTF-8, each closed by a NUL byte.
    std::string text;
};
