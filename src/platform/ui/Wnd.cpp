/*
 * Runs the life of a window on top of Qt: creation, message dispatch, state access, timers and
 * teardown. Creation makes the widget, then the message target and handle, and only then runs
 * WM_CREATE; messages come back through the target into WindowProc, OnWndMsg and, when unhandled,
 * DefWindowProc. Members that touch the widget or timers hop to the owner thread through
 * OnOwnerThread. The mutex guards only the handle map. Teardown may end in the object deleting
 * itself, so code after it must not touch members.
 */
#include "platform/ui/Wnd.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/QtWindowTarget.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/win/Kernel.h"
#include "platform/win/Messages.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// Handles to their window objects, for FromHandlePermanent from any thread.
std::mutex g_windowsMutex;
// Allocated once and never freed, so windows destroyed during static destruction still find the
// map. Callers hold g_windowsMutex.
std::unordered_map<HWND, CWnd*>& Windows()
{
    static auto* windows = new std::unordered_map<HWND, CWnd*>;
    return *windows;
}

QString ToQString(LPCWSTR text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// The derived parts are already gone here, so virtual calls made by the teardown reach CWnd's
// versions. A class that needs its own WM_DESTROY handling must have its window destroyed earlier.
CWnd::~CWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_pParentWnd) {
        auto& siblings = m_pParentWnd->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (CWnd* child : m_children)
        child->m_pParentWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    std::lock_guard lock(g_windowsMutex);
    auto it = Windows().find(hWnd);
    return it == Windows().end() ? nullptr : it->second;
}

// No temporary object is made for an unknown handle, so the result can be null.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    return FromHandlePermanent(hWnd);
}

// Message-only windows have no parent either and are included. The list is a snapshot; the lock is
// released before the caller uses it.
std::vector<CWnd*> CWnd::GetTopLevelWindows(DWORD threadId)
{
    std::vector<CWnd*> windows;
    std::lock_guard lock(g_windowsMutex);
    for (const auto& [hwnd, wnd] : Windows()) {
        if (!wnd->m_pParentWnd && wnd->m_target && wnd->m_target->OwnerThreadId() == threadId)
            windows.push_back(wnd);
    }
    return windows;
}

bool CWnd::IsOwnerThread() const
{
    // Without a target, before creation or after teardown, any thread counts as the owner and the
    // work runs in place.
    return !m_target || m_target->OwnerThreadId() == ::GetCurrentThreadId();
}

// The callers' lambdas capture locals by reference, which relies on Call returning only after fn
// has run.
template <class F> void CWnd::OnOwnerThread(F&& fn) const
{
    if (IsOwnerThread())
        fn();
    else
        m_target->Call(std::forward<F>(fn));
}

// An override that returns FALSE stops the creation before a widget or handle exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    return FALSE;
}

QWidget* CWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    return new QWidget(parentWidget);
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, LPVOID lpParam)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // An object carries one window at a time; it can be created again once the handle is null.
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCT cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    cs.hMenu = nID;
    cs.lpCreateParams = lpParam;
    if (kez::ui::IsUiThread())
        return CreateOnThisThread(cs, pParentWnd, false);
    BOOL created = FALSE;
    // If the call cannot be run, created stays FALSE and the caller gets an error code.
    if (!kez::ui::RunOnUiThread([&] { created = CreateOnThisThread(cs, pParentWnd, false); }))
        ::SetLastError(ERROR_INVALID_PARAMETER);
    return created;
}

BOOL CWnd::CreateMessageOnly(LPCWSTR lpszWindowName)
{
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCT cs;
    cs.lpszName = lpszWindowName;
    cs.hwndParent = HWND_MESSAGE;
    // No hop to the GUI thread: the target is made on the calling thread, which thereby becomes
    // the owner.
    return CreateOnThisThread(cs, nullptr, true);
}

