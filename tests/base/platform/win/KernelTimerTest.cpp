/*
 * Checks when waitable timers become signalled and what clears or stops them. Small helpers build
 * due times in 100 ns units, negative for a delay and positive for a point in UTC, and a wrapper
 * owns the handle that the tests arm and then wait on. A wait of 0 ms only polls the state.
 * Elapsed time comes from the steady clock; where a lower bound is checked, the start is taken
 * before arming, so a slow machine can only lengthen the result.
 */
#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A negative due time counts from the moment of setting. One millisecond is 10,000 units, so 40 ms
// becomes -400,000.
LARGE_INTEGER Relative(std::chrono::milliseconds delay)
{
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(delay.count()) * 10'000;
    return due;
}

// The shortest delay, 100 ns. Zero would not be a delay but an absolute time.
LARGE_INTEGER AtOnce()
{
    LARGE_INTEGER due;
    due.QuadPart = -1;
    return due;
}

// A UTC time in the platform's 100 ns units since 1601.
LARGE_INTEGER Absolute(std::chrono::system_clock::time_point when)
{
    using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;
    LARGE_INTEGER due;
    // system_clock counts from 1970, so the ticks between 1601 and 1970 are added; the sum is
    // positive and therefore read as absolute.
    due.QuadPart = std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count() + 116'444'736'000'000'000LL;
    return due;
}

