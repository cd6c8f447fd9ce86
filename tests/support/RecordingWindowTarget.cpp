/*
 * Plays the part of a window: it records the messages sent to it and holds them until a test asks
 * for them. Post and SendNotify go through Queue, which stores the message in one of two queues or
 * refuses it with an error; TakeNext, DeliverNext and DeliverAll then empty those queues. Dispatch
 * and SendAndWait go through Run, which calls the handler at once on the calling thread. The mutex
 * is released before a handler runs or messages are discarded.
 */
#include "support/RecordingWindowTarget.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"

#include <algorithm>

namespace kez::test {

RecordingWindowTarget::RecordingWindowTarget(Handler handler) : m_handler(std::move(handler)) {}

// Takes no lock, so no other thread may still be using the object. After Detached both queues stay
// empty, so nothing is discarded twice.
RecordingWindowTarget::~RecordingWindowTarget()
{
    std::vector<MSG> left(m_notified.begin(), m_notified.end());
    left.insert(left.end(), m_posted.begin(), m_posted.end());
    Discard(left);
}

void RecordingWindowTarget::SetHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void RecordingWindowTarget::SetPendingLimit(std::size_t limit)
{
    std::lock_guard lock(m_mutex);
    m_pendingLimit = limit;
}

// Counts SendNotify calls too, as both go through Queue; a new call replaces the count that is
// left.
void RecordingWindowTarget::FailNextPosts(std::size_t count, DWORD error)
{
    std::lock_guard lock(m_mutex);
    m_failCount = count;
    m_failError = error;
}

void RecordingWindowTarget::SetVisible(bool visible)
{
    std::lock_guard lock(m_mutex);
    m_visible = visible;
}

bool RecordingWindowTarget::IsVisible() const
{
    std::lock_guard lock(m_mutex);
    return m_visible;
}

std::optional<MSG> RecordingWindowTarget::TakeNext()
{
    std::lock_guard lock(m_mutex);
    // Notified messages go first, whatever the order of arrival: post A, notify B, post C comes
    // out as B, A, C.
    std::deque<MSG>& queue = !m_notified.empty() ? m_notified : m_posted;
    if (queue.empty())
        return std::nullopt;
    MSG msg = queue.front();
    queue.pop_front();
    m_delivered.push_back(msg);
    return msg;
}

bool RecordingWindowTarget::DeliverNext()
{
    std::optional<MSG> msg = TakeNext();
    if (!msg)
        return false;
    Handler handler;
    {
        // Copied so that the handler runs without the mutex and can call back into this object.
        std::lock_guard lock(m_mutex);
        handler = m_handler;
    }
    if (handler)
        handler(*msg);
    return true;
}

std::size_t RecordingWindowTarget::DeliverAll()
{
    std::size_t count = 0;
    // Messages that a handler queues meanwhile are delivered and counted as well.
    while (DeliverNext())
        ++count;
    return count;
}

std::vector<MSG> RecordingWindowTarget::Pending() const
{
    std::lock_guard lock(m_mutex);
    std::vector<MSG> pending(m_notified.begin(), m_notified.end());
    pending.insert(pending.end(), m_posted.begin(), m_posted.end());
    return pending;
}

std::size_t RecordingWindowTarget::PendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_notified.size() + m_posted.size();
}

std::vector<MSG> RecordingWindowTarget::Delivered() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

std::vector<RecordingWindowTarget::Call> RecordingWindowTarget::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool RecordingWindowTarget::IsDetached() const
{
    std::lock_guard lock(m_mutex);
    return m_detached;
}

DWORD RecordingWindowTarget::Queue(ECall kind, const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    DWORD error = ERROR_SUCCESS;
    // The order matters: a call refused after detachment does not use up a planned failure. A
    // limit of 0 means none; with a limit of 2, one notified and one posted message make the next
    // call fail with ERROR_NOT_ENOUGH_QUOTA.
    if (m_detached) {
        error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (m_failCount > 0) {
        --m_failCount;
        error = m_failError;
    } else if (m_pendingLimit != 0 && m_notified.size() + m_posted.size() >= m_pendingLimit) {
        error = ERROR_NOT_ENOUGH_QUOTA;
    }
    m_calls.push_back({kind, msg, ::GetCurrentThreadId(), error});
    if (error == ERROR_SUCCESS)
        (kind == ECall::SendNotify ? m_notified : m_posted).push_back(msg);
    return error;
}

DWORD RecordingWindowTarget::Post(const MSG& msg)
{
    return Queue(ECall::Post, msg);
}

DWORD RecordingWindowTarget::SendNotify(const MSG& msg)
{
    return Queue(ECall::SendNotify, msg);
}

bool RecordingWindowTarget::Run(ECall kind, const MSG& msg, LRESULT& result)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(
            {kind, msg, ::GetCurrentThreadId(), m_detached ? ERROR_INVALID_WINDOW_HANDLE : ERROR_SUCCESS});
        if (m_detached)
            return false;
        // Recorded before the handler runs, so messages it dispatches in turn come later in
        // Delivered().
        m_delivered.push_back(msg);
        handler = m_handler;
    }
    result = handler ? handler(msg) : 0;
    return true;
}

bool RecordingWindowTarget::Dispatch(const MSG& msg, LRESULT& result)
{
    return Run(ECall::Dispatch, msg, result);
}

bool RecordingWindowTarget::SendAndWait(const MSG& msg, LRESULT& result)
{
    return Run(ECall::SendAndWait, msg, result);
}

std::size_t RecordingWindowTarget::RemovePosted(UINT message)
{
    std::vector<MSG> removed;
    {
        std::lock_guard lock(m_mutex);
        // 0 matches every posted message; notified ones stay queued.
        auto matches = [message](const MSG& msg) { return message == 0 || msg.message == message; };
        std::copy_if(m_posted.begin(), m_posted.end(), std::back_inserter(removed), matches);
        m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(), matches), m_posted.end());
    }
    Discard(removed);
    return removed.size();
}

void RecordingWindowTarget::Detached()
{
    std::vector<MSG> left;
    {
        std::lock_guard lock(m_mutex);
        // Set under the same lock that empties the queues, so a concurrent Post is either
        // collected here or refused.
        m_detached = true;
        left.assign(m_notified.begin(), m_notified.end());
        left.insert(left.end(), m_posted.begin(), m_posted.end());
        m_notified.clear();
        m_posted.clear();
    }
    Discard(left);
}

void RecordingWindowTarget::Discard(const std::vector<MSG>& messages)
{
    for (const MSG& msg : messages)
        win::DiscardMessage(msg.message, msg.wParam, msg.lParam);
}

} // namespace kez::test
