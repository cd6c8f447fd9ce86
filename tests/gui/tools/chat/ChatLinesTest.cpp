/*
 * Checks the pure text functions behind the chat's lines, with no window or server involved.
 * Received texts and names are cut and cleaned first, then composed into lines with a time stamp;
 * the warning and the server check stand on their own.
 */
#include "gui/tools/chat/ChatLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace kez::chat;

TEST(ChatLines, ReceivedTextsAreCleanedAndCut)
{
    const std::wstring atCap(kReceivedTextCap, L'x');
    struct Case
    {
        const char* name;
        std::wstring text;
        std::wstring expected;
    };
    // The literal is split after \x1b because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    const Case cases[] = {
        {"plain", L"hello", L"hello"},
        {"markup stays text", L"<b>bold</b> &lt", L"<b>bold</b> &lt"},
        {"tab kept, controls blank",
         L"a\tb\nc\rd\x1b"
         L"e\x7f",
         L"a\tb c d e "},
        {"forbidden characters", L"say \"$x\" {y}", L"say __x_ _y_"},
        {"at the cap", atCap, atCap},
        {"over the cap", atCap + L"yz", atCap + kCutMarker},
        {"cut before cleaning keeps the cap", std::wstring(kReceivedTextCap + 5, L'$'),
         std::wstring(kReceivedTextCap, L'_') + kCutMarker},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanReceivedText(c.text), c.expected) << c.name;
    EXPECT_EQ(CleanReceivedName(L"an\nna"), L"an na");
    // A long name is cut to the cap exactly; unlike a text, it gets no marker.
    EXPECT_EQ(CleanReceivedName(std::wstring(kReceivedNameCap + 9, L'n')).size(), kReceivedNameCap);
}

TEST(ChatLines, LinesOfReceivedMessagesAndDisconnections)
{
    EXPECT_EQ(ComposeReceivedLine(0, L"D", L"anna", L"hello"), L"<N/A> [anna->D]: hello");
    // Name and text are cleaned differently here: the control character turns into a blank, the
    // semicolon into an underscore. Time 0 is shown as N/A.
    EXPECT_EQ(ComposeReceivedLine(0, L"D", L"an\x01na", L"a;b"), L"<N/A> [an na->D]: a_b");
    EXPECT_EQ(ComposeDisconnectLine(0, L"Kez QZ Manager", L"S@H"),
              L"<N/A> [Kez QZ Manager]: Automatically disconnected from 'S@H'!");
    const std::wstring stamp = FormatChatTime(1700000000);
    // Date and hour depend on the local time zone, so the shape is checked, not the value.
    EXPECT_NE(stamp, L"N/A");
    EXPECT_NE(stamp.find(L' '), std::wstring::npos) << "date, blank, time";
    EXPECT_EQ(std::count(stamp.begin(), stamp.end(), L':'), 2) << "hours, minutes and seconds";
}

TEST(ChatLines, TheWarningListsTheCharactersInOrder)
{
    // Passed as ';' then '$' but listed as '$' then ';', so the order comes from the characters,
    // not from the input.
    EXPECT_EQ(BuildInvalidCharactersWarning({L';', L'$'}),
              L"The message contained 2 characters that are not allowed!\nThey will be automatically replaced by "
              L"'_'!\nSend the automatically corrected message now or\ncorrect it yourself before sending it.\nThe "
              L"invalid characters were: '$' ';'!");
}

TEST(ChatLines, OnlyTheExactSenderIsTheServer)
{
    EXPECT_TRUE(IsServerNotice(L"Server"));
    // Wrong case, a trailing blank and an empty name must all fail, so a user with a similar name
    // is not taken for the server.
    for (const wchar_t* other : {L"server", L"Server ", L"", L"SERVER"})
        EXPECT_FALSE(IsServerNotice(other)) << other;
}

} // namespace
