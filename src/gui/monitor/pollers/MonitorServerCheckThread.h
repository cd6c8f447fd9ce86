#pragma once

// The monitor servers window's poller: one per monitored server, a waitable-timer thread that
// borrows an execute session for one tick, reads the server's monitoring values into a new
// record and posts it to the window. The window evaluates the record (CalculateMonitorState).

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/VThreadWaitableTimerBased.h"

#include <cstdint>

// What a poller asks of the window that owns it when the session pool takes its server's
// sessions back. Both run on the UI thread.
class IMonitorServerCheckThreadOwner
{
public:
    virtual ~IMonitorServerCheckThreadOwner() = default;
    // Asks the server's poller to stop without waiting; false when the server has none.
    virtual bool StopMonitorServerCheckThread(std::uint16_t serverId) = 0;
    // Waits without time limit until the server's poller has ended, removes and deletes it
    // and removes the server's entry.
    virtual bool RemoveMonitoredServer(std::uint16_t serverId) = 0;
};

class CMonitorServerCheckThread : public CVThreadWaitableTimerBased, public IVExecuteSessionThread
{
public:
    // WPARAM: a heap SServerMonitorData the receiver owns (State -1, not evaluated); LPARAM 0.
    static const UINT g_uiCheckDone;

    // The thread is named "MonitorServerCheck-" + the head's server id; it is not started.
    CMonitorServerCheckThread(const SServerMonitorData& head, IMonitorServerCheckThreadOwner* owner, HWND target,
                              ULONGLONG intervalMs, ULONGLONG firstDelayMs, CVThreadManager* manager, int priority,
                              DWORD stackSize);
    ~CMonitorServerCheckThread() override;

    // A stop request never waits; the owner waits for the thread handle itself.
    DWORD GetStopTimeoutMs() override { return 0; }
    // One tick: a session, one record, one post. False (the thread ends) without a target.
    bool ExecuteTimedAction() override;

    // IVExecuteSessionThread, called on the UI thread by the session pools; passed on to the
    // owner (without one, the poller stops and waits itself).
    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    std::uint16_t GetServerId() const { return m_head.nServerId; }
    const SServerMonitorData& GetHead() const { return m_head; }

private:
    const SServerMonitorData m_head;
    IMonitorServerCheckThreadOwner* const m_pOwner;
    const HWND m_hTarget;
};
