/*
 * Keeps a frame's panes, floating frames, auto-hide bars and dividers in step with the QMainWindow
 * that does the actual layout. Changes run two ways: docking calls edit an ordered list per side
 * and rebuild that side in the main window, while changes made in the main window itself are read
 * back by SyncFromMainWindow, usually one event-loop turn after ScheduleSync. The side lists, the
 * pane list and the links from panes to tab groups and floating frames are the shared state, and
 * the sync settles tab groups first, because the lists hold a group as one entry. Create must
 * supply a parent that is a CFrameWnd, or there is no main window and docking does nothing. The
 * manager deletes the frames, bars, dividers and adopted tab groups, but only detaches from the
 * other panes.
 */
#include "gui/platform/ui/DockingManager.h"

#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/PaneDivider.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/TabbedPane.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <set>

IMPLEMENT_DYNAMIC(CDockingManager, "CDockingManager", CObject)

int CDockingManager::m_nDockSensitivity = 15;
// While this is TRUE, RecalcLayout returns at once, and so does AdjustDockingLayout, which goes
// through it. Being static, it holds for every manager in the process.
BOOL CDockingManager::m_bDisableRecalcLayout = FALSE;
BOOL CDockingManager::m_bIgnoreEnabledAlignment = FALSE;
BOOL CDockingManager::m_bDockBarMenu = FALSE;
BOOL CDockingManager::m_bHideDockingBarsInContainerMode = TRUE;
AFX_DOCK_TYPE CDockingManager::m_dockModeGlobal = DT_IMMEDIATE;

namespace {

// The position in this array is the index into m_sidePanes, m_autoHideBars and m_dividers, and it
// also sets the auto-hide bars' window ids. Reordering it changes all of them together, as well as
// which side wins when a mask names several.
constexpr DWORD kSides[4] = {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM};
// A saved layout larger than this is no layout of ours.
constexpr int kMaxDockStateSize = 1 << 20;
// Handed to both saveState and restoreState. Qt refuses a state whose version differs, so raising
// this number makes layouts saved earlier fail to restore.
constexpr int kDockStateVersion = 1;

// Answers 0 for an id that is not one of the four edges, AFX_IDW_DOCKBAR_FLOAT included; DockPane
// takes 0 as "look elsewhere for the side".
DWORD SideFromDockBarId(UINT nDockBarID)
{
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    default:
        return 0;
    }
}

// Reduces a style word to one alignment bit, in kSides order. CBRS_TOP, 0x2800, gives
// CBRS_ALIGN_TOP, 0x2000, because the border bits match no side; CBRS_ALIGN_ANY gives left. 0
// means no side is named.
DWORD FirstSide(DWORD dwAlignment)
{
    for (DWORD side : kSides) {
        if (dwAlignment & side)
            return side;
    }
    return 0;
}

// The dock widgets of a site entry: a pane's own, or a tabbed pane's panes'.
std::vector<QDockWidget*> DocksOf(CBasePane* pane)
{
    // Stays empty for a bar whose docking widget is not a QDockWidget, such as a toolbar.
    // DockAtSide and DockPaneLeftOf rely on that to tell bars from dock widgets.
    std::vector<QDockWidget*> docks;
    if (auto* tabbed = dynamic_cast<CBaseTabbedPane*>(pane)) {
        for (CDockablePane* member : tabbed->GetPanes()) {
            if (QDockWidget* dock = member->GetDockWidget())
                docks.push_back(dock);
        }
    } else if (auto* dock = qobject_cast<QDockWidget*>(pane->GetDockingWidget())) {
        docks.push_back(dock);
    }
    return docks;
}

} // namespace

// The context object is the receiver of the zero-delay timers that capture this. It dies with the
// manager, and Qt then drops the pending calls, so none of them runs on a deleted manager.
CDockingManager::CDockingManager() : m_syncContext(std::make_unique<QObject>()) {}

void CDockingManager::ScheduleSync()
{
    // Many changes in one turn end in a single sync. The flag is cleared before the sync runs, so
    // a change that the sync itself causes can schedule another one instead of being lost.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, m_syncContext.get(), [this] {
        m_syncPending = false;
        SyncFromMainWindow(FALSE);
    });
}

CDockingManager::~CDockingManager()
{
    // The groups are moved out of the member list before anything is torn down. A
    // DiscardTabbedPane call arriving during the teardown then finds nothing and returns, so no
    // group is deleted twice.
    const std::vector<CBasePane*> owned = m_ownedTabbedPanes;
    m_ownedTabbedPanes.clear();
    for (CPaneFrameWnd* frame : m_miniFrames) {
        frame->SetDockingManager(nullptr);
        delete frame;
    }
    m_miniFrames.clear();
    // These frames were discarded but their deferred delete has not run yet. Their timers end with
    // m_syncContext, so this is where they are deleted.
    for (CPaneFrameWnd* frame : m_discardedMiniFrames)
        delete frame;
    m_discardedMiniFrames.clear();
    // Panes are not owned here. Both back pointers are cleared because the manager and the
    // floating frames are gone after this, while the panes may live on.
    for (CBasePane* pane : m_panes) {
        pane->SetDockingManager(nullptr);
        pane->SetParentMiniFrame(nullptr);
    }
    m_panes.clear();
    for (CMFCAutoHideBar*& bar : m_autoHideBars) {
        delete bar;
        bar = nullptr;
    }
    for (CBasePane* tabbed : owned)
        delete tabbed;
    for (CPaneDivider*& divider : m_dividers) {
        delete divider;
        divider = nullptr;
    }
}

