/*
 * Wraps one SQLite handle from opening to closing and turns its result codes into StoreError
 * values. Open hands out a connection only once foreign keys are on. Statements move between the
 * cache and the caller: Take removes one, GiveBack returns it reset, and the destructor finalizes
 * what the cache still holds. BeginBulk saves the current settings in two fields, which EndBulk
 * writes back and clears. Failures go through Fail, which reads the handle's latest message and so
 * must run before another SQLite call replaces it.
 */
#include "base/platform/engine/store/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

namespace kez::engine {

namespace {
// SQLite takes the timeout as an int, so a longer one is cut to INT_MAX and a negative one becomes
// 0, which means no waiting at all.
int ToMilliseconds(std::chrono::milliseconds timeout)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX));
}

// Comments do not count as separators: "SELECT 1; " passes, while "SELECT 1; -- x" is refused like
// a second statement.
bool OnlySeparatorsLeft(const char* tail, const char* end)
{
    return std::all_of(tail, end, [](char c) { return c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}
} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path, const SqliteStoreSettings& settings,
                                                         StoreError& error)
{
    sqlite3* db = nullptr;
    // NOMUTEX: a connection is used by one thread at a time; NOFOLLOW: a symbolic link put in
    // place of the database is refused rather than followed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the detailed
        // message, so the error is filled before the handle is closed; without one, the text comes
        // from the code alone.
        error.Set(MapCode(rc),
                  std::string("cannot open the database \"") + path +
                      "\": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                  rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, settings));
    connection->RestoreBusyTimeout();
    // SQLite keeps this setting per connection, not in the file, so it has to be made on each new
    // one. On failure the unique_ptr closes the handle.
    if (!connection->Exec("PRAGMA foreign_keys = ON", error))
        return nullptr;
    return connection;
}

SqliteConnection::SqliteConnection(sqlite3* db, const SqliteStoreSettings& settings)
    : m_db(db), m_busyTimeout(settings.busyTimeout), m_maxCached(settings.maxCachedStatements)
{
}

// Statements go before the handle, since sqlite3_close_v2 keeps a connection alive while any
// statement on it is unfinalized. One that was taken and not given back is not in the cache, so it
// is not finalized here. Finalizing a null entry does nothing, which covers transaction statements
// that were never prepared.
SqliteConnection::~SqliteConnection()
{
    for (auto& [sql, statement] : m_cache)
        sqlite3_finalize(statement);
    for (sqlite3_stmt* statement : m_transactionStatements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

bool SqliteConnection::Exec(const char* sql, StoreError& error)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return Fail(rc, sql, error);
    return true;
}

bool SqliteConnection::Run(ETransactionStatement which, StoreError& error)
{
    // Indexed by ETransactionStatement, so the order must follow the enum; the assertion compares
    // only the counts. BEGIN takes no lock until the first access, while BEGIN IMMEDIATE asks for
    // the write lock at once, so a busy database shows up there.
    static const char* const kTexts[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    static_assert(std::size(kTexts) == std::size(decltype(m_transactionStatements){}));
    const auto index = static_cast<std::size_t>(which);
    const char* const sql = kTexts[index];
    sqlite3_stmt*& statement = m_transactionStatements[index];
    if (statement == nullptr) {
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            return Fail(rc, sql, error);
        }
    }
    const int rc = sqlite3_step(statement);
    // The reason is taken before the reset, which would report it again.
    const bool done = rc == SQLITE_DONE || Fail(rc, sql, error);
    sqlite3_reset(statement);
    return done;
}

// A cached statement leaves the cache while it is in use, so two users of the same text at one
// time get two separate statements. The caller owns the result until GiveBack.
sqlite3_stmt* SqliteConnection::Take(std::string_view sql, StoreError& error)
{
    const auto cached = m_cache.find(std::string(sql));
    if (cached != m_cache.end()) {
        sqlite3_stmt* statement = cached->second;
        m_cache.erase(cached);
        return statement;
    }
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
        error.Set(EStoreCode::misuse, "statement text too long");
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, &tail);
    if (rc != SQLITE_OK) {
        Fail(rc, "prepare", error);
        return nullptr;
    }
    // SQLite reports success with a null statement for text that is empty or holds only comments.
    if (statement == nullptr) {
        error.Set(EStoreCode::misuse, "the statement text holds no statement");
        return nullptr;
    }
    if (tail != nullptr && !OnlySeparatorsLeft(tail, sql.data() + sql.size())) {
        sqlite3_finalize(statement);
        error.Set(EStoreCode::misuse, "the statement text holds more than one statement");
        return nullptr;
    }
    return statement;
}

// The text must be the one the statement was taken with, since it becomes the key under which the
// next Take finds it.
void SqliteConnection::GiveBack(const std::string& sql, sqlite3_stmt* statement)
{
    if (statement == nullptr)
        return;
    sqlite3_reset(statement);
    // A reset alone keeps the bound values, which the next user of the statement would then
    // inherit.
    sqlite3_clear_bindings(statement);
    if (m_maxCached == 0 || m_cache.contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    // The entry evicted is whichever the hash map lists first, not the oldest. With room for 2 and
    // both places filled, a third text replaces one of them and the size stays 2.
    if (m_cache.size() >= m_maxCached) {
        sqlite3_finalize(m_cache.begin()->second);
        m_cache.erase(m_cache.begin());
    }
    m_cache.emplace(sql, statement);
}

// The value is read while the statement still stands on its row, before finalizing; value stays
// untouched when no row comes.
bool SqliteConnection::ReadPragma(const char* sql, std::int64_t& value, StoreError& error)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || Fail(rc, sql, error);
}

// EndBulk must come between two calls, or the bulk settings themselves would be saved as the ones
// to restore. SQLite refuses to change synchronous inside a transaction.
bool SqliteConnection::BeginBulk(StoreError& error)
{
    std::int64_t synchronous = 0;
    std::int64_t autoCheckpoint = 0;
    std::int64_t pageSize = 0;
    if (!ReadPragma("PRAGMA synchronous", synchronous, error) ||
        !ReadPragma("PRAGMA wal_autocheckpoint", autoCheckpoint, error) ||
        !ReadPragma("PRAGMA page_size", pageSize, error))
        return false;
    // A negative setting could not be saved, because -1 marks that no bulk phase is open; the page
    // size is a divisor below.
    if (pageSize <= 0 || synchronous < 0 || autoCheckpoint < 0)
        return error.Set(EStoreCode::damaged, "the database reports settings out of range");
    // Saved before the first change, so that EndBulk can undo a start that failed halfway.
    m_synchronous = synchronous;
    m_autoCheckpoint = autoCheckpoint;
    const std::string checkpoint = "PRAGMA wal_autocheckpoint = " + std::to_string(kBulkCheckpointBytes / pageSize);
    if (!Exec("PRAGMA synchronous = NORMAL", error) || !Exec(checkpoint.c_str(), error)) {
        EndBulk();
        return false;
    }
    return true;
}

bool SqliteConnection::EndBulk()
{
    if (m_synchronous < 0 || m_autoCheckpoint < 0)
        return true;
    const std::string restore = "PRAGMA synchronous = " + std::to_string(m_synchronous);
    const std::string checkpoint = "PRAGMA wal_autocheckpoint = " + std::to_string(m_autoCheckpoint);
    StoreError error;
    const bool restored = Exec(restore.c_str(), error) && Exec(checkpoint.c_str(), error);
    // Cleared whether or not the restore worked, so a failure is reported once and a further call
    // returns true without doing anything.
    m_synchronous = -1;
    m_autoCheckpoint = -1;
    return restored;
}

void SqliteConnection::SetBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(m_db, ToMilliseconds(timeout));
}

