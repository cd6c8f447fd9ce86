/*
 * Works the list by row index: it finds which rows are in view, changes selection and check marks,
 * moves rows, asks for repaints, and answers keys, clicks, type-to-find and scrolling.
 * Notifications enter at OnInputNotify and scroll and wheel messages through the message map, and
 * both end in the same methods that callers use directly. m_dequeRows holds the rows in item
 * order, while the selected state belongs to an item position in the control, so code that
 * reorders rows must also set the selection anew. SelectedIndices, GetVisibleRange and SetRowCheck
 * are the base on which most of the other methods build.
 */
#include "gui/controls/VListCtrl.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/CaseFold.h"
#include "gui/platform/ui/SystemParameters.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

// Virtual keys, messages and scroll codes with the values the platform gives them.
constexpr WORD kVkSpace = 0x20;
constexpr WORD kVkPageUp = 0x21;
constexpr WORD kVkPageDown = 0x22;
constexpr WORD kVkEnd = 0x23;
constexpr WORD kVkHome = 0x24;
constexpr WORD kVkLeft = 0x25;
constexpr WORD kVkUp = 0x26;
constexpr WORD kVkRight = 0x27;
constexpr WORD kVkDown = 0x28;
constexpr WORD kVkDelete = 0x2E;
constexpr UINT kWmHScroll = 0x0114;
constexpr UINT kWmVScroll = 0x0115;
constexpr UINT kWmMouseWheel = 0x020A;
constexpr int kSbLineUp = 0;
constexpr int kSbLineDown = 1;
constexpr int kSbPageUp = 2;
constexpr int kSbPageDown = 3;
// One notch of the wheel. OnMouseWheelMessage divides by it to turn a wheel delta into lines.
constexpr int kWheelDelta = 120;

// The three modifier helpers read the state Qt keeps from the input events it has handled, not the
// keyboard at this instant, so they fit the event now being processed.
bool ControlDown()
{
    return (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
}
bool ShiftDown()
{
    return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}
bool AltDown()
{
    return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
}

} // namespace

// OnMouseWheelMessage sends vertical and horizontal scroll messages to this same window, so a
// wheel turn comes back through the other two entries and tells the parent as they do.
BEGIN_MESSAGE_MAP(CVListCtrl, CListCtrl)
ON_MESSAGE(kWmMouseWheel, &CVListCtrl::OnMouseWheelMessage)
ON_MESSAGE(kWmVScroll, &CVListCtrl::OnVScrollMessage)
ON_MESSAGE(kWmHScroll, &CVListCtrl::OnHScrollMessage)
END_MESSAGE_MAP()

// ---- Visible range ----

bool CVListCtrl::GetTopIndex(std::uint64_t& index, bool iconView) const
{
    if (!iconView) {
        index = static_cast<std::uint64_t>(std::max(GetTopIndex(), 0));
        return true;
    }
    int horizontal = 0;
    int vertical = 0;
    std::uint64_t perRow = 0;
    if (!GetItemSpacing(FALSE, &horizontal, &vertical) || vertical == 0 || !GetItemsPerRow(perRow, true))
        return false;
    RECT view{};
    GetViewRect(&view);
    // The view rectangle's top goes negative as the view scrolls down, hence the absolute value.
    // With top at -250, a spacing of 100 and 5 items per row, 250 / 100 gives 2 whole rows
    // scrolled away, and the first index is 2 * 5 = 10.
    index = static_cast<std::uint64_t>(std::abs(view.top) / vertical) * perRow;
    return true;
}

bool CVListCtrl::GetItemsPerRow(std::uint64_t& count, bool iconView) const
{
    if (!iconView) {
        count = static_cast<std::uint64_t>(std::max(GetCountPerPage(), 0));
        return true;
    }
    int horizontal = 0;
    int vertical = 0;
    if (!GetItemSpacing(FALSE, &horizontal, &vertical) || horizontal == 0)
        return false;
    RECT view{};
    GetViewRect(&view);
    // Only whole columns count: a view 430 wide with a spacing of 100 holds 4 items. A view
    // narrower than one spacing gives 0, and the index and page size computed from it are then 0
    // too.
    count = static_cast<std::uint64_t>(std::max<long>(view.right - view.left, 0) / horizontal);
    return true;
}

bool CVListCtrl::GetCountPerPage(std::uint64_t& count, bool iconView) const
{
    if (!iconView) {
        count = static_cast<std::uint64_t>(std::max(GetCountPerPage(), 0));
        return true;
    }
    int horizontal = 0;
    int vertical = 0;
    std::uint64_t perRow = 0;
    if (!GetItemSpacing(FALSE, &horizontal, &vertical) || vertical == 0 || !GetItemsPerRow(perRow, true))
        return false;
    CRect client;
    GetClientRect(&client);
    // Two rows are added to the whole ones that fit, to take in rows cut off at the top and bottom
    // edges. A height of 350 with a spacing of 100 and 4 items per row gives (3 + 2) * 4 = 20, so
    // the result may exceed what is really in view.
    count = static_cast<std::uint64_t>(std::max(client.Height(), 0) / vertical + 2) * perRow;
    return true;
}

