/*
 * Runs each thread of the platform's API as a detached pthread paired with a shared KernelThread
 * object. StartThread creates the object, Launch starts Main and waits until Main has published
 * the thread id, and only then is a handle made. Main waits out the suspend count, runs the
 * routine, gives up the thread's mutexes and marks the end. KernelLock guards the object's state,
 * and one condition variable serves both the id and the suspend count. The handle calls at the end
 * look the object up and work on it under that lock.
 */
#include "base/platform/win/KernelThread.h"

#include "base/platform/win/KernelMutex.h"

#include <algorithm>
#include <cerrno>
#include <limits.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kez::win {

namespace {

// The calling thread's priority as SetThreadPriority recorded it, for threads that are
// not ours; ours keep it in their object.
struct CurrentThreadState
{
    KernelThread* self = nullptr;
    int priority = 0;
};

thread_local CurrentThreadState t_current;

// Maps a platform priority to a nice value, where lower means more processor time: 2 gives -10, -1
// gives 5 and -2 gives 10. Only 15 and -15 reach the ends, -20 and 19.
int NiceFromPriority(int priority)
{
    if (priority >= 15)
        return -20;
    if (priority >= 2)
        return -10;
    if (priority == 1)
        return -5;
    if (priority == 0)
        return 0;
    if (priority == -1)
        return 5;
    if (priority > -15)
        return 10;
    return 19;
}

std::size_t StackSizeFor(std::size_t requested)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Raised to the system's minimum and then rounded up to whole pages, since
    // pthread_attr_setstacksize may refuse anything else. With pages of 4096 and a minimum of
    // 16384, a request of 20000 becomes 5 pages, 20480.
    const std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
    return (size + page - 1) / page * page;
}

} // namespace

// Carries the start arguments to the new thread. Main deletes it once the thread exists; until
// then Launch owns it and deletes it on each failure. Its shared reference keeps the object alive
// while the thread starts.
struct KernelThread::StartRecord
{
    std::shared_ptr<KernelThread> thread;
    Routine routine;
    void* parameter;
};

KernelThread::KernelThread(bool suspended) : KernelObject(ObjectKind::Thread), m_suspendCount(suspended ? 1 : 0) {}

int KernelThread::Launch(const std::shared_ptr<KernelThread>& thread, std::size_t stackSize, Routine routine,
                         void* parameter)
{
    auto* record = new (std::nothrow) StartRecord{thread, routine, parameter};
    if (record == nullptr)
        return EAGAIN;
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        delete record;
        return EAGAIN;
    }
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int error = 0;
    // A size of 0 keeps the system's default stack.
    if (stackSize != 0)
        error = ::pthread_attr_setstacksize(&attributes, StackSizeFor(stackSize));
    pthread_t id;
    if (error == 0)
        error = ::pthread_create(&id, &attributes, &KernelThread::Main, record);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete record;
        return error;
    }
    std::unique_lock lock(KernelLock());
    // Main publishes the id before it looks at the suspend count, so this wait also ends for a
    // thread created suspended.
    thread->m_changed.wait(lock, [&] { return thread->m_threadId != 0; });
    return 0;
}

void* KernelThread::Main(void* argument)
{
    auto* record = static_cast<StartRecord*>(argument);
    std::shared_ptr<KernelThread> self = std::move(record->thread);
    const Routine routine = record->routine;
    void* const parameter = record->parameter;
    delete record;

    const DWORD threadId = ::GetCurrentThreadId();
    // A plain pointer is enough, as the reference held by self outlives it.
    t_current.self = self.get();
    {
        std::unique_lock lock(KernelLock());
        self->m_threadId = threadId;
        self->m_changed.notify_all();
        // The wait lets go of KernelLock, so that Resume can run. The notification meant for
        // Launch may wake this thread too, and the predicate sends it back to sleep while the
        // count is above 0.
        self->m_changed.wait(lock, [&] { return self->m_suspendCount == 0; });
    }
    const DWORD exitCode = routine(parameter);
    // Comes before m_ended is set, so that whoever sees the thread as ended also finds its mutexes
    // abandoned.
    AbandonMutexesOfThread(threadId);
    {
        std::lock_guard lock(KernelLock());
        // Code and end flag change under one hold of the lock, so no reader sees the thread ended
        // with the code still missing.
        self->m_exitCode = exitCode;
        self->m_ended = true;
        self->WakeWaiters();
    }
    // Cleared before the reference is dropped, so that Current cannot return a destroyed object
    // while the thread winds down.
    t_current.self = nullptr;
    // The last reference may go here, with no lock held.
    self.reset();
    return nullptr;
}

DWORD KernelThread::Resume()
{
    const DWORD previous = m_suspendCount;
    // Only the step from 1 to 0 wakes the thread. At 0 nothing changes and 0 is returned, so the
    // count cannot wrap below zero.
    if (m_suspendCount > 0 && --m_suspendCount == 0)
        m_changed.notify_all();
    return previous;
}

