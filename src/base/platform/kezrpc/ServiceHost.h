#pragma once

#include "base/platform/kezrpc/EngineService.h"

#include <grpcpp/support/server_interceptor.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace grpc {
class Server;
}

namespace kez::rpc {

// An EngineService listening over TLS on one address (and optionally a Unix socket), with the
// keepalive its clients use.
class ServiceHost
{
public:
    struct SOptions
    {
        // "ADDR:PORT"; port 0 takes a free one (Port() tells which).
        std::string listen = "0.0.0.0:19396";
        // A Unix socket path served as well; empty for none.
        std::string unixPath;
        std::string certificatePem;
        std::string privateKeyPem;
        EngineService::SOptions service;
        // Interceptors of every call (tests record the requests with one); none by default.
        std::vector<std::unique_ptr<grpc::experimental::ServerInterceptorFactoryInterface>> interceptors;
    };

    ServiceHost();
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    // False with problem when the address cannot be bound or the certificate or key is unusable.
    bool Start(SOptions options, std::string& problem);
    // Ends every connection (their sessions end on the server), then stops listening.
    void Stop();
    std::uint16_t Port() const noexcept { return m_port; }
    EngineService* Service() noexcept { return m_service.get(); }

private:
    std::unique_ptr<EngineService> m_service;
    std::unique_ptr<grpc::Server> m_server;
    std::uint16_t m_port = 0;
};

} // namespace kez::rpc
