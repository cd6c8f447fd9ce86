// Every layer compares names and decodes UTF-8 by the one rule of platform/win/Text.h: the
// engine's name keys, the registry's look-ups and the console's CaseFold, and the decoders of
// the registry, of path texts and of the conversions.

#include "base/platform/engine/core/FilePool.h"
#include "base/platform/singles/PathText.h"
#include "base/platform/win/Registry.h"
#include "base/platform/win/RegistryStore.h"
#include "base/platform/win/Text.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/TextConversion.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TextRulesAgreementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("textrules");
        kez::win::SetRegistryFileProvider([dir](kez::win::RegistryRoot root) {
            return dir / (root == kez::win::RegistryRoot::CurrentUser ? "user.db" : "machine.db");
        });
    }
    void TearDown() override
    {
        kez::win::CloseThreadRegistryConnections();
        kez::win::SetRegistryFileProvider(nullptr);
    }
};

TEST_F(TextRulesAgreementTest, EngineNameKeysRegistryLookupsAndCaseFoldAgree)
{
    struct SPair
    {
        const char* name;
        std::wstring a;
        std::wstring b;
        bool same;
    };
    const std::vector<SPair> pairs = {
        {"Y with diaeresis", L"\u0178", L"\u00FF", true},
        {"micro sign and mu", L"\u00B5m", L"\u03BCM", true},
        {"long s", L"\u017Ftar", L"STAR", true},
        {"Kelvin sign", L"\u212A", L"k", true},
        {"final sigma", L"\u03A3\u03C2", L"\u03C3\u03C3", true},
        {"Cyrillic", L"\u0416\u0401", L"\u0436\u0451", true},
        {"capital sharp s", L"\u1E9E", L"\u00DF", true},
        {"E acute", L"\u00C9t\u00E9", L"\u00E9T\u00C9", true},
        {"dotted capital I", L"\u0130", L"i", false},
        {"sharp s is not ss", L"\u00DF", L"ss", false},
        {"accent differs", L"\u00E9", L"e", false},
    };
    HKEY base = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Agreement", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &base,
                              &disposition),
              ERROR_SUCCESS);
    for (const SPair& p : pairs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(kez::utils::EqualsNoCase(p.a, p.b), p.same);
        const std::string a = kez::utils::WideToUtf8(p.a);
        const std::string b = kez::utils::WideToUtf8(p.b);
        EXPECT_EQ(kez::utils::EqualsNoCaseUtf8(a, b), p.same);
        EXPECT_EQ(kez::engine::FilePool::NameKey(a) == kez::engine::FilePool::NameKey(b), p.same);
        EXPECT_EQ(kez::engine::FilePool::NameKey(a), kez::utils::CaseFoldUtf8(a));

        HKEY created = nullptr;
        ASSERT_EQ(RegCreateKeyExW(base, p.a.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, &disposition),
                  ERROR_SUCCESS);
        RegCloseKey(created);
        HKEY opened = nullptr;
        const LSTATUS rc = RegOpenKeyExW(base, p.b.c_str(), 0, KEY_READ, &opened);
        EXPECT_EQ(rc == ERROR_SUCCESS, p.same);
        if (opened != nullptr)
            RegCloseKey(opened);
        ASSERT_EQ(RegDeleteKeyW(base, p.a.c_str()), ERROR_SUCCESS);
    }
    RegCloseKey(base);
}

TEST(TextRulesDecodingTest, EveryLayerReplacesEachMaximalIllFormedSubpart)
{
    struct SCase
    {
        const char* name;
        std::string utf8;
        std::wstring wide;
    };
    const std::vector<SCase> cases = {
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"cut short", "a\xE2\x82", L"a\uFFFD"},
        {"overlong", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"cut short before ASCII",
         "\xF0\x9F\x98"
         "b",
         L"\uFFFDb"},
        {"well-formed", "\xC5\xB8", L"\u0178"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kez::win::Utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(kez::win::RegistryUtf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(KezSingles::PathToWide(c.utf8), c.wide);
        EXPECT_EQ(kez::utils::Utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(kez::utils::FromUtf8(c.utf8), c.wide);
    }
}

} // namespace
