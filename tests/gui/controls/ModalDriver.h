#pragma once

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kez::test {

// Runs a modal dialog and, from inside its loop, one step per timer tick once the
// dialog is shown. A dialog still open after the steps and the time-out is ended with
// -2, so a test that fails cannot hang.
inline INT_PTR RunModalWithSteps(CDialog& dialog, std::vector<std::function<void(QWidget&)>> steps,
                                 int timeoutMs = 5000)
{
    std::size_t next = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        QWidget* widget = dialog.GetWidget();
        if (!dialog.GetSafeHwnd() || !widget || !widget->isVisible())
            return;
        if (next < steps.size())
            steps[next++](*widget);
    });
    ticks.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (dialog.GetSafeHwnd())
            dialog.EndDialog(-2);
    });
    guard.start(timeoutMs);
    return dialog.DoModal();
}

// The window of a dialog's widget; null for a widget that is no top-level window.
inline CWnd* WindowOf(QWidget& dialog)
{
    for (CWnd* wnd : CWnd::GetTopLevelWindows(::GetCurrentThreadId()))
        if (wnd->GetWidget() == &dialog)
            return wnd;
    return nullptr;
}

// The dialog's control with the id, as GetDlgItem finds it.
inline CWnd* DlgItemOf(QWidget& dialog, int nID)
{
    CWnd* wnd = WindowOf(dialog);
    return wnd ? wnd->GetDlgItem(nID) : nullptr;
}

// The text of the dialog's control with the id; empty when there is none.
inline std::wstring DlgItemTextOf(QWidget& dialog, int nID)
{
    std::wstring text;
    if (CWnd* item = DlgItemOf(dialog, nID))
        item->GetWindowText(text);
    return text;
}

// The push button of the dialog's button control with the id; null when there is none.
inline QPushButton* ButtonOf(QWidget& dialog, int nID)
{
    auto* button = dynamic_cast<CButton*>(DlgItemOf(dialog, nID));
    return button ? button->Button() : nullptr;
}

} // namespace kez::test
