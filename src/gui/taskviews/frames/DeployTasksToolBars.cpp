#include "gui/taskviews/frames/DeployTasksToolBars.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/frames/DeployTaskFrameIds.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"

// The finished filter pane's date controls are inline over these.
#include <QCheckBox>
#include <QDateTimeEdit>

IMPLEMENT_SERIAL(CVDeployTasksFinishedToolBar, "CVDeployTasksFinishedToolBar", CFMFCToolBar, 1)
IMPLEMENT_SERIAL(CVDeployTasksScheduledToolBar, "CVDeployTasksScheduledToolBar", CFMFCToolBar, 1)

using namespace kez::taskviews;

// CVDeployTasksToolBarWithServers

BEGIN_MESSAGE_MAP(CVDeployTasksToolBarWithServers, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVDeployTasksToolBarWithServers::OnAttachServerMessage)
END_MESSAGE_MAP()

CVDeployTasksToolBarWithServers::CVDeployTasksToolBarWithServers(UINT comboId)
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/true),
      m_comboId(comboId)
{
}

CVDeployTasksToolBarWithServers::~CVDeployTasksToolBarWithServers() = default;

void CVDeployTasksToolBarWithServers::OnReset()
{
    ReplaceButton(m_comboId, CCbServerInToolBar(m_comboId, -1, CBS_DROPDOWNLIST, kServerComboWidth));
    if (CCbServerInToolBar* combo = GetServerCombo())
        SetComboBox(combo);
    // The servers logged in before the window was made; later ones are posted.
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp(); app && app->GetMainFrame()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers(); servers && !servers->empty())
            AttachServers(*servers, 0, false);
    }
}

CCbServerInToolBar* CVDeployTasksToolBarWithServers::GetServerCombo() const
{
    const int index = CommandToIndex(m_comboId);
    return index < 0 ? nullptr : dynamic_cast<CCbServerInToolBar*>(GetButton(index));
}

LRESULT CVDeployTasksToolBarWithServers::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0) ? 0 : 1;
}

void CVDeployTasksToolBarWithServers::OnDestroy()
{
    m_bDestroying = true;
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}

// CVDeployTasksFinishedToolBar

CVDeployTasksFinishedToolBar::CVDeployTasksFinishedToolBar() : CVDeployTasksToolBarWithServers(kIdCbServerFinished) {}

CVDeployTasksFinishedToolBar::~CVDeployTasksFinishedToolBar() = default;

void CVDeployTasksFinishedToolBar::ProcessOnSelchangeCbServer()
{
    if (!SelChangeServer())
        return;
    CCbServerInToolBar* combo = GetServerCombo();
    if (!combo) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    const int selected = combo->GetCurSel();
    const std::uint16_t serverId = selected < 0 ? 0 : combo->GetServerOfItem(selected);
    if (serverId == 0)
        return;
    if (serverId != CCbServerBase::kAllServers) {
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        if (!servers || !servers->GetServer(serverId))
            return;
    }
    CVDeployTasksFinishedFrame* frame = CVDeployTasksFinishedFrame::GetOfApp();
    CVDeployTasksFinishedViewFilter* filter = frame ? frame->GetViewFilter() : nullptr;
    if (!filter)
        return;
    filter->SelectServer(serverId);
    if (CVDeployTasksFinishedView* view = frame->GetViewMain(); view && view->GetSafeHwnd())
        view->SendMessage(WM_COMMAND, kIdFinishedViewSearch, 0);
}

bool CVDeployTasksFinishedToolBar::OnPreDetachServer(CKezDbServer* server)
{
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (IsDestroying())
        return true;
    CVDeployTasksFinishedFrame* frame = CVDeployTasksFinishedFrame::GetOfApp();
    if (CVDeployTasksFinishedView* view = frame ? frame->GetViewMain() : nullptr) {
        const std::uint16_t shown = GetCurrentServer();
        view->HandlePreDetachServer(server, &shown);
    }
    return true;
}

// CVDeployTasksScheduledToolBar

CVDeployTasksScheduledToolBar::CVDeployTasksScheduledToolBar() : CVDeployTasksToolBarWithServers(kIdCbServerScheduled)
{
}

CVDeployTasksScheduledToolBar::~CVDeployTasksScheduledToolBar() = default;

void CVDeployTasksScheduledToolBar::ProcessOnSelchangeCbServer()
{
    std::uint16_t serverId = 0;
    if (!IsServerChanged(&serverId))
        return;
    CVDeployTasksScheduledFrame* frame = CVDeployTasksScheduledFrame::GetOfApp();
    CVDeployTasksScheduledViewFilter* filter = frame ? frame->GetViewFilter() : nullptr;
    if (!filter)
        return;
    filter->SelectServer(serverId);
    SelChangeServer();
    if (CVDeployTasksScheduledView* view = frame->GetViewMain(); view && view->GetSafeHwnd())
        view->SendMessage(WM_COMMAND, kIdScheduledViewSearch, 0);
}

bool CVDeployTasksScheduledToolBar::OnPreDetachServer(CKezDbServer* server)
{
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (IsDestroying())
        return true;
    CVDeployTasksScheduledFrame* frame = CVDeployTasksScheduledFrame::GetOfApp();
    if (CVDeployTasksScheduledView* view = frame ? frame->GetViewMain() : nullptr) {
        const std::uint16_t shown = GetCurrentServer();
        view->HandlePreDetachServer(server, &shown);
    }
    return true;
}
