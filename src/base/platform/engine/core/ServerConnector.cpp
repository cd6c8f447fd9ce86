#include "base/platform/engine/core/ServerConnector.h"

#include "base/platform/engine/core/CountingServerEngine.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/EngineThread.h"
#include "base/platform/engine/core/HexCodec.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ProcessIdentity.h"
#include "base/platform/engine/core/ServerKey.h"
#include "base/platform/engine/core/ServerStaging.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/core/SessionManager.h"
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>

namespace kez::engine {

namespace {
std::mutex g_mutex;
EngineSettings g_settings;
std::map<std::string, std::weak_ptr<EmbeddedServerEngine>> g_engines;
std::function<void(const std::filesystem::path&)> g_creationHook;

// The last session may let go of its engine inside a callback, on one of the engine's own
// threads, which the engine's destructor joins; such an engine is destroyed on a thread of
// its own instead.
void DestroyEngine(EmbeddedServerEngine* engine)
{
    if (!EngineThread::IsCurrent()) {
        delete engine;
        return;
    }
    std::thread([engine] {
        EngineThread::Enter("kez-engine-close");
        delete engine;
    }).detach();
}

// The server's folder with every link in its path resolved, the key of its engine.
bool ResolveCanonical(std::string_view namingService, std::string_view serverName, std::filesystem::path& canonical,
                      CVDBConstants::DBERROR& error)
{
    std::filesystem::path folder;
    if (!NamingService::ResolveServer(namingService, serverName, folder, error))
        return false;
    std::error_code ec;
    canonical = std::filesystem::canonical(folder, ec);
    if (ec)
        return EngineError::Fail(error, EngineError::errCantOpenRead,
                                 "there is no server '" + std::string(serverName) + "'");
    return true;
}

void RemoveTree(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool Fail(CVDBConstants::DBERROR& error, int code, const std::string& text)
{
    return EngineError::Fail(error, code, text);
}

// Drops the schema of a pg store that nothing names any more (its folder failed to appear);
// nothing for a SQLite one, whose file went with the folder.
void DropOrphanedSchema(const SServerStore& store, const EngineSettings& settings)
{
    if (store.kind != SServerStore::EKind::pg)
        return;
    PgStoreSettings pg;
    std::string problem;
    StoreError ignored;
    if (store.PgSettings(settings, pg, problem))
        PgStore::DropSchema(pg, store.schema, ignored);
}

std::function<void(const std::filesystem::path&)> CreationHook()
{
    std::lock_guard lock(g_mutex);
    return g_creationHook;
}

// Runs the creation hook on the complete staging folder building and renames it to target;
// building is removed when that fails.
bool PlaceServer(const std::filesystem::path& building, const std::filesystem::path& target,
                 const std::string& serverName, CVDBConstants::DBERROR& error)
{
    if (const auto hook = CreationHook())
        hook(building);
    // RENAME_NOREPLACE: a server made meanwhile under the same name is never replaced.
    if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int renameError = errno;
        RemoveTree(building);
        return Fail(error, EngineError::errCantOpenCreate,
                    renameError == EEXIST
                        ? "there is a server '" + serverName + "' already"
                        : std::string("cannot put the server in place: ") + std::strerror(renameError));
    }
    // The builder's record belongs to the staging folder only; a server that keeps it after a
    // kill just here is still whole.
    std::error_code ec;
    std::filesystem::remove(target / ServerStaging::kOwnerFile, ec);
    return true;
}

// Makes the snapshot of a source database in building (the store building names) the target's
// own server: its name, creation time and key (the sealed passwords sealed again under it),
// with nothing of the source's running processes, and what the read-only role may read of it.
// The source's port must be port.
bool MakeCopyOwn(const std::filesystem::path& sourceFolder, const std::filesystem::path& building,
                 const std::string& sourceName, std::uint16_t port, const std::string& targetName,
                 const EngineSettings& settings, CVDBConstants::DBERROR& error)
{
    ServerKey sourceKey;
    ServerKey targetKey;
    std::string keyError;
    if (!sourceKey.LoadFile(sourceFolder / NamingService::kKeyFile, keyError))
        return Fail(error, EngineError::errCantOpenRead, keyError);
    if (!targetKey.CreateFile(building / NamingService::kKeyFile, keyError))
        return Fail(error, EngineError::errCantOpenCreate, keyError);

    StoreError storeError;
    const auto storeFailure = [&] {
        return Fail(error, EngineError::errDatabaseError, "database error: " + storeError.message);
    };
    SServerStore described;
    std::unique_ptr<IRelationalStore> store =
        OpenServerStore(building, EOpenMode::openExisting, settings, storeError, error, &described);
    if (!store)
        return false;
    const EngineSql sql(store->GetDialect());
    std::unique_ptr<ITransaction> transaction = store->Begin(ETransactionKind::write, storeError);
    if (!transaction)
        return storeFailure();
    std::string storedName;
    std::uint16_t storedPort = 0;
    std::int64_t created = 0;
    if (!EngineSchema::ReadServer(*transaction, sql, storedName, storedPort, created, storeError))
        return storeFailure();
    if (storedPort != port)
        return Fail(error, EngineError::errCantOpenRead,
                    "there is no server '" + sourceName + "' at port " + std::to_string(port));

    // Every user's sealed password, opened with the source's key and sealed with the target's.
    std::vector<std::pair<std::int64_t, std::string>> resealed;
    {
        std::unique_ptr<IStatement> users = sql.Query(
            *transaction, "SELECT id, password_sealed FROM engine_users WHERE password_sealed <> ''", {}, storeError);
        if (!users)
            return storeFailure();
        EStepResult step = EStepResult::done;
        while ((step = users->Step(storeError)) == EStepResult::row) {
            const std::int64_t id = EngineSql::Int(*users, 0);
            const std::string context = EmbeddedServerEngine::SealContext(static_cast<int>(id));
            std::vector<std::uint8_t> sealed;
            std::string plain;
            if (!HexCodec::Decode(EngineSql::Text(*users, 1), sealed) || !sourceKey.Unseal(sealed, context, plain) ||
                !targetKey.Seal(plain, context, sealed)) {
                std::fill(plain.begin(), plain.end(), '\0');
                return Fail(error, EngineError::errCantOpenCreate,
                            "the sealed password of user " + std::to_string(id) + " does not open with the server key");
            }
            std::fill(plain.begin(), plain.end(), '\0');
            resealed.emplace_back(id, HexCodec::Encode(sealed));
        }
        if (step == EStepResult::error)
            return storeFailure();
    }
    for (const auto& [id, sealed] : resealed) {
        if (!sql.Run(*transaction, "UPDATE engine_users SET password_sealed = ?1 WHERE id = ?2",
                     {StoreValue::Text(sealed), StoreValue::Int64(id)}, storeError))
            return storeFailure();
    }
    bool hasLease = false;
    if (!sql.Run(*transaction, "UPDATE engine_server SET name = ?1, created = ?2 WHERE id = 1",
                 {StoreValue::Text(targetName), StoreValue::Int64(SessionManager::NowMs())}, storeError) ||
        !sql.Run(*transaction, "DELETE FROM engine_sessions", {}, storeError) ||
        !sql.Run(*transaction, "DELETE FROM engine_notifications", {}, storeError) ||
        !sql.TableExists(*transaction, "engine_task_lease", hasLease, storeError) ||
        (hasLease && !sql.Run(*transaction, "DELETE FROM engine_task_lease", {}, storeError)) ||
        !described.GrantReadOnlyRole(*transaction, sql, storeError) || !transaction->Commit(storeError))
        return storeFailure();
    transaction.reset();
    store->Close();
    return true;
}

// Copies the database of the server in sourceFolder, as one consistent snapshot, into the
// staging folder building: a SQLite file beside it, or a new schema of the same database with
// the store file naming it. made tells what the copy made, for a caller that must remove it.
bool CopyDatabase(const std::filesystem::path& sourceFolder, const std::filesystem::path& building,
                  const std::string& sourceName, const EngineSettings& settings, SServerStore& made,
                  CVDBConstants::DBERROR& error)
{
    made = SServerStore{};
    SServerStore source;
    std::string problem;
    if (!SServerStore::Read(sourceFolder, source, problem))
        return Fail(error, EngineError::errCantOpenRead, problem);
    StoreError storeError;
    const auto copyFailure = [&] {
        return Fail(error,
                    storeError.code == EStoreCode::notFound ? EngineError::errCantOpenRead
                                                            : EngineError::errDatabaseError,
                    storeError.code == EStoreCode::notFound ? "the server '" + sourceName + "' has no database"
                                                            : "cannot copy the server: " + storeError.message);
    };
    if (source.kind == SServerStore::EKind::sqlite) {
        SqliteStoreSettings storeSettings;
        storeSettings.busyTimeout = settings.busyTimeout;
        if (!SqliteStore::Snapshot(source.Location(sourceFolder), made.Location(building), storeSettings, storeError))
            return copyFailure();
        return true;
    }
    PgStoreSettings pg;
    if (!source.PgSettings(settings, pg, problem))
        return Fail(error, EngineError::errDatabaseError, "database error: " + problem);
    const SServerStore target{SServerStore::EKind::pg, source.entry, PgStore::NewSchemaName()};
    if (!SServerStore::Write(building, target, problem))
        return Fail(error, EngineError::errCantOpenCreate, problem);
    if (!PgStore::CopySchema(pg, source.schema, target.schema, storeError))
        return copyFailure();
    made = target;
    return true;
}
} // namespace

void ServerConnector::SetSettings(const EngineSettings& settings)
{
    std::lock_guard lock(g_mutex);
    g_settings = settings;
}

EngineSettings ServerConnector::GetSettings()
{
    std::lock_guard lock(g_mutex);
    return g_settings;
}

void ServerConnector::SetCreationHook(std::function<void(const std::filesystem::path&)> hook)
{
    std::lock_guard lock(g_mutex);
    g_creationHook = std::move(hook);
}

bool ServerConnector::CreateServer(const SCreateRequest& request, CVDBConstants::DBERROR& error)
{
    if (!NameRules::Check(request.serverName, NameRules::EKind::server, EngineError::errCantOpenCreate, error))
        return false;
    std::filesystem::path namingFolder;
    if (!NamingService::ResolveFolder(request.namingService, true, namingFolder, error))
        return false;
    const EngineSettings settings = GetSettings();
    const std::string host = ProcessIdentity::HostName(settings);
    ServerStaging::RemoveAbandoned(namingFolder, host);
    const std::filesystem::path target = namingFolder / request.serverName;
    std::error_code ec;
    if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found)
        return EngineError::Fail(error, EngineError::errCantOpenCreate,
                                 "there is a server '" + request.serverName + "' already");

