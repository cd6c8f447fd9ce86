#pragma once

#include "base/platform/win/WinTypes.h"

#include <QDialog>

namespace kez::ui {

// The widget of a dialog window. Escape, Enter, accept, reject and the close button all
// become the dialog's commands (IDCANCEL, the default id), so the dialog's handlers
// decide whether it ends; the widget never hides itself.
// The caption of a top-level dialog with the given window styles, on top of the window
// type and other hints in flags: a title with WS_CAPTION; with WS_SYSMENU as well the
// system menu and the close button, and the minimise and maximise buttons their boxes
// ask for. Customised, so the window system shows no more than these.
Qt::WindowFlags CaptionFlagsOfStyle(DWORD style, Qt::WindowFlags flags);

class DialogWidget : public QDialog
{
public:
    DialogWidget(QWidget* parent, bool modal);

    // The window the widget belongs to; the handle goes null when the window is
    // destroyed, while the widget itself is deleted later.
    void Attach(HWND hwnd) { m_hwnd = hwnd; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SendCommand(int nID);

    HWND m_hwnd = nullptr;
};

} // namespace kez::ui
