/*
 * Runs frame windows on top of QMainWindow, from creation through commands and layout to
 * destruction. LoadFrame gathers title, menu and accelerators and calls Create, whose CreateEx
 * leads to OnCreate, where the menu is shown and the client view becomes the central widget.
 * InitialUpdateFrame then picks the active view, updates the views and shows the frame. Commands
 * and the title start from that active view, which is held by handle. Closing saves the main
 * frame's state first, then destroys the window, and WM_NCDESTROY of the main window ends the
 * message loop.
 */
#include "gui/platform/ui/FrameWnd.h"

#include "base/platform/win/Messages.h"
#include "base/platform/win/Registry.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/platform/ui/WinAppEx.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Every descendant of the window, parents before their children.
void CollectDescendants(const CWnd* pWnd, std::vector<CWnd*>& out)
{
    for (CWnd* child : pWnd->GetChildren()) {
        out.push_back(child);
        CollectDescendants(child, out);
    }
}

// A top-level frame made without a rectangle of its own: three quarters of the screen's
// work area (never below what its layout needs), centred on it.
void PlaceOnScreen(QWidget* widget)
{
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
    // The order of the two limits matters: the layout's minimum may enlarge the frame, but the
    // work area has the last word. A work area of 1920 by 1040 gives 1440 by 780, placed 240 from
    // its left and 130 from its top.
    const QSize size = QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(least).boundedTo(area.size());
    const QPoint topLeft(area.left() + (area.width() - size.width()) / 2,
                         area.top() + (area.height() - size.height()) / 2);
    widget->setGeometry(QRect(topLeft, size));
}

// Stamped into the saved layout. Qt's restoreState refuses data with another number, so raising it
// makes earlier saved layouts unreadable and leaves the frame as it is.
constexpr int kFrameStateVersion = 1;
constexpr LPCWSTR kFrameStateValue = L"DockingState";

} // namespace

namespace kez::ui {

void GiveUpDockSpace(QMainWindow& window, Qt::Orientation orientation, int lost, const QDockWidget* except)
{
    // Callers pass old size minus new size, so a window that grows arrives here with a negative
    // number and its docks are left alone.
    if (lost <= 0)
        return;
    const bool across = orientation == Qt::Horizontal;
    struct Area
    {
        // One dock area with its panes; extent is the largest pane size across the orientation and
        // least the largest minimum, so that one size suits all panes of the area.
        Qt::DockWidgetArea area;
        QList<QDockWidget*> docks;
        int extent = 0;
        int least = 0;
    };
    std::vector<Area> areas;
    int total = 0;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = window.dockWidgetArea(dock);
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        // Left and right areas count for a horizontal loss, top and bottom for a vertical one.
        // Floating and hidden panes take no room in the window, so they have nothing to give.
        if (dock == except || dock->isFloating() || dock->isHidden() || area == Qt::NoDockWidgetArea || side != across)
            continue;
        auto found = std::find_if(areas.begin(), areas.end(), [&](const Area& a) { return a.area == area; });
        if (found == areas.end())
            found = areas.insert(areas.end(), Area{area, {}, 0, 0});
        const QSize least = dock->minimumSizeHint().expandedTo(dock->minimumSize());
        found->docks.push_back(dock);
        found->extent = std::max(found->extent, across ? dock->width() : dock->height());
        found->least = std::max(found->least, across ? least.width() : least.height());
    }
    for (const Area& a : areas)
        total += a.extent;
    if (total <= 0)
        return;
    // The docks together cannot give more than they have; anything beyond that is left to the
    // layout.
    const int given = std::min(lost, total);
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (const Area& a : areas) {
        // With 90 pixels lost and areas of 200 and 100, the shares are 60 and 30, leaving 140 and
        // 70. The product is formed in 64 bits so it cannot overflow, and the division rounds
        // down. An area stopped by its minimum does not pass its remainder on to the others.
        const int share = static_cast<int>(static_cast<qint64>(given) * a.extent / total);
        for (QDockWidget* dock : a.docks) {
            docks.push_back(dock);
            sizes.push_back(std::max(a.least, a.extent - share));
        }
    }
    window.resizeDocks(docks, sizes, orientation);
}

