/*
 * Enters, removes and finds the list's rows while keeping the row deque, the key map, the checked
 * count, the rows stamp and the window's items in step. A row must pass the key check before it
 * enters the deque, and its key entry and check mark are taken back before it is deleted. Each
 * insertion or removal raises the stamp, so that work spread over time can tell its row positions
 * are stale. The window knows rows by index, so code that shifts them either saves the selection
 * by row or lets the window move its items along. Batches can hold the check-count message back
 * and send one at the end.
 */
#include "gui/controls/VListCtrl.h"

#include "base/utilities/KezDebug.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <unordered_map>

namespace {

// Holds the check-count notification back for a batch, which sends one at the end.
class CHeldNotifyCode
{
public:
    // Holding works by setting the code to 0, which AddRows also takes as nobody listening. The
    // destructor puts the code back, so the closing notification must come after the holder's
    // scope has ended.
    CHeldNotifyCode(UINT& code, bool hold) : m_code(code), m_saved(code)
    {
        if (hold)
            m_code = 0;
    }
    ~CHeldNotifyCode() { m_code = m_saved; }
    CHeldNotifyCode(const CHeldNotifyCode&) = delete;
    CHeldNotifyCode& operator=(const CHeldNotifyCode&) = delete;

private:
    UINT& m_code;
    UINT m_saved;
};

} // namespace

BOOL CVListCtrl::SetItemCountEx(int iCount, DWORD dwFlags)
{
    // Column fits are queued from here because columns can be fitted once the window has items.
    // Setting the count to 0 queues none.
    const BOOL done = CListCtrl::SetItemCountEx(iCount, dwFlags);
    if (done && iCount > 0 && m_bFitColumnsPending && m_bFitDue)
        QueueColumnFits();
    return done;
}

// Call it after the deque has changed, since the count is taken from there. The window's flags say
// what to leave out, hence the inverted tests.
void CVListCtrl::SetItemCountFromRows(bool invalidateAll, bool allowScroll)
{
    DWORD flags = 0;
    if (!invalidateAll)
        flags |= LVSICF_NOINVALIDATEALL;
    if (!allowScroll)
        flags |= LVSICF_NOSCROLL;
    SetItemCountEx(static_cast<int>(m_dequeRows.size()), flags);
}

// In unique mode this checks and enters in one step: after true the row is in the map, so the
// caller has to put it into m_dequeRows too, or the two sizes part. A mode other than the two
// named refuses the row.
bool CVListCtrl::EnterKey(CRowForVListCtrl* row)
{
    switch (m_uiKeyMode) {
    case eKeyModePlain:
        return true;
    case eKeyModeUnique:
        return m_mapKeys.Insert(row);
    default:
        return false;
    }
}

// Deselects the rows while noting them, so RestoreSelection has to follow once the rows and the
// item count are in place.
void CVListCtrl::RememberSelection(std::set<const CRowForVListCtrl*>& selection)
{
    DeselectAllRows(&selection);
}

void CVListCtrl::RestoreSelection(std::set<const CRowForVListCtrl*>& selection)
{
    if (!selection.empty())
        SelectRows(selection, true);
}

// Null means nothing was changed and the row is still the caller's to delete, either because it
// was null or because its key was refused. A position past the end appends: with 5 rows, position
// 9 gives index 5.
CRowForVListCtrl* CVListCtrl::InsertRow(CRowForVListCtrl* row, bool updateCount, bool allowScroll, bool invalidateAll,
                                        bool append, std::uint64_t position, std::int64_t* outIndex, bool selectNewRow,
                                        bool deselectOthers)
{
    if (outIndex)
        *outIndex = -1;
    if (!row)
        return nullptr;
    const std::size_t count = m_dequeRows.size();
    const bool appended = append || position >= count;
    // Comes before the other changes, so a refusal leaves nothing to undo.
    if (!EnterKey(row))
        return nullptr;

    // The window's selection is by index and would slide under the new row.
    std::set<const CRowForVListCtrl*> selection;
    // Appending shifts no index, and a new row that is to be the sole selection replaces the old
    // one; in both cases there is nothing to carry over.
    const bool keepSelection = !appended && !(selectNewRow && deselectOthers);
    if (keepSelection)
        RememberSelection(selection);

    std::size_t index = count;
    ++m_ui64RowsStamp;
    if (appended) {
        m_dequeRows.push_back(row);
    } else if (position == 0) {
        index = 0;
        m_dequeRows.push_front(row);
    } else {
        index = static_cast<std::size_t>(position);
        m_dequeRows.insert(m_dequeRows.begin() + static_cast<std::ptrdiff_t>(index), row);
    }
    if (outIndex)
        *outIndex = static_cast<std::int64_t>(index);

    if (updateCount) {
        // The count must grow before the selection returns. If the last of 5 rows was selected, an
        // insertion at 0 moves it to index 5, for which the window has no item until the count is
        // 6.
        SetItemCountFromRows(invalidateAll && appended, allowScroll);
        if (keepSelection)
            RestoreSelection(selection);
        if (invalidateAll) {
            std::uint64_t first = 0;
            std::uint64_t last = 0;
            if (GetVisibleRange(first, last))
                RedrawItems(static_cast<int>(first), static_cast<int>(last));
        }
        if (selectNewRow)
            SelectRowAt(index, deselectOthers, false);
    } else if (keepSelection) {
        RestoreSelection(selection);
    }

    // The row is in the deque by now, so the comparison includes it and keeps the checked count
    // from passing the number of rows.
    if (row->IsChecked() && m_uiCheckedCount < m_dequeRows.size()) {
        ++m_uiCheckedCount;
        NotifyCheckCountChanged(index);
    }
    return row;
}