BOOL CDockingManager::Create(CWnd* pParentWnd)
{
    if (!pParentWnd)
        return FALSE;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

// Null before Create, and also when the parent is not a CFrameWnd. Callers that need the main
// window test for this.
QMainWindow* CDockingManager::GetMainWindow() const
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pParentWnd);
    return frame ? frame->GetMainWindowWidget() : nullptr;
}

// Maps an alignment to its kSides index, taking the first side that matches: CBRS_ALIGN_RIGHT
// gives 2, and left combined with bottom gives 0. Answers -1 when no alignment bit is set, which
// callers must test before indexing an array.
int CDockingManager::SideIndex(DWORD dwAlignment)
{
    for (int i = 0; i < 4; ++i) {
        if (dwAlignment & kSides[i])
            return i;
    }
    return -1;
}

BOOL CDockingManager::EnableDocking(DWORD dwDockStyle)
{
    // Sides add up over several calls and bits other than alignment are dropped. Create has to
    // come first, since ApplyTabPosition does nothing without a main window.
    m_dwEnabledDockingAlignment |= dwDockStyle & CBRS_ALIGN_ANY;
    ApplyTabPosition();
    return TRUE;
}

BOOL CDockingManager::EnableAutoHidePanes(DWORD dwStyle)
{
    m_dwEnabledAutoHideAlignment |= dwStyle & CBRS_ALIGN_ANY;
    return TRUE;
}

void CDockingManager::SetDockingMode(AFX_DOCK_TYPE dockMode)
{
    // Smart docking's markers are left to the main window's own docking feedback.
    m_dockModeGlobal = dockMode;
}

// Passes ownership of the group to the manager: from here on either DiscardTabbedPane or the
// destructor deletes it. Adopting the same group again changes nothing.
void CDockingManager::AdoptTabbedPane(CBasePane* pTabbed)
{
    if (pTabbed && !OwnsTabbedPane(pTabbed))
        m_ownedTabbedPanes.push_back(pTabbed);
}

BOOL CDockingManager::OwnsTabbedPane(const CBasePane* pTabbed) const
{
    return std::find(m_ownedTabbedPanes.begin(), m_ownedTabbedPanes.end(), pTabbed) != m_ownedTabbedPanes.end();
}

void CDockingManager::DiscardTabbedPane(CBasePane* pTabbed)
{
    auto it = std::find(m_ownedTabbedPanes.begin(), m_ownedTabbedPanes.end(), pTabbed);
    if (it == m_ownedTabbedPanes.end())
        return;
    // Taking the group off the list first makes a second discard a no-op, so only one delete is
    // ever queued. The destructor no longer sees the group either; the queued call alone is
    // responsible for it.
    m_ownedTabbedPanes.erase(it);
    QWidget* widget = pTabbed->GetWidget();
    if (!widget) {
        delete pTabbed;
        return;
    }
    // Never inside the call that emptied it. The turn is bound to the application, not to the
    // group's window, so a group whose window goes first is still deleted.
    QTimer::singleShot(0, QCoreApplication::instance(), [pTabbed, guard = QPointer<QWidget>(widget)] {
        // The window may have been destroyed between queueing and running. The QPointer is null in
        // that case, and only the object is left to delete.
        if (guard)
            pTabbed->DestroyWindow();
        delete pTabbed;
    });
}

void CDockingManager::ApplyTabPosition()
{
    if (QMainWindow* mainWindow = GetMainWindow())
        mainWindow->setTabPosition(Qt::AllDockWidgetAreas,
                                   CTabbedPane::m_bTabsAlwaysTop ? QTabWidget::North : QTabWidget::South);
}

// Registers a pane once; null and duplicates answer FALSE. The position matters to FindPaneByID,
// which takes the first match, so a pane added with bTail FALSE is found before others with the
// same id.
BOOL CDockingManager::AddPane(CBasePane* pWnd, BOOL bTail, BOOL bAutoHide, BOOL bInsertForOuterEdge)
{
    if (!pWnd || std::find(m_panes.begin(), m_panes.end(), pWnd) != m_panes.end())
        return FALSE;
    if (bTail)
        m_panes.push_back(pWnd);
    else
        m_panes.insert(m_panes.begin(), pWnd);
    pWnd->SetDockingManager(this);
    // Bars take their place at once; dockable panes wait for DockPane.
    if (!pWnd->IsKindOf(RUNTIME_CLASS(CDockablePane))) {
        DWORD side = FirstSide(pWnd->GetPaneStyle());
        pWnd->PlaceInMainWindow(GetMainWindow(), side ? side : CBRS_ALIGN_TOP);
    }
    return TRUE;
}

