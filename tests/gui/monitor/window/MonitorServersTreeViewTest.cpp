/*
 * Tests the monitor window's server list together with the overviews it opens. A test builds a
 * poll result, posts it to the tree view as a poller would, and runs the message loop until the
 * list or an overview shows the effect. The fixture puts in a silent poller factory and a fixed
 * source of server times before a window opens, and takes both back after the window is gone. One
 * test turns the real poller on again, and another goes through the shell's seam to check what is
 * saved for each layout.
 */
#include "gui/monitor/window/MonitorServersTreeView.h"
#include "MonitorRecords.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/WindowsManager.h"
#include "gui/monitor/window/MonitorOverviewFrame.h"
#include "gui/monitor/window/MonitorOverviewView.h"
#include "gui/monitor/window/MonitorOverviewsFrame.h"
#include "gui/monitor/window/MonitorServersFrame.h"
#include "gui/monitor/window/MonitorWindowInstaller.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/preferences/PropPageOptionsBase.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/StudioServerFixture.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "support/MessageBoxResponder.h"
#include "support/PopupTestSupport.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::ui::test::RunLoopUntil;
using View = CMonitorServersTreeView;

// Pollers that end at once without a window: the test posts the results itself.
std::unique_ptr<CMonitorServerCheckThread> SilentPoller(const SServerMonitorData& head,
                                                        IMonitorServerCheckThreadOwner* owner, HWND, ULONGLONG interval)
{
    // Head, owner and interval go through unchanged, and nullptr takes the place of the window
    // handle. The view still holds a poller for the server, so HasPoller answers as usual.
    return std::make_unique<CMonitorServerCheckThread>(head, owner, nullptr, interval, 0, nullptr, 3, 0);
}

// A layout manager held in memory: each name exists, none is locked and saving succeeds. The
// current name is its only state.
class CLayouts : public kez::shell::ILayoutManagerAccess
{
public:
    std::wstring GetCurrentLayoutName() const override { return current; }
    bool IsLayoutLocked(const std::wstring&) const override { return false; }
    bool SetCurrentLayout(const std::wstring& name, bool) override
    {
        current = name;
        return true;
    }
    bool ExistsLayout(const std::wstring&) const override { return true; }
    bool SaveLayoutAs(const std::wstring&, bool, bool) override { return true; }

    // Public, so that a test can switch the layout by plain assignment.
    std::wstring current = L"Work";
};

// Holds the monitor window and the additional servers of a test. Window, servers and replaced
// sources have to be released in the order TearDown uses.
class MonitorWindowServersTest : public kez::test::StudioServerTest
{
protected:
    MonitorWindowServersTest() : StudioServerTest("monitor test") {}

    void SetUp() override
    {
        // A failed ASSERT in a called function ends only that function. The wrapper makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        // The setter returns the factory it replaces, which TearDown puts back.
        previousFactory = View::SetPollerFactory(&SilentPoller);
        previousTimes =
            CMonitorOverviewView::SetServerTimesSource([](std::uint16_t, std::int64_t& start, std::int64_t& now) {
                now = std::time(nullptr);
                // Every server seems to have started 1000 seconds ago, so the overviews need no
                // connection to ask for the times.
                start = now - 1000;
                return true;
            });
    }

    void TearDown() override
    {
        // The window goes first, while the servers it shows are still registered. A test that
        // destroys the window itself sets the pointer to null.
        if (monitor && monitor->GetSafeHwnd())
            monitor->DestroyWindow();
        // The name is read first because both the lookup of the id and the unregistering need it.
        // The data is detached while the server is still registered, and the object itself is
        // freed only by the clear() after the loop.
        for (std::unique_ptr<CKezDbServer>& other : others) {
            const std::wstring name = CKezDbServerBase::GetDisplayName(other.get());
            std::uint16_t id = 0;
            CKezDbServers::Instance()->GetServerByName(name, &id);
            KezServerData::DetachServer(*other, id);
            CKezDbServers::Instance()->UnregisterServer(name);
        }
        others.clear();
        View::SetPollerFactory(previousFactory);
        CMonitorOverviewView::SetServerTimesSource(previousTimes);
        // A report left over fails the test and its message is printed. A test that provokes one
        // has to check it and reset the recorder.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        StudioServerTest::TearDown();
    }

