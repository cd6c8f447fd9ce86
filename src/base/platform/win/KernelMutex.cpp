/*
 * Implements mutex ownership by thread id, with a per-thread list of owned mutexes beside it.
 * TakeOwnership adds a mutex to its owner's list, and the last Release or the destructor takes it
 * off, so a mutex is listed just while it is owned. When a thread ends, AbandonMutexesOfThread
 * empties its list and frees each mutex on it. KernelLock guards both the list and the mutex
 * fields.
 */
#include "base/platform/win/KernelMutex.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kez::win {

namespace {

// The mutexes each thread owns. Under KernelLock.
std::unordered_map<DWORD, std::vector<KernelMutex*>>& OwnedMutexes()
{
    // Never deleted, so destructors that run late in shutdown still find it.
    static auto* owned = new std::unordered_map<DWORD, std::vector<KernelMutex*>>;
    return *owned;
}

void Forget(DWORD threadId, KernelMutex* mutex)
{
    auto it = OwnedMutexes().find(threadId);
    if (it == OwnedMutexes().end())
        return;
    std::erase(it->second, mutex);
    if (it->second.empty())
        OwnedMutexes().erase(it);
}

// Constructed on a thread when it first owns a mutex; abandons what the thread still owns
// when the thread ends.
struct ThreadExitGuard
{
    DWORD threadId = 0;
    ~ThreadExitGuard()
    {
        // If the thread has already released or abandoned everything, no list is found and the
        // call does nothing.
        if (threadId != 0)
            AbandonMutexesOfThread(threadId);
    }
};

thread_local ThreadExitGuard t_exitGuard;

} // namespace

KernelMutex::KernelMutex(DWORD initialOwner) : KernelObject(ObjectKind::Mutex)
{
    if (initialOwner != 0)
        TakeOwnership(initialOwner);
}

KernelMutex::~KernelMutex()
{
    std::lock_guard lock(KernelLock());
    // The list holds raw pointers; one left behind would dangle when the owning thread ends.
    if (m_owner != 0)
        Forget(m_owner, this);
}

bool KernelMutex::IsSignalledFor(DWORD threadId) const
{
    return m_owner == 0 || m_owner == threadId;
}

AcquireResult KernelMutex::Acquire(DWORD threadId)
{
    // There is no check for a different owner here, so the caller must have seen IsSignalledFor
    // return true under the same lock.
    if (m_owner == threadId) {
        ++m_recursion;
        return AcquireResult::Acquired;
    }
    TakeOwnership(threadId);
    // Cleared as it is reported, so one acquisition alone learns of the abandonment.
    if (m_abandoned) {
        m_abandoned = false;
        return AcquireResult::Abandoned;
    }
    return AcquireResult::Acquired;
}

bool KernelMutex::SignalForHandoff(DWORD threadId, DWORD& error)
{
    return Release(threadId, error);
}

bool KernelMutex::Release(DWORD threadId, DWORD& error)
{
    if (m_owner == 0 || m_owner != threadId) {
        error = ERROR_NOT_OWNER;
        return false;
    }
    // A thread that acquired twice has m_recursion 2: its first Release leaves 1 and keeps
    // ownership, the second reaches 0 and wakes waiters.
    if (--m_recursion == 0) {
        Forget(m_owner, this);
        m_owner = 0;
        WakeWaiters();
    }
    return true;
}

void KernelMutex::Abandon()
{
    m_owner = 0;
    m_recursion = 0;
    m_abandoned = true;
    WakeWaiters();
}

void KernelMutex::TakeOwnership(DWORD threadId)
{
    m_owner = threadId;
    m_recursion = 1;
    OwnedMutexes()[threadId].push_back(this);
    // Acquire and the constructor run on the thread that becomes the owner.
    if (threadId == ::GetCurrentThreadId())
        t_exitGuard.threadId = threadId;
}

void AbandonMutexesOfThread(DWORD threadId)
{
    std::lock_guard lock(KernelLock());
    auto it = OwnedMutexes().find(threadId);
    if (it == OwnedMutexes().end())
        return;
    const std::vector<KernelMutex*> owned = std::move(it->second);
    OwnedMutexes().erase(it);
    for (KernelMutex* mutex : owned)
        mutex->Abandon();
}

} // namespace kez::win

using kez::win::KernelLock;
using kez::win::KernelMutex;
using kez::win::ObjectKind;

HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCWSTR name)
{
    const DWORD owner = initialOwner != FALSE ? GetCurrentThreadId() : 0;
    // An existing named mutex is opened as it is: the caller does not become its owner.
    return kez::win::CreateKernelObject(name, ObjectKind::Mutex, [&] { return std::make_shared<KernelMutex>(owner); });
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto object = kez::win::ReferenceObjectOf<KernelMutex>(mutex, ObjectKind::Mutex);
    if (object == nullptr)
        return FALSE;
    DWORD error = ERROR_SUCCESS;
    // Declared after object, so it unlocks first: if object is the last reference, ~KernelMutex
    // takes KernelLock itself.
    std::lock_guard lock(KernelLock());
    if (!object->Release(GetCurrentThreadId(), error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
