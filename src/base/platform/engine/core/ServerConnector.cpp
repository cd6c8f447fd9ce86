#include "base/platform/engine/core/ServerConnector.h"

#include "base/platform/engine/core/CountingServerEngine.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/EngineThread.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ProcessIdentity.h"
#include "base/platform/engine/core/ServerStaging.h"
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
    std::function<void(const std::filesystem::path&)> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_creationHook;
    }
    if (hook)
        hook(building);
    // RENAME_NOREPLACE: a server made meanwhile under the same name is never replaced.
    if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int renameError = errno;
        RemoveTree(building);
        return EngineError::Fail(error, EngineError::errCantOpenCreate,
                                 renameError == EEXIST
                                     ? "there is a server '" + request.serverName + "' already"
                                     : std::string("cannot put the server in place: ") + std::strerror(renameError));
    }
    // The builder's record belongs to the staging folder only; a server that keeps it after a
    // kill just here is still whole.
    std::filesystem::remove(target / ServerStaging::kOwnerFile, ec);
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