void CDockingManager::RemovePaneFromDockManager(CBasePane* pWnd, BOOL bDestroy, BOOL bAdjustLayout, BOOL bAutoHide,
                                                CBasePane* pBarReplacement)
{
    auto it = std::find(m_panes.begin(), m_panes.end(), pWnd);
    if (it == m_panes.end())
        return;
    // The pane leaves both the pane list and the side lists before its replacement comes in. The
    // replacement joins the pane list at the end and does not inherit the place on the side;
    // ReplaceDockedPane is what keeps a place.
    m_panes.erase(it);
    ForgetDockedPane(pWnd);
    if (pBarReplacement)
        AddPane(pBarReplacement);
    pWnd->SetDockingManager(nullptr);
    // Only the window is destroyed. The pane object still belongs to whoever made it, and it has
    // already lost its manager by now.
    if (bDestroy && pWnd->GetSafeHwnd())
        pWnd->DestroyWindow();
    if (bAdjustLayout)
        AdjustDockingLayout();
}

void CDockingManager::ForgetDockedPane(CBasePane* pBar)
{
    // A pane may stand in one side list at most, so docking code calls this before inserting. Only
    // the bookkeeping changes; the main window is not touched.
    for (auto& list : m_sidePanes)
        list.erase(std::remove(list.begin(), list.end(), pBar), list.end());
}

// Swaps the entry where it stands, so the new pane takes over the old one's order on its side.
// Nothing is rebuilt in the main window.
void CDockingManager::ReplaceDockedPane(CBasePane* pOld, CBasePane* pNew)
{
    for (auto& list : m_sidePanes)
        std::replace(list.begin(), list.end(), pOld, pNew);
}

void CDockingManager::DockPane(CBasePane* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    if (!pBar)
        return;
    if (std::find(m_panes.begin(), m_panes.end(), pBar) == m_panes.end())
        AddPane(pBar);
    // The side comes from the first source that names one: the dock bar id, then the pane's own
    // style, then its enabled alignment, and left as the last resort. A pane styled CBRS_BOTTOM
    // and docked with an id of 0 goes to the bottom.
    DWORD side = SideFromDockBarId(nDockBarID);
    if (!side)
        side = FirstSide(pBar->GetPaneStyle());
    if (!side)
        side = FirstSide(pBar->GetEnabledAlignment());
    if (!side)
        side = CBRS_ALIGN_LEFT;
    auto* dockable = dynamic_cast<CDockablePane*>(pBar);
    if (dockable && !dynamic_cast<CBaseTabbedPane*>(pBar) && (dockable->IsAutoHideMode() || dockable->IsTabbed())) {
        // The pane leaves its bar or group first and comes back here.
        dockable->DockToFrameWindow(side, lpRect);
        return;
    }
    DockAtSide(pBar, side);
}

void CDockingManager::DockAtSide(CBasePane* pBar, DWORD side)
{
    const int index = SideIndex(side);
    QMainWindow* mainWindow = GetMainWindow();
    if (index < 0 || !mainWindow)
        return;
    // With no dock widget to arrange, the bar is placed directly and never enters a side list. An
    // empty tab group takes this path too.
    if (DocksOf(pBar).empty()) {
        pBar->PlaceInMainWindow(mainWindow, side);
        return;
    }
    // Removing the pane first keeps it from being listed twice when it is already docked, on this
    // side or another. Pushed at the end, it becomes the entry nearest the client.
    ForgetDockedPane(pBar);
    m_sidePanes[static_cast<size_t>(index)].push_back(pBar);
    RebuildSide(index);
    if (auto* pane = dynamic_cast<CPane*>(pBar)) {
        pane->GetRecentDockSiteInfo().m_dwRecentAlignmentToFrame = side;
        pane->GetRecentDockSiteInfo().m_bRecentFloating = FALSE;
    }
    // The members of a group get the same record as the group, so a pane that later leaves it
    // still knows the side it was docked on.
    if (auto* tabbed = dynamic_cast<CBaseTabbedPane*>(pBar)) {
        for (CDockablePane* member : tabbed->GetPanes()) {
            member->GetRecentDockSiteInfo().m_dwRecentAlignmentToFrame = side;
            member->GetRecentDockSiteInfo().m_bRecentFloating = FALSE;
        }
    }
}

