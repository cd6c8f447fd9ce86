#include "gui/shell/panes/ViewInner.h"

// CVViewInner

IMPLEMENT_DYNCREATE(CVViewInner, "CVViewInner", CView)

BEGIN_MESSAGE_MAP(CVViewInner, CView)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVViewInner::~CVViewInner()
{
    delete m_pFrameManager;
    m_pFrameManager = nullptr;
}

void CVViewInner::SetFrameManager(CVFrameManagerBase* frameManager)
{
    if (frameManager == m_pFrameManager)
        return;
    delete m_pFrameManager;
    m_pFrameManager = frameManager;
}

BOOL CVViewInner::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CView::PreCreateWindow(cs);
}

void CVViewInner::OnDraw(CDC* /*pDC*/)
{
    // The inner frame covers the view.
}

void CVViewInner::OnSize(UINT nType, int cx, int cy)
{
    Default();
    (void)nType;
    if (m_pFrameManager && m_pFrameManager->window && m_pFrameManager->window->GetSafeHwnd())
        m_pFrameManager->window->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

CFrameWnd* CVViewInner::GetOuterFrame()
{
    if (!m_pOuterFrame)
        m_pOuterFrame = dynamic_cast<CFrameWnd*>(GetParent());
    return m_pOuterFrame;
}

// CVResizableFormViewWithNoScrollbars

void CVResizableFormViewWithNoScrollbars::OnInitialUpdate()
{
    SetScaleToFitSize(GetTotalSize());
    CResizableFormView::OnInitialUpdate();
}

BOOL CVResizableFormViewWithNoScrollbars::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CView::PreCreateWindow(cs);
}
