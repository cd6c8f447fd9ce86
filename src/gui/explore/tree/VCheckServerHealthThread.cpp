#include "gui/explore/tree/VCheckServerHealthThread.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/SeamSlot.h"

#include <chrono>

namespace kez::explore {

namespace {

class CHealthyServerCheck : public IServerHealthCheck
{
public:
    int CheckServerHealth(std::uint16_t) override { return CVCheckServerHealthThread::eHealthy; }
};

TSeamSlot<IServerHealthCheck, CHealthyServerCheck> g_healthCheck;

} // namespace

IServerHealthCheck* SetServerHealthCheck(IServerHealthCheck* p)
{
    return g_healthCheck.Set(p);
}

IServerHealthCheck& GetServerHealthCheck()
{
    return g_healthCheck.Get();
}

} // namespace kez::explore

const UINT CVCheckServerHealthThread::m_stcuiMessage =
    kez::win::RegisterWindowMessageOwned<CVCheckServerHealthThread::SMessage>(
        L"CVCheckServerHealthThread::m_stcuiMessage", kez::win::EParamOwner::WParam);

CVCheckServerHealthThread::CVCheckServerHealthThread(std::uint16_t serverId, HWND receiver, DWORD periodMs,
                                                     DWORD firstDelayMs)
    : m_usServerId(serverId), m_hReceiver(receiver), m_dwPeriodMs(periodMs), m_dwFirstDelayMs(firstDelayMs),
      m_strName("CheckServerHealth-" + std::to_string(serverId))
{
}

CVCheckServerHealthThread::~CVCheckServerHealthThread()
{
    Stop();
    WaitForThreadEnd();
}

bool CVCheckServerHealthThread::Start()
{
    if (m_thread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = false;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CVCheckServerHealthThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
}

void CVCheckServerHealthThread::WaitForThreadEnd()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CVCheckServerHealthThread::Run()
{
    kez::utils::SetThreadName(GetCurrentThreadId(), m_strName);
    DWORD waitMs = m_dwFirstDelayMs;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_bStop; }))
                return;
        }
        auto* message = new SMessageCheckDone;
        message->usServerId = m_usServerId;
        message->iHealthState = kez::explore::GetServerHealthCheck().CheckServerHealth(m_usServerId);
        // A failed post leaves the object with us.
        if (!PostMessageW(m_hReceiver, m_stcuiMessage, reinterpret_cast<WPARAM>(static_cast<SMessage*>(message)),
                          kCheckDone))
            delete message;
        waitMs = m_dwPeriodMs;
    }
}

CVCheckServerHealthThreads::~CVCheckServerHealthThreads()
{
    for (auto& [id, thread] : m_threads)
        thread->Stop();
    for (auto& [id, thread] : m_threads)
        thread->WaitForThreadEnd();
}

bool CVCheckServerHealthThreads::Start(std::uint16_t serverId, HWND treeWindow)
{
    if (m_threads.count(serverId) != 0)
        return false;
    auto thread = std::make_unique<CVCheckServerHealthThread>(serverId, treeWindow);
    if (!thread->Start())
        return false;
    m_threads.emplace(serverId, std::move(thread));
    return true;
}

bool CVCheckServerHealthThreads::StopAndRemove(std::uint16_t serverId)
{
    if (!Stop(serverId))
        return false;
    return Remove(serverId);
}

bool CVCheckServerHealthThreads::Stop(std::uint16_t serverId)
{
    auto it = m_threads.find(serverId);
    if (it == m_threads.end())
        return false;
    it->second->Stop();
    return true;
}

bool CVCheckServerHealthThreads::Remove(std::uint16_t serverId)
{
    auto it = m_threads.find(serverId);
    if (it == m_threads.end())
        return false;
    it->second->WaitForThreadEnd();
    m_threads.erase(it);
    return true;
}
