/*
 * Runs an owner-data list on a QTableView: the model knows the item count and columns, and
 * RequestCellText asks the owner for a cell's text with LVN_GETDISPINFOW. CreateWidget builds the
 * view, model and bridge, WM_CREATE puts a header window over the view's header, and WM_NCDESTROY
 * detaches the list from them. The OnView methods turn view events into notifications, which
 * SendNotify offers to OnReflectedNotify first and then to the parent. m_focusRow holds the
 * focused row as the owner knows it, and m_bulkChange silences the reports for single rows while
 * many change at once.
 */
#include "platform/ui/ListCtrl.h"

#include "platform/ui/ListCtrlBridge.h"
#include "platform/ui/ListCtrlModel.h"
#include "platform/win/Messages.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

// Room the platform leaves around a cell's or header's text when sizing to it.
constexpr int kTextPadding = 12;
// A handler that points the display text at its own string must terminate it; this only
// bounds the read of one that does not.
constexpr std::size_t kForeignTextMax = 32767;

// Cut text is still terminated: a buffer of 4 given "Name" receives "Nam". Without a usable buffer
// nothing is written.
void CopyTruncated(const QString& text, LPWSTR buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    const std::wstring wide = text.toStdWString();
    const auto count = std::min<std::size_t>(wide.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(wide.begin(), count, buffer);
    buffer[count] = L'\0';
}

// Goes through the signed type, so -1 sent as a WPARAM comes back as -1.
int ToInt(WPARAM value)
{
    return static_cast<int>(static_cast<LONG_PTR>(value));
}

} // namespace

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl()
{
    // Here rather than in CWnd's destructor: the header member must go with the list.
    if (m_hWnd)
        DestroyWindow();
    // Covers a list whose window never came to be or is already gone. After WM_NCDESTROY has
    // detached it, this finds nothing left to do.
    Detach();
}

QWidget* CListCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* view = new QTableView(parentWidget);
    auto* model = new kez::ui::ListCtrlModel(view);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((cs.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(false);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Rows of one fixed height, so the view places any of a million rows without asking.
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view->fontMetrics().height() + 4);

    QHeaderView* columns = view->horizontalHeader();
    // Lets SetColumnWidth take a column down to 0.
    columns->setMinimumSectionSize(0);
    columns->setStretchLastSection(false);
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    // SetExtendedStyle may have run before there was a view, so the stored style is applied here.
    columns->setSectionsMovable((m_extendedStyle & LVS_EX_HEADERDRAGDROP) != 0);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    if (cs.style & LVS_NOCOLUMNHEADER)
        columns->hide();

    // The callback captures this, and the model belongs to the view, not to the list. Detach
    // therefore has to clear it before the list goes.
    model->SetCellText([this](int row, int column) { return RequestCellText(row, column); });
    m_view = view;
    m_model = model;
    m_bridge = std::make_unique<kez::ui::ListCtrlBridge>(this, view);
    return view;
}

// Cuts the ties in both directions: the bridge, which holds this list, goes first, then the
// model's callback. The view and model themselves are not deleted here. Calling it twice does no
// harm.
void CListCtrl::Detach()
{
    m_bridge.reset();
    if (m_model)
        m_model->SetCellText(nullptr);
    m_model = nullptr;
    m_view = nullptr;
}

BOOL CListCtrl::OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    // FALSE lets SendNotify go on to the parent; TRUE would end the notification there, with
    // *pResult as the answer.
    return FALSE;
}

// Fills in the sender, so callers set just the code and their own fields. The header must be the
// one inside the full notification structure, because the receiver casts the pointer back to that.
// What a handler writes into the structure is visible to the caller afterwards, and
// RequestCellText depends on it.
LRESULT CListCtrl::SendNotify(NMHDR& hdr)
{
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    if (!m_hWnd)
        return 0;
    LRESULT result = 0;
    if (OnReflectedNotify(&hdr, &result))
        return result;
    const CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd())
        return 0;
    return ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

