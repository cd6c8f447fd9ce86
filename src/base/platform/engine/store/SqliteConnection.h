#pragma once

#include "base/platform/engine/store/SqliteStoreSettings.h"
#include "base/platform/engine/store/StoreError.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kez::engine {

// One SQLite connection of a store: foreign keys on, the busy timeout set, and a cache of
// prepared statements by text. Used by one thread at a time (the pool hands it over).
class SqliteConnection
{
public:
    // Opens an existing database file; never creates one.
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, const SqliteStoreSettings& settings,
                                                  StoreError& error);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* Handle() const noexcept { return m_db; }

    // Runs statement text of the store's own (no parameters, no rows wanted).
    bool Exec(const char* sql, StoreError& error);

    // The statements that begin and end transactions, each prepared once for the connection.
    enum class ETransactionStatement
    {
        begin,
        beginImmediate,
        commit,
        rollback,
    };
    bool Run(ETransactionStatement which, StoreError& error);

    // A statement for sql, reused from the cache when one is there. Exactly one statement:
    // text after the first one fails with misuse.
    sqlite3_stmt* Take(std::string_view sql, StoreError& error);
    // Resets statement and keeps it for the next Take of the same text.
    void GiveBack(const std::string& sql, sqlite3_stmt* statement);

    // Until RestoreBusyTimeout; a writer that already waited within the process waits less here.
    void SetBusyTimeout(std::chrono::milliseconds timeout);
    void RestoreBusyTimeout();

    // For bulk writes, outside a transaction: until EndBulk, a commit returns once the log has it
    // (synchronous NORMAL: still atomic, and a killed process loses nothing committed), and the
    // log is copied into the database only once it holds kBulkCheckpointBytes, so that pages
    // written by many bulk commits in a row are copied and synced once.
    static constexpr std::int64_t kBulkCheckpointBytes = std::int64_t{64} << 20;
    bool BeginBulk(StoreError& error);
    // Back to the settings BeginBulk found; false when they could not be restored.
    bool EndBulk();

    // True while a transaction is open on the connection.
    bool InTransaction() const noexcept;

    // Fills error from the connection's last failure; returns false.
    bool Fail(int rc, std::string_view what, StoreError& error) const;
    static EStoreCode MapCode(int rc) noexcept;

private:
    SqliteConnection(sqlite3* db, const SqliteStoreSettings& settings);

    // The single value a pragma query answers.
    bool ReadPragma(const char* sql, std::int64_t& value, StoreError& error);

    sqlite3* m_db = nullptr;
    std::chrono::milliseconds m_busyTimeout;
    std::size_t m_maxCached;
    std::int64_t m_synchronous = -1;
    std::int64_t m_autoCheckpoint = -1;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    sqlite3_stmt* m_transactionStatements[4] = {};
};

} // namespace kez::engine