// The panes of a side again in the main window, in their order: outer edge first, so
// each pane docked later stands nearer the client.
void CDockingManager::RebuildSide(int side)
{
    QMainWindow* mainWindow = GetMainWindow();
    if (!mainWindow || side < 0 || side > 3)
        return;
    const DWORD alignment = kSides[side];
    const auto area = static_cast<Qt::DockWidgetArea>(kez::ui::DockAreaFromAlignment(alignment));
    // The orientation is the direction in which addDockWidget splits the area. Panes on the left
    // and right stand side by side as columns, those at the top and bottom are stacked as rows.
    const Qt::Orientation orientation = (alignment & CBRS_ORIENT_VERT) ? Qt::Horizontal : Qt::Vertical;
    // A copy, because the reversal below is for the screen only. With A outermost, the right
    // side's list {A, B} becomes {B, A}: B is added first and A ends up at the frame's edge.
    std::vector<CBasePane*> visual = m_sidePanes[static_cast<size_t>(side)];
    // The main window lays out left to right and top to bottom; the outer edge of the
    // right and bottom sides is last.
    if (alignment == CBRS_ALIGN_RIGHT || alignment == CBRS_ALIGN_BOTTOM)
        std::reverse(visual.begin(), visual.end());

    struct Entry
    {
        std::vector<QDockWidget*> docks;
        std::vector<bool> visible;
        QDockWidget* current = nullptr;
    };
    // Visibility and the active tab are recorded before anything is removed, because
    // removeDockWidget hides the dock widget. Read afterwards, every pane would look hidden and
    // the group would forget its front tab.
    std::vector<Entry> entries;
    for (CBasePane* pane : visual) {
        Entry entry;
        entry.docks = DocksOf(pane);
        for (QDockWidget* dock : entry.docks)
            entry.visible.push_back(!dock->isHidden());
        if (auto* tabbed = dynamic_cast<CBaseTabbedPane*>(pane)) {
            if (auto* active = dynamic_cast<CDockablePane*>(tabbed->GetUnderlyingWindow()->GetActiveWnd()))
                entry.current = active->GetDockWidget();
        }
        entries.push_back(std::move(entry));
    }
    // All entries are taken out before the first one goes back. Each addDockWidget then appends to
    // an area cleared of this side's listed panes, and the order of the calls becomes the order on
    // the screen.
    for (const Entry& entry : entries) {
        for (QDockWidget* dock : entry.docks) {
            // Only a dock widget the main window still holds can be docked back.
            if (dock->isFloating())
                dock->setFloating(false);
            mainWindow->removeDockWidget(dock);
        }
    }
    for (const Entry& entry : entries) {
        if (entry.docks.empty())
            continue;
        QDockWidget* first = entry.docks.front();
        mainWindow->addDockWidget(area, first, orientation);
        for (size_t i = 1; i < entry.docks.size(); ++i)
            mainWindow->tabifyDockWidget(first, entry.docks[i]);
        // Each member gets back its own recorded state, so a pane the user had hidden does not
        // reappear because a neighbour was docked.
        for (size_t i = 0; i < entry.docks.size(); ++i)
            entry.docks[i]->setVisible(entry.visible[i]);
        if (entry.current && !entry.current->isHidden())
            entry.current->raise();
    }
}

BOOL CDockingManager::DockPaneLeftOf(CPane* pBarToDock, CPane* pTargetBar)
{
    QMainWindow* mainWindow = GetMainWindow();
    if (!pBarToDock || !pTargetBar || pBarToDock == pTargetBar || !mainWindow)
        return FALSE;
    auto* barToolBar = qobject_cast<QToolBar*>(pBarToDock->GetDockingWidget());
    auto* targetToolBar = qobject_cast<QToolBar*>(pTargetBar->GetDockingWidget());
    // Two toolbars are left to the main window's own ordering and enter no side list. A new bar is
    // registered by hand here, since AddPane would first place it at the side its style names.
    if (barToolBar && targetToolBar) {
        if (std::find(m_panes.begin(), m_panes.end(), pBarToDock) == m_panes.end()) {
            m_panes.push_back(pBarToDock);
            pBarToDock->SetDockingManager(this);
        }
        mainWindow->insertToolBar(targetToolBar, barToolBar);
        return TRUE;
    }
    for (int side = 0; side < 4; ++side) {
        auto& list = m_sidePanes[static_cast<size_t>(side)];
        auto target = std::find(list.begin(), list.end(), pTargetBar);
        if (target == list.end())
            continue;
        if (DocksOf(pBarToDock).empty())
            return FALSE;
        if (std::find(m_panes.begin(), m_panes.end(), pBarToDock) == m_panes.end())
            AddPane(pBarToDock);
        ForgetDockedPane(pBarToDock);
        // Looked up again because removing the pane may have erased an element of this very list,
        // which invalidates the earlier iterator.
        target = std::find(list.begin(), list.end(), pTargetBar);
        const DWORD alignment = kSides[side];
        // Left of the target: before it on the screen, which is after it in the list on
        // the sides whose outer edge is last.
        if (alignment == CBRS_ALIGN_RIGHT || alignment == CBRS_ALIGN_BOTTOM)
            ++target;
        // With T as the target and P as the new pane, the left side's {A, T} becomes {A, P, T}.
        // The right side's {T, A} becomes {T, P, A}, which RebuildSide reverses to A, P, T on the
        // screen.
        list.insert(target, pBarToDock);
        RebuildSide(side);
        pBarToDock->GetRecentDockSiteInfo().m_dwRecentAlignmentToFrame = alignment;
        return TRUE;
    }
    return FALSE;
}