QString CListCtrl::RequestCellText(int row, int column)
{
    // Checked against the current count and columns, so the owner is not asked about an item that
    // no longer exists.
    if (!m_hWnd || !m_model || row < 0 || row >= m_model->ItemCount() || !m_model->GetColumn(column))
        return QString();
    // Zeroed, so a handler that writes nothing yields empty text.
    wchar_t buffer[kDisplayTextMax] = {};
    NMLVDISPINFO info;
    info.hdr.code = LVN_GETDISPINFOW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = kDisplayTextMax;
    SendNotify(info.hdr);
    // A handler may answer by filling the buffer or by pointing pszText at a string of its own.
    // Clearing the mask or the pointer means no text.
    if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText)
        return QString();
    const bool own = info.item.pszText == buffer;
    // The bound depends on whose string it is, so a full buffer without a terminator is not read
    // past its end.
    const std::size_t length = ::wcsnlen(info.item.pszText, own ? kDisplayTextMax : kForeignTextMax);
    return QString::fromWCharArray(info.item.pszText, static_cast<qsizetype>(length));
}

int CListCtrl::GetItemCount() const
{
    return m_model ? m_model->ItemCount() : 0;
}

BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags)
{
    if (!m_model || iCount < 0)
        return FALSE;
    // The platform tells nothing about items that a new count drops.
    m_bulkChange = true;
    m_model->SetItemCount(iCount);
    m_bulkChange = false;
    // The current row may have gone with the dropped items, so the focus is read back from the
    // view, without a notification.
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    m_focusRow = current.isValid() ? current.row() : -1;
    // The owner's data may have changed even if the count has not, so the page is repainted unless
    // the caller declines.
    if (!(dwFlags & LVSICF_NOINVALIDATEALL))
        m_view->viewport()->update();
    return TRUE;
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    if (!m_model || !pColumn || nCol < 0)
        return -1;
    kez::ui::ListCtrlModel::Column column;
    if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText)
        column.text = QString::fromWCharArray(pColumn->pszText);
    if (pColumn->mask & LVCF_FMT)
        column.format = pColumn->fmt;
    const bool hasSubItem = (pColumn->mask & LVCF_SUBITEM) != 0;
    column.subItem = hasSubItem ? pColumn->iSubItem : 0;
    const int index = m_model->InsertColumn(nCol, std::move(column));
    // Without LVCF_SUBITEM the subitem is the column's own index, which is known for certain once
    // the model has answered. That is why the column is set a second time.
    if (!hasSubItem) {
        kez::ui::ListCtrlModel::Column named = *m_model->GetColumn(index);
        named.subItem = index;
        m_model->SetColumn(index, named);
    }
    QHeaderView* header = m_view->horizontalHeader();
    if (pColumn->mask & LVCF_WIDTH)
        header->resizeSection(index, std::max(pColumn->cx, 0));
    // moveSection works on display positions, so the index is translated first. An order out of
    // range is ignored and the column stays where it was inserted.
    if ((pColumn->mask & LVCF_ORDER) && pColumn->iOrder >= 0 && pColumn->iOrder < header->count())
        header->moveSection(header->visualIndex(index), pColumn->iOrder);
    return index;
}

