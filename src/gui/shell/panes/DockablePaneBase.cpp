/*
 * Implements the panes that host an inner window, the tab groups and floating frames that hold
 * them, and the hiding and restoring of child panes along with their pane. Creating a pane builds
 * its frame manager, which makes the inner window at once or, for a deferring pane, in
 * EnsureInnerWindow. Showing, hiding, sliding, switching tabs and closing a floating frame all
 * lead to HideChildPanes and RestoreChildPanes. Two flags steer this: one marks a pane hidden by
 * HideTemporarily and is saved with the layout, the other lets ShowPane pass straight through
 * while auto-hide mode is being released.
 */
#include "gui/shell/panes/DockablePaneBase.h"

#include <QApplication>
#include <QToolButton>

#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/PaneState.h"

IMPLEMENT_SERIAL(CVDockablePaneBase, "CVDockablePaneBase", CFDockablePane, 2)
IMPLEMENT_SERIAL(CVTabbedPane, "CVTabbedPane", CFTabbedPane, 2)
IMPLEMENT_SERIAL(CVPaneDialog, "CVPaneDialog", CFPaneDialog, 2)
IMPLEMENT_SERIAL(CVMultiPaneFrameWnd, "CVMultiPaneFrameWnd", CFMultiPaneFrameWnd, 2)

namespace kez::shell {

// The frame starts with an empty rectangle; a pane gives it its real size later, in OnSize or
// EnsureInnerWindow. A null frame yields false, so a caller needs no check of its own.
bool CreateFrameWithin(CFrameWnd* frame, CWnd* parent)
{
    if (!frame)
        return false;
    return frame->Create(nullptr, kFrameWithinWndName, kFrameWithinWndStyle, CRect(0, 0, 0, 0), parent, nullptr, 0,
                         nullptr) != FALSE;
}

CWnd* CreateViewOfClass(CFrameWnd* frame, const CRuntimeClass* viewClass)
{
    if (!frame)
        return nullptr;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    CWnd* view = frame->CreateView(&context, AFX_IDW_PANE_FIRST);
    if (view)
        view->SendMessage(WM_INITIALUPDATE, 0, 0);
    return view;
}

// CBRS_FLOAT_MULTI in the style selects the floating frame that can hold several panes; without it
// the pane floats in a single-pane frame. A pane that is not a CDockablePane is left untouched.
void SetFrameworkRuntimeClasses(CBasePane* pane, DWORD dwStyle)
{
    if (auto* dockable = dynamic_cast<CDockablePane*>(pane)) {
        dockable->SetMiniFrameRTC((dwStyle & CBRS_FLOAT_MULTI) ? RUNTIME_CLASS(CVMultiPaneFrameWnd)
                                                               : RUNTIME_CLASS(CFPaneFrameWnd));
        dockable->SetTabbedPaneRTC(RUNTIME_CLASS(CVTabbedPane));
    }
}

} // namespace kez::shell

// CVDockablePaneBase

BEGIN_MESSAGE_MAP(CVDockablePaneBase, CFDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CVDockablePaneBase::CVDockablePaneBase()
{
    // Defaults for the time before the style is known; PreCreateWindow chooses the floating frame
    // class again from the real style.
    SetMiniFrameRTC(RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CVTabbedPane));
}

CVDockablePaneBase::~CVDockablePaneBase()
{
    // Only the manager is deleted here. The inner window belongs to the window tree and goes with
    // its parent window.
    delete m_pFrameManager;
    m_pFrameManager = nullptr;
}

BOOL CVDockablePaneBase::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base class runs first because it may change cs, and the style is read from cs
    // afterwards. The flag counts whether it is in the window style or in the pane style.
    const BOOL result = CFDockablePane::PreCreateWindow(cs);
    kez::shell::SetFrameworkRuntimeClasses(this, static_cast<DWORD>(cs.style) | GetPaneStyle());
    return result;
}

void CVDockablePaneBase::PostNcDestroy()
{
    // Destroying the window never deletes the pane object: its owner does.
    CWnd::PostNcDestroy();
}

int CVDockablePaneBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 from WM_CREATE makes the window's creation fail, which is how each failure
    // below reaches the caller of Create.
    if (Default() == -1)
        return -1;
    // The pane object outlives its window, so a second creation can find the manager of the first
    // one. It is replaced together with its pointer to the earlier inner window.
    delete m_pFrameManager;
    m_pFrameManager = CreateFrameManager();
    if (!m_pFrameManager)
        return -1;
    // The manager exists but its window stays null, so GetInnerWindow returns null until
    // EnsureInnerWindow is called.
    if (IsInnerWindowDeferred())
        return 0;
    m_pFrameManager->window = m_pFrameManager->CreateWindowIn(this);
    return m_pFrameManager->window ? 0 : -1;
}

bool CVDockablePaneBase::EnsureInnerWindow()
{
    if (GetInnerWindow())
        return true;
    // Needs a pane whose OnCreate has run: without the manager or the pane's own window there is
    // nothing to create the inner window with or in.
    if (!m_pFrameManager || !GetSafeHwnd())
        return false;
    m_pFrameManager->window = m_pFrameManager->CreateWindowIn(this);
    CWnd* inner = m_pFrameManager->window;
    if (!inner)
        return false;
    // The pane may have had its WM_SIZE long before this window existed, so the size is taken from
    // the client area now: a client area of 300 by 200 gives an inner window of 300 by 200 at 0,
    // 0.
    RECT client{};
    GetClientRect(&client);
    if (IsInnerWindowSizedWithPane())
        inner->SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // Passing false lays the new frame out even while layout is disabled globally.
    RecalcInnerLayout(false);
    return true;
}

void CVDockablePaneBase::OnSize(UINT nType, int cx, int cy)
{
    CBasePane::OnSize(nType, cx, cy);
    CWnd* inner = GetInnerWindow();
    if (inner && IsInnerWindowSizedWithPane())
        inner->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CVDockablePaneBase::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // A keyboard request has no point and shows nothing; only the caption offers the
    // docking menu, the inner window keeps its own right clicks.
    if (point.x == -1 && point.y == -1)
        return;
    if (HitTest(point, TRUE) == HTCAPTION)
        CDockablePane::OnContextMenu(pWnd, point);
}

void CVDockablePaneBase::RecalcInnerLayout(bool skipWhileDisabled)
{
    auto* frame = dynamic_cast<CFrameWnd*>(GetInnerWindow());
    if (!frame)
        return;
    // The flag is shared by all docking managers. With skipWhileDisabled the call respects it;
    // otherwise the flag is lifted for this one layout and set again, and since this branch is
    // entered only with the flag set, the caller finds it unchanged.
    if (CDockingManager::m_bDisableRecalcLayout) {
        if (skipWhileDisabled)
            return;
        CDockingManager::m_bDisableRecalcLayout = FALSE;
        frame->RecalcLayout(TRUE);
        CDockingManager::m_bDisableRecalcLayout = TRUE;
        return;
    }
    frame->RecalcLayout(TRUE);
}

void CVDockablePaneBase::HideTemporarily()
{
    // A pane without a floating parent frame is docked and is left alone.
    if (!GetSafeHwnd() || !GetParentMiniFrame(TRUE))
        return;
    // Only a pane that is visible now gets the mark, so RestoreTemporarilyHidden does not bring
    // back one that was already closed. The hiding path of ShowPane leaves the mark in place.
    if (IsVisible()) {
        m_bIsProgrammaticallyHidden = true;
        ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
    }
}

void CVDockablePaneBase::RestoreTemporarilyHidden()
{
    if (!GetSafeHwnd() || !m_bIsProgrammaticallyHidden)
        return;
    // ShowPane normally clears the mark itself, but not on its pass-through path during an
    // auto-hide release, so it is cleared here as well.
    ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
    m_bIsProgrammaticallyHidden = false;
}

bool CVDockablePaneBase::HasFocus()
{
    if (!GetSafeHwnd())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // The focus window or one of its ancestors; the pane's dock widget counts as the pane.
    for (CWnd* wnd = CWnd::FromHandle(kez::ui::WindowFromWidget(focus)); wnd; wnd = wnd->GetParent()) {
        if (wnd == this)
            return true;
    }
    // The second test follows Qt's widget tree, for a focus on the dock widget or inside it that
    // the walk over parent windows did not lead back to the pane.
    QWidget* dock = GetDockingWidget();
    return dock && (focus == dock || dock->isAncestorOf(focus));
}

