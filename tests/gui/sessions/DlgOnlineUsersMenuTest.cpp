// The context menu of the session list and its commands: disconnecting and the history.

#include "gui/sessions/OnlineUsersFixture.h"

#include "gui/actionlog/ActionLogWorkerDisconnectSessions.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/sessions/DlgSessionHistory.h"

namespace kez::sessions::test {
namespace {

// Tests what the session list's context menu offers and what its commands open. Each test opens
// the window, selects rows by session id through Select and then either builds the menu with
// PrepareContextMenu or sends the command as WM_COMMAND. The results are separate top-level
// windows: action logs are found by their worker type and history windows through Histories. The
// tests count these windows, so TearDown closes all that are left before the base fixture goes.
class OnlineUsersMenuTest : public OnlineUsersTest
{
protected:
    void TearDown() override
    {
        std::vector<CDlgActionLog*> logs;
        CDlgActionLog::FindByWorkerType("CActionLogWorkerDisconnectSessions", logs);
        // The loop runs over the collected pointers, so closing a log does not disturb it. The
        // same holds for the vector that Histories returns.
        for (CDlgActionLog* log : logs)
            log->DestroyWindow();
        for (CDlgSessionHistory* history : Histories())
            history->DestroyWindow();
        OnlineUsersTest::TearDown();
    }

    // Goes through Qt's top-level widgets and maps each to its permanent window object. Widgets
    // without one, or with one of another class, give null in the cast and are left out.
    static std::vector<CDlgSessionHistory*> Histories()
    {
        std::vector<CDlgSessionHistory*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window =
                dynamic_cast<CDlgSessionHistory*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(widget)));
            if (window && window->GetSafeHwnd())
                windows.push_back(window);
        }
        return windows;
    }

    // Selects exactly the rows of the sessions.
    static void Select(CDlgOnlineUsers& window, const std::vector<long>& sessions)
    {
        CVListCtrl& list = window.GetList();
        // The index -1 addresses all rows, so an earlier selection is cleared first. With an empty
        // vector this is all that happens.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
            // A row of another type gives null here and stays unselected.
            const auto* row = dynamic_cast<const CRowKezDbSession*>(list.GetRowAt(i));
            if (row && std::find(sessions.begin(), sessions.end(), row->GetSessionId()) != sessions.end())
                list.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
        }
    }

    // A session of the console's pools: neither the login connection nor the engine's.
    long PooledSession(CDlgOnlineUsers& window) const
    {
        for (std::size_t i = 0; i < window.GetList().GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowKezDbSession*>(window.GetList().GetRowAt(i));
            if (row && row->GetSessionId() != static_cast<long>(admin) &&
                row->GetSessionId() != static_cast<long>(connection->GetSessionID()))
                return row->GetSessionId();
        }
        // Zero stands for "none found"; the caller must check for it before selecting.
        return 0;
    }
};

TEST_F(OnlineUsersMenuTest, TheMenuFollowsTheSelectionAndThePooledMode)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    const long console = connection->GetSessionID();
    // For the history, 1 is an enabled item, 0 a grayed one and -1 a missing one. Disconnecting
    // needs at least one row, the history exactly one and the pooled mode.
    const struct
    {
        const char* name;
        std::vector<long> selected;
        bool pooled;
        bool disconnect;
        int history; // -1: not in the menu
    } cases[] = {
        {"nothing selected", {}, true, false, 0},
        {"one session", {console}, true, true, 1},
        {"two sessions", {console, static_cast<long>(admin)}, true, true, 0},
        {"not pooled", {console}, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu depends on both the mode and the selection, so both are set before it is built.
        window->SetPooledMode(c.pooled);
        Select(*window, c.selected);
        // A new menu for each case, so that the item counts below start from zero.
        CMenu menu;
        ASSERT_TRUE(window->PrepareContextMenu(menu));
        EXPECT_EQ((menu.GetMenuState(CDlgOnlineUsers::ID_SESSIONS_DISCONNECT, MF_BYCOMMAND) & MF_GRAYED) == 0,
                  c.disconnect);
        // The session monitor waits for the monitor windows.
        EXPECT_NE(menu.GetMenuState(CDlgOnlineUsers::ID_SESSIONS_MONITOR, MF_BYCOMMAND) & MF_GRAYED, 0u);
        if (c.history < 0) {
            EXPECT_EQ(menu.GetMenuItemCount(), 2);
            // GetMenuState answers -1 for a command that the menu does not contain.
            EXPECT_EQ(menu.GetMenuState(CDlgOnlineUsers::ID_SESSIONS_HISTORY, MF_BYCOMMAND), static_cast<UINT>(-1));
        } else {
            // Two items more than without the pooled mode: the history command does not come
            // alone.
            EXPECT_EQ(menu.GetMenuItemCount(), 4);
            EXPECT_EQ((menu.GetMenuState(CDlgOnlineUsers::ID_SESSIONS_HISTORY, MF_BYCOMMAND) & MF_GRAYED) == 0,
                      c.history == 1);
        }
    }
    // The info table has no menu.
    window->PrepareTable(false, false);
    CMenu none;
    EXPECT_FALSE(window->PrepareContextMenu(none));
}

