/*
 * Runs the application's main window: an explore view as client, six dockable panes around it, and
 * the handlers that route menu commands and messages to them. LoadMainFrame starts creation,
 * during which OnCreateClient makes the view and OnCreate makes, docks and tabs the panes. Pane
 * contents come later, when a pane is first shown or when an idle pass through UpdatePaneActivity
 * finds it visible. The pane pointers are shared by nearly all of this and become null again in
 * DestroyPanes, so handlers test them. m_bLoading and m_bCloseInProgress decide whether a close
 * request starts, waits or is ignored.
 */
#include "gui/shell/frame/MainFrame.h"

#include "base/abstractdata/RowLog.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LogMessageBase.h"
#include "base/utilities/VMyLogMessageDistributor.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/TabbedPane.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/shell/frame/MainFrameServices.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/ManagedWindowCommands.h"
#include "gui/shell/seams/ArchivesWindowSeam.h"
#include "gui/shell/seams/FeatureWindows.h"
#include "gui/shell/seams/JournalWindowSeam.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/ImportPreCheck.h"
#include "gui/shell/startup/RunningProcesses.h"
#include "gui/shell/startup/StartupLogin.h"

#include <QDockWidget>
#include <QWidget>

IMPLEMENT_DYNCREATE(CMainFrame, "CMainFrame", CFrameWndEx)

namespace {

// A message with this id carries a heap-allocated CRowLog in wParam, and the receiver owns it:
// OnLogMessage deletes the row. A sender must not touch the row after handing it over. The id is
// only known at run time, so the message map has to use ON_REGISTERED_MESSAGE for it.
const UINT g_logMessage =
    kez::win::RegisterWindowMessageOwned<CRowLog>(L"CMainFrame::gm_LogMessage", kez::win::EParamOwner::WParam);

// WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM | CBRS_FLOAT_MULTI |
// CBRS_TOOLTIPS, not visible at creation.
constexpr DWORD kPaneStyle = 0x46008250;
// The default height of a pane: the client height divided by 2.4.
constexpr int kPaneHeightNumerator = 5;
// The ratio is kept in integers, so the multiplication must come before the division: a client
// area 700 high gives 3500 / 12 = 291, whereas 5 / 12 worked out first would be 0.
constexpr int kPaneHeightDenominator = 12;

// The windows whose frames follow the main frame's activation, in the order told.
constexpr unsigned kActivatedWindows[] = {IDW_MANAGED_VR_STUDIO_SETUPS, IDW_MANAGED_ALERTS, IDW_MANAGED_GROUPS,
                                          IDW_MANAGED_USERS};

// The windows closed at the end of the program's close, by their commands, in this order.
constexpr unsigned kClosedAtExit[] = {ID_TOOLS_ADDONS,     ID_TOOLS_USERS,           ID_TOOLS_GROUPS,
                                      ID_SERVER_ALERTS,    ID_EXTRA_VR_STUDIO_SETUP, ID_SERVER_DIFFERENCES,
                                      ID_TAVIK_DIFFERENCES};

// Counted from zero, so this is the third submenu of the menu bar. EditMenuAtCreation looks for
// the deploy agent item only there; if the menus are rearranged it finds no match and deletes
// nothing.
constexpr int kToolsMenuPosition = 2;

} // namespace

const UINT CMainFrameBase::m_stcuiMessageClosePopupMenu =
    ::RegisterWindowMessageW(L"CMainFrameBase::m_stcuiMessageClosePopupMenu");

// TRUE lets the close go ahead. A single pane answers for itself; in a tab group only the pane on
// the active tab is asked, and the other tabs have no say. Whatever is neither kind may close.
BOOL CMainFrameBase::OnCloseDockingPane(CDockablePane* pWnd)
{
    if (auto* pane = dynamic_cast<CVDockablePaneBase*>(pWnd))
        return pane->CanClosePane() ? TRUE : FALSE;
    if (auto* tabbed = dynamic_cast<CTabbedPane*>(pWnd)) {
        CMFCBaseTabCtrl* tabs = tabbed->GetUnderlyingWindow();
        if (!tabs)
            return TRUE;
        if (auto* pane = dynamic_cast<CVDockablePaneBase*>(tabbed->GetTabWnd(tabs->GetActiveTab())))
            return pane->CanClosePane() ? TRUE : FALSE;
    }
    return TRUE;
}

// Handles the closing of a floating window. FALSE keeps it open, and only a CVDockablePaneBase can
// ask for that; a missing window or any other content is let go.
BOOL CMainFrameBase::OnCloseMiniFrame(CPaneFrameWnd* pWnd)
{
    if (!pWnd)
        return TRUE;
    auto* dockable = dynamic_cast<CDockablePane*>(pWnd->GetPane());
    if (!dockable)
        return TRUE;
    auto* pane = dynamic_cast<CVDockablePaneBase*>(dockable);
    if (pane && !pane->CanClosePane())
        return FALSE;
    // Reached only after the pane has agreed to close, so a refused close hides nothing. The pane
    // is told first, while its child panes are still showing, and they are hidden afterwards.
    if (pane && pane->GetSafeHwnd()) {
        pane->OnBeforeHide();
        pane->HideChildPanes();
    }
    return TRUE;
}

void CMainFrameBase::OnClosePopupMenu(CMFCPopupMenu* pMenuPopup)
{
    CFrameWndEx::OnClosePopupMenu(pMenuPopup);
}

