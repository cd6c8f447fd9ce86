// The main frame's keyboard shortcuts, the Tab key's focus cycle and the focus kept
// across the frame's activation.
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/View.h"
#include "gui/shell/frame/LoggedInServer.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFrameKeys.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/ArchivesWindowSeam.h"
#include "gui/shell/seams/FeatureWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <cstring>

using namespace kez::shell;

namespace {

// The high bit of GetKeyState means the key is down. The low bit is the toggle state, so a plain
// non-zero test would take 0x0001 for a held key.
bool IsHeld(int key)
{
    return (static_cast<unsigned short>(GetKeyState(key)) & 0x8000u) != 0;
}

// A null window gives a null handle, so the focus code can compare against views that may not
// exist.
HWND HandleOf(const CWnd* pWnd)
{
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

// The window that has the keyboard focus now; null when none of the layer's has it.
HWND GetFocusWindow()
{
    QWidget* widget = QApplication::focusWidget();
    return widget ? kez::ui::WindowFromWidget(widget) : nullptr;
}

HWND GetParentWindow(HWND hWnd)
{
    const CWnd* pWnd = CWnd::FromHandle(hWnd);
    return pWnd ? HandleOf(pWnd->GetParent()) : nullptr;
}

// Does nothing for a null window or one without a widget, so the result of FindFocusableChild can
// be passed in unchecked.
void SetFocusTo(CWnd* pWnd)
{
    if (QWidget* widget = pWnd ? pWnd->GetWidget() : nullptr)
        widget->setFocus(Qt::TabFocusReason);
}

// A view or toolbar takes the focus in its first focusable child, as its own focus
// handler would hand it on.
void FocusWindowOrChild(CWnd* pWnd)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return;
    CWnd* child = CMainFrame::FindFocusableChild(pWnd, false);
    SetFocusTo(child ? child : pWnd);
}

// The archive export view takes Ctrl+N for itself.
bool IsArchiveExportView(const CWnd* pWnd)
{
    const auto* object = dynamic_cast<const CObject*>(pWnd);
    // Walks up the runtime class chain and compares names, so a class derived from the view counts
    // as well.
    for (const CRuntimeClass* rtc = object ? object->GetRuntimeClass() : nullptr; rtc; rtc = rtc->m_pBaseClass) {
        if (rtc->m_lpszClassName && std::strcmp(rtc->m_lpszClassName, "CVViewArchiveExport") == 0)
            return true;
    }
    return false;
}

bool IsInArchiveExportView(HWND hWnd)
{
    // Starts at the window itself and climbs its parents, because the key message usually names a
    // control inside the view.
    for (const CWnd* pWnd = CWnd::FromHandlePermanent(hWnd); pWnd; pWnd = pWnd->GetParent()) {
        if (IsArchiveExportView(pWnd))
            return true;
    }
    return false;
}

} // namespace

// TRUE ends the message here and FALSE lets it go on to normal handling. The modifiers are sampled
// now and decide, with the message and key, which action results.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    const SMainFrameKey key = GetMainFrameKey(pMsg->message, pMsg->wParam, IsHeld(static_cast<int>(VK_MENU)),
                                              IsHeld(static_cast<int>(VK_CONTROL)), IsHeld(static_cast<int>(VK_SHIFT)));
    // Keys typed while a modal dialog runs are the dialog's: nothing of the frame opens
    // behind it.
    if (key.action != EMainFrameKey::eNone && QApplication::activeModalWidget())
        return FALSE;
    switch (key.action) {
    case EMainFrameKey::eNone:
        return FALSE;
    case EMainFrameKey::eSwallow:
        return TRUE;
    case EMainFrameKey::eFocusCycle:
        return CycleFocus();
    case EMainFrameKey::eCommand:
        return RunKeyCommand(key.command, *pMsg);
    }
    return FALSE;
}

