// What the agents pane asks of the running-tasks view and of the other windows.

#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"

namespace {

// The mode of the sheets the deploy-task windows open: modeless, told to the pane.
constexpr UINT kSheetMode = 12;
// The deploy-agent page of the preferences.
constexpr int kPreferencesPageDeployAgents = 8;

} // namespace

CVDeployTasksRunningView* CVDeployTasksRunningViewFilter::GetRunningView()
{
    CVDeployTasksRunningView* view = GetMasterView();
    if (view == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The running deploy tasks cannot be reached!", true);
    return view;
}

void CVDeployTasksRunningViewFilter::CallInitiatePollingOfOneDeployAgent(const ACE_INET_Addr& address,
                                                                         const std::wstring& name)
{
    if (CVDeployTasksRunningView* view = GetRunningView())
        view->InitiatePollingOfOneDeployAgent(this, address, name);
}

void CVDeployTasksRunningViewFilter::CallDoReactOnConnectionLost(const std::wstring& name, bool release)
{
    if (CVDeployTasksRunningView* view = GetRunningView())
        view->DoReactOnConnectionLost(name, this, release);
}

void CVDeployTasksRunningViewFilter::CallDoCleanOfRunningView()
{
    if (CVDeployTasksRunningView* view = GetRunningView())
        view->DoClean();
}

void CVDeployTasksRunningViewFilter::DisplayDeployAgentProperties(const ACE_INET_Addr& address,
                                                                  const SDeployAgentProperties& properties,
                                                                  bool onThisMachine)
{
    // The agent on this computer opens on its configuration.
    CPropSheetDeployAgent::Display(this, kSheetMode, address, properties,
                                   onThisMachine ? CPropSheetDeployAgent::ePageConfiguration
                                                 : CPropSheetDeployAgent::ePageStatistics);
}

void CVDeployTasksRunningViewFilter::OpenDeployAgentPreferences()
{
    CPropSheetOptions::Display(AfxGetMainWnd(), kPreferencesPageDeployAgents);
}
