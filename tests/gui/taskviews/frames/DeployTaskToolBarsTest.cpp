/*
 * Loads the application's main frame with the deploy-task views and two logged-in test servers,
 * then drives the server combos of the finished and scheduled toolbars and the F5 key. SetUp
 * connects the servers, installs the views and only then loads the frame, so the windows start out
 * with both servers; TearDown detaches the servers before it destroys the frame. Attaching and
 * detaching during a test goes through the shell's seam. Whether a search ran is seen from pane 1
 * of the status bar: a test writes "-" there and looks whether the text is replaced.
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/DeployTaskWindowsSeam.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/frames/DeployTaskViewsInstaller.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The application's main frame with the deploy-task views, its finished and scheduled panes
// shown, and two embedded servers "Studio" and "Annex" logged in as the administrator.
class DeployTaskToolBarsTest : public kez::test::ShellAppTest
{
protected:
    static constexpr DWORD kMainFrameStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;

    void SetUp() override
    {
        ShellAppTest::SetUp();
        // The root must exist before servers are created in it. Being optional, it can be released
        // at a chosen point, which is the very end of TearDown.
        root.emplace("deploy-toolbars");
        std::string failure;
        for (const char* name : {"Studio", "Annex"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(Start());
        studio = Connect(L"Studio");
        annex = Connect(L"Annex");
        // Connect returns 0 for any failure, so a non-zero id means that the server is opened,
        // logged in and attached.
        ASSERT_NE(studio, 0);
        ASSERT_NE(annex, 0);
        // Installed before the main frame is loaded, so that the views are available when its
        // panes are shown.
        kez::taskviews::InstallDeployTaskViews();
        main = new CMainFrame;
        ASSERT_TRUE(main->LoadMainFrame(kez::shell::kMainFrameResourceId, kMainFrameStyle));
        main->MoveWindow(0, 0, 1200, 800);
        main->ShowWindow(SW_SHOW);
        // The application's main window is replaced for the test; the old pointer is kept so that
        // TearDown can put it back.
        previousMain = app->m_pMainWnd;
        app->m_pMainWnd = main;
        main->GetDeployTasksFinishedPane()->ShowPane(TRUE, FALSE, FALSE);
        main->GetDeployTasksScheduledPane()->ShowPane(TRUE, FALSE, FALSE);
        // The frames are looked up after their panes have been shown. The fixture only refers to
        // them and does not destroy them itself.
        finished = CVDeployTasksFinishedFrame::GetOfApp();
        scheduled = CVDeployTasksScheduledFrame::GetOfApp();
        ASSERT_NE(finished, nullptr);
        ASSERT_NE(scheduled, nullptr);
        // The combos have their windows once the toolbars are laid out.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] {
            return finished->GetToolBar()->GetServerCombo()->GetComboBox() &&
                   scheduled->GetToolBar()->GetServerCombo()->GetComboBox();
        }));
    }

    void TearDown() override
    {
        // The servers go first: a main frame that goes takes the servers left with it.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            // connections and ids run in parallel, since Connect adds to both or to neither. The
            // display name is taken from the connection, so the objects must live until this loop
            // is done and are cleared only after it.
            KezServerData::DetachServer(*connections[i], ids[i]);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connections[i].get()));
        }
        connections.clear();
        // Restored before the frame is destroyed, so the application does not keep a pointer to a
        // window that is gone. app is null when SetUp failed early.
        if (app)
            app->m_pMainWnd = previousMain;
        if (main && main->GetSafeHwnd())
            main->DestroyWindow();
        // Removed only after the main frame, whose panes use these views, has been destroyed.
        kez::taskviews::RemoveDeployTaskViews();
        ShellAppTest::TearDown();
        root.reset();
    }

    // Opens the server, logs in, registers it with the application and attaches its data, in that
    // order, as each step needs the one before. Returns the id, or 0 as soon as a step fails; the
    // connection is then freed on return.
    std::uint16_t Connect(const wchar_t* server)
    {
        auto connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        // The password is widened character by character, which is right for plain ASCII text
        // only.
        const std::string password = kez::test::kAdminPassword;
        if (!connection->OpenServerAny(server, L"localhost", kez::test::kPort) ||
            !connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())))
            return 0;
        // The id is learned from the shell frame's list of attached servers: it must have grown
        // during the call, and its last entry is the new server. An unchanged size counts as
        // failure.
        const std::size_t before = frame.attached.size();
        if (!app->AddToAvailableServers(connection.get(), false) || frame.attached.size() == before)
            return 0;
        const std::uint16_t id = frame.attached.back();
        if (!KezServerData::AttachServer(*connection, id))
            return 0;
        // The application was given a raw pointer, so the fixture keeps the object alive here
        // until TearDown has unregistered it.
        connections.push_back(std::move(connection));
        ids.push_back(id);
        return id;
    }

    // Picks the entry of the server in the toolbar's combo as the user does, and lets the
    // window react.
    static void Pick(CVDeployTasksToolBarWithServers& toolBar, std::uint16_t serverId)
    {
        CCbServerInToolBar* combo = toolBar.GetServerCombo();
        // Ends only this helper when it fails; the calling test goes on to its own checks.
        ASSERT_NE(combo, nullptr);
        const int index = CCbServerBase::GetIndexOfServer(combo, serverId);
        ASSERT_GE(index, 0) << serverId;
        combo->SetCurSel(index);
        // The condition is never true, so the loop runs for the full 200 ms. That gives the window
        // time to react, and also gives an unwanted reaction time to show itself.
        kez::ui::test::RunLoopUntil([] { return false; }, 200);
    }

    static std::set<std::uint16_t> ServersOf(CCbServerI* combo)
    {
        std::set<std::uint16_t> servers;
        CCbServerBase::GetServersOfCb(combo, servers);
        return servers;
    }

    std::optional<kez::test::TestServerRoot> root;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::vector<std::uint16_t> ids;
    std::uint16_t studio = 0;
    std::uint16_t annex = 0;
    CMainFrame* main = nullptr;
    CWnd* previousMain = nullptr;
    CVDeployTasksFinishedFrame* finished = nullptr;
    CVDeployTasksScheduledFrame* scheduled = nullptr;
};

TEST_F(DeployTaskToolBarsTest, TheToolBarsListTheServersAndFollowAttachAndDetach)
{
    for (CVDeployTasksToolBarWithServers* toolBar :
         {static_cast<CVDeployTasksToolBarWithServers*>(finished->GetToolBar()),
          static_cast<CVDeployTasksToolBarWithServers*>(scheduled->GetToolBar())}) {
        const UINT id = toolBar->GetComboId();
        EXPECT_EQ(toolBar->GetAttachedServers(), (std::set<std::uint16_t>{studio, annex})) << id;
        // Two servers: the all-servers entry too.
        EXPECT_EQ(ServersOf(toolBar->GetServerCombo()), (std::set<std::uint16_t>{studio, annex})) << id;
        // Three entries are the two servers and the one for all servers. ServersOf does not return
        // that extra entry, which is why the set above holds two ids.
        EXPECT_EQ(toolBar->GetServerCombo()->GetCount(), 3) << id;
    }
    // Made after the logins, the filter panes got the logged-in servers too.
    EXPECT_EQ(finished->GetViewFilter()->GetAttachedServers(), (std::set<std::uint16_t>{studio, annex}));
    EXPECT_EQ(scheduled->GetViewFilter()->GetAttachedServers(), (std::set<std::uint16_t>{studio, annex}));
    EXPECT_EQ(ServersOf(finished->GetViewFilter()->GetComboBox()), (std::set<std::uint16_t>{studio, annex}));
    // The main frame detaches at once and attaches by a posted message, both through the seam.
    kez::shell::IDeployTaskWindows& windows = kez::shell::GetDeployTaskWindows();
    windows.DetachServer(finished, annex);
    windows.DetachServer(scheduled, annex);
    // Checked without running the event loop in between, so detaching has to be complete when
    // DetachServer returns.
    EXPECT_EQ(finished->GetToolBar()->GetAttachedServers(), std::set<std::uint16_t>{studio});
    EXPECT_EQ(scheduled->GetToolBar()->GetAttachedServers(), std::set<std::uint16_t>{studio});
    EXPECT_FALSE(finished->GetViewFilter()->IsServerAttached(annex));
    EXPECT_FALSE(scheduled->GetViewFilter()->IsServerAttached(annex));
    EXPECT_EQ(ServersOf(finished->GetToolBar()->GetServerCombo()), std::set<std::uint16_t>{studio});
    windows.AttachServer(finished, annex);
    windows.AttachServer(scheduled, annex);
    // Waits for all four places, the two toolbars and the two filters, because attaching finishes
    // only when the posted message is handled.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] {
        return finished->GetToolBar()->IsServerAttached(annex) && scheduled->GetToolBar()->IsServerAttached(annex) &&
               finished->GetViewFilter()->IsServerAttached(annex) &&
               scheduled->GetViewFilter()->IsServerAttached(annex);
    }));
}

TEST_F(DeployTaskToolBarsTest, APickedServerIsSelectedInTheFilterAndSearched)
{
    struct SWindow
    {
        const char* name;
        CVDeployTasksToolBarWithServers* toolBar;
        // The two filter classes name their getter differently, GetServerId and
        // GetSelectedServerId, so each row brings its own call.
        std::function<std::uint16_t()> filterServer;
        CFMFCStatusBar* statusBar;
    };
    const SWindow windows[] = {
        {"finished", finished->GetToolBar(), [this] { return finished->GetViewFilter()->GetServerId(); },
         finished->GetFrameInner()->GetStatusBar()},
        {"scheduled", scheduled->GetToolBar(), [this] { return scheduled->GetViewFilter()->GetSelectedServerId(); },
         scheduled->GetFrameInner()->GetStatusBar()},
    };
    ASSERT_EQ(CVDeployTasksFinishedFrame::GetOfApp(), finished);
    ASSERT_EQ(CVDeployTasksScheduledFrame::GetOfApp(), scheduled);
    for (const SWindow& w : windows) {
        ASSERT_NE(w.statusBar, nullptr) << w.name;
        // Ends with annex, on which the repeated pick after the loop depends. The explicit type on
        // 255 gives the list a single element type.
        for (std::uint16_t server : {studio, std::uint16_t{255}, annex}) {
            // Reset before each pick; otherwise the text left by the search before would pass for
            // a new one.
            w.statusBar->SetPaneText(1, L"-");
            Pick(*w.toolBar, server);
            EXPECT_EQ(w.toolBar->GetRememberedServer(), server) << w.name << server;
            EXPECT_EQ(w.filterServer(), server) << w.name << server;
            // The main view searched the server: its pane names it.
            EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return w.statusBar->GetPaneText(1) != L"-"; }))
                << w.name << server;
        }
        // The entry already remembered changes nothing.
        w.statusBar->SetPaneText(1, L"-");
        Pick(*w.toolBar, annex);
        // Pick has already run the loop for 200 ms, so a search started by choosing the same entry
        // again would have had that time to replace the marker.
        EXPECT_EQ(w.statusBar->GetPaneText(1), L"-") << w.name;
    }
}

TEST_F(DeployTaskToolBarsTest, F5SearchesWithTheFilterInTheFinishedAndScheduledWindows)
{
    struct SCase
    {
        const char* name;
        CWnd* view;
        CFMFCStatusBar* statusBar;
        Qt::KeyboardModifiers modifiers;
        // Also selects the time limit: 5000 ms as an upper bound when a search is expected, which
        // ends early once the text changes, and a full 500 ms of waiting when none is.
        bool searches;
    };
    // With a modifier the key is not the frame's; it goes first, before any search of the case.
    const SCase cases[] = {
        {"finished with Ctrl", finished->GetViewMain(), finished->GetFrameInner()->GetStatusBar(), Qt::ControlModifier,
         false},
        {"finished", finished->GetViewMain(), finished->GetFrameInner()->GetStatusBar(), Qt::NoModifier, true},
        {"scheduled", scheduled->GetViewMain(), scheduled->GetFrameInner()->GetStatusBar(), Qt::NoModifier, true},
    };
    for (const SCase& c : cases) {
        ASSERT_NE(c.view, nullptr) << c.name;
        ASSERT_NE(c.statusBar, nullptr) << c.name;
        // The Ctrl case and the plain finished case share one status bar. Were the plain one
        // first, a late result of its search could replace this marker and look as if Ctrl+F5 had
        // searched.
        c.statusBar->SetPaneText(1, L"-");
        // Sent to the main view's widget, so the key has to find its way from there to the frame,
        // as it does when the list has the focus.
        QTest::keyClick(c.view->GetWidget(), Qt::Key_F5, c.modifiers);
        EXPECT_EQ(
            kez::ui::test::RunLoopUntil([&] { return c.statusBar->GetPaneText(1) != L"-"; }, c.searches ? 5000 : 500),
            c.searches)
            << c.name;
    }
}

} // namespace
