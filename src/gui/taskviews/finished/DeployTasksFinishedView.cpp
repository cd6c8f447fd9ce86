/*
 * Lists the journal entries of finished deploy tasks and lets the user search, inspect and delete
 * them. DoSearch builds one statement from the filter view and starts a search for each chosen
 * server that yields a session. The searches post heap messages to OnMessageFromSearchThread,
 * which appends the rows, moves the progress and calls EndSearch once no server is left. A
 * non-null m_pSearchManager means that a search runs. The rows refer to strings in m_pools, so
 * they must be deleted before the pools are replaced. Selecting a single row fills the details
 * view from the row's XML.
 */
#include "gui/taskviews/finished/DeployTasksFinishedView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/ListLayout.h"
#include "gui/taskviews/TaskRights.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"
#include "gui/taskviews/finished/ThreadSearchFinishedDeployTasks.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"

#include <QCursor>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

IMPLEMENT_DYNCREATE(CVDeployTasksFinishedView, "CVDeployTasksFinishedView", CView)

namespace {

using FinishedView = CVDeployTasksFinishedView;
using FinishedViewBase = CVViewWithFrameInnerStandardBase<CVDeployTasksFinishedFrameInner>;
using FinishedSearchThread = CVThreadSearchFinishedDeployTasks;
using kez::ui::MenuItem;
using kez::ui::MenuSeparator;

// The filter's value for all servers at once. It is no id of a single server, which is why
// ConnectedServer gives null for it.
constexpr std::uint16_t kAllServers = 255;
constexpr std::uint16_t kRowsPerCall = 10;
constexpr std::uint32_t kStatementTimeoutMs = 30000;
// The source server is among them although OnInitialUpdate hides it straight away;
// ShowServerColumn brings it back for a search over all servers.
constexpr std::int32_t kFinishedDisplayedAtStart[] = {FinishedView::eColSourceServer, FinishedView::eColDate,
                                                      FinishedView::eColDeployAgent,  FinishedView::eColName,
                                                      FinishedView::eColOwner,        FinishedView::eColStatus};

// Registered under the resource number that ShowContextMenuAt loads. The message map takes the
// commands as a range from kCmdSearch to kCmdProperties, so the id of a new command must lie
// between these two.
const kez::ui::CMenuTemplateRegistrar
    g_viewContextMenu(FinishedView::kMenuResource,
                      {kez::ui::MenuPopup(L"", {
                                                   MenuItem(FinishedView::kCmdSearch, L"&Search\tF5"),
                                                   MenuSeparator(),
                                                   MenuItem(FinishedView::kCmdDelete, L"&Delete selected...\tDel"),
                                                   MenuSeparator(),
                                                   MenuItem(FinishedView::kCmdProperties, L"&Properties..."),
                                               })});

ADTexterDataLocaleDateTime DateTimeTexter()
{
    return {/*withSeconds=*/true,
            /*dateForm=*/false,
            /*timeFirst=*/false,         L" ", L"", L"N/A",
            /*withMinutes=*/true,
            /*useUserDatePattern=*/true,
            /*useUserTimePattern=*/true};
}

// The connected server of the id; null for 0, 255 and a server that went.
CKezDbServer* ConnectedServer(std::uint16_t serverId)
{
    if (serverId == 0 || serverId == kAllServers)
        return nullptr;
    return CKezDbServers::Instance()->GetServer(serverId);
}

using kez::taskviews::IsAdministrator;
using kez::taskviews::MayChangeTask;

// Null for a row of another type, so callers test the result before they use it.
CRowJournalDeployTaskFinished* FinishedRowAt(const CVListCtrl& list, std::uint64_t index)
{
    return dynamic_cast<CRowJournalDeployTaskFinished*>(list.GetRowAt(index));
}

// The batch's rows into the pools and the list, whose count grows at once (the search's end
// sorts them); the rows the list refuses stay with the message.
void AddFoundRows(CVListCtrl& list, SFinishedTaskStringPools& pools, FinishedSearchThread::SMessageRows& message)
{
    CVListCtrl::Rows rows;
    for (FinishedSearchThread::SFoundRow& found : message.m_vecRows) {
        // The texts go into the pools before the list sees the row, because its columns refer to
        // the pooled strings.
        found.m_pRow->AddPooledColumns(pools, found.m_Texts);
        rows.push_back(found.m_pRow.get());
    }
    const std::uint64_t before = list.GetRowCount();
    const bool all = list.AddRows(rows, /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/false);
    // The list appended the rows it took, in their order.
    std::uint64_t next = before;
    const std::uint64_t count = list.GetRowCount();
    for (FinishedSearchThread::SFoundRow& found : message.m_vecRows) {
        // Ownership passes to the list only for rows it really took. Say it held 10 rows and takes
        // the first and third of three: the first is found at 10 and released, the second is
        // compared with the row at 11, does not match and stays, and the third matches at 11 and
        // is released. Releasing a refused row would leak it, and keeping a taken one would delete
        // it twice.
        if (all || (next < count && list.GetRowAt(next) == found.m_pRow.get())) {
            static_cast<void>(found.m_pRow.release());
            ++next;
        }
    }
}

// The indices come in ascending order, beginning with from itself. With -1, the result of a search
// that found no selection, the vector stays empty.
std::vector<int> SelectedIndices(const CVListCtrl& list, int from)
{
    std::vector<int> indices;
    for (int index = from; index >= 0; index = list.GetNextItem(index, LVNI_SELECTED))
        indices.push_back(index);
    return indices;
}

} // namespace

