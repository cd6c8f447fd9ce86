/*
 * Decides where a server's data is kept, in a SQLite file or in a PostgreSQL schema, and opens it
 * there. The choice is described by a small key-value file in the server folder, which names a
 * configured database entry and a schema but no connection values; those are looked up in
 * StoreRegistry when needed. Opening runs in a fixed chain: read the description, make the
 * matching store object, then open it at the location that fits its kind. A new server's
 * description comes from the registry's setting instead and is saved with Write.
 */
#include "base/platform/engine/core/ServerStore.h"

#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/FileDescriptor.h"
#include "base/platform/engine/core/KeyValueLines.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engine/store/StoreRegistry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kez::engine {

namespace {

// A larger file is no store file.
constexpr std::size_t kMaxFileBytes = 4096;
constexpr std::string_view kPgPrefix = "pg:";

// Upper-case letters are refused as well, since PostgreSQL folds unquoted identifiers to lower
// case.
bool IsSchemaName(std::string_view name)
{
    // PostgreSQL keeps 63 bytes of an identifier.
    if (name.empty() || name.size() > 63 || !(name.front() >= 'a' && name.front() <= 'z'))
        return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Accepts the three keys in any order, each exactly once. The result is collected in a local
// value, so store stays unchanged when a line is refused or a key is missing.
bool Parse(std::string_view text, SServerStore& store, std::string& problem)
{
    SServerStore parsed;
    std::set<std::string, std::less<>> seen;
    const bool read = ReadKeyValueLines(
        text, problem, [&](std::size_t, const std::string& where, std::string_view key, std::string_view value) {
            if (key != "store" && key != "entry" && key != "schema") {
                // The unknown key is cut to 64 bytes to keep the message short whatever the file
                // holds.
                problem = where + "unknown key \"" + std::string(key.substr(0, 64)) + "\"";
                return false;
            }
            // emplace reports false for a key already in the set, so a second "schema" line is an
            // error and does not replace the first.
            if (!seen.emplace(key).second) {
                problem = where + std::string(key) + " is given twice";
                return false;
            }
            if (key == "store") {
                if (value != "pg") {
                    problem = where + "store takes \"pg\"";
                    return false;
                }
                parsed.kind = SServerStore::EKind::pg;
            } else if (key == "entry") {
                if (!SServerStore::IsEntryName(value)) {
                    problem = where + "entry takes a name of 1 to 64 letters, digits, \"_\" and \"-\"";
                    return false;
                }
                parsed.entry = value;
            } else {
                if (!IsSchemaName(value)) {
                    problem = where + "schema takes a name of 1 to 63 lower-case letters, digits and \"_\" that starts "
                                      "with a letter";
                    return false;
                }
                parsed.schema = value;
            }
            return true;
        });
    if (!read)
        return false;
    for (const char* key : {"store", "entry", "schema"}) {
        if (seen.find(key) == seen.end()) {
            problem = std::string(key) + " is missing";
            return false;
        }
    }
    store = parsed;
    return true;
}

// The connection values of entry as the store takes them: the keys of the engine's own
// (the read-only pair that GetSpecialInfo may answer) are no libpq keywords.
bool PgSettingsOf(const std::string& entry, const EngineSettings& settings, PgStoreSettings& pg, std::string& problem)
{
    const std::optional<PgConnectionValues> values = StoreRegistry::FindPgEntry(entry);
    if (!values) {
        problem = "the database entry \"" + entry + "\" is not in serve's configuration";
        return false;
    }
    // Starts from fresh settings, so keywords already in the caller's object do not mix with those
    // of this entry.
    pg = PgStoreSettings{};
    // libpq refuses a connection with a keyword it does not know, so the engine's own keys must be
    // left out here.
    for (const auto& [keyword, value] : values->keywords) {
        if (keyword.rfind(SServerStore::kReadOnlyPrefix, 0) != 0)
            pg.connection.keywords.emplace_back(keyword, value);
    }
    pg.busyTimeout = settings.busyTimeout;
    return true;
}

} // namespace

// Empty means there is no role to grant to: the server is not kept in PostgreSQL, or its entry is
// not configured in this process.
std::string SServerStore::ReadOnlyRole() const
{
    if (kind != EKind::pg)
        return {};
    const std::optional<PgConnectionValues> values = StoreRegistry::FindPgEntry(entry);
    return values ? values->Find(std::string(kReadOnlyPrefix) + "user") : std::string();
}

// Having no read-only role counts as success, so callers need not ask for the role first. The
// grant is made in the caller's transaction and so stands or falls with it.
bool SServerStore::GrantReadOnlyRole(ITransaction& transaction, const EngineSql& sql, StoreError& error) const
{
    const std::string role = ReadOnlyRole();
    return role.empty() || EngineSchema::GrantReader(transaction, sql, schema, role, error);
}

bool SServerStore::IsEntryName(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // The ranges are spelled out so that the result does not depend on the locale, as isalnum
    // would.
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

// Checks the file in stages, from how it opens through type, permissions and size to its content,
// and names the file in each problem text.
bool SServerStore::Read(const std::filesystem::path& folder, SServerStore& store, std::string& problem)
{
    const std::filesystem::path file = folder / kStoreFile;
    const std::string shown = "the store file \"" + file.string() + "\"";
    // O_NONBLOCK matters for a named pipe: opening one for reading would otherwise wait for a
    // writer, before the type check below could refuse it.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Kept at once, because building the message may change errno.
        const int openError = errno;
        // No store file is a normal state, not a failure: the server gets the default description.
        // Any other open error must fail, or a server with an unreadable file would be taken for
        // one without it.
        if (openError == ENOENT) {
            store = SServerStore{};
            return true;
        }
        problem = openError == ELOOP ? shown + " is a symbolic link, not a regular file"
                                     : shown + " cannot be read: " + std::strerror(openError);
        return false;
    }
    struct stat info
    {
    };
    // Asked of the open descriptor and not of the path, so the answers hold for the file that is
    // read below even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = shown + " is not a regular file";
        return false;
    }
    // Whoever may change it may point the server at another schema.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = shown + " may be changed by other users; chmod 600 it";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        problem = shown + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::string text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = shown + " cannot be read: " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked again while reading, because the file may have grown since fstat. At most one
        // buffer of 1024 bytes is held beyond the limit.
        if (text.size() > kMaxFileBytes) {
            problem = shown + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return false;
        }
    }
    std::string parseProblem;
    if (!Parse(text, store, parseProblem)) {
        problem = shown + ", " + parseProblem;
        return false;
    }
    return true;
}

