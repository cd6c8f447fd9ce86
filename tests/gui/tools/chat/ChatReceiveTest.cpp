// Messages that reach the console: their history lines, the alerts they raise, the shutdown
// notice that disconnects its server, and a flood taken in batches.

#include "ChatFixture.h"

#include "base/platform/win/Messages.h"
#include "gui/shell/frame/DesktopAlerts.h"
#include "gui/tools/chat/ChatLines.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <cwchar>

namespace {

// Feeds the chat view with records posted straight to its window, so sender, text and server can
// be chosen freely without a real sender.
class ChatReceiveTest : public kez::chat::test::ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Attach(serverId));
        QWidget* window = host.GetWidget();
        // Qt gives the keyboard focus to a widget only within the active window, and FocusInput
        // depends on that.
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }

    // The record the message receiver posts, for the server id given.
    void Receive(std::uint16_t id, const std::wstring& sender, const std::wstring& text, const std::wstring& server)
    {
        // The pointer travels in the WPARAM and is not deleted here; once posted, the record
        // belongs to the window that handles the message.
        auto* record = new IVMessageReceiverWin::SMessageMessageReceived;
        record->serverId = id;
        // Any id other than serverId stands for a server that is not attached, so no connection
        // goes with it.
        record->para.server = id == serverId ? connection.get() : nullptr;
        record->para.serverDisplayName = server;
        // A time of 0 is shown as "<N/A>", which lets the tests compare whole lines without
        // depending on the clock.
        record->para.received = 0;
        record->para.message = text;
        record->para.sender = sender;
        ASSERT_TRUE(::PostMessageW(users->GetSafeHwnd(), IVMessageReceiverWin::m_stcuiMessageIdMessageReceived,
                                   reinterpret_cast<WPARAM>(record), 0));
    }

    void FocusInput(bool input)
    {
        CWnd& target = input ? static_cast<CWnd&>(view->GetInput()) : static_cast<CWnd&>(users->GetTree());
        target.GetWidget()->setFocus(Qt::OtherFocusReason);
        // Waits for the view's own answer rather than Qt's, since that is what decides whether a
        // message counts as read.
        ASSERT_TRUE(Until([&] { return view->HasInputFocus() == input; }));
    }
};

