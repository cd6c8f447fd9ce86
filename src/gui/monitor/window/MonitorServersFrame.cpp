/*
 * Builds the monitor window around a splitter with the server list in pane 0 and the overviews in
 * pane 1, and manages the width shared between them. Create makes the window, which brings in
 * OnCreateClient to fill the panes, and then ApplyFirstSize measures and places the result. Later
 * width changes go through OnSize to a deferred ApplyColumnRule. Closing is handed to the main
 * frame or the shell, and Remove saves the window's state before destroying it.
 */
#include "gui/monitor/window/MonitorServersFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/monitor/window/MonitorOverviewFrame.h"
#include "gui/monitor/window/MonitorOverviewView.h"
#include "gui/monitor/window/MonitorOverviewsFrame.h"
#include "gui/monitor/window/MonitorServersTreeView.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/ShellSeams.h"

#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The sizing frame and edges a bar of the platform takes beside the list.
constexpr int kSizeFrame = 4;
constexpr int kEdge = 2;

// The space taken by caption and borders, to be added to a wanted client size. An outer size of
// 816 by 639 around a client of 800 by 600 gives 16 by 39.
CSize ClientLess(const CWnd& window)
{
    CRect outer;
    CRect client;
    window.GetWindowRect(&outer);
    window.GetClientRect(&client);
    return {outer.Width() - client.Width(), outer.Height() - client.Height()};
}

} // namespace

void CMonitorServerSplitterWnd::StartTracking(int ht)
{
    // The base call comes first because it sets the limits that are narrowed here. A right limit
    // of 700 leaves the bar the range from 50 to 650.
    CResizableSplitterWndDecent::StartTracking(ht);
    m_rectLimit.left = kMargin;
    m_rectLimit.right -= kMargin;
}

BEGIN_MESSAGE_MAP(CMonitorServersFrame, CFrameWndEx)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CMonitorServersFrame::CMonitorServersFrame() = default;

CMonitorServersFrame::~CMonitorServersFrame() = default;

BOOL CMonitorServersFrame::Create(const RECT& rect, CWnd* pParentWnd)
{
    // While this is false OnSize leaves the columns alone, so size messages during creation cannot
    // disturb widths that are not set up yet.
    m_bCreated = false;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const BOOL result = CFrameWndEx::Create(nullptr, kTitle, style, rect, pParentWnd);
    if (result)
        ApplyFirstSize();
    m_bCreated = true;
    return result;
}

// Needs both panes and the splitter in place, so Create calls it after the window is made. With a
// list 200 wide, an overview of 500, a bar of 4 and borders of 16, the window becomes 200 + 16 + 4
// + 502 = 722 wide.
void CMonitorServersFrame::ApplyFirstSize()
{
    CSize list;
    if (!GetDialogSizeInPixels(CMonitorServersTreeView::IDD, list))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No size of the server list's template", true);
    CSize form;
    if (!GetDialogSizeInPixels(CMonitorOverviewView::IDD, form))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No size of the overview's template", true);
    // Room for the list, the bar and one overview as the first one to open takes it, so
    // the window need not grow and move when it opens.
    const CSize overview = CMonitorOverviewFrame::WindowSizeFor(form);
    const CSize column(overview.cx + 2, overview.cy + 4);
    const CSize frame = ClientLess(*this);
    const auto* bars = qobject_cast<const QSplitter*>(m_wndSplitter.GetWidget());
    // Without a Qt splitter to ask, the bar counts as 4 + 2 * 2 + 1 = 9 pixels.
    const int bar = bars ? bars->handleWidth() : kSizeFrame + 2 * kEdge + 1;
    const int width = list.cx + frame.cx + bar + column.cx;
    const int height = std::max(list.cy, column.cy) + frame.cy;
    m_wndSplitter.SetColumnInfo(0, list.cx, 0);
    m_wndSplitter.SetColumnInfo(1, column.cx, 0);
    // A change of the window's width goes to the overviews column; the list keeps its own.
    if (m_pOverviews && m_pOverviews->GetWidget()) {
        if (auto* columns = qobject_cast<QSplitter*>(m_pOverviews->GetWidget()->parentWidget())) {
            columns->setStretchFactor(0, 0);
            columns->setStretchFactor(1, 1);
        }
    }
    MoveWindow(0, 0, width, height, FALSE);
    // Column widths set above take effect with this layout pass, which must follow the move so
    // that it works with the new client size.
    m_wndSplitter.RecalcLayout();
    CenterWindow();
    CRect client;
    GetClientRect(&client);
    // Remembering the width here keeps the late first size message from counting as a change.
    m_nLastClientWidth = client.Width();
}

BOOL CMonitorServersFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    // Clipping the children keeps the frame from painting over its panes. WS_EX_APPWINDOW gives
    // the window a taskbar button even though it has an owner.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    cs.dwExStyle |= WS_EX_APPWINDOW;
    return TRUE;
}

int CMonitorServersFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWndEx::OnCreate(lpcs) == -1)
        return -1;
    // Takes over the main window's icons, large and small. An icon the main window does not return
    // leaves this window's own in place.
    if (CWnd* main = AfxGetMainWnd(); main && main != this) {
        for (const WPARAM kind : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
            if (const LRESULT icon = main->SendMessage(WM_GETICON, kind, 0))
                SendMessage(WM_SETICON, kind, icon);
        }
    }
    return 0;
}

