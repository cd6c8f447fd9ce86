/*
 * Exercises events, single and multiple waits, handle checks, the per-thread wait hook, thread
 * services and the time calls. A wait with time-out 0 serves as a poll throughout, and it uses up
 * the signal of an auto-reset event, so the order of the checks matters. Where too many threads
 * might get through, a short pause before the count is read gives them time to show. Events closes
 * its handles at the end of a test's scope, so threads that wait on them are joined before that.
 * Durations are measured with the real steady clock, tick counts with a FakeClock.
 */
#include "base/platform/win/Kernel.h"

#include "support/FakeClock.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;

// Owns a set of events for one test.
class Events
{
public:
    HANDLE Add(bool manualReset, bool initialState)
    {
        HANDLE h = CreateEventW(nullptr, manualReset, initialState, nullptr);
        EXPECT_NE(h, nullptr);
        m_handles.push_back(h);
        return h;
    }
    ~Events()
    {
        for (HANDLE h : m_handles)
            CloseHandle(h);
    }

private:
    std::vector<HANDLE> m_handles;
};

// A poll, not a mere look: if the answer is true for an auto-reset event, the signal is gone and
// the next call answers false. A failed wait reads as false too.
bool IsSignalled(HANDLE h)
{
    return WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
}

TEST(EventTest, StateAfterCreateSetResetAndWait)
{
    enum class Op
    {
        Set,
        Reset,
        Poll
    };
    struct Case
    {
        const char* name;
        bool manual;
        bool initial;
        std::vector<std::pair<Op, DWORD>> steps; // for Poll: the expected wait result
    };
    // An event holds a state and no count. That is why two sets in a row release only one poll,
    // and why one reset undoes a pending set.
    const std::vector<Case> cases = {
        {"manual starts signalled, polls keep it", true, true, {{Op::Poll, WAIT_OBJECT_0}, {Op::Poll, WAIT_OBJECT_0}}},
        {"auto starts signalled, one poll consumes",
         false,
         true,
         {{Op::Poll, WAIT_OBJECT_0}, {Op::Poll, WAIT_TIMEOUT}}},
        {"starts clear", true, false, {{Op::Poll, WAIT_TIMEOUT}}},
        {"manual set then reset", true, false, {{Op::Set, 0}, {Op::Reset, 0}, {Op::Poll, WAIT_TIMEOUT}}},
        {"auto set twice releases once",
         false,
         false,
         {{Op::Set, 0}, {Op::Set, 0}, {Op::Poll, WAIT_OBJECT_0}, {Op::Poll, WAIT_TIMEOUT}}},
        {"auto reset clears a pending set", false, false, {{Op::Set, 0}, {Op::Reset, 0}, {Op::Poll, WAIT_TIMEOUT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events events;
        HANDLE h = events.Add(c.manual, c.initial);
        for (const auto& [op, expected] : c.steps) {
            switch (op) {
            case Op::Set:
                EXPECT_TRUE(SetEvent(h));
                break;
            case Op::Reset:
                EXPECT_TRUE(ResetEvent(h));
                break;
            case Op::Poll:
                EXPECT_EQ(WaitForSingleObject(h, 0), expected);
                break;
            }
        }
    }
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSet)
{
    Events events;
    HANDLE h = events.Add(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0)
                ++released;
        });
    // Each round sets the event once, so the count must reach the round's number and still be
    // there after the pause. The waiters need no start signal: a set that comes before any of them
    // waits is kept for the first to arrive.
    for (int expected = 1; expected <= 3; ++expected) {
        SetEvent(h);
        ASSERT_TRUE(WaitUntil([&] { return released == expected; }));
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(released, expected);
    }
    for (auto& t : waiters)
        t.join();
    // Three sets for three waiters leave no signal over.
    EXPECT_FALSE(IsSignalled(h));
}

TEST(EventTest, ManualResetReleasesEveryWaiter)
{
    Events events;
    HANDLE h = events.Add(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0)
                ++released;
        });
    // A thread that begins to wait only after this passes as well, because a manual-reset event
    // stays set. So the test needn't know whether all four are waiting yet.
    SetEvent(h);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 4);
    EXPECT_TRUE(IsSignalled(h));
}

