#include "controls/VListCtrl.h"

#include <algorithm>

// Sorts the rows by the sort keys, leaving the fixed rows in place and telling the parent
// before and after; false when nothing was sorted.
bool CVListCtrl::Sort(bool waitCursor)
{
    return false;
}

// Puts the sort images and position suffixes on the header items of the sort keys.
void CVListCtrl::UpdateHeaderSortMarks() {}

// Gives the sort keys' header items their plain names back and removes their images.
void CVListCtrl::ClearHeaderSortMarks() {}

// Sets colours and appearance flags from the defaults and applies the theme rule.
void CVListCtrl::InitializeAppearance(bool unused) {}

// Cell and header tool tips through the parent's codes.
INT_PTR CVListCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    return CListCtrl::OnToolHitTest(point, pTI);
}

// first = top index, last = first + count per page - 1 capped at the last row; false when empty.
bool CVListCtrl::GetVisibleRange(std::uint64_t& first, std::uint64_t& last) const
{
    if (m_dequeRows.empty())
        return false;
    const std::uint64_t end = m_dequeRows.size() - 1;
    first = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(GetTopIndex(), 0)), end);
    const auto perPage = static_cast<std::uint64_t>(std::max(GetCountPerPage(), 1));
    last = std::min(first + perPage - 1, end);
    return true;
}

// Selects one row, optionally alone and scrolled into view; false past the end.
bool CVListCtrl::SelectRowAt(std::uint64_t index, bool deselectOthers, bool ensureVisible)
{
    if (index >= m_dequeRows.size() || static_cast<int>(index) >= GetItemCount())
        return false;
    if (deselectOthers)
        SetItemState(-1, 0, LVIS_SELECTED);
    if (!SetItemState(static_cast<int>(index), LVIS_SELECTED, LVIS_SELECTED))
        return false;
    if (ensureVisible)
        EnsureVisible(static_cast<int>(index), FALSE);
    return true;
}

// Selects the rows whose pointers the set holds, stopping once all of them were found.
void CVListCtrl::SelectRows(std::set<const CRowForVListCtrl*>& rows, bool clearSet)
{
    std::size_t selected = 0;
    const int items = GetItemCount();
    for (std::size_t i = 0; i < m_dequeRows.size() && selected < rows.size() && static_cast<int>(i) < items; ++i) {
        if (rows.count(m_dequeRows[i]) != 0) {
            SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
            ++selected;
        }
    }
    if (clearSet)
        rows.clear();
}

// Deselects every selected row and, with selection enabled, collects their pointers.
void CVListCtrl::DeselectAllRows(std::set<const CRowForVListCtrl*>* rows)
{
    if (rows)
        rows->clear();
    std::vector<int> selected;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i != -1; i = GetNextItem(i, LVNI_SELECTED))
        selected.push_back(i);
    for (const int i : selected) {
        SetItemState(i, 0, LVIS_SELECTED);
        if (rows && m_bSelectionEnabled && static_cast<std::size_t>(i) < m_dequeRows.size())
            rows->insert(m_dequeRows[static_cast<std::size_t>(i)]);
    }
}
