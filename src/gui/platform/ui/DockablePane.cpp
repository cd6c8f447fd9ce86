/*
 * Implements a pane that lives in a Qt dock widget and can be docked, floated, tabbed with others
 * or parked on an auto-hide bar, from which it slides out over the frame. CreateWidget builds the
 * dock, its caption, the content and a watcher; dock and caption hold plain pointers back to the
 * pane, which the destructor cuts. A change of place first takes the pane out of its bar, its
 * tabbed group and the manager's docked list, then puts it in the new place. Caption buttons, the
 * docking menu and the dock's own signals end in the same pane methods that program code calls.
 */
#include "gui/platform/ui/DockablePane.h"

#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/PaneDivider.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/TabbedPane.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

IMPLEMENT_SERIAL(CDockablePane, "CDockablePane", CPane, 2)

BOOL CDockablePane::m_bHideInAutoHideMode = FALSE;
// With TRUE, Slide puts the panel at its end position at once instead of animating it.
BOOL CDockablePane::m_bDisableAnimation = FALSE;
// In milliseconds; Slide raises values below 1 to 1.
int CDockablePane::m_nSlideDuration = 150;
// In milliseconds, the time between two calls of CheckAutoHideCondition while the panel is out;
// StartAutoHideTimer raises values below 10 to 10.
int CDockablePane::m_nAutoHideCheckInterval = 250;

namespace kez::ui {

// Set on a dock widget as the first step of its destruction, and read by PaneContentWatcher to
// leave such a dock alone.
constexpr const char* kDockGoingProperty = "kezDockGoing";

// The dock widget that holds a pane: a close request goes to the pane, which asks its
// frame first; the pane follows the widget's floating and geometry changes.
class PaneDockWidget : public QDockWidget
{
public:
    PaneDockWidget(CDockablePane* pane, QWidget* parent) : QDockWidget(parent), m_pane(pane)
    {
        connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
            if (m_pane)
                m_pane->OnDockFloatingChanged(floating);
        });
        // The user may move the pane in the main window; the manager follows.
        connect(this, &QDockWidget::dockLocationChanged, this, [this] {
            if (m_pane && m_pane->GetDockingManager())
                m_pane->GetDockingManager()->ScheduleSync();
        });
    }
    ~PaneDockWidget() override;
    // Called by the pane's destructor. The dock may live on until its deferred deletion, and the
    // signals and events that reach it meanwhile find null and do nothing.
    void Detach() { m_pane = nullptr; }
    CDockablePane* Pane() const { return m_pane; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The pane decides and hides itself when the frame allows it.
        event->ignore();
        if (m_pane)
            m_pane->RequestClose();
    }
    void showEvent(QShowEvent* event) override
    {
        // The content is hidden when the pane's window was hidden directly.
        if (widget() && widget()->isHidden())
            widget()->show();
        QDockWidget::showEvent(event);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QDockWidget::moveEvent(event);
        SyncFrame();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QDockWidget::resizeEvent(event);
        SyncFrame();
    }

private:
    // Passes a move or resize on to the mini frame. It runs for docked widgets too, as the layout
    // moves them, hence the test for floating; a floating dock may also have no mini frame yet.
    void SyncFrame()
    {
        if (m_pane && isFloating()) {
            if (CPaneFrameWnd* frame = m_pane->GetParentMiniFrame(TRUE))
                frame->SyncGeometry();
        }
    }

    CDockablePane* m_pane;
};

// Hiding or showing the pane's window directly (ShowWindow) hides or shows its dock
// widget with it.
class PaneContentWatcher : public QObject
{
public:
    PaneContentWatcher(QDockWidget* dock, QObject* parent) : QObject(parent), m_dock(dock) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Held as a plain widget: while the dock is destroyed it is no dock widget any more.
        QWidget* holder = m_dock.data();
        if (!holder || holder->property(kDockGoingProperty).toBool())
            return QObject::eventFilter(watched, event);
        auto* dock = static_cast<QDockWidget*>(holder);
        // HideToParent and ShowToParent tell of the content's own hiding or showing, not of an
        // ancestor's, so hiding the dock does not come back here. The event is only watched: it
        // still goes on to the content.
        if (watched == dock->widget()) {
            if (event->type() == QEvent::HideToParent && !dock->isHidden())
                dock->hide();
            else if (event->type() == QEvent::ShowToParent && dock->isHidden() && dock->parentWidget() && m_showFollows)
                dock->show();
        }
        return QObject::eventFilter(watched, event);
    }

public:
    // Off while the pane makes its window, whose visibility the style decides.
    bool m_showFollows = false;

private:
    QPointer<QWidget> m_dock;
};

// The base destructors hide the content; its watcher must not ask the half-destroyed dock.
PaneDockWidget::~PaneDockWidget()
{
    setProperty(kDockGoingProperty, true);
}

// The caption of a pane: its title, the pin button (auto-hide) and the close button. A
// right click sends the pane WM_CONTEXTMENU at the cursor, which opens the docking menu.
class PaneCaption : public QWidget
{
public:
    PaneCaption(CDockablePane* pane, QWidget* parent) : QWidget(parent), m_pane(pane)
    {
        setObjectName(QStringLiteral("PaneCaption"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 2, 2);
        layout->setSpacing(2);
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("PaneTitle"));
        layout->addWidget(m_title, 1);
        m_pin = new QToolButton(this);
        m_pin->setObjectName(QStringLiteral("PanePinButton"));
        m_pin->setAutoRaise(true);
        m_pin->setCheckable(true);
        // Checked means pinned in place, that is, not auto-hidden; UpdateCaptionButtons sets it in
        // the same sense.
        m_pin->setChecked(true);
        m_pin->setToolTip(QStringLiteral("Auto Hide"));
        m_pin->setText(QStringLiteral("\u25BE"));
        layout->addWidget(m_pin);
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("PaneMenuButton"));
        m_menu->setAutoRaise(true);
        m_menu->setText(QStringLiteral("\u25BF"));
        // Stays hidden until UpdateCaptionButtons finds CDockingManager::m_bDockBarMenu set.
        m_menu->setVisible(false);
        layout->addWidget(m_menu);
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("PaneCloseButton"));
        m_close->setAutoRaise(true);
        m_close->setToolTip(QStringLiteral("Close"));
        m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        layout->addWidget(m_close);
        // Bound to clicked, which setChecked does not emit. With toggled, UpdateCaptionButtons
        // would set off another auto-hide switch whenever it changed the check mark.
        connect(m_pin, &QToolButton::clicked, this, [this] {
            if (m_pane)
                m_pane->OnPressPinButton((QApplication::keyboardModifiers() & Qt::ControlModifier) ? TRUE : FALSE);
        });
        connect(m_menu, &QToolButton::clicked, this, [this] {
            if (!m_pane)
                return;
            // One pixel below the button's lower left corner.
            const QPoint at = m_menu->mapToGlobal(QPoint(0, m_menu->height() + 1));
            m_menu->setDown(true);
            // ShowDockingMenu returns after the menu has closed and the chosen command has run,
            // and by then the button may be gone. The QPointer then reads null and the button is
            // left alone.
            QPointer<QToolButton> button = m_menu;
            m_pane->ShowDockingMenu(CPoint(at.x(), at.y()));
            if (button)
                button->setDown(false);
        });
        connect(m_close, &QToolButton::clicked, this, [this] {
            if (m_pane)
                m_pane->RequestClose();
        });
    }
    void Detach() { m_pane = nullptr; }
    void SetTitle(const QString& text) { m_title->setText(text); }
    QString Title() const { return m_title->text(); }
    QToolButton* PinButton() const { return m_pin; }
    QToolButton* CloseButton() const { return m_close; }
    QToolButton* MenuButton() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!m_pane || !m_pane->GetSafeHwnd())
            return;
        const QPoint global = event->globalPos();
        // The screen position travels as two 16-bit halves of lParam, so a negative coordinate, as
        // on a monitor left of the main one, is sent as its low word: -10 becomes 0xFFF6.
        m_pane->SendMessage(
            WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_pane->GetSafeHwnd()),
            static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()))));
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A double click on the caption floats a docked pane and docks a floating one.
        if (m_pane)
            m_pane->OnDockingMenuCommand(m_pane->IsFloating() ? CDockablePane::DockingMenuItem::Docking
                                                              : CDockablePane::DockingMenuItem::Floating);
        event->accept();
    }

