// The General page's content summary: the counting thread and the list it fills.
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFileSummary.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/ProcessUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropPageGeneral.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageCommon.h"

#include <chrono>

namespace {

// The counting thread sleeps kStopCheckMs at a time while a search runs and polls the search once
// the sleeps add up to kPollMs, so 25 sleeps of 10 ms make one poll. A stop request is still
// noticed after a single sleep.
constexpr std::int64_t kPollMs = 250;
constexpr std::int64_t kStopCheckMs = 10;
// CountObject measures these two against the time of the last message, so a fast search posts at
// most about one tick a second and one list refresh every 15 seconds.
constexpr std::int64_t kTickMs = 1000;
constexpr std::int64_t kRefreshMs = 15000;
constexpr std::uint32_t kResultRequest = 0x400044;

// Guards g_countHook, which all pages share and which a counting thread may copy while another
// thread replaces it.
std::mutex g_hookLock;
CDlgPropPageGeneral::CountHook g_countHook;

// The steady clock never jumps with the system time. Its values only mean something as differences
// from each other.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CDlgPropPageGeneral::SetCountHook(CountHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_countHook = std::move(hook);
}

void CDlgPropPageGeneral::SetUpContentSummary()
{
    m_stContainsLabel.ShowWindow(SW_SHOW);
    m_lcContains.ShowWindow(SW_SHOW);
    m_stSize.ShowWindow(SW_SHOW);
    // The texter and the lesser get the same server index, so the type column sorts by the names
    // it shows.
    const unsigned short server = GetFirstRow()->GetServerIndex() == 255 ? 0 : GetFirstRow()->GetServerIndex();
    kez::properties::SetUpContentsColumns(
        m_lcContains, ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(server)),
        ADLesser<unsigned short, ADLesserDataTypeNameFromId>(ADLesserDataTypeNameFromId(server)));
}

// Starts the count once per page; a later call returns at once. The sheet must hold a row, as
// GetFirstRow is dereferenced.
void CDlgPropPageGeneral::StartFindFiles()
{
    if (m_bThreadStarted || !m_pSheet)
        return;
    m_vecCountRows.clear();
    for (const CRowFiles* row : m_pSheet->m_vecRows)
        m_vecCountRows.push_back({row->GetUUID(), row->GetType(), row->GetSizeAndType().m_ui64Size});
    m_usCountServer = GetFirstRow()->GetServerIndex();
    m_hWndTarget = GetSafeHwnd();
    m_bThreadStarted = true;
    // Set before the thread is created: a short count could otherwise clear the flag first and
    // have it overwritten with true.
    m_bThreadAlive = true;
    try {
        m_thread = std::thread([this] {
            try {
                FindFiles();
            } catch (...) {
                // An exception leaving the thread function would end the process, so it is
                // recorded as an aborted count instead.
                std::lock_guard<std::mutex> lock(m_countLock);
                m_bAborted = true;
            }
            // Set before the alive flag is cleared, so whoever sees the thread as gone also sees
            // the count as complete.
            m_bCountComplete = true;
            m_bThreadAlive = false;
        });
    } catch (const std::system_error&) {
        // No thread could be created. The count is still marked complete so that nobody waits for
        // it, and m_bThreadStarted stays set, so there is no second try.
        m_bThreadAlive = false;
        m_bCountComplete = true;
    }
}

// Takes m_countLock, which is not recursive, so calling this with the lock held would deadlock.
bool CDlgPropPageGeneral::IsFindFilesRunning() const
{
    if (m_bWindowGone.load() || !m_bThreadStarted)
        return !m_bWindowGone.load() && GetSafeHwnd() != nullptr;
    std::lock_guard<std::mutex> lock(m_countLock);
    return !m_bStop.load();
}

void CDlgPropPageGeneral::PostProgress(WPARAM code, LPARAM value)
{
    HWND target = m_hWndTarget.load();
    // Posting returns without waiting for the window. FindFiles relies on that when it posts under
    // m_countLock, which OnCountProgress needs too; a sent message would deadlock there.
    if (target)
        ::PostMessageW(target, WM_COUNT_PROGRESS, code, value);
}

