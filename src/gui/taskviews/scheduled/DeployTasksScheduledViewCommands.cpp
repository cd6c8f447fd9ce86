// The commands on the scheduled tasks: the context menu, pause and continue through the stored
// pause flag, delete, start or restart on the agent, and the property sheet.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/DBTask.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ContextMenu.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/TaskRights.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"

#include <ctime>
#include <map>

namespace {

using ScheduledView = CVDeployTasksScheduledView;

const bool s_menuRegistered = kez::ui::RegisterMenuTemplate(
    ScheduledView::kMenuResource,
    {kez::ui::MenuPopup(L"Popup DeployTasksScheduled ListView LcDeployTasksScheduled",
                        {
                            kez::ui::MenuItem(ScheduledView::kCmdSearch, L"&Search\tF5"),
                            kez::ui::MenuSeparator(),
                            kez::ui::MenuItem(ScheduledView::kCmdPause, L"&Pause selected tasks...\tPause"),
                            kez::ui::MenuItem(ScheduledView::kCmdContinue, L"&Continue selected tasks...\tSpace"),
                            kez::ui::MenuItem(ScheduledView::kCmdDelete, L"&Delete selected tasks...\tDel"),
                            kez::ui::MenuSeparator(),
                            kez::ui::MenuItem(ScheduledView::kCmdStartOrRestart, L"&Restart this deploy task..."),
                            kez::ui::MenuSeparator(),
                            kez::ui::MenuItem(ScheduledView::kCmdProperties, L"&Properties..."),
                        })});

std::wstring Unsigned(std::uint64_t value)
{
    std::wstring text;
    KezAD::ADTexterDataDefault().GetText(text, static_cast<unsigned int>(value));
    return text;
}

std::wstring Int(std::int64_t value)
{
    std::wstring text;
    KezAD::ADTexterDataDefault().GetText(text, static_cast<int>(value));
    return text;
}

bool IsRealtime(const CRowSysTask& row)
{
    return row.GetEDeployMode() == static_cast<CRowSysTask::EDeployMode>(3);
}

// Whether the server's connection can be used now, re-established when it is no longer valid.
bool IsServerUsable(CKezDbServer* server)
{
    return server && (server->IsValid() ||
                      server->ReestablishConnection(nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, false));
}

std::int32_t PausedOf(const CRowSysTask& row)
{
    return row.GetPausedValue();
}

// The rows of the message texts that name how many tasks were refused.
std::wstring RefusedText(std::size_t refused, std::size_t total, const std::wstring& selected, const std::wstring& what)
{
    if (refused == 1 && total == 1)
        return L"The " + selected + L"deploy task could not be " + what;
    if (refused == 1)
        return L"1 of " + Unsigned(total) + L" " + selected + L"deploy tasks could not be " + what;
    if (refused == total)
        return L"None of the " + selected + L"deploy tasks could be " + what;
    return Unsigned(refused) + L" of " + Unsigned(total) + L" " + selected + L"deploy tasks could not be " + what;
}

} // namespace

bool CVDeployTasksScheduledView::GetUserOnServer(std::uint16_t serverId, std::uint16_t& groupId, std::uint16_t& userId)
{
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server)
        return false;
    groupId = static_cast<std::uint16_t>(server->GetUser().GetGroupID());
    userId = static_cast<std::uint16_t>(server->GetUser().GetID());
    return true;
}

CVDeployTasksRunningView* CVDeployTasksScheduledView::GetRunningView()
{
    CVDeployTasksRunningFrame* frame = CVDeployTasksRunningFrame::GetOfApp();
    return frame ? frame->GetViewMain() : nullptr;
}

// ---- Menu ----

void CVDeployTasksScheduledView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!ContextMenuPointInControl(m_lcDeployTasksScheduled, pWnd, point))
        return;
    CMenu menu;
    if (!menu.LoadMenu(kMenuResource))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup || !PrepareContextMenu(*popup))
        return;
    AppendWindowItems(*popup);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

