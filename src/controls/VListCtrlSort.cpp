#include "controls/VListCtrl.h"

#include "platform/ui/WaitCursor.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// One sort key resolved against the column definitions for one sort.
struct SResolvedKey
{
    const KezAD::ADLesserBase* lesser;
    const KezAD::ADLesserNullBase* nullLesser;
    bool ascending;
};

// A row with its values of the sort keys' columns, looked up once before sorting.
struct SSortEntry
{
    CRowForVListCtrl* row;
    const KezAD::ADBase* const* values;
    // The first key's order key, when that key sorts by order keys, and its value: kept
    // in the entry, since most comparisons are decided by the first key.
    std::uint64_t firstKey;
    const KezAD::ADBase* firstValue;
};

// Order keys serve a sort key when every row holds a non-null value of one type that
// gives one under the key's lesser; they then order exactly as the lesser does.
bool CollectOrderKeys(const std::vector<const KezAD::ADBase*>& values, std::size_t count, std::size_t width,
                      std::size_t k, const KezAD::ADLesserBase& lesser, std::vector<std::uint64_t>& keys)
{
    const void* type = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const KezAD::ADBase* value = values[i * width + k];
        if (!value)
            return false;
        if (i == 0)
            type = value->GetValueTypeId();
        else if (value->GetValueTypeId() != type)
            return false;
        if (!KezAD::GetOrderKey(value, lesser, keys[i * width + k]))
            return false;
    }
    return true;
}

} // namespace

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
        SortByColumn(id, resort, true, true, true);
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

bool CVListCtrl::Sort(bool waitCursor)
{
    const std::uint64_t rowCount = m_dequeRows.size();
    if (m_vecSortKeys.empty() || rowCount < m_ui64FixedTopRows + m_ui64FixedBottomRows + 2 ||
        m_ui64FixedTopRows + m_ui64FixedBottomRows < m_ui64FixedTopRows)
        return false;

    NotifyParent(m_uiNotifyBeforeSort, 0);
    std::optional<CWaitCursor> wait;
    if (waitCursor)
        wait.emplace();

    // An empty or complete selection stays as it is by index.
    std::set<const CRowForVListCtrl*> selection;
    const std::size_t selected = GetSelectedCount();
    if (selected > 0 && selected < rowCount)
        RememberSelection(selection);

    // Keys of columns no longer defined are skipped.
    std::vector<SResolvedKey> keys;
    std::vector<unsigned int> keyColumns;
    keys.reserve(m_vecSortKeys.size());
    for (const SVListCtrlSortKey& key : m_vecSortKeys) {
        const SVListCtrlColumn* definition = GetColumn(key.m_iColumnId);
        if (!definition)
            continue;
        const SVListCtrlColumnNullInfo& order = key.m_pValueOrder ? *key.m_pValueOrder : definition->m_ValueOrder;
        keys.push_back({order.m_pLesser ? order.m_pLesser.get() : &KezAD::GetPlainLesser(),
                        order.m_pNullLesser ? order.m_pNullLesser.get() : &KezAD::GetGlobalDefaultNullLesser(),
                        key.m_bAscending});
        keyColumns.push_back(static_cast<unsigned int>(key.m_iColumnId));
    }

    {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        const auto first = static_cast<std::size_t>(m_ui64FixedTopRows);
        const auto end = static_cast<std::size_t>(rowCount - m_ui64FixedBottomRows);
        const std::size_t count = end - first;
        const std::size_t width = keys.size();

        std::vector<const KezAD::ADBase*> values(count * width);
        for (std::size_t i = 0; i < count; ++i) {
            CRowForVListCtrl* row = m_dequeRows[first + i];
            for (std::size_t k = 0; k < width; ++k)
                values[i * width + k] = row ? row->FindValue(keyColumns[k]) : nullptr;
        }
        // Comparing order keys follows no pointer, which decides the time on large lists.
        std::vector<std::uint64_t> orderKeys(count * width);
        std::vector<bool> keyed(width);
        for (std::size_t k = 0; k < width; ++k)
            keyed[k] = CollectOrderKeys(values, count, width, k, *keys[k].lesser, orderKeys);
        std::vector<SSortEntry> entries(count);
        for (std::size_t i = 0; i < count; ++i)
            entries[i] = {m_dequeRows[first + i], values.data() + i * width, keyed[0] ? orderKeys[i * width] : 0,
                          values[i * width]};

        // A row lacking the column comes before every row holding it in ascending order.
        const auto before = [&keys, &keyed, &orderKeys, &values, width](const SSortEntry& a, const SSortEntry& b) {
            if (keyed[0] && a.firstKey != b.firstKey)
                return keys[0].ascending ? a.firstKey < b.firstKey : b.firstKey < a.firstKey;
            for (std::size_t k = 0; k < width; ++k) {
                if (keyed[k]) {
                    const std::size_t ia = static_cast<std::size_t>(a.values - values.data()) + k;
                    const std::size_t ib = static_cast<std::size_t>(b.values - values.data()) + k;
                    if (orderKeys[ia] != orderKeys[ib])
                        return keys[k].ascending ? orderKeys[ia] < orderKeys[ib] : orderKeys[ib] < orderKeys[ia];
                    continue;
                }
                const KezAD::ADBase* va = k == 0 ? a.firstValue : a.values[k];
                const KezAD::ADBase* vb = k == 0 ? b.firstValue : b.values[k];
                const SResolvedKey& key = keys[k];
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
        std::stable_sort(entries.begin(), entries.end(), before);
        for (std::size_t i = 0; i < count; ++i)
            m_dequeRows[first + i] = entries[i].row;
    }

    RestoreSelection(selection);
    wait.reset();
    NotifyParent(m_uiNotifyAfterSort, 0);
    if (!m_dequeRows.empty())
        RedrawItems(0, static_cast<int>(m_dequeRows.size()) - 1);
    InvalidateList();
    return true;
}
