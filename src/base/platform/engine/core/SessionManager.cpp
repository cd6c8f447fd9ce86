/*
 * Opens, refreshes and ends session rows in a table shared between processes, and mirrors this
 * process's own sessions in memory. The heartbeat thread started by Start writes the times and
 * read position of those sessions in Beat, clears out rows of dead sessions and prunes the
 * notification log. A session found lost is flagged by MarkLost, queued, and told to the hub by
 * TellLost on the heartbeat thread. One mutex guards the in-memory maps, the queue and the stop
 * flag, and it is released before store work or hub calls begin. The database file and failover
 * name must be set before Start.
 */
#include "base/platform/engine/core/SessionManager.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/EngineThread.h"
#include "base/platform/engine/core/ProcessIdentity.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <unistd.h>

namespace kez::engine {

SessionManager::SessionManager(IRelationalStore& store, const EngineSql& sql, const NotificationLog& log,
                               NotificationHub& hub, const EngineSettings& settings)
    : m_store(store), m_sql(sql), m_log(log), m_hub(hub), m_settings(settings),
      m_host(ProcessIdentity::HostName(settings)), m_pid(::getpid())
{
}

// A std::thread that is still joinable when destroyed terminates the program, so the heartbeat
// thread is joined here before any member goes away.
SessionManager::~SessionManager()
{
    Stop();
}

// Uses the wall clock because the value is stored in rows and compared by other processes; a
// steady clock has no epoch they share. Clock differences between hosts therefore count towards
// the expiry in IsGone.
std::int64_t SessionManager::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SessionManager::Start()
{
    m_thread = std::thread([this] {
        EngineThread::Enter("kez-engine-beat");
        Run();
    });
}

// A second call finds nothing to join and returns. It must not run on the heartbeat thread, which
// would join itself. The flag is never cleared, so a later Start would give a thread that ends at
// once.
void SessionManager::Stop()
{
    {
        // The flag changes under the mutex the waiting thread checks it with; otherwise the
        // wake-up could fall between its check and its wait and be missed until the next beat.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SessionManager::SetDatabaseFile(const std::filesystem::path& file)
{
    // Written without the mutex, which holds only while the heartbeat thread that reads it is not
    // yet running.
    m_databaseFile = file;
}

void SessionManager::SetFailoverName(const std::string& serverName)
{
    m_failoverName = serverName;
}

void SessionManager::LoseAll()
{
    std::vector<SessionId> sessions;
    {
        // The ids are copied first because MarkLost takes the same mutex, which is not recursive.
        std::lock_guard lock(m_mutex);
        for (const auto& [session, local] : m_local)
            sessions.push_back(session);
    }
    for (const SessionId session : sessions)
        MarkLost(session);
}

void SessionManager::BeatFailed(std::chrono::steady_clock::time_point start, const StoreError& error)
{
    // The run is dated from the start of its first failed beat, so the time that beat spent
    // waiting on the store counts too. With a time-out of 5000 ms, a failure that returns 4900 ms
    // after that start is only noted, and one that returns at 5100 ms ends the sessions.
    if (!m_failingSince)
        m_failingSince = start;
    if (m_storeFailureTold || std::chrono::steady_clock::now() - *m_failingSince < m_settings.storeFailureTimeout)
        return;
    m_storeFailureTold = true;
    m_hub.ReportError(501, "the server's database cannot be written: " + error.message);
    // The connections of remote clients end first: a client that heard its session lost on a
    // connection that still stands would take it for ended on the server, and not go elsewhere.
    if (m_settings.onStoreFailure)
        m_settings.onStoreFailure(m_failoverName);
    // LoseAll only flags and queues the sessions. TellLost then delivers here, since this already
    // is the heartbeat thread.
    LoseAll();
    TellLost();
}

void SessionManager::Run()
{
    // Worked out once as the thread starts, so a name set later has no effect. A time-out of zero
    // turns the failover handling off.
    const bool failsOver = !m_failoverName.empty() && m_settings.storeFailureTimeout.count() > 0;
    auto nextBeat = std::chrono::steady_clock::now() + m_settings.heartbeatPeriod;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Ends for a stop, for a queued lost session, or when the next beat is due. The stop
            // is tested first, so losses still queued at that moment are not delivered.
            m_wake.wait_until(lock, nextBeat, [this] { return m_stop || !m_lostToTell.empty(); });
            if (m_stop)
                return;
        }
        TellLost();
        // Woken early for a lost session: nextBeat stays as it was, so such wake-ups neither
        // hasten nor delay the heartbeat.
        if (std::chrono::steady_clock::now() < nextBeat)
            continue;
        const auto start = std::chrono::steady_clock::now();
        // The period counts from the start of the beat, not its end, so a slow beat shortens the
        // following wait instead of shifting the rhythm.
        nextBeat = start + m_settings.heartbeatPeriod;
        StoreError error;
        std::error_code exists;
        // m_databaseGone is never reset, so the loss is reported once however many beats follow.
        // The overload with an error_code keeps a failed check from throwing out of the thread.
        if (!m_databaseFile.empty() && !m_databaseGone && !std::filesystem::exists(m_databaseFile, exists)) {
            m_databaseGone = true;
            m_hub.ReportError(501, "the server's database is gone");
            LoseAll();
        }
        // A failed beat (the database busy beyond the timeout) is retried at the next period;
        // the expiry is several periods long for that reason. Told once per run of failures.
        const bool beaten = Beat(error);
        // The exchange yields the previous value: the first failure of a run finds false and
        // reports, later ones find true and stay silent until a beat succeeds.
        if (beaten)
            m_beatFailing = false;
        else if (!std::exchange(m_beatFailing, true))
            m_hub.ReportError(405, "the session's heartbeat could not be written: " + error.message);
        // A busy database answers; only a beat that found none to write counts.
        if (!beaten && failsOver && error.code != EStoreCode::busy) {
            // Brings the next beat forward but never puts it off: with a period of 10 s the retry
            // is due 250 ms after this start, with a period of 100 ms it stays at 100 ms. A beat
            // that itself took longer than that is retried at once.
            nextBeat = std::min(nextBeat, start + kFailingBeatPeriod);
            BeatFailed(start, error);
        } else {
            m_failingSince.reset();
            m_storeFailureTold = false;
        }
        // Beat may just have found rows of this process missing; their sessions hear it now,
        // without another pass through the wait.
        TellLost();
    }
}

// Takes the next id from the server's counter and commits the advanced counter together with the
// new row. The local state follows only after the commit.
bool SessionManager::Open(const SessionOpenRequest& request, SessionId& session, StoreError& error)
{
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
    if (!transaction)
        return false;
    std::int64_t next = 0;
    bool found = false;
    if (!m_sql.ReadInt(*transaction, "SELECT next_session FROM engine_server WHERE id = 1", {}, next, found, error))
        return false;
    // Keeps ids positive and within 32 bits. The last id given out is 2147483646; the counter then
    // stands at 2147483647 and every further open fails here.
    if (!found || next <= 0 || next >= INT32_MAX)
        return error.Set(EStoreCode::damaged, "the session counter is missing or used up");
    // A joining session takes the connection of the one it joins; the first of a connection
    // names it by its own id.
    std::int64_t connection = next;
    // The joined row's connection is copied, not its id, so joins never form a chain. If session 7
    // opened the connection and 9 joined 7, then 12 joining 9 reads 7 and is stored with 7 as
    // well.
    if (request.connectionOf != 0) {
        bool joined = false;
        if (!m_sql.ReadInt(*transaction, "SELECT connection_id FROM engine_sessions WHERE id = ?1",
                           {StoreValue::Int64(request.connectionOf)}, connection, joined, error))
            return false;
        if (!joined)
            return error.Set(EStoreCode::error, "the session to join is gone");
        // A stored 0 names no connection, so the joined session's own id stands in for it.
        if (connection == 0)
            connection = request.connectionOf;
    }
    // Two time sources that must not be mixed: the heartbeat is in the milliseconds of NowMs,
    // which IsGone compares it with, while last_activity takes its value from CTimeVQZA, as Touch
    // does.
    const std::int64_t nowMs = NowMs();
    const std::int64_t now = CTimeVQZA::Now();
    // The row starts with user_id 0 and login_time 0, which means not logged in; WriteLogin fills
    // both later.
    if (!m_sql.Run(*transaction, "UPDATE engine_server SET next_session = ?1 WHERE id = 1",
                   {StoreValue::Int64(next + 1)}, error) ||
        !m_sql.Run(*transaction,
                   "INSERT INTO engine_sessions (id, user_id, host, pid, address, app_name, app_version, extra_info, "
                   "priority, access, mask, state, login_time, last_activity, heartbeat, open_files, locked_files, "
                   "read_position, connection_id) "
                   "VALUES (?1, 0, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, ?12, ?13, 0, 0, ?14, ?15)",
                   {StoreValue::Int64(next), StoreValue::Text(m_host), StoreValue::Int64(m_pid),
                    StoreValue::Text(request.address), StoreValue::Text(request.appName),
                    StoreValue::Text(request.appVersion.ToString(false)), StoreValue::Text(request.extraInfo),
                    StoreValue::Int64(request.priority), StoreValue::Int64(request.access),
                    StoreValue::Int64(request.notificationMask), StoreValue::Int64(request.state),
                    StoreValue::Int64(now), StoreValue::Int64(nowMs), StoreValue::Int64(m_hub.ReadPosition()),
                    StoreValue::Int64(connection)},
                   error) ||
        !transaction->Commit(error))
        return false;
    session = static_cast<SessionId>(next);
    std::lock_guard lock(m_mutex);
    // Registered only once the row is committed. A beat that saw the session earlier would update
    // no row and take it for lost. Until this point the fresh heartbeat and the running process
    // keep the row from being swept.
    m_local[session] = SLocal{0, false, request.notificationMask, request.state};
    m_activity[session] = now;
    return true;
}

// Deletes the row, writes the journal entry and stores the notification in one transaction, so
// other processes see all of them or none. A failure leaves the local state in place, and the
// session goes on beating.
bool SessionManager::Close(SessionId session, StoreError& error)
{
    bool notified = false;
    {
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
        if (!transaction)
            return false;
        int userId = 0;
        bool found = false;
        std::string sessionText;
        // The session's text for the journal is fetched before RemoveRow deletes the row.
        if (!EngineJournal::SessionText(*transaction, m_sql, session, sessionText, error) ||
            !RemoveRow(*transaction, session, userId, found, error))
            return false;
        // A session that never logged in ends without a notification or journal entry. RemoveRow
        // also gives 0 when the row was already gone.
        if (userId != 0) {
            std::vector<Notification> notes{
                Notification::Changed(Notification::kUserChanged, userId, Notification::kLoggedOut, session)};
            std::string userText;
            if (!EngineJournal::UserText(*transaction, m_sql, userId, userText, error) ||
                !EngineJournal::Append(*transaction, m_sql, notes, EngineJournal::kInformation, CUUID(),
                                       "The session of user " + userText + " ended (" + sessionText + ").", error) ||
                !m_log.AppendAll(*transaction, notes, NowMs(), error))
                return false;
            notified = true;
        }
        if (!transaction->Commit(error))
            return false;
    }
    Forget(session);
    // Woken after the commit, because notifications of an open transaction are not yet there for
    // others to read.
    if (notified)
        m_hub.Wake();
    return true;
}

void SessionManager::Forget(SessionId session)
{
    std::lock_guard lock(m_mutex);
    m_local.erase(session);
    m_activity.erase(session);
}

// Returns a copy made under the mutex, so it can be out of date as soon as the caller has it. A
// lost session still has an entry, with lost set; an empty result means it was never opened here
// or has been forgotten.
std::optional<SessionManager::SLocal> SessionManager::Local(SessionId session) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_local.find(session);
    if (it == m_local.end())
        return std::nullopt;
    return it->second;
}

