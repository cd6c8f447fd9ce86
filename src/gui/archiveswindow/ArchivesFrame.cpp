#include "gui/archiveswindow/ArchivesFrame.h"

#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewDetails.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/shell/panes/DockablePaneBase.h"

IMPLEMENT_DYNCREATE(CVArchivesFrame, "CVArchivesFrame", CFrameWndEx)
IMPLEMENT_DYNCREATE(CVArchivesFrameInner, "CVArchivesFrameInner", CFrameWndEx)

CVArchivesDockablePanesManager::~CVArchivesDockablePanesManager() = default;

CVArchivesDockablePanesManagerToolBarAndStatusBar::~CVArchivesDockablePanesManagerToolBarAndStatusBar() = default;

CVArchivesFrame::CVArchivesFrame() = default;

CVArchivesFrame::~CVArchivesFrame() = default;

CVArchivesFrameInner::~CVArchivesFrameInner() = default;

CVArchivesFrame* CVArchivesFrame::FindFrameOf(CWnd* window)
{
    for (CWnd* wnd = window; wnd; wnd = wnd->GetParent()) {
        if (auto* frame = dynamic_cast<CVArchivesFrame*>(wnd))
            return frame;
        // A pane's view reaches the frame through the pane's docking frame.
        if (auto* view = dynamic_cast<CView*>(wnd)) {
            CVMasterFrameAccessorBase accessor;
            if (auto* frame = dynamic_cast<CVArchivesFrame*>(accessor.GetMasterFrame(view)))
                return frame;
        }
    }
    return nullptr;
}

CVDockablePaneBase* CVArchivesFrame::GetArchivesPane(unsigned id)
{
    CVDockablePanesManagerBase* manager = GetSafeHwnd() ? GetPanesManager() : nullptr;
    CVDockablePaneBase* pane = manager ? manager->GetPane(id) : nullptr;
    return pane && pane->GetSafeHwnd() ? pane : nullptr;
}

CWnd* CVArchivesFrame::GetPaneView(unsigned id)
{
    CVDockablePaneBase* pane = GetArchivesPane(id);
    auto* frame = pane ? dynamic_cast<CVFrameWndBase*>(pane->GetInnerWindow()) : nullptr;
    CWnd* view = frame && frame->GetSafeHwnd() ? frame->GetViewWnd() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CVArchivesViewFilter* CVArchivesFrame::GetViewFilter()
{
    return dynamic_cast<CVArchivesViewFilter*>(GetPaneView(CVArchivesDockablePanesManager::ePaneFilter));
}

CVArchivesViewDetails* CVArchivesFrame::GetViewDetails()
{
    return dynamic_cast<CVArchivesViewDetails*>(GetPaneView(CVArchivesDockablePanesManager::ePaneDetails));
}

CVArchivesFrameInner* CVArchivesFrame::GetArchivesInnerFrame()
{
    auto* inner = GetSafeHwnd() ? dynamic_cast<CVArchivesFrameInner*>(GetInnerFrameWnd()) : nullptr;
    return inner && inner->GetSafeHwnd() ? inner : nullptr;
}

CVArchivesView* CVArchivesFrame::GetContentView()
{
    CVArchivesFrameInner* inner = GetArchivesInnerFrame();
    auto* view = inner ? dynamic_cast<CVArchivesView*>(inner->GetViewWnd()) : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CVArchivesToolBarObjectTypesAndViewType* CVArchivesFrame::GetObjectTypeToolBar()
{
    CVArchivesFrameInner* inner = GetArchivesInnerFrame();
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = inner ? inner->GetBarsManager() : nullptr;
    return bars ? bars->GetObjectTypeToolBar() : nullptr;
}

CFMFCStatusBar* CVArchivesFrame::GetContentStatusBar()
{
    CVArchivesFrameInner* inner = GetArchivesInnerFrame();
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = inner ? inner->GetBarsManager() : nullptr;
    CFMFCStatusBar* status = bars ? bars->GetStatusBarPane() : nullptr;
    return status && status->GetSafeHwnd() ? status : nullptr;
}

CVArchivesDockablePanesManagerToolBarAndStatusBar* CVArchivesFrameInner::GetBarsManager()
{
    return dynamic_cast<CVArchivesDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
}

BOOL CVArchivesFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    return CreateClientWith<CVArchivesFrameInner>(lpcs, pContext);
}

// Built with the frame's panes and bars.
bool CVArchivesDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* /*frame*/)
{
    return false;
}

bool CVArchivesDockablePanesManagerToolBarAndStatusBar::DoCreateDockablePanes(CFrameWndEx* frame)
{
    return CVDockablePanesManagerInnerStandard::DoCreateDockablePanes(frame);
}

bool CVArchivesDockablePanesManagerToolBarAndStatusBar::SetStatusBarIndicators()
{
    return CVDockablePanesManagerInnerStandard::SetStatusBarIndicators();
}

void CVArchivesFrame::SetActive(bool active)
{
    m_bActive = active;
}
