#include "gui/platform/ui/Wnd.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/platform/ui/QtWindowTarget.h"
#include "gui/platform/ui/RepeatingTimer.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WidgetBridge.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// Handles to their window objects, for FromHandlePermanent from any thread.
std::mutex g_windowsMutex;
std::unordered_map<HWND, CWnd*>& Windows()
{
    static auto* windows = new std::unordered_map<HWND, CWnd*>;
    return *windows;
}

// The big and small icons that WM_SETICON gave a window; erased with the window.
struct WindowIcons
{
    LPARAM big = 0;
    LPARAM small = 0;
};
std::unordered_map<HWND, WindowIcons>& Icons()
{
    static auto* icons = new std::unordered_map<HWND, WindowIcons>;
    return *icons;
}

QString ToQString(LPCWSTR text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// The widget property that names the widget's window.
constexpr const char* kHandleProperty = "kez.hwnd";

void MarkWidget(QWidget* widget, HWND hWnd)
{
    if (widget)
        widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hWnd)));
}

// Wrappers of registered handles that an object took over: kept, since FromHandle's
// callers may still hold them.
std::vector<std::unique_ptr<CWnd>>& RetiredWrappers()
{
    static auto* retired = new std::vector<std::unique_ptr<CWnd>>;
    return *retired;
}

// Registered window classes by name.
std::mutex g_classesMutex;
struct ClassRecord
{
    WNDCLASSW wc;
    std::wstring name;
};
std::map<std::wstring, ClassRecord>& Classes()
{
    static auto* classes = new std::map<std::wstring, ClassRecord>;
    return *classes;
}

QRect ToQRect(const RECT& rect)
{
    return QRect(QPoint(rect.left, rect.top), QSize(rect.right - rect.left, rect.bottom - rect.top));
}

} // namespace

namespace kez::ui {

CWnd* map::WindowOfHandle(HWND hWnd)
{
    return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
}

UINT map::NotifyIdOf(LPARAM nmhdr)
{
    return nmhdr ? static_cast<UINT>(reinterpret_cast<const NMHDR*>(nmhdr)->idFrom) : 0;
}

HWND WindowFromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kHandleProperty);
        if (value.isValid()) {
            const auto hwnd = reinterpret_cast<HWND>(value.value<quintptr>());
            if (hwnd && CWnd::FromHandlePermanent(hwnd))
                return hwnd;
        }
    }
    return nullptr;
}

void RaiseOwnedWindows(const QWidget* owner)
{
    const HWND self = WindowFromWidget(owner);
    const CWnd* ownerWnd = self ? CWnd::FromHandlePermanent(self) : nullptr;
    if (!ownerWnd)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window == owner || (type != Qt::Window && type != Qt::Dialog) || !window->isVisible() ||
            window->isMinimized())
            continue;
        const HWND handle = WindowFromWidget(window);
        const CWnd* wnd = handle ? CWnd::FromHandlePermanent(handle) : nullptr;
        for (const CWnd* up = wnd ? wnd->GetParent() : nullptr; up; up = up->GetParent()) {
            if (up == ownerWnd) {
                window->raise();
                break;
            }
        }
    }
}

HWND RegisterWidgetHandle(QWidget* widget, LPCWSTR lpszClassName, HWND hWndParent)
{
    if (!widget || !IsUiThread())
        return nullptr;
    if (const HWND existing = WindowFromWidget(widget);
        existing && CWnd::FromHandlePermanent(existing)->GetWidget() == widget)
        return existing;
    auto* wrapper = new CWnd;
    wrapper->m_registered = true;
    wrapper->m_temporary = true;
    wrapper->m_className = lpszClassName && *lpszClassName ? lpszClassName : L"Window";
    wrapper->m_style = WS_CHILD | (widget->isVisible() ? WS_VISIBLE : 0) | (widget->isEnabled() ? 0 : WS_DISABLED);
    wrapper->m_text = widget->windowTitle().toStdWString();
    wrapper->m_pParentWnd = hWndParent ? CWnd::FromHandlePermanent(hWndParent) : nullptr;
    wrapper->AttachToWidget(widget);
    if (wrapper->m_pParentWnd)
        wrapper->m_pParentWnd->m_children.push_back(wrapper);
    // The handle goes with the widget.
    const HWND hwnd = wrapper->m_hWnd;
    QObject::connect(widget, &QObject::destroyed, wrapper->m_target->Receiver(), [hwnd] {
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
            wnd->DestroyWindow();
    });
    return hwnd;
}

} // namespace kez::ui

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    *m_alive = false;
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

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return FromHandlePermanent(hWnd);
}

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
    return !m_target || m_target->OwnerThreadId() == ::GetCurrentThreadId();
}