TEST_F(ChatReceiveTest, NoticesAndMessagesRaiseTheirAlertsAndOnlyTheShutdownDisconnects)
{
    const std::wstring shutdown = L"Server shutdown in progress!!!";
    struct Case
    {
        const char* name;
        const wchar_t* sender;
        std::wstring text;
        bool attached;
        bool paneVisible;
        bool focusInInput;
        std::vector<int> alerts;
        bool disconnects;
    };
    // The sender "Server", with a capital S, gets the server alert even if the chat is being read.
    // Others raise the chat alert unless the pane is visible and the input has the focus.
    // Disconnecting takes all three: that sender, the exact text with three exclamation marks, and
    // an attached server.
    const Case cases[] = {
        {"shutdown notice", L"Server", shutdown, true, true, true, {kDesktopAlertServerMessage}, true},
        {"lower-case sender", L"server", shutdown, true, false, false, {kDesktopAlertChatMessage}, false},
        {"two exclamation marks",
         L"Server",
         L"Server shutdown in progress!!",
         true,
         true,
         true,
         {kDesktopAlertServerMessage},
         false},
        {"server not attached", L"Server", shutdown, false, true, true, {kDesktopAlertServerMessage}, false},
        {"message read in the chat", L"anna", L"hi", true, true, true, {}, false},
        {"focus elsewhere", L"anna", L"hi", true, true, false, {kDesktopAlertChatMessage}, false},
        {"pane hidden", L"anna", L"hi", true, false, true, {kDesktopAlertChatMessage}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mainFrame.alerts.clear();
        mainFrame.disconnected.clear();
        mainFrame.paneVisible = c.paneVisible;
        beeps.clear();
        ASSERT_NO_FATAL_FAILURE(FocusInput(c.focusInInput));
        // The history grows from case to case, so the new line is found by the old length. The
        // first case adds two lines, and the second therefore starts at index 2.
        const std::size_t before = History().size();
        const std::uint16_t id = c.attached ? serverId : 77;
        const std::wstring server = c.attached ? DisplayName() : L"Elsewhere";
        Receive(id, c.sender, c.text, server);
        ASSERT_TRUE(Until([&] { return History().size() > before; }));
        const std::vector<std::wstring> lines = History();
        EXPECT_EQ(lines[before], L"<N/A> [" + std::wstring(c.sender) + L"->" + server + L"]: " + c.text);
        EXPECT_EQ(mainFrame.alerts, c.alerts);
        EXPECT_EQ(mainFrame.disconnected.size(), c.disconnects ? 1u : 0u);
        if (c.disconnects) {
            EXPECT_EQ(mainFrame.disconnected.front(), connection.get());
            // The wait above ends with the first new line, so this also demands that the
            // disconnect line is added in the same go as the notice.
            ASSERT_EQ(lines.size(), before + 2);
            EXPECT_NE(lines.back().find(L"]: Automatically disconnected from '" + server + L"'!"), std::wstring::npos)
                << kez::utils::WideToUtf8(lines.back());
            EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
        } else {
            EXPECT_EQ(lines.size(), before + 1);
            EXPECT_TRUE(beeps.empty());
        }
    }
}

TEST_F(ChatReceiveTest, OtherConsolesTextIsShownPlainCleanAndCut)
{
    // Line break and bell character each become a blank and the dollar sign an underscore, while
    // the tags stay as literal text.
    Receive(serverId, L"anna", L"<i>x</i>\n$y\x07", DisplayName());
    Receive(serverId, L"anna", std::wstring(5000, L'w'), DisplayName());
    ASSERT_TRUE(Until([&] { return History().size() == 2; }));
    EXPECT_EQ(History()[0], L"<N/A> [anna->" + DisplayName() + L"]: <i>x</i> _y ");
    const std::wstring cut = History()[1];
    EXPECT_EQ(cut.substr(cut.size() - std::wcslen(kez::chat::kCutMarker)), kez::chat::kCutMarker);
    // Counts over the whole line, names and marker included, so none of them may contain a "w". Of
    // the 5000 sent, exactly the cap must remain, with the marker after them.
    EXPECT_EQ(std::count(cut.begin(), cut.end(), L'w'), static_cast<long>(kez::chat::kReceivedTextCap));
}

// Everything posted before the loop runs becomes one batch: one insertion into the list, in
// order, and one alert; a line written directly comes after what was waiting.
TEST_F(ChatReceiveTest, AFloodIsAppendedInOrderInOneBatch)
{
    mainFrame.paneVisible = false;
    QAbstractItemModel* model = view->GetHistory().GetListView()->model();
    int insertions = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    constexpr int kCount = 500;
    // Receive only posts and does not run the loop, so all 500 records are waiting when Until
    // first lets the view work.
    for (int i = 0; i < kCount; ++i)
        Receive(serverId, L"anna", std::to_wstring(i), DisplayName());
    ASSERT_TRUE(Until([&] { return view->GetHistory().GetCount() == kCount; }));
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(mainFrame.alerts, std::vector<int>{kDesktopAlertChatMessage});
    const std::vector<std::wstring> lines = History();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(lines[static_cast<std::size_t>(i)], L"<N/A> [anna->" + DisplayName() + L"]: " + std::to_wstring(i));

    view->QueueChatMessage(L"queued", 0, 0);
    // Writing directly has to flush the queue first; otherwise "direct" would stand above
    // "queued".
    chat->DisplayChatMessage(L"direct");
    const std::vector<std::wstring> after = History();
    EXPECT_EQ(after[after.size() - 2], L"queued");
    EXPECT_EQ(after.back(), L"direct");
}

} // namespace
