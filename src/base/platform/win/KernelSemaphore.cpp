/*
 * Keeps a count that releases raise and satisfied waits lower, and builds the platform's create
 * and release calls on it. ReleaseSemaphore resolves the handle first, then takes KernelLock and
 * calls Release, which wakes the waiters once the count has grown. Semaphores with a name are a
 * class of their own, told apart by a non-empty name on creation and by the object's kind on
 * release.
 */
#include "base/platform/win/KernelSemaphore.h"

#include "base/platform/win/KernelNamedSemaphore.h"

namespace kez::win {

KernelSemaphore::KernelSemaphore(LONG initialCount, LONG maximumCount)
    : KernelObject(ObjectKind::Semaphore), m_count(initialCount), m_maximum(maximumCount)
{
}

bool KernelSemaphore::IsSignalledFor(DWORD threadId) const
{
    return m_count > 0;
}

AcquireResult KernelSemaphore::Acquire(DWORD threadId)
{
    // Nothing is tested here: the count must be above 0, as IsSignalledFor reports under the same
    // hold of KernelLock, or it would fall to -1.
    --m_count;
    return AcquireResult::Acquired;
}

bool KernelSemaphore::SignalForHandoff(DWORD threadId, DWORD& error)
{
    return Release(1, nullptr, error);
}

bool KernelSemaphore::Release(LONG count, LONG* previousCount, DWORD& error)
{
    if (count <= 0) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // Compared by subtraction because m_count + count could overflow a LONG. With a maximum of 5
    // and a count of 3, releasing 2 passes and releasing 3 is refused whole.
    if (count > m_maximum - m_count) {
        error = ERROR_TOO_MANY_POSTS;
        return false;
    }
    if (previousCount != nullptr)
        *previousCount = m_count;
    m_count += count;
    WakeWaiters();
    return true;
}

} // namespace kez::win

using kez::win::KernelLock;
using kez::win::KernelNamedSemaphore;
using kez::win::KernelSemaphore;
using kez::win::ObjectKind;

HANDLE CreateSemaphoreW(SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (name != nullptr && *name != L'\0')
        return kez::win::CreateNamedSemaphore(name, initialCount, maximumCount);
    return kez::win::CreateKernelObject(nullptr, ObjectKind::Semaphore,
                                        [&] { return std::make_shared<KernelSemaphore>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount)
{
    std::shared_ptr<kez::win::KernelObject> object = kez::win::ReferenceObject(semaphore);
    if (object == nullptr)
        return FALSE;
    // Stays the error when the handle leads to an object of another kind.
    DWORD error = ERROR_INVALID_HANDLE;
    bool released = false;
    if (object->Kind() == ObjectKind::NamedSemaphore) {
        released = std::static_pointer_cast<KernelNamedSemaphore>(object)->Release(releaseCount, previousCount, error);
    } else if (object->Kind() == ObjectKind::Semaphore) {
        std::lock_guard lock(KernelLock());
        released = std::static_pointer_cast<KernelSemaphore>(object)->Release(releaseCount, previousCount, error);
    }
    if (!released)
        SetLastError(error);
    return released ? TRUE : FALSE;
}
