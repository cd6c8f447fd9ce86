#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kez::engine {

class EmbeddedServerEngine;

// Finds servers by naming service, server name and port, and keeps one engine per server and
// process: every session of a process that opens the same server shares its engine, which
// closes when the last of them lets go.
class ServerConnector
{
public:
    struct SCreateRequest
    {
        std::string namingService{"LOCALHOST"};
        std::string serverName;
        std::uint16_t port = 19396;
        // The password of the user "Administrator"; a server has no built-in one.
        std::string administratorPassword;
    };

    // Settings for the engines opened from now on.
    static void SetSettings(const EngineSettings& settings);
    static EngineSettings GetSettings();

    // Makes a new server; the naming-service folder is made when missing. The server folder
    // appears complete or not at all: it is built in a staging folder (ServerStaging) and
    // renamed into place. Staging folders that killed creations left behind are removed first.
    static bool CreateServer(const SCreateRequest& request, CVDBConstants::DBERROR& error);
    struct SCopyRequest
    {
        std::string namingService{"LOCALHOST"};
        std::string sourceName;
        // The port the source answers on; the copy answers on the same one.
        std::uint16_t sourcePort = 19396;
        // Empty for the source's naming service.
        std::string targetNamingService;
        std::string targetName;
    };

    // Makes the server targetName holding what sourceName holds, every object under its UUID:
    // files and folders with their content and versions, keywords, types, users and groups,
    // user tables and their rows, add-ons and tasks. The source may be open and in use, in this
    // process or another (a served one included): its database is copied as one snapshot. What
    // makes a server itself is the target's own: its name, its creation time and a new server
    // key, under which the users' sealed passwords are sealed again. What belongs to the
    // source's running processes is not copied: online sessions with their heartbeats, the
    // notification log, the task runner's lease. Like CreateServer, the target is built in a
    // staging folder and renamed into place, so it appears complete or not at all; a target
    // that exists is refused (errCantOpenCreate), as are a missing source (errCantOpenRead) and
    // a naming service that does not exist (errNamingServiceUnreachable). The creation hook
    // runs for the staging folder of a copy too.
    static bool CopyServer(const SCopyRequest& request, CVDBConstants::DBERROR& error);
    // Removes a server's folder with everything in it, whether or not the server opens, so a
    // broken or half-made server can be cleaned up. Refused while this process has it open.
    static bool RemoveServer(std::string_view namingService, std::string_view serverName,
                             CVDBConstants::DBERROR& error);
    // Called with the staging folder of each new server once it is complete, before it is
    // renamed into place, to add files of its own or for tests that stop a creation at that
    // point. Empty for none.
    static void SetCreationHook(std::function<void(const std::filesystem::path&)> hook);

    // Fails with errNamingServiceUnreachable for a naming service that does not exist and with
    // errCantOpenRead for an unknown server or a port other than the server's.
    static bool Connect(std::string_view namingService, std::string_view serverName, std::uint16_t port,
                        std::shared_ptr<IServerEngine>& engine, CVDBConstants::DBERROR& error);
    // The embedded engine behind an engine Connect gave (which counts the calls made through
    // it); null for any other engine.
    static EmbeddedServerEngine* EmbeddedOf(IServerEngine* engine) noexcept;
};

} // namespace kez::engine
