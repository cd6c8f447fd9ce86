#pragma once

// Needs Qt's core; for benchmarks that run a GUI thread.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstddef>

namespace kez::bench {

// The bytes the allocator has handed out and not taken back.
inline std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The longest gap between two ticks of a timer of the GUI thread, split at a mark.
class CStallWatch
{
public:
    // A tick every intervalMs: the resolution of the stalls measured, and a wake of the loop
    // that the measured program would not have.
    explicit CStallWatch(int intervalMs = 5)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // The gaps so far and the one now running, in seconds; the next ones start afresh.
    double Split()
    {
        Tick();
        const double longest = static_cast<double>(m_longest) / 1e9;
        m_longest = 0;
        return longest;
    }
    void Stop() { m_timer.stop(); }

private:
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace kez::bench
