/*
 * Places, floats, shows and measures panes by driving the Qt widget that GetDockingWidget returns,
 * and saves their placement under a registry-style path. Whether that widget is a QDockWidget, a
 * QToolBar or a QStatusBar decides which branch a call takes. Side, floating state and visibility
 * are read live from Qt, while m_recentDockInfo remembers the last side and rectangles for docking
 * again and for the saved state. That record has to be taken before a pane floats, because a
 * floating dock widget no longer answers with its docked side. CPane saves and loads its own
 * section first and then hands over to CBasePane for a second one.
 */
#include "gui/platform/ui/Pane.h"

#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/PaneState.h"
#include "gui/platform/ui/WinApp.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

#include <cwchar>

IMPLEMENT_DYNAMIC(CBasePane, "CBasePane", CObject)
IMPLEMENT_DYNAMIC(CPane, "CPane", CBasePane)

BOOL CPane::m_bHandleMinSize = FALSE;

namespace kez::ui {

// An explicit profile name wins over the application's key. With the name "A" and the postfix
// "Panes" the result is "A\Panes\"; without a name it starts from "Software\<key>\<profile>\". The
// result ends in a backslash, so that a section name can be appended directly.
std::wstring GetPaneRegPath(const std::wstring& postfix, LPCWSTR lpszProfileName)
{
    std::wstring path;
    if (lpszProfileName && *lpszProfileName) {
        path = lpszProfileName;
    } else if (CWinApp* app = AfxGetApp(); app && app->m_pszRegistryKey && *app->m_pszRegistryKey) {
        path = L"Software\\";
        path += app->m_pszRegistryKey;
        path += L"\\";
        if (app->m_pszProfileName && *app->m_pszProfileName) {
            path += app->m_pszProfileName;
            path += L"\\";
        }
    }
    // Empty means neither a profile name nor an application key was there; PaneSectionPath passes
    // the empty path on instead of building a key without a root.
    if (path.empty())
        return {};
    if (path.back() != L'\\')
        path += L'\\';
    path += postfix;
    path += L'\\';
    return path;
}

// Expects a single side: bits outside the alignment mask are ignored, but two sides together, such
// as left and right, match no case and give 0, which PlaceInMainWindow refuses for a dock widget.
int DockAreaFromAlignment(DWORD dwAlignment)
{
    switch (dwAlignment & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_LEFT:
        return Qt::LeftDockWidgetArea;
    case CBRS_ALIGN_RIGHT:
        return Qt::RightDockWidgetArea;
    case CBRS_ALIGN_TOP:
        return Qt::TopDockWidgetArea;
    case CBRS_ALIGN_BOTTOM:
        return Qt::BottomDockWidgetArea;
    default:
        return 0;
    }
}

// The reverse of DockAreaFromAlignment; 0 also covers a dock widget that the main window has not
// placed in any area.
DWORD AlignmentFromDockArea(int area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea:
        return CBRS_ALIGN_LEFT;
    case Qt::RightDockWidgetArea:
        return CBRS_ALIGN_RIGHT;
    case Qt::TopDockWidgetArea:
        return CBRS_ALIGN_TOP;
    case Qt::BottomDockWidgetArea:
        return CBRS_ALIGN_BOTTOM;
    default:
        return 0;
    }
}

namespace {

std::wstring SectionName(const wchar_t* format, const wchar_t* formatWithId, const std::wstring& path, int index,
                         UINT id)
{
    wchar_t buffer[64] = {};
    // An id of all one bits stands for "no id". Otherwise the id follows the index in hex without
    // a separator: the stem "Pane" with index 2 and id 255 gives "Pane-2ff".
    if (id == static_cast<UINT>(-1))
        std::swprintf(buffer, 64, format, index);
    else
        std::swprintf(buffer, 64, formatWithId, index, id);
    return path + buffer;
}

QMainWindow* MainWindowOf(const QWidget* widget)
{
    // The search starts at the parent, so a main window passed in is not its own answer. A null
    // widget ends the loop at once and gives null.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* mainWindow = qobject_cast<QMainWindow*>(w))
            return mainWindow;
    }
    return nullptr;
}

} // namespace