// Places the row by the sort keys without sorting the rest, as long as the rows are in order
// already. If they are not, the row goes to the end of the sorted range and the whole list is
// sorted. Null leaves the row with the caller, as in InsertRow.
CRowForVListCtrl* CVListCtrl::InsertRowSorted(CRowForVListCtrl* row, std::int64_t* outIndex)
{
    if (outIndex)
        *outIndex = -1;
    if (!row || !EnterKey(row))
        return nullptr;
    const std::vector<SVListCtrlResolvedSortKey> keys = ResolveSortKeys();
    const bool inOrder = keys.empty() || AreRowsInOrder(keys);
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    GetSortedRange(first, end);
    // With no sort keys, or with rows out of order, there is no place to search for, so the end of
    // the range serves.
    const std::uint64_t index = inOrder && !keys.empty() ? FindUpperBound(*row, keys, first, end) : end;

    // The deque and the stamp change under one lock, so a thread holding m_RowLock sees both or
    // neither. As a lambda, the change can be run by the window in the middle of its own item
    // insertion.
    const auto insert = [this, row, index] {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        m_dequeRows.insert(m_dequeRows.begin() + static_cast<std::ptrdiff_t>(index), row);
        ++m_ui64RowsStamp;
    };
    // The window moves the selection and focus of the items behind the new one.
    const bool itemsFollowRows = static_cast<std::size_t>(std::max(GetItemCount(), 0)) == m_dequeRows.size();
    // A false result is taken to mean that insert has not run; the other branch then runs it.
    // Running it twice would put the row into the deque twice.
    if (itemsFollowRows && InsertItemRange(static_cast<int>(index), 1, insert)) {
        // This way does not pass through SetItemCountEx, which would otherwise queue the fits.
        if (m_bFitColumnsPending && m_bFitDue)
            QueueColumnFits();
    } else {
        // Rows beyond the item count have no items: the selection stays by row as sorting keeps it.
        std::set<const CRowForVListCtrl*> selection;
        RememberSelection(selection);
        insert();
        SetItemCountFromRows(false, false);
        RestoreSelection(selection);
    }
    // Both marks are row indices with negative meaning none, so they shift like the rows: a mark
    // of 4 becomes 5 for an insertion at 4 and stays 4 for one at 5.
    if (m_i64SelectionMark >= 0 && static_cast<std::uint64_t>(m_i64SelectionMark) >= index)
        ++m_i64SelectionMark;
    if (m_iDropHighlight >= 0 && static_cast<std::uint64_t>(m_iDropHighlight) >= index)
        ++m_iDropHighlight;

    std::uint64_t at = index;
    // After a full sort the row can be anywhere, so it is looked up again for outIndex and the
    // notification. Otherwise only the shifted part of the page is redrawn: with rows 10 to 30
    // visible, an insertion at 4 redraws 10 to 30, one at 15 redraws 15 to 30 and one at 40
    // nothing.
    if (!inOrder) {
        Sort(false);
        FindRowIndexByPointer(row, at);
    } else if (std::uint64_t visibleFirst = 0, visibleLast = 0;
               GetVisibleRange(visibleFirst, visibleLast) && index <= visibleLast) {
        // The rows on the page from the new one on show other rows now.
        RedrawItems(static_cast<int>(std::max(index, visibleFirst)), static_cast<int>(visibleLast));
    }
    if (outIndex)
        *outIndex = static_cast<std::int64_t>(at);

    if (row->IsChecked() && m_uiCheckedCount < m_dequeRows.size()) {
        ++m_uiCheckedCount;
        NotifyCheckCountChanged(at);
    }
    return row;
}