private:
    CDockablePane* m_pane;
    QLabel* m_title = nullptr;
    QToolButton* m_pin = nullptr;
    QToolButton* m_close = nullptr;
    QToolButton* m_menu = nullptr;
};

} // namespace kez::ui

namespace {

// Other style bits are masked off first. Anything that is not exactly top, right or bottom ends as
// the left bar, a combination of sides included, so callers narrow the value down to one side
// beforehand.
UINT DockBarIdFromAlignment(DWORD dwAlignment)
{
    switch (dwAlignment & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_TOP:
        return AFX_IDW_DOCKBAR_TOP;
    case CBRS_ALIGN_RIGHT:
        return AFX_IDW_DOCKBAR_RIGHT;
    case CBRS_ALIGN_BOTTOM:
        return AFX_IDW_DOCKBAR_BOTTOM;
    default:
        return AFX_IDW_DOCKBAR_LEFT;
    }
}

// One side out of a set of sides: the first of left, top, right, bottom.
DWORD SingleSide(DWORD dwAlignment)
{
    // The order of the list settles ties: top with bottom gives top, and all four sides give left.
    // A value without a side bit gives 0, which the docking methods take as a refusal.
    for (DWORD side : {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM}) {
        if (dwAlignment & side)
            return side;
    }
    return 0;
}

QRect ToQRect(const CRect& rect)
{
    // Built from width and height because CRect's right and bottom lie outside the rectangle while
    // QRect's lie inside: 0 to 100 is 100 wide in both, yet QRect::right() is 99.
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace

BEGIN_MESSAGE_MAP(CDockablePane, CPane)
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_SETICON, &CDockablePane::OnSetIcon)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDockablePane::CDockablePane()
{
    // The default mini frame class; Create replaces it with CMultiPaneFrameWnd for a style with
    // CBRS_FLOAT_MULTI.
    m_pMiniFrameRTC = RUNTIME_CLASS(CPaneFrameWnd);
    m_pTabbedControlBarRTC = RUNTIME_CLASS(CTabbedPane);
    m_dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE;
}

CDockablePane::~CDockablePane()
{
    // Nothing that calls back into this object may outlive it.
    delete m_slide.data();
    delete m_autoHideTimer.data();
    DetachFromEngine();
    if (m_caption)
        m_caption->Detach();
    if (m_dock) {
        m_dock->Detach();
        // With a window still in place the dock is left to the content's destroyed signal, which
        // CreateWidget ties to the dock's deleteLater. Without one, the dock is queued for
        // deletion here.
        if (!GetSafeHwnd())
            m_dock->deleteLater();
    }
}

BOOL CDockablePane::Create(LPCWSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle, DWORD dwTabbedStyle, DWORD dwControlBarStyle)
{
    // Set before the window is made, because CreateWidget reads m_dwControlBarStyle to choose the
    // dock's features.
    m_dwTabbedStyle = dwTabbedStyle;
    m_dwControlBarStyle = dwControlBarStyle;
    m_bHasGripper = bHasGripper;
    if (dwStyle & CBRS_FLOAT_MULTI)
        m_pMiniFrameRTC = RUNTIME_CLASS(CMultiPaneFrameWnd);
    // Stands in as the docked size until SetAutoHideMode or another step records a real one;
    // SlideGeometry and UnSetAutoHideMode take the pane's size from it.
    m_recentDockInfo.m_rectRecentDockedRect = CRect(rect);
    if (!CBasePane::CreateEx(0, nullptr, lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    // The content is shown inside its dock whatever the style says; the dock alone carries the
    // pane's visibility. The watcher is still off, so this does not bring up a dock that
    // WS_VISIBLE leaves hidden.
    if (GetWidget())
        GetWidget()->show();
    if (m_dock)
        m_dock->setVisible((dwStyle & WS_VISIBLE) != 0);
    // From here on, showing the content directly shows the dock as well.
    if (m_watcher)
        m_watcher->m_showFollows = true;
    m_bRecentVisibleState = (dwStyle & WS_VISIBLE) != 0;
    UpdateCaptionButtons();
    return TRUE;
}

BOOL CDockablePane::Create(LPCWSTR lpszCaption, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle, DWORD dwTabbedStyle, DWORD dwControlBarStyle)
{
    const CRect rect(0, 0, sizeDefault.cx, sizeDefault.cy);
    return Create(lpszCaption, pParentWnd, rect, bHasGripper, nID, dwStyle, dwTabbedStyle, dwControlBarStyle);
}

BOOL CDockablePane::PreCreateWindow(CREATESTRUCT& cs)
{
    // Goes straight to CWnd and bypasses CPane's own step.
    return CWnd::PreCreateWindow(cs);
}

// Returns the content, not the dock: the content becomes the pane's window, so GetWidget means the
// inside and m_dock the holder around it. Title and geometry changes have to reach the dock
// separately.
QWidget* CDockablePane::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* dock = new kez::ui::PaneDockWidget(this, parentWidget);
    // For a child window hMenu carries the control id, so id 120 gives "Pane-120". QMainWindow
    // matches docks by object name when it saves and restores a layout, so the name has to be
    // unique within the frame and the same in the next run.
    dock->setObjectName(QStringLiteral("Pane-%1").arg(static_cast<qulonglong>(cs.hMenu)));
    const QString title = cs.lpszName ? QString::fromWCharArray(cs.lpszName) : QString();
    dock->setWindowTitle(title);
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (m_dwControlBarStyle & AFX_CBRS_CLOSE)
        features |= QDockWidget::DockWidgetClosable;
    if (m_dwControlBarStyle & AFX_CBRS_FLOAT)
        features |= QDockWidget::DockWidgetFloatable;
    dock->setFeatures(features);
    auto* caption = new kez::ui::PaneCaption(this, dock);
    caption->SetTitle(title);
    // With a title bar widget of its own the dock shows none of Qt's title buttons; the pane's
    // caption supplies them.
    dock->setTitleBarWidget(caption);
    auto* content = new QWidget(dock);
    content->setObjectName(QStringLiteral("PaneContent"));
    dock->setWidget(content);
    if (cs.cx > 0 && cs.cy > 0) {
        // The requested size is the content's, so the caption comes on top: 200 by 300 with a
        // caption 20 high asks for 200 by 320. The size is then read back from the dock, which may
        // have been held to its limits.
        dock->resize(cs.cx, cs.cy + caption->sizeHint().height());
        // The first-show pair is used up by the first docked ShowPane; the made pair stays, as the
        // measure for later openings.
        m_cxFirstShow = m_cxMade = dock->width();
        m_cyFirstShow = m_cyMade = dock->height();
    }
    m_dock = dock;
    m_caption = caption;
    m_watcher = new kez::ui::PaneContentWatcher(dock, dock);
    content->installEventFilter(m_watcher);
    // The pane's window goes with its dock widget.
    QObject::connect(content, &QObject::destroyed, dock, [dock] { dock->deleteLater(); });
    // Hidden until Create applies WS_VISIBLE.
    dock->hide();
    return content;
}

// The title is held in several places besides the window text: the dock, the caption label and, in
// auto-hide mode, the bar's button. All are brought up to date here, and null counts as an empty
// title.
void CDockablePane::SetWindowTextW(LPCWSTR lpszString)
{
    CWnd::SetWindowTextW(lpszString);
    const QString title = lpszString ? QString::fromWCharArray(lpszString) : QString();
    if (m_dock)
        m_dock->setWindowTitle(title);
    if (m_caption)
        m_caption->SetTitle(title);
    if (CMFCAutoHideButton* button = GetAutoHideButton())
        button->UpdateText();
}

LRESULT CDockablePane::OnSetIcon(WPARAM wParam, LPARAM lParam)
{
    // wParam, which tells the big icon from the small one, is not looked at: the last icon sent is
    // the dock's.
    const QIcon icon = kez::ui::IconFromHandle(reinterpret_cast<HICON>(lParam));
    if (m_dock)
        m_dock->setWindowIcon(icon);
    return 0;
}

QWidget* CDockablePane::GetDockingWidget() const
{
    return m_dock.data();
}

QDockWidget* CDockablePane::GetDockWidget() const
{
    return m_dock.data();
}

void CDockablePane::OnDestroy()
{
    // Done while the window still exists, because the manager, the bar and the group hold pointers
    // to this pane and may still use its window.
    DetachFromEngine();
    Default();
}

// Runs from OnDestroy and again from the destructor, so each step tests its pointer before using
// it.
void CDockablePane::DetachFromEngine()
{
    if (m_autoHideTimer)
        m_autoHideTimer->stop();
    if (m_pAutoHideBar) {
        CMFCAutoHideBar* bar = m_pAutoHideBar;
        // Cleared before the call, so that if the bar calls back, GetAutoHideButton already yields
        // null.
        m_pAutoHideBar = nullptr;
        bar->RemoveAutoHideWindow(this);
    }
    // A parent pointer to the pane itself does not count as a group, as in IsTabbed.
    if (m_pParentTabbedPane && m_pParentTabbedPane != this)
        m_pParentTabbedPane->RemovePane(this);
    m_pParentTabbedPane = nullptr;
    if (m_pDockingManager) {
        m_pDockingManager->ReleaseMiniFrameOf(this);
        m_pDockingManager->RemovePaneFromDockManager(this, FALSE);
    }
    m_pMiniFrame = nullptr;
}

// Showing and hiding

void CDockablePane::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    // Without a dock, before creation or after the dock is gone, there is nothing to show. bDelay
    // has no effect in this method.
    if (!m_dock)
        return;
    m_bRecentVisibleState = bShow;
    // In auto-hide mode the visible part is the bar's button, so showing the pane shows the
    // button. The panel slides out only if activation is asked for as well, and hiding pulls in a
    // panel that is out.
    if (IsAutoHideMode()) {
        if (CMFCAutoHideButton* button = GetAutoHideButton())
            button->ShowButton(bShow);
        if (bShow && bActivate)
            Slide(TRUE, TRUE);
        else if (!bShow && m_bSlidOut)
            Slide(FALSE, FALSE);
        return;
    }
    if (bShow && GetWidget() && GetWidget()->isHidden())
        GetWidget()->show();
    QMainWindow* mainWindow = m_pDockingManager ? m_pDockingManager->GetMainWindow() : nullptr;
    // Opened docked on a shown frame: the pane's room comes from the other panes first.
    const QWidget* client = mainWindow ? mainWindow->centralWidget() : nullptr;
    const bool opening = bShow && bActivate && client && m_dock->isHidden() && !m_dock->isFloating() &&
                         mainWindow->isVisible() && mainWindow->dockWidgetArea(m_dock) != Qt::NoDockWidgetArea;
    // Measured before the dock appears. The loss found afterwards is what the other docks are
    // asked to give back: a client 800 wide before and 600 after makes it 200 across.
    const QSize clientBefore = opening ? client->size() : QSize();
    m_dock->setVisible(bShow != FALSE);
    if (bShow && m_cxFirstShow > 0 && !m_dock->isFloating()) {
        // Hidden since it was made: Qt would give it only its content's smallest size.
        const Qt::DockWidgetArea area = mainWindow ? mainWindow->dockWidgetArea(m_dock) : Qt::NoDockWidgetArea;
        if (area != Qt::NoDockWidgetArea) {
            // At the left or right side the width is the size a dock can choose, at the top or
            // bottom the height.
            const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
            mainWindow->resizeDocks({m_dock}, {across ? m_cxFirstShow : m_cyFirstShow},
                                    across ? Qt::Horizontal : Qt::Vertical);
            // Used once: later shows must not undo a size the user has set since.
            m_cxFirstShow = m_cyFirstShow = 0;
        }
    }
    if (opening && mainWindow->layout()) {
        // Runs the layout now; otherwise the sizes read below would still be those from before the
        // show.
        mainWindow->layout()->activate();
        // A room that holds little more than the caption (a layout saved while the side was
        // empty, or a pane closed at its smallest) is no use: it opens at its made size.
        const Qt::DockWidgetArea area = mainWindow->dockWidgetArea(m_dock);
        const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        // For a pane made 240 wide, a room of 100 is below half (120) and grows to 240, while a
        // room of 130 stays as it is.
        const int made = across ? m_cxMade : m_cyMade;
        if (made > 0 && (across ? m_dock->width() : m_dock->height()) < made / 2) {
            mainWindow->resizeDocks({m_dock}, {made}, across ? Qt::Horizontal : Qt::Vertical);
            mainWindow->layout()->activate();
        }
        const QSize clientAfter = client->size();
        kez::ui::GiveUpDockSpace(*mainWindow, Qt::Horizontal, clientBefore.width() - clientAfter.width(), m_dock);
        kez::ui::GiveUpDockSpace(*mainWindow, Qt::Vertical, clientBefore.height() - clientAfter.height(), m_dock);
    }
    if (bShow && bActivate) {
        // raise also brings a dock that shares its place with others to the front tab. A floating
        // dock is a window of its own and has to be activated before its content can have the
        // focus.
        m_dock->raise();
        if (m_dock->isFloating())
            m_dock->activateWindow();
        if (GetWidget())
            GetWidget()->setFocus(Qt::OtherFocusReason);
    }
    if (CPaneFrameWnd* frame = GetParentMiniFrame(TRUE))
        frame->OnShowPane(this, bShow);
}

BOOL CDockablePane::IsVisible() const
{
    // An auto-hidden pane reports FALSE, even while slid out, unless m_bHideInAutoHideMode is set.
    // In that case it counts as visible when both its bar and its button are.
    if (IsAutoHideMode()) {
        if (!m_bHideInAutoHideMode)
            return FALSE;
        if (!m_pAutoHideBar || !m_pAutoHideBar->GetDockingWidget())
            return CBasePane::IsVisible();
        const CMFCAutoHideButton* button = GetAutoHideButton();
        return !m_pAutoHideBar->GetDockingWidget()->isHidden() && button && button->IsVisible() ? TRUE : FALSE;
    }
    return m_dock && !m_dock->isHidden() ? TRUE : FALSE;
}

DWORD CDockablePane::GetCurrentAlignment() const
{
    // An auto-hidden dock is in no dock area, so the side is the one stored when it went to the
    // bar.
    if (IsAutoHideMode())
        return m_dwAutoHideAlignment;
    return CPane::GetCurrentAlignment();
}

void CDockablePane::CalcRecentDockedRect()
{
    // While auto-hidden, the dock has the geometry of the slide panel; recording that would spoil
    // the size needed for docking again.
    if (!IsAutoHideMode())
        CPane::CalcRecentDockedRect();
}

BOOL CDockablePane::IsTabbed() const
{
    return m_pParentTabbedPane != nullptr && m_pParentTabbedPane != this;
}

CPaneFrameWnd* CDockablePane::GetParentMiniFrame(BOOL bNoAssert) const
{
    return kez::ui::FindParentMiniFrame(this);
}

CMFCBaseTabCtrl* CDockablePane::GetParentTabWnd(HWND& hWndTab) const
{
    hWndTab = nullptr;
    if (!IsTabbed())
        return nullptr;
    hWndTab = GetSafeHwnd();
    return m_pParentTabbedPane->GetUnderlyingWindow();
}

BOOL CDockablePane::CanAcceptPane(const CBasePane* pBar) const
{
    return pBar && pBar != this && pBar->IsKindOf(RUNTIME_CLASS(CDockablePane)) ? TRUE : FALSE;
}

// Docking and floating

BOOL CDockablePane::FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod, bool bShow)
{
    // The order matters: the pane leaves auto-hide, its dock site is stored while it still stands
    // there, it leaves the group and the manager's docked list, and after that the dock floats.
    if (!m_dock || !CanFloat())
        return FALSE;
    if (IsAutoHideMode())
        UnSetAutoHideMode(nullptr);
    OnBeforeFloat(rectFloat, dockMethod);
    StoreRecentDockSiteInfo();
    if (IsTabbed())
        m_pParentTabbedPane->RemovePane(this);
    if (m_pDockingManager)
        m_pDockingManager->ForgetDockedPane(this);
    // An empty rectangle asks for the last floating place. Without one the pane floats 20 pixels
    // right of and below where it stands, at least 200 by 150: a dock at (100, 100) of 180 by 300
    // goes to (120, 120)-(320, 420).
    if (rectFloat.IsRectEmpty()) {
        rectFloat = m_recentDockInfo.m_rectRecentFloatingRect;
        if (rectFloat.IsRectEmpty()) {
            const QPoint origin = m_dock->mapToGlobal(QPoint(0, 0));
            rectFloat = CRect(origin.x() + 20, origin.y() + 20, origin.x() + 20 + std::max(m_dock->width(), 200),
                              origin.y() + 20 + std::max(m_dock->height(), 150));
        }
    }
    // setFloating emits topLevelChanged, which leads to OnDockFloatingChanged. A dock that floats
    // already emits nothing, so the step that makes sure of a mini frame is called directly.
    if (!m_dock->isFloating())
        m_dock->setFloating(true);
    else
        OnDockFloatingChanged(true);
    // Set after the dock has become a window, so that the rectangle is read as screen coordinates
    // and not as a place in the main window.
    m_dock->setGeometry(ToQRect(rectFloat));
    m_recentDockInfo.m_rectRecentFloatingRect = rectFloat;
    m_recentDockInfo.m_bRecentFloating = TRUE;
    if (bShow)
        ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
    OnAfterFloat();
    return TRUE;
}