BEGIN_MESSAGE_MAP(CVDeployTasksFinishedView, FinishedViewBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(CVDeployTasksFinishedView::kCmdSearch, CVDeployTasksFinishedView::kCmdProperties,
                 &CVDeployTasksFinishedView::OnCommandRange)
ON_REGISTERED_MESSAGE(CVThreadSearchFinishedDeployTasks::m_stcuiMessage,
                      &CVDeployTasksFinishedView::OnMessageFromSearchThread)
ON_NOTIFY(LVN_ITEMCHANGED, CVDeployTasksFinishedView::kListId,
          &CVDeployTasksFinishedView::OnItemchangedLcDeployTasksFinished)
ON_NOTIFY(CVDeployTasksFinishedView::kNotifyDeleteKey, CVDeployTasksFinishedView::kListId,
          &CVDeployTasksFinishedView::OnDeleteFromLcDeployTasksFinished)
ON_NOTIFY(NM_DBLCLK, CVDeployTasksFinishedView::kListId, &CVDeployTasksFinishedView::OnDblclkLcDeployTasksFinished)
END_MESSAGE_MAP()

CVDeployTasksFinishedView::CVDeployTasksFinishedView()
    : FinishedViewBase(kTemplateId), m_pools(std::make_unique<SFinishedTaskStringPools>())
{
}

// The searches end first, then the rows go while the pools they refer to still exist, whatever the
// order in which the members are destroyed.
CVDeployTasksFinishedView::~CVDeployTasksFinishedView()
{
    DeleteSearchManager(true);
    m_list.DeleteAllRows(false, false);
}

// ---- Creation and destruction ----

int CVDeployTasksFinishedView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A negative width or height is taken as 0.
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    // With LVS_OWNERDATA the control stores no items itself but only their count, and the rows
    // stay in the list object. This is why EndSearch sets the item count explicitly.
    if (!m_list.Create(L"ListView", nullptr,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client,
                       this, kListId))
        return -1;
    return 0;
}

void CVDeployTasksFinishedView::OnInitialUpdate()
{
    FinishedViewBase::OnInitialUpdate();
    if (!m_list.GetSafeHwnd())
        return;
    AddAnchor(m_list.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // The columns must be defined before they can be displayed, hidden or sorted by. The list
    // starts with the newest date on top, and no sorting is asked for, as there are no rows yet.
    DefineColumns();
    for (std::int32_t id : kFinishedDisplayedAtStart)
        m_list.DisplayColumn(id, false);
    m_list.HideColumn(eColSourceServer);
    m_list.SortByColumn(eColDate, /*resort=*/false, /*addKey=*/false, /*removeKey=*/false, /*ascending=*/false);
}

// Gives each column its title, width, way of showing a value and way of comparing two values. The
// date and status columns have texters of their own. Server, agent, name, owner and details are
// compared with the caseless lesser, the others with the plain one.
void CVDeployTasksFinishedView::DefineColumns()
{
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> caseless(ADLesserDataCaseRegarding(false));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter());
    const ADTexter<int, ADTexterDataDeployTaskFinishedStatus> statusTexter;
    using Column = SVListCtrlColumn;
    const auto column = [](std::int32_t id, const wchar_t* title, std::uint32_t width, std::uint32_t align,
                           bool optional, const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        return std::make_pair(id, Column::Plain(id, title, width, align, optional, texter, lesser));
    };
    m_list.SetColumns({
        column(eColSourceServer, L"Source server", 180, Column::kAlignLeft, false, plain, caseless),
        column(eColDate, L"Date", 120, Column::kAlignLeft, false, dateTexter, plainLesser),
        column(eColDeployAgent, L"Deploy agent", 120, Column::kAlignLeft, false, plain, caseless),
        column(eColName, L"Name", 120, Column::kAlignLeft, false, plain, caseless),
        column(eColOwner, L"Owner", 80, Column::kAlignLeft, false, plain, caseless),
        column(eColStatus, L"Last known status", 120, Column::kAlignLeft, false, statusTexter, plainLesser),
        column(eColTaskUuid, L"Task UUID", 120, Column::kAlignLeft, true, plain, plainLesser),
        column(eColApplication, L"Application", 80, Column::kAlignLeft, true, plain, plainLesser),
        column(eColAlertLevel, L"Alert level", 40, Column::kAlignRight, true, plain, plainLesser),
        column(eColAlertSubject, L"Alert subject", Column::kWidthFill, Column::kAlignLeft, true, plain, plainLesser),
        column(eColSystemId, L"System UUID", 0, Column::kAlignLeft, true, plain, plainLesser),
        column(eColDetails, L"Details", 0, Column::kAlignLeft, true, plain, caseless),
    });
}

