/*
 * Tests the ways a command enters the main frame, by menu, key or message, and what it sets off: a
 * feature window, a pane, the preferences, the staged close or the tab look. Feature windows are
 * replaced by a fake that records the requests and can be switched to unavailable. Menu state is
 * read after the same update pass a pop-up gets when it opens. Logged-in servers and managed
 * windows are made by helpers that undo their registration at the end of a scope, because both are
 * kept in program-wide lists. Key presses are sent to the list widget or to an edit inside the
 * frame, so they pass through the frame's pre-translation first.
 */
#include "FakeExploreSearch.h"
#include "FakeFeatureWindows.h"

#include "MainFrameFixture.h"
#include "PaneTestClasses.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/TabbedPane.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/seams/ShellSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// The commands that open a feature window through its seam, with the window they check.
struct SFeatureCommand
{
    UINT command;
    // The managed window whose presence checks the menu item. Two commands may share one: shutdown
    // and active sessions both use the online users window.
    unsigned windowId;
};
const SFeatureCommand kFeatureCommands[] = {
    {ID_SERVER_TERMINALS, IDW_MANAGED_TERMINALS},
    {ID_SERVER_SHUTDOWN, IDW_MANAGED_ONLINE_USERS},
    {ID_SERVER_CHECK, IDW_MANAGED_CHECK_SERVER},
    {ID_SERVER_DIFFERENCES, IDW_MANAGED_SERVER_DIFF},
    {ID_SERVER_ALERTS, IDW_MANAGED_ALERTS},
    {ID_VIEW_DUPLICATES, IDW_MANAGED_DUPLICATES},
    {ID_VIEW_OBJECT_TYPES, IDW_MANAGED_OBJECT_TYPES},
    {ID_VIEW_ACTIVE_SESSIONS, IDW_MANAGED_ONLINE_USERS},
    {ID_TOOLS_USERS, IDW_MANAGED_USERS},
    {ID_TOOLS_GROUPS, IDW_MANAGED_GROUPS},
    {ID_TOOLS_KEYWORDS, IDW_MANAGED_KEYWORDS},
    {ID_TOOLS_ADDONS, IDW_MANAGED_ADDONS},
    {ID_TOOLS_SEARCH_BY_UUID, IDW_MANAGED_SEARCH_BY_UUID},
    {ID_EXTRA_VR_STUDIO_SETUP, IDW_MANAGED_VR_STUDIO_SETUPS},
    {ID_TAVIK_DIFFERENCES, IDW_MANAGED_TAVIK_DIFF},
};

// A managed window open for the commands the test names.
class COpenWindow : public CWnd, public IVWindowManaged
{
public:
    // An empty list of commands makes the window count as open for whatever command asks.
    COpenWindow(unsigned id, std::vector<UINT> commands, bool shown = true)
        : IVWindowManaged(&id, &m_hWnd), m_commands(commands)
    {
        // With shown at false the window exists but lacks WS_VISIBLE, which lets a test tell
        // "made" from "open".
        CreateEx(0, nullptr, L"Open", WS_POPUP | (shown ? WS_VISIBLE : 0), RECT{0, 0, 100, 100}, nullptr, 0);
    }
    // Destroys the window while the derived object is still whole, before the bases are taken
    // down.
    ~COpenWindow() override { DestroyWindow(); }
    bool IsOpenForCommand(const unsigned* commandId) override
    {
        return m_commands.empty() || std::find(m_commands.begin(), m_commands.end(), *commandId) != m_commands.end();
    }

private:
    std::vector<UINT> m_commands;
};

