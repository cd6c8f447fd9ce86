/*
 * Pins the text rules of the login dialog with tables of inputs and expected results, and checks
 * that the scope guard for secrets overwrites the characters before it empties the string.
 */
#include "gui/login/LoginText.h"
#include "gui/login/SecretText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the ends are trimmed, so the blank in "a b" stays, and a line break is not trimmed at all.
TEST(LoginText, TrimsBlanksAndTabsOnly)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* trimmed;
    } cases[] = {
        {L"", L""}, {L" \t ", L""}, {L"\tHOST ", L"HOST"}, {L"a b", L"a b"}, {L"\nHOST\n", L"\nHOST\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.trimmed, kez::login::TrimBlanks(c.text)) << c.text;
}

// The first @ splits: "Studio@a@b" gives "Studio" and "A@B", with the service in upper case. An
// empty server part is accepted, an empty service is not, and a refused text leaves both outputs
// empty.
TEST(LoginText, SplitsServerTexts)
{
    const struct
    {
        const wchar_t* text;
        bool split;
        const wchar_t* server;
        const wchar_t* service;
    } cases[] = {
        {L"Studio@media", true, L"Studio", L"MEDIA"},
        {L"Studio@a@b", true, L"Studio", L"A@B"},
        {L"@media", true, L"", L"MEDIA"},
        {L"Studio@", false, L"", L""},
        {L"Studio", false, L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring server;
        std::wstring service;
        EXPECT_EQ(c.split, kez::login::SplitServerText(c.text, server, service)) << c.text;
        EXPECT_EQ(c.server, server) << c.text;
        EXPECT_EQ(c.service, service) << c.text;
    }
}

TEST(LoginText, ListsOnlyNamesAServerMayHave)
{
    for (const wchar_t* name : {L"Studio", L"anna", L"Média 2"})
        EXPECT_TRUE(kez::login::IsListableName(name)) << name;
    for (const wchar_t* name : {L"", L"a/b", L"a\\b", L"a:b", L"a\tb", L"a|b"})
        EXPECT_FALSE(kez::login::IsListableName(name)) << name;
}

TEST(SecretText, WipesTheWholeBuffer)
{
    std::wstring text = L"a secret long enough to live on the heap";
    const wchar_t* data = text.data();
    // Taken before the wipe; afterwards the size is 0 and the loop below would compare nothing.
    const std::size_t size = text.size();
    {
        kez::login::CWipeOnScopeExit<std::wstring> wipe(text);
    }
    EXPECT_TRUE(text.empty());
    // The buffer is still the string's own, so reading it is defined.
    for (std::size_t i = 0; i < size; ++i)
        ASSERT_EQ(L'\0', data[i]) << i;
}

} // namespace
