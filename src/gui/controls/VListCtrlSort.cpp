/*
 * Keeps a list control's rows ordered by a list of column keys, the first key deciding and later
 * ones breaking ties. Sort does all of it in one call, while StartBackgroundSort reads key values
 * in timed steps on the list's thread, each asking for the next by a posted message, and then
 * orders on a worker thread. Both end in ReorderSortedRange, which puts the rows back between the
 * fixed top and bottom rows. The row stamp and the sorted range tell a background sort that its
 * rows are out of date, so it restarts or sorts afresh.
 */
#include "gui/controls/VListCtrl.h"

#include "base/platform/win/Messages.h"

#include "gui/platform/ui/WaitCursor.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

bool CVListCtrl::IsSortColumn(std::int32_t id) const
{
    return FindSortKeyPosition(id) != kNoSortKey;
}

// Positions are one-based, so the first key gives 1 and callers subtract one before indexing
// m_vecSortKeys.
std::uint32_t CVListCtrl::FindSortKeyPosition(std::int32_t id) const
{
    for (std::size_t i = 0; i < m_vecSortKeys.size(); ++i)
        if (m_vecSortKeys[i].m_iColumnId == id)
            return static_cast<std::uint32_t>(i + 1);
    return kNoSortKey;
}

std::uint32_t CVListCtrl::GetSortKeyPosition(std::int32_t id) const
{
    const std::uint32_t position = FindSortKeyPosition(id);
    return position == kNoSortKey ? 0 : position;
}

// For a column that is already a key, the flags choose between dropping it, making it the only key
// and reversing it; ascending counts only for a column that is not yet a key. With keys A and B, a
// call for B with removeKey leaves A alone, and a call for B with neither flag leaves only B,
// reversed. A column that is undefined, not sortable or not displayed changes nothing.
void CVListCtrl::SortByColumn(std::int32_t id, bool resort, bool addKey, bool removeKey, bool ascending)
{
    SVListCtrlColumn* definition = GetColumn(id);
    if (!definition || !definition->m_bSortable || !IsColumnDisplayed(id))
        return;
    ClearHeaderSortMarks();

    bool skipResort = false;
    const std::uint32_t position = FindSortKeyPosition(id);
    if (position != kNoSortKey) {
        const std::size_t n = m_vecSortKeys.size();
        const auto key = m_vecSortKeys.begin() + static_cast<std::ptrdiff_t>(position - 1);
        if (n >= 2 && removeKey) {
            // Erasing the last key needs no new sort, but erasing an earlier one does: with keys
            // A, B, dropping A (position 1 of 2) leaves rows grouped by A although B now leads.
            m_vecSortKeys.erase(key);
            // The rows are still in order by the keys before the last.
            skipResort = position == n;
        } else if (n >= 2 && !addKey) {
            // The key is copied first because assign replaces the very element the iterator points
            // to.
            SVListCtrlSortKey only = *key;
            only.m_bAscending = !only.m_bAscending;
            m_vecSortKeys.assign(1, only);
        } else if (n == 1 && addKey) {
            // Without keys there is no order to establish, so the rows stay where they are.
            m_vecSortKeys.clear();
            skipResort = true;
        } else {
            key->m_bAscending = !key->m_bAscending;
        }
    } else {
        if (!addKey)
            m_vecSortKeys.clear();
        // The key stores the address of the column's value order, not a copy, so the definition
        // has to stay in place while the key refers to it.
        m_vecSortKeys.push_back({id, ascending, &definition->m_ValueOrder});
    }

    UpdateHeaderSortMarks();
    if (resort && !skipResort)
        Sort(true);
}

void CVListCtrl::SortByColumnIndex(int index, bool resort, bool addKey, bool removeKey, bool ascending)
{
    if (index < 0 || index >= GetColumnCount())
        return;
    SortByColumn(GetColumnIdAt(index), resort, addKey, removeKey, ascending);
}

