// A server kept in PostgreSQL, served by two `qzserver serve` processes with naming roots of
// their own, as on two hosts: each root holds a copy of the server's folder (its store file and
// key), each serve the database entry in its configuration. The consoles hold neither.

#include "ServedRoot.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include "kez_engine.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::PgConnectionValues;
using kez::engine::SServerStore;
using kez::engine::StoreRegistry;
using kez::test::PeerProcess;
using kez::test::PgCluster;
using kez::test::Words;

namespace {

// Runs servers whose data is in a PostgreSQL database through real serve processes and checks what
// their clients see. The fixture creates the server in a fresh database, copies its folder to a
// second naming root and starts one serve on each root, with one configuration and one certificate
// for both. Console processes then connect through either serve, so whatever passes between them
// must pass through the database. A derived fixture adds failover lines to that configuration and
// reads the raw gRPC reply to opening a server. The last test stands apart with a cluster of its
// own, because it stops the database under a running serve.
constexpr const char* kServer = "Shared";
constexpr const char* kEntry = "main";
constexpr auto kDeadline = 20s;

// The cluster is shared by the tests of a suite, while the database, the two roots and the two
// serves are made anew for each test. SetUp has an order to keep: the database before the server,
// the server before the copy of its folder, and the configuration and certificate before the
// serves.
class ServePgStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once for each suite, the derived one included. Teardown sets the pointer back to
        // null, so the next suite starts a cluster of its own rather than using a deleted one.
        if (!PgCluster::BinDir() || s_cluster)
            return;
        s_cluster = new PgCluster;
        // A failed start can't fail a test from here with a clear message, so the reason stays in
        // s_problem and a null pointer marks the failure. SetUp of each test then reports both.
        if (!s_cluster->Start(kez::test::TestEnvironment::MakeTempDir("serve-pg-cluster"), s_problem)) {
            delete s_cluster;
            s_cluster = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        // A machine without PostgreSQL skips the tests, whereas an installed PostgreSQL whose
        // cluster doesn't start fails them at the next check.
        if (!PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed (no pg_config --bindir with initdb and pg_ctl)";
        ASSERT_NE(s_cluster, nullptr) << s_problem;
        // The counter is never reset, so names don't repeat within the process: the first test
        // gets serve_pg_1, the next serve_pg_2, also across the two suites.
        m_database = "serve_pg_" + std::to_string(++s_databases);
        std::string problem;
        ASSERT_TRUE(s_cluster->CreateDatabase(m_database, problem)) << problem;
        const PgConnectionValues values = s_cluster->Connection(m_database);
        // Both settings belong to the whole process and outlive the test, so the earlier values
        // are kept for restoring.
        m_previousEntries = StoreRegistry::FindPgEntry(kEntry);
        m_previousStore = StoreRegistry::NewServerStore();
        StoreRegistry::SetPgEntries({{kEntry, values}});
        // While this is set, new servers go to the store "pg:main", the entry registered just
        // above. It has to precede CreateServer, which takes no store argument.
        StoreRegistry::SetNewServerStore(std::string("pg:") + kEntry);
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, problem)) << problem;
        // Put back at once rather than in TearDown, so that a server a test creates itself, such
        // as "Local" below, doesn't land in PostgreSQL.
        StoreRegistry::SetNewServerStore(m_previousStore);

        // The second host's root: the server's folder as an operator copies it, nothing else.
        const std::filesystem::path folder = m_root.ServerFolder(kServer);
        m_secondFolder = m_secondRoot / "LOCALHOST" / kServer;
        std::filesystem::create_directories(m_secondFolder);
        for (const std::string_view file : {SServerStore::kStoreFile, kez::engine::NamingService::kKeyFile})
            std::filesystem::copy_file(folder / file, m_secondFolder / file);

        // A virtual call made from SetUp, not from the constructor, so the derived fixture's
        // override is the one that runs.
        std::string text = ExtraConfig();
        // Each connection value becomes one line under the entry's name: a keyword k with the
        // value v gives "pg.main.k = v". The serves thus reach the same database this process used
        // to create the server.
        for (const auto& [keyword, value] : values.keywords)
            text += "pg." + std::string(kEntry) + "." + keyword + " = " + value + "\n";
        m_config = kez::test::TestEnvironment::MakeTempDir("serve-pg-config") / "serve.conf";
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before a serve reads it.
        std::ofstream(m_config) << text;
        // The serve refuses a configuration file with mode 0644, so the mode has to be narrowed
        // before the start.
        ASSERT_EQ(::chmod(m_config.c_str(), 0600), 0);

