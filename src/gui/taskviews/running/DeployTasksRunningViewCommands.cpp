// What a user does with a running deploy task (context menu, double click) and the view's
// links to its frame, panes and the agent registry.

#include "gui/taskviews/TaskRights.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/DeployAgentFeature.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"
#include "gui/taskviews/running/ThreadGetActualInfoForRunningTasks.h"

#include <string>

namespace {

using RunningRow = CRowDeployTaskRunning;

constexpr int kStateSynchronizingTavikData = 36;
constexpr int kTypeRealtime = 4;
constexpr int kPauseReasonServersOffline = 3;
// The agents that follow the stored pause flag of a task themselves (from version 1.3.0).
constexpr unsigned kFeatureFollowsStoredPauseFlag = 3;
// What the property sheet is opened with.
constexpr UINT kPropertySheetNotify = 12;

} // namespace

void CVDeployTasksRunningView::RegisterContextMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    using kez::ui::MenuSeparator;
    static const bool registered = kez::ui::RegisterMenuTemplate(
        CVDeployTasksRunningView::kMenuResource,
        {MenuPopup(L"Popup LcDeployTasksRunning",
                   {
                       MenuItem(CVDeployTasksRunningView::kCmdPauseOrContinue, L"&Pause this deploy task"),
                       MenuItem(CVDeployTasksRunningView::kCmdCancel, L"&Stop this deploy task"),
                       MenuSeparator(),
                       MenuItem(CVDeployTasksRunningView::kCmdRestart, L"&Restart this deploy task..."),
                       MenuSeparator(),
                       MenuItem(CVDeployTasksRunningView::kCmdProperties, L"&Properties..."),
                   })});
    (void)registered;
}

namespace {

std::wstring Quoted(const std::wstring& name, const wchar_t* middle, const std::wstring& agent)
{
    return L"'" + name + middle + agent + L"'";
}

// What the agent's answer to a task command says.
std::wstring AnswerText(std::int32_t value)
{
    if (value == 1)
        return L"1 (the task does not run on the deploy agent)";
    return std::to_wstring(value);
}

const wchar_t* CommandVerb(std::uint32_t code)
{
    switch (code) {
    case 208:
        return L"pause";
    case 209:
        return L"continue";
    case 210:
        return L"cancel";
    default:
        return L"restart";
    }
}

} // namespace

// ---- Links ----

CVDeployTasksRunningFrame* CVDeployTasksRunningView::GetRunningFrame()
{
    CVDeployTasksRunningFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr;
    return inner ? inner->GetOuterFrame() : nullptr;
}

CFMFCStatusBar* CVDeployTasksRunningView::GetStatusBar()
{
    CVDeployTasksRunningFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr;
    return inner ? inner->GetStatusBar() : nullptr;
}

CVDeployTasksRunningViewFilter* CVDeployTasksRunningView::GetAgentsPane()
{
    CVDeployTasksRunningFrame* frame = GetRunningFrame();
    return frame ? frame->GetViewFilter() : nullptr;
}

CVDeployTasksRunningViewDetails* CVDeployTasksRunningView::GetDetailsPane()
{
    CVDeployTasksRunningFrame* frame = GetRunningFrame();
    return frame ? frame->GetViewDetails() : nullptr;
}

void CVDeployTasksRunningView::TellPollingStatus(CVDeployTasksRunningViewFilter* pane, const std::wstring& agentName,
                                                 bool polling, bool release)
{
    if (pane)
        pane->SetPollingStatus(agentName, polling, release);
}

bool CVDeployTasksRunningView::DetailsShowsTask(const std::wstring& agentName, std::uint32_t tid)
{
    CVDeployTasksRunningViewDetails* details = GetDetailsPane();
    return details && details->GetShownThreadId() == tid && details->GetShownAgentName() == agentName;
}

