#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <map>
#include <string>

namespace kez::ui::test {

// Runs `act` on the shown popup once it is up (other than `other`); a watchdog closes every
// popup after five seconds so a test that goes wrong fails instead of hanging.
inline void WhenPopupShows(std::function<void(QMenu*)> act, const QMenu* other = nullptr)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, other] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !popup->isVisible() || popup == other)
            return;
        poll->stop();
        poll->deleteLater();
        act(popup);
    });
    poll->start(5);
    QTimer::singleShot(5000, [] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
}

// The popup's entries, separators left out, by text: whether each is enabled.
inline std::map<std::wstring, bool> PopupEntryStates(const QMenu& popup)
{
    std::map<std::wstring, bool> states;
    for (const QAction* action : popup.actions())
        if (!action->isSeparator())
            states[action->text().toStdWString()] = action->isEnabled();
    return states;
}

} // namespace kez::ui::test