bool CVDockablePaneBase::IsInnerWindowSizedWithPane()
{
    if (!GetSafeHwnd())
        return false;
    // An auto-hidden pane sliding back in keeps its inner window's size.
    return !(IsSliding() && IsHiding());
}

void CVDockablePaneBase::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    // While UnSetAutoHideMode runs, showing or hiding is part of the mode change: no hooks are
    // called, and the child panes and the mark stay as they are.
    if (m_bInAutoHideRelease) {
        CDockablePane::ShowPane(bShow, bDelay, bActivate);
        return;
    }
    if (bShow) {
        // Child panes are restored before the pane itself is shown. Any ordinary showing also ends
        // a temporary hiding, so a later RestoreTemporarilyHidden does nothing.
        OnBeforeShow();
        RestoreChildPanes();
        m_bIsProgrammaticallyHidden = false;
        CDockablePane::ShowPane(bShow, bDelay, bActivate);
        OnAfterShow();
        return;
    }
    // Without a window the hooks and the child panes are skipped and only the base class is told.
    if (!GetSafeHwnd()) {
        CDockablePane::ShowPane(bShow, bDelay, bActivate);
        return;
    }
    OnBeforeHide();
    HideChildPanes();
    CDockablePane::ShowPane(bShow, bDelay, bActivate);
    OnAfterHide();
}

void CVDockablePaneBase::UnSetAutoHideMode(CDockablePane* pFirstBarInGroup)
{
    // Covers any ShowPane call the base class makes on this pane while it releases the mode; see
    // ShowPane.
    m_bInAutoHideRelease = true;
    CDockablePane::UnSetAutoHideMode(pFirstBarInGroup);
    m_bInAutoHideRelease = false;
}

void CVDockablePaneBase::OnSlide(BOOL bSlideOut)
{
    // Child panes follow the slide and are switched before the base class handles it.
    if (bSlideOut)
        RestoreChildPanes();
    else
        HideChildPanes();
    CDockablePane::OnSlide(bSlideOut);
}

BOOL CVDockablePaneBase::SaveState(LPCWSTR lpszProfileName, int nIndex, UINT uiID)
{
    CFDockablePane::SaveState(lpszProfileName, nIndex, uiID);
    // The base class gets the index as passed; the section path needs a real one, so -1 becomes
    // the control id. LoadState does the same, and both must build the same path for the mark to
    // be found again.
    if (nIndex == -1)
        nIndex = GetDlgCtrlID();
    kez::ui::StateSection section(kez::ui::PaneSectionPath(lpszProfileName, L"BasePanes", L"BasePane", nIndex, uiID),
                                  true);
    if (section.IsOpen())
        section.Write(L"IsProgrammaticallyHidden", m_bIsProgrammaticallyHidden ? 1 : 0);
    return TRUE;
}

BOOL CVDockablePaneBase::LoadState(LPCWSTR lpszProfileName, int nIndex, UINT uiID)
{
    // The pane's values apply even when the base-pane section is missing; loading then
    // reports failure.
    if (!CFDockablePane::LoadState(lpszProfileName, nIndex, uiID))
        return FALSE;
    if (nIndex == -1)
        nIndex = GetDlgCtrlID();
    kez::ui::StateSection section(kez::ui::PaneSectionPath(lpszProfileName, L"BasePanes", L"BasePane", nIndex, uiID),
                                  false);
    if (!section.IsOpen())
        return FALSE;
    int hidden = 0;
    // A missing value leaves the mark as it is; a stored 1 sets it and any other number clears it.
    if (section.Read(L"IsProgrammaticallyHidden", hidden))
        m_bIsProgrammaticallyHidden = hidden == 1;
    return TRUE;
}