// The order matters: the searches end while the window still exists, then the rows go, and after
// them the pools they refer to. The base class comes last, since the steps before need the window
// and the list.
void CVDeployTasksFinishedView::OnDestroy()
{
    ShowWindow(SW_HIDE);
    DeleteSearchManager(true);
    if (m_list.GetSafeHwnd()) {
        m_list.SetNotifyDeleteKey(0);
        m_list.DeleteAllRows(false, false);
    }
    *m_pools = SFinishedTaskStringPools();
    FinishedViewBase::OnDestroy();
}

void CVDeployTasksFinishedView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

// With stopThreads the threads are stopped and waited for before their sessions are released, as a
// running search still uses its session. Without it no search may be running any more, so callers
// pass false only once IsEmpty has said so. Without a manager the call does nothing.
void CVDeployTasksFinishedView::DeleteSearchManager(bool stopThreads)
{
    if (!m_pSearchManager)
        return;
    if (stopThreads) {
        m_pSearchManager->StopAllThreads(1);
        m_pSearchManager->WaitForAllThreads();
        m_pSearchManager->ReleaseAllSessions();
    }
    delete m_pSearchManager;
    m_pSearchManager = nullptr;
}

// ---- Links ----

CVDeployTasksFinishedViewFilter* CVDeployTasksFinishedView::GetViewFilter()
{
    // Any link of the chain may be missing, for instance while the frames are being built or taken
    // down, so callers must expect null.
    CVDeployTasksFinishedFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr;
    CVDeployTasksFinishedFrame* outer = inner ? inner->GetOuterFrame() : nullptr;
    return outer ? outer->GetViewFilter() : nullptr;
}

CVDeployTasksFinishedViewDetails* CVDeployTasksFinishedView::GetViewDetails()
{
    CVDeployTasksFinishedFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr;
    CVDeployTasksFinishedFrame* outer = inner ? inner->GetOuterFrame() : nullptr;
    return outer ? outer->GetViewDetails() : nullptr;
}

CFMFCStatusBar* CVDeployTasksFinishedView::GetInnerStatusBar()
{
    CVDeployTasksFinishedFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr;
    return inner ? inner->GetStatusBar() : nullptr;
}

bool CVDeployTasksFinishedView::IsMainFrameClosing()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return main && main->IsCloseInProgress();
}

CFMFCStatusBar* CVDeployTasksFinishedView::GetStatusBar()
{
    return GetInnerStatusBar();
}

// False means that there is no status bar and the text was not shown.
bool CVDeployTasksFinishedView::SetStatusText(int pane, const std::wstring& text, bool update)
{
    CFMFCStatusBar* bar = GetStatusBar();
    if (!bar)
        return false;
    bar->SetPaneText(pane, text.c_str(), update ? TRUE : FALSE);
    return true;
}

// Shows the progress with a new range or takes it away. Switching off when nothing is shown only
// resets the flag, so EndSearch and DoClean may both do it.
void CVDeployTasksFinishedView::SetProgress(bool on, std::uint32_t range)
{
    CFMFCStatusBar* bar = GetStatusBar();
    if (!on) {
        if (m_bProgressShown && bar)
            bar->EnablePaneProgressBar(1, -1);
        m_bProgressShown = false;
        return;
    }
    if (!bar)
        return;
    // The position is read before the range changes and set again afterwards. If a second server's
    // total raises the range from 300 to 500 while the bar stands at 200, it goes on from 200.
    const long current = m_bProgressShown ? bar->GetPaneProgress(1) : 0;
    bar->EnablePaneProgressBar(1, static_cast<long>(range));
    m_bProgressShown = true;
    if (current != 0)
        bar->SetPaneProgress(1, current);
}

