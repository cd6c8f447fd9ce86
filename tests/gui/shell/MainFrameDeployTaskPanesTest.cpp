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

TEST_F(MainFrameDeployTaskPanesTest, EachWindowIsMadeWhenItsPaneFirstShowsAndHearsItsVisibility)
{
    // Asked for with the panes, in their order, and made only when a pane shows.
    EXPECT_EQ(windows.made, (std::vector<EDeployTaskWindow>{EDeployTaskWindow::eRunning, EDeployTaskWindow::eScheduled,
                                                            EDeployTaskWindow::eFinished}));
    for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes()) {
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDeployTaskFrame(), nullptr);
        EXPECT_EQ(frame->GetPaneFrame(static_cast<UINT>(pane->GetDlgCtrlID())), nullptr);
    }
    frame->UpdatePaneActivity();
    EXPECT_TRUE(windows.activations.empty());

    CVDeployTasksRunningDockablePane* running = frame->GetDeployTasksRunningPane();
    running->ShowPane(TRUE, FALSE, FALSE);
    EXPECT_NE(dynamic_cast<kez::test::CFakeDeployTaskFrame*>(running->GetDeployTaskFrame()), nullptr);
    EXPECT_EQ(frame->GetDeployTasksFinishedPane()->GetDeployTaskFrame(), nullptr);
    // Every idle update tells the made windows, also when nothing changed.
    for (int update = 0; update < 2; ++update)
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    running->ShowPane(FALSE, FALSE, FALSE);
    frame->UpdatePaneActivity();
    EXPECT_EQ(windows.activations, (std::vector<Activation>{{IDP_MAIN_DEPLOY_TASKS_RUNNING, true},
                                                            {IDP_MAIN_DEPLOY_TASKS_RUNNING, true},
                                                            {IDP_MAIN_DEPLOY_TASKS_RUNNING, false}}));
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
