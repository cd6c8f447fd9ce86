/*
 * Paints the cells of the report view and lets the list's owner take part through custom-draw
 * notifications. For each cell, paint goes through up to three stages, namely pass, row and cell,
 * where the answer of one decides whether the next is sent. The pass and row answers are kept in
 * members between calls, so BeginPaintPass has to run before each repaint. Colours and state
 * settled in these stages then govern the background, images and text, which is requested only
 * once no stage has suppressed the drawing.
 */
#include "gui/platform/ui/ListCtrlDelegate.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListCtrl.h"
#include "gui/platform/ui/ListCtrlModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace kez::ui {

namespace {

// QRect's right and bottom are the last pixels inside, RECT's lie one beyond. A QRect at (10, 5)
// sized 100 by 20 ends at 109 and 24 and becomes {10, 5, 110, 25}.
RECT ToRect(const QRect& rect)
{
    return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

COLORREF Resolve(COLORREF color, COLORREF fallback)
{
    return color == CLR_DEFAULT || color == CLR_NONE ? fallback : color;
}

void DrawImage(QPainter* painter, const CImageList* list, int image, const QRect& place)
{
    // An image of -1 means none. A missing list or a place without room also draws nothing, so
    // callers need not check.
    if (!list || image < 0 || place.isEmpty())
        return;
    const QPixmap pixmap = list->GetImage(image);
    if (!pixmap.isNull())
        painter->drawPixmap(place.topLeft(), pixmap);
}

} // namespace

ListCtrlDelegate::ListCtrlDelegate(CListCtrl* list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}

// Resetting the row as well matters: otherwise a pass beginning with the row painted last would
// reuse its old colours and state.
void ListCtrlDelegate::BeginPaintPass()
{
    m_passStarted = false;
    m_itemRow = -1;
}

void ListCtrlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTableView* view = m_list->View();
    if (!view || !index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    const QPalette& palette = view->palette();
    const QPalette::ColorGroup group = view->hasFocus() ? QPalette::Active : QPalette::Inactive;
    const COLORREF paletteText = FromQColor(palette.color(QPalette::Normal, QPalette::Text));
    const COLORREF paletteBase = FromQColor(palette.color(QPalette::Normal, QPalette::Base));

    // The handler draws in client coordinates, as on the platform.
    const QPoint clientOrigin = m_list->ClientFromViewport(QPoint(0, 0));
    CDC dc(painter);
    // Shifts the painter so that client coordinates land on the viewport: with a header 25 pixels
    // high, client y 25 is drawn at viewport y 0. Save and restore keep the handler's painter
    // changes out of the cell's drawing.
    auto send = [&](NMLVCUSTOMDRAW& request) {
        request.nmcd.hdc = dc.GetSafeHdc();
        painter->save();
        painter->translate(-clientOrigin);
        const LRESULT result = m_list->SendCustomDraw(request);
        painter->restore();
        return result;
    };
    NMLVCUSTOMDRAW draw;

    if (!m_passStarted) {
        m_passStarted = true;
        m_itemRow = -1;
        draw.nmcd.dwDrawStage = CDDS_PREPAINT;
        draw.nmcd.rc = ToRect(QRect(clientOrigin, view->viewport()->size()));
        m_passResult = send(draw);
    }

    // Cells of one row painted in succession share a single item stage; a change of row starts it
    // anew from the control's colours.
    if (m_itemRow != row) {
        m_itemRow = row;
        m_item = ItemStage();
        m_item.text = Resolve(m_list->GetTextColor(), paletteText);
        // A text background of CLR_NONE passes through unresolved, which later leaves the cell's
        // background unfilled.
        m_item.background = m_list->GetTextBkColor() == CLR_DEFAULT ? Resolve(m_list->GetBkColor(), paletteBase)
                                                                    : m_list->GetTextBkColor();
        m_item.state = ((option.state & QStyle::State_Selected) ? CDIS_SELECTED : 0u) |
                       (m_list->GetItemState(row, LVIS_FOCUSED) ? CDIS_FOCUS : 0u);
        if (m_passResult & CDRF_NOTIFYITEMDRAW) {
            NMLVCUSTOMDRAW item;
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
            item.nmcd.uItemState = m_item.state;
            RECT bounds;
            m_list->GetItemRect(row, &bounds, LVIR_BOUNDS);
            item.nmcd.rc = bounds;
            item.clrText = m_item.text;
            item.clrTextBk = m_item.background;
            m_item.result = send(item);
            // The handler answers by changing the structure, so colours and state are read back
            // for all cells of this row.
            m_item.text = item.clrText;
            m_item.background = item.clrTextBk;
            m_item.state = item.nmcd.uItemState;
        }
    }
    // The row's answer is kept, so the remaining cells of the row are skipped as well, without any
    // text request.
    if (m_item.result & CDRF_SKIPDEFAULT)
        return;

    const CListCtrl::CellLayout layout = m_list->LayoutCell(row, column);
    // Working on copies keeps what the handler changes for one cell from spreading to the next
    // cell of the row.
    COLORREF text = m_item.text;
    COLORREF background = m_item.background;
    UINT state = m_item.state;
    LRESULT result = m_item.result;
    if (m_item.result & CDRF_NOTIFYSUBITEMDRAW) {
        NMLVCUSTOMDRAW cell;
        cell.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        cell.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        cell.nmcd.uItemState = state;
        cell.nmcd.rc = ToRect(layout.cell.translated(clientOrigin));
        cell.iSubItem = column;
        cell.clrText = text;
        cell.clrTextBk = background;
        result = send(cell);
        if (result & CDRF_SKIPDEFAULT)
            return;
        text = cell.clrText;
        background = cell.clrTextBk;
        state = cell.nmcd.uItemState;
    }

    // Uses the state as the handler left it: clearing CDIS_SELECTED keeps the handler's own
    // colours on a selected row. A drop highlight overrides them regardless.
    const bool selected = (state & CDIS_SELECTED) != 0;
    const bool dropHilited = m_list->GetItemState(row, LVIS_DROPHILITED) != 0;
    if (selected || dropHilited) {
        text = FromQColor(palette.color(group, QPalette::HighlightedText));
        background = FromQColor(palette.color(group, QPalette::Highlight));
    }
    painter->save();
    painter->setClipRect(option.rect);
    if (background != CLR_NONE)
        painter->fillRect(option.rect, ToQColor(Resolve(background, paletteBase)));

    const ListCellDisplay cell = m_list->RequestCell(row, column);
    if (column == 0) {
        // State images count from 1, with 0 for none, while the image list counts from 0: state
        // 0x2000 is state image 2 and draws image 1.
        const UINT stateImage = STATEIMAGEMASKTOINDEX(cell.state);
        if (stateImage > 0)
            DrawImage(painter, m_list->GetImageList(LVSIL_STATE), static_cast<int>(stateImage) - 1, layout.stateIcon);
    }
    const CImageList* small = m_list->GetImageList(LVSIL_SMALL);
    DrawImage(painter, small, cell.image, layout.icon);
    // The overlay number sits in bits 8 to 11, so 0x0100 is overlay 1. It is drawn after the small
    // image in the same place, to lie on top.
    const int overlay = static_cast<int>((cell.state & LVIS_OVERLAYMASK) >> 8);
    if (small && overlay > 0)
        DrawImage(painter, small, small->GetOverlayImage(overlay), layout.icon);

    QFont font = view->font();
    // The flag says the handler selected a font into the DC; without a created font there, the
    // view's font stays.
    if (result & CDRF_NEWFONT) {
        if (const CFont* selectedFont = dc.GetCurrentFont(); selectedFont && selectedFont->IsCreated())
            font = selectedFont->ToQFont();
    }
    painter->setFont(font);
    painter->setPen(ToQColor(Resolve(text, paletteText)));
    const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter;
    // Two pixels stay free at the right edge. In a very narrow column the width can turn negative,
    // hence the floor of 0 when eliding.
    const QRect label = layout.label.adjusted(0, 0, -2, 0);
    const QString shown = QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, std::max(label.width(), 0));
    painter->drawText(label, static_cast<int>(alignment | Qt::TextSingleLine), shown);
    painter->restore();
}

} // namespace kez::ui