// Passing both flags covers both cases in SortByColumn: removeKey erases one of several keys,
// addKey clears a sole key. The check beforehand matters, since for a column that is no key the
// same call would add one. A key whose column is not displayed stays, because SortByColumn returns
// early.
void CVListCtrl::RemoveSortKey(std::int32_t id, bool resort)
{
    if (IsSortColumn(id))
        SortByColumn(id, resort, /*addKey=*/true, /*removeKey=*/true, /*ascending=*/true);
}

void CVListCtrl::RemoveSortKeyAtIndex(int index, bool resort)
{
    if (index < 0 || index >= GetColumnCount())
        return;
    RemoveSortKey(GetColumnIdAt(index), resort);
}

void CVListCtrl::ClearSortKeys()
{
    ClearHeaderSortMarks();
    m_vecSortKeys.clear();
}

// The result borrows its comparers from the column definitions or the global defaults, so it must
// not outlive them. It may be empty even when sort keys exist; ordering by no keys leaves the rows
// as they were.
std::vector<SVListCtrlResolvedSortKey> CVListCtrl::ResolveSortKeys() const
{
    // Keys of columns no longer defined are skipped.
    std::vector<SVListCtrlResolvedSortKey> keys;
    keys.reserve(m_vecSortKeys.size());
    for (const SVListCtrlSortKey& key : m_vecSortKeys) {
        const SVListCtrlColumn* definition = GetColumn(key.m_iColumnId);
        if (!definition)
            continue;
        const SVListCtrlColumnNullInfo& order = key.m_pValueOrder ? *key.m_pValueOrder : definition->m_ValueOrder;
        keys.push_back({static_cast<unsigned int>(key.m_iColumnId),
                        order.m_pLesser ? order.m_pLesser.get() : &KezAD::GetPlainLesser(),
                        order.m_pNullLesser ? order.m_pNullLesser.get() : &KezAD::GetGlobalDefaultNullLesser(),
                        key.m_bAscending});
    }
    return keys;
}

// On success the job takes over the rows and leaves the caller's vector empty; on failure,
// possible only with keysOnly, the caller's rows are untouched.
bool CVListCtrlSortJob::Prepare(std::vector<CRowForVListCtrl*>& rows,
                                const std::vector<SVListCtrlResolvedSortKey>& keys, bool keysOnly)
{
    const std::size_t count = rows.size();
    const std::size_t width = keys.size();
    // One flat table, row after row: with two keys, row 3's value for key 1 is at 3 * 2 + 1 = 7.
    // Build gets the start offset k and the stride width to walk a single column. Null marks a
    // missing row or value.
    std::vector<const KezAD::ADBase*> values(count * width);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < width; ++k)
            values[i * width + k] = rows[i] ? rows[i]->FindValue(keys[k].columnId) : nullptr;
    // Comparing precomputed keys follows no value, which decides the time on large lists.
    std::vector<CRowSortColumn> columns(width);
    bool allBuilt = true;
    // Build stands left of && so that it runs for every column even after one has failed; Order
    // uses each built column and falls back to the values only for the others.
    for (std::size_t k = 0; k < width; ++k)
        allBuilt = columns[k].Build(values.data() + k, count, width, *keys[k].lesser, *keys[k].nullLesser) && allBuilt;
    if (keysOnly && !allBuilt)
        return false;
    // The values are needed only where some column has no precomputed keys.
    if (allBuilt)
        std::vector<const KezAD::ADBase*>().swap(values);
    m_vecRows.swap(rows);
    rows.clear();
    m_vecKeys = keys;
    m_vecValues = std::move(values);
    m_vecColumns = std::move(columns);
    return true;
}

// Starts the stepwise counterpart of Prepare. Every column must accept its comparers before any
// member changes, so a refusal leaves both the job and the caller's rows as they were.
bool CVListCtrlSortJob::BeginKeys(std::vector<CRowForVListCtrl*>& rows,
                                  const std::vector<SVListCtrlResolvedSortKey>& keys)
{
    std::vector<CRowSortColumn> columns(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!columns[k].Begin(rows.size(), *keys[k].lesser, *keys[k].nullLesser))
            return false;
    m_vecRows.swap(rows);
    rows.clear();
    m_vecKeys = keys;
    // No values are kept for a fallback, so Order may follow only when StepKeys has returned
    // eDone.
    m_vecValues.clear();
    m_vecColumns = std::move(columns);
    m_nRead = 0;
    return true;
}

