#include "gui/tasks/agent/DeployAgentPropertiesInstaller.h"

#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/platform/win/MessageBox.h"
#include "gui/shell/startup/LocalDeployAgent.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"

namespace kez::tasks {

namespace {

class CDeployAgentProperties : public kez::shell::IDeployAgentProperties
{
public:
    // The running agent's properties come through the agents pane of the running deploy-task
    // window, whose installer chains over this one; without that window nobody asks the agent.
    void DisplayRunningAgentProperties(CWnd*) override
    {
        AfxMessageBox(L"The properties of the running deploy agent are not available.", MB_OK | MB_ICONINFORMATION);
    }

    void DisplayLocal(CWnd* pMainFrame, const SDeployAgentConfiguration& config,
                      const std::vector<SDeployAgentServer>& servers) override
    {
        SDeployAgentConfiguration read = config;
        CVDeployAgentConfigFile::ApplyConsoleReadingRules(read);
        CPropSheetDeployAgent::DisplayLocalConfiguration(pMainFrame, 0, read, servers);
    }
};

CDeployAgentProperties g_properties;
kez::shell::IDeployAgentProperties* g_previous = nullptr;
bool g_installed = false;

} // namespace

void InstallDeployAgentProperties()
{
    if (g_installed)
        return;
    g_previous = kez::shell::SetDeployAgentProperties(&g_properties);
    g_installed = true;
}

void RemoveDeployAgentProperties()
{
    if (!g_installed)
        return;
    kez::shell::SetDeployAgentProperties(g_previous);
    g_previous = nullptr;
    g_installed = false;
}

} // namespace kez::tasks
