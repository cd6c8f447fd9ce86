/*
 * Pins down who owns a mutex: repeated holds, release by the owner alone, abandonment when the
 * owning thread ends, and the mutex's part in multiple waits and SignalObjectAndWait. An owner
 * passes any further wait on its mutex, so a test can't tell from its own thread whether the mutex
 * is free. WaitFromOtherThread therefore asks from a fresh thread, and TakeAndEnd gives a thread
 * that ends as the owner. Handles closes what a test created when its scope ends.
 */
#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Closes the handles of one test.
class Handles
{
public:
    HANDLE Keep(HANDLE h)
    {
        // An ASSERT macro returns without a value, which a function answering a HANDLE can't do,
        // so a failed creation is only noted and the test goes on.
        EXPECT_NE(h, nullptr);
        m_handles.push_back(h);
        return h;
    }
    ~Handles()
    {
        for (HANDLE h : m_handles)
            CloseHandle(h);
    }

private:
    std::vector<HANDLE> m_handles;
};

// The result of one wait by another thread, so ownership is tested from outside.
DWORD WaitFromOtherThread(HANDLE h, DWORD milliseconds, bool release = true)
{
    // Stays WAIT_FAILED unless the thread stores its answer. The join orders that write before the
    // return, so a plain variable will do.
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = WaitForSingleObject(h, milliseconds);
        // Without the release this thread would end as the owner, and the next wait would report
        // an abandoned mutex.
        if (release && (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0))
            ReleaseMutex(h);
    }).join();
    return result;
}

// A thread body that takes the mutex and ends without releasing it. CreateThread passes the
// object's address as the parameter, so the object must outlive the thread. The wait's result
// becomes the exit code, which tells the test whether the mutex was really taken.
struct TakeAndEnd
{
    HANDLE mutex;
    static DWORD Run(LPVOID parameter)
    {
        auto* self = static_cast<TakeAndEnd*>(parameter);
        return WaitForSingleObject(self->mutex, 0);
    }
};