// The registry key of one pane's values: "<path>Pane-<index>" or, with an id,
// "<path>Pane-<index><id in hex>".
std::wstring PaneSectionPath(LPCWSTR lpszProfileName, LPCWSTR postfix, LPCWSTR stem, int index, UINT id)
{
    const std::wstring path = GetPaneRegPath(postfix, lpszProfileName);
    if (path.empty())
        return {};
    const std::wstring format = std::wstring(stem) + L"-%d";
    const std::wstring formatWithId = std::wstring(stem) + L"-%d%x";
    return SectionName(format.c_str(), formatWithId.c_str(), path, index, id);
}

QMainWindow* FindMainWindowOf(const QWidget* widget)
{
    return MainWindowOf(widget);
}

} // namespace kez::ui

// CBasePane

CBasePane::CBasePane() = default;

CBasePane::~CBasePane()
{
    // A pane object that goes leaves its manager, which would otherwise keep its pointer.
    if (m_pDockingManager)
        m_pDockingManager->RemovePaneFromDockManager(this, FALSE);
}

BOOL CBasePane::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                         const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The creation request keeps the pane bits, so that PreCreateWindow sees them.
    m_dwStyle = dwStyle & CBRS_ALL;
    return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, lpParam);
}

// The mask is stored even when there is no widget yet, since CanBeDocked compares it. Only a dock
// widget also has its areas restricted in Qt; for a tool bar the stored mask is the whole effect.
void CBasePane::EnableDocking(DWORD dwAlignment)
{
    m_dwEnabledAlignment = dwAlignment & CBRS_ALIGN_ANY;
    if (auto* dock = qobject_cast<QDockWidget*>(GetDockingWidget())) {
        Qt::DockWidgetAreas areas;
        // Sides are translated one at a time because DockAreaFromAlignment answers 0 for a
        // combination. A mask without sides leaves the set empty, which allows no area.
        for (DWORD side : {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM}) {
            if (m_dwEnabledAlignment & side)
                areas |= static_cast<Qt::DockWidgetArea>(kez::ui::DockAreaFromAlignment(side));
        }
        dock->setAllowedAreas(areas);
    }
}

// Asks Qt where the widget lies now. The creation style is the fallback for what Qt does not
// place, which includes a dock widget while it floats, so its answer is then not the side it was
// docked at.
DWORD CBasePane::GetCurrentAlignment() const
{
    QWidget* widget = GetDockingWidget();
    if (QMainWindow* mainWindow = kez::ui::FindMainWindowOf(widget)) {
        if (auto* dock = qobject_cast<QDockWidget*>(widget); dock && !dock->isFloating())
            return kez::ui::AlignmentFromDockArea(mainWindow->dockWidgetArea(dock));
        if (auto* bar = qobject_cast<QToolBar*>(widget)) {
            switch (mainWindow->toolBarArea(bar)) {
            case Qt::LeftToolBarArea:
                return CBRS_ALIGN_LEFT;
            case Qt::RightToolBarArea:
                return CBRS_ALIGN_RIGHT;
            case Qt::BottomToolBarArea:
                return CBRS_ALIGN_BOTTOM;
            // Top serves for the top area and also for a tool bar that the main window does not
            // hold in any area.
            default:
                return CBRS_ALIGN_TOP;
            }
        }
    }
    if (qobject_cast<QStatusBar*>(widget))
        return CBRS_ALIGN_BOTTOM;
    return m_dwStyle & CBRS_ALIGN_ANY;
}

BOOL CBasePane::IsHorizontal() const
{
    return (GetCurrentAlignment() & CBRS_ORIENT_HORZ) != 0;
}

BOOL CBasePane::IsVisible() const
{
    QWidget* widget = GetDockingWidget();
    // isHidden tells whether the widget itself is hidden, unlike isVisible, which is also false
    // while a parent is not shown. A pane inside a main window that is not yet shown can therefore
    // count as visible.
    return widget && !widget->isHidden() ? TRUE : FALSE;
}