// Logged-in connections to embedded servers, registered but not attached.
class CLoggedInServers
{
public:
    // Makes, opens, logs in and registers the given number of servers, named Server0, Server1 and
    // so on. The connections go through real logins, since the menu rules depend on how many
    // servers are logged in.
    explicit CLoggedInServers(int count)
    {
        const std::string password = kez::test::kAdminPassword;
        for (int i = 0; i < count; ++i) {
            const std::wstring name = L"Server" + std::to_wstring(i);
            // Made once per program; a later case finds it there.
            CVDBConstants::DBERROR error;
            // The error is not checked, because creation also fails when an earlier case has
            // already made the server. A server that is really missing shows up in the
            // OpenServerAny check below.
            kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", kez::win::WideToUtf8(name), kez::test::kPort, password}, error);
            auto server =
                std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
            EXPECT_TRUE(server->OpenServerAny(name, L"localhost", kez::test::kPort));
            EXPECT_TRUE(server->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
            // The list gets a plain pointer while the ownership stays here, so the connection must
            // be unregistered before it is freed.
            EXPECT_NE(CKezDbServers::Instance()->RegisterServer(server.get()), 0);
            m_servers.push_back(std::move(server));
        }
    }
    ~CLoggedInServers()
    {
        // The body of a destructor runs before its members are destroyed, so the list has let go
        // of each connection by the time the connection is freed.
        for (auto& server : m_servers)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
    }

private:
    std::vector<std::unique_ptr<CKezDbServer>> m_servers;
};

// The update pass each pop-up gets when it opens.
using kez::test::UpdatePopups;

class MainFrameCommandsTest : public kez::test::MainFrameFixture
{
protected:
    void TearDown() override
    {
        // The preferences sheet is managed as well. A test that stopped early may have left it
        // open, so it is closed before the frame, and the check below then finds the list empty.
        const unsigned sheet = IDW_MANAGED_PREFERENCES;
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&sheet))
            open->DestroyWindow();
        MainFrameFixture::TearDown();
        EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
    }

    // MF_GRAYED clear, MF_CHECKED set, after the update pass.
    std::pair<bool, bool> State(UINT id)
    {
        CMenu* menu = frame->GetMenu();
        // Item states are refreshed only by this pass, so reading the menu without it would give
        // the result of an earlier one.
        UpdatePopups(menu, frame);
        const UINT state = menu->GetMenuState(id, MF_BYCOMMAND);
        // GetMenuState returns -1 for an id that is not in the menu. All bits would then be set,
        // and the item would look both grayed and checked.
        EXPECT_NE(state, static_cast<UINT>(-1)) << id;
        return {(state & MF_GRAYED) == 0, (state & MF_CHECKED) != 0};
    }

    QWidget* ListWidget() { return frame->GetExploreFrame()->GetViewWnd()->GetWidget(); }

    kez::test::FakeFeatureWindows windows;
    kez::test::MessageBoxResponder boxes;
};

// Sends each command as the menu does and expects exactly one request, with the same command, the
// frame as parent and no filter.
TEST_F(MainFrameCommandsTest, EachFeatureCommandReachesItsWindowWithTheFrameAsParent)
{
    // Two servers are logged in because the Tavik commands are disabled with fewer, and a disabled
    // command would send no request.
    CLoggedInServers servers(2);
    for (const SFeatureCommand& c : kFeatureCommands) {
        windows.requests.clear();
        frame->SendMessage(WM_COMMAND, c.command, 0);
        ASSERT_EQ(windows.requests.size(), 1u) << c.command;
        EXPECT_EQ(windows.requests[0].command, c.command);
        EXPECT_EQ(windows.requests[0].parent, frame) << c.command;
        EXPECT_FALSE(windows.requests[0].filtered) << c.command;
    }
    // These two have no row in the table, since no managed window checks their items, so only the
    // command itself is compared.
    for (UINT command : {ID_TAVIK_CREATE_DEPLOY_TASK, ID_TAVIK_IMPORT}) {
        windows.requests.clear();
        frame->SendMessage(WM_COMMAND, command, 0);
        EXPECT_EQ(windows.Commands(), std::vector<UINT>{command});
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// For each command the availability of the window decides whether the item is enabled, and a
// visible managed window decides whether it is checked. The two are tested separately.
TEST_F(MainFrameCommandsTest, FeatureItemsAreEnabledWhileTheirWindowCanOpenAndCheckedWhileItIsOpen)
{
    CLoggedInServers servers(2);
    for (const SFeatureCommand& c : kFeatureCommands) {
        // Switched off at the start of each round, because the round before left it on.
        windows.available = false;
        EXPECT_EQ(State(c.command), std::make_pair(false, false)) << c.command;
        windows.available = true;
        EXPECT_EQ(State(c.command), std::make_pair(true, false)) << c.command;
        {
            // Made but never shown: not open.
            COpenWindow hidden(c.windowId, {}, /*shown=*/false);
            EXPECT_EQ(State(c.command), std::make_pair(true, false)) << c.command;
            // Shown, then hidden again.
            hidden.ShowWindow(SW_SHOW);
            EXPECT_EQ(State(c.command), std::make_pair(true, true)) << c.command;
            hidden.ShowWindow(SW_HIDE);
            EXPECT_EQ(State(c.command), std::make_pair(true, false)) << c.command;
        }
        COpenWindow open(c.windowId, {});
        EXPECT_EQ(State(c.command), std::make_pair(true, true)) << c.command;
    }
    // A disabled item runs nothing.
    windows.available = false;
    // The message is sent directly, past the menu, so the frame itself has to turn down a command
    // whose item is disabled.
    frame->SendMessage(WM_COMMAND, ID_VIEW_OBJECT_TYPES, 0);
    EXPECT_TRUE(windows.requests.empty());
}

TEST_F(MainFrameCommandsTest, OnlineUsersCheckOnlyTheirMode)
{
    // This window answers for the shutdown command alone. Both items look at the same window id,
    // so only the question with the command keeps the second one unchecked.
    COpenWindow shutdown(IDW_MANAGED_ONLINE_USERS, {ID_SERVER_SHUTDOWN});
    EXPECT_EQ(State(ID_SERVER_SHUTDOWN), std::make_pair(true, true));
    EXPECT_EQ(State(ID_VIEW_ACTIVE_SESSIONS), std::make_pair(true, false));
}

TEST_F(MainFrameCommandsTest, TavikCommandsNeedTwoLoggedInServers)
{
    struct Case
    {
        int servers;
        bool enabled;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        // The servers live for one round only, so the counts are 0, 1 and 2 and do not add up. The
        // assertion after it confirms that.
        CLoggedInServers servers(c.servers);
        ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), c.servers);
        EXPECT_EQ(State(ID_TAVIK_DIFFERENCES).first, c.enabled) << c.servers;
        EXPECT_EQ(State(ID_TAVIK_CREATE_DEPLOY_TASK).first, c.enabled) << c.servers;
        // The Tavik import follows the import rule alone.
        EXPECT_TRUE(State(ID_TAVIK_IMPORT).first) << c.servers;
    }
    // No server is logged in at this point, so the import item was enabled by the availability
    // alone and must follow it.
    windows.available = false;
    EXPECT_FALSE(State(ID_TAVIK_IMPORT).first);
}