    // Another server of the same engine, logged in and attached; its id.
    std::uint16_t AddServer(const char* name)
    {
        // EXPECT is used throughout, since ASSERT needs a function that returns void. After a
        // failure the function therefore runs on.
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        auto server = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        EXPECT_TRUE(server->OpenServerAny(Wide(name), L"localhost", kez::test::kPort)) << server->GetLastErrorStr();
        EXPECT_TRUE(server->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        EXPECT_TRUE(app->AddToAvailableServers(server.get(), false));
        // The id is the latest entry in the frame's list, so it has to be read directly after the
        // server was added.
        const std::uint16_t id = frame.attached.back();
        EXPECT_TRUE(KezServerData::AttachServer(*server, id));
        // Only a raw pointer was handed out above, so the vector keeps the server alive until
        // TearDown has unregistered it.
        others.push_back(std::move(server));
        return id;
    }

    View& OpenMonitor()
    {
        // Servers added before this call get their pollers when the window opens. The returned
        // view belongs to the window and is valid only as long as the window is.
        monitor = new CMonitorServersFrame;
        EXPECT_TRUE(monitor->Create(CRect(0, 0, 400, 300), nullptr));
        monitor->ShowWindow(SW_SHOW);
        return *monitor->GetTreeView();
    }

    // A poll result of the server as its poller would post it.
    static SServerMonitorData Result(std::uint16_t serverId, int state)
    {
        // State 0 sets neither restart flag, 1 recommends a restart and 2 demands one. Disk and
        // memory figures are the same for all three, so the flags alone make the difference.
        SServerMonitorData head;
        EXPECT_TRUE(kez::monitor::MakeHead(serverId, head));
        SServerMonitorData record = kez::monitor::test::Disk(10000, 5000, 5000, 500, serverId, head.strDisplayName);
        // Disk takes only the id and the display name, so the host name has to be copied from the
        // head separately.
        record.strHostName = head.strHostName;
        record.monitoringData.RestartRecommended = state == 1 ? 1 : 0;
        record.monitoringData.RestartNecessary = state == 2 ? 1 : 0;
        return record;
    }

    // Sends a copy on the heap through the message's WPARAM. Nothing here deletes it, as ownership
    // goes with the message. The caller may change or drop its record at once, but sees an effect
    // only after the message loop has run.
    static void Post(View& view, const SServerMonitorData& record)
    {
        ASSERT_TRUE(view.PostMessage(CMonitorServerCheckThread::g_uiCheckDone,
                                     reinterpret_cast<WPARAM>(new SServerMonitorData(record)), 0));
    }

    // Walks the siblings of the root item, which gives the servers' names from top to bottom.
    static std::vector<std::wstring> Listed(View& view)
    {
        std::vector<std::wstring> names;
        CTreeCtrl& tree = view.GetTree();
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            names.push_back(tree.GetItemText(item));
        return names;
    }

    // The image index equals the state passed to Result. The normal and the selected image have to
    // agree, or selecting a server would change its ball.
    static int ImageOf(View& view, std::uint16_t serverId)
    {
        int image = -1;
        int selected = -1;
        view.GetTree().GetItemImage(view.FindItem(serverId), image, selected);
        EXPECT_EQ(image, selected);
        return image;
    }

    // The result of the lookup is dereferenced directly, so the id must belong to a registered
    // server.
    std::wstring NameOf(std::uint16_t serverId) const { return *CKezDbServers::Instance()->GetServerName(serverId); }

    // Created with new and not deleted by the fixture; DestroyWindow ends it.
    CMonitorServersFrame* monitor = nullptr;
    std::vector<std::unique_ptr<CKezDbServer>> others;
    View::PollerFactory previousFactory;
    CMonitorOverviewView::ServerTimes previousTimes;
};

// Follows one server through its whole life in the list: polled but unlisted, listed, changed,
// logged out and attached again.
TEST_F(MonitorWindowServersTest, AServerIsListedFromItsFirstPollResultOn)
{
    View& view = OpenMonitor();
    EXPECT_TRUE(view.HasPoller(serverId));
    // A poller alone does not list a server; the item comes with the first result.
    EXPECT_EQ(view.GetTree().GetCount(), 0u);
    CMonitorOverviewsFrame& overviews = *monitor->GetOverviews();

    Post(view, Result(serverId, 0));
    ASSERT_TRUE(RunLoopUntil([&] { return view.GetTree().GetCount() == 1; }));
    // The handle is kept to show later that an update reuses the item.
    const HTREEITEM item = view.FindItem(serverId);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(view.GetTree().GetItemText(item), NameOf(serverId));
    EXPECT_EQ(ImageOf(view, serverId), 0);
    EXPECT_EQ(overviews.FindOverview(serverId), nullptr) << "an OK server's overview stays closed";

    // A later result changes the ball, not the item, and opens nothing by itself.
    Post(view, Result(serverId, 2));
    ASSERT_TRUE(RunLoopUntil([&] { return ImageOf(view, serverId) == 2; }));
    EXPECT_EQ(view.FindItem(serverId), item);
    EXPECT_EQ(overviews.FindOverview(serverId), nullptr);

    // Another lParam is reported; the result still counts.
    ASSERT_TRUE(view.PostMessage(CMonitorServerCheckThread::g_uiCheckDone,
                                 reinterpret_cast<WPARAM>(new SServerMonitorData(Result(serverId, 0))), 1));
    ASSERT_TRUE(RunLoopUntil([&] { return ImageOf(view, serverId) == 0; }));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    // The expected report is cleared, because TearDown accepts none.
    KezDebug::GetRecordingErrorReportUi().Reset();

    // Logging out removes the ball and the overview; a result on its way is dropped.
    overviews.CreateOrActivateMonitorOverviewView(
        reinterpret_cast<SServerMonitorData*>(view.GetTree().GetItemData(item)));
    ASSERT_NE(overviews.FindOverview(serverId), nullptr);
    // Posted but not yet handled when DetachServer runs, so the result reaches the view after its
    // server has gone.
    Post(view, Result(serverId, 1));
    EXPECT_TRUE(view.DetachServer(serverId, true));
    EXPECT_FALSE(view.HasPoller(serverId));
    EXPECT_EQ(view.FindItem(serverId), nullptr);
    EXPECT_EQ(overviews.FindOverview(serverId), nullptr);
    // The condition is never true, so this just runs the loop for its time limit of 100. A late
    // result would have added an item by then.
    RunLoopUntil([] { return false; }, 100);
    EXPECT_EQ(view.GetTree().GetCount(), 0u);

    // Attached again, a first result that is not OK opens the overview at once.
    EXPECT_TRUE(view.AttachServer(serverId, false));
    // Detaching removed the item, so this counts as a first result again. State 1 is enough to
    // open the overview here, while state 2 as a later result opened nothing above.
    Post(view, Result(serverId, 1));
    ASSERT_TRUE(RunLoopUntil([&] { return overviews.FindOverview(serverId) != nullptr; }));
    EXPECT_EQ(ImageOf(view, serverId), 1);
}

// Posts one result after another and compares the whole list after each. The steps build on each
// other: a server keeps its last state until a step changes it.
TEST_F(MonitorWindowServersTest, ServersAreListedByStateThenName)
{
    const std::uint16_t alpha = AddServer("alpha");
    const std::uint16_t beta = AddServer("Beta");
    View& view = OpenMonitor();
    for (std::uint16_t id : {serverId, alpha, beta})
        ASSERT_TRUE(view.HasPoller(id));

    struct Step
    {
        const char* name;
        std::uint16_t server;
        int state;
        std::vector<std::uint16_t> order;
    };
    // In the fourth step Studio and Beta are both in state 2 and stand in name order, with alpha
    // in state 1 below them. When Beta and alpha are both OK, alpha comes first: a comparison by
    // character code would put B (66) before a (97), so case must not count.
    const std::vector<Step> steps = {
        {"Studio listed", serverId, 0, {serverId}},
        {"Beta in emergency", beta, 2, {beta, serverId}},
        {"alpha in warning", alpha, 1, {beta, alpha, serverId}},
        {"Studio worse", serverId, 2, {beta, serverId, alpha}},
        {"Beta recovers", beta, 0, {serverId, alpha, beta}},
        {"alpha OK: lower-case a before capital B", alpha, 0, {serverId, alpha, beta}},
        {"values change, state stays", serverId, 2, {serverId, alpha, beta}},
    };
    for (const Step& step : steps) {
        Post(view, Result(step.server, step.state));
        std::vector<std::wstring> expected;
        for (std::uint16_t id : step.order)
            expected.push_back(NameOf(id));
        // The names are compared as a whole list, so a missing or doubled item fails the step just
        // as a wrong order does.
        EXPECT_TRUE(RunLoopUntil([&] { return Listed(view) == expected; })) << step.name;
    }
}

TEST_F(MonitorWindowServersTest, ContextMenuFollowsTheItemAndItsOverview)
{
    const std::uint16_t alpha = AddServer("alpha");
    View& view = OpenMonitor();
    CMonitorOverviewsFrame& overviews = *monitor->GetOverviews();

    // On empty space the first entry is greyed and nothing is bold.
    std::map<std::wstring, bool> states;
    // The handler has to be in place before the menu is displayed. It notes which entries are
    // enabled and closes the popup again.
    kez::ui::test::WhenPopupShows([&](QMenu* popup) {
        states = kez::ui::test::PopupEntryStates(*popup);
        popup->close();
    });
    view.DisplayContextMenu(CPoint(4, 4));
    EXPECT_EQ(view.GetContextItem(), nullptr);
    // The flag tells whether the entry is enabled. Only the entry that needs a server is greyed;
    // the ones for all overviews stay enabled even with an empty list.
    const std::map<std::wstring, bool> empty = {{L"&Open overview", false},
                                                {L"Open &all overviews", true},
                                                {L"&Close all overviews", true},
                                                {L"Edit &preferences...", true}};
    EXPECT_EQ(states, empty);
    // The keyboard opens the same menu at (4, 4) of the tree.
    monitor->GetWidget()->activateWindow();
    view.GetTree().SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return CWnd::GetFocus() == &view.GetTree(); }));
    // Cleared so that the states from the mouse's menu can't pass for those from the keyboard's.
    states.clear();
    kez::ui::test::WhenPopupShows([&](QMenu* popup) {
        states = kez::ui::test::PopupEntryStates(*popup);
        popup->close();
    });
    // The message is handed to PreTranslateMessage directly, so the answer shows that the view
    // itself handles the key.
    MSG apps{view.GetTree().GetSafeHwnd(), WM_KEYDOWN, VK_APPS, 0, 0};
    EXPECT_TRUE(view.PreTranslateMessage(&apps));
    EXPECT_EQ(states, empty);

    Post(view, Result(serverId, 0));
    Post(view, Result(alpha, 0));
    ASSERT_TRUE(RunLoopUntil([&] { return view.GetTree().GetCount() == 2; }));
    const HTREEITEM item = view.FindItem(serverId);
    CMenu closed;
    ASSERT_TRUE(view.PrepareContextMenu(closed, item));
    // The default item is the one drawn bold, here the command that a double click also carries
    // out.
    EXPECT_EQ(closed.GetSubMenu(0)->GetDefaultItem(0), static_cast<UINT>(View::ID_POPUP_OVERVIEW));
    std::wstring text;
    closed.GetSubMenu(0)->GetMenuString(View::ID_POPUP_OVERVIEW, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"&Open overview");

    // The first entry on an item opens its overview, and closes it the next time.
    CRect rect;
    ASSERT_TRUE(view.GetTree().GetItemRect(item, &rect, TRUE));
    // The same entry is chosen twice: the first pass has to open the overview, the second to close
    // it.
    for (bool opened : {true, false}) {
        kez::ui::test::WhenPopupShows([](QMenu* popup) {
            popup->setActiveAction(popup->actions().front());
            QTest::keyClick(popup, Qt::Key_Return);
        });
        view.DisplayContextMenu(rect.CenterPoint());
        EXPECT_EQ(view.GetContextItem(), item);
        // Compares existence with the expected flag, so one condition serves both passes.
        EXPECT_TRUE(RunLoopUntil([&] { return (overviews.FindOverview(serverId) != nullptr) == opened; }));
        if (opened) {
            // The text is set when the menu is prepared, so a new menu is needed to see the
            // change. 0xFFFFFFFF is -1 as a UINT, the answer of GetDefaultItem when no entry is
            // the default.
            CMenu open;
            ASSERT_TRUE(view.PrepareContextMenu(open, item));
            open.GetSubMenu(0)->GetMenuString(View::ID_POPUP_OVERVIEW, text, MF_BYCOMMAND);
            EXPECT_EQ(text, L"&Close overview");
            EXPECT_EQ(open.GetSubMenu(0)->GetDefaultItem(0), 0xFFFFFFFF);
        }
    }

    // All overviews open in list order and close together.
    view.OnPopupTcServers(View::ID_POPUP_OPEN_ALL_OVERVIEWS);
    ASSERT_EQ(overviews.GetStack().size(), 2u);
    // The item data points to the server's record, which is how the topmost item leads to its id.
    const std::uint16_t first =
        reinterpret_cast<SServerMonitorData*>(view.GetTree().GetItemData(view.GetTree().GetRootItem()))->nServerId;
    EXPECT_EQ(overviews.GetStack().front()->GetRecord()->nServerId, first);
    view.OnPopupTcServers(View::ID_POPUP_CLOSE_ALL_OVERVIEWS);
    EXPECT_TRUE(overviews.GetStack().empty());

    // The preferences open on the monitor warnings.
    kez::test::MessageBoxResponder boxes;
    view.OnPopupTcServers(View::ID_POPUP_EDIT_PREFERENCES);
    // The lookup takes the address of the id, so the constant needs a variable.
    const unsigned preferences = IDW_MANAGED_PREFERENCES;
    auto* sheet = dynamic_cast<CPropSheetOptions*>(CVWindowsManager::FindManagedWindow(&preferences));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActivePage(),
              static_cast<CPropertyPage*>(sheet->GetOptionsPage(CPropSheetOptions::ePageMonitorWarnings)));
    // The sheet is a window of its own and would otherwise stay open for the rest of the test.
    sheet->DestroyWindow();

    // A double click opens the selected server's overview; the list does not fold.
    view.GetTree().SelectItem(item);
    NMHDR header{view.GetTree().GetSafeHwnd(), View::IDC_TC_SERVERS, NM_DBLCLK};
    EXPECT_EQ(view.SendMessage(WM_NOTIFY, View::IDC_TC_SERVERS, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_NE(overviews.FindOverview(serverId), nullptr);
}

// Sends twelve refreshes for two servers, one getting steadily worse and one staying OK, and
// checks that the graphs of both overviews hold a value for each refresh.
TEST_F(MonitorWindowServersTest, OverviewsKeepTheHistoryOfTheirServers)
{
    const std::uint16_t alpha = AddServer("alpha");
    View& view = OpenMonitor();
    CMonitorOverviewsFrame& overviews = *monitor->GetOverviews();
    constexpr int kRefreshes = 12;
    for (int i = 0; i < kRefreshes; ++i) {
        SServerMonitorData studio = Result(serverId, 0);
        // Over i = 0 to 11 the free disk space falls from 800 to 690 and the used memory rises
        // from 70 to 92 percent. The free memory is derived from the same percentage: at i = 11 it
        // is 8192 * 8 / 100 = 655.
        studio.monitoringData.DiskFreeMB = 800 - 10 * i;
        studio.monitoringData.DiskFreeGrossMB = 700 - 10 * i;
        studio.monitoringData.MemoryUsedPercent = 70 + 2 * i;
        studio.monitoringData.MemoryFreeMB = 8192 * (30 - 2 * i) / 100;
        // With twelve refreshes this sets the flag for i = 10 and 11 alone.
        studio.monitoringData.RestartRecommended = i >= kRefreshes - 2 ? 1 : 0;
        studio.monitoringData.Calls = 1000 + 1500 * i + 40 * i * i;
        studio.monitoringData.ActiveSessions = 3 + i % 4;
        SServerMonitorData other = Result(alpha, 0);
        other.monitoringData.MemoryUsedPercent = 30 + (i % 5) * 3;
        other.monitoringData.Calls = 500 + 200 * i;
        Post(view, studio);
        Post(view, other);
        // Waiting for i + 1 values ties each round to its own result. In the first round it also
        // proves that the overview opened by itself, since the command for all overviews comes
        // only afterwards.
        ASSERT_TRUE(RunLoopUntil([&] {
            const CMonitorOverviewFrame* open = overviews.FindOverview(serverId);
            return open &&
                   open->GetView()->m_graphMemory.m_wndGraph.GetNumberOfValues(0) == static_cast<std::size_t>(i + 1);
        })) << i;
        // The OK server's overview does not open by itself, so it is opened by command once.
        if (i == 0)
            view.OnPopupTcServers(View::ID_POPUP_OPEN_ALL_OVERVIEWS);
    }
    // The warning server opened by itself and stands first; both keep every refresh.
    ASSERT_EQ(overviews.GetStack().size(), 2u);
    EXPECT_EQ(overviews.GetStack().front()->GetRecord()->nServerId, serverId);
    // The second overview was opened only after the first wait, yet it has to hold all twelve
    // values too.
    for (CMonitorOverviewFrame* open : overviews.GetStack()) {
        const CMonitorOverviewView& shown = *open->GetView();
        EXPECT_EQ(shown.m_graphActivity.m_wndGraph.GetNumberOfValues(0), static_cast<std::size_t>(kRefreshes));
        EXPECT_EQ(shown.m_graphActivity.m_wndGraph.GetNumberOfValues(1), static_cast<std::size_t>(kRefreshes));
    }
    const CMonitorOverviewView& studio = *overviews.FindOverview(serverId)->GetView();
    // The last refresh, with 92 percent of memory used, little free disk space and a recommended
    // restart, has to show all three warnings together.
    EXPECT_TRUE(studio.m_stDiskWarning.IsWindowVisible());
    EXPECT_TRUE(studio.m_stMemoryWarning.IsWindowVisible());
    EXPECT_TRUE(studio.m_stHealthWarning.IsWindowVisible());

    // Under a real display the window can be looked at.
    if (const char* shots = std::getenv("KEZ_MONITOR_SHOTS")) {
        monitor->SetWindowPos(nullptr, 0, 0, 1100, 620, SWP_NOMOVE | SWP_NOZORDER);
        RunLoopUntil([] { return false; }, 500);
        EXPECT_TRUE(monitor->GetWidget()->window()->grab().save(QString::fromUtf8(shots) + "/monitor-window.png"));
    }
}

TEST_F(MonitorWindowServersTest, TheServersPollerListsIt)
{
    // An empty factory makes the view use its own poller again. This has to happen before the
    // window opens, because pollers are made then.
    View::SetPollerFactory({});
    View& view = OpenMonitor();
    // A real poll has to reach the server and return, hence the longer limit.
    ASSERT_TRUE(RunLoopUntil([&] { return view.FindItem(serverId) != nullptr; }, 10000));
    const auto* record =
        reinterpret_cast<const SServerMonitorData*>(view.GetTree().GetItemData(view.FindItem(serverId)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->strDisplayName, NameOf(serverId));
    // Unlike the records built by Result, this one comes from the server, so the test asks only
    // that some state was worked out and not which.
    EXPECT_NE(record->nOverallState, SServerMonitorData::kStateNotEvaluated);
    // Closing the window stops the poller and takes the items with it.
    monitor->DestroyWindow();
    // Keeps TearDown from using the destroyed window.
    monitor = nullptr;
}

// Closes the window under two layouts at different places, then loads each state back and
// compares. The window is reached only through the shell's seam, as the application would do it.
TEST_F(MonitorWindowServersTest, ClosingSavesTheStateBelowTheLayout)
{
    CLayouts layouts;
    // The replacement lives on this function's stack, so the previous manager has to be put back
    // before the function ends.
    kez::shell::ILayoutManagerAccess* previous = kez::shell::SetLayoutManagerAccess(&layouts);
    kez::monitor::InstallMonitorServersWindow();
    kez::shell::IMonitorServersFrame& seam = kez::shell::GetMonitorServersFrame();
    ASSERT_TRUE(seam.IsAvailable());

    struct Case
    {
        const wchar_t* layout;
        CPoint place;
    };
    const std::vector<Case> cases = {{L"Work", CPoint(31, 42)}, {L"Night", CPoint(75, 86)}};
    for (const Case& c : cases) {
        layouts.current = c.layout;
        CFrameWnd* opened = seam.CreateFrame(nullptr);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(seam.CreateFrame(nullptr), opened) << "one window at most";
        opened->ShowWindow(SW_SHOW);
        // The two places differ so that a state saved under the wrong layout shows up below.
        opened->MoveWindow(c.place.x, c.place.y, 500, 320, TRUE);
        seam.RemoveFrame();
        EXPECT_EQ(seam.GetFrame(), nullptr);
        // For the first case the state is expected under layouts\Work\monitorservers, and the
        // registry base has to end at layouts\Work\main after the closing.
        const std::wstring layout = std::wstring(L"layouts\\") + c.layout;
        EXPECT_TRUE(app->IsStateExists((layout + L"\\monitorservers").c_str())) << c.layout;
        EXPECT_EQ(std::wstring(app->GetRegistryBase()), layout + L"\\main");
    }
    // Each layout brings its own place back.
    std::vector<CRect> restored;
    for (const Case& c : cases) {
        CFrameWnd* opened = seam.CreateFrame(nullptr);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(app->LoadState((std::wstring(L"layouts\\") + c.layout + L"\\monitorservers").c_str(), opened));
        opened->ShowWindow(SW_SHOW);
        restored.emplace_back();
        opened->GetWindowRect(&restored.back());
        // Closing saves again, under whichever layout is current. The name is therefore set first,
        // or this window's place would overwrite the other layout's state.
        layouts.current = c.layout;
        seam.RemoveFrame();
    }
    EXPECT_EQ(restored[0].Size(), CSize(500, 320));
    EXPECT_EQ(restored[1].Size(), CSize(500, 320));
    // Only the distance between the two places is compared, (75 - 31, 86 - 42) = (44, 44), so an
    // offset common to both does not matter.
    EXPECT_EQ(restored[1].TopLeft() - restored[0].TopLeft(), cases[1].place - cases[0].place);
    // Esc closes the window whichever child has the focus.
    CFrameWnd* escaped = seam.CreateFrame(nullptr);
    ASSERT_NE(escaped, nullptr);
    MSG escape{escaped->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0};
    // The key goes to the frame's PreTranslateMessage, which sees messages before a child does.
    // The window is gone afterwards, so the pointer is not used again.
    EXPECT_TRUE(escaped->PreTranslateMessage(&escape));
    EXPECT_EQ(seam.GetFrame(), nullptr);
    // The window's installation is undone while the replacement manager is still set, and the
    // previous manager returns last.
    kez::monitor::RemoveMonitorServersWindow();
    kez::shell::SetLayoutManagerAccess(previous);
}

} // namespace