CBasePane* CDockingManager::FindPaneByID(UINT uBarID, BOOL bSearchMiniFrames) const
{
    for (CBasePane* pane : m_panes) {
        if (static_cast<UINT>(pane->GetDlgCtrlID()) != uBarID)
            continue;
        // A floating match is passed over rather than ending the search, so a docked pane with the
        // same id further on can still be found.
        if (!bSearchMiniFrames && pane->IsFloating())
            continue;
        return pane;
    }
    return nullptr;
}

void CDockingManager::GetPaneList(std::vector<CBasePane*>& lstBars, BOOL bIncludeAutohide,
                                  const CRuntimeClass* pRTCFilter, BOOL bIncludeTabs) const
{
    // The caller's old contents are dropped first. The filters combine, a null class filter lets
    // every class through, and a class filter also accepts derived classes.
    lstBars.clear();
    for (CBasePane* pane : m_panes) {
        if (!bIncludeAutohide && pane->IsAutoHideMode())
            continue;
        if (!bIncludeTabs && pane->IsTabbed())
            continue;
        if (pRTCFilter && !pane->IsKindOf(pRTCFilter))
            continue;
        lstBars.push_back(pane);
    }
}

std::vector<CBasePane*> CDockingManager::GetDockedPanes(DWORD dwAlignment) const
{
    const int index = SideIndex(dwAlignment);
    // The list is returned by value, so a caller can dock or remove panes while walking it.
    // Without a side in the mask it is empty.
    return index < 0 ? std::vector<CBasePane*>{} : m_sidePanes[static_cast<size_t>(index)];
}

void CDockingManager::AdjustDockingLayout(HDWP hdwp)
{
    RecalcLayout();
}

void CDockingManager::RecalcLayout(BOOL bNotify)
{
    if (m_bDisableRecalcLayout)
        return;
    if (QMainWindow* mainWindow = GetMainWindow()) {
        if (QLayout* layout = mainWindow->layout())
            layout->activate();
    }
}

void CDockingManager::ShowDelayShowMiniFrames(BOOL bShow)
{
    for (CPaneFrameWnd* frame : m_miniFrames) {
        auto* pane = dynamic_cast<CBasePane*>(frame->GetPane());
        // Showing is selective and hiding is not: only panes whose recent visible state is set
        // come back, so one that was not visible before stays hidden.
        if (pane && bShow && pane->GetRecentVisibleState())
            pane->ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
        else if (pane && !bShow)
            pane->ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
    }
}

// Floating frames

void CDockingManager::AddMiniFrame(CPaneFrameWnd* pWnd)
{
    if (pWnd && std::find(m_miniFrames.begin(), m_miniFrames.end(), pWnd) == m_miniFrames.end())
        m_miniFrames.push_back(pWnd);
}

BOOL CDockingManager::RemoveMiniFrame(CPaneFrameWnd* pWnd)
{
    auto it = std::find(m_miniFrames.begin(), m_miniFrames.end(), pWnd);
    if (it == m_miniFrames.end())
        return FALSE;
    m_miniFrames.erase(it);
    return TRUE;
}

CPaneFrameWnd* CDockingManager::CreateMiniFrameFor(CDockablePane* pPane)
{
    if (!pPane || !m_pParentWnd)
        return nullptr;
    // Asking again for a pane that already has a floating frame answers that frame.
    // SyncFromMainWindow depends on this, as it calls here for each floating pane on every sync.
    if (CPaneFrameWnd* existing = pPane->GetMiniFrameObject())
        return existing;
    const CRuntimeClass* rtc = pPane->GetMiniFrameRTC();
    if (!rtc)
        rtc = RUNTIME_CLASS(CPaneFrameWnd);
    CObject* object = rtc->CreateObject();
    auto* frame = dynamic_cast<CPaneFrameWnd*>(object);
    // The pane's runtime class may fail to create an object or create one of another kind. A stock
    // frame then steps in, of the multi-pane kind if the class derives from it.
    if (!frame) {
        delete object;
        frame = rtc->IsDerivedFrom(RUNTIME_CLASS(CMultiPaneFrameWnd)) ? new CMultiPaneFrameWnd : new CPaneFrameWnd;
    }
    frame->SetDockingManager(this);
    std::wstring title;
    pPane->GetWindowText(title);
    CRect rect;
    if (QWidget* dock = pPane->GetDockingWidget()) {
        const QRect geometry = dock->frameGeometry();
        // QRect's right and bottom are the last pixel inside, while CRect's lie one past it. A
        // window at left 100 and 200 wide has a right() of 299, and the rectangle needs 300.
        rect = CRect(geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1);
    }
    // The frame is linked to the pane and listed only after its window exists, so on failure it
    // can be deleted with no pointer to it left behind.
    if (!frame->Create(title.c_str(), 0, rect, m_pParentWnd)) {
        delete frame;
        return nullptr;
    }
    frame->AddPane(pPane);
    pPane->SetParentMiniFrame(frame);
    AddMiniFrame(frame);
    return frame;
}

