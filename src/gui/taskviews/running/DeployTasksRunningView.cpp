#include "gui/taskviews/running/DeployTasksRunningView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowLog.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/taskviews/ListLayout.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTaskStates.h"
#include "gui/taskviews/running/RowDeployTaskRunning.h"
#include "gui/taskviews/running/ThreadGetActualInfoForRunningTasks.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <new>

IMPLEMENT_DYNCREATE(CVDeployTasksRunningView, "CVDeployTasksRunningView", CView)

namespace {

using CVDeployTasksRunningViewBase = CVViewWithFrameInnerStandardBase<CVDeployTasksRunningFrameInner>;
using CCommunicationThread = CThreadDeployAgentTCPCommunication;
using RunningRow = CRowDeployTaskRunning;

// Displayed at start, in this order.
constexpr std::int32_t kRunningDisplayedAtStart[] = {1, 3, 10, 13, 6, 7, 5, 8, 11, 12, 17, 19, 9};

void ReportInvalidCase(const wchar_t* message)
{
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, message, true);
}

// Takes the payload over; null (and reported) when it is missing or of another type.
template <class T, class Base> std::unique_ptr<T> TakePayload(WPARAM wParam, const wchar_t* message)
{
    std::unique_ptr<Base> payload(reinterpret_cast<Base*>(wParam));
    if (!payload) {
        ReportInvalidCase(message);
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(payload.get());
    if (!typed) {
        ReportInvalidCase(message);
        return nullptr;
    }
    payload.release();
    return std::unique_ptr<T>(typed);
}

ADTexterDataLocaleDateTime StartedTexter()
{
    return ADTexterDataLocaleDateTime(true, true, false, L" ", L"", L"N/A", true, false, false);
}

} // namespace

BEGIN_MESSAGE_MAP(CVDeployTasksRunningView, CVDeployTasksRunningViewBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(CVDeployTasksRunningView::kCmdPauseOrContinue, CVDeployTasksRunningView::kCmdProperties,
                 &CVDeployTasksRunningView::OnContextMenuCommands)
ON_NOTIFY(NM_DBLCLK, CVDeployTasksRunningView::kListId, &CVDeployTasksRunningView::OnDblclkLcDeployTasksRunning)
ON_NOTIFY(LVN_ITEMCHANGED, CVDeployTasksRunningView::kListId,
          &CVDeployTasksRunningView::OnItemchangedLcDeployTasksRunning)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedAnswer, &CVDeployTasksRunningView::OnAnswer)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedGetRunningTasks,
                      &CVDeployTasksRunningView::OnGetRunningTasks)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedGetAllRunningTasksCurrentPosition,
                      &CVDeployTasksRunningView::OnGetAllRunningTasksCurrentPosition)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedGetTaskAdvancedInfo,
                      &CVDeployTasksRunningView::OnGetTaskAdvancedInfo)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskStarted,
                      &CVDeployTasksRunningView::OnEventTaskStarted)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskDeployStarted,
                      &CVDeployTasksRunningView::OnEventTaskDeployStarted)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskFinished,
                      &CVDeployTasksRunningView::OnEventTaskFinished)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskPaused,
                      &CVDeployTasksRunningView::OnEventTaskPaused)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskContinued,
                      &CVDeployTasksRunningView::OnEventTaskContinued)
END_MESSAGE_MAP()

const std::set<int>& CVDeployTasksRunningView::GetCodesWhileListing()
{
    static const std::set<int> s_codes = {406};
    return s_codes;
}

const std::set<int>& CVDeployTasksRunningView::GetCodesWhilePolling()
{
    // The events and answers of the rows, and the answers to the task commands.
    static const std::set<int> s_codes = {208, 209, 210, 224, 225, 409, 412, 600, 601, 602, 603, 604};
    return s_codes;
}

CVDeployTasksRunningView::CVDeployTasksRunningView() : CVDeployTasksRunningViewBase(kTemplateId), m_list(true) {}

CVDeployTasksRunningView::~CVDeployTasksRunningView()
{
    for (const auto& thread : m_vecThreads)
        if (thread->IsRunning())
            thread->Stop(nullptr, 0);
}

// ---- Creation and destruction ----

int CVDeployTasksRunningView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    if (!m_list.Create(L"ListView", nullptr,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client,
                       this, kListId))
        return -1;
    m_list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    RegisterContextMenu();
    return 0;
}

