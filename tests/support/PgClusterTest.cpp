/*
 * Checks the cluster helper against real PostgreSQL servers, then the fixture program and the test
 * programs' PostgreSQL run that build on it. The first two fixtures start a new cluster for each
 * case, the second one with a standby, and rely on the members' destructors to stop them. Later
 * cases start other processes, either the fixture program or this test binary with a filter for a
 * single case, and judge them by exit code and printed text. Forked children leave through _exit,
 * so that they do not stop the parent's server.
 */
#include "support/PgCluster.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "support/PeerProcess.h"
#include "support/PgConnect.h"
#include "support/PgEngineRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kez::test::PgCluster;
using namespace std::chrono_literals;

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

// The first column of the first row of query, or "error: <message>".
std::string QueryOne(const kez::engine::PgConnectionValues& values, const std::string& query)
{
    const std::unique_ptr<PGconn, ConnectionCloser> connection(kez::test::ConnectPg(values));
    // A null connection ends up here as well: libpq reports a bad status for it and still gives a
    // message.
    if (PQstatus(connection.get()) != CONNECTION_OK)
        return std::string("error: ") + PQerrorMessage(connection.get());
    PGresult* result = PQexec(connection.get(), query.c_str());
    // Stays empty for no rows, for NULL and for an empty text alike. Failures begin with "error:
    // ", which the cases search for.
    std::string value;
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        value = std::string("error: ") + PQresultErrorMessage(result);
    else if (PQntuples(result) > 0)
        value = PQgetvalue(result, 0, 0);
    PQclear(result);
    return value;
}

std::string QueryOne(const PgCluster& cluster, const std::string& database, const std::string& query)
{
    return QueryOne(cluster.Connection(database), query);
}