bool CVListCtrl::AddRow(CRowForVListCtrl* row, bool updateCount, bool allowScroll, bool invalidateAll,
                        bool selectNewRow, bool deselectOthers)
{
    return InsertRow(row, updateCount, allowScroll, invalidateAll, true, 0, nullptr, selectNewRow, deselectOthers) !=
           nullptr;
}

// The list gets a clone, and row stays the caller's. A clone that is not a list row, or whose key
// is refused, is deleted here, so null leaves nothing to free.
CRowForVListCtrl* CVListCtrl::AddRowCopy(const CRow& row, bool updateCount, bool allowScroll, bool invalidateAll,
                                         bool selectNewRow, bool deselectOthers)
{
    CRow* clone = row.Clone();
    auto* listRow = dynamic_cast<CRowForVListCtrl*>(clone);
    if (!listRow) {
        delete clone;
        return nullptr;
    }
    if (!AddRow(listRow, updateCount, allowScroll, invalidateAll, selectNewRow, deselectOthers)) {
        delete listRow;
        return nullptr;
    }
    return listRow;
}

// The batch form of EnterKey, with one flag per row in the same order and 0 for null rows. In
// unique mode with an empty map, the key texts A, B, A give 1, 1, 0: the first row with a text
// wins.
std::vector<std::uint8_t> CVListCtrl::EnterKeys(const std::vector<CRowForVListCtrl*>& rows)
{
    std::vector<std::uint8_t> entered(rows.size(), 0);
    if (m_uiKeyMode == eKeyModePlain) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            entered[i] = rows[i] != nullptr ? 1 : 0;
        return entered;
    }
    if (m_uiKeyMode != eKeyModeUnique)
        return entered;

    return m_mapKeys.InsertAll(rows);
}

// One refused or null row makes the result false, but the others still enter. Refused rows are not
// deleted here.
bool CVListCtrl::AddRows(const Rows& rows, bool updateCount, bool allowScroll, bool invalidateAll)
{
    const std::uint32_t checkedBefore = m_uiCheckedCount;
    bool all = true;
    {
        CHeldNotifyCode held(m_uiNotifyCheckCountChanged, !m_bCheckNotificationPerRow);
        if (m_bCheckNotificationPerRow && m_uiNotifyCheckCountChanged != 0) {
            // The parent hears of every checked row as it enters, with the rows before it in place.
            for (CRowForVListCtrl* row : rows)
                if (!InsertRow(row, /*updateCount=*/false, /*allowScroll=*/true, /*invalidateAll=*/false,
                               /*append=*/true))
                    all = false;
        } else {
            // Nobody hears of a row as it enters, so the key map takes the whole set at once.
            const std::vector<CRowForVListCtrl*> batch(rows.begin(), rows.end());
            const std::vector<std::uint8_t> entered = EnterKeys(batch);
            // The rows lie anywhere in memory; each is read for its check mark.
            constexpr std::size_t kAhead = 16;
            // Asks for the row 16 places ahead, so that it is likely in the cache when the loop
            // reads its check mark. A prefetch does not fault, so a null row in the batch does no
            // harm there.
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (i + kAhead < batch.size())
                    __builtin_prefetch(batch[i + kAhead]);
                if (!entered[i]) {
                    all = false;
                    continue;
                }
                m_dequeRows.push_back(batch[i]);
                ++m_ui64RowsStamp;
                if (batch[i]->IsChecked() && m_uiCheckedCount < m_dequeRows.size())
                    ++m_uiCheckedCount;
            }
        }
        // The window learns the new count once for the whole batch.
        if (updateCount)
            SetItemCountFromRows(invalidateAll, allowScroll);
    }
    // With one message per row switched on, the parent has heard of each checked row already.
    // Otherwise this single message covers the batch, and only if the count changed.
    if (!m_bCheckNotificationPerRow && m_uiCheckedCount != checkedBefore)
        NotifyCheckCountChanged(kNotifyManyRows);
    return all;
}

void CVListCtrl::SetRows(const Rows& rows, bool redraw, bool stopDrawing)
{
    if (stopDrawing)
        StopDrawing();
    // The window drops its items before the rows go, so it has none left to ask about. The key map
    // must be emptied before AddRows, or old entries would refuse new rows with the same key.
    SetItemCountEx(0, 0);
    m_mapKeys.clear();
    m_dequeRows.clear();
    ++m_ui64RowsStamp;
    m_uiCheckedCount = 0;
    if (!rows.empty())
        AddRows(rows, /*updateCount=*/true, /*allowScroll=*/true, /*invalidateAll=*/false);
    if (redraw) {
        ResumeDrawing();
        InvalidateList();
    }
}

