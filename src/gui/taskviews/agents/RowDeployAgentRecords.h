#pragma once

// The agent records handed from the running-tasks view to its rows and to the details pane,
// each with the name of the agent that reported it.

#include "base/abstractdata/RowDeployAgent.h"
#include "base/deploy/protocol/DeployAgentRecords.h"

#include <string>
#include <utility>

struct CRowDeployAgent::SRunningTaskEx : SRunningTask
{
    SRunningTaskEx() = default;
    SRunningTaskEx(const SRunningTask& task, std::wstring agent) : SRunningTask(task), agentName(std::move(agent)) {}

    std::wstring agentName;

    bool operator==(const SRunningTaskEx&) const = default;
};

struct CRowDeployAgent::STaskAdvancedInfoEx : STaskAdvancedInfo
{
    STaskAdvancedInfoEx() = default;
    STaskAdvancedInfoEx(const STaskAdvancedInfo& info, std::wstring agent)
        : STaskAdvancedInfo(info), agentName(std::move(agent))
    {
    }

    std::wstring agentName;

    bool operator==(const STaskAdvancedInfoEx&) const = default;
};
