#include "base/utilities/CaseFold.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

struct SFoldCase
{
    const char* name;
    std::wstring a;
    std::wstring b;
    bool equal;
};

TEST(CaseFoldTest, EqualityIgnoresCaseAcrossScripts)
{
    const std::vector<SFoldCase> cases = {
        {"ascii", L"Settings", L"SETTINGS", true},
        {"E acute", L"\u00C9", L"\u00E9", true},
        {"accented word", L"CAF\u00C9", L"caf\u00E9", true},
        {"accent differs from plain letter", L"\u00E9", L"e", false},
        {"Greek sigma and final sigma", L"\u03A3", L"\u03C2", true},
        {"Cyrillic", L"\u0416\u0418\u0417\u041D\u042C", L"\u0436\u0438\u0437\u043D\u044C", true},
        {"Kelvin sign", L"\u212A", L"k", true},
        {"micro sign", L"\u00B5", L"\u03BC", true},
        {"Latin Extended-A even/odd pair", L"\u0100\u0102", L"\u0101\u0103", true},
        {"capital sharp s folds to sharp s", L"\u1E9E", L"\u00DF", true},
        {"sharp s is not ss (simple fold)", L"\u00DF", L"ss", false},
        {"beyond the BMP", L"\U00010400", L"\U00010428", true},
        {"lengths differ", L"ab", L"abc", false},
        {"digits and marks unchanged", L"1-2_3", L"1-2_3", true},
        {"empty", L"", L"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kez::utils::EqualsNoCase(c.a, c.b), c.equal) << c.name;
        EXPECT_EQ(kez::utils::CompareNoCase(c.a, c.b) == 0, c.equal) << c.name;
    }
}

TEST(CaseFoldTest, FoldDoesNotDependOnTheCLocale)
{
    const std::wstring before = kez::utils::CaseFold(L"\u00C9T\u00C9 \u0130");
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(kez::utils::CaseFold(L"\u00C9T\u00C9 \u0130"), before);
    std::setlocale(LC_ALL, previous.c_str());
    // Dotted capital I has no simple folding: it stays, whatever Turkish rules say.
    EXPECT_EQ(before, L"\u00E9t\u00E9 \u0130");
}

TEST(CaseFoldTest, CompareOrdersByFoldedCodePoints)
{
    EXPECT_LT(kez::utils::CompareNoCase(L"Alpha", L"beta"), 0);
    EXPECT_LT(kez::utils::CompareNoCase(L"alpha", L"BETA"), 0);
    EXPECT_LT(kez::utils::CompareNoCase(L"abc", L"ABCD"), 0);
    EXPECT_GT(kez::utils::CompareNoCase(L"\u00C9", L"Z"), 0);
    EXPECT_EQ(kez::utils::CompareNoCase(L"0010", L"0010"), 0);
}

TEST(CaseFoldTest, Utf8FoldKeepsIllFormedBytes)
{
    EXPECT_EQ(kez::utils::CaseFoldUtf8("CAF\xC3\x89"), "caf\xC3\xA9");
    EXPECT_TRUE(kez::utils::EqualsNoCaseUtf8("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
    // Kelvin sign (three bytes) folds to the one-byte k.
    EXPECT_EQ(kez::utils::CaseFoldUtf8("\xE2\x84\xAA"), "k");
    // Two different ill-formed bytes must not compare equal through a replacement.
    EXPECT_EQ(kez::utils::CaseFoldUtf8("A\xFF\xC3"), "a\xFF\xC3");
    EXPECT_FALSE(kez::utils::EqualsNoCaseUtf8("\xFE", "\xFF"));
    EXPECT_LT(kez::utils::CompareNoCaseUtf8("a", "\xC3\x89"), 0);
}

TEST(CaseFoldTest, EveryFoldIsStable)
{
    // Folding a folded text changes nothing: the table has no chains.
    for (wchar_t c = 0; c < 0x20000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const wchar_t folded = kez::utils::CaseFoldChar(c);
        ASSERT_EQ(kez::utils::CaseFoldChar(folded), folded) << std::hex << static_cast<unsigned>(c);
    }
}

} // namespace
