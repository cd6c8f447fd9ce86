#pragma once

// Needs Qt's widgets and the window layer; for benchmarks that run the console's windows on
// their GUI thread.

#include "gui/platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace kez::bench {

// Serves the GUI thread as its event loop does, sleeping until an event comes (a timer of
// wakeMs wakes it at the latest), until done answers true; false after the time-out.
inline bool WaitFor(const std::function<bool()>& done, double seconds, int wakeMs = 1)
{
    using Clock = std::chrono::steady_clock;
    QTimer wake;
    wake.start(wakeMs);
    const auto start = Clock::now();
    while (!done()) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > seconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Destroys the window and serves the loop until its widget is gone.
inline bool CloseWindow(CWnd& window)
{
    QPointer<QWidget> gone(window.GetWidget());
    window.DestroyWindow();
    return WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull();
        },
        10);
}

// The times of one kind of event of every widget since Arm, for matching once the widget of
// interest is known.
class CEventTimes : public QObject
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CEventTimes(QEvent::Type type) : m_type(type) { QCoreApplication::instance()->installEventFilter(this); }
    ~CEventTimes() override { QCoreApplication::instance()->removeEventFilter(this); }

    void Arm()
    {
        m_seen.clear();
        m_armed = true;
        m_condition = nullptr;
    }
    // Arm, counting only the events that come while condition holds (a list that holds rows when
    // it is painted, whichever handler painted it).
    void ArmWhen(std::function<bool()> condition)
    {
        Arm();
        m_condition = std::move(condition);
    }
    // The first event of the widget or one of its children at or after from.
    bool First(QWidget* widget, Clock::time_point from, Clock::time_point& at) const
    {
        for (const auto& [seen, time] : m_seen) {
            if (time >= from && !seen.isNull() && widget && (seen == widget || widget->isAncestorOf(seen.data()))) {
                at = time;
                return true;
            }
        }
        return false;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (m_armed && event->type() == m_type && object->isWidgetType() && (!m_condition || m_condition()))
            m_seen.emplace_back(static_cast<QWidget*>(object), Clock::now());
        return false;
    }

private:
    QEvent::Type m_type;
    bool m_armed = false;
    std::function<bool()> m_condition;
    std::vector<std::pair<QPointer<QWidget>, Clock::time_point>> m_seen;
};

} // namespace kez::bench