void CVDeployTasksRunningView::OnInitialUpdate()
{
    CVDeployTasksRunningViewBase::OnInitialUpdate();
    if (!m_list.GetSafeHwnd())
        return;
    AddAnchor(m_list.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    DefineColumns();
    for (std::int32_t id : kRunningDisplayedAtStart)
        m_list.DisplayColumn(id, false);
    m_list.SortByColumn(RunningRow::eColAgentName, false, false, false, true);
    m_list.SortByColumn(RunningRow::eColName, false, true, false, true);
}

void CVDeployTasksRunningView::DefineColumns()
{
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> caseless(ADLesserDataCaseRegarding(true));
    const ADTexter<short, ADTexterDataDeployTaskPaused> paused;
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> started(StartedTexter());
    const ADTexter<unsigned int, ADTexterDataUnformatted> digits;
    const ADTexter<int, ADTexterAndLesserDataDeployTaskType> typeTexter;
    const ADLesser<int, ADTexterAndLesserDataDeployTaskType> typeLesser;
    const ADTexter<int, ADTexterAndLesserDataDeployTaskState> stateTexter;
    const ADLesser<int, ADTexterAndLesserDataDeployTaskState> stateLesser;
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    const auto column = [](std::int32_t id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                           bool removable, const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        return std::make_pair(id, SVListCtrlColumn::Plain(id, name, width, alignment, removable, texter, lesser));
    };
    m_list.SetColumns({
        column(RunningRow::eColAgentName, L"Deploy agent", 105, left, true, plain, caseless),
        column(RunningRow::eColName, L"Name", 160, left, true, plain, caseless),
        column(RunningRow::eColOwner, L"Owner", 60, left, true, plain, caseless),
        column(RunningRow::eColPaused, L"Paused?", 55, left, true, paused, plainLesser),
        column(RunningRow::eColStarted, L"Started", 120, left, true, started, plainLesser),
        column(RunningRow::eColTotal, L"Total", 50, right, true, plain, plainLesser),
        column(RunningRow::eColActual, L"Actual", 50, right, true, plain, plainLesser),
        column(RunningRow::eColSourceServer, L"Source server", 140, left, true, plain, caseless),
        column(RunningRow::eColRecovered, L"Recovered?", 72, left, true, plain, plainLesser),
        column(RunningRow::eColThreadId, L"ThreadId (TID)", 87, right, true, digits, plainLesser),
        column(RunningRow::eColTaskUUID, L"Task UUID", 230, left, false, plain, plainLesser),
        column(RunningRow::eColType, L"Type", 55, left, false, typeTexter, typeLesser),
        column(RunningRow::eColState, L"State", 80, left, false, stateTexter, stateLesser),
        column(RunningRow::eColSizeOfUpdateQueue, L"Size of update queue", 115, right, false, plain, plainLesser),
        column(RunningRow::eColSizeOfVerifiedQueue, L"Size of verified queue", 123, right, false, plain, plainLesser),
        column(RunningRow::eColCurrentUUID, L"UUID (current)", 230, left, false, plain, plainLesser),
        column(RunningRow::eColCurrentObject, L"Object (current)", 90, left, false, plain, caseless),
        column(RunningRow::eColCurrentTargetServer, L"Target server (current)", 125, left, false, plain, caseless),
        column(RunningRow::eColCurrentProgress, L"Progress % (current)", 115, right, false, plain, plainLesser),
    });
}

void CVDeployTasksRunningView::OnDestroy()
{
    ShowWindow(SW_HIDE);
    DoCleanBasics();
    CVDeployTasksRunningViewBase::OnDestroy();
}

// ---- Layout ----

void CVDeployTasksRunningView::LoadListSettings(const std::wstring& key)
{
    kez::taskviews::LoadListLayout(m_list, key, kListSettingsKey, KezDebug::eFailedPrecondition);
}

void CVDeployTasksRunningView::SaveListSettings(const std::wstring& key)
{
    kez::taskviews::SaveListLayout(m_list, key, kListSettingsKey, KezDebug::eFailedPrecondition);
}

// ---- Status ----

std::wstring CVDeployTasksRunningView::FormatStatusText(std::uint64_t count)
{
    std::wstring number;
    const unsigned int shown = static_cast<unsigned int>(std::min<std::uint64_t>(count, 0xFFFFFFFFu));
    KezAD::ADTexterDataDefault().GetText(number, shown);
    return number + L" running deploy task" + (count == 1 ? L"" : L"s");
}

void CVDeployTasksRunningView::SetStatusText()
{
    SetStatusPane(0, FormatStatusText(m_list.GetRowCount()));
}

void CVDeployTasksRunningView::SetStatusPane(int pane, const std::wstring& text)
{
    if (CFMFCStatusBar* statusBar = GetStatusBar())
        statusBar->SetPaneText(pane, text.c_str());
}

// ---- Rows ----

CRowDeployTaskRunning* CVDeployTasksRunningView::FindTask(const TaskId& task) const
{
    return dynamic_cast<CRowDeployTaskRunning*>(
        m_list.FindRowByKey(kez::taskviews::RunningTaskKeyText(task.first, task.second)));
}

void CVDeployTasksRunningView::AddTask(const CRowDeployAgent::SRunningTaskEx& task)
{
    DeferListRepaint();
    std::int64_t difference = 0;
    if (!GetAgentClockDifference(task.agentName, difference))
        difference = 0;
    std::unique_ptr<CRowDeployTaskRunning> row = kez::taskviews::MakeRunningTaskRow(task, difference);
    // One row per agent and TID: a second report of a listed task is dropped.
    if (!m_list.InsertRowSorted(row.get()))
        return;
    row.release();
    if (!m_bHoldStatusText)
        SetStatusText();
}

std::size_t CVDeployTasksRunningView::AddTasks(const std::wstring& agentName, const std::vector<SRunningTask>& tasks)
{
    if (tasks.empty())
        return 0;
    DeferListRepaint();
    std::int64_t difference = 0;
    if (!GetAgentClockDifference(agentName, difference))
        difference = 0;
    // The agent's rows are counted only when the whole list might reach the limit.
    std::size_t listed = 0;
    if (m_list.GetRowCount() + tasks.size() > kMaxRowsPerAgent)
        for (const CRowForVListCtrl* row : m_list.GetRows())
            if (const auto* running = dynamic_cast<const CRowDeployTaskRunning*>(row);
                running && running->GetAgentName() == agentName)
                ++listed;
    // The rows go in unsorted and the list is sorted once: one sorted insertion per task moves
    // the rows behind it each time.
    CVListCtrl::Rows batch;
    std::set<std::uint32_t> seen;
    std::size_t dropped = 0;
    for (const SRunningTask& task : tasks) {
        if (!seen.insert(task.threadId).second || FindTask({agentName, task.threadId}) != nullptr)
            continue;
        if (listed + batch.size() >= kMaxRowsPerAgent) {
            ++dropped;
            continue;
        }
        batch.push_back(
            kez::taskviews::MakeRunningTaskRow(CRowDeployAgent::SRunningTaskEx(task, agentName), difference).release());
    }
    if (!batch.empty()) {
        // A row the list refused stays with the caller.
        if (!m_list.AddRows(batch, /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/false))
            for (CRowForVListCtrl* row : batch)
                if (const auto* running = static_cast<const CRowDeployTaskRunning*>(row);
                    m_list.FindRowByKey(kez::taskviews::RunningTaskKeyText(agentName, running->GetThreadId())) != row)
                    delete row;
        m_list.Sort(false);
    }
    if (dropped > 0) {
        const auto number = [](std::size_t value) {
            std::wstring text;
            KezAD::ADTexterDataDefault().GetText(text,
                                                 static_cast<unsigned int>(std::min<std::size_t>(value, 0xFFFFFFFFu)));
            return text;
        };
        const std::wstring count = number(dropped);
        const std::wstring limit = number(kMaxRowsPerAgent);
        const std::wstring text = count + L" running task" + (dropped == 1 ? L"" : L"s") + L" not listed: at most " +
                                  limit + L" rows per deploy agent";
        LogAgentLine(agentName, text);
        SetStatusPane(1, agentName + L": " + text);
    }
    if (!batch.empty() && !m_bHoldStatusText)
        SetStatusText();
    return dropped;
}

void CVDeployTasksRunningView::LogAgentLine(const std::wstring& agentName, const std::wstring& text)
{
    constexpr unsigned int kWarning = 4;
    if (CKezDbManagerApp* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->SendLogRowToMainFrame(new CRowLog(L"Deploy agent " + agentName + L": " + text, CTimeVQZA(), 0, kWarning,
                                               L"", 0, ::GetApplicationName(false)));
}

void CVDeployTasksRunningView::RemoveTask(const TaskId& task, bool bulk)
{
    CRowDeployTaskRunning* row = FindTask(task);
    if (!row)
        return;
    DeferListRepaint();
    if (bulk) {
        m_list.DeleteRowByPointer(row, false);
        return;
    }
    std::uint64_t index = 0;
    if (!m_list.FindRowIndexByPointer(row, index))
        return;
    const bool selected = (m_list.GetItemState(static_cast<int>(index), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    if (!selected && m_list.GetRowCount() > 1) {
        // The rows behind move up with their selection; nobody hears of it.
        m_list.DeleteRowsAt({index}, /*redraw=*/false, /*stopDrawing=*/false);
    } else {
        // The selection shrinks: the others are selected again, which the details pane follows.
        std::set<std::wstring> keys;
        m_list.GetSelectedRowKeys(&keys, false);
        if (!m_list.DeleteRowAt(index))
            return;
        m_list.SelectRowsByKey(keys, true, true);
    }
    SetStatusText();
}

void CVDeployTasksRunningView::RemoveTasks(const std::vector<TaskId>& tasks)
{
    DeferListRepaint();
    m_list.SetRedraw(FALSE);
    std::set<std::wstring> selected;
    m_list.GetSelectedRowKeys(&selected, false);
    std::set<std::uint64_t> indices;
    for (const TaskId& task : tasks) {
        std::uint64_t index = 0;
        if (CRowDeployTaskRunning* row = FindTask(task); row && m_list.FindRowIndexByPointer(row, index))
            indices.insert(index);
    }
    m_list.DeleteRowsAt(indices, false, false);
    m_list.SelectRowsByKey(selected, true, true);
    // A deferred repaint turns drawing back on itself when it comes.
    if (!m_listRepaintDeferred) {
        m_list.SetRedraw(TRUE);
        m_list.Invalidate();
    }
    SetStatusText();
}

void CVDeployTasksRunningView::DeferListRepaint()
{
    QWidget* list = m_list.GetWidget();
    if (m_listRepaintDeferred || list == nullptr || !list->isVisible())
        return;
    m_listRepaintDeferred = true;
    list->setUpdatesEnabled(false);
    QTimer::singleShot(kListRepaintMs, list, [this, list] {
        m_listRepaintDeferred = false;
        list->setUpdatesEnabled(true);
    });
}

void CVDeployTasksRunningView::SetPositionOfTask(CVThreadGetActualInfoForRunningTasks& thread,
                                                 const STaskPositionBase& position)
{
    const TaskId id{thread.GetAgentName(), position.threadId};
    CRowDeployTaskRunning* row = FindTask(id);
    if (!row)
        return;
    DeferListRepaint();
    bool stateChanged = false;
    if (!position.flag) {
        const auto redraw = [&](bool changed, std::int32_t column) {
            if (changed)
                m_list.RedrawRowCell(row, column, false);
            return changed;
        };
        stateChanged = redraw(row->SetOrAddState(position.taskState), RunningRow::eColState);
        redraw(
            row->SetOrAddActual(static_cast<unsigned int>(std::min<std::uint64_t>(position.actualAmount, 0xFFFFFFFFu))),
            RunningRow::eColActual);
        redraw(
            row->SetOrAddTotal(static_cast<unsigned int>(std::min<std::uint64_t>(position.totalAmount, 0xFFFFFFFFu))),
            RunningRow::eColTotal);
        redraw(row->SetOrAddSizeOfUpdateQueue(
                   static_cast<unsigned long>(std::max<std::int64_t>(position.updateQueueSize, 0))),
               RunningRow::eColSizeOfUpdateQueue);
        redraw(row->SetOrAddSizeOfVerifiedQueue(
                   static_cast<unsigned long>(std::max<std::int64_t>(position.verifiedQueueSize, 0))),
               RunningRow::eColSizeOfVerifiedQueue);
        redraw(row->SetCurrentUUID(position.currentObjectUUID), RunningRow::eColCurrentUUID);
        redraw(row->SetCurrentObject(position.currentObject), RunningRow::eColCurrentObject);
        redraw(row->SetCurrentTargetServer(position.currentTargetServer), RunningRow::eColCurrentTargetServer);
        RunningRow::SCurrentPosition& current = row->GetCurrentPosition();
        if (current.m_sProgress != position.currentProgress) {
            current.m_sProgress = position.currentProgress;
            m_list.RedrawRowCell(row, RunningRow::eColCurrentProgress, false);
        }
    }
    if (!stateChanged || !DetailsShowsTask(id.first, id.second))
        return;
    if (kez::taskviews::IsDeployTaskStateWithoutProgress(position.taskState))
        thread.ClearTaskForAdvancedInfo();
    else
        thread.SetTaskForAdvancedInfo(id.second);
    DetailsOnStateChanged(position.taskState);
}

void CVDeployTasksRunningView::SetRangeOfTask(const CRowDeployAgent::SRunningTaskEx& task)
{
    CRowDeployTaskRunning* row = FindTask({task.agentName, task.threadId});
    if (!row)
        return;
    DeferListRepaint();
    const auto total = static_cast<unsigned int>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(task.totalAmount, 0)), 0xFFFFFFFFu));
    if (row->SetOrAddTotal(total))
        m_list.RedrawRowCell(row, RunningRow::eColTotal, false);
}

void CVDeployTasksRunningView::SetTaskPaused(const TaskId& task, int pauseReason)
{
    CRowDeployTaskRunning* row = FindTask(task);
    if (!row)
        return;
    DeferListRepaint();
    row->SetPaused(static_cast<short>(pauseReason & 0xFFFF));
    kez::taskviews::ApplyRunningTaskPauseColor(*row, row->GetPaused());
    m_list.RedrawRow(row, false);
    if (DetailsShowsTask(task.first, task.second))
        DetailsOnPausedChanged(row->GetPaused());
}

void CVDeployTasksRunningView::SetTaskContinued(const TaskId& task)
{
    CRowDeployTaskRunning* row = FindTask(task);
    if (!row)
        return;
    DeferListRepaint();
    row->SetPaused(0);
    kez::taskviews::ApplyRunningTaskPauseColor(*row, 0);
    m_list.RedrawRow(row, false);
    if (DetailsShowsTask(task.first, task.second))
        DetailsOnPausedChanged(0);
}

bool CVDeployTasksRunningView::GetThreadIdOfRunningTask(const CUUID& taskUUID, std::uint32_t& tid) const
{
    tid = 0;
    for (const CRowForVListCtrl* listed : m_list.GetRows()) {
        const auto* row = dynamic_cast<const CRowDeployTaskRunning*>(listed);
        if (row && row->GetTaskUUID() == taskUUID) {
            tid = row->GetThreadId();
            return true;
        }
    }
    return false;
}

// ---- Selection and details ----

void CVDeployTasksRunningView::OnItemchangedLcDeployTasksRunning(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change || (change->uChanged & LVIF_STATE) == 0)
        return;
    if (change->iItem == -1) {
        ShowDetailsOfTask(-1);
        return;
    }
    if (((change->uOldState | change->uNewState) & LVIS_SELECTED) == 0)
        return;
    if (m_list.GetSelectedCount() != 1) {
        ShowDetailsOfTask(-1);
        return;
    }
    ShowDetailsOfTask(m_list.GetNextItem(-1, LVNI_SELECTED));
}

