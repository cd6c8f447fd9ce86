#pragma once

#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/store/PgSettings.h"
#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engineapi/EngineError.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kez::engine {

// Where a server's database lives. A server's folder holds either its SQLite database
// (NamingService::kDatabaseFile) or the file "server.store", whose lines "key = value" name a
// schema of a PostgreSQL database:
//   store = pg
//   entry = ENTRY      the entry of serve's configuration that holds the connection values
//   schema = NAME      the server's schema in that database
// The file holds no credential; it is written 0600 like the key file beside it.
struct SServerStore
{
    static constexpr std::string_view kStoreFile = "server.store";
    // Keys of an entry's connection values that are the engine's own, never given to libpq:
    // "readonly_user" and "readonly_password", a role that may only read the server's schema,
    // the most GetSpecialInfo answers.
    static constexpr std::string_view kReadOnlyPrefix = "readonly_";

    enum class EKind
    {
        sqlite,
        pg,
    };
    EKind kind = EKind::sqlite;
    std::string entry;
    std::string schema;

    // Reads the store of the server in folder: sqlite when there is no "server.store". A file
    // that is not a regular file, or whose text is not as above, fails.
    static bool Read(const std::filesystem::path& folder, SServerStore& store, std::string& problem);
    // Writes "server.store" (mode 0600, refused when it exists) for a pg store.
    static bool Write(const std::filesystem::path& folder, const SServerStore& store, std::string& problem);
    // The store a new server is made in, from StoreRegistry::NewServerStore(): for pg a new
    // schema name. Fails for a text that is neither "" nor "pg:ENTRY" with a known ENTRY.
    static bool ForNewServer(SServerStore& store, std::string& problem);
    // An entry's name: 1 to 64 ASCII letters, digits, "_" and "-".
    static bool IsEntryName(std::string_view name);

    // For a pg store: the settings its store is made with (the entry's connection values
    // without the engine's own keys, the busy timeout); a missing entry fails.
    bool PgSettings(const EngineSettings& settings, PgStoreSettings& pg, std::string& problem) const;

    // For a pg store: the read-only role of its entry ("readonly_user"); empty for none.
    std::string ReadOnlyRole() const;
    // For a pg store with a read-only role, in the write transaction in progress: lets that
    // role read the schema but no secret (EngineSchema::GrantReader). Nothing otherwise.
    bool GrantReadOnlyRole(ITransaction& transaction, const EngineSql& sql, StoreError& error) const;

    // A store object of this kind with the process's settings (the busy timeout); the entry's
    // connection values come from StoreRegistry, and a missing entry fails.
    std::unique_ptr<IRelationalStore> Make(const EngineSettings& settings, std::string& problem) const;
    // What IRelationalStore::Open takes for this store in folder: the database file's path or
    // the schema.
    std::string Location(const std::filesystem::path& folder) const;
};

// Opens the store of the server in folder: reads SServerStore, makes the store and opens it
// with mode. On failure error holds the engine's error (errCantOpenRead when the server has no
// database, errDatabaseError for a store failure) and storeError the store's. described, when
// given, gets the store file's reading.
std::unique_ptr<IRelationalStore> OpenServerStore(const std::filesystem::path& folder, EOpenMode mode,
                                                  const EngineSettings& settings, StoreError& storeError,
                                                  CVDBConstants::DBERROR& error, SServerStore* described = nullptr);

} // namespace kez::engine