void KernelThread::SetPriority(int priority)
{
    // Kept even after the end, so Priority still returns it; the system is asked only while the
    // thread lives, as its id may later belong to another thread.
    m_priority = priority;
    // Under KernelLock a thread that has not ended still exists, so its id is its own.
    if (!m_ended)
        ApplyThreadPriority(m_threadId, priority);
}

KernelThread* KernelThread::Current()
{
    return t_current.self;
}

void ApplyThreadPriority(DWORD threadId, int priority)
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceFromPriority(priority));
}

} // namespace kez::win

using kez::win::KernelLock;
using kez::win::KernelThread;
using kez::win::ObjectKind;

namespace {

HANDLE StartThread(std::size_t stackSize, KernelThread::Routine routine, void* parameter, DWORD flags, DWORD* threadId,
                   int& error)
{
    if (routine == nullptr) {
        error = EINVAL;
        return nullptr;
    }
    auto thread = std::make_shared<KernelThread>((flags & CREATE_SUSPENDED) != 0);
    error = KernelThread::Launch(thread, stackSize, routine, parameter);
    if (error != 0)
        return nullptr;
    DWORD id = 0;
    {
        std::lock_guard lock(KernelLock());
        id = thread->ThreadId();
    }
    // The thread may already be running, or have ended, before its handle exists; the shared
    // reference keeps the object and its exit code until then.
    HANDLE handle = kez::win::CreateKernelObject(nullptr, ObjectKind::Thread, [&] { return thread; });
    if (handle != nullptr && threadId != nullptr)
        *threadId = id;
    return handle;
}

// Accepts -15, -2 to 2 and 15, and nothing between those steps.
bool IsValidPriority(int priority)
{
    return priority == -15 || (priority >= -2 && priority <= 2) || priority == 15;
}

} // namespace

HANDLE CreateThread(SECURITY_ATTRIBUTES* attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId)
{
    int error = 0;
    HANDLE handle = StartThread(stackSize, start, parameter, creationFlags, threadId, error);
    // With error still 0 the thread did start but no handle was made; the last error is then left
    // as it stands.
    if (handle == nullptr && error != 0)
        SetLastError(error == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlags, unsigned* threadId)
{
    int error = 0;
    DWORD id = 0;
    HANDLE handle = StartThread(stackSize, start, argument, initFlags, &id, error);
    if (handle == nullptr) {
        // EINVAL and EPERM have their own codes; the rest, including a missing handle with error
        // 0, becomes EAGAIN.
        errno = error == EINVAL ? EINVAL : error == EPERM ? EACCES : EAGAIN;
        return 0;
    }
    if (threadId != nullptr)
        *threadId = id;
    return reinterpret_cast<std::uintptr_t>(handle);
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = kez::win::ReferenceObjectOf<KernelThread>(thread, ObjectKind::Thread);
    if (object == nullptr)
        return static_cast<DWORD>(-1);
    std::lock_guard lock(KernelLock());
    return object->Resume();
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = kez::win::ReferenceObjectOf<KernelThread>(thread, ObjectKind::Thread);
    if (object == nullptr)
        return FALSE;
    std::lock_guard lock(KernelLock());
    *exitCode = object->ExitCode();
    return TRUE;
}

DWORD GetThreadId(HANDLE thread)
{
    // The pseudo handle stands for the caller, so it is answered without a lookup.
    if (thread == GetCurrentThread())
        return GetCurrentThreadId();
    auto object = kez::win::ReferenceObjectOf<KernelThread>(thread, ObjectKind::Thread);
    if (object == nullptr)
        return 0;
    std::lock_guard lock(KernelLock());
    return object->ThreadId();
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (!IsValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == GetCurrentThread()) {
        if (KernelThread* self = KernelThread::Current()) {
            std::lock_guard lock(KernelLock());
            self->SetPriority(priority);
        } else {
            // A thread not started here has no object, so its priority is remembered in
            // thread-local state, where GetThreadPriority reads it back.
            kez::win::t_current.priority = priority;
            kez::win::ApplyThreadPriority(GetCurrentThreadId(), priority);
        }
        return TRUE;
    }
    auto object = kez::win::ReferenceObjectOf<KernelThread>(thread, ObjectKind::Thread);
    if (object == nullptr)
        return FALSE;
    std::lock_guard lock(KernelLock());
    object->SetPriority(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    if (thread == GetCurrentThread()) {
        if (KernelThread* self = KernelThread::Current()) {
            std::lock_guard lock(KernelLock());
            return self->Priority();
        }
        return kez::win::t_current.priority;
    }
    auto object = kez::win::ReferenceObjectOf<KernelThread>(thread, ObjectKind::Thread);
    if (object == nullptr)
        return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard lock(KernelLock());
    return object->Priority();
}
