#pragma once

#include "base/platform/engine/store/PgConnection.h"
#include "base/platform/engine/store/PgSettings.h"
#include "base/platform/engine/store/StoreError.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace kez::engine {

// The connections of one open PostgreSQL store and which threads have a transaction open on
// it. Transactions hold it by shared pointer, so one that outlives the store's Close still ends
// cleanly. A connection that broke is never handed out again.
class PgConnectionPool
{
public:
    PgConnectionPool(PgStoreSettings settings, std::string schema);
    ~PgConnectionPool();
    PgConnectionPool(const PgConnectionPool&) = delete;
    PgConnectionPool& operator=(const PgConnectionPool&) = delete;

    const PgStoreSettings& Settings() const noexcept { return m_settings; }
    const std::string& Schema() const noexcept { return m_schema; }

    // An idle connection, or a new one (whose origin is checked first); fails once closed.
    std::unique_ptr<PgConnection> Acquire(StoreError& error);
    // Keeps connection for the next Acquire unless it broke or enough are idle.
    void Release(std::unique_ptr<PgConnection> connection);

    // Compares the origin that connection sees with the store's row and, when they differ,
    // gives the schema a new epoch and that origin (the database was restored or promoted).
    static bool CheckOrigin(PgConnection& connection, const PgStoreSettings& settings, StoreError& error);

    // A connection of the pool changed the tables' columns: the others' prepared statements
    // are forgotten as they come back, since one reading every column could no longer run.
    void TablesChanged() noexcept { ++m_tablesChanged; }

    // Write transactions of this pool that committed, so that the store's own commits read as
    // changes at once, before their notification has come round.
    void Committed() noexcept { ++m_commits; }
    std::uint64_t Commits() const noexcept { return m_commits.load(); }

    // Whether a write of at least kAnalyzeRows rows that just committed is to refresh the
    // planner's statistics of the schema's tables: true at most once per kAnalyzeGap, so that
    // an import of many large writes refreshes them as it goes without paying for it at every
    // write. Smaller changes are left to autovacuum.
    static constexpr std::int64_t kAnalyzeRows = 1000;
    static constexpr std::chrono::milliseconds kAnalyzeGap{1000};
    bool TakeAnalyzeTurn() noexcept;

    bool EnterThread(std::thread::id thread, StoreError& error);
    void LeaveThread(std::thread::id thread);

    // Closes the idle connections; those in use close when released.
    void Close();

private:
    const PgStoreSettings m_settings;
    const std::string m_schema;

    std::atomic<std::uint64_t> m_tablesChanged{0};
    std::atomic<std::uint64_t> m_commits{0};
    // steady_clock ticks of the last refresh; 0 before the first.
    std::atomic<std::int64_t> m_lastAnalyze{0};
    std::mutex m_mutex;
    bool m_closed = false;
    std::vector<std::unique_ptr<PgConnection>> m_idle;
    std::unordered_set<std::thread::id> m_threads;
};

} // namespace kez::engine