TEST_F(MainFrameCommandsTest, PreferencesOpenAndAreCheckedWhileOpen)
{
    const unsigned id = IDW_MANAGED_PREFERENCES;
    // Two commands lead to one sheet. Whichever of them opens it, both items must be checked.
    for (UINT command : {ID_IMPORT_PREFERENCES, ID_TOOLS_PREFERENCES}) {
        EXPECT_EQ(State(ID_TOOLS_PREFERENCES), std::make_pair(true, false)) << command;
        EXPECT_EQ(State(ID_IMPORT_PREFERENCES), std::make_pair(true, false)) << command;
        frame->SendMessage(WM_COMMAND, command, 0);
        CWnd* sheet = CVWindowsManager::GetManagedWnd(&id);
        ASSERT_NE(dynamic_cast<CPropSheetOptions*>(sheet), nullptr) << command;
        EXPECT_EQ(State(ID_TOOLS_PREFERENCES), std::make_pair(true, true)) << command;
        EXPECT_EQ(State(ID_IMPORT_PREFERENCES), std::make_pair(true, true)) << command;
        // The next round expects both items unchecked again, so the sheet has to be gone by then.
        sheet->DestroyWindow();
    }
}

TEST_F(MainFrameCommandsTest, PanelItemsAreCheckedWhileTheirPaneIsVisible)
{
    CVExploreFrame* explore = frame->GetExploreFrame();
    const std::pair<UINT, CBasePane*> panels[] = {
        {ID_VIEW_PANEL_SERVERS_AND_FOLDERS, CVExploreFrame::GetPaneServersAndFolders(explore)},
        {ID_VIEW_PANEL_SEARCH, CVExploreFrame::GetDockablePaneSearch(explore)},
        {ID_VIEW_PANEL_ADDONS, CVExploreFrame::GetAssignedAddOnsPane(explore)},
    };
    for (const auto& [id, pane] : panels) {
        ASSERT_NE(pane, nullptr) << id;
        // The starting state is read and not assumed, so the test holds for panes that start
        // visible and for those that start hidden.
        const bool visible = pane->IsVisible() != FALSE;
        EXPECT_EQ(State(id), std::make_pair(true, visible)) << id;
        frame->SendMessage(WM_COMMAND, id, 0);
        EXPECT_EQ(State(id), std::make_pair(true, !visible)) << id;
    }
}