// A press inside a top-level frame brings the frame to the front where the window manager
// raises on click, also when it was active already: the windows it owns come back above it.
class OwnedWindowsKeeper : public QObject
{
public:
    static void Install()
    {
        // Goes with its application; a later application gets one of its own.
        static QPointer<OwnedWindowsKeeper> keeper;
        // The pointer clears itself when the application deletes the keeper, so this test holds
        // for repeated calls as well as for a new application. Without it each frame would add
        // another filter.
        if (!keeper && QCoreApplication::instance()) {
            keeper = new OwnedWindowsKeeper(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(keeper);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            // A frame that is not active yet is left out: its press activates it, and
            // FrameWidget::changeEvent then raises the owned windows.
            if (qobject_cast<QMainWindow*>(window) && window->isActiveWindow())
                RaiseOwnedWindows(window);
        }
        // The press is only observed; passing it on lets the pressed widget receive it as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
};

// The main window of a frame. A child frame is a plain widget inside its parent; a close
// request of a top-level frame becomes WM_CLOSE through the window's bridge.
class FrameWidget : public QMainWindow
{
public:
    FrameWidget(QWidget* parent, bool child) : QMainWindow(parent)
    {
        // QMainWindow makes itself a separate window even when it has a parent; resetting the
        // flags keeps a child frame embedded in its parent.
        if (child)
            setWindowFlags(Qt::Widget);
        setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks |
                       QMainWindow::GroupedDragging);
        // The widget filters its own events, because a filter runs before the widget's own
        // handling of the event.
        installEventFilter(this);
        OwnedWindowsKeeper::Install();
    }

protected:
    // Seen before the layout applies a shrink: the docked panes give up the lost space first,
    // down to their smallest sizes, so the client keeps its own.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == this && event->type() == QEvent::Resize && centralWidget()) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // Without a valid old size there is no loss to work out.
            if (resize->oldSize().isValid()) {
                GiveUpDockSpace(*this, Qt::Horizontal, resize->oldSize().width() - resize->size().width());
                GiveUpDockSpace(*this, Qt::Vertical, resize->oldSize().height() - resize->size().height());
            }
        }
        return QMainWindow::eventFilter(watched, event);
    }

    // A top-level frame hears WM_ACTIVATE when it gains or loses activation; lParam is
    // the other window, when it is one of the layer's.
    void changeEvent(QEvent* event) override
    {
        // ActivationChange also reaches child widgets of the window, so embedded frames are turned
        // away here and send no WM_ACTIVATE.
        QMainWindow::changeEvent(event);
        if (event->type() != QEvent::ActivationChange || !isWindow())
            return;
        const HWND self = WindowFromWidget(this);
        if (!self)
            return;
        const bool active = isActiveWindow();
        if (active)
            RaiseOwnedWindows(this);
        // A mouse button held down at this moment counts as activation by click. The low word of
        // wParam is then WA_CLICKACTIVE, and the high word is 1 for a minimised frame.
        const bool click = active && QGuiApplication::mouseButtons() != Qt::NoButton;
        // On activation the window that lost it is not known, so lParam is null; on deactivation
        // it is the application's newly active window, if there is one.
        QWidget* other = active ? nullptr : QApplication::activeWindow();
        const HWND hOther = other ? WindowFromWidget(other) : nullptr;
        ::SendMessageW(self, WM_ACTIVATE,
                       MAKEWPARAM(active ? (click ? WA_CLICKACTIVE : WA_ACTIVE) : WA_INACTIVE, isMinimized() ? 1 : 0),
                       reinterpret_cast<LPARAM>(hOther));
    }
};

} // namespace kez::ui

// LoadFrame creates with this rectangle, and PlaceOnScreen then replaces it for a top-level frame;
// a child frame starts with it.
const CRect rectDefault(0, 0, 640, 480);

IMPLEMENT_DYNCREATE(CFrameWnd, "CFrameWnd", CObject)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE_VOID(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

QWidget* CFrameWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    // The child style alone is not enough: without a parent widget the frame stays a window of its
    // own.
    const bool child = (static_cast<DWORD>(cs.style) & WS_CHILD) != 0 && parentWidget;
    auto* widget = new kez::ui::FrameWidget(parentWidget, child);
    // Held through a QPointer, which turns null when Qt deletes the widget; this is why the
    // methods below test it before use.
    m_frameWidget = widget;
    return widget;
}