bool CVDeployTasksScheduledView::PrepareContextMenu(CMenu& popup)
{
    CVListCtrl& list = m_lcDeployTasksScheduled;
    popup.SetDefaultItem(kCmdProperties);
    const UINT selected = list.GetSelectedCount();
    if (selected != 1) {
        popup.EnableMenuItem(kCmdStartOrRestart, MF_BYCOMMAND | MF_GRAYED);
        popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_GRAYED);
    }
    if (selected == 0) {
        popup.EnableMenuItem(kCmdPause, MF_BYCOMMAND | MF_GRAYED);
        popup.EnableMenuItem(kCmdDelete, MF_BYCOMMAND | MF_GRAYED);
        popup.RemoveMenu(kCmdContinue, MF_BYCOMMAND);
        return true;
    }
    if (selected > 1) {
        switch (CRowSysTask::GetPausedInfoFromSelectedRowSysTasks(list)) {
        case CRowSysTask::ePausedInfoNoTasks:
            return false;
        case CRowSysTask::ePausedInfoNonePaused:
            popup.RemoveMenu(kCmdContinue, MF_BYCOMMAND);
            break;
        case CRowSysTask::ePausedInfoAllPausedServersOffline:
            popup.RemoveMenu(kCmdPause, MF_BYCOMMAND);
            popup.ModifyMenu(kCmdContinue, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kCmdContinue,
                             L"The selected tasks will automatically continue");
            break;
        case CRowSysTask::ePausedInfoAllPaused:
        case CRowSysTask::ePausedInfoAllPausedByAgentProblem:
        case CRowSysTask::ePausedInfoAllPausedMixed:
            popup.RemoveMenu(kCmdPause, MF_BYCOMMAND);
            break;
        default:
            break;
        }
        return true;
    }
    const int index = list.GetNextItem(-1, LVNI_SELECTED);
    auto* row =
        index >= 0 ? dynamic_cast<CRowSysTaskScheduled*>(list.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
    if (!row)
        return false;
    const std::wstring name = row->GetNameText();
    const std::wstring host = row->GetHostText();
    const std::int32_t paused = PausedOf(*row);
    const std::wstring task = L"deploy task '" + name + L"'";
    if (paused == 0) {
        popup.ModifyMenu(kCmdPause, MF_BYCOMMAND | MF_STRING, kCmdPause,
                         (L"&Pause " + task + L" scheduled on deploy agent '" + host + L"'...\tPause").c_str());
        popup.RemoveMenu(kCmdContinue, MF_BYCOMMAND);
    } else {
        popup.RemoveMenu(kCmdPause, MF_BYCOMMAND);
        if (paused == 1)
            popup.ModifyMenu(kCmdContinue, MF_BYCOMMAND | MF_STRING, kCmdContinue,
                             (L"&Continue " + task + L" paused on deploy agent '" + host + L"'...\tSpace").c_str());
        else if (paused == 3)
            popup.ModifyMenu(
                kCmdContinue, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kCmdContinue,
                (L"The " + task + L" paused BY deploy agent '" + host + L"' will automatically continue").c_str());
        else
            popup.ModifyMenu(kCmdContinue, MF_BYCOMMAND | MF_STRING, kCmdContinue,
                             (L"&Continue " + task + L" paused BY deploy agent '" + host + L"'...\tSpace").c_str());
    }
    popup.ModifyMenu(kCmdDelete, MF_BYCOMMAND | MF_STRING, kCmdDelete,
                     (L"&Delete " + task + L" scheduled on deploy agent '" + host + L"'...\tDel").c_str());
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(row->GetServerId());
    const bool usable = IsServerUsable(server);
    if (!usable) {
        popup.EnableMenuItem(paused != 0 ? kCmdContinue : kCmdPause, MF_BYCOMMAND | MF_GRAYED);
        popup.EnableMenuItem(kCmdDelete, MF_BYCOMMAND | MF_GRAYED);
    }
    std::uint32_t tid = 0;
    const AD<CUUID>* taskId = row->GetTaskID();
    CVDeployTasksRunningView* running = GetRunningView();
    const bool isRunning =
        running && taskId && !taskId->IsNull() && running->GetThreadIdOfRunningTask(*taskId->Get(), tid);
    popup.ModifyMenu(kCmdStartOrRestart, MF_BYCOMMAND | MF_STRING, kCmdStartOrRestart,
                     ((isRunning ? L"&Restart" : L"&Start") + std::wstring(L" ") + task +
                      L" running on deploy agent '" + host + L"'...")
                         .c_str());
    bool mayStart = IsRealtime(*row) && usable && row->GetColorState() != CRowSysTaskScheduled::eColorStateAgentMissing;
    if (mayStart) {
        const AD<CTimeVQZA>* start = row->GetStartDateTime();
        mayStart = start && !start->IsNull() && start->Get()->GetTime() != 0 &&
                   start->Get()->GetTime() <= static_cast<std::int64_t>(std::time(nullptr));
    }
    if (mayStart) {
        mayStart = kez::taskviews::MayChangeTask(*server, row->GetOwnerIDValue());
    }
    if (!mayStart)
        popup.EnableMenuItem(kCmdStartOrRestart, MF_BYCOMMAND | MF_GRAYED);
    if (selected == 1)
        popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_ENABLED);
    return true;
}

