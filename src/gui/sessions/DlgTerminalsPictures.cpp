#include "gui/sessions/DlgTerminalsPictures.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

const QColor kUpFill(46, 158, 68);
const QColor kUpLine(27, 94, 32);
const QColor kDownFill(214, 214, 214);
const QColor kDownLine(112, 112, 112);

void DrawNamingService(QPainter& painter, bool up, qreal centreX)
{
    painter.setPen(QPen(up ? kUpLine : kDownLine, 1.0));
    painter.setBrush(up ? kUpFill : kDownFill);
    painter.drawEllipse(QPointF(centreX, 8.5), 3.5, 3.5);
}

void DrawServer(QPainter& painter, bool up, qreal left)
{
    painter.setPen(QPen(up ? kUpLine : kDownLine, 1.0));
    painter.setBrush(up ? kUpFill : kDownFill);
    painter.drawRect(QRectF(left, 1.5, 5.0, 13.0));
    // Two drive bays.
    painter.drawLine(QPointF(left + 1.0, 4.5), QPointF(left + 4.0, 4.5));
    painter.drawLine(QPointF(left + 1.0, 7.5), QPointF(left + 4.0, 7.5));
}

void DrawStartArrow(QPainter& painter)
{
    QPainterPath arrow;
    arrow.moveTo(9.5, 3.0);
    arrow.lineTo(15.0, 8.5);
    arrow.lineTo(9.5, 14.0);
    arrow.closeSubpath();
    painter.setPen(QPen(kUpLine, 1.0));
    painter.setBrush(kUpFill);
    painter.drawPath(arrow);
}

} // namespace

QPixmap CDlgTerminalsPictures::Draw(UINT id)
{
    if (id != IDI_NONE_UP && id != IDI_BOTH_UP && id != IDI_NAMING_SERVICE_UP && id != IDI_SERVER_UP &&
        id != IDB_START_NAMING_SERVICE && id != IDB_START_SERVER)
        return {};
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case IDB_START_NAMING_SERVICE:
        DrawNamingService(painter, false, 4.5);
        DrawStartArrow(painter);
        break;
    case IDB_START_SERVER:
        DrawServer(painter, false, 1.5);
        DrawStartArrow(painter);
        break;
    default:
        DrawNamingService(painter, id == IDI_NAMING_SERVICE_UP || id == IDI_BOTH_UP, 4.5);
        DrawServer(painter, id == IDI_SERVER_UP || id == IDI_BOTH_UP, 9.5);
        break;
    }
    painter.end();
    return QPixmap::fromImage(image);
}

UINT CDlgTerminalsPictures::StateImageId(int image)
{
    static constexpr UINT kIds[] = {IDI_NONE_UP, IDI_NAMING_SERVICE_UP, IDI_SERVER_UP, IDI_BOTH_UP};
    return image >= 0 && image < 4 ? kIds[image] : 0;
}
