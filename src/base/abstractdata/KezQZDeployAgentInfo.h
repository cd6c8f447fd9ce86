#pragma once

// What the agent search knows of one deploy agent that answered: where it is, what it
// reported about itself in its initialize answer, and the host registry's values for its
// address. The host values belong to CVHosts, which keeps them for the life of the
// process, so the record and every copy of it may refer to them.

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/VHosts.h"
#include "base/platform/dbcommon/DBVersion.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <string>

class CKezQZDeployAgentInfo
{
public:
    CKezQZDeployAgentInfo();
    CKezQZDeployAgentInfo(const CKezQZDeployAgentInfo& other);
    CKezQZDeployAgentInfo& operator=(const CKezQZDeployAgentInfo& other);
    virtual ~CKezQZDeployAgentInfo();

    // Refers to the entry's host name and duration; a null entry clears both references.
    void SetHostEntry(const CVHosts::SHostEntry* entry);

    // The answering IP address with the agent's TCP port.
    ACE_INET_Addr m_addrAgent;
    unsigned short m_usTCPPort = 0;
    // The port the answer came from.
    unsigned short m_usUDPPort = 0;
    // The numeric address without port.
    std::wstring m_strHostNetworkIP;
    ADMT<std::wstring>* m_pHostNetworkName = nullptr;
    // Ticks the host-name look-up took.
    ADMT<unsigned long>* m_pHostNetworkNameDuration = nullptr;
    DBVERSION m_version;
    // The agent's clock minus ours when the answer was handled, in seconds; 0 when the
    // agent sent no time.
    std::int64_t m_i64ClockDifference = 0;
    bool m_bPaused = false;
    // The four numbers of the answer, members 6, 7, 9 and 8 of its record in this order.
    std::uint32_t m_uiHAMode = 0;
    std::uint32_t m_uiHAStatus = 0;
    std::int32_t m_iValue3 = 0;
    std::int32_t m_iValue4 = 0;
    std::wstring m_strHAPartnerName;
    // The agent deploys as the original DDC did.
    bool m_bUsesOriginalDDCBehavior = false;
};
