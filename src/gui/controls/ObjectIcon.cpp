/*
 * Draws an object's icon at a requested size: its own stored bitmap if that can be decoded,
 * otherwise the icon of its type, with small status marks painted over the corners.
 * CreateObjectIconBitmap calls DrawFromData, which decodes the bytes and hands the result to Draw;
 * Draw converts it with ToImage or falls back to the kind icon. No state is kept between calls
 * except the constant icon id table, whose order has to match the tree image indexes.
 */
#include "gui/controls/ObjectIcon.h"

#include "base/abstractdata/ObjectImageIndex.h"
#include "base/platform/dbcommon/VIconData.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace KezObjectIcon {

namespace {

UINT KindIconResource(std::uint16_t type)
{
    // The at() call throws std::out_of_range for an image index outside the table; a negative
    // index becomes a huge one through the cast and throws too.
    return TreeIconIds().at(static_cast<std::size_t>(TreeImageOfType(type)));
}

int MarkSide(int cx, int cy)
{
    // A mark takes 7/16 of the shorter side: 7 pixels for 16x16, 14 for 32x32. Below 10 pixels the
    // minimum of 4 applies.
    return std::max(4, std::min(cx, cy) * 7 / 16);
}

// The mime-type icon of the kind, as the tree shows it without marks.
void DrawKindIcon(QPainter& painter, std::uint16_t type, int cx, int cy)
{
    painter.drawPixmap(0, 0, kez::ui::LoadIconPixmap(KindIconResource(type), cx, cy));
}

// A filled square of the mark's colour with a white sign on it.
void DrawMark(QPainter& painter, EMark mark, int cx, int cy)
{
    const QRect rect = MarkRect(mark, cx, cy);
    painter.fillRect(rect, MarkColour(mark));
    QPen pen(Qt::white);
    pen.setWidth(std::max(1, rect.width() / 6));
    painter.setPen(pen);
    // QRect's right() and bottom() are the last pixels inside, so moving each edge in by one
    // leaves a rim of the mark's colour around the sign.
    const int l = rect.left() + 1;
    const int t = rect.top() + 1;
    const int r = rect.right() - 1;
    const int b = rect.bottom() - 1;
    const int mx = rect.center().x();
    const int my = rect.center().y();
    switch (mark) {
    case EMark::checkedOut: // a tick
        painter.drawLine(l, my, mx - 1, b);
        painter.drawLine(mx - 1, b, r, t);
        break;
    case EMark::locked: // a keyhole
        painter.drawPoint(mx, t + 1);
        painter.drawLine(mx, t + 1, mx, b);
        break;
    case EMark::multiLinked: // an arrow to the top right
        painter.drawLine(l, b, r, t);
        painter.drawLine(r, t, mx, t);
        painter.drawLine(r, t, r, my);
        break;
    case EMark::expires: // clock hands
        painter.drawLine(mx, t, mx, my);
        painter.drawLine(mx, my, r, my);
        break;
    }
}

} // namespace

int TreeImageOfType(std::uint32_t typeId)
{
    return KezObjectImages::OfType(typeId);
}

// Position is the tree image index, so inserting or reordering ids shifts the icons of all later
// indexes. Index 6 gives 3900, index 30 gives 278 and index 40 gives 4000, up to index 151 for
// 4111.
const std::vector<unsigned>& TreeIconIds()
{
    static const std::vector<unsigned> ids = [] {
        std::vector<unsigned> order = {542, 543, 704, 705, 706, 707};
        for (unsigned id = 3900; id <= 3923; ++id)
            order.push_back(id);
        for (unsigned id : {278u, 279u, 280u, 281u, 205u, 206u, 207u, 208u, 209u, 541u})
            order.push_back(id);
        for (unsigned id = 4000; id <= 4111; ++id)
            order.push_back(id);
        return order;
    }();
    return ids;
}

// Each mark has a corner of its own, so all four can show together. In a 16x16 icon the side is 7,
// which puts the expires mark at (9, 9).
QRect MarkRect(EMark mark, int cx, int cy)
{
    const int side = MarkSide(cx, cy);
    const bool right = mark == EMark::locked || mark == EMark::expires;
    const bool bottom = mark == EMark::multiLinked || mark == EMark::expires;
    return QRect(right ? cx - side : 0, bottom ? cy - side : 0, side, side);
}

QColor MarkColour(EMark mark)
{
    switch (mark) {
    case EMark::checkedOut:
        return QColor(0, 128, 0);
    case EMark::locked:
        return QColor(192, 0, 0);
    case EMark::multiLinked:
        return QColor(0, 64, 192);
    case EMark::expires:
        return QColor(224, 128, 0);
    }
    return QColor();
}

QImage ToImage(const CVPBM& icon)
{
    if (icon.IsEmpty())
        return QImage();
    QImage::Format format = QImage::Format_Invalid;
    switch (icon.GetBitsPerPixel()) {
    case 8:
        format = QImage::Format_Grayscale8;
        break;
    case 24:
        format = QImage::Format_RGB888;
        break;
    case 32:
        format = QImage::Format_RGBA8888;
        break;
    // Any other depth yields a null image, which makes Draw use the kind icon.
    default:
        return QImage();
    }
    // The pixels are the bitmap's; the copy detaches them before it goes away.
    const QImage view(icon.GetPixels().data(), static_cast<int>(icon.GetWidth()), static_cast<int>(icon.GetHeight()),
                      static_cast<qsizetype>(icon.GetBytesPerRow()), format);
    return view.copy();
}

QPixmap Draw(const CVPBM* icon, std::uint16_t type, const SMarks& marks, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return QPixmap();
    QPixmap pixmap(cx, cy);
    // White shows through wherever the icon is transparent; a new QPixmap's content is undefined
    // until filled.
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const QImage image = icon ? ToImage(*icon) : QImage();
    if (!image.isNull())
        painter.drawImage(QRect(0, 0, cx, cy), image);
    else
        DrawKindIcon(painter, type, cx, cy);
    if (marks.checkedOut)
        DrawMark(painter, EMark::checkedOut, cx, cy);
    if (marks.locked)
        DrawMark(painter, EMark::locked, cx, cy);
    if (marks.multiLinked)
        DrawMark(painter, EMark::multiLinked, cx, cy);
    if (marks.expires)
        DrawMark(painter, EMark::expires, cx, cy);
    // Painting has to end before the pixmap is handed out, as the painter still refers to it.
    painter.end();
    return pixmap;
}

QPixmap DrawFromData(const std::vector<std::uint8_t>& iconData, std::uint16_t type, const SMarks& marks, int cx, int cy)
{
    CVPBM icon;
    const bool decoded = !iconData.empty() && CVIconData::Decode(iconData, icon);
    // Empty or undecodable data is no error: the null pointer selects the kind icon.
    return Draw(decoded ? &icon : nullptr, type, marks, cx, cy);
}

bool CreateObjectIconBitmap(const std::vector<std::uint8_t>& iconData, std::uint16_t type, const SMarks& marks, int cx,
                            int cy, CBitmap& bitmap)
{
    const QPixmap pixmap = DrawFromData(iconData, type, marks, cx, cy);
    // A width or height of zero or less gives a null pixmap, so the result is false and bitmap
    // stays untouched.
    return !pixmap.isNull() && bitmap.CreateFromPixmap(pixmap);
}

} // namespace KezObjectIcon
