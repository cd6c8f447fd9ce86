// Two `qzserver serve` processes on one naming root, each with its own address: consoles of
// either reach each other through the server's notification log, and one serve at a time runs
// the server's tasks.

#include "ServedRoot.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "support/PeerProcess.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::test::LeaseHolder;
using kez::test::PeerProcess;
using kez::test::Words;

namespace {

constexpr const char* kServer = "Shared";
constexpr auto kDeadline = 20s;

std::string Ask(PeerProcess& peer, const std::string& command)
{
    return peer.Ask(command, kDeadline);
}

// Serve "first" on 127.0.0.2 and, once the first holds the server's task lease, serve "second"
// on 127.0.0.3.
class TwoServesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
        ASSERT_TRUE(m_certificate.Make({"localhost", "127.0.0.1", "127.0.0.2", "127.0.0.3"}, failure)) << failure;
        // A long expiry, so that a busy machine delaying a renewal does not move the lease: a
        // killed or stopped holder on this host is replaced at once, not at its expiry.
        const std::vector<std::string> lease = {"--task-lease", "50", "--task-lease-expiry", "3000"};
        m_firstPort =
            kez::test::StartServe(m_first, KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate, "127.0.0.2:0", lease);
        ASSERT_NE(m_firstPort, 0);
        ASSERT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(Database()) == m_first.Pid(); }));
        m_secondPort =
            kez::test::StartServe(m_second, KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate, "127.0.0.3:0", lease);
        ASSERT_NE(m_secondPort, 0);
    }

    std::filesystem::path Database() const
    {
        return m_root.ServerFolder(kServer) / kez::engine::NamingService::kDatabaseFile;
    }

    // A console process logged in as the Administrator through the serve at address; its session.
    int StartPeer(PeerProcess& peer, const std::string& app, const std::string& address, std::uint16_t port)
    {
        if (!peer.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer, "--naming", "studio",
                         "--app", app, "--serve", address + ":" + std::to_string(port), "--ca",
                         m_certificate.certificate.string()}))
            return 0;
        std::string line;
        if (!peer.WriteLine(kez::test::kAdminPassword) || !peer.ReadLine(line, kDeadline))
            return 0;
        const auto words = Words(line);
        EXPECT_EQ(words.size(), 3u) << line;
        if (words.size() != 3 || words[0] != "ready")
            return 0;
        return std::atoi(words[1].c_str());
    }

    kez::test::TestServerRoot m_root{"two-serves"};
    kez::test::SServeCertificate m_certificate;
    PeerProcess m_first;
    PeerProcess m_second;
    std::uint16_t m_firstPort = 0;
    std::uint16_t m_secondPort = 0;
};

TEST_F(TwoServesTest, AMessageAndADisconnectReachAConsoleOfTheOtherServe)
{
    PeerProcess sender;
    PeerProcess receiver;
    const int senderSession = StartPeer(sender, "sender", "127.0.0.2", m_firstPort);
    const int receiverSession = StartPeer(receiver, "receiver", "127.0.0.3", m_secondPort);
    ASSERT_NE(senderSession, 0);
    ASSERT_NE(receiverSession, 0);

    const auto online = Words(Ask(sender, "online"));
    ASSERT_FALSE(online.empty());
    EXPECT_EQ(online[0], "ok");
    EXPECT_NE(std::find(online.begin(), online.end(), std::to_string(receiverSession)), online.end());

    EXPECT_EQ(Ask(sender, "message hello from the other serve"), "ok");
    EXPECT_EQ(Ask(receiver, "wait-message 10000"), "message Administrator hello from the other serve");

    // The disconnected console loses its session; the one that disconnected it hears the logout
    // (user 1, the Administrator; flags 0x1).
    EXPECT_EQ(Ask(sender, "disconnect " + std::to_string(receiverSession)), "ok");
    EXPECT_EQ(Ask(receiver, "wait-lost 10000"), "lost");
    bool heard = false;
    for (int i = 0; i < 5 && !heard; ++i) {
        const auto change = Words(Ask(sender, "wait-changed 16 10000"));
        ASSERT_EQ(change.size(), 5u) << "no logout within the wait";
        heard = change[2] == "1" && change[3] == "1";
    }
    EXPECT_TRUE(heard);
    const auto after = Words(Ask(sender, "online"));
    EXPECT_EQ(std::find(after.begin(), after.end(), std::to_string(receiverSession)), after.end());
    // A session that is no more cannot be disconnected again.
    EXPECT_TRUE(Ask(sender, "disconnect " + std::to_string(receiverSession)).starts_with("error ")) << "twice";
    EXPECT_EQ(Ask(sender, "quit"), "ok");
}

TEST_F(TwoServesTest, OneServeHoldsTheLeaseAndItsKillMovesItToTheOtherThatRunsTheTaskOnce)
{
    // The second serve leaves the lease to the first while the first renews it.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(LeaseHolder(Database()), m_first.Pid());

    PeerProcess survivor;
    ASSERT_NE(StartPeer(survivor, "survivor", "127.0.0.3", m_secondPort), 0);
    {
        // Written by a console of this process that is gone before the first serve is killed, so
        // only the second serve can take the lease over. Due late enough that the take-over
        // (up to the lease's expiry of 3 s after the kill) comes before the warning, even on a
        // busy machine.
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::test::WriteShutdownTaskInAndLeave(kServer, 8, 1, error)) << error.GetText();
    }

    // Killed while it holds the lease, before the warning is due.
    ASSERT_EQ(LeaseHolder(Database()), m_first.Pid());
    const pid_t first = m_first.Pid();
    const int status = m_first.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(Database()) == m_second.Pid(); }));

    EXPECT_TRUE(Ask(survivor, "wait-message 10000").starts_with("message Server Scheduled server shutdown in "));
    EXPECT_EQ(Ask(survivor, "wait-message 10000"), "message Server Server shutdown in progress!!!");
    EXPECT_EQ(Ask(survivor, "wait-lost 10000"), "lost");
    // Once: nothing more follows.
    EXPECT_EQ(Ask(survivor, "wait-message 300"), "timeout");
    EXPECT_EQ(kez::test::TaskRunsDone(Database()), 1);
    EXPECT_NE(LeaseHolder(Database()), first);
}

TEST_F(TwoServesTest, AServeStoppedBySigtermLeavesTheLeaseToTheOther)
{
    const pid_t first = m_first.Pid();
    ASSERT_TRUE(m_first.Signal(SIGTERM));
    const int status = m_first.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Released on the way out, so the other takes it at its next look.
    EXPECT_NE(LeaseHolder(Database()), first);
    EXPECT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(Database()) == m_second.Pid(); }));
}

} // namespace
