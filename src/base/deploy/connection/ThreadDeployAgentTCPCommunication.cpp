#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"

#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"

namespace {

std::string ThreadName(const std::wstring& agent)
{
    return "DA-TCP-Com+" + kez::utils::WideToUtf8(agent);
}

} // namespace

CThreadDeployAgentTCPCommunication::CThreadDeployAgentTCPCommunication(ACE_HANDLE hSocket, const std::wstring& strAgent,
                                                                       CDeployAgentTCPCommunicationManager* pManager,
                                                                       DWORD dwReceiveBufferSize, int iPriorityLevel,
                                                                       DWORD dwStackSize)
    : CVThreadTCPConnection(hSocket, ThreadName(strAgent), pManager, dwReceiveBufferSize, iPriorityLevel, dwStackSize),
      m_strAgent(strAgent), m_uiHandshakeVariant(GetConsoleHandshakeVariant(LoadDeployAgentHandshakeSetting()))
{
}

CThreadDeployAgentTCPCommunication::~CThreadDeployAgentTCPCommunication() = default;

void CThreadDeployAgentTCPCommunication::OnClosed()
{
    PostStartedTasks();
    CVLightLockGuard guard(m_lockListeners);
    for (const auto& [hwnd, listener] : m_mapListeners)
        PostMessageW(hwnd, m_stcuiConnectionIsClosed, 0, static_cast<LPARAM>(listener.m_ui64UserData));
}

void CThreadDeployAgentTCPCommunication::AddListener(HWND hwnd, const std::set<int>& codes, std::uint64_t userData)
{
    CVLightLockGuard guard(m_lockListeners);
    SListener& listener = m_mapListeners[hwnd];
    listener.m_setCodes = codes;
    listener.m_ui64UserData = userData;
}

void CThreadDeployAgentTCPCommunication::SetAnswersInterestedIn(HWND hwnd, const std::set<int>& codes)
{
    CVLightLockGuard guard(m_lockListeners);
    m_mapListeners[hwnd].m_setCodes = codes;
}

bool CThreadDeployAgentTCPCommunication::RemoveListener(HWND hwnd)
{
    CVLightLockGuard guard(m_lockListeners);
    return m_mapListeners.erase(hwnd) != 0;
}

std::size_t CThreadDeployAgentTCPCommunication::GetListenerCount()
{
    CVLightLockGuard guard(m_lockListeners);
    return m_mapListeners.size();
}

bool CThreadDeployAgentTCPCommunication::IsListenerRegistered(HWND hwnd)
{
    CVLightLockGuard guard(m_lockListeners);
    return m_mapListeners.count(hwnd) != 0;
}

bool CThreadDeployAgentTCPCommunication::Send(const std::string& text, DWORD dwTimeoutMs)
{
    return SendText(text, &dwTimeoutMs);
}
