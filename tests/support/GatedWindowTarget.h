#pragma once

// A recording window target that holds every post until it is opened, so that a test can catch a
// poller's tick while it holds its session.

#include "support/RecordingWindowTarget.h"
#include "support/Wait.h"

#include <condition_variable>
#include <mutex>

namespace kez::test {

class GatedWindowTarget : public RecordingWindowTarget
{
public:
    DWORD Post(const MSG& msg) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        return RecordingWindowTarget::Post(msg);
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }
    // Whether a post came within the wait limit.
    bool WaitForAPost()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

} // namespace kez::test
