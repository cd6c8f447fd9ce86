#pragma once

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CKezDbServer;
class CKezDbServerBase;
class CMenu;
class CFMFCStatusBar;
class CRowSysTaskScheduled;
class CVDBEngine;
class CVDBRow;
class CVDeployTasksRunningView;
class CVDeployTasksScheduledFrame;
class CVDeployTasksScheduledFrameInner;
class CVDeployTasksScheduledViewDetails;
class CVDeployTasksScheduledViewFilter;

class CVDeployTasksScheduledView;

// What the search hands to its row callback.
struct CVDeployTasksScheduledViewSearchCallbackPara : public CDynamicCastEnabler
{
    std::uint16_t m_usServerId = 0;
    const std::wstring* m_pServerName = nullptr;
    CVDeployTasksScheduledView* m_pView = nullptr;
    CVDBEngine* m_pEngine = nullptr;
};

// The main list of the scheduled deploy-tasks window (form 525, list 2601): the deploy tasks of
// the searched servers' scheduler tables, read on the UI thread and kept current by the
// servers' table notifications; a one-second timer refreshes the "Triggers in" count-down and
// the agent colours. The commands pause, continue, delete, start or restart and open tasks
// within the user's rights on each task's server. UI thread only.
class CVDeployTasksScheduledView : public CVViewWithFrameInnerStandardBase<CVDeployTasksScheduledFrameInner>,
                                   public IVUpdateInDBEngineReceiverWin
{
    DECLARE_DYNCREATE(CVDeployTasksScheduledView)

public:
    static constexpr UINT kTemplateId = 525;
    static constexpr UINT kListId = 2601;
    static constexpr UINT kMenuResource = 460;
    static constexpr UINT kTimerId = 1;
    static constexpr UINT kTimerPeriodMs = 1000;

    // Context-menu commands.
    static constexpr UINT kCmdSearch = 33271;
    static constexpr UINT kCmdPause = 33272;
    static constexpr UINT kCmdContinue = 33273;
    static constexpr UINT kCmdDelete = 33274;
    static constexpr UINT kCmdStartOrRestart = 33275;
    static constexpr UINT kCmdProperties = 33276;
    // The list's Del-key notification.
    static constexpr UINT kNotifyDeleteKey = 33274;

    // The list layout's name below the caller's key.
    static constexpr const wchar_t* kListSettingsName = L"tasksscheduled\\listcontrols\\main";
    // The scheduler table "sys_Scheduler_Task" and its key column "TaskID".
    static const CUUID& SchedulerTableID();
    static const CUUID& TaskIDColumnID();

    CVDeployTasksScheduledView();
    ~CVDeployTasksScheduledView() override;

    // ---- Operations of the frame, the toolbar and the filter pane ----

    // Reads the tasks of the filter pane's server (or all servers) anew.
    void DoSearch();
    // Empties the list, stops the notifications and the timer.
    void DoClean();
    // Removes the rows of a server being detached; shownServerId is the caller's combo's id.
    void HandlePreDetachServer(CKezDbServerBase* server, const std::uint16_t* shownServerId);
    void LoadListSettings(const std::wstring& key);
    void SaveListSettings(const std::wstring& key);
    // The Pause (pause) and Space (continue) keys: checks, asks, then PauseOrContinueSelected.
    void DoPauseOrContinue(bool pause);
    void PauseOrContinueSelected(bool pause, int firstIndex);

    // ---- Commands ----

    void OnContextMenuCommands(UINT id);
    void OnDeleteFromLcDeployTasksScheduled();
    void DoDelete(int firstIndex);
    void DoStartOrRestart();
    void DoShowProperties(int index);
    // Fills the context menu's popup for the selection (before the window's show/hide items);
    // false when no menu is to be shown.
    bool PrepareContextMenu(CMenu& popup);

    // ---- Rows ----

    // index -1 empties the details pane.
    void DoDisplayInDetailsView(const int* index, bool force);
    // Whether the row fails the window's filter; with checkApplication also a row of another
    // application.
    bool IsFilteredOut(const CRowSysTaskScheduled& row, bool checkApplication);
    // Null past the end; a row of another type is an invalid case.
    CRowSysTaskScheduled* GetRowSysTaskScheduledAt(std::uint64_t index);
    static bool OnSearchRow(const CVDBRow* row, void* para);

    // The statement of a search with the "Like" text (as typed, before escaping).
    static std::string BuildSearchStatement(const std::wstring& like);
    // "<n> scheduled deploy task(s)".
    static std::wstring FormatCountText(std::uint64_t count);

    CFMFCStatusBar* GetStatusBar();
    bool SetStatusText(int pane, const std::wstring& text, bool update = true);

    CVListCtrl& GetList() { return m_lcDeployTasksScheduled; }
    const std::set<std::uint16_t>& GetRegisteredServers() const { return m_setServerIds; }
    bool IsTimerRunning() const { return m_bTimerRunning; }

    // The window's panes and the running view; null when a link is missing.
    CVDeployTasksScheduledViewFilter* GetFilterView();
    CVDeployTasksScheduledViewDetails* GetDetailsView();
    CVDeployTasksRunningView* GetRunningView();

    // ---- The receiver ----

    bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    bool IsVisible() override { return false; }

    LRESULT OnMessageIdRowNew(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageIdRowUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageIdRowDelete(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRange(UINT id);
    void OnDblclkLcDeployTasksScheduled(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyLcDeployTasksScheduled(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcDeployTasksScheduled(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void PrepareRow(CRowSysTaskScheduled& row);
    void AppendWindowItems(CMenu& popup);
    // The user's group and user id on a server; false when it is not connected.
    static bool GetUserOnServer(std::uint16_t serverId, std::uint16_t& groupId, std::uint16_t& userId);
    void RegisterWithServers();
    void UnregisterFromServer(std::uint16_t serverId);

    CVListCtrl m_lcDeployTasksScheduled;
    std::set<std::uint16_t> m_setServerIds;
    bool m_bTimerRunning = false;
};