// A range entry takes every id between its two bounds, so the ids inside must stay together and a
// new id numbered into a range is routed to that handler. Entries with equal bounds serve one
// command. ID_TAVIK_IMPORT is split: OnFeatureWindow runs it, but OnUpdateImport sets its menu
// state along with the other imports.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWndEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(CMainFrame::m_stcuiFinalCloseStage, &CMainFrame::OnFinalCloseStage)
ON_COMMAND(ID_TOOLS_MONITOR_SERVERS, &CMainFrame::OnMonitorServers)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLS_MONITOR_SERVERS, ID_TOOLS_MONITOR_SERVERS, &CMainFrame::OnUpdateMonitorServers)
ON_REGISTERED_MESSAGE(g_logMessage, &CMainFrame::OnLogMessage)
ON_REGISTERED_MESSAGE(CVMyLogMessageDistributor::m_stcuiLogMessage, &CMainFrame::OnDistributedLogMessage)
ON_REGISTERED_MESSAGE(CVDesktopAlertWnd::g_cuiMessageURLClicked, &CMainFrame::OnDesktopAlertClicked)
// Server failover notices
ON_REGISTERED_MESSAGE(CKezDbServers::g_msgServerChanged, &CMainFrame::OnServerChanged)
ON_REGISTERED_MESSAGE(CKezDbServers::g_msgConnectionLost, &CMainFrame::OnServerConnectionLost)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
ON_COMMAND_RANGE(ID_VIEW_ARCHIVES, ID_VIEW_CHAT, &CMainFrame::OnTogglePane)
ON_COMMAND_RANGE(ID_SERVER_JOURNAL, ID_SERVER_JOURNAL, &CMainFrame::OnTogglePane)
ON_COMMAND_RANGE(ID_TOOLS_RUNNING_DEPLOY_TASKS, ID_TOOLS_FINISHED_DEPLOY_TASKS, &CMainFrame::OnTogglePane)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_ARCHIVES, ID_VIEW_CHAT, &CMainFrame::OnUpdateTogglePane)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_JOURNAL, ID_SERVER_JOURNAL, &CMainFrame::OnUpdateTogglePane)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLS_RUNNING_DEPLOY_TASKS, ID_TOOLS_FINISHED_DEPLOY_TASKS,
                           &CMainFrame::OnUpdateTogglePane)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR_MAIN, ID_VIEW_TOOLBAR_LAYOUT, &CMainFrame::OnToggleExploreToolBar)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR_MAIN, ID_VIEW_TOOLBAR_LAYOUT, &CMainFrame::OnUpdateToggleExploreToolBar)
ON_COMMAND(ID_VIEW_PANEL_SERVERS_AND_FOLDERS, &CMainFrame::OnPanelServersAndFolders)
ON_COMMAND(ID_VIEW_PANEL_SEARCH, &CMainFrame::OnPanelSearch)
ON_COMMAND(ID_VIEW_PANEL_ADDONS, &CMainFrame::OnPanelAddOns)
ON_COMMAND(ID_VIEW_REFRESH_EXPLORER, &CMainFrame::OnRefreshExplorer)
ON_COMMAND_RANGE(ID_IMPORT_DATA, ID_IMPORT_RESUME, &CMainFrame::OnImport)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMPORT_DATA, ID_IMPORT_RESUME, &CMainFrame::OnUpdateImport)
ON_UPDATE_COMMAND_UI_RANGE(ID_TAVIK_IMPORT, ID_TAVIK_IMPORT, &CMainFrame::OnUpdateImport)
ON_COMMAND(ID_SERVER_EXIT, &CMainFrame::OnExit)
ON_COMMAND(ID_SERVER_LOGIN, &CMainFrame::OnServerLogin)
ON_COMMAND(ID_SERVER_LOGIN_ONE, &CMainFrame::OnServerLogin)
ON_COMMAND(ID_SERVER_LOGIN_MULTIPLE, &CMainFrame::OnServerLoginMultiple)
ON_COMMAND(ID_SERVER_LOGOUT, &CMainFrame::OnServerLogout)
ON_COMMAND(ID_SERVER_LOGOUT_ONE, &CMainFrame::OnServerLogout)
ON_COMMAND(ID_SERVER_LOGOUT_ALL, &CMainFrame::OnServerLogoutAll)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_LOGIN, ID_SERVER_LOGIN, &CMainFrame::OnUpdateServerLogin)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_LOGIN_ONE, ID_SERVER_LOGIN_MULTIPLE, &CMainFrame::OnUpdateServerLogin)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_LOGOUT, ID_SERVER_LOGOUT, &CMainFrame::OnUpdateServerLogout)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_LOGOUT_ONE, ID_SERVER_LOGOUT_ALL, &CMainFrame::OnUpdateServerLogout)
ON_MESSAGE(WM_INITMENUPOPUP, &CMainFrame::OnInitMenuPopup)
ON_COMMAND(ID_TOOLS_EXPORT_SETTINGS, &CMainFrame::OnExportSettings)
ON_COMMAND(ID_TOOLS_IMPORT_SETTINGS, &CMainFrame::OnImportSettings)
ON_COMMAND(ID_TOOLS_CONFIGURE_DEPLOY_AGENT, &CMainFrame::OnConfigureDeployAgent)
ON_COMMAND(ID_INFO_ABOUT, &CMainFrame::OnAbout)
ON_COMMAND_RANGE(ID_LAYOUT_LOAD_FIRST, ID_LAYOUT_LOAD_LAST, &CMainFrame::OnLoadLayout)
ON_UPDATE_COMMAND_UI_RANGE(ID_LAYOUT_LOAD_FIRST, ID_LAYOUT_LOAD_LAST, &CMainFrame::OnUpdateLoadLayout)
ON_COMMAND(ID_LAYOUT_SAVE, &CMainFrame::OnSaveLayout)
ON_UPDATE_COMMAND_UI_RANGE(ID_LAYOUT_SAVE, ID_LAYOUT_SAVE, &CMainFrame::OnUpdateSaveLayout)
ON_COMMAND(ID_LAYOUT_SAVE_AS, &CMainFrame::OnSaveLayoutAs)
ON_UPDATE_COMMAND_UI_RANGE(ID_LAYOUT_SAVE_AS, ID_LAYOUT_SAVE_AS, &CMainFrame::OnUpdateSaveLayoutAs)
ON_COMMAND(ID_LAYOUT_LOCK, &CMainFrame::OnToggleLayoutLock)
ON_UPDATE_COMMAND_UI_RANGE(ID_LAYOUT_LOCK, ID_LAYOUT_LOCK, &CMainFrame::OnUpdateToggleLayoutLock)
ON_COMMAND(ID_LAYOUT_MAINTAIN, &CMainFrame::OnMaintainLayouts)
// The feature windows, the preferences, the panels, the filtered users and activation.
ON_COMMAND_RANGE(ID_VIEW_DUPLICATES, ID_VIEW_DUPLICATES, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_TOOLS_SEARCH_BY_UUID, ID_TOOLS_KEYWORDS, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_VIEW_ACTIVE_SESSIONS, ID_VIEW_OBJECT_TYPES, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_SERVER_TERMINALS, ID_SERVER_SHUTDOWN, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_TOOLS_ADDONS, ID_TOOLS_ADDONS, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_SERVER_DIFFERENCES, ID_TAVIK_DIFFERENCES, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_SERVER_ALERTS, ID_SERVER_ALERTS, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_EXTRA_VR_STUDIO_SETUP, ID_EXTRA_VR_STUDIO_SETUP, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_SERVER_CHECK, ID_SERVER_CHECK, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_TOOLS_USERS, ID_TOOLS_GROUPS, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_TAVIK_CREATE_DEPLOY_TASK, ID_TAVIK_CREATE_DEPLOY_TASK, &CMainFrame::OnFeatureWindow)
ON_COMMAND_RANGE(ID_TAVIK_IMPORT, ID_TAVIK_IMPORT, &CMainFrame::OnFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_DUPLICATES, ID_VIEW_DUPLICATES, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLS_SEARCH_BY_UUID, ID_TOOLS_KEYWORDS, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_ACTIVE_SESSIONS, ID_VIEW_OBJECT_TYPES, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_TERMINALS, ID_SERVER_SHUTDOWN, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLS_ADDONS, ID_TOOLS_ADDONS, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_DIFFERENCES, ID_TAVIK_DIFFERENCES, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_ALERTS, ID_SERVER_ALERTS, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_EXTRA_VR_STUDIO_SETUP, ID_EXTRA_VR_STUDIO_SETUP, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_CHECK, ID_SERVER_CHECK, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLS_USERS, ID_TOOLS_GROUPS, &CMainFrame::OnUpdateFeatureWindow)
ON_UPDATE_COMMAND_UI_RANGE(ID_TAVIK_CREATE_DEPLOY_TASK, ID_TAVIK_CREATE_DEPLOY_TASK, &CMainFrame::OnUpdateFeatureWindow)
ON_COMMAND_RANGE(ID_TOOLS_PREFERENCES, ID_TOOLS_PREFERENCES, &CMainFrame::OnPreferences)
ON_COMMAND_RANGE(ID_IMPORT_PREFERENCES, ID_IMPORT_PREFERENCES, &CMainFrame::OnPreferences)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLS_PREFERENCES, ID_TOOLS_PREFERENCES, &CMainFrame::OnUpdatePreferences)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMPORT_PREFERENCES, ID_IMPORT_PREFERENCES, &CMainFrame::OnUpdatePreferences)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_PANEL_SERVERS_AND_FOLDERS, ID_VIEW_PANEL_ADDONS, &CMainFrame::OnUpdatePanel)
ON_MESSAGE(CMainFrame::kMessageFilteredUsers, &CMainFrame::OnFilteredUsers)
ON_MESSAGE(WM_ACTIVATE, &CMainFrame::OnActivateMessage)
END_MESSAGE_MAP()

