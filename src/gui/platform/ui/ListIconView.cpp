/*
 * Lays out items of one cell size on a grid and answers painting, hit tests, key moves and
 * selection by arithmetic on the row number. PerLine tells how many items fit across the viewport;
 * ItemRect, ContentRect and ItemAt build on it in content coordinates, and the scroll bar values
 * convert to and from viewport coordinates. A line is a grid row, or a grid column when
 * m_columnsFirst is set, so one set of formulas serves both directions. Changes of rows, cell
 * size, direction or viewport size end in RefreshGeometry, which sets the scroll ranges and shows
 * or hides the bars.
 */
#include "gui/platform/ui/ListIconView.h"

#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kez::ui {

ListIconView::ListIconView(QWidget* parent) : QAbstractItemView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // Both bars must count in pixels, because horizontalOffset and verticalOffset use their values
    // directly as pixel distances.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setAutoScroll(false);
}

void ListIconView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    if (!model)
        return;
    // Positions depend on the row count and not on stored per-item data, so after a change of rows
    // it is enough to recompute the ranges and repaint.
    auto refresh = [this] {
        RefreshGeometry();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(model, &QAbstractItemModel::modelReset, this, refresh);
    connect(model, &QAbstractItemModel::layoutChanged, this, refresh);
}

void ListIconView::SetCellSize(const QSize& size)
{
    // Each side stays at least 1 because the grid formulas divide by it; a size of 0 by 32 is
    // stored as 1 by 32.
    m_cell = QSize(std::max(size.width(), 1), std::max(size.height(), 1));
    RefreshGeometry();
    viewport()->update();
}

void ListIconView::SetColumnsFirst(bool columnsFirst)
{
    m_columnsFirst = columnsFirst;
    RefreshGeometry();
    viewport()->update();
}

// Turning scrolling off hides the bars here, and RefreshGeometry then sets both ranges to 0, which
// brings the offsets back to the origin. Turning it on needs no policy here, since RefreshGeometry
// picks one from the content size.
void ListIconView::SetNoScroll(bool noScroll)
{
    m_noScroll = noScroll;
    if (noScroll) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    RefreshGeometry();
}

// Answers 0 without a model, so the geometry methods can run before setModel.
int ListIconView::ItemCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// A cell that fits only partly does not count: a viewport 320 wide with cells 75 wide gives 4. The
// minimum of 1 keeps a viewport smaller than a cell from causing a division by zero in the
// callers.
int ListIconView::PerLine() const
{
    const QSize area = viewport()->size();
    const int per = m_columnsFirst ? area.height() / m_cell.height() : area.width() / m_cell.width();
    return std::max(per, 1);
}

QRect ListIconView::ItemRect(int row) const
{
    if (row < 0 || row >= ItemCount())
        return QRect();
    const int per = PerLine();
    const int line = row / per;
    const int place = row % per;
    const QPoint corner = m_columnsFirst ? QPoint(line * m_cell.width(), place * m_cell.height())
                                         : QPoint(place * m_cell.width(), line * m_cell.height());
    return QRect(corner, m_cell);
}

QRect ListIconView::ContentRect() const
{
    const int count = ItemCount();
    if (count == 0)
        return QRect();
    const int per = PerLine();
    // Rounds up so that a partly filled last line counts: 10 items at 4 per line take 3 lines.
    const int lines = (count + per - 1) / per;
    const int across = std::min(count, per);
    return m_columnsFirst ? QRect(0, 0, lines * m_cell.width(), across * m_cell.height())
                          : QRect(0, 0, across * m_cell.width(), lines * m_cell.height());
}

int ListIconView::ItemAt(const QPoint& viewportPos) const
{
    const QPoint content = viewportPos + QPoint(horizontalOffset(), verticalOffset());
    if (content.x() < 0 || content.y() < 0)
        return -1;
    const int column = content.x() / m_cell.width();
    const int line = content.y() / m_cell.height();
    const int per = PerLine();
    int row = -1;
    if (m_columnsFirst) {
        if (line >= per)
            return -1;
        row = column * per + line;
    } else {
        // The strip beyond the last whole cell belongs to no item; without this test a point there
        // would name the first item of the next line.
        if (column >= per)
            return -1;
        row = line * per + column;
    }
    return row < ItemCount() ? row : -1;
}

