/*
 * Groups dockable panes so that they share one place, with the main window's own tab bar showing
 * the tabs of their QDockWidgets. The group keeps its panes in m_panes, and a pane's position
 * there is its tab index; the tab control classes look everything up through that list. Panes
 * enter through AddTab or AdoptTab and leave through RemovePane, which keep the list, the pane's
 * parent pointer and the visibilityChanged connection in step. The look of the tabs comes from
 * static settings, which a list of the living groups lets code apply to all of them.
 */
#include "gui/platform/ui/TabbedPane.h"

#include "gui/platform/ui/DockingManager.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

IMPLEMENT_DYNAMIC(CMFCBaseTabCtrl, "CMFCBaseTabCtrl", CObject)
IMPLEMENT_DYNAMIC(CMFCTabCtrl, "CMFCTabCtrl", CMFCBaseTabCtrl)
IMPLEMENT_DYNAMIC(CBaseTabbedPane, "CBaseTabbedPane", CDockablePane)
IMPLEMENT_SERIAL(CTabbedPane, "CTabbedPane", CBaseTabbedPane, 2)

BOOL CTabbedPane::m_bTabsAlwaysTop = FALSE;
// A group copies these settings when it is constructed; ResetTabs brings the groups that already
// exist in line after a change.
AFX_TAB_STYLE CTabbedPane::m_StyleTabWnd = STYLE_3D;
BOOL CTabbedPane::m_bTabAutoColor = FALSE;

namespace {

// The constructor enters each group here and the destructor takes it out. The list owns nothing
// and has no lock, so groups have to be made, restyled and destroyed on one thread.
std::vector<CBaseTabbedPane*>& LiveTabbedPanes()
{
    static std::vector<CBaseTabbedPane*> panes;
    return panes;
}

// Null for a null pane as well as for one without a dock widget, so callers need a single test.
QDockWidget* DockOf(const CDockablePane* pane)
{
    return pane ? pane->GetDockWidget() : nullptr;
}

} // namespace

// CMFCBaseTabCtrl

CMFCBaseTabCtrl::CMFCBaseTabCtrl(CBaseTabbedPane* pOwner) : m_pOwner(pOwner) {}

CMFCBaseTabCtrl::~CMFCBaseTabCtrl() = default;

int CMFCBaseTabCtrl::GetTabsNum() const
{
    return m_pOwner ? static_cast<int>(m_pOwner->GetPanes().size()) : 0;
}

int CMFCBaseTabCtrl::GetVisibleTabsNum() const
{
    int count = 0;
    for (int i = 0; i < GetTabsNum(); ++i)
        count += IsTabVisible(i) ? 1 : 0;
    return count;
}

// Finds the bar that Qt made for this group, or null when there is none, as with a lone pane. The
// main window is reached through the first pane's dock widget, and the bar is recognised by its
// tabs: the layout stores the address of the dock widget in each tab's data.
QTabBar* CMFCBaseTabCtrl::GetTabBar() const
{
    if (!m_pOwner || m_pOwner->GetPanes().empty())
        return nullptr;
    QDockWidget* first = DockOf(m_pOwner->GetPanes().front());
    QWidget* mainWindow = first ? first->parentWidget() : nullptr;
    if (!mainWindow)
        return nullptr;
    for (QTabBar* bar : mainWindow->findChildren<QTabBar*>()) {
        // Tab bars of the main window's layout, not those inside panes.
        if (bar->parentWidget() != mainWindow && !bar->parentWidget()->inherits("QDockWidgetGroupWindow"))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            const auto id = bar->tabData(i).value<quintptr>();
            for (const CDockablePane* pane : m_pOwner->GetPanes()) {
                // The test for zero matters: a tab without data and a pane without a dock widget
                // both give 0 and would otherwise match.
                if (id && id == reinterpret_cast<quintptr>(DockOf(pane)))
                    return bar;
            }
        }
    }
    return nullptr;
}

