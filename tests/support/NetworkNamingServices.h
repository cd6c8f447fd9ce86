#pragma once

// Only for test programs that link the client library and kez_kezrpc.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/ServiceHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

namespace kez::test {

// Naming services of other hosts for a test: each host's servers (made as embedded servers in
// the naming root, in that host's folder) are offered by an engine service of its own on
// loopback TLS, and the client library is routed there for that host, as it would reach the
// host's `qzserver serve`. Routes end when the object goes.
class NetworkNamingServices
{
public:
    NetworkNamingServices() = default;
    ~NetworkNamingServices()
    {
        for (const std::string& alias : m_aliases)
            kez::rpc::EngineConnector::SetRoute(alias, std::nullopt);
        for (auto& [host, served] : m_hosts) {
            kez::rpc::EngineConnector::SetRoute(host, std::nullopt);
            served->Stop();
        }
    }
    NetworkNamingServices(const NetworkNamingServices&) = delete;
    NetworkNamingServices& operator=(const NetworkNamingServices&) = delete;

    // Serves host's naming service (once per host).
    void Serve(const std::string& host)
    {
        if (m_hosts.contains(host))
            return;
        if (m_pair.certificatePem.empty()) {
            std::string problem;
            ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, m_pair, problem)) << problem;
        }
        auto served = std::make_unique<kez::rpc::ServiceHost>();
        kez::rpc::ServiceHost::SOptions options;
        options.listen = "127.0.0.1:0";
        options.certificatePem = m_pair.certificatePem;
        options.privateKeyPem = m_pair.privateKeyPem;
        // The suites fail logins on purpose, case after case, all from this address.
        options.service.limits.loginFailures = std::numeric_limits<std::uint32_t>::max();
        options.service.open = [host](const std::string& server, std::uint16_t port,
                                      std::shared_ptr<kez::engine::IServerEngine>& engine,
                                      CVDBConstants::DBERROR& error) {
            return kez::engine::ServerConnector::Connect(host, server, port, engine, error);
        };
        options.service.list = [host](std::vector<std::pair<std::string, std::uint16_t>>& servers,
                                      CVDBConstants::DBERROR& error) {
            return kez::rpc::ListServersOf(host, servers, error);
        };
        std::string problem;
        ASSERT_TRUE(served->Start(std::move(options), problem)) << problem;
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = served->Port();
        endpoint.rootCertificates = m_pair.certificatePem;
        kez::rpc::EngineConnector::SetRoute(host, endpoint);
        m_hosts.emplace(host, std::move(served));
    }

    // Routes another spelling of a served host (its full name, an address) to the same service.
    void Alias(const std::string& alias, const std::string& host)
    {
        const auto found = m_hosts.find(host);
        ASSERT_NE(found, m_hosts.end()) << host << " is not served";
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = found->second->Port();
        endpoint.rootCertificates = m_pair.certificatePem;
        kez::rpc::EngineConnector::SetRoute(alias, endpoint);
        m_aliases.push_back(alias);
    }

private:
    kez::rpc::SCertificatePair m_pair;
    std::map<std::string, std::unique_ptr<kez::rpc::ServiceHost>> m_hosts;
    std::vector<std::string> m_aliases;
};

} // namespace kez::test
