/*
 * Reads one container's objects on a thread of its own and hands them to a window as finished list
 * rows. Start moves a borrowed session in and launches Run, whose EnumTree calls feed OnRecord;
 * that builds rows into a batch private to the thread, and Flush moves the batch under the mutex
 * into the queue that Take empties. One posted message stands for all waiting batches until Take
 * clears the posted flag. With keepRows the rows bypass the queue: OrderKeptRows sorts them and
 * sorts out double keys at the end, and TakeKept hands them over after Take has returned true.
 */
#include "gui/explore/list/ExploreListLoader.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"

#include <chrono>
#include <string_view>
#include <unordered_set>

namespace {

// The first rows go out at once so the first page paints early; later batches are larger.
constexpr std::size_t kFirstBatch = 64;
constexpr std::size_t kBatch = 2000;
constexpr std::int64_t kFlushIntervalMs = 30;

std::mutex g_hookMutex;
CExploreListLoader::RecordHook g_recordHook;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CExploreListLoader::CExploreListLoader(const SExploreListLoad& load) : m_load(load) {}

CExploreListLoader::~CExploreListLoader()
{
    Cancel();
    Join();
    // The thread is gone here, so no lock is taken. Every hand-over empties its source, so a row
    // sits in only one of these containers and is deleted once.
    for (CRowFilesForVListCtrlIIS* row : m_vecBatch)
        delete row;
    for (CRowFilesForVListCtrlIIS* row : m_vecQueued)
        delete row;
    for (CRowFilesForVListCtrlIIS* row : m_vecKept)
        delete row;
    for (CVListCtrlRowSync::SEntry& entry : m_vecKeptEntries)
        delete entry.row;
    for (CRowFilesForVListCtrlIIS* row : m_vecKeptDuplicates)
        delete row;
}

bool CExploreListLoader::Start(std::unique_ptr<CVAcquireExecuteSession> session)
{
    // A thread that has ended but was not joined is still joinable and makes Start refuse. The
    // session comes by value, so the caller has given it up also when the answer is false.
    if (!session || !session->GetSession() || m_thread.joinable())
        return false;
    m_pSession = std::move(session);
    m_pDb = m_pSession->GetSession();
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_pSession.reset();
        m_pDb = nullptr;
        return false;
    }
    return true;
}

void CExploreListLoader::SetRecordHook(RecordHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_recordHook = std::move(hook);
}

void CExploreListLoader::Cancel()
{
    m_bCancel.store(true);
}

void CExploreListLoader::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

// Reaches the last Flush also after a failure or a cancel, because the target learns of the end
// only through it.
void CExploreListLoader::Run()
{
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        m_recordHook = g_recordHook;
    }
    m_i64LastFlush = NowMs();
    bool enumerate = true;
    // The count is of files only: a container without files may still hold folders and
    // projects, so only the files' enumeration is skipped for it.
    bool files = m_load.files;
    if (m_load.count) {
        const int count = m_pDb->GetFileCount(m_load.folder);
        m_iCountResult.store(count);
        if (count < 0)
            enumerate = false;
        else if (count == 0 && !m_load.folder.IsNull()) {
            files = false;
            // With count 0 below the top level and containers wanted, only the first EnumTree
            // runs; without them none runs and HasEnumerated stays false.
            enumerate = m_load.containers;
        }
    }
    if (enumerate && !m_bCancel.load()) {
        m_bEnumerated.store(true);
        if (m_load.containers &&
            m_pDb->EnumTree(m_load.folder, &CExploreListLoader::OnRecord, this, m_load.request, 3, 0, nullptr) == -1)
            m_bFailed.store(true);
        if (files && !m_bFailed.load() && !m_bCancel.load() &&
            m_pDb->EnumTree(m_load.folder, &CExploreListLoader::OnRecord, this, m_load.request, m_load.typeFilter, 0,
                            nullptr) == -1)
            m_bFailed.store(true);
        // Read while the session is still held. The text needs no lock of its own: Flush(true)
        // sets m_bEnded under the mutex afterwards, and the text is meant to be read only once
        // Take has returned true.
        if (m_bFailed.load())
            m_strFailure = m_pDb->GetLastErrorStr();
    }
    // The session goes back to the pool before the list takes the last rows.
    m_pDb = nullptr;
    m_pSession.reset();
    if (m_load.keepRows) {
        // Moves the last batch into m_vecKept, so that OrderKeptRows sees every row. After a
        // failure or a cancel the rows stay there for the destructor.
        Flush(false);
        if (!m_bFailed.load() && !m_bCancel.load())
            OrderKeptRows();
    }
    Flush(true);
}

bool CExploreListLoader::OnRecord(const char*, const VDBFD* record, void* userData)
{
    auto* self = static_cast<CExploreListLoader*>(userData);
    if (!self || self->m_bCancel.load())
        return false;
    if (!record)
        return true;
    const SExploreListLoad& load = self->m_load;
    if ((load.request & eRequestKeywords) != 0) {
        std::vector<std::uint16_t> ids;
        CRowFilesForVListCtrlIIS* row = kez::explore::BuildListRow(load.serverId, load.folder, load.request, *record,
                                                                   load.colourEmptyFiles, self->m_batchCounts, &ids);
        self->m_vecBatch.push_back(row);
        if (!ids.empty())
            self->m_vecBatchKeywords.emplace_back(row, std::move(ids));
    } else {
        self->m_vecBatch.push_back(kez::explore::BuildListRow(load.serverId, load.folder, load.request, *record,
                                                              load.colourEmptyFiles, self->m_batchCounts));
    }
    const std::uint64_t reported = self->m_ui64Reported.fetch_add(1, std::memory_order_relaxed) + 1;
    if (self->m_recordHook)
        self->m_recordHook(*self->m_pDb, reported);
    const std::size_t size = self->m_vecBatch.size();
    // The first 64 rows go out at once; afterwards the clock is read only at 64, 128, 192 and so
    // on. If 128 rows took 20 ms and 192 took 35 ms, the batch goes out at 192; 2000 is the bound
    // for faster input.
    if (size >= (self->m_ui64Flushed == 0 ? kFirstBatch : kBatch) ||
        ((size & 63) == 0 && NowMs() - self->m_i64LastFlush >= kFlushIntervalMs))
        self->Flush(false);
    return true;
}

