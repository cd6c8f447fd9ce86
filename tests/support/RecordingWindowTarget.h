#pragma once

#include "base/platform/win/MessageWindowTarget.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace kez::test {

// A window or thread-message target without a window: queues posts and non-waiting sends
// until the test delivers them, runs sends inline (recording the calling thread, so a
// test sees whether a send came from another thread), can refuse posts as a full queue
// does, and discards whatever is still pending when detached or destroyed. Thread-safe.
class RecordingWindowTarget : public win::IWindowTarget
{
public:
    enum class ECall
    {
        Post,
        SendNotify,
        Dispatch,
        SendAndWait,
    };

    struct Call
    {
        ECall kind = ECall::Post;
        MSG msg;
        DWORD callingThreadId = 0;
        // ERROR_SUCCESS, or why the call was refused.
        DWORD error = ERROR_SUCCESS;
    };

    // Runs delivered and sent messages; the receiver owns the parameters it is given.
    using Handler = std::function<LRESULT(const MSG& msg)>;

    explicit RecordingWindowTarget(Handler handler = {});
    ~RecordingWindowTarget() override;
    RecordingWindowTarget(const RecordingWindowTarget&) = delete;
    RecordingWindowTarget& operator=(const RecordingWindowTarget&) = delete;

    void SetHandler(Handler handler);
    // Posts and non-waiting sends fail with ERROR_NOT_ENOUGH_QUOTA while this many are
    // pending; 0 (the default) for no limit.
    void SetPendingLimit(std::size_t limit);
    // The next count posts or non-waiting sends fail with the error, whatever is pending.
    void FailNextPosts(std::size_t count, DWORD error = ERROR_NOT_ENOUGH_QUOTA);
    // What IsVisible answers; false until set.
    void SetVisible(bool visible);

    // Delivers the oldest pending message to the handler (non-waiting sends before posts,
    // as the platform does); false when none is pending.
    bool DeliverNext();
    // Delivers until nothing is pending, including what handlers queue meanwhile;
    // answers how many were delivered.
    std::size_t DeliverAll();

    std::vector<MSG> Pending() const;
    std::size_t PendingCount() const;
    std::vector<MSG> Delivered() const;
    std::vector<Call> Calls() const;
    bool IsDetached() const;

    DWORD Post(const MSG& msg) override;
    DWORD SendNotify(const MSG& msg) override;
    bool Dispatch(const MSG& msg, LRESULT& result) override;
    bool SendAndWait(const MSG& msg, LRESULT& result) override;
    std::size_t RemovePosted(UINT message) override;
    void Detached() override;
    bool IsVisible() const override;

private:
    DWORD Queue(ECall kind, const MSG& msg);
    bool Run(ECall kind, const MSG& msg, LRESULT& result);
    std::optional<MSG> TakeNext();
    static void Discard(const std::vector<MSG>& messages);

    mutable std::mutex m_mutex;
    Handler m_handler;
    std::size_t m_pendingLimit = 0;
    std::size_t m_failCount = 0;
    DWORD m_failError = ERROR_NOT_ENOUGH_QUOTA;
    bool m_detached = false;
    bool m_visible = false;
    std::deque<MSG> m_notified;
    std::deque<MSG> m_posted;
    std::vector<MSG> m_delivered;
    std::vector<Call> m_calls;
};

} // namespace kez::test
