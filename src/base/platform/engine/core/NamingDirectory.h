#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// Lists what the naming root holds: the naming services that a host text can reach and the
// servers in each, with the port each server answers on.
class NamingDirectory
{
public:
    struct SServerEntry
    {
        std::string name;
        std::uint16_t port = 0;
        bool operator==(const SServerEntry&) const = default;
    };

    // The naming-service folders, "LOCALHOST" first, the rest in byte order. Folders no host
    // text leads to (lower-case names, "127.0.0.1", hidden ones, symbolic links) are left out.
    // A missing root holds none; a root that cannot be read fails with errCantOpenRead.
    static bool ListNamingServices(std::vector<std::string>& names, CVDBConstants::DBERROR& error);

    // The servers of the naming service of host, in byte order of their names. A folder that is
    // no readable server of this engine (one still being made, a damaged database) is left out.
    // Fails with errNamingServiceUnreachable when the naming service does not exist.
    static bool ListServers(std::string_view host, std::vector<SServerEntry>& servers, CVDBConstants::DBERROR& error);
};

} // namespace kez::engine