void CExploreListLoader::Flush(bool ended)
{
    bool post = false;
    if (m_load.keepRows) {
        // Kept rows are the loader thread's alone until it ends.
        m_vecKept.insert(m_vecKept.end(), m_vecBatch.begin(), m_vecBatch.end());
        m_vecBatch.clear();
        // Keywords are named once the rows go out, and only when they do.
        for (auto& entry : m_vecBatchKeywords)
            m_vecKeptKeywords.push_back(std::move(entry));
        m_vecBatchKeywords.clear();
        // Without the ordering the rows do not leave the loader, so their ids must not either: the
        // pairs would point to rows that the destructor deletes.
        if (ended && m_bKeptOrdered)
            m_vecBatchKeywords.swap(m_vecKeptKeywords);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_vecQueued.empty())
            m_vecQueued.swap(m_vecBatch);
        else
            m_vecQueued.insert(m_vecQueued.end(), m_vecBatch.begin(), m_vecBatch.end());
        m_vecBatch.clear();
        for (auto& entry : m_vecBatchKeywords)
            m_vecQueuedKeywords.push_back(std::move(entry));
        m_vecBatchKeywords.clear();
        m_queuedCounts.projects += m_batchCounts.projects;
        m_queuedCounts.folders += m_batchCounts.folders;
        m_queuedCounts.files += m_batchCounts.files;
        m_batchCounts = {};
        if (ended)
            m_bEnded = true;
        // While a message is on its way no second one is needed, not even for the end, since the
        // Take it leads to also returns m_bEnded. Kept rows post with an empty queue too, so that
        // their counts reach the window.
        if (!m_bPosted && (ended || !m_vecQueued.empty() || m_load.keepRows)) {
            m_bPosted = true;
            post = true;
        }
    }
    ++m_ui64Flushed;
    m_i64LastFlush = NowMs();
    if (post && m_load.target)
        ::PostMessageW(m_load.target, m_load.message, m_load.loadNumber, 0);
}

bool CExploreListLoader::Take(std::vector<CRowFilesForVListCtrlIIS*>& rows, kez::explore::SListRowCounts& counts,
                              KeywordIds* keywordIds)
{
    // Rows, counts, the posted flag and the end are handled under one lock, so true means that
    // nothing more will be queued. The counts are added to the caller's, not put in their place.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (keywordIds)
        for (auto& entry : m_vecQueuedKeywords)
            keywordIds->push_back(std::move(entry));
    m_vecQueuedKeywords.clear();
    if (rows.empty())
        rows.swap(m_vecQueued);
    else
        rows.insert(rows.end(), m_vecQueued.begin(), m_vecQueued.end());
    m_vecQueued.clear();
    counts.projects += m_queuedCounts.projects;
    counts.folders += m_queuedCounts.folders;
    counts.files += m_queuedCounts.files;
    m_queuedCounts = {};
    m_bPosted = false;
    return m_bEnded;
}

void CExploreListLoader::OrderKeptRows()
{
    std::vector<CRowForVListCtrl*> rows(m_vecKept.begin(), m_vecKept.end());
    m_vecKept.clear();
    // Ties keep the order of the enumeration, as a first load has them.
    const bool sorted =
        !m_load.sortKeys.empty() && CVListCtrl::SortRowsByKeys(rows, m_load.sortKeys, /*keysOnly=*/true);
    std::vector<CVListCtrlRowSync::SEntry> entries;
    std::vector<CRowFilesForVListCtrlIIS*> duplicates;
    // The entries never move once reserved, so the set refers to their keys.
    entries.reserve(rows.size());
    std::unordered_set<std::wstring_view> keys;
    keys.reserve(rows.size());
    for (CRowForVListCtrl* row : rows) {
        // For the keys A, B, A the third insert fails: its entry is taken out again and its row
        // goes to the duplicates, so the first in order stays. Without the reserve, growth would
        // move short key texts and leave the views in the set dangling.
        entries.push_back({row->GetKeyText(), row});
        if (!keys.insert(entries.back().key).second) {
            entries.pop_back();
            duplicates.push_back(static_cast<CRowFilesForVListCtrlIIS*>(row));
        }
    }
    m_bKeptOrdered = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecKeptEntries = std::move(entries);
    m_vecKeptDuplicates = std::move(duplicates);
    m_bKeptSorted = sorted;
}

bool CExploreListLoader::TakeKept(std::vector<CVListCtrlRowSync::SEntry>& entries,
                                  std::vector<CRowFilesForVListCtrlIIS*>& duplicates)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entries = std::move(m_vecKeptEntries);
    m_vecKeptEntries.clear();
    duplicates = std::move(m_vecKeptDuplicates);
    m_vecKeptDuplicates.clear();
    return m_bKeptSorted;
}