// Returns TRUE when the key is used up, even if the command had nothing to do. Commands without a
// case of their own are tried as feature windows, and FALSE is left for those that are not.
BOOL CMainFrame::RunKeyCommand(UINT command, const MSG& msg)
{
    switch (command) {
    case ID_SERVER_LOGIN:
        OnServerLogin();
        return TRUE;
    case ID_SERVER_LOGOUT:
        // With no server logged in the key is still consumed, but no logout starts.
        if (HasLoggedInServer())
            OnServerLogout();
        return TRUE;
    case ID_SERVER_EXIT:
        // A repeated exit key must not start a second close while the first is still going through
        // its stages.
        if (!m_bCloseInProgress)
            CloseInStages(true);
        return TRUE;
    case ID_VIEW_REFRESH_EXPLORER:
        OnRefreshExplorer();
        return TRUE;
    case ID_VIEW_CHAT:
    case ID_SERVER_JOURNAL:
    case ID_TOOLS_RUNNING_DEPLOY_TASKS:
    case ID_TOOLS_SCHEDULED_DEPLOY_TASKS:
    case ID_TOOLS_FINISHED_DEPLOY_TASKS:
        OnTogglePane(command);
        return TRUE;
    case ID_TOOLS_MONITOR_SERVERS:
        OpenMonitorServers();
        return TRUE;
    case ID_TOOLS_PREFERENCES:
        OnPreferences(command);
        return TRUE;
    case ID_IMPORT_DATA:
    case ID_IMPORT_ARCHIVES:
    case ID_IMPORT_SELECTED_ARCHIVES:
    case ID_IMPORT_RESUME:
        OnImport(command);
        return TRUE;
    case ID_VIEW_DUPLICATES:
        // Inside that view N must not open the duplicates window, so the key ends here. In other
        // windows the command goes on to the feature window test below.
        if (msg.wParam == 'N' && IsInArchiveExportView(msg.hwnd))
            return TRUE;
        break;
    default:
        break;
    }
    if (!IsFeatureWindowCommand(command))
        return FALSE;
    OnFeatureWindow(command);
    return TRUE;
}

// Moves the focus one stop along the ring: servers tool bar, tree, explorer list, archives tree,
// archives list, chat users, chat view, then the tool bar again. The current stop is found by the
// parent of the focused window, since the focus sits in a child of each view. FALSE leaves the Tab
// key to normal handling.
BOOL CMainFrame::CycleFocus()
{
    if (!m_pExploreFrame)
        return TRUE;
    CWnd* list = m_pExploreFrame->GetViewWnd();
    const HWND focus = GetFocusWindow();
    // With no focus in the layer, or with it on the frame itself, the cycle starts at the
    // explorer's list.
    if (!focus || focus == m_hWnd) {
        FocusWindowOrChild(list);
        return TRUE;
    }
    const HWND parent = GetParentWindow(focus);
    // Past this test parent is not null, so a missing tool bar or view, whose handle is null, can
    // never match in the comparisons below.
    if (!parent)
        return TRUE;
    CVExploreDockablePanesManager* manager = CVExploreFrame::GetExplorePanesManager(m_pExploreFrame);
    CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBar(manager, ID_VIEW_TOOLBAR_SERVERS_AND_FOLDERS);
    CWnd* tree = CVExploreFrame::GetViewServersAndFolders(m_pExploreFrame);
    IFeatureWindows& features = GetFeatureWindows();
    CWnd* chatUsers = features.GetChatServersAndUsersView();
    CWnd* chatView = features.GetChatView();
    // The tool bar is left only from the child that FindFocusableChild returns. From its other
    // children no branch matches and the function ends in FALSE.
    if (parent == HandleOf(toolBar) && focus == HandleOf(FindFocusableChild(toolBar, false))) {
        FocusWindowOrChild(tree && tree->IsWindowVisible() ? tree : list);
        return TRUE;
    }
    if (parent == HandleOf(tree)) {
        FocusWindowOrChild(list);
        return TRUE;
    }
    // The archives window's tree and list follow the explorer's list while its pane shows.
    CWnd* archives = m_pArchivesPane && m_pArchivesPane->GetSafeHwnd() && m_pArchivesPane->IsVisible()
                         ? m_pArchivesPane->GetInnerWindow()
                         : nullptr;
    const auto shown = [](CWnd* pWnd) { return pWnd && pWnd->GetSafeHwnd() && pWnd->IsWindowVisible(); };
    CWnd* archivesTree = archives ? GetArchivesWindow().GetTreeWindow(archives) : nullptr;
    CWnd* archivesList = archives ? GetArchivesWindow().GetContentWindow(archives) : nullptr;
    // Hidden windows become null here, so the steps below need only a null test. With the tree
    // hidden and the list shown, Tab goes from the explorer's list straight to the archives list.
    if (!shown(archivesTree))
        archivesTree = nullptr;
    if (!shown(archivesList))
        archivesList = nullptr;
    // Shared by every stop that can be the last before the chat: a hidden or missing chat users
    // view is skipped and the ring closes at the tool bar.
    const auto focusAfterArchives = [&] {
        if (chatUsers && chatUsers->IsWindowVisible())
            FocusWindowOrChild(chatUsers);
        else
            FocusWindowOrChild(toolBar);
    };
    if (parent == HandleOf(list)) {
        if (archivesTree || archivesList)
            FocusWindowOrChild(archivesTree ? archivesTree : archivesList);
        else
            focusAfterArchives();
        return TRUE;
    }
    if (archivesTree && parent == HandleOf(archivesTree)) {
        if (archivesList)
            FocusWindowOrChild(archivesList);
        else
            focusAfterArchives();
        return TRUE;
    }
    if (archivesList && parent == HandleOf(archivesList)) {
        focusAfterArchives();
        return TRUE;
    }
    if (!m_pChatPane)
        return FALSE;
    if (parent == HandleOf(chatUsers)) {
        SetFocusTo(FindFocusableChild(chatView, true));
        return TRUE;
    }
    if (parent == HandleOf(chatView)) {
        // Only this child hands the focus back to the tool bar. From another child of the chat
        // view the focus stays and the key is still consumed.
        if (focus == HandleOf(FindFocusableChild(chatView, false)))
            FocusWindowOrChild(toolBar);
        return TRUE;
    }
    return FALSE;
}