TEST(EventTest, AutoResetHandsItsSignalToExactlyOneWaiter)
{
    // Used as a lock: two threads inside at once means a signal was taken twice.
    Events events;
    // Set from the start, so that the first thread can enter. Taking the signal is the lock and
    // SetEvent the unlock.
    HANDLE token = events.Add(false, true);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> entries{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            HANDLE pair[] = {never, token};
            for (int i = 0; i < 2000; ++i) {
                // Even threads use the single wait and odd ones the multiple wait, so both kinds
                // compete for the same signal. In pair the token is at index 1; the - 1 brings
                // WAIT_OBJECT_0 + 1 back to the value that the single wait answers.
                const DWORD r = t % 2 == 0 ? WaitForSingleObject(token, INFINITE)
                                           : WaitForMultipleObjects(2, pair, FALSE, INFINITE) - 1;
                ASSERT_EQ(r, WAIT_OBJECT_0);
                if (++inside > 1)
                    ++overlaps;
                ++entries;
                // Must come before SetEvent: otherwise the next thread could enter while this one
                // is still counted, and a false overlap would be noted.
                --inside;
                SetEvent(token);
            }
            CloseHandle(never);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(overlaps, 0);
    // 4 threads with 2000 rounds each. A lost signal would show as a hang instead, since these
    // waits have no time limit.
    EXPECT_EQ(entries, 8000);
}

TEST(EventTest, SetBeforeTheWaitIsNotLost)
{
    Events events;
    HANDLE h = events.Add(false, false);
    SetEvent(h);
    std::thread t([&] { EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0); });
    t.join();
}

TEST(WaitTest, TimeOutWaitsAtLeastItsTime)
{
    Events events;
    HANDLE h = events.Add(true, false);
    // The standard library's clock measures the wait, so the check doesn't lean on the time calls
    // of the layer under test.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    HANDLE both[] = {h, events.Add(false, false)};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 30), WAIT_TIMEOUT);
}

TEST(WaitTest, WaitAnyAnswersTheLowestSignalledIndexAndConsumesOnlyIt)
{
    Events events;
    // Index 0 is clear while 1 and 2 are set, so the answer is 1. Event 2 must keep its signal
    // although it could have ended the wait as well.
    HANDLE handles[] = {events.Add(false, false), events.Add(false, true), events.Add(false, true)};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(IsSignalled(handles[1]));
    EXPECT_TRUE(IsSignalled(handles[2]));
}

