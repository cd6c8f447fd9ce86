/*
 * Lists the scheduled deploy tasks stored on one or all attached servers and keeps the list
 * current. DoSearch clears the view, reads the matching rows server by server, starts the timer
 * and registers for the change notifications of the servers it reached. Those arrive as window
 * messages that add, change or remove single rows under the same filter, while the timer refreshes
 * the trigger times and agent colours. The set of searched server ids ties this together: it
 * decides which notifications count and which registrations DoClean must undo. Selecting a single
 * row fills the details pane.
 */
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/serverdata/ServerReceivers.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/CbServerBase.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/taskviews/ListLayout.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/running/RowDeployTaskRunning.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewDetails.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"
#include "gui/taskviews/scheduled/TaskIntervalTexter.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>

namespace {

using CScheduledViewBase = CVViewWithFrameInnerStandardBase<CVDeployTasksScheduledFrameInner>;
using ScheduledRow = CRowSysTaskScheduled;

constexpr std::uint32_t kKindRowNew = 13;
constexpr std::uint32_t kKindRowUpdate = 14;
constexpr std::uint32_t kKindRowDelete = 15;

// The columns a search reads. Name, Note and Command have to be among them because IsFilteredOut
// tests them again on the finished row.
const char* const kSelectList =
    "[sys_Scheduler_Task].[TaskID], [sys_Scheduler_Task].[StartDateTime], [sys_Scheduler_Task].[EndDateTime], "
    "[sys_Scheduler_Task].[Interval], [sys_Scheduler_Task].[CreationDate], [sys_Scheduler_Task].[ModificationDate], "
    "[sys_Scheduler_Task].[OwnerID], [sys_Scheduler_Task].[Note], [sys_Scheduler_Task].[ApplicationID], "
    "[sys_Scheduler_Task].[Host], [sys_Scheduler_Task].[Name], [sys_Scheduler_Task].[Paused], "
    "[sys_Scheduler_Task].[Cleanup], [sys_Scheduler_Task].[Command]";

ADTexterDataLocaleDateTime ScheduledDateTimeTexter()
{
    return {/*withSeconds=*/true,
            /*dateForm=*/true,
            /*timeFirst=*/false,
            L" ",
            L"",
            L"N/A",
            /*withMinutes=*/true,
            /*useUserDatePattern=*/false,
            /*useUserTimePattern=*/false};
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::wstring TextOf(const AD<std::wstring>* column)
{
    return column && !column->IsNull() ? *column->Get() : std::wstring();
}

// The list key of a scheduler row's identifier.
std::wstring KeyOf(const CUUID& row)
{
    // The list finds rows by key text, and a row holding nothing but the identifier is enough to
    // make that text.
    return CRowSysTask(row).GetKeyText();
}

} // namespace

IMPLEMENT_DYNCREATE(CVDeployTasksScheduledView, "CVDeployTasksScheduledView", CView)

BEGIN_MESSAGE_MAP(CVDeployTasksScheduledView, CScheduledViewBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_WM_TIMER()
ON_COMMAND_RANGE(CVDeployTasksScheduledView::kCmdSearch, CVDeployTasksScheduledView::kCmdProperties,
                 &CVDeployTasksScheduledView::OnCommandRange)
ON_NOTIFY(NM_DBLCLK, CVDeployTasksScheduledView::kListId, &CVDeployTasksScheduledView::OnDblclkLcDeployTasksScheduled)
ON_NOTIFY(CVDeployTasksScheduledView::kNotifyDeleteKey, CVDeployTasksScheduledView::kListId,
          &CVDeployTasksScheduledView::OnDeleteKeyLcDeployTasksScheduled)
ON_NOTIFY(LVN_ITEMCHANGED, CVDeployTasksScheduledView::kListId,
          &CVDeployTasksScheduledView::OnItemchangedLcDeployTasksScheduled)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew,
                      &CVDeployTasksScheduledView::OnMessageIdRowNew)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate,
                      &CVDeployTasksScheduledView::OnMessageIdRowUpdate)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete,
                      &CVDeployTasksScheduledView::OnMessageIdRowDelete)
END_MESSAGE_MAP()

const CUUID& CVDeployTasksScheduledView::SchedulerTableID()
{
    return CRowSysTask::GetDescription().m_uuidTable;
}

