#pragma once

// The list of the running deploy-tasks window (form 489, list 1980): every task that the
// watched deploy agents report as running, one row per agent and task thread id (TID). The
// agents pane decides which agents are watched and asks this view to poll them; the view then
// listens to the agents' connections and turns their answers and events into row changes.
// Each watched agent has one polling thread that only sends; everything else runs on the UI
// thread.

#include "base/abstractdata/RowDeployTaskRunning.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"
#include "gui/taskviews/agents/RowDeployAgentRecords.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CFMFCStatusBar;
class CMenu;
class CVDeployTasksRunningFrame;
class CVDeployTasksRunningFrameInner;
class CVDeployTasksRunningViewDetails;
class CVDeployTasksRunningViewFilter;
class CVThreadGetActualInfoForRunningTasks;
struct STaskPositionBase;

class CVDeployTasksRunningView : public CVViewWithFrameInnerStandardBase<CVDeployTasksRunningFrameInner>
{
    DECLARE_DYNCREATE(CVDeployTasksRunningView)

public:
    static constexpr UINT kTemplateId = 489;
    static constexpr UINT kListId = 1980;
    static constexpr UINT kMenuResource = 459;

    // Context-menu commands.
    static constexpr UINT kCmdPauseOrContinue = 33231;
    static constexpr UINT kCmdCancel = 33232;
    static constexpr UINT kCmdRestart = 33233;
    static constexpr UINT kCmdProperties = 33234;

    // The list layout's key below the layout section.
    static constexpr const wchar_t* kListSettingsKey = L"tasksrunning\\listcontrols\\main";

    // The codes the view takes from an agent, by stage of its polling.
    static const std::set<int>& GetCodesWhileListing();
    static const std::set<int>& GetCodesWhilePolling();

    // A task of an agent: (agent name, TID).
    using TaskId = std::pair<std::wstring, std::uint32_t>;

    // What DoStartTaskOnDeployAgent did.
    enum EStartResult : int
    {
        eStartSent = 1,
        eStartAgentNotPolled = 2,
        eStartSendFailed = 3,
    };

    CVDeployTasksRunningView();
    ~CVDeployTasksRunningView() override;

    // ---- Polling, called by the agents pane ----
    // Sets up the polling of a watched agent: a thread and a listener registration; false when
    // the agent is polled already (nothing changes), the thread cannot be made (*outOfMemory)
    // or the registration failed.
    bool InitiatePollingOfOneDeployAgent(CVDeployTasksRunningViewFilter* pane, const ACE_INET_Addr& address,
                                         const std::wstring& agentName, bool* outOfMemory = nullptr);
    // Ends the polling of the agent and removes its rows; false when it was not polled.
    bool DoReactOnConnectionLost(const std::wstring& agentName, CVDeployTasksRunningViewFilter* pane, bool release);
    // Ends every polling and empties the list.
    void DoCleanBasics();
    // DoCleanBasics, then the status panes 0 and 1 and the details pane are emptied.
    void DoClean();
    bool IsPolling(const std::wstring& agentName) const;
    std::size_t GetPollingCount() const { return m_mapThreads.size(); }
    // The agent's polling thread, null without one.
    CVThreadGetActualInfoForRunningTasks* FindPollingThread(const std::wstring& agentName) const;

    // The rows one agent may have; the tasks it reports beyond them are not listed (and said so).
    static constexpr std::size_t kMaxRowsPerAgent = 10000;

    // ---- Rows ----
    void AddTask(const CRowDeployAgent::SRunningTaskEx& task);
    // Adds the agent's tasks (a list or one read's task starts) and sorts once; a task listed
    // already is left, and the tasks beyond kMaxRowsPerAgent are counted in the status pane 1 and
    // logged. The number of tasks not listed for want of room.
    std::size_t AddTasks(const std::wstring& agentName, const std::vector<SRunningTask>& tasks);
    void RemoveTask(const TaskId& task, bool bulk);
    void RemoveTasks(const std::vector<TaskId>& tasks);
    void SetPositionOfTask(CVThreadGetActualInfoForRunningTasks& thread, const STaskPositionBase& position);
    void SetRangeOfTask(const CRowDeployAgent::SRunningTaskEx& task);
    void SetTaskPaused(const TaskId& task, int pauseReason);
    void SetTaskContinued(const TaskId& task);
    // -1 empties the details pane.
    void ShowDetailsOfTask(int rowIndex);
    // The TID of the first row (list order) of the stored task; false, tid 0, without one.
    bool GetThreadIdOfRunningTask(const CUUID& taskUUID, std::uint32_t& tid) const;
    CRowDeployTaskRunning* FindTask(const TaskId& task) const;
    // "<n> running deploy task[s]".
    static std::wstring FormatStatusText(std::uint64_t count);

    // ---- Layout, called by the main frame with the layout's section ----
    void LoadListSettings(const std::wstring& key);
    void SaveListSettings(const std::wstring& key);

