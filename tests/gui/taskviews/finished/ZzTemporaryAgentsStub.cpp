// TEMPORARY local link stub, never committed.
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/agents/ThreadForContactingLostDeployAgent.h"
// The member functions defined here have empty bodies, so a call returns at once: no search
// starts, no polling status is kept and nothing is displayed. Only the constructor does any work,
// by handing kTemplateId to its base. The message map has no entries, which leaves messages to the
// map of CResizableFormView.
IMPLEMENT_DYNCREATE(CVDeployTasksRunningViewFilter, "CVDeployTasksRunningViewFilter", CView)
BEGIN_MESSAGE_MAP(CVDeployTasksRunningViewFilter, CResizableFormView)
END_MESSAGE_MAP()
CVDeployTasksRunningViewFilter::CVDeployTasksRunningViewFilter() : CVViewWithMasterFrameBase(kTemplateId) {}
CVDeployTasksRunningViewFilter::~CVDeployTasksRunningViewFilter() = default;
void CVDeployTasksRunningViewFilter::DoClean() {}
void CVDeployTasksRunningViewFilter::DoSearchForRunningDeployAgents() {}
void CVDeployTasksRunningViewFilter::SetPollingStatus(const std::wstring&, bool, bool) {}
// Does not call the base class version, so whatever that version would set up is not done for this
// view.
void CVDeployTasksRunningViewFilter::OnInitialUpdate() {}
void CVDeployTasksRunningViewFilter::CallInitiatePollingOfOneDeployAgent(const ACE_INET_Addr&, const std::wstring&) {}
void CVDeployTasksRunningViewFilter::CallDoReactOnConnectionLost(const std::wstring&, bool) {}
void CVDeployTasksRunningViewFilter::CallDoCleanOfRunningView() {}
void CVDeployTasksRunningViewFilter::DisplayDeployAgentProperties(const ACE_INET_Addr&, const SDeployAgentProperties&,
                                                                  bool)
{
}
void CVDeployTasksRunningViewFilter::OpenDeployAgentPreferences() {}
void CVDeployTasksRunningViewFilter::Beep() {}
void CVDeployTasksRunningViewFilter::StartAgentSearch() {}
