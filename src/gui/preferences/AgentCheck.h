#pragma once

// The UDP check of one configured deploy agent, as the agent dialog and the deploy-agent
// rows use it. Tests install their own.

#include <string>

class CVAgent;

namespace kez::preferences {

// The results of a check.
enum EAgentCheckResult : unsigned
{
    eAgentAnswered = 0,
    eAgentCheckNotStarted = 1,
    eAgentNotReachable = 2,
    eAgentNoAnswer = 3,
    eAgentAnswerTooLate = 4,
    eAgentWrongAnswer = 5,
};

class IAgentCheck
{
public:
    virtual ~IAgentCheck() = default;
    // Blocks for at least one receive time-out. name gets the name the agent reported
    // in upper case, "<N/A>" without a valid answer.
    virtual unsigned Check(const CVAgent& agent, std::wstring& name) = 0;
};

// The installed check, or the one over the network.
IAgentCheck& GetAgentCheck();
// Not owned; null restores the one over the network. Returns the one it replaced.
IAgentCheck* SetAgentCheck(IAgentCheck* check);

} // namespace kez::preferences
