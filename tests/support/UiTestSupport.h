#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <functional>

namespace kez::ui::test {

// Runs a real event loop (which blocks between events, so idle processing runs) until the
// condition holds or the time-out passes; answers the condition.
inline bool RunLoopUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

// A heap parameter that counts its deletions.
struct TrackedParam
{
    static inline std::atomic<int> deleted{0};
    int value = 0;
    explicit TrackedParam(int v) : value(v) {}
    ~TrackedParam() { ++deleted; }
};

} // namespace kez::ui::test