BOOL CWnd::CreateOnThisThread(CREATESTRUCT& cs, CWnd* pParentWnd, bool messageOnly)
{
    if (!PreCreateWindow(cs))
        return FALSE;
    m_style = static_cast<DWORD>(cs.style);
    m_exStyle = cs.dwExStyle;
    m_nID = static_cast<UINT>(cs.hMenu);
    // An own copy, since the name in the record belongs to the caller.
    m_text = cs.lpszName ? cs.lpszName : L"";

    if (!messageOnly) {
        // A parent without a widget yields null, which makes the new widget top-level.
        QWidget* parentWidget = pParentWnd ? pParentWnd->GetWidget() : nullptr;
        QWidget* widget = CreateWidget(cs, parentWidget);
        if (!widget)
            return FALSE;
        m_widget = widget;
        // Negative extents become 0: left 50 with right 20 gives cx -30 and a width of 0.
        widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
        if (!m_text.empty())
            widget->setWindowTitle(ToQString(m_text.c_str()));
        widget->setEnabled((m_style & WS_DISABLED) == 0);
    }

    // Both callbacks hold a bare this. DestroyOnThisThread clears the query, destroys the handle
    // and drops the target before PostNcDestroy may delete the object.
    m_target = kez::ui::QtWindowTarget::Create(
        [this](const MSG& msg) { return WindowProc(msg.message, msg.wParam, msg.lParam); });
    m_target->SetVisibilityQuery([this] { return IsWindowVisible() == TRUE; });
    m_hWnd = kez::win::CreateWindowHandle(m_target);
    {
        std::lock_guard lock(g_windowsMutex);
        Windows()[m_hWnd] = this;
    }
    m_pParentWnd = pParentWnd;
    if (pParentWnd)
        pParentWnd->m_children.push_back(this);
    // The bridge forwards events through SendMessage, so it goes in only once m_hWnd is set. The
    // widget is its parent and deletes it.
    if (m_widget) {
        m_bridge = new kez::ui::WidgetBridge(this, m_widget);
        m_widget->installEventFilter(m_bridge);
    }

    // Called directly, with the window already registered and linked to its parent, so the handler
    // can use its handle and create children.
    if (WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // This may delete the object through PostNcDestroy; nothing after it reads a member.
        DestroyWindow();
        return FALSE;
    }
    // Shown only after WM_CREATE has succeeded, so the handler can fill the window first.
    if (m_widget && (m_style & WS_VISIBLE))
        m_widget->show();
    return TRUE;
}

// Lists a window before its children: A with children B and C, and D under B, gives A, B, D, C.
// Read backwards, the list has children before parents.
void CWnd::CollectSubtree(std::vector<CWnd*>& out)
{
    out.push_back(this);
    for (CWnd* child : m_children)
        child->CollectSubtree(out);
}

BOOL CWnd::DestroyWindow()
{
    // m_destroying stops re-entry: a WM_DESTROY handler that calls DestroyWindow again gets FALSE.
    if (!m_hWnd || m_destroying)
        return FALSE;
    if (!IsOwnerThread()) {
        BOOL destroyed = FALSE;
        m_target->Call([&] {
            // Checked again on the owner thread, since the window may have gone while the call
            // waited.
            destroyed = m_hWnd ? TRUE : FALSE;
            DestroyOnThisThread();
        });
        return destroyed;
    }
    DestroyOnThisThread();
    return TRUE;
}

// Timers are deleted later because the teardown may run inside one's own expiry.
void CWnd::StopTimers()
{
    for (auto& [id, timer] : m_timers) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.clear();
}

