/*
 * Tests the renderer's option set, mainly its executable path, which may hold the placeholder
 * "[default]" instead of a path. When asked to, GetKezExe replaces the placeholder with the path
 * from the installation entry under HKEY_LOCAL_MACHINE, while the options themselves live under
 * HKEY_CURRENT_USER. The fixture therefore clears both places, and Install plays the part of an
 * installed renderer. The cases build their sets directly, so nothing is loaded until LockAndLoad
 * is called.
 */
#include "OptionsTestSupport.h"
#include "base/options/OptionsKezGeneral.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kInstallationKey[] = L"SOFTWARE\\[talmo]\\kez3";
constexpr wchar_t kInstalledPath[] = L"/opt/renderer/bin/kez3 with blanks";

class RendererOptionsTest : public kez::test::OptionsRegistryTest
{
protected:
    // The base clears only the current-user tree, so the machine-wide installation key has to be
    // removed here and in TearDown.
    void SetUp() override
    {
        OptionsRegistryTest::SetUp();
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\[talmo]");
    }
    void TearDown() override
    {
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\[talmo]");
        OptionsRegistryTest::TearDown();
    }

    // Returns void because ASSERT_EQ needs that. The size counts the terminating null: a path of
    // 34 characters is written as 35 wchar_t.
    static void Install(const std::wstring& valueName, const std::wstring& path)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, kInstallationKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                 static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static std::wstring SetKey() { return KeyPath(L"\\options\\kez\\general"); }
};

// The texts of the defaults and the names they are written under are checked with every other
// set's; here, the typed values.
TEST_F(RendererOptionsTest, DefaultsReadAsTheirTypes)
{
    COptionsKezGeneral set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetOptionUShort(COptionsKezGeneral::idPort), 6100);
    EXPECT_EQ(set.GetOptionString(COptionsKezGeneral::idKezExe), L"[default]");
    EXPECT_TRUE(set.IsKezExeDefault());
}

// A stored path that is not the placeholder comes back unchanged even when resolving is asked for.
TEST_F(RendererOptionsTest, LoadsUnderTheExactNames)
{
    Store(SetKey(), L"Port", L"6200");
    Store(SetKey(), L"KezExe", L"/usr/local/bin/renderer");
    COptionsKezGeneral loaded(HKEY_CURRENT_USER);
    ASSERT_TRUE(loaded.LockAndLoad());
    EXPECT_EQ(loaded.GetOptionUShort(COptionsKezGeneral::idPort), 6200);
    EXPECT_EQ(loaded.GetKezExe(true), L"/usr/local/bin/renderer");
}

// Whether the text is the placeholder does not depend on the resolve flag, which decides only what
// GetKezExe returns. A capital letter or a trailing blank makes it an ordinary path, and an empty
// text stays empty instead of falling back to the installed renderer.
TEST_F(RendererOptionsTest, ThePlaceholderResolvesOnlyWhenAskedAndExact)
{
    Install(L"Path", kInstalledPath);
    struct Case
    {
        const wchar_t* stored;
        bool resolve;
        std::wstring expected;
        bool isDefault;
    };
    const std::vector<Case> cases = {
        {L"[default]", true, kInstalledPath, true},  {L"[default]", false, L"[default]", true},
        {L"[Default]", true, L"[Default]", false},   {L"[default] ", true, L"[default] ", false},
        {L"/bin/other", true, L"/bin/other", false}, {L"", true, L"", false},
    };
    // Lives across the whole loop, so the count below covers every row.
    kez::test::MessageBoxResponder boxes;
    for (const Case& c : cases) {
        COptionsKezGeneral set(HKEY_CURRENT_USER);
        ASSERT_TRUE(set.SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe, c.stored));
        EXPECT_EQ(set.IsKezExeDefault(), c.isDefault) << c.stored;
        EXPECT_EQ(set.GetKezExe(c.resolve), c.expected) << c.stored;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// The placeholder goes into the set in memory; the key is still missing afterwards, so keeping the
// change takes a separate write.
TEST_F(RendererOptionsTest, SetKezExeDefaultChangesOnlyTheCopy)
{
    COptionsKezGeneral set(HKEY_CURRENT_USER);
    set.SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe, L"/bin/renderer");
    EXPECT_FALSE(set.IsKezExeDefault());
    set.SetKezExeDefault();
    EXPECT_TRUE(set.IsKezExeDefault());
    EXPECT_EQ(set.GetValue<std::wstring>(COptionsKezGeneral::idKezExe), L"[default]");
    EXPECT_FALSE(KeyExists(SetKey()));
}

// No installation entry means no renderer is installed: an empty path and no error box, so
// the preference page and the re-save can say so in their own words.
TEST_F(RendererOptionsTest, AMissingInstallationEntryGivesNoPathAndNoBox)
{
    struct Case
    {
        const char* label;
        const wchar_t* installedValue; // null: no installation key at all
    };
    const std::vector<Case> cases = {{"no key", nullptr}, {"key without Path", L"Other"}};
    for (const Case& c : cases) {
        // Each round sets up its own installation state, so the key of the round before must go
        // first.
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\[talmo]");
        if (c.installedValue)
            Install(c.installedValue, kInstalledPath);
        // A new responder per round ties the count to the row named in the message.
        kez::test::MessageBoxResponder boxes;
        COptionsKezGeneral set(HKEY_CURRENT_USER);
        // The path is looked up twice, through the set and through the static function, and both
        // must report a missing entry as an empty text.
        EXPECT_EQ(set.GetKezExe(true), L"") << c.label;
        EXPECT_EQ(COptionsKezGeneral::GetKezExeFromRegistry(), L"") << c.label;
        EXPECT_EQ(boxes.Count(), 0u) << c.label;
    }
}

} // namespace
