/*
 * Implements the floating frames of panes and the upward searches that find a window's floating
 * frame, docking manager or owner frame. CPaneFrameWnd holds one pane, while CMultiPaneFrameWnd
 * overrides its queries to read a CPaneContainerManager list. The frame's own widget stays off
 * screen, and SyncGeometry copies the place of a pane's docking widget to it. Frames and lists
 * hold plain pointers to panes, so a pane object must outlive its entry even when its window is
 * already gone. When SetDockState finds no panes left, it posts a message whose handler has the
 * docking manager discard the frame.
 */
#include "gui/platform/ui/PaneFrameWnd.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/TabbedPane.h"

#include <QDockWidget>

#include <algorithm>

IMPLEMENT_SERIAL(CPaneContainerManager, "CPaneContainerManager", CObject, 1)
IMPLEMENT_SERIAL(CPaneFrameWnd, "CPaneFrameWnd", CObject, 2)
IMPLEMENT_SERIAL(CMultiPaneFrameWnd, "CMultiPaneFrameWnd", CPaneFrameWnd, 2)

const CRuntimeClass* CPaneContainerManager::m_pContainerManagerRTC = nullptr;

// Registered messages get their number at run time, the same for the same string throughout the
// session, so they need ON_REGISTERED_MESSAGE in a message map instead of a constant id.
const UINT AFX_WM_CHECKEMPTYMINIFRAME = ::RegisterWindowMessageW(L"AFX_WM_CHECKEMPTYMINIFRAME");
const UINT AFX_WM_CHANGE_ACTIVE_TAB = ::RegisterWindowMessageW(L"AFX_WM_CHANGE_ACTIVE_TAB");
const UINT AFX_WM_CHANGING_ACTIVE_TAB = ::RegisterWindowMessageW(L"AFX_WM_CHANGING_ACTIVE_TAB");
const UINT AFX_WM_ON_PRESS_CLOSE_BUTTON = ::RegisterWindowMessageW(L"AFX_WM_ON_PRESS_CLOSE_BUTTON");
const UINT AFX_WM_ON_CLOSEPOPUPMENU = ::RegisterWindowMessageW(L"AFX_WM_ON_CLOSEPOPUPMENU");

namespace {

// The window above in the docking sense: a floating pane's floating frame, else the parent.
CWnd* DockParent(const CWnd* pWnd)
{
    // Both tests are needed: a pane that has a frame object but is not floating still counts as
    // standing in its ordinary parent.
    if (const auto* pane = dynamic_cast<const CBasePane*>(pWnd)) {
        if (CPaneFrameWnd* frame = pane->GetMiniFrameObject(); frame && pane->IsFloating())
            return frame;
    }
    return pWnd ? pWnd->GetParent() : nullptr;
}

QRect DockGeometry(const CWnd* pWnd)
{
    const auto* pane = dynamic_cast<const CBasePane*>(pWnd);
    QWidget* widget = pane ? pane->GetDockingWidget() : nullptr;
    // The geometry includes the window's title bar and borders, in screen coordinates for a
    // top-level widget. A window that is no pane, or has no widget, gives a null rectangle.
    return widget ? widget->frameGeometry() : QRect();
}

} // namespace

