/*
 * Fills a virtual list with journal entries, either from a search on a worker thread or, in feed
 * mode, from live rows, and offers details, deletion and layouts for them. StartSearch creates the
 * worker, whose start, rows and end messages are handled here on the UI thread; the end handler
 * normally frees it. A non-null m_pThread therefore means that a search is under way, and import,
 * export and deletion are refused until it is null again. m_usServerId holds the server of the
 * last search and decides both the user's rights and the session that deletes.
 */
#include "gui/journalwin/view/JournalView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/journal/JournalRow.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/controls/CbServerBase.h"
#include "gui/controls/ContextMenu.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/journalwin/backup/JournalBackupTaskSettings.h"
#include "gui/journalwin/details/JournalViewDetails.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/frame/JournalFrame.h"
#include "gui/journalwin/view/ThreadFillListForJournalView.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

#include <algorithm>

namespace {

using CJournalViewBase = CVViewWithFrameInnerStandardBase<CVJournalFrameInner>;
using View = CVJournalView;

// The initializer registers the menu while the program's static objects are set up; the variable
// only gives the call a place to run. The text after each tab is a label and binds no key by
// itself.
const bool s_menuRegistered = kez::ui::RegisterMenuTemplate(
    View::kMenuResource,
    {kez::ui::MenuPopup(L"Popup Journal List",
                        {
                            kez::ui::MenuItem(View::kCmdSearch, L"&Search\tF5"),
                            kez::ui::MenuItem(View::kCmdImport, L"&Import...\tF6"),
                            kez::ui::MenuSeparator(),
                            kez::ui::MenuItem(View::kCmdExport, L"&Export selected...\tF7"),
                            kez::ui::MenuItem(View::kCmdExportAndDelete, L"E&xport and delete selected...\tF8"),
                            kez::ui::MenuSeparator(),
                            kez::ui::MenuItem(View::kCmdDelete, L"&Delete selected...\tDel"),
                            kez::ui::MenuSeparator(),
                            kez::ui::MenuItem(View::kCmdProperties, L"&Properties..."),
                        })});

ADTexterDataLocaleDateTime DateTimeTexter()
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

// Does nothing for a column that is not displayed or a list without a window, so callers need not
// check either.
void SetWidthById(CVListCtrl& list, std::int32_t id, int width)
{
    const std::uint32_t index = list.GetColumnIndexById(id);
    if (index != CVListCtrl::kColumnNotDisplayed && list.GetSafeHwnd())
        list.SetColumnWidth(static_cast<int>(index), width);
}

// Gives 0 for a column of zero width, for one that is not displayed and for a list without a
// window. The callers read 0 as "hidden".
int GetWidthById(CVListCtrl& list, std::int32_t id)
{
    const std::uint32_t index = list.GetColumnIndexById(id);
    return index != CVListCtrl::kColumnNotDisplayed && list.GetSafeHwnd() ? list.GetColumnWidth(static_cast<int>(index))
                                                                          : 0;
}

// Keeps the column's current width in its definition and hides it.
void StoreWidthAndHide(CVListCtrl& list, std::int32_t id)
{
    // The width must be read before the column is set to 0. A width of 0 is not stored, so hiding
    // twice does no harm: the first call stores 140, say, and the second finds 0 and leaves the
    // 140 in place.
    const int width = GetWidthById(list, id);
    if (SVListCtrlColumn* column = list.GetColumn(id); column && width > 0)
        column->m_uiWidth = static_cast<std::uint32_t>(width);
    SetWidthById(list, id, 0);
}

// Counterpart of StoreWidthAndHide: finds the width at which a hidden column comes back. A missing
// column, a stored 0 and the fill marker are no usable pixel widths and give the fallback.
int StoredWidth(CVListCtrl& list, std::int32_t id, int fallback)
{
    const SVListCtrlColumn* column = list.GetColumn(id);
    return column && column->m_uiWidth != 0 && column->m_uiWidth != SVListCtrlColumn::kWidthFill
               ? static_cast<int>(column->m_uiWidth)
               : fallback;
}

// The search's criteria, taken from the pane on the UI thread.
kez::journalwin::SJournalSearchCriteria MakeSearchCriteria(CVJournalViewFilter& filter)
{
    const SJournalFilterValues values = filter.GetFilterValues();
    kez::journalwin::SJournalSearchCriteria criteria;
    for (const SAlertKey& key : values.m_vecAlertKeys)
        criteria.m_vecAlertKeys.push_back({key.ApplicationID, key.Level});
    criteria.m_strSystemId = values.m_strSystemId;
    criteria.m_llFrom = values.m_i64From;
    criteria.m_llUntil = values.m_i64Until;
    criteria.m_strLike = values.m_strLike;
    criteria.m_strUnlike = values.m_strUnlike;
    criteria.m_strApplicationId = values.m_strApplicationId;
    return criteria;
}

} // namespace

// In the message map below, kCmdDelete arrives in two ways: as a menu command within the command
// range, and as a notification code from the list when the Del key is pressed there.
IMPLEMENT_DYNCREATE(CVJournalView, "CVJournalView", CView)

