/*
 * Carries entries from the notification log to the sinks of the subscribed sessions. The
 * dispatcher thread loops in Run: it waits for a poll, a wake or a stop, fetches a batch with
 * ReadNew and passes each entry to Deliver, which picks the sessions and reaches their sinks
 * through CallSession. m_mutex guards the subscriptions, the pending commands and the stop and
 * wake flags, and is released before a sink or handler runs. m_changed serves both the
 * dispatcher's wait and the waits for running sink calls. The setters take no lock, so they must
 * come before Start.
 */
#include "base/platform/engine/core/NotificationHub.h"

#include "base/platform/engine/core/EngineThread.h"

#include <utility>

namespace kez::engine {

NotificationHub::NotificationHub(IRelationalStore& store, const NotificationLog& log, std::chrono::milliseconds poll)
    : m_store(store), m_log(log), m_poll(poll)
{
}

// The threads use this object's members, and destroying a joinable std::thread ends the process,
// so both must be joined first.
NotificationHub::~NotificationHub()
{
    Stop();
}

void NotificationHub::SetAddressee(Addressee addressee)
{
    m_addressee = std::move(addressee);
}

bool NotificationHub::TakeCommand(SessionId session, std::uint64_t commandId, Notification& command)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pendingCommands.find(commandId);
    // Command ids are log sequences shared by all sessions, so the addressee is compared too. A
    // call from another session leaves the command pending for its owner.
    if (it == m_pendingCommands.end() || static_cast<SessionId>(it->second.id) != session)
        return false;
    command = std::move(it->second);
    // Removing the command makes a second answer to the same id return false.
    m_pendingCommands.erase(it);
    return true;
}

void NotificationHub::SetShutdownHandler(ShutdownHandler handler)
{
    m_shutdown = std::move(handler);
}

void NotificationHub::SetWakeFolder(const std::filesystem::path& serverFolder)
{
    m_wakeFolder = serverFolder;
}

bool NotificationHub::Start(StoreError& error)
{
    // Bound before the cursor is read, so that no commit after it goes unannounced.
    std::string problem;
    // A failure to open is not an error of Start: IsOpen stays false, no wake thread is started,
    // and other processes' changes are found by polling.
    if (!m_wakeFolder.empty())
        m_wake.Open(m_wakeFolder, problem);
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, error);
    std::int64_t cursor = 0;
    // Cursor and epoch are read in one transaction, so they describe the same state of the
    // database.
    if (!transaction || !m_log.LastSequence(*transaction, cursor, error) ||
        !m_store.ReadEpoch(*transaction, m_epoch, error))
        return false;
    m_cursor = cursor;
    transaction.reset();
    if (!m_store.ReadDataVersion(m_dataVersion, error))
        return false;
    m_thread = std::thread([this] {
        EngineThread::Enter("kez-engine-notify");
        Run();
    });
    if (m_wake.IsOpen()) {
        m_wakeThread = std::thread([this] {
            EngineThread::Enter("kez-engine-wake");
            while (m_wake.Wait())
                WakeHere();
        });
    }
    return true;
}

void NotificationHub::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the dispatcher cannot test its wait condition, miss the flag and
        // then sleep through the notification.
        m_stop = true;
    }
    m_changed.notify_all();
    // Ends the wake thread's Wait so that it can be joined. The channel is closed only after that
    // join, since the thread uses it until then.
    m_wake.Interrupt();
    if (m_wakeThread.joinable())
        m_wakeThread.join();
    m_wake.Close();
    if (m_thread.joinable())
        m_thread.join();
}

void NotificationHub::Wake()
{
    WakeHere();
    m_wake.WakeOthers();
}

// The flag stays set until ReadNew takes it, so a wake that arrives while entries are being
// delivered is not lost. Several wakes before the next look count as one.
void NotificationHub::WakeHere()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

