/*
 * Checks events, critical sections and the scoped lock through what their timed Lock calls return.
 * Ownership of a critical section belongs to a thread, so questions about others are asked from a
 * second thread, and its future is waited on before the test goes on. Blocking waits are tested by
 * starting a waiter, letting it reach its Lock and then setting or releasing the object. The
 * scoped lock is tested on both kinds of object and on none.
 */
#include "base/platform/win/SyncObjects.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;

// Whether another thread can take the object at once (and then gives it back).
bool TakenElsewhere(CSyncObject& object)
{
    // A second thread is needed because a critical section lets its owner in again, so asking from
    // the owning thread would prove nothing. Waiting for the result also means the object has been
    // given back before the function returns.
    return std::async(std::launch::async,
                      [&] {
                          const BOOL taken = object.Lock(0);
                          if (taken)
                              object.Unlock();
                          return taken != FALSE;
                      })
        .get();
}

TEST(SyncObjectsTest, EventsResetByKind)
{
    struct Case
    {
        BOOL initial;
        BOOL manual;
        // Lock(0) results: at first, then after SetEvent twice in a row, then after ResetEvent.
        std::vector<BOOL> atFirst;
        std::vector<BOOL> afterSet;
        std::vector<BOOL> afterReset;
    };
    // An auto-reset event gives its signal to one Lock: set twice, it answers TRUE and then FALSE.
    // A manual-reset event keeps answering TRUE until ResetEvent.
    const std::vector<Case> cases = {
        {FALSE, FALSE, {FALSE}, {TRUE, FALSE}, {FALSE}},
        {TRUE, FALSE, {TRUE, FALSE}, {TRUE, FALSE}, {FALSE}},
        {FALSE, TRUE, {FALSE}, {TRUE, TRUE}, {FALSE}},
        {TRUE, TRUE, {TRUE, TRUE}, {TRUE, TRUE}, {FALSE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << ", manual " << c.manual);
        CEvent event(c.initial, c.manual);
        ASSERT_NE(event.GetHandle(), nullptr);
        // Asks without waiting. Each successful Lock can use up the signal, so the number of calls
        // is part of the expected result.
        const auto locks = [&](std::size_t count) {
            std::vector<BOOL> results;
            for (std::size_t i = 0; i < count; ++i)
                results.push_back(event.Lock(0));
            return results;
        };
        EXPECT_EQ(locks(c.atFirst.size()), c.atFirst);
        EXPECT_TRUE(event.SetEvent());
        EXPECT_TRUE(event.SetEvent());
        EXPECT_EQ(locks(c.afterSet.size()), c.afterSet) << "two sets make one signal";
        // Sets the event first so that the reset has a pending signal to drop.
        EXPECT_TRUE(event.SetEvent());
        EXPECT_TRUE(event.ResetEvent());
        EXPECT_EQ(locks(c.afterReset.size()), c.afterReset);
        // An event has no owner, so Unlock reports success with nothing held.
        EXPECT_TRUE(event.Unlock());
    }
}

TEST(SyncObjectsTest, EventLockTimesOutOrEndsWhenSet)
{
    // Without arguments the event starts unsignalled, which the timeout shows, and resets itself,
    // which the last check of each round shows.
    CEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Lock(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    // Covers the endless wait and a timed one. The 20 seconds are far longer than the test needs,
    // so the timed wait should end through the signal.
    for (const DWORD timeout : {INFINITE, DWORD{20000}}) {
        SCOPED_TRACE(timeout);
        std::atomic<bool> waiting{false};
        auto locked = std::async(std::launch::async, [&] {
            waiting = true;
            return event.Lock(timeout);
        });
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        // The flag is raised just before Lock, so this pause gives the thread time to be inside
        // it. Should it be late, the signal waits for it and the test still passes.
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(event.SetEvent());
        EXPECT_TRUE(locked.get());
        EXPECT_FALSE(event.Lock(0)) << "the waiter consumed the signal";
    }
}

// Follows the owner's count: two Locks make 2, the first Unlock leaves 1 and the section stays
// closed to others, the foreign Unlock changes nothing, and the last one frees it.
TEST(SyncObjectsTest, CriticalSectionIsReentrantForItsOwner)
{
    CCriticalSection section;
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Lock(0));
    EXPECT_FALSE(TakenElsewhere(section));
    EXPECT_TRUE(section.Unlock());
    EXPECT_FALSE(TakenElsewhere(section)) << "held until every Lock is matched";
    EXPECT_FALSE(std::async(std::launch::async, [&] { return section.Unlock(); }).get())
        << "a thread that does not own it cannot unlock it";
    EXPECT_FALSE(TakenElsewhere(section));
    EXPECT_TRUE(section.Unlock());
    EXPECT_TRUE(TakenElsewhere(section));
    EXPECT_FALSE(section.Unlock()) << "not held";
}

TEST(SyncObjectsTest, CriticalSectionLockTimesOutOrEndsWhenReleased)
{
    CCriticalSection section;
    ASSERT_TRUE(section.Lock());
    // Waits in another thread, because the owner's own Lock would succeed at once instead of
    // timing out.
    auto timedOut = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        const BOOL taken = section.Lock(50);
        return !taken && std::chrono::steady_clock::now() - start >= 50ms;
    });
    EXPECT_TRUE(timedOut.get());

    for (const DWORD timeout : {INFINITE, DWORD{20000}}) {
        SCOPED_TRACE(timeout);
        std::atomic<bool> waiting{false};
        auto taken = std::async(std::launch::async, [&] {
            waiting = true;
            const BOOL result = section.Lock(timeout);
            // Only the thread that took the section can release it, so it must do so before it
            // ends.
            if (result)
                section.Unlock();
            return result;
        });
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(section.Unlock());
        EXPECT_TRUE(taken.get());
        // Takes the section back so that the next round starts with it held. It is free already,
        // since the waiter unlocked before its result arrived. After the last round, the Unlock
        // below the loop matches this Lock.
        ASSERT_TRUE(section.Lock(0));
    }
    EXPECT_TRUE(section.Unlock());
}

