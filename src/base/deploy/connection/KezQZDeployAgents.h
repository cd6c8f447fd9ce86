#pragma once

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/deploy/connection/KezQZDeployAgentName.h"
#include "base/deploy/connection/VUDPTCPReceiver.h"
#include "base/options/VAgent.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/Singleton.h"
#include "base/utilities/VThreadWaitableTimerBased.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CKezQZDeployAgents;

// One search for deploy agents: the search datagram by unicast to every configured agent,
// then by broadcast to every configured UDP port, the answers handed to OnUDPAnswer. Each
// start searches once and ends.
class CVThreadGetDeployAgentsBase : public CVThreadWaitableTimerBased, public CVUDPTCPReceiver
{
public:
    static constexpr const char* kName = "GetDeployAgents";
    static constexpr int kSendAttempts = 4;

    explicit CVThreadGetDeployAgentsBase(DWORD dwReceiveTimeoutMs);
    ~CVThreadGetDeployAgentsBase() override;

    bool ExecuteTimedAction() override;
    virtual bool OnExecuteTimedActionFinished() { return true; }

protected:
    // What one search asks; showMessages tells whether a missing port is worth a message.
    struct SSearchTargets
    {
        std::vector<CVAgent> agents;
        std::vector<unsigned short> ports;
        DWORD receiveTimeoutMs = CVAgent::kDefaultUDPReceiveTimeout;
        bool showMessages = true;
    };
    // The agents of the login profile in effect, or the configured agents and ports.
    virtual SSearchTargets GetSearchTargets();
    virtual void ShowMessage(const wchar_t* text, UINT icon);

private:
    bool IsStopSet();
    void SearchByUnicast(const std::vector<CVAgent>& agents, const std::string& datagram);
    void SearchByBroadcast(const std::vector<unsigned short>& ports, DWORD receiveTimeoutMs,
                           const std::string& datagram);
};

// The search of the agent registry: records each answer in the registry and finishes the
// registry's request when the search ends.
class CVThreadGetDeployAgents : public CVThreadGetDeployAgentsBase
{
public:
    CVThreadGetDeployAgents(CKezQZDeployAgents* registry, DWORD dwReceiveTimeoutMs);
    ~CVThreadGetDeployAgents() override;

    bool OnExecuteTimedActionFinished() override;
    void OnUDPAnswer(const std::string& line, const ACE_INET_Addr& sender, const bool* broadcast,
                     const std::wstring* host) override;

private:
    CKezQZDeployAgents* m_pRegistry;
};

// The deploy agents found on the network by the last search, by name. A window asks for
// them with GetAvailableDeployAgents and receives g_stcuiMessageDeployAgentFound for each
// newly found agent (when it asks for that) and g_stcuiMessageDeployAgentsRefreshed with the
// whole result; other code looks one up with GetDeployAgent.
class CKezQZDeployAgents : public kez::utils::TSingleton<CKezQZDeployAgents, 5, CKezQZDeployAgents>
{
    friend class kez::utils::TSingleton<CKezQZDeployAgents, 5, CKezQZDeployAgents>;

public:
    using CMapNameToIP = std::map<CKezQZDeployAgentName, std::wstring>;

    // wParam a new CKezQZDeployAgentName; lParam 0.
    static const UINT g_stcuiMessageDeployAgentFound;
    // wParam a new CMapNameToIP, or null; lParam 0.
    static const UINT g_stcuiMessageDeployAgentsRefreshed;

    ~CKezQZDeployAgents() override;

    // Starts a search, or serves the last complete one when force is false; the result goes
    // to hwnd. Waits while an earlier request is open.
    void GetAvailableDeployAgents(HWND hwnd, bool force, bool postEachAgent);
    // An earlier request is still open: a new one would wait for its search to end.
    bool IsRequestOpen() const;
    // Copies the record of the name (any case) once no request is open and a search has
    // completed, waiting up to timeoutMs for that; timedOut tells a time-out.
    bool GetDeployAgent(const std::wstring& name, CKezQZDeployAgentInfo& info, DWORD& timeoutMs,
                        bool* timedOut = nullptr);

    // Adds the record under the name (any case) when no agent of that name is known, once no
    // request is open and a search has completed, waiting up to timeoutMs for that; false
    // when it was not added.
    bool AddDeployAgent(const std::wstring& name, const CKezQZDeployAgentInfo& info, DWORD timeoutMs);

    // For the search thread.
    void AddFoundAgent(const CKezQZDeployAgentName& name, const CKezQZDeployAgentInfo& info);
    void CreateFillAndPostMapDAIPAddressToDAName();
    void OnSearchFinished();

private:
    CKezQZDeployAgents();

    std::map<CKezQZDeployAgentName, CKezQZDeployAgentInfo> m_mapAgents;
    HWND m_hwndRequesting = nullptr;
    bool m_bPostEachAgent = false;
    std::unique_ptr<CVThreadGetDeployAgents> m_pThread;
    CVLightLock m_lockList;
    // Set while no request is open.
    HANDLE m_hRequestGate = nullptr;
    // Set when a search has ended and its result is complete.
    HANDLE m_hSearchDone = nullptr;
};