UINT CMainFrame::GetLogMessageId()
{
    return g_logMessage;
}

// The menu commands of the managed windows are this frame's; they are installed by the time
// its command updates ask for them.
CMainFrame::CMainFrame()
{
    kez::shell::InstallManagedWindowCommands();
}

// After a normal DestroyWindow the pane pointers are already null and DestroyPanes does nothing.
// It has work here when creation failed or no window was ever made.
CMainFrame::~CMainFrame()
{
    // Panes whose window never existed are still ours.
    DestroyPanes();
}

// Creates the window and returns whether that worked. A close recorded by OnClose in the meantime
// is posted, not sent, so it is handled from the message loop after this method has returned. If
// loading fails there is no window to close and the request lapses.
bool CMainFrame::LoadMainFrame(UINT resourceId, DWORD style)
{
    // The flag must cover the whole of LoadFrame, because OnClose and PostNcDestroy can both be
    // reached from inside it and behave differently while it is set.
    m_bLoading = true;
    const bool loaded = LoadFrame(resourceId, style) != FALSE;
    m_bLoading = false;
    // A close asked for while the window was being made runs once it exists.
    if (loaded && m_bCloseWhenLoaded)
        PostMessage(WM_CLOSE);
    return loaded;
}

void CMainFrame::PostNcDestroy()
{
    // In MFC a frame window deletes its own object at this point. If creation fails inside
    // LoadFrame, the window is destroyed while LoadMainFrame is still running on this object and
    // about to write m_bLoading, so the base step must be left out; the object then stays with its
    // owner.
    if (!m_bLoading)
        CMainFrameBase::PostNcDestroy();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    // Both changes have to follow the base call, which in MFC adds the sunken client edge and may
    // fill in a window class of its own.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // Class style 0 with no cursor, brush or icon given: Windows does not repaint the whole frame
    // on each size change and does not erase its background with a class brush.
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    // The context passed in is ignored. This local one names CVExploreFrame as the class to
    // create, so the client is the same kind whatever the caller of LoadFrame supplied.
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CVExploreFrame);
    // AFX_IDW_PANE_FIRST is the id by which the MFC frame layout finds the window that fills the
    // space left by bars and panes. With another id the client would not be resized with the
    // frame.
    CWnd* client = CreateView(&context, AFX_IDW_PANE_FIRST);
    if (!client)
        return FALSE;
    // This pointer is for access only: the client belongs to the window tree, and OnDestroy resets
    // the pointer when the frame's window goes. A client of the wrong type makes creation fail.
    m_pExploreFrame = dynamic_cast<CVExploreFrame*>(client);
    if (!m_pExploreFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return FALSE;
    }
    m_pExploreFrame->SetWindowText(L"QZ Manager Explore Frame");
    return TRUE;
}