void CVDeployTasksRunningView::DetailsSet(const CRowDeployTaskRunning& row)
{
    CVDeployTasksRunningViewDetails* details = GetDetailsPane();
    if (!details)
        return;
    SRunningTaskDetails task;
    task.agentName = row.GetAgentName();
    task.threadId = row.GetThreadId();
    task.taskUUID = row.GetTaskUUID();
    task.started = row.GetStarted();
    task.type = row.GetType();
    task.state = row.GetState();
    task.pauseReason = row.GetPaused();
    task.name = row.GetName();
    task.sourceServer = row.GetSourceServer();
    task.owner = row.GetOwner();
    task.total = row.GetTotal();
    task.actual = row.GetActual();
    details->Set(task);
}

void CVDeployTasksRunningView::DetailsClear()
{
    if (CVDeployTasksRunningViewDetails* details = GetDetailsPane())
        details->Clear();
}

void CVDeployTasksRunningView::DetailsOnAdvancedInfo(const CRowDeployAgent::STaskAdvancedInfoEx& info)
{
    if (CVDeployTasksRunningViewDetails* details = GetDetailsPane())
        details->OnAdvancedInfo(info);
}

void CVDeployTasksRunningView::DetailsOnStateChanged(int state)
{
    if (CVDeployTasksRunningViewDetails* details = GetDetailsPane())
        details->OnStateChanged(state);
}

void CVDeployTasksRunningView::DetailsOnPausedChanged(int pauseReason)
{
    if (CVDeployTasksRunningViewDetails* details = GetDetailsPane())
        details->OnPausedChanged(pauseReason);
}

void CVDeployTasksRunningView::ShowTaskPropertySheet(std::uint16_t serverId, const CUUID& taskUUID, bool editable)
{
    CPropSheetDeploy::Display(this, kPropertySheetNotify, &serverId, taskUUID, true, editable, 0);
}

bool CVDeployTasksRunningView::GetAgentClockDifference(const std::wstring& agentName, std::int64_t& difference)
{
    // Only a completed search answers: the UI thread does not wait for one that runs.
    CKezQZDeployAgentInfo info;
    DWORD timeoutMs = 0;
    if (!CKezQZDeployAgents::Instance()->GetDeployAgent(agentName, info, timeoutMs))
        return false;
    difference = info.m_i64ClockDifference;
    return true;
}

bool CVDeployTasksRunningView::AgentFollowsStoredPauseFlag(const std::wstring& agentName)
{
    CKezQZDeployAgentInfo info;
    DWORD timeoutMs = 0;
    return CKezQZDeployAgents::Instance()->GetDeployAgent(agentName, info, timeoutMs) &&
           IsDeployAgentFeatureSupported(info.m_version, kFeatureFollowsStoredPauseFlag);
}

// ---- Rights ----

CVDeployTasksRunningView::SControlRight
CVDeployTasksRunningView::GetControlRight(const CRowDeployTaskRunning& row) const
{
    SControlRight right;
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbServer* server = nullptr;
    right.serverId = servers->GetServerIdByName(row.GetSourceServer(), &server);
    server = right.serverId != 0 ? servers->GetServer(right.serverId) : nullptr;
    right.connected = server != nullptr;
    if (!server)
        return right;
    right.mayControl = kez::taskviews::MayChangeTask(right.serverId, *server, row.GetOwner());
    return right;
}

// ---- Context menu ----

void CVDeployTasksRunningView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!pWnd || pWnd->GetSafeHwnd() != m_list.GetSafeHwnd())
        return;
    if (point.x == -1 && point.y == -1) {
        GetCursorPos(&point);
        CRect rect;
        m_list.GetWindowRect(&rect);
        if (!rect.PtInRect(point))
            return;
    }
    RegisterContextMenu();
    CMenu menu;
    if (!menu.LoadMenu(kMenuResource)) {
        KEZ_REPORT_ERROR(KezDebug::eGeneralError, L"The context menu cannot be loaded", true);
        return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eGeneralError, L"The context menu cannot be loaded", true);
        return;
    }
    if (m_list.GetSelectedCount() == 1 && m_list.GetNextItem(-1, LVNI_SELECTED) < 0)
        return;
    PrepareContextMenu(*popup);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