const CUUID& CVDeployTasksScheduledView::TaskIDColumnID()
{
    return CRowSysTask::GetDescription().GetColumn(CRowSysTask::eColTaskID).m_uuidColumn;
}

CVDeployTasksScheduledView::CVDeployTasksScheduledView()
    : CScheduledViewBase(kTemplateId), IVUpdateInDBEngineReceiverWin(m_hWnd)
{
}

CVDeployTasksScheduledView::~CVDeployTasksScheduledView() = default;

int CVDeployTasksScheduledView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A window created with a negative size would give an inverted rectangle, so both extents
    // start at 0 or more.
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    // With LVS_OWNERDATA the control stores no items itself, so the item count has to be told to
    // it, as DoSearch does after adding its rows.
    if (!m_lcDeployTasksScheduled.Create(
            L"ListView", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
            client, this, kListId))
        return -1;
    return 0;
}

void CVDeployTasksScheduledView::OnInitialUpdate()
{
    CScheduledViewBase::OnInitialUpdate();
    CVListCtrl& list = m_lcDeployTasksScheduled;
    if (!list.GetSafeHwnd())
        return;
    AddAnchor(list.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> caseless(ADLesserDataCaseRegarding(true));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(ScheduledDateTimeTexter());
    // The same texts as in the running tasks list: a Paused value of 3 reads "Yes (by agent -
    // servers offline)".
    const ADTexter<short, ADTexterDataDeployTaskPaused> pausedTexter;
    const ADTexterTaskInterval intervalTexter;
    using C = SVListCtrlColumn;
    list.SetColumns({
        {ScheduledRow::eColServerName,
         C::Plain(ScheduledRow::eColServerName, L"Source server", 180, C::kAlignLeft, false, plainTexter, caseless)},
        {ScheduledRow::eColHost,
         C::Plain(ScheduledRow::eColHost, L"Deploy agent", 110, C::kAlignLeft, false, plainTexter, caseless)},
        {ScheduledRow::eColName,
         C::Plain(ScheduledRow::eColName, L"Name", 110, C::kAlignLeft, false, plainTexter, caseless)},
        {ScheduledRow::eColOwnerName,
         C::Plain(ScheduledRow::eColOwnerName, L"Owner", 60, C::kAlignLeft, true, plainTexter, plainLesser)},
        {ScheduledRow::eColPaused,
         C::Plain(ScheduledRow::eColPaused, L"Paused?", 62, C::kAlignLeft, true, pausedTexter, plainLesser)},
        {ScheduledRow::eColTriggersIn, C::Plain(ScheduledRow::eColTriggersIn, L"Triggers in~ (at~)", 226,
                                                C::kAlignRight, false, plainTexter, plainLesser)},
        {ScheduledRow::eColStartDateTime,
         C::Plain(ScheduledRow::eColStartDateTime, L"Start time", 115, C::kAlignLeft, true, dateTexter, plainLesser)},
        {ScheduledRow::eColInterval,
         C::Plain(ScheduledRow::eColInterval, L"Interval", 90, C::kAlignRight, true, intervalTexter, plainLesser)},
        {ScheduledRow::eColEndDateTime,
         C::Plain(ScheduledRow::eColEndDateTime, L"End time", 115, C::kAlignLeft, true, dateTexter, plainLesser)},
        {ScheduledRow::eColNote,
         C::Plain(ScheduledRow::eColNote, L"Description", 162, C::kAlignLeft, true, plainTexter, caseless)},
        {ScheduledRow::eColCreationDate,
         C::Plain(ScheduledRow::eColCreationDate, L"Created", 115, C::kAlignLeft, true, dateTexter, plainLesser)},
        {ScheduledRow::eColModificationDate,
         C::Plain(ScheduledRow::eColModificationDate, L"Modified", 115, C::kAlignLeft, true, dateTexter, plainLesser)},
    });
    list.DisplayAllColumns();
    // The server name says nothing new while one server is shown; DoSearch brings the column back
    // for a search over all servers.
    list.HideColumn(ScheduledRow::eColServerName);
    // Adds three sort keys, trigger time, agent and name, in this order. Nothing is sorted yet
    // because the list is still empty; DoSearch sorts after loading.
    for (const std::int32_t id :
         {static_cast<std::int32_t>(ScheduledRow::eColTriggersIn), static_cast<std::int32_t>(ScheduledRow::eColHost),
          static_cast<std::int32_t>(ScheduledRow::eColName)})
        list.SortByColumn(id, /*resort=*/false, /*addKey=*/true, /*removeKey=*/false, /*ascending=*/true);
}

void CVDeployTasksScheduledView::OnDestroy()
{
    // Cleans up first, while the window, its timer and the list still exist.
    DoClean();
    CScheduledViewBase::OnDestroy();
}

// ---- Links ----

CVDeployTasksScheduledViewFilter* CVDeployTasksScheduledView::GetFilterView()
{
    // Any link of the chain may be missing, for instance while the frames are being built or taken
    // down, so callers must be ready for null.
    CVDeployTasksScheduledFrameInner* inner = GetFrame();
    CVDeployTasksScheduledFrame* outer = inner ? inner->GetOuterFrame() : nullptr;
    return outer ? outer->GetViewFilter() : nullptr;
}

CVDeployTasksScheduledViewDetails* CVDeployTasksScheduledView::GetDetailsView()
{
    CVDeployTasksScheduledFrameInner* inner = GetFrame();
    CVDeployTasksScheduledFrame* outer = inner ? inner->GetOuterFrame() : nullptr;
    return outer ? outer->GetViewDetails() : nullptr;
}

CFMFCStatusBar* CVDeployTasksScheduledView::GetStatusBar()
{
    CVDeployTasksScheduledFrameInner* inner = GetFrame();
    return inner ? inner->GetStatusBar() : nullptr;
}

bool CVDeployTasksScheduledView::SetStatusText(int pane, const std::wstring& text, bool update)
{
    CFMFCStatusBar* bar = GetStatusBar();
    if (!bar)
        return false;
    bar->SetPaneText(pane, text.c_str(), update ? TRUE : FALSE);
    return true;
}

std::wstring CVDeployTasksScheduledView::FormatCountText(std::uint64_t count)
{
    std::wstring number;
    KezAD::ADTexterDataDefault().GetText(number, static_cast<unsigned int>(count));
    // Only a count of 1 goes without the "s"; an empty list reads "0 scheduled deploy tasks".
    return number + L" scheduled deploy task" + (count == 1 ? L"" : L"s");
}

CRowSysTaskScheduled* CVDeployTasksScheduledView::GetRowSysTaskScheduledAt(std::uint64_t index)
{
    CRowForVListCtrl* row = m_lcDeployTasksScheduled.GetRowAt(index);
    if (!row)
        return nullptr;
    // A row of a foreign type is reported and then answered like a missing one, so the caller has
    // just null to handle.
    auto* task = dynamic_cast<CRowSysTaskScheduled*>(row);
    if (!task)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The list holds a row of another type.", true);
    return task;
}

// An empty key is no error here.
void CVDeployTasksScheduledView::LoadListSettings(const std::wstring& key)
{
    kez::taskviews::LoadListLayout(m_lcDeployTasksScheduled, key, kListSettingsName, std::nullopt);
}

void CVDeployTasksScheduledView::SaveListSettings(const std::wstring& key)
{
    kez::taskviews::SaveListLayout(m_lcDeployTasksScheduled, key, kListSettingsName, std::nullopt);
}

// ---- Search ----

std::string CVDeployTasksScheduledView::BuildSearchStatement(const std::wstring& like)
{
    std::string text = kez::utils::WideToUtf8(like);
    // Quotes are escaped because the text is placed between single quotes below.
    if (!text.empty())
        CUserTablesUtilities::EscapeSingleQuotes(text);
    const std::string application =
        "[sys_Scheduler_Task].[ApplicationID] = {" + CDBTask::DeployTaskApplicationID().ToString() + "}";
    std::string condition = application;
    if (!text.empty()) {
        const auto likeOf = [&](const char* column) {
            return " AND [sys_Scheduler_Task].[" + std::string(column) + "] RQLLIKE '" + text + "'";
        };
        // AND binds tighter than OR, so the application test is repeated in each branch. Stated
        // once in front, it would restrict the Name branch alone, and tasks of other applications
        // would come in through Note and Command.
        condition = application + likeOf("Name") + " OR " + application + likeOf("Note") + " OR " + application +
                    likeOf("Command");
    }
    return std::string("SELECT ") + kSelectList + " FROM [sys_Scheduler_Task] WHERE " + condition;
}

// Runs a new search from the filter's server and text. Without a filter view or a chosen server it
// returns before DoClean, so the present list stays as it is.
void CVDeployTasksScheduledView::DoSearch()
{
    CWaitCursor wait;
    CVDeployTasksScheduledViewFilter* filter = GetFilterView();
    if (!filter)
        return;
    const std::uint16_t chosen = filter->GetSelectedServerId();
    if (chosen == 0)
        return;
    // Has to run before m_setServerIds is filled again, because it unregisters from the servers of
    // the previous search by that set.
    DoClean();
    CVListCtrl& list = m_lcDeployTasksScheduled;
    // Drawing stays off until the rows are loaded and sorted, so the list doesn't repaint for each
    // one.
    list.SetRedraw(FALSE);
    const std::string statement = BuildSearchStatement(filter->GetDataLike());
    std::set<std::uint16_t> servers;
    if (chosen == CCbServerBase::kAllServers)
        servers = filter->GetAttachedServers();
    else
        servers.insert(chosen);
    CKezDbServers* registry = CKezDbServers::Instance();
    for (const std::uint16_t serverId : servers) {
        CVAcquireExecuteSession acquire(
            serverId, L"CVDeployTasksScheduledView::DoSearch: CVDBEngine::ExecuteRQLStatementAndEnumDBRow", nullptr);
        CKezDbServerBase* session = acquire.GetSession();
        // A server without a session is passed over and not put into the set, so no notifications
        // are requested from it and the other servers are still searched.
        if (!session)
            continue;
        m_setServerIds.insert(serverId);
        CVDBEngine engine(session);
        CVDeployTasksScheduledViewSearchCallbackPara para;
        para.m_usServerId = serverId;
        para.m_pServerName = registry->GetServerName(serverId);
        para.m_pView = this;
        para.m_pEngine = &engine;
        // The parameter travels as a void pointer. It is cast to CDynamicCastEnabler first because
        // OnSearchRow casts it back to exactly that type; a pointer to the derived type could have
        // another address.
        engine.ExecuteRQLStatementAndEnumDBRow(statement.c_str(), &CVDeployTasksScheduledView::OnSearchRow,
                                               static_cast<CDynamicCastEnabler*>(&para), 10, 30000);
    }
    if (chosen == CCbServerBase::kAllServers)
        list.ShowHiddenColumn(ScheduledRow::eColServerName);
    else
        list.HideColumn(ScheduledRow::eColServerName);
    // OnSearchRow adds rows without updating the count, so the control learns the total here, in
    // one step.
    list.SetItemCountEx(static_cast<int>(list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    list.Sort(false);
    list.SetRedraw(TRUE);
    list.Invalidate();
    // DoClean switched this notification off; it comes back once the list is filled.
    list.SetNotifyDeleteKey(kNotifyDeleteKey);
    SetStatusText(0, FormatCountText(list.GetRowCount()));
    if (chosen == CCbServerBase::kAllServers) {
        SetStatusText(1, CCbServerBase::GetAllServersText());
    } else {
        const std::wstring* name = registry->GetServerName(chosen);
        SetStatusText(1, name ? *name : std::wstring());
    }
    // The flag is set only when the timer really started, as DoClean relies on it to know whether
    // there is one to kill.
    if (GetSafeHwnd() && SetTimer(kTimerId, kTimerPeriodMs) != 0)
        m_bTimerRunning = true;
    // Comes last, so that the changes notified from here on meet a complete list.
    RegisterWithServers();
}

// Receives one row of the running search. It answers true for a row it merely skips, and false
// when the parameter is unusable or no row object can be allocated.
bool CVDeployTasksScheduledView::OnSearchRow(const CVDBRow* row, void* para)
{
    auto* record = dynamic_cast<CVDeployTasksScheduledViewSearchCallbackPara*>(static_cast<CDynamicCastEnabler*>(para));
    if (!record || !record->m_pView || !record->m_pEngine)
        return false;
    if (!row || row->GetEState() != 0)
        return true;
    const CVDBResultInfo info = record->m_pEngine->GetDBResultInfo();
    auto* task = new (std::nothrow) CRowSysTaskScheduled(record->m_usServerId, record->m_pServerName, *row, info, true);
    if (!task)
        return false;
    CVDeployTasksScheduledView& view = *record->m_pView;
    // The application needn't be checked here, since the statement already asked for it.
    if (view.IsFilteredOut(*task, false)) {
        delete task;
        return true;
    }
    view.PrepareRow(*task);
    // The list takes over the row only when AddRow succeeds; otherwise it still belongs to this
    // method.
    if (!view.m_lcDeployTasksScheduled.AddRow(task, /*updateCount=*/false))
        delete task;
    return true;
}

// Fills the columns that don't come straight from the table: the owner's name and the trigger
// time. Both ways into the list, search and notification, go through here before AddRow, so their
// rows look alike.
void CVDeployTasksScheduledView::PrepareRow(CRowSysTaskScheduled& row)
{
    row.SetOwnerNameFromUserCache();
    STriggersIn trigger;
    trigger.Realtime = false;
    row.FillTriggersIn(trigger);
    row.SetTriggersIn(trigger);
    // Tasks of mode 3 show the fixed interval -100 instead of the stored one. OnMessageIdRowUpdate
    // repeats this, because a changed field may have put the stored value back.
    if (row.GetEDeployMode() == static_cast<CRowSysTask::EDeployMode>(3))
        row.SetOrAddColumn(CRowSysTask::eColInterval, -100L);
}

// Tells whether a row must stay out of the list under the filter's current text. checkApplication
// is for rows that didn't come through the search statement. Without a filter view or with an
// empty text nothing more is held back.
bool CVDeployTasksScheduledView::IsFilteredOut(const CRowSysTaskScheduled& row, bool checkApplication)
{
    if (checkApplication) {
        const AD<CUUID>* application = row.GetApplicationID();
        if (!application || application->IsNull() || *application->Get() != CDBTask::DeployTaskApplicationID())
            return true;
    }
    CVDeployTasksScheduledViewFilter* filter = GetFilterView();
    if (!filter)
        return false;
    // Both sides are lowered, so case makes no difference.
    const std::wstring like = Lower(filter->GetDataLike());
    if (like.empty())
        return false;
    // The text as typed, or as the server's pattern (RQLLIKE matches the whole value with '*',
    // '?' and sets), so that the rows the server found for a pattern stay listed.
    const std::string pattern = kez::utils::WideToUtf8(like);
    const std::initializer_list<const AD<std::wstring>*> searched = {row.GetName(), row.GetNote(), row.GetCommand()};
    // One matching column is enough to keep the row. The typed text "copy" is found inside
    // "nightly copy", while "night*" isn't there literally but matches it as a pattern. A null
    // column counts as empty text.
    return std::none_of(searched.begin(), searched.end(), [&](const AD<std::wstring>* column) {
        const std::wstring text = Lower(TextOf(column));
        return text.find(like) != std::wstring::npos ||
               kez::utils::WildcardMatch(kez::utils::WideToUtf8(text), pattern);
    });
}

// ---- Registrations ----

void CVDeployTasksScheduledView::RegisterWithServers()
{
    for (const std::uint16_t serverId : m_setServerIds)
        KezServerData::AddReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, true, nullptr, true);
}

void CVDeployTasksScheduledView::UnregisterFromServer(std::uint16_t serverId)
{
    KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, nullptr);
}

// The common test of the change handlers: a row change, from a server of the current search, in
// the scheduler table. A message still queued from a server that has since left the set fails
// here.
bool CVDeployTasksScheduledView::OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    if (item.kind != kKindRowNew && item.kind != kKindRowUpdate && item.kind != kKindRowDelete)
        return false;
    return m_setServerIds.contains(serverId) && item.first == SchedulerTableID();
}

