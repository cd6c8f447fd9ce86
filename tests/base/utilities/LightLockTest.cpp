#include "base/utilities/LightLock.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using kez::test::WaitUntil;

TEST(LightLockTest, FreeLockCountsOneWhileHeld)
{
    CVLightLock lock;
    EXPECT_EQ(lock.GetCount(), 0);
    lock.Enter();
    EXPECT_EQ(lock.GetCount(), 1);
    lock.Leave();
    EXPECT_EQ(lock.GetCount(), 0);

    // An uncontended round leaves no release behind: a later waiter still waits.
    lock.Enter();
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        lock.Enter();
        entered = true;
        lock.Leave();
    });
    EXPECT_TRUE(WaitUntil([&] { return lock.GetCount() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    lock.Leave();
    waiter.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(lock.GetCount(), 0);
}

TEST(LightLockTest, LeaveHandsTheLockToTheWaiter)
{
    CVLightLock lock;
    lock.Enter();
    std::atomic<int> countSeenByWaiter{-1};
    std::thread waiter([&] {
        lock.Enter();
        countSeenByWaiter = lock.GetCount();
        lock.Leave();
    });
    EXPECT_TRUE(WaitUntil([&] { return lock.GetCount() == 2; }));
    lock.Leave();
    waiter.join();
    EXPECT_EQ(countSeenByWaiter, 1);
    EXPECT_EQ(lock.GetCount(), 0);
}

TEST(LightLockTest, ExcludesAndLosesNoWakeUpUnderContention)
{
    CVLightLock lock;
    constexpr int kThreads = 3;
    constexpr int kRounds = 20000;
    long long counter = 0; // guarded by lock only
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                CVLightLockGuard guard(lock);
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(counter, static_cast<long long>(kThreads) * kRounds);
    EXPECT_EQ(lock.GetCount(), 0);
}

TEST(LightLockTest, GuardLeftEarlyDoesNotLeaveAgain)
{
    CVLightLock lock;
    {
        CVLightLockGuard guard(lock);
        EXPECT_EQ(lock.GetCount(), 1);
        guard.Leave();
        EXPECT_EQ(lock.GetCount(), 0);
        guard.Leave();
        EXPECT_EQ(lock.GetCount(), 0);
    }
    EXPECT_EQ(lock.GetCount(), 0);
    {
        CVLightLockGuard guard(lock);
    }
    EXPECT_EQ(lock.GetCount(), 0);
}
