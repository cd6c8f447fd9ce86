#pragma once

// Kernel objects and the per-thread services that go with them: last error, thread
// ids, sleeping, tick counts and the performance counter. Events are the first object
// kind; mutexes, semaphores, timers, threads, processes and change notifications are
// further kinds of KernelObject (KernelObject.h) behind the same handles and waits.

#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Mutexes, semaphores, waitable timers, threads and processes: further kinds of the same
// handles, waited for together with events by the calls above.

constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;

// Accepted and ignored: handles are never inherited, objects have no security.
struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
// No LPSECURITY_ATTRIBUTES: ACE defines that name as a macro for int.

// A mutex is re-entrant for its owner: each wait that it satisfies must be matched by a
// ReleaseMutex. When the owning thread ends without releasing it, the mutex is abandoned:
// the next wait that takes it answers WAIT_ABANDONED_0 + its index and owns it. Names as
// for events.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

// 0 <= initial <= maximum and maximum > 0, otherwise ERROR_INVALID_PARAMETER. Without a name
// the semaphore is process-local. A named one is shared with other processes of this user
// (a POSIX named semaphore, kez::win::NamedSemaphorePath): it is always created new, with
// mode 0600; a stale one of this user by that name is removed first, one that belongs to
// another user is refused (null, ERROR_ACCESS_DENIED). Closing the creating handle (and its
// duplicates) removes the name, unless a later creation has taken it over; handles that
// others opened keep working without it. A named semaphore
// can be waited for only alone: WaitForMultipleObjects with further handles and
// SignalObjectAndWait fail for it with WAIT_FAILED and ERROR_NOT_SUPPORTED. The maximum is
// checked against the count seen before a release, by the creating process only.
HANDLE CreateSemaphoreW(SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
// Another process's named semaphore of this user (the access rights are not checked); null
// with ERROR_FILE_NOT_FOUND when there is none by that name, ERROR_ACCESS_DENIED when it
// belongs to another user, ERROR_INVALID_PARAMETER without a name.
HANDLE OpenSemaphoreW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum (the count stays).
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Completion routines need alertable waits, which this model does not have.
using PTIMERAPCROUTINE = void (*)(LPVOID argument, DWORD timerLowValue, DWORD timerHighValue);

// A manual-reset timer stays signalled until it is set again; a synchronisation timer
// releases one wait. The timers run on the real steady clock, not the current clock.
HANDLE CreateWaitableTimerW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, LPCWSTR name);
// A negative due time is relative, in 100 ns units (-1 expires at once); zero or positive
// is an absolute UTC time in 100 ns units since 1601-01-01. Setting makes the timer
// non-signalled and replaces an earlier setting; a period in milliseconds above 0
// signals it again every period. A completion routine fails with ERROR_NOT_SUPPORTED.
BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* dueTime, LONG periodMs, PTIMERAPCROUTINE completion,
                      LPVOID argument, BOOL resume);
// Stops a setting; the signalled state stays as it is.
BOOL CancelWaitableTimer(HANDLE timer);

constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// A thread handle is signalled when the routine has returned, with its result as exit
// code; the thread's mutexes are abandoned before that. CREATE_SUSPENDED holds the routine
// back until ResumeThread; the thread id is known at once either way. A stack size of 0
// takes the default. Failure: null with ERROR_NOT_ENOUGH_MEMORY (no resources for a
// thread) or ERROR_INVALID_PARAMETER.
HANDLE CreateThread(SECURITY_ATTRIBUTES* attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId);
// The C runtime's form: the handle as a number, 0 on failure with errno EAGAIN (no
// resources), EINVAL or EACCES.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlags, unsigned* threadId);
// The previous suspend count (a thread that runs answers 0); (DWORD)-1 for a handle that
// is no thread. The routine starts when the count reaches 0.
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetThreadId(HANDLE thread);
// The platform's values THREAD_PRIORITY_IDLE (-15) to THREAD_PRIORITY_TIME_CRITICAL (15)
// (kez::utils names them); others fail with ERROR_INVALID_PARAMETER. The value is kept
// for GetThreadPriority and applied as the thread's nice value where the system allows
// it: raising a priority usually needs a privilege the console does not have, which is
// no failure. Both accept the calling thread's pseudo handle.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