int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_FMT;
    // The structure wants a writable pointer, but the other overload just reads the text.
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading ? lpszColumnHeading : L"");
    column.fmt = nFormat;
    // A width or subitem of -1 leaves its mask bit off, so the column gets the header's default
    // width or its own index as the subitem.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    return m_model && m_model->RemoveColumn(nCol) ? TRUE : FALSE;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    // The mask in pColumn chooses which fields are filled. For the text the caller also provides
    // pszText and its size in cchTextMax.
    const kez::ui::ListCtrlModel::Column* column = m_model ? m_model->GetColumn(nCol) : nullptr;
    if (!column || !pColumn)
        return FALSE;
    const QHeaderView* header = m_view->horizontalHeader();
    if (pColumn->mask & LVCF_FMT)
        pColumn->fmt = column->format;
    if (pColumn->mask & LVCF_WIDTH)
        pColumn->cx = header->sectionSize(nCol);
    if (pColumn->mask & LVCF_TEXT)
        CopyTruncated(column->text, pColumn->pszText, pColumn->cchTextMax);
    if (pColumn->mask & LVCF_SUBITEM)
        pColumn->iSubItem = column->subItem;
    if (pColumn->mask & LVCF_ORDER)
        pColumn->iOrder = header->visualIndex(nCol);
    return TRUE;
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    const kez::ui::ListCtrlModel::Column* existing = m_model ? m_model->GetColumn(nCol) : nullptr;
    if (!existing || !pColumn)
        return FALSE;
    // Starts from a copy, so fields outside the mask keep their values and the model receives the
    // change in one call.
    kez::ui::ListCtrlModel::Column column = *existing;
    if (pColumn->mask & LVCF_FMT)
        column.format = pColumn->fmt;
    if (pColumn->mask & LVCF_TEXT)
        column.text = pColumn->pszText ? QString::fromWCharArray(pColumn->pszText) : QString();
    if (pColumn->mask & LVCF_SUBITEM)
        column.subItem = pColumn->iSubItem;
    m_model->SetColumn(nCol, column);
    QHeaderView* header = m_view->horizontalHeader();
    if (pColumn->mask & LVCF_WIDTH)
        header->resizeSection(nCol, std::max(pColumn->cx, 0));
    if ((pColumn->mask & LVCF_ORDER) && pColumn->iOrder >= 0 && pColumn->iOrder < header->count())
        header->moveSection(header->visualIndex(nCol), pColumn->iOrder);
    return TRUE;
}

int CListCtrl::AutoWidth(int nCol, bool useHeader) const
{
    const QHeaderView* header = m_view->horizontalHeader();
    if (useHeader) {
        const int width = header->fontMetrics().horizontalAdvance(m_model->GetColumn(nCol)->text) + kTextPadding;
        // The column displayed last also fills what is left of the view. If the viewport is 500
        // wide, the others take 380 and the heading needs 72, it gets 120. Display position
        // decides this, not the column's index.
        if (header->visualIndex(nCol) != header->count() - 1)
            return width;
        int others = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (i != nCol)
                others += header->sectionSize(i);
        }
        return std::max(width, m_view->viewport()->width() - others);
    }
    // Owner data: only the rows on the page are asked, as the platform does.
    const QFontMetrics metrics = m_view->fontMetrics();
    const int top = GetTopIndex();
    // The extra row is the one that may be cut off at the bottom of the page. An empty list asks
    // for nothing and yields the padding alone.
    const int end = std::min(GetItemCount(), top + std::max(GetCountPerPage(), 1) + 1);
    int widest = 0;
    // RequestCellText is not const because it sends a notification to the owner.
    auto* self = const_cast<CListCtrl*>(this);
    for (int row = top; row < end; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(self->RequestCellText(row, nCol)));
    return widest + kTextPadding;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    if (!m_model || !m_model->GetColumn(nCol))
        return FALSE;
    // The autosize values are negative, so they must be replaced by a real width before negative
    // widths are raised to 0.
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
        cx = AutoWidth(nCol, cx == LVSCW_AUTOSIZE_USEHEADER);
    m_view->horizontalHeader()->resizeSection(nCol, std::max(cx, 0));
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    if (!m_model || !m_model->GetColumn(nCol))
        return 0;
    return m_view->horizontalHeader()->sectionSize(nCol);
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) const
{
    // Goes through the header window, which WM_CREATE makes; until that exists the order can be
    // neither read nor set.
    return m_header.GetSafeHwnd() ? m_header.GetOrderArray(piArray, iCount) : FALSE;
}

BOOL CListCtrl::SetColumnOrderArray(int iCount, LPINT piArray)
{
    return m_header.GetSafeHwnd() ? m_header.SetOrderArray(iCount, piArray) : FALSE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    return m_header.GetSafeHwnd() ? &m_header : nullptr;
}

bool CListCtrl::IsRowSelected(int row) const
{
    return m_view && m_view->selectionModel()->isRowSelected(row, QModelIndex());
}

