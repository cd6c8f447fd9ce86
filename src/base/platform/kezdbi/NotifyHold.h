#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Holds back the change notifications of one session while its owner asks for it, and then
// delivers them in the order they came. Delivery of the held ones runs on a thread of its own
// ("kez-notify-hold"), never on the thread that ends the hold, because a session's callbacks
// never run inside one of its calls; what arrives while that thread still delivers queues
// behind them, so the order holds.
//
// A session that ends while notifications are held drops them: their receivers are gone.
class CNotifyHold
{
public:
    using Call = std::function<void()>;

    CNotifyHold();
    ~CNotifyHold();
    CNotifyHold(const CNotifyHold&) = delete;
    CNotifyHold& operator=(const CNotifyHold&) = delete;

    // On the engine's thread: runs call now, or queues it while held or while held ones are
    // still being delivered. Does nothing after Stop.
    void Deliver(Call call);
    void SetHeld(bool held);
    bool IsHeld() const;
    // Drops what is queued and returns when no held notification is being delivered; none is
    // afterwards.
    void Stop();

private:
    // Shared with the releasing thread, which may outlive the hold when a callback ends its own
    // session.
    struct SState
    {
        std::mutex mutex;
        std::deque<Call> queue;
        bool held = false;
        bool releasing = false;
        bool stopped = false;
    };

    static void Release(const std::shared_ptr<SState>& state);

    const std::shared_ptr<SState> m_state;
    std::mutex m_threadMutex;
    std::thread m_releaser;
};
