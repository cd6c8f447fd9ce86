#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kez::engine {

// A naming service is a folder of servers below the naming root; a server is a folder of its
// own name in it, holding the database and its key file:
//   <naming root>/LOCALHOST/Demo/server.kzqdb
//   <naming root>/LOCALHOST/Demo/server.key
// "LOCALHOST" and "127.0.0.1" (any letter case) name the default folder "LOCALHOST"; any other
// host names the folder of its upper-cased name, so this computer's own name does not reach
// the default naming service.
class NamingService
{
public:
    static constexpr std::string_view kDefaultName = "LOCALHOST";
    static constexpr std::uint16_t kDefaultPort = 19396;
    static constexpr std::string_view kDatabaseFile = "server.kzqdb";
    static constexpr std::string_view kKeyFile = "server.key";

    // The folder name of a naming-service host: upper-cased ASCII, the default aliases folded.
    static std::string FolderName(std::string_view host);
    // Whether two host texts name the same naming service.
    static bool IsSame(std::string_view host1, std::string_view host2);

    // Host and server names become folder names, so only a single plain name is allowed:
    // not empty, not "." or "..", no '/', no NUL, no leading '.' (the engine's own temporary
    // folders) and at most 255 bytes.
    static bool IsValidName(std::string_view name) noexcept;
    // Whether path is a folder itself, not a symbolic link to one.
    static bool IsPlainFolder(const std::filesystem::path& path);

    // The naming-service folder of host. With mustExist, a folder that is not there fails with
    // errNamingServiceUnreachable; create makes it (mode 0700) when missing.
    static bool ResolveFolder(std::string_view host, bool create, std::filesystem::path& folder,
                              CVDBConstants::DBERROR& error);
    // The folder of a server of an existing naming service; unknown servers fail with
    // errCantOpenRead.
    static bool ResolveServer(std::string_view host, std::string_view serverName, std::filesystem::path& folder,
                              CVDBConstants::DBERROR& error);
};

} // namespace kez::engine