// Makes one pane and its window. The member is passed by reference and set before the window is
// created, so when Create fails the pane object is still reachable and DestroyPanes deletes it.
template <class Pane>
bool CMainFrame::CreatePane(Pane*& pane, const wchar_t* title, UINT id, UINT iconId, bool checkUnset)
{
    if (checkUnset && pane)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    // Allocation without exceptions turns a lack of memory into a null pointer, which OnCreate
    // reports as -1 like any other failed pane.
    pane = new (std::nothrow) Pane;
    if (!pane)
        return false;
    CRect client;
    GetClientRect(&client);
    // Truncated toward zero, as client height / 2.4.
    const int height = client.Height() * kPaneHeightNumerator / kPaneHeightDenominator;
    if (!pane->Create(title, this, CRect(0, 0, client.Width(), height), TRUE, id, kPaneStyle, AFX_CBRS_REGULAR_TABS,
                      AFX_DEFAULT_DOCKING_PANE_STYLE))
        return false;
    pane->EnableDocking(CBRS_ALIGN_ANY);
    const HICON icon = LoadImageIcon(iconId, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return true;
}

// Returns -1 to abandon the window, 0 to go on. The steps build on each other: panes must exist
// before they are docked, be docked before they are tabbed, and be tabbed before their first-show
// hooks are set.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Comes before the base call because that call creates the explore frame through
    // OnCreateClient; the search history is therefore loaded before the frame exists.
    kez::shell::GetExploreSearch().LoadSearchHistory();
    if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The chain stops at the first pane that fails. Panes made before it stay in their members and
    // are cleaned up by DestroyPanes.
    if (!CreatePane(m_pArchivesPane, L"Archives", IDP_MAIN_ARCHIVES, 889, false) ||
        !CreatePane(m_pChatPane, L"Messages (Chat)", IDP_MAIN_CHAT, 650, false) ||
        !CreatePane(m_pJournalPane, L"Journal", IDP_MAIN_JOURNAL, 657, true) ||
        !CreatePane(m_pRunningPane, L"Running deploy tasks", IDP_MAIN_DEPLOY_TASKS_RUNNING, 652, true) ||
        !CreatePane(m_pScheduledPane, L"Scheduled deploy tasks", IDP_MAIN_DEPLOY_TASKS_SCHEDULED, 653, true) ||
        !CreatePane(m_pFinishedPane, L"Finished deploy tasks", IDP_MAIN_DEPLOY_TASKS_FINISHED, 651, true))
        return -1;
    // The frame has to accept docking on its sides before the DockPane calls below can place
    // anything.
    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    // The order decides the arrangement before any layout is loaded.
    DockPane(m_pJournalPane);
    DockPane(m_pChatPane);
    DockPane(m_pRunningPane);
    DockPane(m_pScheduledPane);
    DockPane(m_pFinishedPane);
    DockPane(m_pArchivesPane);
    TabPanesTogether();
    // The hooks are set only after TabPanesTogether, since joining a tab group shows panes for a
    // moment and that must not count as a first show. They capture this, which holds because
    // DestroyPanes deletes the panes before the frame object is gone.
    m_pArchivesPane->SetOnFirstShow([this] { EnsureArchivesWindow(true); });
    m_pJournalPane->SetOnFirstShow([this] { EnsureJournalWindow(true); });
    // The pane is captured by value, so each hook keeps its own pane and not the loop variable,
    // which is gone by the time the hook runs.
    for (CVDeployTasksDockablePaneBase* pane : GetDeployTaskPanes())
        pane->SetOnFirstShow([this, pane] { EnsureDeployTaskWindow(pane, true); });
    EditMenuAtCreation();
    // The frame accepts no drop: its widget takes none.
    return 0;
}

void CMainFrame::TabPanesTogether()
{
    // The journal pane comes first and leads the group: each of the others is attached to it, in
    // the same order in which OnCreate docked them.
    CVDockablePaneBase* const panes[] = {m_pJournalPane,   m_pChatPane,     m_pRunningPane,
                                         m_pScheduledPane, m_pFinishedPane, m_pArchivesPane};
    for (CVDockablePaneBase* pane : panes) {
        if (pane != panes[0])
            pane->AttachToTabWnd(panes[0], DM_SHOW, FALSE);
    }
    // Joining a group shows a pane's window; none was visible before.
    for (CVDockablePaneBase* pane : panes) {
        // Hiding is a second loop because a later pane joining the group could show an earlier one
        // again. It acts on the Qt dock widget directly; a pane without one is passed over.
        if (QDockWidget* dock = pane->GetDockWidget())
            dock->hide();
    }
}

// Removes the menu items that do not apply here. Without a menu there is nothing to do. Items
// deleted by command are found wherever they stand, while the deploy agent item is searched for by
// position because the separator before it has no command of its own.
void CMainFrame::EditMenuAtCreation()
{
    CMenu* menu = GetMenu();
    if (!menu)
        return;
    menu->DeleteMenu(ID_TOOLS_USER_TABLES, MF_BYCOMMAND);
    if (!IsLocalDeployAgentInstalled(nullptr)) {
        // The item and the separator that stands before it, found by the item itself so
        // that no other item is taken when the menu differs.
        if (CMenu* tools = menu->GetSubMenu(kToolsMenuPosition)) {
            for (int pos = 0; pos < tools->GetMenuItemCount(); ++pos) {
                // Separators and items that open a submenu do not report a command's id, so they
                // never match and the loop passes over them.
                if (tools->GetMenuItemID(pos) != ID_TOOLS_CONFIGURE_DEPLOY_AGENT)
                    continue;
                // The item goes first because removing it does not move anything before it. With
                // the separator at 4 and the item at 5, position 4 is still the separator after 5
                // is deleted; the other way round the item would slip to 4.
                tools->DeleteMenu(static_cast<UINT>(pos), MF_BYPOSITION);
                // The test for pos > 0 comes first, so an item at the top of the menu never leads
                // to a position of -1, which would turn into a huge unsigned value.
                if (pos > 0 && (tools->GetMenuState(static_cast<UINT>(pos - 1), MF_BYPOSITION) & MF_SEPARATOR))
                    tools->DeleteMenu(static_cast<UINT>(pos - 1), MF_BYPOSITION);
                break;
            }
        }
    }
    menu->DeleteMenu(ID_VIEW_PANEL_PREVIEW, MF_BYCOMMAND);
    // Windows does not redraw a menu bar by itself when its menu is changed after the window
    // exists.
    DrawMenuBar();
}

