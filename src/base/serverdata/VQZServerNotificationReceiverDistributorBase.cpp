#include "base/serverdata/VQZServerNotificationReceiverDistributorBase.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/ProcessUtilities.h"

namespace KezServerData {

namespace {

constexpr std::uint32_t kReplicationPriority = 0x800;

} // namespace

bool CVNotificationQueueThread::EnsureWorker(unsigned (*proc)(void*), void* argument)
{
    if (m_hThread.load() != nullptr)
        return true;
    CVLightLockGuard guard(m_startLock);
    if (m_bStop.load())
        return false;
    if (m_hWakeUp.load() == nullptr) {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (event == nullptr)
            return false;
        m_hWakeUp = event;
    }
    if (m_hThread.load() == nullptr) {
        unsigned threadId = 0;
        const std::uintptr_t thread =
            _beginthreadex(nullptr, kWorkerStackSize, proc, argument, CREATE_SUSPENDED, &threadId);
        if (thread == 0)
            return false;
        HANDLE handle = reinterpret_cast<HANDLE>(thread);
        SetThreadPriority(handle, kez::utils::THREAD_PRIORITY_NORMAL);
        m_hThread = handle;
        ResumeThread(handle);
    }
    return true;
}

void CVNotificationQueueThread::StopAndJoin()
{
    CVLightLockGuard guard(m_startLock);
    m_bStop = true;
    HANDLE thread = m_hThread.exchange(nullptr);
    HANDLE event = m_hWakeUp.exchange(nullptr);
    if (thread != nullptr && event != nullptr) {
        SetEvent(event);
        WaitForSingleObject(thread, INFINITE);
    }
    if (thread != nullptr)
        CloseHandle(thread);
    if (event != nullptr)
        CloseHandle(event);
    if (HANDLE mutex = m_hOutputMutex.exchange(nullptr))
        CloseHandle(mutex);
}

CKezDbServerBase* CVNotificationQueueThread::AcquireSession(const std::wstring& text, std::uint16_t serverId,
                                                            std::uint32_t* result)
{
    CKezDbServer* server = CKezDbServers::PeekInstance() ? CKezDbServers::PeekInstance()->GetServer(serverId) : nullptr;
    if (server == nullptr) {
        if (result != nullptr)
            *result = kResultNoServer;
        return nullptr;
    }
    if (server->IsDeployReplicationServer() && server->GetSessionPriority() != kReplicationPriority) {
        if (result != nullptr)
            *result = kResultReplicationWithoutPriority;
        return nullptr;
    }
    CVExecuteSessions* pool = GetSessionPool();
    if (pool == nullptr) {
        if (result != nullptr)
            *result = CVExecuteSessions::eResultOpenFailed;
        return nullptr;
    }
    return pool->Acquire(text, serverId, false, server, nullptr, result, nullptr, false, 1);
}

void CVNotificationQueueThread::ReleaseSession(CKezDbServerBase*& session)
{
    if (session == nullptr)
        return;
    if (CVExecuteSessions* pool = GetSessionPool())
        pool->Release(&session);
}

CVExecuteSessions* CVNotificationQueueThread::GetSessionPool()
{
    return KezServers::GetExecuteSessions();
}

void CVNotificationQueueThread::NameWorkerThread(const std::string& name)
{
    kez::utils::SetThreadName(GetCurrentThreadId(), name);
}

void CVNotificationQueueThread::WakeUserInterface()
{
    if (HWND main = CKezDbServers::GetMainWindow())
        PostMessageW(main, WM_NULL, 0, 0);
}

} // namespace KezServerData
