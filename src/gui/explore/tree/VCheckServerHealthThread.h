#pragma once

// The per-server health poller of the servers-and-folders tree: a waitable-timer thread that
// borrows an execute session for one tick, rates the server with CalculateMonitorState and
// posts the state to the tree's window as CVCheckServerHealthThread::m_stcuiMessage. A stop
// request never waits; the set of pollers waits for the thread before it deletes it.

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/VThreadWaitableTimerBased.h"
#include "gui/explore/tree/ExploreTreeSeams.h"

#include <cstdint>
#include <map>
#include <memory>

class CVCheckServerHealthThreads;

class CVCheckServerHealthThread : public CVThreadWaitableTimerBased, public IVExecuteSessionThread
{
public:
    enum EHealthState
    {
        eNotDetermined = -1,
        eHealthy = 0,
        eWarning = 1,
        eAlarm = 2,
    };

    // The object in wParam; lParam says which kind (kCheckDone for SMessageCheckDone).
    // The receiving window deletes it.
    struct SMessage : public CDynamicCastEnabler
    {
        std::uint16_t usServerId = 0;
    };
    struct SMessageCheckDone : public SMessage
    {
        int iHealthState = eNotDetermined;
    };
    static constexpr LPARAM kCheckDone = 1;
    static const UINT m_stcuiMessage;

    static constexpr DWORD kPeriodMs = 60000;

    // Named "CheckServerHealth-" + the server id; not started.
    CVCheckServerHealthThread(std::uint16_t serverId, CVCheckServerHealthThreads* owner, HWND target,
                              ULONGLONG intervalMs = kPeriodMs, ULONGLONG firstDelayMs = 0,
                              CVThreadManager* manager = nullptr, int priority = 3, DWORD stackSize = 0);
    // Stops and waits for a thread still running.
    ~CVCheckServerHealthThread() override;

    DWORD GetStopTimeoutMs() override { return 0; }
    // One tick: false (the thread ends) without a target; nothing posted without a session.
    bool ExecuteTimedAction() override;

    // IVExecuteSessionThread, called on the UI thread by the session pools; passed on to the
    // owner set (without one, this poller stops and waits itself).
    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    std::uint16_t GetServerId() const { return m_usServerId; }

private:
    const std::uint16_t m_usServerId;
    const HWND m_hTarget;
    CVCheckServerHealthThreads* const m_pOwner;
};

// The tree's set of health pollers: at most one per server, owned by the set. UI thread.
class CVCheckServerHealthThreads : public kez::explore::ITreeHealthThreads
{
public:
    CVCheckServerHealthThreads() = default;
    CVCheckServerHealthThreads(const CVCheckServerHealthThreads&) = delete;
    CVCheckServerHealthThreads& operator=(const CVCheckServerHealthThreads&) = delete;
    // Stops every poller, then waits for each.
    ~CVCheckServerHealthThreads() override;

    // A poller with the default period for the server; false when it has one or it fails.
    bool Start(std::uint16_t serverId, HWND treeWindow) override;
    bool StopAndRemove(std::uint16_t serverId) override;

    // With another period and first delay.
    bool Start(std::uint16_t serverId, HWND treeWindow, ULONGLONG intervalMs, ULONGLONG firstDelayMs);
    // Asks the server's poller to end without waiting; false when there is none.
    bool StopHealthCheckThread(std::uint16_t serverId);
    // Waits without time limit for the server's poller, then removes and deletes it; false
    // when there is none.
    bool WaitForHealthCheckThreadEnd(std::uint16_t serverId);
    bool Contains(std::uint16_t serverId) const { return m_threads.contains(serverId); }

private:
    std::map<std::uint16_t, std::unique_ptr<CVCheckServerHealthThread>> m_threads;
};
