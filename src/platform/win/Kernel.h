#pragma once

// Kernel objects and the per-thread services that go with them: last error, thread
// ids, sleeping, tick counts and the performance counter. Events are the first object
// kind; mutexes, semaphores, timers, threads, processes and change notifications are
// further kinds of KernelObject (KernelObject.h) behind the same handles and waits.

#include "platform/win/WinTypes.h"

#include <functional>

// A name makes the event process-wide: a second create with the same name returns a
// new handle to the same event (the flags are then ignored) and sets last error
// ERROR_ALREADY_EXISTS; a name held by an object of another kind fails with
// ERROR_INVALID_HANDLE. Names are case-sensitive.
HANDLE CreateEventW(LPVOID attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Handles are never reused, so a closed or stale handle fails with ERROR_INVALID_HANDLE.
// An object lives while a handle or a wait refers to it.
BOOL CloseHandle(HANDLE object);

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// At most MAXIMUM_WAIT_OBJECTS handles (WAIT_FAILED with ERROR_INVALID_PARAMETER above
// it or for none); a wait for all refuses the same object twice (ERROR_INVALID_PARAMETER).
// A wait for any answers the lowest signalled index. What a wait consumes (an
// auto-reset event's signal) is consumed in the same step that ends the wait.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
// Signals one object (sets an event) and starts waiting on another in one step, so no
// other thread sees the signal before this thread waits. The last argument is ignored.
DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable);

DWORD GetLastError();
void SetLastError(DWORD error);

// The kernel's thread id (gettid): unique among live threads of the process.
DWORD GetCurrentThreadId();
// The pseudo handle that stands for the calling thread; closing it does nothing.
HANDLE GetCurrentThread();

// Sleep(0) yields the processor.
void Sleep(DWORD milliseconds);

// Milliseconds of the current clock's steady time (Clock.h), so a fake clock moves them;
// the 32-bit form wraps as on the platform.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Nanoseconds of CLOCK_MONOTONIC at a frequency of 1,000,000,000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Callers pin the thread that reads the performance counter; the monotonic clock needs
// no pinning, so the mask is only recorded: the answer is the previously recorded mask
// (at first the thread's real affinity). Accepts the calling thread's pseudo handle.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

namespace kez::win {

// Run by a blocking wait of the thread that installed it while the wait would block,
// each time NotifyWaitHook was called for that thread, so that the GUI thread keeps
// serving calls other threads send it while it waits. The hook runs with no kernel lock
// held, may wait itself, and is not run by waits with a zero time-out.
using WaitHook = std::function<void()>;

// Installs (an empty hook removes) the calling thread's hook.
void SetCurrentThreadWaitHook(WaitHook hook);

// Marks work for the hook of the thread with the given id and wakes its wait, if any;
// a wait that starts later runs the hook first. Ignored for threads without a hook.
void NotifyWaitHook(DWORD threadId);

} // namespace kez::win