void CDockablePane::OnDockFloatingChanged(bool floating)
{
    // Both a program call and a drag by the user arrive here, so this is where the mini frame is
    // made or released. The tests of m_pMiniFrame make a repeated call for the same state do
    // nothing about the frame.
    if (!m_pDockingManager)
        return;
    if (floating) {
        // A tab the user dragged out leaves its group.
        if (IsTabbed())
            m_pParentTabbedPane->RemovePane(this);
        if (!m_pMiniFrame) {
            m_pDockingManager->ForgetDockedPane(this);
            m_pDockingManager->CreateMiniFrameFor(this);
        }
    } else if (m_pMiniFrame) {
        m_pDockingManager->ReleaseMiniFrameOf(this);
    }
    // The pin depends on the floating state.
    UpdateCaptionButtons();
}

BOOL CDockablePane::DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect, DWORD dwDockFlags, CBasePane* pRelativeBar,
                                      int nRelativeIndex, BOOL bOuterEdge)
{
    if (!m_dock)
        return FALSE;
    const DWORD side = SingleSide(dwAlignment);
    // The side must be among those the pane was enabled for, unless the manager is set to ignore
    // that.
    if (!side || (!(m_dwEnabledAlignment & side) && !CDockingManager::m_bIgnoreEnabledAlignment))
        return FALSE;
    if (IsAutoHideMode()) {
        // Taken off the bar by hand, because UnSetAutoHideMode would first dock the pane at its
        // old side.
        CMFCAutoHideBar* bar = m_pAutoHideBar;
        m_pAutoHideBar = nullptr;
        bar->RemoveAutoHideWindow(this);
        RestoreFromSlidePanel();
    }
    if (IsTabbed())
        m_pParentTabbedPane->RemovePane(this);
    // Without a manager the base class does the docking.
    if (!m_pDockingManager)
        return CPane::DockToFrameWindow(side, lpRect, dwDockFlags, pRelativeBar, nRelativeIndex, bOuterEdge);
    m_pDockingManager->DockPane(this, DockBarIdFromAlignment(side), lpRect);
    UpdateCaptionButtons();
    return TRUE;
}

