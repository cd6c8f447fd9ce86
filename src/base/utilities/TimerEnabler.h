#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/TimerEnablerEntry.h"

#include <map>
#include <memory>
#include <string>

// Periodic actions without a window: a derived class adds timers by id and overrides
// OnTimer, which each timer's own thread calls every interval, measured from the start of
// one action to the start of the next. Disableable timers can be disabled and enabled.
class CTimerEnabler
{
public:
    // A first delay that stands for the interval.
    static constexpr DWORD kFirstDelayIsInterval = 0xFFFFFFFF;

    // Exit codes of the timer threads.
    enum EExitCode
    {
        eExitNormal = 0,
        eExitNoEntry = 1,
        eExitNoTimer = 3,
        eExitArmFailed = 4,
        eExitWaitFailed = 5,
        eExitCounterFailed = 6,
    };

    // The name is every timer thread's name ("TimerEnabler" when empty).
    explicit CTimerEnabler(const std::string& strName);
    CTimerEnabler(const CTimerEnabler&) = delete;
    CTimerEnabler& operator=(const CTimerEnabler&) = delete;

    // On the timer's own thread; two timers may run their actions at the same time.
    virtual void OnTimer(const DWORD& dwTimerId) {}
    // Removes every timer and returns once no action runs; none starts afterwards.
    virtual ~CTimerEnabler();

    // True when the timer runs; false for an id that exists (nothing is started).
    bool AddTimer(const DWORD& dwId, const DWORD& dwIntervalMs, bool bDisableable, const DWORD& dwFirstDelayMs);
    bool AddOrEnableTimer(const DWORD& dwId, const DWORD& dwIntervalMs, bool bDisableable, const DWORD& dwFirstDelayMs);
    bool EnableTimer(DWORD dwId);
    bool DisableTimer(DWORD dwId);
    bool IsTimerDisabled(DWORD dwId);
    // Neither waits for the threads; an action in progress finishes first.
    bool RemoveTimer(DWORD dwId);
    void RemoveAllTimers();

protected:
    // Removes every timer and waits until no action runs; from then on no action starts.
    // A derived class whose OnTimer uses its own members calls it first in its destructor.
    void RemoveAllTimersAndWait();

private:
    bool AddTimerLocked(DWORD dwId, DWORD dwIntervalMs, bool bDisableable, DWORD dwFirstDelayMs);
    bool EnableTimerLocked(STimerEnablerEntry& entry);
    void WakeForRemoval(STimerEnablerEntry& entry);
    static unsigned TimerThreadProc(void* pArgument);
    static DWORD RunTimer(STimerEnablerEntry& entry);
    static bool RunAction(STimerEnablerEntry& entry);

    std::map<DWORD, std::shared_ptr<STimerEnablerEntry>> m_mapTimers;
    CVLightLock m_lock;
    const std::string m_strName;
    const std::shared_ptr<STimerActionGate> m_pGate;
};