        ASSERT_TRUE(m_certificate.Make({"localhost", "127.0.0.1", "127.0.0.2", "127.0.0.3"}, problem)) << problem;
        const std::vector<std::string> extra = {"--config", m_config.string()};
        // Port 0 lets the system choose a free port, and StartServe returns the chosen one. A
        // return of 0 therefore means that the serve didn't start.
        m_firstPort =
            kez::test::StartServe(m_first, KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate, "127.0.0.2:0", extra);
        ASSERT_NE(m_firstPort, 0);
        m_secondPort =
            kez::test::StartServe(m_second, KEZ_QZSERVER_BINARY, m_secondRoot, m_certificate, "127.0.0.3:0", extra);
        ASSERT_NE(m_secondPort, 0);
    }

    // Lines of both serves' configuration besides the database entry.
    virtual std::string ExtraConfig() const { return {}; }

    // GoogleTest calls this even when SetUp stopped at a failed assertion, so the cluster may be
    // null and the database name still empty here.
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // The serves hold connections to the database, and PostgreSQL refuses a plain drop of a
        // database that is in use, so they end first.
        m_first.Kill();
        m_second.Kill();
        StoreRegistry::SetPgEntries({});
        if (m_previousEntries)
            StoreRegistry::SetPgEntries({{kEntry, *m_previousEntries}});
        std::string problem;
        if (s_cluster && !m_database.empty()) {
            EXPECT_TRUE(s_cluster->DropDatabase(m_database, problem)) << problem;
        }
    }

    // A console process, with a naming root of its own that holds nothing, logged in as the
    // Administrator through the serve at address; its session.
    int StartPeer(PeerProcess& peer, const std::string& app, const std::string& address, std::uint16_t port)
    {
        const std::filesystem::path own = kez::test::TestEnvironment::MakeTempDir("serve-pg-console");
        // The console's root is empty, so it can only find the server through the address given
        // with --serve. The serve's own certificate is passed as the authority to verify it by.
        if (!peer.Start({KEZ_DB_PEER, "--root", own.string(), "--server", kServer, "--naming", "studio", "--app", app,
                         "--serve", address + ":" + std::to_string(port), "--ca", m_certificate.certificate.string()}))
            return 0;
        std::string line;
        // The password goes in on the peer's input, and the peer answers with one line once it is
        // logged in.
        if (!peer.WriteLine(kez::test::kAdminPassword) || !peer.ReadLine(line, kDeadline))
            return 0;
        const auto words = Words(line);
        EXPECT_EQ(words.size(), 3u) << line;
        if (words.size() != 3 || words[0] != "ready")
            return 0;
        // The answer has three words, the session id second: "ready 7 x" returns 7. All failures
        // return 0, which callers must check, since only some of them record a test failure here.
        return std::atoi(words[1].c_str());
    }

    // Members are destroyed in reverse order, so the process objects go before the certificate and
    // the root they were started with.
    kez::test::TestServerRoot m_root{"serve-pg-first"};
    const std::filesystem::path m_secondRoot = kez::test::TestEnvironment::MakeTempDir("serve-pg-second");
    std::filesystem::path m_secondFolder;
    std::filesystem::path m_config;
    std::string m_database;
    std::optional<PgConnectionValues> m_previousEntries;
    std::string m_previousStore;
    kez::test::SServeCertificate m_certificate;
    PeerProcess m_first;
    PeerProcess m_second;
    std::uint16_t m_firstPort = 0;
    std::uint16_t m_secondPort = 0;

    static inline PgCluster* s_cluster = nullptr;
    static inline std::string s_problem;
    static inline int s_databases = 0;
};