TEST_F(MainFrameCommandsTest, FilteredUsersOpenTheUsersOfTheServerAndGroup)
{
    // Only the low word of each parameter counts. 0x10007 has 7 in its low word and gives group 7,
    // and 0x20003 gives server 3; the set high words prove that they are cut off.
    EXPECT_EQ(frame->SendMessage(CMainFrame::kMessageFilteredUsers, 0x10007, 0x20003), 0);
    ASSERT_EQ(windows.requests.size(), 1u);
    const kez::shell::SFeatureWindowRequest& request = windows.requests[0];
    EXPECT_EQ(request.command, ID_TOOLS_USERS);
    EXPECT_TRUE(request.filtered);
    EXPECT_EQ(request.groupId, 7);
    EXPECT_EQ(request.serverId, 3);
    EXPECT_EQ(request.parent, frame);
}

// Several commands have two keys, such as Ctrl+B and Ctrl+F6 for the object types, so each row
// checks one key and not one command.
TEST_F(MainFrameCommandsTest, KeysReachTheirWindows)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT command;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {Qt::Key_B, ctrl, ID_VIEW_OBJECT_TYPES},
        {Qt::Key_F6, ctrl, ID_VIEW_OBJECT_TYPES},
        {Qt::Key_E, ctrl, ID_VIEW_ACTIVE_SESSIONS},
        {Qt::Key_K, ctrl, ID_TOOLS_KEYWORDS},
        {Qt::Key_F10, ctrl, ID_TOOLS_KEYWORDS},
        {Qt::Key_F10, Qt::NoModifier, ID_SERVER_SHUTDOWN},
        {Qt::Key_W, ctrl, ID_SERVER_SHUTDOWN},
        {Qt::Key_N, ctrl, ID_VIEW_DUPLICATES},
        {Qt::Key_F5, ctrl, ID_VIEW_DUPLICATES},
        {Qt::Key_T, ctrl, ID_SERVER_TERMINALS},
        {Qt::Key_F9, Qt::NoModifier, ID_SERVER_TERMINALS},
        {Qt::Key_U, ctrl, ID_TOOLS_USERS},
        {Qt::Key_F11, ctrl, ID_TOOLS_SEARCH_BY_UUID},
        {Qt::Key_F5, ctrlShift, ID_SERVER_DIFFERENCES},
        {Qt::Key_F7, ctrlShift, ID_SERVER_ALERTS},
        {Qt::Key_F8, ctrlShift, ID_TOOLS_ADDONS},
    };
    for (const Case& c : cases) {
        windows.requests.clear();
        // The key is sent to the list and not to the frame, so it reaches the command only if the
        // frame looks at keys meant for its children.
        QTest::keyClick(ListWidget(), c.key, c.modifiers);
        EXPECT_EQ(windows.Commands(), std::vector<UINT>{c.command}) << c.key << " " << c.modifiers;
        // The comparison above does not stop the test, so the list may be empty here and is
        // checked before its first entry is read.
        if (!windows.requests.empty()) {
            EXPECT_EQ(windows.requests[0].parent, frame);
        }
    }
}

TEST_F(MainFrameCommandsTest, KeysTogglePanes)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        CBasePane* pane;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {Qt::Key_H, Qt::ControlModifier, frame->GetChatPane()},
        {Qt::Key_F6, Qt::NoModifier, frame->GetChatPane()},
        {Qt::Key_F6, ctrlShift, frame->GetJournalPane()},
        {Qt::Key_F2, ctrlShift, frame->GetDeployTasksRunningPane()},
        {Qt::Key_F3, ctrlShift, frame->GetDeployTasksScheduledPane()},
        {Qt::Key_F4, ctrlShift, frame->GetDeployTasksFinishedPane()},
    };
    // The rows share one frame. The first two both switch the chat pane, so the second one starts
    // from the state the first one left and switches it back.
    for (const Case& c : cases) {
        const bool visible = c.pane->IsVisible() != FALSE;
        QTest::keyClick(ListWidget(), c.key, c.modifiers);
        EXPECT_EQ(c.pane->IsVisible() != FALSE, !visible) << c.key << " " << c.modifiers;
    }
}

// Counts the presses of one key that reach the widget past the pre-translation; the
// modifiers' own presses are not counted.
class CKeyCounter : public QObject
{
public:
    int key = 0;
    int presses = 0;
    // Returning false lets the event go on to the widget, so counting does not change what the key
    // does.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is checked first, because the cast to QKeyEvent is valid only for key events.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key)
            ++presses;
        return false;
    }
};