// Only 1 takes the singular: "1 finished deploy task", but "0 finished deploy tasks".
std::wstring CVDeployTasksFinishedView::FormatCountText(std::uint64_t count)
{
    return std::to_wstring(count) + L" finished deploy task" + (count == 1 ? L"" : L"s");
}

void CVDeployTasksFinishedView::LoadListSettings(const std::wstring& key)
{
    kez::taskviews::LoadListLayout(m_list, key, kListSettingsKey, KezDebug::eInvalidCaseValue);
}

void CVDeployTasksFinishedView::SaveListSettings(const std::wstring& key)
{
    kez::taskviews::SaveListLayout(m_list, key, kListSettingsKey, KezDebug::eInvalidCaseValue);
}

// ---- Search ----

void CVDeployTasksFinishedView::ShowServerColumn(bool show)
{
    if (show)
        m_list.ShowHiddenColumn(eColSourceServer);
    else
        m_list.HideColumn(eColSourceServer);
}

void CVDeployTasksFinishedView::DoSearch()
{
    // The caller must see to it that no search runs; a second one would overwrite the manager of
    // the first.
    if (m_pSearchManager) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A search runs already", true);
        return;
    }
    CWaitCursor wait;
    CVDeployTasksFinishedViewFilter* filter = GetViewFilter();
    if (!filter)
        return;
    // 0 means that no server is chosen. It is tested before DoClean, so the old results stay in
    // that case.
    const std::uint16_t chosen = filter->GetServerId();
    if (chosen == 0)
        return;
    // Must come before the status text, which it would clear, and before the first total arrives,
    // as the totals are added to a counter it sets to 0.
    DoClean();
    SetStatusText(0, L"Preparing search...");
    ShowServerColumn(chosen == kAllServers);

    kez::taskviews::SFinishedDeployTasksSearchCriteria criteria;
    // 20 asks for unsuccessful tasks only and 10 for successful ones only. Any other value keeps
    // the default outcome of the criteria.
    switch (filter->GetStatusFilter()) {
    case 20:
        criteria.m_eOutcome = kez::taskviews::SFinishedDeployTasksSearchCriteria::eOutcomeOnlyUnsuccessful;
        break;
    case 10:
        criteria.m_eOutcome = kez::taskviews::SFinishedDeployTasksSearchCriteria::eOutcomeOnlySuccessful;
        break;
    default:
        break;
    }
    std::int64_t from = 0;
    std::int64_t until = 0;
    filter->GetDateRange(from, until);
    criteria.m_timeFrom = CTimeVQZA(from);
    criteria.m_timeTo = CTimeVQZA(until);
    criteria.m_strLike = filter->GetDataLike();
    criteria.m_strUnlike = filter->GetDataNotLike();
    const std::string statement = kez::taskviews::BuildSearchFinishedDeployTasksStatement(criteria);

    std::vector<std::uint16_t> servers;
    if (chosen == kAllServers) {
        for (std::uint16_t id : filter->GetAttachedServers())
            servers.push_back(id);
    } else {
        servers.push_back(chosen);
    }

    // May be null. Every server is then passed over below, the manager stays empty and the search
    // ends at once.
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    m_pSearchManager = new (std::nothrow) CVThreadManagerSearch(pool);
    if (!m_pSearchManager)
        return;
    CKezDbServers* registry = CKezDbServers::Instance();
    for (std::uint16_t id : servers) {
        // A server that is no longer connected, or gives no session, is left out, and the search
        // goes on with the others.
        CKezDbServer* server = ConnectedServer(id);
        if (!server || !pool)
            continue;
        CKezDbServerBase* session = pool->Acquire(L"CVDeployTasksFinishedView::DoSearch", id, false, server, nullptr,
                                                  nullptr, nullptr, true, CVExecuteSessions::kNoTryLimit);
        if (!session)
            continue;
        // A session whose search did not start is still held here and must go back to the pool.
        // One failed start ends the whole search: with servers A, B and C and a failure at B, the
        // search of A is stopped and C is not tried. The manager is null afterwards, which leads
        // to EndSearch below.
        if (!m_pSearchManager->StartSearch(id, session, GetSafeHwnd(), statement, registry->GetServerName(id))) {
            pool->Release(&session);
            DeleteSearchManager(true);
            break;
        }
    }
    // No thread runs (no session, or a start failed): nothing will end the search, so end it now.
    if (m_pSearchManager && m_pSearchManager->IsEmpty())
        DeleteSearchManager(false);
    // Null here means that no search is under way, so no finishing message will come and the
    // display is brought to its final state now. Otherwise the last finishing message does it.
    if (!m_pSearchManager)
        EndSearch();
}

