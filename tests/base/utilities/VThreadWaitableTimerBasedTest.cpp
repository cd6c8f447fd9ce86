/*
 * Measures a timer-driven thread against the steady clock: when its first tick comes, how the next
 * ones follow and what ends it. The probe class logs the start of each tick under a mutex, and a
 * test may give it an action and an interval function before the start. The test then waits for
 * the thread's end or for a number of ticks and reads the log. Lower time bounds lie at or a
 * little below the nominal time, while upper bounds leave room for a busy machine.
 */
#include "base/utilities/VThreadWaitableTimerBased.h"

#include "ProbeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;
using Clock = std::chrono::steady_clock;

// Records the start of every tick; the action and the interval can be varied per tick.
class CTickThread : public CVThreadWaitableTimerBased
{
public:
    CTickThread(ULONGLONG interval, ULONGLONG initialDelay, ULONGLONG tickLimit, CVThreadManager* manager = nullptr)
        : CVThreadWaitableTimerBased("TickProbe", interval, initialDelay, tickLimit, manager, false, 3, 0)
    {
    }
    // An unmanaged probe lives on the stack of its test, which may leave the scope while the
    // thread still waits for its timer. A managed one is left alone here, since its manager stops
    // and deletes it.
    ~CTickThread() override
    {
        // The action uses this class's members: stopped here, before they go.
        if (GetManager() == nullptr && IsRunning())
            Stop(nullptr, 1);
    }

    // Runs on the timer thread. The time is taken before the lock, so a reader holding the mutex
    // does not shift the logged start. The action runs after the lock is released: it may sleep
    // without blocking the test, or call TickCount, which would deadlock on a mutex already held.
    bool ExecuteTimedAction() override
    {
        const auto now = Clock::now();
        std::size_t tick;
        {
            std::lock_guard lock(m_mutex);
            m_ticks.push_back(now);
            tick = m_ticks.size();
        }
        return action ? action(tick) : true;
    }
    ULONGLONG GetIntervalMs() override
    {
        return interval ? interval(TickCount()) : CVThreadWaitableTimerBased::GetIntervalMs();
    }

    // Returns a copy, because the thread may append to the log while the caller reads.
    std::vector<Clock::time_point> Ticks() const
    {
        std::lock_guard lock(m_mutex);
        return m_ticks;
    }
    std::size_t TickCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_ticks.size();
    }
    // If the thread is still running after 20 s, the test is marked as failed and STILL_ACTIVE
    // comes back. That is also the preset, so a failed query cannot pass for exit code 0.
    DWORD ExitCodeWhenEnded()
    {
        EXPECT_EQ(WaitForSingleObject(GetThreadHandle(), 20000), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        GetExitCodeThread(GetThreadHandle(), &code);
        return code;
    }

    // Given the number of the tick (from 1): what the action answers.
    std::function<bool(std::size_t)> action;
    // Given the ticks so far: the interval that arms the next one.
    std::function<ULONGLONG(std::size_t)> interval;

private:
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_ticks;
};

