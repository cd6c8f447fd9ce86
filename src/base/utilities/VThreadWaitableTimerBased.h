#pragma once

#include "base/utilities/VThread.h"

#include <atomic>
#include <string>

// A periodic worker thread: its body waits on a waitable timer together with its stop
// event and runs ExecuteTimedAction on every tick, until it is stopped, the action
// answers false or the tick limit is reached. With a high-resolution counter the time an
// action took is subtracted from the wait for the next tick, so the period does not drift.
class CVThreadWaitableTimerBased : public CVThread<CVThreadDataEmpty, CVThreadStopper<void*>, CVThreadManager>
{
public:
    // Exit codes of the body.
    enum EExitCode
    {
        eExitNormal = 0,
        eExitNoTimer = 1,
        eExitArmFailed = 2,
        eExitWaitFailed = 3,
        eExitCounterAtStart = 4,
        eExitCounterAtEnd = 5,
    };

    // An initial delay of 0 ticks at once; a tick limit of 0 means no limit.
    CVThreadWaitableTimerBased(const std::string& strName, ULONGLONG ullIntervalMs, ULONGLONG ullInitialDelayMs,
                               ULONGLONG ullTickLimit, CVThreadManager* pManager, bool bSelfDeleting,
                               int iPriorityLevel, DWORD dwStackSize);
    // Without manager.
    CVThreadWaitableTimerBased(const std::string& strName, bool bSelfDeleting, ULONGLONG ullIntervalMs,
                               ULONGLONG ullInitialDelayMs, ULONGLONG ullTickLimit, int iPriorityLevel,
                               DWORD dwStackSize);
    CVThreadWaitableTimerBased(ULONGLONG ullIntervalMs, ULONGLONG ullInitialDelayMs, ULONGLONG ullTickLimit,
                               CVThreadManager* pManager, int iPriorityLevel, DWORD dwStackSize,
                               const std::string& strName, bool bSelfDeleting);
    // Stops and waits for a running thread without manager (see CVThread); a derived class
    // whose action uses its own members stops the thread in its own destructor first.
    ~CVThreadWaitableTimerBased() override;

    // Twice the interval, in 32-bit arithmetic.
    DWORD GetStopTimeoutMs() override;
    DWORD DoProcessing() override;
    bool CanStart() override;
    virtual bool ExecuteTimedAction() = 0;
    // The interval that arms the next tick; derived classes may vary it from tick to tick.
    virtual ULONGLONG GetIntervalMs() { return m_ullIntervalMs; }

    HANDLE GetStopEvent() const { return m_stopper.GetEvent(); }
    // Ticks counted in this run (only with a tick limit).
    ULONGLONG GetTickCountValue() const { return m_ullTickCount; }

protected:
    HANDLE m_hTimer = nullptr;
    const ULONGLONG m_ullIntervalMs;
    const ULONGLONG m_ullInitialDelayMs;
    const ULONGLONG m_ullTickLimit;
    std::atomic<ULONGLONG> m_ullTickCount{0};
};