namespace kez::ui {

CPaneFrameWnd* FindParentMiniFrame(const CWnd* pWnd)
{
    // The search begins above pWnd, so a floating frame passed in does not find itself.
    for (CWnd* wnd = DockParent(pWnd); wnd; wnd = DockParent(wnd)) {
        if (auto* frame = dynamic_cast<CPaneFrameWnd*>(wnd))
            return frame;
        if (dynamic_cast<CFrameWnd*>(wnd))
            return nullptr;
    }
    return nullptr;
}

CDockingManager* FindDockingManager(const CWnd* pWnd)
{
    // Unlike the other two searches, this one starts at the window itself, so a docking frame or
    // floating frame passed in answers directly.
    const CWnd* wnd = pWnd;
    while (wnd) {
        if (auto* frame = dynamic_cast<const CFrameWndEx*>(wnd))
            return const_cast<CFrameWndEx*>(frame)->GetDockingManager();
        if (auto* mini = dynamic_cast<const CPaneFrameWnd*>(wnd)) {
            if (CDockingManager* manager = mini->GetDockingManager())
                return manager;
            // Without a manager of its own the floating frame hands the search to its owning
            // frame, which is examined next without a step to the parent; a null owner ends the
            // loop.
            wnd = mini->GetParentFrameWnd();
            continue;
        }
        // Dialogs and property sheets have no docking manager.
        if (dynamic_cast<const CDialog*>(wnd))
            return nullptr;
        wnd = DockParent(wnd);
    }
    return nullptr;
}

CWnd* FindOwnerFrame(const CWnd* pWnd)
{
    for (CWnd* wnd = DockParent(pWnd); wnd; wnd = DockParent(wnd)) {
        if (auto* mini = dynamic_cast<CPaneFrameWnd*>(wnd)) {
            // The recorded parent may be a window inside a frame, so it is resolved further by
            // FindOwnerFrameOrSelf. Only a floating frame with no recorded parent is passed over
            // by the plain parent walk.
            if (CWnd* frame = mini->GetParentFrameWnd())
                return FindOwnerFrameOrSelf(frame);
            continue;
        }
        if (dynamic_cast<CFrameWnd*>(wnd))
            return wnd;
    }
    return nullptr;
}

CWnd* FindOwnerFrameOrSelf(CWnd* pWnd)
{
    if (dynamic_cast<CFrameWnd*>(pWnd))
        return pWnd;
    return FindOwnerFrame(pWnd);
}

} // namespace kez::ui

// CPaneContainerManager

CPaneContainerManager::CPaneContainerManager() = default;

CPaneContainerManager::~CPaneContainerManager() = default;

BOOL CPaneContainerManager::Create(CWnd* pParentWnd, CPaneDivider* pDefaultSlider, const CRuntimeClass* pContainerRTC)
{
    m_pDockSite = pParentWnd;
    return TRUE;
}

void CPaneContainerManager::AddPane(CDockablePane* pControlBarToAdd)
{
    // Null and repeated panes are ignored, so a pane keeps the position it got when it first
    // joined and the list holds no null entry.
    if (pControlBarToAdd && std::find(m_panes.begin(), m_panes.end(), pControlBarToAdd) == m_panes.end())
        m_panes.push_back(pControlBarToAdd);
}

BOOL CPaneContainerManager::RemovePane(CDockablePane* pBar)
{
    auto it = std::find(m_panes.begin(), m_panes.end(), pBar);
    if (it == m_panes.end())
        return FALSE;
    m_panes.erase(it);
    return TRUE;
}

void CPaneContainerManager::RemoveDestroyedPanes()
{
    // Reads the window handle through each pointer, so this covers panes whose window is gone but
    // whose object still exists.
    m_panes.erase(
        std::remove_if(m_panes.begin(), m_panes.end(), [](CDockablePane* pane) { return !pane->GetSafeHwnd(); }),
        m_panes.end());
}

int CPaneContainerManager::GetPaneCount() const
{
    // Counts only panes that still have a window. After one of two windows is destroyed this gives
    // 1 while the list still has two entries, so IsEmpty and a count of 0 are different questions
    // until RemoveDestroyedPanes has run.
    return static_cast<int>(std::count_if(m_panes.begin(), m_panes.end(),
                                          [](CDockablePane* pane) { return pane->GetSafeHwnd() != nullptr; }));
}

int CPaneContainerManager::GetVisiblePaneCount() const
{
    return static_cast<int>(std::count_if(m_panes.begin(), m_panes.end(), [](CDockablePane* pane) {
        return pane->GetSafeHwnd() != nullptr && pane->IsVisible();
    }));
}

CWnd* CPaneContainerManager::GetFirstVisiblePane() const
{
    for (CDockablePane* pane : m_panes) {
        if (pane->GetSafeHwnd() && pane->IsVisible())
            return pane;
    }
    return nullptr;
}

