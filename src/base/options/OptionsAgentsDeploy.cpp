#include "base/options/OptionsAgentsDeploy.h"

#include "base/options/OptionsNumberedList.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"

#include <algorithm>

COptionsAgentsDeploy::COptionsAgentsDeploy(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\agents\\deploy", rootKey),
      m_vecUDPPorts{CVAgent::kDefaultUDPPort}, m_strSetKey(GetKeyPath())
{
    AddOption<unsigned int>(idUDPReceiveTimeoutInMSecs, L"UDPReceiveTimeoutInMSecs", 100);
    AddOption<unsigned short>(idDefaultIntervalForGettingRunningTasksUpdatesInSecs,
                              L"DefaultIntervalForGettingRunningTasksUpdatesInSecs", 1);
    AddOption<unsigned short>(idDefaultIntervalForContactingLostDeployAgentsInSecs,
                              L"DefaultIntervalForContactingLostDeployAgentsInSecs", 5);
    AddOption<unsigned int>(idTransferBufferSize, L"TransferBufferSize", 1);
}

COptionsAgentsDeploy::COptionsAgentsDeploy(const COptionsAgentsDeploy& other)
    : COptionsRegistryBased(other), m_vecUDPPorts(other.m_vecUDPPorts), m_vecAgents(other.m_vecAgents),
      m_strSetKey(other.m_strSetKey)
{
}

COptionsAgentsDeploy& COptionsAgentsDeploy::operator=(const COptionsAgentsDeploy& other)
{
    COptionsRegistryBased::operator=(other);
    m_vecUDPPorts = other.m_vecUDPPorts;
    m_vecAgents = other.m_vecAgents;
    return *this;
}

COptionsAgentsDeploy::~COptionsAgentsDeploy() = default;

bool COptionsAgentsDeploy::operator==(const COptionsAgentsDeploy& other) const
{
    return IsEqual(other) && other.IsEqual(*this) && m_vecUDPPorts == other.m_vecUDPPorts &&
           m_vecAgents == other.m_vecAgents;
}

std::vector<std::wstring> COptionsAgentsDeploy::GetEntryNames(const std::wstring& listKey)
{
    CRegistryUtility& registry = GetRegistry();
    registry.SetSubKey(listKey);
    std::vector<std::wstring> names;
    registry.GetSubKeys(names, false, false);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void COptionsAgentsDeploy::LoadUDPPorts()
{
    CRegistryUtility& registry = GetRegistry();
    const std::wstring listKey = m_strSetKey + g_szUDPPortsSubKey;
    // Read into a list of its own, so that loading twice does not repeat the entries.
    std::vector<unsigned short> ports;
    for (const std::wstring& name : GetEntryNames(listKey)) {
        registry.SetSubKey(listKey + L"\\" + name);
        const int port = registry.GetInt(g_szUDPPortValueName, CVAgent::kDefaultUDPPort, false, false);
        if (registry.GetOpenResult() == ERROR_SUCCESS && registry.GetLastResult() == ERROR_SUCCESS)
            ports.push_back(static_cast<unsigned short>(port));
    }
    if (!ports.empty())
        m_vecUDPPorts = std::move(ports);
}

void COptionsAgentsDeploy::LoadAgents()
{
    CRegistryUtility& registry = GetRegistry();
    const std::wstring listKey = m_strSetKey + g_szAgentsSubKey;
    std::vector<CVAgent> agents;
    for (const std::wstring& name : GetEntryNames(listKey)) {
        registry.SetSubKey(listKey + L"\\" + name);
        const std::wstring address = registry.GetString(g_szIPAddressValueName, std::wstring(), /*reportErrors=*/false,
                                                        /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
        if (registry.GetOpenResult() != ERROR_SUCCESS || registry.GetLastResult() != ERROR_SUCCESS || address.empty())
            continue;
        const int port = registry.GetInt(g_szUDPPortValueName, CVAgent::kDefaultUDPPort, false, false);
        const int timeout = registry.GetInt(g_szUDPReceiveTimeoutValueName,
                                            static_cast<int>(CVAgent::kDefaultUDPReceiveTimeout), false, false);
        const int blocks = registry.GetInt(g_szTransferBufferSizeValueName,
                                           static_cast<int>(CVAgent::kDefaultTransferBufferSize), false, false);
        agents.emplace_back(address, std::wstring(), static_cast<unsigned short>(port),
                            static_cast<unsigned int>(timeout), static_cast<unsigned int>(blocks));
    }
    m_vecAgents = std::move(agents);
}

bool COptionsAgentsDeploy::Load()
{
    KEZ_FUNCTION_TRACE(L"COptionsAgentsDeploy::Load");
    if (!COptionsRegistryBased::Load())
        return false;
    LoadUDPPorts();
    LoadAgents();
    GetRegistry().SetSubKey(m_strSetKey);
    return true;
}

void COptionsAgentsDeploy::DeleteEntries(const std::wstring& listKey)
{
    CRegistryUtility& registry = GetRegistry();
    registry.SetSubKey(listKey);
    std::vector<std::wstring> names;
    registry.GetSubKeys(names, false, false);
    for (const std::wstring& name : names) {
        registry.SetSubKey(listKey + L"\\" + name);
        registry.DeleteSubKey(false, false);
    }
}

void COptionsAgentsDeploy::WriteUDPPorts()
{
    CRegistryUtility& registry = GetRegistry();
    const std::wstring listKey = m_strSetKey + g_szUDPPortsSubKey;
    DeleteEntries(listKey);
    for (std::size_t i = 0; i < m_vecUDPPorts.size(); ++i) {
        registry.SetSubKey(listKey + L"\\" + KezOptions::NumberedListEntryName(i + 1));
        registry.WriteInt(g_szUDPPortValueName, m_vecUDPPorts[i], false, false);
    }
}

void COptionsAgentsDeploy::WriteAgents()
{
    CRegistryUtility& registry = GetRegistry();
    const std::wstring listKey = m_strSetKey + g_szAgentsSubKey;
    DeleteEntries(listKey);
    for (std::size_t i = 0; i < m_vecAgents.size(); ++i) {
        const CVAgent& agent = m_vecAgents[i];
        registry.SetSubKey(listKey + L"\\" + KezOptions::NumberedListEntryName(i + 1));
        registry.WriteString(g_szIPAddressValueName, agent.m_strIPAddress, false, false);
        registry.WriteInt(g_szUDPPortValueName, agent.m_usUDPPort, false, false);
        // Values above the int range are stored as their 32-bit pattern and read back so.
        registry.WriteInt(g_szUDPReceiveTimeoutValueName, static_cast<int>(agent.m_uiUDPReceiveTimeout), false, false);
        registry.WriteInt(g_szTransferBufferSizeValueName, static_cast<int>(agent.m_uiTransferBufferSize), false,
                          false);
    }
}

bool COptionsAgentsDeploy::Write(CRow* lastWritten)
{
    KEZ_FUNCTION_TRACE(L"COptionsAgentsDeploy::Write");
    if (!COptionsRegistryBased::Write(lastWritten))
        return false;
    auto* written = dynamic_cast<COptionsAgentsDeploy*>(lastWritten);
    if (!written) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    if (written->m_vecUDPPorts != m_vecUDPPorts) {
        written->m_vecUDPPorts = m_vecUDPPorts;
        WriteUDPPorts();
    }
    if (written->m_vecAgents != m_vecAgents) {
        written->m_vecAgents = m_vecAgents;
        WriteAgents();
    }
    GetRegistry().SetSubKey(m_strSetKey);
    return true;
}