BOOL CBasePane::IsPaneVisible() const
{
    // The qualified call bypasses virtual dispatch, so an override of IsVisible in a derived class
    // does not change this answer.
    return CBasePane::IsVisible();
}

BOOL CBasePane::IsFloating() const
{
    QWidget* widget = GetDockingWidget();
    if (auto* dock = qobject_cast<QDockWidget*>(widget))
        return dock->isFloating() ? TRUE : FALSE;
    if (auto* bar = qobject_cast<QToolBar*>(widget))
        return bar->isFloating() ? TRUE : FALSE;
    return FALSE;
}

BOOL CBasePane::IsDocked() const
{
    QWidget* widget = GetDockingWidget();
    // A floating dock widget can still have the main window as its parent, so finding a main
    // window is not enough and the floating state must be tested too.
    return widget && kez::ui::FindMainWindowOf(widget) && !IsFloating() ? TRUE : FALSE;
}

BOOL CBasePane::CanFloat() const
{
    return (m_dwControlBarStyle & AFX_CBRS_FLOAT) != 0;
}

BOOL CBasePane::CanBeDocked(CBasePane* pDockBar) const
{
    // One common side is enough: a pane enabled for left and right can join a bar enabled for
    // right and top. A null bar gives false.
    return pDockBar && (pDockBar->GetEnabledAlignment() & m_dwEnabledAlignment) != 0;
}

CPaneFrameWnd* CBasePane::GetParentMiniFrame(BOOL /*bNoAssert*/) const
{
    return kez::ui::FindParentMiniFrame(this);
}

CWnd* CBasePane::GetDockSiteFrameWnd() const
{
    // Walks the CWnd parents, not the Qt ones that FindMainWindowOf follows, and starts above the
    // pane itself. The result is a CWnd whose widget is a QMainWindow, or null.
    for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent()) {
        if (qobject_cast<QMainWindow*>(wnd->GetWidget()))
            return wnd;
    }
    return nullptr;
}

void CBasePane::ShowPane(BOOL bShow, BOOL /*bDelay*/, BOOL bActivate)
{
    QWidget* widget = GetDockingWidget();
    if (!widget)
        return;
    // Visibility and raising apply to the docking widget, while activation goes to the pane's own
    // widget. Without a docking widget the method has already returned and the remembered visible
    // state stays as it was.
    widget->setVisible(bShow != FALSE);
    if (bShow && bActivate) {
        widget->raise();
        if (GetWidget())
            GetWidget()->activateWindow();
    }
    m_bRecentVisibleState = bShow;
}

// An index of -1 is replaced by the control id; LoadState does the same, so both reach the same
// section. The value written is the live visibility, not m_bRecentVisibleState.
BOOL CBasePane::SaveState(LPCWSTR lpszProfileName, int nIndex, UINT uiID)
{
    if (nIndex == -1)
        nIndex = GetDlgCtrlID();
    kez::ui::StateSection section(kez::ui::PaneSectionPath(lpszProfileName, L"BasePanes", L"BasePane", nIndex, uiID),
                                  true);
    if (section.IsOpen())
        section.Write(L"IsVisible", IsVisible() ? 1 : 0);
    return TRUE;
}

BOOL CBasePane::LoadState(LPCWSTR lpszProfileName, int nIndex, UINT uiID)
{
    if (nIndex == -1)
        nIndex = GetDlgCtrlID();
    kez::ui::StateSection section(kez::ui::PaneSectionPath(lpszProfileName, L"BasePanes", L"BasePane", nIndex, uiID),
                                  false);
    if (!section.IsOpen())
        return FALSE;
    int visible = 0;
    // Loading only records the visibility and does not show or hide the widget. A missing value
    // leaves the earlier one in place.
    if (section.Read(L"IsVisible", visible))
        m_bRecentVisibleState = visible != 0 ? TRUE : FALSE;
    m_bIsRestoredFromRegistry = TRUE;
    return TRUE;
}

AFX_DOCK_TYPE CBasePane::GetDockingMode() const
{
    return CDockingManager::GetDockingMode();
}