// Tells apart the keys the frame leaves to the focus window and the keys it takes without opening
// anything. The count is 1 for the first kind and 0 for the second.
TEST_F(MainFrameCommandsTest, OtherKeysReachTheFocusWindowAndSomeAreSwallowed)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool reaches;
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::ShiftModifier, true},
        {Qt::Key_F5, Qt::ShiftModifier, true},
        {Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_A, Qt::NoModifier, true},
        {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::Key_F3, Qt::NoModifier, false},
        {Qt::Key_F11, Qt::NoModifier, false},
        {Qt::Key_F12, Qt::NoModifier, false},
        // Nothing is logged in: the logout key is taken and opens nothing.
        {Qt::Key_O, Qt::ControlModifier, false},
        {Qt::Key_F8, Qt::NoModifier, false},
    };
    CKeyCounter counter;
    ListWidget()->installEventFilter(&counter);
    for (const Case& c : cases) {
        counter.presses = 0;
        // The filter stays installed for all rows, so the key to watch and the count are set anew
        // before each press.
        counter.key = c.key;
        QTest::keyClick(ListWidget(), c.key, c.modifiers);
        EXPECT_EQ(counter.presses, c.reaches ? 1 : 0) << c.key << " " << c.modifiers;
    }
    ListWidget()->removeEventFilter(&counter);
    // Checked once after the loop: no row, whether its key was swallowed or passed on, may have
    // opened a window or shown a box.
    EXPECT_TRUE(windows.requests.empty());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MainFrameCommandsTest, AKeyForAWindowNotBuiltSaysSo)
{
    // In contrast to the disabled menu item, which does nothing, a key has no grayed state to look
    // at, so the user gets a message naming the window.
    windows.available = false;
    QTest::keyClick(ListWidget(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"'Object types' is not available in this version.");
    EXPECT_TRUE(windows.requests.empty());
}

// Stands for the archive export view, which takes Ctrl+N itself.
class CArchiveExportView : public CWnd, public CObject
{
    DECLARE_DYNAMIC(CArchiveExportView)
};
// The run-time class gets a name that differs from the C++ class, and this name is what code
// asking for the class name sees.
IMPLEMENT_DYNAMIC(CArchiveExportView, "CVViewArchiveExport", CObject)

TEST_F(MainFrameCommandsTest, CtrlNInsideTheArchiveExportViewOpensNothing)
{
    CArchiveExportView view;
    ASSERT_TRUE(
        view.CreateEx(0, nullptr, L"Export", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, frame->GetExploreFrame(), 0));
    CEdit edit;
    // The key is pressed in a child of the view, so the frame has to look at the parents of the
    // focus window to find the view.
    ASSERT_TRUE(edit.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, &view, 1));
    CKeyCounter counter;
    counter.key = Qt::Key_N;
    edit.GetWidget()->installEventFilter(&counter);
    QTest::keyClick(edit.GetWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(windows.requests.empty());
    // Although nothing opens, the edit does not get the key either.
    EXPECT_EQ(counter.presses, 0);
    // Ctrl+F5 opens the duplicates from there too.
    QTest::keyClick(edit.GetWidget(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(windows.Commands(), std::vector<UINT>{ID_VIEW_DUPLICATES});
    edit.GetWidget()->removeEventFilter(&counter);
    // The edit goes before the view that is its parent, and both before the frame is torn down by
    // the fixture.
    edit.DestroyWindow();
    view.DestroyWindow();
}

TEST_F(MainFrameCommandsTest, CtrlQAsksThenClosesInStagesAndIsSwallowedWhileClosing)
{
    // A search that runs until the test ends it, so the close waits on its timer.
    kez::test::FakeExploreSearch search;
    // Set before the first key press, so a Yes leads into the waiting stage and the frame stays
    // for the checks that follow.
    search.running = true;
    boxes.QueueAnswer(IDNO);
    QTest::keyClick(ListWidget(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(boxes.Last().text.rfind(L"You pressed 'Ctrl+Q'", 0), 0u);
    EXPECT_FALSE(frame->IsCloseInProgress());

    boxes.QueueAnswer(IDYES);
    QTest::keyClick(ListWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_TRUE(frame->IsCloseInProgress());
    EXPECT_EQ(frame->GetCloseTimerId(), CMainFrame::kCloseTimerSearch);

    // While the close waits, the key and the menu item start nothing more.
    QTest::keyClick(ListWidget(), Qt::Key_Q, Qt::ControlModifier);
    // The menu command is tried as well as the key, because the two enter the frame by different
    // ways.
    frame->SendMessage(WM_COMMAND, ID_SERVER_EXIT, 0);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_TRUE(::IsWindow(hFrame));
    // Ends the search, after which the waiting close has to finish by itself.
    search.running = false;
    EXPECT_TRUE(RunLoopUntil([&] { return !::IsWindow(hFrame); }));
}

TEST_F(MainFrameCommandsTest, TabLookFollowsTheDockedTabColoursOption)
{
    // The setting is static and shared by all tabbed panes of the program, so its value is saved
    // here and put back at the end.
    const BOOL before = CTabbedPane::IsTabAutoColor();
    for (bool colours : {true, false}) {
        frame->ApplyLook(colours);
        EXPECT_EQ(CTabbedPane::IsTabAutoColor() != FALSE, colours);
    }
    CTabbedPane::EnableTabAutoColor(before);
}

// Follows one question, whether a pane may close, through the docked, the floating and the tabbed
// case. In each the answer comes from allowClose of the pane concerned.
TEST_F(MainFrameCommandsTest, ClosingPanesAsksTheFrameworkPaneOrTheActiveTab)
{
    using kez::shell::test::CTestPane;
    using kez::shell::test::Log;
    // Panes do not delete themselves; these go after the frame.
    auto firstPane = std::make_unique<CTestPane>("first");
    auto secondPane = std::make_unique<CTestPane>("second");
    CTestPane* first = firstPane.get();
    CTestPane* second = secondPane.get();
    ASSERT_TRUE(first->CreateIn(frame, 950));
    ASSERT_TRUE(second->CreateIn(frame, 951));

    // A docked pane decides for itself; one of no framework class may close.
    first->allowClose = false;
    EXPECT_FALSE(frame->OnCloseDockingPane(first));
    first->allowClose = true;
    EXPECT_TRUE(frame->OnCloseDockingPane(first));
    CFDockablePane plain;
    EXPECT_TRUE(frame->OnCloseDockingPane(&plain));

    // A floating pane that refuses stays; one that may close is told it hides first.
    ASSERT_TRUE(second->FloatPane(CRect(100, 100, 300, 300)));
    CPaneFrameWnd* miniFrame = second->GetParentMiniFrame();
    ASSERT_NE(miniFrame, nullptr);
    second->allowClose = false;
    // The log is shared and still holds entries from the steps before, so it is emptied before
    // each call whose order matters.
    Log().Clear();
    EXPECT_FALSE(frame->OnCloseMiniFrame(miniFrame));
    EXPECT_EQ(Log().calls, std::vector<std::string>{"second:canClose"});
    second->allowClose = true;
    Log().Clear();
    EXPECT_TRUE(frame->OnCloseMiniFrame(miniFrame));
    // The order is part of the check: the pane is asked first, and only after it agrees is it told
    // that it hides.
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"second:canClose", "second:beforeHide", "second:hideChildren"}));
    EXPECT_TRUE(frame->OnCloseMiniFrame(nullptr));
    // Ends the floating state of the second pane before it is joined with the first one.
    second->DockToRecentPos();

    // A tabbed group asks only the pane of its active tab.
    auto* tabbed = dynamic_cast<CTabbedPane*>(second->AttachToTabWnd(first, DM_SHOW, TRUE));
    ASSERT_NE(tabbed, nullptr);
    auto* active = dynamic_cast<CTestPane*>(tabbed->GetTabWnd(tabbed->GetUnderlyingWindow()->GetActiveTab()));
    ASSERT_NE(active, nullptr);
    // The test does not assume which pane is in front after attaching but takes it from the tab
    // control.
    CTestPane* inactive = active == first ? second : first;
    // The refusing pane is in the background, so the group may still close; refusing in the active
    // pane stops it.
    inactive->allowClose = false;
    EXPECT_TRUE(frame->OnCloseDockingPane(tabbed));
    active->allowClose = false;
    EXPECT_FALSE(frame->OnCloseDockingPane(tabbed));
    first->allowClose = second->allowClose = true;
    // The frame is destroyed here, while the panes still exist. The unique pointers free them only
    // when the function ends.
    frame->DestroyWindow();
}

} // namespace