TEST(KernelMutexTest, OwnerReentersAndMustReleaseEachTime)
{
    Handles handles;
    HANDLE mutex = handles.Keep(CreateMutexW(nullptr, TRUE, nullptr));
    // Creation with TRUE is the first hold. These two waits make it three, so three releases are
    // needed before another thread gets in.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitFromOtherThread(mutex, 20), WAIT_TIMEOUT);

    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitFromOtherThread(mutex, 20), WAIT_TIMEOUT) << "one of three holds is left";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_OBJECT_0);

    // Cleared first, so the code read below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(KernelMutexTest, OnlyTheOwnerReleases)
{
    Handles handles;
    HANDLE mutex = handles.Keep(CreateMutexW(nullptr, FALSE, nullptr));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex)) << "nobody owns it";
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    // Starts as TRUE, so the check below fails if the thread stored nothing.
    BOOL released = TRUE;
    DWORD error = 0;
    std::thread([&] {
        released = ReleaseMutex(mutex);
        // The last error belongs to the calling thread, so it must be read here and not after the
        // join.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(released);
    EXPECT_EQ(error, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mutex));

    HANDLE event = handles.Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    SetLastError(0);
    // The event is a valid handle of the wrong kind, so the error speaks of the handle and not of
    // ownership.
    EXPECT_FALSE(ReleaseMutex(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(KernelMutexTest, AThreadThatEndsOwningItAbandonsIt)
{
    struct Case
    {
        const char* name;
        bool kernelThread; // ours, or a thread the standard library made
    };
    for (const Case& c : {Case{"kernel thread", true}, Case{"std::thread", false}}) {
        SCOPED_TRACE(c.name);
        Handles handles;
        HANDLE mutex = handles.Keep(CreateMutexW(nullptr, FALSE, nullptr));
        TakeAndEnd body{mutex};
        if (c.kernelThread) {
            HANDLE thread = handles.Keep(CreateThread(nullptr, 0, &TakeAndEnd::Run, &body, 0, nullptr));
            ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
            DWORD code = 0;
            ASSERT_TRUE(GetExitCodeThread(thread, &code));
            ASSERT_EQ(code, WAIT_OBJECT_0) << "the thread took the mutex";
            // Abandoned before the handle was signalled: no wait is needed here.
            EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0);
        } else {
            std::thread([&] { TakeAndEnd::Run(&body); }).join();
            // This case counts on no order between the join and the abandonment: the wait has up
            // to a second to see it.
            EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED_0);
        }
        // The waiter that saw the abandonment owns it, once.
        EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
    }
}

TEST(KernelMutexTest, AbandonedMutexAnswersItsIndexInAMultipleWait)
{
    Handles handles;
    HANDLE event = handles.Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE mutex = handles.Keep(CreateMutexW(nullptr, FALSE, nullptr));
    TakeAndEnd body{mutex};
    HANDLE thread = handles.Keep(CreateThread(nullptr, 0, &TakeAndEnd::Run, &body, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);

    // The clear event is at index 0 and the mutex at 1. The answer carries both facts: the
    // WAIT_ABANDONED_0 base for the abandonment and + 1 for the handle.
    const HANDLE both[] = {event, mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST(KernelMutexTest, WaitAllTakesTheMutexAndTheEventTogether)
{
    Handles handles;
    // Signalled from the start, so the mutex is all that the first wait for both lacks.
    HANDLE event = handles.Keep(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    HANDLE mutex = handles.Keep(CreateMutexW(nullptr, FALSE, nullptr));
    HANDLE held = handles.Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE release = handles.Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread owner([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
    });
    // Makes sure that owner has the mutex; otherwise the wait for both could succeed at once.
    ASSERT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);

    const HANDLE both[] = {event, mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the auto-reset event was not consumed";
    // The poll above used up the signal, so it is set again before owner is told to let go.
    SetEvent(event);
    SetEvent(release);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    owner.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "consumed with the mutex";
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST(KernelMutexTest, NamedMutexOpensTheSameObjectWithoutOwnership)
{
    Handles handles;
    HANDLE first = handles.Keep(CreateMutexW(nullptr, TRUE, L"KernelMutexTest.Named"));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = nullptr;
    DWORD error = 0;
    DWORD wait = 0;
    // The second creation must come from another thread: on the owner's own thread the wait would
    // pass as one more hold and prove nothing.
    std::thread([&] {
        second = CreateMutexW(nullptr, TRUE, L"KernelMutexTest.Named");
        error = GetLastError();
        wait = WaitForSingleObject(second, 0);
    }).join();
    handles.Keep(second);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(wait, WAIT_TIMEOUT) << "the first creator still owns it";
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_EQ(WaitFromOtherThread(second, 0), WAIT_OBJECT_0);
}

TEST(KernelMutexTest, SignalObjectAndWaitReleasesTheMutex)
{
    Handles handles;
    HANDLE mutex = handles.Keep(CreateMutexW(nullptr, TRUE, nullptr));
    HANDLE done = handles.Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> taken{WAIT_FAILED};
    std::thread other([&] {
        taken = WaitForSingleObject(mutex, 5000);
        ReleaseMutex(mutex);
        SetEvent(done);
    });
    // The signal half releases the mutex; other can then take it, give it back and set done, which
    // ends this wait. Without that release other would time out, and taken would show it.
    EXPECT_EQ(SignalObjectAndWait(mutex, done, 5000, FALSE), WAIT_OBJECT_0);
    other.join();
    EXPECT_EQ(taken.load(), WAIT_OBJECT_0);

    SetLastError(0);
    // done is manual-reset and still set, so the failure can only come from the signal half.
    EXPECT_EQ(SignalObjectAndWait(mutex, done, 0, FALSE), WAIT_FAILED) << "no longer the owner";
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(KernelMutexTest, ClosingAnOwnedMutexLeavesNothingForTheThreadsEnd)
{
    std::thread([] {
        // The thread owns the mutex when its only handle is closed, and then ends. The thread's
        // end must cope with a mutex that is no longer there.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
        ASSERT_NE(mutex, nullptr);
        EXPECT_TRUE(CloseHandle(mutex));
    }).join();
    SUCCEED() << "the thread's end abandoned nothing that was gone";
}

} // namespace