BOOL CDockablePane::DockToWindow(CDockablePane* pTargetWindow, DWORD dwAlignment, LPCRECT lpRect)
{
    // The checks up to the side test come before the pane is moved, so a refusal leaves it where
    // it is. A floating or auto-hidden target has no place in the main window's layout that could
    // be split.
    if (!pTargetWindow || pTargetWindow == this || !m_dock || !pTargetWindow->GetDockingWidget())
        return FALSE;
    // A pane not yet taken in joins its target's manager.
    if (!m_pDockingManager && pTargetWindow->GetDockingManager())
        pTargetWindow->GetDockingManager()->AddPane(this);
    QMainWindow* mainWindow = m_pDockingManager ? m_pDockingManager->GetMainWindow() : nullptr;
    auto* targetDock = qobject_cast<QDockWidget*>(pTargetWindow->GetDockingWidget());
    if (!mainWindow || !targetDock || pTargetWindow->IsFloating() || pTargetWindow->IsAutoHideMode())
        return FALSE;
    const DWORD side = SingleSide(dwAlignment);
    if (!side)
        return FALSE;
    if (IsAutoHideMode())
        UnSetAutoHideMode(nullptr);
    if (IsTabbed())
        m_pParentTabbedPane->RemovePane(this);
    m_pDockingManager->ForgetDockedPane(this);
    if (m_dock->isFloating())
        m_dock->setFloating(false);
    // CBRS_ORIENT_VERT covers left and right. A pane there stands beside its target, which Qt
    // calls a horizontal split.
    const Qt::Orientation orientation = (side & CBRS_ORIENT_VERT) ? Qt::Horizontal : Qt::Vertical;
    mainWindow->splitDockWidget(targetDock, m_dock, orientation);
    // Qt puts the new widget after the target; swapping puts it before (left or above).
    if (side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_TOP)
        mainWindow->splitDockWidget(m_dock, targetDock, orientation);
    m_dock->show();
    // The side recorded is the target's side of the frame, not dwAlignment: docking above a pane
    // at the left records left.
    m_recentDockInfo.m_dwRecentAlignmentToFrame = pTargetWindow->GetCurrentAlignment();
    m_recentDockInfo.m_bRecentFloating = FALSE;
    return TRUE;
}

