#include "gui/preferences/RowAgent.h"

#include "base/abstractdata/VListCtrlColorInfo.h"

const CRowAgentPrimaryKey::CKey& CRowAgentPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowAgent::CRowAgent(const CVAgent& agent) : m_agent(agent)
{
    SetColumnsFromAgent();
}

CRowAgent::CRowAgent(const CRowAgent& other) : CRowAgentPrimaryKey(other), CColorable(), m_agent(other.m_agent)
{
    // The copied columns still refer to the other row's agent.
    SetColumnsFromAgent();
}

CRowAgent::~CRowAgent() = default;

CRow* CRowAgent::CreateNew() const
{
    return new CRowAgent(CVAgent());
}

CRow* CRowAgent::Clone() const
{
    return new CRowAgent(*this);
}

void CRowAgent::SetColumnsFromAgent()
{
    SetOrAddHolder(eColIPAddress, ADp<std::wstring>(&m_agent.m_strIPAddress));
    SetOrAddHolder(eColUDPPort, ADp<unsigned short>(&m_agent.m_usUDPPort));
    SetOrAddHolder(eColUDPReceiveTimeout, ADp<unsigned int>(&m_agent.m_uiUDPReceiveTimeout));
    SetOrAddHolder(eColName, ADp<std::wstring>(&m_agent.m_strName));
    SetOrAddHolder(eColTransferBufferSize, ADp<unsigned int>(&m_agent.m_uiTransferBufferSize));
}

void CRowAgent::SetAgent(const CVAgent& agent)
{
    m_agent.m_strIPAddress = agent.m_strIPAddress;
    m_agent.m_strName = agent.m_strName;
    m_agent.m_usUDPPort = agent.m_usUDPPort;
    m_agent.m_uiUDPReceiveTimeout = agent.m_uiUDPReceiveTimeout;
    m_agent.m_uiTransferBufferSize = agent.m_uiTransferBufferSize;
}

void CRowAgent::SetName(const std::wstring& name)
{
    m_agent.m_strName = name;
}

void CRowAgent::MarkNotReachable()
{
    SetColor(CVListCtrlColor(kNotReachableColor, true), eColIPAddress, CVListCtrlColorInfo::kTextColor);
}

void CRowAgent::ClearNotReachable()
{
    RemoveColor(eColIPAddress, CVListCtrlColorInfo::kTextColor);
}

bool CRowAgent::IsMarkedNotReachable() const
{
    return HasColor(eColIPAddress, CVListCtrlColorInfo::kTextColor, &kNotReachableColor);
}

CRow* CRowAgentCheckable::CreateNew() const
{
    auto* row = new CRowAgentCheckable(CVAgent());
    row->SetCheck(true);
    return row;
}
