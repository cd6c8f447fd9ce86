/*
 * Puts the platform's list control on Qt views for a list whose rows belong to an owner: a cell's
 * text, image and state are asked for by LVN_GETDISPINFOW when needed. A report table and an icon
 * view laid over it share one model and one selection. WindowProc turns list messages into calls
 * of the public methods, while view events arrive in the OnView methods and leave as notifications
 * through SendNotify. m_focusRow holds the focus as the owner was told it, and m_bulkChange
 * silences single-row notifications during changes to many rows. Layout works in viewport
 * coordinates, and callers get client coordinates.
 */
#include "gui/platform/ui/ListCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/HeaderView.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/ListCtrlDelegate.h"
#include "gui/platform/ui/ListCtrlModel.h"
#include "gui/platform/ui/ListIconView.h"
#include "gui/platform/ui/ScrollDefs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <string>

namespace {

// Room the platform leaves around a cell's or header's text when sizing to it.
constexpr int kTextPadding = 12;
// A handler that points the display text at its own string must terminate it; this only
// bounds the read of one that does not.
constexpr std::size_t kForeignTextMax = 32767;
// Space left of a cell's first part and between its images and text.
constexpr int kCellMargin = 2;
// The platform's type-ahead: keys typed within this time extend the search text.
constexpr qint64 kTypeAheadTimeoutMs = 1000;
constexpr int kCheckBoxSize = 16;

// bufferSize counts the terminator: "Name" into a buffer of 4 gives "Nam". A null or empty buffer
// is left alone.
void CopyTruncated(const QString& text, LPWSTR buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    const std::wstring wide = text.toStdWString();
    const auto count = std::min<std::size_t>(wide.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(wide.begin(), count, buffer);
    buffer[count] = L'\0';
}

// Goes through the signed type so that an item index of -1, which stands for "all items" or "from
// the start", survives the unsigned WPARAM.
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
    // WM_NCDESTROY may have run this already. A second call finds the pointers null and has
    // nothing left to release.
    Detach();
}

// Builds the report table first and the icon view over it, since the latter borrows the former's
// model and selection. The callbacks given out here hold this object's pointer, and Detach takes
// them back.
QWidget* CListCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* view = new QTableView(parentWidget);
    // Set before any header option below, because the table drops its former header along with
    // that header's settings.
    view->setHorizontalHeader(new kez::ui::HeaderView(view));
    auto* model = new kez::ui::ListCtrlModel(view);
    view->setModel(model);
    auto* delegate = new kez::ui::ListCtrlDelegate(this, view);
    view->setItemDelegate(delegate);
    m_delegate = delegate;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((cs.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    // The views open no editor of their own; label editing goes through EditLabel, so the owner
    // can refuse it.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drags start from the control's own watch of the buttons, for either button.
    view->setDragEnabled(false);
    view->setMouseTracking(false);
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
    // Text height plus 4 pixels. SetImageList raises this when images need more, and the paging
    // and scrolling code reads it back as the height of every row.
    rows->setDefaultSectionSize(view->fontMetrics().height() + 4);

    QHeaderView* columns = view->horizontalHeader();
    columns->setMinimumSectionSize(0);
    columns->setStretchLastSection(false);
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    // The extended style can be set before the window exists, when SetExtendedStyle only stores
    // it, so it is applied here.
    columns->setSectionsMovable((m_extendedStyle & LVS_EX_HEADERDRAGDROP) != 0);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    if (cs.style & LVS_NOCOLUMNHEADER)
        columns->hide();

    model->SetCellText([this](int row, int column) { return RequestCellText(row, column); });
    m_view = view;
    m_model = model;

    // The icon views lie over the report and share its model and selection.
    auto* icons = new kez::ui::ListIconView(view);
    icons->setModel(model);
    // Must come after setModel, which gives a view a new selection model of its own. Sharing the
    // table's keeps selection and current item the same when the view type changes.
    icons->setSelectionModel(view->selectionModel());
    icons->setSelectionMode(view->selectionMode());
    icons->SetPaintItem([this](QPainter* painter, const QRect& cell, int row, bool selected, bool current) {
        PaintIconItem(painter, cell, row, selected, current);
    });
    // Only the drawn parts of an item count as a hit, so the gaps between icon and label within a
    // cell do not.
    icons->SetHitFilter([this](int row, const QPoint& pos) {
        const CellLayout layout = LayoutIcon(row);
        return layout.icon.contains(pos) || layout.label.contains(pos) || layout.stateIcon.contains(pos);
    });
    icons->hide();
    m_iconView = icons;
    m_listStyle = static_cast<DWORD>(cs.style) & ~LVS_TYPEMASK;
    ApplyListStyle(static_cast<DWORD>(cs.style));
    m_bridge = std::make_unique<kez::ui::ListCtrlBridge>(this, view, delegate);
    return view;
}

// Cuts every tie between the widgets and this object. Afterwards the null pointers make the public
// methods answer as for a list without a window.
void CListCtrl::Detach()
{
    // An edit cut short by the window's end tells nothing: the owner is going too.
    ++m_editSerial;
    if (m_editor) {
        // Taken out of m_editor first: if destroying the editor leads back to OnEditorDone, that
        // finds no editor and sends nothing.
        std::unique_ptr<CEdit> editor = std::move(m_editor);
        editor->DestroyWindow();
    }
    m_editItem = -1;
    m_bridge.reset();
    if (m_model)
        m_model->SetCellText(nullptr);
    if (m_iconView) {
        m_iconView->SetPaintItem(nullptr);
        m_iconView->SetHitFilter(nullptr);
    }
    m_model = nullptr;
    m_view = nullptr;
    m_iconView = nullptr;
}

// Hook for derived classes to see the control's own notifications before the parent. FALSE passes
// them on.
BOOL CListCtrl::OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    return FALSE;
}

// The header has to be the first member of the caller's record, since receivers get only its
// address and cast it back to the full type. A handler in this class that returns nonzero ends the
// matter and its result is the answer; otherwise the parent's reply is. Without a window or parent
// the answer is 0.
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

// Asks the owner for one cell. The mask says what is wanted, and a field is taken only if its bit
// is still set in the returned mask, so an owner can clear a bit for what it did not supply. A row
// or column outside the model gives an empty cell and sends nothing.
kez::ui::ListCellDisplay CListCtrl::Request(int row, int column, UINT mask)
{
    kez::ui::ListCellDisplay cell;
    if (!m_hWnd || !m_model || row < 0 || row >= m_model->ItemCount() || !m_model->GetColumn(column))
        return cell;
    wchar_t buffer[kDisplayTextMax] = {};
    NMLVDISPINFO info;
    info.hdr.code = LVN_GETDISPINFOW;
    info.item.mask = mask;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = kDisplayTextMax;
    // An owner that keeps the image bit but sets no index thus leaves -1, not the first image.
    info.item.iImage = -1;
    // Selection, focus and drop highlight are kept by the control itself, so only the state image
    // and overlay bits are asked from the owner.
    if (mask & LVIF_STATE)
        info.item.stateMask = LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK;
    // Taken before the owner is called and held until the text has been copied into the QString;
    // image and state are plain values in the local record and can be read after the unlock.
    LockRowsForPaint();
    SendNotify(info.hdr);
    // Read while the lock is held: the owner's text may live in a row a worker changes.
    if ((mask & LVIF_TEXT) && (info.item.mask & LVIF_TEXT) && info.item.pszText) {
        // The owner may fill the given buffer or point pszText at its own string. The buffer
        // bounds the read in the first case, the larger limit in the second.
        const bool own = info.item.pszText == buffer;
        const std::size_t length = ::wcsnlen(info.item.pszText, own ? kDisplayTextMax : kForeignTextMax);
        cell.text = QString::fromWCharArray(info.item.pszText, static_cast<qsizetype>(length));
    }
    UnlockRowsForPaint();
    if ((mask & LVIF_IMAGE) && (info.item.mask & LVIF_IMAGE))
        cell.image = info.item.iImage;
    if ((mask & LVIF_STATE) && (info.item.mask & LVIF_STATE))
        cell.state = info.item.state & (LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK);
    return cell;
}

QString CListCtrl::RequestCellText(int row, int column)
{
    return Request(row, column, LVIF_TEXT).text;
}

// Asks for no more than will be drawn, which spares the owner work for each painted cell.
kez::ui::ListCellDisplay CListCtrl::RequestCell(int row, int column)
{
    if (!IsReportView()) {
        // The icon views show column 0 whatever column is passed. Only LV_VIEW_ICON uses the
        // normal images; the others use the small ones.
        const CImageList* images = GetView() == LV_VIEW_ICON ? m_normalImages : m_smallImages;
        return Request(row, 0, LVIF_TEXT | (images ? LVIF_IMAGE : 0u) | (GetImageList(LVSIL_STATE) ? LVIF_STATE : 0u));
    }
    UINT mask = LVIF_TEXT;
    if (m_smallImages && (column == 0 || (m_extendedStyle & LVS_EX_SUBITEMIMAGES)))
        mask |= LVIF_IMAGE;
    // The state also carries the overlay, which belongs to the small image, so small images alone
    // are reason enough to ask for it.
    if (column == 0 && (GetImageList(LVSIL_STATE) || m_smallImages))
        mask |= LVIF_STATE;
    return Request(row, column, mask);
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
    // The set is ordered, so everything from the new count on goes at once: with {3, 7} and a new
    // count of 5 only 3 stays.
    m_dropHilited.erase(m_dropHilited.lower_bound(iCount), m_dropHilited.end());
    // The current index is read again instead of trusting signals, as the model change may have
    // dropped or moved it. No focus notification is sent for this.
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    m_focusRow = current.isValid() ? current.row() : -1;
    if (!(dwFlags & LVSICF_NOINVALIDATEALL))
        ActiveViewport()->update();
    return TRUE;
}

// Removes the rows nFirst to nLast, both included. Selection and focus follow through the model,
// while the drop highlights are plain row numbers and have to be shifted here.
BOOL CListCtrl::DeleteItemRange(int nFirst, int nLast, const std::function<void()>& ownerRemoves)
{
    if (!m_model || nFirst < 0 || nLast < nFirst || nLast >= GetItemCount())
        return FALSE;
    m_bulkChange = true;
    m_model->RemoveItems(nFirst, nLast, ownerRemoves);
    m_bulkChange = false;
    const int removed = nLast - nFirst + 1;
    std::set<int> lit;
    // Deleting 3 to 5 turns highlights {1, 4, 8} into {1, 5}: rows before the range stay, those in
    // it go, and later ones move up by 3. The rows come in ascending order, so each is inserted at
    // the end.
    for (const int row : m_dropHilited) {
        if (row < nFirst)
            lit.insert(lit.end(), row);
        else if (row > nLast)
            lit.insert(lit.end(), row - removed);
    }
    m_dropHilited.swap(lit);
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    m_focusRow = current.isValid() ? current.row() : -1;
    return TRUE;
}

// nFirst equal to the item count appends. A count of zero is refused.
BOOL CListCtrl::InsertItemRange(int nFirst, int nCount, const std::function<void()>& ownerInserts)
{
    if (!m_model || nFirst < 0 || nCount <= 0 || nFirst > GetItemCount())
        return FALSE;
    m_bulkChange = true;
    m_model->InsertItems(nFirst, nCount, ownerInserts);
    // New items inside a selected run are not part of it.
    QItemSelectionModel* selection = m_view->selectionModel();
    // A selection is made of cells, so without columns there is nothing to deselect.
    const int columns = m_model->ColumnCount();
    for (int row = nFirst; columns > 0 && row < nFirst + nCount; ++row)
        if (selection->isRowSelected(row, QModelIndex()))
            selection->select(m_model->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    m_bulkChange = false;
    std::set<int> lit;
    // Inserting 2 rows at 4 turns {3, 4} into {3, 6}; a highlight on the insertion row moves with
    // its item.
    for (const int row : m_dropHilited)
        lit.insert(lit.end(), row < nFirst ? row : row + nCount);
    m_dropHilited.swap(lit);
    const QModelIndex current = selection->currentIndex();
    m_focusRow = current.isValid() ? current.row() : -1;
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
    // The model answers with the index the column really got, and all that follows uses that one
    // and not nCol.
    const int index = m_model->InsertColumn(nCol, std::move(column));
    // Without a sub-item of its own the column takes its index as one. The index is known only
    // after the insertion, hence the second pass through the model.
    if (!hasSubItem) {
        kez::ui::ListCtrlModel::Column named = *m_model->GetColumn(index);
        named.subItem = index;
        m_model->SetColumn(index, named);
    }
    QHeaderView* header = m_view->horizontalHeader();
    if (pColumn->mask & LVCF_WIDTH)
        header->resizeSection(index, std::max(pColumn->cx, 0));
    // iOrder is a place on the screen, whereas index is the column's fixed number, so the number
    // is first turned into its present place.
    if ((pColumn->mask & LVCF_ORDER) && pColumn->iOrder >= 0 && pColumn->iOrder < header->count())
        header->moveSection(header->visualIndex(index), pColumn->iOrder);
    return index;
}

// -1 for width or sub-item means "not given" and leaves the bit out of the mask, so the other
// overload applies its default.
int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_FMT;
    // The record wants a writable pointer, but the overload called below only reads the text.
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading ? lpszColumnHeading : L"");
    column.fmt = nFormat;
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

// Starts from a copy of the present column, so whatever the mask leaves out keeps its value. A
// null text with LVCF_TEXT set clears the heading.
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    const kez::ui::ListCtrlModel::Column* existing = m_model ? m_model->GetColumn(nCol) : nullptr;
    if (!existing || !pColumn)
        return FALSE;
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

// Needs a view and a valid column; SetColumnWidth checks both before it calls.
int CListCtrl::AutoWidth(int nCol, bool useHeader) const
{
    const QHeaderView* header = m_view->horizontalHeader();
    if (useHeader) {
        // The header's own layout says what room its text, bitmap and sort mark need.
        const auto* own = dynamic_cast<const kez::ui::HeaderView*>(header);
        const int width = own ? own->FittingWidth(nCol)
                              : header->fontMetrics().horizontalAdvance(m_model->GetColumn(nCol)->text) + kTextPadding;
        // Only the column shown last also takes up the remaining width. In a viewport of 500 with
        // 320 used by the others, a header that needs 90 gets 180.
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
    const int top = ReportTopIndex();
    // One row more than a page covers the one cut off at the bottom. With top row 10 and 20 whole
    // rows, rows 10 to 30 are asked.
    const int end = std::min(GetItemCount(), top + std::max(ReportCountPerPage(), 1) + 1);
    int widest = 0;
    // Asking for text sends a notification and so is not const, although measuring changes nothing
    // in the list.
    auto* self = const_cast<CListCtrl*>(this);
    for (int row = top; row < end; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(self->RequestCellText(row, nCol)));
    // LabelOffset adds the room that LayoutCell puts before the text, so the two have to agree on
    // images and margins.
    return LabelOffset(nCol) + widest + kTextPadding;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    if (!m_model || !m_model->GetColumn(nCol))
        return FALSE;
    // The automatic widths are negative constants, so they must be recognised before the clamp
    // below turns negatives into 0.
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
    return m_header.GetSafeHwnd() ? m_header.GetOrderArray(piArray, iCount) : FALSE;
}

BOOL CListCtrl::SetColumnOrderArray(int iCount, LPINT piArray)
{
    return m_header.GetSafeHwnd() ? m_header.SetOrderArray(iCount, piArray) : FALSE;
}

// The header object gets its window at WM_CREATE; until then, and once that window is gone, the
// answer is null.
CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    return m_header.GetSafeHwnd() ? &m_header : nullptr;
}

bool CListCtrl::IsRowSelected(int row) const
{
    return m_view && m_view->selectionModel()->isRowSelected(row, QModelIndex());
}

// Puts an item's state together from its three keepers: the selection model, m_focusRow and the
// drop highlights. The focus comes from m_focusRow and not from the view's current index, so that
// it changes in step with the notifications.
UINT CListCtrl::NotifiedState(int row) const
{
    return (IsRowSelected(row) ? LVIS_SELECTED : 0u) | (row == m_focusRow ? LVIS_FOCUSED : 0u) |
           (m_dropHilited.count(row) ? LVIS_DROPHILITED : 0u);
}

// Item -1 means all items and leads to one notification for the lot. For a single item the change
// goes to the selection model with m_bulkChange off, so the OnView methods can report it row by
// row.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    if (!m_model || nItem < -1 || nItem >= GetItemCount())
        return FALSE;
    // Drop highlights live outside the selection model and cause no notification, only a repaint,
    // and that only where the set really changed. For all items they can be cleared but not set.
    if (nMask & LVIS_DROPHILITED) {
        const bool on = (nState & LVIS_DROPHILITED) != 0;
        if (nItem == -1 && !on) {
            for (const int row : m_dropHilited)
                m_model->RowsChanged(row, row);
            m_dropHilited.clear();
        } else if (nItem >= 0 && (on ? m_dropHilited.insert(nItem).second : m_dropHilited.erase(nItem) > 0)) {
            m_model->RowsChanged(nItem, nItem);
        }
    }
    QItemSelectionModel* selection = m_view->selectionModel();
    const int count = GetItemCount();
    const int columns = m_model->ColumnCount();
    const bool select = (nMask & LVIS_SELECTED) && (nState & LVIS_SELECTED);
    // A selection in the view is made of cells, so a list without columns selects nothing.
    if (select && columns == 0)
        return FALSE;

