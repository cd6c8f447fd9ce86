#include "gui/taskviews/frames/DeployTasksRunningFrame.h"

#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"

IMPLEMENT_DYNCREATE(CVDeployTasksRunningFrame, "CVDeployTasksRunningFrame", CFrameWndEx)
IMPLEMENT_DYNCREATE(CVDeployTasksRunningFrameInner, "CVDeployTasksRunningFrameInner", CFrameWndEx)

using namespace kez::taskviews;

namespace {

// The agent search, the filter and details panes, the toolbar and the status bar.
const kez::ui::CToolBarTemplateRegistrar
    g_runningToolBar(kToolBarResourceRunning,
                     {{kIdSearch, 0, kez::shell::kIdToggleFilterPane, kez::shell::kIdToggleDetailsPane, 0,
                       kez::shell::kIdToggleToolBar, kez::shell::kIdToggleStatusBar}});

} // namespace

// CVDeployTasksRunningDockablePanesManager

CVDeployTasksRunningDockablePanesManager::~CVDeployTasksRunningDockablePanesManager() = default;

bool CVDeployTasksRunningDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    return CreateFilterAndDetailsPanes<CVDeployTasksRunningViewFilter, CVDeployTasksRunningViewDetails>(
        frame, L"Filter for running deploy tasks", kIdPaneFilterRunning, L"Details of running deploy task",
        kIdPaneDetailsRunning);
}

// CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar

CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar::
    ~CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar() = default;

unsigned CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar::GetToolBarId()
{
    return kIdToolBarRunning;
}

unsigned CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar::GetToolBarResourceId()
{
    return kToolBarResourceRunning;
}

unsigned CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar::GetStatusBarId()
{
    return kIdStatusBarRunning;
}

// CVDeployTasksRunningFrame

CVDeployTasksRunningFrame::CVDeployTasksRunningFrame() = default;

CVDeployTasksRunningFrame::~CVDeployTasksRunningFrame() = default;

CVDeployTasksRunningFrame* CVDeployTasksRunningFrame::GetOfApp()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVDeployTasksRunningDockablePane* pane = main && main->GetSafeHwnd() ? main->GetDeployTasksRunningPane() : nullptr;
    auto* frame =
        pane && pane->GetSafeHwnd() ? dynamic_cast<CVDeployTasksRunningFrame*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