    // ---- Commands ----
    // Starts (tid 0: by the task's UUID) or restarts (by the TID) a task on its agent.
    int DoStartTaskOnDeployAgent(const std::wstring& agentName, std::uint32_t tid, const CUUID& taskUUID,
                                 const std::wstring& taskName, bool showErrors);
    void DoShowProperties(int rowIndex);
    // The context menu's items for the selection: texts, default and states.
    void PrepareContextMenu(CMenu& popup);
    // Appends the frame's show/hide items.
    void AppendFrameCommandsToMenu(CMenu& menu);
    void ExecuteCommand(UINT id);

    CVListCtrl& GetList() { return m_list; }

protected:
    void OnInitialUpdate() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnContextMenuCommands(UINT id);
    void OnDblclkLcDeployTasksRunning(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcDeployTasksRunning(NMHDR* pNMHDR, LRESULT* pResult);

    LRESULT OnAnswer(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetRunningTasks(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetAllRunningTasksCurrentPosition(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTaskAdvancedInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventTaskStarted(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventTaskDeployStarted(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventTaskFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventTaskPaused(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventTaskContinued(WPARAM wParam, LPARAM lParam);

    // ---- Links to the rest of the window, each null without it ----
    virtual CVDeployTasksRunningFrame* GetRunningFrame();
    virtual CFMFCStatusBar* GetStatusBar();
    virtual CVDeployTasksRunningViewFilter* GetAgentsPane();
    virtual CVDeployTasksRunningViewDetails* GetDetailsPane();

    // ---- What the view tells the panes (virtual for windows without them) ----
    virtual void TellPollingStatus(CVDeployTasksRunningViewFilter* pane, const std::wstring& agentName, bool polling,
                                   bool release);
    virtual bool HasDetailsPane() { return GetDetailsPane() != nullptr; }
    // Whether the details pane shows the task.
    virtual bool DetailsShowsTask(const std::wstring& agentName, std::uint32_t tid);
    virtual void DetailsSet(const CRowDeployTaskRunning& row);
    virtual void DetailsClear();
    virtual void DetailsOnAdvancedInfo(const CRowDeployAgent::STaskAdvancedInfoEx& info);
    virtual void DetailsOnStateChanged(int state);
    virtual void DetailsOnPausedChanged(int pauseReason);
    // The stored task's property sheet.
    virtual void ShowTaskPropertySheet(std::uint16_t serverId, const CUUID& taskUUID, bool editable);
    // The clock difference (agent minus console, seconds) of a found agent; false unknown.
    virtual bool GetAgentClockDifference(const std::wstring& agentName, std::int64_t& difference);
    // Whether the agent follows the stored pause flag itself (feature 3, agents from 1.3.0).
    virtual bool AgentFollowsStoredPauseFlag(const std::wstring& agentName);
    // A warning line of the events log about an agent (what it sent out of turn, tasks not
    // listed); never a box.
    virtual void LogAgentLine(const std::wstring& agentName, const std::wstring& text);

    DECLARE_MESSAGE_MAP()

private:
    struct SControlRight
    {
        std::uint16_t serverId = 0;
        bool connected = false;
        bool mayControl = false;
    };

    // Makes the context menu's template known (once).
    static void RegisterContextMenu();
    void DefineColumns();
    void SetStatusText();
    void SetStatusPane(int pane, const std::wstring& text);
    // The polling thread of a message's user data, when it is one of this view's.
    CVThreadGetActualInfoForRunningTasks* ThreadOfUserData(LPARAM lParam) const;
    bool StopPollingThread(CVThreadGetActualInfoForRunningTasks* thread, const std::wstring& agentName,
                           CVDeployTasksRunningViewFilter* pane, bool release);
    bool Send(const CVThreadGetActualInfoForRunningTasks& thread, const std::string& command);
    SControlRight GetControlRight(const CRowDeployTaskRunning& row) const;
    void PauseOrContinue(const CRowDeployTaskRunning& row, const SControlRight& right);
    void ShowTaskGone(const std::wstring& name, const std::wstring& agent);
    // A refused command's answer of the agent.
    void ShowRefusedCommand(std::uint32_t code, const std::wstring& agentName, std::uint32_t tid, const CUUID* taskUUID,
                            std::int32_t value);
    void ShowMessage(const std::wstring& text, UINT type);

    // The list repaints at most once every kListRepaintMs while rows change: the agents'
    // answers change its rows many times a second, and each repaint costs far more than the
    // change it shows.
    void DeferListRepaint();
    static constexpr int kListRepaintMs = 100;

    CVListCtrl m_list;
    bool m_listRepaintDeferred = false;
    // While an agent's list of running tasks is added, the count is shown once at its end.
    bool m_bHoldStatusText = false;
    std::map<std::wstring, CVThreadGetActualInfoForRunningTasks*> m_mapThreads;
    // Every thread made, also the stopped ones: messages posted before a listener went may
    // still name them, so they go with the view.
    std::vector<std::unique_ptr<CVThreadGetActualInfoForRunningTasks>> m_vecThreads;
};