void CDockingManager::ReleaseMiniFrameOf(CDockablePane* pPane)
{
    CPaneFrameWnd* frame = pPane ? pPane->GetMiniFrameObject() : nullptr;
    if (!frame)
        return;
    // The pane's link is cut before the frame lets go of it. A frame holding other panes lives on;
    // the one that has lost its last pane is discarded.
    pPane->SetParentMiniFrame(nullptr);
    frame->RemovePane(pPane);
    if (frame->GetPaneCount() == 0)
        DiscardMiniFrame(frame);
}

void CDockingManager::DiscardMiniFrame(CPaneFrameWnd* pWnd)
{
    // Leaving the list doubles as the guard: a second discard of the same frame finds nothing, so
    // its deletion is queued once.
    if (!RemoveMiniFrame(pWnd))
        return;
    pWnd->SetDockingManager(nullptr);
    for (CBasePane* pane : m_panes) {
        if (pane->GetMiniFrameObject() == pWnd)
            pane->SetParentMiniFrame(nullptr);
    }
    if (pWnd->GetSafeHwnd())
        pWnd->ShowWindow(SW_HIDE);
    // The frame is hidden now and deleted on the next turn, as the caller may still be running
    // inside one of its methods. Until then this list owns it, so the destructor can delete it if
    // the turn never comes.
    m_discardedMiniFrames.push_back(pWnd);
    QTimer::singleShot(0, m_syncContext.get(), [this, pWnd] {
        auto it = std::find(m_discardedMiniFrames.begin(), m_discardedMiniFrames.end(), pWnd);
        if (it == m_discardedMiniFrames.end())
            return;
        m_discardedMiniFrames.erase(it);
        delete pWnd;
    });
}

// Auto-hide bars and dividers

CMFCAutoHideBar* CDockingManager::GetAutoHideBar(DWORD dwAlignment, BOOL bCreate)
{
    const int index = SideIndex(dwAlignment);
    if (index < 0)
        return nullptr;
    // A reference to the slot, which is filled only once the bar is complete. If CreateBar fails
    // the slot stays null, and a later call with bCreate tries again.
    CMFCAutoHideBar*& bar = m_autoHideBars[static_cast<size_t>(index)];
    if (bar || !bCreate || !m_pParentWnd)
        return bar;
    const CRuntimeClass* rtc = CMFCAutoHideBar::m_pAutoHideBarRTC;
    CObject* object = rtc ? rtc->CreateObject() : nullptr;
    auto* made = dynamic_cast<CMFCAutoHideBar*>(object);
    if (!made) {
        delete object;
        made = new CMFCAutoHideBar;
    }
    // Each side's bar has its own id, from 0xE880 for left to 0xE883 for bottom.
    if (!made->CreateBar(m_pParentWnd, kSides[index], 0xE880 + static_cast<UINT>(index))) {
        delete made;
        return nullptr;
    }
    made->SetDockingManager(this);
    made->PlaceInMainWindow(GetMainWindow(), kSides[index]);
    bar = made;
    return bar;
}

CPaneDivider* CDockingManager::GetDefaultDivider(DWORD dwAlignment)
{
    const int index = SideIndex(dwAlignment);
    if (index < 0)
        return nullptr;
    // Made on first use and kept until the destructor deletes it. For a mask that names a side the
    // answer is never null, since a class that creates no divider is replaced by a plain one.
    CPaneDivider*& divider = m_dividers[static_cast<size_t>(index)];
    if (!divider) {
        const CRuntimeClass* rtc = CPaneDivider::m_pSliderRTC;
        CObject* object = rtc ? rtc->CreateObject() : nullptr;
        divider = dynamic_cast<CPaneDivider*>(object);
        if (!divider) {
            delete object;
            divider = new CPaneDivider(TRUE);
        }
        divider->SetAlignment(kSides[index]);
    }
    return divider;
}

// State

std::vector<BYTE> CDockingManager::SaveDockState() const
{
    // Qt identifies dock widgets and toolbars in a saved state by their object names, so those
    // names must be the same when the layout is restored. Without a main window the result is
    // empty, which RestoreDockState refuses.
    QMainWindow* mainWindow = GetMainWindow();
    if (!mainWindow)
        return {};
    const QByteArray state = mainWindow->saveState(kDockStateVersion);
    return std::vector<BYTE>(state.begin(), state.end());
}

