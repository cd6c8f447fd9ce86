/*
 * Runs real threads under the manager and checks how they start, stop, pause, continue and end,
 * one at a time or together. A probe thread reports into a record that belongs to the test,
 * because the thread object may be deleted before the test looks at the outcome. The usual course
 * is to add a record, create the thread with the manager as its owner, start it, wait until the
 * record shows that the body runs, and then stop it or set its release event. Where a test has
 * both, the records are declared before the manager and so outlive it.
 */
#include "base/utilities/VThreadManager.h"

#include "ProbeThread.h"
#include "base/utilities/VThreadManagerHomo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::CProbeThread;
using kez::test::ProbeRecord;
using kez::test::WaitUntil;
using Clock = std::chrono::steady_clock;

// Records kept apart from the threads, which the manager deletes.
class Records
{
public:
    // The returned reference stays valid while more records are added, since a deque does not move
    // its elements when it grows at the end. The threads keep writing to their records, so a
    // vector would not do here.
    ProbeRecord& Add() { return m_records.emplace_back(); }
    ProbeRecord& operator[](std::size_t i) { return m_records[i]; }
    // Adds up the destructor counts instead of counting records, so an object deleted twice would
    // show. Counts of 1, 1 and 0 give 2.
    int Destroyed() const
    {
        int n = 0;
        for (const ProbeRecord& record : m_records)
            n += record.destroyed;
        return n;
    }
    // Works through the records and not through the threads, so it may be called when some thread
    // objects are already gone.
    void ReleaseAll()
    {
        for (ProbeRecord& record : m_records)
            SetEvent(record.release);
    }

private:
    std::deque<ProbeRecord> m_records;
};