void CVDeployTasksFinishedView::EndSearch()
{
    // The count is set without redrawing, because the rows are sorted next and drawn once in their
    // final order.
    m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_list.Sort(false);
    m_list.Invalidate();
    // DoClean switched this off, so from the start of a search until here the Del key sends no
    // delete notification.
    m_list.SetNotifyDeleteKey(kNotifyDeleteKey);
    SetProgress(false, 0);
    SetStatusText(0, FormatCountText(m_list.GetRowCount()));
    CVDeployTasksFinishedViewFilter* filter = GetViewFilter();
    const std::uint16_t chosen = filter ? filter->GetServerId() : 0;
    std::wstring searched;
    if (chosen == kAllServers) {
        searched = L"All servers";
    } else if (const std::wstring* name = CKezDbServers::Instance()->GetServerName(chosen)) {
        searched = *name;
    }
    SetStatusText(1, searched);
}

LRESULT CVDeployTasksFinishedView::OnMessageFromSearchThread(WPARAM wParam, LPARAM lParam)
{
    // The message belongs to this handler from here on and is freed on every return. The code in
    // lParam says which type to expect, and the casts below check it.
    std::unique_ptr<CDynamicCastEnabler> owned(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!owned) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A search message without its object", true);
        return 0;
    }
    switch (lParam) {
    case FinishedSearchThread::eCodeSearchStarted:
        break;
    case FinishedSearchThread::eCodeTotalNumberOfRows: {
        auto* message = dynamic_cast<FinishedSearchThread::SMessageTotalNumberOfRows*>(owned.get());
        if (!message) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Not a total of rows", true);
            break;
        }
        // Each server reports its own total: 120 from one and 80 from another give a range of 200.
        m_iTotalRows += static_cast<int>(message->m_ulTotal);
        SetProgress(true, static_cast<std::uint32_t>(m_iTotalRows));
        break;
    }
    case FinishedSearchThread::eCodeRows: {
        auto* message = dynamic_cast<FinishedSearchThread::SMessageRows*>(owned.get());
        if (!message) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Not found rows", true);
            break;
        }
        // Rows still queued from a server whose search was stopped (detached) are dropped.
        if (!m_pSearchManager || !m_pSearchManager->IsSearching(message->m_usServerId))
            break;
        const std::size_t before = m_list.GetRowCount();
        AddFoundRows(m_list, *m_pools, *message);
        const std::size_t count = m_list.GetRowCount();
        // Every 100 rows, as the count passes them.
        if (count / 100 != before / 100) {
            const std::size_t shown = count - count % 100;
            SetStatusText(0, std::to_wstring(shown) + L" of " + std::to_wstring(static_cast<unsigned>(m_iTotalRows)) +
                                 L" finished deploy tasks");
            if (CFMFCStatusBar* bar = m_bProgressShown ? GetStatusBar() : nullptr)
                bar->SetPaneProgress(1, static_cast<long>(shown));
        }
        // The rows that came with the message are in the list already when the user is told.
        if (message->m_bOutOfMemory)
            AfxMessageBox(L"Out of memory!", MB_OK);
        break;
    }
    case FinishedSearchThread::eCodeSearchFinished: {
        auto* message = dynamic_cast<FinishedSearchThread::SMessageSimple*>(owned.get());
        if (!m_pSearchManager) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A search ended while none runs", true);
            break;
        }
        if (message)
            m_pSearchManager->OnSearchFinished(message->m_usServerId);
        // The search ends only when the last server has finished. The manager goes first, so that
        // EndSearch runs with no search marked as running. No thread needs stopping here, hence
        // false.
        if (m_pSearchManager->IsEmpty()) {
            DeleteSearchManager(false);
            EndSearch();
        }
        break;
    }
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Unknown search message", true);
        break;
    }
    return 0;
}

void CVDeployTasksFinishedView::DoClean()
{
    // The entry shown in the details is about to go with its row.
    if (CVDeployTasksFinishedViewDetails* details = GetViewDetails())
        details->Init();
    if (m_list.GetSafeHwnd()) {
        // Off before the rows go; EndSearch switches it on again.
        m_list.SetNotifyDeleteKey(0);
        m_list.DeleteAllRows(true, true);
    }
    SetStatusText(0, L"");
    SetStatusText(1, L"");
    SetProgress(false, 0);
    m_iTotalRows = 0;
    // The rows referring into the pools are gone.
    *m_pools = SFinishedTaskStringPools();
}

// ---- Detach ----

