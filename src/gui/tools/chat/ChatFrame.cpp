/*
 * Builds the chat splitter and forwards calls to its two views: sending and attaching or detaching
 * servers go to the left one, showing text and enabling input to the right one. The base OnCreate
 * runs OnCreateClient, which creates the views and stores their pointers; only then is the initial
 * update sent. While a pointer is null, the forwarding methods report an error and do nothing
 * else.
 */
#include "gui/tools/chat/ChatFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/tools/chat/ChatView.h"
#include "gui/tools/chat/ChatViewServersAndUsers.h"

#include <QSplitter>

#include <algorithm>

IMPLEMENT_DYNCREATE(CVChatFrame, "CVChatFrame", CFrameWndEx)

BEGIN_MESSAGE_MAP(CVChatFrame, CFrameWndEx)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

// The structure starts zeroed, so a missing pane, or one that leaves the minimum untouched, counts
// as 0 by 0.
CSize MinTrackSizeOf(CWnd* pane)
{
    MINMAXINFO info{};
    if (pane && pane->GetSafeHwnd())
        pane->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
}

} // namespace

CVChatFrame::CVChatFrame() = default;

CVChatFrame::~CVChatFrame() = default;

BOOL CVChatFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // Assigned, not added to: the frame lives inside a pane, so the caption and border styles of a
    // top-level frame must go.
    cs.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    return CFrameWndEx::PreCreateWindow(cs);
}

int CVChatFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWndEx::OnCreate(lpcs) == -1)
        return -1;
    // The views are children of the splitter, not of this frame; the last argument, TRUE, makes
    // the message go deep enough to reach them.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return 0;
}

// With the left column at 246, a bar of 5 and a right view that needs 300, the minimum width is
// 246 + 5 + 300 = 551. A larger minimum already in the structure is kept.
void CVChatFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // Windows sends this message while a window is still being created, before there is a splitter
    // to ask.
    if (!m_wndSplitter.GetSafeHwnd())
        return;
    // The bar width comes from the Qt splitter where there is one, as that is what takes up the
    // space on screen.
    const auto* splitter = qobject_cast<const QSplitter*>(m_wndSplitter.GetWidget());
    const int bar = splitter ? splitter->handleWidth() : m_wndSplitter.m_cxSplitter;
    const int columns = m_wndSplitter.GetColumnCount();
    LONG width = 0;
    LONG height = 0;
    for (int col = 0; col < columns; ++col) {
        const CSize least = MinTrackSizeOf(m_wndSplitter.GetPane(0, col));
        height = std::max(height, least.cy);
        if (col + 1 < columns) {
            int current = 0;
            int minimum = 0;
            m_wndSplitter.GetColumnInfo(col, current, minimum);
            width += std::max(current, minimum) + bar;
        } else {
            width += least.cx;
        }
    }
    lpMMI->ptMinTrackSize.x = std::max(lpMMI->ptMinTrackSize.x, width);
    lpMMI->ptMinTrackSize.y = std::max(lpMMI->ptMinTrackSize.y, height);
}

BOOL CVChatFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    CCreateContext context;
    context.m_pCurrentFrame = this;
    // Both panes must be filled before GetPane can return them. A FALSE from here makes the
    // creation of the frame fail.
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CVChatViewServersAndUsers), CSize(kServersAndUsersWidth, 0),
                                  &context) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CVChatView), CSize(0, 0), &context))
        return FALSE;
    m_pServersAndUsers = dynamic_cast<CVChatViewServersAndUsers*>(m_wndSplitter.GetPane(0, 0));
    m_pChatView = dynamic_cast<CVChatView*>(m_wndSplitter.GetPane(0, 1));
    // A view of an unexpected type is reported but does not stop the creation, which is why the
    // forwarding methods test their pointers.
    if (!m_pServersAndUsers || !m_pChatView)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_wndSplitter.SetColumnInfo(0, kServersAndUsersWidth, 0);
    return TRUE;
}

bool CVChatFrame::SendChatMessage(const std::wstring& text)
{
    if (!m_pServersAndUsers) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    return m_pServersAndUsers->SendChatMessage(text);
}

bool CVChatFrame::DisplayChatMessage(const std::wstring& text)
{
    if (!m_pChatView) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    return m_pChatView->DisplayChatMessage(text);
}

void CVChatFrame::QueueChatMessage(const std::wstring& text, std::int64_t deliveredNs, int alertKind)
{
    if (!m_pChatView) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    m_pChatView->QueueChatMessage(text, deliveredNs, alertKind);
}

void CVChatFrame::EnableChatInput(bool enable)
{
    if (!m_pChatView) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    m_pChatView->EnableInput(enable);
}

// Needs a live window and not just the object, because the request is addressed to the window
// handle; DetachServer calls the view directly.
bool CVChatFrame::PostMsgAttachServer(std::uint16_t serverId, bool select)
{
    if (!m_pServersAndUsers || !m_pServersAndUsers->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    return CKezDbServerList::PostMsgAttachServer(m_pServersAndUsers->GetSafeHwnd(), serverId, select);
}

void CVChatFrame::DetachServer(std::uint16_t serverId, bool selectOther)
{
    if (!m_pServersAndUsers) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    m_pServersAndUsers->DetachServer(serverId, selectOther);
}