// Gives an inclusive range, both ends valid indices into m_dequeRows. An empty list returns false
// first, since size() - 1 would wrap round to a huge number. With 25 rows, top 10 and 20 per page,
// the range is 10 to 24, not 10 to 29.
bool CVListCtrl::GetVisibleRange(std::uint64_t& first, std::uint64_t& last) const
{
    if (m_dequeRows.empty())
        return false;
    const std::uint64_t end = m_dequeRows.size() - 1;
    const bool icon = GetViewStyle() == LVS_ICON;
    std::uint64_t top = 0;
    std::uint64_t perPage = 0;
    if (!GetTopIndex(top, icon) || !GetCountPerPage(perPage, icon))
        return false;
    first = std::min(top, end);
    // A view too short for one whole row still shows the top one.
    last = std::min(first + std::max<std::uint64_t>(perPage, 1) - 1, end);
    return true;
}

std::size_t CVListCtrl::GetVisibleRowIndices(std::vector<std::uint64_t>& indices) const
{
    indices.clear();
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!GetVisibleRange(first, last))
        return 0;
    for (std::uint64_t i = first; i <= last; ++i)
        indices.push_back(i);
    return indices.size();
}

// ---- Selection ----

bool CVListCtrl::IsRowSelectedAt(std::uint64_t index) const
{
    return index < m_dequeRows.size() && (GetItemState(static_cast<int>(index), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// The indices come in ascending order and each is below m_dequeRows.size(), so callers index the
// rows without another check and take front() and back() as the lowest and highest selected row.
// The walk stops at the first item beyond the rows, which covers a control whose item count is
// larger than the deque.
std::vector<std::uint64_t> CVListCtrl::SelectedIndices() const
{
    std::vector<std::uint64_t> indices;
    const auto rows = m_dequeRows.size();
    for (int i = GetNextItem(-1, LVNI_SELECTED); i != -1 && static_cast<std::size_t>(i) < rows;
         i = GetNextItem(i, LVNI_SELECTED))
        indices.push_back(static_cast<std::uint64_t>(i));
    return indices;
}

// The index must exist both as a row and as an item of the control, as the two counts can differ.
bool CVListCtrl::SelectRowAt(std::uint64_t index, bool deselectOthers, bool ensureVisible)
{
    if (index >= m_dequeRows.size() || index >= static_cast<std::uint64_t>(GetItemCount()))
        return false;
    // Item -1 stands for all items, so this has to come before the row is selected; afterwards it
    // would deselect that row as well.
    if (deselectOthers)
        SetItemState(-1, 0, LVIS_SELECTED);
    if (!SetItemState(static_cast<int>(index), LVIS_SELECTED, LVIS_SELECTED))
        return false;
    if (ensureVisible)
        EnsureVisible(static_cast<int>(index), FALSE);
    return true;
}

// Adds to the selection already there. The walk ends once as many rows have been selected as the
// set holds, so a few rows near the top cost little in a long list.
void CVListCtrl::SelectRows(std::set<const CRowForVListCtrl*>& rows, bool clearSet)
{
    std::size_t selected = 0;
    const auto items = static_cast<std::size_t>(std::max(GetItemCount(), 0));
    for (std::size_t i = 0; i < m_dequeRows.size() && i < items && selected < rows.size(); ++i) {
        if (rows.count(m_dequeRows[i]) != 0) {
            SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
            ++selected;
        }
    }
    if (clearSet)
        rows.clear();
}

// Works like SelectRows but matches on key text, and skips null rows, which have no key to ask
// for.
void CVListCtrl::SelectRowsByKey(std::set<std::wstring>& keys, bool deselectAllFirst, bool clearSet)
{
    if (deselectAllFirst)
        DeselectAllRows();
    std::size_t selected = 0;
    const auto items = static_cast<std::size_t>(std::max(GetItemCount(), 0));
    for (std::size_t i = 0; i < m_dequeRows.size() && i < items && selected < keys.size(); ++i) {
        const CRowForVListCtrl* row = m_dequeRows[i];
        if (row && keys.count(row->GetKeyText()) != 0) {
            SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
            ++selected;
        }
    }
    if (clearSet)
        keys.clear();
}

// A given set is emptied even when nothing is selected, so it never keeps rows from an earlier
// call. It is filled only while selection is enabled; the deselecting happens either way.
void CVListCtrl::DeselectAllRows(std::set<const CRowForVListCtrl*>* rows)
{
    if (rows)
        rows->clear();
    // Read before the state changes below, because afterwards the control could no longer tell
    // which rows were selected.
    const std::vector<std::uint64_t> selected = SelectedIndices();
    if (selected.empty())
        return;
    if (rows && m_bSelectionEnabled) {
        for (const std::uint64_t i : selected)
            rows->insert(m_dequeRows[i]);
    }
    // One change for all: the list tells its parent once instead of once per row.
    SetItemState(-1, 0, LVIS_SELECTED);
}

void CVListCtrl::GetSelectedRowKeys(std::set<std::wstring>* keys, bool deselect)
{
    if (!keys && !deselect)
        return;
    if (keys)
        keys->clear();
    // SelectedIndices returns a finished list, so deselecting items inside the loop doesn't
    // disturb the walk.
    for (const std::uint64_t i : SelectedIndices()) {
        // With selection disabled a selected row is deselected even if the caller didn't ask for
        // it, and its key isn't returned.
        if (deselect || !m_bSelectionEnabled)
            SetItemState(static_cast<int>(i), 0, LVIS_SELECTED);
        if (keys && m_bSelectionEnabled && m_dequeRows[i])
            keys->insert(m_dequeRows[i]->GetKeyText());
    }
}

void CVListCtrl::InvertSelection()
{
    // The test comes before the decrement, so the unsigned counter runs from the last row down to
    // 0 and an empty list skips the loop.
    for (std::size_t i = m_dequeRows.size(); i-- > 0;) {
        const int item = static_cast<int>(i);
        SetItemState(item, IsRowSelectedAt(i) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    }
}

bool CVListCtrl::HasSelection() const
{
    return GetNextItem(-1, LVNI_SELECTED) != -1;
}

// Both ends are included, rows past the end are ignored, and items outside the range keep their
// state. A caller that wants only this range must clear the selection first.
void CVListCtrl::SelectIndexRange(std::uint64_t first, std::uint64_t last)
{
    for (std::uint64_t i = first; i <= last && i < m_dequeRows.size(); ++i)
        SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
}

// ---- Check marks ----

bool CVListCtrl::SetRowCheck(std::uint64_t index, bool checked)
{
    if (index >= m_dequeRows.size() || !m_dequeRows[index])
        return false;
    CRowForVListCtrl* row = m_dequeRows[index];
    if (row->IsChecked() == checked)
        return false;
    row->SetCheck(checked);
    // The state is read back because the row decides whether it takes the mark. If it doesn't, the
    // count must stay as it is.
    if (row->IsChecked() != checked)
        return false;
    // The count is kept step by step rather than recounted, and is held between 0 and the number
    // of rows so that it can't wrap below zero.
    if (checked) {
        if (m_uiCheckedCount < m_dequeRows.size())
            ++m_uiCheckedCount;
    } else if (m_uiCheckedCount > 0) {
        --m_uiCheckedCount;
    }
    RedrawItem(index, true);
    NotifyCheckCountChanged(static_cast<UINT_PTR>(index));
    return true;
}

// The result alone can't tell a row that isn't in the list from one already in the wanted state,
// as both give false; found tells them apart.
bool CVListCtrl::SetRowCheckByPointer(const CRowForVListCtrl* row, bool checked, bool* found)
{
    std::uint64_t index = 0;
    const bool located = row && FindRowIndexByPointer(row, index);
    if (found)
        *found = located;
    return located && SetRowCheck(index, checked);
}

// Returns the state the row ends up in, not whether the toggle worked. An unchecked row that
// refuses the mark gives false, as does an index without a row.
bool CVListCtrl::ToggleRowCheck(std::uint64_t index)
{
    if (index >= m_dequeRows.size() || !m_dequeRows[index])
        return false;
    const bool checked = !m_dequeRows[index]->IsChecked();
    SetRowCheck(index, checked);
    return m_dequeRows[index]->IsChecked();
}

// Runs change for each index and sends one notification for the lot, unless the list is set to
// notify per row. The indices must be gathered before the call, as they are by the callers here.
template <class Change> void CVListCtrl::ChangeChecksInBatch(const std::vector<std::uint64_t>& indices, Change change)
{
    if (indices.empty())
        return;
    if (m_bCheckNotificationPerRow) {
        for (const std::uint64_t i : indices)
            change(i);
        return;
    }
    const UINT code = m_uiNotifyCheckCountChanged;
    const std::uint32_t before = m_uiCheckedCount;
    // SetRowCheck notifies after each change, so the code is held at zero during the loop. It has
    // to be put back before the final call, which would otherwise go out with the zero code.
    m_uiNotifyCheckCountChanged = 0;
    for (const std::uint64_t i : indices)
        change(i);
    m_uiNotifyCheckCountChanged = code;
    // Compares the count with its value before the loop, so a batch in which no row changes sends
    // nothing.
    if (m_uiCheckedCount != before)
        NotifyCheckCountChanged(kNotifyManyRows);
}

namespace {
// Lists 0 to count - 1, which lets the whole-list operations share ChangeChecksInBatch with those
// on the selection.
std::vector<std::uint64_t> AllIndices(std::size_t count)
{
    std::vector<std::uint64_t> indices(count);
    for (std::size_t i = 0; i < count; ++i)
        indices[i] = i;
    return indices;
}
} // namespace

void CVListCtrl::SetAllRowsCheck(bool checked)
{
    ChangeChecksInBatch(AllIndices(m_dequeRows.size()), [this, checked](std::uint64_t i) { SetRowCheck(i, checked); });
}

void CVListCtrl::SetSelectedRowsCheck(bool checked)
{
    ChangeChecksInBatch(SelectedIndices(), [this, checked](std::uint64_t i) { SetRowCheck(i, checked); });
}

void CVListCtrl::ToggleAllRowsCheck()
{
    ChangeChecksInBatch(AllIndices(m_dequeRows.size()), [this](std::uint64_t i) { ToggleRowCheck(i); });
}

void CVListCtrl::ToggleSelectedRowsCheck()
{
    ChangeChecksInBatch(SelectedIndices(), [this](std::uint64_t i) { ToggleRowCheck(i); });
}

// ---- Moving rows ----

bool CVListCtrl::MoveSelectedOnePlace(bool down)
{
    const std::size_t count = m_dequeRows.size();
    const std::vector<std::uint64_t> selected = SelectedIndices();
    if (selected.empty() || selected.size() >= count)
        return false;
    // Marks follow the rows through the swaps, so after the loop this holds the new selected
    // positions.
    std::vector<bool> isSelected(count, false);
    for (const std::uint64_t i : selected)
        isSelected[i] = true;

    bool moved = false;
    StopDrawing();
    {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        // Walking away from the end the rows move towards, a selected row passes the
        // unselected row beside it once one has been seen; rows gathered at the end stay.
        std::size_t visited = 0;
        // Moving up with rows A B C D and A and C selected: A is met first and stays, B sets the
        // flag, then C swaps with B, giving A C B D with positions 0 and 1 selected.
        bool seenUnselected = false;
        for (std::size_t step = 0; step < count && visited < selected.size(); ++step) {
            const std::size_t i = down ? count - 1 - step : step;
            if (!isSelected[i]) {
                seenUnselected = true;
                continue;
            }
            ++visited;
            if (!seenUnselected)
                continue;
            // Always in range: the flag is set only by an earlier step, so there is at least one
            // row between i and the end being moved towards.
            const std::size_t j = down ? i + 1 : i - 1;
            std::swap(m_dequeRows[i], m_dequeRows[j]);
            isSelected[i] = false;
            isSelected[j] = true;
            moved = true;
        }
    }
    if (moved) {
        // The swaps moved rows but not the control's selected states, which still mark the old
        // positions. They are cleared and set again from isSelected.
        SetItemState(-1, 0, LVIS_SELECTED);
        for (std::size_t i = 0; i < count; ++i)
            if (isSelected[i])
                SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
        RedrawItems(0, static_cast<int>(count) - 1);
    }
    ResumeDrawing();
    InvalidateList();
    return moved;
}

bool CVListCtrl::MoveSelectedUp()
{
    return MoveSelectedOnePlace(false);
}

bool CVListCtrl::MoveSelectedDown()
{
    return MoveSelectedOnePlace(true);
}

// Gathers the selected rows into one block at the top or bottom, keeping their order. Returns
// false for no selection, for all rows selected and for a single row already at that edge. Several
// rows already forming the block give true, with the order untouched and the block selected again.
bool CVListCtrl::MoveSelectedToEnd(bool bottom)
{
    const std::size_t count = m_dequeRows.size();
    const std::vector<std::uint64_t> selected = SelectedIndices();
    if (selected.empty() || selected.size() >= count)
        return false;
    const std::uint64_t edge = bottom ? count - 1 : 0;
    if (selected.size() == 1 && selected.front() == edge)
        return false;
    std::set<const CRowForVListCtrl*> remembered;
    RememberSelection(remembered);
    // With selection disabled nothing is remembered, and nothing can be moved.
    if (remembered.empty())
        return false;

    const std::size_t n = selected.size();
    // The indices are distinct and ascending, so one end is enough to recognise a block. With 6
    // rows and 2 selected, a lowest index of 4 can only mean rows 4 and 5.
    const bool block = bottom ? selected.front() == count - n : selected.back() == n - 1;
    if (!block) {
        const std::lock_guard<std::recursive_mutex> lock(m_RowLock);
        const auto isChosen = [&remembered](const CRowForVListCtrl* row) { return remembered.count(row) != 0; };
        if (bottom) {
            auto from = m_dequeRows.begin() + static_cast<std::ptrdiff_t>(selected.front());
            // Starts at the first selected row, as those above it stay put. With A B C D E F and B
            // and D selected, the part from B becomes C E F B D, so the list reads A C E F B D. A
            // plain partition could shuffle the rows within either group.
            std::stable_partition(from, m_dequeRows.end(), [&](const CRowForVListCtrl* row) { return !isChosen(row); });
        } else {
            // One past the last selected row: the rows below it are all unselected and keep their
            // places.
            auto to = m_dequeRows.begin() + static_cast<std::ptrdiff_t>(selected.back()) + 1;
            std::stable_partition(m_dequeRows.begin(), to, isChosen);
        }
        RedrawItems(0, static_cast<int>(count) - 1);
    }
    // The chosen rows now fill n neighbouring positions at the edge. For 2 of 6 rows moved to the
    // bottom these are 4 and 5.
    SelectIndexRange(bottom ? count - n : 0, bottom ? count - 1 : n - 1);
    InvalidateList();
    return true;
}

bool CVListCtrl::MoveSelectedToTop()
{
    return MoveSelectedToEnd(false);
}

bool CVListCtrl::MoveSelectedToBottom()
{
    return MoveSelectedToEnd(true);
}

// With severalRows false, a selected first row rules the move out. With it true, rows further down
// may still move: 0 and 2 selected gives true as 2 != 1, while 0 and 1 gives false.
bool CVListCtrl::CanMoveSelectionUp(bool severalRows) const
{
    const std::vector<std::uint64_t> selected = SelectedIndices();
    if (selected.empty())
        return false;
    if (selected.front() != 0)
        return true;
    if (selected.size() == 1 || !severalRows)
        return false;
    // The first row is selected: movable unless the selection is one block at the start.
    return selected.back() != selected.size() - 1;
}

// Mirrors CanMoveSelectionUp. The empty selection is turned away before count - 1 is used, which
// also covers an empty list.
bool CVListCtrl::CanMoveSelectionDown(bool severalRows) const
{
    const std::vector<std::uint64_t> selected = SelectedIndices();
    const std::size_t count = m_dequeRows.size();
    if (selected.empty())
        return false;
    if (selected.back() != count - 1)
        return true;
    if (selected.size() == 1 || !severalRows)
        return false;
    return selected.front() != count - selected.size();
}

// ---- Drop highlight and redrawing ----

bool CVListCtrl::SetDropHighlight(std::int32_t index, bool redraw)
{
    if (index == m_iDropHighlight)
        return true;
    const std::int32_t previous = m_iDropHighlight;
    if (previous >= 0) {
        if (!SetItemState(previous, 0, LVIS_DROPHILITED))
            return false;
        // Recorded as none before the new row is tried, so if that fails the field still agrees
        // with the control, where the old highlight is already gone.
        m_iDropHighlight = -1;
    }
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < m_dequeRows.size();
    if (valid) {
        if (!SetItemState(index, LVIS_DROPHILITED, LVIS_DROPHILITED)) {
            if (redraw && previous >= 0)
                RedrawItem(static_cast<std::uint64_t>(previous), true);
            return false;
        }
        m_iDropHighlight = index;
    }
    if (redraw) {
        // The old and the new row are both marked for redrawing first, so the one repaint below
        // shows the change to both.
        if (previous >= 0)
            RedrawItem(static_cast<std::uint64_t>(previous), false);
        if (valid)
            RedrawItem(static_cast<std::uint64_t>(index), false);
        if (QWidget* viewport = ActiveViewport())
            viewport->repaint();
    }
    return true;
}

bool CVListCtrl::RedrawItem(std::uint64_t index, bool updateNow)
{
    if (index >= m_dequeRows.size() || !RedrawItems(static_cast<int>(index), static_cast<int>(index)))
        return false;
    if (updateNow) {
        if (QWidget* viewport = ActiveViewport())
            viewport->update();
    }
    return true;
}

bool CVListCtrl::RedrawRow(const CRowForVListCtrl* row, bool updateNow)
{
    std::uint64_t index = 0;
    return row && FindRowIndexByPointer(row, index, true) && RedrawItem(index, updateNow);
}

// Returns false when nothing can be painted: no such row, a column that isn't displayed or has no
// width, or no viewport.
bool CVListCtrl::RedrawCell(std::uint64_t index, std::int32_t columnId, bool updateNow)
{
    const std::uint32_t column = GetColumnIndexById(columnId);
    if (index >= m_dequeRows.size() || column == kColumnNotDisplayed || GetColumnWidth(static_cast<int>(column)) < 1)
        return false;
    CRect rect;
    if (!GetSubItemRect(static_cast<int>(index), static_cast<int>(column), LVIR_BOUNDS, rect))
        return false;
    QWidget* viewport = ActiveViewport();
    if (!viewport)
        return false;
    // The control gives the cell in client coordinates while the viewport paints in its own, so
    // the corner is converted. The area is built from a size because a RECT's right and bottom lie
    // just outside it: left 10 and right 60 make a width of 50.
    const QPoint topLeft = ViewportFromClient(QPoint(rect.left, rect.top));
    const QRect area(topLeft, QSize(rect.right - rect.left, rect.bottom - rect.top));
    // The cell's text is asked for when it paints: only its area is repainted (a change of the
    // whole row would repaint the whole viewport).
    if (updateNow)
        viewport->repaint(area);
    else
        viewport->update(area);
    return true;
}

bool CVListCtrl::RedrawRowCell(const CRowForVListCtrl* row, std::int32_t columnId, bool updateNow)
{
    std::uint64_t index = 0;
    return row && FindRowIndexByPointer(row, index, true) && RedrawCell(index, columnId, updateNow);
}

void CVListCtrl::RedrawColumn(std::int32_t columnId, bool updateNow)
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!GetVisibleRange(first, last))
        return;
    // Each cell is only marked here, whatever updateNow says, so that an immediate redraw is done
    // by one repaint at the end instead of one per row.
    for (std::uint64_t i = first; i <= last; ++i)
        RedrawCell(i, columnId, false);
    if (updateNow) {
        if (QWidget* viewport = ActiveViewport())
            viewport->repaint();
    }
}

void CVListCtrl::RedrawVisibleRows(bool updateNow)
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!GetVisibleRange(first, last))
        return;
    RedrawItems(static_cast<int>(first), static_cast<int>(last));
    if (updateNow) {
        if (QWidget* viewport = ActiveViewport())
            viewport->repaint();
    }
}

