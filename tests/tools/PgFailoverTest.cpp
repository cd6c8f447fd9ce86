// A console of a server kept in a PostgreSQL primary with a streaming standby follows the
// failover: when the primary is lost, the serve beside it ends its connections once its
// database stays unwritable, and the console goes on at the other serve once the standby is
// promoted, logged in again, where the server is the replication server rather than the main
// server; with no standby to promote it is disconnected after its time-out.

#include "PgFailoverPair.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::test::CPgFailoverPair;
using kez::test::PeerProcess;
using kez::test::Words;

namespace {

constexpr auto kDeadline = 30s;
// The peer's "place": server type, the cluster state's role and its partner's role.
const std::string kMainPlace = "ok 2 3 4";
const std::string kReplicationPlace = "ok 3 4 3";

class PgFailoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kez::test::PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
    }

    void StartPair(bool standby)
    {
        CPgFailoverPair::SOptions options;
        options.qzserver = KEZ_QZSERVER_BINARY;
        options.standby = standby;
        std::string problem;
        ASSERT_TRUE(m_pair.Start(options, problem)) << problem;
    }

    std::string Ask(PeerProcess& console, const std::string& command) { return console.Ask(command, kDeadline); }

    CPgFailoverPair m_pair;
};

TEST_F(PgFailoverTest, TheConsoleFollowsThePromotedStandbyToTheOtherServe)
{
    ASSERT_NO_FATAL_FAILURE(StartPair(true));
    PeerProcess console;
    std::string ready;
    ASSERT_TRUE(m_pair.StartConsole(console, KEZ_DB_PEER, "console", 15000, 2, ready)) << ready;
    ASSERT_EQ(Words(Ask(console, "keyword add before")).front(), "ok");
    // At its naming service's serve the server is the main server of the cluster.
    EXPECT_EQ(Ask(console, "place"), kMainPlace);

    std::string problem;
    ASSERT_TRUE(m_pair.Primary().Crash(problem)) << problem;
    ASSERT_TRUE(m_pair.Standby().Promote(problem)) << problem;

    // Every session of the console moved to the second serve, logged in.
    const auto moved = Words(Ask(console, "wait-all-moved 30000"));
    ASSERT_EQ(moved.size(), 3u) << "moved";
    EXPECT_EQ(moved[0], "moved");
    EXPECT_EQ(moved[1], "3");
    const auto change = Words(Ask(console, "wait-server-changed 1000"));
    ASSERT_EQ(change.size(), 5u);
    EXPECT_EQ(change[1], std::to_string(eSrvChngSwitched));
    EXPECT_EQ(change[2], "1") << "redirected";
    EXPECT_EQ(change[3], std::to_string(m_pair.SecondPort()));
    // At the other serve it is the replication server.
    EXPECT_EQ(Ask(console, "place"), kReplicationPlace);
    // A write afterwards reaches the promoted database.
    EXPECT_EQ(Words(Ask(console, "keyword add after the failover")).front(), "ok");
    EXPECT_EQ(Ask(console, "quit"), "ok");
}

TEST_F(PgFailoverTest, WithoutAStandbyTheConsoleIsDisconnectedAfterItsTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(StartPair(false));
    PeerProcess console;
    std::string ready;
    ASSERT_TRUE(m_pair.StartConsole(console, KEZ_DB_PEER, "console", 2000, 0, ready)) << ready;

    std::string problem;
    ASSERT_TRUE(m_pair.Primary().Crash(problem)) << problem;

    const auto change = Words(Ask(console, "wait-server-changed 30000"));
    ASSERT_EQ(change.size(), 5u) << "no change heard";
    EXPECT_EQ(change[1], std::to_string(eSrvChngFailed));
    EXPECT_EQ(change[2], "0") << "not redirected";
    EXPECT_EQ(Ask(console, "wait-lost 5000"), "lost");
    EXPECT_EQ(Ask(console, "quit"), "ok");
}

} // namespace
