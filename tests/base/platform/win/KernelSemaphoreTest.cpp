/*
 * Checks that a semaphore's count stays between 0 and its maximum: a successful wait takes one
 * unit, and a release adds all of its units or fails and adds none. Drain measures the count by
 * using it up, so whatever follows it starts from 0. The same rule is then tried with competing
 * threads, waits for several objects and SignalObjectAndWait.
 */
#include "base/platform/win/Kernel.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;

// How many waits with time-out 0 succeed, taking the count down to 0.
int Drain(HANDLE semaphore)
{
    int taken = 0;
    while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0)
        ++taken;
    return taken;
}

TEST(KernelSemaphoreTest, CreationChecksItsCounts)
{
    struct Case
    {
        LONG initial;
        LONG maximum;
        bool valid;
    };
    // The maximum must be at least 1 and the initial count from 0 up to it: 0/1 and 3/3 pass,
    // while 2/1 and 0/0 are refused.
    const std::vector<Case> cases = {
        {0, 1, true}, {3, 3, true}, {2, 5, true}, {-1, 1, false}, {2, 1, false}, {0, 0, false}, {0, -4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << "/" << c.maximum);
        SetLastError(0);
        HANDLE semaphore = CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr);
        if (!c.valid) {
            EXPECT_EQ(semaphore, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            continue;
        }
        ASSERT_NE(semaphore, nullptr);
        EXPECT_EQ(Drain(semaphore), c.initial);
        CloseHandle(semaphore);
    }
}

TEST(KernelSemaphoreTest, ReleaseAddsUpToTheMaximum)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 3, nullptr);
    ASSERT_NE(semaphore, nullptr);
    LONG previous = -1;
    // 1 + 2 just reaches the maximum of 3. previous answers the count from before the release.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 1);

    // No count can be -1, so the value shows whether the failed call wrote anything.
    previous = -1;
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, -1) << "nothing written on failure";

    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(Drain(semaphore), 3) << "the failed releases changed nothing";
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
    EXPECT_EQ(previous, 0);
    CloseHandle(semaphore);
}

TEST(KernelSemaphoreTest, EachUnitReleasesExactlyOneWaiter)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 10, nullptr);
    ASSERT_NE(semaphore, nullptr);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // The time limit lets a waiter end by itself if its unit doesn't come, so the joins
            // below can't hang.
            if (WaitForSingleObject(semaphore, 10000) == WAIT_OBJECT_0)
                ++passed;
        });
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, nullptr));
    EXPECT_TRUE(WaitUntil([&] { return passed == 2; }));
    // WaitUntil returns once two have passed. The pause gives a third waiter, let through by
    // mistake, time to show.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(passed.load(), 2);
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(passed.load(), 3);
    EXPECT_EQ(Drain(semaphore), 0);
    CloseHandle(semaphore);
}

TEST(KernelSemaphoreTest, WaitAllTakesOneUnitOnlyWithTheOtherObjects)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE both[] = {semaphore, event};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0) << "the unit was still there";
    // The wait above took the only unit, so it is put back before the event completes the pair.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    SetEvent(event);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(event);
    CloseHandle(semaphore);
}

TEST(KernelSemaphoreTest, SignalObjectAndWaitReleasesOneUnit)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The event is manual-reset and stays set, so the wait half would pass both times. The second
    // call fails in the release, because the first one already filled the maximum of 1.
    EXPECT_EQ(SignalObjectAndWait(semaphore, event, 0, FALSE), WAIT_OBJECT_0);
    EXPECT_EQ(SignalObjectAndWait(semaphore, event, 0, FALSE), WAIT_FAILED) << "already at its maximum";
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(Drain(semaphore), 1);
    CloseHandle(event);
    CloseHandle(semaphore);
}

} // namespace