void CVDeployTasksRunningView::ShowDetailsOfTask(int rowIndex)
{
    if (!HasDetailsPane())
        return;
    const auto* row =
        rowIndex < 0
            ? nullptr
            : dynamic_cast<const CRowDeployTaskRunning*>(m_list.GetRowAt(static_cast<std::uint64_t>(rowIndex)));
    if (!row) {
        DetailsClear();
        return;
    }
    if (DetailsShowsTask(row->GetAgentName(), row->GetThreadId()))
        return;
    if (CVThreadGetActualInfoForRunningTasks* thread = FindPollingThread(row->GetAgentName())) {
        thread->ClearTaskForAdvancedInfo();
        if (row->GetThreadId() != 0)
            thread->SetTaskForAdvancedInfo(row->GetThreadId());
    }
    if (row->GetThreadId() != 0)
        DetailsSet(*row);
}

// ---- Polling ----

CVThreadGetActualInfoForRunningTasks* CVDeployTasksRunningView::FindPollingThread(const std::wstring& agentName) const
{
    const auto found = m_mapThreads.find(agentName);
    return found == m_mapThreads.end() ? nullptr : found->second;
}

bool CVDeployTasksRunningView::IsPolling(const std::wstring& agentName) const
{
    return m_mapThreads.count(agentName) != 0;
}