// False when index is past the end; nothing changes then and wasChecked is not written. Without
// updateCount the window keeps its old item count, and the caller has to set it after its last
// deletion.
bool CVListCtrl::DeleteRowAt(std::uint64_t index, bool updateCount, bool allowScroll, bool redrawMovedRows,
                             bool* wasChecked)
{
    if (index >= m_dequeRows.size())
        return false;
    const auto position = static_cast<std::size_t>(index);
    CRowForVListCtrl* row = m_dequeRows[position];

    // Must come before the row is deleted, because the map makes the key text from the row itself.
    if (m_uiKeyMode == eKeyModeUnique) {
        if (m_mapKeys.size() != m_dequeRows.size())
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The key map does not hold one entry per row.", false);
        // A duplicate left out of the key map must not take the entry of the row it duplicates.
        m_mapKeys.Erase(row);
    }

    const bool checked = row->IsChecked();
    if (wasChecked)
        *wasChecked = checked;
    const std::uint32_t checkedBefore = m_uiCheckedCount;
    if (checked && m_uiCheckedCount > 0)
        --m_uiCheckedCount;

    if (m_bOwnsRows)
        delete row;
    m_dequeRows.erase(m_dequeRows.begin() + static_cast<std::ptrdiff_t>(position));
    ++m_ui64RowsStamp;
    // The item at this index now stands for the next row: after selected row 3 is deleted, item 3
    // shows the former row 4, which must not take over the selection.
    if (static_cast<int>(index) < GetItemCount())
        SetItemState(static_cast<int>(index), 0, LVIS_SELECTED);

    if (updateCount) {
        // A row removed at or above the top shifts the whole page, so everything is redrawn; one
        // further down needs only the rows from its place to the page's end. With top 20, 10 rows
        // per page and 100 rows left, index 5 redraws all and index 25 redraws 25 to 30.
        const auto top = static_cast<std::uint64_t>(std::max(GetTopIndex(), 0));
        DWORD flags = 0;
        if (!(redrawMovedRows && index <= top))
            flags |= LVSICF_NOINVALIDATEALL;
        if (!allowScroll)
            flags |= LVSICF_NOSCROLL;
        SetItemCountEx(static_cast<int>(m_dequeRows.size()), flags);
        if (redrawMovedRows && index > top && index < m_dequeRows.size()) {
            const std::uint64_t last = std::min<std::uint64_t>(
                top + static_cast<std::uint64_t>(std::max(GetCountPerPage(), 0)), m_dequeRows.size() - 1);
            RedrawItems(static_cast<int>(index), static_cast<int>(std::max(index, last)));
        }
    }

    if (m_uiCheckedCount != checkedBefore)
        NotifyCheckCountChanged(kNotifyManyRows);
    return true;
}

// Walks the rows to find the pointer, so the time grows with the list; false when the row is not
// in it.
bool CVListCtrl::DeleteRowByPointer(const CRowForVListCtrl* row, bool updateCount, bool allowScroll,
                                    bool redrawMovedRows, bool* wasChecked)
{
    std::uint64_t index = 0;
    if (!row || !FindRowIndexByPointer(row, index))
        return false;
    return DeleteRowAt(index, updateCount, allowScroll, redrawMovedRows, wasChecked);
}

// Deletes the first match in list order. The rows are compared one by one in either key mode,
// without the key map.
bool CVListCtrl::DeleteMatchingRow(const CRow& row, bool updateCount, bool allowScroll, bool redrawMovedRows)
{
    std::uint64_t index = 0;
    if (!FindMatchingRowIndexByKey(row, row.GetUniqueKey(), index))
        return false;
    return DeleteRowAt(index, updateCount, allowScroll, redrawMovedRows);
}

