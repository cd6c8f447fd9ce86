/*
 * Remembers the ordinary window or dialog last shown or activated and uses it to decide which
 * window a modal one belongs above. The two Note functions write that single shared pointer, and
 * the lookups read it, falling back to Qt's active window when it is gone or hidden.
 */
#include "gui/platform/ui/Stacking.h"

#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kez::ui {

namespace {

// The QPointer turns null by itself when the window is destroyed.
QPointer<QWidget>& FrontWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void NoteWindowShown(QWidget& window)
{
    if (!window.testAttribute(Qt::WA_ShowWithoutActivating))
        NoteWindowActivated(window);
}

void NoteWindowActivated(QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    if (window.isWindow() && (type == Qt::Window || type == Qt::Dialog))
        FrontWindow() = &window;
}

QWidget* WorkedInWindow()
{
    if (QWidget* front = FrontWindow().data(); front && front->isVisible())
        return front;
    return QApplication::activeWindow();
}

QWindow* BlockedWindowOf(const QWidget& modal, const CWnd* owner)
{
    const CWnd* main = AfxGetMainWnd();
    QWidget* const candidates[] = {
        owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr,
        FrontWindow().data(),
        QApplication::activeWindow(),
        main && main->GetWidget() ? main->GetWidget()->window() : nullptr,
    };
    // The order of the list is the priority; a hidden candidate or one without a native window
    // gives way to the next.
    for (QWidget* candidate : candidates) {
        if (!candidate || candidate == &modal || !candidate->isVisible())
            continue;
        if (QWindow* window = candidate->windowHandle())
            return window;
    }
    return nullptr;
}

void KeepOverBlockedWindow(QWidget& modal, const CWnd* owner)
{
    if (!modal.isWindow() || modal.parentWidget())
        return;
    QWindow* blocked = BlockedWindowOf(modal, owner);
    if (!blocked)
        return;
    // The native window is made now, so that it is mapped transient for the blocked one.
    modal.winId();
    // The transient parent is a property of the QWindow, which exists only after winId.
    if (QWindow* window = modal.windowHandle(); window && window != blocked)
        window->setTransientParent(blocked);
}

} // namespace kez::ui
