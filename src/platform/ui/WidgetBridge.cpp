/*
 * Filters the events of one widget and passes its close and resize on to the CWnd as messages sent
 * at once.
 */
#include "platform/ui/WidgetBridge.h"

#include "platform/ui/Wnd.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace kez::ui {

WidgetBridge::WidgetBridge(CWnd* wnd, QObject* parent) : QObject(parent), m_wnd(wnd) {}

bool WidgetBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_wnd || watched != m_wnd->GetWidget())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // A close event starts out accepted, and Qt hides the widget unless it is ignored.
        event->ignore();
        m_wnd->SendMessage(WM_CLOSE);
        return true;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // 640 by 480 packs to 0x01E00280.
        const auto packed = static_cast<LPARAM>((static_cast<DWORD>(size.height() & 0xFFFF) << 16) |
                                                static_cast<DWORD>(size.width() & 0xFFFF));
        m_wnd->SendMessage(WM_SIZE, 0, packed);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kez::ui