// Entries can be null, before a pane is made and after DestroyPanes, so callers that may run at
// those times must test each one.
std::vector<CVDockablePaneBase*> CMainFrame::GetPanes() const
{
    return {m_pArchivesPane, m_pChatPane, m_pJournalPane, m_pRunningPane, m_pScheduledPane, m_pFinishedPane};
}

std::vector<CVDeployTasksDockablePaneBase*> CMainFrame::GetDeployTaskPanes() const
{
    return {m_pFinishedPane, m_pRunningPane, m_pScheduledPane};
}

// Finds a pane by its window's control id and returns its inner window only if that is a
// CVMainPaneFrame. Null therefore has several meanings: no such pane, no window yet, or different
// content inside. UpdatePaneActivity relies on the last of these for the archives pane.
CVMainPaneFrame* CMainFrame::GetPaneFrame(UINT paneId) const
{
    for (CVDockablePaneBase* pane : GetPanes()) {
        if (pane && pane->GetSafeHwnd() && static_cast<UINT>(pane->GetDlgCtrlID()) == paneId)
            return dynamic_cast<CVMainPaneFrame*>(pane->GetInnerWindow());
    }
    return nullptr;
}

void CMainFrame::DestroyPanes()
{
    // The pointer is taken by reference so that the member itself becomes null; this makes a
    // second call harmless. The parameter is generic because the panes are of different classes.
    auto destroy = [](auto*& pane) {
        if (!pane)
            return;
        // The window is destroyed while the object is still whole, so messages sent during its
        // destruction reach a complete pane and not one already in its destructor.
        if (pane->GetSafeHwnd())
            pane->DestroyWindow();
        delete pane;
        pane = nullptr;
    };
    destroy(m_pArchivesPane);
    destroy(m_pRunningPane);
    destroy(m_pScheduledPane);
    destroy(m_pFinishedPane);
    destroy(m_pJournalPane);
    destroy(m_pChatPane);
}

BOOL CMainFrame::DestroyWindow()
{
    // The panes go before the frame's own destruction starts: the window tree of the
    // frame must not lose objects while it is being destroyed.
    if (GetSafeHwnd()) {
        // Done only while the window exists, so a repeated call does not save again. The history
        // is written and the alerts are closed before any pane is taken down.
        kez::shell::GetExploreSearch().SaveSearchHistory();
        m_alerts.CloseAll();
        DestroyPanes();
    }
    return CMainFrameBase::DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    // Servers are detached first, before the base class handles the destruction, and the pending
    // archive job messages are discarded last, when both are done.
    DetachAllServers();
    // The client goes with the frame's window.
    m_pExploreFrame = nullptr;
    CFrameWndEx::OnDestroy();
    kez::shell::GetArchiveJobMessages().DiscardPendingMessages();
}

// There are three cases. During loading the request is only noted, and LoadMainFrame posts it
// again later. Normally it starts the staged close. While that close is running, further requests
// are ignored unless the application is aborting.
void CMainFrame::OnClose()
{
    // Not while the window and its panes are being made.
    if (m_bLoading) {
        m_bCloseWhenLoaded = true;
        return;
    }
    // After a fatal error a close that waits on its timers ends at once.
    if (!m_bCloseInProgress || kez::shell::IsApplicationAborting())
        CloseInStages(false);
}

void CMainFrame::CloseManagedWindowsAtExit()
{
    for (unsigned command : kClosedAtExit) {
        // Reset for each command, so that a window which is not open cannot inherit the handle
        // found for the command before it.
        HWND window = nullptr;
        // The message is sent and not posted: each window has handled its close before the next is
        // looked up, which is what keeps the order of kClosedAtExit.
        if (CVWindowsManager::IsOpenForCommand(&command, &window, nullptr) && window)
            ::SendMessageW(window, WM_CLOSE, 0, 0);
    }
}

void CMainFrame::OnExit()
{
    if (!m_bCloseInProgress)
        CloseInStages(false);
}

LRESULT CMainFrame::OnLogMessage(WPARAM wParam, LPARAM)
{
    auto* row = reinterpret_cast<CRowLog*>(wParam);
    // During a close the line is no longer written, but the row is deleted all the same, because
    // it belongs to this handler whatever happens to its content.
    if (!m_bCloseInProgress)
        WriteEventsLogLine(row);
    delete row;
    return 0;
}

// The console's log messages; no panel shows them, so the frame takes the message over
// and drops it. Without a message, a plain 8-bit text is dropped as well.
LRESULT CMainFrame::OnDistributedLogMessage(WPARAM wParam, LPARAM lParam)
{
    // A non-zero wParam is an owned message object and must be deleted here. Otherwise lParam is
    // read as text that stays with the sender: the result is 0 for a text with content and 1 for a
    // null or empty one.
    if (wParam != 0) {
        delete reinterpret_cast<CVLogMessageBase*>(wParam);
        return 0;
    }
    const auto* text = reinterpret_cast<const char*>(lParam);
    return text && *text ? 0 : 1;
}

