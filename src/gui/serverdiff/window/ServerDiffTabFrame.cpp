/*
 * Builds the window behind one tab and divides its status bar between text and a progress bar.
 * Creation first makes the client, which is the kind's comparison frame if the context names a
 * class, then the status bar, the progress control inside it and the docked details pane. Later
 * size messages only recompute the status bar division, and the tab control can ask this frame for
 * a text color that depends on the kind frame's list.
 */
#include "gui/serverdiff/window/ServerDiffTabFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"

#include <algorithm>
#include <new>

namespace {

// Child, bottom-aligned with a top border.
constexpr DWORD kDetailsPaneStyle = 0x40008250;
constexpr DWORD kDetailsPaneBarStyle = 15;

} // namespace

BEGIN_MESSAGE_MAP(CServerDiffTabFrame, CFrameWndEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

CServerDiffTabFrame::CServerDiffTabFrame() = default;

CServerDiffTabFrame::~CServerDiffTabFrame()
{
    // This also covers a creation that failed partway: the pointer is either still null, which
    // delete accepts, or owns a control whose later setup steps did not finish.
    delete m_pProgress;
    m_pProgress = nullptr;
}

BOOL CServerDiffTabFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    cs.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    cs.dwExStyle = 0;
    return TRUE;
}

BOOL CServerDiffTabFrame::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* pContext)
{
    // A kind not built yet has no client class: the tab stays without a kind frame.
    if (!pContext || !pContext->m_pNewViewClass)
        return TRUE;
    if (pContext->m_pCurrentDoc || pContext->m_pNewDocTemplate || pContext->m_pLastView || pContext->m_pCurrentFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // The context is copied so that naming this frame as the parent does not alter the caller's
    // structure.
    CCreateContext context = *pContext;
    context.m_pCurrentFrame = this;
    // The cast gives null both when no view was created and when it is not a comparison frame.
    // Either way FALSE is returned, which makes the creation of this tab frame fail.
    m_pKindFrame = dynamic_cast<CServerDiffTypeBaseFrame*>(CreateView(&context, AFX_IDW_PANE_FIRST));
    if (m_pKindFrame)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    return m_pKindFrame ? TRUE : FALSE;
}

int CServerDiffTabFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CBRS_BOTTOM, kIdStatusBar))
        return -1;
    // Two entries give the bar its two parts; RepositionProgress sets their widths only if at
    // least two exist.
    const UINT indicators[] = {0, 0};
    m_wndStatusBar.SetIndicators(indicators, 2);
    if (QWidget* widget = m_wndStatusBar.GetWidget())
        widget->setMinimumHeight(kStatusBarMinHeight);
    m_pProgress = new (std::nothrow) CProgressCtrl;
    if (!m_pProgress) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return -1;
    }
    // WS_VISIBLE is left out, so the bar stays hidden until it is shown explicitly. Its empty
    // rectangle is replaced by the RepositionProgress call below.
    if (!m_pProgress->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &m_wndStatusBar, kIdProgress))
        return -1;
    RECT client{};
    GetClientRect(&client);
    RepositionProgress(client.right - client.left);
    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    if (!m_wndDetailsPane.Create(L"Details", this, CRect(0, 0, 230, 300), TRUE, kIdDetailsPane, kDetailsPaneStyle,
                                 AFX_CBRS_REGULAR_TABS, kDetailsPaneBarStyle))
        return -1;
    m_wndDetailsPane.EnableDocking(CBRS_ALIGN_ANY);
    DockPane(&m_wndDetailsPane);
    return 0;
}

void CServerDiffTabFrame::OnDestroy()
{
    // The progress control's window goes with the status bar's; the object itself is
    // deleted with the frame, once no window of the tree refers to it any more.
    CFrameWndEx::OnDestroy();
}

BOOL CServerDiffTabFrame::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

void CServerDiffTabFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWndEx::OnSize(nType, cx, cy);
    // Size messages can arrive during creation, before the progress control exists;
    // RepositionProgress would report that as a failed precondition.
    if (GetSafeHwnd() && cx >= 1 && m_pProgress)
        RepositionProgress(cx);
}

void CServerDiffTabFrame::RepositionProgress(int width)
{
    // Up to a width of 300 the edges stay at 200 and 300. From there to 320 only the right part
    // grows, and beyond 320 both parts share the extra equally. A width of 520 gives left = 200 +
    // 200 / 2 = 300 and right = 520, so the progress bar starts at 305 and is 210 wide.
    int right = 300;
    int left = 200;
    if (width > 300)
        right = width;
    if (width > 320)
        left = 200 + (width - 320) / 2;
    m_parts = {left, right};
    if (m_wndStatusBar.GetCount() >= 2) {
        m_wndStatusBar.SetPaneWidth(0, left);
        m_wndStatusBar.SetPaneWidth(1, right - left);
    }
    if (!m_pProgress) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    if (m_pProgress->GetSafeHwnd()) {
        m_pProgress->MoveWindow(left + 5, 4, right - left - 10, 14, TRUE);
        m_pProgress->Invalidate();
    }
}

// On false the color is left untouched, so the caller's own color stays valid.
bool CServerDiffTabFrame::UseTextColor(COLORREF& color)
{
    if (!m_pKindFrame)
        return false;
    CServerDiffOptionsView* options = m_pKindFrame->GetOptionsView();
    if (!options || !options->GetShowDifferences() || !m_pKindFrame->IsListReady())
        return false;
    CServerDiffTypeBaseView* left = m_pKindFrame->GetLeftView();
    if (!left || left->GetList().GetRowCount() == 0)
        return false;
    color = kDifferencesTextColor;
    return true;
}