// Indices past the end are ignored. An empty set returns at once, without stopping or resuming the
// drawing.
void CVListCtrl::DeleteRowsAt(const std::set<std::uint64_t>& indices, bool redraw, bool stopDrawing)
{
    if (indices.empty())
        return;
    if (stopDrawing)
        StopDrawing();
    const std::size_t count = m_dequeRows.size();
    // The set is ordered and free of duplicates, so as many indices as rows, from 0 to count - 1,
    // must be all of them. With 4 rows, {0, 1, 2, 3} passes, while {0, 1, 2, 9} fails on its last
    // index and is deleted by runs.
    if (indices.size() == count && *indices.begin() == 0 && *indices.rbegin() == count - 1) {
        // Asked beforehand, since no selection is left to ask about once the rows are gone.
        const bool selected = HasSelection();
        DeleteAllRows(redraw, false);
        if (selected)
            NotifySelectionShrank();
        return;
    }

    const std::uint32_t checkedBefore = m_uiCheckedCount;
    bool selectionShrank = false;
    {
        CHeldNotifyCode held(m_uiNotifyCheckCountChanged, true);
        selectionShrank = DeleteRowRuns(indices);
        SetItemCountFromRows(false, true);
    }
    if (m_uiCheckedCount != checkedBefore)
        NotifyCheckCountChanged(kNotifyManyRows);
    if (selectionShrank)
        NotifySelectionShrank();
    if (redraw) {
        ResumeDrawing();
        InvalidateList();
    }
}

// Returns whether the number of selected items changed. It sends neither the selection nor the
// check-count message and does not set the item count from the rows; the callers do that once for
// all runs.
bool CVListCtrl::DeleteRowRuns(const std::set<std::uint64_t>& indices)
{
    const UINT selectedBefore = GetSelectedCount();
    // Run by run of consecutive indices from the back, so the indices in front stay valid.
    // The window drops each run at once and moves the selection of the rows behind it:
    // re-selecting them row by row would tell the parent of every one.
    auto it = indices.rbegin();
    while (it != indices.rend()) {
        if (*it >= m_dequeRows.size()) {
            ++it;
            continue;
        }
        // For {2, 3, 4, 8} the first run is 8 alone; then last is 4 and first falls through 3 to
        // 2, so rows 2 to 4 go together.
        const auto last = static_cast<std::size_t>(*it);
        std::size_t first = last;
        for (++it; it != indices.rend() && *it + 1 == first; ++it)
            first = static_cast<std::size_t>(*it);
        if (m_uiKeyMode == eKeyModeUnique && m_mapKeys.size() != m_dequeRows.size())
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The key map does not hold one entry per row.", false);
        // Each row gives up its key entry and check mark before it is deleted. The deque then
        // drops the whole run in one erase, instead of closing the gap row by row.
        const auto removeRun = [this, first, last] {
            for (std::size_t i = first; i <= last; ++i) {
                CRowForVListCtrl* row = m_dequeRows[i];
                if (m_uiKeyMode == eKeyModeUnique)
                    m_mapKeys.Erase(row);
                if (row->IsChecked() && m_uiCheckedCount > 0)
                    --m_uiCheckedCount;
                if (m_bOwnsRows)
                    delete row;
            }
            m_dequeRows.erase(m_dequeRows.begin() + static_cast<std::ptrdiff_t>(first),
                              m_dequeRows.begin() + static_cast<std::ptrdiff_t>(last + 1));
            ++m_ui64RowsStamp;
        };
        // Rows beyond the item count have no items.
        const int items = GetItemCount();
        // The window gets only the part of the run that has items: with 6 items, a run of rows 4
        // to 8 names items 4 and 5, while removeRun still takes all five rows. As with
        // InsertItemRange, false is taken to mean that removeRun has not run yet.
        if (static_cast<int>(first) >= items ||
            !DeleteItemRange(static_cast<int>(first), std::min(static_cast<int>(last), items - 1), removeRun))
            removeRun();
    }
    return GetSelectedCount() != selectedBefore;
}

// One message for a whole batch. Item -1 names no single row, so a receiver has to read the
// selection anew instead of using iItem as an index.
void CVListCtrl::NotifySelectionShrank()
{
    if (!m_hWnd)
        return;
    // As the window tells a change of every item.
    NMLISTVIEW change{};
    change.hdr.code = LVN_ITEMCHANGED;
    change.iItem = -1;
    change.uOldState = LVIS_SELECTED;
    change.uNewState = 0;
    change.uChanged = LVIF_STATE;
    SendNotify(change.hdr);
}

