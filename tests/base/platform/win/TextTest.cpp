/*
 * Checks case folding, capitals and the conversions between UTF-8 and wide text, mostly from two
 * tables. The case table drives the functions for single characters and whole strings, and again
 * under several C locales; a sweep over two planes then checks rules that hold between fold and
 * capital. The decoding table covers ill-formed input, which is replaced in one kind of reading
 * and kept byte by byte in another. The last test checks that a reported fold collision reaches
 * its hook.
 */
#include "base/platform/win/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using kez::win::CaseFoldChar;
using kez::win::UpperCaseChar;

// The fold and the capital of one code point.
struct SCaseRule
{
    const char* name;
    char32_t c;
    char32_t fold;
    char32_t upper;
};

// Every mapping is from one character to one, so sharp s has no capital here. Fold and capital do
// not undo each other: the micro sign folds to Greek mu and its capital is the Greek one, while
// the Kelvin sign folds to k but stays its own capital.
const std::vector<SCaseRule> kCaseRules = {
    {"ASCII capital", U'Q', U'q', U'Q'},
    {"ASCII small", U'q', U'q', U'Q'},
    {"digit", U'7', U'7', U'7'},
    {"Y with diaeresis", 0x0178, 0x00FF, 0x0178},
    {"y with diaeresis", 0x00FF, 0x00FF, 0x0178},
    {"E acute", 0x00C9, 0x00E9, 0x00C9},
    {"micro sign", 0x00B5, 0x03BC, 0x039C},
    {"Greek mu", 0x03BC, 0x03BC, 0x039C},
    {"long s", 0x017F, U's', U'S'},
    {"dotted capital I has no simple fold", 0x0130, 0x0130, 0x0130},
    {"dotless i", 0x0131, 0x0131, U'I'},
    {"small i stays undotted", U'i', U'i', U'I'},
    {"sharp s has no simple capital", 0x00DF, 0x00DF, 0x00DF},
    {"capital sharp s", 0x1E9E, 0x00DF, 0x1E9E},
    {"Kelvin sign", 0x212A, U'k', 0x212A},
    {"Greek capital sigma", 0x03A3, 0x03C3, 0x03A3},
    {"Greek final sigma", 0x03C2, 0x03C3, 0x03A3},
    {"Greek alpha with tonos", 0x0386, 0x03AC, 0x0386},
    {"Greek small alpha with tonos", 0x03AC, 0x03AC, 0x0386},
    {"Greek theta symbol", 0x03D1, 0x03B8, 0x0398},
    {"Cyrillic zhe", 0x0416, 0x0436, 0x0416},
    {"Cyrillic small zhe", 0x0436, 0x0436, 0x0416},
    {"Cyrillic io", 0x0401, 0x0451, 0x0401},
    {"Cyrillic small rounded ve", 0x1C80, 0x0432, 0x0412},
    {"Latin Extended-A odd pair", 0x0139, 0x013A, 0x0139},
    {"Latin Extended-B", 0x0181, 0x0253, 0x0181},
    {"title-case digraph", 0x01C5, 0x01C6, 0x01C4},
    {"Cherokee small letter folds to its capital", 0xAB70, 0x13A0, 0x13A0},
    {"Cherokee capital", 0x13A0, 0x13A0, 0x13A0},
    {"beyond the BMP", 0x10400, 0x10428, 0x10400},
    {"beyond the BMP, small", 0x10428, 0x10428, 0x10400},
};