    std::filesystem::path building;
    std::string problem;
    if (!ServerStaging::Make(namingFolder, request.serverName, host, building, problem))
        return EngineError::Fail(error, EngineError::errCantOpenCreate, problem);
    if (!EmbeddedServerEngine::CreateDatabase(building, request.serverName, request.port, request.administratorPassword,
                                              settings, error)) {
        RemoveTree(building);
        return false;
    }
    SServerStore made;
    if (!SServerStore::Read(building, made, problem)) {
        RemoveTree(building);
        return EngineError::Fail(error, EngineError::errCantOpenCreate, problem);
    }
    if (!PlaceServer(building, target, request.serverName, error)) {
        DropOrphanedSchema(made, settings);
        return false;
    }
    return true;
}

bool ServerConnector::CopyServer(const SCopyRequest& request, CVDBConstants::DBERROR& error)
{
    if (!NameRules::Check(request.targetName, NameRules::EKind::server, EngineError::errCantOpenCreate, error))
        return false;
    std::filesystem::path sourceFolder;
    if (!ResolveCanonical(request.namingService, request.sourceName, sourceFolder, error))
        return false;
    const std::string& targetNaming =
        request.targetNamingService.empty() ? request.namingService : request.targetNamingService;
    std::filesystem::path namingFolder;
    if (!NamingService::ResolveFolder(targetNaming, true, namingFolder, error))
        return false;
    const EngineSettings settings = GetSettings();
    const std::string host = ProcessIdentity::HostName(settings);
    ServerStaging::RemoveAbandoned(namingFolder, host);
    const std::filesystem::path target = namingFolder / request.targetName;
    std::error_code ec;
    if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found)
        return Fail(error, EngineError::errCantOpenCreate, "there is a server '" + request.targetName + "' already");

    std::filesystem::path building;
    std::string problem;
    if (!ServerStaging::Make(namingFolder, request.targetName, host, building, problem))
        return Fail(error, EngineError::errCantOpenCreate, problem);
    SServerStore made;
    if (!CopyDatabase(sourceFolder, building, request.sourceName, settings, made, error)) {
        RemoveTree(building);
        return false;
    }
    if (!MakeCopyOwn(sourceFolder, building, request.sourceName, request.sourcePort, request.targetName, settings,
                     error)) {
        DropOrphanedSchema(made, settings);
        RemoveTree(building);
        return false;
    }
    if (!PlaceServer(building, target, request.targetName, error)) {
        DropOrphanedSchema(made, settings);
        return false;
    }
    return true;
}