CDockablePane* CDockablePane::AttachToTabWnd(CDockablePane* pTabControlBarAttachTo, AFX_DOCK_METHOD dockMethod,
                                             BOOL bSetActive, CDockablePane** ppTabbedControlBar)
{
    // Cleared first, so that a failure leaves the caller with null.
    if (ppTabbedControlBar)
        *ppTabbedControlBar = nullptr;
    CDockablePane* target = pTabControlBarAttachTo;
    if (!target || target == this || !m_dock)
        return nullptr;
    if (!m_pDockingManager && target->GetDockingManager())
        target->GetDockingManager()->AddPane(this);
    // The target may be a tabbed group itself or a tab in one; either way that group is joined,
    // and a new one is made only for a pane standing alone.
    CBaseTabbedPane* tabbed = dynamic_cast<CBaseTabbedPane*>(target);
    if (!tabbed)
        tabbed = target->GetParentTabbedPane();
    if (!tabbed) {
        // A new group of the target's tabbed pane class, standing where the target stands.
        const CRuntimeClass* rtc = target->GetTabbedPaneRTC();
        CObject* object = rtc ? rtc->CreateObject() : nullptr;
        tabbed = dynamic_cast<CBaseTabbedPane*>(object);
        // The run-time class may give no object, or one of another kind. Such an object is deleted
        // and a plain CTabbedPane takes its place.
        if (!tabbed) {
            delete object;
            tabbed = new CTabbedPane(TRUE);
        }
        CWnd* site = target->GetParent();
        // Until its window exists the group belongs to this method, which deletes it on failure.
        if (!tabbed->CreateGroup(site, 0, target->GetPaneStyle() | WS_CHILD)) {
            delete tabbed;
            return nullptr;
        }
        // The group takes over the target's bar style, enabled sides and manager, so it can be
        // docked where the target could.
        tabbed->SetControlBarStyle(target->GetControlBarStyle());
        tabbed->EnableDocking(target->GetEnabledAlignment());
        if (CDockingManager* manager = target->GetDockingManager()) {
            manager->AddPane(tabbed);
            manager->AdoptTabbedPane(tabbed);
        }
        // The target goes in before this pane, so it gets the first tab.
        tabbed->AddTab(target, TRUE, FALSE);
    }
    if (m_pParentTabbedPane == tabbed)
        return tabbed;
    if (!tabbed->AddTab(this, TRUE, bSetActive))
        return nullptr;
    if (ppTabbedControlBar)
        *ppTabbedControlBar = tabbed;
    return tabbed;
}

CPaneDivider* CDockablePane::GetDefaultPaneDivider() const
{
    // The side comes from where the pane counts as standing: its bar when auto-hidden, its group
    // when tabbed, otherwise its own place. The result is null without a manager or when the pane
    // is neither docked nor tabbed.
    if (!m_pDockingManager)
        return nullptr;
    if (IsAutoHideMode())
        return m_pDockingManager->GetDefaultDivider(m_dwAutoHideAlignment);
    if (!IsDocked() && !IsTabbed())
        return nullptr;
    const DWORD side = IsTabbed() ? m_pParentTabbedPane->GetCurrentAlignment() : GetCurrentAlignment();
    return side ? m_pDockingManager->GetDefaultDivider(side) : nullptr;
}

// Closing

BOOL CDockablePane::RequestClose()
{
    // m_closing turns away a second request that arrives while the frame is being asked, for
    // instance from a handler that closes the pane itself.
    if (m_closing || !GetSafeHwnd())
        return FALSE;
    m_closing = true;
    BOOL closed = FALSE;
    auto* owner = dynamic_cast<CFrameWndEx*>(kez::ui::FindOwnerFrame(this));
    if (IsFloating()) {
        CPaneFrameWnd* frame = GetParentMiniFrame(TRUE);
        if (frame) {
            // With a mini frame the decision and the closing are the frame's, as it may hold more
            // than this pane.
            if (frame->CanCloseMiniFrame()) {
                frame->CloseMiniFrame();
                closed = TRUE;
            }
        } else if (!owner || owner->OnCloseDockingPane(this)) {
            OnPressCloseButton();
            closed = TRUE;
        }
    } else {
        // For a tab the owner frame is asked about the whole group. Without an owner frame there
        // is nobody to refuse, and the pane closes.
        CDockablePane* asked = IsTabbed() ? static_cast<CDockablePane*>(m_pParentTabbedPane) : this;
        if (!owner || owner->OnCloseDockingPane(asked)) {
            OnPressCloseButton();
            closed = TRUE;
        }
    }
    m_closing = false;
    return closed;
}

void CDockablePane::OnPressCloseButton()
{
    // Closing is hiding: the object and its window stay, and ShowPane can bring the pane back.
    ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
}

int CDockablePane::GetCaptionHeight() const
{
    return m_caption ? m_caption->sizeHint().height() : 0;
}