BOOL CMonitorServersFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    CSize list;
    if (!GetDialogSizeInPixels(CMonitorServersTreeView::IDD, list))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No size of the server list's template", true);
    // The list reads its monitor window from m_pCurrentFrame in its OnCreate, so it gets a copy of
    // the context that names this frame; the caller's context is not changed.
    CCreateContext own;
    if (pContext)
        own = *pContext;
    own.m_pCurrentFrame = this;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CMonitorServersTreeView), list, &own))
        return FALSE;
    m_pTreeView = dynamic_cast<CMonitorServersTreeView*>(m_wndSplitter.GetPane(0, 0));
    if (!m_pTreeView) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The list pane is no server list", true);
        return FALSE;
    }
    // The list starts attaching servers here, before the overviews pane exists. Until m_pOverviews
    // is set below, GetOverviews returns null, so code in the list has to check it.
    m_pTreeView->SendInitialUpdate();
    if (!m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CMonitorOverviewsFrame), CSize(0, 0), pContext))
        return FALSE;
    m_pOverviews = dynamic_cast<CMonitorOverviewsFrame*>(m_wndSplitter.GetPane(0, 1));
    if (!m_pOverviews) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The overviews pane is no overviews host", true);
        return FALSE;
    }
    m_pOverviews->SendInitialUpdate();
    return TRUE;
}

void CMonitorServersFrame::WidenForFirstOverview(CSize overview)
{
    int list = 0;
    int minimum = 0;
    // The list's width must be read before the window changes size, as the new layout could alter
    // it.
    m_wndSplitter.GetColumnInfo(0, list, minimum);
    CRect window;
    GetWindowRect(&window);
    const CSize frame = ClientLess(*this);
    // Hidden during the move, so the jump to a new size and position is not seen. A window 300
    // wide that opens an overview of 500 becomes 802 wide.
    ShowWindow(SW_HIDE);
    MoveWindow(0, 0, window.Width() + overview.cx + 2, frame.cy + overview.cy + 4, FALSE);
    // The list keeps its width; the overviews column takes what was added.
    m_wndSplitter.SetColumnInfo(0, list, 0);
    m_wndSplitter.RecalcLayout();
    CenterWindow();
    ShowWindow(SW_SHOW);
}

void CMonitorServersFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWndEx::OnSize(nType, cx, cy);
    // The window's first size reaches it late, when it shows: only a change counts. The
    // splitter takes its new width after this message, so the rule runs once it has.
    if (m_bCreated && cx != m_nLastClientWidth && GetWidget()) {
        // The handle is looked up again when the timer fires, so no frame pointer is kept across
        // the delay. The widget as context object makes Qt drop the call if the widget is gone by
        // then.
        const HWND hWnd = GetSafeHwnd();
        QTimer::singleShot(0, GetWidget(), [hWnd, cx] {
            if (auto* frame = dynamic_cast<CMonitorServersFrame*>(CWnd::FromHandlePermanent(hWnd)))
                frame->ApplyColumnRule(cx);
        });
    }
    m_nLastClientWidth = cx;
}

// Acts only if the list would leave less than kColumnMargin. In a client of 400, a list of 380 is
// cut to 350 and the overviews get 50. Columns of equal width, or with the second one pixel wider,
// are left alone.
void CMonitorServersFrame::ApplyColumnRule(int clientWidth)
{
    if (!m_wndSplitter.GetSafeHwnd())
        return;
    int c0 = 0;
    int c1 = 0;
    int minimum = 0;
    m_wndSplitter.GetColumnInfo(0, c0, minimum);
    m_wndSplitter.GetColumnInfo(1, c1, minimum);
    if (c0 >= 0 && c1 >= 0 && c0 != c1 && c0 != c1 - 1 && c0 + kColumnMargin > clientWidth) {
        m_wndSplitter.SetColumnInfo(0, clientWidth - kColumnMargin, 0);
        m_wndSplitter.SetColumnInfo(1, kColumnMargin, 0);
        m_wndSplitter.RecalcLayout();
    }
}

BOOL CMonitorServersFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        OnClose();
        return TRUE;
    }
    return CFrameWndEx::PreTranslateMessage(pMsg);
}

// The base handler is not called, so the window lives on until the main frame or the shell removes
// it.
void CMonitorServersFrame::OnClose()
{
    // The main frame removes the window and the check mark of its command.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        main->OnMonitorServersClosed();
        return;
    }
    kez::shell::GetMonitorServersFrame().RemoveFrame();
}

// The state must be saved while the window still exists, so destroying comes after. Past
// DestroyWindow only locals and constants are used, no member of this object. Without a layout key
// nothing is saved and the registry base stays.
void CMonitorServersFrame::Remove()
{
    ShowWindow(SW_HIDE);
    const std::wstring layout = CMainFrame::GetLayoutKey();
    CWinAppEx* app = AfxGetAppEx();
    if (app && !layout.empty())
        app->SaveState((layout + kStateSection).c_str(), this);
    DestroyWindow();
    if (app && !layout.empty())
        app->SetRegistryBase((layout + kMainSection).c_str());
}
