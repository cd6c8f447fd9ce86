#pragma once

// The deploy-agent rows of the Preferences sheet: the list row of a configured agent and
// the agents' UDP check, installed at start-up (DeployAgentRowsInstaller.h). With none
// installed the sheet makes no agent rows and checks nothing.

#include <memory>
#include <string>

class CRowForVListCtrl;
class CVAgent;

namespace kez::preferences {

class IDeployAgentRows
{
public:
    virtual ~IDeployAgentRows() = default;

    // A new row of the agent, unchecked; with notAnswering its first column is red.
    virtual std::unique_ptr<CRowForVListCtrl> CreateRow(const CVAgent& agent, bool notAnswering) = 0;
    // Starts a run of checks; the agents of one run share one checker.
    virtual void BeginChecks() {}
    virtual void EndChecks() {}
    // Checks the agent by UDP and blocks until it answered or gave up: true when it
    // answered. name gets the name it reported, "<N/A>" when none arrived, or "<unknown>"
    // when the checker holds no answer.
    virtual bool CheckAgent(const CVAgent& agent, std::wstring& name) = 0;
};

// The installed rows, or null.
IDeployAgentRows* GetDeployAgentRows();
// Not owned; null removes it. Returns the one it replaced.
IDeployAgentRows* SetDeployAgentRows(IDeployAgentRows* rows);

} // namespace kez::preferences
