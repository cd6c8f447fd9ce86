// Two `qzserver serve` processes, each with a naming root of its own, serving one server whose
// data is a schema of a throwaway PostgreSQL cluster: consoles of either see each other's
// changes and sessions, one serve at a time holds the task lease, a NOTIFY sent by a role with
// no rights delivers nothing, and a restore of the database to an older point makes the
// consoles reload.

#include "PgServeSupport.h"
#include "ServedRoot.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::test::CPgSession;
using kez::test::PeerProcess;
using kez::test::Words;

namespace {

constexpr const char* kServer = "Shared";
constexpr const char* kEntry = "main";
constexpr auto kDeadline = 20s;

std::string Ask(PeerProcess& peer, const std::string& command)
{
    return peer.Ask(command, kDeadline);
}

// The session ids of an "online" answer.
std::vector<std::string> Online(PeerProcess& peer)
{
    auto words = Words(Ask(peer, "online"));
    if (words.empty() || words[0] != "ok")
        return {};
    words.erase(words.begin());
    return words;
}

bool Contains(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Serves one server kept in a database of the test's cluster from two serve processes:
// "first" on 127.0.0.2 over the root the server was made in, and, once the first holds the
// task lease, "second" on 127.0.0.3 over a root of its own with a copy of the server's folder.
class PgServesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!kez::test::PgCluster::BinDir())
            return;
        s_cluster = std::make_unique<kez::test::PgCluster>();
        if (!s_cluster->Start(kez::test::TestEnvironment::MakeTempDir("pg-serves-cluster"), s_problem))
            s_cluster.reset();
    }
    static void TearDownTestSuite() { s_cluster.reset(); }

    void SetUp() override
    {
        if (!kez::test::PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        ASSERT_TRUE(s_cluster) << s_problem;
        static std::atomic<int> made{0};
        m_database = "pgserves_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
        std::string problem;
        ASSERT_TRUE(s_cluster->CreateDatabase(m_database, problem)) << problem;

        // The server is made in the first root, its schema in the test's database.
        kez::engine::StoreRegistry::SetPgEntries({{kEntry, s_cluster->Connection(m_database)}});
        kez::engine::StoreRegistry::SetNewServerStore(std::string("pg:") + kEntry);
        const bool created = kez::test::TestServerRoot::CreateServer(kServer, problem);
        kez::engine::StoreRegistry::SetNewServerStore("");
        ASSERT_TRUE(created) << problem;
        kez::engine::SServerStore store;
        ASSERT_TRUE(kez::engine::SServerStore::Read(m_root.ServerFolder(kServer), store, problem)) << problem;
        ASSERT_EQ(store.kind, kez::engine::SServerStore::EKind::pg);
        m_schema = store.schema;
        ASSERT_FALSE(std::filesystem::exists(m_root.ServerFolder(kServer) / kez::engine::NamingService::kDatabaseFile));

        // The second root holds the same server: its folder's store file and key.
        m_secondRoot = kez::test::TestEnvironment::MakeTempDir("pg-serves-second");
        std::error_code ec;
        std::filesystem::create_directories(m_secondRoot / "LOCALHOST", ec);
        std::filesystem::copy(m_root.ServerFolder(kServer), m_secondRoot / "LOCALHOST" / kServer,
                              std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();

        m_config = kez::test::TestEnvironment::MakeTempDir("pg-serves-config") / "serve.conf";
        ASSERT_TRUE(kez::test::WritePgServeConfig(m_config, kEntry, s_cluster->Connection(m_database), problem))
            << problem;
        ASSERT_TRUE(m_watch.Open(s_cluster->Connection(m_database), problem)) << problem;
        ASSERT_TRUE(m_certificate.Make({"localhost", "127.0.0.1", "127.0.0.2", "127.0.0.3"}, problem)) << problem;

        // A long expiry, so that a busy machine delaying a renewal does not move the lease.
        const std::vector<std::string> extra = {"--config", m_config.string(),     "--task-lease",
                                                "50",       "--task-lease-expiry", "3000"};
        m_firstPort =
            kez::test::StartServe(m_first, KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate, "127.0.0.2:0", extra);
        ASSERT_NE(m_firstPort, 0);
        ASSERT_TRUE(WaitForLeaseHolder(m_first.Pid()));
        m_secondPort =
            kez::test::StartServe(m_second, KEZ_QZSERVER_BINARY, m_secondRoot, m_certificate, "127.0.0.3:0", extra);
        ASSERT_NE(m_secondPort, 0);
    }

    void TearDown() override
    {
        for (PeerProcess* serve : {&m_first, &m_second}) {
            if (serve->Pid() > 0 && serve->Signal(SIGTERM))
                serve->Wait();
        }
        m_watch.Close();
        kez::engine::StoreRegistry::SetPgEntries({});
        if (s_cluster && !m_database.empty()) {
            std::string ignored;
            s_cluster->DropDatabase(m_database, ignored);
        }
        std::error_code ec;
        if (!m_secondRoot.empty())
            std::filesystem::remove_all(m_secondRoot, ec);
        if (!m_config.empty())
            std::filesystem::remove_all(m_config.parent_path(), ec);
    }

    // The process that holds the server's task lease, 0 for none or when it cannot be read.
    std::int64_t LeaseHolder()
    {
        std::string problem;
        if (!m_watch.IsOpen() && !m_watch.Open(s_cluster->Connection(m_database), problem))
            return 0;
        std::optional<std::string> pid;
        if (!m_watch.Value("SELECT pid FROM " + m_watch.Identifier(m_schema) + ".engine_task_lease WHERE id = 1", {},
                           pid, problem) ||
            !pid)
            return 0;
        return std::atoll(pid->c_str());
    }

    bool WaitForLeaseHolder(pid_t pid)
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (LeaseHolder() != pid) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // A console process logged in as the Administrator through the serve of the root at
    // address; its session, 0 when it did not log in.
    int StartPeer(PeerProcess& peer, const std::string& app, const std::filesystem::path& root,
                  const std::string& address, std::uint16_t port)
    {
        if (!peer.Start({KEZ_DB_PEER, "--root", root.string(), "--server", kServer, "--naming", "studio", "--app", app,
                         "--serve", address + ":" + std::to_string(port), "--ca", m_certificate.certificate.string()}))
            return 0;
        m_lastLine.clear();
        if (!peer.WriteLine(kez::test::kAdminPassword) || !peer.ReadLine(m_lastLine, kDeadline))
            return 0;
        const auto words = Words(m_lastLine);
        if (words.size() != 3 || words[0] != "ready")
            return 0;
        return std::atoi(words[1].c_str());
    }

    int StartFirstPeer(PeerProcess& peer, const std::string& app)
    {
        return StartPeer(peer, app, m_root.Path(), "127.0.0.2", m_firstPort);
    }
    int StartSecondPeer(PeerProcess& peer, const std::string& app)
    {
        return StartPeer(peer, app, m_secondRoot, "127.0.0.3", m_secondPort);
    }

    // Adds a keyword through writer and waits until listener hears it (kind 18); whether it did.
    static bool AddKeywordHeard(PeerProcess& writer, PeerProcess& listener, const std::string& name)
    {
        const auto added = Words(Ask(writer, "keyword add " + name));
        EXPECT_EQ(added.size(), 3u) << name;
        if (added.size() != 3 || added[0] != "ok")
            return false;
        for (int i = 0; i < 5; ++i) {
            const auto change = Words(Ask(listener, "wait-changed 18 10000"));
            if (change.size() != 5)
                return false;
            if (change[2] == added[1])
                return true;
        }
        return false;
    }

    static inline std::unique_ptr<kez::test::PgCluster> s_cluster;
    static inline std::string s_problem;

    kez::test::TestServerRoot m_root{"pg-serves"};
    std::filesystem::path m_secondRoot;
    std::filesystem::path m_config;
    std::string m_database;
    std::string m_schema;
    CPgSession m_watch;
    kez::test::SServeCertificate m_certificate;
    PeerProcess m_first;
    PeerProcess m_second;
    std::uint16_t m_firstPort = 0;
    std::uint16_t m_secondPort = 0;
    // The last line a console started wrote on its login.
    std::string m_lastLine;
};

TEST_F(PgServesTest, ConsolesOfEitherServeSeeEachOthersSessionsAndChanges)
{
    PeerProcess first;
    PeerProcess second;
    const int firstSession = StartFirstPeer(first, "first");
    ASSERT_NE(firstSession, 0) << m_lastLine;
    const int secondSession = StartSecondPeer(second, "second");
    ASSERT_NE(secondSession, 0) << m_lastLine;

    // Both sessions are the server's, whichever serve is asked.
    for (PeerProcess* peer : {&first, &second}) {
        const auto online = Online(*peer);
        EXPECT_TRUE(Contains(online, std::to_string(firstSession))) << "from " << (peer == &first ? "first" : "second");
        EXPECT_TRUE(Contains(online, std::to_string(secondSession)))
            << "from " << (peer == &first ? "first" : "second");
    }

    struct SCase
    {
        const char* label;
        PeerProcess* writer;
        PeerProcess* listener;
    };
    const SCase cases[] = {{"first to second", &first, &second}, {"second to first", &second, &first}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(AddKeywordHeard(*c.writer, *c.listener, std::string("keyword ") + c.label));
        EXPECT_EQ(Ask(*c.writer, std::string("message hello ") + c.label), "ok");
        // To every session of the server, the sender's own among them.
        for (PeerProcess* peer : {c.listener, c.writer})
            EXPECT_EQ(Ask(*peer, "wait-message 10000"), std::string("message Administrator hello ") + c.label);
    }

    // A session disconnected through the other serve is gone for both.
    EXPECT_EQ(Ask(first, "disconnect " + std::to_string(secondSession)), "ok");
    EXPECT_EQ(Ask(second, "wait-lost 10000"), "lost");
    EXPECT_TRUE(kez::test::WaitUntil([&] { return !Contains(Online(first), std::to_string(secondSession)); }));
    EXPECT_EQ(Ask(first, "quit"), "ok");
}

TEST_F(PgServesTest, OneServeHoldsTheTaskLeaseUntilItStops)
{
    // The second serve leaves the lease to the first while the first renews it.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(LeaseHolder(), m_first.Pid()) << "look " << i;
        std::this_thread::sleep_for(25ms);
    }
    const pid_t first = m_first.Pid();
    ASSERT_TRUE(m_first.Signal(SIGTERM));
    const int status = m_first.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Released on the way out.
    EXPECT_NE(LeaseHolder(), first);
    EXPECT_TRUE(WaitForLeaseHolder(m_second.Pid()));
}

