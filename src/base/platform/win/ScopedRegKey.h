#pragma once

#include "base/platform/win/Registry.h"

#include <string>

namespace kez::win {

// A key below HKEY_CURRENT_USER, open for the life of the object and closed at the end of
// its scope.
class CScopedRegKey
{
public:
    CScopedRegKey() = default;
    ~CScopedRegKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    CScopedRegKey(const CScopedRegKey&) = delete;
    CScopedRegKey& operator=(const CScopedRegKey&) = delete;

    bool Open(const std::wstring& path, REGSAM access)
    {
        return ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &m_key) == ERROR_SUCCESS;
    }
    bool Create(const std::wstring& path)
    {
        return ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace kez::win
