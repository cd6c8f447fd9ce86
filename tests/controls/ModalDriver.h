#pragma once

#include "platform/ui/Dialog.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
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

inline QPushButton* ButtonOf(QWidget& dialog, int nID)
{
    return dialog.findChild<QPushButton*>(QString::number(nID));
}

} // namespace kez::test