TEST_F(OnlineUsersMenuTest, DisconnectOpensTheActionLogWithTheSelectedSessions)
{
    // A second login, so that two sessions can be selected without the console's own.
    kez::engine::SessionId other = 0;
    ASSERT_TRUE(Login("paul", kPaulPassword, other));
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    Select(*window, {static_cast<long>(other), static_cast<long>(admin)});
    // A high word and an lParam of zero are what a menu choice sends.
    window->SendMessage(WM_COMMAND, CDlgOnlineUsers::ID_SESSIONS_DISCONNECT, 0);

    std::vector<CDlgActionLog*> logs;
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerDisconnectSessions", logs), 1u);
    std::vector<long> entries;
    // The log's entries carry the list's row objects, from which the session ids are read back.
    for (std::size_t i = 0; i < logs.front()->GetEntryCount(); ++i)
        if (const auto* row = dynamic_cast<const CRowKezDbSession*>(logs.front()->GetEntryAt(i)->GetItem()))
            entries.push_back(row->GetSessionId());
    // The entries follow the order of the log, not that of the selection, so both sides are sorted
    // before the comparison.
    std::sort(entries.begin(), entries.end());
    std::vector<long> expected{static_cast<long>(other), static_cast<long>(admin)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);

    // Without a selection the command does nothing.
    logs.front()->DestroyWindow();
    Select(*window, {});
    window->SendMessage(WM_COMMAND, CDlgOnlineUsers::ID_SESSIONS_DISCONNECT, 0);
    // The vector still holds the pointer to the log destroyed above.
    logs.clear();
    EXPECT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerDisconnectSessions", logs), 0u);
    // The test opened this session itself, so it also ends it.
    engine->CloseSession(other, true);
}

TEST_F(OnlineUsersMenuTest, HistoryOpensForOnePooledSessionAlsoByDoubleClick)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetPooledMode(true);
    window->RefreshList();
    // Opening the window makes the console's pool log in, which gives a session that is neither
    // the console's login nor the administrator's.
    const long pooled = PooledSession(*window);
    ASSERT_NE(pooled, 0);

    Select(*window, {pooled});
    window->SendMessage(WM_COMMAND, CDlgOnlineUsers::ID_SESSIONS_HISTORY, 0);
    ASSERT_EQ(Histories().size(), 1u);
    EXPECT_FALSE(Histories().front()->GetSessionName().empty());
    EXPECT_EQ(Histories().front()->GetServerName(), CKezDbServerBase::GetDisplayName(connection.get()));

    // Only the bare header is passed, with no row index in it; the row selected above is still
    // selected.
    NMHDR header{window->GetList().GetSafeHwnd(), CDlgOnlineUsers::IDC_LC_SESSIONS, NM_DBLCLK};
    window->SendMessage(WM_NOTIFY, CDlgOnlineUsers::IDC_LC_SESSIONS, reinterpret_cast<LPARAM>(&header));
    // The first history window is not reused: the same session now has two.
    EXPECT_EQ(Histories().size(), 2u);

    // Two rows, or outside the pooled mode: no history.
    Select(*window, {pooled, static_cast<long>(admin)});
    window->SendMessage(WM_COMMAND, CDlgOnlineUsers::ID_SESSIONS_HISTORY, 0);
    Select(*window, {pooled});
    window->SetPooledMode(false);
    // Outside the pooled mode both ways are tried, the command and the double click. With the
    // two-row attempt above, three tries leave the count at two.
    window->SendMessage(WM_COMMAND, CDlgOnlineUsers::ID_SESSIONS_HISTORY, 0);
    window->SendMessage(WM_NOTIFY, CDlgOnlineUsers::IDC_LC_SESSIONS, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(Histories().size(), 2u);
}

} // namespace
} // namespace kez::sessions::test