// Redraws from index to the end of the range. A negative first or last is replaced by that end of
// the visible range: index 12 with both at -1 and rows 10 to 24 in view redraws 12 to 24. An index
// outside the range redraws nothing, even if it lies above it.
void CVListCtrl::RedrawRowsFrom(std::int64_t index, std::int64_t first, std::int64_t last)
{
    if (first < 0 || last < 0) {
        std::uint64_t visibleFirst = 0;
        std::uint64_t visibleLast = 0;
        if (!GetVisibleRange(visibleFirst, visibleLast))
            return;
        if (first < 0)
            first = static_cast<std::int64_t>(visibleFirst);
        if (last < 0)
            last = static_cast<std::int64_t>(visibleLast);
    }
    if (index < first || index > last)
        return;
    RedrawItems(static_cast<int>(std::max(index, first)), static_cast<int>(last));
}

// ---- Input ----

BOOL CVListCtrl::OnInputNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (!pNMHDR)
        return FALSE;
    switch (pNMHDR->code) {
    case LVN_KEYDOWN:
        if (OnKeyDownNotify(*reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR))) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    case NM_CLICK:
        OnClickNotify(*reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR));
        return FALSE;
    case LVN_ODFINDITEMW:
        *pResult = OnFindItemNotify(*reinterpret_cast<const NMLVFINDITEMW*>(pNMHDR));
        return TRUE;
    case LVN_ITEMCHANGED:
        if (OnItemChangedNotify(*reinterpret_cast<const NMLISTVIEW*>(pNMHDR))) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    case LVN_COLUMNCLICK:
        if (OnColumnClickNotify(*reinterpret_cast<const NMLISTVIEW*>(pNMHDR))) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Returns true when the key has been dealt with here and the list should not act on it too.
