#include "gui/preferences/DeployAgentRowsInstaller.h"

#include "gui/preferences/AgentCheck.h"
#include "gui/preferences/DeployAgentRows.h"
#include "gui/preferences/RowAgent.h"

namespace kez::preferences {

namespace {

class CAgentRows : public IDeployAgentRows
{
public:
    std::unique_ptr<CRowForVListCtrl> CreateRow(const CVAgent& agent, bool notAnswering) override
    {
        auto row = std::make_unique<CRowAgentCheckable>(agent);
        if (notAnswering)
            row->MarkNotReachable();
        return row;
    }
    bool CheckAgent(const CVAgent& agent, std::wstring& name) override
    {
        return GetAgentCheck().Check(agent, name) == eAgentAnswered;
    }
};

CAgentRows g_installedRows;

} // namespace

void InstallDeployAgentRows()
{
    SetDeployAgentRows(&g_installedRows);
}

void RemoveDeployAgentRows()
{
    if (GetDeployAgentRows() == &g_installedRows)
        SetDeployAgentRows(nullptr);
}

} // namespace kez::preferences
