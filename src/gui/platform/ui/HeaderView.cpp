#include "gui/platform/ui/HeaderView.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ListCtrlModel.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOptionHeader>

#include <algorithm>

namespace kez::ui {

namespace {

constexpr int kMargin = 6;
constexpr int kBitmapGap = 4;

const QPixmap* BitmapOf(const QAbstractItemModel* model, int logicalIndex)
{
    if (!model)
        return nullptr;
    const auto handle =
        model->headerData(logicalIndex, Qt::Horizontal, ListCtrlModel::HeaderBitmapRole).value<quintptr>();
    const CBitmap* bitmap = CBitmap::FromHandle(reinterpret_cast<HBITMAP>(handle));
    return bitmap && bitmap->IsCreated() ? &bitmap->Pixmap() : nullptr;
}

} // namespace

HeaderView::HeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

QSize HeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel* source = model();
    if (!source || source->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // Everything the measure reads of the section besides the header's own font and style.
    const QVariant font = source->headerData(logicalIndex, orientation(), Qt::FontRole);
    const QVariant picture = source->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    qint64 pictureKey = 0;
    if (picture.metaType() == QMetaType::fromType<QIcon>())
        pictureKey = picture.value<QIcon>().cacheKey();
    else if (picture.metaType() == QMetaType::fromType<QPixmap>())
        pictureKey = picture.value<QPixmap>().cacheKey();
    else if (picture.isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString key = source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() + QChar(0x1F) +
                        (font.isValid() ? qvariant_cast<QFont>(font).key() : QString()) + QChar(0x1F) +
                        QString::number(pictureKey) + (isSortIndicatorShown() ? u'S' : u'-');
    if (const auto found = m_contentSizes.constFind(key); found != m_contentSizes.constEnd())
        return *found;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_contentSizes.size() >= 256)
        m_contentSizes.clear();
    m_contentSizes.insert(key, size);
    return size;
}

void HeaderView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_contentSizes.clear();
    QHeaderView::changeEvent(event);
}

HeaderView::Layout HeaderView::LayoutSection(const QRect& rect, int logicalIndex) const
{
    Layout layout;
    const QAbstractItemModel* source = model();
    if (!source)
        return layout;
    layout.format = source->headerData(logicalIndex, Qt::Horizontal, ListCtrlModel::HeaderFormatRole).toInt();
    const QString text = source->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QPixmap* bitmap = (layout.format & HDF_BITMAP) ? BitmapOf(source, logicalIndex) : nullptr;
    const bool sortMark = (layout.format & (HDF_SORTUP | HDF_SORTDOWN)) != 0;

    QRect inner = rect.adjusted(kMargin, 0, -kMargin, 0);
    if (bitmap && !(layout.format & HDF_BITMAP_ON_RIGHT)) {
        layout.leftBitmap =
            QRect(inner.left(), rect.center().y() - bitmap->height() / 2, bitmap->width(), bitmap->height());
        inner.setLeft(inner.left() + bitmap->width() + kBitmapGap);
    }
    int rightWidth = 0;
    if (bitmap && (layout.format & HDF_BITMAP_ON_RIGHT))
        rightWidth = bitmap->width();
    else if (sortMark)
        rightWidth = kSortMarkWidth;
    const int textWidth =
        std::min(fontMetrics().horizontalAdvance(text) + 1, std::max(inner.width() - rightWidth - kBitmapGap, 0));
    layout.text = QRect(inner.left(), rect.top(), textWidth, rect.height());
    if (rightWidth > 0) {
        int x = inner.left() + textWidth + kBitmapGap;
        if (source->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight)
            x = inner.right() - rightWidth + 1;
        layout.rightPart = QRect(x, rect.top(), rightWidth, rect.height()).intersected(rect);
    }
    return layout;
}

int HeaderView::FittingWidth(int logicalIndex) const
{
    const QAbstractItemModel* source = model();
    if (!source)
        return 0;
    const int format = source->headerData(logicalIndex, Qt::Horizontal, ListCtrlModel::HeaderFormatRole).toInt();
    const QString text = source->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QPixmap* bitmap = (format & HDF_BITMAP) ? BitmapOf(source, logicalIndex) : nullptr;
    const bool bitmapRight = bitmap && (format & HDF_BITMAP_ON_RIGHT);
    int width = 2 * kMargin + fontMetrics().horizontalAdvance(text) + 1 + kBitmapGap;
    if (bitmap && !bitmapRight)
        width += bitmap->width() + kBitmapGap;
    if (bitmapRight)
        width += bitmap->width();
    else if (format & (HDF_SORTUP | HDF_SORTDOWN))
        width += kSortMarkWidth;
    return width;
}

QRect HeaderView::TextRect(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count())
        return QRect();
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return LayoutSection(section, logicalIndex).text;
}

QRect HeaderView::SortMarkRect(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return QRect();
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    const Layout layout = LayoutSection(section, logicalIndex);
    const bool bitmapRight =
        (layout.format & HDF_BITMAP) && (layout.format & HDF_BITMAP_ON_RIGHT) && BitmapOf(model(), logicalIndex);
    if (!(layout.format & (HDF_SORTUP | HDF_SORTDOWN)) || bitmapRight || layout.rightPart.isEmpty())
        return QRect();
    return QRect(layout.rightPart.left(), section.center().y() - kSortMarkHeight / 2, kSortMarkWidth, kSortMarkHeight)
        .intersected(section);
}

void HeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const Layout layout = LayoutSection(rect, logicalIndex);
    const QAbstractItemModel* source = model();
    const QString text =
        source ? source->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    painter->setClipRect(rect);
    // The style may leave its own font on the painter; the layout measured with ours.
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(layout.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(text, Qt::ElideRight, layout.text.width()));
    const QPixmap* bitmap = (layout.format & HDF_BITMAP) ? BitmapOf(source, logicalIndex) : nullptr;
    if (bitmap && !layout.leftBitmap.isEmpty())
        painter->drawPixmap(layout.leftBitmap.topLeft(), *bitmap);
    if (bitmap && (layout.format & HDF_BITMAP_ON_RIGHT) && !layout.rightPart.isEmpty()) {
        painter->drawPixmap(layout.rightPart.left(), rect.center().y() - bitmap->height() / 2, *bitmap);
    } else {
        const QRect mark =
            SortMarkRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
        if (!mark.isEmpty()) {
            QPainterPath triangle;
            if (layout.format & HDF_SORTUP) {
                triangle.moveTo(mark.left(), mark.bottom() + 1);
                triangle.lineTo(mark.right() + 1, mark.bottom() + 1);
                triangle.lineTo(mark.center().x() + 0.5, mark.top());
            } else {
                triangle.moveTo(mark.left(), mark.top());
                triangle.lineTo(mark.right() + 1, mark.top());
                triangle.lineTo(mark.center().x() + 0.5, mark.bottom() + 1);
            }
            triangle.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->fillPath(triangle, palette().color(QPalette::ButtonText));
        }
    }
    painter->restore();
}

} // namespace kez::ui