void CWnd::DestroyOnThisThread()
{
    if (!m_hWnd || m_destroying)
        return;
    std::vector<CWnd*> subtree;
    CollectSubtree(subtree);
    // The whole subtree is marked before the first handler runs, so no handler can start a second
    // teardown of a child that is still in the list.
    for (CWnd* wnd : subtree)
        wnd->m_destroying = true;

    // Handles stay valid during this pass, so handlers can still send messages and look up
    // windows.
    for (CWnd* wnd : subtree)
        wnd->WindowProc(WM_DESTROY, 0, 0);

    for (CWnd* wnd : subtree) {
        wnd->StopTimers();
        if (wnd->m_target)
            wnd->m_target->SetVisibilityQuery({});
        HWND hwnd = wnd->m_hWnd;
        wnd->m_hWnd = nullptr;
        {
            std::lock_guard lock(g_windowsMutex);
            Windows().erase(hwnd);
        }
        kez::win::DestroyWindowHandle(hwnd);
        // The widget outlives this function, and its later events must not reach the window.
        if (wnd->m_bridge)
            wnd->m_bridge->Disconnect();
    }

    // The widget goes after the current event, never inside its own handler; children's
    // widgets go with their parent's.
    if (m_widget) {
        // Hidden now, because deleteLater takes effect only when control returns to the event
        // loop.
        m_widget->hide();
        m_widget->deleteLater();
    }
    if (m_pParentWnd) {
        auto& siblings = m_pParentWnd->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParentWnd = nullptr;
    }
    // Links are cut before any PostNcDestroy, so the destructor of a window that deletes itself
    // finds no relatives to visit.
    for (CWnd* wnd : subtree) {
        wnd->m_children.clear();
        wnd->m_pParentWnd = nullptr;
    }

    // Children first; each may delete itself, so nothing touches a window after its turn.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        CWnd* wnd = *it;
        // Called directly, since the handle no longer exists.
        wnd->WindowProc(WM_NCDESTROY, 0, 0);
        // The state is reset before PostNcDestroy, the last step to touch wnd; an object that
        // survives it can be created again.
        wnd->m_destroying = false;
        wnd->m_widget = nullptr;
        wnd->m_bridge = nullptr;
        wnd->m_target.reset();
        wnd->PostNcDestroy();
    }
}

void CWnd::PostNcDestroy() {}

