// `qzserver serve` runs the server's own tasks: it holds every served server's task lease from
// its start, taking it over from a console process that had the server open first, and runs
// them with no client connected.

#include "ServedRoot.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using kez::test::LeaseHolder;

constexpr const char* kServer = "Leased";
// A short period with a long expiry: a busy machine delaying a renewal does not move the lease.
const std::vector<std::string> kShortLease = {"--task-lease", "50", "--task-lease-expiry", "3000"};

// The engine's clock: time() reads the coarse clock, which can lag a second boundary.
std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(ServeTaskLease, ServeTakesTheTaskLeaseFromAConsole)
{
    kez::test::TestServerRoot root("lease-root");
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
    const std::filesystem::path database = root.ServerFolder(kServer) / kez::engine::NamingService::kDatabaseFile;

    // A console of this process has the server open first and holds the lease.
    std::shared_ptr<kez::engine::IServerEngine> console;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kez::test::kPort, console, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(console->OpenSession({}, session, error)) << error.GetText();
    ASSERT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(database) == ::getpid(); }));

    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("lease-pair");
    kez::rpc::SCertificatePair pair;
    std::string problem;
    ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem)) << problem;
    ASSERT_TRUE(kez::rpc::WritePair(pair, folder / "server.pem", folder / "server.key", problem)) << problem;
    kez::test::PeerProcess serve;
    ASSERT_TRUE(serve.Start({KEZ_QZSERVER_BINARY, "serve", "--root", root.Path().string(), "--listen", "127.0.0.1:0",
                             "--cert", (folder / "server.pem").string(), "--key", (folder / "server.key").string()}));
    std::string line;
    ASSERT_TRUE(serve.ReadLine(line, 20s));
    std::istringstream words(line);
    std::string word;
    unsigned port = 0;
    ASSERT_TRUE(words >> word >> port) << line;
    ASSERT_EQ(word, "listening");

    // Serve holds the lease from its start; a client reaching it changes nothing.
    kez::rpc::SEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = static_cast<std::uint16_t>(port);
    endpoint.rootCertificates = pair.certificatePem;
    std::shared_ptr<kez::engine::IServerEngine> remote;
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, remote, error))
        << error.GetText();
    kez::engine::SessionId remoteSession = 0;
    ASSERT_TRUE(remote->OpenSession({}, remoteSession, error)) << error.GetText();
    EXPECT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(database) == serve.Pid(); }));
    // ...and keeps it while it lives: the console does not take it back.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(LeaseHolder(database), serve.Pid());

    remote->CloseSession(remoteSession, true);
    remote.reset();
    console->CloseSession(session, true);
}

TEST(ServeTaskLease, ServeHoldsTheLeaseOfEveryServerOfItsRootFromItsStartWithNoClient)
{
    kez::test::TestServerRoot root("lease-root");
    std::string failure;
    for (const char* server : {kServer, "Second"})
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(server, failure)) << failure;
    kez::test::SServeCertificate certificate;
    ASSERT_TRUE(certificate.Make({"localhost", "127.0.0.1"}, failure)) << failure;
    kez::test::PeerProcess serve;
    ASSERT_NE(kez::test::StartServe(serve, KEZ_QZSERVER_BINARY, root.Path(), certificate, "127.0.0.1:0", kShortLease),
              0);

    const auto database = [&](const char* server) {
        return root.ServerFolder(server) / kez::engine::NamingService::kDatabaseFile;
    };
    for (const char* server : {kServer, "Second"}) {
        SCOPED_TRACE(server);
        EXPECT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(database(server)) == serve.Pid(); }));
    }
    // A server made while serve runs is held once serve sees it.
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Later", failure)) << failure;
    EXPECT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(database("Later")) == serve.Pid(); }));
}

TEST(ServeTaskLease, AServedServersShutdownTaskRunsWithNoClientConnected)
{
    kez::test::TestServerRoot root("lease-root");
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
    const std::filesystem::path database = root.ServerFolder(kServer) / kez::engine::NamingService::kDatabaseFile;
    kez::test::SServeCertificate certificate;
    ASSERT_TRUE(certificate.Make({"localhost", "127.0.0.1"}, failure)) << failure;
    kez::test::PeerProcess serve;
    const std::uint16_t port =
        kez::test::StartServe(serve, KEZ_QZSERVER_BINARY, root.Path(), certificate, "127.0.0.1:0", kShortLease);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(kez::test::WaitUntil([&] { return LeaseHolder(database) == serve.Pid(); }));

    // The task is written by a console of this process that is gone before it is due; no client
    // ever reaches serve.
    std::int64_t at = 0;
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::test::WriteShutdownTaskInAndLeave(kServer, 2, 1, error, &at)) << error.GetText();
    }
    EXPECT_EQ(kez::test::TaskRunsDone(database), 0);

    EXPECT_TRUE(kez::test::WaitUntil([&] { return kez::test::TaskRunsDone(database) == 1; }));
    EXPECT_GE(Now(), at);
    EXPECT_EQ(LeaseHolder(database), serve.Pid());
    // The warning was sent too, once.
    EXPECT_EQ(kez::test::ReadServerValue(database, "SELECT COUNT(*) FROM engine_task_done WHERE lead = 1", -1), 1);

    // The server serves on after its shutdown.
    kez::rpc::SEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = port;
    endpoint.rootCertificates = certificate.pem;
    std::shared_ptr<kez::engine::IServerEngine> remote;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, remote, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    kez::engine::UserRecord user;
    ASSERT_TRUE(remote->OpenSession({}, session, error)) << error.GetText();
    EXPECT_TRUE(remote->Login(session, "Administrator", kez::test::kAdminPassword, user, error)) << error.GetText();
    remote->CloseSession(session, true);
}

} // namespace