void SessionManager::Touch(SessionId session)
{
    // Counted even when the session is unknown. Relaxed order is enough, as no other data depends
    // on this counter.
    m_calls.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    const auto it = m_activity.find(session);
    // Changes memory only, so a call costs no database write; Beat stores the latest value. A
    // forgotten session is not added again.
    if (it != m_activity.end())
        it->second = CTimeVQZA::Now();
}

// Changes the local copy alone; the row is written separately through WriteLogin. An id without
// local state is ignored.
void SessionManager::SetLocalUser(SessionId session, int userId)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_local.find(session);
    if (it != m_local.end())
        it->second.userId = userId;
}

void SessionManager::SetLocalMask(SessionId session, std::uint32_t mask)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_local.find(session);
    if (it != m_local.end())
        it->second.mask = mask;
}

void SessionManager::SetLocalState(SessionId session, std::uint32_t state)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_local.find(session);
    if (it != m_local.end())
        it->second.state = state;
}

// May be called from any thread. The lost flag lets a session into the queue once, however often
// it is marked, and the entry stays until Forget so that Local can still show the loss.
void SessionManager::MarkLost(SessionId session)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_local.find(session);
        if (it == m_local.end() || it->second.lost)
            return;
        it->second.lost = true;
        it->second.userId = 0;
        m_lostToTell.push_back(session);
    }
    m_wake.notify_all();
}

