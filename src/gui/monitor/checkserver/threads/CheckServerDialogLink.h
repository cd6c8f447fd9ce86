#pragma once

// What the server-check threads need of the window that shows a check: the hand-shake before
// each report of the check thread, and the lock under which the window's list reads the rows
// that the error-fixing thread writes.

#include "base/platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class ICheckServerDialog
{
public:
    virtual ~ICheckServerDialog() = default;

    // Blocks until the window has taken the previous report of the check (true), or until
    // stopEvent (a manual-reset event of the waiting thread, may be null) is set first
    // (false: the thread posts nothing more).
    virtual bool WaitForPostingNextErrorMsg(HANDLE stopEvent) = 0;
};

// The hand-shake of a check window: an auto-reset event, created signalled, that the window
// sets first thing whenever it takes a report of the coordinator's message, and the wait of
// the check thread on it. Every 91st wait in the process sleeps 100 ms first, so that the
// window's thread gets room to paint during a long run.
class CCheckServerHandShake
{
public:
    static constexpr std::uint32_t kPauseEvery = 91;
    static constexpr DWORD kPauseMs = 100;

    CCheckServerHandShake();
    ~CCheckServerHandShake();
    CCheckServerHandShake(const CCheckServerHandShake&) = delete;
    CCheckServerHandShake& operator=(const CCheckServerHandShake&) = delete;

    // The window took a report: the check thread may post its next one.
    void Signal();
    // See ICheckServerDialog::WaitForPostingNextErrorMsg; false also without an event.
    bool Wait(HANDLE stopEvent);
    HANDLE GetEvent() const noexcept { return m_hEvent; }
    // Closes the event once the threads that wait on it have ended; a later wait answers false.
    void Close();

    // The process-wide number of waits so far.
    static std::uint32_t GetWaitCount() noexcept;

private:
    HANDLE m_hEvent = nullptr;
    static std::atomic<std::uint32_t> s_uiWaits;
};
