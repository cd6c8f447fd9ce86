#pragma once

#include "base/platform/win/WinTypes.h"

#include <atomic>

// The program's light lock: an interlocked counter and an auto-reset event.
// Not re-entrant; a free lock costs one atomic operation to enter and one to leave.
class CVLightLock
{
public:
    CVLightLock();
    ~CVLightLock();
    CVLightLock(const CVLightLock&) = delete;
    CVLightLock& operator=(const CVLightLock&) = delete;

    void Enter();
    void Leave();

    // Threads inside or waiting, read without ordering (the error reporter's test).
    LONG GetCount() const { return m_lCount.load(std::memory_order_relaxed); }

private:
    std::atomic<LONG> m_lCount{0};
    HANDLE m_hEvent = nullptr;
};

class CVLightLockGuard
{
public:
    explicit CVLightLockGuard(CVLightLock& lock) : m_pLock(&lock)
    {
        m_pLock->Enter();
        m_bHeld = true;
    }
    ~CVLightLockGuard()
    {
        if (m_bHeld)
            m_pLock->Leave();
    }
    // Leaves early (before posting, signalling or waiting).
    void Leave()
    {
        if (m_bHeld) {
            m_bHeld = false;
            m_pLock->Leave();
        }
    }
    CVLightLockGuard(const CVLightLockGuard&) = delete;
    CVLightLockGuard& operator=(const CVLightLockGuard&) = delete;

private:
    CVLightLock* m_pLock;
    bool m_bHeld = false;
};