void SessionManager::TellLost()
{
    std::vector<SessionId> lost;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole queue in one swap lets the hub be called without the mutex, so a
        // receiver that calls back into this class does not deadlock.
        lost.swap(m_lostToTell);
    }
    for (const SessionId session : lost)
        m_hub.DeliverConnectionLost(session);
}

bool SessionManager::WriteLogin(ITransaction& transaction, SessionId session, int userId, std::int64_t loginTime,
                                bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "UPDATE engine_sessions SET user_id = ?2, login_time = ?3 WHERE id = ?1",
                   {StoreValue::Int64(session), StoreValue::Int64(userId), StoreValue::Int64(loginTime)}, error,
                   &changed))
        return false;
    // A missing row is no error: the update succeeds with no row changed, so the caller must look
    // at found as well as the result.
    found = changed > 0;
    return true;
}

// A column name cannot be bound as a parameter, so it becomes part of the statement's text.
// Callers must pass a fixed column name of engine_sessions; only the value is bound.
bool SessionManager::WriteColumn(ITransaction& transaction, SessionId session, const char* column,
                                 const StoreValue& value, bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, std::string("UPDATE engine_sessions SET ") + column + " = ?2 WHERE id = ?1",
                   {StoreValue::Int64(session), value}, error, &changed))
        return false;
    found = changed > 0;
    return true;
}

