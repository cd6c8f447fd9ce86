// A run of well under a second on a qzagent process (KEZ_QZAGENT_BINARY), as the three
// deploy-task lists show it: the stored task in the scheduled list, the run in the running list
// while it lasts, and its result in the finished list from the journal entry the agent wrote.

#include "gui/taskviews/finished/FinishedViewsFixture.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/running/RunningViewFixture.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"

#include <gtest/gtest.h>

#include <memory>

namespace kez::taskviews::test {
namespace {

// Follows one deploy task through three lists that all read the server named by sourceId: the
// running list of the base fixture, plus a scheduled frame and a finished list built here. The
// windows of the finished list find each other through finishedLinks, which the static
// CTestFinishedView::links points to while a test runs. ScheduledRowOf and FinishedRowOf start a
// new search on every call, so their answers show the server's state at that moment. The running
// list is instead watched in an event loop while the agent works.
class ShortRunInTheViewsTest : public RunningViewFixture
{
protected:
    void SetUp() override
    {
        RunningViewFixture::SetUp();
        // A fatal assertion inside the base SetUp ends only that function. Without this check the
        // code below would go on with a server that was never set up.
        if (HasFatalFailure())
            return;
        scheduledWindow = new CVDeployTasksScheduledFrame;
        ASSERT_TRUE(scheduledWindow->Create(nullptr, L"Scheduled", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 600), nullptr,
                                            nullptr, 0, nullptr));
        ASSERT_NE(scheduledWindow->GetViewMain(), nullptr);
        ASSERT_NE(scheduledWindow->GetViewFilter(), nullptr);
        ASSERT_TRUE(scheduledWindow->GetViewFilter()->AttachServer(sourceId, false));

        finishedLinks.statusBar = &finishedBar;
        // Set before the frame is created, because the frame makes its view during Create. The
        // status bar is linked by address here although its window is made only further down, once
        // the frame exists to be its parent.
        CTestFinishedView::links = &finishedLinks;
        host = std::make_unique<CWnd>();
        ASSERT_TRUE(host->CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 400, 600}, nullptr, 0));
        auto* filter = new CTestFinishedFilter;
        ASSERT_TRUE(filter->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, host.get(), 1));
        filter->SendInitialUpdate();
        finishedLinks.filter = filter;
        auto* details = new CTestFinishedDetails;
        ASSERT_TRUE(details->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 400}, host.get(), 2));
        details->SendInitialUpdate();
        finishedLinks.details = details;
        finishedWindow = new CTestFinishedFrame;
        ASSERT_TRUE(finishedWindow->Create(nullptr, L"Finished", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr,
                                           nullptr, 0, nullptr));
        // The view can be linked only now, since the frame brought it into being; filter and
        // details were linked beforehand.
        finishedLinks.view = finishedWindow->GetViewTyped();
        ASSERT_NE(finishedLinks.view, nullptr);
        ASSERT_TRUE(finishedBar.Create(finishedWindow, 0x56008202, 351));
        const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        // The test reads the text of pane 0, so the panes must exist before the first search
        // reports its count.
        ASSERT_TRUE(finishedBar.SetIndicators(indicators, 3));
        ASSERT_TRUE(filter->AttachServer(sourceId, false));
    }

    void TearDown() override
    {
        // The null checks let this run after a SetUp that stopped halfway. The frame goes while
        // the filter and details that its view is linked to still exist; those two go with host,
        // their parent window.
        if (finishedWindow)
            finishedWindow->DestroyWindow();
        finishedWindow = nullptr;
        if (host && host->GetSafeHwnd())
            host->DestroyWindow();
        host.reset();
        // The static pointer refers to a member of this fixture and would dangle in the next test.
        // It is cleared only after the windows that may use it are gone.
        CTestFinishedView::links = nullptr;
        if (scheduledWindow && scheduledWindow->GetSafeHwnd())
            scheduledWindow->DestroyWindow();
        scheduledWindow = nullptr;
        RunningViewFixture::TearDown();
    }

    // The scheduled list's row of the task after a search of Source; null when not listed.
    const CRowSysTaskScheduled* ScheduledRowOf(const CUUID& task)
    {
        CVDeployTasksScheduledView* scheduled = scheduledWindow->GetViewMain();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
        // server must have been attached to the filter in SetUp for the selection to succeed.
        EXPECT_TRUE(scheduledWindow->GetViewFilter()->SelectServer(sourceId));
        // The rows are read straight after this call, with no wait, unlike in FinishedRowOf. The
        // pointer returned is to a row of the list and not to a copy, so use it before the next
        // search.
        scheduled->DoSearch();
        for (std::uint64_t i = 0; i < scheduled->GetList().GetRowCount(); ++i)
            if (const CRowSysTaskScheduled* row = scheduled->GetRowSysTaskScheduledAt(i);
                row && row->GetRowUUID() == task)
                return row;
        return nullptr;
    }

    // The finished list's row of the task after a search of Source; null when not listed.
    const CRowJournalDeployTaskFinished* FinishedRowOf(const CUUID& task)
    {
        EXPECT_TRUE(finishedLinks.filter->SelectServer(sourceId));
        finishedLinks.view->DoSearch();
        // This search goes on after DoSearch returns, so the rows are read only once it has ended.
        // On a timeout the expectation fails and the rows present by then are still looked
        // through.
        EXPECT_TRUE(RunUntil([this] { return !finishedLinks.view->IsSearchRunning(); }));
        for (const CRowForVListCtrl* row : finishedLinks.view->GetList().GetRows())
            if (const auto* entry = dynamic_cast<const CRowJournalDeployTaskFinished*>(row);
                entry && entry->GetTaskId() == task)
                return entry;
        return nullptr;
    }

    // Null until SetUp gets that far, which is what TearDown tests. The frame is ended through
    // DestroyWindow and never deleted here.
    CVDeployTasksScheduledFrame* scheduledWindow = nullptr;
    SFinishedLinks finishedLinks;
    std::unique_ptr<CWnd> host;
    CTestFinishedFrame* finishedWindow = nullptr;
    CFMFCStatusBar finishedBar;
};