void CBasePane::RecalcLayout()
{
    // updateGeometry only tells the parent layout that the size hints may have changed; the layout
    // is done later by Qt.
    if (QWidget* widget = GetDockingWidget())
        widget->updateGeometry();
}

// Returns false without a main window or widget, for a widget of another kind, and for a dock
// widget without a single valid side. A tool bar is more lenient: an alignment that is not left,
// right or bottom puts it at the top.
BOOL CBasePane::PlaceInMainWindow(QMainWindow* mainWindow, DWORD dwAlignment)
{
    QWidget* widget = GetDockingWidget();
    if (!mainWindow || !widget)
        return FALSE;
    if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
        const int area = kez::ui::DockAreaFromAlignment(dwAlignment);
        if (!area)
            return FALSE;
        dock->setFloating(false);
        mainWindow->addDockWidget(static_cast<Qt::DockWidgetArea>(area), dock);
        return TRUE;
    }
    if (auto* bar = qobject_cast<QToolBar*>(widget)) {
        Qt::ToolBarArea area = Qt::TopToolBarArea;
        switch (dwAlignment & CBRS_ALIGN_ANY) {
        case CBRS_ALIGN_LEFT:
            area = Qt::LeftToolBarArea;
            break;
        case CBRS_ALIGN_RIGHT:
            area = Qt::RightToolBarArea;
            break;
        case CBRS_ALIGN_BOTTOM:
            area = Qt::BottomToolBarArea;
            break;
        default:
            break;
        }
        mainWindow->addToolBar(area, bar);
        return TRUE;
    }
    if (auto* statusBar = qobject_cast<QStatusBar*>(widget)) {
        // The main window owns its status bar and setStatusBar discards the previous one, so the
        // call is made only when the bar really changes.
        if (mainWindow->statusBar() != statusBar)
            mainWindow->setStatusBar(statusBar);
        return TRUE;
    }
    return FALSE;
}

// CPane

CPane::CPane() = default;

CPane::~CPane() = default;

// The size is kept even without a widget, because CalcFixedLayout uses it. Negative values are
// raised to 0 for Qt, while m_sizeMin keeps them as given.
void CPane::SetMinSize(const CSize& size)
{
    const CSize before = m_sizeMin;
    m_sizeMin = size;
    QWidget* widget = GetDockingWidget();
    if (!widget)
        return;
    widget->setMinimumSize(std::max<int>(size.cx, 0), std::max<int>(size.cy, 0));
    // A docked pane keeps the size its old minimum gave it: the main window's layout would
    // otherwise shrink it to the new minimum, below what its content was made for.
    auto* dock = qobject_cast<QDockWidget*>(widget);
    auto* mainWindow = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!mainWindow || dock->isFloating())
        return;
    // Only the extent across the docking side matters: width at the left or right, height at the
    // top or bottom. If the minimum width drops from 200 to 120, a pane 260 wide asks for 260 and
    // one 150 wide asks for 200. A minimum that grows needs no resize here.
    const Qt::DockWidgetArea area = mainWindow->dockWidgetArea(dock);
    if ((area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) && size.cx < before.cx)
        mainWindow->resizeDocks({dock}, {std::max<int>(static_cast<int>(before.cx), dock->width())}, Qt::Horizontal);
    else if ((area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) && size.cy < before.cy)
        mainWindow->resizeDocks({dock}, {std::max<int>(static_cast<int>(before.cy), dock->height())}, Qt::Vertical);
}

BOOL CPane::FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod, bool bShow)
{
    auto* dock = qobject_cast<QDockWidget*>(GetDockingWidget());
    if (!dock || !CanFloat())
        return FALSE;
    OnBeforeFloat(rectFloat, dockMethod);
    // Must come before setFloating(true): once the pane floats, this call would record a floating
    // rectangle instead of the docked side and rectangle that DockToRecentPos and SaveState rely
    // on.
    StoreRecentDockSiteInfo();
    dock->setFloating(true);
    // An empty rectangle leaves position and size to Qt.
    if (!rectFloat.IsRectEmpty())
        dock->setGeometry(rectFloat.left, rectFloat.top, rectFloat.Width(), rectFloat.Height());
    if (bShow)
        dock->show();
    // StoreRecentDockSiteInfo cleared this flag if the pane was docked, so it is set again after
    // the move.
    m_recentDockInfo.m_bRecentFloating = TRUE;
    OnAfterFloat();
    return TRUE;
}