int CMFCBaseTabCtrl::GetActiveTab() const
{
    if (!m_pOwner)
        return -1;
    const auto& panes = m_pOwner->GetPanes();
    // The order of the bar's tabs need not be that of m_panes, so the current tab is translated
    // through its dock widget. With panes A, B, C and a bar showing C, A, the bar's index 0 is
    // answered as 2.
    if (QTabBar* bar = GetTabBar(); bar && bar->currentIndex() >= 0) {
        const auto id = bar->tabData(bar->currentIndex()).value<quintptr>();
        for (size_t i = 0; i < panes.size(); ++i) {
            if (id == reinterpret_cast<quintptr>(DockOf(panes[i])))
                return static_cast<int>(i);
        }
    }
    // Without a tab bar the group shows at most one tab.
    for (size_t i = 0; i < panes.size(); ++i) {
        // This is also reached when the bar's current tab belongs to no pane of the group; the
        // first pane that is not hidden is then taken.
        if (IsTabVisible(static_cast<int>(i)))
            return static_cast<int>(i);
    }
    return -1;
}

BOOL CMFCBaseTabCtrl::SetActiveTab(int iTab)
{
    CWnd* wnd = GetTabWnd(iTab);
    auto* pane = dynamic_cast<CDockablePane*>(wnd);
    if (!pane || !DockOf(pane))
        return FALSE;
    // A hidden dock widget has no tab in the row, so it is shown before raise brings it to the
    // front.
    if (DockOf(pane)->isHidden())
        DockOf(pane)->show();
    DockOf(pane)->raise();
    return TRUE;
}

CWnd* CMFCBaseTabCtrl::GetTabWnd(int iTab) const
{
    if (!m_pOwner || iTab < 0 || iTab >= GetTabsNum())
        return nullptr;
    return m_pOwner->GetPanes()[static_cast<size_t>(iTab)];
}

CWnd* CMFCBaseTabCtrl::GetActiveWnd() const
{
    return GetTabWnd(GetActiveTab());
}

int CMFCBaseTabCtrl::GetTabFromHwnd(HWND hwnd) const
{
    for (int i = 0; i < GetTabsNum(); ++i) {
        // A null handle is never looked up, because it would match the first pane without a
        // window.
        if (CWnd* wnd = GetTabWnd(i); wnd && hwnd && wnd->GetSafeHwnd() == hwnd)
            return i;
    }
    return -1;
}

BOOL CMFCBaseTabCtrl::GetTabLabel(int iTab, std::wstring& strLabel) const
{
    CWnd* wnd = GetTabWnd(iTab);
    if (!wnd)
        return FALSE;
    wnd->GetWindowText(strLabel);
    return TRUE;
}

BOOL CMFCBaseTabCtrl::IsTabVisible(int iTab) const
{
    auto* pane = dynamic_cast<CDockablePane*>(GetTabWnd(iTab));
    // isHidden tells of explicit hiding only, so a tab behind the active one still counts as
    // visible, and so does one whose main window is hidden.
    return pane && DockOf(pane) && !DockOf(pane)->isHidden() ? TRUE : FALSE;
}

BOOL CMFCBaseTabCtrl::ShowTab(int iTab, BOOL bShow, BOOL bRecalcLayout, BOOL bActivate)
{
    auto* pane = dynamic_cast<CDockablePane*>(GetTabWnd(iTab));
    if (!pane || !m_pOwner)
        return FALSE;
    return m_pOwner->ShowTab(pane, bShow, FALSE, bActivate);
}

void CMFCBaseTabCtrl::SetLocation(AFX_TAB_LOCATION location)
{
    m_location = location;
}

// CBaseTabbedPane

CBaseTabbedPane::CBaseTabbedPane(BOOL bAutoDestroy) : m_bAutoDestroy(bAutoDestroy)
{
    // Lives until the destructor deletes it, which is why the members below use m_pTabWnd without
    // a test.
    m_pTabWnd = new CMFCTabCtrl(this);
    static_cast<CMFCTabCtrl*>(m_pTabWnd)->ModifyTabStyle(CTabbedPane::m_StyleTabWnd);
    m_pTabWnd->EnableAutoColor(CTabbedPane::IsTabAutoColor());
    m_pTabWnd->SetLocation(CTabbedPane::m_bTabsAlwaysTop ? LOCATION_TOP : LOCATION_BOTTOM);
    m_pParentTabbedPane = nullptr;
    LiveTabbedPanes().push_back(this);
}

