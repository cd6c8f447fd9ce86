#pragma once

// A deploy agent configured by address, for agents a broadcast does not reach and for
// the agents login profiles refer to.

#include "base/options/DynamicCastEnabler.h"

#include <string>

class CVAgent : public CDynamicCastEnabler
{
public:
    static constexpr unsigned short kDefaultUDPPort = 19392;
    static constexpr unsigned int kDefaultUDPReceiveTimeout = 100;
    static constexpr unsigned int kDefaultTransferBufferSize = 1;
    // The unit of the transfer buffer size.
    static constexpr unsigned int kTransferBlockBytes = 51200;

    // A new entry: no address, no name, the default port, time-out and buffer size.
    CVAgent();
    CVAgent(const std::wstring& ipAddress, const std::wstring& name, unsigned short udpPort,
            unsigned int udpReceiveTimeout, unsigned int transferBufferSize);
    CVAgent(const CVAgent& other);
    CVAgent& operator=(const CVAgent& other);
    ~CVAgent() override;

    // The name is a display text only and takes no part; addresses compare case-sensitively.
    bool operator==(const CVAgent& other) const;
    bool operator!=(const CVAgent& other) const { return !(*this == other); }

    std::wstring m_strIPAddress;
    std::wstring m_strName;
    unsigned short m_usUDPPort = kDefaultUDPPort;
    // Milliseconds.
    unsigned int m_uiUDPReceiveTimeout = kDefaultUDPReceiveTimeout;
    // In blocks of kTransferBlockBytes.
    unsigned int m_uiTransferBufferSize = kDefaultTransferBufferSize;
};