void CVDeployTasksFinishedView::HandlePreDetachServer(CKezDbServer* server, const std::uint16_t* shownServerId)
{
    if (!server || !shownServerId) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No server to detach", true);
        return;
    }
    const std::uint16_t id = CKezDbServerList::FindServerId(server);
    if (id == 0 || id == kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The server has no valid id", true);
    // Nothing to do when the list shows a different single server. While the main window closes
    // the work is spared.
    if ((*shownServerId != kAllServers && *shownServerId != id) || IsMainFrameClosing())
        return;
    // The indices are collected first and the rows deleted in one call. Deleting inside the loop
    // would move the later rows up, and the one after each deleted row would be skipped.
    std::set<std::uint64_t> indices;
    for (std::uint64_t i = 0; i < m_list.GetRowCount(); ++i) {
        if (const CRowJournalDeployTaskFinished* row = FinishedRowAt(m_list, i); row && row->GetServerId() == id)
            indices.insert(i);
    }
    if (!indices.empty())
        m_list.DeleteRowsAt(indices);
    CVDeployTasksFinishedViewDetails* details = GetViewDetails();
    // In a list of all servers the rows of the others stay, so the count is shown anew, and the
    // details are emptied only if no selection is left.
    if (*shownServerId == kAllServers) {
        SetStatusText(0, FormatCountText(m_list.GetRowCount()));
        if (details && m_list.GetSelectedCount() == 0)
            details->Init();
        return;
    }
    // In a list of one server each row came from the server that goes, so none should be left.
    if (m_list.GetRowCount() != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows of other servers stay", true);
    SetStatusText(0, L"");
    SetStatusText(1, L"");
    if (details)
        details->Init();
}

// Ends the search on a server that is about to go, before its rows are removed by the other
// overload. OnSearchFinished is called at once instead of waiting for the thread's last message,
// so IsSearching turns false and rows still in the queue are dropped. Searches on other servers go
// on.
bool CVDeployTasksFinishedView::HandlePreDetachServer(const std::uint16_t* serverId)
{
    if (serverId && m_pSearchManager && m_pSearchManager->IsSearching(*serverId)) {
        m_pSearchManager->StopSearch(*serverId);
        m_pSearchManager->OnSearchFinished(*serverId);
    }
    return true;
}

// ---- Selection and commands ----

void CVDeployTasksFinishedView::OnItemchangedLcDeployTasksFinished(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change || (change->uChanged & LVIF_STATE) == 0)
        return;
    const bool wasSelected = (change->uOldState & LVIS_SELECTED) != 0;
    const bool isSelected = (change->uNewState & LVIS_SELECTED) != 0;
    // An index of -1 means that the change concerns all items. If rows are still selected after a
    // deselection, the details stay; otherwise they are emptied.
    if (change->iItem == -1) {
        if (change->uNewState == 0 && wasSelected && m_list.GetSelectedCount() > 0)
            return;
        DoDisplayInDetailsView(nullptr);
        return;
    }
    // Changes that do not touch the selection, such as a moved focus, are ignored.
    if (!wasSelected && !isSelected)
        return;
    // The row is taken from the list and not from the notification, which may be about the row
    // that lost its selection. With rows 3 and 5 selected, deselecting 5 reports item 5, but the
    // details must show row 3.
    if (m_list.GetSelectedCount() == 1) {
        const int first = m_list.GetNextItem(-1, LVNI_SELECTED);
        const auto index = static_cast<std::uint64_t>(first);
        DoDisplayInDetailsView(&index);
        return;
    }
    DoDisplayInDetailsView(nullptr);
}

// A null pointer, an index of all one bits or one past the end all empty the details view.
void CVDeployTasksFinishedView::DoDisplayInDetailsView(const std::uint64_t* index)
{
    CVDeployTasksFinishedViewDetails* details = GetViewDetails();
    if (!details)
        return;
    const CRowJournalDeployTaskFinished* row =
        index && *index != ~std::uint64_t{0} && *index < m_list.GetRowCount() ? FinishedRowAt(m_list, *index) : nullptr;
    if (!row) {
        details->Init();
        return;
    }
    // The entry is on display already, so its XML is not read again.
    if (details->GetEntryUuid() == row->GetRowUUID())
        return;
    const std::wstring* data = row->GetData();
    if (!data || !row->HasTaskColumns())
        return;
    SDeployTaskJournalEntry entry;
    ReadDeployTaskJournalFromXml(*data, entry);
    // Null instead of an empty list tells the details view that no file was unsuccessful.
    details->Set(row->GetRowUUID(), entry.summary,
                 entry.unsuccessfulFiles.empty() ? nullptr : &entry.unsuccessfulFiles);
}

void CVDeployTasksFinishedView::OnDblclkLcDeployTasksFinished(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (!activate) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A double click without its notification", true);
        return;
    }
    // A double click beside the rows reports -1.
    if (activate->iItem < 0)
        return;
    const auto index = static_cast<std::uint64_t>(activate->iItem);
    DoShowProperties(&index);
}