void CVListCtrl::DeleteSelectedRows(bool redraw, bool stopDrawing)
{
    // The indices are gathered first, because deleting rows changes the selection being walked.
    // Selected items beyond the rows are left out.
    std::vector<std::uint64_t> selected;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i != -1; i = GetNextItem(i, LVNI_SELECTED))
        if (static_cast<std::size_t>(i) < m_dequeRows.size())
            selected.push_back(static_cast<std::uint64_t>(i));

    if (!selected.empty()) {
        if (stopDrawing)
            StopDrawing();
        // The indices are distinct, so as many as there are rows means every row. Drawing is
        // handled by this method, hence the two false arguments.
        if (selected.size() == m_dequeRows.size()) {
            DeleteAllRows(false, false);
        } else {
            const std::uint32_t checkedBefore = m_uiCheckedCount;
            {
                // DeleteRowAt would send a message for each checked row; held back, they become
                // the one sent after this scope.
                CHeldNotifyCode held(m_uiNotifyCheckCountChanged, true);
                // From the back, so the remaining indices stay valid: with rows 2 and 5 selected,
                // deleting 2 first would move the other to 4.
                for (auto it = selected.rbegin(); it != selected.rend(); ++it)
                    DeleteRowAt(*it, /*updateCount=*/false, /*allowScroll=*/true, /*redrawMovedRows=*/true);
                SetItemCountFromRows(false, true);
            }
            if (m_uiCheckedCount != checkedBefore)
                NotifyCheckCountChanged(kNotifyManyRows);
        }
    }
    if (redraw) {
        ResumeDrawing();
        InvalidateList();
    }
}

// Rows the list owns are deleted unless keepRows points to true; then they are the caller's. The
// window is told first, so it has no items left when the rows go. The calls that need a window are
// skipped without one, and the rows are still released.
void CVListCtrl::DeleteAllRows(bool redraw, bool stopDrawing, const bool* keepRows)
{
    if (stopDrawing)
        StopDrawing();
    if (m_hWnd)
        SetItemCountEx(0, 0);
    // Only key mode 1 fills the map; emptying it always leaves no pointer to a deleted row.
    m_mapKeys.clear();
    if (m_bOwnsRows && !(keepRows && *keepRows))
        for (CRowForVListCtrl* row : m_dequeRows)
            delete row;
    m_dequeRows.clear();
    // Lets the next rows to enter have the columns fitted to them, provided a fit is still
    // pending.
    m_bFitDue = true;
    ++m_ui64RowsStamp;
    if (m_uiCheckedCount != 0) {
        m_uiCheckedCount = 0;
        if (m_hWnd)
            NotifyCheckCountChanged(kNotifyManyRows);
    }
    if (redraw) {
        ResumeDrawing();
        InvalidateList();
    }
}

// Decides by column ids alone, without looking at rows. No sort keys means no, and so do keys that
// all lie in columnSet. An empty columnSet, or no further sets to compare with, means yes.
bool CVListCtrl::NeedsResortAfterDeletion(const std::vector<SVListCtrlSortKey>& keys, const ColumnSet& columnSet,
                                          const std::vector<ColumnSet>& columnSets)
{
    if (keys.empty())
        return false;
    if (columnSet.empty())
        return true;
    if (std::all_of(keys.begin(), keys.end(),
                    [&](const SVListCtrlSortKey& key) { return columnSet.count(key.m_iColumnId) != 0; }))
        return false;
    if (columnSets.empty())
        return true;
    // When no set is shorter than the list of keys, the answer is yes whatever the sets contain.
    if (std::all_of(columnSets.begin(), columnSets.end(),
                    [&](const ColumnSet& set) { return set.size() >= keys.size(); }))
        return true;
    // Only as many leading keys as the set has members are checked. For keys on columns 3 and 7,
    // the set {3} covers the first key and the answer is no; the set {5} does not, and the next
    // one is tried. An empty set covers zero keys and also gives no.
    for (const ColumnSet& set : columnSets) {
        const std::size_t leading = std::min(set.size(), keys.size());
        if (std::all_of(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(leading),
                        [&](const SVListCtrlSortKey& key) { return set.count(key.m_iColumnId) != 0; }))
            return false;
    }
    return true;
}