bool CVListCtrl::OnKeyDownNotify(const NMLVKEYDOWN& key)
{
    const bool control = ControlDown();
    const bool shift = ShiftDown();
    const bool alt = AltDown();
    switch (key.wVKey) {
    case kVkSpace:
        // Without check boxes the space key is left to the list.
        if (!(GetExtendedStyle() & LVS_EX_CHECKBOXES))
            break;
        ToggleSelectedRowsCheck();
        return true;
    case kVkDelete:
        if (m_uiNotifyDeleteKey == 0 || control || alt)
            break;
        // The key counts as handled even with nothing selected; the parent just isn't told.
        if (HasSelection())
            NotifyParent(m_uiNotifyDeleteKey, static_cast<UINT_PTR>(GetDlgCtrlID()));
        return true;
    case 'A':
        if (!control || shift || alt || !m_bSelectionEnabled)
            break;
        StopDrawing();
        SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        ResumeDrawing();
        InvalidateList();
        return true;
    case 'I': {
        if (!control || shift || alt || !m_bSelectionEnabled)
            break;
        const CWaitCursor wait;
        // None or all selected is settled with one change for all items. Only a mixed selection
        // needs the row-by-row inversion.
        const std::size_t selected = GetSelectedCount();
        if (selected == 0)
            SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        else if (selected >= m_dequeRows.size())
            SetItemState(-1, 0, LVIS_SELECTED);
        else
            InvertSelection();
        return true;
    }
    case kVkPageUp:
    case kVkPageDown:
    case kVkEnd:
    case kVkHome:
    case kVkUp:
    case kVkDown:
    case kVkLeft:
    case kVkRight: {
        const bool horizontal = key.wVKey == kVkLeft || key.wVKey == kVkRight;
        // After the list has moved, as the window's own key-down comes after the list's.
        if (QTableView* view = View())
            QMetaObject::invokeMethod(
                view, [this, horizontal] { OnViewScrolled(horizontal); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return false;
}

void CVListCtrl::OnClickNotify(const NMITEMACTIVATE& click)
{
    if (!(GetExtendedStyle() & LVS_EX_CHECKBOXES))
        return;
    LVHITTESTINFO hit;
    hit.pt = click.ptAction;
    const int item = HitTest(&hit);
    if (item < 0 || static_cast<std::size_t>(item) >= m_dequeRows.size() || hit.flags != LVHT_ONITEMSTATEICON)
        return;
    // On a row within a selection of several, the new state comes from the clicked row and goes to
    // all selected ones. Clicking an unchecked row among three checks all three, whatever the
    // others were. Otherwise just the clicked row is toggled.
    const auto index = static_cast<std::uint64_t>(item);
    if (IsRowSelectedAt(index) && GetSelectedCount() > 1)
        SetSelectedRowsCheck(!m_dequeRows[index]->IsChecked());
    else
        ToggleRowCheck(index);
    if (QAbstractItemView* view = ActiveView())
        view->setFocus(Qt::MouseFocusReason);
}

// Returns the index of the first row whose text in the leftmost column begins with the wanted
// text, ignoring case, or -1. The leftmost column is taken from the display order, so it follows
// columns that the user has dragged.
LRESULT CVListCtrl::OnFindItemNotify(const NMLVFINDITEMW& find)
{
    if (!(find.lvfi.flags & LVFI_STRING) || !find.lvfi.psz || m_dequeRows.empty())
        return -1;
    // The column at display position 0 is searched.
    const int count = GetColumnCount();
    if (count == 0)
        return -1;
    std::vector<int> order(static_cast<std::size_t>(count));
    if (!GetColumnOrderArray(order.data(), count))
        return -1;
    const std::int32_t id = GetColumnIdAt(order[0]);
    const auto displayed = m_mapDisplayedColumns.find(id);
    if (displayed == m_mapDisplayedColumns.end())
        return -1;
    const SVListCtrlColumnADInfo& text = displayed->second->m_ValueText;
    // The column's own texter is used when it has one, so that the search compares text formatted
    // as the column asks.
    const KezAD::ADTexterBase& texter = text.m_pTexter ? *text.m_pTexter : KezAD::GetPlainTexter();
    const KezAD::ADTexterNullBase& nullTexter = KezAD::GetGlobalDefaultNullTexter();

    const std::wstring wanted = kez::utils::CaseFold(find.lvfi.psz);
    const std::size_t rows = m_dequeRows.size();
    std::size_t start = find.iStart < 0 ? 0 : static_cast<std::size_t>(find.iStart);
    if (start >= rows)
        start = 0;
    std::wstring cell;
    for (std::size_t step = 0; step < rows; ++step) {
        // Wraps round, so each row is tried once: from 8 in a list of 10 the order is 8, 9, 0 and
        // on to 7.
        const std::size_t i = (start + step) % rows;
        const CRowForVListCtrl* row = m_dequeRows[i];
        const KezAD::ADBase* value = row ? row->FindValue(static_cast<unsigned int>(id)) : nullptr;
        if (!value)
            continue;
        cell.clear();
        KezAD::GetText(value, cell, texter, nullTexter);
        if (kez::utils::CaseFold(cell).starts_with(wanted))
            return static_cast<LRESULT>(i);
    }
    return -1;
}

// Keeps the mark from which a Shift selection is measured, and the ranges chosen so far. In icon
// view it also rebuilds the selection, so that it covers the run of indices between mark and item.
bool CVListCtrl::OnItemChangedNotify(const NMLISTVIEW& change)
{
    // The icon view branch below changes item states itself, and those changes are reported here
    // too. Answering true ends them at once, before they can move the mark or add ranges.
    if (m_bRangeSelectionGuard)
        return true;
    const bool becameSelected = (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
                                !(change.uOldState & LVIS_SELECTED) && change.iItem >= 0;
    if (!becameSelected)
        return false;
    const auto item = static_cast<std::uint64_t>(change.iItem);
    // A Shift selection reaches to the item the user went to; the other items it took in
    // on the way are told too, but only the focused one makes the range.
    if (ShiftDown() && GetNextItem(-1, LVNI_FOCUSED) >= 0 && GetNextItem(-1, LVNI_FOCUSED) != change.iItem)
        return false;
    // Selecting without Shift, or with no mark yet, makes this item the mark. Shift selections
    // leave it alone: with the mark at 3, going to 7 gives 3 to 7, and then going to 1 gives 1 to
    // 3.
    if (!ShiftDown() || m_i64SelectionMark < 0) {
        m_i64SelectionMark = change.iItem;
        return false;
    }
    const auto mark = static_cast<std::uint64_t>(m_i64SelectionMark);
    const std::pair<std::uint64_t, std::uint64_t> range{std::min(mark, item), std::max(mark, item)};
    const bool control = ControlDown();
    if (GetViewStyle() == LVS_ICON) {
        m_bRangeSelectionGuard = true;
        StopDrawing();
        SetItemState(-1, 0, LVIS_SELECTED);
        // With Ctrl the earlier ranges are selected again, because all items have just been
        // cleared; without it they are forgotten and the new range stands alone.
        if (control) {
            for (const auto& [first, last] : m_vecSelectedRanges)
                SelectIndexRange(first, last);
        } else {
            m_vecSelectedRanges.clear();
        }
        SelectIndexRange(range.first, range.second);
        ResumeDrawing();
        InvalidateList();
        m_bRangeSelectionGuard = false;
    } else if (!control) {
        m_vecSelectedRanges.clear();
    }
    m_vecSelectedRanges.push_back(range);
    return false;
}

// Ctrl, Shift and Alt are read at the click and handed on to the sort, Alt in reverse. With header
// sorting off the click is left unhandled.
bool CVListCtrl::OnColumnClickNotify(const NMLISTVIEW& click)
{
    if (!m_bSortOnHeaderClick)
        return false;
    SortByColumnIndex(click.iSubItem, true, ControlDown(), ShiftDown(), !AltDown());
    return true;
}

void CVListCtrl::ScrollView(bool horizontal, int code)
{
    ScrollByCode(horizontal, code);
}

// The low word of wParam carries the scroll code. The parent is told after the scroll, so it finds
// the list at its new position.
LRESULT CVListCtrl::OnVScrollMessage(WPARAM wParam, LPARAM lParam)
{
    ScrollView(false, static_cast<int>(LOWORD(static_cast<DWORD_PTR>(wParam))));
    NotifyParent(m_uiNotifyVScroll, 0);
    return 0;
}

LRESULT CVListCtrl::OnHScrollMessage(WPARAM wParam, LPARAM lParam)
{
    ScrollView(true, static_cast<int>(LOWORD(static_cast<DWORD_PTR>(wParam))));
    // Unlike the vertical case, the parent hears of a sideways scroll only while horizontal
    // syncing is on.
    if (m_bSyncHorizontalScrolling)
        NotifyParent(m_uiNotifyHScroll, 0);
    return 0;
}

LRESULT CVListCtrl::OnMouseWheelMessage(WPARAM wParam, LPARAM lParam)
{
    const int lines = kez::ui::WheelScrollLines();
    // The delta is signed: a notch towards the user arrives as 65416 in the high word and becomes
    // -120 only through the cast to short.
    const auto delta = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam)));
    const bool horizontal = LOWORD(static_cast<DWORD_PTR>(wParam)) != 0;
    const UINT message = horizontal ? kWmHScroll : kWmVScroll;
    // A negative setting stands for scrolling by pages: each wheel message moves one page,
    // whatever the size of its delta.
    if (lines < 0) {
        ::SendMessageW(m_hWnd, message, delta > 0 ? kSbPageUp : kSbPageDown, 0);
        return 0;
    }
    // The list itself scrolls one line per notch; the rest of the system's lines are ours.
    // A setting of more lines than the list has items scrolls no further than its end.
    const long long n =
        std::min<long long>(std::abs(static_cast<int>(delta)) * static_cast<long long>(lines) / kWheelDelta,
                            static_cast<long long>(m_dequeRows.size()) + 1);
    // Starts at 1 to leave out the line the list scrolls itself. One notch at 3 lines gives n = 3
    // and two messages here. A delta of 30 gives 90 / 120 = 0 and sends none.
    for (long long i = 1; i < n; ++i)
        ::SendMessageW(m_hWnd, message, delta > 0 ? kSbLineUp : kSbLineDown, 0);
    return 0;
}