void NotificationHub::Subscribe(SessionId session, INotificationSink* sink, std::uint32_t mask)
{
    // Entries up to the log's end now may still be on their way to the sessions that were
    // there when they were made; this one is not to hear them.
    std::int64_t after = 0;
    StoreError error;
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, error);
    // If the log's end cannot be read, the session is subscribed all the same, with 0 as its
    // limit: no entry with a positive sequence is held back from it.
    if (!transaction || !m_log.LastSequence(*transaction, after, error))
        after = 0;
    transaction.reset();
    std::lock_guard lock(m_mutex);
    // An existing subscription of the session is reused: its sink, mask and limit are replaced,
    // while its count of running calls is kept.
    Subscription& subscription = m_subscriptions[session];
    subscription.sink = sink;
    subscription.mask = mask;
    subscription.leaving = false;
    subscription.after = after;
}

void NotificationHub::SetMask(SessionId session, std::uint32_t mask)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_subscriptions.find(session);
    if (it != m_subscriptions.end())
        it->second.mask = mask;
}

void NotificationHub::Unsubscribe(SessionId session)
{
    std::unique_lock lock(m_mutex);
    auto it = m_subscriptions.find(session);
    if (it == m_subscriptions.end())
        return;
    // From here on CallSession starts no new call for the session, so the wait below has only a
    // running one to outlast.
    it->second.leaving = true;
    // A sink that ends its own session from inside its call would wait for itself.
    if (it->second.calls == 0 || it->second.caller != std::this_thread::get_id()) {
        m_changed.wait(lock, [&] {
            // Looked up again at each wake-up, because the lock is released while waiting and
            // another thread may have erased the entry.
            it = m_subscriptions.find(session);
            return it == m_subscriptions.end() || it->second.calls == 0;
        });
    }
    if (it != m_subscriptions.end())
        m_subscriptions.erase(it);
    std::erase_if(m_pendingCommands,
                  [session](const auto& pending) { return static_cast<SessionId>(pending.second.id) == session; });
    // Wakes threads waiting in CallSession for this session; they find no subscription and return
    // without calling.
    m_changed.notify_all();
}

void NotificationHub::DeliverConnectionLost(SessionId session)
{
    // The predicate accepts any mask: a lost connection is reported whatever the session chose to
    // receive.
    CallSession(
        session, [](std::uint32_t) { return true; }, [](INotificationSink& sink) { sink.OnConnectionLost(); });
}

void NotificationHub::ReportError(int code, const std::string& detail)
{
    // The ids are collected first and the lock released, because CallSession takes the same
    // non-recursive mutex and a sink may change the subscriptions.
    std::vector<SessionId> sessions;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [session, subscription] : m_subscriptions) {
            if (!subscription.leaving)
                sessions.push_back(session);
        }
    }
    for (const SessionId session : sessions) {
        CallSession(
            session, [](std::uint32_t) { return true; }, [&](INotificationSink& sink) { sink.OnError(code, detail); });
    }
}

void NotificationHub::DeliverBehind()
{
    std::vector<SessionId> sessions;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [session, subscription] : m_subscriptions) {
            if (!subscription.leaving)
                sessions.push_back(session);
        }
    }
    for (const SessionId session : sessions)
        DeliverConnectionLost(session);
}

void NotificationHub::CallSession(SessionId session, const std::function<bool(std::uint32_t)>& wanted,
                                  const std::function<void(INotificationSink&)>& call)
{
    INotificationSink* sink = nullptr;
    {
        std::unique_lock lock(m_mutex);
        auto it = m_subscriptions.end();
        // Keeps calls to one session from overlapping when the dispatcher and another thread both
        // have something for it. A session that is leaving ends the wait at once.
        m_changed.wait(lock, [&] {
            it = m_subscriptions.find(session);
            return it == m_subscriptions.end() || it->second.calls == 0 || it->second.leaving;
        });
        // The mask is tested here again because SetMask may have changed it since the caller
        // collected its sessions.
        if (it == m_subscriptions.end() || it->second.leaving || it->second.sink == nullptr || !wanted(it->second.mask))
            return;
        // Claims the session before the lock is released. Unsubscribe on another thread waits for
        // this count to return to 0, which keeps the subscription in place during the call; the
        // thread id lets it recognise a call that unsubscribes its own session.
        ++it->second.calls;
        it->second.caller = std::this_thread::get_id();
        sink = it->second.sink;
    }
    call(*sink);
    {
        std::lock_guard lock(m_mutex);
        // The sink may have unsubscribed its own session during the call, so the entry is looked
        // up anew and may be gone.
        const auto it = m_subscriptions.find(session);
        if (it != m_subscriptions.end()) {
            --it->second.calls;
            it->second.caller = {};
        }
    }
    m_changed.notify_all();
}