QRect ListIconView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return QRect();
    return ItemRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

// The filter can refuse a point inside a cell, so this may find nothing where ItemAt gives a row.
// It gets the point in viewport coordinates, as it came in.
QModelIndex ListIconView::indexAt(const QPoint& point) const
{
    const int row = ItemAt(point);
    if (row < 0 || !model() || (m_hitFilter && !m_hitFilter(row, point)))
        return QModelIndex();
    return model()->index(row, 0, rootIndex());
}

void ListIconView::EnsureItemVisible(int row, bool partialOk)
{
    const QRect item = ItemRect(row);
    if (item.isNull() || m_noScroll)
        return;
    // The visible part of the content, in the same coordinates as ItemRect.
    const QRect shown(QPoint(horizontalOffset(), verticalOffset()), viewport()->size());
    if (partialOk && shown.intersects(item))
        return;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // An item that already shows wholly matches no branch and nothing moves. QRect's bottom is the
    // last pixel inside, hence the + 1: an item from 225 to 299 in a view 200 high scrolls to 100,
    // which shows 100 to 299. Left and right work alike.
    if (item.top() < shown.top())
        vertical->setValue(item.top());
    else if (item.bottom() > shown.bottom())
        vertical->setValue(item.bottom() + 1 - shown.height());
    if (item.left() < shown.left())
        horizontal->setValue(item.left());
    else if (item.right() > shown.right())
        horizontal->setValue(item.right() + 1 - shown.width());
}

void ListIconView::scrollTo(const QModelIndex& index, ScrollHint)
{
    if (index.isValid())
        EnsureItemVisible(index.row(), false);
}

QModelIndex ListIconView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = ItemCount();
    if (count == 0 || !model())
        return QModelIndex();
    const QModelIndex current = currentIndex();
    // Without a current item, moves start from row 0.
    const int row = current.isValid() ? current.row() : 0;
    const int per = PerLine();
    // Along a line the neighbour is one item away; across lines, one line away.
    const int down = m_columnsFirst ? 1 : per;
    const int right = m_columnsFirst ? per : 1;
    // A page is the number of whole lines that fit in the scrolling direction, at least one, times
    // the items per line.
    const int page =
        std::max(m_columnsFirst ? viewport()->width() / m_cell.width() : viewport()->height() / m_cell.height(), 1) *
        per;
    int next = row;
    switch (cursorAction) {
    case MoveUp:
        next = row - down;
        break;
    case MoveDown:
        next = row + down;
        break;
    case MoveLeft:
    case MovePrevious:
        next = row - right;
        break;
    case MoveRight:
    case MoveNext:
        next = row + right;
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = count - 1;
        break;
    case MovePageUp:
        next = row - page;
        break;
    case MovePageDown:
        next = row + page;
        break;
    }
    // A step off the grid stays where it was, except for pages, which stop at the ends.
    if (next < 0 || next >= count) {
        // With 10 items at 4 per line, MoveDown from row 8 aims at 12 and stays at 8, while
        // MovePageDown ends at 9.
        if (cursorAction == MovePageUp)
            next = 0;
        else if (cursorAction == MovePageDown)
            next = count - 1;
        else
            next = row;
    }
    return model()->index(next, 0, rootIndex());
}

int ListIconView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ListIconView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool ListIconView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void ListIconView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    const int count = ItemCount();
    const int columns = std::max(model()->columnCount(rootIndex()), 1);
    // The rectangle may have been dragged up or left, so it is normalized before it is moved into
    // content coordinates.
    const QRect content = rect.normalized().translated(horizontalOffset(), verticalOffset());
    const QRect all = ContentRect();
    QItemSelection selection;
    if (count > 0 && content.intersects(all)) {
        // Clipping to the content keeps the divisions below free of negative coordinates.
        const QRect hit = content.intersected(all);
        const int per = PerLine();
        const int firstColumn = hit.left() / m_cell.width();
        const int lastColumn = hit.right() / m_cell.width();
        const int firstLine = hit.top() / m_cell.height();
        const int lastLine = hit.bottom() / m_cell.height();
        // Each line of the grid holds consecutive items.
        const int linesFrom = m_columnsFirst ? firstColumn : firstLine;
        const int linesTo = m_columnsFirst ? lastColumn : lastLine;
        const int placeFrom = m_columnsFirst ? firstLine : firstColumn;
        const int placeTo = std::min(m_columnsFirst ? lastLine : lastColumn, per - 1);
        for (int line = linesFrom; line <= linesTo; ++line) {
            const int first = line * per + placeFrom;
            const int last = std::min(line * per + placeTo, count - 1);
            if (first <= last)
                selection.select(model()->index(first, 0, rootIndex()), model()->index(last, columns - 1, rootIndex()));
        }
    }
    // An empty selection is passed on as well, so a command that clears still takes effect when
    // the rectangle touches no item.
    selectionModel()->select(selection, command);
}