CWnd* CPaneContainerManager::GetFirstPane() const
{
    for (CDockablePane* pane : m_panes) {
        if (pane->GetSafeHwnd())
            return pane;
    }
    return nullptr;
}

CBaseTabbedPane* CPaneContainerManager::FindTabbedPane(UINT nID) const
{
    for (CDockablePane* pane : m_panes) {
        auto* tabbed = dynamic_cast<CBaseTabbedPane*>(pane);
        // The cast filters out ordinary panes before ids are compared; with equal ids the tabbed
        // pane that joined first wins.
        if (tabbed && static_cast<UINT>(tabbed->GetDlgCtrlID()) == nID)
            return tabbed;
    }
    return nullptr;
}

void CPaneContainerManager::HideAll()
{
    for (CDockablePane* pane : m_panes) {
        if (pane->GetSafeHwnd())
            pane->ShowWindow(SW_HIDE);
    }
}

// CPaneFrameWnd

BEGIN_MESSAGE_MAP(CPaneFrameWnd, CWnd)
ON_REGISTERED_MESSAGE(AFX_WM_CHECKEMPTYMINIFRAME, &CPaneFrameWnd::OnCheckEmptyMiniFrame)
END_MESSAGE_MAP()

CPaneFrameWnd::CPaneFrameWnd() = default;

CPaneFrameWnd::~CPaneFrameWnd()
{
    // Clears the pane's pointer back to this frame so that it does not dangle, but leaves it alone
    // if the pane has already moved to another frame.
    if (m_pPane && m_pPane->GetMiniFrameObject() == this)
        m_pPane->SetParentMiniFrame(nullptr);
}

BOOL CPaneFrameWnd::Create(LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd)
{
    m_pParentFrame = pParentWnd;
    // Dropping WS_VISIBLE and WS_CHILD makes the window a hidden top-level one, whatever style the
    // caller passes.
    return CWnd::CreateEx(0, nullptr, lpszWindowName, dwStyle & ~(WS_VISIBLE | WS_CHILD), rect, pParentWnd, 0);
}

QWidget* CPaneFrameWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    // The floating dock widget is what the user sees; this window only follows its
    // place and size, so that the frame's rectangle is the floating window's.
    auto* widget = new QWidget(nullptr, Qt::Tool);
    // Qt still tracks the widget as shown or hidden but puts nothing on screen, so no second
    // window appears over the dock widget.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->setObjectName(QStringLiteral("PaneFrameWnd"));
    return widget;
}

void CPaneFrameWnd::AddPane(CBasePane* pWnd)
{
    // Sets only the frame's side of the link; the pane's pointer back is set separately with
    // SetParentMiniFrame, as CMultiPaneFrameWnd::DockPane does.
    m_pPane = pWnd;
    SyncGeometry();
}

void CPaneFrameWnd::RemovePane(CBasePane* pBar, BOOL bDestroy, BOOL bNoDelayedDestroy)
{
    if (m_pPane != pBar)
        return;
    // Forgotten before the window is destroyed, so code that runs during the destruction no longer
    // finds the pane in this frame.
    m_pPane = nullptr;
    if (bDestroy && pBar && pBar->GetSafeHwnd())
        pBar->DestroyWindow();
}

CWnd* CPaneFrameWnd::GetPane() const
{
    // The stored pointer can outlast the pane's window, so the methods below ask GetPane() first
    // and only then use m_pPane.
    return m_pPane && m_pPane->GetSafeHwnd() ? m_pPane : nullptr;
}

CWnd* CPaneFrameWnd::GetFirstVisiblePane() const
{
    return GetVisiblePaneCount() > 0 ? m_pPane : nullptr;
}

int CPaneFrameWnd::GetPaneCount() const
{
    return GetPane() ? 1 : 0;
}

int CPaneFrameWnd::GetVisiblePaneCount() const
{
    return GetPane() && m_pPane->IsVisible() ? 1 : 0;
}

void CPaneFrameWnd::CloseMiniFrame()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    if (GetPane())
        m_pPane->ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
}