// The version is stored in the same text form as in Open, which List turns back into a DBVERSION.
bool SessionManager::WriteAppInfo(ITransaction& transaction, SessionId session, const std::string& appName,
                                  const DBVERSION& appVersion, const std::string& extraInfo, bool& found,
                                  StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction,
                   "UPDATE engine_sessions SET app_name = ?2, app_version = ?3, extra_info = ?4 WHERE id = ?1",
                   {StoreValue::Int64(session), StoreValue::Text(appName), StoreValue::Text(appVersion.ToString(false)),
                    StoreValue::Text(extraInfo)},
                   error, &changed))
        return false;
    found = changed > 0;
    return true;
}

// The user is read before the delete, since afterwards nothing tells who was logged in. A missing
// row gives success with found false and userId 0.
bool SessionManager::RemoveRow(ITransaction& transaction, SessionId session, int& userId, bool& found,
                               StoreError& error) const
{
    std::int64_t user = 0;
    if (!m_sql.ReadInt(transaction, "SELECT user_id FROM engine_sessions WHERE id = ?1", {StoreValue::Int64(session)},
                       user, found, error))
        return false;
    userId = found ? static_cast<int>(user) : 0;
    if (!found)
        return true;
    return m_sql.Run(transaction, "DELETE FROM engine_sessions WHERE id = ?1", {StoreValue::Int64(session)}, error);
}

bool SessionManager::ConnectionOf(ITransaction& transaction, SessionId session, std::vector<SessionId>& members,
                                  StoreError& error) const
{
    members.clear();
    std::int64_t connection = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT connection_id FROM engine_sessions WHERE id = ?1",
                       {StoreValue::Int64(session)}, connection, found, error))
        return false;
    if (!found)
        return true;
    // Only the first session of a connection carries its own id as connection_id. If 7 opened the
    // connection and 9 and 12 joined it, asking for 7 gives 7, 9 and 12, while asking for 9 gives
    // 9 alone.
    if (connection != session) {
        members.push_back(session);
        return true;
    }
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, "SELECT id FROM engine_sessions WHERE id = ?1 OR connection_id = ?2 ORDER BY id",
                    {StoreValue::Int64(session), StoreValue::Int64(connection)}, error);
    if (!statement)
        return false;
    for (;;) {
        const EStepResult step = statement->Step(error);
        // On an error members may already hold part of the sessions, so it is usable only when the
        // call succeeds.
        if (step == EStepResult::error)
            return false;
        if (step != EStepResult::row)
            return true;
        members.push_back(static_cast<SessionId>(EngineSql::Int(*statement, 0)));
    }
}