// Creates the log on the first real row, so a session without log messages never makes one. The
// row is only read and stays with the caller; a null row gives false.
bool CMainFrame::WriteEventsLogLine(const CRowLog* row)
{
    if (!row)
        return false;
    if (!m_pEventsLog)
        m_pEventsLog = std::make_unique<CMainFrameEventsLog>();
    return m_pEventsLog->WriteEventsLogLine(row);
}

void CMainFrame::ShowDesktopAlert(int kind)
{
    const auto icon = reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_BIG, 0));
    m_alerts.ShowDesktopAlert(this, kind, icon);
}

void CMainFrame::CloseDesktopAlert(int kind, bool lock)
{
    m_alerts.CloseDesktopAlert(kind, lock);
}

// wParam holds the kind of the alert and lParam is expected to be 0. A breach of either is
// reported, and handling goes on. Only the chat and server message kinds have a target, the chat
// pane; a click on another kind changes nothing.
LRESULT CMainFrame::OnDesktopAlertClicked(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    const int kind = static_cast<int>(wParam);
    if (kind == kDesktopAlertChatMessage || kind == kDesktopAlertServerMessage) {
        ShowChatPane();
        CloseDesktopAlert(kind, true);
    }
    return 0;
}

void CMainFrame::ShowChatPane()
{
    if (!m_pChatPane) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    // A minimized window still counts as visible for Windows, so it needs its own test;
    // IsWindowVisible alone would leave it minimized and the pane would be activated out of sight.
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    else if (!IsWindowVisible())
        ShowWindow(SW_SHOWNORMAL);
    m_pChatPane->ActivatePane();
}

void CMainFrame::SyncPaneStates()
{
    UpdatePaneActivity();
}

// Passes the current visibility of the panes on to their contents. It runs on every idle update,
// so anything added here must be cheap and bear being repeated with an unchanged state.
void CMainFrame::UpdatePaneActivity()
{
    // While the frame is minimized nothing is passed on, and the contents keep the state they were
    // last told until an idle update after it is restored.
    if (!GetSafeHwnd() || IsIconic())
        return;
    if (m_pExploreFrame) {
        m_pExploreFrame->NotifySearchPaneVisibility();
        m_pExploreFrame->NotifyAddOnsPaneVisibility();
    }
    const std::pair<CVDockablePaneBase*, UINT> panes[] = {
        {m_pJournalPane, IDP_MAIN_JOURNAL},
        {m_pArchivesPane, IDP_MAIN_ARCHIVES},
        {m_pRunningPane, IDP_MAIN_DEPLOY_TASKS_RUNNING},
        {m_pScheduledPane, IDP_MAIN_DEPLOY_TASKS_SCHEDULED},
        {m_pFinishedPane, IDP_MAIN_DEPLOY_TASKS_FINISHED},
    };
    for (const auto& [pane, id] : panes) {
        // GetPaneFrame returns a frame only for a pane that exists and has a window, so the pane
        // pointer can be used here without a test of its own.
        if (CVMainPaneFrame* frame = GetPaneFrame(id))
            frame->OnPaneVisibility(pane->IsVisible() != FALSE);
    }
    // The journal window follows its pane's visibility on every idle update; a pane that came
    // to show another way than through showing it gets its window here.
    if (m_pJournalPane && m_pJournalPane->GetSafeHwnd()) {
        const bool visible = m_pJournalPane->IsVisible() != FALSE;
        if (visible)
            EnsureJournalWindow(true);
        // Looked up after the step above, so a journal window made just now is told in the same
        // pass. It is also told when the pane is hidden, which is how it learns to stop.
        if (CWnd* journal = m_pJournalPane->GetJournalFrame())
            kez::shell::GetJournalWindow().UpdateActivation(journal, visible);
    }
    // The deploy-task windows follow their panes' visibility on every idle update; a pane that
    // came to show another way than through showing it gets its window here.
    for (CVDeployTasksDockablePaneBase* pane : GetDeployTaskPanes()) {
        if (!pane || !pane->GetSafeHwnd())
            continue;
        const bool visible = pane->IsVisible() != FALSE;
        if (visible)
            EnsureDeployTaskWindow(pane, true);
        if (CWnd* frame = pane->GetDeployTaskFrame())
            kez::shell::GetDeployTaskWindows().UpdateActivation(frame, visible);
    }
    // The archives window is switched on while its pane is visible; a pane that came to show
    // another way than through showing it (its tab, a layout) gets its window here.
    if (m_pArchivesPane && m_pArchivesPane->GetSafeHwnd() && m_pArchivesPane->IsVisible())
        EnsureArchivesWindow(true);
    // Applies only when the pane's inner window is not a CVMainPaneFrame; one of those has already
    // been told in the loop above. Because this follows EnsureArchivesWindow, a new archives
    // window is switched on in the same pass.
    if (m_pArchivesPane && m_pArchivesPane->GetSafeHwnd() && !GetPaneFrame(IDP_MAIN_ARCHIVES)) {
        if (CWnd* archives = m_pArchivesPane->GetInnerWindow(); archives && archives->GetSafeHwnd())
            kez::shell::GetArchivesWindow().SetActive(archives, m_pArchivesPane->IsVisible() != FALSE);
    }
    for (unsigned id : kActivatedWindows)
        CVWindowsManager::NotifyMainFrameActivated(&id);
}

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    UpdatePaneActivity();
    // The import dialog gets its own copy of the message. Posting it lets this pass finish first,
    // and the handle test covers a dialog object whose window is already gone.
    if (CWnd* dialog = kez::shell::GetImportDialogHost().GetImportDialog(); dialog && dialog->GetSafeHwnd())
        dialog->PostMessage(WM_IDLEUPDATECMDUI, wParam, lParam);
    // Comes after UpdatePaneActivity, so menu items and buttons are refreshed from pane states
    // that are already up to date.
    CFrameWndEx::OnIdleUpdateCmdUI();
    return 0;
}