BOOL CPaneFrameWnd::CanCloseMiniFrame()
{
    auto* owner = dynamic_cast<CFrameWndEx*>(m_pParentFrame ? kez::ui::FindOwnerFrameOrSelf(m_pParentFrame) : nullptr);
    // With no docking frame above there is nobody to object, and closing is allowed.
    return owner ? owner->OnCloseMiniFrame(this) : TRUE;
}

void CPaneFrameWnd::SetDockState(CDockingManager* pDockManager)
{
    // Null keeps the manager already known; SetDockingManager is the call that can clear it.
    if (pDockManager)
        m_pDockManager = pDockManager;
}

void CPaneFrameWnd::CalcExpectedDockedRect(CWnd* pWndToDock, CPoint ptMouse, CRect& rectResult, BOOL& bDrawTab,
                                           CDockablePane** ppTargetBar)
{
    // Nothing docks into a floating frame of one pane.
    rectResult.SetRectEmpty();
    bDrawTab = FALSE;
    if (ppTargetBar)
        *ppTargetBar = nullptr;
}

void CPaneFrameWnd::EnterDragMode(HWND hWndToDestroyOnEscape)
{
    // Repeated calls during one drag do nothing until DockPane clears the flag, and a handle
    // already noted is not replaced.
    if (m_bCaptured)
        return;
    m_bCaptured = TRUE;
    if (!m_hWndToDestroyOnEscape)
        m_hWndToDestroyOnEscape = hWndToDestroyOnEscape;
}

BOOL CPaneFrameWnd::DockPane(BOOL& bWasDocked)
{
    // The main window docks a dragged dock widget itself.
    m_bCaptured = FALSE;
    bWasDocked = FALSE;
    return FALSE;
}

CBasePane* CPaneFrameWnd::PaneFromPoint(CPoint point, int nSensitivity, BOOL bCheckVisibility)
{
    if (!GetPane() || (bCheckVisibility && !GetVisiblePaneCount()))
        return nullptr;
    // The rectangle grows by the sensitivity on each side: with 5, a pane covering x from 100 to
    // 299 is hit from 95 to 304.
    const QRect rect = DockGeometry(m_pPane).adjusted(-nSensitivity, -nSensitivity, nSensitivity, nSensitivity);
    return rect.contains(QPoint(point.x, point.y)) ? m_pPane : nullptr;
}

void CPaneFrameWnd::SyncGeometry()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // A visible pane is preferred, with any pane that has a window as the fallback. A frame of
    // several panes therefore follows one of them, not their union.
    auto* pane = dynamic_cast<CBasePane*>(GetFirstVisiblePane() ? GetFirstVisiblePane() : GetPane());
    const QRect geometry = DockGeometry(pane);
    // An empty rectangle means there is no usable pane geometry, and the frame then keeps its last
    // place.
    if (!geometry.isEmpty())
        widget->setGeometry(geometry);
}

LRESULT CPaneFrameWnd::OnCheckEmptyMiniFrame(WPARAM, LPARAM)
{
    // The panes are counted again when the message arrives, so a frame that gained a pane after
    // the message was posted stays. No member is used after DiscardMiniFrame.
    if (GetPaneCount() == 0 && m_pDockManager)
        m_pDockManager->DiscardMiniFrame(this);
    return 0;
}

// CMultiPaneFrameWnd

CMultiPaneFrameWnd::CMultiPaneFrameWnd()
{
    // A class set in m_pContainerManagerRTC replaces the default list. An object of the wrong type
    // is deleted and the default made instead, so the pointer is not null after construction and
    // the other methods use it unchecked.
    const CRuntimeClass* rtc = CPaneContainerManager::m_pContainerManagerRTC;
    CObject* object = rtc ? rtc->CreateObject() : nullptr;
    m_pContainerManager = dynamic_cast<CPaneContainerManager*>(object);
    if (!m_pContainerManager) {
        delete object;
        m_pContainerManager = new CPaneContainerManager;
    }
}

