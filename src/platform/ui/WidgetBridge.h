#pragma once

#include <QObject>

class CWnd;

namespace kez::ui {

// Turns a window widget's Qt events into the window's messages: a close request becomes
// WM_CLOSE (the widget stays; DefWindowProc destroys the window), a resize WM_SIZE.
class WidgetBridge : public QObject
{
    Q_OBJECT

public:
    WidgetBridge(CWnd* wnd, QObject* parent);
    // The window is going; later events reach nothing.
    void Disconnect() { m_wnd = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWnd* m_wnd;
};

} // namespace kez::ui