BEGIN_MESSAGE_MAP(CVJournalView, CJournalViewBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(CVJournalView::kCmdDelete, CVJournalView::kCmdProperties, &CVJournalView::OnCommandRange)
ON_NOTIFY(NM_DBLCLK, CVJournalView::kListId, &CVJournalView::OnDblclkLcJournalEntries)
ON_NOTIFY(LVN_ITEMCHANGED, CVJournalView::kListId, &CVJournalView::OnItemchangedLcJournalEntries)
ON_NOTIFY(CVJournalView::kCmdDelete, CVJournalView::kListId, &CVJournalView::OnDeleteKeyLcJournalEntries)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew, &CVJournalView::OnRowNew)
ON_REGISTERED_MESSAGE(CVThreadFillListForJournalView::m_stcuiStartFillList, &CVJournalView::OnStartFillList)
ON_REGISTERED_MESSAGE(CVThreadFillListForJournalView::m_stcuiAddEntriesToList, &CVJournalView::OnAddEntriesToList)
ON_REGISTERED_MESSAGE(CVThreadFillListForJournalView::m_stcuiEndFillList, &CVJournalView::OnEndFillList)
END_MESSAGE_MAP()

CVJournalView::CVJournalView() : CJournalViewBase(kTemplateId), IVUpdateInDBEngineReceiverWin(m_hWnd) {}

CVJournalView::~CVJournalView()
{
    DeletePending();
    m_queueHighlighted.Clear();
    // A thread still running posts to a window that is gone; it is stopped and waited for.
    if (m_pThread) {
        // Reached with a thread only when the window went away before the end message was handled;
        // otherwise OnEndFillList has already freed it and cleared the pointer.
        m_pThread->Stop(nullptr, 1);
        delete m_pThread;
        m_pThread = nullptr;
    }
}

int CVJournalView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Negative sizes are raised to 0 so that the rectangle is never inverted. The list is an
    // owner-data list: the control stores no rows and knows only the item count it is told, which
    // is why code that adds rows without updating the count must call SetItemCountEx afterwards.
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    if (!m_lcJournalEntries.Create(L"ListView", nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                   client, this, kListId))
        return -1;
    return 0;
}

