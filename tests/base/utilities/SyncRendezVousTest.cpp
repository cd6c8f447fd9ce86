/*
 * Runs real worker threads under a CSyncRendezVous and checks how the group starts, waits for,
 * stops and reports on them. Each worker body finds its WorkerLog through the thread's parameter
 * and counts its progress there, and the test thread compares the counts. A worker added as held
 * does not run until a wait or the group's destruction starts it, and a WaitForStop worker ends
 * only once the group's stop event is set. A test with such workers therefore has to set that
 * event or destroy the group, and the logs have to live until the workers have ended.
 */
#include "base/utilities/SyncRendezVous.h"

#include "ProbeThread.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;
using RendezVous::CBaseThread;
using RendezVous::CSyncRendezVous;

struct WorkerLog
{
    // The counters are atomic because a worker raises them while the test may be reading. exitCode
    // is plain, so it has to be set before the thread is added.
    std::atomic<int> ran{0};
    std::atomic<int> sawStopAtStart{0};
    std::atomic<int> ended{0};
    DWORD exitCode = 0;
};

WorkerLog& LogOf(void* record)
{
    // The parameter is the log's address as packed by Param; the cast back is valid only while
    // that log is alive.
    auto* thread = static_cast<CBaseThread*>(record);
    kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
    return *reinterpret_cast<WorkerLog*>(thread->GetParam());
}

unsigned WaitForStop(void* record)
{
    WorkerLog& log = LogOf(record);
    HANDLE stop = static_cast<CBaseThread*>(record)->GetStopEvent();
    ++log.ran;
    // A wait of zero only probes the event. The body relies on the event staying set after a
    // satisfied wait: when the probe succeeds, the endless wait below must succeed as well.
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
        ++log.sawStopAtStart;
    WaitForSingleObject(stop, INFINITE);
    ++log.ended;
    return log.exitCode;
}

unsigned EndAtOnce(void* record)
{
    WorkerLog& log = LogOf(record);
    ++log.ran;
    ++log.ended;
    return log.exitCode;
}

DWORD_PTR Param(WorkerLog& log)
{
    return reinterpret_cast<DWORD_PTR>(&log);
}

TEST(SyncRendezVousTest, AnEmptyRendezVousIsDoneAtOnce)
{
    CSyncRendezVous rendezVous;
    // With nothing to wait for, even INFINITE has to return at once. Index 0 is already past the
    // end here and answers false or 0.
    EXPECT_TRUE(rendezVous.WaitForAllThreads(INFINITE));
    EXPECT_FALSE(rendezVous.AreThreadsRunning(0, 0));
    EXPECT_FALSE(rendezVous.IsThreadRunning(0));
    EXPECT_EQ(rendezVous.GetThreadExitCode(0), 0u);
}

TEST(SyncRendezVousTest, WorkersRunTogetherAndReportTheirExitCodes)
{
    WorkerLog logs[3];
    CSyncRendezVous rendezVous;
    for (int i = 0; i < 3; ++i) {
        logs[i].exitCode = 10u + i;
        ASSERT_TRUE(rendezVous.AddThread(&EndAtOnce, true, Param(logs[i]), "Worker"));
    }
    // Gives a worker that was wrongly started time to show up in its counter.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(logs[0].ran + logs[1].ran + logs[2].ran, 0) << "held suspended";
    // The wait itself starts the held workers. EndAtOnce ignores the stop event, so nobody has to
    // set it.
    EXPECT_TRUE(rendezVous.WaitForAllThreads(20000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(logs[i].ended.load(), 1);
        EXPECT_EQ(rendezVous.GetThreadExitCode(i), 10u + i);
        EXPECT_FALSE(rendezVous.IsThreadRunning(i));
    }
}

TEST(SyncRendezVousTest, TimeOutAndStopEvent)
{
    WorkerLog log;
    CSyncRendezVous rendezVous;
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, false, Param(log), "Waiter"));
    // The worker blocks on the stop event, so the wait must give up after 30 ms and leave it
    // running.
    EXPECT_FALSE(rendezVous.WaitForAllThreads(30));
    EXPECT_TRUE(rendezVous.IsThreadRunning(0));
    EXPECT_TRUE(rendezVous.AreThreadsRunning(0, 0));
    SetEvent(rendezVous.GetStopEvent());
    EXPECT_TRUE(rendezVous.WaitForAllThreads(20000));
    EXPECT_FALSE(rendezVous.AreThreadsRunning(0, 0));

    // Emptying the group also resets its stop event. If it stayed set, the next worker would end
    // at once and the 10 ms wait below would return true.
    rendezVous.RemoveAllThreads();
    EXPECT_EQ(rendezVous.GetThreadCount(), 0u);
    EXPECT_EQ(WaitForSingleObject(rendezVous.GetStopEvent(), 0), WAIT_TIMEOUT) << "reset for the next group";
    WorkerLog again;
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, false, Param(again), "Again"));
    EXPECT_FALSE(rendezVous.WaitForAllThreads(10));
    SetEvent(rendezVous.GetStopEvent());
    EXPECT_TRUE(rendezVous.WaitForAllThreads(20000));
}