QRegion ListIconView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        // Rows before the view are still stepped over one by one; only the rows after it are cut
        // off.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QRect rect = ItemRect(row).translated(-horizontalOffset(), -verticalOffset());
            if (rect.intersects(shown))
                region += rect;
            // Items further on lie below or right of the view once one is past it.
            else if (m_columnsFirst ? rect.left() > shown.right() : rect.top() > shown.bottom())
                break;
        }
    }
    return region;
}

void ListIconView::paintEvent(QPaintEvent* event)
{
    const int count = ItemCount();
    if (count == 0 || !m_paint || !model())
        return;
    QPainter painter(viewport());
    // Only cells that touch the exposed area are visited, so the cost of a repaint follows that
    // area and not the item count.
    const QRect area = event->rect().translated(horizontalOffset(), verticalOffset());
    const int per = PerLine();
    const int firstColumn = std::max(area.left() / m_cell.width(), 0);
    const int lastColumn = area.right() / m_cell.width();
    const int firstLine = std::max(area.top() / m_cell.height(), 0);
    const int lastLine = area.bottom() / m_cell.height();
    const int linesFrom = m_columnsFirst ? firstColumn : firstLine;
    const int linesTo = m_columnsFirst ? lastColumn : lastLine;
    const int placeFrom = m_columnsFirst ? firstLine : firstColumn;
    const int placeTo = std::min(m_columnsFirst ? lastLine : lastColumn, per - 1);
    const QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = currentIndex();
    for (int line = linesFrom; line <= linesTo; ++line) {
        for (int place = placeFrom; place <= placeTo; ++place) {
            const int row = line * per + place;
            if (row >= count)
                break;
            const QModelIndex index = model()->index(row, 0, rootIndex());
            const bool selected = selection && selection->isSelected(index);
            // The callback gets the cell in viewport coordinates, which is why visualRect is used
            // here and not ItemRect.
            m_paint(&painter, visualRect(index), row, selected, current.isValid() && current.row() == row);
        }
    }
}

void ListIconView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    RefreshGeometry();
}

void ListIconView::updateGeometries()
{
    RefreshGeometry();
    QAbstractItemView::updateGeometries();
}

// Safe to call repeatedly: it derives everything from the current content and viewport size and
// changes a bar policy only when it differs.
void ListIconView::RefreshGeometry()
{
    const QRect content = ContentRect();
    const QSize area = viewport()->size();
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    const int width = m_noScroll ? 0 : std::max(content.width() - area.width(), 0);
    const int height = m_noScroll ? 0 : std::max(content.height() - area.height(), 0);
    horizontal->setRange(0, width);
    horizontal->setPageStep(std::max(area.width(), 1));
    horizontal->setSingleStep(m_cell.width());
    vertical->setRange(0, height);
    vertical->setPageStep(std::max(area.height(), 1));
    vertical->setSingleStep(m_cell.height());
    // The bars show as the range needs them now, not after the next pass of the event loop;
    // a bar that shows only takes room from the other axis, so this settles at once.
    if (m_noScroll || m_placingBars)
        return;
    // Changing a policy can resize the viewport and so re-enter this method through resizeEvent.
    // The flag lets that inner call update the ranges but not touch the policies again.
    m_placingBars = true;
    const Qt::ScrollBarPolicy across = width > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const Qt::ScrollBarPolicy down = height > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != across)
        setHorizontalScrollBarPolicy(across);
    if (verticalScrollBarPolicy() != down)
        setVerticalScrollBarPolicy(down);
    m_placingBars = false;
    // A bar that came or went changed the room, and with it perhaps the items per line, so ranges
    // and policies are worked out once more.
    if (viewport()->size() != area)
        RefreshGeometry();
}

} // namespace kez::ui