constexpr DWORD DETACHED_PROCESS = 0x8;
constexpr DWORD CREATE_NEW_CONSOLE = 0x10;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x400;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

// Not read: standard input is always /dev/null, output and errors are the console's own
// (kez::win::CreateProcessFromArguments redirects them).
struct STARTUPINFOW
{
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

// hThread is a second handle to the process (on Linux its main thread's id is the
// process id); close both.
struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program directly, never through a shell. The command line is split by the
// platform's rules (kez::win::SplitCommandLine); without an application name its first
// argument is the program, searched on PATH when it holds no '/'. An application name is
// taken as a path as it is (a relative one against the current folder). The console
// and window flags mean nothing here and are ignored; a priority class among the flags
// (kez::utils names them) is applied as the child's nice value where the system allows
// it; CREATE_SUSPENDED fails with ERROR_NOT_SUPPORTED. Without inheritHandles the child
// gets no descriptors beyond its standard ones. The environment block is "name=value"
// texts, each closed by a NUL, the block by another (wide with
// CREATE_UNICODE_ENVIRONMENT, UTF-8 otherwise); null passes the console's own. Errors:
// ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_DIRECTORY (no
// such working folder), ERROR_INVALID_PARAMETER (no program).
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                    SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the process runs. A process that ended through a signal other than
// TerminateProcess's answers 128 + the signal number.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Kills the process (SIGKILL) and records the exit code it will report; returns before
// the process has ended, as on the platform. FALSE with ERROR_ACCESS_DENIED when the
// process has already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetProcessId(HANDLE process);
DWORD GetCurrentProcessId();
// A priority class as for CreateProcessW (kez::utils names them; 0x100 is the realtime class)
// applied as the process's nice value where the system allows it: raising a priority usually
// needs a privilege the console does not have, which is no failure. FALSE with
// ERROR_INVALID_PARAMETER for another value, ERROR_ACCESS_DENIED once the process has ended.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD SYNCHRONIZE = 0x00100000;
// A handle to a running process of this user (the access rights are not checked: every
// handle may wait, query and terminate); null with ERROR_ACCESS_DENIED for another
// user's process and ERROR_INVALID_PARAMETER for an id that names no process. The handle
// stays bound to that process: once it has ended it is signalled and TerminateProcess
// fails, even when the id passes to a new process. Its exit code is the one given to
// TerminateProcess, otherwise 0 (the code of a process that is no child is not known).
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);

namespace kez::win {

// The arguments of a command line by the platform's rules: arguments are separated by
// spaces and tabs; double quotes group, and may start or end inside an argument; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a
// literal quote; other backslashes are literal; inside quotes "" is a literal quote. In
// the first argument, the program, quotes group and backslashes are always literal.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

struct ProcessStart
{
    // arguments[0] names the program: searched on PATH when it holds no '/'.
    std::vector<std::wstring> arguments;
    // Empty: the console's own.
    std::wstring workingFolder;
    // With useEnvironment the child gets exactly these "name=value" entries; without it
    // the console's own environment.
    bool useEnvironment = false;
    std::vector<std::wstring> environment;
    // Descriptors that become the child's standard output and error; -1 keeps the
    // console's. Standard input is /dev/null.
    int standardOutput = -1;
    int standardError = -1;
    // A priority class as for CreateProcessW; other flags are ignored.
    DWORD creationFlags = 0;
};

// Starts a program from an argument vector, never through a shell; errors and results as
// for CreateProcessW (the child gets no descriptors beyond its standard ones).
BOOL CreateProcessFromArguments(const ProcessStart& start, PROCESS_INFORMATION* processInformation);

// The POSIX name of a named semaphore of this user: "/kez-<uid>-" + name, the name's
// characters other than letters, digits, '-' and '_' replaced by '_'.
std::string NamedSemaphorePath(std::wstring_view name);

// A further handle to the object behind handle; null with ERROR_INVALID_HANDLE. Both must
// be closed.
HANDLE DuplicateObjectHandle(HANDLE handle);

} // namespace kez::win