BOOL CPane::DockPane(CBasePane* pDockBar, LPCRECT lpRect, AFX_DOCK_METHOD dockMethod)
{
    // The bar is passed by address, so the lines below work with whatever bar the hook leaves
    // there, null included.
    OnBeforeDock(&pDockBar, lpRect, dockMethod);
    // Without a bar the last recorded side is used, and a side of 0 becomes left. When docking
    // fails, OnAfterDock is not called although OnBeforeDock was.
    const DWORD side = pDockBar ? pDockBar->GetCurrentAlignment() : m_recentDockInfo.m_dwRecentAlignmentToFrame;
    if (!DockToFrameWindow(side ? side : CBRS_ALIGN_LEFT, lpRect))
        return FALSE;
    OnAfterDock(pDockBar, lpRect, dockMethod);
    return TRUE;
}

// Only the side decides the place; rectangle, flags, relative bar and row arguments have no
// effect. The recent docking data changes only after the pane was placed, so a failed attempt
// keeps the earlier record.
BOOL CPane::DockToFrameWindow(DWORD dwAlignment, LPCRECT /*lpRect*/, DWORD /*dwDockFlags*/, CBasePane* /*pRelativeBar*/,
                              int /*nRelativeIndex*/, BOOL /*bOuterEdge*/)
{
    CWnd* site = GetDockSiteFrameWnd();
    auto* mainWindow = site ? qobject_cast<QMainWindow*>(site->GetWidget()) : nullptr;
    if (!mainWindow || !PlaceInMainWindow(mainWindow, dwAlignment))
        return FALSE;
    m_recentDockInfo.m_dwRecentAlignmentToFrame = dwAlignment & CBRS_ALIGN_ANY;
    m_recentDockInfo.m_bRecentFloating = FALSE;
    return TRUE;
}

BOOL CPane::DockToRecentPos()
{
    const DWORD side = m_recentDockInfo.m_dwRecentAlignmentToFrame & CBRS_ALIGN_ANY;
    return DockToFrameWindow(side ? side : CBRS_ALIGN_LEFT);
}

// Records one of two states: floating stores the outer frame rectangle, docked stores the
// rectangle and the side. A pane that is neither, for example one without a main window above it,
// keeps its former record.
void CPane::StoreRecentDockSiteInfo()
{
    QWidget* widget = GetDockingWidget();
    if (!widget)
        return;
    const QRect geometry = widget->frameGeometry();
    if (IsFloating()) {
        // Right and bottom are computed from the size because QRect::right() is one less than left
        // plus width: left 10 and width 100 give 110 here, where right() gives 109.
        m_recentDockInfo.m_rectRecentFloatingRect = CRect(
            geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height());
        m_recentDockInfo.m_bRecentFloating = TRUE;
    } else if (IsDocked()) {
        CalcRecentDockedRect();
        m_recentDockInfo.m_dwRecentAlignmentToFrame = GetCurrentAlignment();
        m_recentDockInfo.m_bRecentFloating = FALSE;
    }
}

void CPane::CalcRecentDockedRect()
{
    QWidget* widget = GetDockingWidget();
    if (!widget)
        return;
    // Unlike the floating rectangle this one leaves out any window frame and, for a child widget,
    // is relative to its parent.
    const QRect geometry = widget->geometry();
    m_recentDockInfo.m_rectRecentDockedRect =
        CRect(geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height());
}

void CPane::EnterDragMode(BOOL /*bChangeHotPoint*/)
{
    // Qt's own dock widget dragging moves the pane; the flag only tells callers.
    m_bDragMode = TRUE;
}