// Runs argv with the extra environment entries; its exit code (-1 when it did not exit) and
// everything it wrote on its standard output and error.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string& output,
               pid_t* pid = nullptr)
{
    // Standard error goes to a file in a folder of its own, apart from the lines read from
    // standard output.
    const std::filesystem::path errors = kez::test::TestEnvironment::MakeTempDir("run") / "stderr";
    kez::test::PeerProcess process;
    if (!process.Start(argv, environment, errors.string()))
        return -1;
    process.CloseInput();
    if (pid != nullptr)
        *pid = process.Pid();
    output.clear();
    std::string line;
    // Each line gets its newline back, so that searches in output see the text as it was printed.
    while (process.ReadLine(line, 120s))
        output += line + '\n';
    const int status = process.Wait();
    // Read only after Wait, when the program can add nothing more. Its errors therefore come after
    // all of its standard output, whatever the order in which they were written.
    std::ifstream in(errors);
    std::string text;
    std::getline(in, text, '\0');
    output += text;
    // A program killed by a signal gives -1, as does one that could not be started, so neither can
    // pass for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ThisProgram()
{
    // The link leads to the running binary, so a case can start this same test program again
    // whatever the current directory is.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

template <typename Body> std::chrono::milliseconds Timed(Body body)
{
    // The body runs once, in the calling thread, and hands its result out through a captured
    // variable. Assertions belong after the call, since a failing ASSERT inside the lambda would
    // only leave the lambda.
    const auto begin = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
}

// Each case gets a cluster of its own, so databases and tables of one case cannot disturb another,
// at the price of one initdb and server start per case.
class PgClusterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the body of the case from running, so the cases themselves need no
        // check for PostgreSQL.
        if (!PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        m_folder = kez::test::TestEnvironment::MakeTempDir("pg");
        std::string problem;
        bool started = false;
        const auto took = Timed([&] { started = m_cluster.Start(m_folder, problem); });
        ASSERT_TRUE(started) << problem;
        RecordProperty("cluster_start_ms", static_cast<int>(took.count()));
    }

    std::filesystem::path m_folder;
    PgCluster m_cluster;
};

// Compares what the connection values promise with what the server itself reports, so that a
// setting lost on the way to the server shows up.
TEST_F(PgClusterTest, ListensOnlyOnASocketInItsOwnFolder)
{
    const std::string socketDir = m_cluster.Connection("postgres").Find("host");
    ASSERT_FALSE(socketDir.empty());
    // Well below the 107 bytes of a socket path, and never the system cluster's folder.
    EXPECT_LT(socketDir.size(), 40u) << socketDir;
    // rfind from position 0 tests whether the text begins with "/tmp/". A folder such as
    // "/tmp/kzpgs-a1B2c3" has 17 characters, far below the limit of 40 above.
    EXPECT_EQ(socketDir.rfind("/tmp/", 0), 0u) << socketDir;
    EXPECT_EQ(QueryOne(m_cluster, "postgres", "SHOW listen_addresses"), "");
    EXPECT_EQ(QueryOne(m_cluster, "postgres", "SHOW unix_socket_directories"), socketDir);
    // PostgreSQL names its socket file after the port, here ".s.PGSQL.5432"; that file is where
    // libpq connects.
    EXPECT_TRUE(std::filesystem::exists(socketDir + "/.s.PGSQL." + m_cluster.Connection("postgres").Find("port")));
    const std::string dataDir = QueryOne(m_cluster, "postgres", "SHOW data_directory");
    EXPECT_NE(dataDir.find("/tmp/"), std::string::npos) << dataDir;
    // Start was called without durable, so fsync has to be off.
    EXPECT_EQ(QueryOne(m_cluster, "postgres", "SHOW fsync"), "off");
}

TEST_F(PgClusterTest, DatabasesAreSeparateUtf8AndCompareBytes)
{
    std::string problem;
    // Overwritten in each round, so the recorded property is the time of the second database
    // alone.
    std::chrono::milliseconds took{};
    for (const char* name : {"first", "second"}) {
        bool made = false;
        took = Timed([&] { made = m_cluster.CreateDatabase(name, problem); });
        ASSERT_TRUE(made) << name << ": " << problem;
    }
    RecordProperty("create_database_ms", static_cast<int>(took.count()));
    ASSERT_TRUE(
        m_cluster.Execute("first", "CREATE TABLE only_here (id BIGINT); INSERT INTO only_here VALUES (7)", problem))
        << problem;
    EXPECT_EQ(QueryOne(m_cluster, "first", "SELECT id FROM only_here"), "7");
    // The table made in the first database must be unknown in the second, although both were
    // copied from the same template.
    EXPECT_NE(QueryOne(m_cluster, "second", "SELECT id FROM only_here").find("does not exist"), std::string::npos);

    struct SCase
    {
        const char* query;
        const char* expected;
    };
    // The comparisons hold by byte value: 'B' is 0x42 and 'a' 0x61, while 'z' is 0x7A and 'ä'
    // begins with 0xC3 in UTF-8. A language's own collation would usually order both pairs the
    // other way. The length of 1 shows that characters are counted, not the two bytes of 'ä'.
    const std::vector<SCase> cases = {
        {"SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()", "UTF8"},
        {"SELECT datcollate FROM pg_database WHERE datname = current_database()", "C"},
        {"SELECT datctype FROM pg_database WHERE datname = current_database()", "C"},
        // By bytes, as SQLite compares texts: upper case before lower case, ä after z.
        {"SELECT 'B' < 'a'", "t"},
        {"SELECT 'z' < 'ä'", "t"},
        {"SELECT length('ä')", "1"},
    };
    for (const SCase& c : cases) {
        for (const char* name : {"first", "second"})
            EXPECT_EQ(QueryOne(m_cluster, name, c.query), c.expected) << name << ": " << c.query;
    }
}

TEST_F(PgClusterTest, DatabasesAreMadeFromTheTemplate)
{
    std::string problem;
    // Puts a mark into the template itself; only a database copied from it can have this table.
    // Execute has closed its connection by the time CreateDatabase runs, which PostgreSQL needs
    // for copying a template.
    ASSERT_TRUE(m_cluster.Execute("kez_template", "CREATE TABLE from_template (id BIGINT)", problem)) << problem;
    ASSERT_TRUE(m_cluster.CreateDatabase("copy", problem)) << problem;
    EXPECT_EQ(QueryOne(m_cluster, "copy", "SELECT count(*) FROM from_template"), "0");
}

TEST_F(PgClusterTest, DropEndsOpenConnections)
{
    std::string problem;
    ASSERT_TRUE(m_cluster.CreateDatabase("busy", problem)) << problem;
    const kez::engine::PgConnectionValues values = m_cluster.Connection("busy");
    // Held open over the drop on purpose: a plain DROP DATABASE would be refused while this
    // session exists.
    const std::unique_ptr<PGconn, ConnectionCloser> open(kez::test::ConnectPg(values));
    ASSERT_EQ(PQstatus(open.get()), CONNECTION_OK) << PQerrorMessage(open.get());

    EXPECT_TRUE(m_cluster.DropDatabase("busy", problem)) << problem;
    EXPECT_EQ(QueryOne(m_cluster, "postgres", "SELECT count(*) FROM pg_database WHERE datname = 'busy'"), "0");
    // A new connection has to fail too, now because the database is gone.
    EXPECT_NE(QueryOne(m_cluster, "busy", "SELECT 1").find("error:"), std::string::npos);
    // Dropping what is gone is no fault (a run that ended before its database was made).
    EXPECT_TRUE(m_cluster.DropDatabase("busy", problem)) << problem;
}

TEST_F(PgClusterTest, AnotherProcessAttaches)
{
    std::string problem;
    ASSERT_TRUE(m_cluster.CreateDatabase("shared", problem)) << problem;
    ASSERT_TRUE(m_cluster.Execute("shared", "CREATE TABLE seen (who TEXT)", problem)) << problem;

    // The child inherits a copy of m_cluster that still counts as owner. It must leave through
    // _exit, which runs no destructors, or it would stop the server under the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PgCluster attached;
        std::string childProblem;
        const bool ok = attached.Attach(m_folder, childProblem) &&
                        attached.Execute("shared", "INSERT INTO seen VALUES ('child')", childProblem);
        // An attached cluster is another's: its Stop and end leave the server running.
        attached.Stop();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Asked after the child has ended, this shows two things: the child's row arrived, and the
    // server survived the child's Stop.
    EXPECT_EQ(QueryOne(m_cluster, "shared", "SELECT who FROM seen"), "child");
}

TEST_F(PgClusterTest, AttachFailsWhereNoClusterRuns)
{
    PgCluster other;
    std::string problem;
    // An empty folder has no pointer file, so Attach fails before it tries to connect.
    EXPECT_FALSE(other.Attach(kez::test::TestEnvironment::MakeTempDir("nopg"), problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(other.IsRunning());

    const std::filesystem::path folder = m_folder;
    // Stop removes the pointer file along with the server, so the folder that worked before now
    // looks like one where no cluster was started.
    m_cluster.Stop();
    EXPECT_FALSE(other.Attach(folder, problem));
}

// A streaming standby of the cluster above, with a table on both.
class PgStandbyTest : public PgClusterTest
{
protected:
    void SetUp() override
    {
        PgClusterTest::SetUp();
        // An ASSERT or a skip in the base SetUp returns from that function alone. Without this
        // check the lines below would go on with a cluster that does not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string problem;
        // Database and table are made before the copy, so the standby has them from its start and
        // the cases need not wait for them.
        ASSERT_TRUE(m_cluster.CreateDatabase("shop", problem)) << problem;
        ASSERT_TRUE(m_cluster.Execute("shop", "CREATE TABLE items (id BIGINT PRIMARY KEY)", problem)) << problem;
        ASSERT_TRUE(m_standby.StartStandby(m_cluster, kez::test::TestEnvironment::MakeTempDir("pgstandby"), problem))
            << problem;
    }

    // Whether the cluster is in recovery: "t", "f" or "error: <message>".
    static std::string InRecovery(const PgCluster& cluster)
    {
        std::string problem;
        bool inRecovery = false;
        if (!cluster.IsInRecovery(problem, inRecovery))
            return "error: " + problem;
        return inRecovery ? "t" : "f";
    }

    // As a member of the derived class it is destroyed before m_cluster, so the standby stops
    // before the primary it streams from.
    PgCluster m_standby;
};

TEST_F(PgStandbyTest, ARowWrittenOnThePrimaryReachesTheStandby)
{
    EXPECT_EQ(InRecovery(m_cluster), "f");
    EXPECT_EQ(InRecovery(m_standby), "t");
    // The port is the same on both servers, so the socket folder is what tells their connection
    // values apart.
    EXPECT_NE(m_standby.Connection("shop").Find("host"), m_cluster.Connection("shop").Find("host"));
    EXPECT_NE(QueryOne(m_standby, "shop", "SHOW data_directory"), QueryOne(m_cluster, "shop", "SHOW data_directory"));
    EXPECT_EQ(QueryOne(m_standby, "shop", "SHOW fsync"), "off");

    std::string problem;
    ASSERT_TRUE(m_cluster.Execute("shop", "INSERT INTO items VALUES (7)", problem)) << problem;
    // Replay runs a little behind the primary, so reading the standby without this wait could miss
    // the row.
    ASSERT_TRUE(m_standby.WaitForReplay(m_cluster, problem)) << problem;
    EXPECT_EQ(QueryOne(m_standby, "shop", "SELECT string_agg(id::text, ',') FROM items"), "7");
    ASSERT_TRUE(m_cluster.Execute("shop", "UPDATE items SET id = 8", problem)) << problem;
    // Each wait takes the primary's position anew; the one before the UPDATE says nothing about
    // this change.
    ASSERT_TRUE(m_standby.WaitForReplay(m_cluster, problem)) << problem;
    EXPECT_EQ(QueryOne(m_standby, "shop", "SELECT string_agg(id::text, ',') FROM items"), "8");
}

TEST_F(PgStandbyTest, TheStandbyRefusesWritesUntilPromoted)
{
    struct SCase
    {
        const char* database;
        const char* sql;
    };
    // Two writes in a database and one that concerns the whole server. The same list is used
    // twice: each must fail on the standby and succeed once it is promoted.
    const std::vector<SCase> writes = {
        {"shop", "INSERT INTO items VALUES (1)"},
        {"shop", "CREATE TABLE more (id BIGINT)"},
        {"postgres", "CREATE DATABASE other TEMPLATE kez_template"},
    };
    std::string problem;
    for (const SCase& c : writes) {
        EXPECT_FALSE(m_standby.Execute(c.database, c.sql, problem)) << c.sql;
        EXPECT_NE(problem.find("read-only"), std::string::npos) << c.sql << ": " << problem;
    }
    // Only a standby is promoted.
    EXPECT_FALSE(m_cluster.Promote(problem));

    // Promote returns only when the server reports that recovery is over, so the writes can follow
    // at once.
    ASSERT_TRUE(m_standby.Promote(problem)) << problem;
    EXPECT_EQ(InRecovery(m_standby), "f");
    for (const SCase& c : writes)
        EXPECT_TRUE(m_standby.Execute(c.database, c.sql, problem)) << c.sql << ": " << problem;
    // One row, since the refused INSERT left nothing and the repeated one went in. The old primary
    // still has none: after the promotion the two servers go separate ways.
    EXPECT_EQ(QueryOne(m_standby, "shop", "SELECT count(*) FROM items"), "1");
    EXPECT_EQ(QueryOne(m_cluster, "shop", "SELECT count(*) FROM items"), "0");
}

TEST_F(PgStandbyTest, AfterThePrimaryCrashesTheReadWriteValuesReachThePromotedStandby)
{
    // Built once and used before the crash, during the outage and after the promotion, as a client
    // with fixed settings would do it.
    const kez::engine::PgConnectionValues both = PgCluster::Connection({&m_cluster, &m_standby}, "shop");
    const kez::engine::PgConnectionValues primary = m_cluster.Connection("shop");
    const kez::engine::PgConnectionValues standby = m_standby.Connection("shop");
    EXPECT_EQ(both.Find("host"), primary.Find("host") + "," + standby.Find("host"));
    EXPECT_EQ(both.Find("port"), primary.Find("port") + "," + standby.Find("port"));
    EXPECT_EQ(both.Find("target_session_attrs"), "read-write");
    // Asked while both servers run; the data folder later tells which server answered, and a
    // crashed one can no longer be asked.
    const std::string primaryData = QueryOne(primary, "SHOW data_directory");
    const std::string standbyData = QueryOne(standby, "SHOW data_directory");
    EXPECT_EQ(QueryOne(both, "SHOW data_directory"), primaryData);
    // The standby's turn in the list does not matter while it is one.
    EXPECT_EQ(QueryOne(PgCluster::Connection({&m_standby, &m_cluster}, "shop"), "SHOW data_directory"), primaryData);

    std::string problem;
    ASSERT_TRUE(m_cluster.Execute("shop", "INSERT INTO items VALUES (7)", problem)) << problem;
    // Streaming does not hold up the primary's commits, so without this wait the row could be lost
    // in the crash and the check for "7" below would fail by chance.
    ASSERT_TRUE(m_standby.WaitForReplay(m_cluster, problem)) << problem;
    ASSERT_TRUE(m_cluster.Crash(problem)) << problem;
    EXPECT_FALSE(m_cluster.IsRunning());
    // The values must stay as they were although the server is gone, so that a client's attempt
    // fails at the connection and not for want of an address.
    EXPECT_EQ(m_cluster.Connection("shop").keywords, primary.keywords);
    EXPECT_EQ(QueryOne(primary, "SELECT 1").rfind("error: ", 0), 0u);
    // Refused by the object itself, which no longer counts as running, as is the second Crash.
    EXPECT_FALSE(m_cluster.Execute("shop", "SELECT 1", problem));
    EXPECT_FALSE(m_cluster.Crash(problem));
    // Nothing takes writes until the standby is promoted.
    EXPECT_EQ(QueryOne(both, "SELECT 1").rfind("error: ", 0), 0u);

    ASSERT_TRUE(m_standby.Promote(problem)) << problem;
    // The same values now lead to the other server: the first host does not answer, and the second
    // has begun to take writes.
    EXPECT_EQ(QueryOne(both, "SHOW data_directory"), standbyData);
    EXPECT_EQ(QueryOne(both, "SELECT string_agg(id::text, ',') FROM items"), "7");
    // RETURNING makes the INSERT give a row; QueryOne treats a result without rows of its own kind
    // as an error.
    EXPECT_EQ(QueryOne(both, "INSERT INTO items VALUES (8) RETURNING id"), "8");

    // The crashed cluster's folders stay until Stop.
    EXPECT_TRUE(std::filesystem::exists(primaryData)) << primaryData;
    // Stop has no server to end after a crash, but it still has to remove the folders.
    m_cluster.Stop();
    EXPECT_FALSE(std::filesystem::exists(primaryData)) << primaryData;
}

// The CTest fixture's program: start leaves the cluster running for the suites' processes,
// stop ends it and removes its folders.
class PgClusterProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        // The "cluster" folder is not made here. The program makes it on start and removes it on
        // stop, which lets a case check that it is gone.
        m_folder = kez::test::TestEnvironment::MakeTempDir("pgfixture") / "cluster";
    }

    int Run(const char* command, std::string& output)
    {
        return RunProgram({KEZ_PGCLUSTER_BINARY, command, m_folder.string()}, {}, output);
    }

    std::filesystem::path m_folder;
};

TEST_F(PgClusterProgramTest, StartLeavesTheClusterRunningUntilStop)
{
    std::string output;
    ASSERT_EQ(Run("start", output), 0) << output;
    EXPECT_NE(output.find("started"), std::string::npos) << output;
    std::string dataDir;
    {
        // The scope ends this attached object before the stop command. Being no owner, it leaves
        // the server running for the program to stop.
        PgCluster cluster;
        std::string problem;
        ASSERT_TRUE(cluster.Attach(m_folder, problem)) << problem;
        dataDir = QueryOne(cluster, "postgres", "SHOW data_directory");
        ASSERT_TRUE(std::filesystem::exists(dataDir)) << dataDir;
    }

    ASSERT_EQ(Run("stop", output), 0) << output;
    // The program removes the whole folder, while PgCluster::Stop takes only the pointer file out
    // of it.
    EXPECT_FALSE(std::filesystem::exists(m_folder));
    EXPECT_FALSE(std::filesystem::exists(dataDir)) << dataDir;
    PgCluster cluster;
    std::string problem;
    EXPECT_FALSE(cluster.Attach(m_folder, problem));
}

TEST_F(PgClusterProgramTest, StartEndsAClusterThatAnEarlierRunLeft)
{
    std::string output;
    ASSERT_EQ(Run("start", output), 0) << output;
    std::string earlierData;
    {
        PgCluster cluster;
        std::string problem;
        ASSERT_TRUE(cluster.Attach(m_folder, problem)) << problem;
        // The data folder gets a random name for each new cluster, so it serves to tell the
        // earlier cluster from the next.
        earlierData = QueryOne(cluster, "postgres", "SHOW data_directory");
    }
    // No stop: the earlier run was interrupted.
    ASSERT_EQ(Run("start", output), 0) << output;
    // The second start attached to the cluster it found, took it over and stopped it, which
    // removed this folder before a new one was made.
    EXPECT_FALSE(std::filesystem::exists(earlierData)) << earlierData;
    PgCluster cluster;
    std::string problem;
    ASSERT_TRUE(cluster.Attach(m_folder, problem)) << problem;
    EXPECT_NE(QueryOne(cluster, "postgres", "SHOW data_directory"), earlierData);
    // No object in this process owns the cluster, so it has to be stopped through the program, or
    // its server would outlive the test.
    EXPECT_EQ(Run("stop", output), 0) << output;
}

TEST_F(PgClusterProgramTest, StopWithoutAClusterFails)
{
    std::string output;
    // Exit code 1 stands for a missing cluster; the message went to standard error, which
    // RunProgram adds to output.
    EXPECT_EQ(Run("stop", output), 1) << output;
    EXPECT_NE(output.find("no cluster was started"), std::string::npos) << output;
    // An unknown command ends with 2 before the folder is looked at.
    EXPECT_EQ(RunProgram({KEZ_PGCLUSTER_BINARY, "restart", m_folder.string()}, {}, output), 2) << output;
}

// The PostgreSQL run of a test program: run as "pg.PgEngineRunTest..." under the CTest fixture,
// and by hand from the cases below.
TEST(PgEngineRunTest, RegistersThisProcessDatabase)
{
    if (!kez::test::IsPgEngineRun())
        GTEST_SKIP() << "not a PostgreSQL run";
    const PgCluster* cluster = kez::test::PgEngineCluster();
    ASSERT_NE(cluster, nullptr);
    const std::string database = kez::test::PgEngineDatabase();
    // A name such as "t_4711_9f3c" fits: digits first, then lower-case hex digits. A case below
    // checks that the first number is the process id.
    EXPECT_TRUE(std::regex_match(database, std::regex("t_[0-9]+_[0-9a-f]+"))) << database;
    // Handed down to the processes this one starts.
    const char* handedDown = std::getenv("KEZ_TEST_PG_DATABASE");
    // A missing variable is compared as an empty string, since making a std::string from a null
    // pointer is not allowed.
    EXPECT_EQ(handedDown != nullptr ? handedDown : "", database);
    EXPECT_EQ(kez::engine::StoreRegistry::NewServerStore(), "pg:test");
    const auto entry = kez::engine::StoreRegistry::FindPgEntry("test");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Find("dbname"), database);
    EXPECT_EQ(QueryOne(*cluster, database, "SELECT current_database()"), database);
    // This line is the way back to a parent process: DatabaseNamed searches the output of the
    // started program for it.
    std::printf("database %s\n", database.c_str());
}