void CVDeployTasksScheduledView::AppendWindowItems(CMenu& popup)
{
    if (CVDeployTasksScheduledFrameInner* inner = GetFrame())
        inner->AppendToggleItems(popup);
}

void CVDeployTasksScheduledView::OnCommandRange(UINT id)
{
    OnContextMenuCommands(id);
}

void CVDeployTasksScheduledView::OnContextMenuCommands(UINT id)
{
    if (id == kCmdSearch) {
        DoSearch();
        return;
    }
    CVListCtrl& list = m_lcDeployTasksScheduled;
    const int first = list.GetSafeHwnd() ? list.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (first < 0)
        return;
    switch (id) {
    case kCmdPause:
        DoPauseOrContinue(true);
        break;
    case kCmdContinue:
        DoPauseOrContinue(false);
        break;
    case kCmdDelete:
        OnDeleteFromLcDeployTasksScheduled();
        break;
    case kCmdStartOrRestart:
        DoStartOrRestart();
        break;
    case kCmdProperties:
        DoShowProperties(first);
        break;
    default:
        break;
    }
}

void CVDeployTasksScheduledView::OnDblclkLcDeployTasksScheduled(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (item && item->iItem >= 0)
        DoShowProperties(item->iItem);
    if (pResult)
        *pResult = 0;
}

void CVDeployTasksScheduledView::OnDeleteKeyLcDeployTasksScheduled(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnDeleteFromLcDeployTasksScheduled();
    if (pResult)
        *pResult = 0;
}

// ---- Pause and continue ----

