#include "base/deploy/connection/KezQZDeployAgents.h"

#include "base/deploy/connection/VUDPCommandInterpreterApplication.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/net/UdpSearch.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <ace/SOCK_Dgram.h>

#include <netinet/in.h>
#include <new>
#include <sched.h>
#include <sys/socket.h>

namespace {

const wchar_t* const kNoPortsNoAgents =
    L"No UDP-port(s) specified in 'Preferences->Agents->Deploy' for searching deploy agents.\n\nPlease add at "
    L"least one UDP port there and then try again.";
const wchar_t* const kNoPortsOnlyAgents =
    L"No UDP-port(s) specified in 'Preferences->Agents->Deploy' for searching deploy agents.\n\nOnly deploy agents "
    L"specified in list of deploy agents will be found!";
const wchar_t* const kNoUnicastSocket = L"Could not open socket needed for contacting running deploy agents!";
const wchar_t* const kNoBroadcastSocket = L"Could not open socket needed for searching running deploy agents!";

bool OpenSocket(ACE_SOCK_Dgram& socket, bool broadcast)
{
    if (socket.open(ACE_INET_Addr(static_cast<u_short>(0), static_cast<ACE_UINT32>(INADDR_ANY)), AF_INET) != 0)
        return false;
    int on = 1;
    if (broadcast && socket.set_option(SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        socket.close();
        return false;
    }
    return true;
}

} // namespace

const UINT CKezQZDeployAgents::g_stcuiMessageDeployAgentFound =
    kez::win::RegisterWindowMessageOwned<CKezQZDeployAgentName>(L"CKezQZDeployAgents::g_stcuiMessageDeployAgentFound",
                                                                kez::win::EParamOwner::WParam);
const UINT CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed =
    kez::win::RegisterWindowMessageOwned<CKezQZDeployAgents::CMapNameToIP>(
        L"CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed", kez::win::EParamOwner::WParam);

// The search thread.

CVThreadGetDeployAgentsBase::CVThreadGetDeployAgentsBase(DWORD dwReceiveTimeoutMs)
    : CVThreadWaitableTimerBased(kName, false, 5ULL * dwReceiveTimeoutMs, 0, 1, CVThreadBase::kNormalPriorityLevel, 0)
{
}

CVThreadGetDeployAgentsBase::~CVThreadGetDeployAgentsBase() = default;

bool CVThreadGetDeployAgentsBase::IsStopSet()
{
    return WaitForSingleObject(GetStopEvent(), 0) == WAIT_OBJECT_0;
}

CVThreadGetDeployAgentsBase::SSearchTargets CVThreadGetDeployAgentsBase::GetSearchTargets()
{
    SSearchTargets targets;
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    std::wstring profile;
    if (GetCurrentLoginProfileName(profile) &&
        options->GetOptionsLoginProfiles()->GetDeployAgentsOfProfile(profile, targets.agents)) {
        targets.showMessages = false;
        return targets;
    }
    const COptionsAgentsDeploy* deploy = options->GetOptionsAgentsDeploy();
    targets.agents = deploy->m_vecAgents;
    targets.ports = deploy->m_vecUDPPorts;
    targets.receiveTimeoutMs = deploy->CopyValue<unsigned int>(COptionsAgentsDeploy::idUDPReceiveTimeoutInMSecs);
    return targets;
}

void CVThreadGetDeployAgentsBase::ShowMessage(const wchar_t* text, UINT icon)
{
    MessageBoxW(nullptr, text, kez::win::GetApplicationCaption().c_str(), MB_OK | icon);
}

bool CVThreadGetDeployAgentsBase::ExecuteTimedAction()
{
    const SSearchTargets targets = GetSearchTargets();
    if (targets.ports.empty()) {
        if (targets.agents.empty()) {
            if (targets.showMessages)
                ShowMessage(kNoPortsNoAgents, MB_ICONEXCLAMATION);
            return OnExecuteTimedActionFinished();
        }
        if (targets.showMessages)
            ShowMessage(kNoPortsOnlyAgents, MB_ICONINFORMATION);
    }
    const std::string datagram = BuildSearchDatagram();
    if (!targets.agents.empty())
        SearchByUnicast(targets.agents, datagram);
    if (!targets.ports.empty() && !IsStopSet())
        SearchByBroadcast(targets.ports, targets.receiveTimeoutMs, datagram);
    return OnExecuteTimedActionFinished();
}

void CVThreadGetDeployAgentsBase::SearchByUnicast(const std::vector<CVAgent>& agents, const std::string& datagram)
{
    ACE_SOCK_Dgram socket;
    if (!OpenSocket(socket, false)) {
        ShowMessage(kNoUnicastSocket, MB_ICONERROR);
        return;
    }
    const auto goOn = [this] { return !IsStopSet(); };
    for (const CVAgent& agent : agents) {
        if (IsStopSet())
            break;
        const std::string host = kez::utils::WideToUtf8(agent.m_strIPAddress);
        ACE_INET_Addr target;
        if (host.empty() || target.set(agent.m_usUDPPort, host.c_str(), 1, AF_INET) != 0)
            continue;
        if (!SendDatagram(socket, datagram, target, kSendAttempts, goOn))
            continue;
        int error = 0;
        ReceiveAnswers(socket, agent.m_uiUDPReceiveTimeout, nullptr, false, agent.m_strIPAddress, error,
                       [this] { return IsStopSet(); });
    }
    socket.close();
}

void CVThreadGetDeployAgentsBase::SearchByBroadcast(const std::vector<unsigned short>& ports, DWORD receiveTimeoutMs,
                                                    const std::string& datagram)
{
    ACE_SOCK_Dgram socket;
    if (!OpenSocket(socket, true)) {
        ShowMessage(kNoBroadcastSocket, MB_ICONERROR);
        return;
    }
    for (unsigned short port : ports) {
        if (IsStopSet())
            break;
        bool sent = false;
        for (int attempt = 0; attempt < kSendAttempts && !sent && !IsStopSet(); ++attempt) {
            // The targets come from the one seam every search of the console goes through.
            for (const sockaddr_in& address : kez::net::GetBroadcastTargets(port)) {
                const ACE_INET_Addr target(&address, sizeof address);
                if (socket.send(datagram.c_str(), datagram.size() + 1, target) ==
                    static_cast<ssize_t>(datagram.size() + 1))
                    sent = true;
            }
            if (!sent)
                sched_yield();
        }
        if (!sent)
            continue;
        int error = 0;
        ReceiveAnswers(socket, receiveTimeoutMs, nullptr, true, std::wstring(), error, [this] { return IsStopSet(); });
    }
    socket.close();
}

CVThreadGetDeployAgents::CVThreadGetDeployAgents(CKezQZDeployAgents* registry, DWORD dwReceiveTimeoutMs)
    : CVThreadGetDeployAgentsBase(dwReceiveTimeoutMs), m_pRegistry(registry)
{
}

CVThreadGetDeployAgents::~CVThreadGetDeployAgents()
{
    // The search uses this object's members; it ends before they go.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

bool CVThreadGetDeployAgents::OnExecuteTimedActionFinished()
{
    if (m_pRegistry == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The agent search has no registry!", true);
        return true;
    }
    m_pRegistry->OnSearchFinished();
    return true;
}

void CVThreadGetDeployAgents::OnUDPAnswer(const std::string& line, const ACE_INET_Addr& sender, const bool* broadcast,
                                          const std::wstring* host)
{
    if (m_pRegistry == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The agent search has no registry!", true);
        return;
    }
    CVUDPCommandInterpreterApplication interpreter;
    if (interpreter.Interpret(line) != 2)
        return;
    const SInitializeInfo* answer = interpreter.GetInitializeInfo();
    if (answer == nullptr)
        return;
    CKezQZDeployAgentInfo info;
    FillKezQZDeployAgentInfo(info, *answer, sender, broadcast, host);
    m_pRegistry->AddFoundAgent(CKezQZDeployAgentName(answer->agentName), info);
}

// The registry.

CKezQZDeployAgents::CKezQZDeployAgents()
{
    m_hRequestGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_hSearchDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD timeoutMs = CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->CopyValue<unsigned int>(
        COptionsAgentsDeploy::idUDPReceiveTimeoutInMSecs);
    m_pThread.reset(new (std::nothrow) CVThreadGetDeployAgents(this, timeoutMs));
}

CKezQZDeployAgents::~CKezQZDeployAgents()
{
    if (m_pThread) {
        if (!m_pThread->Stop(nullptr, 1) && m_pThread->SetSelfDeleting())
            m_pThread.release();
        m_pThread.reset();
    }
    if (m_hRequestGate != nullptr)
        CloseHandle(m_hRequestGate);
    if (m_hSearchDone != nullptr)
        CloseHandle(m_hSearchDone);
}

void CKezQZDeployAgents::GetAvailableDeployAgents(HWND hwnd, bool force, bool postEachAgent)
{
    WaitForSingleObject(m_hRequestGate, INFINITE);
    ResetEvent(m_hRequestGate);
    if (m_hwndRequesting != nullptr || m_bPostEachAgent)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"An earlier agent request is still open!", true);

    if (!m_pThread) {
        if (hwnd != nullptr)
            PostMessageW(hwnd, g_stcuiMessageDeployAgentsRefreshed, 0, 0);
        SetEvent(m_hRequestGate);
        return;
    }

    const bool done = WaitForSingleObject(m_hSearchDone, 0) == WAIT_OBJECT_0;
    if (done && !force) {
        m_hwndRequesting = hwnd;
        m_bPostEachAgent = postEachAgent;
        CreateFillAndPostMapDAIPAddressToDAName();
        return;
    }
    if (!done && m_pThread->IsRunning()) {
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
        m_hwndRequesting = hwnd;
        m_bPostEachAgent = postEachAgent;
        CreateFillAndPostMapDAIPAddressToDAName();
        return;
    }

    m_hwndRequesting = hwnd;
    m_bPostEachAgent = postEachAgent;
    if (done) {
        ResetEvent(m_hSearchDone);
        m_lockList.Enter();
        m_mapAgents.clear();
    } else {
        m_lockList.Enter();
    }
    if (m_pThread->GetThreadHandle() != nullptr)
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
    int result = 0;
    if (!m_pThread->Start(&result)) {
        // No search runs to finish the request: finish it here with what is known.
        OnSearchFinished();
    }
}

bool CKezQZDeployAgents::IsRequestOpen() const
{
    return WaitForSingleObject(m_hRequestGate, 0) == WAIT_TIMEOUT;
}

bool CKezQZDeployAgents::GetDeployAgent(const std::wstring& name, CKezQZDeployAgentInfo& info, DWORD& timeoutMs,
                                        bool* timedOut)
{
    if (timedOut != nullptr)
        *timedOut = false;
    const HANDLE events[2] = {m_hRequestGate, m_hSearchDone};
    if (WaitForMultipleObjects(2, events, TRUE, timeoutMs) == WAIT_TIMEOUT) {
        if (timedOut != nullptr)
            *timedOut = true;
        return false;
    }
    CVLightLockGuard guard(m_lockList);
    const auto found = m_mapAgents.find(CKezQZDeployAgentName(name));
    if (found == m_mapAgents.end())
        return false;
    info = found->second;
    return true;
}

bool CKezQZDeployAgents::AddDeployAgent(const std::wstring& name, const CKezQZDeployAgentInfo& info, DWORD timeoutMs)
{
    const HANDLE events[2] = {m_hRequestGate, m_hSearchDone};
    if (WaitForMultipleObjects(2, events, TRUE, timeoutMs) == WAIT_TIMEOUT)
        return false;
    CVLightLockGuard guard(m_lockList);
    return m_mapAgents.emplace(CKezQZDeployAgentName(name), info).second;
}

void CKezQZDeployAgents::AddFoundAgent(const CKezQZDeployAgentName& name, const CKezQZDeployAgentInfo& info)
{
    // The search holds the list lock, entered for it by the request.
    if (!m_mapAgents.emplace(name, info).second)
        return;
    if (m_hwndRequesting == nullptr || !m_bPostEachAgent)
        return;
    auto* copy = new (std::nothrow) CKezQZDeployAgentName(name);
    if (copy != nullptr &&
        !PostMessageW(m_hwndRequesting, g_stcuiMessageDeployAgentFound, reinterpret_cast<WPARAM>(copy), 0))
        delete copy;
}

void CKezQZDeployAgents::OnSearchFinished()
{
    m_lockList.Leave();
    SetEvent(m_hSearchDone);
    CreateFillAndPostMapDAIPAddressToDAName();
}

void CKezQZDeployAgents::CreateFillAndPostMapDAIPAddressToDAName()
{
    if (m_hwndRequesting == nullptr) {
        m_bPostEachAgent = false;
        SetEvent(m_hRequestGate);
        return;
    }
    auto* map = new (std::nothrow) CMapNameToIP;
    if (map != nullptr)
        for (const auto& [name, info] : m_mapAgents)
            map->emplace(name, info.m_strHostNetworkIP);
    if (!PostMessageW(m_hwndRequesting, g_stcuiMessageDeployAgentsRefreshed, reinterpret_cast<WPARAM>(map), 0))
        delete map;
    m_hwndRequesting = nullptr;
    m_bPostEachAgent = false;
    SetEvent(m_hRequestGate);
}
