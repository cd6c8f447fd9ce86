/*
 * Checks that ids lead to the expected texts of the string table, through both the std::wstring
 * lookup and the buffer-filling LoadString, and that escape sequences in table text are resolved.
 * Missing ids, short buffers and malformed escapes each have a defined result that is tested too.
 */
#include "gui/platform/ui/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringTableTest, KnownIdsGiveTheirTexts)
{
    struct Case
    {
        UINT id;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {153, L"New..."},
        {154, L"Edit..."},
        {155, L"Delete..."},
        {157, L"[multiselection]"},
        {145, L"Uses;Used by"},
        {166, L" and %d more."},
        {167, L"You did some modifications.\nDo you want to save them?"},
        {5033, L"Modified since "},
        {137, L"Administrator rights are required to perform this action.\nYou are not logged in as an administrator "
              L"on server \"%s\".\nPlease log out and re-login as administrator."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(kez::ui::LoadStringWithDefault(c.id), c.text);
        wchar_t buffer[256] = {L'x'};
        // The returned length leaves out the terminator.
        EXPECT_EQ(LoadString(c.id, buffer, 256), static_cast<int>(c.text.size()));
        EXPECT_EQ(std::wstring(buffer), c.text);
    }
}

TEST(StringTableTest, MissingIdGivesNothingOrTheDefault)
{
    // The old content shows that a failed lookup still empties the buffer.
    wchar_t buffer[16] = L"stale";
    EXPECT_EQ(LoadString(64999, buffer, 16), 0);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_FALSE(kez::ui::FindString(64999).has_value());
    EXPECT_EQ(kez::ui::LoadStringWithDefault(64999), L"???");
    EXPECT_EQ(kez::ui::LoadStringWithDefault(64999, L"fallback"), L"fallback");
}

TEST(StringTableTest, SmallBufferIsCutAndTerminated)
{
    wchar_t buffer[4] = {};
    // The size counts the terminator, so 4 leaves room for three characters of "Edit...". With a
    // size of 1 only the terminator fits and the result is 0.
    EXPECT_EQ(LoadString(154, buffer, 4), 3);
    EXPECT_EQ(std::wstring(buffer), L"Edi");
    wchar_t one[1] = {L'x'};
    EXPECT_EQ(LoadString(154, one, 1), 0);
    EXPECT_EQ(one[0], L'\0');
    // Without a buffer the call returns the full length, 7 for "Edit...".
    EXPECT_EQ(LoadString(154, nullptr, 0), 7);
}

TEST(StringTableTest, Unescape)
{
    struct Case
    {
        std::wstring escaped;
        std::wstring text;
        bool valid;
    };
    // A malformed escape makes the result false, yet the output is still filled, with the bad
    // sequence left as written.
    const std::vector<Case> cases = {
        {L"plain", L"plain", true},
        {L"a\\nb\\tc\\r", L"a\nb\tc\r", true},
        {L"\\\\ \\\" \\'", L"\\ \" '", true},
        {L"\\x41\\u00e9", L"A\u00e9", true},
        {L"bad \\q end", L"bad \\q end", false},
        {L"\\xZZ", L"\\xZZ", false},
        {L"trailing \\", L"trailing \\", false},
        {L"", L"", true},
    };
    for (const Case& c : cases) {
        // Narrowing character by character loses nothing, as the escaped inputs are plain ASCII.
        SCOPED_TRACE(std::string(c.escaped.begin(), c.escaped.end()));
        std::wstring text;
        EXPECT_EQ(kez::ui::UnescapeTableText(c.escaped, text), c.valid);
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
