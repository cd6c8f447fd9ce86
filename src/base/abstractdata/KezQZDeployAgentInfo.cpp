#include "base/abstractdata/KezQZDeployAgentInfo.h"

CKezQZDeployAgentInfo::CKezQZDeployAgentInfo() = default;
CKezQZDeployAgentInfo::CKezQZDeployAgentInfo(const CKezQZDeployAgentInfo& other) = default;
CKezQZDeployAgentInfo& CKezQZDeployAgentInfo::operator=(const CKezQZDeployAgentInfo& other) = default;
CKezQZDeployAgentInfo::~CKezQZDeployAgentInfo() = default;

void CKezQZDeployAgentInfo::SetHostEntry(const CVHosts::SHostEntry* entry)
{
    m_pHostNetworkName = entry != nullptr ? entry->m_pHostName : nullptr;
    m_pHostNetworkNameDuration = entry != nullptr ? entry->m_pDuration : nullptr;
}