void CVJournalView::OnInitialUpdate()
{
    CJournalViewBase::OnInitialUpdate();
    CVListCtrl& list = m_lcJournalEntries;
    if (!list.GetSafeHwnd())
        return;
    AddAnchor(list.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& order = KezAD::GetPlainLesser();
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> caseless(ADLesserDataCaseRegarding(true));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> date(DateTimeTexter());
    using C = SVListCtrlColumn;
    list.SetColumns({
        {eColServer, C::Plain(eColServer, L"Server", kServerColumnWidth, C::kAlignLeft, true, plain, order)},
        {eColDate, C::Plain(eColDate, L"Date", 120, C::kAlignLeft, true, date, order)},
        {eColApplication,
         C::Plain(eColApplication, L"Application", kApplicationColumnWidth, C::kAlignLeft, true, plain, caseless)},
        {eColLevel, C::Plain(eColLevel, L"Level", 40, C::kAlignRight, true, plain, order)},
        {eColSubject, C::Plain(eColSubject, L"Subject", 190, C::kAlignLeft, true, plain, caseless)},
        {eColSystemID, C::Plain(eColSystemID, L"UUID", 0, C::kAlignLeft, true, plain, order)},
        {eColDetails, C::Plain(eColDetails, L"Details", 0, C::kAlignLeft, true, plain, caseless)},
    });
    // Until the user sizes them, the columns fit their headers and the first rows a search shows.
    list.SetFitColumnsToFirstRows(true);
    list.DisplayAllColumns();
    // Server and Details are put away differently. Server stays a displayed column of width 0, so
    // the feed mode can widen it again by id, while Details is removed, and StartSearch then sees
    // it as not displayed.
    SetWidthById(list, eColServer, 0);
    list.RemoveColumn(eColDetails);
    list.SortByColumn(eColDate, /*resort=*/false, /*addKey=*/false, /*removeKey=*/false, /*ascending=*/true);
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
}

void CVJournalView::OnDestroy()
{
    // This only asks the worker to stop and leaves m_pThread set for the destructor. The clean-up
    // comes before the base class call, while the panes and the list can still be reached through
    // their windows.
    CancelSearch();
    ClearList();
    ResetList();
    CJournalViewBase::OnDestroy();
}

// ---- Links ----

CVJournalFrame* CVJournalView::GetJournalFrame()
{
    // The inner frame is looked up until it is found once and is then kept. A call that comes too
    // early gets null and the next one tries again, so callers must accept null at any time.
    if (!m_pFrameInner)
        m_pFrameInner = GetFrame();
    return m_pFrameInner ? m_pFrameInner->GetOuterFrame() : nullptr;
}

CVJournalViewFilter* CVJournalView::GetFilterView()
{
    CVJournalFrame* frame = GetJournalFrame();
    return frame ? frame->GetViewFilter() : nullptr;
}

CVJournalViewDetails* CVJournalView::GetDetailsView()
{
    CVJournalFrame* frame = GetJournalFrame();
    return frame ? frame->GetViewDetails() : nullptr;
}

CFMFCStatusBar* CVJournalView::GetStatusBar()
{
    if (!m_pFrameInner)
        m_pFrameInner = GetFrame();
    return m_pFrameInner ? m_pFrameInner->GetStatusBar() : nullptr;
}

void CVJournalView::SetStatusText(int pane, const std::wstring& text)
{
    if (CFMFCStatusBar* bar = GetStatusBar(); bar && bar->GetSafeHwnd())
        bar->SetPaneText(pane, text.c_str(), TRUE);
}

std::wstring CVJournalView::GetStatusText(int pane)
{
    CFMFCStatusBar* bar = GetStatusBar();
    return bar && bar->GetSafeHwnd() ? std::wstring(bar->GetPaneText(pane)) : std::wstring();
}

void CVJournalView::ShowProgress(long total)
{
    if (CFMFCStatusBar* bar = GetStatusBar(); bar && bar->GetSafeHwnd()) {
        // The total is raised to at least 1 so that a search with no hits does not give the bar an
        // empty range. The flag is set only when a bar was there, and SetProgress does nothing
        // without it.
        bar->EnablePaneProgressBar(1, std::max(total, 1L), FALSE);
        m_bProgressShown = true;
    }
}

void CVJournalView::SetProgress(long position)
{
    if (!m_bProgressShown)
        return;
    if (CFMFCStatusBar* bar = GetStatusBar(); bar && bar->GetSafeHwnd())
        bar->SetPaneProgress(1, position, TRUE);
}

void CVJournalView::HideProgress()
{
    if (!m_bProgressShown)
        return;
    // The flag is cleared before the bar is looked up, so the progress counts as hidden even when
    // the status bar is gone. The -1 takes the bar out of the pane.
    m_bProgressShown = false;
    if (CFMFCStatusBar* bar = GetStatusBar(); bar && bar->GetSafeHwnd())
        bar->EnablePaneProgressBar(1, -1);
}

// ---- Texts ----

std::wstring CVJournalView::Grouped(std::uint64_t value)
{
    std::wstring text;
    // The count is narrowed to unsigned long, which has 32 bits on Windows, so values must stay
    // below 4294967296.
    KezAD::ADTexterDataDefault().GetText(text, static_cast<unsigned long>(value));
    return text;
}

std::wstring CVJournalView::FormatEntriesText(std::uint64_t count)
{
    return count == 1 ? std::wstring(L"1 journal entry") : Grouped(count) + L" journal entries";
}

// A finished search names only what it found, a stopped one also what it would have read: 40 rows
// of 90 give "40 of 90 journal entries read in", and 0 of 1 gives "0 of 1 journal entry read in".
std::wstring CVJournalView::FormatSearchEndText(std::uint64_t rows, std::uint32_t total, bool stopped)
{
    if (!stopped)
        return rows == 1 ? std::wstring(L"1 journal entry found") : Grouped(rows) + L" journal entries found";
    if (total == 1)
        return Grouped(rows) + L" of 1 journal entry read in";
    return Grouped(rows) + L" of " + Grouped(total) + L" journal entries read in";
}

std::wstring CVJournalView::GetServerText() const
{
    // Built from the names StartSearch kept, not from the server object, so the text can still be
    // shown when the server has gone during the search. Empty before the first search.
    if (m_strServerName.empty() && m_strServerHost.empty())
        return std::wstring();
    std::wstring display;
    CKezDbServerBase::BuildServerDisplayName(m_strServerName, m_strServerHost, display, false);
    return display + L" (" + m_strUserName + L")";
}

// ---- Rules ----

bool CVJournalView::IsFeedMode()
{
    CVJournalFrame* frame = GetJournalFrame();
    return frame && frame->IsFeedMode();
}

bool CVJournalView::CanSearch()
{
    // A running search is not tested here, unlike in CanImport, because the same command also
    // stops it.
    if (IsFeedMode() || m_bImportRunning || m_bExportRunning)
        return false;
    CVJournalViewFilter* filter = GetFilterView();
    return filter && filter->GetServer() != nullptr;
}

bool CVJournalView::CanImport()
{
    return !IsFeedMode() && !m_pThread && !m_bImportRunning && !m_bExportRunning;
}

bool CVJournalView::CanExportOrDelete()
{
    // Rows that came from a file are ruled out, and so is the whole feed mode through CanImport.
    // What is left is a list filled by a search, whose rows belong to the server in m_usServerId.
    return CanImport() && !m_bFromFile && m_lcJournalEntries.GetSafeHwnd() && m_lcJournalEntries.GetSelectedCount() > 0;
}

bool CVJournalView::IsAdministrator()
{
    // Tells whether the user of the last searched server is in group 1 and the connection works.
    // This is more than a look at a flag: a dead connection is re-established on the way, so a
    // call can take time. Before the first search m_usServerId is 0 and the answer is false.
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers && m_usServerId != 0 ? servers->GetServer(m_usServerId) : nullptr;
    if (!server || server->GetUser().GetGroupID() != 1)
        return false;
    return server->IsValid() ||
           server->ReestablishConnection(nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, false);
}

bool CVJournalView::CanDelete()
{
    // The order matters: the local tests come first, so that a list with nothing selected never
    // causes a reconnect.
    return CanExportOrDelete() && IsAdministrator();
}

// ---- Search ----

void CVJournalView::StartSearch()
{
    // The checks up to the creation of the thread leave the list as it is, so a refused search
    // keeps the earlier result on screen. Feed mode, import and export are not tested here;
    // OnPopupLcJournalEntries does that through CanSearch.
    if (m_pThread)
        return;
    CVJournalViewFilter* filter = GetFilterView();
    if (!filter) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No filter pane.", true);
        return;
    }
    const std::uint16_t serverId = filter->GetServerId();
    // A search runs on exactly one server, so the entry for all servers is refused just like no
    // selection.
    if (serverId == 0 || serverId == kAllServers) {
        AfxMessageBox(L"No server selected!\nPlease select a server and try again!", MB_ICONINFORMATION);
        return;
    }
    CKezDbServers* servers = CKezDbServers::Instance();
    // May be null for an id that is not registered; the message below then shows an empty name.
    const std::wstring* registered = servers->GetServerName(serverId);
    CKezDbServer* server = servers->GetServer(serverId);
    if (!server) {
        AfxMessageBox((L"Sorry!\nThe server '" + (registered ? *registered : std::wstring()) +
                       L"' is not available anymore.\nPlease select another server.")
                          .c_str(),
                      MB_ICONINFORMATION);
        return;
    }
    if (server->IsDeployReplicationServer() && server->GetSessionPriority() != 2048) {
        AfxMessageBox((L"Please log in as system administrator on the replication server '" +
                       CKezDbServerBase::GetDisplayName(server) + L"'\nto be able to search for journal entries!")
                          .c_str(),
                      MB_ICONINFORMATION);
        return;
    }
    // Whether Details is displayed is passed to the worker, which answers through IsReadingData
    // whether it reads the entries' data. When it does not, DisplayRowInDetails fetches the data
    // row by row.
    const bool detailsShown = m_lcJournalEntries.IsColumnDisplayed(eColDetails);
    auto* thread = new (std::nothrow) CVThreadFillListForJournalView(
        GetSafeHwnd(), serverId, registered, IsOptimizeChecked(), detailsShown, MakeSearchCriteria(*filter));
    if (!thread)
        return;
    // Clearing comes after the allocation, so a failure there loses nothing, and before the status
    // text, which it would wipe out.
    ClearList();
    m_usServerId = serverId;
    m_pServerRegisteredName = registered;
    m_bServerLost = false;
    m_bDataRead = thread->IsReadingData();
    m_bFromFile = false;
    SetStatusText(0, L"Preparing search...");
    m_strServerName = server->GetServerName();
    m_strServerHost = server->GetHost();
    m_strUserName = server->GetUserName();
    ApplyApplicationColumnWidth();
    // Set before Start because the start and end handlers take a null m_pThread to mean that no
    // search runs and ignore their message. If Start fails it must be reset, or every later search
    // would be taken for a second one and refused.
    m_pThread = thread;
    int result = 0;
    if (!m_pThread->Start(&result)) {
        delete m_pThread;
        m_pThread = nullptr;
        SetStatusText(0, L"");
    }
}