template <class F> void CWnd::OnOwnerThread(F&& fn) const
{
    if (IsOwnerThread())
        fn();
    else
        m_target->Call(std::forward<F>(fn));
}

namespace {

// A pop-up or overlapped window with WS_EX_APPWINDOW has a taskbar entry of its own: its
// widget is a top-level window without a Qt parent, while its owner stays GetParent.
bool HasOwnTaskbarEntry(DWORD style, DWORD exStyle)
{
    return (exStyle & WS_EX_APPWINDOW) != 0 && (style & WS_CHILD) == 0;
}

// Gives the window's widget the Qt parent its owner and styles call for.
void ApplyOwnerWidget(CWnd& wnd)
{
    QWidget* widget = wnd.GetWidget();
    if (!widget)
        return;
    CWnd* owner = wnd.GetParent();
    QWidget* parent = owner && !HasOwnTaskbarEntry(wnd.GetStyle(), wnd.GetExStyle()) ? owner->GetWidget() : nullptr;
    if (widget->parentWidget() == parent)
        return;
    const bool visible = (wnd.GetStyle() & WS_VISIBLE) != 0;
    const bool window = widget->isWindow();
    const QRect frame = widget->frameGeometry();
    widget->setParent(parent, widget->windowFlags());
    // A top-level window keeps its place on the screen.
    if (window)
        widget->move(frame.topLeft());
    widget->setVisible(visible);
}

} // namespace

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
    return CreateOnThisThread(cs, nullptr, true);
}

BOOL CWnd::CreateOnThisThread(CREATESTRUCT& cs, CWnd* pParentWnd, bool messageOnly)
{
    if (!PreCreateWindow(cs))
        return FALSE;
    m_style = static_cast<DWORD>(cs.style);
    m_exStyle = cs.dwExStyle;
    m_nID = static_cast<UINT>(cs.hMenu);
    m_text = cs.lpszName ? cs.lpszName : L"";
    m_className = cs.lpszClass && *cs.lpszClass ? cs.lpszClass : GetDefaultClassName();

    QWidget* widget = nullptr;
    if (!messageOnly) {
        // A window with its own taskbar entry is a top-level widget without a Qt parent;
        // its owner stays its parent window here.
        QWidget* parentWidget =
            pParentWnd && !HasOwnTaskbarEntry(m_style, m_exStyle) ? pParentWnd->GetWidget() : nullptr;
        widget = CreateWidget(cs, parentWidget);
        if (!widget)
            return FALSE;
        widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
        if (!m_text.empty())
            widget->setWindowTitle(ToQString(m_text.c_str()));
        widget->setEnabled((m_style & WS_DISABLED) == 0);
    }
    m_pParentWnd = pParentWnd;
    AttachToWidget(widget);
    if (pParentWnd)
        pParentWnd->m_children.push_back(this);

    if (WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (m_widget)
        kez::ui::ApplyMinMaxInfo(*this);
    if (m_widget && (m_style & WS_VISIBLE))
        m_widget->show();
    else if (m_widget && m_widget->parentWidget())
        m_widget->hide(); // a child made hidden stays hidden when its parent is shown
    return TRUE;
}

void CWnd::AttachToWidget(QWidget* widget)
{
    m_self = std::make_shared<CWnd*>(this);
    m_target = kez::ui::QtWindowTarget::Create(
        [self = m_self](const MSG& msg) { return (*self)->WindowProc(msg.message, msg.wParam, msg.lParam); });
    m_target->SetVisibilityQuery([self = m_self] { return (*self)->IsWindowVisible() == TRUE; });
    m_hWnd = kez::win::CreateWindowHandle(m_target);
    {
        std::lock_guard lock(g_windowsMutex);
        Windows()[m_hWnd] = this;
    }
    m_widget = widget;
    if (widget) {
        MarkWidget(widget, m_hWnd);
        m_bridge = new kez::ui::WidgetBridge(this, widget);
        widget->installEventFilter(m_bridge);
        if (FindMessageEntry(WM_PAINT))
            widget->setAttribute(Qt::WA_OpaquePaintEvent);
        if (FindMessageEntry(WM_MOUSEMOVE))
            widget->setMouseTracking(true);
    }
}

void CWnd::CollectSubtree(std::vector<CWnd*>& out)
{
    out.push_back(this);
    for (CWnd* child : m_children)
        child->CollectSubtree(out);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || m_destroying)
        return FALSE;
    if (!IsOwnerThread()) {
        BOOL destroyed = FALSE;
        m_target->Call([&] {
            destroyed = m_hWnd ? TRUE : FALSE;
            DestroyOnThisThread();
        });
        return destroyed;
    }
    DestroyOnThisThread();
    return TRUE;
}