void CVDeployTasksScheduledView::DoPauseOrContinue(bool pause)
{
    CVListCtrl& list = m_lcDeployTasksScheduled;
    std::vector<CRowSysTask*> tasks;
    if (!list.GetSafeHwnd() || !CRowSysTask::FillVectorOfpRowSysTaskSelected(list, tasks) || tasks.empty())
        return;
    const std::wstring verb = pause ? L"pause" : L"continue";
    const std::wstring note =
        pause ? L"\n\nNote: If the task is currently deploying data, pausing may not be effective immediately!" : L"";
    const std::size_t s = tasks.size();
    std::size_t m = 0;
    for (const CRowSysTask* task : tasks) {
        const std::int32_t paused = PausedOf(*task);
        if (pause ? paused == 0 : (paused == 1 || paused == 2))
            ++m;
    }
    const std::wstring firstName = tasks.front()->GetNameText();
    const auto focusBack = [this] {
        if (GetSafeHwnd())
            SetFocus();
    };
    if (m == 0) {
        if (s == 1)
            AfxMessageBox((L"The deploy task '" + firstName + L"' on deploy agent '" + tasks.front()->GetHostText() +
                           L"' is already " + verb + L"d.")
                              .c_str(),
                          MB_ICONINFORMATION);
        else
            AfxMessageBox((L"The selection does not contain any deploy tasks that could be " + verb + L"d.").c_str(),
                          MB_ICONINFORMATION);
        focusBack();
        return;
    }
    std::wstring host;
    const bool oneHost = CRowSysTask::AreAllTasksOnSameHost(tasks, &host);
    const std::wstring state = pause ? L"scheduled" : L"paused";
    std::uint16_t serverId = 0;
    const std::wstring* serverName = nullptr;
    if (CRowSysTaskScheduled::AreAllTasksOnSameServer(tasks, serverId, &serverName)) {
        const std::wstring server = serverName ? *serverName : std::wstring();
        CKezDbServer* connection = CKezDbServers::Instance()->GetServer(serverId);
        // "The deploy task ... cannot be paused, because ...", the phrase naming the state and
        // the agent when there is one.
        const auto refuse = [&](bool withPhrase, const std::wstring& reason) {
            const std::wstring phrase = withPhrase ? L" " + state + L" on deploy agent '" + host + L"'" : L"";
            if (s == 1)
                AfxMessageBox(
                    (L"The deploy task '" + firstName + L"'" + phrase + L" cannot be " + verb + reason).c_str(),
                    MB_ICONINFORMATION);
            else
                AfxMessageBox((L"The selected deploy tasks " + (phrase.empty() ? L"" : phrase.substr(1) + L" ") +
                               L"cannot be " + verb + reason)
                                  .c_str(),
                              MB_ICONINFORMATION);
            focusBack();
        };
        if (!connection) {
            refuse(oneHost && m == s, L"d,\nbecause the server '" + server + L"' is not available anymore!");
            return;
        }
        const auto user = static_cast<unsigned short>(connection->GetUser().GetID());
        if (!kez::taskviews::IsAdministrator(*connection) && !CRowSysTask::HasAnyOfTheTasksTheOwner(tasks, user)) {
            refuse(oneHost, L"d,\nbecause you are not logged in as an Administrator on server '" + server +
                                L"' and you are not the owner of " +
                                (s == 1 ? L"this deploy task!" : L"those deploy tasks!"));
            return;
        }
    }
    const std::wstring phrase = oneHost ? L" " + state + L" on deploy agent '" + host + L"'" : L"";
    std::wstring question;
    if (s == 1) {
        question = L"You are about to " + verb + L" the deploy task '" + firstName + L"'" + phrase +
                   L".\n\nAre you sure you want to do so?" + note;
    } else {
        std::wstring middle = L"\n\n";
        if (m != s) {
            const std::size_t rest = s - m;
            middle = L"\n\nNote:\nThe selection contains " + Unsigned(rest) + L" deploy task" +
                     (rest == 1 ? L" that is" : L"s that are") + L" already " + verb + L"d.\n\n";
        }
        question = L"You are about to " + verb + L" " + Unsigned(m) + L" deploy task" + (m == 1 ? L"" : L"s") + phrase +
                   L"." + middle + L"Are you sure you want to do so?" + note;
    }
    const int answer = AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION);
    focusBack();
    if (answer != IDYES)
        return;
    PauseOrContinueSelected(pause, list.GetNextItem(-1, LVNI_SELECTED));
}

void CVDeployTasksScheduledView::PauseOrContinueSelected(bool pause, int firstIndex)
{
    CWaitCursor wait;
    CVListCtrl& list = m_lcDeployTasksScheduled;
    std::map<std::uint16_t, std::vector<CRowSysTaskScheduled*>> groups;
    std::set<std::uint16_t> unavailable;
    std::size_t n = 0;
    for (int item = firstIndex; item >= 0; item = list.GetNextItem(item, LVNI_SELECTED)) {
        auto* row = dynamic_cast<CRowSysTaskScheduled*>(list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!row)
            continue;
        const std::int32_t paused = PausedOf(*row);
        if (pause ? paused != 0 : paused == 0)
            continue;
        ++n;
        const std::uint16_t serverId = row->GetServerId();
        if (!groups.contains(serverId) && !unavailable.contains(serverId) &&
            !CKezDbServers::Instance()->GetServer(serverId))
            unavailable.insert(serverId);
        if (!unavailable.contains(serverId))
            groups[serverId].push_back(row);
    }
    std::size_t refused = 0;
    for (auto& [serverId, rows] : groups) {
        CVAcquireExecuteSession acquire(serverId, L"", nullptr);
        CKezDbServerBase* session = acquire.GetSession();
        std::uint16_t group = 0;
        std::uint16_t user = 0;
        if (!session || !GetUserOnServer(serverId, group, user))
            continue;
        for (CRowSysTaskScheduled* row : rows) {
            const AD<CUUID>* taskId = row->GetTaskID();
            if (!taskId || taskId->IsNull() || taskId->Get()->IsNull())
                continue;
            if (!kez::taskviews::MayChangeTask(group, user, row->GetOwnerIDValue())) {
                ++refused;
                continue;
            }
            CDBTask::CPaused stored(*taskId->Get());
            if (!stored.Read(session))
                continue;
            if (stored.Paused != static_cast<std::int16_t>(PausedOf(*row))) {
                row->SetPaused(stored.Paused);
                std::uint64_t index = 0;
                if (list.FindRowIndexByPointer(row, index))
                    list.RedrawCell(index, CRowSysTask::eColPaused, false);
            }
            if ((stored.Paused != 0) != pause)
                stored.Paused = pause ? 1 : 0;
            // The server takes task writes from administrators only: its refusal is shown.
            if (!stored.Update(session))
                AfxMessageBox(kez::taskviews::PauseRefusedText(row->GetNameText(), pause, stored.Error).c_str(),
                              MB_ICONINFORMATION);
        }
    }
    if (refused == 0)
        return;
    const std::wstring selected = n == list.GetSelectedCount() ? L"selected " : L"";
    AfxMessageBox((RefusedText(refused, n, selected, pause ? L"paused." : L"continued.") +
                   L"\nThe reason for it is that you are not logged in as an Administrator and are not the owner of "
                   L"the deploy task.")
                      .c_str(),
                  MB_OK);
    if (GetSafeHwnd())
        SetFocus();
}