void CWnd::OnClose()
{
    DestroyWindow();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// WM_CLOSE is the one message with a default action here; others answer 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    // Commands bypass the message lookup below and go to OnCommand, answering 1 when handled.
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        result = handled ? 1 : 0;
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message)) {
        result = entry->thunk(this, wParam, lParam);
        // A found entry counts as handled whatever its handler returns, so DefWindowProc is
        // skipped even for a result of 0.
        handled = TRUE;
    }
    if (pResult)
        *pResult = result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    // The high word is sign-extended, so 0xFFFF becomes -1. Without a control the code is then
    // replaced: wParam 0x000103E9 with lParam 0 runs command 1001 with CN_COMMAND.
    int nCode = static_cast<SHORT>(HIWORD(wParam));
    if (lParam == 0) {
        nCode = CN_COMMAND;
        CCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // A disabled command is reported as handled, so it goes no further.
        if (!state.m_bEnabled)
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // Walks a copy of the list, so a handler that adds or removes a child does not upset the loop;
    // a child added meanwhile is not visited.
    for (CWnd* child : GetChildren()) {
        if (!child->m_hWnd)
            continue;
        child->SendMessage(message, wParam, lParam);
        if (bDeep)
            child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Searches direct children only; among equal ids the one created first wins.
CWnd* CWnd::GetDlgItem(int nID) const
{
    for (CWnd* child : m_children) {
        if (child->GetDlgCtrlID() == nID)
            return child;
    }
    return nullptr;
}

int CWnd::SetDlgCtrlID(int nID)
{
    const int previous = static_cast<int>(m_nID);
    m_nID = static_cast<UINT>(nID);
    return previous;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    BOOL wasVisible = FALSE;
    OnOwnerThread([&] {
        if (!m_widget)
            return;
        wasVisible = m_widget->isVisible() ? TRUE : FALSE;
        switch (nCmdShow) {
        case SW_HIDE:
            m_widget->hide();
            m_style &= ~WS_VISIBLE;
            // Returns early so that the shared line below does not set WS_VISIBLE again.
            return;
        case SW_SHOWMINIMIZED:
            m_widget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            m_widget->showMaximized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            m_widget->showNormal();
            break;
        case SW_SHOWNOACTIVATE:
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
            m_widget->show();
            break;
        default:
            m_widget->show();
            break;
        }
        // Records the request only; under a hidden parent the bit is set while isVisible() is
        // still false.
        m_style |= WS_VISIBLE;
    });
    return wasVisible;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    OnOwnerThread([&] {
        if (m_widget)
            *lpRect = RECT{0, 0, m_widget->width(), m_widget->height()};
    });
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    OnOwnerThread([&] {
        if (!m_widget)
            return;
        if (m_widget->isWindow()) {
            // Right and bottom are computed from the size because QRect::right() is one less: left
            // 100 and width 300 give 400 here, not 399.
            const QRect frame = m_widget->frameGeometry();
            *lpRect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
            return;
        }
        // A child's own position is relative to its parent, so its origin is mapped to the screen.
        const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
        *lpRect = RECT{origin.x(), origin.y(), origin.x() + m_widget->width(), origin.y() + m_widget->height()};
    });
}

BOOL CWnd::IsWindowVisible() const
{
    BOOL visible = FALSE;
    OnOwnerThread([&] { visible = m_widget && m_widget->isVisible() ? TRUE : FALSE; });
    return visible;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    BOOL wasDisabled = FALSE;
    OnOwnerThread([&] {
        // Read before the change, so enabling a disabled window answers TRUE.
        wasDisabled = (m_style & WS_DISABLED) ? TRUE : FALSE;
        if (bEnable)
            m_style &= ~WS_DISABLED;
        else
            m_style |= WS_DISABLED;
        if (m_widget)
            m_widget->setEnabled(bEnable != FALSE);
    });
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    // Reads this window's own flag; a disabled parent does not show here.
    return m_hWnd && (m_style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

void CWnd::SetWindowTextW(LPCWSTR lpszString)
{
    OnOwnerThread([&] {
        m_text = lpszString ? lpszString : L"";
        if (m_widget)
            m_widget->setWindowTitle(ToQString(m_text.c_str()));
    });
}

int CWnd::GetWindowTextW(LPWSTR lpszStringBuf, int nMaxCount) const
{
    if (!lpszStringBuf || nMaxCount <= 0)
        return 0;
    std::wstring text;
    // Goes through the virtual overload, so a control's own content is returned where it overrides
    // that.
    GetWindowText(text);
    // One place is kept for the terminator: "Window" with nMaxCount 5 copies "Wind" and returns 4.
    const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::copy_n(text.begin(), count, lpszStringBuf);
    lpszStringBuf[count] = L'\0';
    return static_cast<int>(count);
}

void CWnd::GetWindowText(std::wstring& text) const
{
    OnOwnerThread([&] { text = m_text; });
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    UINT_PTR result = 0;
    OnOwnerThread([&] {
        if (!m_hWnd || !m_target)
            return;
        // A reference into the map: a new id starts as null and is filled in below, a known id
        // reuses its timer.
        QTimer*& timer = m_timers[nIDEvent];
        if (!timer) {
            // Parented to the target's receiver, so the timer lives and expires on the window's
            // thread.
            timer = new QTimer(m_target->Receiver());
            timer->setTimerType(Qt::PreciseTimer);
        }
        // Drops the previous connection; otherwise a restarted id would fire once for each
        // SetTimer call.
        QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
        const HWND hwnd = m_hWnd;
        QObject::connect(timer, &QTimer::timeout, timer, [this, hwnd, nIDEvent, lpfnTimer] {
            if (lpfnTimer)
                lpfnTimer(hwnd, WM_TIMER, nIDEvent, ::GetTickCount());
            else
                WindowProc(WM_TIMER, nIDEvent, 0);
        });
        // QTimer takes an int, so 0x80000000 is capped at 0x7FFFFFFF instead of turning negative.
        timer->start(static_cast<int>(std::min<UINT>(nElapse, 0x7FFFFFFF)));
        result = nIDEvent;
    });
    return result;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    BOOL killed = FALSE;
    OnOwnerThread([&] {
        auto it = m_timers.find(nIDEvent);
        if (it == m_timers.end())
            return;
        // Deferred: KillTimer is often called from the timer's own expiry.
        it->second->stop();
        it->second->deleteLater();
        // Forgetting the entry lets a later SetTimer with this id make a fresh timer while the old
        // one awaits deletion.
        m_timers.erase(it);
        killed = TRUE;
    });
    return killed;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (CWnd* child : GetChildren()) {
        // Id 0 means no command to ask about, so such children keep their state.
        if (child->GetDlgCtrlID() == 0)
            continue;
        CCmdUI state;
        state.m_pOther = child;
        state.m_nID = static_cast<UINT>(child->GetDlgCtrlID());
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
