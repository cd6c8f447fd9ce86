// The agent record of one search answer.

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/abstractdata/VHosts.h"
#include "base/deploy/connection/VUDPTCPReceiver.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/platform/win/Locale.h"
#include "base/utilities/TextConversion.h"

namespace {

// The address's numeric text without its port.
std::wstring NumericText(const ACE_INET_Addr& address)
{
    char text[512] = {};
    if (address.get_host_addr(text, sizeof text) == nullptr)
        return {};
    std::wstring wide = kez::utils::Utf8ToWide(text);
    const std::size_t colon = wide.find(L':');
    if (colon != std::wstring::npos)
        wide.erase(colon);
    return wide;
}

} // namespace

void CVUDPTCPReceiver::FillKezQZDeployAgentInfo(CKezQZDeployAgentInfo& info, const SInitializeInfo& answer,
                                                const ACE_INET_Addr& sender, const bool* broadcast,
                                                const std::wstring* host)
{
    const auto port = static_cast<unsigned short>(answer.tcpPort);
    const std::int64_t now = answer.currentTime != 0 ? _time64(nullptr) : 0;

    CKezQZDeployAgentInfo filled;
    filled.m_strHostNetworkIP = NumericText(sender);
    filled.m_addrAgent.set(port, sender.get_ip_address());
    const bool unicast = broadcast == nullptr || !*broadcast;
    if (unicast && host != nullptr && !host->empty() && *host != filled.m_strHostNetworkIP) {
        ACE_INET_Addr configured;
        const std::string name = kez::utils::WideToUtf8(*host);
        if (configured.set(port, name.c_str(), 1, AF_INET) == 0) {
            filled.m_addrAgent = configured;
            filled.m_strHostNetworkIP = NumericText(configured);
        }
    }
    {
        CVLightLockGuard guard(CVHosts::m_stcLockHosts);
        filled.SetHostEntry(CVHosts::GetHostInfo(filled.m_strHostNetworkIP));
    }
    filled.m_usTCPPort = port;
    filled.m_usUDPPort = sender.get_port_number();
    filled.m_version = answer.version;
    filled.m_i64ClockDifference = answer.currentTime != 0 ? static_cast<std::int64_t>(answer.currentTime) - now : 0;
    filled.m_bPaused = answer.flag1;
    filled.m_uiHAMode = static_cast<std::uint32_t>(answer.shortValue1);
    filled.m_uiHAStatus = static_cast<std::uint32_t>(answer.shortValue4);
    filled.m_iValue3 = answer.shortValue3;
    filled.m_iValue4 = answer.shortValue2;
    filled.m_strHAPartnerName = answer.text1;
    filled.m_bUsesOriginalDDCBehavior = answer.flag2;
    info = filled;
}