CBaseTabbedPane::~CBaseTabbedPane()
{
    auto& live = LiveTabbedPanes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The panes are not owned and can outlive the group. Their connections capture this group and
    // their parent pointers name it, so both are cleared before it goes.
    for (CDockablePane* pane : m_panes) {
        if (QDockWidget* dock = DockOf(pane); dock && GetWidget())
            QObject::disconnect(dock, &QDockWidget::visibilityChanged, GetWidget(), nullptr);
        pane->SetParentTabbedPane(nullptr);
    }
    m_panes.clear();
    delete m_pTabWnd;
}

BOOL CBaseTabbedPane::CreateGroup(CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    static UINT nextId = 0xEE00;
    // An nID of 0 asks for a generated id: the first such group gets 0xEE00, the next 0xEE01.
    if (nID == 0)
        nID = nextId < 0xEFFF ? nextId++ : 0xEE00;
    return CBasePane::CreateEx(0, nullptr, L"", (dwStyle | WS_CHILD) & ~WS_VISIBLE, CRect(0, 0, 0, 0), pParentWnd, nID);
}

QWidget* CBaseTabbedPane::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    // The group's own window never shows: its panes' dock widgets do.
    auto* widget = new QWidget(parentWidget);
    widget->setObjectName(QStringLiteral("TabbedPane-%1").arg(static_cast<qulonglong>(cs.hMenu)));
    // Hidden explicitly because Qt would otherwise show a child together with its parent.
    widget->hide();
    return widget;
}

// The first pane's dock widget stands for the whole group, so the answer changes when that pane
// leaves.
QWidget* CBaseTabbedPane::GetDockingWidget() const
{
    return m_panes.empty() ? nullptr : DockOf(m_panes.front());
}

BOOL CBaseTabbedPane::CanAcceptPane(const CBasePane* pBar) const
{
    // Groups do not nest: a pane that is itself a tabbed group is refused.
    return pBar && pBar != this && pBar->IsKindOf(RUNTIME_CLASS(CDockablePane)) &&
                   !pBar->IsKindOf(RUNTIME_CLASS(CBaseTabbedPane))
               ? TRUE
               : FALSE;
}

