// With KEZ_TEST_ENGINE=remote, the servers of the default naming service are reached through an
// engine service in this process, over TLS on loopback, instead of embedded: a suite that
// connects through the client library or EngineFixture then runs over the remote engine
// unchanged. Linked into the test programs whose suites run over both engines.

#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/ServiceHost.h"
#include "support/RemoteEngine.h"
#include "support/RequestRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace kez::test {

namespace {
class RemoteEngineEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        kez::rpc::SCertificatePair pair;
        std::string problem;
        if (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem))
            throw std::runtime_error("no certificate for the test service: " + problem);
        kez::rpc::ServiceHost::SOptions options;
        options.listen = "127.0.0.1:0";
        options.certificatePem = pair.certificatePem;
        options.privateKeyPem = pair.privateKeyPem;
        // The fuzz target's corpus of requests is recorded from these runs.
        if (const char* folder = std::getenv("KEZ_RECORD_REQUESTS"); folder != nullptr && *folder != '\0')
            options.interceptors.push_back(MakeRequestRecorder(folder));
        // The suites fail logins on purpose, case after case, all from this address.
        options.service.limits.loginFailures = std::numeric_limits<std::uint32_t>::max();
        if (!m_host.Start(std::move(options), problem))
            throw std::runtime_error("the test service does not start: " + problem);
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_host.Port();
        endpoint.rootCertificates = pair.certificatePem;
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", endpoint);
    }
    void TearDown() override
    {
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
        m_host.Stop();
    }

private:
    kez::rpc::ServiceHost m_host;
};

const bool g_installed = [] {
    if (IsRemoteEngineRun())
        ::testing::AddGlobalTestEnvironment(new RemoteEngineEnvironment);
    return true;
}();
} // namespace

bool IsRemoteEngineRun()
{
    const char* engine = std::getenv("KEZ_TEST_ENGINE");
    return engine != nullptr && std::strcmp(engine, "remote") == 0;
}

} // namespace kez::test
