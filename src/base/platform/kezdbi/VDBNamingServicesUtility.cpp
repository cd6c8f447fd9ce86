/*
 * Merges naming services from three sources, the engine's naming directory, an installed callback
 * and a UDP search, into a list the caller owns. A name is added only if IsListed does not find
 * it, so an entry already there keeps its place and spelling. The callback is shared state behind
 * a mutex, and both searches obtain its names through Configured.
 */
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

bool IsListed(const std::vector<std::string>& namingServices, const std::string& name)
{
    return std::any_of(namingServices.begin(), namingServices.end(),
                       [&](const std::string& known) { return kez::engine::NamingService::IsSame(known, name); });
}

std::vector<std::string> Configured()
{
    // The callback is copied under the lock and called after its release, so a slow one does not
    // block SetConfiguredNamingServices and one that calls it does not deadlock.
    CVDBNamingServicesUtility::ConfiguredNamingServices configured;
    {
        const std::lock_guard<std::mutex> lock(g_configuredMutex);
        configured = g_configured;
    }
    return configured ? configured() : std::vector<std::string>{};
}

void AppendOnce(std::vector<std::string>& namingServices, std::string name)
{
    if (!IsListed(namingServices, name))
        namingServices.push_back(std::move(name));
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
    // Found names go in before configured ones, so where both name the same naming service the
    // found spelling is kept.
    for (std::string& name : found)
        AppendOnce(namingServices, std::move(name));

    for (std::string& name : Configured())
        AppendOnce(namingServices, std::move(name));
    if (!listed)
        return kezsd::SResult::Error("The naming services could not be listed: " + error.GetText());
    return kezsd::SResult::Ok();
}

int CVDBNamingServicesUtility::GetNamingServices(std::vector<std::string>& namingServices, std::uint16_t udpPort,
                                                 unsigned timeoutMs, bool flag,
                                                 CKezDbTerminalCommands::ECommandFrom from, unsigned count1,
                                                 unsigned count2, unsigned count3)
{
    const std::string host = kez::net::LocalHostName();
    // The naming services found go before the configured ones the list holds, so that it reads:
    // this computer's, those found, those configured.
    const std::vector<std::string> configured = Configured();
    // The first entry that is also configured marks the place to insert; without one it is the
    // end. For a list A, C with C configured, insertAt is 1, and answers X then Y give A, X, Y, C.
    const auto firstConfigured = std::find_if(namingServices.begin(), namingServices.end(),
                                              [&](const std::string& name) { return IsListed(configured, name); });
    // Kept as an index because each insert can invalidate iterators into the vector.
    auto insertAt = static_cast<std::size_t>(firstConfigured - namingServices.begin());
    const auto makeSearch = [&](std::uint16_t localPort) {
        return CKezDbTerminalCommandBuilder::BuildCommandUDPToNamingService({host, localPort}, from);
    };
    const auto onAnswer = [&](const std::string& datagram, const sockaddr_in&) {
        CKezDbTerminalCommands::SHostInfo namingService;
        // The fields are tested only after the answer was parsed. IsListed sees the names inserted
        // so far, so a second answer from one naming service is dropped.
        if (CKezDbTerminalCommandInterpreter::GetNamingServiceAnswer(datagram, namingService) &&
            namingService.m_port != 0 && kez::net::IsHostName(namingService.m_host) &&
            !IsListed(namingServices, namingService.m_host)) {
            namingServices.insert(namingServices.begin() + static_cast<std::ptrdiff_t>(insertAt),
                                  std::move(namingService.m_host));
            // Steps past the new name; otherwise later answers would land before earlier ones.
            ++insertAt;
        }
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