// Undoes what DoSearch set up and leaves the view empty. The registrations go first, because the
// set that names their servers is cleared further down. It can run before any search or twice in a
// row, since an empty set and a cleared flag leave nothing to undo.
void CVDeployTasksScheduledView::DoClean()
{
    for (const std::uint16_t serverId : m_setServerIds)
        UnregisterFromServer(serverId);
    if (m_bTimerRunning && GetSafeHwnd())
        KillTimer(kTimerId);
    m_bTimerRunning = false;
    m_setServerIds.clear();
    // Emptied before the rows go, so the pane doesn't show a task that is no longer listed.
    if (CVDeployTasksScheduledViewDetails* details = GetDetailsView())
        details->Init();
    m_lcDeployTasksScheduled.SetNotifyDeleteKey(0);
    if (m_lcDeployTasksScheduled.GetSafeHwnd())
        m_lcDeployTasksScheduled.DeleteAllRows();
    SetStatusText(0, L"");
    SetStatusText(1, L"");
}

// Takes one server out of the view before it is detached, while the rest of a search over all
// servers stays. A null shownServerId is treated like a single shown server.
void CVDeployTasksScheduledView::HandlePreDetachServer(CKezDbServerBase* server, const std::uint16_t* shownServerId)
{
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No server to detach.", true);
        return;
    }
    const std::uint16_t serverId =
        CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    if (serverId == 0 || serverId == CCbServerBase::kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The detached server has no id.", true);
    // A server that wasn't part of the search has neither rows nor a registration here.
    if (!m_setServerIds.contains(serverId))
        return;
    UnregisterFromServer(serverId);
    m_setServerIds.erase(serverId);
    CVListCtrl& list = m_lcDeployTasksScheduled;
    // The indices are collected first and deleted in one call; deleting inside the loop would
    // shift the rows behind and skip some.
    std::set<std::uint64_t> indices;
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowSysTaskScheduled*>(list.GetRowAt(i));
        if (row && row->GetServerId() == serverId)
            indices.insert(i);
    }
    if (!indices.empty())
        list.DeleteRowsAt(indices);
    const bool allServers = shownServerId && *shownServerId == CCbServerBase::kAllServers;
    // With a single server shown, its rows were the whole list, so both status panes are emptied.
    // In a search over all servers the count is merely renewed.
    if (!allServers) {
        if (list.GetRowCount() != 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows of other servers are listed.", true);
        SetStatusText(0, L"");
        SetStatusText(1, L"");
    } else {
        SetStatusText(0, FormatCountText(list.GetRowCount()));
    }
}

