// The login dialog's searches and its check for a local server as the tests run them: they
// reach no agent, terminal, naming service or server that runs on this computer.

#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/net/UdpSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The ports 19392 to 19396 must be replaced by a loopback port outside that range, while other
// ports are kept. 19391 and 19397 sit just outside and catch a range that is off by one.
TEST(LoginNetworkTest, SearchesOnTheProgramsPortsGoToALoopbackPortOfTheTestsOwn)
{
    struct SCase
    {
        const char* what;
        std::uint16_t port;
        bool programs;
    };
    const std::vector<SCase> cases = {
        {"the agents' search", 19392, true},          {"the agents' commands", 19393, true},
        {"the naming services' search", 19394, true}, {"the terminals' naming port", 19395, true},
        {"the servers' port", 19396, true},           {"a port below them", 19391, false},
        {"a port above them", 19397, false},          {"a test's own port", 40000, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<sockaddr_in> targets = kez::net::GetBroadcastTargets(c.port);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(ntohl(targets.front().sin_addr.s_addr), INADDR_LOOPBACK);
        const std::uint16_t port = ntohs(targets.front().sin_port);
        if (c.programs) {
            // Port 0 would pass the range check below, so it is ruled out by itself.
            EXPECT_NE(port, 0);
            EXPECT_TRUE(port < 19392 || port > 19396) << port;
        } else {
            EXPECT_EQ(port, c.port);
        }
    }
}

// Connecting by the computer's own name must fail even if a server listens on 19396 here.
TEST(LoginNetworkTest, TheComputersOwnNameReachesNoServerOnIt)
{
    const std::string name = kez::net::LocalHostName();
    ASSERT_FALSE(name.empty());
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    EXPECT_FALSE(kez::rpc::EngineConnector::Connect(name, "Studio", 19396, engine, error));
    // The address in the error text shows that the name was turned into loopback before the
    // attempt failed.
    EXPECT_THAT(error.GetText(), ::testing::HasSubstr("'127.0.0.1'"));
}

} // namespace