// Works in a fixed order: missing rows go, matching rows are updated, new ones are appended as
// clones, and a sort follows if needed. The given rows are deleted and the map is emptied at the
// end. When the window's item count differs from the number of rows, the method returns before any
// of this and rows stays untouched.
void CVListCtrl::SyncRowsByKey(SyncRows& rows, bool deleteMissing, bool updateValues, bool forceResort,
                               const SColorRemovalRequest& backgroundRemoval, const SColorRemovalRequest& textRemoval)
{
    if (static_cast<std::size_t>(GetItemCount()) != m_dequeRows.size())
        return;
    // Switched off while the rows change and put back on the last line, so a new early return in
    // between would leave it off.
    const bool sortOnHeaderClick = m_bSortOnHeaderClick;
    m_bSortOnHeaderClick = false;
    bool drawingStopped = false;
    const std::size_t countBefore = m_dequeRows.size();
    std::size_t deleted = 0;

    if (deleteMissing) {
        // A key given with a null row still counts as present: its row stays in the list, and the
        // update loop passes over it.
        std::vector<std::uint64_t> missing;
        for (std::size_t i = 0; i < m_dequeRows.size(); ++i)
            if (rows.find(m_dequeRows[i]->GetKeyText()) == rows.end())
                missing.push_back(i);
        if (!missing.empty()) {
            StopDrawing();
            drawingStopped = true;
            const std::uint32_t checkedBefore = m_uiCheckedCount;
            if (DeleteRowRuns(std::set<std::uint64_t>(missing.begin(), missing.end())))
                NotifySelectionShrank();
            if (m_uiCheckedCount != checkedBefore)
                NotifyCheckCountChanged(kNotifyManyRows);
            deleted = missing.size();
        }
    }

    // Indices stay put until the new rows are appended, so they are looked up once.
    std::unordered_map<const CRowForVListCtrl*, std::size_t> indexOf;
    // The index table is built at the first changed row, so a sync that changes no row does not
    // pay for it.
    const auto redrawRow = [&](const CRowForVListCtrl* row) {
        if (indexOf.empty())
            for (std::size_t i = 0; i < m_dequeRows.size(); ++i)
                indexOf.emplace(m_dequeRows[i], i);
        const auto found = indexOf.find(row);
        if (found != indexOf.end() && static_cast<int>(found->second) < GetItemCount())
            RedrawItems(static_cast<int>(found->second), static_cast<int>(found->second));
    };
    // Equal colours need one call for everything; different ones take colour A from the columns
    // and colour B from the whole row. Both results are stored before they are combined, since
    // joining the calls with || would skip the second after a success.
    const auto removeColors = [](CRowForVListCtrl& row, const SColorRemovalRequest& request, int kind) {
        if (!request.m_bEnabled)
            return false;
        const unsigned long colorA = request.m_crColorA;
        const unsigned long colorB = request.m_crColorB;
        if (colorA == colorB)
            return row.RemoveColorAll(kind, true, &colorA);
        const bool columns = row.RemoveColorAll(kind, false, &colorA);
        const bool wholeRow = row.RemoveColor(0, kind, &colorB);
        return columns || wholeRow;
    };

    std::vector<const CRow*> queued;
    for (const auto& [key, fresh] : rows) {
        if (!fresh)
            continue;
        // In unique mode the map's key is used as it is, which saves FindMatchingRow making the
        // key text from the fresh row again.
        CRowForVListCtrl* existing = m_uiKeyMode == eKeyModeUnique ? FindRowByKey(key) : FindMatchingRow(*fresh);
        if (!existing) {
            if (!drawingStopped) {
                StopDrawing();
                drawingStopped = true;
            }
            queued.push_back(fresh);
            continue;
        }
        bool changed = updateValues && existing->UpdateFrom(*fresh, false);
        // Text is kind 1 and background kind 2 in the row's colour hooks.
        changed = removeColors(*existing, backgroundRemoval, 2) || changed;
        // The call stands left of || so that it runs even when the row has changed already.
        changed = removeColors(*existing, textRemoval, 1) || changed;
        if (changed)
            redrawRow(existing);
    }

    bool inserted = false;
    // Clones enter because the given rows are deleted below. A clone that is not a list row or
    // whose key is refused is deleted at once.
    for (const CRow* fresh : queued) {
        CRow* clone = fresh->Clone();
        auto* listRow = dynamic_cast<CRowForVListCtrl*>(clone);
        if (!listRow) {
            delete clone;
            continue;
        }
        if (InsertRow(listRow, /*updateCount=*/true, /*allowScroll=*/true, /*invalidateAll=*/false, /*append=*/true))
            inserted = true;
        else
            delete listRow;
    }

    // Has to follow the loop above, as queued points to these rows.
    for (auto& [key, fresh] : rows)
        delete fresh;
    rows.clear();

    if (drawingStopped) {
        SetItemCountFromRows(false, true);
        ResumeDrawing();
    }
    // If all 10 of 10 rows went, there is nothing left to be out of order, so that is not a
    // partial deletion. Updated values alone cause no sort; the caller asks for it with
    // forceResort.
    const bool partialDeletion = deleted > 0 && deleted < countBefore;
    if (forceResort || (inserted && !m_vecSortKeys.empty()) ||
        (partialDeletion && NeedsResortAfterDeletion(m_vecSortKeys, m_setColumnSet, m_vecColumnSets)))
        Sort(true);
    else if (drawingStopped)
        InvalidateList();
    m_bSortOnHeaderClick = sortOnHeaderClick;
}