void CVJournalView::CancelSearch()
{
    if (m_pThread)
        m_pThread->Stop(nullptr, 1);
}

void CVJournalView::ToggleSearch()
{
    // One command serves both directions. After a cancel m_pThread stays set until the end message
    // has been handled, so a quick second call asks for the stop again and starts nothing.
    if (m_pThread)
        CancelSearch();
    else
        StartSearch();
}

LRESULT CVJournalView::OnStartFillList(WPARAM wParam, LPARAM)
{
    if (!m_pThread)
        return 0;
    // The message carries the number of entries the search will deliver; it serves the progress
    // bar and the "of" texts. Drawing is switched off here and comes back for good in
    // OnEndFillList.
    m_uiTotal = static_cast<std::uint32_t>(wParam);
    ShowProgress(static_cast<long>(m_uiTotal));
    m_lcJournalEntries.SetRedraw(FALSE);
    m_bFirstRowsShown = false;
    return 0;
}

LRESULT CVJournalView::OnAddEntriesToList(WPARAM wParam, LPARAM lParam)
{
    using Message = CVThreadFillListForJournalView::CVMessageAddEntriesToList;
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<Message*>(base) : nullptr;
    if (!message) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No entries to add.", true);
        return 0;
    }
    if (message->m_deqEntries.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A message without entries.", true);
        delete message;
        return 0;
    }
    // Rows refer to their server's caches: rows of a server that logged out after they were
    // posted go with the message (its rows are deleted with it), as do live rows that reach
    // the normal mode.
    const CJournalRow* first = message->m_deqEntries.front();
    // Looking at the first row is enough for a search, since all its rows come from one server.
    // The feed branch decides by the mode instead.
    const bool connected = first && CKezDbServers::Instance()->GetServer(first->GetServerId()) != nullptr;
    if (lParam == CVThreadFillListForJournalView::kFromFeed) {
        if (IsFeedMode())
            AddLiveRows(message->m_deqEntries);
    } else if (connected) {
        AddSearchRows(message->m_deqEntries);
    }
    delete message;
    return 0;
}