int CDockablePane::HitTest(CPoint point, BOOL bDetectCaption)
{
    // The point is in screen coordinates. A hit on the caption is reported as HTCAPTION only on
    // request and as HTCLIENT otherwise; outside both caption and content the result is HTNOWHERE.
    const QPoint global(point.x, point.y);
    if (m_caption && m_caption->isVisible() && m_caption->rect().contains(m_caption->mapFromGlobal(global)))
        return bDetectCaption ? HTCAPTION : HTCLIENT;
    if (QWidget* content = GetWidget(); content && content->rect().contains(content->mapFromGlobal(global)))
        return HTCLIENT;
    return HTNOWHERE;
}

// The docking menu

void CDockablePane::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // Windows sends (-1, -1) when the menu is asked for by keyboard; there is no position to test
    // then, and no menu opens.
    if (point.x == -1 && point.y == -1)
        return;
    // A right click in the content is not answered with the docking menu.
    if (HitTest(point, TRUE) != HTCAPTION)
        return;
    ShowDockingMenu(point);
}

void CDockablePane::ShowDockingMenu(CPoint point)
{
    QMenu menu;
    QAction* floating = menu.addAction(QStringLiteral("Floating"));
    QAction* docking = menu.addAction(QStringLiteral("Docking"));
    QAction* autoHide = menu.addAction(QStringLiteral("Auto Hide"));
    QAction* hide = menu.addAction(QStringLiteral("Hide"));
    for (QAction* action : {floating, docking, autoHide})
        action->setCheckable(true);
    floating->setChecked(IsFloating() != FALSE);
    docking->setChecked(!IsFloating() && !IsAutoHideMode());
    autoHide->setChecked(IsAutoHideMode() != FALSE);
    floating->setEnabled(CanFloat() != FALSE);
    // Stays enabled in auto-hide mode even if CanAutoHide says no, so that the mode can be left.
    autoHide->setEnabled(CanAutoHide() || IsAutoHideMode());
    hide->setEnabled(CanBeClosed() != FALSE);
    QAction* chosen = nullptr;
    // The choice is taken from the signal as well as from exec's result. A menu closed without a
    // choice leaves chosen null, which matches none of the items.
    QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
    if (QAction* picked = menu.exec(QPoint(point.x, point.y)))
        chosen = picked;
    if (chosen == floating)
        OnDockingMenuCommand(DockingMenuItem::Floating);
    else if (chosen == docking)
        OnDockingMenuCommand(DockingMenuItem::Docking);
    else if (chosen == autoHide)
        OnDockingMenuCommand(DockingMenuItem::AutoHide);
    else if (chosen == hide)
        OnDockingMenuCommand(DockingMenuItem::Hide);
}

void CDockablePane::OnDockingMenuCommand(DockingMenuItem item)
{
    switch (item) {
    case DockingMenuItem::Floating:
        // If no floating place has been recorded the rectangle is empty, and FloatPane picks one
        // itself.
        if (!IsFloating())
            FloatPane(m_recentDockInfo.m_rectRecentFloatingRect, DM_SHOW);
        break;
    case DockingMenuItem::Docking:
        // An auto-hidden pane goes back to its stored side, a floating one to the side it was last
        // docked at or, without one, to the first enabled side. A pane already docked is left
        // alone.
        if (IsAutoHideMode())
            UnSetAutoHideMode(nullptr);
        else if (IsFloating())
            DockToFrameWindow(m_recentDockInfo.m_dwRecentAlignmentToFrame ? m_recentDockInfo.m_dwRecentAlignmentToFrame
                                                                          : SingleSide(m_dwEnabledAlignment));
        break;
    case DockingMenuItem::AutoHide:
        ToggleAutoHide();
        break;
    case DockingMenuItem::Hide:
        RequestClose();
        break;
    }
}

void CDockablePane::UpdateCaptionButtons()
{
    // Has to run after each change of the floating or auto-hide state, since the caption does not
    // follow these by itself. Before the caption exists it does nothing.
    if (!m_caption)
        return;
    m_caption->CloseButton()->setVisible((m_dwControlBarStyle & AFX_CBRS_CLOSE) != 0);
    // A floating pane has no side to hide at, so it gets no pin.
    const bool canPin = (m_dwControlBarStyle & AFX_CBRS_AUTOHIDE) != 0 && !IsFloating();
    m_caption->PinButton()->setVisible(canPin);
    m_caption->PinButton()->setChecked(!IsAutoHideMode());
    m_caption->MenuButton()->setVisible(CDockingManager::m_bDockBarMenu != FALSE);
}

// Auto-hide

BOOL CDockablePane::CanAutoHide() const
{
    // Three things are needed: the style bit with a parent and a manager, a pane that does not
    // float, and a divider on a side where the manager allows auto-hide. The divider gives the
    // side, for tabbed panes too.
    if (!(m_dwControlBarStyle & AFX_CBRS_AUTOHIDE) || !GetParent() || !m_pDockingManager)
        return FALSE;
    if (IsFloating())
        return FALSE;
    const CPaneDivider* divider = GetDefaultPaneDivider();
    return divider && m_pDockingManager->IsAutoHideEnabled(divider->GetCurrentAlignment()) ? TRUE : FALSE;
}

CMFCAutoHideButton* CDockablePane::GetAutoHideButton() const
{
    return m_pAutoHideBar ? m_pAutoHideBar->FindButton(this) : nullptr;
}

void CDockablePane::ToggleAutoHide()
{
    if (IsAutoHideMode()) {
        UnSetAutoHideMode(nullptr);
        return;
    }
    if (!CanAutoHide())
        return;
    // A tab has no place of its own in the frame, so its group's side is used.
    const DWORD side = IsTabbed() ? m_pParentTabbedPane->GetCurrentAlignment() : GetCurrentAlignment();
    SetAutoHideMode(TRUE, side);
}

void CDockablePane::OnPressPinButton(BOOL bCtrl)
{
    // Ctrl widens the action to the whole bar or side. Without it, or where the pane does not
    // allow that, the pin switches this pane alone.
    if (!bCtrl || !CanAutoHideAll() || !m_pDockingManager) {
        ToggleAutoHide();
        return;
    }
    QMainWindow* mainWindow = m_pDockingManager->GetMainWindow();
    // Painting is held back while several panes move, so the steps in between do not show; it is
    // switched on again before the final layout.
    if (mainWindow)
        mainWindow->setUpdatesEnabled(false);
    if (IsAutoHideMode()) {
        // Every pane of this pane's bar goes back to its site.
        std::vector<CDockablePane*> bound;
        // The panes are collected first, because UnSetAutoHideMode takes a button off the very bar
        // being walked.
        for (CMFCAutoHideButton* button : m_pAutoHideBar->GetButtons())
            bound.push_back(button->GetAutoHideWindow());
        for (CDockablePane* pane : bound)
            pane->UnSetAutoHideMode(nullptr);
    } else {
        // Every pane of this pane's side that allows it goes to the bar at once.
        const DWORD side = IsTabbed() ? m_pParentTabbedPane->GetCurrentAlignment() : GetCurrentAlignment();
        std::vector<CDockablePane*> onSide;
        // Collected first here as well, as hiding a pane changes the docked list. A group is
        // replaced by its members, since it is the single panes that go to the bar.
        for (CBasePane* entry : m_pDockingManager->GetDockedPanes(side)) {
            if (auto* tabbed = dynamic_cast<CBaseTabbedPane*>(entry)) {
                for (CDockablePane* member : tabbed->GetPanes())
                    onSide.push_back(member);
            } else if (auto* pane = dynamic_cast<CDockablePane*>(entry)) {
                onSide.push_back(pane);
            }
        }
        for (CDockablePane* pane : onSide) {
            // Asked pane by pane just before the switch, so each answer fits the state the earlier
            // ones have left.
            if (pane->CanAutoHideAll() && pane->CanAutoHide())
                pane->SetAutoHideMode(TRUE, side, nullptr, FALSE);
        }
    }
    if (mainWindow) {
        mainWindow->setUpdatesEnabled(true);
        m_pDockingManager->RecalcLayout();
        mainWindow->update();
    }
}