TEST(SyncRendezVousTest, RangesWithoutAStartedThreadAreNotRunning)
{
    WorkerLog logs[3];
    CSyncRendezVous rendezVous;
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, true, Param(logs[0]), "Held0"));
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, true, Param(logs[1]), "Held1"));
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, false, Param(logs[2]), "Runs"));
    struct Case
    {
        std::size_t first;
        std::size_t last;
        bool running;
    };
    // Indexes 0 and 1 are held and 2 is started. So {0, 2} runs because of index 2, while {2, 5}
    // goes past the last index and {2, 1} is reversed, and both answer false.
    const Case cases[] = {
        {0, 1, false}, // nothing started in range, though a later thread runs
        {1, 1, false}, {0, 2, true},
        {2, 2, true},  {0, 0, true}, // index 0 alone is waited for: a suspended thread counts as running
        {2, 5, false}, {2, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rendezVous.AreThreadsRunning(c.first, c.last), c.running) << c.first << ".." << c.last;
    EXPECT_FALSE(rendezVous.IsThreadRunning(0)) << "not started";
    EXPECT_TRUE(rendezVous.IsThreadRunning(2));
    EXPECT_FALSE(rendezVous.IsThreadRunning(9));
    // Set before the group is destroyed, so that the running worker and the two held ones can all
    // end.
    SetEvent(rendezVous.GetStopEvent());
}

TEST(SyncRendezVousTest, DestructionStopsFirstThenStartsHeldWorkersAndWaits)
{
    WorkerLog logs[4];
    auto rendezVous = std::make_unique<CSyncRendezVous>();
    ASSERT_TRUE(rendezVous->AddThread(&WaitForStop, false, Param(logs[0]), "Running"));
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(rendezVous->AddThread(&WaitForStop, true, Param(logs[i]), "Held"));
    // Only ran is awaited. Worker 0 probes the stop event after raising it and may already see the
    // stop, which is why the last loop begins at 1.
    ASSERT_TRUE(WaitUntil([&] { return logs[0].ran == 1; }));
    rendezVous.reset();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(logs[i].ended.load(), 1) << i;
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(logs[i].sawStopAtStart.load(), 1) << "the stop was set before it was started";
}

TEST(SyncRendezVousTest, AtMost64HandlesAndForeignHandlesAreWaitedFor)
{
    CSyncRendezVous rendezVous;
    WorkerLog logs[64];
    HANDLE foreign = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The foreign event takes one of the 64 places, which leaves room for 63 threads.
    // GetThreadCount counts the threads alone.
    ASSERT_TRUE(rendezVous.AddHandle(foreign));
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(rendezVous.AddThread(&EndAtOnce, true, Param(logs[i]), "Many")) << i;
    EXPECT_FALSE(rendezVous.AddThread(&EndAtOnce, true, Param(logs[63]), "One too many"));
    EXPECT_FALSE(rendezVous.AddHandle(foreign));
    EXPECT_EQ(rendezVous.GetThreadCount(), 63u);

    EXPECT_FALSE(rendezVous.WaitForAllThreads(30)) << "the foreign event is not set";
    SetEvent(foreign);
    EXPECT_TRUE(rendezVous.WaitForAllThreads(20000));
    int ran = 0;
    for (const WorkerLog& log : logs)
        ran += log.ran;
    // The refused 64th worker never ran, so its log adds 0 to the sum.
    EXPECT_EQ(ran, 63);
    CloseHandle(foreign);
}

TEST(SyncRendezVousTest, StartAndWaitOfOneRecord)
{
    WorkerLog log;
    CSyncRendezVous rendezVous;
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, true, Param(log), "One"));
    CBaseThread* record = rendezVous.GetThread(0);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->IsStarted());
    EXPECT_NE(record->GetThreadIdValue(), 0u);
    // The first call starts the held thread and times out on it; the second finds it started and
    // only waits.
    EXPECT_FALSE(record->StartAndWait(20));
    EXPECT_TRUE(record->IsStarted());
    SetEvent(rendezVous.GetStopEvent());
    EXPECT_TRUE(record->StartAndWait(20000));
}

} // namespace