void CVJournalView::AddSearchRows(std::deque<CJournalRow*>& rows)
{
    CVListCtrl& list = m_lcJournalEntries;
    // Rows go to the top unsorted and without redraw; the end message sorts them once.
    while (!rows.empty()) {
        CJournalRow* row = rows.front();
        // Taking the row out of the deque moves its ownership here: the list has it after a
        // successful insert, and a failed insert must delete it. What stays in the deque is
        // deleted with the message.
        rows.pop_front();
        if (!row)
            continue;
        if (!list.GetSafeHwnd() ||
            !list.InsertRow(row, /*updateCount=*/false, false, false, /*append=*/false, /*position=*/0)) {
            delete row;
            continue;
        }
        const std::uint64_t count = list.GetRowCount();
        // The status is refreshed at each full hundred only; 250 rows update it twice, at 100 and
        // 200.
        if (count % 100 == 0) {
            SetStatusText(0, Grouped(count) + L" of " + Grouped(m_uiTotal) + L" journal entries");
            SetProgress(static_cast<long>(count));
        }
    }
    // A long search does not leave the list empty until its end: the first batch is drawn
    // once, sorted among itself; the end sorts and draws them all.
    if (!m_bFirstRowsShown && list.GetSafeHwnd() && list.GetRowCount() != 0) {
        m_bFirstRowsShown = true;
        // The inserts left the control's item count alone, so it has to be told before anything
        // can be drawn. Drawing is then switched on for this one update and off again for the
        // batches that follow.
        list.SetItemCountEx(static_cast<int>(list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        list.Sort(false);
        list.SetRedraw(TRUE);
        list.UpdateWindow();
        list.SetRedraw(FALSE);
    }
}

LRESULT CVJournalView::OnEndFillList(WPARAM, LPARAM)
{
    if (!m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The end of a search that does not run.", true);
        return 0;
    }
    CVListCtrl& list = m_lcJournalEntries;
    // Must be read before the thread is deleted below; it chooses between the "found" and the
    // "read in" texts.
    const bool stopped = m_pThread->IsStopRequested(nullptr);
    if (list.GetSafeHwnd()) {
        list.SetItemCountEx(static_cast<int>(list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        list.Sort(false);
        list.SetRedraw(TRUE);
        list.Invalidate();
    }
    HideProgress();
    SetStatusText(0, FormatSearchEndText(list.GetRowCount(), m_uiTotal, stopped));
    std::wstring server = GetServerText();
    if (stopped)
        server += m_bServerLost ? L" (Search stopped; Server not available anymore!)" : L" (Search stopped!)";
    SetStatusText(1, server);
    // The end message can arrive while the worker is still leaving its function, so its object may
    // be deleted only after this wait. The UI thread handles no messages meanwhile; a worker that
    // sent one to this window after its end message, instead of posting it, would block both
    // threads.
    WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
    // ClearList switches the Del key off, and it comes back only here, after a search on a server
    // where the user may delete.
    if (IsAdministrator())
        list.SetNotifyDeleteKey(kCmdDelete);
    return 0;
}

void CVJournalView::ClearList()
{
    // The details pane is emptied before the rows go, so it does not go on showing an entry that
    // is no longer listed. Queued live rows are not touched; ResetList deletes those.
    DisplayRowInDetails(-1);
    CVListCtrl& list = m_lcJournalEntries;
    list.SetNotifyDeleteKey(0);
    if (list.GetSafeHwnd())
        list.DeleteAllRows();
    SetStatusText(0, L"");
    SetStatusText(1, L"");
    HideProgress();
    m_uiTotal = 0;
}

void CVJournalView::ApplyApplicationColumnWidth()
{
    CVJournalViewFilter* filter = GetFilterView();
    // With an application in the filter the column is hidden and its width kept. A column sized to
    // 140 drops to 0 and returns at 140 with the next search that names no application. A column
    // that is already visible keeps the user's width.
    const bool oneApplication = filter && !filter->GetApplicationIdText().empty();
    CVListCtrl& list = m_lcJournalEntries;
    if (oneApplication) {
        if (GetWidthById(list, eColApplication) > 0)
            StoreWidthAndHide(list, eColApplication);
    } else if (GetWidthById(list, eColApplication) == 0) {
        SetWidthById(list, eColApplication, StoredWidth(list, eColApplication, kApplicationColumnWidth));
    }
}

// ---- Selection, details, properties ----

void CVJournalView::OnItemchangedLcJournalEntries(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // While a search fills and sorts the list, selection changes are ignored, so they cause no
    // reads of details from the server.
    if (m_pThread)
        return;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change || (change->uChanged & LVIF_STATE) == 0)
        return;
    const bool before = (change->uOldState & LVIS_SELECTED) != 0;
    const bool after = (change->uNewState & LVIS_SELECTED) != 0;
    // An owner-data list reports a change to all items at once with item -1. Such a notification
    // is let through even when its two states are equal; for a single item, only a changed
    // selection counts.
    if (change->iItem >= 0 && before == after)
        return;
    CVListCtrl& list = m_lcJournalEntries;
    // Exactly one selected row is shown; none or several blank the pane through -1.
    DisplayRowInDetails(list.GetSelectedCount() == 1 ? list.GetNextItem(-1, LVNI_SELECTED) : -1);
}

// A negative index blanks the pane by showing a row with a default UUID. If the row is missing or
// no session can be had, the pane keeps what it showed before.
void CVJournalView::DisplayRowInDetails(int index)
{
    CVJournalViewDetails* details = GetDetailsView();
    if (!details)
        return;
    CWaitCursor wait;
    if (index < 0) {
        details->DisplayRow(CJournalRow(CUUID()));
        return;
    }
    auto* row = dynamic_cast<CJournalRow*>(m_lcJournalEntries.GetRowAt(static_cast<std::uint64_t>(index)));
    if (!row)
        return;
    if (!m_bDataRead) {
        // The session is taken for the row's own server and not for m_usServerId, because in feed
        // mode rows of several servers can be listed. The data is stored in the row and read only
        // when missing, so showing the row again needs no second read.
        CVAcquireExecuteSession acquire(row->GetServerId(),
                                        L"CVJournalView::DisplayRowInDetails: Read in Journal details", nullptr);
        CKezDbServerBase* session = acquire.GetSession();
        if (!session)
            return;
        CJournalRow::ReadDataFromDbAndAddOrSetIt(row, *session, /*onlyWhenMissing=*/true);
    }
    details->DisplayRow(*row);
}

// On false, server is null and uuid is unchanged. Both the entry's system id and its server are
// needed, and the server must still be registered, so entries without an object and those of a
// server that has gone have no properties.
bool CVJournalView::GetObjectOfEntry(const CJournalRow& row, CKezDbServer*& server, CUUID& uuid)
{
    server = nullptr;
    const auto* system = dynamic_cast<const AD<CUUID>*>(row.FindValue(CJournalRow::eColSystemID));
    const auto* info = dynamic_cast<const AD<SServerInfo>*>(row.FindValue(CJournalRow::eColServer));
    if (!system || system->IsNull() || !info || info->IsNull())
        return false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    server = servers ? servers->GetServer(info->Get()->m_usServerId) : nullptr;
    if (!server)
        return false;
    uuid = *system->Get();
    return true;
}

void CVJournalView::OnDblclkLcJournalEntries(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A double click beside the rows comes with item -1 and is ignored.
    if (item && item->iItem >= 0 && m_lcJournalEntries.GetSelectedCount() == 1)
        OnPopupLcJournalEntries(kCmdProperties);
}

// ---- Menu and commands ----

void CVJournalView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!ContextMenuPointInControl(m_lcJournalEntries, pWnd, point))
        return;
    // The callback sets the items for the current selection and state each time before the menu
    // appears.
    TrackContextMenu(*this, kMenuResource, point, [this](CMenu& popup) { PrepareContextMenu(popup); });
}

void CVJournalView::PrepareContextMenu(CMenu& popup)
{
    const auto enable = [&popup](UINT id, bool on) { popup.EnableMenuItem(id, on ? MF_ENABLED : MF_GRAYED); };
    enable(kCmdSearch, CanSearch());
    enable(kCmdImport, CanImport());
    enable(kCmdExport, CanExportOrDelete());
    enable(kCmdExportAndDelete, CanDelete());
    enable(kCmdDelete, CanDelete());
    bool properties = false;
    CVListCtrl& list = m_lcJournalEntries;
    if (list.GetSelectedCount() == 1) {
        const auto* row = dynamic_cast<const CJournalRow*>(
            list.GetRowAt(static_cast<std::uint64_t>(list.GetNextItem(-1, LVNI_SELECTED))));
        CKezDbServer* server = nullptr;
        CUUID uuid;
        // The menu goes one step further than the command itself: the object must also still exist
        // on the server, not just be named by the entry.
        properties =
            row && GetObjectOfEntry(*row, server, uuid) && CUserTablesUtilities::ExistsObjectOrTask(server, uuid);
    }
    enable(kCmdProperties, properties);
    if (properties)
        popup.SetDefaultItem(kCmdProperties);
    if (CVJournalFrameInner* inner = GetFrame())
        inner->AppendToggleItems(popup);
}

void CVJournalView::OnCommandRange(UINT id)
{
    OnPopupLcJournalEntries(id);
}

void CVJournalView::OnPopupLcJournalEntries(UINT id)
{
    // Menu commands, the double click and outside callers can all end up here, so the conditions
    // are tested again and not taken from the state of the menu.
    switch (id) {
    case kCmdDelete:
        OnDeleteFromLcJournalEntries();
        break;
    case kCmdExport:
        if (CanExportOrDelete())
            StartExport();
        break;
    case kCmdExportAndDelete:
        if (CanDelete()) {
            // CanDelete is false while m_bExportRunning is set, so the deletion after the export
            // happens only when the flag has been cleared by then and the selection and rights
            // still hold. This path does not show the question of OnDeleteFromLcJournalEntries.
            m_bExportRunning = true;
            const bool exported = DoExport();
            if (exported && CanDelete())
                DoDelete();
        }
        break;
    case kCmdSearch:
        // The second half keeps the stop possible: a running search can be ended even when
        // CanSearch has become false, for instance because the server has gone.
        if (CanSearch() || m_pThread)
            ToggleSearch();
        break;
    case kCmdImport:
        if (CanImport())
            ToggleImport();
        break;
    case kCmdProperties: {
        CVListCtrl& list = m_lcJournalEntries;
        if (list.GetSelectedCount() != 1)
            break;
        const auto* row = dynamic_cast<const CJournalRow*>(
            list.GetRowAt(static_cast<std::uint64_t>(list.GetNextItem(-1, LVNI_SELECTED))));
        CKezDbServer* server = nullptr;
        CUUID uuid;
        if (row && GetObjectOfEntry(*row, server, uuid))
            CUserTablesUtilities::DisplayPropertiesOfUUID(server, uuid, this);
        break;
    }
    default:
        break;
    }
}

void CVJournalView::OnDeleteKeyLcJournalEntries(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    OnDeleteFromLcJournalEntries();
}

void CVJournalView::OnDeleteFromLcJournalEntries()
{
    if (!CanDelete())
        return;
    const std::size_t count = m_lcJournalEntries.GetSelectedCount();
    const std::wstring question = L"You are about to delete " + Grouped(count) + L" selected journal " +
                                  (count == 1 ? L"entry" : L"entries") + L".\nAre you sure you want to do so?";
    // The second button, No, is the default, so a stray Enter deletes nothing.
    const int answer = AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) {
        if (GetSafeHwnd())
            SetFocus();
        return;
    }
    DoDelete();
}