TEST_F(ServePgStoreTest, ConsolesOfTwoServesOverOneDatabaseSeeEachOthersSessionsChangesAndMessages)
{
    PeerProcess sender;
    PeerProcess receiver;
    // Each console uses a different serve. With both on the same one, the test would pass without
    // anything crossing the database.
    const int senderSession = StartPeer(sender, "sender", "127.0.0.2", m_firstPort);
    const int receiverSession = StartPeer(receiver, "receiver", "127.0.0.3", m_secondPort);
    ASSERT_NE(senderSession, 0);
    ASSERT_NE(receiverSession, 0);

    const auto online = Words(sender.Ask("online", kDeadline));
    ASSERT_FALSE(online.empty());
    EXPECT_EQ(online[0], "ok");
    // The list asked of the first serve must hold the session opened through the second, so the
    // session ids come from one common set.
    EXPECT_NE(std::find(online.begin(), online.end(), std::to_string(receiverSession)), online.end());

    EXPECT_EQ(sender.Ask("message hello over one database", kDeadline), "ok");
    EXPECT_EQ(receiver.Ask("wait-message 10000", kDeadline), "message Administrator hello over one database");

    // A keyword added through the second serve is heard through the first.
    const auto added = Words(receiver.Ask("keyword add Forest", kDeadline));
    ASSERT_EQ(added.size(), 3u);
    ASSERT_EQ(added[0], "ok");
    const auto changed = Words(
        sender.Ask("wait-changed " + std::to_string(kez::engine::Notification::kKeywordChanged) + " 10000", kDeadline));
    ASSERT_GE(changed.size(), 3u) << "no keyword change within the wait";
    EXPECT_EQ(changed[0], "changed");
    // The keyword's id is the second word of the adding console's answer and the third of the
    // other's: after "ok 5 x", the change must read "changed y 5".
    EXPECT_EQ(changed[2], added[1]);
    EXPECT_EQ(sender.Ask("quit", kDeadline), "ok");
    EXPECT_EQ(receiver.Ask("quit", kDeadline), "ok");
}

// Both serves name the other serves of the servers kept in PostgreSQL.
class ServePgFailoverTest : public ServePgStoreTest
{
protected:
    std::string ExtraConfig() const override
    {
        // The peers are only names to hand out, and no test connects to them. They cover a host
        // name, an IPv4 address and an IPv6 address in brackets, whose own colons must not be
        // taken for the one before the port.
        return "failover.peers = serve-b.example.net:19396, 127.0.0.3:19397, [::1]:19398\nfailover.timeout = 5\n";
    }

    // The server type and the other serves the first serve's answer to opening server names;
    // nothing when the open failed.
    struct SOpened
    {
        int type = 0;
        std::vector<std::string> peers;
        // EXPECT_EQ compares two optionals through this operator, so the type and the peers,
        // including their order, must all match.
        bool operator==(const SOpened&) const = default;
        // GoogleTest finds this by argument lookup and prints readable values in a failed
        // comparison, such as "type 1" for a server without peers.
        friend void PrintTo(const SOpened& opened, std::ostream* out)
        {
            *out << "type " << opened.type;
            for (const std::string& peer : opened.peers)
                *out << ' ' << peer;
        }
    };
    // Talks to the service through the generated stub, because the test is about two fields of the
    // reply itself. An empty optional equals no expected value, so a failed open also fails the
    // caller's comparison.
    std::optional<SOpened> FailoverOf(const std::string& server) const
    {
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = m_certificate.pem;
        const auto channel = grpc::CreateChannel("127.0.0.2:" + std::to_string(m_firstPort), grpc::SslCredentials(ssl));
        const auto stub = kez::rpc::Engine::NewStub(channel);
        kez::rpc::OpenServerRequest request;
        request.set_server(server);
        request.set_port(kez::test::kPort);
        kez::rpc::OpenServerReply reply;
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + kDeadline);
        const grpc::Status status = stub->OpenServer(&context, request, &reply);
        // Two failures are told apart: the status covers the call as such, the result inside the
        // reply covers what the service made of it.
        EXPECT_TRUE(status.ok()) << status.error_message();
        EXPECT_TRUE(reply.result().ok()) << server;
        if (!status.ok() || !reply.result().ok())
            return std::nullopt;
        SOpened opened{reply.type(), {}};
        for (const auto& peer : reply.failover())
            opened.peers.push_back(peer.host() + ":" + std::to_string(peer.port()));
        return opened;
    }
};