void CWnd::StopTimers()
{
    for (auto& [id, timer] : m_timers)
        kez::ui::DiscardTimer(timer);
    m_timers.clear();
}

void CWnd::DestroyOnThisThread()
{
    if (!m_hWnd || m_destroying)
        return;
    std::vector<CWnd*> subtree;
    CollectSubtree(subtree);
    for (CWnd* wnd : subtree)
        wnd->m_destroying = true;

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
            Icons().erase(hwnd);
        }
        kez::win::DestroyWindowHandle(hwnd);
        if (wnd->m_bridge)
            wnd->m_bridge->Disconnect();
    }

    // The widget goes after the current event, never inside its own handler; children's
    // widgets go with their parent's, except those of owned windows that have no Qt parent.
    // A registered widget belongs to its owner.
    for (CWnd* wnd : subtree) {
        if (wnd->m_widget && !wnd->m_registered && (wnd == this || !wnd->m_widget->parentWidget())) {
            wnd->m_widget->hide();
            wnd->m_widget->deleteLater();
        }
    }
    if (m_pParentWnd) {
        auto& siblings = m_pParentWnd->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParentWnd = nullptr;
    }
    for (CWnd* wnd : subtree) {
        wnd->m_children.clear();
        wnd->m_pParentWnd = nullptr;
    }

    // Children first; each may delete itself, so nothing touches a window after its turn.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        CWnd* wnd = *it;
        wnd->WindowProc(WM_NCDESTROY, 0, 0);
        wnd->m_destroying = false;
        wnd->m_widget = nullptr;
        wnd->m_bridge = nullptr;
        wnd->m_target.reset();
        if (wnd->m_temporary) {
            delete wnd;
            continue;
        }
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
    MSG msg;
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    const MSG* outer = m_currentMsg;
    m_currentMsg = &msg;
    // A handler may delete the object (PostNcDestroy).
    const std::shared_ptr<bool> alive = m_alive;
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    if (*alive)
        m_currentMsg = outer;
    return result;
}

LRESULT CWnd::Default()
{
    return m_currentMsg ? DefWindowProc(m_currentMsg->message, m_currentMsg->wParam, m_currentMsg->lParam) : 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_defaultWatch && m_defaultWatch->message == message)
        m_defaultWatch->reached = true;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_ERASEBKGND: {
        CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        QWidget* widget = GetWidget();
        if (!pDC || !pDC->Painter() || !widget)
            return FALSE;
        RECT client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, FromQColor(widget->palette().color(widget->backgroundRole())));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (QWidget* widget = GetWidget()) {
            widget->setFont(m_font ? CFont::FromHandle(m_font)->ToQFont() : QFont());
            if (lParam)
                widget->update();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETICON: {
        if (!m_hWnd)
            return 0;
        std::lock_guard lock(g_windowsMutex);
        WindowIcons& icons = Icons()[m_hWnd];
        LPARAM& slot = wParam == ICON_BIG ? icons.big : icons.small;
        const LPARAM previous = slot;
        slot = lParam;
        if (QWidget* widget = GetWidget(); widget && widget->isWindow())
            widget->setWindowIcon(
                kez::ui::IconFromHandle(reinterpret_cast<HICON>(icons.big ? icons.big : icons.small)));
        return previous;
    }
    case WM_GETICON: {
        std::lock_guard lock(g_windowsMutex);
        const auto it = Icons().find(m_hWnd);
        if (it == Icons().end())
            return 0;
        if (wParam == ICON_BIG)
            return it->second.big;
        if (wParam == ICON_SMALL2)
            return it->second.small ? it->second.small : it->second.big;
        return it->second.small;
    }
    case WM_SETREDRAW:
        if (QWidget* widget = GetWidget()) {
            widget->setUpdatesEnabled(wParam != 0);
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // Not handled by the parent: the control answers for itself.
        const HWND child =
            message == WM_DRAWITEM || message == WM_MEASUREITEM
                ? (GetDlgItem(static_cast<int>(wParam)) ? GetDlgItem(static_cast<int>(wParam))->m_hWnd : nullptr)
                : reinterpret_cast<HWND>(lParam);
        LRESULT result = 0;
        if (child != m_hWnd && ReflectToChild(child, message, wParam, lParam, &result))
            return result;
        return 0;
    }
    default:
        return 0;
    }
}

