#pragma once

#include "base/platform/win/MessageWindowTarget.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace kez::ui {

class MessageEvent;
class MessageReceiver;

// The target of one window handle or thread receiver over Qt's queue: a post is a
// postEvent to the target's receiver on its owning thread, one event type per message id,
// so removing the pending messages of one id is Qt's removePostedEvents; a send from
// another thread is a call queued ahead of posted messages, and the sender waits.
class QtWindowTarget : public win::IWindowTarget, public std::enable_shared_from_this<QtWindowTarget>
{
public:
    // Runs a delivered or sent message; the receiver owns the parameters it is given.
    using Handler = std::function<LRESULT(const MSG& msg)>;
    // Answers whether the window is shown.
    using VisibilityQuery = std::function<bool()>;

    // The platform's default posting quota per queue; senders retry on the error.
    static constexpr std::size_t kPostQuota = 10000;

    // Owned by the calling thread, which must be a Qt thread that runs an event loop.
    static std::shared_ptr<QtWindowTarget> Create(Handler handler);
    ~QtWindowTarget() override;
    QtWindowTarget(const QtWindowTarget&) = delete;
    QtWindowTarget& operator=(const QtWindowTarget&) = delete;

    DWORD OwnerThreadId() const { return m_threadId; }
    QObject* Receiver() const;
    bool IsAttached() const;

    // Runs fn on the owning thread and waits (at once on that thread); false when the
    // target is detached before fn runs.
    bool Call(std::function<void()> fn);

    DWORD Post(const MSG& msg) override;
    DWORD SendNotify(const MSG& msg) override;
    bool Dispatch(const MSG& msg, LRESULT& result) override;
    bool SendAndWait(const MSG& msg, LRESULT& result) override;
    std::size_t RemovePosted(UINT message) override;
    void Detached() override;
    // The query's answer; false without one or once detached.
    bool IsVisible() const override;
    // Set by the window that owns the target; cleared before the window goes.
    void SetVisibilityQuery(VisibilityQuery query);

    // For the receiver: runs a queued message unless the target was detached meanwhile.
    void Deliver(MessageEvent& event);

private:
    explicit QtWindowTarget(Handler handler);
    DWORD Queue(const MSG& msg, bool notify);

    const Handler m_handler;
    const DWORD m_threadId;
    MessageReceiver* m_receiver = nullptr;
    const std::shared_ptr<std::atomic<std::size_t>> m_pending;
    mutable std::mutex m_mutex;
    bool m_detached = false;
    VisibilityQuery m_visibility;
};

} // namespace kez::ui
