#pragma once

#include "gui/platform/ui/FrameWndEx.h"
#include "gui/shell/frame/DesktopAlerts.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrameEventsLog.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/frame/MainFramePanes.h"
#include "gui/shell/frame/PropertiesDispatcher.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/layouts/LayoutMenuCommands.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CRowFiles;

// The main frame's base: the frame's say on closing its panes and floating frames, and
// the message that tells a window its pop-up menu closed.
class CMainFrameBase : public CFrameWndEx
{
public:
    // "CMainFrameBase::m_stcuiMessageClosePopupMenu": wParam the pop-up menu, lParam 0.
    static const UINT m_stcuiMessageClosePopupMenu;

    BOOL OnCloseDockingPane(CDockablePane* pWnd) override;
    // A refused close stays; an allowed one first tells a framework pane it is hidden.
    BOOL OnCloseMiniFrame(CPaneFrameWnd* pWnd) override;
    void OnClosePopupMenu(CMFCPopupMenu* pMenuPopup) override;
};

// The console's top-level window: the main menu, six dockable panes with the feature
// windows (archives, chat, journal, running, scheduled and finished deploy tasks), the
// explorer as its client, desktop alerts, the events log, the table of open property
// sheets and the flags other windows read while a close, a log-off or an auto-login runs.
class CMainFrame : public CMainFrameBase, public kez::shell::IMainFrameForApp, public kez::shell::ILayoutStateSaving
{
    DECLARE_DYNCREATE(CMainFrame)

public:
    // "CMainFrame::gm_LogMessage": wParam a heap CRowLog the frame deletes.
    static UINT GetLogMessageId();

    CMainFrame();
    ~CMainFrame() override;