    if (nItem == -1) {
        // Keeps the selection change from being reported once per row; the single notification
        // below takes its place.
        m_bulkChange = true;
        if (nMask & LVIS_SELECTED) {
            if (select && count > 0)
                selection->select(QItemSelection(m_model->index(0, 0), m_model->index(count - 1, columns - 1)),
                                  QItemSelectionModel::Select);
            else if (!select)
                selection->clearSelection();
        }
        if ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED)) {
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            m_focusRow = -1;
        }
        m_bulkChange = false;
        // Only one item can have the focus, so "all items" can only lose it.
        const UINT changed =
            (nMask & LVIS_SELECTED) | ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED) ? LVIS_FOCUSED : 0u);
        // The old state is derived from the request and not from the rows: selecting all reports
        // old 0 and new LVIS_SELECTED, clearing all the reverse. It is sent even if no row was
        // affected.
        if (changed)
            NotifyItemChanged(-1, ~nState & changed, nState & changed);
        return TRUE;
    }

    if (nMask & LVIS_SELECTED) {
        const QModelIndex index = m_model->index(nItem, 0);
        if (select)
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else if (index.isValid())
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    if (nMask & LVIS_FOCUSED) {
        const QModelIndex current = selection->currentIndex();
        if (nState & LVIS_FOCUSED) {
            // Focus needs a cell too; without columns it is kept as notified only.
            if (columns > 0)
                selection->setCurrentIndex(m_model->index(nItem, std::max(current.column(), 0)),
                                           QItemSelectionModel::NoUpdate);
            else if (m_focusRow != nItem)
                OnViewCurrentChanged(nItem, m_focusRow);
        } else if (m_focusRow == nItem) {
            // If the view had a current index, its signal may already have led to
            // OnViewCurrentChanged and moved m_focusRow. The check below covers the case without
            // one, as in a list with no columns, so the loss is reported once either way.
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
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

// Looks only at items after nItem, and from the first one if nItem is negative. Without a flag for
// selected or focused the answer is simply the next index.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    const int count = GetItemCount();
    const int start = nItem < 0 ? 0 : nItem + 1;
    if (!m_model || start >= count)
        return -1;
    const bool wantSelected = (nFlags & LVNI_SELECTED) != 0;
    // Only one row can have the focus, so no search is needed: it qualifies if it lies behind
    // nItem and is selected where that is asked for too.
    if (nFlags & LVNI_FOCUSED) {
        if (m_focusRow < start || m_focusRow >= count || (wantSelected && !IsRowSelected(m_focusRow)))
            return -1;
        return m_focusRow;
    }
    if (!wantSelected)
        return start;
    int next = -1;
    // Goes by runs of selected rows, so a large selection costs little. With runs 2-4 and 8-9,
    // nItem 2 gives 3, from within the first run, and nItem 4 gives 8. This relies on the runs
    // coming in ascending order.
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
    for (const auto& [first, last] : kez::ui::ListCtrlBridge::RowIntervals(m_view->selectionModel()->selection()))
        count += static_cast<UINT>(last - first + 1);
    return count;
}

// Scrolls no further than needed: an item above the page becomes its first row, one below it the
// last whole row.
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    if (!m_view || nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    if (!IsReportView()) {
        m_iconView->EnsureItemVisible(nItem, bPartialOK != FALSE);
        return TRUE;
    }
    // The scroll range follows a new item count only after the view's delayed layout.
    m_view->doItemsLayout();
    const int top = ReportTopIndex();
    const int perPage = std::max(ReportCountPerPage(), 1);
    // The table scrolls by item, so the bar's value is the row at the top.
    QScrollBar* bar = m_view->verticalScrollBar();
    if (nItem < top) {
        bar->setValue(nItem);
    } else if (nItem >= top + perPage) {
        const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
        // With a viewport of 105 and rows of 20 a page has 5 whole rows. If the top is 10, row 15
        // shows in the last 5 pixels, which is enough when bPartialOK is set. Otherwise the bar
        // goes to 15 - 5 + 1 = 11, and rows 11 to 15 are whole.
        const bool partlyShown = nItem == top + perPage && m_view->viewport()->height() > perPage * rowHeight;
        if (!(bPartialOK && partlyShown))
            bar->setValue(nItem - perPage + 1);
    }
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    return IsReportView() ? ReportTopIndex() : 0;
}

// Outside the report view there is no paging by rows: the top index is 0 and the page holds all
// items, so a caller that walks the page covers the whole list.
int CListCtrl::GetCountPerPage() const
{
    return IsReportView() ? ReportCountPerPage() : GetItemCount();
}

int CListCtrl::ReportTopIndex() const
{
    if (!m_view)
        return 0;
    // At the end of the scroll range the view aligns the last row to the bottom, so its top
    // row may be cut; the platform's top item is always whole.
    const QHeaderView* rows = m_view->verticalHeader();
    // Negative when no row lies there, as in an empty list.
    const int row = rows->logicalIndexAt(0);
    if (row < 0)
        return 0;
    // A negative position means the row begins above the viewport and is cut. The last item is
    // returned even so, as there is no row after it.
    if (rows->sectionViewportPosition(row) < 0 && row + 1 < GetItemCount())
        return row + 1;
    return row;
}

// Counts whole rows only; a viewport of 105 with rows of 20 gives 5. Callers that divide or page
// by it raise 0 to 1 themselves.
int CListCtrl::ReportCountPerPage() const
{
    if (!m_view)
        return 0;
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    return rowHeight > 0 ? m_view->viewport()->height() / rowHeight : 0;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
    if (!m_model || nFirst < 0 || nFirst > nLast)
        return FALSE;
    m_model->RowsChanged(nFirst, nLast);
    return TRUE;
}

// Works without a window as well: the style is kept and CreateWidget or the drawing code reads it
// later. The full set of bits is replaced; masking is done in WindowProc.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD previous = m_extendedStyle;
    m_extendedStyle = dwNewStyle;
    if (dwNewStyle & LVS_EX_CHECKBOXES)
        EnsureCheckBoxImages();
    if (m_view) {
        m_view->horizontalHeader()->setSectionsMovable((dwNewStyle & LVS_EX_HEADERDRAGDROP) != 0);
        m_view->setShowGrid((dwNewStyle & LVS_EX_GRIDLINES) != 0);
        m_view->viewport()->update();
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

// Reports each row of the range with its old and new state, unless a bulk change is under way.
void CListCtrl::OnViewSelectionChanged(int firstRow, int lastRow, bool selected)
{
    if (m_bulkChange)
        return;
    for (int row = firstRow; row <= lastRow; ++row) {
        const UINT state = NotifiedState(row);
        // Skips a row whose present state does not fit the reported direction, for instance
        // because the handler for an earlier row has changed it meanwhile.
        if (((state & LVIS_SELECTED) != 0) != selected)
            continue;
        // Only the selected bit differs between old and new. A focused row that gets selected is
        // reported as going from LVIS_FOCUSED to LVIS_FOCUSED with LVIS_SELECTED.
        NotifyItemChanged(row, state ^ LVIS_SELECTED, state);
    }
}

// Reports a focus move in two steps, the loss and then the gain. Moving from 3 to 7 sends item 3
// with the focus in its old state only, then item 7 with it in its new state only. During a bulk
// change the row is just remembered.
void CListCtrl::OnViewCurrentChanged(int currentRow, int previousRow)
{
    if (m_bulkChange) {
        m_focusRow = currentRow;
        return;
    }
    const int count = GetItemCount();
    // Goes by the row last told to the owner, not by previousRow, so that each loss matches an
    // earlier gain. A row that no longer exists is passed over.
    if (m_focusRow >= 0 && m_focusRow < count && m_focusRow != currentRow) {
        const int lost = m_focusRow;
        // Cleared before the notification, so a handler that asks for the item's state already
        // finds the focus gone.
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

// x and y are in the coordinates of the active viewport; the owner gets the point in client
// coordinates.
void CListCtrl::OnViewMouse(UINT code, int x, int y)
{
    if (!m_view)
        return;
    NMITEMACTIVATE nm;
    nm.hdr.code = code;
    // In the report the row depends on y alone, so a click to the right of the last column still
    // names its row, with sub-item 0 because columnAt finds no column there.
    nm.iItem = IsReportView() ? m_view->rowAt(y) : ItemAtViewport(QPoint(x, y));
    nm.iSubItem = IsReportView() ? std::max(m_view->columnAt(x), 0) : 0;
    const QPoint client = ClientFromViewport(QPoint(x, y));
    nm.ptAction.x = client.x();
    nm.ptAction.y = client.y();
    if (nm.iItem >= 0)
        nm.uNewState = nm.uOldState = NotifiedState(nm.iItem);
    SendNotify(nm.hdr);
}

void CListCtrl::OnViewColumnClick(int column)
{
    // The header tells the list, which tells its parent.
    m_header.OnHeaderNotify(HDN_ITEMCLICKW, column, 0, nullptr);
    NMLISTVIEW nm;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    SendNotify(nm.hdr);
}

// Maps list messages to the methods above and below. Cases that return do not reach CWnd; those
// that break, such as WM_CREATE and WM_STYLECHANGED, do their part here and are then handled by
// the base class too.
LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (m_view)
            m_header.CreateOver(m_view->horizontalHeader(), this);
        break;
    case WM_NCDESTROY:
        // Done before the base class handles the message, while the window's objects can still be
        // let go in order.
        Detach();
        break;
    case LVM_GETITEMCOUNT:
        return GetItemCount();
    case LVM_SETITEMCOUNT:
        return SetItemCountEx(ToInt(wParam), static_cast<DWORD>(lParam));
    case LVM_GETNEXTITEM:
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
        // The width is the signed low word. Without the cast to SHORT the negative automatic
        // widths would arrive as large positive numbers.
        return SetColumnWidth(ToInt(wParam), static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(m_header.GetSafeHwnd());
    case WM_NOTIFY: {
        // Notifications sent to the list, among them the tooltip text requests it sends itself, go
        // to OnNotify first and reach CWnd only if that returns FALSE.
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        break;
    }
    case LVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(GetTextColor());
    case LVM_SETTEXTCOLOR:
        return SetTextColor(static_cast<COLORREF>(lParam));
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(GetBkColor());
    case LVM_SETBKCOLOR:
        return SetBkColor(static_cast<COLORREF>(lParam));
    case LVM_GETTEXTBKCOLOR:
        return static_cast<LRESULT>(GetTextBkColor());
    case LVM_SETTEXTBKCOLOR:
        return SetTextBkColor(static_cast<COLORREF>(lParam));
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(GetImageList(ToInt(wParam)));
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(SetImageList(reinterpret_cast<CImageList*>(lParam), ToInt(wParam)));
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<LPRECT>(lParam);
        // On the way in, the rectangle's left field holds the code for the wanted part; it is read
        // before the result overwrites it.
        return rect ? GetItemRect(ToInt(wParam), rect, static_cast<UINT>(rect->left)) : FALSE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<LPRECT>(lParam);
        if (!rect)
            return FALSE;
        CRect result;
        // Here top holds the sub-item and left the part. The result goes through a local, so the
        // caller's rectangle stays untouched on failure.
        const BOOL ok = GetSubItemRect(ToInt(wParam), rect->top, rect->left, result);
        if (ok)
            *rect = result;
        return ok;
    }
    case LVM_HITTEST:
        return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_SUBITEMHITTEST:
        return SubItemHitTest(reinterpret_cast<LPLVHITTESTINFO>(lParam));
    case LVM_GETVIEWRECT:
        return GetViewRect(reinterpret_cast<LPRECT>(lParam));
    case LVM_SCROLL:
        return Scroll(CSize(ToInt(wParam), static_cast<int>(lParam)));
    case LVM_GETITEMSPACING:
        return static_cast<LRESULT>(GetItemSpacing(wParam != 0 ? TRUE : FALSE));
    case LVM_SETICONSPACING:
        return static_cast<LRESULT>(SetIconSpacing(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                                                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))));
    case LVM_GETVIEW:
        return static_cast<LRESULT>(GetView());
    case LVM_SETVIEW:
        return SetView(static_cast<DWORD>(wParam));
    case WM_STYLECHANGED:
        // Only a change of the normal style matters here; a change of the extended window style
        // goes straight to the base class.
        if (static_cast<int>(static_cast<LONG_PTR>(wParam)) == GWL_STYLE && lParam)
            ApplyListStyle(reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew);
        break;
    case LVM_GETSTRINGWIDTHW:
        return GetStringWidth(reinterpret_cast<LPCWSTR>(lParam));
    case LVM_EDITLABELW:
        return reinterpret_cast<LRESULT>(EditLabel(ToInt(wParam)));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(GetEditControl() ? GetEditControl()->GetSafeHwnd() : nullptr);
    case LVM_CANCELEDITLABEL:
        CancelEditLabel();
        return 0;
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(GetExtendedStyle());
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // wParam masks the bits to change; 0 changes all.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
        return static_cast<LRESULT>(
            SetExtendedStyle((GetExtendedStyle() & ~mask) | (static_cast<DWORD>(lParam) & mask)));
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Hook for derived classes; FALSE lets WindowProc pass the message on to CWnd.
BOOL CListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return FALSE;
}

// Client coordinates start at the table's contents rectangle, inside its frame, while the viewport
// begins below the header. With a frame of 1 and a header of 24, the viewport's top is 25, so y 10
// becomes 10 + 25 - 1 = 34. The icon view is a child of the table, so its own position is added as
// well.
QPoint CListCtrl::ClientFromViewport(const QPoint& pos) const
{
    if (!m_view)
        return pos;
    if (!IsReportView())
        return pos + m_iconView->geometry().topLeft() + m_iconView->viewport()->geometry().topLeft() -
               m_view->contentsRect().topLeft();
    return pos + m_view->viewport()->geometry().topLeft() - m_view->contentsRect().topLeft();
}

// The exact reverse of ClientFromViewport; a change to one needs the same change in the other, or
// hit tests and rectangles drift apart.
QPoint CListCtrl::ViewportFromClient(const QPoint& pos) const
{
    if (!m_view)
        return pos;
    if (!IsReportView())
        return pos - m_iconView->geometry().topLeft() - m_iconView->viewport()->geometry().topLeft() +
               m_view->contentsRect().topLeft();
    return pos - m_view->viewport()->geometry().topLeft() + m_view->contentsRect().topLeft();
}

namespace {

// The colour is stored even without a view, so one set before the window exists is kept.
BOOL SetColor(COLORREF& member, COLORREF color, QTableView* view)
{
    member = color;
    if (view) {
        view->viewport()->update();
        // The icon views are the report's children.
        for (QAbstractItemView* child : view->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
            child->viewport()->update();
    }
    return TRUE;
}

// QRect counts its right and bottom edge as inside, RECT does not, hence the added 1: a width of
// 10 at 0 has right() 9 and becomes a RECT from 0 to 10.
RECT ToRect(const QRect& rect)
{
    return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

} // namespace

BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    return SetColor(m_textColor, cr, m_view);
}

BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    return SetColor(m_textBkColor, cr, m_view);
}

BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    if (m_view) {
        // The area below the last row shows the background colour too.
        QPalette palette = m_view->palette();
        // Both special values mean no colour of the list's own, so the application's base colour
        // is put back.
        const QColor base =
            cr == CLR_DEFAULT || cr == CLR_NONE ? QApplication::palette(m_view).color(QPalette::Base) : ToQColor(cr);
        palette.setColor(QPalette::Base, base);
        m_view->setPalette(palette);
        if (m_iconView)
            m_iconView->setPalette(palette);
    }
    return SetColor(m_bkColor, cr, m_view);
}

// Draws the images once, with the application's style. The unchecked box comes first and the
// checked one second, which as state images, counted from 1, makes them 1 and 2.
void CListCtrl::EnsureCheckBoxImages()
{
    if (m_checkBoxImages)
        return;
    auto images = std::make_unique<CImageList>();
    images->Create(kCheckBoxSize, kCheckBoxSize, ILC_COLOR32 | ILC_MASK, 2, 0);
    for (const bool checked : {false, true}) {
        QPixmap pixmap(kCheckBoxSize, kCheckBoxSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QStyleOptionButton option;
        option.rect = QRect(1, 1, kCheckBoxSize - 2, kCheckBoxSize - 2);
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        option.palette = QApplication::palette();
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
        // The painter has to let go of the pixmap before the image list takes it.
        painter.end();
        images->Add(pixmap);
    }
    m_checkBoxImages = std::move(images);
}

// Keeps only the pointer, so the caller's list must outlive its use here or be replaced first. The
// answer is the former list, or null for an unknown type.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    CImageList** slot = nImageListType == LVSIL_NORMAL  ? &m_normalImages
                        : nImageListType == LVSIL_SMALL ? &m_smallImages
                        : nImageListType == LVSIL_STATE ? &m_stateImages
                                                        : nullptr;
    if (!slot)
        return nullptr;
    CImageList* previous = *slot;
    // With check boxes on and no state list set, the built-in images were the ones in use, so they
    // are what gets reported as the former list. They stay owned by the control.
    if (nImageListType == LVSIL_STATE && !previous && (m_extendedStyle & LVS_EX_CHECKBOXES))
        previous = m_checkBoxImages.get();
    *slot = pImageList;
    if (m_view) {
        // Rows grow to hold the images, never shrink below the text.
        int cx = 0;
        int cy = 0;
        // The normal images play no part, as the report does not draw them. With rows of 20,
        // images 32 high give 34; a smaller list set later leaves that height as it is.
        for (const CImageList* list : {m_smallImages, GetImageList(LVSIL_STATE)}) {
            if (list && list->GetIconSize(cx, cy)) {
                QHeaderView* rows = m_view->verticalHeader();
                rows->setDefaultSectionSize(std::max(rows->defaultSectionSize(), cy + 2));
            }
        }
        m_view->viewport()->update();
    }
    return previous;
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    switch (nImageList) {
    case LVSIL_NORMAL:
        return m_normalImages;
    case LVSIL_SMALL:
        return m_smallImages;
    case LVSIL_STATE:
        // A state list set by the caller goes before the built-in check boxes.
        if (!m_stateImages && (m_extendedStyle & LVS_EX_CHECKBOXES))
            return m_checkBoxImages.get();
        return m_stateImages;
    default:
        return nullptr;
    }
}

// The distance from a cell's left edge to its text. With state and small images 16 wide, column 0
// gives 2 + 18 + 18 = 38. It has to follow the same rules as LayoutCell.
int CListCtrl::LabelOffset(int column) const
{
    int offset = kCellMargin;
    int cx = 0;
    int cy = 0;
    const auto add = [&](const CImageList* list) {
        if (list && list->GetIconSize(cx, cy))
            offset += cx + kCellMargin;
    };
    if (column == 0)
        add(GetImageList(LVSIL_STATE));
    if (column == 0 || (m_extendedStyle & LVS_EX_SUBITEMIMAGES))
        add(m_smallImages);
    return offset;
}

// Places state icon, icon and label from left to right, in viewport coordinates. In a 100 wide
// cell at 0 with both image lists 16 wide, the state icon starts at 2, the icon at 20 and the
// label at 38 with 62 left for it. Hit tests, item rectangles, the label editor and the tip for
// cut text all rely on this layout.
CListCtrl::CellLayout CListCtrl::LayoutCell(int row, int column) const
{
    CellLayout layout;
    if (!m_model || !m_view)
        return layout;
    const QHeaderView* rows = m_view->verticalHeader();
    const QHeaderView* columns = m_view->horizontalHeader();
    const int top = rows->sectionViewportPosition(row);
    const int height = rows->defaultSectionSize();
    layout.cell = QRect(columns->sectionViewportPosition(column), top, columns->sectionSize(column), height);
    int x = layout.cell.left() + kCellMargin;
    int cx = 0;
    int cy = 0;
    auto place = [&](const CImageList* list) {
        // No images: an empty rectangle at the present place, and x does not move, so the next
        // part takes the room.
        if (!list || !list->GetIconSize(cx, cy))
            return QRect(x, top, 0, height);
        // Centred in the row: an image of 16 in a row of 20 starts 2 pixels down. x moves on for
        // the next part.
        const QRect rect(x, top + (height - cy) / 2, cx, cy);
        x += cx + kCellMargin;
        return rect;
    };
    if (column == 0)
        layout.stateIcon = place(GetImageList(LVSIL_STATE));
    if (column == 0 || (m_extendedStyle & LVS_EX_SUBITEMIMAGES))
        layout.icon = place(m_smallImages);
    else
        layout.icon = QRect(x, top, 0, height);
    // right() is the last pixel inside the cell, hence the added 1. The width stops at 0 when the
    // images fill the cell.
    layout.label = QRect(x, top, std::max(layout.cell.right() + 1 - x, 0), height);
    // Nothing spills out of a narrow (or zero-width) column.
    layout.stateIcon = layout.stateIcon.intersected(layout.cell);
    layout.icon = layout.icon.intersected(layout.cell);
    layout.label = layout.label.intersected(layout.cell);
    return layout;
}

// The rectangle is in client coordinates. A list without columns has no cells and fails, as does
// an unknown part code.
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!m_model || !lpRect || nItem < 0 || nItem >= GetItemCount() || m_model->ColumnCount() == 0)
        return FALSE;
    const CellLayout first = IsReportView() ? LayoutCell(nItem, 0) : LayoutIcon(nItem);
    QRect rect;
    if (!IsReportView() && (nCode == LVIR_BOUNDS || nCode == LVIR_SELECTBOUNDS)) {
        rect = first.icon.united(first.label);
        // In the icon views the state icon belongs to the full bounds but not to the selection
        // bounds.
        if (nCode == LVIR_BOUNDS && !first.stateIcon.isEmpty())
            rect = rect.united(first.stateIcon);
        // Only the position is converted; the size is the same in both coordinate systems.
        rect.moveTopLeft(ClientFromViewport(rect.topLeft()));
        *lpRect = ToRect(rect);
        return TRUE;
    }
    switch (nCode) {
    case LVIR_BOUNDS:
    case LVIR_SELECTBOUNDS: {
        const QHeaderView* columns = m_view->horizontalHeader();
        // In the report an item spans all columns, also those scrolled out of sight, so a
        // horizontal scroll makes the left edge negative.
        rect = QRect(-columns->offset(), first.cell.top(), columns->length(), first.cell.height());
        break;
    }
    case LVIR_ICON:
        rect = first.icon;
        break;
    case LVIR_LABEL:
        rect = first.label;
        break;
    default:
        return FALSE;
    }
    rect.moveTopLeft(ClientFromViewport(rect.topLeft()));
    *lpRect = ToRect(rect);
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    if (!m_model || iItem < 0 || iItem >= GetItemCount() || !m_model->GetColumn(iSubItem))
        return FALSE;
    // The icon views show the first column only.
    if (iSubItem != 0 && !IsReportView())
        return FALSE;
    // Column 0 is answered as the item itself, so its bounds are those of the whole row and not of
    // the first cell.
    if (iSubItem == 0) {
        RECT rect;
        if (!GetItemRect(iItem, &rect, static_cast<UINT>(nArea)))
            return FALSE;
        ref = rect;
        return TRUE;
    }
    const CellLayout layout = LayoutCell(iItem, iSubItem);
    QRect rect;
    switch (static_cast<UINT>(nArea)) {
    case LVIR_BOUNDS:
    case LVIR_SELECTBOUNDS:
        rect = layout.cell;
        break;
    case LVIR_ICON:
        rect = layout.icon;
        break;
    case LVIR_LABEL:
        rect = layout.label;
        break;
    default:
        return FALSE;
    }
    rect.moveTopLeft(ClientFromViewport(rect.topLeft()));
    ref = ToRect(rect);
    return TRUE;
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo) const
{
    if (!pInfo)
        return -1;
    // The record is set to "nothing hit" first, so each early return below leaves a valid answer.
    pInfo->iItem = -1;
    pInfo->iSubItem = 0;
    pInfo->flags = LVHT_NOWHERE;
    if (!m_view || !m_model)
        return -1;
    const QPoint pos = ViewportFromClient(QPoint(pInfo->pt.x, pInfo->pt.y));
    const QWidget* viewport = ActiveViewport();
    // A point on the header has a negative y in the viewport's coordinates and hits no item.
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= viewport->width() || pos.y() >= viewport->height())
        return -1;
    if (!IsReportView()) {
        const int item = m_iconView->ItemAt(pos);
        if (item < 0)
            return -1;
        // The icon view finds the item by its cell; a point in that cell but off the drawn parts
        // still counts as no hit.
        const CellLayout layout = LayoutIcon(item);
        if (layout.stateIcon.contains(pos))
            pInfo->flags = LVHT_ONITEMSTATEICON;
        else if (layout.icon.contains(pos))
            pInfo->flags = LVHT_ONITEMICON;
        else if (layout.label.contains(pos))
            pInfo->flags = LVHT_ONITEMLABEL;
        else
            return -1;
        pInfo->iItem = item;
        return item;
    }
    const int row = m_view->rowAt(pos.y());
    const int column = m_view->columnAt(pos.x());
    if (row < 0 || column < 0)
        return -1;
    pInfo->iItem = row;
    pInfo->iSubItem = column;
    const CellLayout layout = LayoutCell(row, column);
    // Whatever is neither state icon nor icon counts as label, including the margins. Only column
    // 0 has a state icon, so in other columns this first test fails.
    if (layout.stateIcon.contains(pos))
        pInfo->flags = LVHT_ONITEMSTATEICON;
    else if (layout.icon.contains(pos))
        pInfo->flags = LVHT_ONITEMICON;
    else
        pInfo->flags = LVHT_ONITEMLABEL;
    return row;
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const
{
    return SubItemHitTest(pHitTestInfo);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info;
    info.pt = pt;
    const int item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

BOOL CListCtrl::GetViewRect(LPRECT lpRect) const
{
    if (!m_view || !lpRect)
        return FALSE;
    if (!IsReportView()) {
        // The items' bounds, moved as the view is scrolled.
        const QRect content = m_iconView->ContentRect();
        const QPoint origin = ClientFromViewport(content.topLeft() - QPoint(m_iconView->horizontalScrollBar()->value(),
                                                                            m_iconView->verticalScrollBar()->value()));
        *lpRect = RECT{origin.x(), origin.y(), origin.x() + content.width(), origin.y() + content.height()};
        return TRUE;
    }
    const QHeaderView* columns = m_view->horizontalHeader();
    const QHeaderView* rows = m_view->verticalHeader();
    const int top = GetItemCount() > 0 ? rows->sectionViewportPosition(0) : 0;
    // Covers all rows and columns, not just the visible part. Scrolled down by 3 rows of 20, the
    // top is -60 in the viewport before it is converted to client coordinates.
    QRect rect(-columns->offset(), top, columns->length(), GetItemCount() * rows->defaultSectionSize());
    rect.moveTopLeft(ClientFromViewport(rect.topLeft()));
    *lpRect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    return TRUE;
}

BOOL CListCtrl::Scroll(CSize size)
{
    if (!m_view)
        return FALSE;
    if (!IsReportView()) {
        // Pixels on both axes.
        m_iconView->verticalScrollBar()->setValue(m_iconView->verticalScrollBar()->value() + size.cy);
        m_iconView->horizontalScrollBar()->setValue(m_iconView->horizontalScrollBar()->value() + size.cx);
        return TRUE;
    }
    // Brings the scroll range up to date first; otherwise a new item count could leave the bars
    // limited to the old one.
    m_view->doItemsLayout();
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    QScrollBar* vertical = m_view->verticalScrollBar();
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    // The vertical bar counts rows, so pixels are turned into whole rows and the rest is dropped:
    // 50 pixels with rows of 20 scroll by 2, and 15 pixels by none. The horizontal bar counts
    // pixels.
    if (rowHeight > 0 && size.cy != 0)
        vertical->setValue(vertical->value() + size.cy / rowHeight);
    if (size.cx != 0)
        horizontal->setValue(horizontal->value() + size.cx);
    return TRUE;
}

// Packs the width into the low word and the height into the high one. Without a view both stay 0.
DWORD CListCtrl::GetItemSpacing(BOOL fSmall) const
{
    int horizontal = 0;
    int vertical = 0;
    GetItemSpacing(fSmall, &horizontal, &vertical);
    return static_cast<DWORD>(horizontal & 0xFFFF) | (static_cast<DWORD>(vertical & 0xFFFF) << 16);
}

BOOL CListCtrl::GetItemSpacing(BOOL fSmall, int* pnHorzSpacing, int* pnVertSpacing) const
{
    if (!m_view)
        return FALSE;
    if (!fSmall) {
        const QSize spacing = EffectiveIconSpacing();
        if (pnHorzSpacing)
            *pnHorzSpacing = spacing.width();
        if (pnVertSpacing)
            *pnVertSpacing = spacing.height();
        return TRUE;
    }
    // The small spacing is the size of the first column's cell: its width, or 0 without columns,
    // and the row height.
    if (pnHorzSpacing)
        *pnHorzSpacing = m_model && m_model->ColumnCount() > 0 ? m_view->horizontalHeader()->sectionSize(0) : 0;
    if (pnVertSpacing)
        *pnVertSpacing = m_view->verticalHeader()->defaultSectionSize();
    return TRUE;
}

HRESULT CListCtrl::SetWindowTheme(LPCWSTR pszSubAppName, LPCWSTR pszSubIdList)
{
    m_themeName = pszSubAppName ? pszSubAppName : L"";
    return S_OK;
}

int CListCtrl::GetStringWidth(LPCWSTR lpsz) const
{
    if (!m_view || !lpsz)
        return 0;
    return m_view->fontMetrics().horizontalAdvance(QString::fromWCharArray(lpsz));
}

// The record is filled by the caller and may be changed by the receiver; the returned value tells
// the caller how to go on drawing.
LRESULT CListCtrl::SendCustomDraw(NMLVCUSTOMDRAW& draw)
{
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    return SendNotify(draw.nmcd.hdr);
}

// Opens the editor for an item's label and returns it, or null if it cannot start or the owner
// refuses. The control keeps ownership, so the pointer is good only until the edit ends.
CEdit* CListCtrl::EditLabel(int nItem)
{
    if (!m_view || !m_model || nItem < 0 || nItem >= GetItemCount() || m_model->ColumnCount() == 0)
        return nullptr;
    // An edit still open is ended and its text kept, so the owner hears of its end before the next
    // begin.
    if (m_editor)
        OnEditorDone(true);
    const QString text = RequestCellText(nItem, 0);
    std::wstring wide = text.toStdWString();
    NMLVDISPINFO info;
    info.hdr.code = LVN_BEGINLABELEDITW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = nItem;
    info.item.pszText = wide.data();
    info.item.cchTextMax = static_cast<int>(wide.size() + 1);
    // As on the platform, the editor exists (hidden) while the owner is asked, so the
    // owner can subclass it from its begin-edit handler.
    CreateEditor(nItem, text);
    if (!m_editor)
        return nullptr;
    // The owner's handler may end this edit, start another or destroy the window. A changed serial
    // or a missing editor after the call shows that, and the editor must then not be touched.
    const int serial = m_editSerial;
    const bool vetoed = SendNotify(info.hdr) != 0;
    if (!m_view || !m_editor || serial != m_editSerial)
        return nullptr;
    if (vetoed) {
        // A refused edit has not begun as far as the owner is concerned, so it is taken down
        // directly and not through OnEditorDone, which would send an end notification.
        std::unique_ptr<CEdit> editor = std::move(m_editor);
        m_editItem = -1;
        ++m_editSerial;
        editor->DestroyWindow();
        return nullptr;
    }
    QWidget* widget = m_editor->GetWidget();
    widget->show();
    widget->raise();
    widget->setFocus(Qt::OtherFocusReason);
    return m_editor.get();
}

void CListCtrl::CreateEditor(int nItem, const QString& text)
{
    // Scrolls first, because the layout read next depends on the scroll position.
    EnsureVisible(nItem, FALSE);
    const CellLayout layout = IsReportView() ? LayoutCell(nItem, 0) : LayoutIcon(nItem);
    // In the widget's coordinates, which the editor's parent uses.
    const QPoint labelTopLeft = ClientFromViewport(layout.label.topLeft()) + m_view->contentsRect().topLeft();
    // The height stops at that of the text plus 6: a row 34 high with a font of 16 gets an editor
    // 22 high.
    const QRect place(labelTopLeft,
                      QSize(layout.label.width(), std::min(layout.label.height(), m_view->fontMetrics().height() + 6)));
    auto editor = std::make_unique<CEdit>();
    const RECT rect = ToRect(place);
    // On failure m_editor stays empty, which is how EditLabel learns of it.
    if (!editor->Create(L"EDIT", nullptr, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect, this, 1))
        return;
    QWidget* widget = editor->GetWidget();
    widget->setGeometry(place);
    editor->SetWindowText(text.toStdWString().c_str());
    editor->SetSel(0, -1);
    widget->hide();
    m_editItem = nItem;
    m_editor = std::move(editor);
    // Each edit gets its own serial, handed along to the bridge, so that an event meant for an
    // earlier editor can be told apart by IsEditSerial.
    ++m_editSerial;
    if (m_bridge)
        m_bridge->WatchEditor(widget, m_editSerial);
}

CEdit* CListCtrl::GetEditControl() const
{
    return m_editor.get();
}

BOOL CListCtrl::CancelEditLabel()
{
    if (!m_editor)
        return FALSE;
    OnEditorDone(false);
    return TRUE;
}

// Ends the edit and tells the owner, with the text to keep it or with a null pointer for a
// cancelled edit. m_ending stops a second end that may come while the first is at work, for
// instance from the editor losing the focus as it is destroyed.
void CListCtrl::OnEditorDone(bool commit)
{
    if (!m_editor || m_ending)
        return;
    m_ending = true;
    std::wstring text;
    // Text and item are read before the editor and m_editItem are cleared, as the notification
    // needs both.
    m_editor->GetWindowText(text);
    const int item = m_editItem;
    std::unique_ptr<CEdit> editor = std::move(m_editor);
    m_editItem = -1;
    ++m_editSerial;
    // Gone before the owner hears of the end, so a new edit can start from its handler.
    const bool hadFocus = editor->GetWidget() && editor->GetWidget()->hasFocus();
    editor->DestroyWindow();
    editor.reset();
    if (hadFocus && m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    NMLVDISPINFO info;
    info.hdr.code = LVN_ENDLABELEDITW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.pszText = commit ? text.data() : nullptr;
    info.item.cchTextMax = commit ? static_cast<int>(text.size() + 1) : 0;
    // The reply is not used. The list stores no text, so the owner has to take the new one over
    // itself; the repaint afterwards asks it again and shows what it holds.
    SendNotify(info.hdr);
    m_ending = false;
    if (m_model)
        m_model->RowsChanged(item, item);
}

// True only while the very edit that was given this serial is open.
bool CListCtrl::IsEditSerial(int serial) const
{
    return m_editor && serial == m_editSerial;
}

void CListCtrl::OnViewKeyDown(WORD vkey, UINT flags)
{
    NMLVKEYDOWN nm;
    nm.hdr.code = LVN_KEYDOWN;
    nm.wVKey = vkey;
    nm.flags = flags;
    SendNotify(nm.hdr);
}

// Collects typed characters into a search text. The answer tells the caller whether the character
// was used up here.
bool CListCtrl::OnViewChar(QChar ch)
{
    if (!m_view || !ch.isPrint())
        return false;
    // A steady clock, so setting the system time does not stretch or cut the time limit.
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // Each key restarts the time. "a" at 0 ms and "b" at 800 search for "ab"; "c" at 1900 comes
    // 1100 ms later and starts anew with "c".
    const bool continues = !m_typed.isEmpty() && now - m_typedAt <= kTypeAheadTimeoutMs;
    // A space starts no search: it is the view's own key.
    if (!continues && ch == QLatin1Char(' '))
        return false;
    if (!continues)
        m_typed.clear();
    m_typed.append(ch);
    m_typedAt = now;
    FindTypedText();
    return true;
}

// The list holds no text, so the owner does the search and answers with a row, or a negative
// number for none. With the focus on row 4, "a" starts at 5 and so steps through the matches,
// while "ab" starts at 4 and may stay on the row it found.
void CListCtrl::FindTypedText()
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    // A new search starts after the focused item; a longer text may still match it.
    int start = m_focusRow < 0 ? 0 : m_typed.size() == 1 ? m_focusRow + 1 : m_focusRow;
    // With the last item focused a new search begins again at the top.
    if (start >= count)
        start = 0;
    const std::wstring text = m_typed.toStdWString();
    NMLVFINDITEM nm;
    nm.hdr.code = LVN_ODFINDITEMW;
    nm.iStart = start;
    nm.lvfi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    nm.lvfi.psz = text.c_str();
    const LRESULT found = SendNotify(nm.hdr);
    // The reply is checked like any other input, and the view once more, since the handler may
    // have destroyed the window.
    if (found < 0 || found >= count || !m_view || m_model->ColumnCount() == 0)
        return;
    const int row = static_cast<int>(found);
    // Makes the row the only selected one and moves the focus to it, as a click would.
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EnsureVisible(row, FALSE);
}

// Finds item and sub-item in the same way as OnViewMouse, so a drag from outside all items is sent
// too, with a negative item.
void CListCtrl::OnViewBeginDrag(bool right, int x, int y)
{
    if (!m_view)
        return;
    NMLISTVIEW nm;
    nm.hdr.code = right ? LVN_BEGINRDRAG : LVN_BEGINDRAG;
    nm.iItem = IsReportView() ? m_view->rowAt(y) : ItemAtViewport(QPoint(x, y));
    nm.iSubItem = IsReportView() ? std::max(m_view->columnAt(x), 0) : 0;
    const QPoint client = ClientFromViewport(QPoint(x, y));
    nm.ptAction.x = client.x();
    nm.ptAction.y = client.y();
    if (nm.iItem >= 0)
        nm.uNewState = nm.uOldState = NotifiedState(nm.iItem);
    SendNotify(nm.hdr);
}

// Hook for derived classes with tools of their own. -1 means no tool at this point and leaves room
// for the tip that shows a cut cell's text.
INT_PTR CListCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    return -1;
}

