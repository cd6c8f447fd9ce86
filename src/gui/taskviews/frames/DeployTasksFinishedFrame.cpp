#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"

// The finished filter pane's date controls are inline over these.
#include <QCheckBox>
#include <QDateTimeEdit>

IMPLEMENT_DYNCREATE(CVDeployTasksFinishedFrame, "CVDeployTasksFinishedFrame", CFrameWndEx)
IMPLEMENT_DYNCREATE(CVDeployTasksFinishedFrameInner, "CVDeployTasksFinishedFrameInner", CFrameWndEx)

using namespace kez::taskviews;

namespace {

// The server combo, the search, the filter and details panes, the toolbar and the status bar.
const kez::ui::CToolBarTemplateRegistrar
    g_finishedToolBar(kToolBarResourceFinished, {{kIdCbServerFinished, 0, kIdSearch, 0, kez::shell::kIdToggleFilterPane,
                                                  kez::shell::kIdToggleDetailsPane, 0, kez::shell::kIdToggleToolBar,
                                                  kez::shell::kIdToggleStatusBar}});

} // namespace

// CVDeployTasksFinishedDockablePanesManager

CVDeployTasksFinishedDockablePanesManager::~CVDeployTasksFinishedDockablePanesManager() = default;

bool CVDeployTasksFinishedDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    return CreateFilterAndDetailsPanes<CVDeployTasksFinishedViewFilter, CVDeployTasksFinishedViewDetails>(
        frame, L"Filter for finished deploy tasks", kIdPaneFilterFinished, L"Details of finished deploy task",
        kIdPaneDetailsFinished);
}

// CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar

CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar::
    ~CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar() = default;

unsigned CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar::GetToolBarId()
{
    return kIdToolBarFinished;
}

unsigned CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar::GetToolBarResourceId()
{
    return kToolBarResourceFinished;
}

unsigned CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar::GetStatusBarId()
{
    return kIdStatusBarFinished;
}

// CVDeployTasksFinishedFrame

CVDeployTasksFinishedFrame::CVDeployTasksFinishedFrame() = default;

CVDeployTasksFinishedFrame::~CVDeployTasksFinishedFrame() = default;

CVDeployTasksFinishedFrame* CVDeployTasksFinishedFrame::GetOfApp()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVDeployTasksFinishedDockablePane* pane =
        main && main->GetSafeHwnd() ? main->GetDeployTasksFinishedPane() : nullptr;
    auto* frame =
        pane && pane->GetSafeHwnd() ? dynamic_cast<CVDeployTasksFinishedFrame*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

CVDeployTasksFinishedViewFilter* CVDeployTasksFinishedFrame::GetViewFilter()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    return panes ? GetViewOfPane<CVDeployTasksFinishedViewFilter>(panes->GetPane(kez::shell::kStandardFilterPaneKey))
                 : nullptr;
}

CVDeployTasksFinishedViewDetails* CVDeployTasksFinishedFrame::GetViewDetails()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    return panes ? GetViewOfPane<CVDeployTasksFinishedViewDetails>(panes->GetPane(kez::shell::kStandardDetailsPaneKey))
                 : nullptr;
}

CVDeployTasksFinishedFrameInner* CVDeployTasksFinishedFrame::GetFrameInner()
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
    return manager ? dynamic_cast<CVDeployTasksFinishedFrameInner*>(manager->window) : nullptr;
}

CVDeployTasksFinishedView* CVDeployTasksFinishedFrame::GetViewMain()
{
    CVDeployTasksFinishedFrameInner* inner = GetFrameInner();
    return inner ? inner->GetViewTyped() : nullptr;
}

CVDeployTasksFinishedToolBar* CVDeployTasksFinishedFrame::GetToolBar()
{
    CVDeployTasksFinishedFrameInner* inner = GetFrameInner();
    return inner ? inner->GetFinishedToolBar() : nullptr;
}