UINT CListCtrl::NotifiedState(int row) const
{
    // The focus comes from m_focusRow instead of the view's current index. That keeps the state in
    // step with the notifications, including while a focus change is being reported and when the
    // list has no columns.
    return (IsRowSelected(row) ? LVIS_SELECTED : 0u) | (row == m_focusRow ? LVIS_FOCUSED : 0u);
}

// nMask says which state bits to touch and nState gives their new values; nItem -1 stands for all
// items. Changes to all items are reported in one notification, where a change to a single item is
// reported for its row.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    if (!m_model || nItem < -1 || nItem >= GetItemCount())
        return FALSE;
    QItemSelectionModel* selection = m_view->selectionModel();
    const int count = GetItemCount();
    const int columns = m_model->ColumnCount();
    const bool select = (nMask & LVIS_SELECTED) && (nState & LVIS_SELECTED);
    // A selection in the view is made of cells, so a list without columns selects nothing.
    if (select && columns == 0)
        return FALSE;

    if (nItem == -1) {
        // Keeps a change over the whole list from sending one notification for each row.
        m_bulkChange = true;
        if (nMask & LVIS_SELECTED) {
            if (select && count > 0)
                selection->select(QItemSelection(m_model->index(0, 0), m_model->index(count - 1, columns - 1)),
                                  QItemSelectionModel::Select);
            else if (!select)
                selection->clearSelection();
        }
        if ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED)) {
            // NoUpdate moves the current index and leaves the selection alone.
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            // Set by hand, since a list without columns has no current cell whose loss the view
            // could report.
            m_focusRow = -1;
        }
        m_bulkChange = false;
        // Only one item can have the focus, so "all items" can only lose it.
        const UINT changed =
            (nMask & LVIS_SELECTED) | ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED) ? LVIS_FOCUSED : 0u);
        // The old state is taken as the opposite of the new one, not looked up. Selecting all
        // sends old 0 and new LVIS_SELECTED even if some rows were selected before.
        if (changed)
            NotifyItemChanged(-1, ~nState & changed, nState & changed);
        return TRUE;
    }

    if (nMask & LVIS_SELECTED) {
        // Without columns this index is invalid. Selecting has been refused by then, and
        // deselecting is skipped.
        const QModelIndex index = m_model->index(nItem, 0);
        if (select)
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else if (index.isValid())
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    if (nMask & LVIS_FOCUSED) {
        // The focus keeps its column when it changes rows. With no current cell the column is -1,
        // which becomes 0.
        const QModelIndex current = selection->currentIndex();
        if (nState & LVIS_FOCUSED) {
            // Focus needs a cell too; without columns it is kept as notified only.
            if (columns > 0)
                selection->setCurrentIndex(m_model->index(nItem, std::max(current.column(), 0)),
                                           QItemSelectionModel::NoUpdate);
            else if (m_focusRow != nItem)
                OnViewCurrentChanged(nItem, m_focusRow);
        } else if (m_focusRow == nItem) {
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            // If the view had a current cell, its change may have come through
            // OnViewCurrentChanged already. The second check reports the loss here only if that
            // did not happen.
            if (m_focusRow == nItem)
                OnViewCurrentChanged(-1, nItem);
        }
    }
    return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, const LVITEM* pItem)
{
    return pItem ? SetItemState(nItem, pItem->state, pItem->stateMask) : FALSE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    if (!m_model || nItem < 0 || nItem >= GetItemCount())
        return 0;
    return NotifiedState(nItem) & nMask;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    const int count = GetItemCount();
    // The search starts after nItem, so passing each answer back in walks the list; -1 starts at
    // the first row.
    const int start = nItem < 0 ? 0 : nItem + 1;
    if (!m_model || start >= count)
        return -1;
    const bool wantSelected = (nFlags & LVNI_SELECTED) != 0;
    if (nFlags & LVNI_FOCUSED) {
        // There is one focused row at most, so it is either at or after the start or there is no
        // answer. With both flags it must be selected too.
        if (m_focusRow < start || m_focusRow >= count || (wantSelected && !IsRowSelected(m_focusRow)))
            return -1;
        return m_focusRow;
    }
    if (!wantSelected)
        return start;
    int next = -1;
    // Relies on the intervals coming in row order: the first that reaches the start holds the
    // answer. With rows 2 to 4 and 8 to 9 selected, nItem 3 gives 4 and nItem 4 gives 8.
    for (const auto& [first, last] : kez::ui::ListCtrlBridge::RowIntervals(m_view->selectionModel()->selection())) {
        if (last >= start) {
            next = std::max(first, start);
            break;
        }
    }
    return next < count ? next : -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    if (!m_view)
        return 0;
    UINT count = 0;
    // Adds up whole ranges instead of testing each row. The ranges must not overlap, or rows would
    // count twice.
    for (const auto& [first, last] : kez::ui::ListCtrlBridge::RowIntervals(m_view->selectionModel()->selection()))
        count += static_cast<UINT>(last - first + 1);
    return count;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    if (!m_view || nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // The scroll range follows a new item count only after the view's delayed layout.
    m_view->doItemsLayout();
    const int top = GetTopIndex();
    const int perPage = std::max(GetCountPerPage(), 1);
    QScrollBar* bar = m_view->verticalScrollBar();
    // The scroll bar counts rows because of ScrollPerItem. A row above the page becomes the top
    // one, and a row below it becomes the last whole one: for row 25 with 10 to a page the value
    // is 16, which shows 16 to 25.
    if (nItem < top) {
        bar->setValue(nItem);
    } else if (nItem >= top + perPage) {
        const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
        // Only the row right after the whole ones can be partly shown. With rows 20 high and a
        // viewport of 210, 10 fit and the next shows 10 pixels, which is enough if bPartialOK is
        // set.
        const bool partlyShown = nItem == top + perPage && m_view->viewport()->height() > perPage * rowHeight;
        if (!(bPartialOK && partlyShown))
            bar->setValue(nItem - perPage + 1);
    }
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    if (!m_view)
        return 0;
    // At the end of the scroll range the view aligns the last row to the bottom, so its top
    // row may be cut; the platform's top item is always whole.
    const QHeaderView* rows = m_view->verticalHeader();
    // Negative when there is no row at the top edge, as in an empty list.
    const int row = rows->logicalIndexAt(0);
    if (row < 0)
        return 0;
    // A negative position means the row is cut at the top, so the next one counts. The last row
    // has no next one and is answered even when cut.
    if (rows->sectionViewportPosition(row) < 0 && row + 1 < GetItemCount())
        return row + 1;
    return row;
}

int CListCtrl::GetCountPerPage() const
{
    if (!m_view)
        return 0;
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    // Counts whole rows: a viewport of 210 with rows 20 high gives 10.
    return rowHeight > 0 ? m_view->viewport()->height() / rowHeight : 0;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
    if (!m_model || nFirst < 0 || nFirst > nLast)
        return FALSE;
    m_model->RowsChanged(nFirst, nLast);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    // The new style replaces all the flags, so a caller changing one must pass the others again.
    // It also works before the window exists, because the style is stored first.
    const DWORD previous = m_extendedStyle;
    m_extendedStyle = dwNewStyle;
    if (m_view) {
        m_view->horizontalHeader()->setSectionsMovable((dwNewStyle & LVS_EX_HEADERDRAGDROP) != 0);
        m_view->setShowGrid((dwNewStyle & LVS_EX_GRIDLINES) != 0);
    }
    return previous;
}

void CListCtrl::NotifyItemChanged(int item, UINT oldState, UINT newState)
{
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    SendNotify(nm.hdr);
}

void CListCtrl::OnViewSelectionChanged(int firstRow, int lastRow, bool selected)
{
    if (m_bulkChange)
        return;
    for (int row = firstRow; row <= lastRow; ++row) {
        // Read afresh for each row, because a handler called for an earlier row may have changed
        // the selection. A row that no longer matches is skipped.
        const UINT state = NotifiedState(row);
        if (((state & LVIS_SELECTED) != 0) != selected)
            continue;
        // Just the selection bit is flipped to get the old state: a focused row that becomes
        // selected goes from LVIS_FOCUSED to both bits.
        NotifyItemChanged(row, state ^ LVIS_SELECTED, state);
    }
}

// Reports a focus move as two changes: from row 3 to row 7, first 3 loses LVIS_FOCUSED, then 7
// gains it. During a bulk change the row is just remembered.
void CListCtrl::OnViewCurrentChanged(int currentRow, int previousRow)
{
    if (m_bulkChange) {
        m_focusRow = currentRow;
        return;
    }
    const int count = GetItemCount();
    // The row that loses the focus is the one last notified. One beyond the current count has been
    // dropped and gets no notification.
    if (m_focusRow >= 0 && m_focusRow < count && m_focusRow != currentRow) {
        const int lost = m_focusRow;
        // Cleared before sending, so NotifiedState leaves the focus out of the new state and a
        // handler that asks finds no focused item.
        m_focusRow = -1;
        const UINT state = NotifiedState(lost);
        NotifyItemChanged(lost, state | LVIS_FOCUSED, state);
    }
    m_focusRow = currentRow;
    if (currentRow >= 0 && currentRow < count) {
        const UINT state = NotifiedState(currentRow);
        NotifyItemChanged(currentRow, state & ~LVIS_FOCUSED, state);
    }
}

void CListCtrl::OnViewMouse(UINT code, int x, int y)
{
    if (!m_view)
        return;
    NMITEMACTIVATE nm;
    nm.hdr.code = code;
    // x and y are in viewport coordinates. Below the last row iItem is -1 and the notification is
    // still sent, without item states.
    nm.iItem = m_view->rowAt(y);
    // Right of the last column columnAt answers -1, which becomes subitem 0.
    nm.iSubItem = std::max(m_view->columnAt(x), 0);
    nm.ptAction.x = x;
    nm.ptAction.y = y;
    if (nm.iItem >= 0)
        nm.uNewState = nm.uOldState = NotifiedState(nm.iItem);
    SendNotify(nm.hdr);
}

void CListCtrl::OnViewColumnClick(int column)
{
    NMLISTVIEW nm;
    nm.hdr.code = LVN_COLUMNCLICK;
    // No item is involved; iSubItem carries the column.
    nm.iItem = -1;
    nm.iSubItem = column;
    SendNotify(nm.hdr);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The header window needs the list as its parent and the view made by CreateWidget, so
        // this is done at WM_CREATE and not in CreateWidget.
        if (m_view)
            m_header.CreateOver(m_view->horizontalHeader(), this);
        break;
    case WM_NCDESTROY:
        // Done before CWnd handles the message, so the bridge and the model's callback are already
        // gone by then.
        Detach();
        break;
    case LVM_GETITEMCOUNT:
        return GetItemCount();
    case LVM_SETITEMCOUNT:
        return SetItemCountEx(ToInt(wParam), static_cast<DWORD>(lParam));
    case LVM_GETNEXTITEM:
        // The flags are in the low word.
        return GetNextItem(ToInt(wParam), static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETSELECTEDCOUNT:
        return GetSelectedCount();
    case LVM_SETITEMSTATE:
        return SetItemState(ToInt(wParam), reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMSTATE:
        return GetItemState(ToInt(wParam), static_cast<UINT>(lParam));
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(ToInt(wParam), lParam != 0 ? TRUE : FALSE);
    case LVM_REDRAWITEMS:
        return RedrawItems(ToInt(wParam), static_cast<int>(lParam));
    case LVM_GETTOPINDEX:
        return GetTopIndex();
    case LVM_GETCOUNTPERPAGE:
        return GetCountPerPage();
    case LVM_GETCOLUMNWIDTH:
        return GetColumnWidth(ToInt(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The width is a signed low word, so 0xFFFF arrives as -1 and the autosize values keep
        // their meaning.
        return SetColumnWidth(ToInt(wParam), static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(m_header.GetSafeHwnd());
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
