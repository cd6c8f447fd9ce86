/*
 * Turns the name of a naming service and of a server into an engine, either embedded in this
 * process or reached over gRPC. Endpoint decides first between a configured route, the embedded
 * service and a network host, and fills in the trust data. After a network connection the peers
 * the server reported are stored for that server, and WithPeers turns them into further endpoints
 * to try. Trust source, routes and peers are process-wide state behind one mutex, which is
 * released before a trust callback or a connection runs.
 */
#include "base/platform/kezrpc/EngineConnector.h"

#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineService.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kez::rpc {

using engine::EngineError;
using engine::NamingService;

namespace {
// Guards the three variables below. It is not recursive, so code that holds it must not call a
// member that locks it again.
std::mutex g_mutex;
EngineConnector::TrustSource g_trust;
std::map<std::string, SEndpoint> g_routes; // by naming-service folder name
// The other serves of servers, by naming-service folder name and server name.
std::map<std::string, std::vector<std::pair<std::string, std::uint16_t>>> g_peers;

// The line feed keeps the two parts apart: without it "A" with "BC" and "AB" with "C" would share
// one entry. Spellings of a naming service that give the same folder name share their peers, while
// the server name is taken as written, letter case included.
std::string PeersKey(std::string_view namingService, std::string_view serverName)
{
    return NamingService::FolderName(namingService) + '\n' + std::string(serverName);
}
} // namespace

bool EngineConnector::IsEmbedded(std::string_view namingService)
{
    return NamingService::FolderName(namingService) == NamingService::kDefaultName;
}

void EngineConnector::SetTrust(TrustSource trust)
{
    std::lock_guard lock(g_mutex);
    g_trust = std::move(trust);
}

bool EngineConnector::HasTrust()
{
    std::lock_guard lock(g_mutex);
    return static_cast<bool>(g_trust);
}

void EngineConnector::SetRoute(const std::string& namingService, std::optional<SEndpoint> endpoint)
{
    std::lock_guard lock(g_mutex);
    const std::string key = NamingService::FolderName(namingService);
    if (endpoint)
        g_routes[key] = std::move(*endpoint);
    else
        g_routes.erase(key);
}

// Looks for a route first, so a routed name is remote even where it would otherwise be embedded. A
// route is returned as stored, with neither the port argument nor the trust source applied to it.
// For an embedded service the result is true but endpoint stays as the caller passed it, so
// embedded has to be tested before endpoint is used.
bool EngineConnector::Endpoint(std::string_view namingService, std::uint16_t port, SEndpoint& endpoint, bool& embedded,
                               DBERROR& error)
{
    TrustSource trust;
    {
        std::lock_guard lock(g_mutex);
        const auto route = g_routes.find(NamingService::FolderName(namingService));
        if (route != g_routes.end()) {
            endpoint = route->second;
            embedded = false;
            return true;
        }
        // The callback is copied here and called after the lock is released: other threads do not
        // wait for it, and one that came back into this class would otherwise lock the same mutex
        // twice.
        trust = g_trust;
    }
    embedded = IsEmbedded(namingService);
    if (embedded)
        return true;
    if (namingService.empty() || namingService.size() > 253 ||
        namingService.find_first_of(" /\\\0", 0) != std::string_view::npos)
        return EngineError::Fail(error, EngineError::errNamingServiceUnreachable,
                                 "there is no naming service '" + std::string(namingService) + "'");
    endpoint.host = std::string(namingService);
    endpoint.port = port;
    if (trust) {
        std::string problem;
        if (!trust(endpoint.host, endpoint.rootCertificates, endpoint.pinnedSha256, problem))
            return EngineError::Fail(error, EngineError::errNamingServiceUnreachable,
                                     "cannot trust the naming service '" + endpoint.host + "': " + problem);
    }
    return true;
}

bool EngineConnector::Connect(std::string_view namingService, std::string_view serverName, std::uint16_t port,
                              std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error,
                              std::vector<SEndpoint>* endpoints)
{
    if (endpoints != nullptr)
        endpoints->clear();
    SEndpoint endpoint;
    bool embedded = false;
    if (!Endpoint(namingService, port, endpoint, embedded, error))
        return false;
    if (embedded)
        return engine::ServerConnector::Connect(namingService, serverName, port, engine, error);
    if (!RemoteServerEngine::Connect(endpoint, std::string(serverName), port, engine, error))
        return false;
    // Has to come before WithPeers, which reads the stored peers: the other way round, endpoints
    // would lack what this answer has just told.
    LearnPeers(namingService, serverName, *engine, true);
    if (endpoints != nullptr)
        *endpoints = WithPeers(endpoint, namingService, serverName);
    return true;
}

