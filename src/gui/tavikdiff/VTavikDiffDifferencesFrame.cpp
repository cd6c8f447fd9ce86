/*
 * Builds a static splitter of one row and two columns, puts a differences view in each and evens
 * out the column widths when the size changes. OnCreate calls OnCreateClient itself, and each
 * view, while it is being created, walks up to this frame and reads m_bNextSideLeft to learn its
 * side. Afterwards the two view pointers let one view reach the other through GetPartnerView.
 * Closing is handed to the surrounding CVTavikDiffView, which is asked to close the tab for this
 * table id and mode.
 */
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/tavikdiff/VTavikDiffDifferencesView.h"
#include "gui/tavikdiff/VTavikDiffView.h"

#include <algorithm>

namespace {

constexpr int kInitialLeftWidth = 300;

} // namespace

BEGIN_MESSAGE_MAP(CVTavikDiffDifferencesFrame, CResizableFrame)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CVTavikDiffDifferencesFrame::CVTavikDiffDifferencesFrame(const CUUID& tableId, bool differencesOnly)
    : m_tableId(tableId), m_bDifferencesOnly(differencesOnly)
{
}

CVTavikDiffDifferencesFrame::~CVTavikDiffDifferencesFrame() = default;

CVTavikDiffDifferencesView* CVTavikDiffDifferencesFrame::GetPartnerView(const CVTavikDiffDifferencesView* view) const
{
    if (view == nullptr)
        return nullptr;
    if (view == m_pLeft)
        return m_pRight;
    if (view == m_pRight)
        return m_pLeft;
    return nullptr;
}

BOOL CVTavikDiffDifferencesFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base class goes first because the style and window class set below replace its choices.
    const BOOL result = CResizableFrame::PreCreateWindow(cs);
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.lpszClass = AfxRegisterWndClass(0);
    return result;
}

int CVTavikDiffDifferencesFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CVTavikDiffDifferencesView);
    return OnCreateClient(lpCreateStruct, &context) ? 0 : -1;
}

BOOL CVTavikDiffDifferencesFrame::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* pContext)
{
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return FALSE;
    if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The views find this frame as their splitter's parent: it is no CFrameWnd the context
    // could name.
    m_bNextSideLeft = true;
    if (!m_splitter.CreateView(0, 0, pContext->m_pNewViewClass, CSize(kInitialLeftWidth, 0), pContext))
        return FALSE;
    // The flag has to change between the two CreateView calls, as a view reads it in its
    // PreCreateWindow; otherwise both would take the left side.
    m_bNextSideLeft = false;
    if (!m_splitter.CreateView(0, 1, pContext->m_pNewViewClass, CSize(0, 0), pContext))
        return FALSE;
    m_pLeft = dynamic_cast<CVTavikDiffDifferencesView*>(m_splitter.GetPane(0, 0));
    m_pRight = dynamic_cast<CVTavikDiffDifferencesView*>(m_splitter.GetPane(0, 1));
    if (m_pLeft == nullptr || m_pRight == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A differences tab without its two views", true);
        return FALSE;
    }
    // The initial updates wait until both pointers are set, so GetPartnerView already works during
    // them.
    m_pLeft->SendInitialUpdate();
    m_pRight->SendInitialUpdate();
    CRect client;
    GetClientRect(&client);
    m_splitter.MoveWindow(&client);
    m_splitter.RecalcLayout();
    if (CFrameWnd* parent = AfxGetParentFrame(this))
        parent->RecalcLayout();
    return TRUE;
}

void CVTavikDiffDifferencesFrame::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
    if (GetSafeHwnd() == nullptr || cx <= 0 || m_splitter.GetSafeHwnd() == nullptr)
        return;
    m_splitter.MoveWindow(0, 0, std::max(cx, 0), std::max(cy, 0));
    int cx0 = -1;
    int cx1 = -1;
    int minimum = 0;
    // Column 1 is read first so that minimum ends up holding column 0's value, the one
    // SetColumnInfo gets below.
    m_splitter.GetColumnInfo(1, cx1, minimum);
    m_splitter.GetColumnInfo(0, cx0, minimum);
    // Widths also count as equal when the left one is a pixel narrower, as an odd total leaves it:
    // 400 and 401 stay put, while 300 and 501 give (300 + 501) / 2 = 400 for the left column.
    if (cx0 < 0 || cx1 < 0 || cx0 == cx1 || cx0 == cx1 - 1)
        return;
    m_splitter.SetColumnInfo(0, (cx0 + cx1) / 2, minimum);
    m_splitter.RecalcLayout();
}

void CVTavikDiffDifferencesFrame::OnClose()
{
    ShowWindow(SW_HIDE);
    // Closing the tab destroys this frame: nothing of it is touched afterwards.
    const CUUID tableId = m_tableId;
    const bool differencesOnly = m_bDifferencesOnly;
    // With no CVTavikDiffView among the parents the frame just stays hidden.
    for (CWnd* parent = GetParent(); parent != nullptr; parent = parent->GetParent()) {
        if (auto* view = dynamic_cast<CVTavikDiffView*>(parent)) {
            view->CloseDifferencesTab(tableId, differencesOnly);
            return;
        }
    }
}