// CTest's PostgreSQL run attaches to the fixture's cluster and starts none of its own (a process
// that dies leaves at most a database there, which the fixture's stop removes).
TEST(PgEngineRunTest, WhileTheFixturesClusterRunsTheRunUsesIt)
{
    const std::filesystem::path fixture = KEZ_PG_FIXTURE_CLUSTER;
    // The pointer file shows that the fixture has started its cluster. Without it, as in a run by
    // hand, there is nothing to compare and the case is skipped.
    if (!kez::test::IsPgEngineRun() || !std::filesystem::exists(fixture / "cluster"))
        GTEST_SKIP() << "only in the PostgreSQL run while the fixture's cluster runs";
    const char* folder = std::getenv("KEZ_TEST_PG_CLUSTER");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(std::filesystem::path(folder), fixture);
}

// Runs the case above in another process of this program.
const std::string kProbe = "--gtest_filter=PgEngineRunTest.RegistersThisProcessDatabase";

std::string DatabaseNamed(const std::string& output)
{
    std::smatch match;
    // From "database t_4711_9f3c" the group takes "t_4711_9f3c"; output without such a line gives
    // an empty string.
    return std::regex_search(output, match, std::regex("database (t_[0-9]+_[0-9a-f]+)")) ? match[1].str()
                                                                                         : std::string();
}