int CDlgPropPageGeneral::FindFiles()
{
    kez::utils::SetThreadName(GetCurrentThreadId(), "CDlgPropPageGeneral::FindFiles");
    CVAcquireExecuteSession acquire(m_usCountServer, L"CDlgPropPageGeneral::FindFiles", this);
    CKezDbServerBase* session = acquire.GetSession();
    if (!session) {
        std::lock_guard<std::mutex> lock(m_countLock);
        m_bAborted = true;
        return acquire.GetState() == CVAcquireExecuteSessionBase::eStateServerGone ? eFindFilesNoConnection
                                                                                   : eFindFilesNoSession;
    }
    const bool freeText = session->Supports(CVDBConstants::eFeatureFreeTextSearch);
    {
        std::lock_guard<std::mutex> lock(m_countLock);
        m_bFreeTextSearch = freeText;
        // Both clocks start now; left at zero, the first object would normally look overdue and
        // trigger a refresh.
        m_lastTickMs = m_lastRefreshMs = NowMs();
    }
    CVDBSearchEx search(*session);
    CVDBSearchEx::FILTER filter;
    filter.searchText = freeText ? "$freetext$*" : "*";
    const auto onFound = [this](const char*, const VDBFD* record, void*) {
        return record && CountObject(record->uuid, record->type, record->size);
    };

    bool cancelled = false;
    for (const SCountRow& row : m_vecCountRows) {
        if (!IsFindFilesRunning())
            break;
        if (IsContainerType(row.type)) {
            search.SetFilter(filter);
            if (search.Start(row.uuid, true)) {
                std::int64_t waited = 0;
                while (!search.IsDone()) {
                    if (!IsFindFilesRunning()) {
                        search.Cancel();
                        cancelled = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
                    waited += kStopCheckMs;
                    if (waited >= kPollMs) {
                        waited = 0;
                        search.Status(nullptr);
                        // The counter is above zero, so the text gets a moving spinner even while
                        // no object has been found yet: 7 gives 7 % 5 = 2, the third pattern.
                        PostProgress(eCountTick, static_cast<LPARAM>(++m_uiTickCounter));
                    }
                }
                if (!cancelled)
                    while (IsFindFilesRunning() && search.EnumResult(onFound, nullptr, kResultRequest) >= 1) {
                    }
            }
            PostProgress(eCountRefresh, 0);
        } else {
            // A plain file needs no search; its size was copied from the sheet's row. The result
            // can be ignored because the stop test follows.
            CountObject(row.uuid, row.type, row.size);
        }
        if (!IsFindFilesRunning()) {
            std::lock_guard<std::mutex> lock(m_countLock);
            m_setCounted.clear();
            m_bAborted = true;
            PostProgress(eCountAborted, -1);
            return eFindFilesStopped;
        }
    }
    std::lock_guard<std::mutex> lock(m_countLock);
    m_bAborted = cancelled;
    PostProgress(cancelled ? eCountAborted : eCountFinished, cancelled ? -1 : 0);
    m_setCounted.clear();
    return eFindFilesDone;
}

// Adds one found object to the totals. Returns false when the count is to stop or a due message
// could not be posted, and true when no message was due.
bool CDlgPropPageGeneral::CountObject(const CUUID& uuid, unsigned short type, std::uint64_t size)
{
    {
        CountHook hook;
        {
            std::lock_guard<std::mutex> lock(g_hookLock);
            // The hook is copied and then called without the lock, so a slow hook does not block
            // SetCountHook.
            hook = g_countHook;
        }
        if (hook)
            hook();
    }
    if (!IsFindFilesRunning())
        return false;
    bool posted = true;
    {
        std::lock_guard<std::mutex> lock(m_countLock);
        SSummary& summary = m_mapSummary[type];
        summary.type = type;
        ++m_uiObjects;
        // Selected containers may share objects, so with several rows each uuid enters the totals
        // once. m_uiObjects is raised before this test: a file found under two selected folders
        // gives 2 objects but 1 file. With a single row, repeats are counted again.
        if (m_vecCountRows.size() > 1 && m_setCounted.count(uuid) != 0)
            return true;
        m_setCounted.insert(uuid);
        ++summary.count;
        if (type == CRowFiles::kTypeFolder) {
            ++m_uiFolders;
        } else if (type == CRowFiles::kTypeProject) {
            ++m_uiProjects;
        } else {
            // Only non-containers add to the sizes; the summary of folders or projects keeps size
            // 0.
            ++m_uiFiles;
            m_ui64TotalSize += size;
            summary.size += size;
        }
        const std::int64_t now = NowMs();
        HWND target = m_hWndTarget.load();
        if (now - m_lastRefreshMs > kRefreshMs) {
            // A refresh updates the text as well, so it also restarts the tick interval.
            m_lastRefreshMs = m_lastTickMs = now;
            posted = target && ::PostMessageW(target, WM_COUNT_PROGRESS, eCountRefresh, 0);
        } else if (now - m_lastTickMs > kTickMs) {
            m_lastTickMs = now;
            // Object 300 posts 1 and shows a spinner pattern, object 301 posts 0 and shows none.
            posted = target && ::PostMessageW(target, WM_COUNT_PROGRESS, eCountTick, m_uiObjects % 100 == 0 ? 1 : 0);
        }
    }
    std::this_thread::yield();
    return posted;
}

// Reads m_mapSummary without locking; the caller must hold m_countLock.
void CDlgPropPageGeneral::RefillSummaryList()
{
    m_lcContains.DeleteAllRows(false, false);
    for (const auto& [type, summary] : m_mapSummary) {
        auto* row = new CRowFileSummary(summary.type, summary.count, summary.size);
        row->SetImageSmall(kez::explore::GetImageIndexForObjectType(summary.type));
        m_lcContains.AddRow(row, false);
    }
    m_lcContains.SetItemCountEx(static_cast<int>(m_lcContains.GetRowCount()));
    m_lcContains.Sort(false);
    m_lcContains.Invalidate();
}

void CDlgPropPageGeneral::ShowCountText(WPARAM code, LPARAM value)
{
    const bool end = code == eCountFinished;
    kez::properties::SContentsCounts counts;
    counts.projects = m_uiProjects;
    counts.folders = m_uiFolders;
    counts.withContainers = m_bFreeTextSearch;
    counts.files = m_uiFiles;
    counts.size = m_ui64TotalSize;
    std::wstring text = kez::properties::ContentsSummaryText(counts, end);
    // Zero means no spinner. Negative values must stay out too, since their remainder would index
    // before the array.
    if (value > 0) {
        static const wchar_t* const kSpinner[] = {L" ....", L" '...", L" .'..", L" ..'.", L" ...'"};
        text += kSpinner[value % 5];
    }
    m_stSize.SetWindowTextW(text.c_str());
}

LRESULT CDlgPropPageGeneral::OnCountProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_bControlsMade || !m_lcContains.GetSafeHwnd())
        return 0;
    // Held through the refill, so list and text come from the same totals while the counting
    // thread waits.
    std::lock_guard<std::mutex> lock(m_countLock);
    if (wParam == eCountAborted) {
        // The list keeps the rows of its last refill.
        m_stSize.SetWindowTextW(L"Aborted");
        return 0;
    }
    // The list also follows the end: a selection of files only posts no refresh before.
    if (wParam == eCountRefresh || wParam == eCountFinished)
        RefillSummaryList();
    ShowCountText(wParam, lParam);
    return 0;
}