TEST(WaitTest, WaitAnyWakesWhenALaterObjectIsSet)
{
    Events events;
    HANDLE handles[] = {events.Add(true, false), events.Add(false, false)};
    std::thread setter([&] {
        // The delay lets the wait begin first in the usual case, so that waking up is tested and
        // not just the check on entry. The expected result is the same either way.
        std::this_thread::sleep_for(20ms);
        SetEvent(handles[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0 + 1);
    setter.join();
}

TEST(WaitTest, WaitAllConsumesNothingUntilAllAreSignalled)
{
    Events events;
    // Only the middle event is missing at first. Event 0 is auto-reset, so it would show if the
    // timed-out wait had taken its signal.
    HANDLE handles[] = {events.Add(false, true), events.Add(false, false), events.Add(true, true)};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(IsSignalled(handles[0])); // consumed by this poll: put it back
    SetEvent(handles[0]);

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        SetEvent(handles[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 5000), WAIT_OBJECT_0);
    setter.join();
    // The successful wait used up both auto-reset events together; the manual-reset one stays set.
    EXPECT_FALSE(IsSignalled(handles[0]));
    EXPECT_FALSE(IsSignalled(handles[1]));
    EXPECT_TRUE(IsSignalled(handles[2]));
}

TEST(WaitTest, WaitAllCompetesFairlyWithWaitAnyForAnAutoEvent)
{
    // A wait for all must not take one event while another is missing, or a waiter for
    // that one event alone would starve.
    Events events;
    HANDLE shared = events.Add(false, false);
    HANDLE missing = events.Add(true, false);
    HANDLE pair[] = {shared, missing};
    std::atomic<DWORD> allResult{0};
    // missing stays clear to the end, so this wait must run out its 300 ms and then ends the
    // thread by itself.
    std::thread all([&] { allResult = WaitForMultipleObjects(2, pair, TRUE, 300); });
    std::this_thread::sleep_for(20ms);
    SetEvent(shared);
    // The wait for both is normally pending by now and sees the same signal. It must leave it for
    // this wait, which needs nothing else.
    EXPECT_EQ(WaitForSingleObject(shared, 5000), WAIT_OBJECT_0);
    all.join();
    EXPECT_EQ(allResult, WAIT_TIMEOUT);
}

TEST(WaitTest, HandleCountLimits)
{
    Events events;
    std::vector<HANDLE> handles;
    // One handle more than the limit of 64, so that the cases with 65 pass real handles and are
    // refused for their count alone. All are manual-reset and set: an accepted wait answers index
    // 0 at once and leaves the events as they were for the next case.
    for (int i = 0; i < 65; ++i)
        handles.push_back(events.Add(true, true));
    struct Case
    {
        DWORD count;
        BOOL all;
        DWORD result;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {0, FALSE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
        {1, TRUE, WAIT_OBJECT_0, 0},
        {64, FALSE, WAIT_OBJECT_0, 0},
        {64, TRUE, WAIT_OBJECT_0, 0},
        {65, FALSE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
        {65, TRUE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " all " << c.all);
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, handles.data(), c.all, 0), c.result);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(2, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WaitTest, TheSameObjectTwice)
{
    Events events;
    HANDLE h = events.Add(true, true);
    HANDLE twice[] = {h, h};
    SetLastError(0);
    // A handle given twice is refused when waiting for all, but a wait for any accepts it and
    // answers the first place.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
}

TEST(HandleTest, ClosedStaleAndBogusHandlesFailCleanly)
{
    HANDLE h = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(h));

    // A hundred new events, all kept open, give a reused value a good chance to show. If h came
    // back, code still holding the old handle would reach a different object.
    std::set<HANDLE> later;
    for (int i = 0; i < 100; ++i)
        later.insert(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    EXPECT_EQ(later.count(h), 0u) << "a handle value was handed out again";

    HANDLE fake = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7FFFFFF0));
    // Four kinds of bad handle: one already closed, null, INVALID_HANDLE_VALUE and a made-up
    // value. The last error is cleared before each call, so a code left by the previous call can't
    // satisfy the check.
    for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, fake}) {
        SCOPED_TRACE(testing::Message() << "handle " << bad);
        SetLastError(0);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(ResetEvent(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }

    // The first handle is valid and set, and would end a wait for any by itself. One bad handle
    // must still fail the whole call.
    HANDLE mixed[] = {*later.begin(), h};
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    for (HANDLE e : later)
        CloseHandle(e);
    // This is a pseudo handle that stands for the calling thread; closing it must be accepted.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

TEST(HandleTest, NamedEventsShareOneObjectWhileAHandleIsOpen)
{
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"kez-test-named");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The flags of a second create are ignored: it is the same manual-reset event.
    HANDLE second = CreateEventW(nullptr, FALSE, TRUE, L"kez-test-named");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);
    // A signalled event here would mean that the second creation's initial state had been applied.
    EXPECT_FALSE(IsSignalled(second));

    std::thread waiter([&] { EXPECT_EQ(WaitForSingleObject(first, 5000), WAIT_OBJECT_0); });
    std::this_thread::sleep_for(20ms);
    // The wait keeps the object alive after its handle is closed.
    CloseHandle(first);
    // Set through the second handle, it must end a wait that was begun through the first.
    SetEvent(second);
    waiter.join();
    // Still set after the waiter passed, so the first creation's manual reset holds and not the
    // second one's auto reset.
    EXPECT_TRUE(IsSignalled(second));
    CloseHandle(second);

    // The last handle was closed while the event was set. A clear event and no
    // ERROR_ALREADY_EXISTS show that the name now belongs to a new object.
    HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, L"kez-test-named");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(IsSignalled(fresh));
    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, L"Kez-Test-Named");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "names are case-sensitive";
    CloseHandle(fresh);
    CloseHandle(other);
}

