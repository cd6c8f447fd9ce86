#pragma once

#include "base/platform/win/KernelObject.h"

namespace kez::win {

// A count between 0 and its maximum; each wait it satisfies takes one.
class KernelSemaphore : public KernelObject
{
public:
    KernelSemaphore(LONG initialCount, LONG maximumCount);

    // With KernelLock held.
    bool IsSignalledFor(DWORD threadId) const override;
    AcquireResult Acquire(DWORD threadId) override;
    bool SignalForHandoff(DWORD threadId, DWORD& error) override;
    // Adds count unless that passes the maximum (ERROR_TOO_MANY_POSTS, nothing changes).
    bool Release(LONG count, LONG* previousCount, DWORD& error);

private:
    LONG m_count;
    const LONG m_maximum;
};

} // namespace kez::win
