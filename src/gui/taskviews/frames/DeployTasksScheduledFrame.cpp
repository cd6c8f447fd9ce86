#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewDetails.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"

IMPLEMENT_DYNCREATE(CVDeployTasksScheduledFrame, "CVDeployTasksScheduledFrame", CFrameWndEx)
IMPLEMENT_DYNCREATE(CVDeployTasksScheduledFrameInner, "CVDeployTasksScheduledFrameInner", CFrameWndEx)

using namespace kez::taskviews;

namespace {

// The server combo, the search, the filter and details panes, the toolbar and the status bar.
const kez::ui::CToolBarTemplateRegistrar
    g_scheduledToolBar(kToolBarResourceScheduled, {{kIdCbServerScheduled, 0, kIdSearch, 0,
                                                    kez::shell::kIdToggleFilterPane, kez::shell::kIdToggleDetailsPane,
                                                    0, kez::shell::kIdToggleToolBar, kez::shell::kIdToggleStatusBar}});

} // namespace

// CVDeployTasksScheduledDockablePanesManager

CVDeployTasksScheduledDockablePanesManager::~CVDeployTasksScheduledDockablePanesManager() = default;

bool CVDeployTasksScheduledDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    return CreateFilterAndDetailsPanes<CVDeployTasksScheduledViewFilter, CVDeployTasksScheduledViewDetails>(
        frame, L"Filter for scheduled deploy tasks", kIdPaneFilterScheduled, L"Details of scheduled deploy task",
        kIdPaneDetailsScheduled);
}

// CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar

CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar::
    ~CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar() = default;

unsigned CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar::GetToolBarId()
{
    return kIdToolBarScheduled;
}

unsigned CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar::GetToolBarResourceId()
{
    return kToolBarResourceScheduled;
}

unsigned CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar::GetStatusBarId()
{
    return kIdStatusBarScheduled;
}

// CVDeployTasksScheduledFrame

BEGIN_MESSAGE_MAP(CVDeployTasksScheduledFrame, CVFrameWithDockableChilds)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVDeployTasksScheduledFrame::CVDeployTasksScheduledFrame() = default;

CVDeployTasksScheduledFrame::~CVDeployTasksScheduledFrame() = default;

CVDeployTasksScheduledFrame* CVDeployTasksScheduledFrame::GetOfApp()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVDeployTasksScheduledDockablePane* pane =
        main && main->GetSafeHwnd() ? main->GetDeployTasksScheduledPane() : nullptr;
    auto* frame =
        pane && pane->GetSafeHwnd() ? dynamic_cast<CVDeployTasksScheduledFrame*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

CVDeployTasksScheduledViewFilter* CVDeployTasksScheduledFrame::GetViewFilter()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    return panes ? GetViewOfPane<CVDeployTasksScheduledViewFilter>(panes->GetPane(kez::shell::kStandardFilterPaneKey))
                 : nullptr;
}

CVDeployTasksScheduledViewDetails* CVDeployTasksScheduledFrame::GetViewDetails()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    return panes ? GetViewOfPane<CVDeployTasksScheduledViewDetails>(panes->GetPane(kez::shell::kStandardDetailsPaneKey))
                 : nullptr;
}

CVDeployTasksScheduledFrameInner* CVDeployTasksScheduledFrame::GetFrameInner()
{
    if (!m_pViewManager) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    auto* placeholder = dynamic_cast<CVViewInner*>(m_pViewManager->view);
    if (!placeholder) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    CVFrameManagerBase* manager = placeholder->GetFrameManager();
    return manager ? dynamic_cast<CVDeployTasksScheduledFrameInner*>(manager->window) : nullptr;
}

CVDeployTasksScheduledView* CVDeployTasksScheduledFrame::GetViewMain()
{
    CVDeployTasksScheduledFrameInner* inner = GetFrameInner();
    return inner ? inner->GetViewTyped() : nullptr;
}

CVDeployTasksScheduledToolBar* CVDeployTasksScheduledFrame::GetToolBar()
{
    CVDeployTasksScheduledFrameInner* inner = GetFrameInner();
    if (!inner) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return inner->GetScheduledToolBar();
}