bool CVDeployTasksRunningView::InitiatePollingOfOneDeployAgent(CVDeployTasksRunningViewFilter* pane,
                                                               const ACE_INET_Addr& address,
                                                               const std::wstring& agentName, bool* outOfMemory)
{
    std::unique_ptr<CVThreadGetActualInfoForRunningTasks> made(new (std::nothrow) CVThreadGetActualInfoForRunningTasks(
        address, agentName, CVThreadGetActualInfoForRunningTasks::GetOptionIntervalMs()));
    if (outOfMemory)
        *outOfMemory = !made;
    if (!made)
        return false;
    if (IsPolling(agentName))
        return false;
    CVThreadGetActualInfoForRunningTasks* thread = made.get();
    m_vecThreads.push_back(std::move(made));
    m_mapThreads.emplace(agentName, thread);
    if (!CDeployAgentTCPCommunication::Instance()->GetManager().Register(address, agentName, GetSafeHwnd(), {},
                                                                         reinterpret_cast<std::uint64_t>(thread)))
        return false;
    TellPollingStatus(pane, agentName, true, false);
    return true;
}

CVThreadGetActualInfoForRunningTasks* CVDeployTasksRunningView::ThreadOfUserData(LPARAM lParam) const
{
    // Compared by value: a stale or foreign value is never followed.
    for (const auto& [name, thread] : m_mapThreads)
        if (reinterpret_cast<LPARAM>(thread) == lParam)
            return thread;
    // A thread whose polling ended: its connection posted before the listener went.
    for (const auto& thread : m_vecThreads)
        if (reinterpret_cast<LPARAM>(thread.get()) == lParam)
            return nullptr;
    ReportInvalidCase(L"User data that is no polling thread");
    return nullptr;
}