void NotificationHub::DeliverToSession(const Notification& notification)
{
    const auto session = static_cast<SessionId>(notification.id);
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_subscriptions.find(session);
        // Drops an entry for a session that is not subscribed here, or one written no later than
        // its subscription: with after at 50, sequence 50 is dropped and 51 goes through.
        if (it == m_subscriptions.end() || notification.sequence <= it->second.after)
            return;
    }
    if (notification.category == Notification::ECategory::commandAnswer) {
        // The sender asked for it: no mask bit is needed.
        CallSession(
            session, [](std::uint32_t) { return true; },
            [&](INotificationSink& sink) { sink.OnCommandAnswer(notification.sender, notification.text); });
        return;
    }
    const std::uint32_t bit = notification.MaskBit();
    const auto id = static_cast<std::uint64_t>(notification.sequence);
    CallSession(
        session, [bit](std::uint32_t mask) { return (mask & bit) != 0; },
        [&](INotificationSink& sink) {
            {
                std::lock_guard lock(m_mutex);
                // Stored before the sink is called, so that the sink can already take the command
                // from inside OnDoCommand. The lock can be taken here because CallSession has
                // released it.
                m_pendingCommands[id] = notification;
                // The map is ordered by sequence, so begin() is the lowest one: with 4096 commands
                // pending, one more pushes out the lowest.
                while (m_pendingCommands.size() > kMaxPendingCommands)
                    m_pendingCommands.erase(m_pendingCommands.begin());
            }
            sink.OnDoCommand(notification.text, notification.sender, id);
        });
}

void NotificationHub::Deliver(const Notification& notification)
{
    // Shutdowns and command answers have no mask bit, so they are dealt with before the test for 0
    // below, which would drop them.
    if (notification.category == Notification::ECategory::shutdown) {
        if (m_shutdown)
            m_shutdown(notification);
        return;
    }
    if (notification.category == Notification::ECategory::command ||
        notification.category == Notification::ECategory::commandAnswer) {
        DeliverToSession(notification);
        return;
    }
    const std::uint32_t bit = notification.MaskBit();
    if (bit == 0)
        return;
    // A copy of the ids, as the lock cannot be held across the calls. A session that leaves in the
    // meantime is skipped by CallSession.
    std::vector<SessionId> sessions;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [session, subscription] : m_subscriptions) {
            if ((subscription.mask & bit) != 0 && !subscription.leaving && notification.sequence > subscription.after)
                sessions.push_back(session);
        }
    }
    if (notification.category == Notification::ECategory::message) {
        const bool fromServer = (notification.flags & Notification::kFromServer) != 0;
        for (const SessionId session : sessions) {
            // Asked for each session in turn without the lock, since the addressee may read the
            // database.
            if (!m_addressee || !m_addressee(session, notification))
                continue;
            CallSession(
                session, [bit](std::uint32_t mask) { return (mask & bit) != 0; },
                [&](INotificationSink& sink) { sink.OnMessage(notification.text, notification.sender, fromServer); });
        }
        return;
    }
    if (notification.category == Notification::ECategory::update) {
        const auto kind = static_cast<std::uint32_t>(notification.kind);
        for (const SessionId session : sessions) {
            CallSession(
                session, [bit](std::uint32_t mask) { return (mask & bit) != 0; },
                [&](INotificationSink& sink) {
                    sink.OnUpdateInDBEngine(notification.first, notification.second, notification.third, kind);
                });
        }
        return;
    }
    const auto id = static_cast<std::int16_t>(notification.id);
    for (const SessionId session : sessions) {
        CallSession(
            session, [bit](std::uint32_t mask) { return (mask & bit) != 0; },
            [&](INotificationSink& sink) { sink.OnChanged(id, notification.kind, notification.flags); });
    }
}

