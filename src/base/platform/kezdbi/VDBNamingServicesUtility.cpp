#include "base/platform/kezdbi/VDBNamingServicesUtility.h"

#include "base/platform/engine/core/NamingDirectory.h"
#include "base/platform/engine/core/NamingService.h"

#include <algorithm>

namespace {
bool AppendNamingServices(std::vector<std::string>& namingServices, CVDBConstants::DBERROR& error)
{
    std::vector<std::string> found;
    if (!kez::engine::NamingDirectory::ListNamingServices(found, error))
        return false;
    for (std::string& name : found) {
        const bool listed = std::any_of(namingServices.begin(), namingServices.end(), [&](const std::string& known) {
            return kez::engine::NamingService::IsSame(known, name);
        });
        if (!listed)
            namingServices.push_back(std::move(name));
    }
    return true;
}
} // namespace

kezsd::SResult CVDBNamingServicesUtility::GetNamingServicesOSLP(std::vector<std::string>& namingServices, bool flag)
{
    CVDBConstants::DBERROR error;
    if (!AppendNamingServices(namingServices, error))
        return kezsd::SResult::Error("The naming services could not be listed: " + error.GetText());
    return kezsd::SResult::Ok();
}

int CVDBNamingServicesUtility::GetNamingServices(std::vector<std::string>& namingServices, std::uint16_t udpPort,
                                                 unsigned timeoutMs, bool flag,
                                                 CKezDbTerminalCommands::ECommandFrom from, unsigned count1,
                                                 unsigned count2, unsigned count3)
{
    CVDBConstants::DBERROR error;
    return AppendNamingServices(namingServices, error) ? eSearchOk : eSearchFailed;
}