bool ServerConnector::RemoveServer(std::string_view namingService, std::string_view serverName,
                                   CVDBConstants::DBERROR& error)
{
    std::filesystem::path canonical;
    if (!ResolveCanonical(namingService, serverName, canonical, error))
        return false;
    {
        std::lock_guard lock(g_mutex);
        const auto open = g_engines.find(canonical.string());
        if (open != g_engines.end() && !open->second.expired())
            return EngineError::Fail(error, EngineError::errCantDeleteFolder,
                                     "the server '" + std::string(serverName) + "' is open");
    }
    // A schema goes before the folder that names it: a failure to drop it changes nothing, and
    // a folder left by a failure afterwards names a schema that is gone, so removing it again
    // finishes the work. The other order could leave a schema that nothing names. A store file
    // that cannot be read names nothing to drop: the folder goes as for a broken SQLite server.
    SServerStore store;
    std::string problem;
    if (SServerStore::Read(canonical, store, problem) && store.kind == SServerStore::EKind::pg) {
        PgStoreSettings pg;
        if (!store.PgSettings(GetSettings(), pg, problem))
            return EngineError::Fail(error, EngineError::errCantDeleteFolder,
                                     "cannot remove the server '" + std::string(serverName) + "': " + problem);
        StoreError storeError;
        if (!PgStore::DropSchema(pg, store.schema, storeError) && storeError.code != EStoreCode::notFound)
            return EngineError::Fail(error, EngineError::errCantDeleteFolder,
                                     "cannot remove the server '" + std::string(serverName) +
                                         "': its database: " + storeError.message);
    }
    // remove_all takes symbolic links inside the folder away, never what they point to.
    std::error_code ec;
    std::filesystem::remove_all(canonical, ec);
    if (ec)
        return EngineError::Fail(error, EngineError::errCantDeleteFolder,
                                 "cannot remove the server '" + std::string(serverName) + "': " + ec.message());
    return true;
}