// ---- Notifications ----

LRESULT CVDeployTasksScheduledView::OnMessageIdRowNew(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    // The parameter is a bare number, so the message's real type is checked before it is used.
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowNew*>(base) : nullptr;
    if (!message || lParam != 0)
        return 0;
    CRowSysTaskScheduled* row = nullptr;
    // The row is built from the message's data, so this has to happen before the message is
    // deleted.
    if (message->para.kind == kKindRowNew && OnNotification(message->serverId, message->para))
        row = new (std::nothrow)
            CRowSysTaskScheduled(message->serverId, CKezDbServers::Instance()->GetServerName(message->serverId),
                                 message->row, message->resultInfo, true);
    delete message;
    if (!row)
        return 0;
    // The table also holds tasks of other applications, and the notification isn't restricted to
    // deploy tasks as the search statement is.
    if (IsFilteredOut(*row, true)) {
        delete row;
        return 0;
    }
    PrepareRow(*row);
    // Updates the count at once, since no call follows here that sets it for many rows together.
    if (!m_lcDeployTasksScheduled.AddRow(row, /*updateCount=*/true))
        delete row;
    return 0;
}

// Applies one changed field to the listed row, then works out what else depends on it: whether the
// row still passes the filter, its trigger time, its colours and the details pane. Changes to rows
// that aren't listed are dropped.
LRESULT CVDeployTasksScheduledView::OnMessageIdRowUpdate(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowUpdate*>(base) : nullptr;
    if (!message || lParam != 0)
        return 0;
    if (message->para.kind != kKindRowUpdate || !OnNotification(message->serverId, message->para)) {
        delete message;
        return 0;
    }
    CVListCtrl& list = m_lcDeployTasksScheduled;
    auto* row = dynamic_cast<CRowSysTaskScheduled*>(list.FindRowByKey(KeyOf(message->para.third)));
    if (!row) {
        delete message;
        return 0;
    }
    std::uint32_t columnId = 0;
    const bool changed =
        CUserTablesUtilities::SetOrAddColumnInRowFromRAZField(row, message->field, message->columnInfo, &columnId);
    // The field has been applied and the column id noted, so the message is no longer needed on
    // any path below.
    delete message;
    if (!changed)
        return 0;
    // The redraw and delete calls work by index, while the key gave a pointer.
    std::uint64_t index = 0;
    if (!list.FindRowIndexByPointer(row, index))
        return 0;
    // The new value may no longer match: with the filter "backup", a task renamed from "Backup A"
    // to "Copy A" leaves the list unless its note or command still matches.
    if (IsFilteredOut(*row, false)) {
        list.DeleteRowAt(index);
        return 0;
    }
    list.RedrawCell(index, static_cast<std::int32_t>(columnId), false);
    bool modeChanged = false;
    if (columnId == CRowSysTask::eColCommand)
        modeChanged = row->SetEDeployMode();
    const bool schedule = columnId == CRowSysTask::eColStartDateTime || columnId == CRowSysTask::eColEndDateTime ||
                          columnId == CRowSysTask::eColInterval || columnId == CRowSysTask::eColHost ||
                          (columnId == CRowSysTask::eColCommand && modeChanged);
    if (schedule) {
        if (AD<STriggersIn>* value = row->GetTriggersIn()) {
            // Starts from a copy of the present value, so FillTriggersIn is handed the clock
            // offset that OnTimer stored rather than an empty one.
            STriggersIn trigger = value->Get() ? *value->Get() : STriggersIn();
            row->FillTriggersIn(trigger);
            CRowSysTaskScheduled::UpdateTriggersIn(*value, trigger);
            if (row->GetEDeployMode() == static_cast<CRowSysTask::EDeployMode>(3))
                row->SetOrAddColumn(CRowSysTask::eColInterval, -100L);
            list.RedrawCell(index, CRowSysTask::eColInterval, false);
        }
    }
    // The pause colours concern the whole row, so redrawing the changed cell alone isn't enough.
    if (columnId == CRowSysTask::eColPaused && row->SetColorsForPaused())
        list.RedrawItem(index, false);
    // The pane shows a task only while a single row is selected, so it is refreshed only if that
    // row is this one. The update is forced because the same task is shown again with new values.
    if (list.GetSelectedCount() == 1 && list.GetNextItem(-1, LVNI_SELECTED) == static_cast<int>(index)) {
        const int shown = static_cast<int>(index);
        DoDisplayInDetailsView(&shown, true);
    }
    return 0;
}