CMFCAutoHideBar* CDockablePane::SetAutoHideMode(BOOL bMode, DWORD dwAlignment, CMFCAutoHideBar* pCurrAutoHideBar,
                                                BOOL bUseTimer)
{
    if (!bMode) {
        if (IsAutoHideMode())
            UnSetAutoHideMode(nullptr);
        return nullptr;
    }
    // Asking again for a pane already on a bar returns that bar and ignores the side given.
    if (IsAutoHideMode())
        return m_pAutoHideBar;
    QMainWindow* mainWindow = m_pDockingManager ? m_pDockingManager->GetMainWindow() : nullptr;
    // Without a side in dwAlignment the pane's current side is used; if that gives none either,
    // the call fails before anything has changed.
    const DWORD side = SingleSide(dwAlignment) ? SingleSide(dwAlignment) : SingleSide(GetCurrentAlignment());
    if (!m_dock || !mainWindow || !side || IsFloating())
        return nullptr;
    CMFCAutoHideBar* bar = pCurrAutoHideBar ? pCurrAutoHideBar : m_pDockingManager->GetAutoHideBar(side, TRUE);
    if (!bar)
        return nullptr;
    StoreRecentDockSiteInfo();
    // Taken while the dock is still in the layout. SlideGeometry uses this size for the panel, and
    // UnSetAutoHideMode gives it back to the docked pane.
    if (!m_dock->isHidden())
        m_recentDockInfo.m_rectRecentDockedRect =
            CRect(m_dock->x(), m_dock->y(), m_dock->x() + m_dock->width(), m_dock->y() + m_dock->height());
    if (IsTabbed())
        m_pParentTabbedPane->RemovePane(this);
    m_pDockingManager->ForgetDockedPane(this);
    // Read before removeDockWidget, which hides the dock.
    const bool wasVisible = !m_dock->isHidden();
    mainWindow->removeDockWidget(m_dock);
    // The dock stays a child of the main window but outside its layout, and is placed by hand from
    // now on. The user must not drag it away, so both features go until RestoreFromSlidePanel
    // returns them.
    m_dock->setFeatures(m_dock->features() & ~(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable));
    // Bar and side are set before the button is looked up and the panel placed, as
    // GetAutoHideButton and SlideGeometry read them.
    m_pAutoHideBar = bar;
    m_dwAutoHideAlignment = side;
    m_bSlidOut = FALSE;
    bar->AddAutoHideWindow(this, side);
    // A pane whose dock is hidden at this moment but which was last asked to show still gets a
    // visible button.
    if (CMFCAutoHideButton* button = GetAutoHideButton())
        button->ShowButton(wasVisible || m_bRecentVisibleState);
    // Waits hidden at its slid-in position, so that the first slide starts at the bar.
    PlaceSlidePanel(false);
    m_dock->hide();
    UpdateCaptionButtons();
    return bar;
}

void CDockablePane::UnSetAutoHideMode(CDockablePane* pFirstBarInGroup)
{
    if (!IsAutoHideMode())
        return;
    CMFCAutoHideBar* bar = m_pAutoHideBar;
    // Side and button state are read first: RestoreFromSlidePanel zeroes the side, and once
    // m_pAutoHideBar is null the button cannot be found.
    const DWORD side = m_dwAutoHideAlignment;
    const bool shown = GetAutoHideButton() && GetAutoHideButton()->IsVisible();
    m_pAutoHideBar = nullptr;
    bar->RemoveAutoHideWindow(this);
    RestoreFromSlidePanel();
    if (m_pDockingManager)
        m_pDockingManager->DockPane(this, DockBarIdFromAlignment(side), nullptr);
    if (m_dock) {
        const CRect& docked = m_recentDockInfo.m_rectRecentDockedRect;
        if (QMainWindow* mainWindow = m_pDockingManager ? m_pDockingManager->GetMainWindow() : nullptr;
            mainWindow && !docked.IsRectEmpty()) {
            const Qt::Orientation orientation = (side & CBRS_ORIENT_VERT) ? Qt::Horizontal : Qt::Vertical;
            // Only the size across the side is restored: a pane recorded as 250 by 600 gets a
            // width of 250 at the left, or a height of 600 at the top.
            mainWindow->resizeDocks({m_dock}, {orientation == Qt::Horizontal ? docked.Width() : docked.Height()},
                                    orientation);
        }
        // The pane comes back visible only if its button was, so a pane hidden in auto-hide mode
        // stays hidden.
        m_dock->setVisible(shown);
    }
    UpdateCaptionButtons();
}

void CDockablePane::LeaveAutoHideInPlace()
{
    if (!IsAutoHideMode())
        return;
    // The same steps as UnSetAutoHideMode up to the docking; placing and showing the dock is left
    // to the caller.
    CMFCAutoHideBar* bar = m_pAutoHideBar;
    m_pAutoHideBar = nullptr;
    bar->RemoveAutoHideWindow(this);
    RestoreFromSlidePanel();
    UpdateCaptionButtons();
}

void CDockablePane::RestoreFromSlidePanel()
{
    if (m_autoHideTimer)
        m_autoHideTimer->stop();
    // Stopping in mid-slide does not emit finished, so the sliding flags are reset by hand below.
    if (m_slide)
        m_slide->stop();
    m_bSlidOut = FALSE;
    m_bIsSliding = FALSE;
    m_bIsHiding = FALSE;
    if (!m_dock)
        return;
    // Builds the same features as CreateWidget, undoing what SetAutoHideMode took away; the two
    // places have to agree.
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (m_dwControlBarStyle & AFX_CBRS_CLOSE)
        features |= QDockWidget::DockWidgetClosable;
    if (m_dwControlBarStyle & AFX_CBRS_FLOAT)
        features |= QDockWidget::DockWidgetFloatable;
    m_dock->setFeatures(features);
    m_dwAutoHideAlignment = 0;
}

