#include "gui/controls/VListCtrl.h"

#include "base/platform/win/Messages.h"

#include "gui/platform/ui/WaitCursor.h"

#include <algorithm>
#include <cstdint>
#include <optional>

bool CVListCtrl::IsSortColumn(std::int32_t id) const
{
    return FindSortKeyPosition(id) != kNoSortKey;
}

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
            m_vecSortKeys.erase(key);
            // The rows are still in order by the keys before the last.
            skipResort = position == n;
        } else if (n >= 2 && !addKey) {
            SVListCtrlSortKey only = *key;
            only.m_bAscending = !only.m_bAscending;
            m_vecSortKeys.assign(1, only);
        } else if (n == 1 && addKey) {
            m_vecSortKeys.clear();
            skipResort = true;
        } else {
            key->m_bAscending = !key->m_bAscending;
        }
    } else {
        if (!addKey)
            m_vecSortKeys.clear();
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

bool CVListCtrlSortJob::Prepare(std::vector<CRowForVListCtrl*>& rows,
                                const std::vector<SVListCtrlResolvedSortKey>& keys, bool keysOnly)
{
    const std::size_t count = rows.size();
    const std::size_t width = keys.size();
    std::vector<const KezAD::ADBase*> values(count * width);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < width; ++k)
            values[i * width + k] = rows[i] ? rows[i]->FindValue(keys[k].columnId) : nullptr;
    // Comparing precomputed keys follows no value, which decides the time on large lists.
    std::vector<CRowSortColumn> columns(width);
    bool allBuilt = true;
    for (std::size_t k = 0; k < width; ++k)
        allBuilt = columns[k].Build(values.data() + k, count, width, *keys[k].lesser, *keys[k].nullLesser) && allBuilt;
    if (keysOnly && !allBuilt)
        return false;
    m_vecEntries.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_vecEntries[i] = {width > 0 && columns[0].IsBuilt() ? columns[0].GetKey(i) : CRowSortColumn::SKey(), i,
                           rows[i]};
    if (width > 0)
        columns[0].ReleaseKeys();
    if (allBuilt)
        std::vector<const KezAD::ADBase*>().swap(values);
    m_vecRows.swap(rows);
    rows.clear();
    m_vecKeys = keys;
    m_vecValues = std::move(values);
    m_vecColumns = std::move(columns);
    m_bAllBuilt = allBuilt;
    return true;
}

void CVListCtrlSortJob::Order()
{
    const std::size_t width = m_vecKeys.size();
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
    std::stable_sort(m_vecEntries.begin(), m_vecEntries.end(), before);
    for (std::size_t i = 0; i < m_vecEntries.size(); ++i)
        m_vecRows[i] = m_vecEntries[i].row;
    std::vector<SEntry>().swap(m_vecEntries);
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
    for (std::uint64_t i = first; i + 1 < end; ++i) {
        const CRowForVListCtrl* a = m_dequeRows[i];
        const CRowForVListCtrl* b = m_dequeRows[i + 1];
        if (!a || !b || IsRowBefore(*b, *a, keys))
            return false;
    }
    return true;
}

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
    return !m_vecSortKeys.empty() && rowCount >= m_ui64FixedTopRows + m_ui64FixedBottomRows + 2 &&
           m_ui64FixedTopRows + m_ui64FixedBottomRows >= m_ui64FixedTopRows;
}

bool CVListCtrl::Sort(bool waitCursor)
{
    if (!CanSort())
        return false;
    CancelBackgroundSort();
    const std::vector<SVListCtrlResolvedSortKey> keys = ResolveSortKeys();
    ReorderSortedRange([&keys](std::vector<CRowForVListCtrl*>& rows) { SortRowsByKeys(rows, keys, false); },
                       waitCursor);
    return true;
}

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
        ++m_ui64RowsStamp;
    }

    RestoreSelection(selection);
    wait.reset();
    NotifyParent(m_uiNotifyAfterSort, 0);
    if (!m_dequeRows.empty())
        RedrawItems(0, static_cast<int>(m_dequeRows.size()) - 1);
    InvalidateList();
}

bool CVListCtrl::StartBackgroundSort(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CancelBackgroundSort();
    if (!CanSort())
        return false;
    auto sort = std::make_unique<SVListCtrlBackgroundSort>();
    GetSortedRange(sort->first, sort->end);
    {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        std::vector<CRowForVListCtrl*> rows(m_dequeRows.begin() + static_cast<std::ptrdiff_t>(sort->first),
                                            m_dequeRows.begin() + static_cast<std::ptrdiff_t>(sort->end));
        if (!sort->job.Prepare(rows, ResolveSortKeys(), /*keysOnly=*/true))
            return false;
    }
    sort->stamp = m_ui64RowsStamp;
    CVListCtrlSortJob* job = &sort->job;
    sort->thread = std::thread([job, window, message, wParam, lParam] {
        job->Order();
        ::PostMessageW(window, message, wParam, lParam);
    });
    m_pBackgroundSort = std::move(sort);
    return true;
}

bool CVListCtrl::FinishBackgroundSort()
{
    if (!m_pBackgroundSort)
        return false;
    const std::unique_ptr<SVListCtrlBackgroundSort> sort = std::move(m_pBackgroundSort);
    sort->thread.join();
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    GetSortedRange(first, end);
    if (sort->stamp != m_ui64RowsStamp || sort->first != first || sort->end != end) {
        // Rows entered, left or moved since the keys were read: their order is no longer the rows'.
        Sort(false);
        return true;
    }
    std::vector<CRowForVListCtrl*>& sorted = sort->job.Rows();
    ReorderSortedRange([&sorted](std::vector<CRowForVListCtrl*>& rows) { rows.swap(sorted); }, false);
    return true;
}

void CVListCtrl::CancelBackgroundSort()
{
    if (!m_pBackgroundSort)
        return;
    const std::unique_ptr<SVListCtrlBackgroundSort> sort = std::move(m_pBackgroundSort);
    sort->thread.join();
}
