// `qzserver serve` runs the server's own tasks: it takes the task lease over from a console
// process that had the server open first.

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

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char* kServer = "Leased";

std::int64_t LeaseHolder(const std::filesystem::path& database)
{
    kez::engine::SqliteStore store;
    kez::engine::StoreError error;
    if (!store.Open(database.string(), kez::engine::EOpenMode::openExisting, error))
        return 0;
    auto transaction = store.Begin(kez::engine::ETransactionKind::read, error);
    auto statement =
        transaction ? transaction->Prepare("SELECT pid FROM engine_task_lease WHERE id = 1", error) : nullptr;
    if (!statement || statement->Step(error) != kez::engine::EStepResult::row)
        return 0;
    return statement->ColumnValue(0).AsInt64();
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

    // Serve opens the server when a client first reaches it.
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

} // namespace
