#pragma once

#include "base/platform/win/KernelObject.h"

namespace kez::win {

// Owned by at most one thread, re-entrant for it. Each owning thread's mutexes are listed
// so that its end can abandon them: the next wait that takes an abandoned mutex owns it
// and answers WAIT_ABANDONED_0 + index.
class KernelMutex : public KernelObject
{
public:
    // With KernelLock held; a non-zero owner owns it once.
    explicit KernelMutex(DWORD initialOwner);
    // Takes KernelLock, so it must not run under it.
    ~KernelMutex() override;

    // With KernelLock held.
    bool IsSignalledFor(DWORD threadId) const override;
    AcquireResult Acquire(DWORD threadId) override;
    bool SignalForHandoff(DWORD threadId, DWORD& error) override;
    // One release by the owner; false with ERROR_NOT_OWNER for any other thread.
    bool Release(DWORD threadId, DWORD& error);
    void Abandon();

private:
    void TakeOwnership(DWORD threadId);

    DWORD m_owner = 0;
    ULONG m_recursion = 0;
    bool m_abandoned = false;
};

// Abandons every mutex the thread still owns. Our threads call it as their routine
// returns, before their handle is signalled; any other thread's mutexes are abandoned
// when its thread-local storage is torn down.
void AbandonMutexesOfThread(DWORD threadId);

} // namespace kez::win
