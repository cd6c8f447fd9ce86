#include "gui/platform/ui/Resources.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace {

struct IconObject
{
    QIcon icon;
    bool shared = false;
};

// Handles are IconObject pointers; the set tells a handle of ours from anything else,
// so a stale or foreign handle is refused instead of followed.
std::mutex g_mutex;
std::set<IconObject*> g_handles;
std::map<std::tuple<UINT, int, int>, std::unique_ptr<IconObject>> g_shared;

QString IconPath(UINT id)
{
    return QStringLiteral(":/icons/%1.png").arg(id);
}

QString BitmapPath(UINT id)
{
    return QStringLiteral(":/bitmaps/%1.png").arg(id);
}

QImage PlaceholderImage(UINT id, int cx, int cy)
{
    QImage image(cx, cy, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A multiplier coprime to 360 spreads neighbouring ids over distant hues.
    const int hue = static_cast<int>((id * 137u) % 360u);
    const QColor fill = QColor::fromHsv(hue, 160, 200);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, cx - 1.0, cy - 1.0);
    const qreal radius = std::min(cx, cy) / 5.0;
    painter.setPen(QPen(fill.darker(160), 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    // The last three digits keep the label legible at 16 pixels.
    const QString label = QString::number(id % 1000u);
    QFont font;
    font.setPixelSize(std::max(5, std::min(cy / 2, (cx * 2) / std::max<int>(3, label.size() * 2))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(fill.lightness() > 128 ? Qt::black : Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
    return image;
}

QPixmap SortArrow(bool up)
{
    QImage image(8, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = qobject_cast<QApplication*>(QCoreApplication::instance())
                              ? QApplication::palette().color(QPalette::WindowText)
                              : QColor(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath path;
    if (up) {
        path.moveTo(4, 1);
        path.lineTo(7.5, 6);
        path.lineTo(0.5, 6);
    } else {
        path.moveTo(0.5, 1);
        path.lineTo(7.5, 1);
        path.lineTo(4, 6);
    }
    path.closeSubpath();
    painter.drawPath(path);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon BuildIcon(UINT id, int cx, int cy)
{
    QIcon icon;
    if (QFile::exists(IconPath(id))) {
        const QPixmap picture(IconPath(id));
        if (cx > 0 && cy > 0)
            icon.addPixmap(picture.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        else
            icon.addPixmap(picture);
        return icon;
    }
    if (cx > 0 && cy > 0) {
        icon.addPixmap(QPixmap::fromImage(PlaceholderImage(id, cx, cy)));
    } else {
        icon.addPixmap(QPixmap::fromImage(PlaceholderImage(id, 16, 16)));
        icon.addPixmap(QPixmap::fromImage(PlaceholderImage(id, 32, 32)));
    }
    return icon;
}

HICON SharedIcon(UINT id, int cx, int cy, QIcon (*make)(UINT, int, int))
{
    std::lock_guard lock(g_mutex);
    auto& slot = g_shared[{id, cx, cy}];
    if (!slot) {
        QIcon icon = make(id, cx, cy);
        if (icon.isNull())
            return nullptr;
        slot = std::make_unique<IconObject>(IconObject{std::move(icon), true});
        g_handles.insert(slot.get());
    }
    return reinterpret_cast<HICON>(slot.get());
}

QIcon BuildStandardIcon(UINT id, int, int)
{
    QStyle::StandardPixmap which;
    switch (id) {
    case IDI_ERROR:
        which = QStyle::SP_MessageBoxCritical;
        break;
    case IDI_QUESTION:
        which = QStyle::SP_MessageBoxQuestion;
        break;
    case IDI_WARNING:
        which = QStyle::SP_MessageBoxWarning;
        break;
    case IDI_INFORMATION:
        which = QStyle::SP_MessageBoxInformation;
        break;
    case IDI_APPLICATION:
        which = QStyle::SP_DesktopIcon;
        break;
    default:
        return {};
    }
    QIcon icon;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(which);
    // A style without that picture still gives every standard id an icon.
    return icon.isNull() ? BuildIcon(id, 0, 0) : icon;
}

// Standard icons share the table with the resource icons under a size no load uses.
constexpr int kStandardIconKey = -1;

} // namespace

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

HICON LoadIcon(UINT nIDResource)
{
    return SharedIcon(nIDResource, 0, 0, &BuildIcon);
}

HICON LoadStandardIcon(UINT nIDIcon)
{
    return SharedIcon(nIDIcon, kStandardIconKey, kStandardIconKey, &BuildStandardIcon);
}

HICON LoadImageIcon(UINT nIDResource, int cx, int cy)
{
    if (cx <= 0 && cy <= 0)
        cx = cy = 32;
    else if (cx <= 0)
        cx = cy;
    else if (cy <= 0)
        cy = cx;
    return SharedIcon(nIDResource, cx, cy, &BuildIcon);
}

HICON CreateIconHandle(const QIcon& icon)
{
    if (icon.isNull())
        return nullptr;
    auto* object = new IconObject{icon, false};
    std::lock_guard lock(g_mutex);
    g_handles.insert(object);
    return reinterpret_cast<HICON>(object);
}

BOOL DestroyIcon(HICON hIcon)
{
    auto* object = reinterpret_cast<IconObject*>(hIcon);
    std::lock_guard lock(g_mutex);
    if (!g_handles.contains(object))
        return FALSE;
    if (!object->shared) {
        g_handles.erase(object);
        delete object;
    }
    return TRUE;
}

namespace kez::ui {

QIcon IconFromHandle(HICON hIcon)
{
    auto* object = reinterpret_cast<IconObject*>(hIcon);
    std::lock_guard lock(g_mutex);
    return g_handles.contains(object) ? object->icon : QIcon();
}

QPixmap LoadIconPixmap(UINT nIDResource, int cx, int cy)
{
    if (QFile::exists(IconPath(nIDResource)))
        return QPixmap(IconPath(nIDResource)).scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return PlaceholderPixmap(nIDResource, cx, cy);
}

QPixmap LoadBitmapPixmap(UINT nIDResource)
{
    if (QFile::exists(BitmapPath(nIDResource)))
        return QPixmap(BitmapPath(nIDResource));
    if (nIDResource == IDB_SHELL_SORT_UP || nIDResource == IDB_SHELL_SORT_DOWN)
        return SortArrow(nIDResource == IDB_SHELL_SORT_UP);
    return PlaceholderPixmap(nIDResource, 16, 16);
}

QPixmap PlaceholderPixmap(UINT nIDResource, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return {};
    return QPixmap::fromImage(PlaceholderImage(nIDResource, cx, cy));
}

bool HasIconResource(UINT nIDResource)
{
    return QFile::exists(IconPath(nIDResource));
}

} // namespace kez::ui