// Counts rows as they stand, so a logged-in session whose program has died is included until a
// sweep removes it.
bool SessionManager::CountLoggedIn(ITransaction& transaction, std::int64_t& count, StoreError& error) const
{
    bool found = false;
    return m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_sessions WHERE user_id <> 0", {}, count, found,
                         error);
}

// Gathers all rows in memory, so Sweep can delete from the table without a query on it still in
// progress.
bool SessionManager::ReadRows(ITransaction& transaction, std::vector<SRow>& rows, StoreError& error) const
{
    rows.clear();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, "SELECT id, host, pid, heartbeat, user_id FROM engine_sessions", {}, error);
    if (!statement)
        return false;
    return statement->ForEachRow(error, [&](const IStatement& row) {
        rows.push_back(SRow{static_cast<SessionId>(EngineSql::Int(row, 0)), EngineSql::Text(row, 1),
                            EngineSql::Int(row, 2), EngineSql::Int(row, 3), static_cast<int>(EngineSql::Int(row, 4))});
        return true;
    });
}

bool SessionManager::IsGone(const SRow& row, std::int64_t nowMs) const
{
    {
        std::lock_guard lock(m_mutex);
        // This process's own sessions are alive while it runs, however late its last beat.
        if (row.host == m_host && row.pid == m_pid && m_local.count(row.id) != 0)
            return false;
    }
    // A process id means something only on its own host, so rows of other hosts are judged by
    // their heartbeat alone.
    if (row.host == m_host && ProcessIdentity::IsGone(row.pid))
        return true;
    // With an expiry of 60000 ms, a heartbeat of 100000 is still alive at 160000 and gone at
    // 160001. A heartbeat ahead of this clock gives a negative age and counts as alive.
    return nowMs - row.heartbeat > m_settings.sessionExpiry.count();
}

// Works in the caller's transaction, so nothing is removed until the caller commits, and the hub
// should be woken only after that. notified is set but never cleared; the caller starts it at
// false.
bool SessionManager::Sweep(ITransaction& transaction, bool& notified, StoreError& error) const
{
    std::vector<SRow> rows;
    if (!ReadRows(transaction, rows, error))
        return false;
    const std::int64_t nowMs = NowMs();
    for (const SRow& row : rows) {
        if (!IsGone(row, nowMs))
            continue;
        if (!m_sql.Run(transaction, "DELETE FROM engine_sessions WHERE id = ?1", {StoreValue::Int64(row.id)}, error))
            return false;
        // Rows without a user go silently. The notification carries session 0, and the removed
        // session's id appears only in the journal text.
        if (row.userId != 0) {
            std::vector<Notification> notes{
                Notification::Changed(Notification::kUserChanged, row.userId, Notification::kLoggedOut, 0)};
            std::string userText;
            if (!EngineJournal::UserText(transaction, m_sql, row.userId, userText, error) ||
                !EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kWarning, CUUID(),
                                       "The session of user " + userText +
                                           " ended: its program stopped answering (session " + std::to_string(row.id) +
                                           ").",
                                       error) ||
                !m_log.AppendAll(transaction, notes, nowMs, error))
                return false;
            notified = true;
        }
    }
    return true;
}