CSize CPane::CalcFixedLayout(BOOL /*bStretch*/, BOOL /*bHorz*/)
{
    QWidget* widget = GetDockingWidget();
    if (!widget)
        return CSize(0, 0);
    const QSize hint = widget->sizeHint();
    // Each dimension is the larger of hint and minimum. A widget without a layout may report a
    // hint of -1, so a minimum of 80 then gives 80.
    return CSize(std::max(hint.width(), static_cast<int>(m_sizeMin.cx)),
                 std::max(hint.height(), static_cast<int>(m_sizeMin.cy)));
}

BOOL CPane::SaveState(LPCWSTR lpszProfileName, int nIndex, UINT uiID)
{
    if (nIndex == -1)
        nIndex = GetDlgCtrlID();
    kez::ui::StateSection section(kez::ui::PaneSectionPath(lpszProfileName, L"Panes", L"Pane", nIndex, uiID), true);
    if (section.IsOpen()) {
        // The record is refreshed first so that the values written below describe the present
        // place. A floating pane keeps its last docked side and rectangle, and a docked one its
        // last floating rectangle.
        if (IsFloating()) {
            StoreRecentDockSiteInfo();
        } else if (IsDocked()) {
            CalcRecentDockedRect();
            m_recentDockInfo.m_dwRecentAlignmentToFrame = GetCurrentAlignment();
        }
        section.Write(L"ID", GetDlgCtrlID());
        section.Write(L"RectRecentFloat", m_recentDockInfo.m_rectRecentFloatingRect);
        section.Write(L"RectRecentDocked", m_recentDockInfo.m_rectRecentDockedRect);
        section.Write(L"RecentFrameAlignment", static_cast<int>(m_recentDockInfo.m_dwRecentAlignmentToFrame));
        section.Write(L"RecentRowIndex", m_recentDockInfo.m_nRecentRowIndex);
        // The live state is written, not m_bRecentFloating.
        section.Write(L"IsFloating", IsFloating() ? 1 : 0);
        section.Write(L"MRUWidth", m_nMRUWidth);
        section.Write(L"PinState", GetPinState());
    }
    // The index is already resolved here, so the base class section gets the same number as this
    // one.
    return CBasePane::SaveState(lpszProfileName, nIndex, uiID);
}

// Restores remembered values and does not itself dock or float the pane; DockToRecentPos can use
// the side afterwards. Each value is optional, and a missing one leaves its member alone.
BOOL CPane::LoadState(LPCWSTR lpszProfileName, int nIndex, UINT uiID)
{
    if (nIndex == -1)
        nIndex = GetDlgCtrlID();
    kez::ui::StateSection section(kez::ui::PaneSectionPath(lpszProfileName, L"Panes", L"Pane", nIndex, uiID), false);
    if (!section.IsOpen())
        return FALSE;
    CRect rect;
    if (section.Read(L"RectRecentFloat", rect))
        m_recentDockInfo.m_rectRecentFloatingRect = rect;
    if (section.Read(L"RectRecentDocked", rect))
        m_recentDockInfo.m_rectRecentDockedRect = rect;
    DWORD alignment = 0;
    // A stored alignment without any side is ignored, so the side known before survives. In the
    // same way a negative row index and a width of 0 or less are dropped below.
    if (section.Read(L"RecentFrameAlignment", alignment) && (alignment & CBRS_ALIGN_ANY))
        m_recentDockInfo.m_dwRecentAlignmentToFrame = alignment & CBRS_ALIGN_ANY;
    int value = 0;
    if (section.Read(L"RecentRowIndex", value) && value >= 0)
        m_recentDockInfo.m_nRecentRowIndex = value;
    if (section.Read(L"IsFloating", value))
        m_recentDockInfo.m_bRecentFloating = value != 0 ? TRUE : FALSE;
    if (section.Read(L"MRUWidth", value) && value > 0)
        m_nMRUWidth = value;
    if (section.Read(L"PinState", value))
        SetPinState(value);
    // The result is that of the base class section. If that one cannot be opened the answer is
    // FALSE, although the values read above have already been taken over.
    return CBasePane::LoadState(lpszProfileName, nIndex, uiID);
}
