#include "base/abstractdata/RowDeployAgent.h"

#include "base/abstractdata/DeployAgentFeature.h"

const CRowDeployAgent::CKey& CRowDeployAgent::GetKey()
{
    static const CKey s_key;
    return s_key;
}

namespace {

// Built while the program starts, before any thread reads it.
[[maybe_unused]] const CUniqueKeyOfRow& g_deployAgentKey = CRowDeployAgent::GetKey();

} // namespace

CRowDeployAgent::CRowDeployAgent(const std::wstring& name, const CKezQZDeployAgentInfo& info)
    : m_addrAgent(info.m_addrAgent), m_usUDPPort(info.m_usUDPPort)
{
    AddColumn(eColName, name);
    AddColumn(eColTCPPort, info.m_usTCPPort);
    AddColumn(eColTCPConnectionStatus, static_cast<unsigned char>(eTCPNone));
    AddColumn(eColPolling, false);
    AddColumn(eColHostNetworkIP, info.m_strHostNetworkIP);
    AddHolder(eColHostNetworkName, ADp<ADMT<std::wstring>>(info.m_pHostNetworkName));
    AddHolder(eColHostNetworkNameDuration, ADp<ADMT<unsigned long>>(info.m_pHostNetworkNameDuration));
    AddColumn(eColPaused, info.m_bPaused);
    AddHolder(eColUDPPort, ADp<unsigned short>(&m_usUDPPort));
    if (m_usUDPPortFixed != 0)
        AddHolder(eColUDPPortFixed, ADp<unsigned short>(&m_usUDPPortFixed));
    AddColumn(eColUDPPortIsFixed, m_usUDPPortFixed != 0);
    AddColumn(eColVersion, info.m_version);
    AddColumn(eColHAInfo, CHAInfo(info.m_uiHAMode, info.m_uiHAStatus, info.m_strHAPartnerName));
    if (IsDeployAgentFeatureSupported(info.m_version, kFeatureUsesOriginalDDCBehavior))
        AddColumn(eColUsesOriginalDDCBehavior, info.m_bUsesOriginalDDCBehavior);
}

CRowDeployAgent::CRowDeployAgent(const ACE_INET_Addr& address, const std::wstring& configuredAddress,
                                 const std::wstring& name, unsigned short udpPort, std::uint32_t udpReceiveTimeout)
    : m_addrAgent(address), m_usUDPPort(udpPort), m_usUDPPortFixed(udpPort), m_strConfiguredAddress(configuredAddress),
      m_uiUDPReceiveTimeout(udpReceiveTimeout)
{
    AddColumn(eColName, name);
    AddHolder(eColUDPPortFixed, ADp<unsigned short>(&m_usUDPPortFixed));
    AddColumn(eColTCPConnectionStatus, static_cast<unsigned char>(eTCPNone));
    AddColumn(eColPolling, false);
    AddColumn(eColHostNetworkIP, configuredAddress);
    AddHolder(eColUDPPort, ADp<unsigned short>(&m_usUDPPort));
    AddColumn(eColUDPPortIsFixed, udpPort != 0);
}

CRowDeployAgent::CRowDeployAgent(const CRowDeployAgent& other)
    : CRowSpecialized(other), CColorable(other), CCheckable(other), m_addrAgent(other.m_addrAgent),
      m_usUDPPort(other.m_usUDPPort), m_usUDPPortFixed(other.m_usUDPPortFixed),
      m_strConfiguredAddress(other.m_strConfiguredAddress), m_uiUDPReceiveTimeout(other.m_uiUDPReceiveTimeout)
{
    RepointPortColumns();
}

CRowDeployAgent& CRowDeployAgent::operator=(const CRowDeployAgent& other)
{
    if (this == &other)
        return *this;
    CRowSpecialized::operator=(other);
    CColorable::operator=(other);
    CCheckable::operator=(other);
    m_addrAgent = other.m_addrAgent;
    m_usUDPPort = other.m_usUDPPort;
    m_usUDPPortFixed = other.m_usUDPPortFixed;
    m_strConfiguredAddress = other.m_strConfiguredAddress;
    m_uiUDPReceiveTimeout = other.m_uiUDPReceiveTimeout;
    RepointPortColumns();
    return *this;
}

