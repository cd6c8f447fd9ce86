#pragma once

#include "base/platform/win/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class CTimerEnabler;

// Lets an enabler's destructor wait until no action of its timers runs, and keeps any
// from starting afterwards; shared by the enabler and its timer threads.
struct STimerActionGate
{
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool closed = false;
};

// One timer of a CTimerEnabler. Its thread and the enabler's set share it: the thread ends
// by dropping its reference while a removal may still be waking it, so neither frees the
// entry under the other. The last reference cancels and closes the waitable timer and
// closes the enable event.
struct STimerEnablerEntry
{
    STimerEnablerEntry(DWORD dwId, DWORD dwInterval, DWORD dwFirstDelay, CTimerEnabler* pOwner,
                       const std::string& strThreadName, std::shared_ptr<STimerActionGate> pGate);
    ~STimerEnablerEntry();
    STimerEnablerEntry(const STimerEnablerEntry&) = delete;
    STimerEnablerEntry& operator=(const STimerEnablerEntry&) = delete;

    // Made by the timer's own thread; null before.
    std::atomic<HANDLE> m_hTimer{nullptr};
    const DWORD m_dwId;
    const DWORD m_dwInterval;
    const DWORD m_dwFirstDelay;
    CTimerEnabler* const m_pOwner;
    std::atomic<bool> m_bStop{false};
    // Disableable timers only: manual reset, created signalled, signalled while enabled.
    HANDLE m_hEnableEvent = nullptr;
    const std::string m_strThreadName;
    const std::shared_ptr<STimerActionGate> m_pGate;
};