bool ServerConnector::Connect(std::string_view namingService, std::string_view serverName, std::uint16_t port,
                              std::shared_ptr<IServerEngine>& engine, CVDBConstants::DBERROR& error)
{
    std::filesystem::path canonical;
    if (!ResolveCanonical(namingService, serverName, canonical, error))
        return false;

    std::shared_ptr<EmbeddedServerEngine> found;
    {
        std::lock_guard lock(g_mutex);
        auto& slot = g_engines[canonical.string()];
        found = slot.lock();
        if (!found) {
            std::unique_ptr<EmbeddedServerEngine> opened = EmbeddedServerEngine::Open(canonical, g_settings, error);
            if (!opened)
                return false;
            found = std::shared_ptr<EmbeddedServerEngine>(opened.release(), DestroyEngine);
            slot = found;
        }
    }
    if (found->GetPort() != port)
        return EngineError::Fail(error, EngineError::errCantOpenRead,
                                 "there is no server '" + std::string(serverName) + "' at port " +
                                     std::to_string(port));
    CallCounters& counters = found->Counters();
    engine = std::make_shared<CountingServerEngine>(std::move(found), counters);
    return true;
}

EmbeddedServerEngine* ServerConnector::EmbeddedOf(IServerEngine* engine) noexcept
{
    if (auto* counting = dynamic_cast<CountingServerEngine*>(engine))
        engine = &counting->Inner();
    return dynamic_cast<EmbeddedServerEngine*>(engine);
}

} // namespace kez::engine