LRESULT CVDeployTasksScheduledView::OnMessageIdRowDelete(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageBase2*>(base) : nullptr;
    if (!message || lParam != 0)
        return 0;
    // Kind and table are filled in here, so OnNotification decides by the server id whether the
    // deletion concerns this list.
    SUpdateInDBEngine item;
    item.first = SchedulerTableID();
    item.third = message->para.third;
    item.kind = kKindRowDelete;
    CVListCtrl& list = m_lcDeployTasksScheduled;
    CRowForVListCtrl* row = OnNotification(message->serverId, item) ? list.FindRowByKey(KeyOf(item.third)) : nullptr;
    delete message;
    if (!row)
        return 0;
    // The selection is kept by key, because the indices behind the deleted row shift by one. The
    // deleted row's own key is taken out, and is read before the row goes.
    std::set<std::wstring> selected;
    list.GetSelectedRowKeys(&selected, false);
    const std::wstring key = row->GetKeyText();
    selected.erase(key);
    list.DeleteRowByPointer(row);
    list.SelectRowsByKey(selected, true, true);
    SetStatusText(0, FormatCountText(list.GetRowCount()));
    return 0;
}

// Brings the trigger times and agent colours up to date. Rows without an agent name are left
// alone, as there is no agent to look up.
void CVDeployTasksScheduledView::OnTimer(UINT_PTR id)
{
    CVListCtrl& list = m_lcDeployTasksScheduled;
    const std::uint64_t count = list.GetRowCount();
    CKezQZDeployAgents* agents = CKezQZDeployAgents::Instance();
    for (std::uint64_t i = 0; i < count; ++i) {
        auto* row = dynamic_cast<CRowSysTaskScheduled*>(list.GetRowAt(i));
        if (!row)
            continue;
        const AD<std::wstring>* host = row->GetHost();
        if (!host || host->IsNull() || host->Get()->empty())
            continue;
        CKezQZDeployAgentInfo info;
        DWORD wait = 0;
        bool timedOut = false;
        const bool found = agents->GetDeployAgent(*host->Get(), info, wait, &timedOut);
        // Not found together with a timeout says nothing about the agent, so the row keeps its
        // colours and offset instead of being marked as lacking one.
        if (!found && timedOut)
            continue;
        if (AD<STriggersIn>* value = row->GetTriggersIn()) {
            STriggersIn trigger = value->Get() ? *value->Get() : STriggersIn();
            // The agent's clock difference enters the trigger time. For an unknown agent the last
            // offset stays in use.
            if (found)
                trigger.ClockOffset = info.m_i64ClockDifference;
            CRowSysTaskScheduled::UpdateTriggersIn(*value, trigger);
        }
        if (row->SetColorsForDeployAgent(found))
            list.RedrawItem(i, true);
    }
    // Once for the whole column after the loop, since the remaining time changes even in rows
    // whose colours don't.
    list.RedrawColumn(ScheduledRow::eColTriggersIn, false);
}