bool CMainFrame::ProcessJournalOnIdle(LONG idleCount)
{
    // The journal's own window takes the idle work if there is one; otherwise it goes to the pane
    // frame that stands in its place. With neither, false reports that nothing is left to do.
    if (CWnd* journal = m_pJournalPane ? m_pJournalPane->GetJournalFrame() : nullptr)
        return kez::shell::GetJournalWindow().ProcessOnIdle(journal, idleCount);
    CVMainPaneFrame* notice = GetPaneFrame(IDP_MAIN_JOURNAL);
    return notice ? notice->ProcessOnIdle(idleCount) : false;
}

void CMainFrame::ApplyLook(bool dockedTabColors)
{
    // The tab colour setting is static and so holds for all tabbed panes, not just this frame's.
    // It is set first so that the layout and the immediate repaint below already use it.
    CTabbedPane::EnableTabAutoColor(dockedTabColors ? TRUE : FALSE);
    AdjustDockingLayout();
    RecalcLayout(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CMainFrame::ApplyTabLook()
{
    AdjustDockingLayout();
    RecalcLayout(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Sets the keyboard focus to the first focusable child of the view, or to the view itself if it
// has none. Nothing happens when the view or its window does not exist.
void CMainFrame::FocusServersAndFoldersView()
{
    CWnd* view = CVExploreFrame::GetViewServersAndFolders(m_pExploreFrame);
    if (!view || !view->GetSafeHwnd())
        return;
    // The view is a form: the focus goes to its tree control.
    CWnd* target = FindFocusableChild(view, false);
    if (!target)
        target = view;
    if (QWidget* widget = target->GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::RemoveMainMenuItem(UINT commandId)
{
    if (CMenu* menu = GetMenu()) {
        menu->DeleteMenu(commandId, MF_BYCOMMAND);
        DrawMenuBar();
    }
}

// Opens the search pane set to one folder, with an empty text. A null server becomes 0 and a null
// folder an empty CUUID. A missing pane or search form is reported as an error, while
// StartFreeTextSearch just returns in that case.
void CMainFrame::SearchInFolder(const unsigned short* serverId, const CUUID* folder)
{
    CVExploreDockablePaneSearch* pane = CVExploreFrame::GetDockablePaneSearch(m_pExploreFrame);
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    if (!pane || !search.HasSearchForm()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    pane->ActivatePane();
    search.SetUpSearch(serverId ? *serverId : 0, folder ? *folder : CUUID(), std::wstring(), false, nullptr);
}

void CMainFrame::StartFreeTextSearch(const std::wstring& text, const unsigned short* serverId, const HWND* window,
                                     bool activate)
{
    CVExploreDockablePaneSearch* pane = CVExploreFrame::GetDockablePaneSearch(m_pExploreFrame);
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    if (!pane || !search.HasSearchForm())
        return;
    // The pane comes to the front only on request, so a search can be set up without taking the
    // user away from the current pane.
    if (activate)
        pane->ActivatePane();
    search.SetUpSearch(serverId ? *serverId : 0, CUUID(), text, true, window ? *window : nullptr);
}

void CMainFrame::SetSearchText(const std::wstring& text, bool searchToolbar)
{
    kez::shell::GetExploreSearch().SetSearchText(text, searchToolbar);
}

void CMainFrame::TogglePaneServersAndFolders(CMainFrame* frame)
{
    // The conditional has the type CVExploreFrame*, so this calls the other overload and not
    // itself. A null main frame becomes a null explore frame, for which that overload does
    // nothing.
    TogglePaneServersAndFolders(frame ? frame->m_pExploreFrame : nullptr);
}

void CMainFrame::TogglePaneSearch(CMainFrame* frame)
{
    TogglePaneSearch(frame ? frame->m_pExploreFrame : nullptr);
}

void CMainFrame::TogglePaneAddOns(CMainFrame* frame)
{
    TogglePaneAddOns(frame ? frame->m_pExploreFrame : nullptr);
}

void CMainFrame::TogglePaneServersAndFolders(CVExploreFrame* frame)
{
    if (frame)
        frame->TogglePane(IDP_EXPLORE_SERVERS_AND_FOLDERS);
}

void CMainFrame::TogglePaneSearch(CVExploreFrame* frame)
{
    if (frame)
        frame->TogglePane(IDP_EXPLORE_SEARCH);
}

void CMainFrame::TogglePaneAddOns(CVExploreFrame* frame)
{
    if (frame)
        frame->TogglePane(IDP_EXPLORE_ADDONS);
}

const std::wstring& CMainFrame::GetWindowsUserName()
{
    return kez::shell::GetWindowsUserName();
}

CWnd* CMainFrame::FindFocusableChild(const CWnd* parent, bool last)
{
    return kez::shell::FindFocusableChild(parent, last);
}

IPropertySheetWindow* CMainFrame::ShowPropertiesOfSelection(CWnd* pParent, const std::vector<CRowFiles*>& rows)
{
    return m_properties.ShowPropertiesOfSelection(pParent, rows, this);
}

IPropertySheetWindow* CMainFrame::ShowPropertiesOfRow(CWnd* pParent, CRowFiles* pRow)
{
    return m_properties.ShowPropertiesOfRow(pParent, pRow, this);
}

IPropertySheetWindow* CMainFrame::ShowProperties(CWnd* pParent, const CUUID& uuid, const std::wstring& name,
                                                 unsigned short type, unsigned short serverId,
                                                 std::uint64_t sizeAndType)
{
    return m_properties.ShowProperties(pParent, uuid, name, type, serverId, sizeAndType, this);
}

void CMainFrame::ForgetPropertySheet(std::uint32_t key)
{
    m_properties.ForgetPropertySheet(key);
}

bool CMainFrame::EvaluateRunningProcesses(int* instances, std::set<DWORD>* importEngines, int* agents)
{
    const SProgramExecutables executables =
        kez::shell::GetProgramExecutables(kez::shell::GetLocalDeployAgent().GetServiceExecutable());
    return kez::shell::EvaluateRunningProcesses(executables, instances, importEngines, agents);
}

bool CMainFrame::IsDeployAgentServiceRunning()
{
    return kez::shell::IsDeployAgentServiceRunning();
}

bool CMainFrame::IsLocalDeployAgentInstalled(std::wstring* folder)
{
    return kez::shell::GetLocalDeployAgent().IsInstalled(folder);
}

// Null can mean an unknown command or a pane that does not exist at the moment; the callers treat
// both alike.
CVDockablePaneBase* CMainFrame::GetPaneOfCommand(UINT nID) const
{
    switch (nID) {
    case ID_VIEW_ARCHIVES:
        return m_pArchivesPane;
    case ID_VIEW_CHAT:
        return m_pChatPane;
    case ID_SERVER_JOURNAL:
        return m_pJournalPane;
    case ID_TOOLS_RUNNING_DEPLOY_TASKS:
        return m_pRunningPane;
    case ID_TOOLS_SCHEDULED_DEPLOY_TASKS:
        return m_pScheduledPane;
    case ID_TOOLS_FINISHED_DEPLOY_TASKS:
        return m_pFinishedPane;
    default:
        return nullptr;
    }
}

void CMainFrame::OnTogglePane(UINT nID)
{
    CVDockablePaneBase* pane = GetPaneOfCommand(nID);
    if (!pane) {
        // A missing archives or chat pane is passed over silently, and any other is reported.
        // These are the same two panes that OnCreate makes without the check for an already set
        // pointer.
        if (nID != ID_VIEW_ARCHIVES && nID != ID_VIEW_CHAT)
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    if (!pane->GetSafeHwnd())
        return;
    pane->ShowPane(pane->IsVisible() ? FALSE : TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
}

void CMainFrame::OnUpdateTogglePane(CCmdUI* pCmdUI)
{
    CVDockablePaneBase* pane = GetPaneOfCommand(pCmdUI->m_nID);
    // Without a pane window the item is left untouched and keeps the state it had.
    if (!pane || !pane->GetSafeHwnd())
        return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(pane->IsVisible() ? 1 : 0);
}

void CMainFrame::OnToggleExploreToolBar(UINT nID)
{
    CMFCToolBar* toolBar =
        CVExploreDockablePanesManager::GetToolBar(CVExploreFrame::GetExplorePanesManager(m_pExploreFrame), nID);
    if (!toolBar || !toolBar->GetSafeHwnd() || !m_pExploreFrame)
        return;
    // The toolbar belongs to the explore frame and not to this one, so the explore frame has to
    // show or hide it and adjust its own layout.
    m_pExploreFrame->ShowPane(toolBar, toolBar->IsVisible() ? FALSE : TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
}

void CMainFrame::OnUpdateToggleExploreToolBar(CCmdUI* pCmdUI)
{
    CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBar(
        CVExploreFrame::GetExplorePanesManager(m_pExploreFrame), pCmdUI->m_nID);
    pCmdUI->Enable(TRUE);
    // A toolbar that cannot be found is shown as checked, the same as a visible one; only an
    // existing, hidden toolbar clears the mark.
    pCmdUI->SetCheck(!toolBar || toolBar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnPanelServersAndFolders()
{
    TogglePaneServersAndFolders(this);
}

void CMainFrame::OnPanelSearch()
{
    TogglePaneSearch(this);
}

void CMainFrame::OnPanelAddOns()
{
    TogglePaneAddOns(this);
}

void CMainFrame::OnRefreshExplorer()
{
    if (m_pExploreFrame && m_pExploreFrame->GetSafeHwnd())
        m_pExploreFrame->RefreshExplorer();
}

void CMainFrame::OnImport(UINT nID)
{
    // The kind is the command's place in the range, counted from 1: ID_IMPORT_DATA gives 1 and
    // ID_IMPORT_DATA + 2 gives 3. OnUpdateImport turns kinds 1 to 3 back the same way, so the
    // order of these ids must not change.
    OpenImportDialog(static_cast<int>(nID - ID_IMPORT_DATA) + 1);
}

// With the import switched off all items are disabled. With no dialog open, each item depends on
// whether its own window can be made. With a dialog open, only the item that matches it is enabled
// and checked.
void CMainFrame::OnUpdateImport(CCmdUI* pCmdUI)
{
    if (!m_bImport2xEnabled) {
        pCmdUI->Enable(FALSE);
        return;
    }
    kez::shell::IImportDialogHost& host = kez::shell::GetImportDialogHost();
    if (!host.GetImportDialog()) {
        // The Tavik import only when its wizard is built, the 2.x import when its dialog is.
        const bool enable = pCmdUI->m_nID == ID_TAVIK_IMPORT
                                ? kez::shell::GetFeatureWindows().IsAvailable(ID_TAVIK_IMPORT)
                                : host.CanCreateImportDialog();
        pCmdUI->Enable(enable ? TRUE : FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    // Only the item of the open dialog's kind: 1 to 3 their own, 4 and 5 the resume item.
    const int kind = host.GetImportKind();
    // Stays 0 for a kind outside 1 to 5, which matches no command, so every import item is then
    // disabled. For kind 2 it becomes ID_IMPORT_DATA + 1, and for kind 5 ID_IMPORT_RESUME.
    UINT open = 0;
    if (kind >= 1 && kind <= 3)
        open = ID_IMPORT_DATA + static_cast<UINT>(kind - 1);
    else if (kind == 4 || kind == 5)
        open = ID_IMPORT_RESUME;
    const bool mine = pCmdUI->m_nID == open;
    pCmdUI->Enable(mine ? TRUE : FALSE);
    pCmdUI->SetCheck(mine ? 1 : 0);
}

namespace kez::shell {

// Registers how the application obtains its main frame and hands back what SetMainFrameFactory
// returns. Each call of the factory makes a new CMainFrame owned by the caller; its window does
// not exist until LoadMainFrame is called.
MainFrameFactory InstallMainFrameFactory()
{
    return SetMainFrameFactory([]() -> std::unique_ptr<IMainFrameForApp> { return std::make_unique<CMainFrame>(); });
}

} // namespace kez::shell
