/*
 * Hosts one rich edit that resizes with its form view. OnCreate makes the edit at the form's
 * design size; the first OnInitialUpdate then themes it and anchors it, so later sizes handed on
 * by OnSize stretch it.
 */
#include "gui/serverdiff/window/ServerDiffDetailsView.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/RichEditDefs.h"
#include "gui/platform/ui/RichEditThemed.h"

namespace {

constexpr int kDetailsFormWidth = 230;
constexpr int kDetailsFormHeight = 120;

} // namespace

BEGIN_MESSAGE_MAP(CServerDiffDetailsView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CServerDiffDetailsView::CServerDiffDetailsView() : CResizableFormView(IDD) {}

CServerDiffDetailsView::~CServerDiffDetailsView() = default;

BOOL CServerDiffDetailsView::PreCreateWindow(CREATESTRUCT& cs)
{
    auto* context = static_cast<CCreateContext*>(cs.lpCreateParams);
    if (!context || !context->m_pCurrentFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    cs.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Cleared before the base call, which thus receives the style without a sunken edge.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return CResizableFormView::PreCreateWindow(cs);
}

int CServerDiffDetailsView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The same 230 by 120 serves as form size and edit rectangle, so the anchors start from zero
    // margins on all four sides.
    SetScaleToFitSize(CSize(kDetailsFormWidth, kDetailsFormHeight));
    const RECT rect{0, 0, kDetailsFormWidth, kDetailsFormHeight};
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | WS_HSCROLL | WS_VSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
    // A failed edit answers -1, which makes the view's own creation fail.
    return m_reDetails.Create(nullptr, L"", style, rect, this, kIdRichEdit) ? 0 : -1;
}

void CServerDiffDetailsView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    // The flag keeps a repeated initial update from attaching the theme and anchor twice.
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    if (CFrameWnd* frame = AfxGetParentFrame(this))
        frame->RecalcLayout();
}

void CServerDiffDetailsView::OnInitDialog()
{
    CRichEditThemed::Attach(m_reDetails);
    AddAnchor(&m_reDetails, TOP_LEFT, BOTTOM_RIGHT);
}

void CServerDiffDetailsView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}
