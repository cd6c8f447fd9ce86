/*
 * Implements waits on handles, events, the last error, tick counts and the performance counter. A
 * wait turns its handles into shared references, then loops under KernelLock: it tries to consume,
 * checks the deadline, runs a pending hook, and otherwise registers the thread's waiter and
 * blocks. SetEvent changes its event under the same lock, so its signal cannot fall between the
 * test and the block. Named semaphores keep their count outside that lock and go through a loop of
 * their own. The last error, the waiter with its hook and the recorded affinity mask are kept per
 * thread.
 */
#include "base/platform/win/Kernel.h"

#include "base/platform/win/Clock.h"
#include "base/platform/win/HandleTable.h"
#include "base/platform/win/KernelEvent.h"
#include "base/platform/win/KernelNamedSemaphore.h"
#include "base/platform/win/KernelObject.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace kez::win {

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// The calling thread's waiter and wait hook.
struct ThreadWaitState : KernelWaiter
{
    WaitHook hook;
    // Under KernelLock: set by NotifyWaitHook, cleared when the hook runs.
    bool hookPending = false;
    bool inRegistry = false;

    ~ThreadWaitState();
};

// Threads with a hook, by thread id, for NotifyWaitHook. Under KernelLock.
std::unordered_map<DWORD, ThreadWaitState*>& HookedThreads()
{
    // Never destroyed, since threads that end during static teardown still erase their entry.
    static auto* threads = new std::unordered_map<DWORD, ThreadWaitState*>;
    return *threads;
}

// A thread that ends with its hook installed takes its entry out, so NotifyWaitHook never follows
// a pointer to a dead thread's state.
ThreadWaitState::~ThreadWaitState()
{
    if (inRegistry) {
        std::lock_guard lock(KernelLock());
        HookedThreads().erase(::GetCurrentThreadId());
    }
}

thread_local ThreadWaitState t_waitState;

// Keeps a blocked wait's waiter on its objects, and takes it off them when the wait ends.
class WaiterRegistration
{
public:
    WaiterRegistration(const std::vector<std::shared_ptr<KernelObject>>& objects, KernelWaiter& waiter)
        : m_objects(objects), m_waiter(waiter)
    {
    }
    ~WaiterRegistration()
    {
        if (m_registered)
            for (const auto& object : m_objects)
                object->RemoveWaiter(&m_waiter);
    }
    WaiterRegistration(const WaiterRegistration&) = delete;
    WaiterRegistration& operator=(const WaiterRegistration&) = delete;

    void Register()
    {
        // Called before each block of the wait loop but registers only once, matching the single
        // removal pass in the destructor.
        if (m_registered)
            return;
        for (const auto& object : m_objects)
            object->AddWaiter(&m_waiter);
        m_registered = true;
    }

private:
    const std::vector<std::shared_ptr<KernelObject>>& m_objects;
    KernelWaiter& m_waiter;
    bool m_registered = false;
};