bool EngineConnector::ConnectAt(std::string_view namingService, const SEndpoint& endpoint, std::string_view serverName,
                                std::uint16_t port, std::chrono::system_clock::time_point deadline,
                                std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error)
{
    // Away from the naming service's own serve, a main server is the replication server.
    SEndpoint home;
    bool embedded = false;
    DBERROR ignored;
    // A naming service that cannot be resolved is no error here. It leaves away false, and the
    // given endpoint is tried all the same, without a home endpoint passed along.
    const bool away =
        Endpoint(namingService, port, home, embedded, ignored) && !embedded && home.Target() != endpoint.Target();
    if (!RemoteServerEngine::Connect(endpoint, std::string(serverName), port, engine, error, deadline,
                                     away ? &home : nullptr))
        return false;
    LearnPeers(namingService, serverName, *engine, false);
    return true;
}

void EngineConnector::LearnPeers(std::string_view namingService, std::string_view serverName,
                                 const engine::IServerEngine& engine, bool replace)
{
    // The cast gives null for an embedded engine, which has no peers to tell, and the stored ones
    // stay untouched.
    const auto* remote = dynamic_cast<const RemoteServerEngine*>(&engine);
    if (remote == nullptr)
        return;
    std::lock_guard lock(g_mutex);
    auto& known = g_peers[PeersKey(namingService, serverName)];
    // With a and b known, an answer of b and c leaves b and c when replace is set, and a, b and c
    // when it is not.
    if (replace)
        known.clear();
    for (const auto& peer : remote->FailoverPeers()) {
        if (std::find(known.begin(), known.end(), peer) == known.end())
            known.push_back(peer);
    }
}

bool EngineConnector::Endpoints(std::string_view namingService, std::string_view serverName, std::uint16_t port,
                                std::vector<SEndpoint>& endpoints, DBERROR& error)
{
    endpoints.clear();
    SEndpoint first;
    bool embedded = false;
    if (!Endpoint(namingService, port, first, embedded, error))
        return false;
    if (!embedded)
        endpoints = WithPeers(first, namingService, serverName);
    return true;
}

std::vector<SEndpoint> EngineConnector::WithPeers(const SEndpoint& first, std::string_view namingService,
                                                  std::string_view serverName)
{
    std::vector<std::pair<std::string, std::uint16_t>> peers;
    TrustSource trust;
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_peers.find(PeersKey(namingService, serverName));
        if (found != g_peers.end())
            peers = found->second;
        trust = g_trust;
    }
    std::vector<SEndpoint> endpoints = {first};
    for (const auto& [host, peerPort] : peers) {
        SEndpoint peer;
        peer.host = host;
        peer.port = peerPort;
        std::string problem;
        if (trust && !trust(peer.host, peer.rootCertificates, peer.pinnedSha256, problem))
            continue; // a trust setting that cannot be read trusts nothing
        // Without a setting of its own, a serve the naming service's serve named is trusted as
        // that one is: it must show the pinned certificate or one of the same authorities.
        if (peer.rootCertificates.empty() && peer.pinnedSha256.empty()) {
            peer.rootCertificates = first.rootCertificates;
            peer.pinnedSha256 = first.pinnedSha256;
            peer.serverName = first.serverName;
        }
        // Compares targets, since the peers told may include the first endpoint itself: first A
        // with peers B and A gives A, B. The order of the peers is kept.
        const bool known = std::any_of(endpoints.begin(), endpoints.end(),
                                       [&](const SEndpoint& e) { return e.Target() == peer.Target(); });
        if (!known)
            endpoints.push_back(std::move(peer));
    }
    return endpoints;
}

bool EngineConnector::IsConnectionLost(const engine::IServerEngine& engine)
{
    const auto* remote = dynamic_cast<const RemoteServerEngine*>(&engine);
    return remote != nullptr && remote->IsConnectionLost();
}

bool EngineConnector::ListServers(std::string_view namingService, std::uint16_t port,
                                  std::vector<std::pair<std::string, std::uint16_t>>& servers, DBERROR& error)
{
    SEndpoint endpoint;
    bool embedded = false;
    if (!Endpoint(namingService, port, endpoint, embedded, error))
        return false;
    if (embedded)
        return ListServersOf(namingService, servers, error);
    // Emptied before the channel is opened, so a failure from here on leaves an empty list and not
    // the entries of an earlier call.
    servers.clear();
    std::shared_ptr<RemoteChannel> channel = RemoteChannel::Get(endpoint, error);
    if (!channel)
        return false;
    ListServersRequest request;
    ListServersReply reply;
    grpc::ClientContext context;
    channel->Prepare(context);
    const grpc::Status status = channel->Stub().ListServers(&context, request, &reply);
    // Two kinds of failure are told apart: a bad status means the call itself did not go through,
    // while a result that is not ok carries the error the server's engine reported.
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    if (!reply.result().ok()) {
        error = FromProto(reply.result().error());
        return false;
    }
    for (const auto& entry : reply.servers())
        servers.emplace_back(entry.name(), static_cast<std::uint16_t>(entry.port()));
    return true;
}

} // namespace kez::rpc
