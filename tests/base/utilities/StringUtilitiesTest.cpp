#include "base/utilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Tokens = std::vector<std::string>;

struct SSplitCase
{
    const char* name;
    std::string text;
    char delimiter;
    Tokens tokens;
};

TEST(StringUtilitiesTest, SplitKeepsEveryToken)
{
    const std::vector<SSplitCase> cases = {
        {"empty text gives no token", "", ',', {}},
        {"no delimiter", "abc", ',', {"abc"}},
        {"consecutive delimiters", "a,,b", ',', {"a", "", "b"}},
        {"leading delimiter", ",a", ',', {"", "a"}},
        {"trailing delimiter", "a,", ',', {"a", ""}},
        {"only a delimiter", ",", ',', {"", ""}},
        {"NUL-separated receive buffer", "A\0B\0"s, '\0', {"A", "B", ""}},
    };
    for (const auto& c : cases) {
        Tokens tokens{"stale"};
        EXPECT_EQ(kez::utils::Split(c.text, c.delimiter, tokens), c.tokens.size()) << c.name;
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
    std::vector<std::wstring> wide;
    EXPECT_EQ(kez::utils::Split(std::wstring(L"\u00E9;x;"), L';', wide), 3u);
    EXPECT_EQ(wide, (std::vector<std::wstring>{L"\u00E9", L"x", L""}));
}

TEST(StringUtilitiesTest, StartsAndEndsWith)
{
    using kez::utils::EndsWith;
    using kez::utils::StartsWith;
    EXPECT_TRUE(StartsWith(std::string(""), std::string("")));
    EXPECT_TRUE(StartsWith(std::string("abc"), std::string("")));
    EXPECT_TRUE(StartsWith(std::string("abc"), std::string("ab")));
    EXPECT_FALSE(StartsWith(std::string("ab"), std::string("abc")));
    EXPECT_TRUE(StartsWith("abc", "abc"));
    EXPECT_FALSE(StartsWith("abc", "b"));
    EXPECT_TRUE(StartsWith(nullptr, ""));
    EXPECT_TRUE(StartsWith(std::wstring(L"\u00E9t\u00E9"), std::wstring(L"\u00E9")));
    EXPECT_FALSE(StartsWith(std::wstring(L"a"), std::wstring(L"ab")));

    EXPECT_TRUE(EndsWith(std::string(""), std::string("")));
    EXPECT_TRUE(EndsWith(std::string("file.obj"), ".obj"));
    EXPECT_FALSE(EndsWith(std::string("obj"), ".obj"));
    EXPECT_TRUE(EndsWith("file.obj", "obj"));
    EXPECT_TRUE(EndsWith("file.obj", std::string("")));
    EXPECT_FALSE(EndsWith(nullptr, std::string("x")));
    EXPECT_TRUE(EndsWith(std::wstring(L"a\\"), std::wstring(L"\\")));
    EXPECT_FALSE(EndsWith(std::wstring(L"\\"), std::wstring(L"a\\")));
}

TEST(StringUtilitiesTest, NoCaseFormsUseTheCaseFold)
{
    EXPECT_TRUE(kez::utils::EndsWithNoCase(std::string("FILE.OBJ"), std::string(".obj")));
    EXPECT_FALSE(kez::utils::EndsWithNoCase(std::string("OBJ"), std::string(".obj")));
    EXPECT_TRUE(kez::utils::EndsWithNoCase(std::wstring(L"CAF\u00C9"), std::wstring(L"f\u00E9")));
    EXPECT_TRUE(kez::utils::EndsWithNoCase(std::string("CAF\xC3\x89"), std::string("\xC3\xA9")));
    EXPECT_TRUE(kez::utils::StartsWithNoCase(std::wstring(L"\u00C9t\u00E9"), std::wstring(L"\u00E9T")));
    EXPECT_TRUE(kez::utils::StartsWithNoCase(std::string("Select *"), std::string("SELECT")));
    EXPECT_FALSE(kez::utils::StartsWithNoCase(std::string("Sel"), std::string("SELECT")));
}

TEST(StringUtilitiesTest, ReplaceAllNeverRescansItsReplacement)
{
    struct SCase
    {
        std::string text, search, replacement, result;
        std::size_t count;
    };
    const std::vector<SCase> cases = {
        {"it's", "'", "''", "it''s", 1},
        {"'a''b'", "'", "''", "''a''''b''", 4},
        {"none here", "'", "''", "none here", 0},
        {"aaa", "a", "", "", 3},
        {"abab", "ab", "abab", "abababab", 2},
        {"text", "", "x", "text", 0},
        {"", "a", "b", "", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(kez::utils::ReplaceAll(text, c.search, c.replacement), c.count) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
    std::wstring wide = L"O'Br\u00EDen";
    EXPECT_EQ(kez::utils::ReplaceAll(wide, L"'", L"''"), 1u);
    EXPECT_EQ(wide, L"O''Br\u00EDen");
}

TEST(StringUtilitiesTest, EdgeStripping)
{
    using kez::utils::FromFirstOf;
    using kez::utils::UpToLastOf;
    struct SCase
    {
        std::wstring text;
        std::wstring set;
        std::wstring upToLast;
        std::wstring fromFirst;
    };
    const std::vector<SCase> cases = {
        {L"C:\\Data\\", L"\\/", L"C:\\Data", L"C:\\Data\\"},
        {L"C:\\Data\\.\\", L".\\/", L"C:\\Data", L"C:\\Data\\.\\"},
        {L"///a//", L"/", L"///a", L"a//"},
        {L"/", L"/", L"", L""},
        {L"//", L"/", L"//", L"//"},
        {L"\\/", L"\\/", L"", L""},
        {L"/\\", L"\\/", L"/\\", L"/\\"},
        {L"", L"/", L"", L""},
        {L"abc", L"", L"abc", L"abc"},
        {L"..", L".\\/", L"..", L".."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpToLastOf(c.text, c.set.c_str()), c.upToLast) << c.text;
        EXPECT_EQ(UpToLastOf(c.text, c.set), c.upToLast) << c.text;
        EXPECT_EQ(FromFirstOf(c.text, c.set.c_str()), c.fromFirst) << c.text;
        EXPECT_EQ(FromFirstOf(c.text, c.set), c.fromFirst) << c.text;
        const std::string narrow(c.text.begin(), c.text.end());
        const std::string narrowSet(c.set.begin(), c.set.end());
        EXPECT_EQ(UpToLastOf(narrow, narrowSet), std::string(c.upToLast.begin(), c.upToLast.end()));
        EXPECT_EQ(FromFirstOf(narrow, narrowSet.c_str()), std::string(c.fromFirst.begin(), c.fromFirst.end()));
    }
    EXPECT_EQ(FromFirstOf(std::wstring(L"///a"), L'/'), L"a");
    EXPECT_EQ(FromFirstOf(std::wstring(L"/"), L'/'), L"");
    EXPECT_EQ(FromFirstOf(std::wstring(L"//"), L'/'), L"//");
    EXPECT_EQ(UpToLastOf(std::string("name..."), '.'), "name");
    EXPECT_EQ(UpToLastOf(std::wstring(L"x"), static_cast<const wchar_t*>(nullptr)), L"x");
    EXPECT_EQ(kez::utils::FromFirstUpToLastOf(std::string("//a/b//"), '/'), "a/b");
    EXPECT_EQ(kez::utils::FromFirstUpToLastOf(std::wstring(L" x "), L" "), L"x");
}

TEST(StringUtilitiesTest, Tokenize)
{
    Tokens tokens;
    EXPECT_EQ(kez::utils::Tokenize("a,b;;c", ",;", tokens), 4u);
    EXPECT_EQ(tokens, (Tokens{"a", "b", "", "c"}));
    EXPECT_EQ(kez::utils::Tokenize("", ",", tokens), 0u);
    EXPECT_EQ(kez::utils::Tokenize("  one \t two\r\nthree  ", "", tokens), 3u);
    EXPECT_EQ(tokens, (Tokens{"one", "two", "three"}));
    EXPECT_EQ(kez::utils::Tokenize(" \t ", "", tokens), 0u);
    std::vector<std::wstring> wide;
    EXPECT_EQ(kez::utils::Tokenize(std::wstring(L"x y"), std::wstring(), wide), 2u);
}

struct SListCase
{
    const char* name;
    std::string text;
    Tokens tokens;
};

TEST(StringUtilitiesTest, SplitArguments)
{
    const std::vector<SListCase> plain = {
        {"runs of white space", "  a   b\tc  ", {"a", "b", "c"}},
        {"quotes group and are dropped", "run \"my file.txt\" now", {"run", "my file.txt", "now"}},
        {"empty quotes give an empty token", "a \"\" b", {"a", "", "b"}},
        {"backslash stays without escape", "a\\\"b", {"a\\b"}},
        {"empty", "", {}},
    };
    for (const auto& c : plain) {
        Tokens tokens;
        EXPECT_EQ(kez::utils::SplitArguments(c.text, false, tokens), c.tokens.size()) << c.name;
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
    const std::vector<SListCase> escaped = {
        {"escaped quote outside quotes", "say \\\"hi", {"say", "\"hi"}},
        {"escapes inside quotes", "\"a\\tb\\n\\\\\\\"\"", {"a\tb\n\\\""}},
        {"unknown escape keeps the backslash", "\"a\\qb\"", {"a\\qb"}},
    };
    for (const auto& c : escaped) {
        Tokens tokens;
        EXPECT_EQ(kez::utils::SplitArguments(c.text, true, tokens), c.tokens.size()) << c.name;
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
}

TEST(StringUtilitiesTest, SplitQuoted)
{
    const std::vector<SListCase> cases = {
        {"runs count as one", "a  b", {"a", "b"}},
        {"leading delimiters skipped", "   a", {"a"}},
        {"quoted token keeps its quotes", "x \"a b\" y", {"x", "\"a b\"", "y"}},
        {"trailing run adds one empty token", "a b  ", {"a", "b", ""}},
        {"missing closing quote runs to the end", "\"a b", {"\"a b"}},
    };
    for (const auto& c : cases) {
        Tokens tokens;
        EXPECT_EQ(kez::utils::SplitQuoted(c.text, ' ', tokens, false), c.tokens.size()) << c.name;
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
    Tokens tokens;
    EXPECT_EQ(kez::utils::SplitQuoted("\\\"a b\\\" c", ' ', tokens, true), 2u);
    EXPECT_EQ(tokens, (Tokens{"\\\"a b\\\"", "c"}));
    EXPECT_EQ(kez::utils::SplitQuoted("\"a \\\" b\" c", ' ', tokens, true), 2u);
    EXPECT_EQ(tokens, (Tokens{"\"a \\\" b\"", "c"}));
}

TEST(StringUtilitiesTest, SplitList)
{
    const std::vector<SListCase> cases = {
        {"words", " a b  c ", {"a", "b", "c"}},
        {"quoted element", "\"a b\\tc\" d", {"a b\tc", "d"}},
        {"braced element keeps inner text", "{a {b c} \"d\"} e", {"a {b c} \"d\"", "e"}},
        {"escaped brace at the first level", "{a\\}b}", {"a}b"}},
        {"escaped brace deeper keeps its backslash", "{x {a\\}b} y}", {"x {a\\}b} y"}},
        {"other backslashes stay", "a\\b {c\\d}", {"a\\b", "c\\d"}},
        {"empty braces", "{} x", {"", "x"}},
        {"empty", "   ", {}},
    };
    for (const auto& c : cases) {
        Tokens tokens;
        EXPECT_EQ(kez::utils::SplitList(c.text, tokens), c.tokens.size()) << c.name;
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
}

TEST(StringUtilitiesTest, KeyValueIntsAndVersions)
{
    std::string key, value;
    kez::utils::SplitKeyValue(" Port = 19396 = x ", key, value);
    EXPECT_EQ(key, "Port");
    EXPECT_EQ(value, "19396 = x");
    kez::utils::SplitKeyValue("  flag ", key, value);
    EXPECT_EQ(key, "flag");
    EXPECT_EQ(value, "");

    std::vector<int> numbers;
    EXPECT_EQ(kez::utils::SplitToInts(numbers, "10.0.2", '.'), 3u);
    EXPECT_EQ(numbers, (std::vector<int>{10, 0, 2}));
    EXPECT_THROW(kez::utils::SplitToInts(numbers, "1..2", '.'), std::invalid_argument);
    EXPECT_THROW(kez::utils::SplitToInts(numbers, "99999999999", '.'), std::out_of_range);

    struct SVersion
    {
        const char* a;
        const char* b;
        int result;
    };
    const std::vector<SVersion> versions = {
        {"1.2.3", "1.2.3", 0}, {"1.2", "1.10", -1}, {"1.10", "1.2", 1},
        {"1.2", "1.2.0", -1},  {"1.2.0", "1.2", 1}, {"2", "10", -1},
    };
    for (const auto& v : versions)
        EXPECT_EQ(kez::utils::CompareVersions(v.a, v.b, '.'), v.result) << v.a << " " << v.b;
}

TEST(StringUtilitiesTest, JoinTrimAndPad)
{
    EXPECT_EQ(kez::utils::Join(Tokens{}, ", "), "");
    EXPECT_EQ(kez::utils::Join(Tokens{"a"}, ", "), "a");
    EXPECT_EQ(kez::utils::Join(Tokens{"a", "", "c"}, ", "), "a, , c");
    const std::vector<std::wstring> wide = {L"x", L"y"};
    EXPECT_EQ(kez::utils::Join(wide, std::wstring(L"/")), L"x/y");
    EXPECT_EQ(kez::utils::Join(wide.begin() + 1, wide.end(), std::wstring(L"/")), L"y");

    struct STrimCase
    {
        std::string text, left, right, both;
    };
    const std::vector<STrimCase> trims = {
        {" \t a b \r\n", "a b \r\n", " \t a b", "a b"}, {" \t\r\n", "", "", ""}, {"", "", "", ""}, {"x", "x", "x", "x"},
        {"\va\v", "\va\v", "\va\v", "\va\v"},
    };
    for (const auto& t : trims) {
        std::string left = t.text, right = t.text, both = t.text;
        EXPECT_EQ(kez::utils::TrimLeft(left), t.left);
        EXPECT_EQ(kez::utils::TrimRight(right), t.right);
        EXPECT_EQ(kez::utils::Trim(both), t.both);
        EXPECT_EQ(kez::utils::Trimmed(t.text), t.both);
        std::wstring wide(t.text.begin(), t.text.end());
        EXPECT_EQ(kez::utils::Trim(wide), std::wstring(t.both.begin(), t.both.end()));
    }
    Tokens all{" a ", "b\t"};
    kez::utils::TrimAll(all);
    EXPECT_EQ(all, (Tokens{"a", "b"}));

    std::string text = "..a..";
    EXPECT_EQ(kez::utils::TrimLeftChar(text, '.'), "a..");
    EXPECT_EQ(kez::utils::TrimRightChar(text, '.'), "a");
    std::wstring dots = L"...";
    EXPECT_EQ(kez::utils::TrimRightChar(dots, L'.'), L"");

    text = "abcdef";
    EXPECT_EQ(kez::utils::RemoveLast(text, 2), "abcd");
    EXPECT_EQ(kez::utils::RemoveLast(text, 10), "");
    text = "7";
    EXPECT_EQ(kez::utils::PadLeft(text, 3, '0'), "007");
    EXPECT_EQ(kez::utils::PadRight(text, 5, ' '), "007  ");
    EXPECT_EQ(kez::utils::PadLeft(text, 2, '0'), "007  ");
}

TEST(StringUtilitiesTest, PositionsAreClamped)
{
    const std::string t = "abcdef";
    const std::size_t npos = std::string::npos;
    struct SCase
    {
        const char* name;
        std::string result;
        std::string expected;
    };
    const std::vector<SCase> cases = {
        {"Left", kez::utils::Left(t, 2), "ab"},
        {"Left beyond", kez::utils::Left(t, 10), t},
        {"Right", kez::utils::Right(t, 2), "ef"},
        {"Right beyond", kez::utils::Right(t, 10), t},
        {"BeforePos", kez::utils::BeforePos(t, 2), "ab"},
        {"BeforePos outside", kez::utils::BeforePos(t, 6), t},
        {"UpToPos", kez::utils::UpToPos(t, 2), "abc"},
        {"UpToPos npos", kez::utils::UpToPos(t, npos), t},
        {"FromPos", kez::utils::FromPos(t, 4), "ef"},
        {"FromPos outside", kez::utils::FromPos(t, 6), ""},
        {"AfterPos", kez::utils::AfterPos(t, 4), "f"},
        {"AfterPos last", kez::utils::AfterPos(t, 5), ""},
        {"AfterPos npos", kez::utils::AfterPos(t, npos), ""},
        {"Mid", kez::utils::Mid(t, 1, 3), "bcd"},
        {"Mid to end", kez::utils::Mid(t, 4), "ef"},
        {"Mid beyond", kez::utils::Mid(t, 7, 1), ""},
        {"Between", kez::utils::Between(t, 0, 3), "bc"},
        {"Between adjacent", kez::utils::Between(t, 2, 3), ""},
        {"Between reversed", kez::utils::Between(t, 4, 1), ""},
        {"Between clamped", kez::utils::Between(t, 3, npos), "ef"},
        {"Between both outside", kez::utils::Between(t, npos, npos), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    const std::wstring w = L"\u00E9t\u00E9";
    EXPECT_EQ(kez::utils::Right(w, 1), L"\u00E9");
    EXPECT_EQ(kez::utils::Between(w, 0, 2), L"t");
}

TEST(StringUtilitiesTest, WordsCharsAndReplacements)
{
    EXPECT_TRUE(kez::utils::StartsWithWord("set x", "set"));
    EXPECT_TRUE(kez::utils::StartsWithWord("set", std::string("set")));
    EXPECT_TRUE(kez::utils::StartsWithWord("set(1)", "set"));
    EXPECT_FALSE(kez::utils::StartsWithWord("settings", "set"));
    EXPECT_FALSE(kez::utils::StartsWithWord("set_x", "set"));
    EXPECT_FALSE(kez::utils::StartsWithWord("se", "set"));
    EXPECT_TRUE(kez::utils::StartsWithChar("/a", '/'));
    EXPECT_FALSE(kez::utils::StartsWithChar("", '/'));
    EXPECT_TRUE(kez::utils::EndsWithChar("a/", '/'));
    EXPECT_FALSE(kez::utils::EndsWithChar("", '/'));

    std::string text = "a:b|c";
    kez::utils::ReplaceAnyOf(text, ":|", '-');
    EXPECT_EQ(text, "a-b-c");
    text = "a.b,c!d e";
    kez::utils::ReplacePunctuation(text, '_');
    EXPECT_EQ(text, "a_b_c_d e");
    text = "{\"x\\y\"}";
    kez::utils::ReplaceBracesAndQuotes(text, false);
    EXPECT_EQ(text, "__x\\y__");
    kez::utils::ReplaceBracesAndQuotes(text, true);
    EXPECT_EQ(text, "__x_y__");

    text = "my file:1";
    EXPECT_FALSE(kez::utils::MakeSafeName(text, ":", false));
    EXPECT_EQ(text, "my file:1");
    EXPECT_TRUE(kez::utils::MakeSafeName(text, ":", true));
    EXPECT_EQ(text, "my_file_1");
    text = "a {b}";
    EXPECT_TRUE(kez::utils::MakeSafeName(text, ":", false));
    EXPECT_EQ(text, "a__b_");

    char path[] = "C:\\a\\b\\";
    EXPECT_STREQ(kez::utils::ToForwardSlashes(path), "C:/a/b/");
    EXPECT_STREQ(kez::utils::ToForwardSlashes(nullptr), "");
    char trailing[] = "a\\b\\";
    kez::utils::TrailingBackslashToSlash(trailing);
    EXPECT_STREQ(trailing, "a\\b/");
    char empty[] = "";
    kez::utils::TrailingBackslashToSlash(empty);
    kez::utils::TrailingBackslashToSlash(nullptr);
}

TEST(StringUtilitiesTest, EscapingForMessages)
{
    EXPECT_EQ(kez::utils::EscapeSpecialChars("a\"$'[\\]{}b", true), "a\\\"\\$\\'\\[\\\\\\]\\{\\}b");
    EXPECT_EQ(kez::utils::EscapeSpecialChars("a$b", false), "a$b");
    EXPECT_EQ(kez::utils::EscapeSpecialChars(nullptr, true), "");

    EXPECT_EQ(kez::utils::EscapeMessageText("{ INFO {a$b} and {c[d}}", true), "{ INFO {a\\$b} and {c\\[d}}");
    EXPECT_EQ(kez::utils::EscapeMessageText("{ ERROR {x{y}", true), "{ ERROR {x\\{y}");
    EXPECT_EQ(kez::utils::EscapeMessageText("{ WARNING {q\"} tail$", true), "{ WARNING {q\\\"} tail$");
    EXPECT_EQ(kez::utils::EscapeMessageText("plain $x", true), "plain \\$x");
    EXPECT_EQ(kez::utils::EscapeMessageText("{ INFO {$}", false), "{ INFO {$}");

    EXPECT_TRUE(kez::utils::IsMessageMarker(" INFO {x"));
    EXPECT_TRUE(kez::utils::IsMessageMarker(" ERROR {"));
    EXPECT_TRUE(kez::utils::IsMessageMarker(" WARNING {"));
    EXPECT_TRUE(kez::utils::IsMessageMarker("} rest"));
    EXPECT_FALSE(kez::utils::IsMessageMarker("INFO {"));
    EXPECT_FALSE(kez::utils::IsMessageMarker(nullptr));
}

TEST(StringUtilitiesTest, WildcardMatch)
{
    struct SCase
    {
        const char* text;
        const char* pattern;
        bool match;
    };
    const std::vector<SCase> cases = {
        {"file.txt", "*.txt", true},
        {"file.txt", "*.TXT", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "a*b*c", true},
        {"abcbc", "a*bc", true},
        {"abcbd", "a*bc", false},
        {"b", "[a-c]", true},
        {"b", "[c-a]", true},
        {"d", "[a-c]", false},
        {"x7", "x[0-9]", true},
        {"a]", "a[]]", true},
        {"*", "\\*", true},
        {"a", "\\*", false},
        {"a?b", "a\\?b", true},
        {"a[b", "a[b", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kez::utils::WildcardMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(kez::utils::WildcardMatch(std::string(c.text), std::string(c.pattern)), c.match);
    }
    EXPECT_EQ(kez::utils::JoinWildcards("abc*", "*def"), "abc*def");
    EXPECT_EQ(kez::utils::JoinWildcards("abc", "def"), "abc*def");
    EXPECT_EQ(kez::utils::JoinWildcards("*", "x*"), "x*");
    EXPECT_EQ(kez::utils::JoinWildcards("*.txt", "**"), "*.txt");
}

TEST(StringUtilitiesTest, QuotedFieldsAndNumbers)
{
    EXPECT_EQ(kez::utils::CountQuotedFields("\"a\" \"b\""), 2);
    EXPECT_EQ(kez::utils::CountQuotedFields("\"a\" \"b"), 1);
    EXPECT_EQ(kez::utils::CountQuotedFields("\"\""), 0);
    EXPECT_EQ(kez::utils::CountQuotedFields("a \"b\""), 0);
    EXPECT_EQ(kez::utils::GetQuotedField("\"a\" \"bc\"", 2), "bc");
    EXPECT_EQ(kez::utils::GetQuotedField("\"a\" \"bc\"", 1), "a");
    EXPECT_EQ(kez::utils::GetQuotedField("\"a\" \"bc\"", 3), "");
    EXPECT_EQ(kez::utils::GetQuotedField("\"a\" \"bc", 2), "bc");
    EXPECT_EQ(kez::utils::GetQuotedField("\"a\"", 0), "");

    std::string text = "/data/12/34";
    EXPECT_EQ(kez::utils::PopNumberAfterSlash(text), 34u);
    EXPECT_EQ(text, "/data/12");
    EXPECT_EQ(kez::utils::PopNumberAfterSlash(text), 12u);
    EXPECT_EQ(kez::utils::PopNumberAfterSlash(text), 0u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(kez::utils::PopNumberAfterSlash(text), 0xFFFFFFFFu);
    text = "77";
    EXPECT_EQ(kez::utils::PopNumberAfterSlash(text), 77u);
    EXPECT_EQ(text, "");
}

} // namespace