// With KernelLock held: the wait's result when it is satisfied now, after consuming.
std::optional<DWORD> TrySatisfy(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD self)
{
    if (!waitAll) {
        // The scan stops at the first signalled object, so later ones keep their signals. An
        // abandoned mutex at index 2 answers WAIT_ABANDONED_0 + 2.
        for (DWORD i = 0; i < objects.size(); ++i)
            if (objects[i]->IsSignalledFor(self))
                return (objects[i]->Acquire(self) == AcquireResult::Abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        return std::nullopt;
    }
    // Nothing is consumed until all are signalled; otherwise a wait that goes on blocking would
    // already hold part of its objects.
    for (const auto& object : objects)
        if (!object->IsSignalledFor(self))
            return std::nullopt;
    std::optional<DWORD> abandoned;
    // Acquire stands before the test of abandoned, so each object is taken even after an abandoned
    // one was found; the lowest abandoned index is reported.
    for (DWORD i = 0; i < objects.size(); ++i)
        if (objects[i]->Acquire(self) == AcquireResult::Abandoned && !abandoned)
            abandoned = WAIT_ABANDONED_0 + i;
    return abandoned ? *abandoned : WAIT_OBJECT_0;
}

// A named semaphore's count is outside KernelLock, so its wait takes a unit directly. A
// thread with a wait hook waits in slices, so that a pending hook runs soon.
DWORD WaitForNamedSemaphore(KernelNamedSemaphore& semaphore, DWORD milliseconds)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kHookSlice = std::chrono::milliseconds(20);
    // A deadline that has already passed, for an attempt that is not meant to block.
    const std::optional<Clock::time_point> once = Clock::time_point{};
    const bool infinite = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    ThreadWaitState& state = t_waitState;
    KernelNamedSemaphore::TakeResult result = semaphore.TakeUntil(once);
    for (;;) {
        if (result == KernelNamedSemaphore::TakeResult::Taken)
            return WAIT_OBJECT_0;
        if (result == KernelNamedSemaphore::TakeResult::Failed)
            return WAIT_FAILED;
        if (milliseconds == 0 || (!infinite && Clock::now() >= deadline))
            return WAIT_TIMEOUT;
        std::optional<Clock::time_point> until;
        if (!infinite)
            until = deadline;
        std::unique_lock lock(KernelLock());
        if (state.hook && state.hookPending) {
            state.hookPending = false;
            WaitHook hook = state.hook;
            lock.unlock();
            hook();
            result = semaphore.TakeUntil(once);
            continue;
        }
        // NotifyWaitHook wakes state.wake, which this wait does not sleep on, so the flag is
        // looked at again after a slice. With 50 ms left the slice is 20 ms, with 5 ms left it is
        // 5 ms.
        if (state.hook)
            until = std::min(until.value_or(Clock::time_point::max()), Clock::now() + kHookSlice);
        lock.unlock();
        result = semaphore.TakeUntil(until);
    }
}

DWORD Wait(const HANDLE* handles, DWORD count, bool waitAll, DWORD milliseconds, HANDLE toSignal)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // The references keep the objects alive to the end of the wait, even when another thread
        // closes the handles.
        std::shared_ptr<KernelObject> object = ReferenceObject(handles[i]);
        if (object == nullptr)
            return WAIT_FAILED;
        // Compared by object and not by handle value, so two handles to one event are refused as
        // well. One auto-reset signal would otherwise count for both.
        if (waitAll)
            for (const auto& earlier : objects)
                if (earlier == object) {
                    ::SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
        objects.push_back(std::move(object));
    }
    std::shared_ptr<KernelObject> signalled;
    if (toSignal != nullptr) {
        // Looked up before anything is signalled, so a bad handle leaves no signal behind.
        signalled = ReferenceObject(toSignal);
        if (signalled == nullptr)
            return WAIT_FAILED;
    }
    const auto isNamedSemaphore = [](const std::shared_ptr<KernelObject>& object) {
        return object != nullptr && object->Kind() == ObjectKind::NamedSemaphore;
    };
    if (std::any_of(objects.begin(), objects.end(), isNamedSemaphore) || isNamedSemaphore(signalled)) {
        if (count != 1 || signalled != nullptr) {
            ::SetLastError(ERROR_NOT_SUPPORTED);
            return WAIT_FAILED;
        }
        return WaitForNamedSemaphore(static_cast<KernelNamedSemaphore&>(*objects.front()), milliseconds);
    }

    const DWORD self = ::GetCurrentThreadId();
    const bool infinite = milliseconds == INFINITE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    ThreadWaitState& state = t_waitState;

    std::unique_lock lock(KernelLock());
    // Signalled under the same hold of the lock as the first test of the waited object. The signal
    // is not taken back when the wait then times out.
    if (signalled != nullptr) {
        DWORD error = ERROR_SUCCESS;
        if (!signalled->SignalForHandoff(self, error)) {
            ::SetLastError(error);
            return WAIT_FAILED;
        }
    }
    // Destroyed before the lock is released.
    WaiterRegistration registration(objects, state);
    for (;;) {
        // Tested before the deadline, so a zero time-out still takes a signalled object, and a
        // signal found on wake-up wins over an expired time.
        if (std::optional<DWORD> result = TrySatisfy(objects, waitAll, self))
            return *result;
        if (milliseconds == 0 || (!infinite && std::chrono::steady_clock::now() >= deadline))
            return WAIT_TIMEOUT;
        if (state.hook && state.hookPending) {
            // Cleared before the hook runs, so a notification that arrives meanwhile stays
            // pending. The hook runs from a copy, because it may replace or remove the installed
            // one.
            state.hookPending = false;
            WaitHook hook = state.hook;
            lock.unlock();
            hook();
            lock.lock();
            continue;
        }
        registration.Register();
        // Any wake-up, a spurious one included, only leads back to the tests above.
        if (infinite)
            state.wake.wait(lock);
        else
            state.wake.wait_until(lock, deadline);
    }
}

} // namespace

