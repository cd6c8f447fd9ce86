#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/KezDbIFailover.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"

using kez::engine::ClusterRecord;
using kez::engine::IServerEngine;
using kez::engine::SessionId;

bool CKezDbI::FetchDeployInfo(DBERROR& error) const
{
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_engine) {
            error = DBERROR(kez::engine::EngineError::errSessionNotActive, {},
                            "session not active: the session is not open");
            return false;
        }
        engine = m_engine;
        session = m_session;
    }
    ClusterRecord state;
    if (!engine->GetClusterState(session, state, error))
        return false;
    std::lock_guard lock(m_mutex);
    // A session closed or opened anew meanwhile keeps nothing of the old one.
    if (m_engine == engine && m_session == session)
        m_deployInfo = std::move(state);
    return true;
}

ClusterRecord CKezDbI::DeployInfo() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_deployInfo)
            return *m_deployInfo;
    }
    DBERROR ignored;
    if (!FetchDeployInfo(ignored))
        return {};
    std::lock_guard lock(m_mutex);
    return m_deployInfo.value_or(ClusterRecord{});
}

bool CKezDbI::FillServerDeployInfo()
{
    DBERROR error;
    if (FetchDeployInfo(error))
        return true;
    SetLastError(error);
    return false;
}

CVDBConstants::CLUSTER_STATE CKezDbI::ClusterState() const
{
    const ClusterRecord info = DeployInfo();
    return {info.firstRole, info.secondRole, info.linkState};
}

CKezDbI::SDeployPartnerInfo CKezDbI::GetDeployPartnerInfo() const
{
    {
        std::lock_guard lock(m_mutex);
        const SFailover& failover = *m_failover;
        if (m_engine && failover.CanFailOver()) {
            const std::size_t partner = failover.partner.value_or(1);
            if (partner < failover.endpoints.size())
                return {m_serverName, failover.endpoints[partner].host, failover.endpoints[partner].port};
        }
    }
    ClusterRecord info = DeployInfo();
    return {std::move(info.partnerServer), std::move(info.partnerHost), info.partnerPort};
}

bool CKezDbI::IsDeployReplicationServer() const
{
    return DeployInfo().firstRole == ClusterRecord::kRoleReplication;
}

bool CKezDbI::IsDeployMainServer() const
{
    return DeployInfo().firstRole == ClusterRecord::kRoleMain;
}

bool CKezDbI::IsDeployPartner(const CKezDbI* other) const
{
    if (other == nullptr || other == this)
        return false;
    const SDeployPartnerInfo partner = GetDeployPartnerInfo();
    return !partner.host.empty() && other->GetActualServerName() == partner.serverName &&
           other->IsNameServer(partner.host.c_str()) &&
           (partner.namingServicePort == 0 || other->GetActualPortNumber() == partner.namingServicePort);
}
