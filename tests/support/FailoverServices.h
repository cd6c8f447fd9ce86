#pragma once

// Two engine services of this process on loopback over its servers, "first" and "second", each
// naming the other as every server's other serve, and a naming service routed to the first: a
// session of that naming service fails over between them when one stops.

#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/ServiceHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

class CFailoverServices
{
public:
    enum EService
    {
        eFirst,
        eSecond,
    };

    CFailoverServices() = default;
    CFailoverServices(const CFailoverServices&) = delete;
    CFailoverServices& operator=(const CFailoverServices&) = delete;
    ~CFailoverServices() { Stop(); }

    bool Start(const std::string& namingService, std::string& problem)
    {
        if (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, m_pair, problem) ||
            !Listen(eFirst, "127.0.0.1:0", problem) || !Listen(eSecond, "127.0.0.1:0", problem))
            return false;
        m_namingService = namingService;
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_ports->at(eFirst).load();
        endpoint.rootCertificates = m_pair.certificatePem;
        kez::rpc::EngineConnector::SetRoute(namingService, endpoint);
        return true;
    }

    void Stop()
    {
        if (!m_namingService.empty())
            kez::rpc::EngineConnector::SetRoute(m_namingService, std::nullopt);
        m_namingService.clear();
        for (kez::rpc::ServiceHost& host : m_hosts)
            host.Stop();
    }

    // The time of the service's login throttling (EngineService::SOptions::clock).
    using Clock = kez::rpc::EngineService::Clock;

    // Ends every connection of the service and stops it; Restart serves on its port again.
    void Stop(EService service) { m_hosts[service].Stop(); }
    bool Restart(EService service, std::string& problem, Clock clock = {})
    {
        return Listen(service, "127.0.0.1:" + std::to_string(m_ports->at(service).load()), problem, std::move(clock));
    }

    std::uint16_t Port(EService service) const { return m_ports->at(service).load(); }

private:
    using Ports = std::array<std::atomic<std::uint16_t>, 2>;

    bool Listen(EService service, const std::string& listen, std::string& problem, Clock clock = {})
    {
        kez::rpc::ServiceHost::SOptions options;
        options.listen = listen;
        options.certificatePem = m_pair.certificatePem;
        options.privateKeyPem = m_pair.privateKeyPem;
        options.service.limits.loginFailures = std::numeric_limits<std::uint32_t>::max();
        options.service.clock = std::move(clock);
        const EService other = service == eFirst ? eSecond : eFirst;
        options.service.failoverPeers = [ports = m_ports, other](const std::string&) {
            return std::vector<std::pair<std::string, std::uint16_t>>{{"127.0.0.1", ports->at(other).load()}};
        };
        if (!m_hosts[service].Start(std::move(options), problem))
            return false;
        m_ports->at(service) = m_hosts[service].Port();
        return true;
    }

    kez::rpc::SCertificatePair m_pair;
    // Shared with the services, which tell the other's port once both listen.
    std::shared_ptr<Ports> m_ports = std::make_shared<Ports>();
    kez::rpc::ServiceHost m_hosts[2];
    std::string m_namingService;
};

} // namespace kez::test
