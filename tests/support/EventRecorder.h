#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

// The events that other threads report, in order, for a test to wait for and read.
class EventRecorder
{
public:
    void Add(std::string event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_signal.notify_all();
    }

    // True once event is among those recorded, false when timeout passed first.
    bool WaitFor(const std::string& event, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout,
                                 [&] { return std::find(m_events.begin(), m_events.end(), event) != m_events.end(); });
    }

    // True once event is the last one recorded.
    bool WaitForLast(const std::string& event, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] { return !m_events.empty() && m_events.back() == event; });
    }

    std::vector<std::string> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<std::string> m_events;
};

} // namespace kez::test