TEST(PgEngineRunTest, ARunByHandHasAClusterOfItsOwn)
{
    if (!PgCluster::BinDir())
        GTEST_SKIP() << "PostgreSQL is not installed";
    std::string output;
    pid_t pid = 0;
    // The two variables are set to empty because this process may itself be part of a PostgreSQL
    // run, whose cluster and database the started program would otherwise take over.
    const int code = RunProgram({ThisProgram(), kProbe},
                                {"KEZ_TEST_ENGINE=pg", "KEZ_TEST_PG_CLUSTER=", "KEZ_TEST_PG_DATABASE="}, output, &pid);
    EXPECT_EQ(code, 0) << output;
    // An exit code of 0 is not enough, since a skipped case gives it too; the OK line shows that
    // the case really ran.
    EXPECT_NE(output.find("[       OK ] PgEngineRunTest.RegistersThisProcessDatabase"), std::string::npos) << output;
    // The name has to begin with the id of the started process, for example "t_4711_" for process
    // 4711.
    EXPECT_EQ(DatabaseNamed(output).rfind("t_" + std::to_string(pid) + "_", 0), 0u) << output;
}

TEST(PgEngineRunTest, TheRunDropsItsDatabaseOnTheSharedCluster)
{
    if (!PgCluster::BinDir())
        GTEST_SKIP() << "PostgreSQL is not installed";
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("pgshared");
    PgCluster cluster;
    std::string problem;
    ASSERT_TRUE(cluster.Start(folder, problem)) << problem;
    std::vector<std::string> databases;
    // Two runs, one after the other, on the same cluster: each must make a database of its own and
    // have dropped it by the time it ends.
    for (int run = 0; run < 2; ++run) {
        std::string output;
        const int code = RunProgram(
            {ThisProgram(), kProbe},
            {"KEZ_TEST_ENGINE=pg", "KEZ_TEST_PG_CLUSTER=" + folder.string(), "KEZ_TEST_PG_DATABASE="}, output);
        EXPECT_EQ(code, 0) << output;
        databases.push_back(DatabaseNamed(output));
        // Without this check an empty name would slip through: the count below would be 0 for it
        // as well.
        ASSERT_FALSE(databases.back().empty()) << output;
        EXPECT_EQ(QueryOne(cluster, "postgres",
                           "SELECT count(*) FROM pg_database WHERE datname = '" + databases.back() + "'"),
                  "0");
    }
    // Different names keep runs that share a cluster from using each other's database.
    EXPECT_NE(databases[0], databases[1]);
    // The cluster is the fixture's: the runs leave it running.
    EXPECT_EQ(QueryOne(cluster, "postgres", "SELECT 1"), "1");
}

