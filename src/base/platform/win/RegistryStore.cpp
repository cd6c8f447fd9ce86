/*
 * Keeps registry keys and values in an SQLite file, with one connection per thread and file.
 * ForThread caches what Open returns; callers then name keys by row id, found by walking a path
 * from a base id. Writes run in one template that wraps them in a transaction or, inside a scope,
 * a savepoint; a fault marks the scope, and CommitTransaction then rolls it back. Caches of child
 * names and live ids spare look-ups and are dropped after a rollback, a key deletion or another
 * connection's commit. A snapshot outside a scope gives several reads one state and refuses writes
 * while it lasts.
 */
#include "base/platform/win/RegistryStore.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace kez::win {

namespace {

// Another console may hold the write lock for the length of one import.
constexpr int kBusyTimeoutMs = 5000;
// Version 1 kept the upper-case form in name_fold and ordered subkeys by it; version 2 keeps
// the case fold there and the upper-case form in name_upper.
constexpr int kSchemaVersion = 2;
// The one older version Open upgrades. A new file reads as 0 and gets the schema at once; any
// other number is left unopened.
constexpr int kUpperCaseFoldVersion = 1;

std::atomic<std::uint64_t> g_commits{0};

void CountCommit()
{
    g_commits.fetch_add(1, std::memory_order_relaxed);
}

// AUTOINCREMENT never gives a deleted key's id to a later key, so an id a caller still holds
// yields ERROR_KEY_DELETED and not a stranger's values. The unique index rejects siblings with the
// same fold; seq keeps the order in which a key's values were made.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS keys("
                                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " parent INTEGER NOT NULL,"
                                " name TEXT NOT NULL,"
                                " name_fold TEXT NOT NULL,"
                                " name_upper TEXT NOT NULL);"
                                "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, name_fold);"
                                "CREATE INDEX IF NOT EXISTS keys_in_order ON keys(parent, name_upper, name_fold);"
                                "CREATE TABLE IF NOT EXISTS vals("
                                " key INTEGER NOT NULL,"
                                " name TEXT NOT NULL,"
                                " name_fold TEXT NOT NULL,"
                                " type INTEGER NOT NULL,"
                                " data BLOB NOT NULL,"
                                " seq INTEGER NOT NULL,"
                                " PRIMARY KEY(key, name_fold));"
                                "CREATE INDEX IF NOT EXISTS vals_by_seq ON vals(key, seq);";

std::mutex g_hookMutex;
RegistryWriteFaultHook g_writeFaultHook;

// Returns the error the write is to fail with, 0 for none. The hook is called outside the lock, so
// it may itself call SetWriteFaultHook without deadlock.
LONG RunWriteFaultHook()
{
    RegistryWriteFaultHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_writeFaultHook;
    }
    return hook ? hook() : 0;
}

// Set from static initialisers of other layers: kept where first use constructs it.
std::mutex& LogHookMutex()
{
    static std::mutex mutex;
    return mutex;
}

RegistryLogHook& LogHook()
{
    static RegistryLogHook hook;
    return hook;
}

// Says once per process and file, in the trace log and in a message box, that the file
// is damaged and where it is.
void ReportDamagedFile(const std::filesystem::path& file)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        // The insert both tests and marks, so of two threads that meet the same file at once only
        // one goes on to the message.
        if (!reported.insert(file.string()).second)
            return;
    }
    const std::wstring text = L"The settings file " + RegistryUtf8ToWide(file.string()) +
                              L" is damaged and cannot be read. The program goes on without the settings it "
                              L"holds and saves none; the file is left as it is. Repair, rename or remove it to "
                              L"keep settings again.";
    RegistryLogHook hook;
    {
        std::lock_guard lock(LogHookMutex());
        hook = LogHook();
    }
    if (hook)
        hook(text);
    MessageBoxW(nullptr, text.c_str(), GetApplicationCaption().c_str(), MB_OK | MB_ICONERROR);
}

bool IsDamage(int sqliteCode)
{
    return (sqliteCode & 0xFF) == SQLITE_NOTADB || (sqliteCode & 0xFF) == SQLITE_CORRUPT;
}

// A first read of the file's schema: a file that is no database, or a truncated one,
// fails it before anything is written.
int Probe(sqlite3* db)
{
    return sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
}

// Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517, is 5 there
// and becomes ERROR_CANTWRITE like plain SQLITE_BUSY. A code with no case, SQLITE_IOERR among
// them, becomes ERROR_REGISTRY_IO_FAILED.
DWORD CodeOf(int sqliteCode)
{
    switch (sqliteCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ERROR_SUCCESS;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
        return ERROR_BADDB;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_CANTWRITE;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Makes each missing folder on the way, private to the user: for /a/b it tries /, /a and /a/b in
// turn. EEXIST is also the answer when a plain file has the name, hence the final stat.
bool CreateFolders(const std::filesystem::path& folder)
{
    std::filesystem::path current;
    for (const auto& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info = {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// SQLite creates files with 0644 less the umask and gives its WAL and shared-memory
// files the database file's mode, so the file is made first, private.
bool CreatePrivateFile(const std::filesystem::path& file)
{
    // Without O_TRUNC or O_EXCL an existing file keeps its content and mode. O_RDWR makes a
    // write-protected file fail here, which sends Open to its read-only branch.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Empty parts are dropped, so leading, doubled and trailing separators do not matter, and an empty
// path has no parts and names the base key itself. The views point into path, which must outlive
// them.
std::vector<std::wstring_view> SplitPath(std::wstring_view path)
{
    std::vector<std::wstring_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Encoded first, so that a character written as a surrogate pair folds as itself.
std::string Fold(std::wstring_view name)
{
    return CaseFoldUtf8(WideToUtf8(name));
}

// The form subkeys are sorted by; the fold only breaks ties. The orders differ: aB and a_b become
// AB and A_B, where B (0x42) comes before _ (0x5F), while in a fold b (0x62) would come after it.
std::string Upper(std::wstring_view name)
{
    return WideToUtf8(UpperCase(name));
}

// Runs sql with its parameters bound as texts, calling row for each result row.
template <class Row> bool Query(sqlite3* db, const char* sql, const std::vector<std::string>& texts, Row&& row)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // Parameters are numbered from 1. Row ids arrive as decimal text too; SQLite converts them
    // when it compares them with an INTEGER column.
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].data(), static_cast<int>(texts[i].size()),
                          SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

std::string ColumnBytes(sqlite3_stmt* stmt, int column)
{
    // The blob is fetched before its size, the order SQLite asks for. A zero-length value gives a
    // null pointer, which becomes an empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return data != nullptr ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                           : std::string();
}

// Gives every key and value of a version-1 file its case fold, in the transaction in
// progress, oldest first: keys by id, values by key and creation order. Folds are
// well-formed UTF-8, so a byte 0xFE or 0xFF never occurs in one: each fold is first set to
// 0xFE and the row id, unique and out of every fold's way, then to its new value. A row
// whose new fold an older sibling already holds keeps both its row and its name under its
// fold followed by 0xFF and its row id, which no look-up computes: enumeration lists it,
// opening it by name reaches the older sibling. Each such pair is reported.
bool RecomputeFolds(sqlite3* db, const std::filesystem::path& file)
{
    struct SRow
    {
        std::int64_t id;
        std::int64_t parent;
        std::string name;
    };
    // update takes the row id, the fold and, for keys, the upper-case form.
    const auto recompute = [&](const char* clear, const char* select, const char* find, const char* update,
                               bool upper) {
        // All rows are read before the first is changed, so the updates cannot disturb the select
        // that feeds them.
        std::vector<SRow> rows;
        if (sqlite3_exec(db, clear, nullptr, nullptr, nullptr) != SQLITE_OK ||
            !Query(db, select, {}, [&](sqlite3_stmt* stmt) {
                rows.push_back({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), ColumnBytes(stmt, 2)});
            }))
            return false;
        // Say rows 3 and 7 share a parent and both fold to x. Row 3 takes x; row 7 finds it held
        // and gets x, the byte 0xFF and 7. Rows not reached yet still hold their 0xFE form, so the
        // look-up meets only rows already done.
        for (const SRow& row : rows) {
            std::string fold = CaseFoldUtf8(row.name);
            std::string kept;
            bool found = false;
            if (!Query(db, find, {std::to_string(row.parent), fold}, [&](sqlite3_stmt* stmt) {
                    kept = ColumnBytes(stmt, 0);
                    found = true;
                }))
                return false;
            if (found) {
                ReportFoldCollision(file.string(), kept, row.name);
                fold += '\xFF';
                fold += std::to_string(row.id);
            }
            std::vector<std::string> texts = {std::to_string(row.id), fold};
            if (upper)
                texts.push_back(Upper(Utf8ToWide(row.name)));
            if (!Query(db, update, texts, [](sqlite3_stmt*) {}))
                return false;
        }
        return true;
    };
    // The first failure ends the chain, and the caller rolls everything back, the new column
    // included. SQLite adds a NOT NULL column only with a default. The column is filled before
    // keys_in_order is built on it.
    return sqlite3_exec(db, "ALTER TABLE keys ADD COLUMN name_upper TEXT NOT NULL DEFAULT ''", nullptr, nullptr,
                        nullptr) == SQLITE_OK &&
           recompute("UPDATE keys SET name_fold = CAST(x'FE' AS TEXT) || id",
                     "SELECT id, parent, name FROM keys ORDER BY id",
                     "SELECT name FROM keys WHERE parent = ?1 AND name_fold = ?2",
                     "UPDATE keys SET name_fold = ?2, name_upper = ?3 WHERE id = ?1", true) &&
           recompute("UPDATE vals SET name_fold = CAST(x'FE' AS TEXT) || rowid",
                     "SELECT rowid, key, name FROM vals ORDER BY key, seq",
                     "SELECT name FROM vals WHERE key = ?1 AND name_fold = ?2",
                     "UPDATE vals SET name_fold = ?2 WHERE rowid = ?1", false) &&
           sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS keys_in_order ON keys(parent, name_upper, name_fold)", nullptr,
                        nullptr, nullptr) == SQLITE_OK;
}

struct ThreadConnections
{
    std::unordered_map<std::string, std::shared_ptr<RegistryStore>> stores;
};

ThreadConnections& Connections()
{
    thread_local ThreadConnections connections;
    return connections;
}

} // namespace

// A cached prepared statement, reset and unbound when the scope ends.
class RegistryStore::Statement
{
public:
    // A failed Prepare leaves m_stmt null: binds then do nothing and Step returns SQLITE_ERROR, so
    // callers may chain calls and test only the last result. Objects with the same sql share one
    // sqlite3_stmt, so one must end before the next is made.
    Statement(RegistryStore& store, const char* sql) : m_store(store), m_stmt(store.Prepare(sql)) {}
    ~Statement()
    {
        // Without the reset a SELECT stopped at its first row would keep its read open. Clearing
        // the bindings leaves no value for the next user.
        if (m_stmt != nullptr) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return m_stmt != nullptr; }
    Statement& Bind(int index, std::int64_t value)
    {
        if (m_stmt != nullptr)
            sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& BindText(int index, const std::string& text)
    {
        if (m_stmt != nullptr)
            sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const std::string& bytes)
    {
        // A zero-length blob, not NULL, for empty data.
        if (m_stmt != nullptr)
            sqlite3_bind_blob(m_stmt, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error, which is recorded as the store's fault.
    int Step()
    {
        if (m_stmt == nullptr)
            return SQLITE_ERROR;
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_store.Fault(rc);
        return rc;
    }
    // Steps to the end of a statement that returns no rows.
    DWORD Run()
    {
        const int rc = Step();
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : CodeOf(rc);
    }

    // Columns may be read only after Step returned SQLITE_ROW and before the next Step.
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string Bytes(int column) const
    {
        const void* data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                               : std::string();
    }
    std::wstring Text(int column) const { return RegistryUtf8ToWide(Bytes(column)); }

private:
    RegistryStore& m_store;
    sqlite3_stmt* m_stmt;
};

// One connection per thread matters because Open passes SQLITE_OPEN_NOMUTEX, under which two
// threads must not use a connection at once. The map goes by the path's text, so two spellings of
// one file get two connections.
std::shared_ptr<RegistryStore> RegistryStore::ForThread(const std::filesystem::path& file, DWORD* status)
{
    DWORD ignored = ERROR_SUCCESS;
    DWORD& code = status != nullptr ? *status : ignored;
    code = ERROR_SUCCESS;
    if (file.empty()) {
        code = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    auto& stores = Connections().stores;
    auto it = stores.find(file.string());
    if (it != stores.end())
        return it->second;
    // A file that could not be opened is tried again at the next use.
    std::shared_ptr<RegistryStore> store = Open(file, code);
    if (store != nullptr)
        stores.emplace(file.string(), store);
    return store;
}

// Touches the calling thread's stores only. Erasing drops the map's reference, so a store also
// held elsewhere closes with its last holder.
void RegistryStore::CloseThreadConnections()
{
    auto& stores = Connections().stores;
    for (auto it = stores.begin(); it != stores.end();) {
        if (!it->second->InUse())
            it = stores.erase(it);
        else
            ++it;
    }
}

void RegistryStore::SetWriteFaultHook(RegistryWriteFaultHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_writeFaultHook = std::move(hook);
}

void RegistryStore::SetLogHook(RegistryLogHook hook)
{
    std::lock_guard lock(LogHookMutex());
    LogHook() = std::move(hook);
}

// Tries a writable connection first, creating folders, file and schema as needed, and a read-only
// one only when the writable one cannot be had. Damage or an unsuitable version ends the attempt
// with nullptr and no fallback.
std::shared_ptr<RegistryStore> RegistryStore::Open(const std::filesystem::path& file, DWORD& status)
{
    status = ERROR_ACCESS_DENIED;
    auto damaged = [&status, &file](sqlite3* db) {
        sqlite3_close_v2(db);
        status = ERROR_BADDB;
        ReportDamagedFile(file);
        return nullptr;
    };
    struct stat info = {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return damaged(nullptr);

    // Set before the first read, so that even the probe waits for another process instead of
    // failing as busy.
    auto configure = [](sqlite3* db) { sqlite3_busy_timeout(db, kBusyTimeoutMs); };
    auto schemaVersion = [](sqlite3* db) {
        sqlite3_stmt* stmt = nullptr;
        int version = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return version;
    };

    sqlite3* db = nullptr;
    if (CreateFolders(file.parent_path()) && CreatePrivateFile(file) &&
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        configure(db);
        if (IsDamage(Probe(db)))
            return damaged(db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // Two processes may both see version 0. BEGIN IMMEDIATE lets them in one after the other,
        // and IF NOT EXISTS leaves the second nothing to create.
        std::string script = std::string("BEGIN IMMEDIATE;") + kSchema +
                             "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
        const int version = schemaVersion(db);
        if (version == kSchemaVersion ||
            (version == 0 && sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK))
            return std::shared_ptr<RegistryStore>(new RegistryStore(file, db, true));
        // An older file is upgraded under the write lock; another console may have done it first.
        const auto upgrade = [&] {
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
            // Read again under the lock: the version seen before may be out of date, and a second
            // upgrade would fail on the column that already exists.
            const int locked = schemaVersion(db);
            if (locked == kSchemaVersion)
                return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            const std::string done = "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
            return locked == kUpperCaseFoldVersion && RecomputeFolds(db, file) &&
                   sqlite3_exec(db, done.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        };
        if (version == kUpperCaseFoldVersion && upgrade())
            return std::shared_ptr<RegistryStore>(new RegistryStore(file, db, true));
        // Ends what a failed script or upgrade left open; with no transaction in progress it has
        // no effect.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A file of a newer format, or one that is no database: left as it is.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // A failed sqlite3_open_v2 usually still yields a handle, which has to be closed.
    if (db != nullptr) {
        sqlite3_close_v2(db);
        db = nullptr;
    }

    if (::access(file.c_str(), F_OK) != 0)
        return nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        configure(db);
        if (IsDamage(Probe(db)))
            return damaged(db);
        // A read-only connection cannot upgrade, so only the current version will do.
        if (schemaVersion(db) == kSchemaVersion)
            return std::shared_ptr<RegistryStore>(new RegistryStore(file, db, false));
    }
    sqlite3_close_v2(db);
    return nullptr;
}

RegistryStore::RegistryStore(std::filesystem::path file, sqlite3* db, bool writable)
    : m_file(std::move(file)), m_db(db), m_writable(writable)
{
}

RegistryStore::~RegistryStore()
{
    // Each call pops the innermost scope, so the loop ends. Statements are finalized before the
    // close, since sqlite3_close_v2 puts off closing while one remains.
    while (!m_scopeFaults.empty())
        RollbackTransaction();
    if (m_snapshotTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* RegistryStore::Prepare(const char* sql)
{
    // The store owns the cached statements until its destructor runs; callers reset them and never
    // finalize them.
    for (auto& entry : m_statements) {
        if (entry.first == sql)
            return entry.second;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        Fault(rc);
        return nullptr;
    }
    m_statements.emplace_back(sql, stmt);
    return stmt;
}

DWORD RegistryStore::Fault(int sqliteCode)
{
    const DWORD code = CodeOf(sqliteCode);
    // The first fault is kept, since later ones may only follow from it. Write, for one, clears it
    // when it starts.
    if (code != ERROR_SUCCESS && m_fault == ERROR_SUCCESS)
        m_fault = code;
    return code;
}

DWORD RegistryStore::Execute(const char* sql)
{
    // Transaction control runs around every write: prepared once, not parsed each time.
    sqlite3_stmt* stmt = Prepare(sql);
    if (stmt == nullptr)
        return m_fault != ERROR_SUCCESS ? m_fault : static_cast<DWORD>(ERROR_CANTWRITE);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : Fault(rc);
}

// One write: its own transaction, or a savepoint inside the scoped transaction in
// progress, so a write that fails half-way leaves nothing behind either way.
template <class Body> DWORD RegistryStore::Write(Body&& body)
{
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    // The transaction of the snapshot is still open, and SQLite does not nest BEGIN, so the write
    // is refused before any state changes.
    if (m_snapshotTransaction)
        return ERROR_CANTWRITE;
    const bool nested = !m_scopeFaults.empty();
    m_fault = ERROR_SUCCESS;
    // BEGIN IMMEDIATE takes the write lock now, so what body checks still holds when it writes,
    // and a busy file fails here instead of half-way.
    DWORD result = Execute(nested ? "SAVEPOINT registry_write" : "BEGIN IMMEDIATE");
    if (result != ERROR_SUCCESS)
        return result;
    result = body();
    if (result == ERROR_SUCCESS) {
        // Runs after a body that succeeded and before the commit, so an injected error takes the
        // same way out as a real one, rollback and scope fault included.
        const LONG injected = RunWriteFaultHook();
        if (injected != 0) {
            result = static_cast<DWORD>(injected);
            if (m_fault == ERROR_SUCCESS)
                m_fault = result;
        }
    }
    if (result == ERROR_SUCCESS) {
        result = Execute(nested ? "RELEASE registry_write" : "COMMIT");
        if (result == ERROR_SUCCESS && !nested)
            CountCommit();
    }
    if (result != ERROR_SUCCESS) {
        // Keys made by the write are gone with it.
        ForgetKeys();
        if (nested) {
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE has
            // to follow.
            sqlite3_exec(m_db, "ROLLBACK TO registry_write", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE registry_write", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    // Only SQLite faults and injected errors mark the scope. Deleting a missing value returns
    // ERROR_FILE_NOT_FOUND with m_fault still clear, so its savepoint is undone and the scope can
    // still commit; after a full disk it cannot.
    if (nested && m_fault != ERROR_SUCCESS && m_scopeFaults.back() == ERROR_SUCCESS)
        m_scopeFaults.back() = m_fault;
    return result;
}

std::size_t RegistryStore::ChildNameHash::operator()(const ChildName& key) const noexcept
{
    return std::hash<std::wstring>()(key.name) ^ (std::hash<std::int64_t>()(key.parent) * 0x9E3779B97F4A7C15ULL);
}

// Forgetting too much costs a look-up; forgetting too little would let a walk reach a key that is
// gone.
void RegistryStore::ForgetKeys()
{
    m_children.clear();
    m_liveKeys.clear();
}

// data_version changes when another connection commits to the file, but not for this connection's
// own writes, which is why the deletes here call ForgetKeys themselves.
void RegistryStore::CheckKeyCache()
{
    Statement stmt(*this, "PRAGMA data_version");
    const std::int64_t version = stmt.Step() == SQLITE_ROW ? stmt.Int(0) : -1;
    // A version that cannot be read counts as -1 and drops the caches each time; without the
    // second test two failures in a row would look like an unchanged file.
    if (version != m_dataVersion || version < 0) {
        ForgetKeys();
        m_dataVersion = version;
    }
}

// Queries a base once, then finds it in m_liveKeys until the caches are dropped. It must run
// before FindChild, which does not itself check its cache against foreign commits.
DWORD RegistryStore::CheckWalkBase(std::int64_t base)
{
    CheckKeyCache();
    if (m_liveKeys.contains(base))
        return ERROR_SUCCESS;
    const DWORD result = CheckKey(base);
    if (result == ERROR_SUCCESS)
        m_liveKeys.insert(base);
    return result;
}

// The root has no row in keys, so kRootId passes without a query.
DWORD RegistryStore::CheckKey(std::int64_t id)
{
    if (id == kRootId)
        return ERROR_SUCCESS;
    Statement stmt(*this, "SELECT 1 FROM keys WHERE id = ?1");
    const int rc = stmt.Bind(1, id).Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : CodeOf(rc);
}

// The cache goes by the name as spelled, so Foo and FOO become two entries with one id, and a hit
// needs no folding. Only finds are cached; a miss asks the file again.
DWORD RegistryStore::FindChild(std::int64_t parent, std::wstring_view name, std::int64_t& id)
{
    ChildName key{parent, std::wstring(name)};
    if (const auto found = m_children.find(key); found != m_children.end()) {
        id = found->second;
        return ERROR_SUCCESS;
    }
    Statement stmt(*this, "SELECT id FROM keys WHERE parent = ?1 AND name_fold = ?2");
    const int rc = stmt.Bind(1, parent).BindText(2, Fold(name)).Step();
    if (rc == SQLITE_ROW) {
        id = stmt.Int(0);
        m_children.emplace(std::move(key), id);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : CodeOf(rc);
}

DWORD RegistryStore::HasChildren(std::int64_t id, bool& has)
{
    Statement stmt(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    const int rc = stmt.Bind(1, id).Step();
    has = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? ERROR_SUCCESS : CodeOf(rc);
}

DWORD RegistryStore::FindKey(std::int64_t base, std::wstring_view path, std::int64_t& id)
{
    DWORD result = CheckWalkBase(base);
    if (result != ERROR_SUCCESS)
        return result;
    std::int64_t current = base;
    for (std::wstring_view part : SplitPath(path)) {
        // The parent is passed by value, so current can also receive the result: for A and then B,
        // the id of A becomes the parent for B. A failed step leaves the caller's id unset.
        result = FindChild(current, part, current);
        if (result != ERROR_SUCCESS)
            return result;
    }
    id = current;
    return ERROR_SUCCESS;
}

// Opens the key at path, adding missing steps. With only A present, a path of A, B and C finds A,
// misses B and inserts it, then inserts C without a look-up, since a new key has no children. All
// steps share one write, so a failure at C leaves no B behind.
DWORD RegistryStore::CreateKey(std::int64_t base, std::wstring_view path, std::int64_t& id, bool& created)
{
    created = false;
    std::int64_t current = base;
    bool madeAny = false;
    const DWORD result = Write([&]() -> DWORD {
        DWORD step = CheckWalkBase(base);
        if (step != ERROR_SUCCESS)
            return step;
        for (std::wstring_view part : SplitPath(path)) {
            std::int64_t child = 0;
            step = madeAny ? ERROR_FILE_NOT_FOUND : FindChild(current, part, child);
            if (step == ERROR_FILE_NOT_FOUND) {
                Statement insert(*this, "INSERT INTO keys(parent, name, name_fold, name_upper) VALUES(?1, ?2, ?3, ?4)");
                step = insert.Bind(1, current)
                           .BindText(2, RegistryWideToUtf8(part))
                           .BindText(3, Fold(part))
                           .BindText(4, Upper(part))
                           .Run();
                if (step != ERROR_SUCCESS)
                    return step;
                // Read before another insert on this connection replaces it. The key is cached
                // although not yet committed; a rollback clears the cache.
                child = sqlite3_last_insert_rowid(m_db);
                m_children.emplace(ChildName{current, std::wstring(part)}, child);
                madeAny = true;
            } else if (step != ERROR_SUCCESS) {
                return step;
            }
            current = child;
        }
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS) {
        id = current;
        created = madeAny;
    }
    return result;
}

// Refuses the root and a key that has subkeys. Search, test and both deletes run in one write
// transaction, so no other process can add a subkey between test and delete.
DWORD RegistryStore::DeleteKey(std::int64_t base, std::wstring_view path)
{
    const DWORD result = Write([&]() -> DWORD {
        std::int64_t id = 0;
        DWORD step = FindKey(base, path, id);
        if (step != ERROR_SUCCESS)
            return step;
        if (id == kRootId)
            return ERROR_ACCESS_DENIED;
        bool hasChildren = false;
        step = HasChildren(id, hasChildren);
        if (step != ERROR_SUCCESS)
            return step;
        if (hasChildren)
            return ERROR_ACCESS_DENIED;
        Statement values(*this, "DELETE FROM vals WHERE key = ?1");
        step = values.Bind(1, id).Run();
        if (step != ERROR_SUCCESS)
            return step;
        Statement key(*this, "DELETE FROM keys WHERE id = ?1");
        return key.Bind(1, id).Run();
    });
    // The deleted keys' names and ids are forgotten whatever comes of the delete.
    ForgetKeys();
    return result;
}

// With keepKey the key itself stays and only its values and subkeys go; the root can be emptied
// this way but not removed.
DWORD RegistryStore::DeleteTree(std::int64_t base, std::wstring_view path, bool keepKey)
{
    const DWORD result = Write([&]() -> DWORD {
        std::int64_t id = 0;
        DWORD step = FindKey(base, path, id);
        if (step != ERROR_SUCCESS)
            return step;
        if (id == kRootId && !keepKey)
            return ERROR_ACCESS_DENIED;
        // The values go first because the tree is found through the rows of keys; with those
        // deleted, the values of lower keys could no longer be reached.
        Statement values(*this, "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                                " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                                " DELETE FROM vals WHERE key IN tree");
        step = values.Bind(1, id).Run();
        if (step != ERROR_SUCCESS)
            return step;
        Statement keys(*this, "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                              " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                              " DELETE FROM keys WHERE id IN tree AND (?2 = 0 OR id <> ?1)");
        return keys.Bind(1, id).Bind(2, keepKey ? 1 : 0).Run();
    });
    ForgetKeys();
    return result;
}

// The index counts from 0 and serves as an OFFSET in the sorted list, so a subkey added or removed
// between calls shifts those after it.
DWORD RegistryStore::EnumKey(std::int64_t id, DWORD index, std::wstring& name)
{
    const DWORD result = CheckKey(id);
    if (result != ERROR_SUCCESS)
        return result;
    Statement stmt(*this, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name_upper, name_fold LIMIT 1 OFFSET ?2");
    const int rc = stmt.Bind(1, id).Bind(2, static_cast<std::int64_t>(index)).Step();
    if (rc == SQLITE_ROW) {
        name = stmt.Text(0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : CodeOf(rc);
}

// Each name is fetched and decoded because the length is counted in wchar_t units; the stored
// UTF-8 has more bytes for non-ASCII names. Without subkeys both results are 0.
DWORD RegistryStore::SubKeyInfo(std::int64_t id, DWORD& count, DWORD& maxNameLength)
{
    count = 0;
    maxNameLength = 0;
    const DWORD result = CheckKey(id);
    if (result != ERROR_SUCCESS)
        return result;
    Statement stmt(*this, "SELECT name FROM keys WHERE parent = ?1");
    stmt.Bind(1, id);
    int rc = SQLITE_ROW;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        ++count;
        maxNameLength = std::max<DWORD>(maxNameLength, static_cast<DWORD>(stmt.Text(0).size()));
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : CodeOf(rc);
}

// On success value.name is the spelling stored in the file, not the one asked for; if nothing is
// found, value is left as it was.
DWORD RegistryStore::GetValue(std::int64_t id, std::wstring_view name, RegistryValue& value)
{
    const DWORD result = CheckKey(id);
    if (result != ERROR_SUCCESS)
        return result;
    Statement stmt(*this, "SELECT name, type, data FROM vals WHERE key = ?1 AND name_fold = ?2");
    const int rc = stmt.Bind(1, id).BindText(2, Fold(name)).Step();
    if (rc == SQLITE_ROW) {
        value.name = stmt.Text(0);
        value.type = static_cast<DWORD>(stmt.Int(1));
        value.data = stmt.Bytes(2);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : CodeOf(rc);
}

// Updates first and inserts only if no row matched, so a value that is set again keeps its place
// in the enumeration and its first spelling.
DWORD RegistryStore::SetValue(std::int64_t id, std::wstring_view name, DWORD type, const std::string& data)
{
    return Write([&]() -> DWORD {
        DWORD step = CheckKey(id);
        if (step != ERROR_SUCCESS)
            return step;
        const std::string fold = Fold(name);
        Statement update(*this, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND name_fold = ?2");
        step = update.Bind(1, id).BindText(2, fold).Bind(3, type).BindBlob(4, data).Run();
        // Matched rows count even when the new data equals the old, so 0 means the value does not
        // exist.
        if (step != ERROR_SUCCESS || sqlite3_changes(m_db) > 0)
            return step;
        // With seq 1, 2 and 4 present the new value gets 5; for a key without values COALESCE
        // turns the NULL maximum into 0, and it gets 1.
        Statement insert(*this, "INSERT INTO vals(key, name, name_fold, type, data, seq) VALUES(?1, ?2, ?3, ?4, ?5,"
                                " (SELECT COALESCE(MAX(seq), 0) + 1 FROM vals WHERE key = ?1))");
        return insert.Bind(1, id)
            .BindText(2, RegistryWideToUtf8(name))
            .BindText(3, fold)
            .Bind(4, type)
            .BindBlob(5, data)
            .Run();
    });
}

DWORD RegistryStore::DeleteValue(std::int64_t id, std::wstring_view name)
{
    return Write([&]() -> DWORD {
        DWORD step = CheckKey(id);
        if (step != ERROR_SUCCESS)
            return step;
        Statement stmt(*this, "DELETE FROM vals WHERE key = ?1 AND name_fold = ?2");
        step = stmt.Bind(1, id).BindText(2, Fold(name)).Run();
        if (step != ERROR_SUCCESS)
            return step;
        return sqlite3_changes(m_db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Goes by order of creation, not by name. Deleting value 0 moves the others down, so a loop that
// deletes as it goes has to ask for index 0 again.
DWORD RegistryStore::EnumValue(std::int64_t id, DWORD index, RegistryValue& value)
{
    const DWORD result = CheckKey(id);
    if (result != ERROR_SUCCESS)
        return result;
    Statement stmt(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2");
    const int rc = stmt.Bind(1, id).Bind(2, static_cast<std::int64_t>(index)).Step();
    if (rc == SQLITE_ROW) {
        value.name = stmt.Text(0);
        value.type = static_cast<DWORD>(stmt.Int(1));
        value.data = stmt.Bytes(2);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : CodeOf(rc);
}

DWORD RegistryStore::ListValues(std::int64_t id, std::vector<RegistryValue>& values)
{
    values.clear();
    const DWORD result = CheckKey(id);
    if (result != ERROR_SUCCESS)
        return result;
    // A single statement reads the whole list, so unlike repeated EnumValue calls it shows one
    // state of the file.
    Statement stmt(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY seq");
    stmt.Bind(1, id);
    int rc = SQLITE_ROW;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        values.push_back({stmt.Text(0), static_cast<DWORD>(stmt.Int(1)), stmt.Bytes(2)});
    return rc == SQLITE_DONE ? ERROR_SUCCESS : CodeOf(rc);
}

// Each query is its own read, so a caller that needs one state of the file puts the call between
// BeginSnapshot and EndSnapshot; otherwise a key deleted meanwhile ends the walk with
// ERROR_KEY_DELETED. The top node's own name is not set here.
DWORD RegistryStore::ReadTree(std::int64_t id, RegistryTree& tree)
{
    DWORD result = ListValues(id, tree.values);
    if (result != ERROR_SUCCESS)
        return result;
    // The subkeys are listed whole before the first is read: the statement is shared.
    std::vector<std::int64_t> ids;
    tree.subKeys.clear();
    {
        Statement stmt(*this, "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY name_upper, name_fold");
        stmt.Bind(1, id);
        int rc = SQLITE_ROW;
        while ((rc = stmt.Step()) == SQLITE_ROW) {
            ids.push_back(stmt.Int(0));
            tree.subKeys.emplace_back().name = stmt.Text(1);
        }
        if (rc != SQLITE_DONE)
            return CodeOf(rc);
    }
    // ids[i] belongs to tree.subKeys[i]. The vector no longer grows here, so the references handed
    // to the recursion stay valid.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        result = ReadTree(ids[i], tree.subKeys[i]);
        if (result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

// Scopes nest: the outermost is a transaction, inner ones are savepoints. Each has an entry in
// m_scopeFaults, whose size is therefore the depth, and each must be ended by CommitTransaction or
// RollbackTransaction.
DWORD RegistryStore::BeginTransaction()
{
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    if (m_snapshotTransaction)
        return ERROR_CANTWRITE;
    m_fault = ERROR_SUCCESS;
    const DWORD result = m_scopeFaults.empty() ? Execute("BEGIN IMMEDIATE") : Execute("SAVEPOINT registry_scope");
    if (result == ERROR_SUCCESS)
        m_scopeFaults.push_back(ERROR_SUCCESS);
    return result;
}

DWORD RegistryStore::CommitTransaction()
{
    if (m_scopeFaults.empty())
        return ERROR_INVALID_PARAMETER;
    const DWORD fault = m_scopeFaults.back();
    // A marked scope is rolled back whole and its first fault returned, even if later writes in it
    // succeeded.
    if (fault != ERROR_SUCCESS) {
        RollbackTransaction();
        return fault;
    }
    m_fault = ERROR_SUCCESS;
    const DWORD result = Execute(m_scopeFaults.size() == 1 ? "COMMIT" : "RELEASE registry_scope");
    // A failed COMMIT can leave the transaction open, so it is rolled back; either way the scope
    // is over for the caller.
    if (result != ERROR_SUCCESS) {
        RollbackTransaction();
        return result;
    }
    // Tested before pop_back, while size 1 still means the outermost scope; a released savepoint
    // is not yet a commit.
    if (m_scopeFaults.size() == 1)
        CountCommit();
    m_scopeFaults.pop_back();
    return ERROR_SUCCESS;
}

// Ends the innermost scope only and drops its fault, so the scope around it can still commit.
// SQLite matches a repeated savepoint name to the newest one, so registry_scope serves at each
// inner depth.
void RegistryStore::RollbackTransaction()
{
    if (m_scopeFaults.empty())
        return;
    ForgetKeys();
    if (m_scopeFaults.size() == 1) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(m_db, "ROLLBACK TO registry_scope", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE registry_scope", nullptr, nullptr, nullptr);
    }
    m_scopeFaults.pop_back();
}

// Inside a snapshot or a scoped transaction reads already share one transaction, so only the depth
// is counted. Otherwise a read transaction is opened, and only then is m_snapshotTransaction set,
// which makes Write and BeginTransaction refuse.
DWORD RegistryStore::BeginSnapshot()
{
    if (m_snapshotDepth > 0 || !m_scopeFaults.empty()) {
        ++m_snapshotDepth;
        return ERROR_SUCCESS;
    }
    m_fault = ERROR_SUCCESS;
    DWORD result = Execute("BEGIN");
    if (result != ERROR_SUCCESS)
        return result;
    {
        // A deferred transaction takes its snapshot at its first read.
        Statement first(*this, "SELECT 1 FROM keys LIMIT 1");
        const int rc = first.Step();
        result = rc == SQLITE_ROW || rc == SQLITE_DONE ? ERROR_SUCCESS : CodeOf(rc);
    }
    if (result != ERROR_SUCCESS) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    }
    // Set only after the first read worked, so a failed call needs no EndSnapshot.
    m_snapshotTransaction = true;
    ++m_snapshotDepth;
    return ERROR_SUCCESS;
}

void RegistryStore::EndSnapshot()
{
    // A call at depth 0 does nothing. From depth 2 the first call leaves 1 and returns; the second
    // reaches 0 and goes on to end the transaction.
    if (m_snapshotDepth == 0 || --m_snapshotDepth > 0)
        return;
    if (m_snapshotTransaction) {
        // Nothing was written: ending it only releases the snapshot.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_snapshotTransaction = false;
    }
}

// Counts the outermost commits of all threads in this process. Released savepoints, other
// processes' commits and the setup or upgrade of a file are not in it.
std::uint64_t GetRegistryCommitCount()
{
    return g_commits.load(std::memory_order_relaxed);
}

std::string RegistryWideToUtf8(std::wstring_view text)
{
    return WideToUtf8(text);
}

std::wstring RegistryUtf8ToWide(std::string_view text)
{
    return Utf8ToWide(text);
}

} // namespace kez::win
