#pragma once

#include "base/options/KezDbManagerOptions.h"

#include "base/options/OptionsRegistryBased.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryAccess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kez::test {

// One option of a set as the tables of cases list it.
struct OptionRow
{
    unsigned int id;
    const wchar_t* name;
    std::wstring defaultText;
};

// Every case starts from a current-user tree without the program's keys.
class OptionsRegistryTest : public ::testing::Test
{
protected:
    // Each case starts from an empty tree and without an options object, whose sets would
    // otherwise keep what an earlier case loaded.
    void SetUp() override
    {
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
    }
    void TearDown() override
    {
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
    }

    static std::wstring KeyPath(const std::wstring& subKey) { return GetRegistryRootKeyPath() + subKey; }

    // The option's text in the set, as its holder shows it.
    static std::wstring TextOf(const CRow& set, unsigned int id)
    {
        std::wstring text;
        return KezAD::GetText(set.FindValue(id), text);
    }

    // The stored text, or nothing when the value (or its key) is missing.
    static std::optional<std::wstring> ReadStored(const std::wstring& keyPath, const std::wstring& name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD type = 0;
        DWORD size = 0;
        std::optional<std::wstring> text;
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
            if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ)
                text = std::wstring(buffer.c_str());
        }
        RegCloseKey(key);
        return text;
    }

    static bool KeyExists(const std::wstring& keyPath)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    static DWORD CountValues(const std::wstring& keyPath)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0;
        DWORD values = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        return values;
    }

    static void Store(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text,
                      DWORD type = REG_SZ)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

} // namespace kez::test
