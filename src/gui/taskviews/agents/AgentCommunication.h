#pragma once

#include "base/deploy/connection/DeployAgentTCPCommunication.h"

// The manager of the connections to the deploy agents.
inline CDeployAgentTCPCommunicationManager& Manager()
{
    return CDeployAgentTCPCommunication::GetInstance()->GetManager();
}
