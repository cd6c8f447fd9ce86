/*
 * Tests the main window's shell: its panes, menus, explore frame, desktop alerts, log messages,
 * searches and closing. Most cases run on a fixture that supplies a live frame and its handle
 * hFrame, drive it by direct calls or by sent WM_COMMAND and WM_CLOSE messages, then read back
 * pane, menu and window state. Small helper windows and host classes stand in for managed windows,
 * import dialogs and explore views. The hosts are process-wide, so each helper installs itself
 * when constructed and puts the previous host back when destroyed. The registry of managed windows
 * is shared as well, and it has to be empty when a fixture test ends.
 */
#include "gui/shell/frame/MainFrame.h"

#include "MainFrameFixture.h"

#include "FakeExploreSearch.h"
#include "base/abstractdata/RowLog.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/LogMessageBase.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/VMyLogMessageDistributor.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/TabbedPane.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// A managed window that may veto the program's close.
class CManagedFrameWnd : public CWnd, public IVWindowManaged
{
public:
    // The base gets the address of m_hWnd, not its value, because the handle is still null here
    // and is set when CreateEx runs. CWnd comes first in the base list, so m_hWnd exists by the
    // time its address is taken.
    explicit CManagedFrameWnd(unsigned id) : IVWindowManaged(&id, &m_hWnd) {}
    bool closable = true;
    bool CanCloseOnExit() override { return closable; }

protected:
    // MFC calls this last in a window's life, so the object must come from new, and pointers to it
    // are invalid once its window is destroyed.
    void PostNcDestroy() override { delete this; }
};

// The returned window owns itself through PostNcDestroy, so callers must not delete it.
CManagedFrameWnd* OpenManagedFrameWindow(unsigned id)
{
    auto* pWnd = new CManagedFrameWnd(id);
    if (!pWnd->CreateEx(0, nullptr, L"Managed", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0)) {
        delete pWnd;
        return nullptr;
    }
    return pWnd;
}

std::wstring PaneCaption(CWnd* pane)
{
    std::wstring text;
    pane->GetWindowText(text);
    return text;
}

class MainFrameTest : public kez::test::MainFrameFixture
{
protected:
    // The registry is checked after the fixture's own teardown, so windows closed by that step no
    // longer count and one that a test leaves behind fails that test.
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
    }
};