TEST(VThreadWaitableTimerBasedTest, TickLimitsAndDecliningActionsEndTheThreadWithExitZero)
{
    struct Case
    {
        const char* name;
        ULONGLONG tickLimit;
        std::size_t declineAt; // 0: never declines
        std::size_t ticks;
    };
    const std::vector<Case> cases = {
        {"one-shot", 1, 0, 1},
        {"three ticks", 3, 0, 3},
        {"declined at the second", 0, 2, 2},
        {"declined before the limit", 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTickThread thread(15, 0, c.tickLimit);
        thread.action = [&](std::size_t tick) { return tick != c.declineAt; };
        const auto start = Clock::now();
        ASSERT_TRUE(thread.Start(nullptr));
        EXPECT_EQ(thread.ExitCodeWhenEnded(), CVThreadWaitableTimerBased::eExitNormal);
        EXPECT_EQ(thread.TickCount(), c.ticks);
        // The first tick comes at once, so n ticks span n - 1 intervals: 3 ticks take at least 2 *
        // 15 = 30 ms and a single one 0.
        EXPECT_GE(Clock::now() - start, (c.ticks - 1) * 15ms);
        // The case with limit 5 that declines at once counts 1, while the case without a limit
        // made 2 ticks and still reads 0.
        EXPECT_EQ(thread.GetTickCountValue(), c.tickLimit != 0 ? c.ticks : 0u) << "counted only with a limit";
    }
}

TEST(VThreadWaitableTimerBasedTest, FirstTickComesAtOnceOrAfterTheInitialDelay)
{
    {
        // With an interval of 10 s, a tick seen within 5 s cannot be one that waited for an
        // interval first.
        CTickThread thread(10000, 0, 0);
        const auto start = Clock::now();
        ASSERT_TRUE(thread.Start(nullptr));
        ASSERT_TRUE(WaitUntil([&] { return thread.TickCount() == 1; }));
        EXPECT_LT(thread.Ticks()[0] - start, 5s) << "well within one interval";
    }
    {
        CTickThread thread(10000, 60, 1);
        const auto start = Clock::now();
        ASSERT_TRUE(thread.Start(nullptr));
        EXPECT_EQ(thread.ExitCodeWhenEnded(), 0u);
        EXPECT_GE(thread.Ticks()[0] - start, 60ms);
    }
}

TEST(VThreadWaitableTimerBasedTest, StopWhileWaitingEndsWithoutAnotherAction)
{
    CTickThread thread(60000, 0, 0);
    // The stop limit follows from the interval as its double: 60000 gives 120000, and further down
    // 1000 gives 2000 and 0 gives 0.
    EXPECT_EQ(thread.GetStopTimeoutMs(), 120000u);
    ASSERT_TRUE(thread.Start(nullptr));
    ASSERT_TRUE(WaitUntil([&] { return thread.TickCount() == 1; }));
    // Preset to a value the thread does not return, so the 0 below must have been written by Stop.
    DWORD exitCode = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(thread.Stop(&exitCode, 1));
    EXPECT_LT(Clock::now() - start, 60s) << "the stop event ends the wait, not the timer";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(thread.TickCount(), 1u);

    // A stopped thread starts again, its tick count reset.
    CTickThread limited(10, 0, 2);
    ASSERT_TRUE(limited.Start(nullptr));
    EXPECT_EQ(limited.ExitCodeWhenEnded(), 0u);
    ASSERT_TRUE(limited.Start(nullptr));
    EXPECT_EQ(limited.ExitCodeWhenEnded(), 0u);
    // The probe's log goes on over both runs, 2 + 2 = 4, while the thread's own count begins again
    // and ends at 2.
    EXPECT_EQ(limited.TickCount(), 4u);
    EXPECT_EQ(limited.GetTickCountValue(), 2u);
}

TEST(VThreadWaitableTimerBasedTest, ALongActionIsFollowedAtOnceWithoutABacklog)
{
    CTickThread thread(20, 0, 3);
    // The first action lasts 70 ms and so runs past the due times at 20, 40 and 60 ms. Tick 2
    // follows at about 70 ms and tick 3 a period later, near 90 ms. If missed ticks were made up
    // for, tick 3 would come right behind tick 2 and fall below the 15 ms checked at the end.
    thread.action = [](std::size_t tick) {
        if (tick == 1)
            std::this_thread::sleep_for(70ms);
        return true;
    };
    ASSERT_TRUE(thread.Start(nullptr));
    EXPECT_EQ(thread.ExitCodeWhenEnded(), 0u);
    const auto ticks = thread.Ticks();
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_GE(ticks[1] - ticks[0], 70ms);
    EXPECT_LT(ticks[1] - ticks[0], 70ms + 5 * 20ms) << "at once after the long action";
    EXPECT_GE(ticks[2] - ticks[1], 15ms) << "then the period again, not the missed ticks";
}

TEST(VThreadWaitableTimerBasedTest, TheIntervalMayChangeFromTickToTick)
{
    CTickThread thread(10, 0, 4);
    // After ticks 1 and 2 the next one is armed with 10 ms, after tick 3 with 150 ms, so the long
    // gap lies between the entries 2 and 3 of the log.
    thread.interval = [](std::size_t ticks) -> ULONGLONG { return ticks < 3 ? 10 : 150; };
    ASSERT_TRUE(thread.Start(nullptr));
    EXPECT_EQ(thread.ExitCodeWhenEnded(), 0u);
    const auto ticks = thread.Ticks();
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_GE(ticks[3] - ticks[2], 140ms);
}

TEST(VThreadWaitableTimerBasedTest, IntervalZeroStopsWithoutWaiting)
{
    CTickThread thread(0, 0, 0);
    EXPECT_EQ(thread.GetStopTimeoutMs(), 0u);
    ASSERT_TRUE(thread.Start(nullptr));
    ASSERT_TRUE(WaitUntil([&] { return thread.TickCount() > 3; }));
    // The stop limit is 0 here, so Stop need not have seen the end; the next line waits for it on
    // the thread handle.
    EXPECT_TRUE(thread.Stop(nullptr, 1));
    EXPECT_EQ(thread.ExitCodeWhenEnded(), 0u);
}

TEST(VThreadWaitableTimerBasedTest, ManagedTimerThreadsStopTogether)
{
    std::atomic<int> deleted{0};
    struct CCounted : CTickThread
    {
        CCounted(CVThreadManager* manager, std::atomic<int>& deleted)
            : CTickThread(30000, 0, 0, manager), m_deleted(deleted)
        {
        }
        ~CCounted() override { ++m_deleted; }
        std::atomic<int>& m_deleted;
    };
    CVThreadManager manager;
    auto* first = new CCounted(&manager, deleted);
    auto* second = new CCounted(&manager, deleted);
    ASSERT_TRUE(manager.StartAllThreads(false));
    // The raw pointers may be used up to the stop, as both threads then sit in their 30 s wait.
    // After StopAllThreads the objects may be deleted, and the test reads only the counter.
    ASSERT_TRUE(WaitUntil([&] { return first->TickCount() == 1 && second->TickCount() == 1; }));
    const auto start = Clock::now();
    EXPECT_TRUE(manager.StopAllThreads(1));
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_TRUE(WaitUntil([&] { return deleted == 2; }));
}

TEST(VThreadWaitableTimerBasedTest, ConstructorsTakeTheSameValues)
{
    struct CAny : CVThreadWaitableTimerBased
    {
        using CVThreadWaitableTimerBased::CVThreadWaitableTimerBased;
        bool ExecuteTimedAction() override { return false; }
        ULONGLONG Interval() const { return m_ullIntervalMs; }
        ULONGLONG Delay() const { return m_ullInitialDelayMs; }
        ULONGLONG Limit() const { return m_ullTickLimit; }
    };
    CVThreadManager manager;
    // Reports itself as self-deleting although it lies on the stack, so it must not be started
    // here.
    CAny unmanaged("Any", true, 200, 5, 1, 4, 0);
    EXPECT_EQ(unmanaged.GetManager(), nullptr);
    EXPECT_TRUE(unmanaged.IsSelfDeleting());
    EXPECT_EQ(unmanaged.GetPriority(), 1);
    // Not started either; the manager owns it and deletes it at the end of the test.
    auto* last = new CAny(1000, 7, 2, &manager, 3, 0, "Any", false);
    EXPECT_EQ(last->Interval(), 1000u);
    EXPECT_EQ(last->Delay(), 7u);
    EXPECT_EQ(last->Limit(), 2u);
    EXPECT_EQ(last->GetName(), "Any");
    EXPECT_EQ(last->GetManager(), &manager);
    EXPECT_NE(last->GetStopEvent(), nullptr);
    EXPECT_EQ(last->GetStopTimeoutMs(), 2000u);
}

} // namespace