std::vector<int> CVJournalView::SelectedIndices() const
{
    std::vector<int> indices;
    const CVListCtrl& list = m_lcJournalEntries;
    if (!list.GetSafeHwnd())
        return indices;
    // The search goes on from the last hit, so the indices come in ascending order without
    // duplicates.
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED))
        indices.push_back(item);
    return indices;
}

// Deletes the selected entries on the server one by one and then takes those that succeeded out of
// the list; the others stay visible. Returns the number removed, 0 also when the rights or a
// worker session are missing.
std::size_t CVJournalView::DoDelete()
{
    const std::vector<int> selected = SelectedIndices();
    // Only an administrator's connection deletes journal entries, whichever way it is asked.
    if (selected.empty() || !IsAdministrator())
        return 0;
    CWaitCursor wait;
    CVAcquireWorkerSession acquire(L"CVJournalView::DoDelete", m_usServerId, nullptr,
                                   L"Sorry,\ndeleting journal entries cannot be done!\n\nReason:\nThe Kez QZ server "
                                   L"is not available anymore!",
                                   L"Sorry,\ndeleting journal entries cannot be done right now!\n\nReason:\nNo "
                                   L"worker session could be acquired.\nPlease wait until another job is done and "
                                   L"then try again.");
    CKezDbServerBase* session = acquire.GetSession();
    if (!session)
        return 0;
    CVDBEngine engine(session);
    // Paired with the statement after the loop. Inside the loop a row that fails is skipped with
    // continue; a return there would leave the session with its notifications stopped.
    engine.ExecuteRQLStatement("RQL STOP MY DELETE NOTIFICATIONS");
    // The statement names the table's key column and the entry's row; both are UUIDs the
    // program made, no text of the user goes into it.
    const std::string prefix =
        "RQL DEL {" + CJournalRow::GetDescription().GetColumn(CJournalRow::eColDate).m_uuidColumn.ToString() + "}.{";
    // Indices are collected and removed together after the loop. Removing at once would shift the
    // rest: with 2 and 5 selected, taking out 2 would move the second entry to 4.
    std::set<std::uint64_t> deleted;
    CVListCtrl& list = m_lcJournalEntries;
    for (const int index : selected) {
        auto* row = dynamic_cast<CJournalRow*>(list.GetRowAt(static_cast<std::uint64_t>(index)));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A list row that is no journal row.", true);
            continue;
        }
        // An entry without a UUID cannot be named in a statement and stays in the list.
        if (row->GetRowUUID().IsNull())
            continue;
        const std::string statement = prefix + row->GetRowUUID().ToString() + "}";
        if (engine.ExecuteRQLStatement(statement.c_str()) == -1)
            continue;
        if (engine.Proceed()) {
            CVDBResult result;
            // A failed fetch alone does not keep the row; it stays listed only when the session's
            // detail code is negative or 100.
            if (engine.GetDBResult(result, 10, 30000) < 0) {
                const int detail = session->GetLastError(4);
                if (detail < 0 || detail == 100)
                    continue;
            }
        }
        deleted.insert(static_cast<std::uint64_t>(index));
    }
    engine.ExecuteRQLStatement("RQL RUN ALL MY NOTIFICATIONS");
    if (!deleted.empty()) {
        DisplayRowInDetails(-1);
        list.DeleteRowsAt(deleted);
        list.SetItemCountEx(static_cast<int>(list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        list.Invalidate();
    }
    return deleted.size();
}

// ---- Servers, modes, layouts ----

void CVJournalView::RemoveEntriesOfServer(CKezDbServerBase* server, std::uint16_t shownServerId)
{
    if (!server)
        return;
    // The id is found through the display name, so this must be called while the server is still
    // registered under it. An unknown name gives 0 and ends the call.
    const std::uint16_t serverId =
        CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    if (serverId == 0 || serverId == kAllServers)
        return;
    const bool feed = IsFeedMode();
    // Outside the feed mode the list belongs to the last searched server, so another one leaving
    // changes nothing. The feed can hold rows of any server and has to be gone through.
    if (serverId != m_usServerId && !feed)
        return;
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->IsCloseInProgress())
        return;
    // A search of that server ends without it.
    if (m_pThread && serverId == m_usServerId)
        m_bServerLost = true;
    // Pending rows of the server have no connection to go with.
    DropPendingRowsOfServer(serverId);
    CVListCtrl& list = m_lcJournalEntries;
    // Collected first and deleted in one call, because deleting inside the loop would move the
    // following rows under the index.
    std::set<std::uint64_t> indices;
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CJournalRow*>(list.GetRowAt(i));
        if (row && row->GetServerId() == serverId)
            indices.insert(i);
    }
    if (!indices.empty()) {
        // If the only selected row is about to go, the details pane must let go of it first.
        if (list.GetSelectedCount() == 1 &&
            indices.contains(static_cast<std::uint64_t>(list.GetNextItem(-1, LVNI_SELECTED))))
            DisplayRowInDetails(-1);
        list.DeleteRowsAt(indices);
    }
    // With a single server shown, nothing should be left once its rows are gone, and the texts are
    // blanked. With all servers shown, the remaining rows are counted anew.
    if (shownServerId != kAllServers) {
        if (list.GetRowCount() != 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows of another server are listed.", true);
        SetStatusText(0, L"");
        SetStatusText(1, L"");
    } else {
        SetStatusText(0, FormatEntriesText(list.GetRowCount()));
    }
}

