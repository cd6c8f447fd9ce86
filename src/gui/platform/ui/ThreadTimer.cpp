#include "gui/platform/ui/ThreadTimer.h"

#include <QDateTime>
#include <QThread>
#include <QTimer>

#include <map>
#include <mutex>

namespace kez::ui {

namespace {

struct ThreadTimers
{
    std::mutex mutex;
    std::map<UINT_PTR, QTimer*> timers;
    UINT_PTR next = 0;
};

ThreadTimers& Timers()
{
    static ThreadTimers timers;
    return timers;
}

} // namespace

UINT_PTR SetThreadTimer(UINT nElapse, TIMERPROC lpfnTimer)
{
    if (!lpfnTimer)
        return 0;
    ThreadTimers& all = Timers();
    UINT_PTR id = 0;
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        id = ++all.next;
    }
    auto* timer = new QTimer;
    timer->setInterval(static_cast<int>(std::min<UINT>(nElapse, 0x7FFFFFFF)));
    // Never early, as the platform's timers.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [id, lpfnTimer] {
        lpfnTimer(nullptr, WM_TIMER, id, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()));
    });
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        all.timers[id] = timer;
    }
    timer->start();
    return id;
}

BOOL KillThreadTimer(UINT_PTR nIDEvent)
{
    ThreadTimers& all = Timers();
    QTimer* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        const auto found = all.timers.find(nIDEvent);
        if (found == all.timers.end() || found->second->thread() != QThread::currentThread())
            return FALSE;
        timer = found->second;
        all.timers.erase(found);
    }
    timer->stop();
    // The timer may be the one whose expiry is running now.
    timer->deleteLater();
    return TRUE;
}

} // namespace kez::ui