bool CVDeployTasksRunningView::Send(const CVThreadGetActualInfoForRunningTasks& thread, const std::string& command)
{
    return CDeployAgentTCPCommunication::Instance()->GetManager().Send(
        thread.GetAgentAddress(), command, CDeployAgentTCPCommunicationManager::kSendTimeoutMs);
}

bool CVDeployTasksRunningView::StopPollingThread(CVThreadGetActualInfoForRunningTasks* thread,
                                                 const std::wstring& agentName, CVDeployTasksRunningViewFilter* pane,
                                                 bool release)
{
    const bool unregistered =
        CDeployAgentTCPCommunication::Instance()->GetManager().UnRegister(thread->GetAgentAddress(), GetSafeHwnd());
    bool stopped = true;
    if (thread->IsRunning())
        stopped = thread->Stop(nullptr, 0);
    if (pane)
        TellPollingStatus(pane, agentName, false, release);
    return unregistered && stopped;
}

bool CVDeployTasksRunningView::DoReactOnConnectionLost(const std::wstring& agentName,
                                                       CVDeployTasksRunningViewFilter* pane, bool release)
{
    CWaitCursor wait;
    const auto found = m_mapThreads.find(agentName);
    if (found == m_mapThreads.end())
        return false;
    // The pane is told from within: look the entry up again before it goes.
    CVThreadGetActualInfoForRunningTasks* thread = found->second;
    StopPollingThread(thread, agentName, pane, release);
    if (const auto again = m_mapThreads.find(agentName); again != m_mapThreads.end() && again->second == thread)
        m_mapThreads.erase(again);
    std::vector<TaskId> tasks;
    for (const CRowForVListCtrl* listed : m_list.GetRows())
        if (const auto* row = dynamic_cast<const CRowDeployTaskRunning*>(listed);
            row && row->GetAgentName() == agentName)
            tasks.emplace_back(agentName, row->GetThreadId());
    if (!tasks.empty())
        RemoveTasks(tasks);
    return true;
}