TEST_F(PgServesTest, AKilledLeaseHolderLeavesTheLeaseToTheOther)
{
    PeerProcess survivor;
    ASSERT_NE(StartSecondPeer(survivor, "survivor"), 0) << m_lastLine;
    ASSERT_EQ(LeaseHolder(), m_first.Pid());
    const int status = m_first.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(WaitForLeaseHolder(m_second.Pid()));
    // The console of the other serve carries on.
    PeerProcess again;
    ASSERT_NE(StartSecondPeer(again, "again"), 0) << m_lastLine;
    EXPECT_TRUE(AddKeywordHeard(again, survivor, "after the kill"));
}

// The channel the stores of the schema listen on: "kez_" and the 32-bit FNV-1a hash of its
// name in hex.
std::string ChannelOf(const std::string& schema)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : schema) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return std::string("kez_") + hex;
}

TEST_F(PgServesTest, ANotifyOfARoleWithNoRightsDeliversNothing)
{
    PeerProcess first;
    PeerProcess second;
    ASSERT_NE(StartFirstPeer(first, "first"), 0) << m_lastLine;
    ASSERT_NE(StartSecondPeer(second, "second"), 0) << m_lastLine;
    std::string problem;
    // Roles belong to the cluster: one of this test's own.
    const std::string role = m_database + "_intruder";
    ASSERT_TRUE(s_cluster->Execute(m_database, "CREATE ROLE " + role + " LOGIN", problem)) << problem;

    kez::engine::PgConnectionValues values = s_cluster->Connection(m_database);
    values.Set("user", role);
    CPgSession intruder;
    ASSERT_TRUE(intruder.Open(values, problem)) << problem;
    // The role reads nothing of the server.
    std::optional<std::string> ignored;
    EXPECT_FALSE(
        intruder.Value("SELECT COUNT(*) FROM " + intruder.Identifier(m_schema) + ".kez_store", {}, ignored, problem));
    const std::string channel = ChannelOf(m_schema);
    // Empty, text that looks like a change or a message, and a flood.
    const char* payloads[] = {"", "18 1 256", "message Administrator forged", "{\"version\": 999999}"};
    for (const char* payload : payloads) {
        ASSERT_TRUE(intruder.Value("SELECT pg_notify($1, $2)", {channel, payload}, ignored, problem)) << problem;
    }
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(intruder.Execute("NOTIFY " + intruder.Identifier(channel), problem)) << problem;

    for (PeerProcess* peer : {&first, &second}) {
        EXPECT_EQ(Ask(*peer, "wait-changed 18 1000"), "timeout");
        EXPECT_EQ(Ask(*peer, "wait-message 300"), "timeout");
        EXPECT_EQ(Ask(*peer, "wait-lost 300"), "timeout");
    }
    // Both stay connected and still hear real changes.
    EXPECT_TRUE(AddKeywordHeard(first, second, "after the notifies"));
    EXPECT_TRUE(AddKeywordHeard(second, first, "after the notifies too"));
    intruder.Close();
    EXPECT_TRUE(s_cluster->Execute(m_database, "DROP ROLE " + role, problem)) << problem;
}