CVDeployTasksRunningViewFilter* CVDeployTasksRunningFrame::GetViewFilter()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    CVDockablePaneBase* pane = panes ? panes->GetPane(kez::shell::kStandardFilterPaneKey) : nullptr;
    if (!pane || !pane->GetSafeHwnd())
        return nullptr;
    auto* typed = dynamic_cast<CVDockablePane<CVFrameWnd<CVDeployTasksRunningViewFilter>>*>(pane);
    if (!typed) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    CVFrameWnd<CVDeployTasksRunningViewFilter>* frame = typed->GetInnerFrame();
    if (!frame || !frame->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    CVDeployTasksRunningViewFilter* view = frame->GetViewTyped();
    if (!view || !view->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return view;
}

CVDeployTasksRunningViewDetails* CVDeployTasksRunningFrame::GetViewDetails()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    CVDockablePaneBase* pane = panes ? panes->GetPane(kez::shell::kStandardDetailsPaneKey) : nullptr;
    if (!pane || !pane->GetSafeHwnd())
        return nullptr;
    auto* typed = dynamic_cast<CVDockablePane<CVFrameWnd<CVDeployTasksRunningViewDetails>>*>(pane);
    if (!typed) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    CVFrameWnd<CVDeployTasksRunningViewDetails>* frame = typed->GetInnerFrame();
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    CVDeployTasksRunningViewDetails* view = frame->GetViewTyped();
    if (!view || !view->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return view;
}

CVDeployTasksRunningFrameInner* CVDeployTasksRunningFrame::GetFrameInner()
{
    auto* placeholder = m_pViewManager ? dynamic_cast<CVViewInner*>(m_pViewManager->view) : nullptr;
    CVFrameManagerBase* manager = placeholder ? placeholder->GetFrameManager() : nullptr;
    return manager ? dynamic_cast<CVDeployTasksRunningFrameInner*>(manager->window) : nullptr;
}

CVDeployTasksRunningView* CVDeployTasksRunningFrame::GetViewMain()
{
    CVDeployTasksRunningFrameInner* inner = GetFrameInner();
    return inner ? inner->GetViewTyped() : nullptr;
}

CFMFCToolBarNonFloatable* CVDeployTasksRunningFrame::GetToolBar()
{
    CVDeployTasksRunningFrameInner* inner = GetFrameInner();
    auto* bars =
        inner ? dynamic_cast<CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar*>(inner->GetPanesManager())
              : nullptr;
    return bars ? bars->GetToolBar() : nullptr;
}

void CVDeployTasksRunningFrame::UpdateActivation(bool visible)
{
    if (visible && !m_bActivated) {
        CVDeployTasksRunningViewFilter* agents = GetViewFilter();
        if (!agents)
            return;
        m_bActivated = true;
        if (m_bSearchOnActivation)
            agents->DoSearchForRunningDeployAgents();
        SetActivatedPaneMinSizes(GetPanesManager());
    } else if (!visible && m_bActivated) {
        CVDeployTasksRunningViewFilter* agents = GetViewFilter();
        CVDeployTasksRunningView* view = GetViewMain();
        if (!agents || !view)
            return;
        m_bActivated = false;
        agents->DoClean();
        view->DoClean();
    }
}

void CVDeployTasksRunningFrame::SearchForRunningDeployAgents(bool clean)
{
    CVDeployTasksRunningViewFilter* agents = m_bActivated ? GetViewFilter() : nullptr;
    if (!agents) {
        SearchWithoutWindow();
        return;
    }
    if (clean)
        agents->DoClean();
    agents->DoSearchForRunningDeployAgents();
}

void CVDeployTasksRunningFrame::SearchWithoutWindow()
{
    // Nobody shows the agents: the registry searches again for whoever asks next. A search
    // still running serves that one too; asking again would wait for it on the UI thread.
    CKezQZDeployAgents* registry = CKezQZDeployAgents::Instance();
    if (!registry->IsRequestOpen())
        registry->GetAvailableDeployAgents(nullptr, /*force=*/true, /*postEachAgent=*/false);
}

BOOL CVDeployTasksRunningFrame::PreTranslateMessage(MSG* pMsg)
{
    WPARAM key = 0;
    if (IsPlainKeyDown(pMsg, key) && key == VK_F5)
        return TRUE;
    return CVFrameWndExStandard::PreTranslateMessage(pMsg);
}

BOOL CVDeployTasksRunningFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    return CreateClientWith<CVDeployTasksRunningFrameInner>(lpcs, pContext);
}

// CVDeployTasksRunningFrameInner

BEGIN_MESSAGE_MAP(CVDeployTasksRunningFrameInner, CVDeployTasksRunningFrameInner::InnerBase)
ON_COMMAND(kIdSearch, &CVDeployTasksRunningFrameInner::OnStartSearch)
ON_UPDATE_COMMAND_UI(kIdSearch, &CVDeployTasksRunningFrameInner::OnUpdateSearch)
END_MESSAGE_MAP()

CVDeployTasksRunningFrameInner::~CVDeployTasksRunningFrameInner() = default;

CVDeployTasksRunningFrame* CVDeployTasksRunningFrameInner::GetOuterFrame()
{
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    return placeholder ? dynamic_cast<CVDeployTasksRunningFrame*>(placeholder->GetOuterFrame()) : nullptr;
}

BOOL CVDeployTasksRunningFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (pButton && pButton->m_nID == kIdSearch) {
        strTTText = L"Refresh";
        return TRUE;
    }
    return InnerBase::GetToolbarButtonToolTipText(pButton, strTTText);
}

void CVDeployTasksRunningFrameInner::OnStartSearch()
{
    CVDeployTasksRunningFrame* outer = GetOuterFrame();
    if (CVDeployTasksRunningViewFilter* agents = outer ? outer->GetViewFilter() : nullptr)
        agents->DoSearchForRunningDeployAgents();
}

void CVDeployTasksRunningFrameInner::OnUpdateSearch(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVDeployTasksRunningFrame* outer = GetOuterFrame();
    CVDeployTasksRunningViewFilter* agents = outer ? outer->GetViewFilter() : nullptr;
    pCmdUI->Enable(agents && !agents->IsSearchRunning() ? TRUE : FALSE);
}