TEST(SignalAndWaitTest, SignalsOneObjectAndWaitsForAnother)
{
    Events events;
    HANDLE ack = events.Add(false, false);
    HANDLE gate = events.Add(true, false);
    std::atomic<DWORD> result{0};
    std::thread t([&] { result = SignalObjectAndWait(ack, gate, 5000, FALSE); });
    // The ack arrives while gate is still clear, which shows that the signal is given before the
    // wait ends.
    ASSERT_EQ(WaitForSingleObject(ack, 5000), WAIT_OBJECT_0);
    SetEvent(gate);
    t.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);

    ResetEvent(gate);
    // The time-out concerns the wait half alone: ack has been set all the same, as the next check
    // shows.
    EXPECT_EQ(SignalObjectAndWait(ack, gate, 0, FALSE), WAIT_TIMEOUT);
    EXPECT_TRUE(IsSignalled(ack));

    SetLastError(0);
    EXPECT_EQ(SignalObjectAndWait(nullptr, gate, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WaitHookTest, RunsOnTheWaitingThreadWhenNotified)
{
    Events events;
    HANDLE done = events.Add(false, false);
    std::atomic<DWORD> waiterId{0};
    std::atomic<DWORD> hookThread{0};
    std::atomic<int> hookRuns{0};
    std::atomic<bool> hookInstalled{false};
    std::thread waiter([&] {
        waiterId = GetCurrentThreadId();
        // The hook sets done only on its second run, so one and the same wait has to go on after
        // the first run instead of returning.
        kez::win::SetCurrentThreadWaitHook([&] {
            hookThread = GetCurrentThreadId();
            if (++hookRuns == 2)
                SetEvent(done);
        });
        hookInstalled = true;
        EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
        // The hook refers to this test's local variables, so it is removed before the thread ends.
        kez::win::SetCurrentThreadWaitHook({});
    });
    // waiterId is stored before hookInstalled, so the id is valid once the flag is seen.
    ASSERT_TRUE(WaitUntil([&] { return hookInstalled.load(); }));
    kez::win::NotifyWaitHook(waiterId);
    // The first run must be over before the second notification, so the count of 2 doesn't depend
    // on whether pending notifications are merged.
    ASSERT_TRUE(WaitUntil([&] { return hookRuns == 1; }));
    kez::win::NotifyWaitHook(waiterId);
    waiter.join();
    EXPECT_EQ(hookRuns, 2);
    EXPECT_EQ(hookThread, waiterId);
}

TEST(WaitHookTest, NotifiedBeforeTheWaitRunsFirstAndPollsNeverRunIt)
{
    Events events;
    HANDLE never = events.Add(true, false);
    // A plain int will do, because the hook runs on this same thread, inside its own waits.
    int runs = 0;
    kez::win::SetCurrentThreadWaitHook([&] { ++runs; });
    kez::win::NotifyWaitHook(GetCurrentThreadId());
    // The poll leaves the notification pending. The first wait with a real time-out then runs the
    // hook once, and the one after it finds nothing to do.
    EXPECT_EQ(WaitForSingleObject(never, 0), WAIT_TIMEOUT);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(WaitForSingleObject(never, 20), WAIT_TIMEOUT);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(WaitForSingleObject(never, 20), WAIT_TIMEOUT);
    EXPECT_EQ(runs, 1);
    kez::win::SetCurrentThreadWaitHook({});
    // With no hook installed the notification must have no effect, so runs stays at 1.
    kez::win::NotifyWaitHook(GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(never, 20), WAIT_TIMEOUT);
    EXPECT_EQ(runs, 1);
}

TEST(ThreadServicesTest, LastErrorIsPerThread)
{
    SetLastError(1234);
    std::thread t([] {
        // A new thread starts without an error and doesn't inherit its creator's 1234.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        SetLastError(42);
        EXPECT_EQ(GetLastError(), 42u);
    });
    t.join();
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(ThreadServicesTest, ThreadIdsAreTheKernelsAndDistinct)
{
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(::gettid()));
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
    constexpr int kThreads = 8;
    // The ids start at 0, which no thread has, so 0 marks a slot that hasn't been filled yet.
    std::vector<std::atomic<DWORD>> ids(kThreads);
    // The kernel may give an ended thread's id to a new one. The threads are therefore held here
    // until all ids are stored, or equal ids would prove nothing.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ids[i] = GetCurrentThreadId();
            WaitForSingleObject(release, INFINITE); // all alive at once
        });
    ASSERT_TRUE(WaitUntil(
        [&] { return std::all_of(ids.begin(), ids.end(), [](const std::atomic<DWORD>& id) { return id != 0; }); }));
    SetEvent(release);
    for (auto& t : threads)
        t.join();
    CloseHandle(release);
    std::set<DWORD> distinct;
    for (const auto& id : ids)
        distinct.insert(id);
    // The main thread's id goes in too, so the set must hold 8 + 1 = 9 different values.
    distinct.insert(GetCurrentThreadId());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads + 1));
}