// ---- Delete ----

void CVDeployTasksScheduledView::OnDeleteFromLcDeployTasksScheduled()
{
    CVListCtrl& list = m_lcDeployTasksScheduled;
    const UINT s = list.GetSafeHwnd() ? list.GetSelectedCount() : 0;
    if (s == 0)
        return;
    std::wstring host;
    const std::wstring phrase = CRowSysTask::AreAllTasksOnSameHostFromSelectedRowSysTasks(list, &host)
                                    ? L" on deploy agent '" + host + L"'"
                                    : L"";
    const int first = list.GetNextItem(-1, LVNI_SELECTED);
    std::wstring question;
    if (s == 1) {
        const auto* row = dynamic_cast<const CRowSysTask*>(list.GetRowAt(static_cast<std::uint64_t>(first)));
        if (!row)
            return;
        question = L"You are about to delete the deploy task '" + row->GetNameText() + L"'" + phrase +
                   L".\nAre you sure you want to do so?";
    } else {
        question =
            L"You are about to delete " + Int(s) + L" deploy tasks" + phrase + L".\nAre you sure you want to do so?";
    }
    const int answer = AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (GetSafeHwnd())
        SetFocus();
    if (answer == IDYES)
        DoDelete(first);
}

void CVDeployTasksScheduledView::DoDelete(int firstIndex)
{
    CWaitCursor wait;
    CVListCtrl& list = m_lcDeployTasksScheduled;
    const std::size_t s = list.GetSelectedCount();
    std::map<std::uint16_t, std::vector<CRowSysTaskScheduled*>> groups;
    std::set<std::uint16_t> unavailable;
    for (int item = firstIndex; item >= 0; item = list.GetNextItem(item, LVNI_SELECTED)) {
        auto* row = dynamic_cast<CRowSysTaskScheduled*>(list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!row)
            continue;
        const std::uint16_t serverId = row->GetServerId();
        if (!groups.contains(serverId) && !unavailable.contains(serverId) &&
            !CKezDbServers::Instance()->GetServer(serverId))
            unavailable.insert(serverId);
        if (!unavailable.contains(serverId))
            groups[serverId].push_back(row);
    }
    // The key column's identifier comes from the table description, the row's from its UUID.
    const std::string prefix = "RQL DEL {" + TaskIDColumnID().ToString() + "}.{";
    std::size_t refused = 0;
    for (auto& [serverId, rows] : groups) {
        CVAcquireExecuteSession acquire(serverId, L"", nullptr);
        CKezDbServerBase* session = acquire.GetSession();
        std::uint16_t group = 0;
        std::uint16_t user = 0;
        if (!session || !GetUserOnServer(serverId, group, user))
            continue;
        for (CRowSysTaskScheduled* row : rows) {
            const CUUID& rowId = row->GetRowUUID();
            if (rowId.IsNull())
                continue;
            if (!kez::taskviews::MayChangeTask(group, user, row->GetOwnerIDValue())) {
                ++refused;
                continue;
            }
            const std::string statement = prefix + rowId.ToString() + "}";
            const std::wstring sorry =
                L"Sorry,\nthe deploy task '" + row->GetNameText() + L"' could not be deleted.\n\n";
            CVDBEngine engine(session);
            if (engine.ExecuteRQLStatement(statement.c_str()) == -1) {
                AfxMessageBox((sorry + L"ExecuteRQLStatement(" + kez::utils::Utf8ToWide(statement) +
                               L") failed\nwith error\n" + kez::taskviews::RefusalText(session->GetLastErrorDetail()) +
                               L"!")
                                  .c_str(),
                              MB_ICONINFORMATION);
                continue;
            }
            if (!engine.Proceed())
                continue;
            CVDBResult result;
            if (engine.GetDBResult(result, 10, 30000) == -1) {
                const int detail = session->GetLastError(4);
                if (detail < 0 || detail == 100)
                    AfxMessageBox((sorry + L"GetDBResult(...) failed\nwith error\n" +
                                   kez::taskviews::RefusalText(session->GetLastErrorDetail()) + L"!")
                                      .c_str(),
                                  MB_ICONINFORMATION);
            }
        }
    }
    if (refused == 0)
        return;
    AfxMessageBox((RefusedText(refused, s, L"selected ", L"deleted!") +
                   L"\nThe reason for it is that you are not logged in as an Administrator and are not the "
                   L"owner of this deploy task.")
                      .c_str(),
                  MB_OK);
    if (GetSafeHwnd())
        SetFocus();
}