CDlgPropPageGeneral::SCountState CDlgPropPageGeneral::GetCountState() const
{
    std::lock_guard<std::mutex> lock(m_countLock);
    SCountState state;
    state.summary = m_mapSummary;
    state.objects = m_uiObjects;
    state.files = m_uiFiles;
    state.folders = m_uiFolders;
    state.projects = m_uiProjects;
    state.totalSize = m_ui64TotalSize;
    state.freeTextSearch = m_bFreeTextSearch;
    // Set by the thread outside m_countLock, so it can still be false when the totals are already
    // final.
    state.complete = m_bCountComplete.load();
    state.aborted = m_bAborted;
    return state;
}

void CDlgPropPageGeneral::DoStopThread()
{
    if (!m_bThreadStarted)
        return;
    m_bStop = true;
    WaitForThreadEnd();
}

// Ends the count early rather than letting it run out, because it sets the stop flag itself.
void CDlgPropPageGeneral::WaitForThreadEnd()
{
    if (!m_bThreadStarted)
        return;
    {
        // Released before the join: the thread takes this lock in order to finish, so joining
        // while holding it would never return.
        std::lock_guard<std::mutex> lock(m_countLock);
        m_bStop = true;
    }
    JoinCountThread();
}

// The thread never waits for the window, and checks its stop flag at least every few
// milliseconds, so the wait is short; no messages are dispatched meanwhile, which keeps the
// page from being destroyed under its own wait.
void CDlgPropPageGeneral::JoinCountThread()
{
    // Covers a thread that was never created or is already joined, which makes repeated calls
    // harmless, and a call from the counting thread, which cannot join itself.
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    CWaitCursor wait;
    m_thread.join();
}