QMainWindow* CFrameWnd::GetMainWindowWidget() const
{
    return m_frameWidget.data();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // As the platform's frames do; frames that want no edge take it off again.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCWSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    if (m_hWnd)
        return FALSE;
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    // The menu is loaded before the window exists because OnCreate, which runs inside CreateEx,
    // already shows it. A menu that does not load fails the call before a window is made.
    if (lpszMenuName && IS_INTRESOURCE(lpszMenuName) && !(dwStyle & WS_CHILD)) {
        auto menu = std::make_unique<CMenu>();
        if (!menu->LoadMenu(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszMenuName))))
            return FALSE;
        m_menu = std::move(menu);
    }
    // While this is set, PostNcDestroy does not delete the frame, so a failed creation leaves the
    // object to the caller and the lines after CreateEx can still use its members.
    m_bCreating = true;
    const BOOL created = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, 0, pContext);
    m_bCreating = false;
    if (!created)
        m_menu.reset();
    return created;
}

void CFrameWnd::PostNcDestroy()
{
    // Deletion is the normal end of a frame, so frames must be allocated with new, and no member
    // may be touched after this.
    if (!m_bCreating)
        delete this;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (m_hWnd)
        return FALSE;
    m_nIDHelp = nIDResource;
    std::wstring title;
    if (auto text = kez::ui::FindString(nIDResource)) {
        title = *text;
        // Only the first line of the string is the title: "Editor\nText" becomes "Editor".
        if (const auto newline = title.find(L'\n'); newline != std::wstring::npos)
            title.resize(newline);
    }
    const bool child = (dwDefaultStyle & WS_CHILD) != 0;
    LPCWSTR menuName = nullptr;
    // A missing template is checked for here because Create treats a menu it cannot load as a
    // failure, while a frame without a menu is valid.
    if (!child && kez::ui::FindMenuTemplate(nIDResource))
        menuName = MAKEINTRESOURCE(nIDResource);
    // A table set before LoadFrame is kept.
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAccelerators(nIDResource);
    if (!Create(nullptr, title.empty() ? nullptr : title.c_str(), dwDefaultStyle, rectDefault, pParentWnd, menuName, 0,
                pContext))
        return FALSE;
    // Done after creation, since the minimum size depends on the menu, bars and client that
    // OnCreate has put in.
    if (!child && m_frameWidget && m_frameWidget->isWindow())
        PlaceOnScreen(m_frameWidget);
    HICON icon = ::LoadIcon(nIDResource);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(UINT nIDResource)
{
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAccelerators(nIDResource);
    return m_hAccelTable ? TRUE : FALSE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // Frames translate keys: the walk that offers them runs from the first frame on.
    kez::ui::InstallPreTranslateWalk();
    ApplyMenu();
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // Returning -1 from WM_CREATE makes the window's creation fail, and Create then answers FALSE.
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // A client made without CreateView (a splitter) is the first pane all the same.
    if (m_frameWidget && !m_frameWidget->centralWidget())
        SetCentralWindow(GetDlgItem(AFX_IDW_PANE_FIRST));
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // A frame without a context or a view class is valid and simply starts without a client.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) ? TRUE : FALSE;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass || !m_hWnd)
        return nullptr;
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    // The class may make an object that is no window; that object is still owned here and is
    // deleted, which does nothing for null.
    auto* pWnd = dynamic_cast<CWnd*>(object);
    if (!pWnd) {
        delete object;
        return nullptr;
    }
    // The copy lets the current frame be filled in without changing the caller's context. It lives
    // only until this method returns.
    CCreateContext context = *pContext;
    if (!context.m_pCurrentFrame)
        context.m_pCurrentFrame = this;
    // A window whose creation failed may have deleted itself already (views do): it is
    // not touched again.
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, &context))
        return nullptr;
    if (nID == AFX_IDW_PANE_FIRST)
        SetCentralWindow(pWnd);
    return pWnd;
}

void CFrameWnd::SetCentralWindow(CWnd* pWnd)
{
    if (!m_frameWidget || !pWnd || !pWnd->GetWidget())
        return;
    // Qt takes over the widget and deletes the central widget it replaces. Giving a widget a new
    // parent hides it, so one with WS_VISIBLE is shown again.
    m_frameWidget->setCentralWidget(pWnd->GetWidget());
    if (pWnd->GetStyle() & WS_VISIBLE)
        pWnd->GetWidget()->show();
}