    // IMainFrameForApp
    CWnd* GetFrameWnd() override { return this; }
    bool LoadMainFrame(UINT resourceId, DWORD style) override;
    void SyncPaneStates() override;
    void UpdatePaneActivity() override;
    // Both restore the tool windows of the last run, once per run.
    void OpenStartupWindows() override;
    void RestoreToolWindowsAtStart() override;
    // The whole state of the current layout: with loadMain the frame's own first, then the
    // explorer and the pane frames; a section that is missing or does not read is taken
    // from "System-Clean" and written under the current layout at once. False without a
    // window or an application object.
    bool LoadPaneStates(bool loadMain) override;
    void LoadLayoutPaneStates(bool load) override;
    // The whole state under the current layout; nothing while the save-state switch is off.
    void SavePaneStates() override;
    void ApplyLook(bool dockedTabColors) override;
    void ApplyTabLook() override;
    void SetAutoLoginRunning(bool running) override { m_bAutoLoginRunning = running; }
    bool IsAutoLoginRunning() const override { return m_bAutoLoginRunning; }
    void SetImport2xEnabled(bool enabled) override { m_bImport2xEnabled = enabled; }
    bool IsImport2xEnabled() const override { return m_bImport2xEnabled; }
    bool ProcessJournalOnIdle(LONG idleCount) override;
    void SelectLayoutInExploreToolbar(const std::wstring& layoutName) override;
    void FocusServersAndFoldersView() override;
    void RemoveMainMenuItem(UINT commandId) override;
    // The per-server data, the session pools and the open managed windows; the explorer's
    // windows are told by their own frame.
    void AttachServer(unsigned short* serverId, CKezDbServer* server, bool unattended) override;
    void DetachServer(CKezDbServer* server, bool tellLoginDialog, bool noServerAccess) override;
    bool LogOffServer(const unsigned short* serverId, bool ask, bool checkBusy) override;
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep) override;
    void LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep) override;
    // DetachServer with the login dialog told, the server unregistered and the first server
    // left made the current one, which is answered (null when none is left). The connection
    // stays the caller's; null does nothing.
    CKezDbServer* DisconnectServer(CKezDbServer* server, bool noServerAccess);
    // The first reason (kez::shell::ELogoutBlock) that keeps the server of the id (255: any)
    // from a logout or, with shutdown, a shutdown now; 0 when nothing does. With showMessage
    // the reason is shown after the opening text (built from the name when empty).
    int CanLogoutOrShutdown(const unsigned short* serverId, const std::wstring& serverName, bool showMessage,
                            bool shutdown, const std::wstring& openingText);
    // Whether every logged-in server whose name is not excluded can be logged out from now.
    bool CanLogoutFromAllServers(const std::set<std::wstring>* excludedNames);
    // Logs out from every logged-in server whose name is not excluded and that nothing
    // keeps; with ask the refused ones are listed and the rest asked about first.
    void LogoutFromServers(bool ask, const std::set<std::wstring>* excludedNames);
    // As the frame goes: every logged-in connection leaves the pools, the per-server data
    // and the server list and is deleted; only the login dialog is told.
    void DetachAllServers();
    HWND GetLogRowTarget() const override { return GetSafeHwnd(); }

    // ---- State per layout ----
    // The windows that keep a section below the layout's key, beside the frame's "main".
    enum class EStateWindow
    {
        eArchives,
        eTasksFinished,
        eTasksRunning,
        eTasksScheduled,
        eJournal,
        eExplore,
    };
    // The flags of "\settings\explorer\general" written at the end of the close.
    static constexpr wchar_t kShowActiveSessions[] = L"ShowActiveSessions";
    static constexpr wchar_t kShowMonitorServers[] = L"ShowMonitorServers";
    static constexpr wchar_t kShowTerminals[] = L"ShowTerminals";
    // "layouts\<current layout>"; empty for a name that could reach another key.
    static std::wstring GetLayoutKey();
    // The current user's key of the explorer's general settings.
    static std::wstring GetExplorerGeneralKey();
    // With force the save-state switch is on for the save; answer: whether the section
    // was taken from the clean layout (and so written back at once).
    void SaveMainState(bool force);
    bool LoadMainState();
    void SavePaneState(EStateWindow window, bool force);
    bool LoadPaneState(EStateWindow window, const std::wstring& layoutKey);
    // Makes the archives window its pane waits with, and reads its state from the layout
    // (withState); false when there is none.
    bool EnsureArchivesWindow(bool withState);
    // The same for the journal window and for the window of a deploy-task pane.
    bool EnsureJournalWindow(bool withState);
    bool EnsureDeployTaskWindow(CVDeployTasksDockablePaneBase* pane, bool withState);
    // The monitor-servers frame: brought up when it exists, else made and loaded from the
    // layout's "\monitorservers".
    void OpenMonitorServers();
    void OnMonitorServersClosed();

    // ---- Staged close ----
    // The close's timers, 100 ms each, one at a time.
    static constexpr UINT_PTR kCloseTimerImport = 1;
    static constexpr UINT_PTR kCloseTimerSearch = 2;
    static constexpr UINT_PTR kCloseTimerAddOns = 3;
    static constexpr UINT kCloseTimerElapse = 100;
    // Asks the windows and the running work whether the program may end (not again once a
    // close is in progress), waits for the 2.x import dialog, the searches and the add-on
    // threads on the timers, then closes the dependent windows, saves the layout's state
    // and the explorer's settings and destroys the frame. After a fatal error the final
    // stage runs at once.
    void CloseInStages(bool byCtrlQ);
    // "CMainFrame::FinalCloseStage": runs the final stage after a fatal error, posted,
    // since the failed check may come from inside a window that the final stage destroys.
    static const UINT m_stcuiFinalCloseStage;
    // The stored close timer; 0 when none runs.
    UINT_PTR GetCloseTimerId() const { return m_closeTimerId; }
    // Large clipboard objects are rendered by this program and cannot outlive it.
    void ReleaseClipboardOnExit(bool aborting);
    // The text about running archive copy and move operations (kind 1 copies, 2 moves,
    // 3 both): the question whether to abort them, or why the program cannot end now.
    static std::wstring BuildArchiveOperationsText(int count, int kind, bool canAbort, const std::wstring& name);

    // Flags other windows read.
    bool IsCloseInProgress() const { return m_bCloseInProgress; }
    bool IsLogOffInProgress() const { return m_bLogOffInProgress; }

    // Desktop alerts of kind 1 (chat message) and 2 (server message).
    void ShowDesktopAlert(int kind);
    void CloseDesktopAlert(int kind, bool lock);
    CDesktopAlerts& GetDesktopAlerts() { return m_alerts; }
    // Brings the frame and the chat pane to the front.
    void ShowChatPane();

    // The explorer's search below a folder, set up for the user to start.
    void SearchInFolder(const unsigned short* serverId, const CUUID* folder);
    void StartFreeTextSearch(const std::wstring& text, const unsigned short* serverId, const HWND* window,
                             bool activate);
    void SetSearchText(const std::wstring& text, bool searchToolbar);
    static void TogglePaneServersAndFolders(CMainFrame* frame);
    static void TogglePaneSearch(CMainFrame* frame);
    static void TogglePaneAddOns(CMainFrame* frame);
    static void TogglePaneServersAndFolders(CVExploreFrame* frame);
    static void TogglePaneSearch(CVExploreFrame* frame);
    static void TogglePaneAddOns(CVExploreFrame* frame);

    static const std::wstring& GetWindowsUserName();
    static CWnd* FindFocusableChild(const CWnd* parent, bool last);

    // The properties dispatcher.
    IPropertySheetWindow* ShowPropertiesOfSelection(CWnd* pParent, const std::vector<CRowFiles*>& rows);
    IPropertySheetWindow* ShowPropertiesOfRow(CWnd* pParent, CRowFiles* pRow);
    IPropertySheetWindow* ShowProperties(CWnd* pParent, const CUUID& uuid, const std::wstring& name,
                                         unsigned short type, unsigned short serverId, std::uint64_t sizeAndType);
    void ForgetPropertySheet(std::uint32_t key);
    CPropertiesDispatcher& GetPropertiesDispatcher() { return m_properties; }

    // Processes, the 2.x import and the events log.
    static bool EvaluateRunningProcesses(int* instances, std::set<DWORD>* importEngines, int* agents);
    static bool IsDeployAgentServiceRunning();
    static bool IsLocalDeployAgentInstalled(std::wstring* folder);
    void OpenImportDialog(int kind);
    bool CheckImportPreconditions();
    void FreeImportDialog();
    bool WriteEventsLogLine(const CRowLog* row);

    // The panes, their feature frames and the explorer; null when a link is missing.
    CVArchivesDockablePane* GetArchivesPane() const { return m_pArchivesPane; }
    // The archive tree of the archives window in the archives pane; null when a link is missing.
    CVArchivesViewFilter* GetArchivesViewFilter() const
    {
        return m_pArchivesPane ? m_pArchivesPane->GetViewFilter() : nullptr;
    }
    CVChatDockablePane* GetChatPane() const { return m_pChatPane; }
    CVJournalDockablePane* GetJournalPane() const { return m_pJournalPane; }
    CVDeployTasksRunningDockablePane* GetDeployTasksRunningPane() const { return m_pRunningPane; }
    CVDeployTasksScheduledDockablePane* GetDeployTasksScheduledPane() const { return m_pScheduledPane; }
    CVDeployTasksFinishedDockablePane* GetDeployTasksFinishedPane() const { return m_pFinishedPane; }
    // The six panes in the order they are created.
    std::vector<CVDockablePaneBase*> GetPanes() const;
    // The feature frame inside the pane of the id.
    CVMainPaneFrame* GetPaneFrame(UINT paneId) const;
    // The finished, running and scheduled panes, in this order; null before they exist.
    std::vector<CVDeployTasksDockablePaneBase*> GetDeployTaskPanes() const;
    CVExploreFrame* GetExploreFrame() const { return m_pExploreFrame; }

    // ---- Keys and focus ----
    // Every shortcut of the menu texts and a few more; the frame loads no accelerator
    // table and never asks its base.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The WM_ACTIVATE handler: the focus window of the explorer or the chat is remembered
    // when the frame loses activation and gets the focus back when it is activated again.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    // The window that gets the focus back at the next activation; null when none.
    HWND GetRememberedFocusWindow() const { return m_hWndRememberedFocus; }
    // "WM_USER + 8193": the users window of a server filtered by a group; wParam the group
    // id, lParam the server id, both unsigned 16-bit. The group administration posts it.
    static constexpr UINT kMessageFilteredUsers = WM_USER + 8193;
    // Saves the search history, closes the alerts and destroys the panes, then the frame.
    BOOL DestroyWindow() override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // While LoadMainFrame runs, a window that fails to be made leaves the object to its
    // caller; afterwards the window deletes it.
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    LRESULT OnLogMessage(WPARAM wParam, LPARAM lParam);
    // "CVMyLogMessageDistributor::m_stcuiLogMessage": wParam a heap log message the frame deletes.
    LRESULT OnDistributedLogMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDesktopAlertClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnFinalCloseStage(WPARAM wParam, LPARAM lParam);
    void OnMonitorServers();
    void OnUpdateMonitorServers(CCmdUI* pCmdUI);
    // Server failover notices: "CKezDbServers::g_msgServerChanged", wParam the heap record
    // the frame deletes, lParam 0.
    LRESULT OnServerChanged(WPARAM wParam, LPARAM lParam);
    // "CKezDbServers::g_msgConnectionLost": wParam the server whose session was lost, lParam 0.
    LRESULT OnServerConnectionLost(WPARAM wParam, LPARAM lParam);

    // Commands of the main menu that have their work here.
    void OnTogglePane(UINT nID);
    void OnUpdateTogglePane(CCmdUI* pCmdUI);
    void OnToggleExploreToolBar(UINT nID);
    void OnUpdateToggleExploreToolBar(CCmdUI* pCmdUI);
    void OnPanelServersAndFolders();
    void OnPanelSearch();
    void OnPanelAddOns();
    void OnRefreshExplorer();
    void OnImport(UINT nID);
    void OnUpdateImport(CCmdUI* pCmdUI);
    void OnExit();
    // The Server menu's login and logout commands.
    void OnServerLogin();
    void OnServerLogout();
    void OnServerLoginMultiple();
    void OnServerLogoutAll();
    void OnUpdateServerLogin(CCmdUI* pCmdUI);
    void OnUpdateServerLogout(CCmdUI* pCmdUI);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // A window's command whose window is not built: disabled, checked while it is open.
    void OnUpdateManagedWindowCommand(CCmdUI* pCmdUI);
    // Tools and help commands that work outside the explorer.
    void OnExportSettings();
    void OnImportSettings();
    void OnConfigureDeployAgent();
    void OnAbout();
    // The "&Layouts" pop-up of the "&View" menu.
    void OnLoadLayout(UINT nID);
    void OnUpdateLoadLayout(CCmdUI* pCmdUI);
    void OnSaveLayout();
    void OnUpdateSaveLayout(CCmdUI* pCmdUI);
    void OnSaveLayoutAs();
    void OnUpdateSaveLayoutAs(CCmdUI* pCmdUI);
    void OnToggleLayoutLock();
    void OnUpdateToggleLayoutLock(CCmdUI* pCmdUI);
    void OnMaintainLayouts();
    // Rebuilds the load list when the menu is the "&Load layout" pop-up of the frame's menu.
    bool RebuildLayoutLoadList(HMENU menu);
    // The feature windows of the menu, opened through their seam or reported as not
    // available; their items are enabled while the seam can open them and checked while
    // they are open. The Tavik differences and deploy task need two logged-in servers.
    void OnFeatureWindow(UINT nID);
    void OnUpdateFeatureWindow(CCmdUI* pCmdUI);
    // The preferences on page 0, or on the import page from the import menu.
    void OnPreferences(UINT nID);
    void OnUpdatePreferences(CCmdUI* pCmdUI);
    // The three panel items: checked while the pane is visible or when it is missing.
    void OnUpdatePanel(CCmdUI* pCmdUI);
    LRESULT OnFilteredUsers(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    template <class Pane> bool CreatePane(Pane*& pane, const wchar_t* title, UINT id, UINT iconId, bool checkUnset);
    // Makes the feature window a pane waits with, and reads its state (window) from the layout
    // (withState); false when there is none.
    bool EnsurePaneWindow(CVDockablePaneBase* pane, EStateWindow window, bool withState);
    void EditMenuAtCreation();
    // The six panes share the bottom side as tabs of one group, in their docking order,
    // all still hidden: each opens in the group's room instead of a row of its own.
    void TabPanesTogether();
    void DestroyPanes();
    // The question phase of the close; false when the program must not end now.
    bool AskBeforeClose(bool byCtrlQ);
    // Starts the close timer unless one runs; false when none was started.
    bool StartCloseTimer(UINT_PTR id);
    void RunFinalCloseStage(bool aborting);
    // WM_CLOSE to the add-ons, users, groups, alerts, VR studio setups, server diff and
    // Tavik diff windows, those that are open.
    void CloseManagedWindowsAtExit();
    void SaveExplorerSettings();
    // The explorer's tree, search form and quick-search toolbar learn of a server by a posted
    // message and lose it by a direct call.
    void AttachServerToExplorer(unsigned short serverId);
    void DetachServerFromExplorer(unsigned short serverId);
    // The finished and scheduled windows' filter panes and toolbars follow the logged-in servers.
    void AttachServerToDeployTaskWindows(unsigned short serverId) const;
    void DetachServerFromDeployTaskWindows(unsigned short serverId) const;
    // The -D login's Shutdown command; without its window only a status line says so.
    void OpenShutdownUnattended();
    CMFCToolBar* GetQuickSearchToolBar() const;
    CFrameWnd* GetStateFrame(EStateWindow window) const;
    CVDockablePaneBase* GetStatePane(EStateWindow window) const;
    CVDockablePaneBase* GetPaneOfCommand(UINT nID) const;
    // The reason code of the server without a message, as a logout from several asks it.
    int GetLogoutBlock(unsigned short serverId, bool shutdown);
    // The logged-in servers by display name, copied under the registry's lock.
    static std::map<std::wstring, unsigned short> GetLoggedInServers();
    // The key's command as the menu would run it; TRUE when the key is taken.
    BOOL RunKeyCommand(UINT command, const MSG& msg);
    // The Tab key's move between the explorer's toolbar, tree and list and the chat.
    BOOL CycleFocus();

    CVArchivesDockablePane* m_pArchivesPane = nullptr;
    CVChatDockablePane* m_pChatPane = nullptr;
    CVJournalDockablePane* m_pJournalPane = nullptr;
    CVDeployTasksRunningDockablePane* m_pRunningPane = nullptr;
    CVDeployTasksScheduledDockablePane* m_pScheduledPane = nullptr;
    CVDeployTasksFinishedDockablePane* m_pFinishedPane = nullptr;
    CVExploreFrame* m_pExploreFrame = nullptr;
    CPropertiesDispatcher m_properties;
    kez::shell::CVLayoutMenuCommands m_layoutMenu;
    CDesktopAlerts m_alerts;
    bool m_bImport2xEnabled = true;
    bool m_bCloseInProgress = false;
    bool m_bLogOffInProgress = false;
    bool m_bAutoLoginRunning = false;
    bool m_bLoading = false;
    bool m_bCloseWhenLoaded = false;
    bool m_bFinalCloseStage = false;
    bool m_bFinalCloseStagePosted = false;
    bool m_bToolWindowsRestored = false;
    UINT_PTR m_closeTimerId = 0;
    HWND m_hWndRememberedFocus = nullptr;
    std::unique_ptr<CMainFrameEventsLog> m_pEventsLog;
};

namespace kez::shell {
// The program ends after a fatal error: the close neither asks nor waits.
bool IsApplicationAborting();
// Makes the application's main frame a CMainFrame; answers the factory it replaced.
MainFrameFactory InstallMainFrameFactory();
} // namespace kez::shell