// An empty list takes any mode number, while one with rows ignores numbers above eKeyModeUnique.
void CVListCtrl::SetUniqueKeyMode(std::uint32_t mode)
{
    if (mode == m_uiKeyMode)
        return;
    if (m_dequeRows.empty()) {
        m_mapKeys.clear();
        m_uiKeyMode = mode;
        return;
    }
    if (mode > eKeyModeUnique)
        return;
    if (mode == eKeyModePlain) {
        m_mapKeys.clear();
        m_uiKeyMode = mode;
    } else {
        // The mode must be set first, because EnterKeys goes by it. Rows whose text is already
        // taken stay in the list without a map entry.
        m_uiKeyMode = mode;
        EnterKeys(std::vector<CRowForVListCtrl*>(m_dequeRows.begin(), m_dequeRows.end()));
    }
}

// An index past the end gives null, so callers need not check it first.
CRowForVListCtrl* CVListCtrl::GetRowAt(std::uint64_t index) const
{
    return index < m_dequeRows.size() ? m_dequeRows[static_cast<std::size_t>(index)] : nullptr;
}

// The map has entries only in unique mode, so in plain mode this finds nothing; FindMatchingRow
// chooses the way by mode.
CRowForVListCtrl* CVListCtrl::FindRowByKey(const std::wstring& key) const
{
    return m_mapKeys.Find(key);
}

// Unique mode makes one look-up in the map, while plain mode compares row after row. Any other
// mode matches nothing.
CRowForVListCtrl* CVListCtrl::FindMatchingRow(const CRow& row) const
{
    switch (m_uiKeyMode) {
    case eKeyModeUnique:
        return FindRowByKey(row.GetKeyText());
    case eKeyModePlain:
        return FindMatchingRowByKey(row, row.GetUniqueKey());
    default:
        return nullptr;
    }
}

CRowForVListCtrl* CVListCtrl::FindMatchingRowByKey(const CRow& row, const CUniqueKeyOfRow& key, bool visibleOnly) const
{
    std::uint64_t index = 0;
    return FindMatchingRowIndexByKey(row, key, index, visibleOnly) ? m_dequeRows[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

namespace {

// Gives the first match and writes index only when there is one.
template <class Match> bool FindIndex(const CVListCtrl& list, bool visibleOnly, std::uint64_t& index, Match match)
{
    const auto& rows = list.GetRows();
    // Without this, size() - 1 would wrap around to a huge index for an empty list.
    if (rows.empty())
        return false;
    std::uint64_t first = 0;
    std::uint64_t last = rows.size() - 1;
    if (visibleOnly && !list.GetVisibleRange(first, last))
        return false;
    // The visible range can reach past the last row: 90 to 110 with 100 rows is cut to 90 to 99.
    last = std::min<std::uint64_t>(last, rows.size() - 1);
    for (std::uint64_t i = first; i <= last; ++i) {
        if (match(rows[static_cast<std::size_t>(i)])) {
            index = i;
            return true;
        }
    }
    return false;
}

} // namespace

bool CVListCtrl::FindRowIndexByPointer(const CRowForVListCtrl* row, std::uint64_t& index, bool visibleOnly) const
{
    return FindIndex(*this, visibleOnly, index, [row](const CRowForVListCtrl* candidate) { return candidate == row; });
}

bool CVListCtrl::FindMatchingRowIndex(const CRow& row, std::uint64_t& index, bool visibleOnly) const
{
    return FindMatchingRowIndexByKey(row, row.GetUniqueKey(), index, visibleOnly);
}

// The key is made once by the caller and used for each comparison, rather than made again for
// every candidate.
bool CVListCtrl::FindMatchingRowIndexByKey(const CRow& row, const CUniqueKeyOfRow& key, std::uint64_t& index,
                                           bool visibleOnly) const
{
    return FindIndex(*this, visibleOnly, index,
                     [&](const CRowForVListCtrl* candidate) { return candidate->IsEqualInKey(row, key); });
}

// The height is kept once it has been measured. 0 means not known yet, so a list without rows or
// items gives 0 and is measured at a later call.
std::uint32_t CVListCtrl::GetRowHeight()
{
    if (m_uiRowHeight != 0 || m_dequeRows.empty() || GetItemCount() == 0)
        return m_uiRowHeight;
    RECT rect{};
    int height = 0;
    // The report's row, also while the icon views show.
    if (IsReportView() && GetItemRect(0, &rect, LVIR_BOUNDS))
        height = rect.bottom - rect.top;
    else if (const QTableView* view = View())
        height = view->verticalHeader()->defaultSectionSize();
    if (height > 0)
        m_uiRowHeight = static_cast<std::uint32_t>(height);
    return m_uiRowHeight;
}
