#include "base/options/VAgent.h"

CVAgent::CVAgent() = default;

CVAgent::CVAgent(const std::wstring& ipAddress, const std::wstring& name, unsigned short udpPort,
                 unsigned int udpReceiveTimeout, unsigned int transferBufferSize)
    : m_strIPAddress(ipAddress), m_strName(name), m_usUDPPort(udpPort), m_uiUDPReceiveTimeout(udpReceiveTimeout),
      m_uiTransferBufferSize(transferBufferSize)
{
}

CVAgent::CVAgent(const CVAgent& other) = default;

CVAgent& CVAgent::operator=(const CVAgent& other) = default;

CVAgent::~CVAgent() = default;

bool CVAgent::operator==(const CVAgent& other) const
{
    return m_strIPAddress == other.m_strIPAddress && m_usUDPPort == other.m_usUDPPort &&
           m_uiUDPReceiveTimeout == other.m_uiUDPReceiveTimeout &&
           m_uiTransferBufferSize == other.m_uiTransferBufferSize;
}