BOOL CBaseTabbedPane::AddTab(CWnd* pNewBar, BOOL bVisible, BOOL bSetActive, BOOL bDetachable)
{
    auto* pane = dynamic_cast<CDockablePane*>(pNewBar);
    if (!pane || !CanAcceptPane(pane) || !DockOf(pane))
        return FALSE;
    // A pane that is already a tab is a success, but it is neither shown nor raised again.
    if (std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        return TRUE;
    // A pane has one parent group, so it leaves the old one first; if it was the last pane there,
    // that group is given up as well.
    if (CBaseTabbedPane* other = pane->GetParentTabbedPane(); other && other != this)
        other->RemovePane(pane);
    if (pane->IsAutoHideMode())
        pane->UnSetAutoHideMode(nullptr);
    // A group that has no manager yet works with the pane's own.
    CDockingManager* manager = m_pDockingManager ? m_pDockingManager : pane->GetDockingManager();
    QMainWindow* mainWindow = manager ? manager->GetMainWindow() : nullptr;
    QDockWidget* dock = DockOf(pane);
    if (m_panes.empty()) {
        // The first pane keeps its place, which becomes the group's.
        if (manager)
            manager->ReplaceDockedPane(pane, this);
        if (dock->isFloating())
            dock->setFloating(false);
    } else {
        // The manager already lists the group for this place, so the pane's own entry is dropped
        // before its dock widget joins the first pane's tabs.
        if (manager)
            manager->ForgetDockedPane(pane);
        if (mainWindow)
            mainWindow->tabifyDockWidget(DockOf(m_panes.front()), dock);
    }
    // The pane joins the list only now, because the steps above need to know whether the group was
    // empty and which pane was first. It joins before show and raise so that the visibility signal
    // they cause finds it in the group.
    AdoptTab(pane);
    if (bVisible)
        dock->show();
    if (bSetActive)
        dock->raise();
    return TRUE;
}

// Does the bookkeeping alone and moves no dock widget, so the caller sees to it that the dock
// widget sits with the group's others. A pane without a dock widget, or one already listed, is
// passed over.
void CBaseTabbedPane::AdoptTab(CDockablePane* pPane)
{
    QDockWidget* dock = DockOf(pPane);
    if (!dock || std::find(m_panes.begin(), m_panes.end(), pPane) != m_panes.end())
        return;
    m_panes.push_back(pPane);
    pPane->SetParentTabbedPane(this);
    // The group's widget is the context of the connection: the connection ends with it, and
    // RemovePane and the destructor use it to disconnect just this group's handler. The group's
    // window therefore has to exist before a pane is adopted.
    QObject::connect(dock, &QDockWidget::visibilityChanged, GetWidget(), [this, pPane](bool visible) {
        // Qt also sends this signal when a tab is selected or covered, so a true value is how the
        // group learns of a tab change.
        if (visible && pPane->GetParentTabbedPane() == this)
            OnTabBarCurrentChanged(m_pTabWnd->GetTabFromHwnd(pPane->GetSafeHwnd()));
    });
}

BOOL CBaseTabbedPane::RemovePane(CWnd* pBar)
{
    auto* pane = dynamic_cast<CDockablePane*>(pBar);
    // A window that is not a dockable pane gives null here, which the list does not hold, so the
    // answer is FALSE.
    auto it = std::find(m_panes.begin(), m_panes.end(), pane);
    if (it == m_panes.end())
        return FALSE;
    m_panes.erase(it);
    pane->SetParentTabbedPane(nullptr);
    if (QDockWidget* dock = DockOf(pane); dock && GetWidget())
        QObject::disconnect(dock, &QDockWidget::visibilityChanged, GetWidget(), nullptr);
    // The manager hears of an emptied group last, once the pane is fully detached. Nothing after
    // DiscardTabbedPane uses a member, and added code should keep it that way.
    if (m_panes.empty() && m_pDockingManager) {
        m_pDockingManager->ForgetDockedPane(this);
        m_pDockingManager->DiscardTabbedPane(this);
    }
    return TRUE;
}

BOOL CBaseTabbedPane::ShowTab(CWnd* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    auto* pane = dynamic_cast<CDockablePane*>(pBar);
    // Only a tab of this very group is shown or hidden; a pane of another group answers FALSE.
    if (!pane || pane->GetParentTabbedPane() != this || !DockOf(pane))
        return FALSE;
    DockOf(pane)->setVisible(bShow != FALSE);
    if (bShow && bActivate)
        DockOf(pane)->raise();
    return TRUE;
}

int CBaseTabbedPane::GetTabsNum() const
{
    return m_pTabWnd->GetTabsNum();
}

int CBaseTabbedPane::GetVisibleTabsNum() const
{
    return m_pTabWnd->GetVisibleTabsNum();
}

CWnd* CBaseTabbedPane::GetTabWnd(int nTab) const
{
    return m_pTabWnd->GetTabWnd(nTab);
}

CWnd* CBaseTabbedPane::FindPaneByID(UINT uBarID) const
{
    for (CDockablePane* pane : m_panes) {
        if (static_cast<UINT>(pane->GetDlgCtrlID()) == uBarID)
            return pane;
    }
    return nullptr;
}

CDockablePane* CBaseTabbedPane::GetFirstPane() const
{
    return m_panes.empty() ? nullptr : m_panes.front();
}

LRESULT CBaseTabbedPane::OnChangeActiveTab(WPARAM wParam, LPARAM lParam)
{
    return 0;
}

void CBaseTabbedPane::OnTabBarCurrentChanged(int index)
{
    // The index is -1 when the pane's window was not found among the tabs, and no change is
    // reported then.
    if (index >= 0)
        OnChangeActiveTab(static_cast<WPARAM>(index), 0);
}

std::vector<UINT> CBaseTabbedPane::GetPaneIds() const
{
    std::vector<UINT> ids;
    for (const CDockablePane* pane : m_panes)
        ids.push_back(static_cast<UINT>(pane->GetDlgCtrlID()));
    return ids;
}

void CBaseTabbedPane::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    m_bRecentVisibleState = bShow;
    for (CDockablePane* pane : m_panes) {
        if (QDockWidget* dock = DockOf(pane))
            dock->setVisible(bShow != FALSE);
    }
    if (bShow && bActivate) {
        // Asked for after the dock widgets are shown, since a group with all of them hidden may
        // have no active tab.
        if (auto* active = dynamic_cast<CDockablePane*>(m_pTabWnd->GetActiveWnd()); active && DockOf(active))
            DockOf(active)->raise();
    }
}