void CVDeployTasksFinishedView::DoShowProperties(const std::uint64_t* index)
{
    const CRowJournalDeployTaskFinished* row =
        index && *index < m_list.GetRowCount() ? FinishedRowAt(m_list, *index) : nullptr;
    if (!row)
        return;
    // The property sheet needs the task's id and the owner is needed for the rights, so a row that
    // lacks either value opens nothing.
    const KezAD::ADBase* task = row->FindValue(eColTaskUuid);
    const KezAD::ADBase* owner = row->FindValue(eColOwner);
    if (!task || task->IsNull() || !owner || owner->IsNull())
        return;
    const std::uint16_t serverId = row->GetServerId();
    const CKezDbServer* server = ConnectedServer(serverId);
    // Without a connected server, or without the right to change the task, the sheet still opens
    // but is not editable.
    const bool editable = server && MayChangeTask(serverId, *server, row->GetTaskOwner());
    CPropSheetDeploy::Display(this, 12, &serverId, row->GetTaskId(), true, editable, 0);
}

void CVDeployTasksFinishedView::OnDeleteFromLcDeployTasksFinished(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    if (pResult)
        *pResult = 0;
    AskAndDelete();
}

// Reached from the Del key and from the menu. The count in the question is that of the selection;
// DoDelete may delete fewer, as it passes over rows whose server is not connected or where the
// user is no administrator.
void CVDeployTasksFinishedView::AskAndDelete()
{
    const UINT selected = m_list.GetSelectedCount();
    if (selected == 0)
        return;
    const std::wstring question =
        L"You are about to delete " + std::to_wstring(static_cast<int>(selected)) + L" selected journal " +
        (selected == 1 ? L"entry for a finished deploy task" : L"entries for finished deploy tasks") +
        L".\nAre you sure you want to do so?";
    // The second button, No, is the default, so pressing Enter by accident deletes nothing.
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        SetFocus();
        return;
    }
    DoDelete(m_list.GetNextItem(-1, LVNI_SELECTED));
}

// Deletes the selected entries on their servers first and then takes from the list just those that
// were deleted there. The rows are grouped by server, so 50 entries from two servers need two
// sessions and not 50.
void CVDeployTasksFinishedView::DoDelete(int firstSelected)
{
    CWaitCursor wait;
    struct SEntry
    {
        const CRowJournalDeployTaskFinished* row;
        std::uint64_t index;
    };
    std::map<std::uint16_t, std::vector<SEntry>> groups;
    std::map<std::uint16_t, CKezDbServer*> connected;
    for (int index : SelectedIndices(m_list, firstSelected)) {
        const CRowJournalDeployTaskFinished* row = FinishedRowAt(m_list, static_cast<std::uint64_t>(index));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Not a finished deploy task", true);
            continue;
        }
        const std::uint16_t serverId = row->GetServerId();
        // The lookup is kept for a null result too, so a server that is gone is asked for only
        // once.
        if (!connected.contains(serverId))
            connected[serverId] = ConnectedServer(serverId);
        // Journal entries are deleted by the server's administrators only.
        if (CKezDbServer* server = connected[serverId]; server && IsAdministrator(*server))
            groups[serverId].push_back({row, static_cast<std::uint64_t>(index)});
    }

    // The description gives the null identifier for a column it lacks.
    const CUUID keyColumn = CJournalRow::GetDescription().GetColumn(CJournalRow::eColDate).m_uuidColumn;
    // Opens the statement with the journal's date column; the row id and the closing brace are
    // added for each entry. The column's id is the same for all entries, so it is looked up once.
    const std::string prefix = "RQL DEL {" + keyColumn.ToString(CUUID::uuidFmt) + "}.{";

    std::set<std::uint64_t> deleted;
    for (const auto& [serverId, entries] : groups) {
        CVAcquireExecuteSession acquire(serverId, L"CVDeployTasksFinishedView::DoDelete", nullptr);
        CKezDbServerBase* session = acquire.GetSession();
        if (!session)
            continue;
        CVDBEngine engine(session);
        // Stops this session's notifications of deletions for the loop. They are switched on again
        // after it, so the loop must leave an entry with continue and never with return.
        engine.ExecuteRQLStatement("RQL STOP MY DELETE NOTIFICATIONS");
        for (const SEntry& entry : entries) {
            const CUUID rowId = entry.row->GetRowUUID();
            if (rowId.IsNull()) {
                KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A journal entry without its row id", true);
                continue;
            }
            const std::string statement = prefix + rowId.ToString(CUUID::uuidFmt) + "}";
            // An entry whose statement fails is not put into deleted and so stays in the list.
            if (engine.ExecuteRQLStatement(statement.c_str()) == -1)
                continue;
            // Nothing left to proceed with counts as success. Otherwise the result is fetched, and
            // if that fails the session's error detail decides: 0 still counts as deleted, while
            // 100 or a negative value does not.
            bool done = !engine.Proceed();
            if (!done) {
                CVDBResult result;
                done = engine.GetDBResult(result, kRowsPerCall, kStatementTimeoutMs) != -1;
                if (!done) {
                    const int detail = session->GetLastError(4);
                    done = detail >= 0 && detail != 100;
                }
            }
            if (done)
                deleted.insert(entry.index);
        }
        engine.ExecuteRQLStatement("RQL RUN ALL MY NOTIFICATIONS");
    }
    if (deleted.empty())
        return;
    // The indices were taken before any row went, so the rows must be removed in one call after
    // the last server. Removing them server by server would shift the positions still to come.
    m_list.DeleteRowsAt(deleted);
    SetStatusText(0, FormatCountText(m_list.GetRowCount()));
}