BOOL CDockingManager::RestoreDockState(const std::vector<BYTE>& state)
{
    QMainWindow* mainWindow = GetMainWindow();
    // The size is checked before the bytes reach Qt. The limit is 1,048,576 bytes, and a state of
    // exactly that size is still accepted.
    if (!mainWindow || state.empty() || state.size() > static_cast<size_t>(kMaxDockStateSize))
        return FALSE;
    const QByteArray bytes(reinterpret_cast<const char*>(state.data()), static_cast<qsizetype>(state.size()));
    // The main window checks the whole layout before it changes anything.
    if (!mainWindow->restoreState(bytes, kDockStateVersion))
        return FALSE;
    // A pane in auto-hide mode that the restored layout docks leaves its bar.
    for (CBasePane* pane : std::vector<CBasePane*>(m_panes)) {
        // The loop walks a copy of the pane list, so a pane leaving its bar cannot disturb the
        // iteration.
        auto* dockable = dynamic_cast<CDockablePane*>(pane);
        if (!dockable || !dockable->IsAutoHideMode() || !dockable->GetDockWidget())
            continue;
        QDockWidget* dock = dockable->GetDockWidget();
        if (dock->isFloating() || mainWindow->dockWidgetArea(dock) != Qt::NoDockWidgetArea)
            dockable->LeaveAutoHideInPlace();
    }
    // TRUE throws away the old order of the side lists and reads it from the screen, because the
    // restored layout may have moved any pane.
    SyncFromMainWindow(TRUE);
    return TRUE;
}

void CDockingManager::SyncFromMainWindow(BOOL bReorder)
{
    QMainWindow* mainWindow = GetMainWindow();
    if (!mainWindow)
        return;
    // Tab groups are left out, since they are derived from these panes below. The map is sorted by
    // pointer, so walking it says nothing about the order on screen; that comes from geometry
    // further down.
    std::map<QDockWidget*, CDockablePane*> byDock;
    for (CBasePane* pane : m_panes) {
        auto* dockable = dynamic_cast<CDockablePane*>(pane);
        if (dockable && !dynamic_cast<CBaseTabbedPane*>(pane) && dockable->GetDockWidget())
            byDock[dockable->GetDockWidget()] = dockable;
    }
    // Groups as the main window tabs them now.
    std::set<CDockablePane*> grouped;
    // Each group is handled once, through whichever member comes first, and its other members are
    // then skipped. A pane with fewer than two docked tabs together leaves its old group.
    for (auto& [dock, pane] : byDock) {
        if (grouped.count(pane) || dock->isFloating())
            continue;
        // The main window names the tabs of a group only once it has laid the group out, which
        // it does not while all of them are hidden: a hidden pane keeps the group it was given.
        if (dock->isHidden() && pane->GetParentTabbedPane() && mainWindow->tabifiedDockWidgets(dock).isEmpty())
            continue;
        std::vector<CDockablePane*> members{pane};
        // A floating tab keeps its place in the group for later; it is no tab meanwhile.
        for (QDockWidget* other : mainWindow->tabifiedDockWidgets(dock)) {
            auto it = byDock.find(other);
            if (it != byDock.end() && !other->isFloating() && !it->second->IsAutoHideMode())
                members.push_back(it->second);
        }
        if (members.size() < 2) {
            if (CBaseTabbedPane* old = pane->GetParentTabbedPane())
                old->RemovePane(pane);
            continue;
        }
        // Keep a group that already holds one of them; otherwise make one.
        CBaseTabbedPane* tabbed = nullptr;
        // The first member that already has a group decides which one survives. Members of another
        // group are taken out of it first, so no pane is listed in two.
        for (CDockablePane* member : members) {
            if (member->GetParentTabbedPane()) {
                tabbed = member->GetParentTabbedPane();
                break;
            }
        }
        for (CDockablePane* member : members) {
            grouped.insert(member);
            if (member->GetParentTabbedPane() && member->GetParentTabbedPane() != tabbed)
                member->GetParentTabbedPane()->RemovePane(member);
        }
        if (!tabbed) {
            // No member has a group yet, so the first serves as the target and the rest are
            // attached to it, without being activated.
            CDockablePane* first = members.front();
            members.erase(members.begin());
            for (CDockablePane* member : members) {
                member->SetParentTabbedPane(nullptr);
                member->AttachToTabWnd(first, DM_SHOW, FALSE);
            }
            continue;
        }
        // The group's bookkeeping follows; its panes already stand tabbed.
        for (CDockablePane* member : members) {
            if (member->GetParentTabbedPane() != tabbed)
                tabbed->AdoptTab(member);
        }
        // Panes that the group still lists but that are no longer tabbed with it are dropped. The
        // copy is needed because RemovePane changes the list being walked.
        for (CDockablePane* old : std::vector<CDockablePane*>(tabbed->GetPanes())) {
            if (std::find(members.begin(), members.end(), old) == members.end())
                tabbed->RemovePane(old);
        }
    }
    // Site lists by area, outer edge first.
    std::array<std::vector<CBasePane*>, 4> found;
    std::set<CBasePane*> placed;
    for (auto& [dock, pane] : byDock) {
        if (dock->isFloating() || pane->IsAutoHideMode())
            continue;
        // A tabbed pane is represented by its group, and the placed set lets the group in once
        // however many members it has.
        CBasePane* entry = pane->GetParentTabbedPane() ? static_cast<CBasePane*>(pane->GetParentTabbedPane()) : pane;
        if (placed.count(entry))
            continue;
        const int index = SideIndex(kez::ui::AlignmentFromDockArea(mainWindow->dockWidgetArea(dock)));
        if (index < 0)
            continue;
        placed.insert(entry);
        found[static_cast<size_t>(index)].push_back(entry);
    }
    // The sort below reads widget geometry, which is stale until a pending layout has run.
    if (bReorder) {
        if (QLayout* layout = mainWindow->layout())
            layout->activate();
    }
    for (int side = 0; side < 4; ++side) {
        auto& list = m_sidePanes[static_cast<size_t>(side)];
        auto& now = found[static_cast<size_t>(side)];
        std::vector<CBasePane*> kept;
        // Without a reorder, entries still on this side keep their order and newcomers go after
        // them, nearest the client. A list {A, B} with C newly docked becomes {A, B, C}, wherever
        // C stands on the screen. With a reorder nothing is kept, so every entry is sorted.
        if (!bReorder) {
            for (CBasePane* entry : list) {
                if (std::find(now.begin(), now.end(), entry) != now.end())
                    kept.push_back(entry);
            }
        }
        std::vector<CBasePane*> added;
        for (CBasePane* entry : now) {
            if (std::find(kept.begin(), kept.end(), entry) == kept.end())
                added.push_back(entry);
        }
        const DWORD alignment = kSides[side];
        // Smaller keys are nearer the outer edge. Right and bottom use the negated far edge: on
        // the right side, panes ending at 999 and 799 get -999 and -799, so the one at the frame's
        // edge comes first.
        auto key = [alignment](CBasePane* pane) {
            QWidget* widget = pane->GetDockingWidget();
            const QRect geometry = widget ? widget->geometry() : QRect();
            switch (alignment) {
            case CBRS_ALIGN_LEFT:
                return geometry.left();
            case CBRS_ALIGN_TOP:
                return geometry.top();
            case CBRS_ALIGN_RIGHT:
                return -geometry.right();
            default:
                return -geometry.bottom();
            }
        };
        std::stable_sort(added.begin(), added.end(), [&key](CBasePane* a, CBasePane* b) { return key(a) < key(b); });
        kept.insert(kept.end(), added.begin(), added.end());
        list = std::move(kept);
    }
    // Floating panes have floating frames; docked ones none.
    for (auto& [dock, pane] : byDock) {
        // Both calls do nothing for a pane already in the right state, so repeating the sync
        // creates and discards no frames.
        if (dock->isFloating())
            CreateMiniFrameFor(pane);
        else
            ReleaseMiniFrameOf(pane);
    }
}

