// The running list in its own window: the agents pane, the details pane and the status bar it
// reaches through the frames.

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Needs no server and no agent: the rows come from AddTask, and the real panes are reached through
// the real frame.
class RunningViewInFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is shared by the whole process, so what earlier tests left in it is dropped
        // first.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        frame = new CVDeployTasksRunningFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Running", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr, 0,
                                  nullptr));
        frame->ShowWindow(SW_SHOW);
        view = frame->GetViewMain();
        details = frame->GetViewDetails();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(details, nullptr);
        ASSERT_NE(frame->GetViewFilter(), nullptr);
    }
    void TearDown() override
    {
        // SetUp may have failed before the frame existed. DestroyWindow is the frame's only
        // release here.
        if (frame)
            frame->DestroyWindow();
    }

    // The task id is left unset, so the records of a test differ in thread id and name alone.
    static CRowDeployAgent::SRunningTaskEx Task(std::uint32_t tid, const std::wstring& name)
    {
        SRunningTask task;
        task.threadId = tid;
        task.name = name;
        task.sourceServerBeforeAt = L"Source";
        task.sourceServerAfterAt = L"LOCALHOST";
        task.taskType = 1;
        task.taskState = 2;
        return CRowDeployAgent::SRunningTaskEx(task, L"Agent1");
    }

    std::wstring StatusText(int pane)
    {
        // A missing inner frame or bar gives a text of its own, so a comparison fails with a
        // readable value and not with a null access.
        CFMFCStatusBar* bar = frame->GetFrameInner() ? frame->GetFrameInner()->GetStatusBar() : nullptr;
        return bar ? std::wstring(bar->GetPaneText(pane)) : L"<no status bar>";
    }

    CVDeployTasksRunningFrame* frame = nullptr;
    CVDeployTasksRunningView* view = nullptr;
    CVDeployTasksRunningViewDetails* details = nullptr;
};

TEST_F(RunningViewInFrameTest, SelectionReachesTheDetailsPaneAndTheCountTheStatusBar)
{
    view->AddTask(Task(7, L"First"));
    view->AddTask(Task(8, L"Second"));
    EXPECT_EQ(StatusText(0), L"2 running deploy tasks");

    // Row 1 is the second task added, the one with thread id 8.
    view->GetList().SelectRowAt(1, true, false);
    EXPECT_EQ(details->GetShownAgentName(), L"Agent1");
    EXPECT_EQ(details->GetShownThreadId(), 8u);
    // The change names its task by agent and thread id. As this is the task on show, the new
    // reason has to reach the details pane too.
    view->SetTaskPaused({L"Agent1", 8}, 1);
    EXPECT_EQ(details->GetShownPauseReason(), 1);

    // (Emptying the pane needs the application's main window, which this test has not.)
    view->GetList().SelectRowAt(0, false, false);

    // The menu ends with the window's show/hide items.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(CVDeployTasksRunningView::kMenuResource));
    CMenu* popup = menu.GetSubMenu(0);
    // Counted before PrepareContextMenu, which appends its items to the loaded menu.
    const int stored = popup->GetMenuItemCount();
    view->PrepareContextMenu(*popup);
    EXPECT_GT(popup->GetMenuItemCount(), stored);
    std::wstring text;
    // The last item is read by position, count - 1. The part after the tab is the shortcut shown
    // at the right of the menu.
    popup->GetMenuString(popup->GetMenuItemCount() - 1, text, MF_BYPOSITION);
    EXPECT_EQ(text, L"Hide &statusbar\tShift+Ctrl+S");

    view->GetList().SelectRowAt(0, true, false);
    EXPECT_EQ(details->GetShownThreadId(), 7u);
    view->DoClean();
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    EXPECT_EQ(StatusText(0), L"");
}

} // namespace