bool CVDockablePaneBase::IsPaneShown(bool checkAutoHide, bool checkTab, CMFCAutoHideButton** button,
                                     CMFCBaseTabCtrl** tabWnd, int* tabIndex)
{
    if (button)
        *button = nullptr;
    if (tabWnd)
        *tabWnd = nullptr;
    if (tabIndex)
        *tabIndex = 0;

    // Fills in the tab outputs and tells whether this pane's tab is the active one; false when the
    // pane is in no tab group.
    auto reportTab = [&] {
        HWND hWndTab = nullptr;
        CMFCBaseTabCtrl* tabs = GetParentTabWnd(hWndTab);
        if (!tabs)
            return false;
        if (tabWnd)
            *tabWnd = tabs;
        const int index = tabs->GetTabFromHwnd(GetSafeHwnd());
        if (tabIndex)
            *tabIndex = index;
        return index == tabs->GetActiveTab();
    };

    // A hidden pane is never shown, but its button or tab is still reported, because ActivatePane
    // uses them to bring it forward. The answer of reportTab is therefore ignored here.
    if (!IsVisible()) {
        if (checkAutoHide && IsAutoHideMode()) {
            if (button)
                *button = GetAutoHideButton();
        } else if (checkTab && !IsAutoHideMode()) {
            reportTab();
        }
        return false;
    }
    // From here the pane's window is visible, which in auto-hide mode does not yet mean that it
    // has slid out. This branch returns in every case, so a button and a tab are never reported
    // together.
    if (checkAutoHide && IsAutoHideMode()) {
        CMFCAutoHideBar* bar = GetAutoHideToolBar();
        if (!bar)
            return true;
        CMFCAutoHideButton* found = GetAutoHideButton();
        if (button)
            *button = found;
        if (!CDockablePane::m_bHideInAutoHideMode)
            return false;
        if (!found)
            return true;
        // The button's attached window must be visible before its position is worth comparing.
        CDockablePane* attached = found->GetAutoHideWindow();
        if (!attached || !attached->IsPaneVisible())
            return false;
        CRect paneRect;
        GetWindowRect(&paneRect);
        CRect barRect;
        bar->GetWindowRect(&barRect);
        // Right and bottom edges are exclusive: a pane that starts where the bar ends
        // lies beyond it.
        switch (bar->GetCurrentAlignment() & CBRS_ALIGN_ANY) {
        // The pane counts as slid out when it lies wholly on the inner side of its bar. With a
        // left bar ending at 24, a pane from 24 to 224 passes, while one from 0 to 200 fails. With
        // a right bar starting at 1000, a pane from 800 to 1000 passes.
        case CBRS_ALIGN_LEFT:
            return paneRect.left >= barRect.right && paneRect.right > barRect.right;
        case CBRS_ALIGN_RIGHT:
            return paneRect.left < barRect.left && paneRect.right <= barRect.left;
        case CBRS_ALIGN_TOP:
            return paneRect.top >= barRect.bottom && paneRect.bottom > barRect.bottom;
        case CBRS_ALIGN_BOTTOM:
            return paneRect.top < barRect.top && paneRect.bottom <= barRect.top;
        default:
            return false;
        }
    }
    if (checkTab && GetParentTabbedPane())
        return reportTab();
    return true;
}

void CVDockablePaneBase::ActivatePane()
{
    CMFCAutoHideButton* button = nullptr;
    CMFCBaseTabCtrl* tabs = nullptr;
    int tabIndex = 0;
    // The call also collects what is needed to bring the pane forward: the auto-hide button or the
    // tab group with the index, at most one of the two.
    if (!IsPaneShown(true, true, &button, &tabs, &tabIndex)) {
        // A hidden pane is shown first; sliding it out or selecting its tab comes on top of that.
        if (!IsVisible())
            ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
        if (button) {
            if (QWidget* widget = GetWidget())
                widget->activateWindow();
            button->ShowAttachedWindow(TRUE);
        } else if (tabs) {
            tabs->SetActiveTab(tabIndex);
        }
    }
    // The focus is set even when the pane was already in view.
    if (QWidget* widget = GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

// CVTabbedPane

CVTabbedPane::CVTabbedPane()
{
    SetMiniFrameRTC(RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CVTabbedPane));
}

BOOL CVTabbedPane::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CFTabbedPane::PreCreateWindow(cs);
    kez::shell::SetFrameworkRuntimeClasses(this, static_cast<DWORD>(cs.style) | GetPaneStyle());
    return result;
}