// Reads on from m_nRead, and at least one stride even when the budget is zero, so repeated calls
// always get to the end. With 2500 rows the strides end at 1024, 2048 and 2500; the clock is
// checked after the first two only, as the last goes straight to finishing the columns.
CVListCtrlSortJob::EStep CVListCtrlSortJob::StepKeys(std::chrono::steady_clock::duration budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const std::size_t count = m_vecRows.size();
    // The clock is read once a stride of rows.
    constexpr std::size_t kStride = 1024;
    while (m_nRead < count) {
        const std::size_t end = std::min(count, m_nRead + kStride);
        for (; m_nRead < end; ++m_nRead) {
            const CRowForVListCtrl* row = m_vecRows[m_nRead];
            for (std::size_t k = 0; k < m_vecKeys.size(); ++k)
                if (!m_vecColumns[k].Append(row ? row->FindValue(m_vecKeys[k].columnId) : nullptr))
                    return EStep::eNoKeys;
        }
        if (m_nRead < count && std::chrono::steady_clock::now() >= deadline)
            return EStep::eMore;
    }
    for (CRowSortColumn& column : m_vecColumns)
        if (!column.End())
            return EStep::eNoKeys;
    return EStep::eDone;
}

// Needs Prepare or a completed StepKeys first. It sorts small entries rather than the rows
// themselves, and afterwards the job holds only the ordered rows.
void CVListCtrlSortJob::Order()
{
    const std::size_t width = m_vecKeys.size();
    const std::size_t count = m_vecRows.size();
    std::vector<SEntry> entries(count);
    const bool firstBuilt = width > 0 && m_vecColumns[0].IsBuilt();
    // The first key travels inside the entry, so most comparisons need no lookup elsewhere. The
    // index keeps the row's original place, because the columns and values are not moved along
    // with the entries.
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {firstBuilt ? m_vecColumns[0].GetKey(i) : CRowSortColumn::SKey(), i, m_vecRows[i]};
    // From here on, column 0 can be compared only through the copies in the entries, which is why
    // the comparison treats k == 0 separately.
    if (width > 0)
        m_vecColumns[0].ReleaseKeys();
    const auto& keys = m_vecKeys;
    const auto& columns = m_vecColumns;
    const auto& values = m_vecValues;
    // A row lacking the column comes before every row holding it in ascending order.
    const auto before = [&keys, &columns, &values, width](const SEntry& a, const SEntry& b) {
        for (std::size_t k = 0; k < width; ++k) {
            const SVListCtrlResolvedSortKey& key = keys[k];
            const CRowSortColumn& column = columns[k];
            if (column.IsBuilt()) {
                const int order = k == 0 ? column.CompareKeys(a.first, b.first) : column.Compare(a.index, b.index);
                if (order != 0)
                    return key.ascending ? order < 0 : order > 0;
                continue;
            }
            const KezAD::ADBase* va = values[a.index * width + k];
            const KezAD::ADBase* vb = values[b.index * width + k];
            if (va && vb) {
                // The last key needs no equality test: one comparison decides.
                if (k + 1 == width)
                    return key.ascending ? KezAD::IsLess(va, vb, *key.lesser, *key.nullLesser)
                                         : KezAD::IsLess(vb, va, *key.lesser, *key.nullLesser);
                if (KezAD::IsLess(va, vb, *key.lesser, *key.nullLesser))
                    return key.ascending;
                if (KezAD::IsLess(vb, va, *key.lesser, *key.nullLesser))
                    return !key.ascending;
            } else if (va) {
                return !key.ascending;
            } else if (vb) {
                return key.ascending;
            }
        }
        return false;
    };
    // Stability leaves rows with equal keys in their previous order, which is also what lets
    // SortByColumn skip sorting when the last key goes.
    std::stable_sort(entries.begin(), entries.end(), before);
    for (std::size_t i = 0; i < count; ++i)
        m_vecRows[i] = entries[i].row;
    std::vector<SEntry>().swap(entries);
    std::vector<CRowSortColumn>().swap(m_vecColumns);
    std::vector<const KezAD::ADBase*>().swap(m_vecValues);
}