BOOL CWnd::ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CWnd* child = hWndChild ? FromHandlePermanent(hWndChild) : nullptr;
    if (!child)
        return FALSE;
    return child->OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
}

BOOL CWnd::OnReflected(UINT message, UINT code, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto kind =
        message == WM_NOTIFY ? kez::ui::EMapEntryKind::ReflectedNotify : kez::ui::EMapEntryKind::ReflectedCommand;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->kind != kez::ui::EMapEntryKind::End; ++entry) {
            if (entry->kind != kind || entry->nCode != code)
                continue;
            LRESULT result = 0;
            const LRESULT handled = entry->thunk(this, reinterpret_cast<WPARAM>(&result), lParam);
            if (pResult)
                *pResult = result;
            // The plain forms always keep the notification; the answering forms say.
            return entry->nID == 0 || handled ? TRUE : FALSE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnNotifyMsg(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // The control that sent it has the first say, as on the platform.
    if (CWnd* child = hdr->hwndFrom ? FromHandlePermanent(hdr->hwndFrom) : nullptr; child && child != this) {
        if (child->OnReflected(WM_NOTIFY, hdr->code, wParam, lParam, pResult))
            return TRUE;
    }
    const auto id = static_cast<UINT>(hdr->idFrom);
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->kind != kez::ui::EMapEntryKind::End; ++entry) {
            if (entry->kind != kez::ui::EMapEntryKind::Notify || entry->nCode != hdr->code || id < entry->nID ||
                id > entry->nLastID)
                continue;
            LRESULT result = 0;
            entry->thunk(this, reinterpret_cast<WPARAM>(&result), lParam);
            if (pResult)
                *pResult = result;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        result = handled ? 1 : 0;
    } else if (message == WM_NOTIFY && OnNotifyMsg(wParam, lParam, &result)) {
        handled = TRUE;
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message)) {
        result = entry->thunk(this, wParam, lParam);
        handled = TRUE;
    }
    if (pResult)
        *pResult = result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    // Notification codes are unsigned words; 0x8000 and up are the controls' own.
    int nCode = static_cast<int>(HIWORD(wParam));
    // A control's notification goes to the control's own handler first.
    if (lParam != 0 && reinterpret_cast<HWND>(lParam) != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
            child && child->OnReflected(WM_COMMAND, static_cast<UINT>(HIWORD(wParam)), wParam, lParam, nullptr))
            return TRUE;
    }
    if (lParam == 0) {
        nCode = CN_COMMAND;
        CCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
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
    for (CWnd* child : GetChildren()) {
        if (!child->m_hWnd)
            continue;
        child->SendMessage(message, wParam, lParam);
        if (bDeep)
            child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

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

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    if (QWidget* widget = GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    const HWND hWnd = focus ? kez::ui::WindowFromWidget(focus) : nullptr;
    return hWnd ? FromHandlePermanent(hWnd) : nullptr;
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
            const QRect frame = m_widget->frameGeometry();
            *lpRect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
            return;
        }
        const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
        *lpRect = RECT{origin.x(), origin.y(), origin.x() + m_widget->width(), origin.y() + m_widget->height()};
    });
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    OnOwnerThread([&] {
        if (!m_widget || !m_widget->isWindow())
            return;
        QScreen* screen = m_widget->screen() ? m_widget->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        QRect over = area;
        // Without an alternate owner, the window that owns this one.
        QWidget* owner = pAlternateOwner ? pAlternateOwner->m_widget.data()
                         : m_widget->parentWidget()
                             ? m_widget->parentWidget()->window()
                             : (m_pParentWnd && m_pParentWnd->m_widget ? m_pParentWnd->m_widget->window() : nullptr);
        if (owner && owner->isVisible() && !owner->isMinimized())
            over = owner->isWindow() ? owner->frameGeometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        if (over.isEmpty())
            return;
        const QRect frame = m_widget->frameGeometry();
        QPoint topLeft(over.center().x() - frame.width() / 2, over.center().y() - frame.height() / 2);
        if (!area.isEmpty()) {
            topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
            topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
        }
        m_widget->move(topLeft);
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
    GetWindowText(text);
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
        QTimer*& timer = m_timers[nIDEvent];
        const HWND hwnd = m_hWnd;
        timer = kez::ui::StartRepeatingTimer(timer, m_target->Receiver(), nElapse, [this, hwnd, nIDEvent, lpfnTimer] {
            if (lpfnTimer)
                lpfnTimer(hwnd, WM_TIMER, nIDEvent, ::GetTickCount());
            else
                WindowProc(WM_TIMER, nIDEvent, 0);
        });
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
        kez::ui::DiscardTimer(it->second);
        m_timers.erase(it);
        killed = TRUE;
    });
    return killed;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (CWnd* child : GetChildren()) {
        if (child->GetDlgCtrlID() == 0)
            continue;
        CCmdUI state;
        state.m_pOther = child;
        state.m_nID = static_cast<UINT>(child->GetDlgCtrlID());
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CWnd::OnPaint()
{
    // Validates the update area; the widget paints nothing more.
    CPaintDC dc(this);
}

BOOL CWnd::OnEraseBkgnd(CDC* pDC)
{
    return static_cast<BOOL>(Default());
}

bool CWnd::SendForEvent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    DefaultWatch watch{message, false};
    DefaultWatch* outer = m_defaultWatch;
    m_defaultWatch = &watch;
    const std::shared_ptr<bool> alive = m_alive;
    const LRESULT result = WindowProc(message, wParam, lParam);
    if (*alive)
        m_defaultWatch = outer;
    if (pResult)
        *pResult = result;
    return !watch.reached;
}