void SetCurrentThreadWaitHook(WaitHook hook)
{
    ThreadWaitState& state = t_waitState;
    const DWORD self = ::GetCurrentThreadId();
    std::lock_guard lock(KernelLock());
    state.hook = std::move(hook);
    if (state.hook) {
        HookedThreads()[self] = &state;
        state.inRegistry = true;
    } else if (state.inRegistry) {
        HookedThreads().erase(self);
        state.inRegistry = false;
        // Otherwise a hook installed later would run for a notification meant for the removed one.
        state.hookPending = false;
    }
}

void NotifyWaitHook(DWORD threadId)
{
    std::lock_guard lock(KernelLock());
    auto it = HookedThreads().find(threadId);
    if (it == HookedThreads().end())
        return;
    // The flag outlasts the wake-up: a thread that is not waiting now finds it in its next
    // blocking wait.
    it->second->hookPending = true;
    it->second->wake.notify_one();
}

} // namespace kez::win

using kez::win::KernelEvent;
using kez::win::KernelLock;
using kez::win::ObjectKind;

HANDLE CreateEventW(LPVOID attributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return kez::win::CreateKernelObject(name, ObjectKind::Event, [&] {
        return std::make_shared<KernelEvent>(manualReset != FALSE, initialState != FALSE);
    });
}

BOOL SetEvent(HANDLE event)
{
    auto object = kez::win::ReferenceObjectOf<KernelEvent>(event, ObjectKind::Event);
    if (object == nullptr)
        return FALSE;
    // The reference is declared before the lock, so if it has become the last one, the event is
    // destroyed after KernelLock is released.
    std::lock_guard lock(KernelLock());
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto object = kez::win::ReferenceObjectOf<KernelEvent>(event, ObjectKind::Event);
    if (object == nullptr)
        return FALSE;
    std::lock_guard lock(KernelLock());
    object->Reset();
    return TRUE;
}

BOOL CloseHandle(HANDLE object)
{
    if (object == kez::win::kCurrentThreadPseudoHandle)
        return TRUE;
    // Dropped here, outside the table's lock.
    std::shared_ptr<kez::win::KernelObject> removed = kez::win::HandleTable::Instance().Remove(object);
    if (removed == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    return kez::win::Wait(&object, 1, false, milliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds)
{
    return kez::win::Wait(objects, count, waitAll != FALSE, milliseconds, nullptr);
}

DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable)
{
    // Wait takes a null toSignal to mean that there is nothing to signal, so a null handle has to
    // be refused here.
    if (toSignal == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return kez::win::Wait(&toWaitOn, 1, false, milliseconds, toSignal);
}

DWORD GetLastError()
{
    return kez::win::t_lastError;
}

void SetLastError(DWORD error)
{
    kez::win::t_lastError = error;
}

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(::gettid());
    return id;
}

HANDLE GetCurrentThread()
{
    return kez::win::kCurrentThreadPseudoHandle;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64()
{
    const auto now = kez::win::CurrentClock().SteadyNow().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits: 4,294,967,301 ms becomes 5. Subtracting two values as unsigned still
    // gives the elapsed time across one wrap.
    return static_cast<DWORD>(GetTickCount64());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 500 ns give 2,000,000,500. The system's clock is read directly, so an installed test
    // clock does not move this counter.
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
    // Thread handles of other threads join when threads are kernel objects.
    if (thread != kez::win::kCurrentThreadPseudoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (mask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Set up on the thread's first valid call. CPUs 0 and 2 give binary 101, which is 5; CPUs
    // beyond the mask's width are left out. It is never 0, since 0 is the failure answer.
    thread_local DWORD_PTR recorded = [] {
        DWORD_PTR real = 0;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::pthread_getaffinity_np(::pthread_self(), sizeof(set), &set) == 0)
            for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8; ++cpu)
                if (CPU_ISSET(cpu, &set))
                    real |= DWORD_PTR{1} << cpu;
        return real != 0 ? real : DWORD_PTR{1};
    }();
    const DWORD_PTR previous = recorded;
    recorded = mask;
    return previous;
}