CRowDeployAgent::~CRowDeployAgent() = default;

void CRowDeployAgent::RepointPortColumns()
{
    if (KezAD::ADBase* udpPort = FindValue(eColUDPPort))
        udpPort->Assign(ADp<unsigned short>(&m_usUDPPort));
    if (KezAD::ADBase* fixedPort = FindValue(eColUDPPortFixed))
        fixedPort->Assign(ADp<unsigned short>(&m_usUDPPortFixed));
}

bool CRowDeployAgent::SetName(const std::wstring& name, std::wstring* previousName)
{
    AD<std::wstring>* holder = GetColumnHolder<std::wstring>(eColName);
    if (holder == nullptr)
        return false;
    if (previousName != nullptr) {
        const std::wstring* previous = holder->Get();
        *previousName = previous != nullptr ? *previous : std::wstring();
    }
    bool changed = false;
    holder->Assign(AD<std::wstring>(name), &changed);
    return changed;
}

bool CRowDeployAgent::SetTCPPort(unsigned short port)
{
    return SetOrAddAndTell(eColTCPPort, port);
}

bool CRowDeployAgent::SetTCPConnectionStatus(unsigned char status, std::uint32_t* previousStatus)
{
    AD<unsigned char>* holder = GetColumnHolder<unsigned char>(eColTCPConnectionStatus);
    if (holder == nullptr)
        return false;
    const unsigned char* current = holder->Get();
    const unsigned char previous = current != nullptr ? *current : 0;
    bool changed = false;
    holder->Assign(AD<unsigned char>(status), &changed);
    if (changed && previousStatus != nullptr)
        *previousStatus = previous;
    return changed;
}

bool CRowDeployAgent::SetPolling(bool polling)
{
    return SetAndTell(eColPolling, polling);
}

bool CRowDeployAgent::SetHostNetworkIP(const std::wstring& ip)
{
    return SetAndTell(eColHostNetworkIP, ip);
}

bool CRowDeployAgent::SetHostNameReference(ADMT<std::wstring>* hostName)
{
    return SetOrAddReference(eColHostNetworkName, hostName);
}

bool CRowDeployAgent::SetHostNameDurationReference(ADMT<unsigned long>* duration)
{
    return SetOrAddReference(eColHostNetworkNameDuration, duration);
}

bool CRowDeployAgent::SetPaused(bool paused)
{
    return SetOrAddAndTell(eColPaused, paused);
}

bool CRowDeployAgent::SetVersion(const DBVERSION& version)
{
    return SetOrAddAndTell(eColVersion, version);
}

bool CRowDeployAgent::SetHAInfo(const CHAInfo& haInfo)
{
    return SetOrAddAndTell(eColHAInfo, haInfo);
}

bool CRowDeployAgent::SetUsesOriginalDDCBehavior(bool usesOriginalDDCBehavior)
{
    return SetOrAddAndTell(eColUsesOriginalDDCBehavior, usesOriginalDDCBehavior);
}

bool CRowDeployAgent::SetFixedUDPPort(unsigned short port)
{
    if (port == m_usUDPPortFixed)
        return false;
    if (m_usUDPPortFixed == 0)
        AddHolder(eColUDPPortFixed, ADp<unsigned short>(&m_usUDPPortFixed));
    else if (port == 0)
        RemoveValue(eColUDPPortFixed);
    m_usUDPPortFixed = port;
    SetColumn(eColUDPPortIsFixed, port != 0);
    return true;
}

bool CRowDeployAgent::SetAgentAddress(const ACE_INET_Addr& address)
{
    if (address == m_addrAgent)
        return false;
    m_addrAgent = address;
    return true;
}

bool CRowDeployAgent::SetUDPPort(unsigned short port)
{
    if (port == m_usUDPPort)
        return false;
    m_usUDPPort = port;
    return true;
}