void CVDeployTasksFinishedFrame::UpdateActivation(bool visible)
{
    if (visible && !m_bActivated) {
        m_bActivated = true;
        SetActivatedPaneMinSizes(GetPanesManager());
        if (m_bCleanedOnHide) {
            // The list was emptied when hidden: read its rows again.
            m_bCleanedOnHide = false;
            CVDeployTasksFinishedView* view = GetViewMain();
            if (view && !view->IsSearchRunning())
                view->DoSearch();
        }
    } else if (!visible && m_bActivated) {
        if (CVDeployTasksFinishedView* view = GetViewMain()) {
            m_bActivated = false;
            m_bCleanedOnHide = true;
            view->DoClean();
        }
    }
}

BOOL CVDeployTasksFinishedFrame::PreTranslateMessage(MSG* pMsg)
{
    WPARAM key = 0;
    if (IsPlainKeyDown(pMsg, key) && key == VK_F5) {
        if (CVDeployTasksFinishedView* view = GetViewMain(); view && view->GetSafeHwnd())
            view->SendMessage(WM_COMMAND, kIdFinishedViewSearch, 0);
        return TRUE;
    }
    return CVFrameWndExStandard::PreTranslateMessage(pMsg);
}

BOOL CVDeployTasksFinishedFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    return CreateClientWith<CVDeployTasksFinishedFrameInner>(lpcs, pContext);
}

// CVDeployTasksFinishedFrameInner

BEGIN_MESSAGE_MAP(CVDeployTasksFinishedFrameInner, CVDeployTasksFinishedFrameInner::InnerBase)
ON_COMMAND(kIdSearch, &CVDeployTasksFinishedFrameInner::OnStartSearch)
ON_UPDATE_COMMAND_UI(kIdSearch, &CVDeployTasksFinishedFrameInner::OnUpdateSearch)
ON_CONTROL(CBN_SELCHANGE, kIdCbServerFinished, &CVDeployTasksFinishedFrameInner::OnSelchangeCbServer)
ON_UPDATE_COMMAND_UI(kIdCbServerFinished, &CVDeployTasksFinishedFrameInner::OnUpdateCbServer)
END_MESSAGE_MAP()

CVDeployTasksFinishedFrameInner::~CVDeployTasksFinishedFrameInner() = default;

CVDeployTasksFinishedFrame* CVDeployTasksFinishedFrameInner::GetOuterFrame()
{
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    return placeholder ? dynamic_cast<CVDeployTasksFinishedFrame*>(placeholder->GetOuterFrame()) : nullptr;
}

CVDeployTasksFinishedToolBar* CVDeployTasksFinishedFrameInner::GetFinishedToolBar()
{
    auto* bars = dynamic_cast<CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    return bars ? bars->GetToolBar() : nullptr;
}

BOOL CVDeployTasksFinishedFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (pButton && pButton->m_nID == kIdSearch) {
        CVDeployTasksFinishedView* view = GetViewTyped();
        strTTText = view && view->IsSearchRunning() ? L"Cancel the actually running search."
                                                    : L"Start a search with the filter settings applied.";
        return TRUE;
    }
    return InnerBase::GetToolbarButtonToolTipText(pButton, strTTText);
}

void CVDeployTasksFinishedFrameInner::OnStartSearch()
{
    if (CVDeployTasksFinishedView* view = GetViewTyped(); view && view->GetSafeHwnd())
        view->DoSearch();
}

void CVDeployTasksFinishedFrameInner::OnUpdateSearch(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVDeployTasksFinishedView* view = GetViewTyped();
    const bool running = view && view->IsSearchRunning();
    pCmdUI->SetCheck(running ? 1 : 0);
    pCmdUI->Enable(running ? FALSE : TRUE);
}

void CVDeployTasksFinishedFrameInner::OnSelchangeCbServer()
{
    if (CVDeployTasksFinishedToolBar* toolBar = GetFinishedToolBar())
        toolBar->ProcessOnSelchangeCbServer();
}

void CVDeployTasksFinishedFrameInner::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVDeployTasksFinishedView* view = GetViewTyped();
    CVDeployTasksFinishedToolBar* toolBar = GetFinishedToolBar();
    const bool running = view && view->IsSearchRunning();
    pCmdUI->Enable(!running && toolBar && CCbServerBase::IsEnableable(toolBar->GetComboBox()) ? TRUE : FALSE);
}