CView* CFrameWnd::GetActiveView() const
{
    // The lookup goes by handle and checks the type again, so a destroyed view gives null rather
    // than a dangling pointer.
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(m_hWndViewActive)))
        return view;
    return nullptr;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    // Just the handle is stored, so a view must have its window before it is made active. Focus
    // moves only when bNotify is set.
    m_hWndViewActive = pViewNew ? pViewNew->m_hWnd : nullptr;
    if (pViewNew && bNotify && pViewNew->GetWidget())
        pViewNew->GetWidget()->setFocus(Qt::OtherFocusReason);
}

void CFrameWnd::InitialUpdateFrame(void* pDoc, BOOL bMakeVisible)
{
    if (!GetActiveView()) {
        // FALSE keeps the focus where it is, as the view has not had its initial update yet.
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(view, FALSE);
    }
    if (bMakeVisible) {
        std::vector<CWnd*> windows;
        CollectDescendants(this, windows);
        // The handles are gathered before a message goes out, and HadInitialUpdate is asked again
        // before each send, because one view's update may already have updated or destroyed
        // another.
        std::vector<HWND> views;
        for (CWnd* wnd : windows) {
            if (auto* view = dynamic_cast<CView*>(wnd); view && !view->HadInitialUpdate())
                views.push_back(view->m_hWnd);
        }
        // A view's update may create or destroy windows: go by handle.
        for (HWND hWnd : views) {
            if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(hWnd)); view && !view->HadInitialUpdate())
                view->SendMessage(WM_INITIALUPDATE);
        }
        ActivateFrame();
    }
    // Comes last so that the title picks up text the view set during its initial update.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::RecalcLayout(BOOL bNotify)
{
    // Activating the layout can resize children whose handlers ask for a new layout; the flag
    // stops that recursion.
    if (m_bInRecalcLayout || !m_frameWidget)
        return;
    m_bInRecalcLayout = true;
    if (QLayout* layout = m_frameWidget->layout())
        layout->activate();
    m_bInRecalcLayout = false;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // A frame that is already visible and not minimised keeps -1: it is raised without a show
    // command, so a maximised frame stays maximised.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    BringToTop(nCmdShow);
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        // The second call is needed for a frame that was hidden: the first could raise it but not
        // activate it, since BringToTop activates visible frames only.
        BringToTop(nCmdShow);
    }
}

void CFrameWnd::BringToTop(int nCmdShow)
{
    // Child frames have no place of their own among the top-level windows, and the listed commands
    // hide or minimise, so raising would work against them.
    if (!m_frameWidget || (GetStyle() & WS_CHILD) || nCmdShow == SW_HIDE || nCmdShow == SW_SHOWMINIMIZED ||
        nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINNOACTIVE)
        return;
    m_frameWidget->raise();
    if (m_frameWidget->isVisible())
        m_frameWidget->activateWindow();
}

BOOL CFrameWnd::IsIconic() const
{
    return m_frameWidget && m_frameWidget->isMinimized() ? TRUE : FALSE;
}

BOOL CFrameWnd::IsZoomed() const
{
    return m_frameWidget && m_frameWidget->isMaximized() ? TRUE : FALSE;
}

CMenu* CFrameWnd::GetMenu() const
{
    return m_menu.get();
}

BOOL CFrameWnd::SetMenu(CMenu* pMenu)
{
    if (!m_hWnd || (GetStyle() & WS_CHILD))
        return FALSE;
    // Passing the current menu again just refreshes the bar; resetting the pointer to itself would
    // delete the menu still in use. The bar is emptied while the old menu exists. When FALSE is
    // returned the caller keeps its menu.
    if (pMenu != m_menu.get()) {
        if (m_frameWidget)
            m_frameWidget->menuBar()->clear();
        m_menu.reset(pMenu);
    }
    ApplyMenu();
    return TRUE;
}

void CFrameWnd::ApplyMenu()
{
    if (!m_frameWidget || (GetStyle() & WS_CHILD))
        return;
    if (!m_menu) {
        // This takes the whole bar away; a later menuBar() call makes a new one.
        m_frameWidget->setMenuWidget(nullptr);
        return;
    }
    kez::ui::FillMenuBar(m_frameWidget->menuBar(), *m_menu, this);
}

void CFrameWnd::DrawMenuBar()
{
    ApplyMenu();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || m_strTitle.empty())
        return;
    std::wstring text = m_strTitle;
    if (bAddToTitle) {
        if (CView* view = GetActiveView()) {
            std::wstring viewText;
            view->GetWindowText(viewText);
            if (!viewText.empty())
                text += L" - " + viewText;
        }
    }
    std::wstring current;
    GetWindowText(current);
    // Setting the text only on a difference spares the title bar needless updates when this is
    // called often.
    if (current != text)
        SetWindowTextW(text.c_str());
}

