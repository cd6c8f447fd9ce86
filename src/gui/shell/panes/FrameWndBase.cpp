#include "gui/shell/panes/FrameWndBase.h"

#include "gui/platform/ui/Pane.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/TabbedPane.h"

// CVFrameWithDockableChilds

BEGIN_MESSAGE_MAP(CVFrameWithDockableChilds, CFrameWndEx)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CVFrameWithDockableChilds::~CVFrameWithDockableChilds()
{
    // The panes' windows went with the frame's; the pane objects the manager still keeps
    // are deleted with it, so none is left behind without its window.
    if (m_pPanesManager)
        m_pPanesManager->DestroyAllPanes(false, false);
    delete m_pPanesManager;
    m_pPanesManager = nullptr;
}

BOOL CVFrameWithDockableChilds::DestroyWindow()
{
    if (m_pPanesManager && GetSafeHwnd()) {
        for (const auto& [key, pane] : m_pPanesManager->GetPanes()) {
            if (pane && pane->GetSafeHwnd())
                pane->DestroyWindow();
        }
    }
    return CFrameWndEx::DestroyWindow();
}

BOOL CVFrameWithDockableChilds::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    if (!CFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CVFrameWithDockableChilds::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
        return -1;
    delete m_pPanesManager;
    m_pPanesManager = CreateDockablePanesManager();
    if (!m_pPanesManager)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    return m_pPanesManager->DoCreateDockablePanes(this) ? 0 : -1;
}

BOOL CVFrameWithDockableChilds::OnEraseBkgnd(CDC* /*pDC*/)
{
    // The children cover the client area.
    return TRUE;
}

BOOL CVFrameWithDockableChilds::OnCloseMiniFrame(CPaneFrameWnd* pWnd)
{
    if (!pWnd)
        return TRUE;
    auto* pane = dynamic_cast<CVDockablePaneBase*>(pWnd->GetPane());
    if (!pane)
        return TRUE;
    return pane->CanClosePane() ? TRUE : FALSE;
}

BOOL CVFrameWithDockableChilds::OnCloseDockingPane(CDockablePane* pWnd)
{
    if (auto* pane = dynamic_cast<CVDockablePaneBase*>(pWnd))
        return pane->CanClosePane() ? TRUE : FALSE;
    if (auto* tabbed = dynamic_cast<CTabbedPane*>(pWnd)) {
        CMFCBaseTabCtrl* tabs = tabbed->GetUnderlyingWindow();
        if (!tabs)
            return TRUE;
        const int active = tabs->GetActiveTab();
        if (auto* pane = dynamic_cast<CVDockablePaneBase*>(tabbed->GetTabWnd(active)))
            return pane->CanClosePane() ? TRUE : FALSE;
    }
    return TRUE;
}

// CVMasterFrameAccessorBase

CFrameWndEx* CVMasterFrameAccessorBase::GetMasterFrame(CView* view)
{
    if (m_bMasterFrameNotFound)
        return nullptr;
    if (m_pMasterFrame)
        return m_pMasterFrame;
    if (!view)
        return nullptr;
    auto* innerFrame = dynamic_cast<CFrameWnd*>(view->GetParent());
    if (!innerFrame)
        return nullptr;
    auto* pane = dynamic_cast<CPane*>(innerFrame->GetParent());
    if (!pane)
        return nullptr;
    auto* master = dynamic_cast<CFrameWndEx*>(AFXGetParentFrame(pane));
    if (!master) {
        m_bMasterFrameNotFound = true;
        return nullptr;
    }
    m_pMasterFrame = master;
    return master;
}
