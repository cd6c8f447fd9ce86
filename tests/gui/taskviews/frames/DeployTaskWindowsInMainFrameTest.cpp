/*
 * Drives the three deploy-task windows inside a main frame and checks when they come into being,
 * how they answer messages and where keys typed in them end up. The fixture puts a recording
 * properties object in place, installs the views, and undoes both in reverse order afterwards.
 * Tests that need a window show the panes first, because GetOfApp() gives null until then, and
 * then work on the windows with sent messages and simulated key clicks. What leaves the windows is
 * caught by recorders that the tests read back.
 */
#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/FakeFeatureWindows.h"
#include "gui/shell/MainFrameFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/LocalDeployAgent.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/frames/DeployTaskViewsInstaller.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "support/MessageBoxResponder.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The agent properties the program installs before the deploy-task views.
class CRecordingProperties : public kez::shell::IDeployAgentProperties
{
public:
    // Keeps the pointer as passed, null included, so a test can see that the call was forwarded
    // and with which window.
    void DisplayRunningAgentProperties(CWnd* frame) override { running.push_back(frame); }
    // The configuration and the servers are dropped; the window alone is enough to prove that the
    // call arrived.
    void DisplayLocal(CWnd* main, const SDeployAgentConfiguration&, const std::vector<SDeployAgentServer>&) override
    {
        local.push_back(main);
    }
    std::vector<CWnd*> running;
    std::vector<CWnd*> local;
};

// A main frame of the application with the deploy-task views installed.
class DeployTaskWindowsInMainFrameTest : public kez::test::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // Set after the base set-up, which provides the frame.
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // Cleared before the base takes the frame down, so that app holds no pointer to a window
        // that is going away.
        app.m_pMainWnd = nullptr;
        MainFrameFixture::TearDown();
    }
    void BeforeFrame() override
    {
        // The recorder has to be in place before the views are installed: what they install passes
        // on the calls it does not handle itself to the properties it found.
        previousProperties = kez::shell::SetDeployAgentProperties(&properties);
        kez::taskviews::InstallDeployTaskViews();
    }
    void AfterFrame() override
    {
        // The views come off first and the earlier properties go back after them, so that no
        // pointer to the fixture's recorder stays behind once the test is over.
        kez::taskviews::RemoveDeployTaskViews();
        kez::shell::SetDeployAgentProperties(previousProperties);
    }

    // A window is made when its pane is first shown, so this comes before a test asks for the
    // windows. The arguments ask to show the pane, without delaying the layout and without
    // activating it.
    void ShowAll()
    {
        for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes())
            pane->ShowPane(TRUE, FALSE, FALSE);
    }

    CWinAppEx app;
    kez::test::MessageBoxResponder boxes;
    CRecordingProperties properties;
    kez::shell::IDeployAgentProperties* previousProperties = nullptr;
};

TEST_F(DeployTaskWindowsInMainFrameTest, EachPaneMakesItsWindowWhenFirstShownAndTheWindowsFindThemselves)
{
    // No pane has been shown yet, and the lookup answers null rather than making a window.
    EXPECT_EQ(CVDeployTasksFinishedFrame::GetOfApp(), nullptr);
    EXPECT_EQ(CVDeployTasksRunningFrame::GetOfApp(), nullptr);
    EXPECT_EQ(CVDeployTasksScheduledFrame::GetOfApp(), nullptr);
    // Asked for before the running window exists: it takes the flag when it is made.
    kez::shell::GetDeployAgentSearch().SetSearchOnFirstShow();
    ShowAll();
    CVDeployTasksFinishedFrame* finished = CVDeployTasksFinishedFrame::GetOfApp();
    CVDeployTasksRunningFrame* running = CVDeployTasksRunningFrame::GetOfApp();
    CVDeployTasksScheduledFrame* scheduled = CVDeployTasksScheduledFrame::GetOfApp();
    ASSERT_NE(finished, nullptr);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(scheduled, nullptr);
    // The way through the pane and the lookup by GetOfApp() have to lead to the same object.
    EXPECT_EQ(frame->GetDeployTasksFinishedPane()->GetDeployTaskFrame(), finished);
    EXPECT_EQ(frame->GetDeployTasksRunningPane()->GetDeployTaskFrame(), running);
    EXPECT_EQ(frame->GetDeployTasksScheduledPane()->GetDeployTaskFrame(), scheduled);
    EXPECT_TRUE(running->IsSearchOnActivation());
    for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes())
        EXPECT_TRUE(pane->CanClosePane());
    EXPECT_NE(finished->GetViewFilter(), nullptr);
    EXPECT_NE(running->GetViewFilter(), nullptr);
    EXPECT_NE(scheduled->GetViewFilter(), nullptr);

    // The next idle update activates them; the running window searches the agents.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(finished->IsActivated());
    EXPECT_TRUE(scheduled->IsActivated());
    EXPECT_TRUE(running->IsActivated());
    EXPECT_TRUE(running->GetViewFilter()->IsSearchRunning());
    // Hiding one pane deactivates its window at the next idle update and leaves the running window
    // active.
    frame->GetDeployTasksFinishedPane()->ShowPane(FALSE, FALSE, FALSE);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(finished->IsActivated());
    EXPECT_TRUE(running->IsActivated());
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(DeployTaskWindowsInMainFrameTest, ServerListsRefuseAttachingNoServerOrAnUnknownOne)
{
    ShowAll();
    CVDeployTasksFinishedFrame* finished = CVDeployTasksFinishedFrame::GetOfApp();
    CVDeployTasksScheduledFrame* scheduled = CVDeployTasksScheduledFrame::GetOfApp();
    ASSERT_NE(finished, nullptr);
    ASSERT_NE(scheduled, nullptr);
    // Both tool bars are server lists that answer m_msgAttachServer. The casts give the
    // initializer list one element type.
    for (CWnd* list : {static_cast<CWnd*>(finished->GetToolBar()), static_cast<CWnd*>(scheduled->GetToolBar())}) {
        ASSERT_NE(list, nullptr);
        // An answer of 1 is the refusal. The checks after the loop make sure that a refused id was
        // not attached all the same.
        for (WPARAM id : {WPARAM{0}, WPARAM{255}, WPARAM{77}})
            EXPECT_EQ(list->SendMessage(CKezDbServerList::m_msgAttachServer, id, 0), 1) << id;
    }
    EXPECT_TRUE(finished->GetToolBar()->GetAttachedServers().empty());
    EXPECT_TRUE(scheduled->GetToolBar()->GetAttachedServers().empty());
}

