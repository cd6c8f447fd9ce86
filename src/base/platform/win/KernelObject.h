#pragma once

// The base of every kernel object kind. An object's state lives under one process-wide
// lock (KernelLock); a blocked wait registers its waiter on each object it waits for,
// and an object that becomes signalled wakes them, so each wait re-checks and consumes
// under that same lock. A new kind derives from KernelObject, answers IsSignalledFor,
// consumes in Acquire, calls WakeWaiters whenever it may have become signalled, and is
// created through CreateKernelObject.

#include "base/platform/win/Kernel.h"
#include "base/platform/win/WinTypes.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kez::win {

enum class ObjectKind
{
    Event,
    Mutex,
    Semaphore,
    // Shared with other processes; waited for outside KernelLock (KernelNamedSemaphore.h).
    NamedSemaphore,
    WaitableTimer,
    Thread,
    Process,
    ChangeNotification,
    Snapshot,
};

enum class AcquireResult
{
    Acquired,
    // A mutex whose owner ended without releasing it: the waiter owns it now.
    Abandoned,
};

// Guards the state of all kernel objects and the waiter lists; never held while a wait
// runs its hook or while an object is destroyed.
std::mutex& KernelLock();

// One per waiting thread; woken under KernelLock.
struct KernelWaiter
{
    std::condition_variable wake;
};

class KernelObject
{
public:
    explicit KernelObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectKind Kind() const { return m_kind; }

    // The members below are called with KernelLock held.

    // Whether a wait by the given thread would be satisfied now (a mutex answers true to
    // its owner).
    virtual bool IsSignalledFor(DWORD threadId) const = 0;

    // Called on a signalled object by the wait it satisfies: consumes what the kind
    // consumes (an auto-reset event's signal, a semaphore count, mutex ownership).
    virtual AcquireResult Acquire(DWORD threadId) { return AcquireResult::Acquired; }

    // The signal half of SignalObjectAndWait; kinds that cannot be signalled so fail with
    // ERROR_INVALID_HANDLE.
    virtual bool SignalForHandoff(DWORD threadId, DWORD& error);

    void AddWaiter(KernelWaiter* waiter);
    void RemoveWaiter(KernelWaiter* waiter);

protected:
    void WakeWaiters();

private:
    const ObjectKind m_kind;
    std::vector<KernelWaiter*> m_waiters;
};

// A handle to a new object made by make (called with KernelLock held), or, when an object
// of the same kind already has the name, a new handle to it with last error
// ERROR_ALREADY_EXISTS (otherwise last error 0). A name held by another kind fails with
// ERROR_INVALID_HANDLE, a failing make with ERROR_NOT_ENOUGH_MEMORY; both return null.
HANDLE CreateKernelObject(LPCWSTR name, ObjectKind kind, const std::function<std::shared_ptr<KernelObject>()>& make);

// The object behind a handle, or null with last error ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> ReferenceObject(HANDLE handle);

// The object behind a handle when it is of the given kind, otherwise null with last error
// ERROR_INVALID_HANDLE.
template <class T> std::shared_ptr<T> ReferenceObjectOf(HANDLE handle, ObjectKind kind)
{
    std::shared_ptr<KernelObject> object = ReferenceObject(handle);
    if (object == nullptr)
        return nullptr;
    if (object->Kind() != kind) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

} // namespace kez::win
