/*
 * Takes whole compare runs through their life: started, finished, cancelled, refused, driven from
 * another thread, and cut off by the destruction of the window. A run goes from PrepareRun to
 * StartRun, then through two retrieve threads to one compare thread, and ends with the
 * run-finished event. The messages that carry it on are handled on the UI thread, so a test must
 * keep the event loop running until the end. Tests that need a run to stand still hold the
 * retrieve threads at a closed gate. The frame's compareStarts and runsFinished counters show
 * which stages were reached.
 */
#include "TestKindFrame.h"

#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/WaitCursor.h"

#include <chrono>
#include <thread>

namespace {

using kez::serverdiff::test::CDiffRow;
using kez::serverdiff::test::SDFrameworkFixture;
using kez::ui::test::RunLoopUntil;

using SDFrameworkRunTest = SDFrameworkFixture;

// Looks without waiting. A successful look also takes the signal away from an event that resets
// itself, as the run-finished event does.
bool IsSignalled(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

TEST_F(SDFrameworkRunTest, BothRetrievalsEndingTogetherStartTheCompareOnceAndBothListsShowItsRows)
{
    // b and c are on both sides, so a and d are left as the two differences. The compare walks its
    // names in sorted order, which puts a into row 0 and d into row 1.
    frame->items = {{{L"a", L"b", L"c"}, {L"b", L"c", L"d"}}};
    // The retrievals end within microseconds of each other; over many runs either order comes.
    for (int run = 1; run <= 20; ++run) {
        ASSERT_TRUE(RunToEnd()) << "run " << run;
        EXPECT_EQ(frame->compareStarts, run);
        EXPECT_EQ(frame->runsFinished, run);
        ASSERT_EQ(Left().GetRowCount(), 2u);
        EXPECT_EQ(static_cast<const CDiffRow*>(Left().GetRowAt(0))->Name(), L"a");
        EXPECT_EQ(static_cast<const CDiffRow*>(Left().GetRowAt(1))->Name(), L"d");
        EXPECT_EQ(Left().GetItemCount(), 2);
        EXPECT_EQ(Right().GetItemCount(), 2);
        EXPECT_EQ(Right().GetRows(), Left().GetRows()) << "the right list shows the very same rows";
        EXPECT_EQ(TabStatusText(), L"2 differences found");
        // Waiting for the end has already consumed the signal; a second one here would mean that
        // the run was ended twice.
        EXPECT_FALSE(IsSignalled(frame->GetRunFinishedEvent())) << "set once per run";
        EXPECT_FALSE(frame->IsRunning());
    }
    // A late repeat of a finished message starts nothing.
    frame->SendMessage(CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished, 1, 0);
    // Both messages are sent, not posted, so whatever they cause has happened before the counters
    // are read.
    frame->SendMessage(CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished, 1, 0);
    EXPECT_EQ(frame->compareStarts, 20);
    EXPECT_EQ(frame->runsFinished, 20);
    EXPECT_FALSE(IsSignalled(frame->GetRunFinishedEvent()));
    // The two repeats start nothing, but they are not swallowed either: together they leave two
    // error reports.
    EXPECT_EQ(ReportCount(), baseReports + 2);
}

TEST_F(SDFrameworkRunTest, TheEndOfARetrievalShowsItsCountsAndTheCompareTheSides)
{
    frame->items = {{{L"a", L"b", L"c"}, {L"b"}}};
    ASSERT_TRUE(RunToEnd());
    auto& leftView = *frame->GetLeftView();
    auto& rightView = *frame->GetRightView();
    // These are the done and total counts of the side's manager: three names read out of three on
    // the left, one out of one on the right.
    EXPECT_EQ(leftView.GetStatusBar().GetText(0), L"3 of 3");
    EXPECT_EQ(rightView.GetStatusBar().GetText(0), L"1 of 1");
    EXPECT_FALSE(leftView.GetProgress()->IsWindowVisible());
    EXPECT_FALSE(rightView.GetProgress()->IsWindowVisible());
    // Archives that are not (any more) registered: the handle stands in for the path.
    EXPECT_EQ(leftView.GetStatusBar().GetText(1), L"Archive: 257");
    EXPECT_EQ(rightView.GetStatusBar().GetText(1), L"Archive: 258");
    std::wstring title;
    leftView.GetTitle().GetWindowText(title);
    EXPECT_EQ(title, L"Archive");
    EXPECT_EQ(leftView.GetTitle().GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(ReportCount(), baseReports) << LastReport();
}

TEST_F(SDFrameworkRunTest, TitleColours)
{
    const COLORREF green = RGB(0, 125, 64);
    const COLORREF orange = RGB(233, 131, 0);
    const COLORREF red = RGB(255, 0, 0);
    struct Case
    {
        const char* name;
        bool bothServers;
        bool partners;
        int left;
        int right;
        COLORREF color;
    };
    // The numbers are server types: 1 Standard, 2 Main, 3 Replication. Types count only when both
    // sides are servers, so the archive case is orange in spite of 3 and 3, and deploy partners
    // are green where the same 2 and 3 without a partnership are red. A Standard server on either
    // side, or two Main servers, gives orange.
    const Case cases[] = {
        {"an archive side", false, false, 3, 3, orange},
        {"deploy partners", true, true, 2, 3, green},
        {"a Standard server", true, false, 1, 3, orange},
        {"to a Standard server", true, false, 3, 1, orange},
        {"two Main servers", true, false, 2, 2, orange},
        {"Main and Replication, no partners", true, false, 2, 3, red},
        {"two Replication servers", true, false, 3, 3, red},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CServerDiffTypeBaseFrame::GetTitleColorFor(c.bothServers, c.partners, c.left, c.right), c.color)
            << c.name;
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetTitleColor(nullptr, 257, nullptr, 258), orange);
}

TEST_F(SDFrameworkRunTest, TheTitlesAreRedUntilTheFirstRun)
{
    EXPECT_EQ(frame->GetLeftView()->GetTitle().GetTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(frame->GetRightView()->GetTitle().GetTextColor(), RGB(255, 0, 0));
}

TEST_F(SDFrameworkRunTest, CancellingDuringTheRetrievalEndsTheRunWithoutACompare)
{
    // Manual-reset and closed, so both retrieve threads stay at it until they are stopped or the
    // gate opens. The fixture holds the handle too and closes it in TearDown, even when an
    // assertion ends the test early.
    gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frame->gate = gate;
    frame->items = {{{L"a"}, {L"b"}}};
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    // Cancelling before both threads have reached the gate would test a different moment of the
    // run.
    ASSERT_TRUE(RunLoopUntil([&] { return frame->waiting[0] && frame->waiting[1]; }));
    EXPECT_TRUE(frame->IsRunning());

    // Other cursors may be active already, so the count is compared with the one before the
    // cancel.
    const int cursorsBefore = CWaitCursor::ActiveCount();
    const auto start = std::chrono::steady_clock::now();
    frame->CancelRun();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "the UI thread is not held";
    EXPECT_EQ(CWaitCursor::ActiveCount(), cursorsBefore + 1);

    // The gate is still closed: only the stop events can let the threads out. A cancelled run
    // still signals its end and calls OnRunFinished once.
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->compareStarts, 0);
    EXPECT_EQ(frame->runsFinished, 1);
    EXPECT_EQ(TabStatusText(), L"") << "no result text";
    EXPECT_EQ(Left().GetRowCount(), 0u);
    EXPECT_EQ(Right().GetItemCount(), 0);
    EXPECT_FALSE(frame->IsRunning());

    // The wait cursor goes after its time, by a timer.
    ASSERT_TRUE(RunLoopUntil([&] { return CWaitCursor::ActiveCount() == cursorsBefore; }, 5000));
    // Measured from just before the cancel, so the cursor must outlast the short time the threads
    // need to stop.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));

    // The next run goes ahead as usual.
    SetEvent(gate);
    // The gate stays open once set, so both threads of the new run get through it. The earlier
    // cancel must not carry over into this run.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(frame->compareStarts, 1);
    EXPECT_EQ(Left().GetRowCount(), 2u);
    EXPECT_EQ(ReportCount(), baseReports) << LastReport();
}

TEST_F(SDFrameworkRunTest, ACancelAfterTheRetrievalsEndedStillStartsNoCompare)
{
    frame->items = {{{L"a"}, {L"b"}}};
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    // The threads have ended, their finished messages are not handled yet: wait without
    // running the event loop.
    const HANDLE threads[] = {frame->GetLeftRetrieveManager()->GetThread(0)->GetThreadHandle(),
                              frame->GetRightRetrieveManager()->GetThread(0)->GetThreadHandle()};
    // This wait blocks the UI thread without handling messages, which leaves both finished
    // messages in the queue for the moment after the cancel. Waiting with RunLoopUntil would
    // handle them and let the compare start first.
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 10000), WAIT_OBJECT_0);
    // No thread is left to be stopped here, so the cancel has to be remembered until the finished
    // messages are handled.
    frame->CancelRun();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->compareStarts, 0);
    EXPECT_EQ(frame->runsFinished, 1);
}