// ---- Selection and details ----

void CVDeployTasksScheduledView::OnItemchangedLcDeployTasksScheduled(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change) {
        DoDisplayInDetailsView(nullptr, false);
        return;
    }
    if ((change->uChanged & LVIF_STATE) == 0)
        return;
    // Neither selected before nor after means that something else changed, such as the focus, and
    // the pane can stay. A negative item stands for all rows and is not filtered out here.
    if (change->iItem >= 0 && (change->uOldState & LVIS_SELECTED) == 0 && (change->uNewState & LVIS_SELECTED) == 0)
        return;
    CVListCtrl& list = m_lcDeployTasksScheduled;
    if (change->iItem >= 0 && list.GetSelectedCount() == 1) {
        // The changed row may be the one just deselected, so the remaining selected row is looked
        // up instead of taking iItem.
        const int index = list.GetNextItem(-1, LVNI_SELECTED);
        DoDisplayInDetailsView(&index, false);
        return;
    }
    DoDisplayInDetailsView(nullptr, false);
}

// Shows the row at index in the details pane; a null or negative index empties it.
void CVDeployTasksScheduledView::DoDisplayInDetailsView(const int* index, bool force)
{
    CVDeployTasksScheduledViewDetails* details = GetDetailsView();
    if (!details)
        return;
    // Emptied first, so that each early return below leaves an empty pane and not the previous
    // task.
    details->Init();
    if (!index || *index < 0)
        return;
    const auto* row = dynamic_cast<const CRowSysTaskScheduled*>(
        m_lcDeployTasksScheduled.GetRowAt(static_cast<std::uint64_t>(*index)));
    if (!row)
        return;
    SScheduledTaskDetails data;
    data.m_uiDeployMode = static_cast<std::uint32_t>(row->GetEDeployMode());
    const AD<CUUID>* task = row->GetTaskID();
    data.m_TaskUUID = task && !task->IsNull() ? *task->Get() : CUUID();
    const std::wstring* server = row->GetServerName();
    data.m_strSourceServer = server ? *server : std::wstring();
    data.m_strName = TextOf(row->GetName());
    // The name column that PrepareRow fills is preferred; without it the owner's id is looked up
    // among the server's users.
    if (row->HasColumn(CRowSysTaskScheduled::eColOwnerName)) {
        if (const KezAD::ADBase* owner = row->FindValue(CRowSysTaskScheduled::eColOwnerName))
            owner->GetText(data.m_strOwner);
    } else if (const AD<unsigned short>* owner = row->GetOwnerID(); owner && !owner->IsNull()) {
        data.m_strOwner = CVQZServersData::GetUserName(row->GetServerId(), *owner->Get());
    }
    data.m_strDescription = TextOf(row->GetNote());
    data.m_strDeployAgent = TextOf(row->GetHost());
    // A null date or interval leaves the default of the details structure in place.
    if (const AD<CTimeVQZA>* start = row->GetStartDateTime(); start && !start->IsNull())
        data.m_Start = *start->Get();
    if (const AD<CTimeVQZA>* end = row->GetEndDateTime(); end && !end->IsNull())
        data.m_End = *end->Get();
    if (const AD<long>* interval = row->GetInterval(); interval && !interval->IsNull())
        data.m_iInterval = static_cast<std::int32_t>(*interval->Get());
    details->Set(row->GetRowUUID(), data, force);
}
