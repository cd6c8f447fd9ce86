// Sending to the receiver selected in the tree, and the boxes of the ways it fails.

#include "ChatFixture.h"

#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"

#include <functional>

namespace {

// Sends from the console with paul logged in as a second listener, so each message can be looked
// for at both ends.
class ChatSendTest : public kez::chat::test::ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Attach(serverId));
        paul = ListenAsPaul();
        // The login reaches the tree by a notification, so tests that select paul's item have to
        // wait until it is there.
        ASSERT_TRUE(Until([&] { return Find(L"paul") != nullptr; }));
    }

    // The console's own connection hears what reaches the Administrator.
    bool ConsoleHears(const std::wstring& text, int timeoutMs)
    {
        // The server's name stands as the receiver in the line, whichever kind of item the message
        // was sent to.
        return WaitForLineEnding(L"[Administrator->" + DisplayName() + L"]: " + text, timeoutMs);
    }

    kez::chat::test::Listener* paul = nullptr;
};

TEST_F(ChatSendTest, EachKindOfReceiverGetsTheMessage)
{
    struct Case
    {
        const wchar_t* item; // the text of the selected item; null: the server's item
        const char* text;
        bool console;
        bool paul;
    };
    // The two flags say who must hear the message. Artists holds paul but not the Administrator,
    // so a message to that group or to paul himself does not come back to the console.
    const Case cases[] = {
        {L"Global Message", "to all", true, true},
        {nullptr, "to the server", true, true},
        {L"Artists", "to the artists", false, true},
        {L"paul", "to paul", false, true},
        {L"Administrator", "to the administrator", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HTREEITEM item = Find(c.item ? c.item : ServerItemText().c_str());
        ASSERT_NE(item, nullptr);
        users->GetTree().SelectItem(item);
        const std::wstring text = kez::utils::Utf8ToWide(c.text);
        EXPECT_TRUE(users->SendChatMessage(text));
        EXPECT_EQ(
            paul->WaitFor(std::string("Administrator: ") + c.text, std::chrono::milliseconds(c.paul ? 10000 : 500)),
            c.paul);
        EXPECT_EQ(ConsoleHears(text, c.console ? 10000 : 300), c.console);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ChatSendTest, FailuresShowTheirBoxAndReportFailure)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        const wchar_t* text;
        const wchar_t* caption;
        UINT icon;
    };
    // Each prepare step sets up its own failure through the tree: one clears the selection, the
    // other leaves paul selected but puts an unknown user id into his record, so the send itself
    // is refused.
    const Case cases[] = {
        {"no receiver", [&] { users->GetTree().SelectItem(nullptr); }, L"Select a Receiver for your message !", L"Hint",
         MB_ICONINFORMATION},
        {"the call fails",
         [&] {
             HTREEITEM item = Find(L"paul");
             users->GetTree().SelectItem(item);
             users->GetNodeData(item)->userId = 999; // no such user
         },
         L"Transmission failed.", L"Error", MB_ICONEXCLAMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so that the count of one below speaks for this case alone.
        boxes.Clear();
        c.prepare();
        EXPECT_FALSE(users->SendChatMessage(L"lost"));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
        EXPECT_EQ(boxes.Last().caption, c.caption);
        // The type also carries the buttons; the mask leaves just the icon to compare.
        EXPECT_EQ(boxes.Last().type & MB_ICONMASK, c.icon);
    }
}

// One of two servers lends no session: its box shows, the other still gets the message, and
// the send reports failure.
TEST_F(ChatSendTest, AGlobalMessageGoesOnPastAServerWithoutASession)
{
    const std::uint16_t other = AddServer("Other");
    ASSERT_TRUE(Attach(other));
    std::shared_ptr<kez::engine::IServerEngine> otherEngine;
    CVDBConstants::DBERROR error;
    // A separate administrator session on Other, needed to read and set its session limit.
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Other", kez::test::kPort, otherEngine, error));
    kez::engine::SessionId otherAdmin = 0;
    kez::engine::SessionOpenRequest request;
    kez::engine::UserRecord record;
    ASSERT_TRUE(otherEngine->OpenSession(request, otherAdmin, error) &&
                otherEngine->Login(otherAdmin, "Administrator", kez::test::kAdminPassword, record, error))
        << error.GetText();
    // Every session Other allows is taken: the pool can make none for the send.
    std::vector<kez::engine::SessionRecord> sessions;
    ASSERT_TRUE(otherEngine->ListSessions(otherAdmin, sessions, error)) << error.GetText();
    // The limit is set to the number of sessions open right now, this one included. With three
    // open it becomes 3, and a fourth is refused.
    ASSERT_TRUE(otherEngine->SetSessionLimit(otherAdmin, static_cast<int>(sessions.size()), error)) << error.GetText();

    // Sessions the tree borrowed meanwhile would be lent again.
    KezServers::GetExecuteSessions()->RemoveSessionsOfServer(other, true);

    users->GetTree().SelectItem(users->GetTree().GetRootItem());
    // The result is false although paul gets the message: one failing server is enough to report
    // failure, but it does not end the round.
    EXPECT_FALSE(users->SendChatMessage(L"to both"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Transmission failed, because no free session could be acquired!");
    EXPECT_EQ(boxes.Last().caption, L"Error");
    EXPECT_TRUE(paul->WaitFor("Administrator: to both"));
    // Goes through otherAdmin, so the limit has to be set before that session is closed.
    otherEngine->SetSessionLimit(otherAdmin, 0, error);
    otherEngine->CloseSession(otherAdmin, true);
}

} // namespace