LRESULT CMainFrame::OnActivateMessage(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the activation state and the high word the minimized flag:
    // 0x00010001 gives state 1 and minimized, which OnActivate ignores.
    OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
    return 0;
}

// Deactivation remembers which view holds the focus and activation gives it back. A minimized
// frame returns early, so the view remembered before stays remembered.
void CMainFrame::OnActivate(UINT nState, CWnd*, BOOL bMinimized)
{
    if (bMinimized)
        return;
    CWnd* list = m_pExploreFrame ? m_pExploreFrame->GetViewWnd() : nullptr;
    if (nState == WA_INACTIVE) {
        // The frame's own focus child: the application's may already be in the window
        // that takes the activation.
        QWidget* frameWidget = GetWidget();
        QWidget* focusWidget = frameWidget ? frameWidget->focusWidget() : nullptr;
        const HWND focus = focusWidget ? kez::ui::WindowFromWidget(focusWidget) : nullptr;
        if (!m_pExploreFrame || !focus)
            return;
        // Cleared only once a focus is known. If no candidate below matches, it stays null and the
        // next activation leaves the focus alone.
        m_hWndRememberedFocus = nullptr;
        if (focus == m_hWnd) {
            m_hWndRememberedFocus = HandleOf(list);
            return;
        }
        const HWND parent = GetParentWindow(focus);
        if (!parent)
            return;
        CVExploreDockablePanesManager* manager = CVExploreFrame::GetExplorePanesManager(m_pExploreFrame);
        IFeatureWindows& features = GetFeatureWindows();
        // These are the containers, not the controls in them: what is remembered is the view
        // around the focus. Missing ones give null and are skipped in the loop.
        const HWND candidates[] = {
            HandleOf(CVExploreDockablePanesManager::GetToolBar(manager, ID_VIEW_TOOLBAR_SERVERS_AND_FOLDERS)),
            HandleOf(CVExploreDockablePanesManager::GetToolBar(manager, ID_VIEW_TOOLBAR_FOLDERS_AND_FILES)),
            HandleOf(CVExploreFrame::GetViewServersAndFolders(m_pExploreFrame)),
            HandleOf(list),
            HandleOf(features.GetChatServersAndUsersView()),
            HandleOf(features.GetChatView()),
        };
        for (HWND candidate : candidates) {
            if (candidate && candidate == parent) {
                m_hWndRememberedFocus = candidate;
                return;
            }
        }
        return;
    }
    if (!m_hWndRememberedFocus)
        return;
    CWnd* remembered = CWnd::FromHandle(m_hWndRememberedFocus);
    // The window may have gone while the frame was inactive, so the handle must still lead to a
    // window with a widget.
    if (!remembered || !remembered->GetWidget())
        return;
    // A key that closed a dialog over the list (Enter, say) must not reach the list.
    if (m_hWndRememberedFocus == HandleOf(list)) {
        QWidget* widget = remembered->GetWidget();
        // Posted keys wait at the widget that had the focus, which may lie at any depth.
        // findChildren leaves out the widget itself, so its own events are removed after the loop.
        for (QWidget* target : widget->findChildren<QWidget*>()) {
            QCoreApplication::removePostedEvents(target, QEvent::KeyPress);
            QCoreApplication::removePostedEvents(target, QEvent::KeyRelease);
        }
        QCoreApplication::removePostedEvents(widget, QEvent::KeyPress);
        QCoreApplication::removePostedEvents(widget, QEvent::KeyRelease);
    }
    // A focus child inside the remembered window keeps the focus, as the user left it.
    QWidget* frameWidget = GetWidget();
    QWidget* current = frameWidget ? frameWidget->focusWidget() : nullptr;
    // isAncestorOf is false for the widget itself, hence the separate equality test.
    if (current && (current == remembered->GetWidget() || remembered->GetWidget()->isAncestorOf(current))) {
        current->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The frame's focus child is elsewhere or absent, so the remembered view takes the focus in
    // its focusable child, or itself if it has none.
    FocusWindowOrChild(remembered);
}
