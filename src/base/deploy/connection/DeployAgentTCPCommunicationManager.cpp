#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"

#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/platform/win/Messages.h"

#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <new>
#include <set>

CDeployAgentTCPCommunicationManager::CDeployAgentTCPCommunicationManager() = default;

CDeployAgentTCPCommunicationManager::~CDeployAgentTCPCommunicationManager()
{
    // The connections end before the map their manager keeps goes.
    StopAllThreads(1);
    WaitForAllThreads();
}

CThreadDeployAgentTCPCommunication* CDeployAgentTCPCommunicationManager::FindConnection(const ACE_INET_Addr& address,
                                                                                        DWORD dwThreadId)
{
    std::set<CVThreadBase*> threads;
    if (!GetThreads(threads, true, dwThreadId) || threads.empty())
        return nullptr;
    auto* thread = static_cast<CThreadDeployAgentTCPCommunication*>(*threads.begin());
    // A thread id the system gave anew to another agent's connection is no match.
    if (thread->GetAgentAddress() != address)
        return nullptr;
    return thread;
}

bool CDeployAgentTCPCommunicationManager::LookUp(const ACE_INET_Addr& address, DWORD& dwThreadId)
{
    CVLightLockGuard guard(m_lockAddresses);
    const auto found = m_mapAddresses.find(address);
    if (found == m_mapAddresses.end())
        return false;
    dwThreadId = found->second;
    return true;
}

bool CDeployAgentTCPCommunicationManager::Register(const ACE_INET_Addr& address, const std::wstring& agent,
                                                   const HWND& hwnd, const std::set<int>& codes, std::uint64_t userData)
{
    CVLightLockGuard addressGuard(m_lockAddresses);
    for (;;) {
        const auto found = m_mapAddresses.find(address);
        if (found == m_mapAddresses.end())
            break;
        CVLightLockGuard threadsGuard(GetLock());
        CThreadDeployAgentTCPCommunication* thread = FindConnection(address, found->second);
        if (thread == nullptr) {
            // The connection ended on its own: connect anew.
            m_mapAddresses.erase(address);
            continue;
        }
        thread->AddListener(hwnd, codes, userData);
        if (thread->IsHandshakeValidated()) {
            using SValidated = CThreadDeployAgentTCPCommunication::SAnswer<EValidateHandshakeError>;
            auto* answer = new (std::nothrow) SValidated(101, userData, static_cast<EValidateHandshakeError>(0));
            if (answer != nullptr &&
                !PostMessageW(
                    hwnd, CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedAnswer,
                    reinterpret_cast<WPARAM>(static_cast<CThreadDeployAgentTCPCommunication::SAnswerBase*>(answer)),
                    static_cast<LPARAM>(userData)))
                delete answer;
        }
        return true;
    }

    ACE_SOCK_Stream stream;
    ACE_SOCK_Connector connector;
    ACE_Time_Value timeout;
    timeout.msec(static_cast<long>(kConnectTimeoutMs));
    if (connector.connect(stream, address, &timeout, ACE_Addr::sap_any, 0, 0, 0, 0) != 0)
        return false;
    auto* thread = new (std::nothrow) CThreadDeployAgentTCPCommunication(
        stream.get_handle(), agent, this, CThreadDeployAgentTCPCommunication::kReceiveBufferSize,
        CVThreadBase::kNormalPriorityLevel, 0);
    if (thread == nullptr) {
        stream.close();
        return false;
    }
    thread->SetAgentAddress(address);
    thread->AddListener(hwnd, codes, userData);
    // The id is read under the thread-set lock: a connection that ends at once is gone after.
    const DWORD dwThreadId = StartThread(thread, false);
    if (dwThreadId == 0) {
        // The thread object owns the socket and closes it as it goes.
        RemoveAndDeleteThread(thread);
        return false;
    }
    m_mapAddresses[address] = dwThreadId;
    return true;
}

bool CDeployAgentTCPCommunicationManager::UnRegister(const ACE_INET_Addr& address, const HWND& hwnd)
{
    CVLightLockGuard addressGuard(m_lockAddresses);
    const auto found = m_mapAddresses.find(address);
    if (found == m_mapAddresses.end())
        return false;
    const DWORD dwThreadId = found->second;
    CVLightLockGuard threadsGuard(GetLock());
    CThreadDeployAgentTCPCommunication* thread = FindConnection(address, dwThreadId);
    if (thread == nullptr)
        return false;
    const bool removed = thread->RemoveListener(hwnd);
    const std::size_t left = thread->GetListenerCount();
    threadsGuard.Leave();
    if (left == 0 && StopThread(dwThreadId, nullptr, 1, false))
        m_mapAddresses.erase(found);
    return removed;
}

bool CDeployAgentTCPCommunicationManager::SetAnswersInterestedIn(const ACE_INET_Addr& address, const HWND& hwnd,
                                                                 const std::set<int>& codes)
{
    DWORD dwThreadId = 0;
    if (!LookUp(address, dwThreadId))
        return false;
    CVLightLockGuard threadsGuard(GetLock());
    CThreadDeployAgentTCPCommunication* thread = FindConnection(address, dwThreadId);
    if (thread == nullptr)
        return false;
    thread->SetAnswersInterestedIn(hwnd, codes);
    return true;
}

bool CDeployAgentTCPCommunicationManager::Send(const ACE_INET_Addr& address, const std::string& text, DWORD dwTimeoutMs)
{
    DWORD dwThreadId = 0;
    if (!LookUp(address, dwThreadId))
        return false;
    CVLightLockGuard threadsGuard(GetLock());
    CThreadDeployAgentTCPCommunication* thread = FindConnection(address, dwThreadId);
    if (thread == nullptr || !thread->IsHandshakeValidated())
        return false;
    return thread->Send(text, dwTimeoutMs);
}

bool CDeployAgentTCPCommunicationManager::IsRegistered(const ACE_INET_Addr& address, const HWND& hwnd)
{
    DWORD dwThreadId = 0;
    if (!LookUp(address, dwThreadId))
        return false;
    CVLightLockGuard threadsGuard(GetLock());
    CThreadDeployAgentTCPCommunication* thread = FindConnection(address, dwThreadId);
    return thread != nullptr && thread->IsListenerRegistered(hwnd);
}

std::size_t CDeployAgentTCPCommunicationManager::GetAddressCount()
{
    CVLightLockGuard guard(m_lockAddresses);
    return m_mapAddresses.size();
}
