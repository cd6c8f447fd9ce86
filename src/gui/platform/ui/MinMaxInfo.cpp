/*
 * Fills a MINMAXINFO from the widget's present limits, sends it to the window's handler and writes
 * back the tracking sizes that come back different. Sizes gain the frame on the way out and lose
 * it on the way in.
 */
#include "gui/platform/ui/MinMaxInfo.h"

#include "gui/platform/ui/Wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kez::ui {

namespace {

int ToWidgetSize(LONG value)
{
    // Taking the frame off can leave a negative size, and a handler may ask for more than Qt
    // accepts, so both ends are clamped.
    return static_cast<int>(std::clamp<LONG>(value, 0, QWIDGETSIZE_MAX));
}

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

BOOL ApplyMinMaxInfo(CWnd& wnd)
{
    QWidget* widget = wnd.GetWidget();
    if (!widget || !wnd.FindMessageEntry(WM_GETMINMAXINFO))
        return FALSE;
    // A top-level window's tracking sizes count its frame; the widget's limits do not.
    QSize extra(0, 0);
    if (widget->isWindow())
        extra = (widget->frameGeometry().size() - widget->geometry().size()).expandedTo(QSize(0, 0));
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    MINMAXINFO info{};
    info.ptMaxSize = POINT{area.width() + extra.width(), area.height() + extra.height()};
    info.ptMaxPosition = POINT{area.left(), area.top()};
    info.ptMinTrackSize = POINT{widget->minimumWidth() + extra.width(), widget->minimumHeight() + extra.height()};
    const QSize most = widget->maximumSize();
    // QWIDGETSIZE_MAX means no limit and goes out without the frame; a real maximum of 800 with a
    // 16 pixel frame goes out as 816.
    info.ptMaxTrackSize = POINT{most.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : most.width() + extra.width(),
                                most.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : most.height() + extra.height()};
    const MINMAXINFO asked = info;
    wnd.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Each pair is compared as a whole, so changing only x also sets the height again.
    if (!Same(info.ptMinTrackSize, asked.ptMinTrackSize))
        widget->setMinimumSize(ToWidgetSize(info.ptMinTrackSize.x - extra.width()),
                               ToWidgetSize(info.ptMinTrackSize.y - extra.height()));
    if (!Same(info.ptMaxTrackSize, asked.ptMaxTrackSize))
        widget->setMaximumSize(ToWidgetSize(info.ptMaxTrackSize.x - extra.width()),
                               ToWidgetSize(info.ptMaxTrackSize.y - extra.height()));
    return TRUE;
}

} // namespace kez::ui