// Gives the cell's text if it does not fit, or an empty string if there is nothing to show. A text
// 75 wide in a room of 60 comes back whole; at 60 it still fits.
QString CListCtrl::CutCellText(int row, int column)
{
    if (!m_view || row < 0 || column < 0)
        return {};
    const QString text = RequestCellText(row, column);
    // The room the cell draws its text in.
    const int room = std::max(LayoutCell(row, column).label.adjusted(0, 0, -2, 0).width(), 0);
    if (text.isEmpty() || m_view->fontMetrics().horizontalAdvance(text) <= room)
        return {};
    return text;
}

// The switch covers only the tools from OnToolHitTest. Tips for cut cells do not depend on it.
BOOL CListCtrl::EnableToolTips(BOOL bEnable)
{
    const BOOL previous = m_toolTips ? TRUE : FALSE;
    m_toolTips = bEnable != FALSE;
    if (!m_toolTips)
        QToolTip::hideText();
    return previous;
}

// Looks for a tool of the list first, then for a cut cell. Whenever there is no text to show, it
// hides the present tip and forgets its text.
void CListCtrl::OnViewToolTip(QWidget* widget, const QPoint& pos, const QPoint& globalPos)
{
    if (!m_view || !widget)
        return;
    // OnToolHitTest works in client coordinates, whichever child widget the event came from.
    const QPoint client = widget->mapTo(m_view, pos) - m_view->contentsRect().topLeft();
    TOOLINFO info;
    info.hwnd = m_hWnd;
    const INT_PTR tool = m_toolTips ? OnToolHitTest(CPoint(client.x(), client.y()), &info) : -1;
    if (tool == -1) {
        // No tool of the list's own: a cell too narrow for its text shows it whole.
        const QModelIndex index = IsReportView() && widget == m_view->viewport() ? m_view->indexAt(pos) : QModelIndex();
        const QString cut = index.isValid() ? CutCellText(index.row(), index.column()) : QString();
        if (cut.isEmpty()) {
            QToolTip::hideText();
            m_lastToolTip.clear();
            return;
        }
        QToolTip::showText(globalPos, cut, widget, LayoutCell(index.row(), index.column()).cell);
        m_lastToolTip = cut;
        return;
    }
    QString text;
    // The text is asked for only now. The request goes to the list's own window, so it passes
    // through WindowProc and OnNotify.
    if (info.lpszText == LPSTR_TEXTCALLBACKW) {
        NMTTDISPINFOW nm;
        nm.hdr.code = TTN_NEEDTEXTW;
        nm.hdr.hwndFrom = m_hWnd;
        nm.hdr.idFrom = info.uId;
        nm.lParam = info.lParam;
        nm.uFlags = info.uFlags;
        ::SendMessageW(m_hWnd, WM_NOTIFY, info.uId, reinterpret_cast<LPARAM>(&nm));
        // The answer may be a pointer to a string or the record's own buffer of 80 characters; the
        // buffer counts when the pointer is null or still the callback mark. Both reads are
        // bounded in case the terminator is missing.
        if (nm.lpszText && nm.lpszText != LPSTR_TEXTCALLBACKW)
            text =
                QString::fromWCharArray(nm.lpszText, static_cast<qsizetype>(::wcsnlen(nm.lpszText, kForeignTextMax)));
        else
            text = QString::fromWCharArray(nm.szText, static_cast<qsizetype>(::wcsnlen(nm.szText, 80)));
    } else if (info.lpszText) {
        text =
            QString::fromWCharArray(info.lpszText, static_cast<qsizetype>(::wcsnlen(info.lpszText, kForeignTextMax)));
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        m_lastToolTip.clear();
        return;
    }
    // The tip stays while the pointer is within the tool's rectangle.
    const QRect toolClient(QPoint(info.rect.left, info.rect.top), QPoint(info.rect.right - 1, info.rect.bottom - 1));
    // Back from client coordinates to those of the widget, which showText expects. The tool's
    // right and bottom edges were reduced by 1 above because QRect counts them as inside.
    const QRect toolInWidget(widget->mapFrom(m_view, toolClient.topLeft() + m_view->contentsRect().topLeft()),
                             toolClient.size());
    // A tool without a usable rectangle passes an empty one, which ties the tip to no area.
    QToolTip::showText(globalPos, text, widget, toolInWidget.isValid() ? toolInWidget : QRect());
    m_lastToolTip = text;
}