void SqliteConnection::RestoreBusyTimeout()
{
    sqlite3_busy_timeout(m_db, ToMilliseconds(m_busyTimeout));
}

// Asks SQLite rather than keeping a flag, because some errors, such as a full disk, can make it
// roll back by itself.
bool SqliteConnection::InTransaction() const noexcept
{
    return sqlite3_get_autocommit(m_db) == 0;
}

bool SqliteConnection::Fail(int rc, std::string_view what, StoreError& error) const
{
    std::string message(what);
    message += ": ";
    message += sqlite3_errmsg(m_db);
    return error.Set(MapCode(rc), std::move(message), rc);
}

// Extended codes keep the primary code in their low byte, so 266 (a read error) & 0xFF gives 10,
// SQLITE_IOERR. The full code still reaches the StoreError through Fail.
EStoreCode SqliteConnection::MapCode(int rc) noexcept
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return EStoreCode::ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EStoreCode::busy;
    case SQLITE_CONSTRAINT:
        return EStoreCode::constraint;
    case SQLITE_NOTADB:
        return EStoreCode::notADatabase;
    case SQLITE_CORRUPT:
        return EStoreCode::corrupt;
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return EStoreCode::io;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return EStoreCode::cantOpen;
    case SQLITE_READONLY:
        return EStoreCode::readOnly;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
        return EStoreCode::misuse;
    case SQLITE_MISMATCH:
        return EStoreCode::typeMismatch;
    default:
        return EStoreCode::error;
    }
}

} // namespace kez::engine
