#pragma once

#include "base/platform/win/MessageWindowTarget.h"

#include <QEvent>

#include <atomic>
#include <cstddef>
#include <memory>

namespace kez::ui {

// A posted message or non-waiting send in Qt's queue. Unless it was delivered, its
// destructor discards it (deleting the parameter its id owns): Qt deletes the events it
// removes and those of a receiver that dies, so every accepted message is delivered or
// discarded exactly once.
class MessageEvent : public QEvent
{
public:
    // pending counts the target's undelivered messages, for its posting quota.
    MessageEvent(QEvent::Type type, const MSG& msg, std::shared_ptr<std::atomic<std::size_t>> pending);
    ~MessageEvent() override;
    MessageEvent(const MessageEvent&) = delete;
    MessageEvent& operator=(const MessageEvent&) = delete;

    const MSG& Message() const { return m_msg; }
    // The receiver owns the parameters from here on.
    void MarkDelivered() { m_delivered = true; }

    // Counts, on the calling thread, the undelivered messages destroyed while it lives:
    // Qt deletes removed events on the thread that removes them.
    class RemovalTally
    {
    public:
        RemovalTally();
        ~RemovalTally();
        RemovalTally(const RemovalTally&) = delete;
        RemovalTally& operator=(const RemovalTally&) = delete;
        std::size_t Count() const { return m_count; }

    private:
        friend class MessageEvent;
        RemovalTally* m_outer;
        std::size_t m_count = 0;
    };

private:
    MSG m_msg;
    std::shared_ptr<std::atomic<std::size_t>> m_pending;
    bool m_delivered = false;
};

} // namespace kez::ui