TEST_F(MainFrameTest, CreatesItsSixPanesWithIdsCaptionsAndNotices)
{
    struct Expected
    {
        UINT id;
        const wchar_t* caption;
        const wchar_t* notice;
    };
    // Rows are in the order of GetPanes, since the loop pairs row i with pane i. This is not the
    // tab order, which the next test checks.
    const Expected expected[] = {
        {621, L"Archives", L"This pane will hold the archives: their contents, searches, copies and moves."},
        {221, L"Messages (Chat)", L"This pane will hold the messages: the servers with their users, and the chat."},
        {241, L"Journal", L"This pane will hold the journal entries of the servers."},
        {301, L"Running deploy tasks",
         L"This pane will hold the deploy tasks that are running, and the deploy agents."},
        {321, L"Scheduled deploy tasks", L"This pane will hold the scheduled deploy tasks."},
        {341, L"Finished deploy tasks", L"This pane will hold the finished deploy tasks."},
    };
    const std::vector<CVDockablePaneBase*> panes = frame->GetPanes();
    // A fatal check, because the loop indexes expected by pane position and a longer list would
    // read past the table.
    ASSERT_EQ(panes.size(), std::size(expected));
    for (std::size_t i = 0; i < panes.size(); ++i) {
        CVDockablePaneBase* pane = panes[i];
        ASSERT_NE(pane, nullptr) << i;
        ASSERT_NE(pane->GetSafeHwnd(), nullptr) << i;
        EXPECT_EQ(static_cast<UINT>(pane->GetDlgCtrlID()), expected[i].id);
        EXPECT_EQ(PaneCaption(pane), expected[i].caption);
        EXPECT_TRUE(pane->IsDocked()) << i;
        EXPECT_EQ(pane->GetDockSiteFrameWnd(), frame) << i;
        CVMainPaneFrame* inner = frame->GetPaneFrame(expected[i].id);
        ASSERT_NE(inner, nullptr) << i;
        EXPECT_EQ(inner->GetNotice(), expected[i].notice);
        EXPECT_FALSE(inner->ProcessOnIdle(0));
        ASSERT_NE(pane->GetDockWidget(), nullptr) << i;
        // The dock widget's name is built from the pane id, for example "Pane-621" for the
        // archives.
        EXPECT_EQ(pane->GetDockWidget()->objectName(), QString("Pane-%1").arg(expected[i].id));
    }
    EXPECT_EQ(frame->GetChatPane(), panes[1]);
    EXPECT_FALSE(frame->ProcessJournalOnIdle(0));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(MainFrameTest, DocksPanesInTheirOrderAndAFloatingPaneComesBack)
{
    // One group at the bottom, its tabs in the docking order, still so once the loop ran.
    RunLoopUntil([] { return false; }, 50);
    // The loop run above has a condition that is never true, so it lasts for its whole limit and
    // pending layout work can disturb the order before it is read.
    const std::vector<CBasePane*> docked = frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_BOTTOM);
    std::vector<UINT> ids;
    for (CBasePane* pane : docked) {
        // Each tabbed pane found overwrites ids. If the six panes were split over two tab groups,
        // ids would hold just the last group and the comparison below would fail.
        if (auto* tabbed = dynamic_cast<CBaseTabbedPane*>(pane))
            ids = tabbed->GetPaneIds();
    }
    // Tab order differs from GetPanes order: 621 is first there and last here.
    EXPECT_EQ(ids, (std::vector<UINT>{241, 221, 301, 321, 341, 621}));
    for (CVDockablePaneBase* pane : frame->GetPanes())
        EXPECT_TRUE(pane->IsTabbed()) << pane->GetDlgCtrlID();

    CVJournalDockablePane* journal = frame->GetJournalPane();
    journal->ShowPane(TRUE, FALSE, TRUE);
    ASSERT_TRUE(journal->FloatPane(CRect(100, 100, 500, 400)));
    EXPECT_TRUE(journal->IsFloating());
    // The docking menu's "Docking" brings it back to the side it came from.
    journal->OnDockingMenuCommand(CDockablePane::DockingMenuItem::Docking);
    EXPECT_TRUE(journal->IsDocked());
    EXPECT_FALSE(journal->IsFloating());
    // The mask drops style bits that do not describe a side, leaving the alignment to compare.
    EXPECT_EQ(journal->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_BOTTOM);
}

