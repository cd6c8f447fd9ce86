/*
 * On each timer tick a poller borrows a session for its server, fills a heap record and hands it
 * to the target window by a posted message. Stop and wait requests go to the owner by server id,
 * or act on the thread directly when there is no owner. The members the tick reads are const and
 * set in the constructor.
 */
#include "gui/monitor/pollers/MonitorServerCheckThread.h"

#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"

#include <string>

namespace {

const wchar_t kSessionActivity[] =
    L"Monitor servers: CMonitorServerCheckThread::Function: DBAdmin::GetMonitoringDataEx + eventually: "
    L"DBAdmin::IsClusterConnected + DBAdmin::GetServerState + DBAdmin::GetClusterWaitingForSwitchbackStartTime";

} // namespace

const UINT CMonitorServerCheckThread::g_uiCheckDone = kez::win::RegisterWindowMessageOwned<SServerMonitorData>(
    L"CMonitorServerCheckThread::g_uiCheckDone", kez::win::EParamOwner::WParam);

CMonitorServerCheckThread::CMonitorServerCheckThread(const SServerMonitorData& head,
                                                     IMonitorServerCheckThreadOwner* owner, HWND target,
                                                     ULONGLONG intervalMs, ULONGLONG firstDelayMs,
                                                     CVThreadManager* manager, int priority, DWORD stackSize)
    : CVThreadWaitableTimerBased(intervalMs, firstDelayMs, 0, manager, priority, stackSize,
                                 "MonitorServerCheck-" + std::to_string(head.nServerId), false),
      m_head(SServerMonitorData::HeadOf(head)), m_pOwner(owner), m_hTarget(target)
{
}

// With a manager nothing waits here, so the thread must have ended before the poller is deleted.
CMonitorServerCheckThread::~CMonitorServerCheckThread()
{
    // The tick reads this object's members: end the thread before they go.
    if (GetManager() == nullptr && IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

bool CMonitorServerCheckThread::ExecuteTimedAction()
{
    if (m_hTarget == nullptr)
        return false;
    CVAcquireExecuteSession borrow(kSessionActivity, m_head.nServerId, this, L"", L"", true);
    CKezDbServerBase* session = borrow.GetSession();
    // Without a session this tick posts nothing; returning true keeps the timer running, so the
    // next tick tries again.
    if (session == nullptr)
        return true;
    // Each tick needs its own record, because a successful post gives it away.
    auto* record = new SServerMonitorData(SServerMonitorData::HeadOf(m_head));
    kez::monitor::ReadMonitoringValues(*session, *record);
    // A failed post (the window is gone) leaves the record with the sender.
    if (!PostMessageW(m_hTarget, g_uiCheckDone, reinterpret_cast<WPARAM>(record), 0))
        delete record;
    return true;
}

void CMonitorServerCheckThread::DoStopThread()
{
    if (m_pOwner != nullptr)
        m_pOwner->StopMonitorServerCheckThread(m_head.nServerId);
    else
        Stop(nullptr, 1);
}

// Call DoStopThread first: the wait has no time limit, and a poller that is still ticking would
// hold the caller here.
void CMonitorServerCheckThread::WaitForThreadEnd()
{
    // The owner deletes this poller; nothing of it is touched after the call.
    if (m_pOwner != nullptr)
        m_pOwner->RemoveMonitoredServer(m_head.nServerId);
    else if (IsRunning())
        WaitForSingleObject(GetThreadHandle(), INFINITE);
}
