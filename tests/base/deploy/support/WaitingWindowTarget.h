#pragma once

// A window for the connection tests: keeps every message posted to it, lets the test wait
// for them, and hands their payloads to the test, which deletes them as a window does.

#include "base/platform/win/Messages.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace kez::test {

class WaitingWindowTarget : public win::IWindowTarget
{
public:
    ~WaitingWindowTarget() override { Discard(); }

    DWORD Post(const MSG& msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_detached)
            return ERROR_INVALID_WINDOW_HANDLE;
        m_messages.push_back(msg);
        m_changed.notify_all();
        return ERROR_SUCCESS;
    }
    DWORD SendNotify(const MSG& msg) override { return Post(msg); }
    bool Dispatch(const MSG&, LRESULT&) override { return false; }
    bool SendAndWait(const MSG&, LRESULT&) override { return false; }
    std::size_t RemovePosted(UINT) override { return 0; }
    void Detached() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_detached = true;
    }

    // Waits until count messages of the id (any id for 0) were posted.
    bool WaitFor(std::size_t count, UINT message = 0, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return CountLocked(message) >= count; });
    }
    std::size_t Count(UINT message = 0) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(message);
    }
    // Takes the messages posted so far; the caller owns their payloads.
    std::vector<MSG> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<MSG> taken;
        taken.swap(m_messages);
        return taken;
    }
    // Deletes the payloads of the messages not taken.
    void Discard()
    {
        for (const MSG& msg : Take())
            win::DiscardMessage(msg.message, msg.wParam, msg.lParam);
    }

private:
    std::size_t CountLocked(UINT message) const
    {
        std::size_t count = 0;
        for (const MSG& msg : m_messages)
            count += message == 0 || msg.message == message ? 1 : 0;
        return count;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<MSG> m_messages;
    bool m_detached = false;
};

// A window handle over a new target, destroyed with the object.
class TestWindow
{
public:
    TestWindow() : m_target(std::make_shared<WaitingWindowTarget>()), m_hwnd(win::CreateWindowHandle(m_target)) {}
    ~TestWindow()
    {
        win::DestroyWindowHandle(m_hwnd);
        m_target->Discard();
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    WaitingWindowTarget& Target() { return *m_target; }

private:
    std::shared_ptr<WaitingWindowTarget> m_target;
    HWND m_hwnd;
};

} // namespace kez::test