BOOL CVTabbedPane::ShowTab(CWnd* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    const BOOL result = CFTabbedPane::ShowTab(pBar, bShow, bDelay, bActivate);
    // Child panes follow only when the base class reports success, and only for framework panes;
    // other windows in the group have none to switch.
    if (result) {
        if (auto* pane = dynamic_cast<CVDockablePaneBase*>(pBar)) {
            if (bShow)
                pane->RestoreChildPanes();
            else
                pane->HideChildPanes();
        }
    }
    return result;
}

LRESULT CVTabbedPane::OnChangeActiveTab(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CFTabbedPane::OnChangeActiveTab(wParam, lParam);
    OnActiveTabChanged(static_cast<int>(wParam));
    return result;
}

void CVTabbedPane::OnActiveTabChanged(int nTab)
{
    // A repeated notice for the same tab does nothing. The index starts at -1, so the first real
    // tab gets through, and it is stored before the loop so that a nested call for the same tab
    // returns at once.
    if (nTab == m_nLastActiveTab)
        return;
    m_nLastActiveTab = nTab;
    const int count = GetTabsNum();
    for (int i = 0; i < count; ++i) {
        CWnd* wnd = GetTabWnd(i);
        if (!wnd)
            break;
        auto* pane = dynamic_cast<CVDockablePaneBase*>(wnd);
        if (!pane)
            continue;
        // With three tabs and nTab 1, tabs 0 and 2 hide their child panes while tab 1 restores its
        // own and is laid out, even when layout is disabled globally.
        if (i == nTab) {
            pane->RestoreChildPanes();
            pane->RecalcInnerLayout(false);
        } else {
            pane->HideChildPanes();
        }
    }
}

// CVPaneDialog

CVPaneDialog::CVPaneDialog()
{
    SetMiniFrameRTC(RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CVTabbedPane));
}

BOOL CVPaneDialog::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CFPaneDialog::PreCreateWindow(cs);
    kez::shell::SetFrameworkRuntimeClasses(this, static_cast<DWORD>(cs.style) | GetPaneStyle());
    return result;
}

// CVMultiPaneFrameWnd

void CVMultiPaneFrameWnd::CloseMiniFrame()
{
    // The whole frame disappears first, then its panes are hidden one by one.
    ShowWindow(SW_HIDE);
    // The list is copied: a hook may change the frame's panes.
    const std::vector<CDockablePane*> panes = GetPaneContainerManager().GetPanes();
    for (CDockablePane* pane : panes) {
        if (!pane)
            continue;
        if (auto* framework = dynamic_cast<CVDockablePaneBase*>(pane)) {
            if (!framework->GetSafeHwnd())
                continue;
            framework->OnBeforeHide();
            framework->HideChildPanes();
            // The plain hiding, without the pane's own notifications a second time.
            framework->CDockablePane::ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
            framework->OnAfterHide();
        } else if (auto* tabbed = dynamic_cast<CTabbedPane*>(pane)) {
            // The framework panes of the group are collected before any hook runs, so the same
            // panes get both notices even if the tabs change in between. The group is hidden once,
            // between the two rounds.
            std::vector<CVDockablePaneBase*> tabPanes;
            for (int i = 0; i < tabbed->GetTabsNum(); ++i) {
                auto* tabPane = dynamic_cast<CVDockablePaneBase*>(tabbed->GetTabWnd(i));
                if (tabPane && tabPane->GetSafeHwnd())
                    tabPanes.push_back(tabPane);
            }
            for (CVDockablePaneBase* tabPane : tabPanes) {
                tabPane->OnBeforeHide();
                tabPane->HideChildPanes();
            }
            tabbed->ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
            for (CVDockablePaneBase* tabPane : tabPanes)
                tabPane->OnAfterHide();
        } else if (pane->GetSafeHwnd()) {
            // Other panes have no hooks; the qualified call bypasses any override of ShowPane.
            pane->CDockablePane::ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
        }
    }
}