TEST(ThreadServicesTest, AffinityMaskIsRecordedNotApplied)
{
    // Each call answers the mask that was set before it, so 1 and 3 come back one call later, and
    // the last call restores the first mask. 0 is the answer for failure, which is why first must
    // not be 0.
    const DWORD_PTR first = SetThreadAffinityMask(GetCurrentThread(), 1);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 3), 1u);
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), first), 3u);
    SetLastError(0);
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(SetThreadAffinityMask(nullptr, 1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(TimeTest, PerformanceCounterIsNanosecondsAndMonotonic)
{
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // One count is one nanosecond, so the Sleep(5) below must add at least 5,000,000.
    EXPECT_EQ(frequency.QuadPart, 1'000'000'000);

    LARGE_INTEGER previous{};
    ASSERT_TRUE(QueryPerformanceCounter(&previous));
    for (int i = 0; i < 10000; ++i) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        // Equal readings are fine; the counter just must not go back.
        ASSERT_GE(now.QuadPart, previous.QuadPart);
        previous = now;
    }
    Sleep(5);
    LARGE_INTEGER after{};
    QueryPerformanceCounter(&after);
    EXPECT_GE(after.QuadPart - previous.QuadPart, 5'000'000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(TimeTest, TickCountsFollowTheCurrentClock)
{
    // Created before the first reading, so that both start values already come from the fake
    // clock.
    kez::test::FakeClock clock;
    const ULONGLONG start64 = GetTickCount64();
    const DWORD start = GetTickCount();
    EXPECT_EQ(start, static_cast<DWORD>(start64));
    // Real time passes during this call but the fake clock stands still, so the tick count must
    // not move.
    Sleep(5);
    EXPECT_EQ(GetTickCount64(), start64);
    clock.Advance(1500ms);
    EXPECT_EQ(GetTickCount64() - start64, 1500u);
    // The 32-bit count wraps around. Cutting the difference back to DWORD keeps it right across
    // the wrap: from 4294967000 the count goes on to 1204, and 1204 - 4294967000 is 1500 in 32
    // bits.
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 1500u);
}

TEST(TimeTest, SleepSleepsAtLeastItsTime)
{
    const auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    // A time of 0 just has to return; nothing is measured.
    Sleep(0);
}

} // namespace

// ACE defines MAXIMUM_WAIT_OBJECTS as 0 unless it is defined already; the platform's
// limit must win whichever header comes first.
#include <ace/Global_Macros.h>
// Stands after the ACE include because only there can it tell that the limit survived that header.
// HandleCountLimits relies on the same 64.
static_assert(MAXIMUM_WAIT_OBJECTS == 64, "wait limit overridden");
