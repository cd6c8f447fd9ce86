#include "FakeDeployTaskWindows.h"
#include "MainFrameFixture.h"
#include "gui/shell/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using kez::shell::EDeployTaskWindow;
using Activation = std::pair<UINT, bool>;

// A main frame whose three deploy-task panes hold the frames of the fake.
class MainFrameDeployTaskPanesTest : public kez::test::MainFrameFixture
{
protected:
    // Installed before the fixture makes the frame.
    kez::test::FakeDeployTaskWindows windows;
};

TEST_F(MainFrameDeployTaskPanesTest, ThePanesHoldTheWindowsAndTellThemTheirVisibility)
{
    // Made with the panes, in the order of the panes.
    EXPECT_EQ(windows.made, (std::vector<EDeployTaskWindow>{EDeployTaskWindow::eRunning, EDeployTaskWindow::eScheduled,
                                                            EDeployTaskWindow::eFinished}));
    for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes()) {
        ASSERT_NE(pane, nullptr);
        EXPECT_NE(dynamic_cast<kez::test::CFakeDeployTaskFrame*>(pane->GetDeployTaskFrame()), nullptr);
        EXPECT_EQ(frame->GetPaneFrame(static_cast<UINT>(pane->GetDlgCtrlID())), nullptr);
    }

    // Created hidden; every update tells each window, also when nothing changed.
    frame->UpdatePaneActivity();
    EXPECT_EQ(windows.activations, (std::vector<Activation>{{IDP_MAIN_DEPLOY_TASKS_FINISHED, false},
                                                            {IDP_MAIN_DEPLOY_TASKS_RUNNING, false},
                                                            {IDP_MAIN_DEPLOY_TASKS_SCHEDULED, false}}));
    windows.activations.clear();
    frame->GetDeployTasksRunningPane()->ShowPane(TRUE, FALSE, FALSE);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(windows.activations, (std::vector<Activation>{{IDP_MAIN_DEPLOY_TASKS_FINISHED, false},
                                                            {IDP_MAIN_DEPLOY_TASKS_RUNNING, true},
                                                            {IDP_MAIN_DEPLOY_TASKS_SCHEDULED, false}}));
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

// Without the deploy-task views the panes keep their notice frames, and nothing is asked.
using MainFrameDeployTaskNoticesTest = kez::test::MainFrameFixture;

TEST_F(MainFrameDeployTaskNoticesTest, WithoutTheViewsThePanesHoldTheirNotices)
{
    for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes()) {
        const auto id = static_cast<UINT>(pane->GetDlgCtrlID());
        ASSERT_NE(frame->GetPaneFrame(id), nullptr) << id;
        EXPECT_EQ(frame->GetPaneFrame(id)->GetNotice(), kez::shell::GetMainPaneNotice(id));
        EXPECT_EQ(pane->GetDeployTaskFrame(), nullptr);
    }
}

} // namespace
