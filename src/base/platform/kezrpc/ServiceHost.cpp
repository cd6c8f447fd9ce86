/*
 * Runs a gRPC server that offers one EngineService over TLS on a TCP address and, if asked, on a
 * Unix socket. Start builds the service, registers it with the server and notes the bound port;
 * Stop undoes this in reverse. A non-null m_server is the mark of a running host, so Start refuses
 * while it is set and Stop does nothing without it. The server keeps a plain pointer to the
 * service, so the service has to outlive it.
 */
#include "base/platform/kezrpc/ServiceHost.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/security/server_credentials.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace kez::rpc {

namespace {
// Replies may be as large; what a request may have is the service's limit.
constexpr int kMaxSendBytes = 64 * 1024 * 1024;
} // namespace

ServiceHost::ServiceHost() = default;

ServiceHost::~ServiceHost()
{
    Stop();
}

bool ServiceHost::Start(SOptions options, std::string& problem)
{
    if (m_server) {
        problem = "the service runs already";
        return false;
    }
    if (options.certificatePem.empty() || options.privateKeyPem.empty()) {
        problem = "a certificate and its private key are needed";
        return false;
    }
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({options.privateKeyPem, options.certificatePem});
    const auto credentials = grpc::SslServerCredentials(ssl);

    // Read before options.service is moved away, and capped because gRPC takes the size as an int:
    // the default of 1 MiB passes as 1048576, anything above INT_MAX becomes INT_MAX.
    const std::size_t maxRequest = std::min<std::size_t>(options.service.limits.message, INT_MAX);
    m_service = std::make_unique<EngineService>(std::move(options.service));
    grpc::ServerBuilder builder;
    int port = 0;
    // gRPC writes the port it bound into port during BuildAndStart, so port must stay in scope
    // until then.
    builder.AddListeningPort(options.listen, credentials, &port);
    if (!options.unixPath.empty())
        builder.AddListeningPort("unix:" + options.unixPath, credentials);
    builder.RegisterService(m_service.get());
    if (!options.interceptors.empty())
        builder.experimental().SetInterceptorCreators(std::move(options.interceptors));
    builder.SetMaxReceiveMessageSize(static_cast<int>(maxRequest));
    builder.SetMaxSendMessageSize(kMaxSendBytes);
    // Clients ping every second, with or without calls; the service pings them as often, so a
    // vanished client's sessions end within seconds.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 500);
    // Zero switches off the counting of too frequent pings, so a client is not cut off for them.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // A silent connection is pinged after 1000 ms and has 1000 ms to answer, so a dead one is
    // noticed after about two seconds.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    m_server = builder.BuildAndStart();
    if (!m_server || port == 0) {
        m_server.reset();
        m_service.reset();
        problem = "cannot listen on " + options.listen +
                  (options.unixPath.empty() ? std::string() : " and " + options.unixPath) +
                  " (address in use, not this machine's, or an unusable certificate or key)";
        return false;
    }
    m_port = static_cast<std::uint16_t>(port);
    return true;
}

void ServiceHost::Stop()
{
    if (!m_server)
        return;
    // The service is told first, so its calls can finish; the server then gives those still
    // running five seconds before it cancels them.
    m_service->Shutdown();
    m_server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
    m_server->Wait();
    // The server goes before the service it points to.
    m_server.reset();
    m_service.reset();
    m_port = 0;
}

} // namespace kez::rpc