QRect CDockablePane::SlideGeometry(bool slidOut) const
{
    // An empty result means there is nowhere to slide, and the callers test for it. Otherwise the
    // rectangle is in the coordinates of the dock's parent.
    if (!m_pAutoHideBar || !m_dock)
        return {};
    QWidget* barWidget = m_pAutoHideBar->GetDockingWidget();
    QWidget* frame = m_dock->parentWidget();
    if (!barWidget || !frame)
        return {};
    const QRect bar(barWidget->mapTo(frame, QPoint(0, 0)), barWidget->size());
    const QRect area = frame->rect();
    const CRect& docked = m_recentDockInfo.m_rectRecentDockedRect;
    // The recorded size, or 200 if there is none, kept between 40 and half the frame: 900 in a
    // frame 1200 wide becomes 600. The inner max keeps the upper limit from falling below 40 in a
    // tiny frame, as std::clamp requires.
    const int width = std::clamp(docked.Width() > 0 ? docked.Width() : 200, 40, std::max(area.width() / 2, 40));
    const int height = std::clamp(docked.Height() > 0 ? docked.Height() : 150, 40, std::max(area.height() / 2, 40));
    switch (m_dwAutoHideAlignment) {
    case CBRS_ALIGN_LEFT:
        // QRect::right() is the last column inside, hence the + 1. With a bar at 0 that is 24 wide
        // and a panel of 200, the panel starts at 24 when out and at -176 when in, its right edge
        // level with the bar's.
        return slidOut ? QRect(bar.right() + 1, bar.top(), width, bar.height())
                       : QRect(bar.right() + 1 - width, bar.top(), width, bar.height());
    case CBRS_ALIGN_RIGHT:
        return slidOut ? QRect(bar.left() - width, bar.top(), width, bar.height())
                       : QRect(bar.left(), bar.top(), width, bar.height());
    case CBRS_ALIGN_TOP:
        return slidOut ? QRect(bar.left(), bar.bottom() + 1, bar.width(), height)
                       : QRect(bar.left(), bar.bottom() + 1 - height, bar.width(), height);
    default:
        return slidOut ? QRect(bar.left(), bar.top() - height, bar.width(), height)
                       : QRect(bar.left(), bar.top(), bar.width(), height);
    }
}

void CDockablePane::PlaceSlidePanel(bool slidOut)
{
    if (!m_dock)
        return;
    const QRect geometry = SlideGeometry(slidOut);
    if (!geometry.isEmpty())
        m_dock->setGeometry(geometry);
}

// Called by Slide before m_bSlidOut changes; it does nothing in this class.
void CDockablePane::OnSlide(BOOL bSlideOut) {}

void CDockablePane::Slide(BOOL bSlideOut, BOOL bUseTimer)
{
    if (!IsAutoHideMode() || !m_dock)
        return;
    // Nothing to do for a panel at rest in the wanted state. During a slide the call goes on and
    // aims the animation anew.
    if (bSlideOut == m_bSlidOut && !m_bIsSliding)
        return;
    if (bSlideOut) {
        // A bar has one panel out at a time. The other is pulled in before SetActivePane, which
        // would overwrite the bar's record of it.
        if (CDockablePane* other = m_pAutoHideBar->GetActivePane(); other && other != this)
            other->Slide(FALSE, FALSE);
        m_pAutoHideBar->SetActivePane(this);
    } else if (m_pAutoHideBar->GetActivePane() == this) {
        m_pAutoHideBar->SetActivePane(nullptr);
    }
    OnSlide(bSlideOut);
    // Set at the start of the movement, so it tells the state aimed at; m_bIsSliding tells whether
    // the panel is still on its way.
    m_bSlidOut = bSlideOut;
    if (m_slide)
        m_slide->stop();
    const QRect target = SlideGeometry(bSlideOut != FALSE);
    if (bSlideOut) {
        // Shown before it moves out, while a panel going in is hidden only at the end, so both
        // movements can be seen.
        m_dock->show();
        m_dock->raise();
    }
    if (m_bDisableAnimation || target.isEmpty()) {
        m_bIsSliding = FALSE;
        m_bIsHiding = FALSE;
        if (!target.isEmpty())
            m_dock->setGeometry(target);
        if (!bSlideOut)
            m_dock->hide();
    } else {
        m_bIsSliding = TRUE;
        m_bIsHiding = !bSlideOut;
        if (!m_slide) {
            // Made once and used for both directions, so the handler reads m_bIsHiding when the
            // slide ends. It uses the pane through this, which is why the pane's destructor
            // deletes the animation first.
            m_slide = new QPropertyAnimation(m_dock, "geometry", m_dock);
            QObject::connect(m_slide, &QPropertyAnimation::finished, m_dock, [this] {
                m_bIsSliding = FALSE;
                if (m_bIsHiding && m_dock)
                    m_dock->hide();
                m_bIsHiding = FALSE;
            });
        }
        m_slide->setDuration(std::max(m_nSlideDuration, 1));
        // Starts from where the dock is now, so a slide turned round halfway goes back from there
        // without a jump.
        m_slide->setStartValue(m_dock->geometry());
        m_slide->setEndValue(target);
        m_slide->start();
    }
    if (bSlideOut) {
        // The focus in the content keeps the panel out, as CheckAutoHideCondition leaves a focused
        // panel alone.
        if (GetWidget())
            GetWidget()->setFocus(Qt::OtherFocusReason);
        // Without the timer the panel stays out until another call to Slide pulls it in.
        if (bUseTimer)
            StartAutoHideTimer();
    } else if (m_autoHideTimer) {
        m_autoHideTimer->stop();
    }
}

void CDockablePane::StartAutoHideTimer()
{
    if (!m_dock)
        return;
    if (!m_autoHideTimer) {
        m_autoHideTimer = new QTimer(m_dock);
        QObject::connect(m_autoHideTimer, &QTimer::timeout, m_dock, [this] { CheckAutoHideCondition(); });
    }
    // Starting a running timer begins its interval again, so a second slide out does not add a
    // second timer.
    m_autoHideTimer->start(std::max(m_nAutoHideCheckInterval, 10));
}

BOOL CDockablePane::CheckAutoHideCondition()
{
    // TRUE is returned only when this call pulls the panel in. A panel still moving is left for a
    // later tick.
    if (!IsAutoHideMode() || !m_bSlidOut || m_bIsSliding || !m_dock)
        return FALSE;
    const QPoint cursor = QCursor::pos();
    if (m_dock->rect().contains(m_dock->mapFromGlobal(cursor)))
        return FALSE;
    if (const CMFCAutoHideButton* button = GetAutoHideButton()) {
        // The button's rectangle is compared with the cursor as it stands, so it has to be in
        // screen coordinates. Resting on the button keeps the panel out.
        const CRect rect = button->GetRect();
        if (ToQRect(rect).contains(cursor))
            return FALSE;
    }
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == m_dock || m_dock->isAncestorOf(focus)))
        return FALSE;
    // Slide also stops the timer, so the checks end here until the panel is next slid out with
    // bUseTimer set.
    Slide(FALSE, TRUE);
    return TRUE;
}