TEST(SyncObjectsTest, SingleLockHoldsForItsScopeOnce)
{
    CCriticalSection section;
    {
        // The second argument asks for the lock right in the constructor; without it, as further
        // down, the object is only attached.
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        // Succeeds without locking the section a second time, or the single Unlock below would not
        // free it.
        EXPECT_TRUE(lock.Lock(0)) << "already held";
        EXPECT_FALSE(TakenElsewhere(section));
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(TakenElsewhere(section)) << "one Unlock gives back the one Lock";
        // Unlocking a lock that holds nothing succeeds, unlike Unlock on a free critical section,
        // which returns FALSE.
        EXPECT_TRUE(lock.Unlock());
        EXPECT_TRUE(lock.Lock());
        EXPECT_FALSE(TakenElsewhere(section));
    }
    EXPECT_TRUE(TakenElsewhere(section)) << "released at the end of the scope";

    {
        CSingleLock lock(&section);
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(TakenElsewhere(section));
    }

    // A lock that did not get the object gives nothing back.
    ASSERT_TRUE(section.Lock());
    // Must run in another thread: this one owns the section and would be let in again.
    std::async(std::launch::async, [&] {
        CSingleLock lock(&section);
        EXPECT_FALSE(lock.Lock(20));
        EXPECT_FALSE(lock.IsLocked());
    }).get();
    EXPECT_FALSE(TakenElsewhere(section));
    EXPECT_TRUE(section.Unlock());

    // Starts signalled and resets itself, so the scoped lock below takes the only signal. Leaving
    // the scope must not set the event again.
    CEvent event(TRUE);
    {
        CSingleLock lock(&event, TRUE);
        EXPECT_TRUE(lock.IsLocked());
    }
    EXPECT_FALSE(event.Lock(0)) << "taking an auto-reset event consumes its signal";

    // With no object to lock, Lock fails and Unlock has nothing to do and succeeds.
    CSingleLock none(nullptr);
    EXPECT_FALSE(none.Lock(0));
    EXPECT_TRUE(none.Unlock());
}

} // namespace