int CWnd::GetClassNameW(LPWSTR lpszClassName, int nMaxCount) const
{
    if (!lpszClassName || nMaxCount <= 0)
        return 0;
    const auto count = std::min<std::size_t>(m_className.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::copy_n(m_className.begin(), count, lpszClassName);
    lpszClassName[count] = L'\0';
    return static_cast<int>(count);
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return wnd->GetClassNameW(lpClassName, nMaxCount);
}

void CWnd::ApplyStyleChange(DWORD oldStyle)
{
    const DWORD changed = oldStyle ^ m_style;
    if (!m_widget)
        return;
    if (changed & WS_VISIBLE)
        m_widget->setVisible((m_style & WS_VISIBLE) != 0);
    if (changed & WS_DISABLED)
        m_widget->setEnabled((m_style & WS_DISABLED) == 0);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    BOOL changed = FALSE;
    OnOwnerThread([&] {
        const DWORD oldStyle = m_style;
        const DWORD newStyle = (m_style & ~dwRemove) | dwAdd;
        if (newStyle == oldStyle || !m_hWnd)
            return;
        m_style = newStyle;
        ApplyStyleChange(oldStyle);
        STYLESTRUCT ss{oldStyle, newStyle};
        SendMessage(WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
        changed = TRUE;
    });
    if (changed && nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return changed;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    BOOL changed = FALSE;
    OnOwnerThread([&] {
        const DWORD oldStyle = m_exStyle;
        const DWORD newStyle = (m_exStyle & ~dwRemove) | dwAdd;
        if (newStyle == oldStyle || !m_hWnd)
            return;
        m_exStyle = newStyle;
        if ((oldStyle ^ newStyle) & WS_EX_APPWINDOW)
            ApplyOwnerWidget(*this);
        STYLESTRUCT ss{oldStyle, newStyle};
        SendMessage(WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), reinterpret_cast<LPARAM>(&ss));
        changed = TRUE;
    });
    if (changed && nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return changed;
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    OnOwnerThread([&] {
        if (!m_widget)
            return;
        if (!bErase && !m_widget->testAttribute(Qt::WA_PendingUpdate))
            m_skipErase = true;
        else if (bErase)
            m_skipErase = false;
        if (lpRect)
            m_widget->update(ToQRect(*lpRect));
        else
            m_widget->update();
    });
}

void CWnd::UpdateWindow()
{
    // Paints what is waiting to be painted, now; nothing when nothing is.
    OnOwnerThread([&] {
        if (m_widget && m_widget->updatesEnabled() && m_widget->isVisible())
            QCoreApplication::sendPostedEvents(m_widget->window(), QEvent::UpdateRequest);
    });
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    BOOL done = FALSE;
    OnOwnerThread([&] {
        if (!m_widget)
            return;
        std::vector<QWidget*> widgets{m_widget.data()};
        if (flags & RDW_ALLCHILDREN) {
            for (QWidget* child : m_widget->findChildren<QWidget*>())
                widgets.push_back(child);
        }
        if (flags & RDW_INVALIDATE) {
            if (flags & RDW_NOERASE)
                m_skipErase = true;
            else if (flags & RDW_ERASE)
                m_skipErase = false;
            if (prgnUpdate)
                m_widget->update(prgnUpdate->Region());
            else if (lpRectUpdate)
                m_widget->update(ToQRect(*lpRectUpdate));
            else
                m_widget->update();
            for (std::size_t i = 1; i < widgets.size(); ++i)
                widgets[i]->update();
        }
        if (flags & RDW_UPDATENOW) {
            for (QWidget* widget : widgets) {
                if (widget->isVisible() && widget->updatesEnabled())
                    widget->repaint();
            }
        }
        done = TRUE;
    });
    return done;
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    SendMessage(WM_SETREDRAW, bRedraw ? TRUE : FALSE, 0);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::ApplyZOrder(const CWnd* pWndInsertAfter)
{
    if (!m_widget || pWndInsertAfter == this)
        return;
    std::vector<CWnd*>* siblings = m_pParentWnd ? &m_pParentWnd->m_children : nullptr;
    if (pWndInsertAfter == &wndTop || pWndInsertAfter == &wndTopMost || pWndInsertAfter == &wndNoTopMost) {
        m_widget->raise();
        if (siblings) {
            siblings->erase(std::remove(siblings->begin(), siblings->end(), this), siblings->end());
            siblings->insert(siblings->begin(), this);
            RestackSiblings();
        }
        return;
    }
    if (pWndInsertAfter == &wndBottom) {
        m_widget->lower();
        if (siblings) {
            siblings->erase(std::remove(siblings->begin(), siblings->end(), this), siblings->end());
            siblings->push_back(this);
            RestackSiblings();
        }
        return;
    }
    // Just below a sibling.
    if (!siblings || !pWndInsertAfter->m_widget || pWndInsertAfter->m_pParentWnd != m_pParentWnd)
        return;
    siblings->erase(std::remove(siblings->begin(), siblings->end(), this), siblings->end());
    auto after = std::find(siblings->begin(), siblings->end(), pWndInsertAfter);
    siblings->insert(after == siblings->end() ? after : after + 1, this);
    RestackSiblings();
}

void CWnd::RestackSiblings()
{
    // Qt stacks in the siblings' order, bottom first.
    if (!m_pParentWnd)
        return;
    const std::vector<CWnd*>& siblings = m_pParentWnd->m_children;
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        if ((*it)->m_widget)
            (*it)->m_widget->raise();
    }
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    BOOL done = FALSE;
    OnOwnerThread([&] {
        if (!m_hWnd)
            return;
        done = TRUE;
        if (!m_widget)
            return;
        const bool noRedraw = (nFlags & SWP_NOREDRAW) != 0;
        const bool held = noRedraw && m_widget->updatesEnabled();
        if (held)
            m_widget->setUpdatesEnabled(false);
        const QRect geometry = m_widget->geometry();
        const QPoint position = (nFlags & SWP_NOMOVE) ? geometry.topLeft() : QPoint(x, y);
        QSize size = (nFlags & SWP_NOSIZE) ? geometry.size() : QSize(std::max(cx, 0), std::max(cy, 0));
        // A top-level window's size is that of its window rectangle, frame included, as
        // GetWindowRect reports it.
        if (!(nFlags & SWP_NOSIZE) && m_widget->isWindow()) {
            const QSize frame = m_widget->frameGeometry().size() - geometry.size();
            size = QSize(std::max(size.width() - std::max(frame.width(), 0), 0),
                         std::max(size.height() - std::max(frame.height(), 0), 0));
        }
        if (position != geometry.topLeft() || size != geometry.size())
            m_widget->setGeometry(QRect(position, size));
        if (!(nFlags & SWP_NOZORDER) && pWndInsertAfter)
            ApplyZOrder(pWndInsertAfter);
        if (nFlags & SWP_FRAMECHANGED)
            m_widget->update();
        if (nFlags & SWP_SHOWWINDOW) {
            if (nFlags & SWP_NOACTIVATE)
                m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
            m_widget->show();
            m_style |= WS_VISIBLE;
        } else if (nFlags & SWP_HIDEWINDOW) {
            m_widget->hide();
            m_style &= ~WS_VISIBLE;
        }
        if (held)
            m_widget->setUpdatesEnabled(true);
    });
    return done;
}

namespace {

const CWnd* InsertAfterOf(HWND hWndInsertAfter)
{
    if (hWndInsertAfter == HWND_TOP)
        return &CWnd::wndTop;
    if (hWndInsertAfter == HWND_BOTTOM)
        return &CWnd::wndBottom;
    if (hWndInsertAfter == HWND_TOPMOST)
        return &CWnd::wndTopMost;
    if (hWndInsertAfter == HWND_NOTOPMOST)
        return &CWnd::wndNoTopMost;
    return CWnd::FromHandlePermanent(hWndInsertAfter);
}

struct DeferredMove
{
    HWND hwnd;
    HWND insertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

} // namespace

struct HDWP__
{
    std::vector<DeferredMove> moves;
};

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const CWnd* after = InsertAfterOf(hWndInsertAfter);
    if (!after && !(uFlags & SWP_NOZORDER))
        uFlags |= SWP_NOZORDER;
    return wnd->SetWindowPos(after, x, y, cx, cy, uFlags);
}

HDWP BeginDeferWindowPos(int nNumWindows)
{
    if (nNumWindows < 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* batch = new HDWP__;
    batch->moves.reserve(static_cast<std::size_t>(std::min(nNumWindows, 1024)));
    return batch;
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    if (!hWinPosInfo)
        return nullptr;
    if (!CWnd::FromHandlePermanent(hWnd)) {
        delete hWinPosInfo;
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    hWinPosInfo->moves.push_back(DeferredMove{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo)
{
    if (!hWinPosInfo)
        return FALSE;
    std::unique_ptr<HDWP__> batch(hWinPosInfo);
    // Painting of the parents waits until every window is in place.
    std::vector<QWidget*> held;
    for (const DeferredMove& move : batch->moves) {
        CWnd* wnd = CWnd::FromHandlePermanent(move.hwnd);
        QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
        QWidget* parent = widget ? widget->parentWidget() : nullptr;
        if (parent && parent->updatesEnabled() && std::find(held.begin(), held.end(), parent) == held.end()) {
            parent->setUpdatesEnabled(false);
            held.push_back(parent);
        }
    }
    BOOL all = TRUE;
    for (const DeferredMove& move : batch->moves) {
        if (!SetWindowPos(move.hwnd, move.insertAfter, move.x, move.y, move.cx, move.cy, move.flags))
            all = FALSE;
    }
    for (QWidget* parent : held)
        parent->setUpdatesEnabled(true);
    return all;
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    if (!lpPoint)
        return;
    OnOwnerThread([&] {
        if (!m_widget)
            return;
        const QPoint p = m_widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        lpPoint->x = p.x();
        lpPoint->y = p.y();
    });
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT topLeft{lpRect->left, lpRect->top};
    POINT bottomRight{lpRect->right, lpRect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    if (!lpPoint)
        return;
    OnOwnerThread([&] {
        if (!m_widget)
            return;
        const QPoint p = m_widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        lpPoint->x = p.x();
        lpPoint->y = p.y();
    });
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT topLeft{lpRect->left, lpRect->top};
    POINT bottomRight{lpRect->right, lpRect->bottom};
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    if (nCmd == GW_CHILD)
        return m_children.empty() ? nullptr : m_children.front();
    if (!m_pParentWnd)
        return nullptr;
    const std::vector<CWnd*>& siblings = m_pParentWnd->m_children;
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    switch (nCmd) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return self == siblings.end() || self + 1 == siblings.end() ? nullptr : *(self + 1);
    case GW_HWNDPREV:
        return self == siblings.begin() || self == siblings.end() ? nullptr : *(self - 1);
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetTopWindow() const
{
    return GetWindow(GW_CHILD);
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    CWnd* found = nullptr;
    OnOwnerThread([&] {
        if (!m_widget || !m_widget->rect().contains(point.x, point.y))
            return;
        for (CWnd* child : m_children) {
            if (child->m_widget && child->m_widget->geometry().contains(point.x, point.y)) {
                found = child;
                return;
            }
        }
        found = const_cast<CWnd*>(this);
    });
    return found;
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    CWnd* old = m_pParentWnd;
    OnOwnerThread([&] {
        if (!m_hWnd || pWndNewParent == this)
            return;
        if (m_pParentWnd) {
            auto& siblings = m_pParentWnd->m_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        }
        m_pParentWnd = pWndNewParent;
        if (pWndNewParent)
            pWndNewParent->m_children.push_back(this);
        ApplyOwnerWidget(*this);
    });
    return old;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

HGDIOBJ GetStockObject(int fnObject)
{
    if (fnObject != DEFAULT_GUI_FONT)
        return nullptr;
    // Made on first use, when the application object exists.
    static CFont* font = [] {
        auto* created = new CFont;
        created->CreatePointFont(80, L"Tahoma");
        return created;
    }();
    return reinterpret_cast<HGDIOBJ>(static_cast<HFONT>(*font));
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (m_hWnd || !kez::ui::IsUiThread())
        return FALSE;
    CWnd* wrapper = FromHandlePermanent(hWnd);
    // Only a handle without an object of its own can be taken over.
    if (!wrapper || !wrapper->m_temporary)
        return FALSE;
    m_hWnd = hWnd;
    m_registered = true;
    m_temporary = false;
    m_widget = wrapper->m_widget;
    m_className = wrapper->m_className;
    m_style = wrapper->m_style;
    m_exStyle = wrapper->m_exStyle;
    m_nID = wrapper->m_nID;
    m_text = wrapper->m_text;
    m_font = wrapper->m_font;
    m_children = std::move(wrapper->m_children);
    for (CWnd* child : m_children)
        child->m_pParentWnd = this;
    m_pParentWnd = wrapper->m_pParentWnd;
    if (m_pParentWnd)
        std::replace(m_pParentWnd->m_children.begin(), m_pParentWnd->m_children.end(), wrapper, this);
    m_target = std::move(wrapper->m_target);
    m_self = std::move(wrapper->m_self);
    *m_self = this;
    m_bridge = wrapper->m_bridge;
    if (m_bridge)
        m_bridge->Retarget(this);
    {
        std::lock_guard lock(g_windowsMutex);
        Windows()[hWnd] = this;
    }
    wrapper->m_hWnd = nullptr;
    wrapper->m_widget = nullptr;
    wrapper->m_bridge = nullptr;
    wrapper->m_pParentWnd = nullptr;
    RetiredWrappers().emplace_back(wrapper);
    PreSubclassWindow();
    if (m_widget) {
        OnAttachWidget(m_widget);
        if (FindMessageEntry(WM_PAINT))
            m_widget->setAttribute(Qt::WA_OpaquePaintEvent);
        if (FindMessageEntry(WM_MOUSEMOVE))
            m_widget->setMouseTracking(true);
    }
    return TRUE;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    return SubclassWindow(hWndNew);
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    CWnd* item = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd || !m_registered || !kez::ui::IsUiThread())
        return nullptr;
    const HWND hwnd = m_hWnd;
    auto* wrapper = new CWnd;
    wrapper->m_hWnd = hwnd;
    wrapper->m_registered = true;
    wrapper->m_temporary = true;
    wrapper->m_widget = m_widget;
    wrapper->m_className = m_className;
    wrapper->m_style = m_style;
    wrapper->m_exStyle = m_exStyle;
    wrapper->m_nID = m_nID;
    wrapper->m_text = m_text;
    wrapper->m_font = m_font;
    wrapper->m_children = std::move(m_children);
    m_children.clear();
    for (CWnd* child : wrapper->m_children)
        child->m_pParentWnd = wrapper;
    wrapper->m_pParentWnd = m_pParentWnd;
    if (m_pParentWnd)
        std::replace(m_pParentWnd->m_children.begin(), m_pParentWnd->m_children.end(), this, wrapper);
    StopTimers();
    wrapper->m_target = std::move(m_target);
    wrapper->m_self = std::move(m_self);
    *wrapper->m_self = wrapper;
    wrapper->m_bridge = m_bridge;
    if (wrapper->m_bridge)
        wrapper->m_bridge->Retarget(wrapper);
    {
        std::lock_guard lock(g_windowsMutex);
        Windows()[hwnd] = wrapper;
    }
    if (m_widget)
        OnAttachWidget(nullptr);
    m_hWnd = nullptr;
    m_widget = nullptr;
    m_bridge = nullptr;
    m_pParentWnd = nullptr;
    m_registered = false;
    return hwnd;
}

HWND CWnd::Detach()
{
    return UnsubclassWindow();
}

BOOL RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_classesMutex);
    ClassRecord record{*lpWndClass, lpWndClass->lpszClassName};
    auto [it, inserted] = Classes().emplace(record.name, std::move(record));
    if (!inserted)
        return FALSE;
    // The record's name points at its own copy.
    it->second.wc.lpszClassName = it->second.name.c_str();
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpszClassName, LPWNDCLASSW lpWndClass)
{
    if (!lpszClassName || !lpWndClass)
        return FALSE;
    std::lock_guard lock(g_classesMutex);
    auto it = Classes().find(lpszClassName);
    if (it == Classes().end())
        return FALSE;
    *lpWndClass = it->second.wc;
    return TRUE;
}

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    wchar_t name[96];
    std::swprintf(name, std::size(name), L"KezWnd:%x:%llx:%llx:%llx", nClassStyle,
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hCursor)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hbrBackground)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hIcon)));
    WNDCLASSW wc;
    wc.style = nClassStyle;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
    std::lock_guard lock(g_classesMutex);
    return Classes().find(name)->second.name.c_str();
}