TEST_F(SDFrameworkRunTest, CancelAndWaitReturnsOnceNoThreadReadsASideAnyMore)
{
    gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frame->gate = gate;
    frame->items = {{{L"a"}, {L"b"}}};
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    ASSERT_TRUE(RunLoopUntil([&] { return frame->waiting[0] && frame->waiting[1]; }));
    // No event loop runs during this call and the gate stays closed, so the threads must be
    // stopped and waited for within the call itself.
    frame->CancelRunAndWait();
    EXPECT_FALSE(frame->GetLeftRetrieveManager()->AreThreadsRunning(0, 0));
    EXPECT_FALSE(frame->GetRightRetrieveManager()->AreThreadsRunning(0, 0));
    // Only the threads are over when the call returns; the end of the run is still waited for with
    // the event loop running.
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->compareStarts, 0);
}

TEST_F(SDFrameworkRunTest, AFrameDestroyedDuringARunWaitsForItsThreads)
{
    gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frame->gate = gate;
    frame->items = {{{L"a"}, {L"b"}}};
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    ASSERT_TRUE(RunLoopUntil([&] { return frame->waiting[0] && frame->waiting[1]; }));
    const HANDLE left = frame->GetLeftRetrieveManager()->GetThread(0)->GetThreadHandle();
    const HANDLE right = frame->GetRightRetrieveManager()->GetThread(0)->GetThreadHandle();
    // Duplicates stay valid whatever the dying managers do with their own handles, so the threads'
    // state can still be read afterwards.
    HANDLE threads[2] = {kez::win::DuplicateObjectHandle(left), kez::win::DuplicateObjectHandle(right)};
    host->DestroyWindow();
    // A timeout of 0 proves that the threads had ended before DestroyWindow returned, not shortly
    // after it.
    EXPECT_EQ(WaitForSingleObject(threads[0], 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(threads[1], 0), WAIT_OBJECT_0);
    CloseHandle(threads[0]);
    CloseHandle(threads[1]);
    // The finished messages of the gone frame reach nobody.
    QCoreApplication::processEvents();
    delete host;
    // TearDown destroys and deletes a host that is not null, so the pointer must be cleared after
    // deleting it here.
    host = nullptr;
}

TEST_F(SDFrameworkRunTest, AFrameDestroyedRightAfterACancelGivesBackTheWaitCursor)
{
    gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frame->gate = gate;
    frame->items = {{{L"a"}, {L"b"}}};
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    ASSERT_TRUE(RunLoopUntil([&] { return frame->waiting[0] && frame->waiting[1]; }));
    const int cursorsBefore = CWaitCursor::ActiveCount();
    frame->CancelRun();
    EXPECT_EQ(CWaitCursor::ActiveCount(), cursorsBefore + 1);
    host->DestroyWindow();
    // The timer that normally takes the cursor away gets no chance to run between these lines; the
    // destruction itself must give it back.
    EXPECT_EQ(CWaitCursor::ActiveCount(), cursorsBefore);
    delete host;
    host = nullptr;
}

TEST_F(SDFrameworkRunTest, SideStatusTexts)
{
    EXPECT_EQ(frame->GetSideStatusText(5), L"Server: 5") << "a handle without a registered name";
    EXPECT_EQ(frame->GetSideStatusText(257), L"Archive: 257") << "an archive that is gone";
    EXPECT_EQ(frame->GetSideStatusText(256), L"Archive: 256");
}

TEST_F(SDFrameworkRunTest, ARunDrivenFromAnotherThreadEndsThroughItsEvent)
{
    frame->items = {{{L"x", L"y"}, {L"y", L"z"}}};
    std::atomic<bool> done{false};
    std::atomic<bool> prepared{false};
    // Preparing and starting happen on this thread, while the main thread has to keep its event
    // loop going for the run's messages. Blocking the main thread here would leave the wait below
    // without an end.
    std::thread runThread([&] {
        prepared = frame->PrepareRun();
        if (prepared) {
            frame->StartRun();
            WaitForSingleObject(frame->GetRunFinishedEvent(), INFINITE);
        }
        // Also reached when the preparation is refused, so the loop ends at once and the check of
        // prepared reports the cause.
        done = true;
    });
    const bool ended = RunLoopUntil([&] { return done.load(); }, 10000);
    // Without this signal a run that never ended would leave the thread in its endless wait, and
    // the join would hang the whole test program.
    if (!ended)
        SetEvent(frame->GetRunFinishedEvent());
    runThread.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(frame->compareStarts, 1);
    EXPECT_EQ(Left().GetRowCount(), 2u);
}

TEST_F(SDFrameworkRunTest, APreparedRunIsRefusedWhileOneGoesOn)
{
    gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frame->gate = gate;
    frame->items = {{{L"a"}, {L"b"}}};
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    // The closed gate keeps the first run going for certain at this point.
    EXPECT_FALSE(frame->PrepareRun());
    SetEvent(gate);
    ASSERT_TRUE(WaitForRunEnd());
    // Nothing is started after this; it shows only that the refusal ends together with the run.
    EXPECT_TRUE(frame->PrepareRun());
}

TEST_F(SDFrameworkRunTest, ARefusedSideStartsNoRun)
{
    frame->handles = {0, 258};
    // The left side is refused for its handle 0 and the right one is then not tried, which gives
    // one report and not two.
    EXPECT_FALSE(frame->PrepareRun());
    EXPECT_EQ(ReportCount(), baseReports + 1);
    // The left side passes as an archive this time. 12 is a server handle, and the test kind
    // passes no session, so the right side is refused.
    frame->handles = {257, 12};
    EXPECT_FALSE(frame->PrepareRun()) << "a server side without a session";
    EXPECT_EQ(ReportCount(), baseReports + 2);
}

} // namespace
