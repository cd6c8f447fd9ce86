#include "base/platform/kezdbi/VDBNamingServicesUtility.h"

#include "base/platform/engine/core/NamingDirectory.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/net/UdpSearch.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

namespace {

std::mutex g_configuredMutex;
CVDBNamingServicesUtility::ConfiguredNamingServices g_configured;

void AppendOnce(std::vector<std::string>& namingServices, std::string name)
{
    const bool listed = std::any_of(namingServices.begin(), namingServices.end(), [&](const std::string& known) {
        return kez::engine::NamingService::IsSame(known, name);
    });
    if (!listed)
        namingServices.push_back(std::move(name));
}

std::string ThisHostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

void CVDBNamingServicesUtility::SetConfiguredNamingServices(ConfiguredNamingServices configured)
{
    const std::lock_guard<std::mutex> lock(g_configuredMutex);
    g_configured = std::move(configured);
}

kezsd::SResult CVDBNamingServicesUtility::GetNamingServicesOSLP(std::vector<std::string>& namingServices, bool flag)
{
    CVDBConstants::DBERROR error;
    std::vector<std::string> found;
    const bool listed = kez::engine::NamingDirectory::ListNamingServices(found, error);
    for (std::string& name : found)
        AppendOnce(namingServices, std::move(name));

    ConfiguredNamingServices configured;
    {
        const std::lock_guard<std::mutex> lock(g_configuredMutex);
        configured = g_configured;
    }
    if (configured) {
        for (std::string& name : configured())
            AppendOnce(namingServices, std::move(name));
    }
    if (!listed)
        return kezsd::SResult::Error("The naming services could not be listed: " + error.GetText());
    return kezsd::SResult::Ok();
}

int CVDBNamingServicesUtility::GetNamingServices(std::vector<std::string>& namingServices, std::uint16_t udpPort,
                                                 unsigned timeoutMs, bool flag,
                                                 CKezDbTerminalCommands::ECommandFrom from, unsigned count1,
                                                 unsigned count2, unsigned count3)
{
    const std::string host = ThisHostName();
    const auto makeSearch = [&](std::uint16_t localPort) {
        return CKezDbTerminalCommandBuilder::BuildCommandUDPToNamingService({host, localPort}, from);
    };
    const auto onAnswer = [&](const std::string& datagram, const sockaddr_in&) {
        CKezDbTerminalCommands::SHostInfo namingService;
        if (CKezDbTerminalCommandInterpreter::GetNamingServiceAnswer(datagram, namingService) &&
            namingService.m_port != 0 && kez::net::IsHostName(namingService.m_host))
            AppendOnce(namingServices, std::move(namingService.m_host));
    };
    // A text and its NUL.
    const int result =
        kez::net::Search(udpPort, makeSearch, timeoutMs, CKezDbTerminalCommands::kMaxTextLength + 1, onAnswer);
    switch (result) {
    case kez::net::eSearchOk:
        return eSearchOk;
    case kez::net::eSearchNoSocket:
        return eSearchNoSocket;
    default:
        return eSearchNotSent;
    }
}