bool CVListCtrl::SortRowsByKeys(std::vector<CRowForVListCtrl*>& rows,
                                const std::vector<SVListCtrlResolvedSortKey>& keys, bool keysOnly)
{
    CVListCtrlSortJob job;
    if (!job.Prepare(rows, keys, keysOnly))
        return false;
    job.Order();
    rows.swap(job.Rows());
    return true;
}

// Applies the same order as the comparison in CVListCtrlSortJob::Order, but reads the values
// directly. The two must agree, or AreRowsInOrder and FindUpperBound would judge sorted rows by a
// different order.
bool CVListCtrl::IsRowBefore(const CRowForVListCtrl& a, const CRowForVListCtrl& b,
                             const std::vector<SVListCtrlResolvedSortKey>& keys)
{
    for (const SVListCtrlResolvedSortKey& key : keys) {
        const KezAD::ADBase* va = a.FindValue(key.columnId);
        const KezAD::ADBase* vb = b.FindValue(key.columnId);
        if (va && vb) {
            if (KezAD::IsLess(va, vb, *key.lesser, *key.nullLesser))
                return key.ascending;
            if (KezAD::IsLess(vb, va, *key.lesser, *key.nullLesser))
                return !key.ascending;
        } else if (va) {
            return !key.ascending;
        } else if (vb) {
            return key.ascending;
        }
    }
    return false;
}

// Clamps the fixed counts so that first <= end <= count. Ten rows with 2 fixed on top and 3 at the
// bottom give [2, 7); four rows with 3 and 3 give the empty range [3, 3).
void CVListCtrl::GetSortedRange(std::uint64_t& first, std::uint64_t& end) const
{
    const std::uint64_t count = m_dequeRows.size();
    first = std::min(m_ui64FixedTopRows, count);
    end = count - std::min(m_ui64FixedBottomRows, count - first);
}

bool CVListCtrl::AreRowsInOrder(const std::vector<SVListCtrlResolvedSortKey>& keys) const
{
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    GetSortedRange(first, end);
    // Writing i + 1 < end avoids end - 1, which would wrap for an empty range. Equal neighbours
    // count as ordered, while a null row in a compared pair does not.
    for (std::uint64_t i = first; i + 1 < end; ++i) {
        const CRowForVListCtrl* a = m_dequeRows[i];
        const CRowForVListCtrl* b = m_dequeRows[i + 1];
        if (!a || !b || IsRowBefore(*b, *a, keys))
            return false;
    }
    return true;
}

// The range must already be ordered by these keys. The result is an index into all rows, after any
// equal ones: for values 1, 2, 2, 3 starting at index 0, a row with 2 gives 3.
std::uint64_t CVListCtrl::FindUpperBound(const CRowForVListCtrl& row,
                                         const std::vector<SVListCtrlResolvedSortKey>& keys, std::uint64_t first,
                                         std::uint64_t end) const
{
    const auto begin = m_dequeRows.begin();
    const auto found = std::upper_bound(
        begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(end), &row,
        [&keys](const CRowForVListCtrl* a, const CRowForVListCtrl* b) { return IsRowBefore(*a, *b, keys); });
    return static_cast<std::uint64_t>(found - begin);
}

bool CVListCtrl::CanSort() const
{
    const std::uint64_t rowCount = m_dequeRows.size();
    // At least two rows must lie between the fixed ones. The last comparison catches a sum of the
    // two counts that wraps around. ReorderSortedRange subtracts the counts without clamping and
    // relies on this.
    return !m_vecSortKeys.empty() && rowCount >= m_ui64FixedTopRows + m_ui64FixedBottomRows + 2 &&
           m_ui64FixedTopRows + m_ui64FixedBottomRows >= m_ui64FixedTopRows;
}

