/*
 * Arms a QTimer with a callback, reusing the caller's timer if there is one, and discards it
 * through the event loop.
 */
#include "gui/platform/ui/RepeatingTimer.h"

#include <QTimer>

#include <algorithm>

namespace kez::ui {

QTimer* StartRepeatingTimer(QTimer* timer, QObject* parent, UINT elapse, std::function<void()> expiry)
{
    if (!timer) {
        timer = new QTimer(parent);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // Otherwise a reused timer would run its old expiry as well.
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(expiry));
    // QTimer takes an int, so larger values are capped.
    timer->start(static_cast<int>(std::min<UINT>(elapse, 0x7FFFFFFF)));
    return timer;
}

void DiscardTimer(QTimer* timer)
{
    timer->stop();
    timer->deleteLater();
}

} // namespace kez::ui