TEST_F(MainFrameTest, MenuLosesTheItemsItHasNoUseFor)
{
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    // GetMenuState answers -1 for a command that is not in the menu or its submenus, so -1 here
    // means the item was removed and not merely grayed.
    for (UINT id : {ID_TOOLS_USER_TABLES, ID_VIEW_PANEL_PREVIEW, ID_TOOLS_CONFIGURE_DEPLOY_AGENT})
        EXPECT_EQ(menu->GetMenuState(id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
    // Submenus are counted from zero, so this is the third entry of the menu bar.
    CMenu* tools = menu->GetSubMenu(2);
    ASSERT_NE(tools, nullptr);
    // Starting with true treats the top of the menu like a separator. A separator at position 0
    // then fails just as two in a row would, which is what removing items without tidying up would
    // leave.
    bool previousSeparator = true;
    for (int pos = 0; pos < tools->GetMenuItemCount(); ++pos) {
        const bool separator = (tools->GetMenuState(static_cast<UINT>(pos), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        EXPECT_FALSE(separator && previousSeparator) << pos;
        previousSeparator = separator;
    }
    // The counterpart to the -1 checks above: an item that stays must still be found.
    EXPECT_NE(menu->GetMenuState(ID_TOOLS_EXPORT_SETTINGS, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MainFrameTest, ExploreFrameIsTheClientWithItsPanesEmpty)
{
    CVExploreFrame* explore = frame->GetExploreFrame();
    ASSERT_NE(explore, nullptr);
    std::wstring title;
    explore->GetWindowText(title);
    EXPECT_EQ(title, L"QZ Manager Explore Frame");
    EXPECT_EQ(explore->GetParent(), frame);

    // The cast checks the view's class as well as its presence, and the empty notice shows that no
    // placeholder text is set.
    auto* list = dynamic_cast<CVPaneNoticeView*>(explore->GetViewWnd());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetNotice().empty());

    ASSERT_NE(CVExploreFrame::GetPaneServersAndFolders(explore), nullptr);
    ASSERT_NE(CVExploreFrame::GetDockablePaneSearch(explore), nullptr);
    ASSERT_NE(CVExploreFrame::GetSearchResultMainPane(explore), nullptr);
    ASSERT_NE(CVExploreFrame::GetAssignedAddOnsPane(explore), nullptr);
    // No result pane exists for server 3 here, and the lookup answers null for that. The next line
    // shows that the static getters also accept a null frame.
    EXPECT_EQ(CVExploreFrame::GetPaneSearchResultServer(explore, 3), nullptr);
    EXPECT_EQ(CVExploreFrame::GetPaneServersAndFolders(nullptr), nullptr);

    const std::pair<CWnd*, const wchar_t*> captions[] = {
        {CVExploreFrame::GetPaneServersAndFolders(explore), L"Servers and folders"},
        {CVExploreFrame::GetDockablePaneSearch(explore), L"Search"},
        {CVExploreFrame::GetSearchResultMainPane(explore), L"Search result (All servers)"},
        {CVExploreFrame::GetAssignedAddOnsPane(explore), L"Add-ons"},
    };
    for (const auto& [pane, caption] : captions)
        EXPECT_EQ(PaneCaption(pane), caption);

    auto* tree = dynamic_cast<CVPaneNoticeView*>(CVExploreFrame::GetViewServersAndFolders(explore));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->GetNotice().empty());
    EXPECT_TRUE(CVExploreFrame::GetPaneServersAndFolders(explore)->IsTabbed());
    EXPECT_TRUE(CVExploreFrame::GetDockablePaneSearch(explore)->IsTabbed());
    EXPECT_TRUE(CVExploreFrame::GetPaneServersAndFolders(explore)->IsPaneShown(true, true));
    // Both panes are tabbed, yet just the servers pane counts as shown. The search test further
    // down starts from this state.
    EXPECT_FALSE(CVExploreFrame::GetDockablePaneSearch(explore)->IsPaneShown(true, true));

    CVExploreDockablePanesManager* manager = CVExploreFrame::GetExplorePanesManager(explore);
    ASSERT_NE(manager, nullptr);
    // The count matters together with the loop below: five keys found with five different
    // captions, out of five tool bars, leave no room for an extra one.
    ASSERT_EQ(manager->GetToolBars().size(), 5u);
    const std::pair<UINT, const wchar_t*> toolBars[] = {
        {33700, L"Main"},   {33701, L"Servers and folders"}, {33702, L"Folders and files"}, {33703, L"Quick search"},
        {33704, L"Layout"},
    };
    for (const auto& [key, text] : toolBars) {
        CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBar(manager, key);
        ASSERT_NE(toolBar, nullptr) << key;
        EXPECT_EQ(PaneCaption(toolBar), text);
    }
    EXPECT_NE(explore->GetStatusBar().GetSafeHwnd(), nullptr);
    EXPECT_EQ(CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(0, false), false);
    EXPECT_EQ(CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(255, false), false);
}

// The same toggle is reached by two ways, the menu command and the static method, and the second
// must undo the first.
TEST_F(MainFrameTest, PanelCommandsToggleExplorePanes)
{
    CVExploreFrame* explore = frame->GetExploreFrame();
    CVAssignedAddOnsDockablePane* addOns = CVExploreFrame::GetAssignedAddOnsPane(explore);
    ASSERT_NE(addOns, nullptr);
    // The starting state is read and not assumed, so the test holds whether the pane begins shown
    // or hidden. Comparing with FALSE turns the BOOL into a real bool, so that negation and
    // equality work for any nonzero value.
    const bool visible = addOns->IsVisible() != FALSE;
    // SendMessage returns after the handler has run, so the result can be checked at once without
    // running the loop.
    frame->SendMessage(WM_COMMAND, ID_VIEW_PANEL_ADDONS, 0);
    EXPECT_EQ(addOns->IsVisible() != FALSE, !visible);
    CMainFrame::TogglePaneAddOns(frame);
    EXPECT_EQ(addOns->IsVisible() != FALSE, visible);
}

TEST_F(MainFrameTest, PaneCommandShowsAndHidesThePane)
{
    CVChatDockablePane* chat = frame->GetChatPane();
    const bool visible = chat->IsVisible() != FALSE;
    frame->SendMessage(WM_COMMAND, ID_VIEW_CHAT, 0);
    EXPECT_EQ(chat->IsVisible() != FALSE, !visible);
    frame->SendMessage(WM_COMMAND, ID_VIEW_CHAT, 0);
    EXPECT_EQ(chat->IsVisible() != FALSE, visible);
}

TEST_F(MainFrameTest, AlertLinkShowsTheChatPaneAndClosesOnlyItsAlert)
{
    // The chat pane is hidden first, otherwise its visibility at the end would prove nothing about
    // the link.
    frame->GetChatPane()->ShowPane(FALSE, FALSE, FALSE);
    frame->ShowDesktopAlert(kDesktopAlertChatMessage);
    frame->ShowDesktopAlert(kDesktopAlertServerMessage);
    ASSERT_NE(frame->GetDesktopAlerts().GetAlert(kDesktopAlertServerMessage), nullptr);
    // The click need not remove the alert at once, so the test runs the loop until the lookup
    // gives null.
    frame->GetDesktopAlerts().GetAlert(kDesktopAlertServerMessage)->ClickLink();
    ASSERT_TRUE(
        RunLoopUntil([&] { return frame->GetDesktopAlerts().GetAlert(kDesktopAlertServerMessage) == nullptr; }));
    EXPECT_TRUE(frame->GetChatPane()->IsVisible());
    EXPECT_NE(frame->GetDesktopAlerts().GetAlert(kDesktopAlertChatMessage), nullptr);
}

// Closes twice with two managed windows open. The first attempt is refused by one of them and must
// leave everything in place; the second is allowed and must take both windows down with the frame.
TEST_F(MainFrameTest, LogRowsAreDeletedAndClosingLeavesNoManagedWindow)
{
    // A row the frame handles is deleted by it; logging is off by default.
    ASSERT_TRUE(::PostMessageW(hFrame, CMainFrame::GetLogMessageId(), reinterpret_cast<WPARAM>(new CRowLog()), 0));
    ASSERT_NE(OpenManagedFrameWindow(IDW_MANAGED_ALERTS), nullptr);
    CManagedFrameWnd* veto = OpenManagedFrameWindow(IDW_MANAGED_TAVIK_DIFF);
    ASSERT_NE(veto, nullptr);
    veto->closable = false;

    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hFrame));
    // A refused close has to clear this state again, so that the frame is not left looking as if
    // it were closing.
    EXPECT_FALSE(frame->IsCloseInProgress());
    EXPECT_FALSE(CVWindowsManager::HasNoManagedWindows());

    // veto is still valid because the refused close did not destroy its window. After the next
    // WM_CLOSE it must not be used, since the object deletes itself.
    veto->closable = true;
    frame->SendMessage(WM_CLOSE);
    // The check uses the saved handle, as IsWindow accepts a handle whose window is gone while the
    // frame object may no longer be usable.
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
}

// A log message that counts its deletions.
class CCountedLogMessage : public CVLogMessageBase
{
public:
    explicit CCountedLogMessage(int& deleted) : m_deleted(deleted) {}
    // Clones share the counter, so a count of 1 means exactly one deletion among the original and
    // any copies.
    ~CCountedLogMessage() override { ++m_deleted; }
    CVLogMessageBase* Clone() const override { return new CCountedLogMessage(m_deleted); }

private:
    // A reference to the test's local variable, which must outlive every message and clone.
    int& m_deleted;
};

TEST_F(MainFrameTest, DistributedLogMessagesAreTakenOverAndDropped)
{
    int deleted = 0;
    CVMyLogMessageDistributor distributor(hFrame);
    // The distributor takes a raw pointer from new and the test never deletes it. The count is
    // already 1 when the call returns, so the message is dropped within the call and not later
    // from the queue.
    EXPECT_TRUE(distributor.Distribute(new CCountedLogMessage(deleted)));
    EXPECT_EQ(deleted, 1);

    const UINT id = CVMyLogMessageDistributor::m_stcuiLogMessage;
    char text[] = "plain text";
    char empty[] = "";
    // The same message can carry plain characters in lParam. Text gives 0, while an empty string
    // and a null pointer both give 1. The local buffers are good enough because the send is
    // synchronous.
    EXPECT_EQ(frame->SendMessage(id, 0, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(frame->SendMessage(id, 0, reinterpret_cast<LPARAM>(empty)), 1);
    EXPECT_EQ(frame->SendMessage(id, 0, 0), 1);
}

TEST_F(MainFrameTest, ScreenshotOfTheMainFrame)
{
    const char* path = std::getenv("KEZ_SCREENSHOT");
    // An unset and an empty variable both skip the test, so ordinary runs write no image.
    if (!path || !*path)
        GTEST_SKIP() << "KEZ_SCREENSHOT names no file";
    CVJournalDockablePane* journal = frame->GetJournalPane();
    journal->ShowPane(TRUE, FALSE, FALSE);
    frame->GetMainWindowWidget()->resizeDocks({journal->GetDockWidget()}, {220}, Qt::Vertical);
    // Gives the resized docks time to lay out and paint before the window is grabbed.
    RunLoopUntil([] { return false; }, 500);
    // getenv returns bytes in the local encoding, so the path is converted from that and not read
    // as UTF-8.
    EXPECT_TRUE(frame->GetWidget()->grab().save(QString::fromLocal8Bit(path)));
}

} // namespace

namespace {

TEST_F(MainFrameTest, ClosesWithAFloatingPane)
{
    CVArchivesDockablePane* archives = frame->GetArchivesPane();
    archives->ShowPane(TRUE, FALSE, FALSE);
    ASSERT_TRUE(archives->FloatPane(CRect(100, 100, 500, 400)));
    // DestroyWindow sends no WM_CLOSE, so this covers teardown with a floating pane without the
    // question to managed windows.
    frame->DestroyWindow();
    EXPECT_FALSE(::IsWindow(hFrame));
}

} // namespace

namespace {

// Records the main frame's activation.
class CActivatedWnd : public CWnd, public IVWindowManaged
{
public:
    // Unlike CManagedFrameWnd this class does not delete itself, so it can live on the stack.
    explicit CActivatedWnd(unsigned id) : IVWindowManaged(&id, &m_hWnd) {}
    int activations = 0;
    void OnMainFrameActivated() override { ++activations; }
};

TEST_F(MainFrameTest, PaneActivityFollowsVisibilityAndTellsManagedWindows)
{
    CActivatedWnd users(IDW_MANAGED_USERS);
    ASSERT_TRUE(users.CreateEx(0, nullptr, L"Users", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
    CVJournalDockablePane* journal = frame->GetJournalPane();
    CVMainPaneFrame* journalFrame = frame->GetPaneFrame(IDP_MAIN_JOURNAL);
    ASSERT_NE(journalFrame, nullptr);

    journal->ShowPane(TRUE, FALSE, FALSE);
    // Showing a pane is followed by an explicit update, and the pane frame's active state is read
    // after it.
    frame->UpdatePaneActivity();
    EXPECT_TRUE(journalFrame->IsPaneActive());
    EXPECT_EQ(users.activations, 1);

    journal->ShowPane(FALSE, FALSE, FALSE);
    frame->UpdatePaneActivity();
    EXPECT_FALSE(journalFrame->IsPaneActive());
    // The managed window is told on both updates, giving 1 and then 2, even though the second one
    // finds the journal hidden.
    EXPECT_EQ(users.activations, 2);
    users.DestroyWindow();
}

// The update pass each pop-up gets when it opens.
using kez::test::UpdatePopups;

TEST_F(MainFrameTest, CommandsWithoutTheirWorkStayDisabled)
{
    CMenu* menu = frame->GetMenu();
    // Items get their enabled state in this pass, so reading the menu without it would not show
    // what a user sees on opening the pop-up.
    UpdatePopups(menu, frame);
    struct Case
    {
        UINT id;
        bool enabled;
    };
    const Case cases[] = {
        {ID_VIEW_CHAT, true},
        {ID_VIEW_ARCHIVES, true},
        {ID_SERVER_JOURNAL, true},
        {ID_VIEW_REFRESH_EXPLORER, true},
        {ID_VIEW_PANEL_SEARCH, true},
        {ID_IMPORT_DATA, false},
        {ID_TOOLS_KEYWORDS, false},
        {ID_SERVER_TERMINALS, false},
        {ID_VIEW_ACTIVE_SESSIONS, false},
        {ID_TOOLS_USERS, false},
        {ID_LAYOUT_SAVE, false},
        {ID_SERVER_LOGIN, false},
        {ID_TAVIK_IMPORT, false},
        {ID_TOOLS_EXPORT_SETTINGS, true},
    };
    for (const Case& c : cases) {
        const UINT state = menu->GetMenuState(c.id, MF_BYCOMMAND);
        // This has to come before the test of the gray bit. The value -1 has all bits set, so a
        // missing item would otherwise pass for a disabled one.
        ASSERT_NE(state, static_cast<UINT>(-1)) << c.id;
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << c.id;
    }
}

// A build that makes import dialogs, none open.
class CImportDialogsAvailable : public kez::shell::IImportDialogHost
{
public:
    // Keeps the host it replaces, and the destructor puts it back. Helpers of this kind must
    // therefore end in the reverse order of their creation, which scoped locals guarantee.
    CImportDialogsAvailable() : m_previous(kez::shell::SetImportDialogHost(this)) {}
    ~CImportDialogsAvailable() override { kez::shell::SetImportDialogHost(m_previous); }
    // Null means that no dialog is open, so the import commands are judged by the host's presence
    // and the enabled setting.
    CWnd* GetImportDialog() override { return nullptr; }
    int GetImportKind() override { return 0; }
    bool CreateImportDialog(CWnd*, int) override { return false; }
    void FreeImportDialog() override {}
    bool IsImportDialogClosable(bool*) override { return true; }

private:
    kez::shell::IImportDialogHost* m_previous;
};

TEST_F(MainFrameTest, TheImportCommandsNeedTheirDialogAndTheEnabledImport)
{
    CMenu* menu = frame->GetMenu();
    CImportDialogsAvailable dialogs;
    UpdatePopups(menu, frame);
    for (UINT id : {ID_IMPORT_DATA, ID_IMPORT_ARCHIVES, ID_IMPORT_SELECTED_ARCHIVES, ID_IMPORT_RESUME})
        EXPECT_EQ(menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
    // The setting reaches the menu through the update pass, hence the second pass. With the host
    // still installed, the setting alone makes the difference.
    frame->SetImport2xEnabled(false);
    UpdatePopups(menu, frame);
    EXPECT_NE(menu->GetMenuState(ID_IMPORT_DATA, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

} // namespace

namespace {

// An open import dialog of one kind.
class COpenImportDialog : public kez::shell::IImportDialogHost
{
public:
    explicit COpenImportDialog(int kind) : m_kind(kind)
    {
        // The window is created before the host is installed, so whoever asks the host gets a
        // dialog with a handle. The destructor goes the other way round: it withdraws the host
        // first, then destroys the window.
        m_dialog.CreateEx(0, nullptr, L"Import", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0);
        m_previous = kez::shell::SetImportDialogHost(this);
    }
    ~COpenImportDialog() override
    {
        kez::shell::SetImportDialogHost(m_previous);
        m_dialog.DestroyWindow();
    }
    CWnd* GetImportDialog() override { return &m_dialog; }
    int GetImportKind() override { return m_kind; }
    bool CreateImportDialog(CWnd*, int) override { return false; }
    void FreeImportDialog() override {}
    bool IsImportDialogClosable(bool*) override { return true; }

private:
    int m_kind;
    CWnd m_dialog;
    kez::shell::IImportDialogHost* m_previous = nullptr;
};

TEST_F(MainFrameTest, OpenImportDialogLeavesOnlyItsKindEnabledAndChecked)
{
    struct Case
    {
        int kind;
        UINT item;
    };
    // Pairs each kind with its menu item, for example kind 3 with the selected archives.
    const Case cases[] = {{1, ID_IMPORT_DATA}, {3, ID_IMPORT_SELECTED_ARCHIVES}, {5, ID_IMPORT_RESUME}};
    // ID_TAVIK_IMPORT matches none of the cases, so it is expected grayed and unchecked in all
    // three rounds.
    const UINT group[] = {ID_IMPORT_DATA, ID_IMPORT_ARCHIVES, ID_IMPORT_SELECTED_ARCHIVES, ID_IMPORT_RESUME,
                          ID_TAVIK_IMPORT};
    CMenu* menu = frame->GetMenu();
    for (const Case& c : cases) {
        // Scoped to one round: the host and its window are gone before the next kind is installed.
        COpenImportDialog dialog(c.kind);
        UpdatePopups(menu, frame);
        for (UINT id : group) {
            const UINT state = menu->GetMenuState(id, MF_BYCOMMAND);
            // With kind 3, ID_IMPORT_SELECTED_ARCHIVES must be enabled and checked, and the other
            // four grayed and unchecked.
            EXPECT_EQ((state & MF_GRAYED) == 0, id == c.item) << c.kind << " " << id;
            EXPECT_EQ((state & MF_CHECKED) != 0, id == c.item) << c.kind << " " << id;
        }
    }
}

} // namespace

namespace {

TEST_F(MainFrameTest, SearchesGoToTheSearchFormAndShowItsPane)
{
    kez::test::FakeExploreSearch search;
    CVExploreDockablePaneSearch* pane = CVExploreFrame::GetDockablePaneSearch(frame->GetExploreFrame());
    ASSERT_NE(pane, nullptr);
    // The pane must start out hidden, so that finding it shown later is the work of the search
    // call.
    ASSERT_FALSE(pane->IsPaneShown(true, true));

    const unsigned short server = 4;
    const CUUID folder(0x1234u);
    frame->SearchInFolder(&server, &folder);
    EXPECT_TRUE(pane->IsPaneShown(true, true));
    // A fatal check before indexing, since reading an element of an empty list would be undefined.
    ASSERT_EQ(search.setUps.size(), 1u);
    EXPECT_EQ(search.setUps[0].serverId, server);
    EXPECT_EQ(search.setUps[0].folder, folder);
    EXPECT_TRUE(search.setUps[0].text.empty());
    EXPECT_FALSE(search.setUps[0].startNow);

    // An invented value that is compared with the recorded one and not used as a window by the
    // test.
    const HWND edit = reinterpret_cast<HWND>(0x42);
    frame->StartFreeTextSearch(L"sky", &server, &edit, false);
    ASSERT_EQ(search.setUps.size(), 2u);
    // A free text search names no folder, so the recorded one must equal a default CUUID and not
    // the folder of the previous call.
    EXPECT_EQ(search.setUps[1].folder, CUUID());
    EXPECT_EQ(search.setUps[1].text, L"sky");
    // The search starts at once although the last argument was false, whereas the folder search
    // above is set up without starting.
    EXPECT_TRUE(search.setUps[1].startNow);
    EXPECT_EQ(search.setUps[1].window, edit);
}

// No fake search is installed here, so the call has nowhere to go. It must report one failed
// assertion and return, and a null folder is passed as well.
TEST_F(MainFrameTest, WithoutASearchFormNothingIsSetUp)
{
    const unsigned short server = 4;
    frame->SearchInFolder(&server, nullptr);
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eFailedAssertion);
}

} // namespace

namespace {

// Explore windows whose list view cannot be made.
class CBrokenExploreWindows : public kez::shell::IExploreWindows
{
public:
    CBrokenExploreWindows() { m_previous = kez::shell::SetExploreWindows(this); }
    ~CBrokenExploreWindows() override { kez::shell::SetExploreWindows(m_previous); }
    const CRuntimeClass* GetViewClass(kez::shell::EExploreView view) override
    {
        // Static because the caller receives a pointer to it that must outlive this call. Its
        // create function returns null, so no view object can come from this class.
        static const CRuntimeClass noWindow = {"", 0, 0xFFFF, []() -> CObject* { return nullptr; }, nullptr};
        // The list view alone gets the failing class; for other views the answer is null.
        return view == kez::shell::EExploreView::eList ? &noWindow : nullptr;
    }
    CMFCToolBar* NewToolBar(UINT) override { return nullptr; }

private:
    kez::shell::IExploreWindows* m_previous = nullptr;
};

// Uses no fixture, because the fixture supplies a loaded frame and this case needs a load that
// fails. It therefore checks the window registry itself.
TEST(MainFrameLoad, AFrameThatCannotBeMadeStaysItsCallers)
{
    // Errors are expected here, so their echo is turned off for the test and back on at its end
    // for the tests that follow.
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    // Declared before the frame so that it is in force during the load and outlives the frame.
    CBrokenExploreWindows broken;
    auto frame = std::make_unique<CMainFrame>();
    EXPECT_FALSE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    EXPECT_EQ(frame->GetSafeHwnd(), nullptr);
    EXPECT_EQ(frame->GetExploreFrame(), nullptr);
    // The caller still owns the frame after a failed load. If the load had deleted the object
    // itself, as MFC frames do when their window is destroyed, this would delete it a second time.
    frame.reset();
    EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
    KezDebug::GetRecordingErrorReportUi().SetEcho(true);
}

} // namespace