// Only a PostgreSQL description is ever written; a server with the default one has no store file,
// which Read understands.
bool SServerStore::Write(const std::filesystem::path& folder, const SServerStore& store, std::string& problem)
{
    const std::filesystem::path file = folder / kStoreFile;
    const std::string shown = "the store file \"" + file.string() + "\"";
    // These are the same name rules that Parse applies, so a description that passes here is not
    // refused for its names when it is read back. They also keep line breaks out of the values.
    if (store.kind != EKind::pg || !IsEntryName(store.entry) || !IsSchemaName(store.schema)) {
        problem = "no PostgreSQL store to write into " + shown;
        return false;
    }
    const std::string text = "store = pg\nentry = " + store.entry + "\nschema = " + store.schema + "\n";
    // O_EXCL refuses a folder that already has a store file, so an existing server is not pointed
    // elsewhere.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        problem = shown + " cannot be made: " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd.Get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported in its place.
            problem = shown + " cannot be written: " + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The success answer waits for fsync, so that the file survives a crash after it.
    if (::fsync(fd.Get()) != 0 || ::close(fd.Release()) != 0) {
        problem = shown + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

// Only chooses and names the store; nothing is created in the database or on disk here. An empty
// registry setting gives the default description.
bool SServerStore::ForNewServer(SServerStore& store, std::string& problem)
{
    const std::string text = StoreRegistry::NewServerStore();
    if (text.empty()) {
        store = SServerStore{};
        return true;
    }
    // For "pg:main" the prefix takes 3 characters and "main" is checked as the entry name; "pg:"
    // alone fails, since an empty entry name is refused.
    if (text.rfind(kPgPrefix, 0) != 0 || !IsEntryName(std::string_view(text).substr(kPgPrefix.size()))) {
        problem = "the store \"" + text.substr(0, 80) + "\" is neither a SQLite file nor \"pg:ENTRY\"";
        return false;
    }
    const std::string entry = text.substr(kPgPrefix.size());
    // Looked up now so that a wrong entry fails before anything is built for the server, not when
    // its store is opened.
    if (!StoreRegistry::FindPgEntry(entry)) {
        problem = "the database entry \"" + entry + "\" is not in serve's configuration";
        return false;
    }
    // Each PostgreSQL server gets a schema name of its own, so several servers can share one
    // database entry.
    store = SServerStore{EKind::pg, entry, PgStore::NewSchemaName()};
    return true;
}

bool SServerStore::PgSettings(const EngineSettings& settings, PgStoreSettings& pg, std::string& problem) const
{
    if (kind != EKind::pg) {
        problem = "the server is kept in SQLite";
        return false;
    }
    return PgSettingsOf(entry, settings, pg, problem);
}

// Gives a store that is not opened yet. Null, with problem set, is possible only for PostgreSQL,
// when the entry is not configured.
std::unique_ptr<IRelationalStore> SServerStore::Make(const EngineSettings& settings, std::string& problem) const
{
    if (kind == EKind::sqlite) {
        SqliteStoreSettings sqlite;
        sqlite.busyTimeout = settings.busyTimeout;
        return std::make_unique<SqliteStore>(sqlite);
    }
    PgStoreSettings pg;
    if (!PgSettingsOf(entry, settings, pg, problem))
        return nullptr;
    return std::make_unique<PgStore>(std::move(pg));
}

// The meaning depends on the kind: a file path for SQLite, a schema name for PostgreSQL, where the
// folder plays no part. The result goes to the Open of the store that Make gave.
std::string SServerStore::Location(const std::filesystem::path& folder) const
{
    return kind == EKind::sqlite ? (folder / NamingService::kDatabaseFile).string() : schema;
}

// Reports each failure twice: storeError for code that works with stores, error for callers of the
// engine. The first two steps fail before a store exists to fill storeError, so it is set by hand
// there.
std::unique_ptr<IRelationalStore> OpenServerStore(const std::filesystem::path& folder, EOpenMode mode,
                                                  const EngineSettings& settings, StoreError& storeError,
                                                  CVDBConstants::DBERROR& error, SServerStore* described)
{
    SServerStore found;
    std::string problem;
    if (!SServerStore::Read(folder, found, problem)) {
        storeError.Set(EStoreCode::cantOpen, problem);
        EngineError::Fail(error, EngineError::errCantOpenRead, problem);
        return nullptr;
    }
    std::unique_ptr<IRelationalStore> store = found.Make(settings, problem);
    if (!store) {
        storeError.Set(EStoreCode::cantOpen, problem);
        EngineError::Fail(error, EngineError::errDatabaseError, "database error: " + problem);
        return nullptr;
    }
    if (!store->Open(found.Location(folder), mode, storeError)) {
        // A database that is not there is told apart from one that fails to open: the first gives
        // errCantOpenRead, the rest errDatabaseError with the store's message when it has one.
        if (storeError.code == EStoreCode::notFound)
            EngineError::Fail(error, EngineError::errCantOpenRead, "the server has no database");
        else
            EngineError::Fail(error, EngineError::errDatabaseError,
                              storeError.message.empty() ? "database error" : "database error: " + storeError.message);
        return nullptr;
    }
    // Filled only after the store has opened, so on failure the caller's object keeps its old
    // value. Null means the caller does not need the description.
    if (described != nullptr)
        *described = found;
    return store;
}

} // namespace kez::engine
