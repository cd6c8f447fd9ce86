#pragma once

#include "base/platform/win/Clock.h"

#include <chrono>
#include <thread>

namespace kez::test {

// A clock for code that reads the time a known number of times before it must stop: on the
// thread that made it, the same instant for the first reads, then an hour later; other threads
// see the real clock. Installed as the current clock while it lives.
class RunningOutClock final : public win::IClock
{
public:
    explicit RunningOutClock(int readsInTime) : m_readsInTime(readsInTime), m_previous(win::SetCurrentClock(this)) {}
    ~RunningOutClock() override { win::SetCurrentClock(m_previous); }
    RunningOutClock(const RunningOutClock&) = delete;
    RunningOutClock& operator=(const RunningOutClock&) = delete;

    std::chrono::steady_clock::time_point SteadyNow() const override
    {
        if (std::this_thread::get_id() != m_thread)
            return std::chrono::steady_clock::now();
        return ++m_reads <= m_readsInTime ? m_start : m_start + std::chrono::hours(1);
    }
    std::chrono::system_clock::time_point SystemNow() const override { return std::chrono::system_clock::now(); }

    int Reads() const { return m_reads; }

private:
    const int m_readsInTime;
    const std::thread::id m_thread = std::this_thread::get_id();
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    mutable int m_reads = 0;
    win::IClock* m_previous;
};

} // namespace kez::test