// ---- Start, restart and properties ----

void CVDeployTasksScheduledView::DoStartOrRestart()
{
    CVListCtrl& list = m_lcDeployTasksScheduled;
    const int first = list.GetSafeHwnd() ? list.GetNextItem(-1, LVNI_SELECTED) : -1;
    auto* row =
        first >= 0 ? dynamic_cast<CRowSysTaskScheduled*>(list.GetRowAt(static_cast<std::uint64_t>(first))) : nullptr;
    CVDeployTasksRunningView* running = GetRunningView();
    if (!row || !running)
        return;
    const std::wstring name = row->GetNameText();
    const std::wstring host = row->GetHostText();
    const AD<CUUID>* taskId = row->GetTaskID();
    const CUUID task = taskId && !taskId->IsNull() ? *taskId->Get() : CUUID();
    std::uint32_t tid = 0;
    const std::wstring what = L" the task '" + name + L"' running on deploy agent '" + host + L"'";
    if (!task.IsNull() && running->GetThreadIdOfRunningTask(task, tid) && tid != 0) {
        if (AfxMessageBox((L"Restart" + what + L"?").c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        if (running->DoStartTaskOnDeployAgent(host, tid, CUUID(), L"", false) == CVDeployTasksRunningView::eStartSent)
            return;
    }
    if (tid == 0 && AfxMessageBox((L"Start" + what + L"?").c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const int result = running->DoStartTaskOnDeployAgent(host, 0, task, L"", false);
    if (result == CVDeployTasksRunningView::eStartSent)
        return;
    AfxMessageBox((L"Failed to " + std::wstring(tid != 0 ? L"restart" : L"start") + what + L".\nError: " +
                   (result == CVDeployTasksRunningView::eStartAgentNotPolled
                        ? L"Communication with deploy agent could not be established."
                        : L"Communication with deploy agent failed."))
                      .c_str(),
                  MB_OK);
}

void CVDeployTasksScheduledView::DoShowProperties(int index)
{
    auto* row =
        index >= 0
            ? dynamic_cast<CRowSysTaskScheduled*>(m_lcDeployTasksScheduled.GetRowAt(static_cast<std::uint64_t>(index)))
            : nullptr;
    if (!row)
        return;
    const std::uint16_t serverId = row->GetServerId();
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    bool editable = false;
    if (server && !IsRealtime(*row))
        editable = kez::taskviews::MayChangeTask(*server, row->GetOwnerIDValue());
    const AD<CUUID>* taskId = row->GetTaskID();
    const CUUID task = taskId && !taskId->IsNull() ? *taskId->Get() : CUUID();
    CPropSheetDeploy::Display(this, 12, &serverId, task, true, editable, 0);
}
