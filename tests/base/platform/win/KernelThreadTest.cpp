/*
 * Starts threads through both creation calls and checks their ids, exit codes, suspend counts,
 * priorities and the lifetime of their handles. A Body passes data both ways: the test fills in
 * the exit code and an optional event, and the routine stores what it saw and returns that code.
 * The thread works on the test's own Body through a raw pointer, so a test waits for the thread to
 * end before the Body goes out of scope.
 */
#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a routine saw and what it returns.
struct Body
{
    // Atomic because the test can read it while the thread is alive, as the suspended start does.
    // The atomics also make a Body impossible to copy or move.
    std::atomic<bool> ran{false};
    std::atomic<DWORD> seenThreadId{0};
    DWORD exitCode = 0;
    HANDLE release = nullptr; // when set, the routine waits for it before it returns

    static DWORD Run(LPVOID parameter)
    {
        auto* self = static_cast<Body*>(parameter);
        // The id is stored before the flag, so a reader that sees ran as true also finds the id.
        self->seenThreadId = GetCurrentThreadId();
        self->ran = true;
        if (self->release != nullptr)
            WaitForSingleObject(self->release, INFINITE);
        return self->exitCode;
    }
    // Has the signature _beginthreadex expects and forwards to Run, so both creation forms
    // exercise the same body.
    static unsigned RunCrt(void* parameter) { return Run(parameter); }
};

TEST(KernelThreadTest, SuspendedStartRunsOnlyAfterResume)
{
    Body body;
    body.exitCode = 17;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Body::Run, &body, CREATE_SUSPENDED, &threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(threadId, 0u) << "the id is known before the thread runs";
    EXPECT_EQ(GetThreadId(thread), threadId);

    // Gives a thread that wrongly started time to show itself; without the pause the flag could be
    // false merely because the thread had not been scheduled yet.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(body.ran);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    // ResumeThread returns the suspend count from before the call: 1 here means one suspension,
    // now lifted.
    EXPECT_EQ(ResumeThread(thread), 1u);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(body.ran);
    EXPECT_EQ(body.seenThreadId.load(), threadId);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 17u);
    EXPECT_EQ(ResumeThread(thread), 0u) << "a thread that runs or ran has no suspend count";
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
    CloseHandle(thread);
}

TEST(KernelThreadTest, ExitCodesOfBothCreationForms)
{
    struct Case
    {
        DWORD exitCode;
        bool crt;
        DWORD stackSize;
    };
    // 0xC0000005 has the top bit set and must come back unchanged through the unsigned return of
    // the CRT form. Stack size 0 asks for the default.
    const std::vector<Case> cases = {
        {0, false, 0}, {1, true, 0}, {42, false, 1}, {0xC0000005, true, 256 * 1024}, {7, false, 8 * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exitCode << (c.crt ? " crt" : "") << " stack " << c.stackSize);
        Body body;
        body.exitCode = c.exitCode;
        HANDLE thread = nullptr;
        DWORD threadId = 0;
        if (c.crt) {
            unsigned id = 0;
            thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, c.stackSize, &Body::RunCrt, &body, 0, &id));
            threadId = id;
        } else {
            thread = CreateThread(nullptr, c.stackSize, &Body::Run, &body, 0, &threadId);
        }
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(body.seenThreadId.load(), threadId);
        CloseHandle(thread);
    }
}

TEST(KernelThreadTest, RefusedCreationsAndWrongHandles)
{
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    errno = 0;
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);

    // An event is a valid handle of the wrong type, so the calls below must look at the kind of
    // object too.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetLastError(0);
    EXPECT_EQ(ResumeThread(event), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(event, &code));
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetThreadId(event), 0u);
    CloseHandle(event);
}

TEST(KernelThreadTest, PriorityIsKeptForSuspendedRunningAndCurrentThreads)
{
    Body body;
    HANDLE thread = CreateThread(nullptr, 0, &Body::Run, &body, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), 0);
    // Ends on 0, so the refused value 3 further down can be shown to leave the priority at 0.
    for (int priority : {-1, -2, -15, 1, 2, 15, 0}) {
        EXPECT_TRUE(SetThreadPriority(thread, priority)) << priority;
        EXPECT_EQ(GetThreadPriority(thread), priority);
    }
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(thread, 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadPriority(thread), 0);
    ResumeThread(thread);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);

    // Starts at the error value, so the check fails if the lambda never stores a result.
    int seen = THREAD_PRIORITY_ERROR_RETURN;
    std::thread([&] {
        SetThreadPriority(GetCurrentThread(), -1);
        seen = GetThreadPriority(GetCurrentThread());
    }).join();
    EXPECT_EQ(seen, -1);
}

TEST(KernelThreadTest, ThreadHandlesJoinMultipleWaits)
{
    // Manual reset, so one SetEvent lets all three routines go.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<Body> bodies(3);
    std::vector<HANDLE> threads;
    for (Body& body : bodies) {
        body.release = release;
        threads.push_back(CreateThread(nullptr, 0, &Body::Run, &body, 0, nullptr));
        ASSERT_NE(threads.back(), nullptr);
    }
    EXPECT_EQ(WaitForMultipleObjects(3, threads.data(), TRUE, 20), WAIT_TIMEOUT);
    const HANDLE stopOrFirst[] = {stop, threads[0]};
    EXPECT_EQ(WaitForMultipleObjects(2, stopOrFirst, FALSE, 20), WAIT_TIMEOUT);

    SetEvent(release);
    EXPECT_EQ(WaitForMultipleObjects(3, threads.data(), TRUE, 5000), WAIT_OBJECT_0);
    // A wait for any object returns the index of the signalled one: stop at 0 is unset, the
    // finished thread at 1 gives WAIT_OBJECT_0 + 1.
    EXPECT_EQ(WaitForMultipleObjects(2, stopOrFirst, FALSE, 0), WAIT_OBJECT_0 + 1);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    CloseHandle(stop);
    CloseHandle(release);
}

TEST(KernelThreadTest, ClosingTheHandleLeavesTheThreadRunning)
{
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Body body;
    body.release = release;
    HANDLE thread = CreateThread(nullptr, 0, &Body::Run, &body, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    HANDLE copy = kez::win::DuplicateObjectHandle(thread);
    ASSERT_NE(copy, nullptr);
    // The routine cannot return before release is set, so the thread outlives its first handle and
    // is joined through the copy.
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(copy, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(body.ran);
    CloseHandle(copy);
    CloseHandle(release);

    SetLastError(0);
    EXPECT_EQ(kez::win::DuplicateObjectHandle(thread), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
