/*
 * Turns the Qt events of a window's widget into window messages and decides from the answers
 * whether Qt goes on with the event. Size, move and focus changes are reported and passed on,
 * while paint, input and context-menu events go to helpers whose true result ends the event. A
 * message handler can end the window, after which Disconnect has cleared m_wnd; code that
 * continues after sending therefore tests m_wnd again.
 */
#include "gui/platform/ui/WidgetBridge.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/Stacking.h"
#include "gui/platform/ui/SystemMenu.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

namespace kez::ui {

namespace {

// Combines the buttons held and the modifiers into MK_ bits: a left drag with Ctrl gives
// MK_LBUTTON | MK_CONTROL, 0x0009.
WPARAM MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    // Win32 numbers down, up and double-click consecutively for each button, so the column is
    // simply added: a right release is 0x0204 + 1, WM_RBUTTONUP.
    const int column = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (button) {
    case Qt::LeftButton:
        return WM_LBUTTONDOWN + static_cast<UINT>(column);
    case Qt::RightButton:
        return WM_RBUTTONDOWN + static_cast<UINT>(column);
    case Qt::MiddleButton:
        return WM_MBUTTONDOWN + static_cast<UINT>(column);
    // Zero tells Mouse that the button has no message here and that Qt keeps the event.
    default:
        return 0;
    }
}

// An event a child widget did not take and Qt passed up to this one.
bool FromChild(QWidget* widget, const QPointF& position)
{
    QWidget* under = widget->childAt(position.toPoint());
    return under != nullptr;
}

// The window that last lost the focus, kept so that the next FocusIn can name it in WM_SETFOCUS,
// and cleared once used.
HWND g_lastFocusLost = nullptr;

} // namespace

WidgetBridge::WidgetBridge(CWnd* wnd, QObject* parent) : QObject(parent), m_wnd(wnd) {}

bool WidgetBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_wnd || watched != m_wnd->GetWidget())
        return QObject::eventFilter(watched, event);
    QWidget* widget = m_wnd->GetWidget();
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped. A modeless window is free to go behind others.
        if (widget->windowModality() != Qt::NonModal)
            KeepOverBlockedWindow(*widget, m_wnd->GetParent());
        NoteWindowShown(*widget);
        break;
    case QEvent::WindowActivate:
        NoteWindowActivated(*widget);
        break;
    case QEvent::Close:
        // Ignoring the event keeps the widget open, and returning true keeps it from the widget's
        // own close handling; what happens next is up to the WM_CLOSE handler.
        event->ignore();
        // A greyed Close entry refuses the request.
        if (IsCloseCommandEnabled(*widget))
            m_wnd->SendMessage(WM_CLOSE);
        return true;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        m_wnd->SendMessage(WM_SIZE, 0, MAKELPARAM(size.width(), size.height()));
        break;
    }
    case QEvent::Move: {
        // Each coordinate keeps its low 16 bits, so -8 travels as 0xFFF8 and the receiver has to
        // read it as signed.
        const QPoint position = static_cast<QMoveEvent*>(event)->pos();
        m_wnd->SendMessage(WM_MOVE, 0, MAKELPARAM(position.x(), position.y()));
        break;
    }
    case QEvent::Paint:
        return Paint(widget, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Mouse(widget, event);
    case QEvent::Wheel:
        return Wheel(widget, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Key(widget, event);
    case QEvent::ContextMenu:
        return ContextMenu(widget, event);
    case QEvent::FocusIn: {
        // A window that gets the focus back from nowhere else must not be named as its own
        // predecessor.
        const HWND old = g_lastFocusLost != m_wnd->m_hWnd ? g_lastFocusLost : nullptr;
        g_lastFocusLost = nullptr;
        m_wnd->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
        break;
    }
    case QEvent::FocusOut: {
        g_lastFocusLost = m_wnd->m_hWnd;
        const HWND next = WindowFromWidget(QApplication::focusWidget());
        m_wnd->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next != m_wnd->m_hWnd ? next : nullptr));
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WidgetBridge::Paint(QWidget* widget, QEvent* event)
{
    // A window without a WM_PAINT entry leaves the drawing to the widget itself.
    if (!m_wnd->FindMessageEntry(WM_PAINT))
        return false;
    auto* paint = static_cast<QPaintEvent*>(event);
    const QRect area = paint->rect();
    // RECT's right and bottom are exclusive, while QRect::right() is the last pixel inside: left
    // 10 and width 20 must give 30, not 29.
    const RECT update{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    CWnd* wnd = m_wnd;
    // Points at a local variable, so it has to be cleared before this method returns.
    wnd->m_paintRect = &update;
    // The block ends the painter before WM_PAINT runs, since a widget takes only one active
    // painter at a time.
    if (!wnd->m_skipErase) {
        QPainter painter(widget);
        painter.setClipRegion(paint->region());
        CDC dc(&painter);
        wnd->WindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    }
    // The erase handler may have ended the window; wnd must not be touched then.
    if (!m_wnd)
        return true;
    // Skipping the erase holds for one paint only.
    wnd->m_skipErase = false;
    wnd->WindowProc(WM_PAINT, 0, 0);
    if (m_wnd)
        wnd->m_paintRect = nullptr;
    return true;
}

bool WidgetBridge::Mouse(QWidget* widget, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (FromChild(widget, mouse->position()))
        return false;
    const UINT message =
        event->type() == QEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(event->type(), mouse->button());
    if (message == 0)
        return false;
    const QPoint position = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        const HWND top = WindowFromWidget(widget->window());
        // The window is asked before it sees the press. The two "EAT" answers swallow the click,
        // so no button message follows.
        const LRESULT answer = m_wnd->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                                  MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(message)));
        if (!m_wnd)
            return true;
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
            return true;
    }
    return m_wnd->SendForEvent(message, MouseFlags(mouse->buttons(), mouse->modifiers()),
                               MAKELPARAM(position.x(), position.y()));
}