void CVJournalView::ClearPendingRows()
{
    DeletePending();
}

void CVJournalView::DropPendingRowsOfServer(std::uint16_t serverId)
{
    // std::erase_if applies the predicate exactly once to each element, so it may delete the row
    // it is about to drop. The queue must hold no null pointers, as each row is asked for its
    // server.
    std::erase_if(m_dequePendingRows, [serverId](CJournalRow* row) {
        if (row->GetServerId() != serverId)
            return false;
        delete row;
        return true;
    });
}

void CVJournalView::DisplayBackupTaskOptions()
{
    CVJournalViewFilter* filter = GetFilterView();
    if (!filter) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No filter pane.", true);
        return;
    }
    if (IsFeedMode() || m_bImportRunning || m_bExportRunning)
        return;
    CJournalBackupTaskSettings::Display(filter->GetServerId(), this);
}

void CVJournalView::DeletePending()
{
    // The queue owns its rows until they are handed on, so they are deleted before the pointers
    // are dropped.
    for (CJournalRow* row : m_dequePendingRows)
        delete row;
    m_dequePendingRows.clear();
}

void CVJournalView::ResetList()
{
    DeletePending();
    // The highlight queue is emptied together with the rows, so that no mark outlasts the list it
    // was made for.
    m_queueHighlighted.Clear();
    if (m_lcJournalEntries.GetSafeHwnd())
        m_lcJournalEntries.DeleteAllRows();
}