TEST_F(DeployTaskWindowsInMainFrameTest, TheAgentPropertiesOfTheFileStayWithThoseInstalledBefore)
{
    SDeployAgentConfiguration config;
    // The call goes to the properties that are current after the views were installed and still
    // has to end in the recorder with the same window.
    kez::shell::GetDeployAgentProperties().DisplayLocal(frame, config, {});
    EXPECT_EQ(properties.local, std::vector<CWnd*>{frame});
    // Not the running window: passed on.
    kez::shell::GetDeployAgentProperties().DisplayRunningAgentProperties(nullptr);
    // This is a vector with one null element, not an empty one: the call arrived and its pointer
    // was left unchanged.
    EXPECT_EQ(properties.running, std::vector<CWnd*>{nullptr});
}

} // namespace

namespace {

// The main frame's keys that open a window reach it from each deploy-task window's list,
// also those whose key the window takes plain (F5).
TEST_F(DeployTaskWindowsInMainFrameTest, TheMainFramesKeysReachItFromEachDeployTaskWindow)
{
    // Catches the requests to open a window, so that a key press can be checked by the command it
    // caused.
    kez::test::FakeFeatureWindows windows;
    ShowAll();
    CVDeployTasksFinishedFrame* finished = CVDeployTasksFinishedFrame::GetOfApp();
    CVDeployTasksRunningFrame* running = CVDeployTasksRunningFrame::GetOfApp();
    CVDeployTasksScheduledFrame* scheduled = CVDeployTasksScheduledFrame::GetOfApp();
    ASSERT_NE(finished, nullptr);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(scheduled, nullptr);
    const struct
    {
        const char* name;
        CWnd* list;
    } lists[] = {
        {"finished", finished->GetViewMain()},
        {"running", running->GetViewMain()},
        {"scheduled", scheduled->GetViewMain()},
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Two keys may share a command, as Ctrl+B and Ctrl+F6 do with ID_VIEW_OBJECT_TYPES, so both
    // are listed and pressed separately.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT command;
    } keys[] = {
        {Qt::Key_B, ctrl, ID_VIEW_OBJECT_TYPES},
        {Qt::Key_F6, ctrl, ID_VIEW_OBJECT_TYPES},
        {Qt::Key_E, ctrl, ID_VIEW_ACTIVE_SESSIONS},
        {Qt::Key_F7, ctrl, ID_VIEW_ACTIVE_SESSIONS},
        {Qt::Key_K, ctrl, ID_TOOLS_KEYWORDS},
        {Qt::Key_F10, ctrl, ID_TOOLS_KEYWORDS},
        {Qt::Key_N, ctrl, ID_VIEW_DUPLICATES},
        {Qt::Key_F5, ctrl, ID_VIEW_DUPLICATES},
        {Qt::Key_T, ctrl, ID_SERVER_TERMINALS},
        {Qt::Key_F9, Qt::NoModifier, ID_SERVER_TERMINALS},
        {Qt::Key_U, ctrl, ID_TOOLS_USERS},
        {Qt::Key_F9, ctrl, ID_TOOLS_USERS},
        {Qt::Key_W, ctrl, ID_SERVER_SHUTDOWN},
        {Qt::Key_F10, Qt::NoModifier, ID_SERVER_SHUTDOWN},
        {Qt::Key_F11, ctrl, ID_TOOLS_SEARCH_BY_UUID},
        {Qt::Key_F5, ctrlShift, ID_SERVER_DIFFERENCES},
        {Qt::Key_F7, ctrlShift, ID_SERVER_ALERTS},
        {Qt::Key_F8, ctrlShift, ID_TOOLS_ADDONS},
    };
    // The panes' own keys also reach the main frame from another pane's list.
    CVDeployTasksDockablePaneBase* finishedPane = frame->GetDeployTasksFinishedPane();
    // Ctrl+Shift+F4 switches the finished pane while the focus target is the running window's
    // list. Two rounds hide the pane and show it again, so the key loop below finds it as
    // ShowAll() left it.
    for (int i = 0; i < 2; ++i) {
        const bool visible = finishedPane->IsVisible() != FALSE;
        QTest::keyClick(running->GetViewMain()->GetWidget(), Qt::Key_F4, ctrlShift);
        EXPECT_EQ(finishedPane->IsVisible() != FALSE, !visible) << i;
    }
    for (const auto& list : lists) {
        ASSERT_NE(list.list, nullptr) << list.name;
        for (const auto& k : keys) {
            // Emptied before each click, so that the comparison with a vector of one command also
            // catches a key that is handled twice, both by the window and by the main frame.
            windows.requests.clear();
            QTest::keyClick(list.list->GetWidget(), k.key, k.modifiers);
            EXPECT_EQ(windows.Commands(), std::vector<UINT>{k.command})
                << list.name << " " << k.key << " " << k.modifiers;
        }
    }
}

} // namespace
