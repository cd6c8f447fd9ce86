#pragma once

#include <QObject>

class CWnd;
class QWidget;

namespace kez::ui {

// Turns a window widget's Qt events into the window's messages: a close request becomes
// WM_CLOSE unless the window's Close entry is greyed (the widget stays; DefWindowProc
// destroys the window), a resize WM_SIZE, a move WM_MOVE. A paint event becomes
// WM_ERASEBKGND and WM_PAINT when the window's map paints.
// Mouse, wheel, key and context-menu events become their messages; when the window does
// not handle one (it reaches DefWindowProc) the widget goes on with the event, otherwise
// the event ends there. Events a child widget passed up are left to the child's window.
// A modal top-level window without a Qt parent is made transient, as it shows, for the
// window it blocks (see KeepOverBlockedWindow), so it stays above that window.
class WidgetBridge : public QObject
{
    Q_OBJECT

public:
    WidgetBridge(CWnd* wnd, QObject* parent);
    // The window is going; later events reach nothing.
    void Disconnect() { m_wnd = nullptr; }
    // Another object took over the window.
    void Retarget(CWnd* wnd) { m_wnd = wnd; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Paint(QWidget* widget, QEvent* event);
    bool Mouse(QWidget* widget, QEvent* event);
    bool Wheel(QWidget* widget, QEvent* event);
    bool Key(QWidget* widget, QEvent* event);
    bool ContextMenu(QWidget* widget, QEvent* event);

    CWnd* m_wnd;
};

} // namespace kez::ui