void CFrameWnd::SetTitle(LPCWSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : L"";
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first handler that accepts ends the route, so a view can take over a command that the
    // frame or application handles too.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Messages outside the keyboard range are not looked up in the accelerator table; FALSE lets
    // them go on to normal dispatch.
    if (!pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    HACCEL accel = GetDefaultAccelerator();
    return accel && ::TranslateAccelerator(m_hWnd, accel, pMsg) ? TRUE : FALSE;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    OnUpdateFrameBars(m_bAutoMenuEnable);
}

void CFrameWnd::OnUpdateFrameBars(BOOL bDisableIfNoHndler) {}

BOOL CFrameWnd::SaveFrameState(const std::wstring& regPath)
{
    if (!m_frameWidget)
        return FALSE;
    const QByteArray state = m_frameWidget->saveState(kFrameStateVersion);
    return kez::ui::WriteRegistryBinary(regPath, kFrameStateValue, reinterpret_cast<const BYTE*>(state.constData()),
                                        static_cast<DWORD>(state.size()))
               ? TRUE
               : FALSE;
}

BOOL CFrameWnd::LoadFrameState(const std::wstring& regPath)
{
    if (!m_frameWidget)
        return FALSE;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, regPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0;
    DWORD size = 0;
    const bool present = ::RegQueryValueExW(key, kFrameStateValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    if (!present)
        return TRUE; // nothing saved: the layout stays as it is
    const auto data = kez::ui::ReadRegistryBinary(regPath, kFrameStateValue);
    if (!data)
        return FALSE;
    // The main window checks the data before it changes anything.
    const QByteArray state(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size()));
    return m_frameWidget->restoreState(state, kFrameStateVersion) ? TRUE : FALSE;
}

void CFrameWnd::OnClose()
{
    // A refusal leaves the window untouched. The main-window test after it relies on m_pMainWnd,
    // which WindowProc clears once the window is being destroyed.
    if (!CanCloseFrame())
        return;
    // The main window's state goes to the application's store before the window goes.
    if (CWinAppEx* app = AfxGetAppEx(); app && app->m_pMainWnd == this)
        app->OnClosingMainFrame(this);
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {}

BOOL CFrameWnd::DestroyWindow()
{
    return CWnd::DestroyWindow();
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointers are cleared before the base class handles the message, since PostNcDestroy may
    // delete the frame after it. Thread and application may both name this frame, so the flag
    // makes sure one quit message is posted.
    if (message == WM_NCDESTROY) {
        // The main window gone ends the thread's loop.
        bool wasMain = false;
        if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
            thread->m_pMainWnd = nullptr;
            wasMain = true;
        }
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
            app->m_pMainWnd = nullptr;
            wasMain = true;
        }
        if (wasMain)
            ::PostQuitMessage(0);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CFrameWnd* CFrameWnd::GetParentFrame() const
{
    return AfxGetParentFrame(this);
}

CFrameWnd* AfxGetParentFrame(const CWnd* pWnd)
{
    // The search starts at the parent, so a frame passed in is not its own answer.
    for (CWnd* parent = pWnd ? pWnd->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
            return frame;
    }
    return nullptr;
}

CFrameWnd* AFXGetParentFrame(const CWnd* pWnd)
{
    return AfxGetParentFrame(pWnd);
}

CFrameWnd* AfxGetTopLevelFrame(const CWnd* pWnd)
{
    // Unlike AfxGetParentFrame, this counts the window itself. For a view in a child frame inside
    // the main frame, top becomes the child frame, then the main frame, where the search ends.
    CFrameWnd* top = pWnd ? dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(pWnd)) : nullptr;
    for (CFrameWnd* frame = AfxGetParentFrame(pWnd); frame; frame = AfxGetParentFrame(frame))
        top = frame;
    return top;
}

CFrameWnd* CView::GetParentFrame() const
{
    return AfxGetParentFrame(this);
}

BOOL DestroyWindow(HWND hWnd)
{
    // Going through the handle map means a handle without a window object gives FALSE.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    return pWnd ? pWnd->DestroyWindow() : FALSE;
}
