#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezrpc/RemoteChannel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kez::rpc {

// Chooses the engine for a naming service: "LOCALHOST" and "127.0.0.1" (any letter case) are
// this user's own naming service, whose servers run embedded in this process; every other
// host is a naming service on the network, whose servers `qzserver serve` offers on the port.
class EngineConnector
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    // How a naming service's servers are trusted: the PEM certificates of their authorities
    // (empty for the system's), or the fingerprint of the one certificate pinned for them
    // (SEndpoint::pinnedSha256); a failure to read either is told in problem.
    using TrustSource =
        std::function<bool(const std::string& host, std::string& pem, std::string& pinnedSha256, std::string& problem)>;

    // Fails with errNamingServiceUnreachable for a naming service that does not exist or does
    // not answer, and with errCantOpenRead for an unknown server or a port other than its own.
    // endpoints, when given, receives the server's endpoints as Endpoints gives them.
    static bool Connect(std::string_view namingService, std::string_view serverName, std::uint16_t port,
                        std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error,
                        std::vector<SEndpoint>* endpoints = nullptr);
    // The servers of a naming service (name and port).
    static bool ListServers(std::string_view namingService, std::uint16_t port,
                            std::vector<std::pair<std::string, std::uint16_t>>& servers, DBERROR& error);
    // The endpoints of a server of a naming service on the network, in the order a lost session
    // tries them: the naming service's own first, then the server's other serves as its serves
    // told them in this process (the naming service's own at its last answer), each trusted by its own trust setting or
    // else as the naming service is. A server that told of none has the one endpoint; an embedded one has none.
    static bool Endpoints(std::string_view namingService, std::string_view serverName, std::uint16_t port,
                          std::vector<SEndpoint>& endpoints, DBERROR& error);
    // Opens the server at one of those endpoints, waiting for it at most until deadline. At
    // another than the naming service's own, a main server (type 2) is the replication server
    // (type 3).
    static bool ConnectAt(std::string_view namingService, const SEndpoint& endpoint, std::string_view serverName,
                          std::uint16_t port, std::chrono::system_clock::time_point deadline,
                          std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error);
    // Whether the engine reaches its server over a connection that was lost.
    static bool IsConnectionLost(const engine::IServerEngine& engine);
    // Whether a naming service is this user's own, served embedded.
    static bool IsEmbedded(std::string_view namingService);

    // Installed at start-up; without one, every server is trusted through the system's
    // authorities.
    static void SetTrust(TrustSource trust);
    static bool HasTrust();
    // Sends a naming service's calls to this endpoint instead, the embedded one included (for
    // tests); nullopt ends the route.
    static void SetRoute(const std::string& namingService, std::optional<SEndpoint> endpoint);

private:
    // Keeps the other serves the engine's serve told of: the naming service's own serve tells
    // them all (replace), another adds those it knows after those known before.
    static void LearnPeers(std::string_view namingService, std::string_view serverName,
                           const engine::IServerEngine& engine, bool replace);
    // first, then the other serves known for the server, each with its trust.
    static std::vector<SEndpoint> WithPeers(const SEndpoint& first, std::string_view namingService,
                                            std::string_view serverName);
    static bool Endpoint(std::string_view namingService, std::uint16_t port, SEndpoint& endpoint, bool& embedded,
                         DBERROR& error);
};

} // namespace kez::rpc