// A server kept in PostgreSQL names the other serves and is the main server (type 2) of their
// cluster; one kept in SQLite names none and stays a standard server (type 1).
TEST_F(ServePgFailoverTest, OnlyAServerKeptInPostgresqlNamesTheOtherServes)
{
    std::string problem;
    // The first serve is already running, so it must also open a server added to its root after
    // its start.
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Local", problem)) << problem;
    EXPECT_EQ(FailoverOf(kServer), (SOpened{2, {"serve-b.example.net:19396", "127.0.0.3:19397", "[::1]:19398"}}));
    EXPECT_EQ(FailoverOf("Local"), (SOpened{1, {}}));
}

// A serve whose server's database stays unwritable for the configured time ends the
// connections of that server, so that their clients go to another serve.
TEST(ServePgStoreFailureTest, ADatabaseThatStaysUnwritableEndsTheServersConnections)
{
    if (!PgCluster::BinDir())
        GTEST_SKIP() << "PostgreSQL is not installed";
    // A cluster of its own, since stopping the shared one would break the tests that come after.
    const kez::test::TestServerRoot root{"serve-pg-failure"};
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("serve-pg-failure");
    PgCluster cluster;
    std::string problem;
    ASSERT_TRUE(cluster.Start(folder / "cluster", problem)) << problem;
    ASSERT_TRUE(cluster.CreateDatabase("failing", problem)) << problem;
    const PgConnectionValues values = cluster.Connection("failing");
    const std::string previousStore = StoreRegistry::NewServerStore();
    StoreRegistry::SetPgEntries({{kEntry, values}});
    StoreRegistry::SetNewServerStore(std::string("pg:") + kEntry);
    // The result is kept and checked only after the registry is restored. An assertion here would
    // return at once and leave the PostgreSQL settings in place for later tests.
    const bool created = kez::test::TestServerRoot::CreateServer(kServer, problem);
    StoreRegistry::SetNewServerStore(previousStore);
    StoreRegistry::SetPgEntries({});
    ASSERT_TRUE(created) << problem;

    // A timeout of 1 keeps the test short. The peer's address is only looked for in the log and
    // never connected to.
    std::string text = "failover.peers = 127.0.0.9:19396\nfailover.timeout = 1\n";
    for (const auto& [keyword, value] : values.keywords)
        text += "pg." + std::string(kEntry) + "." + keyword + " = " + value + "\n";
    const std::filesystem::path config = folder / "serve.conf";
    std::ofstream(config) << text;
    ASSERT_EQ(::chmod(config.c_str(), 0600), 0);
    kez::test::SServeCertificate certificate;
    ASSERT_TRUE(certificate.Make({"localhost", "127.0.0.1"}, problem)) << problem;
    const std::filesystem::path log = folder / "serve.log";
    PeerProcess serve;
    ASSERT_TRUE(
        serve.Start({KEZ_QZSERVER_BINARY, "serve", "--root", root.Path().string(), "--listen", "127.0.0.1:0", "--cert",
                     certificate.certificate.string(), "--key", certificate.key.string(), "--config", config.string()},
                    {}, log.string()));
    std::string line;
    ASSERT_TRUE(serve.ReadLine(line, kDeadline));
    const auto words = Words(line);
    ASSERT_EQ(words.size(), 2u) << line;
    ASSERT_EQ(words[0], "listening") << line;

    kez::rpc::SEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = static_cast<std::uint16_t>(std::atoi(words[1].c_str()));
    endpoint.rootCertificates = certificate.pem;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    // No login follows, as an open session is enough to be counted and closed.
    ASSERT_TRUE(engine->OpenSession({}, session, error)) << error.GetText();

    cluster.Stop();
    // Opens and reads the whole file on each call, because the serve keeps adding to it while the
    // test polls.
    const auto logged = [&log](const std::string& part) {
        std::ifstream in(log);
        const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return all.find(part) != std::string::npos;
    };
    EXPECT_TRUE(logged("the servers kept in PostgreSQL fail over to 127.0.0.9:19396; their connections end after 1 s "
                       "without a writable database"));
    // The closing comes only after the configured second without a database, so it has to be
    // waited for. The one session counted is the one opened above.
    EXPECT_TRUE(kez::test::WaitUntil([&] { return logged("(the server's database failed), 1 session(s) closed"); }));
    EXPECT_FALSE(engine->IsSessionActive(session));
    // The client side is released while the serve still runs, before the process is killed.
    engine.reset();
    serve.Kill();
}

} // namespace