// Sole owner of one timer handle; copying is deleted because two owners would close it twice.
class Timer
{
public:
    explicit Timer(bool manualReset) : m_handle(CreateWaitableTimerW(nullptr, manualReset, nullptr)) {}
    ~Timer() { CloseHandle(m_handle); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Set(const LARGE_INTEGER& due, LONG period = 0)
    {
        return SetWaitableTimer(m_handle, &due, period, nullptr, nullptr, FALSE) != FALSE;
    }

private:
    HANDLE m_handle;
};

TEST(KernelTimerTest, FiresOnceAfterItsDueTimeAndAgainAfterReArming)
{
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual reset" : "synchronisation");
        Timer timer(manual);
        ASSERT_NE(timer.Get(), nullptr);
        EXPECT_EQ(WaitForSingleObject(timer.Get(), 0), WAIT_TIMEOUT) << "created non-signalled";
        for (int round = 0; round < 2; ++round) {
            const auto start = Clock::now();
            ASSERT_TRUE(timer.Set(Relative(40ms)));
            // In the second round a manual-reset timer is still signalled from the first, so this
            // poll shows that setting it clears the signal.
            EXPECT_EQ(WaitForSingleObject(timer.Get(), 0), WAIT_TIMEOUT);
            ASSERT_EQ(WaitForSingleObject(timer.Get(), 5000), WAIT_OBJECT_0);
            EXPECT_GE(Clock::now() - start, 40ms);
            EXPECT_EQ(WaitForSingleObject(timer.Get(), 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        }
        // Period 0: no second signal without a new setting.
        if (!manual) {
            EXPECT_EQ(WaitForSingleObject(timer.Get(), 200), WAIT_TIMEOUT);
        }
    }
}

TEST(KernelTimerTest, DueTimesAtOnceRelativeAndAbsolute)
{
    struct Case
    {
        const char* name;
        LARGE_INTEGER due;
        std::chrono::milliseconds atLeast;
    };
    const auto now = std::chrono::system_clock::now();
    // The time ahead is fixed before the table is built, and the rows before it use up part of its
    // 60 ms, so only 30 ms are demanded.
    const std::vector<Case> cases = {
        {"-1 expires at once", AtOnce(), 0ms},
        {"an absolute time in the past", Absolute(now - 1h), 0ms},
        {"absolute zero", LARGE_INTEGER{.QuadPart = 0}, 0ms},
        {"an absolute time ahead", Absolute(now + 60ms), 30ms},
        {"relative", Relative(30ms), 30ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timer timer(true);
        const auto start = Clock::now();
        ASSERT_TRUE(timer.Set(c.due));
        EXPECT_EQ(WaitForSingleObject(timer.Get(), 5000), WAIT_OBJECT_0);
        EXPECT_GE(Clock::now() - start, c.atLeast);
    }
}

TEST(KernelTimerTest, CancelAndReArmingDropTheEarlierSetting)
{
    Timer cancelled(true);
    ASSERT_TRUE(cancelled.Set(Relative(30ms)));
    EXPECT_TRUE(CancelWaitableTimer(cancelled.Get()));
    EXPECT_EQ(WaitForSingleObject(cancelled.Get(), 300), WAIT_TIMEOUT);

    Timer replaced(true);
    ASSERT_TRUE(replaced.Set(Relative(30ms)));
    ASSERT_TRUE(replaced.Set(Relative(60s)));
    // The 60 s setting cannot expire within 300 ms, so a signal here could only stem from the
    // dropped 30 ms one.
    EXPECT_EQ(WaitForSingleObject(replaced.Get(), 300), WAIT_TIMEOUT);

    // Setting clears the signal; cancelling leaves it.
    Timer signalled(true);
    ASSERT_TRUE(signalled.Set(AtOnce()));
    ASSERT_EQ(WaitForSingleObject(signalled.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(CancelWaitableTimer(signalled.Get()));
    EXPECT_EQ(WaitForSingleObject(signalled.Get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(signalled.Set(Relative(60s)));
    EXPECT_EQ(WaitForSingleObject(signalled.Get(), 0), WAIT_TIMEOUT);
}

TEST(KernelTimerTest, PeriodicTimerSignalsEveryPeriod)
{
    Timer timer(false);
    const auto start = Clock::now();
    ASSERT_TRUE(timer.Set(Relative(10ms), 20));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(WaitForSingleObject(timer.Get(), 5000), WAIT_OBJECT_0) << "tick " << i;
    // The first tick is due after 10 ms and the next three 20 ms apart, so the fourth comes no
    // earlier than 70 ms.
    EXPECT_GE(Clock::now() - start, 10ms + 3 * 20ms);
    EXPECT_TRUE(CancelWaitableTimer(timer.Get()));
}

TEST(KernelTimerTest, ATimerAndAStopEventInOneWait)
{
    Timer timer(true);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE both[] = {stop, timer.Get()};

    ASSERT_TRUE(timer.Set(Relative(20ms)));
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);

    // Setting the timer also clears its signal; otherwise the next wait would return at once with
    // the timer's index.
    ASSERT_TRUE(timer.Set(Relative(60s)));
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        SetEvent(stop);
    });
    const auto start = Clock::now();
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 30000), WAIT_OBJECT_0);
    // Far below both the 30 s timeout and the 60 s timer, so the stop event ended the wait.
    EXPECT_LT(Clock::now() - start, 10s);
    stopper.join();

    // Wait-all needs both: the stop is set, the timer comes later.
    ResetEvent(stop);
    SetEvent(stop);
    // The due time counts from the setting, so the clock starts before it.
    const auto allStart = Clock::now();
    ASSERT_TRUE(timer.Set(Relative(30ms)));
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_GE(Clock::now() - allStart, 30ms);
    CloseHandle(stop);
}

TEST(KernelTimerTest, RefusedSettings)
{
    Timer timer(true);
    const LARGE_INTEGER due = Relative(10ms);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto routine = [](LPVOID, DWORD, DWORD) {};
    struct Case
    {
        const char* name;
        HANDLE handle;
        const LARGE_INTEGER* due;
        LONG period;
        PTIMERAPCROUTINE routine;
        DWORD error;
    };
    // Each row departs from a valid setting in one argument, so the error can be tied to it.
    const std::vector<Case> cases = {
        {"no due time", timer.Get(), nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"negative period", timer.Get(), &due, -1, nullptr, ERROR_INVALID_PARAMETER},
        {"completion routine", timer.Get(), &due, 0, routine, ERROR_NOT_SUPPORTED},
        {"an event", event, &due, 0, nullptr, ERROR_INVALID_HANDLE},
        {"a bogus handle", reinterpret_cast<HANDLE>(0x7ffc), &due, 0, nullptr, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(SetWaitableTimer(c.handle, c.due, c.period, c.routine, nullptr, FALSE));
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_FALSE(CancelWaitableTimer(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST(KernelTimerTest, ClosingAnArmedTimerLeavesTheOthersRunning)
{
    {
        Timer gone(true);
        ASSERT_TRUE(gone.Set(Relative(10ms)));
    }
    // Stays armed past the moment the closed timer was due, so a leftover entry for that one would
    // get its chance to disturb this wait.
    Timer kept(true);
    ASSERT_TRUE(kept.Set(Relative(30ms)));
    EXPECT_EQ(WaitForSingleObject(kept.Get(), 5000), WAIT_OBJECT_0);
}

TEST(KernelTimerTest, NamedTimersShareOneObject)
{
    HANDLE first = CreateWaitableTimerW(nullptr, TRUE, L"KernelTimerTest.Named");
    HANDLE second = CreateWaitableTimerW(nullptr, FALSE, L"KernelTimerTest.Named");
    // The second creation opens the existing object and still returns a handle, so the last error
    // is the sign of it and is read before another call can change it.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    const LARGE_INTEGER due = AtOnce();
    ASSERT_TRUE(SetWaitableTimer(first, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(second, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "manual reset, as first created";
    CloseHandle(second);
    CloseHandle(first);
}

} // namespace
