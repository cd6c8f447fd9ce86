#include "base/platform/win/KernelSemaphore.h"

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
using kez::win::KernelSemaphore;
using kez::win::ObjectKind;

HANDLE CreateSemaphoreW(SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return kez::win::CreateKernelObject(name, ObjectKind::Semaphore,
                                        [&] { return std::make_shared<KernelSemaphore>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount)
{
    auto object = kez::win::ReferenceObjectOf<KernelSemaphore>(semaphore, ObjectKind::Semaphore);
    if (object == nullptr)
        return FALSE;
    DWORD error = ERROR_SUCCESS;
    std::lock_guard lock(KernelLock());
    if (!object->Release(releaseCount, previousCount, error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
