// A scheduled task started, restarted, paused and continued on its deploy agent, against a
// qzagent process (KEZ_QZAGENT_BINARY) that runs the tasks stored on the embedded "Source" and
// a running-tasks list that watches it.

#include "gui/taskviews/running/RunningViewFixture.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"

#include <gtest/gtest.h>

#include <ctime>

namespace kez::taskviews::test {
namespace {

// The scheduled list with its filter pane and the running list given, in a frame of its own.
class CTestScheduledView : public CVDeployTasksScheduledView
{
public:
    static inline CVDeployTasksScheduledViewFilter* filter = nullptr;
    static inline CVDeployTasksRunningView* running = nullptr;

    CVDeployTasksScheduledViewFilter* GetFilterView() override { return filter; }
    CVDeployTasksScheduledViewDetails* GetDetailsView() override { return nullptr; }
    CVDeployTasksRunningView* GetRunningView() override { return running; }
};

class CTestScheduledFrame : public CVFrameWnd<CTestScheduledView>
{
};

class ScheduledStartOnAgentTest : public RunningViewFixture
{
protected:
    void SetUp() override
    {
        RunningViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        scheduledFrame = new CTestScheduledFrame;
        ASSERT_TRUE(scheduledFrame->Create(nullptr, L"Scheduled", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 400), nullptr,
                                           nullptr, 0, nullptr));
        scheduled = scheduledFrame->GetViewTyped();
        ASSERT_NE(scheduled, nullptr);
        filterPane = new CVDeployTasksScheduledViewFilter;
        ASSERT_TRUE(filterPane->Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 300, 200}, scheduledFrame, 2));
        filterPane->SendInitialUpdate();
        ASSERT_TRUE(filterPane->AttachServer(sourceId, false));
        ASSERT_TRUE(filterPane->SelectServer(sourceId));
        CTestScheduledView::filter = filterPane;
        CTestScheduledView::running = view;
    }
    void TearDown() override
    {
        CTestScheduledView::filter = nullptr;
        CTestScheduledView::running = nullptr;
        if (scheduledFrame)
            scheduledFrame->DestroyWindow();
        scheduledFrame = nullptr;
        RunningViewFixture::TearDown();
    }

    // A task of the agent whose first run lies a day ahead: the agent leaves it until asked.
    CDBTask WriteLaterTask(const std::wstring& name)
    {
        CVXMLDeployTaskCommand command;
        command.SourceServer = kez::test::agent::LocalServer("Source", kez::test::kPort);
        command.DestinationServers.emplace_back(kez::test::agent::LocalServer("Target", kez::test::kPort), CUUID(),
                                                L"/deploy/in", true);
        command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
        command.DeployListFiles = {{1, runFolder}};
        CDBTask task;
        task.Name = name;
        task.Cleanup = false;
        task.StartDateTime = static_cast<std::int64_t>(std::time(nullptr)) + 86400;
        task.Interval = 86400;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::test::agent::WriteDeployTask(*source, command, L"Agent1", task, error)) << error.GetText();
        return task;
    }

    void SelectTask(const CUUID& task)
    {
        scheduled->DoSearch();
        CVListCtrl& list = scheduled->GetList();
        list.DeselectAllRows();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            if (const auto* row = scheduled->GetRowSysTaskScheduledAt(i); row && row->GetRowUUID() == task)
                list.SelectRowAt(i, true, false);
        ASSERT_EQ(list.GetSelectedCount(), 1u);
    }

    CTestScheduledFrame* scheduledFrame = nullptr;
    CTestScheduledView* scheduled = nullptr;
    CVDeployTasksScheduledViewFilter* filterPane = nullptr;
};

TEST_F(ScheduledStartOnAgentTest, StartsThenRestartsTheTaskOnItsAgent)
{
    const CDBTask task = WriteLaterTask(L"Later");
    ASSERT_NO_FATAL_FAILURE(SelectTask(task.TaskID));

    // The agent is not watched yet: the start fails with the running list's reason.
    boxes.QueueAnswer(IDCANCEL);
    scheduled->DoStartOrRestart();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Start the task 'Later' running on deploy agent 'Agent1'?");
    boxes.Clear();
    boxes.QueueAnswer(IDOK);
    scheduled->DoStartOrRestart();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, L"Failed to start the task 'Later' running on deploy agent 'Agent1'.\nError: "
                                 L"Communication with deploy agent could not be established.");

    // A task due now, which the agent runs by itself: once it is done, the agent has read its
    // stored tasks and left the later one alone.
    const CDBTask now = WriteAgentTask(L"Now");
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(100));
    ASSERT_TRUE(WaitForJournal(now.TaskID).has_value());
    std::uint32_t tid = 0;
    EXPECT_FALSE(view->GetThreadIdOfRunningTask(task.TaskID, tid));

    ASSERT_NO_FATAL_FAILURE(SelectTask(task.TaskID));
    boxes.Clear();
    boxes.QueueAnswer(IDOK);
    scheduled->DoStartOrRestart();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Start the task 'Later' running on deploy agent 'Agent1'?");
    ASSERT_TRUE(RunUntil([&] { return view->GetThreadIdOfRunningTask(task.TaskID, tid); }))
        << "the agent runs it and the running list shows it";
    EXPECT_NE(tid, 0u);

    boxes.Clear();
    boxes.QueueAnswer(IDOK);
    scheduled->DoStartOrRestart();
    ASSERT_EQ(boxes.Count(), 1u) << "a restart that was sent asks nothing more";
    EXPECT_EQ(boxes.Last().text, L"Restart the task 'Later' running on deploy agent 'Agent1'?");
}

TEST_F(ScheduledStartOnAgentTest, PausingTheStoredTaskPausesItsRunOnTheAgent)
{
    // Written once the list watches the agent's events: a start before that is never listed.
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(2000));
    const CDBTask now = WriteAgentTask(L"Now");
    std::uint32_t tid = 0;
    ASSERT_TRUE(RunUntil([&] { return view->GetThreadIdOfRunningTask(now.TaskID, tid); }));
    const auto runPaused = [&] {
        const CRowDeployTaskRunning* row = view->FindTask({L"Agent1", tid});
        return row ? row->GetPaused() : -1;
    };

    ASSERT_NO_FATAL_FAILURE(SelectTask(now.TaskID));
    boxes.QueueAnswer(IDYES);
    scheduled->DoPauseOrContinue(true);
    EXPECT_TRUE(RunUntil([&] { return runPaused() == 1; })) << "the agent follows the stored flag";

    ASSERT_NO_FATAL_FAILURE(SelectTask(now.TaskID));
    boxes.QueueAnswer(IDYES);
    scheduled->DoPauseOrContinue(false);
    EXPECT_TRUE(RunUntil([&] { return runPaused() == 0; }));
}

} // namespace
} // namespace kez::taskviews::test