CMultiPaneFrameWnd::~CMultiPaneFrameWnd()
{
    // Runs before the base destructor, which then deals with m_pPane, the one pane that may be
    // missing from the list because it is not a CDockablePane.
    for (CDockablePane* pane : m_pContainerManager->GetPanes()) {
        if (pane->GetMiniFrameObject() == this)
            pane->SetParentMiniFrame(nullptr);
    }
    delete m_pContainerManager;
}

void CMultiPaneFrameWnd::AddPane(CBasePane* pWnd)
{
    // Only dockable panes enter the list; m_pPane keeps the first pane of whatever kind.
    if (auto* pane = dynamic_cast<CDockablePane*>(pWnd))
        m_pContainerManager->AddPane(pane);
    if (!m_pPane)
        m_pPane = pWnd;
    SyncGeometry();
}

void CMultiPaneFrameWnd::RemovePane(CBasePane* pBar, BOOL bDestroy, BOOL bNoDelayedDestroy)
{
    // The list entry goes first, so that GetFirstPane below yields a successor and not the pane
    // being removed. The cast may give null, which matches no entry.
    m_pContainerManager->RemovePane(dynamic_cast<CDockablePane*>(pBar));
    if (m_pPane == pBar)
        m_pPane = dynamic_cast<CBasePane*>(m_pContainerManager->GetFirstPane());
    if (bDestroy && pBar && pBar->GetSafeHwnd())
        pBar->DestroyWindow();
}

CWnd* CMultiPaneFrameWnd::GetPane() const
{
    return m_pContainerManager->GetFirstPane();
}

CWnd* CMultiPaneFrameWnd::GetFirstVisiblePane() const
{
    return m_pContainerManager->GetFirstVisiblePane();
}

int CMultiPaneFrameWnd::GetPaneCount() const
{
    return m_pContainerManager->GetPaneCount();
}

int CMultiPaneFrameWnd::GetVisiblePaneCount() const
{
    return m_pContainerManager->GetVisiblePaneCount();
}

void CMultiPaneFrameWnd::CloseMiniFrame()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    m_pContainerManager->HideAll();
}

void CMultiPaneFrameWnd::SetDockState(CDockingManager* pDockManager)
{
    CPaneFrameWnd::SetDockState(pDockManager);
    // Entries without windows must go before the IsEmpty test, which would otherwise count them as
    // panes.
    m_pContainerManager->RemoveDestroyedPanes();
    if (m_pContainerManager->IsEmpty()) {
        if (GetSafeHwnd())
            PostMessage(AFX_WM_CHECKEMPTYMINIFRAME);
        return;
    }
    // Works on a copy, so the frame's own list may change during these calls without breaking the
    // loop. Auto-hide is switched off before the floating test, and a pane that was hidden before
    // is floated without being shown.
    for (CDockablePane* pane : std::vector<CDockablePane*>(m_pContainerManager->GetPanes())) {
        if (pane->IsAutoHideMode())
            pane->SetAutoHideMode(FALSE, CBRS_ALIGN_ANY);
        if (!pane->IsFloating())
            pane->FloatPane(CRect(), DM_SHOW, pane->GetRecentVisibleState() != FALSE);
    }
}

void CMultiPaneFrameWnd::SetPreDockState(AFX_PREDOCK_STATE preDockState, CBasePane* pBarToDock,
                                         AFX_DOCK_METHOD dockMethod)
{
    m_preDockState = preDockState;
}

void CMultiPaneFrameWnd::OnDockToRecentPos()
{
    const std::vector<CDockablePane*> panes = m_pContainerManager->GetPanes();
    // Every pane's place is noted before the first one moves, so docking one pane cannot alter
    // what is recorded for the next.
    for (CDockablePane* pane : panes)
        pane->StoreRecentDockSiteInfo();
    for (CDockablePane* pane : panes) {
        if (pane->GetSafeHwnd())
            pane->DockToFrameWindow(pane->GetRecentDockSiteInfo().m_dwRecentAlignmentToFrame);
    }
}