void CVDeployTasksRunningView::PrepareContextMenu(CMenu& popup)
{
    const UINT commands[] = {kCmdPauseOrContinue, kCmdCancel, kCmdRestart, kCmdProperties};
    const int selected = m_list.GetSelectedCount() == 1 ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    const auto* row =
        selected < 0
            ? nullptr
            : dynamic_cast<const CRowDeployTaskRunning*>(m_list.GetRowAt(static_cast<std::uint64_t>(selected)));
    if (!row) {
        for (UINT id : commands)
            popup.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        AppendFrameCommandsToMenu(popup);
        return;
    }
    popup.SetDefaultItem(kCmdProperties);
    const SControlRight right = GetControlRight(*row);
    const std::wstring& name = row->GetName();
    const std::wstring& agent = row->GetAgentName();
    const int reason = row->GetPaused();
    std::wstring pauseText;
    if (reason == 0)
        pauseText = L"&Pause deploy task " + Quoted(name, L"' running on deploy agent '", agent) + L"...";
    else if (reason == 1)
        pauseText = L"&Continue deploy task " + Quoted(name, L"' paused on deploy agent '", agent) + L"...";
    else if (reason == kPauseReasonServersOffline)
        pauseText =
            L"The deploy task " + Quoted(name, L"' paused BY deploy agent '", agent) + L" will automatically continue";
    else
        pauseText = L"&Continue deploy task " + Quoted(name, L"' paused BY deploy agent '", agent) + L"...";
    popup.ModifyMenu(kCmdPauseOrContinue, MF_BYCOMMAND | MF_STRING, kCmdPauseOrContinue, pauseText.c_str());
    const std::wstring cancelText =
        L"&Cancel deploy task " + Quoted(name, L"' running on deploy agent '", agent) + L"...";
    popup.ModifyMenu(kCmdCancel, MF_BYCOMMAND | MF_STRING, kCmdCancel, cancelText.c_str());
    const std::wstring restartText =
        L"&Restart deploy task " + Quoted(name, L"' running on deploy agent '", agent) + L"...";
    popup.ModifyMenu(kCmdRestart, MF_BYCOMMAND | MF_STRING, kCmdRestart, restartText.c_str());
    const bool synchronizing = row->GetState() == kStateSynchronizingTavikData;
    const auto enable = [&popup](UINT id, bool on) {
        popup.EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(kCmdPauseOrContinue, right.mayControl && reason != kPauseReasonServersOffline && !synchronizing);
    enable(kCmdCancel, right.mayControl && row->GetType() != kTypeRealtime && !synchronizing);
    enable(kCmdRestart, right.mayControl && !synchronizing);
    enable(kCmdProperties, right.connected);
    AppendFrameCommandsToMenu(popup);
}

void CVDeployTasksRunningView::AppendFrameCommandsToMenu(CMenu& menu)
{
    if (CVDeployTasksRunningFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr)
        inner->AppendToggleItems(menu);
}

// ---- Commands ----

void CVDeployTasksRunningView::OnContextMenuCommands(UINT id)
{
    ExecuteCommand(id);
}

void CVDeployTasksRunningView::ExecuteCommand(UINT id)
{
    const int index = m_list.GetNextItem(-1, LVNI_SELECTED);
    const auto* selected =
        index < 0 ? nullptr
                  : dynamic_cast<const CRowDeployTaskRunning*>(m_list.GetRowAt(static_cast<std::uint64_t>(index)));
    if (!selected)
        return;
    if (id == kCmdProperties) {
        DoShowProperties(index);
        return;
    }
    // The row may go while a box is open: work on a copy of what is needed.
    const CRowDeployTaskRunning row(*selected);
    const SControlRight right = GetControlRight(row);
    if (!right.connected || !right.mayControl)
        return;
    const std::wstring& name = row.GetName();
    const std::wstring& agent = row.GetAgentName();
    const TaskId task{agent, row.GetThreadId()};
    switch (id) {
    case kCmdPauseOrContinue:
        PauseOrContinue(row, right);
        return;
    case kCmdCancel: {
        if (row.GetType() == kTypeRealtime || row.GetState() == kStateSynchronizingTavikData)
            return;
        const std::wstring question =
            L"Are you sure you want to cancel the task " + Quoted(name, L"' running on deploy agent '", agent) + L"?";
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        CVThreadGetActualInfoForRunningTasks* thread = FindPollingThread(agent);
        if (!thread)
            return;
        if (!FindTask(task)) {
            ShowTaskGone(name, agent);
            return;
        }
        Send(*thread, BuildCommandStopTask(task.second, 1));
        return;
    }
    case kCmdRestart: {
        if (row.GetState() == kStateSynchronizingTavikData)
            return;
        const std::wstring question = L"Restart the task " + Quoted(name, L"' running on deploy agent '", agent) + L"?";
        if (AfxMessageBox(question.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        if (!FindTask(task)) {
            ShowTaskGone(name, agent);
            return;
        }
        DoStartTaskOnDeployAgent(agent, task.second, CUUID(), name, true);
        return;
    }
    default:
        return;
    }
}

void CVDeployTasksRunningView::PauseOrContinue(const CRowDeployTaskRunning& row, const SControlRight& right)
{
    const std::wstring& name = row.GetName();
    const std::wstring& agent = row.GetAgentName();
    const int reason = row.GetPaused();
    if (reason == kPauseReasonServersOffline || row.GetState() == kStateSynchronizingTavikData)
        return;
    const bool paused = reason != 0;
    std::wstring question;
    UINT type = MB_YESNO | MB_ICONQUESTION;
    if (!paused) {
        question =
            L"Are you sure you want to pause the task " + Quoted(name, L"' running on deploy agent '", agent) + L"?";
        type |= MB_DEFBUTTON2;
    } else {
        question = L"Are you sure you want to continue the task " +
                   Quoted(name, reason == 1 ? L"' paused on deploy agent '" : L"' paused BY deploy agent '", agent) +
                   L"?";
        type |= MB_DEFBUTTON1;
    }
    if (AfxMessageBox(question.c_str(), type) != IDYES)
        return;
    {
        CVAcquireExecuteSession session(
            L"CVDeployTasksRunningView::OnContextMenuCommands: Update Paused column of Task", right.serverId, nullptr,
            L"Sorry,\nupdating the task cannot be done!\n\nThe reason for this is:\nThe Kez QZ server is not "
            L"available anymore!",
            L"Sorry,\nupdating the task cannot be done right now!\n\nThe reason for this is:\nNo execute session could "
            L"be acquired.\nPlease retry again.");
        if (!session.GetSession())
            return;
        CDBTask::CPaused stored(row.GetTaskUUID());
        if (!stored.Read(session.GetSession())) {
            if (CDBTask::IsTaskDoesNotExistError(stored.Error))
                ShowMessage(
                    L"Sorry,\nthis task does not exist on the server anymore!\nIt therefore could NOT be updated!",
                    MB_OK | MB_ICONEXCLAMATION);
            else
                ShowMessage(L"Sorry,\nthis task could not be read from the server!\nIt therefore could NOT be "
                            L"updated!\n\nThe reason for this is:\n" +
                                kez::taskviews::RefusalText(stored.Error),
                            MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Someone else changed the flag meanwhile: it stays as it is.
        if ((stored.Paused != 0) == paused) {
            stored.Paused = paused ? 0 : 1;
            // The server takes task writes from administrators only: its refusal is shown.
            if (!stored.Update(session.GetSession())) {
                ShowMessage(kez::taskviews::PauseRefusedText(name, !paused, stored.Error), MB_ICONINFORMATION);
                return;
            }
        }
    }
    if (AgentFollowsStoredPauseFlag(agent))
        return;
    CVThreadGetActualInfoForRunningTasks* thread = FindPollingThread(agent);
    if (!thread)
        return;
    if (!FindTask({agent, row.GetThreadId()})) {
        ShowTaskGone(name, agent);
        return;
    }
    Send(*thread,
         paused ? BuildCommandContinueTask(row.GetThreadId(), 1) : BuildCommandPauseTask(row.GetThreadId(), 1));
}

int CVDeployTasksRunningView::DoStartTaskOnDeployAgent(const std::wstring& agentName, std::uint32_t tid,
                                                       const CUUID& taskUUID, const std::wstring& taskName,
                                                       bool showErrors)
{
    const std::wstring failed = std::wstring(L"Failed to ") + (tid != 0 ? L"restart" : L"start") + L" the task " +
                                Quoted(taskName, L"' running on deploy agent '", agentName) + L".\nError: ";
    CVThreadGetActualInfoForRunningTasks* thread = FindPollingThread(agentName);
    if (!thread) {
        if (showErrors)
            ShowMessage(failed + L"Communication with deploy agent could not be established.", MB_OK | MB_ICONERROR);
        return eStartAgentNotPolled;
    }
    const std::string command =
        tid != 0 ? BuildCommandRestartTaskByThreadID(tid, 1) : BuildCommandRestartTaskByTaskID(taskUUID, 1);
    if (command.empty() || !Send(*thread, command)) {
        if (showErrors)
            ShowMessage(failed + L"Communication with deploy agent failed.", MB_OK | MB_ICONERROR);
        return eStartSendFailed;
    }
    return eStartSent;
}

void CVDeployTasksRunningView::DoShowProperties(int rowIndex)
{
    const auto* row =
        rowIndex < 0
            ? nullptr
            : dynamic_cast<const CRowDeployTaskRunning*>(m_list.GetRowAt(static_cast<std::uint64_t>(rowIndex)));
    if (!row)
        return;
    const SControlRight right = GetControlRight(*row);
    if (!right.connected)
        return;
    const bool editable = row->GetType() != kTypeRealtime && right.mayControl;
    ShowTaskPropertySheet(right.serverId, row->GetTaskUUID(), editable);
}

void CVDeployTasksRunningView::OnDblclkLcDeployTasksRunning(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (!activate) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Double click without data", true);
        return;
    }
    if (activate->iItem >= 0)
        DoShowProperties(activate->iItem);
}

// ---- Messages ----

void CVDeployTasksRunningView::ShowTaskGone(const std::wstring& name, const std::wstring& agent)
{
    ShowMessage(L"The task " + Quoted(name, L"' on deploy agent '", agent) + L" is not available anymore!",
                MB_OK | MB_ICONINFORMATION);
}

void CVDeployTasksRunningView::ShowRefusedCommand(std::uint32_t code, const std::wstring& agentName, std::uint32_t tid,
                                                  const CUUID* taskUUID, std::int32_t value)
{
    std::wstring task;
    if (const CRowDeployTaskRunning* row = tid != 0 ? FindTask({agentName, tid}) : nullptr)
        task = L"the task '" + row->GetName() + L"'";
    else if (taskUUID)
        task = L"the task " + kez::utils::FromUtf8(taskUUID->ToString());
    else
        task = L"the task with the thread id " + std::to_wstring(tid);
    ShowMessage(L"The deploy agent '" + agentName + L"' refused to " + CommandVerb(code) + L" " + task +
                    L".\nIts answer: " + AnswerText(value),
                MB_OK | MB_ICONEXCLAMATION);
}

void CVDeployTasksRunningView::ShowMessage(const std::wstring& text, UINT type)
{
    AfxMessageBox(text.c_str(), type);
}