TEST(PgEngineRunTest, AProcessThatARunStartsUsesTheRunsDatabase)
{
    if (!PgCluster::BinDir())
        GTEST_SKIP() << "PostgreSQL is not installed";
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("pgshared");
    PgCluster cluster;
    std::string problem;
    ASSERT_TRUE(cluster.Start(folder, problem)) << problem;
    // Fits the pattern that the started case checks, but its number is not that process's id, so
    // the name can only have come from the variable.
    const std::string database = "t_1_abc";
    ASSERT_TRUE(cluster.CreateDatabase(database, problem)) << problem;
    std::string output;
    const int code = RunProgram(
        {ThisProgram(), kProbe},
        {"KEZ_TEST_ENGINE=pg", "KEZ_TEST_PG_CLUSTER=" + folder.string(), "KEZ_TEST_PG_DATABASE=" + database}, output);
    EXPECT_EQ(code, 0) << output;
    // The name handed down must be used as it is. The count of 1 that follows covers both other
    // outcomes: 0 would mean that the process dropped the database, 2 that one more was left
    // behind.
    EXPECT_EQ(DatabaseNamed(output), database) << output;
    // The run that made it drops it, not the process it started.
    EXPECT_EQ(QueryOne(cluster, "postgres", "SELECT count(*) FROM pg_database WHERE datname LIKE 't\\_%'"), "1");
}

