/*
 * Turns Enter, Escape, accept and reject on a Qt dialog into messages for the window object behind
 * it, and widens the window when its title changes. The window is looked up from the stored handle
 * at each use, so a handle that no longer maps to one sends no command.
 */
#include "gui/platform/ui/DialogWidget.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/LabelFit.h"

#include <QKeyEvent>

namespace kez::ui {

Qt::WindowFlags CaptionFlagsOfStyle(DWORD style, Qt::WindowFlags flags)
{
    flags &= ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
               Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, so the whole mask is compared: a style with just the border
    // bit gets no title.
    if ((style & WS_CAPTION) != WS_CAPTION)
        return flags;
    flags |= Qt::WindowTitleHint;
    if (!(style & WS_SYSMENU))
        return flags;
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

DialogWidget::DialogWidget(QWidget* parent, bool modal) : QDialog(parent)
{
    setModal(false);
    if (modal)
        setWindowModality(Qt::ApplicationModal);
}

void DialogWidget::SendCommand(int nID)
{
    if (CWnd* wnd = CWnd::FromHandlePermanent(m_hwnd))
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
}

void DialogWidget::accept()
{
    SendCommand(IDOK);
}

void DialogWidget::reject()
{
    SendCommand(IDCANCEL);
}

void DialogWidget::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A new title once the window is made: wide enough to show it.
    if (event->type() == QEvent::WindowTitleChange && isWindow())
        if (CWnd* wnd = CWnd::FromHandlePermanent(m_hwnd))
            FitWindowToTitle(*wnd);
}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(m_hwnd));
    if (!dialog || (!enter && !escape)) {
        // QWidget's handler is called instead of QDialog's, which would act on Enter and Escape by
        // itself.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    MSG msg;
    msg.hwnd = m_hwnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = enter ? VK_RETURN : VK_ESCAPE;
    // The dialog sees the key as WM_KEYDOWN first; a nonzero result means it has dealt with it and
    // no command follows.
    if (dialog->PreTranslateMessage(&msg))
        return;
    SendCommand(enter ? static_cast<int>(dialog->GetDefID()) : IDCANCEL);
}

} // namespace kez::ui