bool CVListCtrl::Sort(bool waitCursor)
{
    if (!CanSort())
        return false;
    // A worker's result would be outdated by this sort, so it is dropped first.
    CancelBackgroundSort();
    const std::vector<SVListCtrlResolvedSortKey> keys = ResolveSortKeys();
    ReorderSortedRange([&keys](std::vector<CRowForVListCtrl*>& rows) { SortRowsByKeys(rows, keys, false); },
                       waitCursor);
    return true;
}

// The callback gets a copy of the rows between the fixed ones and must hand back exactly as many,
// since they are copied over the same places. The fixed counts have to fit within the row count.
void CVListCtrl::ReorderSortedRange(const std::function<void(std::vector<CRowForVListCtrl*>&)>& order, bool waitCursor)
{
    const std::uint64_t rowCount = m_dequeRows.size();
    NotifyParent(m_uiNotifyBeforeSort, 0);
    std::optional<CWaitCursor> wait;
    if (waitCursor)
        wait.emplace();

    // An empty or complete selection stays as it is by index.
    std::set<const CRowForVListCtrl*> selection;
    const std::size_t selected = GetSelectedCount();
    if (selected > 0 && selected < rowCount)
        RememberSelection(selection);

    {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        const auto first = static_cast<std::ptrdiff_t>(m_ui64FixedTopRows);
        const auto end = static_cast<std::ptrdiff_t>(rowCount - m_ui64FixedBottomRows);
        std::vector<CRowForVListCtrl*> rows(m_dequeRows.begin() + first, m_dequeRows.begin() + end);
        order(rows);
        std::copy(rows.begin(), rows.end(), m_dequeRows.begin() + first);
        // Tells a background sort still reading keys that its copy of the rows is out of date.
        ++m_ui64RowsStamp;
    }

    RestoreSelection(selection);
    wait.reset();
    NotifyParent(m_uiNotifyAfterSort, 0);
    if (!m_dequeRows.empty())
        RedrawItems(0, static_cast<int>(m_dequeRows.size()) - 1);
    InvalidateList();
}

namespace {

// A step of reading the keys keeps the list's thread this long at most, give or take a stride.
std::chrono::steady_clock::duration g_sortStepBudget = std::chrono::milliseconds(8);

} // namespace

// The budget is shared by all lists in the process; the previous one is returned so that a caller
// can put it back.
std::chrono::steady_clock::duration CVListCtrl::SetBackgroundSortStepBudget(std::chrono::steady_clock::duration budget)
{
    return std::exchange(g_sortStepBudget, budget);
}

// The first step runs inside this call; after that, the window has to call ContinueBackgroundSort
// whenever the message arrives. False means that no background sort is running and the rows were
// not reordered, so the caller can choose to call Sort.
bool CVListCtrl::StartBackgroundSort(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CancelBackgroundSort();
    if (!CanSort())
        return false;
    auto sort = std::make_unique<SVListCtrlBackgroundSort>();
    sort->window = window;
    sort->message = message;
    sort->wParam = wParam;
    sort->lParam = lParam;
    if (!BeginBackgroundSortKeys(*sort))
        return false;
    m_pBackgroundSort = std::move(sort);
    return StepBackgroundSort(/*sortWithoutKeys=*/false) != EBackgroundSort::eNone;
}

bool CVListCtrl::HaveRowsMovedSince(const SVListCtrlBackgroundSort& sort) const
{
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    GetSortedRange(first, end);
    // The range is compared too, so a change in the number of fixed rows is noticed even with an
    // unchanged stamp.
    return sort.stamp != m_ui64RowsStamp || sort.first != first || sort.end != end;
}

// Also serves restarts: it takes the current range, rows, stamp and sort keys, and BeginKeys sets
// reading back to the first row.
bool CVListCtrl::BeginBackgroundSortKeys(SVListCtrlBackgroundSort& sort)
{
    GetSortedRange(sort.first, sort.end);
    const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
    std::vector<CRowForVListCtrl*> rows(m_dequeRows.begin() + static_cast<std::ptrdiff_t>(sort.first),
                                        m_dequeRows.begin() + static_cast<std::ptrdiff_t>(sort.end));
    sort.stamp = m_ui64RowsStamp;
    return sort.job.BeginKeys(rows, ResolveSortKeys());
}

