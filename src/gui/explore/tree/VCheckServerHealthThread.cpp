#include "gui/explore/tree/VCheckServerHealthThread.h"

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"

#include <string>

namespace {

const wchar_t kSessionActivity[] =
    L"CVCheckServerHealthThread::ExecuteTimedAction: CVDBAdmin::GetMonitoringDataEx and related";

} // namespace

const UINT CVCheckServerHealthThread::m_stcuiMessage =
    kez::win::RegisterWindowMessageOwned<CVCheckServerHealthThread::SMessage>(
        L"CVCheckServerHealthThread::m_stcuiMessage", kez::win::EParamOwner::WParam);

CVCheckServerHealthThread::CVCheckServerHealthThread(std::uint16_t serverId, CVCheckServerHealthThreads* owner,
                                                     HWND target, ULONGLONG intervalMs, ULONGLONG firstDelayMs,
                                                     CVThreadManager* manager, int priority, DWORD stackSize)
    : CVThreadWaitableTimerBased(intervalMs, firstDelayMs, 0, manager, priority, stackSize,
                                 "CheckServerHealth-" + std::to_string(serverId), false),
      m_usServerId(serverId), m_hTarget(target), m_pOwner(owner)
{
}

CVCheckServerHealthThread::~CVCheckServerHealthThread()
{
    // The tick reads this object's members: end the thread before they go.
    if (GetManager() == nullptr && IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

bool CVCheckServerHealthThread::ExecuteTimedAction()
{
    if (m_hTarget == nullptr)
        return false;
    CVAcquireExecuteSession borrow(kSessionActivity, m_usServerId, this, L"", L"", true);
    CKezDbServerBase* session = borrow.GetSession();
    if (session == nullptr)
        return true;
    SServerMonitorData record(m_usServerId, L"", 0, L"", false);
    kez::monitor::ReadMonitoringValues(*session, record);
    auto* message = new SMessageCheckDone;
    message->usServerId = m_usServerId;
    message->iHealthState = CalculateMonitorState(record);
    // A failed post leaves the object with us.
    if (!PostMessageW(m_hTarget, m_stcuiMessage, reinterpret_cast<WPARAM>(static_cast<SMessage*>(message)), kCheckDone))
        delete message;
    return true;
}

void CVCheckServerHealthThread::DoStopThread()
{
    if (m_pOwner != nullptr)
        m_pOwner->StopHealthCheckThread(m_usServerId);
    else
        Stop(nullptr, 1);
}

void CVCheckServerHealthThread::WaitForThreadEnd()
{
    if (m_pOwner != nullptr)
        m_pOwner->WaitForHealthCheckThreadEnd(m_usServerId);
    else if (IsRunning())
        WaitForSingleObject(GetThreadHandle(), INFINITE);
}

CVCheckServerHealthThreads::~CVCheckServerHealthThreads()
{
    for (auto& [id, thread] : m_threads)
        thread->Stop(nullptr, 1);
    for (auto& [id, thread] : m_threads)
        if (thread->IsRunning())
            WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
}

bool CVCheckServerHealthThreads::Start(std::uint16_t serverId, HWND treeWindow)
{
    return Start(serverId, treeWindow, CVCheckServerHealthThread::kPeriodMs, 0);
}

bool CVCheckServerHealthThreads::Start(std::uint16_t serverId, HWND treeWindow, ULONGLONG intervalMs,
                                       ULONGLONG firstDelayMs)
{
    if (m_threads.contains(serverId))
        return false;
    auto thread = std::make_unique<CVCheckServerHealthThread>(serverId, this, treeWindow, intervalMs, firstDelayMs);
    if (!thread->Start(nullptr))
        return false;
    m_threads.emplace(serverId, std::move(thread));
    return true;
}

bool CVCheckServerHealthThreads::StopAndRemove(std::uint16_t serverId)
{
    if (!StopHealthCheckThread(serverId))
        return false;
    return WaitForHealthCheckThreadEnd(serverId);
}

bool CVCheckServerHealthThreads::StopHealthCheckThread(std::uint16_t serverId)
{
    auto it = m_threads.find(serverId);
    if (it == m_threads.end())
        return false;
    it->second->Stop(nullptr, 1);
    return true;
}

bool CVCheckServerHealthThreads::WaitForHealthCheckThreadEnd(std::uint16_t serverId)
{
    auto it = m_threads.find(serverId);
    if (it == m_threads.end())
        return false;
    if (it->second->IsRunning())
        WaitForSingleObject(it->second->GetThreadHandle(), INFINITE);
    m_threads.erase(it);
    return true;
}