// ---- Context menu ----

void CVDeployTasksFinishedView::OnCommandRange(UINT id)
{
    OnContextMenuCommands(id);
}

void CVDeployTasksFinishedView::OnContextMenuCommands(UINT id)
{
    switch (id) {
    case kCmdSearch:
        // Choosing the search while one runs is quietly ignored; DoSearch itself would report it
        // as an error.
        if (!m_pSearchManager)
            DoSearch();
        break;
    case kCmdDelete:
        if (m_list.GetSelectedCount() > 0)
            AskAndDelete();
        break;
    case kCmdProperties:
        // With several rows selected the first one is taken.
        if (const int first = m_list.GetNextItem(-1, LVNI_SELECTED); first >= 0) {
            const auto index = static_cast<std::uint64_t>(first);
            DoShowProperties(&index);
        }
        break;
    default:
        break;
    }
}

void CVDeployTasksFinishedView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // The handles are compared as well, because MFC may pass a temporary object for the same
    // window.
    if (pWnd != &m_list && (!pWnd || pWnd->GetSafeHwnd() != m_list.GetSafeHwnd()))
        return;
    // Both coordinates are -1 when the menu is called by the keyboard. It then opens at the mouse
    // pointer, and only if that is over the list; the right and bottom edges no longer belong to
    // it.
    if (point.x == -1 && point.y == -1) {
        const QPoint cursor = QCursor::pos();
        RECT bounds{};
        m_list.GetWindowRect(&bounds);
        if (cursor.x() < bounds.left || cursor.x() >= bounds.right || cursor.y() < bounds.top ||
            cursor.y() >= bounds.bottom)
            return;
        point = CPoint(cursor.x(), cursor.y());
    }
    ShowContextMenuAt(point);
}

// Without a selection both commands are greyed, and with several rows only the properties. For a
// single row deletion depends on the rights on its server; for several rows the rights are not
// looked at here, as DoDelete tests them row by row.
void CVDeployTasksFinishedView::PrepareContextMenu(CMenu& popup)
{
    const UINT selected = m_list.GetSelectedCount();
    if (selected != 1) {
        popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_GRAYED);
        if (selected == 0)
            popup.EnableMenuItem(kCmdDelete, MF_BYCOMMAND | MF_GRAYED);
    } else {
        popup.SetDefaultItem(kCmdProperties);
        const CRowJournalDeployTaskFinished* row =
            FinishedRowAt(m_list, static_cast<std::uint64_t>(m_list.GetNextItem(-1, LVNI_SELECTED)));
        const std::uint16_t serverId = row ? row->GetServerId() : 0;
        CKezDbServer* server = ConnectedServer(serverId);
        // The order of the tests counts: a new connection is tried only if the row, the server and
        // the administrator's right are there and the present connection is no longer valid.
        if (!row || !server || !IsAdministrator(*server) ||
            (!server->IsValid() &&
             !server->ReestablishConnection(nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, false)))
            popup.EnableMenuItem(kCmdDelete, MF_BYCOMMAND | MF_GRAYED);
    }
    if (CVDeployTasksFinishedFrameInner* inner = GetSafeHwnd() ? GetFrame() : nullptr)
        inner->AppendToggleItems(popup);
}

void CVDeployTasksFinishedView::ShowContextMenuAt(CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(kMenuResource)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The context menu cannot be loaded", true);
        return;
    }
    // The commands sit in the first submenu, as the registered template wraps them in an untitled
    // popup.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The context menu has no popup", true);
        return;
    }
    // Greying and the added items must be in place before the menu is tracked.
    PrepareContextMenu(*popup);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}
