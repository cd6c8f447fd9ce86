#pragma once

#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/NotificationHub.h"
#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engineapi/SessionOpenRequest.h"
#include "base/platform/engineapi/SessionRecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kez::engine {

// The online sessions of one server: a row per session in the server's session table, shared
// by every process, and the state of this process's own sessions.
//
// Each process refreshes the heartbeat of its sessions every period. A reader (the session
// list, the heartbeat itself) removes a session of this host whose process is gone at once,
// and any other session whose heartbeat is older than the expiry; a removed session that was
// logged in is reported as logged out. A session of this process whose row was removed (an
// administrator disconnected it, or another process took it for gone) is lost: its calls fail
// and its sink hears OnConnectionLost.
class SessionManager
{
public:
    struct SLocal
    {
        int userId = 0;
        bool lost = false;
        std::uint32_t mask = 0;
        std::uint32_t state = 0;
    };

    SessionManager(IRelationalStore& store, const EngineSql& sql, const NotificationLog& log, NotificationHub& hub,
                   const EngineSettings& settings);
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    void Start();
    void Stop();
    // Before Start: the server's database file, for a server kept in SQLite (a server kept in
    // PostgreSQL has none). When it is gone, the sessions hear 501 and lose their connection.
    void SetDatabaseFile(const std::filesystem::path& file);
    // Before Start: the name of a server kept in PostgreSQL, whose database may lose its primary.
    // With settings.storeFailureTimeout, failed beats are retried every kFailingBeatPeriod at
    // most, and once they have failed for that long the sessions hear 501 and lose their
    // connection and settings.onStoreFailure hears the name, once per run of failures. A beat
    // that succeeds ends a run, and so does one refused as busy (the database answers).
    void SetFailoverName(const std::string& serverName);
    static constexpr std::chrono::milliseconds kFailingBeatPeriod{250};

    const std::string& HostName() const noexcept { return m_host; }

    bool Open(const SessionOpenRequest& request, SessionId& session, StoreError& error);
    // Removes the row (a logged-in session is reported as logged out) and the local state.
    bool Close(SessionId session, StoreError& error);
    // Drops the local state only; the row stays until its heartbeat expires.
    void Forget(SessionId session);

    std::optional<SLocal> Local(SessionId session) const;
    // Marks a call of the session, for the last-activity time written with the next heartbeat,
    // and counts it.
    void Touch(SessionId session);
    // The calls marked since the manager was made or the count was last reset.
    std::uint64_t CallCount() const noexcept { return m_calls.load(std::memory_order_relaxed); }
    void ResetCallCount() noexcept { m_calls.store(0, std::memory_order_relaxed); }
    void SetLocalUser(SessionId session, int userId);
    void SetLocalMask(SessionId session, std::uint32_t mask);
    void SetLocalState(SessionId session, std::uint32_t state);

    // Row writes inside the caller's transaction; found is false when the row is gone.
    bool WriteLogin(ITransaction& transaction, SessionId session, int userId, std::int64_t loginTime, bool& found,
                    StoreError& error) const;
    bool WriteColumn(ITransaction& transaction, SessionId session, const char* column, const StoreValue& value,
                     bool& found, StoreError& error) const;
    bool WriteAppInfo(ITransaction& transaction, SessionId session, const std::string& appName,
                      const DBVERSION& appVersion, const std::string& extraInfo, bool& found, StoreError& error) const;
    // Removes a row inside the caller's transaction; the user it was logged in as, 0 for none.
    bool RemoveRow(ITransaction& transaction, SessionId session, int& userId, bool& found, StoreError& error) const;
    bool CountLoggedIn(ITransaction& transaction, std::int64_t& count, StoreError& error) const;
    // What a disconnect of the session ends, in id order: for the first session of a connection
    // every session of it, for another one itself alone (its console makes a new one); none
    // when its row is gone.
    bool ConnectionOf(ITransaction& transaction, SessionId session, std::vector<SessionId>& members,
                      StoreError& error) const;

    // Every live session, after removing those that are gone.
    bool List(std::vector<SessionRecord>& sessions, StoreError& error);
    // Marks a local session lost at once; its sink hears it on the heartbeat thread.
    void MarkLost(SessionId session);

    static std::int64_t NowMs();

private:
    struct SRow
    {
        SessionId id = 0;
        std::string host;
        std::int64_t pid = 0;
        std::int64_t heartbeat = 0;
        int userId = 0;
    };

    void Run();
    bool Beat(StoreError& error);
    void TellLost();
    void LoseAll();
    // Counts a failed beat that began at start into the run of failures, and ends the sessions
    // once the run has lasted the time-out.
    void BeatFailed(std::chrono::steady_clock::time_point start, const StoreError& error);
    bool IsGone(const SRow& row, std::int64_t nowMs) const;
    // Removes the rows of sessions that are gone; notified is set when it wrote a notification.
    bool Sweep(ITransaction& transaction, bool& notified, StoreError& error) const;
    bool ReadRows(ITransaction& transaction, std::vector<SRow>& rows, StoreError& error) const;

    IRelationalStore& m_store;
    const EngineSql& m_sql;
    const NotificationLog& m_log;
    NotificationHub& m_hub;
    const EngineSettings m_settings;
    const std::string m_host;
    const std::int64_t m_pid;

    mutable std::mutex m_mutex;
    std::atomic<std::uint64_t> m_calls{0};
    std::condition_variable m_wake;
    std::map<SessionId, SLocal> m_local;
    std::map<SessionId, std::int64_t> m_activity;
    std::vector<SessionId> m_lostToTell;
    bool m_stop = false;
    std::thread m_thread;
    std::filesystem::path m_databaseFile;
    bool m_beatFailing = false;
    bool m_databaseGone = false;
    // Heartbeat thread only: the server that fails over, when its beats began to fail, and
    // whether this run of failures ended the sessions.
    std::string m_failoverName;
    std::optional<std::chrono::steady_clock::time_point> m_failingSince;
    bool m_storeFailureTold = false;
};

} // namespace kez::engine
