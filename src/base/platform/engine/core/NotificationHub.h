#pragma once

#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/core/NotificationWake.h"
#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engineapi/NotificationSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kez::engine {

// The sessions of one engine that receive notifications, and the dispatcher thread that
// follows the server's notification log (changes of every process) and calls them. The
// dispatcher looks at the log when a commit of this process or a wake from another one asks
// it to, and every poll period in any case, so a wake that never comes only delays.
//
// A sink is called on the dispatcher thread (connection losses also on the heartbeat thread),
// one call at a time per session, and never after Unsubscribe returned: Unsubscribe waits
// for a running call, except when the call itself unsubscribes its session.
class NotificationHub
{
public:
    // Whether a message is for the session (its user, its user's group, or everyone); called on
    // the dispatcher thread outside the hub's lock, so it may read the database.
    using Addressee = std::function<bool(SessionId, const Notification&)>;
    // A shutdown entry reached this process; called on the dispatcher thread, outside the lock.
    using ShutdownHandler = std::function<void(const Notification& shutdown)>;

    NotificationHub(IRelationalStore& store, const NotificationLog& log, std::chrono::milliseconds poll);
    ~NotificationHub();
    NotificationHub(const NotificationHub&) = delete;
    NotificationHub& operator=(const NotificationHub&) = delete;

    // Before Start; without one, messages reach nobody.
    void SetAddressee(Addressee addressee);
    // Before Start; without it, shutdowns are dropped.
    void SetShutdownHandler(ShutdownHandler handler);
    // Before Start: the server's folder, where the processes of the server wake each other
    // after their commits. Without it, or when the folder cannot hold a private wake channel,
    // other processes' changes are seen at the polls only.
    void SetWakeFolder(const std::filesystem::path& serverFolder);
    // Starts following the log from its current end.
    bool Start(StoreError& error);
    void Stop();
    // After a commit of this process that wrote to the log: this dispatcher and those of the
    // other processes look at the log now rather than at their next poll.
    void Wake();

    // The session hears the changes committed after this call; it must not be made inside a
    // transaction of the calling thread.
    void Subscribe(SessionId session, INotificationSink* sink, std::uint32_t mask);
    void SetMask(SessionId session, std::uint32_t mask);
    void Unsubscribe(SessionId session);

    // The command commandId that was handed to the session and is not answered yet; it is
    // then answered. False when there is none.
    bool TakeCommand(SessionId session, std::uint64_t commandId, Notification& command);

    // Calls the session's OnConnectionLost, if it is subscribed.
    void DeliverConnectionLost(SessionId session);
    // Calls OnError of every subscribed session.
    void ReportError(int code, const std::string& detail);
    // The sequence of the last entry this dispatcher has read; written into the session rows
    // with each heartbeat, so the log keeps what it has not read yet.
    std::int64_t ReadPosition() const noexcept { return m_cursor.load(); }

private:
    struct Subscription
    {
        INotificationSink* sink = nullptr;
        std::uint32_t mask = 0;
        int calls = 0;
        std::thread::id caller;
        bool leaving = false;   // Unsubscribe waits; no call starts any more
        std::int64_t after = 0; // the last sequence committed when it subscribed
    };

    void Run();
    // This dispatcher looks at the log now.
    void WakeHere();
    // behind: entries after the cursor were removed before this dispatcher read them.
    bool ReadNew(std::vector<Notification>& entries, bool& more, bool& behind, StoreError& error);
    // Every subscribed session loses its connection: it would otherwise miss notifications.
    void DeliverBehind();
    void Deliver(const Notification& notification);
    // Commands and their answers: each is for one session only.
    void DeliverToSession(const Notification& notification);
    // Runs call on the session's sink when wanted(mask) holds, counting the call so that
    // Unsubscribe can wait for it.
    void CallSession(SessionId session, const std::function<bool(std::uint32_t)>& wanted,
                     const std::function<void(INotificationSink&)>& call);

    IRelationalStore& m_store;
    const NotificationLog& m_log;
    const std::chrono::milliseconds m_poll;
    Addressee m_addressee;
    ShutdownHandler m_shutdown;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<SessionId, Subscription> m_subscriptions;
    // Commands handed to their sessions and not answered yet, by their sequence; a session's
    // go with its subscription, and the oldest go first past kMaxPendingCommands.
    std::map<std::uint64_t, Notification> m_pendingCommands;
    static constexpr std::size_t kMaxPendingCommands = 4096;
    bool m_stop = false;
    bool m_woken = false;

    std::atomic<std::int64_t> m_cursor{0};
    bool m_readFailing = false;
    std::int64_t m_dataVersion = -1;
    // The store's epoch the cursor belongs to.
    std::string m_epoch;
    std::thread m_thread;

    std::filesystem::path m_wakeFolder;
    NotificationWake m_wake;
    std::thread m_wakeThread; // turns wakes from other processes into WakeHere
};

} // namespace kez::engine