void CVJournalView::OnEnterFeedMode()
{
    // Must be called before the frame reports the feed mode; if the frame has already switched,
    // this returns and the old rows and key mode remain.
    if (IsFeedMode())
        return;
    ResetList();
    CVListCtrl& list = m_lcJournalEntries;
    // The key mode is changed only after the list has been emptied, so no rows from a search have
    // to meet the unique key rule of the feed.
    list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    SetWidthById(list, eColServer, StoredWidth(list, eColServer, kServerColumnWidth));
}

void CVJournalView::OnEnterNormalMode()
{
    // The mirror of OnEnterFeedMode, with the same rule: the frame must still report the feed mode
    // here. The Server column's width is kept for the next switch to the feed.
    if (!IsFeedMode())
        return;
    ResetList();
    CVListCtrl& list = m_lcJournalEntries;
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    StoreWidthAndHide(list, eColServer);
}

void CVJournalView::LoadListLayout(const std::wstring& key)
{
    CVListCtrl& list = m_lcJournalEntries;
    if (key.empty() || !list.GetSafeHwnd())
        return;
    // Which of the two columns is visible depends on the mode and the filter, not on the saved
    // layout. It is noted before loading, since loading may change the widths.
    const bool serverShown = GetWidthById(list, eColServer) > 0;
    const bool applicationShown = GetWidthById(list, eColApplication) > 0;
    list.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\" + key, kListSettingsName);
    // Brings back the noted visibility but adopts the loaded width. If 150 is loaded, a visible
    // column gets 150, while a hidden one keeps 150 in its definition for later and goes back to
    // 0.
    const auto keep = [&list](std::int32_t id, bool shown, int fallback) {
        const int width = GetWidthById(list, id);
        if (shown) {
            SetWidthById(list, id, width > 0 ? width : fallback);
        } else {
            if (SVListCtrlColumn* column = list.GetColumn(id); column && width > 0)
                column->m_uiWidth = static_cast<std::uint32_t>(width);
            SetWidthById(list, id, 0);
        }
    };
    keep(eColServer, serverShown, kServerColumnWidth);
    keep(eColApplication, applicationShown, kApplicationColumnWidth);
}

void CVJournalView::SaveListLayout(const std::wstring& key)
{
    CVListCtrl& list = m_lcJournalEntries;
    if (key.empty() || !list.GetSafeHwnd())
        return;
    // Hidden columns get their stored widths while saving, so that the registry receives a usable
    // width and not 0. Both are set back to 0 afterwards, and only if they were hidden before.
    const bool serverHidden = GetWidthById(list, eColServer) == 0;
    const bool applicationHidden = GetWidthById(list, eColApplication) == 0;
    if (serverHidden)
        SetWidthById(list, eColServer, StoredWidth(list, eColServer, kServerColumnWidth));
    if (applicationHidden)
        SetWidthById(list, eColApplication, StoredWidth(list, eColApplication, kApplicationColumnWidth));
    list.SaveSettingsToRegistry(GetRegistryRootKeyPath() + L"\\" + key, kListSettingsName);
    if (serverHidden)
        SetWidthById(list, eColServer, 0);
    if (applicationHidden)
        SetWidthById(list, eColApplication, 0);
}

void CVJournalView::InvalidateList()
{
    if (m_lcJournalEntries.GetSafeHwnd())
        m_lcJournalEntries.Invalidate();
}

// ---- Cache receivers: the Application and Subject texts are looked up when painted ----

void CVJournalView::OnDeleted(const std::uint16_t&, const CVRowSysAlertPrimaryKey&)
{
    // The ids are not compared with the listed rows: a repaint of the control asks only for the
    // visible rows, so it is made for any change.
    InvalidateList();
}

void CVJournalView::OnSubjectChanged(const std::uint16_t&, const CVRowSysAlertPrimaryKey&, const std::wstring&)
{
    InvalidateList();
}

void CVJournalView::OnNameChanged(const std::uint16_t&, const CVRowSysApplicationPrimaryKey&, const std::wstring&)
{
    InvalidateList();
}
