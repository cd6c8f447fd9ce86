#pragma once

#include "base/platform/kezdbi/KezDbTerminalCommands.h"
#include "base/platform/kezdbi/SResult.h"

#include <cstdint>
#include <string>
#include <vector>

// Finds naming services. The embedded engine's naming services are the folders of the naming
// root, so both searches answer from it; each appends the naming services not yet in the list
// (compared as host texts of the same naming service) and keeps what the list holds.
class CVDBNamingServicesUtility
{
public:
    // Results of GetNamingServices.
    enum ESearchResult : int
    {
        eSearchOk = 0,
        eSearchNoSocket = 1,
        eSearchNotSent = 2,
        // The naming root could not be read.
        eSearchFailed = 3,
    };

    static constexpr std::uint16_t kDefaultUdpPort = 19394;

    // The service-location query. Not ok, with the reason, when the naming root cannot be read;
    // a missing root holds no naming services.
    static kezsd::SResult GetNamingServicesOSLP(std::vector<std::string>& namingServices, bool flag);

    // The broadcast search. Port, time-out, caller kind and the three counts shape a network
    // search, which a naming root answers without.
    static int
    GetNamingServices(std::vector<std::string>& namingServices, std::uint16_t udpPort = kDefaultUdpPort,
                      unsigned timeoutMs = 500, bool flag = false,
                      CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromManager,
                      unsigned count1 = 100, unsigned count2 = 100, unsigned count3 = 100);
};
