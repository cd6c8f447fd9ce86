#include "base/deploy/connection/DeployAgentTCPCommunication.h"

CDeployAgentTCPCommunication::CDeployAgentTCPCommunication() = default;

CDeployAgentTCPCommunication::~CDeployAgentTCPCommunication() = default;