// Refreshes this process's rows, sweeps and prunes in a single write transaction. If a step fails,
// the whole beat counts as failed and no session is marked lost; the next beat checks them again.
bool SessionManager::Beat(StoreError& error)
{
    // A snapshot, so that calls of sessions are not held up by the mutex while the store is
    // written. Lost sessions are left out: refreshing them would keep their rows alive for other
    // processes.
    std::map<SessionId, std::int64_t> activity;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [session, local] : m_local) {
            if (!local.lost)
                activity[session] = m_activity[session];
        }
    }
    std::vector<SessionId> lost;
    bool notified = false;
    {
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
        if (!transaction)
            return false;
        const std::int64_t nowMs = NowMs();
        const std::int64_t readPosition = m_hub.ReadPosition();
        for (const auto& [session, lastActivity] : activity) {
            std::int64_t changed = 0;
            if (!m_sql.Run(*transaction,
                           "UPDATE engine_sessions SET heartbeat = ?2, last_activity = ?3, read_position = ?4 "
                           "WHERE id = ?1",
                           {StoreValue::Int64(session), StoreValue::Int64(nowMs), StoreValue::Int64(lastActivity),
                            StoreValue::Int64(readPosition)},
                           error, &changed))
                return false;
            // No row changed means that the row was deleted since the last beat. If this process
            // closed the session itself, MarkLost finds no local entry and does nothing.
            if (changed == 0)
                lost.push_back(session);
        }
        // Log entries are pruned by age and by a cap. With a retention of 3600000 ms, the cutoff
        // passed on lies one hour before this beat.
        if (!Sweep(*transaction, notified, error) ||
            !m_log.Prune(*transaction, nowMs - m_settings.notificationRetention.count(), m_settings.notificationLogCap,
                         error) ||
            !transaction->Commit(error))
            return false;
    }
    if (notified)
        m_hub.Wake();
    for (const SessionId session : lost)
        MarkLost(session);
    return true;
}

// Looks for dead sessions in a read transaction first, so that a listing takes a write transaction
// only when there is something to remove.
bool SessionManager::List(std::vector<SessionRecord>& sessions, StoreError& error)
{
    bool anyGone = false;
    {
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, error);
        std::vector<SRow> rows;
        if (!transaction || !ReadRows(*transaction, rows, error))
            return false;
        const std::int64_t nowMs = NowMs();
        for (const SRow& row : rows)
            anyGone = anyGone || IsGone(row, nowMs);
    }
    if (anyGone) {
        bool notified = false;
        // Sweep reads and judges the rows afresh, since they may have changed after the read
        // transaction ended.
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
        if (!transaction || !Sweep(*transaction, notified, error) || !transaction->Commit(error))
            return false;
        if (notified)
            m_hub.Wake();
    }
    // Cleared only now: a failure in the steps above leaves the caller's list untouched, while a
    // later one can leave it empty or partly filled.
    sessions.clear();
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, error);
    if (!transaction)
        return false;
    std::unique_ptr<IStatement> statement =
        m_sql.Query(*transaction,
                    "SELECT id, user_id, open_files, locked_files, login_time, last_activity, host, pid, address, "
                    "app_name, app_version, extra_info, priority, access, mask, state FROM engine_sessions ORDER BY id",
                    {}, error);
    if (!statement)
        return false;
    // Columns are read by position, so the indexes must follow the order of the SELECT:
    // app_version, for instance, is the eleventh column and has index 10. A column added in the
    // middle shifts every index after it.
    return statement->ForEachRow(error, [&](const IStatement& row) {
        SessionRecord record;
        record.id = static_cast<SessionId>(EngineSql::Int(row, 0));
        record.userId = static_cast<int>(EngineSql::Int(row, 1));
        record.openFiles = static_cast<std::uint32_t>(EngineSql::Int(row, 2));
        record.lockedFiles = static_cast<std::uint32_t>(EngineSql::Int(row, 3));
        record.loginTime = EngineSql::Int(row, 4);
        record.lastActivity = EngineSql::Int(row, 5);
        record.host = EngineSql::Text(row, 6);
        record.processId = EngineSql::Int(row, 7);
        record.address = EngineSql::Text(row, 8);
        record.appName = EngineSql::Text(row, 9);
        record.appVersion = DBVERSION(EngineSql::Text(row, 10));
        record.extraInfo = EngineSql::Text(row, 11);
        record.priority = static_cast<std::uint32_t>(EngineSql::Int(row, 12));
        record.access = static_cast<std::uint32_t>(EngineSql::Int(row, 13));
        record.notificationMask = static_cast<std::uint32_t>(EngineSql::Int(row, 14));
        record.state = static_cast<std::uint32_t>(EngineSql::Int(row, 15));
        sessions.push_back(std::move(record));
        return true;
    });
}

} // namespace kez::engine