TEST_F(ShortRunInTheViewsTest, EachListShowsWhatTheServerAndTheAgentHold)
{
    // Two objects of 150 ms each.
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(150));
    const CDBTask task = WriteAgentTask(L"Short");
    // Latches to true once the row has been seen. The run lasts only about 2 x 150 = 300 ms, so
    // the list is sampled in the same loop that waits for the journal; looking after the journal
    // entry arrived could be too late.
    bool running = false;
    std::optional<kez::test::agent::SAgentJournalEntry> journal;
    ASSERT_TRUE(RunUntil([&] {
        for (std::uint64_t i = 0; i < RowCount(); ++i)
            running = running || (RowAt(i) && RowAt(i)->GetTaskUUID() == task.TaskID);
        for (const auto& entry : kez::test::agent::DeployJournal(*source))
            if (entry.systemId == task.TaskID)
                journal = entry;
        return journal.has_value();
    }));
    EXPECT_TRUE(running) << "the run is listed while it lasts";
    // The journal entry may be there before the running list has dropped its row, so this waits
    // again.
    EXPECT_TRUE(RunUntil([&] { return RowCount() == 0; })) << "and taken off once it ended";
    EXPECT_EQ(PaneText(0), L"0 running deploy tasks");

    const CRowJournalDeployTaskFinished* finished = FinishedRowOf(task.TaskID);
    ASSERT_NE(finished, nullptr) << "the journal entry the agent wrote";
    EXPECT_EQ(finished->GetTaskName(), L"Short");
    // The journal value is present, as the ASSERT above ends the test otherwise. Comparing with
    // the entry and then with a fixed number also catches the case where both sides agree on a
    // wrong status.
    EXPECT_EQ(finished->GetTaskStatus(), journal->entry.summary.taskStatus);
    EXPECT_EQ(finished->GetTaskStatus(), 2);
    EXPECT_EQ(finishedBar.GetPaneText(0), L"1 finished deploy task");

    // A once-immediate task is gone from the server after its run; one that runs later stays
    // listed under its agent.
    EXPECT_EQ(ScheduledRowOf(task.TaskID), nullptr);
    CVXMLDeployTaskCommand command;
    command.SourceServer = kez::test::agent::LocalServer("Source", kez::test::kPort);
    command.DestinationServers.emplace_back(kez::test::agent::LocalServer("Target", kez::test::kPort), CUUID(),
                                            L"/deploy/in", true);
    command.DeployListFiles = {{1, runFolder}};
    CDBTask later;
    later.Name = L"Later";
    // 86400 seconds are 24 x 60 x 60, one day ahead, so the task does not come due while the test
    // runs and must still be listed.
    later.StartDateTime = later.EndDateTime = static_cast<std::int64_t>(std::time(nullptr)) + 86400;
    later.Interval = 1;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::test::agent::WriteDeployTask(*source, command, L"Agent1", later, error)) << error.GetText();
    const CRowSysTaskScheduled* scheduled = ScheduledRowOf(later.TaskID);
    ASSERT_NE(scheduled, nullptr);
    EXPECT_EQ(scheduled->GetNameText(), L"Later");
}

} // namespace
} // namespace kez::taskviews::test
