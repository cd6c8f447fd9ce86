#pragma once

// The client library's searches for naming services and for the servers of one, as the
// login dialog calls them. The default calls the library; tests install one that records
// what it is asked and answers from a table.

#include "base/platform/kezdbi/SResult.h"
#include "base/platform/kezdbi/VDBServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::login {

class INamingServiceSearch
{
public:
    virtual ~INamingServiceSearch() = default;

    // The service-location query; appends to names.
    virtual kezsd::SResult SearchByServiceLocation(std::vector<std::string>& names) = 0;
    // The broadcast search on udpPort, waiting timeoutMs for answers; appends to names.
    // 0 on success, 1 when no socket could be opened, 2 when the broadcast was not sent.
    virtual int SearchByBroadcast(std::vector<std::string>& names, std::uint16_t udpPort, unsigned timeoutMs) = 0;
    // The servers the naming service lists at the port, in its order. When the naming service
    // could not be asked (it does not exist, does not answer, or its certificate is not
    // trusted), failure tells why; it stays empty for a naming service without servers.
    virtual std::vector<CVDBServer> ListServers(const std::string& namingService, std::uint16_t port,
                                                std::string& failure) = 0;
};

// The installed search, else the library's.
INamingServiceSearch& GetNamingServiceSearch();
// Not owned; null puts the library's back. Returns the one it replaced (null for the default).
INamingServiceSearch* SetNamingServiceSearch(INamingServiceSearch* search);

} // namespace kez::login
