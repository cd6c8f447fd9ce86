#pragma once

#include "base/platform/win/Registry.h"

#include <string>

namespace kez::test {

// Whether the key exists below HKEY_CURRENT_USER.
inline bool RegistryKeyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

} // namespace kez::test