TEST_F(PgServesTest, ARestoreToAnOlderPointMakesTheConsolesReload)
{
    PeerProcess first;
    PeerProcess second;
    ASSERT_NE(StartFirstPeer(first, "first"), 0) << m_lastLine;
    ASSERT_NE(StartSecondPeer(second, "second"), 0) << m_lastLine;
    ASSERT_TRUE(AddKeywordHeard(first, second, "before"));

    // The server's schema as it is now.
    const auto bin = kez::test::PgCluster::BinDir();
    ASSERT_TRUE(bin);
    std::filesystem::path folder;
    std::string problem;
    ASSERT_TRUE(kez::test::PgCluster::MakeOwnerFolder("/tmp/kzpgf-XXXXXX", folder, problem)) << problem;
    const std::filesystem::path dump = folder / "server.sql";
    const kez::engine::PgConnectionValues values = s_cluster->Connection(m_database);
    const std::vector<std::string> connection = {"-h", values.Find("host"), "-p", values.Find("port"),
                                                 "-U", values.Find("user")};
    std::vector<std::string> pgDump = {(*bin / "pg_dump").string(), "-n", m_schema, "-f", dump.string()};
    pgDump.insert(pgDump.end(), connection.begin(), connection.end());
    pgDump.push_back(m_database);
    std::string output;
    ASSERT_TRUE(kez::test::PgCluster::RunAsOwner(pgDump, output)) << output;

    ASSERT_TRUE(AddKeywordHeard(first, second, "after"));

    // The dump restored into a new database that then takes the old one's place.
    const std::string restored = m_database + "_restored";
    ASSERT_TRUE(s_cluster->CreateDatabase(restored, problem)) << problem;
    std::vector<std::string> psql = {(*bin / "psql").string(), "-X", "-q",         "-v",
                                     "ON_ERROR_STOP=1",        "-f", dump.string()};
    psql.insert(psql.end(), connection.begin(), connection.end());
    psql.insert(psql.end(), {"-d", restored});
    ASSERT_TRUE(kez::test::PgCluster::RunAsOwner(psql, output)) << output;
    m_watch.Close();
    ASSERT_TRUE(s_cluster->DropDatabase(m_database, problem)) << problem;
    ASSERT_TRUE(
        s_cluster->Execute("postgres", "ALTER DATABASE \"" + restored + "\" RENAME TO \"" + m_database + "\"", problem))
        << problem;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    // Every console of either serve loses its connection rather than missing what was undone.
    EXPECT_EQ(Ask(first, "wait-lost 20000"), "lost");
    EXPECT_EQ(Ask(second, "wait-lost 20000"), "lost");

    // Logged in again, each sees the older state: "before" is there, "after" is not.
    struct SCase
    {
        const char* label;
        bool firstServe;
    };
    for (const SCase c : {SCase{"first", true}, SCase{"second", false}}) {
        SCOPED_TRACE(c.label);
        // The serve may still be on its way back to the database.
        std::unique_ptr<PeerProcess> again;
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!again && std::chrono::steady_clock::now() < end) {
            auto peer = std::make_unique<PeerProcess>();
            if ((c.firstServe ? StartFirstPeer(*peer, "again") : StartSecondPeer(*peer, "again")) != 0)
                again = std::move(peer);
            else
                std::this_thread::sleep_for(200ms);
        }
        ASSERT_TRUE(again) << m_lastLine;
        EXPECT_TRUE(Ask(*again, "keyword add before").starts_with("error ")) << "the restored state has it";
        if (c.firstServe)
            EXPECT_TRUE(Ask(*again, "keyword add after").starts_with("ok ")) << "the restored state lacks it";
        else
            EXPECT_TRUE(Ask(*again, "keyword add after").starts_with("error ")) << "added again through the first";
        EXPECT_EQ(Ask(*again, "quit"), "ok");
    }
}

} // namespace
