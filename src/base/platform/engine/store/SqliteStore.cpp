/*
 * Opens or creates a SQLite database file, switches it to WAL and hands out transactions that run
 * on a shared connection pool. Open proves the file with one connection before the pool exists,
 * and that connection becomes the pool's first. m_mutex guards the pool pointer, while
 * m_watchMutex guards a separate connection used to detect commits; no method holds both at once.
 * Snapshot is independent of an open store and copies one database file into a new one.
 */
#include "base/platform/engine/store/SqliteStore.h"

#include "base/platform/engine/store/SqliteTransaction.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::engine {

namespace {
// SQLite keeps these beside the database; a leftover one belongs to an earlier database.
constexpr const char* kJournalSuffixes[] = {"-wal", "-journal"};

bool PathExists(const std::string& path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link whose target is missing still counts as
    // existing.
    return lstat(path.c_str(), &info) == 0;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// Creates the folders of path that do not exist yet, each with mode 0700.
bool CreateMissingFolders(const std::filesystem::path& folder, StoreError& error)
{
    std::filesystem::path current;
    // Walks the path from the top: for "/a/b" it skips "/", then handles "/a" and "/a/b". A bare
    // file name has an empty parent path, so the loop does not run.
    for (const auto& part : folder) {
        current /= part;
        if (part.empty() || part == "/")
            continue;
        // Creating first and examining the failure afterwards leaves no gap between a check and
        // the creation. If another process makes the folder at the same moment, mkdir gives EEXIST
        // and the folder is accepted.
        if (mkdir(current.c_str(), 0700) == 0)
            continue;
        // Saved at once because the stat call below may overwrite errno. stat follows links, so a
        // link to a folder is accepted as a folder.
        const int mkdirError = errno;
        struct stat info
        {
        };
        if (mkdirError == EEXIST && stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return error.Set(EStoreCode::cantOpen,
                         "cannot create the folder \"" + current.string() + "\": " + ErrnoText(mkdirError));
    }
    return true;
}

bool CreateEmptyFile(const std::string& path, StoreError& error)
{
    // O_EXCL makes the existence check and the creation one step, so a file that appeared after an
    // earlier PathExists is reported as alreadyExists, not overwritten. Creating the file before
    // SQLite opens it fixes its mode at 0600 or narrower, and SQLite gives the files it adds
    // beside it the same permissions.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int openError = errno;
        return error.Set(openError == EEXIST ? EStoreCode::alreadyExists : EStoreCode::cantOpen,
                         "cannot create the database \"" + path + "\": " + ErrnoText(openError));
    }
    close(fd);
    return true;
}

// Results are ignored because some of these files may not exist. Call it only for a path this code
// created itself and after its connections are closed.
void RemoveDatabaseFiles(const std::string& path)
{
    unlink(path.c_str());
    unlink((path + "-wal").c_str());
    unlink((path + "-shm").c_str());
}

// Switches the file to WAL mode (kept in the file) and checks that it took; this is also the
// first read of the file, so a file that is no database fails here.
bool EnableWal(SqliteConnection& connection, StoreError& error)
{
    static constexpr std::string_view kSql = "PRAGMA journal_mode = WAL";
    sqlite3_stmt* statement = connection.Take(kSql, error);
    if (statement == nullptr)
        return false;
    const int rc = sqlite3_step(statement);
    std::string mode;
    if (rc == SQLITE_ROW) {
        // Copied into mode because the text belongs to the statement, which is handed back below
        // before the comparison.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        mode = text ? text : "";
    } else {
        connection.Fail(rc, "journal mode", error);
    }
    connection.GiveBack(std::string(kSql), statement);
    if (rc != SQLITE_ROW)
        return false;
    if (mode != "wal")
        return error.Set(EStoreCode::error, "the database cannot use WAL mode (journal mode \"" + mode + "\")");
    return true;
}
} // namespace

SqliteStore::SqliteStore(const SqliteStoreSettings& settings) : m_settings(settings) {}

SqliteStore::~SqliteStore()
{
    Close();
}

// Holds m_mutex throughout, so two threads cannot both open the store, and Begin, IsOpen and Path
// wait until the outcome is known.
bool SqliteStore::Open(const std::string& location, EOpenMode mode, StoreError& error)
{
    std::lock_guard lock(m_mutex);
    if (m_pool)
        return error.Set(EStoreCode::misuse, "the store is open already");
    if (location.empty())
        return error.Set(EStoreCode::misuse, "no database path");

    // The refusals come before anything is created, so a path that is already taken leaves no new
    // folders behind.
    if (mode == EOpenMode::createNew) {
        if (PathExists(location))
            return error.Set(EStoreCode::alreadyExists, "the database \"" + location + "\" exists already");
        for (const char* suffix : kJournalSuffixes) {
            if (PathExists(location + suffix))
                return error.Set(EStoreCode::alreadyExists,
                                 "a journal of an earlier database is still beside \"" + location + "\"");
        }
        if (!CreateMissingFolders(std::filesystem::path(location).parent_path(), error))
            return false;
        // A failure here returns without removing anything, because the file at that path may
        // belong to someone else. After this call succeeds the file is this store's own, and later
        // failures may delete it.
        if (!CreateEmptyFile(location, error))
            return false;
    } else {
        struct stat info
        {
        };
        if (stat(location.c_str(), &info) != 0) {
            const int statError = errno;
            // A missing file is told apart from one that cannot be reached: ENOENT gives notFound,
            // while a denied folder gives cantOpen.
            return error.Set(statError == ENOENT ? EStoreCode::notFound : EStoreCode::cantOpen,
                             "cannot open the database \"" + location + "\": " + ErrnoText(statError));
        }
        if (!S_ISREG(info.st_mode))
            return error.Set(EStoreCode::cantOpen, "the database \"" + location + "\" is not a file");
        // SQLite would take an empty file for a new database and write one into it.
        if (info.st_size == 0)
            return error.Set(EStoreCode::notADatabase, "the database \"" + location + "\" is empty");
    }

    std::unique_ptr<SqliteConnection> connection = SqliteConnection::Open(location, m_settings, error);
    // The page size is fixed by the first write, which switching to WAL is. Pages of 16 KiB
    // need about a quarter of the splits and log frames of the default 4 KiB when many rows
    // are added, and cost little more to read.
    if (connection && mode == EOpenMode::createNew) {
        const std::string pageSize = "PRAGMA page_size = " + std::to_string(kNewPageSize);
        if (!connection->Exec(pageSize.c_str(), error))
            connection.reset();
    }
    if (!connection || !EnableWal(*connection, error)) {
        // The connection closes before its files are removed. In the other modes the database
        // existed beforehand, so it is left in place.
        connection.reset();
        if (mode == EOpenMode::createNew)
            RemoveDatabaseFiles(location);
        return false;
    }
    m_pool = std::make_shared<SqliteConnectionPool>(location, m_settings);
    m_pool->Release(std::move(connection));
    return true;
}

// Takes the pool pointer out under the lock but closes the pool outside it, so other calls are not
// held up. Transactions that copied the pointer keep the pool object alive, and a second Close
// finds no pool.
void SqliteStore::Close()
{
    std::shared_ptr<SqliteConnectionPool> pool;
    {
        std::lock_guard lock(m_mutex);
        pool.swap(m_pool);
    }
    if (pool)
        pool->Close();
    std::lock_guard watchLock(m_watchMutex);
    m_watch.reset();
}

bool SqliteStore::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_pool != nullptr;
}

