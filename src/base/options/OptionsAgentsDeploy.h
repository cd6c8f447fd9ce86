#pragma once

// Deploy agents: "\options\agents\deploy". Beside the scalar options the set keeps the
// UDP ports the agent search broadcasts on, below "\udp ports", and the agents
// configured by address, below "\ip addresses", one numbered entry key each.

#include "base/options/OptionsRegistryBased.h"
#include "base/options/VAgent.h"

#include <string>
#include <vector>

class COptionsAgentsDeploy : public COptionsRegistryBased
{
public:
    // Milliseconds to wait for agents' answers while searching.
    static constexpr unsigned int idUDPReceiveTimeoutInMSecs = 1;
    // Seconds between two requests for updates of running tasks.
    static constexpr unsigned int idDefaultIntervalForGettingRunningTasksUpdatesInSecs = 2;
    // Seconds between two attempts to reach an agent whose contact was lost.
    static constexpr unsigned int idDefaultIntervalForContactingLostDeployAgentsInSecs = 3;
    static constexpr unsigned int idTransferBufferSize = 4;

    static constexpr wchar_t g_szUDPPortsSubKey[] = L"\\udp ports";
    static constexpr wchar_t g_szAgentsSubKey[] = L"\\ip addresses";
    static constexpr wchar_t g_szIPAddressValueName[] = L"IP Address";
    static constexpr wchar_t g_szUDPPortValueName[] = L"UDP Port";
    static constexpr wchar_t g_szUDPReceiveTimeoutValueName[] = L"UDP Receive Timeout";
    static constexpr wchar_t g_szTransferBufferSizeValueName[] = L"TransferBufferSize";

    explicit COptionsAgentsDeploy(HKEY rootKey);
    COptionsAgentsDeploy(const COptionsAgentsDeploy& other);
    COptionsAgentsDeploy& operator=(const COptionsAgentsDeploy& other);
    ~COptionsAgentsDeploy() override;

    // Reads the lists after the options; false, with the lists untouched, when the
    // options cannot be read. Entries that cannot be read are skipped. A registry
    // without stored ports keeps the current port list.
    bool Load() override;
    // Writes the changed options, then each list that differs from lastWritten's, whole
    // and renumbered. A lastWritten that is no deploy-agent set is a programming error:
    // reported, and false without touching the lists.
    bool Write(CRow* lastWritten) override;

    // Options, port lists and agent lists all equal (agent names do not count).
    bool operator==(const COptionsAgentsDeploy& other) const;
    bool operator!=(const COptionsAgentsDeploy& other) const { return !(*this == other); }

    // The ports to broadcast on, in this order.
    std::vector<unsigned short> m_vecUDPPorts;
    std::vector<CVAgent> m_vecAgents;

private:
    void LoadUDPPorts();
    void LoadAgents();
    void WriteUDPPorts();
    void WriteAgents();
    // The entry key names below listKey, sorted, without duplicates.
    std::vector<std::wstring> GetEntryNames(const std::wstring& listKey);
    void DeleteEntries(const std::wstring& listKey);

    std::wstring m_strSetKey;
};
