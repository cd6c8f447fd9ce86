#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using kez::utils::AnsiToWide;
using kez::utils::FromUtf8;
using kez::utils::ToNarrow;
using kez::utils::ToUtf8;
using kez::utils::ToWide;
using kez::utils::Utf8ToWide;
using kez::utils::WideToAnsi;
using kez::utils::WideToUtf8;

struct SUtf8Case
{
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(TextConversionTest, Utf8DecodingReplacesIllFormedSequences)
{
    const std::vector<SUtf8Case> cases = {
        {"empty", "", L""},
        {"ascii", "Abc", L"Abc"},
        {"two bytes", "\xC3\xA9", L"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", L"\u20AC"},
        {"four bytes give one code point", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"embedded NUL ends the text", "A\0B"s, L"A"},
        {"lone FF", "\xFF", L"\uFFFD"},
        {"FF between letters",
         "A\xFF"
         "B",
         L"A\uFFFDB"},
        {"stray continuation byte",
         "\x80"
         "A",
         L"\uFFFDA"},
        {"cut-off sequence is one replacement",
         "\xE2\x82"
         "A",
         L"\uFFFDA"},
        {"cut off at the end", "A\xE2\x82", L"A\uFFFD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"largest code point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.name;
        EXPECT_EQ(Utf8ToWide(c.utf8.c_str()), c.wide) << c.name;
    }
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
}

TEST(TextConversionTest, Utf8EncodingJoinsPairsAndReplacesLoneSurrogates)
{
    const std::vector<SUtf8Case> cases = {
        {"empty", "", L""},
        {"euro", "\xE2\x82\xAC", L"\u20AC"},
        {"e acute", "\xC3\xA9", L"\u00E9"},
        {"code point beyond the BMP", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"surrogate pair from UTF-16", "\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
        {"lone high surrogate", "\xEF\xBF\xBD", std::wstring(1, wchar_t(0xD800))},
        {"lone low surrogate", "A\xEF\xBF\xBD", std::wstring{L'A', wchar_t(0xDC00)}},
        {"reversed pair", "\xEF\xBF\xBD\xEF\xBF\xBD", std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}},
        {"beyond U+10FFFF", "\xEF\xBF\xBD", std::wstring(1, wchar_t(0x110000))},
        {"embedded NUL ends the text", "A", L"A\0B"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.name;
        EXPECT_EQ(WideToUtf8(c.wide.c_str()), c.utf8) << c.name;
    }
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

TEST(TextConversionTest, PlainConversionsSignExtendThroughSixteenBits)
{
    EXPECT_EQ(ToWide("\xE9"), std::wstring(1, wchar_t(0xFFE9)));
    EXPECT_EQ(ToWide("\x80\xFF\x7F"), (std::wstring{wchar_t(0xFF80), wchar_t(0xFFFF), wchar_t(0x7F)}));
    EXPECT_EQ(ToNarrow(std::wstring(1, wchar_t(0xFFE9))), "\xE9");
    EXPECT_EQ(ToNarrow(L"\u20AC"), "\xAC");
    EXPECT_EQ(ToWide(static_cast<const char*>(nullptr)), L"");

    const std::string bytes = "A\0\xC3\0"s;
    const std::wstring widened = ToWide(bytes);
    ASSERT_EQ(widened.size(), 4u);
    EXPECT_EQ(widened[1], L'\0');
    EXPECT_EQ(ToNarrow(widened), bytes);

    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToNarrow(ToWide(all)), all);
}

TEST(TextConversionTest, BoundaryPairFollowsThePlainFlag)
{
    EXPECT_EQ(FromUtf8("\xC3\xA9"), L"\u00E9");
    EXPECT_EQ(FromUtf8("\xC3\xA9", true), (std::wstring{wchar_t(0xFFC3), wchar_t(0xFFA9)}));
    EXPECT_EQ(FromUtf8(std::string("\xC3\xA9")), L"\u00E9");
    EXPECT_EQ(ToUtf8(L"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(ToUtf8(L"\u00E9", true), "\xE9");
    EXPECT_EQ(ToUtf8(std::wstring(L"\u00E9")), "\xC3\xA9");
    EXPECT_EQ(FromUtf8("plain ascii"), L"plain ascii");
    EXPECT_EQ(FromUtf8("plain ascii", true), L"plain ascii");
    EXPECT_EQ(ToUtf8(L"plain ascii", true), "plain ascii");
    EXPECT_EQ(FromUtf8(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(ToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(kez::utils::NarrowToWide("\xC3\xA9"), L"\u00E9");
    EXPECT_EQ(kez::utils::NarrowToWide("\xC3\xA9", true), (std::wstring{wchar_t(0xFFC3), wchar_t(0xFFA9)}));
    EXPECT_EQ(kez::utils::WideToNarrow(L"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(kez::utils::WideToNarrow(L"\u00E9", true), "\xE9");

    // Round trip of every character class the console shows.
    const std::wstring text = L"K\u00E4se \u20AC \u65E5\u672C \U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(TextConversionTest, IsAscii)
{
    EXPECT_TRUE(kez::utils::IsAscii(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(kez::utils::IsAscii(static_cast<const wchar_t*>(nullptr)));
    EXPECT_TRUE(kez::utils::IsAscii(""));
    EXPECT_TRUE(kez::utils::IsAscii("\x7F"));
    EXPECT_FALSE(kez::utils::IsAscii("a\x80"));
    EXPECT_TRUE(kez::utils::IsAscii(L"abc"));
    EXPECT_FALSE(kez::utils::IsAscii(L"\u00E9"));
    EXPECT_FALSE(kez::utils::IsAscii(std::wstring(L"a\0\u00E9"s)));
}

TEST(TextConversionTest, AnsiIsWesternCodePage)
{
    EXPECT_EQ(AnsiToWide("\x80"), L"\u20AC");
    EXPECT_EQ(AnsiToWide(std::string("caf\xE9")), L"caf\u00E9");
    EXPECT_EQ(AnsiToWide("\x81"), L"\u0081");
    EXPECT_EQ(AnsiToWide(std::string("A\0\x80"s)), L"A");
    EXPECT_EQ(AnsiToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToAnsi(L"\u20AC"), "\x80");
    EXPECT_EQ(WideToAnsi(L"caf\u00E9"), "caf\xE9");
    EXPECT_EQ(WideToAnsi(L"a\u65E5b"), "a?b");
    EXPECT_EQ(WideToAnsi(std::wstring(1, wchar_t(0xD800))), "?");
    EXPECT_EQ(WideToAnsi(L""), "");
}

TEST(TextConversionTest, ShiftJis)
{
    // 日本 in code page 932, and the half-width katakana ｱ as one byte.
    const std::string nihon = "\x93\xFA\x96\x7B";
    EXPECT_EQ(kez::utils::ShiftJisToWide(nihon.c_str()), L"\u65E5\u672C");
    EXPECT_EQ(kez::utils::WideToShiftJis(L"\u65E5\u672C"), nihon);
    EXPECT_EQ(kez::utils::WideToShiftJis(std::wstring(L"\uFF71")), "\xB1");
    EXPECT_EQ(kez::utils::WideToShiftJis(L"\u20AC"), "?");
    EXPECT_EQ(kez::utils::ShiftJisToWide("A\x93"), L"A\uFFFD");
    EXPECT_EQ(kez::utils::ShiftJisToWide(nullptr), L"");
    EXPECT_EQ(kez::utils::WideToShiftJis(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(kez::utils::ShiftJisToUtf8(nihon.c_str()), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(kez::utils::Utf8ToShiftJis("\xE6\x97\xA5\xE6\x9C\xAC"), nihon);
    EXPECT_EQ(kez::utils::AnsiToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(kez::utils::Utf8ToAnsi("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(kez::utils::AnsiToShiftJis("abc"), "abc");
    EXPECT_EQ(kez::utils::ShiftJisToAnsi(nihon.c_str()), "??");
}

TEST(TextConversionTest, LocaleConversionsInTheClassicLocale)
{
    // The console never sets the C library's locale: texts are converted in "C".
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    EXPECT_EQ(kez::utils::LocaleToWide(""), L"");
    EXPECT_EQ(kez::utils::LocaleToWide("1234.5"), L"1234.5");
    EXPECT_EQ(kez::utils::LocaleToWide("ab\0cd"s), L"ab");
    EXPECT_EQ(kez::utils::WideToLocale(L""), "");
    EXPECT_EQ(kez::utils::WideToLocale(L"-17"), "-17");
    EXPECT_EQ(kez::utils::WideToLocale(L"ab\0cd"s), "ab");
    // Characters the locale cannot convert give an empty text, not a cut one.
    EXPECT_EQ(kez::utils::WideToLocale(L"a\u20ACb"), "");

    std::unique_ptr<char[]> copy(kez::utils::WideToLocaleCopy(L"arg"));
    EXPECT_STREQ(copy.get(), "arg");
    copy.reset(kez::utils::WideToLocaleCopy(nullptr));
    EXPECT_STREQ(copy.get(), "");
}

TEST(TextConversionTest, LocaleConversionsInUtf8Locale)
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(kez::utils::LocaleToWide("\xC3\xA9t\xC3\xA9"), L"\u00E9t\u00E9");
    EXPECT_EQ(kez::utils::WideToLocale(L"\u00E9t\u00E9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(kez::utils::LocaleToWide("\xFF"), L"");
    // Two characters of two bytes fit the two-byte copy only once: never a cut character.
    std::unique_ptr<char[]> copy(kez::utils::WideToLocaleCopy(L"\u00E9\u00E9"));
    EXPECT_STREQ(copy.get(), "\xC3\xA9");
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(TextConversionTest, Utf16KeepsTextAndUnpairedSurrogates)
{
    const std::wstring text = L"A\u00E9\U0001F600";
    const std::u16string utf16 = kez::utils::WideToUtf16(text);
    EXPECT_EQ(utf16, (std::u16string{u'A', u'\u00E9', char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_EQ(kez::utils::Utf16ToWide(utf16), text);

    const std::u16string lone{char16_t(0xDC00), u'x', char16_t(0xD800)};
    EXPECT_EQ(kez::utils::WideToUtf16(kez::utils::Utf16ToWide(lone)), lone);
    EXPECT_EQ(kez::utils::WideToUtf16(std::wstring(1, wchar_t(0x110000))), u"\uFFFD");
}

struct SPercentCase
{
    const char* decoded;
    const char* encoded;
};

TEST(TextConversionTest, PercentEncoding)
{
    const std::vector<SPercentCase> cases = {
        {"a b", "a%20b"},
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {":/?#[]@!$&'()*+,;=", ":/?#[]@!$&'()*+,;="},
        {"100%", "100%25"},
        {"\xC3\xA9\"<>", "%C3%A9%22%3C%3E"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<char, decltype(&std::free)> encoded(kez::utils::PercentEncode(c.decoded), &std::free);
        EXPECT_STREQ(encoded.get(), c.encoded) << c.decoded;
        std::unique_ptr<char, decltype(&std::free)> decoded(kez::utils::PercentDecode(c.encoded), &std::free);
        EXPECT_STREQ(decoded.get(), c.decoded) << c.encoded;
    }

    const std::vector<SPercentCase> decodeOnly = {
        {"%4", "%4"},                       // too short for an escape
        {"%", "%"},         {"%zz", "%zz"}, // no hex digits: copied
        {"aAB", "a%41%42"}, {"\xE9", "%e9"},
    };
    for (const auto& c : decodeOnly) {
        std::unique_ptr<char, decltype(&std::free)> decoded(kez::utils::PercentDecode(c.encoded), &std::free);
        EXPECT_STREQ(decoded.get(), c.decoded) << c.encoded;
    }
    std::unique_ptr<char, decltype(&std::free)> fromNull(kez::utils::PercentEncode(nullptr), &std::free);
    EXPECT_STREQ(fromNull.get(), "");
}

} // namespace