// Ill-formed and well-formed UTF-8 and its decoded form: one U+FFFD per maximal subpart.
struct SDecodeCase
{
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// A cut-off sequence that began correctly counts as one subpart, so E2 82 gives one replacement.
// In ED A0 80 the second byte is already not allowed after ED, so each of the three bytes is
// replaced by itself. Some literals are split because a following a or b would be read as part of
// the hex escape.
const std::vector<SDecodeCase> kDecodeCases = {
    {"two-byte", "\xC3\xA9", L"\u00E9"},
    {"four-byte", "\xF0\x9F\x98\x80", L"\U0001F600"},
    {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
    {"cut short", "\xE2\x82", L"\uFFFD"},
    {"cut short before ASCII",
     "\xE2\x82"
     "a",
     L"\uFFFDa"},
    {"cut-short four-byte", "\xF0\x9F\x98", L"\uFFFD"},
    {"overlong two-byte", "\xC0\xAF", L"\uFFFD\uFFFD"},
    {"overlong three-byte", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
    {"overlong four-byte", "\xF0\x80\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lone continuations", "\x80\xBF", L"\uFFFD\uFFFD"},
    {"byte that never occurs",
     "a\xFF"
     "b",
     L"a\uFFFDb"},
};

TEST(TextTest, FoldAndCapitalOfEachRule)
{
    for (const SCaseRule& rule : kCaseRules) {
        SCOPED_TRACE(rule.name);
        EXPECT_EQ(CaseFoldChar(rule.c), rule.fold);
        EXPECT_EQ(UpperCaseChar(rule.c), rule.upper);
        // One wide character must hold the whole code point, as with the 32-bit wchar_t on Linux;
        // the table goes up to 0x10428.
        const std::wstring text(1, static_cast<wchar_t>(rule.c));
        EXPECT_EQ(kez::win::CaseFold(text), std::wstring(1, static_cast<wchar_t>(rule.fold)));
        EXPECT_EQ(kez::win::UpperCase(text), std::wstring(1, static_cast<wchar_t>(rule.upper)));
        std::string utf8;
        // Encodes both sides of the rule, which also covers folds that change the length: the
        // Kelvin sign takes three bytes and its fold k only one.
        kez::win::AppendUtf8(utf8, rule.c);
        std::string folded;
        kez::win::AppendUtf8(folded, rule.fold);
        EXPECT_EQ(kez::win::CaseFoldUtf8(utf8), folded);
    }
}

TEST(TextTest, CaseRulesDoNotDependOnTheCLocale)
{
    // A null locale only asks for the current setting. The answer is copied because later calls
    // may overwrite it.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The Turkish locale matters most, since its own rules pair i with the dotted capital I,
    // against the table. A locale that is not installed is skipped.
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        for (const SCaseRule& rule : kCaseRules) {
            EXPECT_EQ(CaseFoldChar(rule.c), rule.fold) << locale << " " << rule.name;
            EXPECT_EQ(UpperCaseChar(rule.c), rule.upper) << locale << " " << rule.name;
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(TextTest, EveryCapitalKeepsTheFoldOfItsLetter)
{
    // Covers the first two planes, without the surrogates, which are not characters. The
    // assertions stop at the first bad code point instead of reporting thousands.
    for (char32_t c = 0; c < 0x20000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t upper = UpperCaseChar(c);
        // Taking the capital or the fold a second time must change nothing.
        ASSERT_EQ(UpperCaseChar(upper), upper) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(CaseFoldChar(CaseFoldChar(c)), CaseFoldChar(c)) << std::hex << static_cast<unsigned>(c);
        // Only the dotless i reaches a capital of another fold.
        if (c != 0x0131) {
            // The exception is U+0131: its capital is I, which folds to i, while the dotless
            // letter folds to itself.
            ASSERT_EQ(CaseFoldChar(upper), CaseFoldChar(c)) << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(TextTest, DecodingReplacesEachMaximalIllFormedSubpart)
{
    // The letters in the table are small already, so folding must return each input byte for byte.
    for (const SDecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kez::win::Utf8ToWide(c.utf8), c.wide);
        // Derived from the expected text, so the table cannot hold a well-formed input that
        // contains U+FFFD itself.
        const bool wellFormed = c.wide.find(L'\uFFFD') == std::wstring::npos;
        EXPECT_EQ(kez::win::IsWellFormedUtf8(c.utf8), wellFormed);
        if (wellFormed) {
            // Only well-formed input can make the round trip; a replacement character no longer
            // tells which bytes it stood for.
            EXPECT_EQ(kez::win::WideToUtf8(c.wide), c.utf8);
        }
        // The fold keeps ill-formed bytes as they are.
        EXPECT_EQ(kez::win::CaseFoldUtf8(c.utf8), c.utf8);
    }
}

TEST(TextTest, ByteReadingKeepsEachIllFormedByte)
{
    // Six bytes: a complete two-byte letter, a three-byte sequence cut after two, an A, and a byte
    // that UTF-8 never uses.
    const std::string text = "\xC3\xA9\xE2\x82"
                             "A\xFF";
    std::vector<char32_t> read;
    std::string written;
    // The decoder sets length to the bytes it used, and the loop advances by it. The reads start
    // at 0, 2, 3, 4 and 5.
    for (std::size_t pos = 0, length = 0; pos < text.size(); pos += length) {
        read.push_back(kez::win::DecodeUtf8OrByte(text, pos, length));
        kez::win::AppendUtf8OrByte(written, read.back());
    }
    // An ill-formed byte is read as 0xDC00 plus its value, so E2 becomes 0xDCE2. The cut sequence
    // gives two values here, not one replacement, which is what lets writing restore it exactly.
    EXPECT_EQ(read, (std::vector<char32_t>{0xE9, 0xDCE2, 0xDC82, U'A', 0xDCFF}));
    EXPECT_EQ(written, text);
}

TEST(TextTest, EncodingJoinsSurrogatePairsAndReplacesTheRest)
{
    // 0xD83D and 0xDE00 carry 0x3D and 0x200, so the pair is 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600, written as four bytes.
    EXPECT_EQ(kez::win::WideToUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    // The high surrogate has no partner and is replaced alone; the letter after it must not be
    // lost.
    EXPECT_EQ(kez::win::WideToUtf8(std::wstring{wchar_t(0xD800), L'a'}), "\xEF\xBF\xBD"
                                                                         "a");
    EXPECT_EQ(kez::win::WideToUtf8(std::wstring{wchar_t(0xDC00)}), "\xEF\xBF\xBD");
    EXPECT_EQ(kez::win::WideToUtf8(std::wstring{wchar_t(0x110000)}), "\xEF\xBF\xBD");
}

TEST(TextTest, CollisionReportsReachTheHook)
{
    std::vector<std::string> reports;
    // The hook captures the local list by reference, so it is removed before the test ends. The
    // views are copied into strings, as the text behind them need not outlast the call.
    kez::win::SetFoldCollisionHook([&](std::string_view store, std::string_view kept, std::string_view other) {
        reports.push_back(std::string(store) + "|" + std::string(kept) + "|" + std::string(other));
    });
    // The two names are U+00FF and U+0178, small and capital of one letter, which fold to the same
    // text.
    kez::win::ReportFoldCollision("file", "\xC3\xBF", "\xC5\xB8");
    kez::win::SetFoldCollisionHook(nullptr);
    EXPECT_EQ(reports, std::vector<std::string>{"file|\xC3\xBF|\xC5\xB8"});
}

} // namespace
