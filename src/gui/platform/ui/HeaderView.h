#pragma once

#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QString>

namespace kez::ui {

// A list's column header. Beside each item's text it paints the sort mark of HDF_SORTUP
// or HDF_SORTDOWN right of the text, and the item's bitmap (left of the text, or right
// of it with HDF_BITMAP_ON_RIGHT), from the model's header data.
class HeaderView : public QHeaderView
{
public:
    explicit HeaderView(QWidget* parent = nullptr);

    // Where the sort mark of a section goes, in the header's coordinates; empty when the
    // section shows none.
    QRect SortMarkRect(int logicalIndex) const;
    // The narrowest section that shows the whole text beside its bitmap or sort mark.
    int FittingWidth(int logicalIndex) const;
    // Where a section's text goes at the section's width, in the header's coordinates.
    QRect TextRect(int logicalIndex) const;

    static constexpr int kSortMarkWidth = 9;
    static constexpr int kSortMarkHeight = 5;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // The style's size of a section for its contents, measured once per text, font,
    // picture and sort mark: each column a list gains would measure every section again.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout
    {
        QRect text;
        QRect leftBitmap;
        QRect rightPart;
        int format = 0;
    };
    Layout LayoutSection(const QRect& rect, int logicalIndex) const;

    mutable QHash<QString, QSize> m_contentSizes;
};

} // namespace kez::ui
