#include "gui/platform/ui/SystemMenu.h"

#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace kez::ui {

namespace {

constexpr const char* kCloseGreyed = "kezCloseGreyed";

// The window's flags with or without the close button. Once the flags are customised only
// the hints they name show, so the title, the system menu and the boxes of the window's
// style are named with them.
Qt::WindowFlags FlagsWithClose(const CWnd& wnd, Qt::WindowFlags flags, bool close)
{
    if (!(flags & Qt::CustomizeWindowHint)) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (wnd.GetStyle() & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (wnd.GetStyle() & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    return close ? (flags | Qt::WindowCloseButtonHint) : (flags & ~Qt::WindowCloseButtonHint);
}

} // namespace

UINT EnableSystemMenuItem(CWnd& wnd, UINT nIDItem, UINT nEnable)
{
    QWidget* widget = wnd.GetWidget();
    if (nIDItem != SC_CLOSE || !widget)
        return static_cast<UINT>(-1);
    const bool wasGreyed = !IsCloseCommandEnabled(*widget);
    const bool greyed = (nEnable & (MF_GRAYED | MF_DISABLED)) != 0;
    widget->setProperty(kCloseGreyed, greyed);
    if (widget->isWindow()) {
        const Qt::WindowFlags flags = FlagsWithClose(wnd, widget->windowFlags(), !greyed);
        if (flags != widget->windowFlags()) {
            // A shown window changes in place; setWindowFlags would hide it.
            if (QWindow* window = widget->windowHandle()) {
                widget->overrideWindowFlags(flags);
                window->setFlags(flags);
            } else {
                widget->setWindowFlags(flags);
            }
        }
    }
    return wasGreyed ? MF_GRAYED : MF_ENABLED;
}

bool IsCloseCommandEnabled(const QWidget& widget)
{
    return !widget.property(kCloseGreyed).toBool();
}

} // namespace kez::ui