TEST(PgEngineRunTest, ARunWithoutTheFixturesClusterFails)
{
    if (!PgCluster::BinDir())
        GTEST_SKIP() << "PostgreSQL is not installed";
    std::string output;
    // The cluster variable names a folder that nobody has made. The run has to fail with a message
    // and must not fall back to a cluster of its own, as it does when the variable is empty.
    const int code =
        RunProgram({ThisProgram(), kProbe},
                   {"KEZ_TEST_ENGINE=pg",
                    "KEZ_TEST_PG_CLUSTER=" + (kez::test::TestEnvironment::MakeTempDir("nopg") / "cluster").string()},
                   output);
    EXPECT_NE(code, 0) << output;
    EXPECT_NE(output.find("is not running"), std::string::npos) << output;
    // No case may have passed, as it would have run without the cluster it was told to use.
    EXPECT_EQ(output.find("[       OK ]"), std::string::npos) << output;
}

TEST(PgEngineRunTest, EveryCaseIsSkippedWithoutPostgreSql)
{
    // Needs no check for PostgreSQL, since the changed PATH hides an installed one from the
    // started program. The program itself is found by its full path.
    std::string output;
    // Without pg_config on PATH there is no PostgreSQL to find.
    const int code = RunProgram({ThisProgram(), kProbe}, {"KEZ_TEST_ENGINE=pg", "PATH=/nonexistent"}, output);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("PostgreSQL is not installed"), std::string::npos) << output;
    EXPECT_NE(output.find("[  SKIPPED ]"), std::string::npos) << output;
    // googletest prints a RUN line even for a case that skips itself, so its absence shows that
    // the skip was settled before any case began.
    EXPECT_EQ(output.find("[ RUN      ]"), std::string::npos) << output;
}