void CVDeployTasksRunningView::DoCleanBasics()
{
    CWaitCursor wait;
    CVDeployTasksRunningViewFilter* pane = GetAgentsPane();
    // The pane is told from within the loop: the map is emptied first.
    std::map<std::wstring, CVThreadGetActualInfoForRunningTasks*> threads;
    threads.swap(m_mapThreads);
    for (const auto& [name, thread] : threads) {
        CDeployAgentTCPCommunication::Instance()->GetManager().UnRegister(thread->GetAgentAddress(), GetSafeHwnd());
        if (thread->IsRunning())
            thread->Stop(nullptr, 0);
        if (pane)
            TellPollingStatus(pane, name, false, false);
    }
    m_list.DeleteAllRows();
}

void CVDeployTasksRunningView::DoClean()
{
    DoCleanBasics();
    SetStatusPane(0, std::wstring());
    SetStatusPane(1, std::wstring());
    CWaitCursor wait;
    if (HasDetailsPane())
        DetailsClear();
}

// ---- Messages of the agent connections ----

LRESULT CVDeployTasksRunningView::OnAnswer(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CCommunicationThread::SAnswerBase> answer =
        TakePayload<CCommunicationThread::SAnswerBase, CDynamicCastEnabler>(wParam, L"Answer without payload");
    if (!answer)
        return 0;
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (!thread)
        return 0;
    switch (answer->m_uiCode) {
    case 101: {
        const auto* result = dynamic_cast<const CCommunicationThread::SAnswer<EValidateHandshakeError>*>(answer.get());
        if (!result) {
            ReportInvalidCase(L"Handshake result of another type");
            return 0;
        }
        if (result->m_value != 0)
            return 0;
        // An agent that repeats the handshake is not listed again.
        if (thread->IsRunning()) {
            LogAgentLine(thread->GetAgentName(), L"handshake repeated while its tasks are watched; ignored");
            return 0;
        }
        CDeployAgentTCPCommunication::Instance()->GetManager().SetAnswersInterestedIn(
            thread->GetAgentAddress(), GetSafeHwnd(), GetCodesWhileListing());
        Send(*thread, BuildCommandGetRunningTasks());
        return 0;
    }
    case 205:
        ReportInvalidCase(L"Answer 205 to the running-tasks list");
        return 0;
    case eAgentTaskPausedResult:
        if (const auto* r = dynamic_cast<const CCommunicationThread::SAnswer<STaskPaused>*>(answer.get());
            r && r->m_value.value != 0)
            ShowRefusedCommand(answer->m_uiCode, thread->GetAgentName(), r->m_value.threadId, nullptr,
                               r->m_value.value);
        return 0;
    case eAgentTaskContinuedResult:
        if (const auto* r = dynamic_cast<const CCommunicationThread::SAnswer<STaskContinued>*>(answer.get());
            r && r->m_value.value != 0)
            ShowRefusedCommand(answer->m_uiCode, thread->GetAgentName(), r->m_value.threadId, nullptr,
                               r->m_value.value);
        return 0;
    case eAgentTaskStoppedResult:
        if (const auto* r = dynamic_cast<const CCommunicationThread::SAnswer<STaskStopped>*>(answer.get());
            r && r->m_value.value != 0)
            ShowRefusedCommand(answer->m_uiCode, thread->GetAgentName(), r->m_value.threadId, nullptr,
                               r->m_value.value);
        return 0;
    case eAgentTaskRestartedByThreadIDResult:
        if (const auto* r = dynamic_cast<const CCommunicationThread::SAnswer<STaskRestartedByThreadID>*>(answer.get());
            r && r->m_value.value != 0)
            ShowRefusedCommand(answer->m_uiCode, thread->GetAgentName(), r->m_value.threadId, nullptr,
                               r->m_value.value);
        return 0;
    case eAgentTaskRestartedByTaskIDResult:
        if (const auto* r = dynamic_cast<const CCommunicationThread::SAnswer<STaskRestartedByTaskID>*>(answer.get());
            r && r->m_value.value != 0)
            ShowRefusedCommand(answer->m_uiCode, thread->GetAgentName(), 0, &r->m_value.taskUUID, r->m_value.value);
        return 0;
    default:
        return 0;
    }
}

