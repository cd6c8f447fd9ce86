#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace kez::ui::test {

// Runs the action on the first visible modal dialog of type T once it is up.
template <class T> void WhenModalShown(std::function<void(T&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            action(*dialog);
        }
    });
    poll->start();
}

// Types the name into the dialog's file name box as a user does. QFileDialog::selectFile leaves
// the box alone while it has the focus, which the dialog may or may not have by the time it is
// polled, so a chosen name could silently become the shown folder itself.
inline void TypeFileName(QFileDialog& dialog, const QString& name)
{
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    else
        dialog.selectFile(name);
}

} // namespace kez::ui::test