// Requires a background sort that is not yet ordering. sortWithoutKeys decides what happens when
// keys cannot be built: sort at once, or give up and leave the rows alone.
CVListCtrl::EBackgroundSort CVListCtrl::StepBackgroundSort(bool sortWithoutKeys)
{
    SVListCtrlBackgroundSort& sort = *m_pBackgroundSort;
    // Rows that entered, left or moved between two steps start the keys again.
    if (HaveRowsMovedSince(sort) && !BeginBackgroundSortKeys(sort)) {
        // The reference sort is dead after this reset, so both paths leave the function without
        // touching it.
        m_pBackgroundSort.reset();
        if (!sortWithoutKeys)
            return EBackgroundSort::eNone;
        Sort(false);
        return EBackgroundSort::eDone;
    }
    CVListCtrlSortJob::EStep step = CVListCtrlSortJob::EStep::eNoKeys;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        step = sort.job.StepKeys(g_sortStepBudget);
    }
    if (step == CVListCtrlSortJob::EStep::eNoKeys) {
        // A value that gives no key (a row's column of another type): the rows are sorted here.
        m_pBackgroundSort.reset();
        if (!sortWithoutKeys)
            return EBackgroundSort::eNone;
        Sort(false);
        return EBackgroundSort::eDone;
    }
    // Posting a message instead of looping lets the list's thread handle other messages between
    // steps.
    if (step == CVListCtrlSortJob::EStep::eMore) {
        ::PostMessageW(sort.window, sort.message, sort.wParam, sort.lParam);
        return EBackgroundSort::eRunning;
    }
    // Once set, ContinueBackgroundSort takes no more steps, leaving the job to the worker until it
    // is joined.
    sort.ordering = true;
    // The worker keeps a plain pointer. It stays valid when the owning unique_ptr is moved, as the
    // object itself does not move, and both places that take it over join the thread before
    // destroying it.
    SVListCtrlBackgroundSort* running = &sort;
    sort.thread = std::thread([running] {
        running->job.Order();
        // Set before the message is posted, so the handler of that message finds the order
        // complete.
        running->ordered = true;
        ::PostMessageW(running->window, running->message, running->wParam, running->lParam);
    });
    return EBackgroundSort::eRunning;
}

// Meant to be called for each posted message. One that arrives after a cancel finds no sort and
// returns eNone.
CVListCtrl::EBackgroundSort CVListCtrl::ContinueBackgroundSort()
{
    if (!m_pBackgroundSort)
        return EBackgroundSort::eNone;
    if (!m_pBackgroundSort->ordering)
        return StepBackgroundSort(/*sortWithoutKeys=*/true);
    // A step's message that a restart left behind comes while the thread still orders.
    if (!m_pBackgroundSort->ordered)
        return EBackgroundSort::eRunning;
    // Taking the sort out of the member first means that the parent notifications during
    // reordering find no background sort pending.
    const std::unique_ptr<SVListCtrlBackgroundSort> sort = std::move(m_pBackgroundSort);
    // The wait is short, as the worker has at most its message left to post. Destroying a
    // std::thread that is still joinable would end the program.
    sort->thread.join();
    if (HaveRowsMovedSince(*sort)) {
        // Rows entered, left or moved since the keys were read: their order is no longer the rows'.
        Sort(false);
        return EBackgroundSort::eDone;
    }
    std::vector<CRowForVListCtrl*>& sorted = sort->job.Rows();
    // Unchanged stamp and range mean that the sorted rows are the same ones, and as many, as those
    // being replaced.
    ReorderSortedRange([&sorted](std::vector<CRowForVListCtrl*>& rows) { rows.swap(sorted); }, false);
    return EBackgroundSort::eDone;
}

// There is no signal to stop the worker, so a cancel during ordering blocks until Order has
// finished. Its result is then discarded and the list's rows stay as they are. A message already
// posted still arrives later.
void CVListCtrl::CancelBackgroundSort()
{
    if (!m_pBackgroundSort)
        return;
    const std::unique_ptr<SVListCtrlBackgroundSort> sort = std::move(m_pBackgroundSort);
    if (sort->thread.joinable())
        sort->thread.join();
}