LRESULT CVDeployTasksRunningView::OnGetRunningTasks(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVecOfRunningTasks> tasks =
        TakePayload<CVecOfRunningTasks, SDeployAgentStruct>(wParam, L"Running tasks of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (!tasks || !thread)
        return 0;
    if (thread->IsRunning()) {
        LogAgentLine(thread->GetAgentName(), L"list of running tasks unasked while its tasks are watched; ignored");
        return 0;
    }
    AddTasks(thread->GetAgentName(), *tasks);
    tasks.reset();
    CDeployAgentTCPCommunication::Instance()->GetManager().SetAnswersInterestedIn(
        thread->GetAgentAddress(), GetSafeHwnd(), GetCodesWhilePolling());
    if (!thread->IsRunning())
        thread->Start(nullptr);
    return 0;
}

LRESULT CVDeployTasksRunningView::OnGetAllRunningTasksCurrentPosition(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVecOfTaskPositionBase> positions =
        TakePayload<CVecOfTaskPositionBase, SDeployAgentStruct>(wParam, L"Positions of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (!positions || !thread)
        return 0;
    for (const STaskPositionBase& position : *positions)
        SetPositionOfTask(*thread, position);
    return 0;
}

LRESULT CVDeployTasksRunningView::OnGetTaskAdvancedInfo(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<STaskAdvancedInfo> info =
        TakePayload<STaskAdvancedInfo, SDeployAgentStruct>(wParam, L"Advanced information of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (!info || !thread)
        return 0;
    if (!HasDetailsPane()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No details pane", true);
        return 0;
    }
    if (!DetailsShowsTask(thread->GetAgentName(), info->threadId))
        return 0;
    const CRowDeployTaskRunning* row = FindTask({thread->GetAgentName(), info->threadId});
    if (!row)
        return 0;
    if (kez::taskviews::IsDeployTaskStateWithoutProgress(row->GetState()) || row->GetPaused() != 0)
        thread->ClearTaskForAdvancedInfo();
    DetailsOnAdvancedInfo(CRowDeployAgent::STaskAdvancedInfoEx(*info, thread->GetAgentName()));
    return 0;
}

LRESULT CVDeployTasksRunningView::OnEventTaskStarted(WPARAM wParam, LPARAM lParam)
{
    // The task starts of one read of the connection.
    std::unique_ptr<CVecOfRunningTasks> tasks =
        TakePayload<CVecOfRunningTasks, SDeployAgentStruct>(wParam, L"Started tasks of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (tasks && thread)
        AddTasks(thread->GetAgentName(), *tasks);
    return 0;
}

LRESULT CVDeployTasksRunningView::OnEventTaskDeployStarted(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<STaskDeployStarted> started =
        TakePayload<STaskDeployStarted, SDeployAgentStruct>(wParam, L"Deploy start of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (!started || !thread)
        return 0;
    SRunningTask range;
    range.threadId = started->threadId;
    range.totalAmount = started->totalAmount;
    SetRangeOfTask(CRowDeployAgent::SRunningTaskEx(range, thread->GetAgentName()));
    return 0;
}

LRESULT CVDeployTasksRunningView::OnEventTaskFinished(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<STaskFinished> finished =
        TakePayload<STaskFinished, SDeployAgentStruct>(wParam, L"Finished task of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (finished && thread)
        RemoveTask({thread->GetAgentName(), finished->threadId}, false);
    return 0;
}

LRESULT CVDeployTasksRunningView::OnEventTaskPaused(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<SEventTaskPaused> paused =
        TakePayload<SEventTaskPaused, SDeployAgentStruct>(wParam, L"Paused task of another type");
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (paused && thread)
        SetTaskPaused({thread->GetAgentName(), paused->threadId}, static_cast<int>(paused->pauseReason));
    return 0;
}

LRESULT CVDeployTasksRunningView::OnEventTaskContinued(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<std::uint32_t> tid(reinterpret_cast<std::uint32_t*>(wParam));
    if (!tid) {
        ReportInvalidCase(L"Continued task without payload");
        return 0;
    }
    CVThreadGetActualInfoForRunningTasks* thread = ThreadOfUserData(lParam);
    if (!thread)
        return 0;
    SetTaskContinued({thread->GetAgentName(), *tid});
    if (DetailsShowsTask(thread->GetAgentName(), *tid))
        thread->SetTaskForAdvancedInfo(*tid);
    return 0;
}
