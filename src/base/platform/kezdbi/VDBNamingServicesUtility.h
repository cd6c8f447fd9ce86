#pragma once

#include "base/platform/kezdbi/KezDbTerminalCommands.h"
#include "base/platform/kezdbi/SResult.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Finds naming services. Each search appends the naming services not yet in the list (compared
// as host texts of the same naming service), in the order found, and keeps what the list holds.
class CVDBNamingServicesUtility
{
public:
    // Results of GetNamingServices.
    enum ESearchResult : int
    {
        eSearchOk = 0,
        eSearchNoSocket = 1,
        eSearchNotSent = 2,
    };

    static constexpr std::uint16_t kDefaultUdpPort = 19394;

    // The naming services the console's settings name; installed at start-up, none without.
    using ConfiguredNamingServices = std::function<std::vector<std::string>()>;
    static void SetConfiguredNamingServices(ConfiguredNamingServices configured);

    // The service-location query: the naming services of the naming root (the embedded engine's
    // folders), then the configured ones. Not ok, with the reason, when the naming root cannot be
    // read (the configured ones are still appended); a missing root holds no naming services.
    static kezsd::SResult GetNamingServicesOSLP(std::vector<std::string>& namingServices, bool flag);

    // The broadcast search on udpPort (kez::net::Search): appends each naming service that
    // answers within timeoutMs under the name it gives. The search names this computer and is
    // sent as from; an answer that is malformed or names no valid host is ignored. The flag and
    // the three counts mean nothing to this search.
    static int
    GetNamingServices(std::vector<std::string>& namingServices, std::uint16_t udpPort = kDefaultUdpPort,
                      unsigned timeoutMs = 500, bool flag = false,
                      CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromManager,
                      unsigned count1 = 100, unsigned count2 = 100, unsigned count3 = 100);
};