BOOL CMultiPaneFrameWnd::DockFrame(CPaneFrameWnd* pDockedFrame, AFX_DOCK_METHOD dockMethod)
{
    auto* other = dynamic_cast<CMultiPaneFrameWnd*>(pDockedFrame);
    if (!other || other == this)
        return FALSE;
    // The first visible pane speaks for the whole frame: if it may dock on no side, none of the
    // panes is taken over.
    auto* first = dynamic_cast<CBasePane*>(other->GetFirstVisiblePane());
    if (!first || !first->GetEnabledAlignment())
        return FALSE;
    BOOL docked = FALSE;
    for (CDockablePane* pane : std::vector<CDockablePane*>(other->GetPaneContainerManager().GetPanes()))
        docked = DockPane(pane) || docked;
    return docked;
}

BOOL CMultiPaneFrameWnd::DockPane(CDockablePane* pDockedBar)
{
    if (!pDockedBar || !pDockedBar->GetDockWidget() || !m_pDockManager)
        return FALSE;
    if (pDockedBar->GetMiniFrameObject() == this)
        return TRUE;
    // A docked pane has to float before it can join, and that step may give it a floating frame of
    // its own, which is why the frame check comes after it.
    if (!pDockedBar->IsFloating() && !pDockedBar->FloatPane(CRect(), DM_SHOW))
        return FALSE;
    // The old frame is released while the pane still points to it, before the pointer is moved to
    // this frame.
    if (pDockedBar->GetMiniFrameObject() && pDockedBar->GetMiniFrameObject() != this)
        m_pDockManager->ReleaseMiniFrameOf(pDockedBar);
    AddPane(pDockedBar);
    pDockedBar->SetParentMiniFrame(this);
    // The panes of one floating frame stand one below the other.
    if (auto* first = dynamic_cast<CDockablePane*>(GetPane()); first && first != pDockedBar && first->GetDockWidget()) {
        // QRect::bottom() is top + height - 1, so a first pane at top 100 with height 200 has
        // bottom 299 and the new one starts at 300. The new pane takes the first one's width and
        // at least 80 in height: 50 becomes 80, 120 stays.
        const QRect base = first->GetDockWidget()->geometry();
        pDockedBar->GetDockWidget()->setGeometry(base.left(), base.bottom() + 1, base.width(),
                                                 std::max(pDockedBar->GetDockWidget()->height(), 80));
    }
    return TRUE;
}

CBasePane* CMultiPaneFrameWnd::PaneFromPoint(CPoint point, int nSensitivity, BOOL bCheckVisibility)
{
    if (bCheckVisibility && !GetVisiblePaneCount())
        return nullptr;
    const QPoint at(point.x, point.y);
    // The first pass shrinks each pane by the sensitivity and finds points well inside; the second
    // grows them and catches points near an edge. With 5 and panes meeting at y 299/300, y 310
    // hits the lower pane at once, while y 298 is left to the second pass, where the pane that
    // joined first wins.
    for (CDockablePane* pane : m_pContainerManager->GetPanes()) {
        if (pane->GetSafeHwnd() &&
            DockGeometry(pane).adjusted(nSensitivity, nSensitivity, -nSensitivity, -nSensitivity).contains(at))
            return pane;
    }
    for (CDockablePane* pane : m_pContainerManager->GetPanes()) {
        if (pane->GetSafeHwnd() &&
            DockGeometry(pane).adjusted(-nSensitivity, -nSensitivity, nSensitivity, nSensitivity).contains(at))
            return pane;
    }
    return nullptr;
}

void CMultiPaneFrameWnd::CalcExpectedDockedRect(CWnd* pWndToDock, CPoint ptMouse, CRect& rectResult, BOOL& bDrawTab,
                                                CDockablePane** ppTargetBar)
{
    // The outputs are reset even though no docking place is offered, so callers do not read stale
    // values; ppTargetBar may be null.
    rectResult.SetRectEmpty();
    bDrawTab = FALSE;
    if (ppTargetBar)
        *ppTargetBar = nullptr;
}

void CMultiPaneFrameWnd::Serialize(CArchive& ar)
{
    // The panes' places are part of the main window's saved layout; nothing of the frame
    // itself is kept.
    CObject::Serialize(ar);
}