// The manager's hooks, counted.
class CCountingManager : public CVThreadManagerHomo<CProbeThread>
{
public:
    void OnThreadStarted(CVThreadBase*) override { ++started; }
    void OnThreadFinished(CVThreadBase*) override { ++finished; }
    // Atomic, so that a hook may count on another thread while the test reads.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};

// FindThread answers null when the caller does not hold the manager's lock, which would look like
// an id that is gone. Only a bool leaves this function, because the pointer must not be used once
// the guard has given the lock back.
bool Finds(CVThreadManager& manager, DWORD threadId)
{
    CVLightLockGuard guard(manager.GetLock());
    return manager.FindThread(threadId) != nullptr;
}

TEST(VThreadManagerTest, StartGateHoldsEveryBodyUntilAllWereStarted)
{
    Records records;
    CCountingManager manager;
    // The -1 tells a start check that never ran from one that ran and counted 0 bodies.
    std::atomic<int> bodiesBeforeLastStart{-1};
    std::atomic<int> bodies{0};
    std::vector<CProbeThread*> threads;
    for (int i = 0; i < 3; ++i) {
        ProbeRecord& record = records.Add();
        record.onEnter = [&] { ++bodies; };
        threads.push_back(new CProbeThread(record, &manager));
    }
    // Each start check runs inside StartAllThreads; the last one in set order gives the
    // threads already started time to run, which the gate must not let them do.
    CProbeThread* last = *std::max_element(threads.begin(), threads.end());
    // Records and threads were added in step, so index i means the same pair in both.
    for (std::size_t i = 0; i < threads.size(); ++i)
        if (threads[i] == last)
            records[i].onCanStart = [&] {
                std::this_thread::sleep_for(50ms);
                bodiesBeforeLastStart = bodies.load();
            };

    std::vector<DWORD> ids;
    ASSERT_TRUE(manager.StartAllThreads(false, &ids));
    EXPECT_EQ(bodiesBeforeLastStart.load(), 0);
    EXPECT_EQ(ids.size(), 3u);
    // A wait of 0 ms only asks for the state of the gate and does not block.
    EXPECT_EQ(WaitForSingleObject(manager.GetStartGate(), 0), WAIT_OBJECT_0) << "open again";
    EXPECT_TRUE(WaitUntil([&] { return bodies == 3; }));
    EXPECT_EQ(manager.started.load(), 3);
    EXPECT_TRUE(manager.AreThreadsRunning());
    EXPECT_EQ(manager.FindThread(ids[0]), nullptr) << "not under the lock: refused";
    EXPECT_TRUE(Finds(manager, ids[0]));

    records.ReleaseAll();
    EXPECT_TRUE(manager.WaitForAllThreads());
    // Polled, since the test does not count on the objects being gone the moment the wait returns.
    // The finish count and the empty manager are checked after this.
    EXPECT_TRUE(WaitUntil([&] { return records.Destroyed() == 3; })) << "deleted when their threads ended";
    EXPECT_EQ(manager.finished.load(), 3);
    EXPECT_FALSE(Finds(manager, ids[0]));
    EXPECT_EQ(manager.GetThreadCount(), 0u);
}

// Of threads 0, 1 and 2 the middle one refuses. StartAllThreads then reports false, but 0 and 2
// run and are deleted after their release, which makes 2. Thread 1 stays in the manager and is
// deleted with it, which makes 3.
TEST(VThreadManagerTest, OneRefusedStartLeavesTheOthersRunning)
{
    Records records;
    auto manager = std::make_unique<CVThreadManager>();
    for (int i = 0; i < 3; ++i) {
        ProbeRecord& record = records.Add();
        record.canStart = i != 1;
        new CProbeThread(record, manager.get());
    }
    EXPECT_FALSE(manager->StartAllThreads(false));
    // The gate has to open after a refusal too, or the two started threads would not get to their
    // bodies.
    EXPECT_EQ(WaitForSingleObject(manager->GetStartGate(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitUntil([&] { return records[0].bodies == 1 && records[2].bodies == 1; }));
    EXPECT_EQ(records[1].bodies.load(), 0);
    records.ReleaseAll();
    EXPECT_TRUE(WaitUntil([&] { return records.Destroyed() == 2; }));
    EXPECT_EQ(manager->GetThreadCount(), 1u) << "the one that never ran stays until the manager goes";
    manager.reset();
    EXPECT_EQ(records.Destroyed(), 3);
}

TEST(VThreadManagerTest, StartOneAndStopOneById)
{
    Records records;
    CVThreadManager manager;
    ProbeRecord& record = records.Add();
    auto* thread = new CProbeThread(record, &manager);
    const DWORD id = manager.StartThread(thread, false);
    ASSERT_NE(id, 0u);
    // The address belongs to a record and not to a thread object, so the manager has to recognise
    // it as foreign by the address alone, without calling into it.
    EXPECT_EQ(manager.StartThread(reinterpret_cast<CVThreadBase*>(&record), false), 0u) << "not managed";

    int result = -1;
    // The result code is 1 for an id the manager does not know and 0 for a thread that was
    // stopped. The stop reason, here 5, reaches the body unchanged.
    EXPECT_FALSE(manager.StopThread(id + 100000, &result, 1, true));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(manager.StopThread(id, &result, 5, true));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(record.seenReason.load(), 5);
    EXPECT_TRUE(WaitUntil([&] { return record.destroyed == 1; }));
    EXPECT_FALSE(Finds(manager, id));
    EXPECT_TRUE(manager.WaitForThread(id)) << "an id that is gone returns at once";
}

TEST(VThreadManagerTest, StopAllOfAnEmptyManagerReturnsAtOnce)
{
    CVThreadManager manager;
    const auto start = Clock::now();
    EXPECT_TRUE(manager.StopAllThreads(1));
    // With a time limit, true means that the limit ran out, as the test with 70 threads shows;
    // without one, true means that the wait is over. The bound of 5 s below is half of this limit,
    // so it would reveal a full wait.
    EXPECT_FALSE(manager.WaitForAllThreads(10000)) << "nothing to wait for is no time-out";
    EXPECT_TRUE(manager.WaitForAllThreads());
    EXPECT_FALSE(manager.AreThreadsRunning());
    EXPECT_LT(Clock::now() - start, 5s);
}

TEST(VThreadManagerTest, StopAllWaitsTheLongestTimeOutThenReleasesTheStragglers)
{
    Records records;
    auto manager = std::make_unique<CVThreadManager>();
    ProbeRecord& stubborn = records.Add();
    stubborn.ignoreStop = true;
    // The larger of the two limits, 80 ms and not 10 ms, has to govern the common wait.
    stubborn.stopTimeoutMs = 80;
    ProbeRecord& willing = records.Add();
    willing.stopTimeoutMs = 10;
    new CProbeThread(stubborn, manager.get());
    new CProbeThread(willing, manager.get());
    ASSERT_TRUE(manager->StartAllThreads(false));
    // Both bodies must have begun, so that the stop meets running threads.
    ASSERT_TRUE(WaitUntil([&] { return stubborn.bodies == 1 && willing.bodies == 1; }));

    const auto start = Clock::now();
    EXPECT_TRUE(manager->StopAllThreads(2));
    EXPECT_GE(Clock::now() - start, 80ms);
    EXPECT_EQ(stubborn.stopTimedOut.load(), 1);
    EXPECT_EQ(manager->GetThreadCount(), 0u) << "the straggler was detached";
    EXPECT_EQ(willing.destroyed.load(), 1);
    manager.reset();
    EXPECT_EQ(stubborn.destroyed.load(), 0) << "still running, it outlives its manager";
    SetEvent(stubborn.release);
    // This wait also keeps the records alive until the detached thread has reported its deletion;
    // it still writes to its record after the manager is gone.
    EXPECT_EQ(WaitForSingleObject(stubborn.destroyedEvent, 20000), WAIT_OBJECT_0) << "and deletes itself";
}

TEST(VThreadManagerTest, DestroyingAManagerWhoseThreadsDoNotWaitLeavesThemToDeleteThemselves)
{
    Records records;
    {
        CVThreadManager manager;
        for (int i = 0; i < 3; ++i) {
            ProbeRecord& record = records.Add();
            record.ignoreStop = true;
            // With a limit of 0 the manager's destructor does not wait for the bodies, which
            // ignore the stop and are still running when the scope ends.
            record.stopTimeoutMs = 0;
            new CProbeThread(record, &manager);
        }
        ASSERT_TRUE(manager.StartAllThreads(false));
        ASSERT_TRUE(WaitUntil([&] { return records[0].bodies + records[1].bodies + records[2].bodies == 3; }));
    }
    EXPECT_EQ(records.Destroyed(), 0) << "running objects are not deleted under their threads";
    records.ReleaseAll();
    EXPECT_TRUE(WaitUntil([&] { return records.Destroyed() == 3; }));
}

TEST(VThreadManagerTest, PauseAndContinueAll)
{
    Records records;
    CCountingManager manager;
    std::vector<DWORD> ids;
    for (int i = 0; i < 3; ++i)
        new CProbeThread(records.Add(), &manager, true);
    ASSERT_TRUE(manager.StartAllThreads(false, &ids));
    ASSERT_TRUE(WaitUntil([&] { return records[0].iterations > 0 && records[2].iterations > 0; }));

    EXPECT_TRUE(manager.PauseAllThreads(4));
    for (DWORD id : ids) {
        // The lock is held for one pass of the loop, for as long as the found pointer is used.
        CVLightLockGuard guard(manager.GetLock());
        CProbeThread* thread = manager.FindThread(id);
        ASSERT_NE(thread, nullptr);
        EXPECT_TRUE(thread->IsStandingAtPausePoint()) << "the acknowledgements were awaited";
        EXPECT_EQ(thread->GetPauseCode(), 4);
    }
    int result = -1;
    // PauseThread and ContinueThread give 0 for success and 3 for an unknown id; 1 means that the
    // thread was already paused. StopThread uses 1 for the unknown id instead.
    EXPECT_FALSE(manager.PauseThread(ids[0], &result, 1));
    EXPECT_EQ(result, 1) << "already paused";
    EXPECT_FALSE(manager.PauseThread(ids[0] + 100000, &result, 1));
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(manager.ContinueThread(ids[0], &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(manager.ContinueThread(ids[0] + 100000, &result));
    EXPECT_EQ(result, 3);

    // The first thread was continued on its own above. Its count must still be 1 afterwards, so
    // continuing all does not continue it a second time.
    EXPECT_TRUE(manager.ContinueAllThreads());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records[i].continued.load(), 1) << i;
    records.ReleaseAll();
    EXPECT_TRUE(manager.WaitForAllThreads());
}

TEST(VThreadManagerTest, PauseAllEndsWhenAThreadLeavesItsBodyInstead)
{
    Records records;
    CVThreadManager manager;
    ProbeRecord& record = records.Add();
    record.ignoreStop = true; // no pause point on its way out
    new CProbeThread(record, &manager, true);
    ASSERT_TRUE(manager.StartAllThreads(false));
    ASSERT_TRUE(WaitUntil([&] { return record.bodies == 1; }));
    // PauseAllThreads blocks this thread while it awaits the acknowledgement, so another thread
    // has to release the body. The join comes before the captured record goes out of scope.
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        SetEvent(record.release);
    });
    EXPECT_TRUE(manager.PauseAllThreads(1));
    releaser.join();
    EXPECT_TRUE(WaitUntil([&] { return record.destroyed == 1; }));
}

TEST(VThreadManagerTest, WaitsForMoreThreadsThanOneWaitTakes)
{
    Records records;
    CVThreadManager manager;
    // More than the 64 handles that one WaitForMultipleObjects call accepts, so a single call
    // cannot cover them.
    constexpr int kThreads = 70;
    for (int i = 0; i < kThreads; ++i)
        new CProbeThread(records.Add(), &manager);
    ASSERT_TRUE(manager.StartAllThreads(false));
    EXPECT_TRUE(manager.WaitForAllThreads(20)) << "they run until stopped";
    EXPECT_TRUE(manager.AreThreadsRunning());
    EXPECT_TRUE(manager.StopAllThreads(1));
    EXPECT_TRUE(WaitUntil([&] { return records.Destroyed() == kThreads; }));
    EXPECT_FALSE(manager.AreThreadsRunning());
}

TEST(VThreadManagerTest, StartAllCanWaitForTheEnd)
{
    Records records;
    CVThreadManager manager;
    for (int i = 0; i < 3; ++i) {
        ProbeRecord& record = records.Add();
        // Set before the start, because StartAllThreads(true) returns only after the threads have
        // ended and the test could not release them in the meantime.
        SetEvent(record.release);
        new CProbeThread(record, &manager);
    }
    ASSERT_TRUE(manager.StartAllThreads(true));
    EXPECT_TRUE(WaitUntil([&] { return records.Destroyed() == 3; }));
}

TEST(VThreadManagerTest, GetThreadsOnlyUnderTheLock)
{
    Records records;
    CVThreadManager manager;
    auto* first = new CProbeThread(records.Add(), &manager);
    new CProbeThread(records.Add(), &manager);
    // Starts with one of the two threads, so that a refused call can be told from one that filled
    // the set (2) or cleared it (0).
    std::set<CVThreadBase*> threads{first};
    EXPECT_FALSE(manager.GetThreads(threads, false, 0));
    EXPECT_EQ(threads.size(), 1u) << "untouched";
    const DWORD id = manager.StartThread(first, false);
    ASSERT_NE(id, 0u);
    {
        CVLightLockGuard guard(manager.GetLock());
        ASSERT_TRUE(manager.GetThreads(threads, false, 0));
        EXPECT_EQ(threads.size(), 2u);
        // The set is replaced and not added to: it shrinks from 2 to the one started thread.
        ASSERT_TRUE(manager.GetThreads(threads, true, 0));
        EXPECT_EQ(threads, std::set<CVThreadBase*>{first}) << "only started threads";
        ASSERT_TRUE(manager.GetThreads(threads, true, id));
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_EQ(manager.FindThread(id), first);
    }
    records.ReleaseAll();
}

} // namespace
