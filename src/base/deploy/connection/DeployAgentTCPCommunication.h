#pragma once

#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/utilities/Singleton.h"

// The process's one manager of deploy-agent connections, made on first use. Its end stops
// every connection and waits for them.
class CDeployAgentTCPCommunication
    : public kez::utils::TSingleton<CDeployAgentTCPCommunication, 5, CDeployAgentTCPCommunication>
{
    friend class kez::utils::TSingleton<CDeployAgentTCPCommunication, 5, CDeployAgentTCPCommunication>;

public:
    ~CDeployAgentTCPCommunication() override;

    CDeployAgentTCPCommunicationManager& GetManager() { return m_manager; }

private:
    CDeployAgentTCPCommunication();

    CDeployAgentTCPCommunicationManager m_manager;
};
