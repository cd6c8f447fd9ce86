#include "base/platform/kezrpc/EngineConnector.h"

#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineService.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"

#include <map>
#include <mutex>

namespace kez::rpc {

using engine::EngineError;
using engine::NamingService;

namespace {
std::mutex g_mutex;
EngineConnector::TrustSource g_trust;
std::map<std::string, SEndpoint> g_routes; // by naming-service folder name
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
                              std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error)
{
    SEndpoint endpoint;
    bool embedded = false;
    if (!Endpoint(namingService, port, endpoint, embedded, error))
        return false;
    if (embedded)
        return engine::ServerConnector::Connect(namingService, serverName, port, engine, error);
    return RemoteServerEngine::Connect(endpoint, std::string(serverName), port, engine, error);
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
    servers.clear();
    std::shared_ptr<RemoteChannel> channel = RemoteChannel::Get(endpoint, error);
    if (!channel)
        return false;
    ListServersRequest request;
    ListServersReply reply;
    grpc::ClientContext context;
    channel->Prepare(context);
    const grpc::Status status = channel->Stub().ListServers(&context, request, &reply);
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