bool NotificationHub::ReadNew(std::vector<Notification>& entries, bool& more, bool& behind, StoreError& error)
{
    behind = false;
    std::int64_t version = 0;
    // Read before the transaction begins. A commit that falls between the two leaves an older
    // version stored, which costs one extra look next time instead of hiding the commit.
    if (!m_store.ReadDataVersion(version, error))
        return false;
    bool woken = false;
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the log is read, so a wake that comes during the read causes another
        // look.
        woken = std::exchange(m_woken, false);
    }
    // The cheap way out of an idle poll: without a wake, a remaining backlog or a changed data
    // version, the log is not touched.
    if (!woken && !more && version == m_dataVersion)
        return true;
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, error);
    const std::int64_t cursor = m_cursor.load();
    // Most commits of other processes write no notification: the log's end tells it without
    // reading the log.
    std::int64_t last = cursor;
    std::string epoch;
    if (!transaction || !m_log.LastSequence(*transaction, last, error) ||
        !m_store.ReadEpoch(*transaction, epoch, error))
        return false;
    // Another epoch: the database is another state of itself (restored, or a standby promoted),
    // where this reader's position names other entries or none.
    if (epoch != m_epoch) {
        behind = true;
        more = false;
        m_epoch = std::move(epoch);
        // Continues from the end of the log in the new state. What lies before it is not
        // delivered; the caller tells the sessions that they lost their connection.
        m_cursor = last;
        m_dataVersion = version;
        return true;
    }
    // Something was committed but no entry was added, so remembering the version is enough to keep
    // the next poll cheap.
    if (last <= cursor) {
        more = false;
        m_dataVersion = version;
        return true;
    }
    if (!m_log.ReadAfter(*transaction, cursor, entries, more, error))
        return false;
    // Sequence numbers have no holes: a first entry past the next one, or entries written that
    // are no longer there, mean the log was pruned beyond this reader.
    if (entries.empty() || entries.front().sequence != cursor + 1) {
        behind = true;
        entries.clear();
        more = false;
        m_cursor = last;
        m_dataVersion = version;
        return true;
    }
    // Moves only to the last entry fetched, not to the log's end. When more is set, the next pass
    // goes on from here. The cursor advances before the batch is delivered.
    m_cursor = entries.back().sequence;
    m_dataVersion = version;
    return true;
}

void NotificationHub::Run()
{
    bool more = false;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // While a backlog remains the wait is skipped. The condition filters out notifications
            // meant for those waiting on sink calls, which share m_changed.
            if (!more)
                m_changed.wait_for(lock, m_poll, [this] { return m_stop || m_woken; });
            // Tested once per batch, so a stop takes effect after the entries already fetched have
            // been delivered.
            if (m_stop)
                return;
        }
        std::vector<Notification> entries;
        StoreError error;
        bool behind = false;
        if (!ReadNew(entries, more, behind, error)) {
            // Without this a failure in the middle of a backlog would skip the wait and retry in a
            // tight loop.
            more = false;
            // Told once per run of failures, not at every poll.
            if (!std::exchange(m_readFailing, true))
                ReportError(405, "the server's notifications could not be read: " + error.message);
            continue;
        }
        m_readFailing = false;
        // ReadNew returns no entries when it reports behind, so the loop below then has nothing to
        // deliver.
        if (behind)
            DeliverBehind();
        for (const Notification& entry : entries)
            Deliver(entry);
    }
}

} // namespace kez::engine