BOOL CDockingManager::SaveState(LPCWSTR lpszProfileName, UINT uiID)
{
    for (CBasePane* pane : m_panes) {
        // Panes without a window or with id 0 are skipped, as are tab groups; group members are
        // saved as panes of their own.
        if (pane->GetSafeHwnd() && pane->GetDlgCtrlID() != 0 && !pane->IsKindOf(RUNTIME_CLASS(CBaseTabbedPane)))
            pane->SaveState(lpszProfileName, -1, uiID);
    }
    return TRUE;
}

BOOL CDockingManager::LoadState(LPCWSTR lpszProfileName, UINT uiID)
{
    // One failure does not stop the loop: the remaining panes are still loaded, and FALSE says
    // that at least one failed. A loaded pin state is only remembered by the pane until
    // ApplyLoadedPinStates acts on it.
    BOOL all = TRUE;
    for (CBasePane* pane : m_panes) {
        if (pane->GetSafeHwnd() && pane->GetDlgCtrlID() != 0 && !pane->IsKindOf(RUNTIME_CLASS(CBaseTabbedPane)) &&
            !pane->LoadState(lpszProfileName, -1, uiID))
            all = FALSE;
    }
    return all;
}

// Run this after LoadState, which supplies the pin states, and after the layout is restored, since
// the fallback side is read from where the pane stands. It walks a copy of the list because
// pinning takes panes out of their dock sites.
void CDockingManager::ApplyLoadedPinStates()
{
    for (CBasePane* pane : std::vector<CBasePane*>(m_panes)) {
        auto* dockable = dynamic_cast<CDockablePane*>(pane);
        if (!dockable || dynamic_cast<CBaseTabbedPane*>(pane) || dockable->GetLoadedPinState() != 1 ||
            dockable->IsAutoHideMode() || dockable->IsFloating())
            continue;
        // The side it was pinned to, as saved; else where the layout put it.
        DWORD side = dockable->GetRecentDockSiteInfo().m_dwRecentAlignmentToFrame & CBRS_ALIGN_ANY;
        if (!side)
            side = dockable->IsTabbed() ? dockable->GetParentTabbedPane()->GetCurrentAlignment()
                                        : dockable->GetCurrentAlignment();
        // A pane stays docked if no side is known or auto-hide is not enabled for that side. The
        // last argument turns the timer off for this change of mode.
        if (side && IsAutoHideEnabled(side))
            dockable->SetAutoHideMode(TRUE, side, nullptr, FALSE);
    }
}
