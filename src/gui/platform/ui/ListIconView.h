#pragma once

#include <QAbstractItemView>

#include <functional>

namespace kez::ui {

// A label under a large icon: the text wrapped at words (inside a word longer than the
// line) into at most maxLines lines of width, the last line elided at its end, the lines
// joined by '\n'.
QString IconLabelText(const QString& text, const QFont& font, int width, int maxLines);

// The icon, small-icon and list views of a list control: items of one fixed cell size on a
// grid, in rows from the top-left corner (or, with columns first, in columns from the left
// edge). Every position is computed from the index, so a million owner-data items cost
// nothing until they are painted, and geometry answers never wait for a layout pass.
class ListIconView : public QAbstractItemView
{
public:
    // Paints one item in its cell (viewport coordinates).
    using PaintItem = std::function<void(QPainter* painter, const QRect& cell, int row, bool selected, bool current)>;

    // Whether a viewport position within an item's cell lies on the item itself.
    using HitFilter = std::function<bool(int row, const QPoint& viewportPos)>;

    explicit ListIconView(QWidget* parent);

    void SetPaintItem(PaintItem paint) { m_paint = std::move(paint); }
    void SetHitFilter(HitFilter filter) { m_hitFilter = std::move(filter); }
    // The grid's pitch: the distance between the corners of neighbouring items.
    void SetCellSize(const QSize& size);
    QSize CellSize() const { return m_cell; }
    // Columns first: the items fill a column top to bottom, then the next one.
    void SetColumnsFirst(bool columnsFirst);
    bool ColumnsFirst() const { return m_columnsFirst; }
    // Without scrolling the content stays at the origin.
    void SetNoScroll(bool noScroll);

    // Items on one line (one row, or one column with columns first); at least 1.
    int PerLine() const;
    int ItemCount() const;
    // In content coordinates (the scroll position not applied).
    QRect ItemRect(int row) const;
    // The rectangle all items take, in content coordinates; empty without items.
    QRect ContentRect() const;
    // The item whose cell holds a viewport position, -1 when none.
    int ItemAt(const QPoint& viewportPos) const;
    // Scrolls as little as needed for the item to show wholly (or partly, when allowed).
    void EnsureItemVisible(int row, bool partialOk);
    // The scroll range follows the item count and the viewport's size.
    void RefreshGeometry();

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    QSize m_cell{75, 75};
    bool m_columnsFirst = false;
    bool m_noScroll = false;
    bool m_placingBars = false;
    PaintItem m_paint;
    HitFilter m_hitFilter;
};

} // namespace kez::ui