BOOL CBaseTabbedPane::IsVisible() const
{
    return m_pTabWnd->GetVisibleTabsNum() > 0 ? TRUE : FALSE;
}

BOOL CBaseTabbedPane::FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod, bool bShow)
{
    // A group floats pane by pane: each tab leaves the group for a floating frame.
    const std::vector<CDockablePane*> panes = m_panes;
    // The loop runs over a copy because a pane that leaves erases itself from m_panes. FloatPane
    // stands left of the || so that it runs for every pane, even after one has succeeded.
    BOOL floated = FALSE;
    for (CDockablePane* pane : panes)
        floated = pane->FloatPane(rectFloat, dockMethod, bShow) || floated;
    return floated;
}

BOOL CBaseTabbedPane::DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect, DWORD dwDockFlags, CBasePane* pRelativeBar,
                                        int nRelativeIndex, BOOL bOuterEdge)
{
    if (m_panes.empty() || !m_pDockingManager)
        return FALSE;
    // Left is also the result for an alignment with no side or with several sides set, since those
    // match no case below.
    UINT id = AFX_IDW_DOCKBAR_LEFT;
    switch (dwAlignment & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_TOP:
        id = AFX_IDW_DOCKBAR_TOP;
        break;
    case CBRS_ALIGN_RIGHT:
        id = AFX_IDW_DOCKBAR_RIGHT;
        break;
    case CBRS_ALIGN_BOTTOM:
        id = AFX_IDW_DOCKBAR_BOTTOM;
        break;
    default:
        break;
    }
    m_pDockingManager->DockPane(this, id, lpRect);
    return TRUE;
}

// CTabbedPane

CTabbedPane::CTabbedPane(BOOL bAutoDestroy) : CBaseTabbedPane(bAutoDestroy) {}

CTabbedPane::~CTabbedPane() = default;

void CTabbedPane::ResetTabs()
{
    for (CBaseTabbedPane* pane : LiveTabbedPanes()) {
        if (auto* tabs = dynamic_cast<CMFCTabCtrl*>(pane->GetUnderlyingWindow())) {
            tabs->ModifyTabStyle(m_StyleTabWnd);
            tabs->EnableAutoColor(m_bTabAutoColor);
            tabs->SetLocation(m_bTabsAlwaysTop ? LOCATION_TOP : LOCATION_BOTTOM);
        }
        // Runs once for each group, so a manager with three groups applies the position three
        // times.
        if (CDockingManager* manager = pane->GetDockingManager())
            manager->ApplyTabPosition();
    }
}

void CTabbedPane::EnableTabAutoColor(BOOL bEnable)
{
    // The setting serves groups made later, and the loop brings the living ones up to date at
    // once, without a call to ResetTabs.
    m_bTabAutoColor = bEnable;
    for (CBaseTabbedPane* pane : LiveTabbedPanes())
        pane->GetUnderlyingWindow()->EnableAutoColor(bEnable);
}