// A helper program that a run starts (not a test program) joins the run's database. In a child
// process, since it changes the process's store registry and environment.
TEST(PgEngineRunTest, AHelperProgramJoinsTheRunsDatabase)
{
    if (!PgCluster::BinDir())
        GTEST_SKIP() << "PostgreSQL is not installed";
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("pgjoin");
    PgCluster cluster;
    std::string problem;
    ASSERT_TRUE(cluster.Start(folder, problem)) << problem;
    ASSERT_TRUE(cluster.CreateDatabase("t_1_join", problem)) << problem;
    // A path without a pointer file, for the join that has to fail.
    const std::filesystem::path nowhere = kez::test::TestEnvironment::MakeTempDir("nopg") / "cluster";

    // The cluster and its database exist before the fork, so both processes know them. As in the
    // case with fork above, the child's copy of the cluster object must not be destroyed there,
    // hence _exit at its end.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        using kez::engine::StoreRegistry;
        int failed = 0;
        // Failed assertions in the child would not reach the parent's report, so each check has a
        // bit of its own in the exit code. If the checks for 2 and 8 fail, the child ends with 10;
        // all seven together give 127, which fits into an exit status.
        const auto check = [&failed](bool ok, int bit) { failed |= ok ? 0 : bit; };
        std::string childProblem;
        // Without the variables it is no run's helper and changes nothing.
        ::unsetenv("KEZ_TEST_PG_CLUSTER");
        ::unsetenv("KEZ_TEST_PG_DATABASE");
        // The test program may itself be a PostgreSQL run with an entry "test", so the registry is
        // emptied first; otherwise the next checks would see that entry.
        StoreRegistry::SetPgEntries({});
        StoreRegistry::SetNewServerStore("");
        // Having nothing to join counts as success, and the registry has to stay empty.
        check(kez::test::JoinPgEngineRun(childProblem), 1);
        check(StoreRegistry::NewServerStore().empty() && !StoreRegistry::FindPgEntry("test"), 2);
        // A run's cluster that does not answer fails.
        ::setenv("KEZ_TEST_PG_CLUSTER", nowhere.c_str(), 1);
        ::setenv("KEZ_TEST_PG_DATABASE", "t_1_join", 1);
        check(!kez::test::JoinPgEngineRun(childProblem) && !childProblem.empty(), 4);
        // A failed join must not leave new servers pointed at a cluster that does not answer.
        check(StoreRegistry::NewServerStore().empty(), 8);
        ::setenv("KEZ_TEST_PG_CLUSTER", folder.c_str(), 1);
        // Only the folder has changed since the failed attempt, so this also shows that a failure
        // does not stick.
        check(kez::test::JoinPgEngineRun(childProblem), 16);
        const auto entry = StoreRegistry::FindPgEntry("test");
        check(entry && entry->Find("dbname") == "t_1_join", 32);
        check(StoreRegistry::NewServerStore() == "pg:test", 64);
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that crashed has no exit code to take apart into bits, so this has to hold before
    // the next line reads it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits)";
}

} // namespace