void CVDeployTasksScheduledFrame::UpdateActivation(bool visible)
{
    if (visible && !m_bActivated) {
        m_bActivated = true;
        SetActivatedPaneMinSizes(GetPanesManager());
        if (m_bCleanedOnHide) {
            // The list was emptied when hidden: read its rows again.
            m_bCleanedOnHide = false;
            CVDeployTasksScheduledView* view = GetViewMain();
            if (view)
                view->DoSearch();
        }
    } else if (!visible && m_bActivated) {
        if (CVDeployTasksScheduledView* view = GetViewMain()) {
            m_bActivated = false;
            m_bCleanedOnHide = true;
            view->DoClean();
        }
    }
}

BOOL CVDeployTasksScheduledFrame::PreTranslateMessage(MSG* pMsg)
{
    WPARAM key = 0;
    if (IsPlainKeyDown(pMsg, key) && (key == VK_F5 || key == kKeyPause || key == VK_SPACE)) {
        CVDeployTasksScheduledView* view = GetViewMain();
        if (view && view->GetSafeHwnd()) {
            if (key == VK_F5)
                view->SendMessage(WM_COMMAND, kIdScheduledViewSearch, 0);
            else
                view->DoPauseOrContinue(/*pause=*/key == kKeyPause);
        }
        return TRUE;
    }
    return CVFrameWndExStandard::PreTranslateMessage(pMsg);
}

BOOL CVDeployTasksScheduledFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    return CreateClientWith<CVDeployTasksScheduledFrameInner>(lpcs, pContext);
}

void CVDeployTasksScheduledFrame::OnDestroy()
{
    if (CVDeployTasksScheduledView* view = GetViewMain(); view && view->GetSafeHwnd())
        view->DoClean();
    CFrameWndEx::OnDestroy();
}

// CVDeployTasksScheduledFrameInner

BEGIN_MESSAGE_MAP(CVDeployTasksScheduledFrameInner, CVDeployTasksScheduledFrameInner::InnerBase)
ON_COMMAND(kIdSearch, &CVDeployTasksScheduledFrameInner::OnStartSearch)
ON_UPDATE_COMMAND_UI(kIdSearch, &CVDeployTasksScheduledFrameInner::OnUpdateSearch)
ON_CONTROL(CBN_SELCHANGE, kIdCbServerScheduled, &CVDeployTasksScheduledFrameInner::OnSelchangeCbServer)
ON_UPDATE_COMMAND_UI(kIdCbServerScheduled, &CVDeployTasksScheduledFrameInner::OnUpdateCbServer)
END_MESSAGE_MAP()

CVDeployTasksScheduledFrameInner::~CVDeployTasksScheduledFrameInner() = default;

CVDeployTasksScheduledFrame* CVDeployTasksScheduledFrameInner::GetOuterFrame()
{
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    return placeholder ? dynamic_cast<CVDeployTasksScheduledFrame*>(placeholder->GetOuterFrame()) : nullptr;
}

CVDeployTasksScheduledToolBar* CVDeployTasksScheduledFrameInner::GetScheduledToolBar()
{
    auto* bars = dynamic_cast<CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    return bars ? bars->GetToolBar() : nullptr;
}

BOOL CVDeployTasksScheduledFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (pButton && pButton->m_nID == kIdSearch) {
        strTTText = L"Start a search with the filter settings applied.";
        return TRUE;
    }
    return InnerBase::GetToolbarButtonToolTipText(pButton, strTTText);
}

void CVDeployTasksScheduledFrameInner::OnStartSearch()
{
    if (CVDeployTasksScheduledView* view = GetViewTyped(); view && view->GetSafeHwnd())
        view->DoSearch();
}

void CVDeployTasksScheduledFrameInner::OnUpdateSearch(CCmdUI* /*pCmdUI*/)
{
    // The search runs on the UI thread: the button stays as it is.
}

void CVDeployTasksScheduledFrameInner::OnSelchangeCbServer()
{
    if (CVDeployTasksScheduledToolBar* toolBar = GetScheduledToolBar())
        toolBar->ProcessOnSelchangeCbServer();
}

void CVDeployTasksScheduledFrameInner::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVDeployTasksScheduledToolBar* toolBar = GetScheduledToolBar();
    pCmdUI->Enable(toolBar && CCbServerBase::IsEnableable(toolBar->GetComboBox()) ? TRUE : FALSE);
}
