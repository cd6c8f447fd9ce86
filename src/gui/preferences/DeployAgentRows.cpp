#include "gui/preferences/DeployAgentRows.h"

namespace kez::preferences {

namespace {

IDeployAgentRows* g_rows = nullptr;

} // namespace

IDeployAgentRows* GetDeployAgentRows()
{
    return g_rows;
}

IDeployAgentRows* SetDeployAgentRows(IDeployAgentRows* rows)
{
    IDeployAgentRows* previous = g_rows;
    g_rows = rows;
    return previous;
}

} // namespace kez::preferences