std::string SqliteStore::Path() const
{
    std::lock_guard lock(m_mutex);
    return m_pool ? m_pool->Path() : std::string();
}

std::unique_ptr<ITransaction> SqliteStore::Begin(ETransactionKind kind, StoreError& error)
{
    // The pool is copied so that m_mutex is free during SqliteTransaction::Begin, which may wait
    // up to the busy timeout for another writer. The shared pointer also keeps the pool alive if
    // Close runs meanwhile.
    std::shared_ptr<SqliteConnectionPool> pool;
    {
        std::lock_guard lock(m_mutex);
        pool = m_pool;
    }
    if (!pool) {
        error.Set(EStoreCode::misuse, "the store is not open");
        return nullptr;
    }
    return SqliteTransaction::Begin(pool, kind, error);
}

bool SqliteStore::Snapshot(const std::string& source, const std::string& target, const SqliteStoreSettings& settings,
                           StoreError& error)
{
    if (source.empty() || target.empty())
        return error.Set(EStoreCode::misuse, "no database path");
    struct stat info
    {
    };
    if (stat(source.c_str(), &info) != 0) {
        const int statError = errno;
        return error.Set(statError == ENOENT ? EStoreCode::notFound : EStoreCode::cantOpen,
                         "cannot open the database \"" + source + "\": " + ErrnoText(statError));
    }
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return error.Set(EStoreCode::notADatabase, "the database \"" + source + "\" is no database file");
    for (const char* suffix : kJournalSuffixes) {
        if (PathExists(target + suffix))
            return error.Set(EStoreCode::alreadyExists,
                             "a journal of an earlier database is still beside \"" + target + "\"");
    }
    // From here on the target is this call's own file, so each later failure removes it.
    if (!CreateEmptyFile(target, error))
        return false;
    std::unique_ptr<SqliteConnection> from = SqliteConnection::Open(source, settings, error);
    std::unique_ptr<SqliteConnection> into = from ? SqliteConnection::Open(target, settings, error) : nullptr;
    if (!into) {
        from.reset();
        RemoveDatabaseFiles(target);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(into->Handle(), "main", from->Handle(), "main");
    bool copied = false;
    if (backup == nullptr) {
        // When sqlite3_backup_init fails, SQLite leaves the error on the destination connection,
        // which is why it is read from into and not from from.
        into->Fail(sqlite3_errcode(into->Handle()), "database copy", error);
    } else {
        // All pages in one step: one read transaction of the source, so the copy never restarts
        // because of a write elsewhere. A source busy with its recovery is waited for briefly.
        int rc = SQLITE_OK;
        // A complete copy returns SQLITE_DONE, which ends the loop like any permanent error. Only
        // busy and locked are retried, with pauses adding up to at most 100 x 20 ms = 2 seconds,
        // besides any wait inside SQLite.
        for (int attempt = 0; attempt < 100; ++attempt) {
            rc = sqlite3_backup_step(backup, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            sqlite3_sleep(20);
        }
        // Must be called whatever the step returned, because it frees the backup and lets both
        // connections close.
        const int finish = sqlite3_backup_finish(backup);
        copied = rc == SQLITE_DONE && finish == SQLITE_OK;
        // If the attempts run out, rc is SQLITE_BUSY while finish can still be SQLITE_OK, so the
        // step's code is reported. The finish code is used only when the step itself was complete.
        if (!copied)
            into->Fail(rc == SQLITE_DONE ? finish : rc, "database copy", error);
    }
    from.reset();
    // The copy keeps the source's journal mode (WAL) in its header; closing the only connection
    // folds the copy's log into the file.
    into.reset();
    if (!copied)
        RemoveDatabaseFiles(target);
    return copied;
}

// The result has meaning only when compared with an earlier one from the same connection, so
// m_watch stays open between calls. After Close a new connection is opened, and values from before
// must not be compared with its values.
bool SqliteStore::ReadDataVersion(std::int64_t& version, StoreError& error)
{
    const std::string path = Path();
    if (path.empty())
        return error.Set(EStoreCode::misuse, "the store is not open");
    std::lock_guard lock(m_watchMutex);
    if (!m_watch) {
        m_watch = SqliteConnection::Open(path, m_settings, error);
        if (!m_watch)
            return false;
    }
    static constexpr std::string_view kSql = "PRAGMA data_version";
    sqlite3_stmt* statement = m_watch->Take(kSql, error);
    if (statement == nullptr)
        return false;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    else
        m_watch->Fail(rc, "data version", error);
    // The statement goes back after success and failure alike. On failure version keeps the
    // caller's value.
    m_watch->GiveBack(std::string(kSql), statement);
    return rc == SQLITE_ROW;
}

} // namespace kez::engine