bool WidgetBridge::Wheel(QWidget* widget, QEvent* event)
{
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (FromChild(widget, wheel->position()))
        return false;
    // A wheel turned only sideways is reported through the same message, with its horizontal
    // delta.
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, which use the
    // widget's own.
    const QPoint global = wheel->globalPosition().toPoint();
    // Going through WORD stops the sign from spreading above the high word: a delta of -120
    // becomes 0xFF88 there.
    const WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(delta))) << 16) |
                          MouseFlags(wheel->buttons(), wheel->modifiers());
    return m_wnd->SendForEvent(WM_MOUSEWHEEL, wParam, MAKELPARAM(global.x(), global.y()));
}

bool WidgetBridge::Key(QWidget* widget, QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    // Qt hands an ignored key from the focus widget up to its parents; the child with the focus
    // has already had this one.
    if (focus && focus != widget && widget->isAncestorOf(focus))
        return false;
    const unsigned vkey = ListCtrlBridge::VirtualKeyOf(key->key());
    const bool press = event->type() == QEvent::KeyPress;
    // Builds the Win32 key data: repeat count 1, the scan code from bit 16, bit 30 for a key that
    // was already down and bit 31 for a release. Scan code 0x1E gives 0x001E0001 on the first
    // press and 0xC01E0001 on release.
    auto bits = static_cast<DWORD>(1 | ((key->nativeScanCode() & 0xFF) << 16));
    if (key->isAutoRepeat() || !press)
        bits |= 1u << 30;
    if (!press)
        bits |= 1u << 31;
    bool handled = false;
    // A key without a virtual code sends no key message, but its text still goes out as WM_CHAR
    // below.
    if (vkey != 0)
        handled = m_wnd->SendForEvent(press ? WM_KEYDOWN : WM_KEYUP, vkey, static_cast<LPARAM>(bits));
    if (!m_wnd)
        return true;
    if (press) {
        // One WM_CHAR per UTF-16 unit; the window is tested each time because any character may
        // end it.
        for (const QChar c : key->text()) {
            if (m_wnd && m_wnd->SendForEvent(WM_CHAR, c.unicode(), static_cast<LPARAM>(bits)))
                handled = true;
        }
    }
    return handled || !m_wnd;
}

bool WidgetBridge::ContextMenu(QWidget* widget, QEvent* event)
{
    auto* menu = static_cast<QContextMenuEvent*>(event);
    // Names the child's window under the pointer when there is one, so the handler can tell where
    // the menu was asked for.
    const HWND from = WindowFromWidget(widget->childAt(menu->pos()));
    const HWND source = from ? from : m_wnd->m_hWnd;
    // The point (-1, -1) is the Win32 mark for a menu opened from the keyboard.
    const LPARAM where = menu->reason() == QContextMenuEvent::Keyboard
                             ? MAKELPARAM(-1, -1)
                             : MAKELPARAM(menu->globalPos().x(), menu->globalPos().y());
    return m_wnd->SendForEvent(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source), where);
}

} // namespace kez::ui
