// With KEZ_TEST_ENGINE=pg, every server that the tests make is kept in PostgreSQL: a database of
// this process on the test program's cluster (the folder in KEZ_TEST_PG_CLUSTER, started by the
// CTest fixture; a cluster of its own when the program runs by hand), made from the template and
// registered as the store entry "test". The processes a run starts get its cluster and database
// (KEZ_TEST_PG_DATABASE) and make none of their own. Linked into the test programs whose suites
// also run over PostgreSQL.

#include "base/platform/engine/store/StoreRegistry.h"
#include "support/PgCluster.h"
#include "support/PgEngineRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kez::test {

namespace {
// "t_<pid>_<random hex>": unique among the processes that share the cluster, and among the
// runs of one process id.
std::string NewDatabaseName()
{
    std::random_device random;
    std::ostringstream name;
    name << "t_" << ::getpid() << '_' << std::hex << random() << random();
    return name.str();
}

// The variables that hand this run's cluster and database down to the processes it starts
// (death tests, children that open the servers this process made).
constexpr const char* kClusterVariable = "KEZ_TEST_PG_CLUSTER";
constexpr const char* kDatabaseVariable = "KEZ_TEST_PG_DATABASE";

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class PgEngineEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!PgCluster::BinDir()) {
            // A skip in the global set-up runs no case and reports them passed; this line makes
            // CTest count them as skipped.
            std::printf("[  SKIPPED ] every case of this run\n");
            GTEST_SKIP() << "PostgreSQL is not installed (no initdb in the folder that pg_config --bindir names)";
        }
        m_previousCluster = Variable(kClusterVariable);
        m_previousDatabase = Variable(kDatabaseVariable);
        std::string problem;
        if (!m_previousCluster.empty()) {
            ASSERT_TRUE(m_cluster.Attach(m_previousCluster, problem))
                << "the test program's PostgreSQL cluster in " << m_previousCluster << " is not running: " << problem;
        } else {
            const std::filesystem::path folder = TestEnvironment::MakeTempDir("pgcluster");
            ASSERT_TRUE(m_cluster.Start(folder, problem)) << "no PostgreSQL cluster for this run: " << problem;
            ::setenv(kClusterVariable, folder.c_str(), 1);
        }
        // A process started by a run uses that run's database: the servers it opens are there.
        if (!m_previousCluster.empty() && !m_previousDatabase.empty()) {
            m_database = m_previousDatabase;
        } else {
            const std::string database = NewDatabaseName();
            ASSERT_TRUE(m_cluster.CreateDatabase(database, problem)) << "no database " << database << ": " << problem;
            m_database = database;
            m_ownsDatabase = true;
            ::setenv(kDatabaseVariable, m_database.c_str(), 1);
        }
        m_previousStore = kez::engine::StoreRegistry::NewServerStore();
        kez::engine::StoreRegistry::SetPgEntries({{"test", m_cluster.Connection(m_database)}});
        kez::engine::StoreRegistry::SetNewServerStore("pg:test");
        SetPgEngineRun(&m_cluster, m_database);
    }

    void TearDown() override
    {
        if (m_database.empty())
            return;
        SetPgEngineRun(nullptr, {});
        kez::engine::StoreRegistry::SetNewServerStore(m_previousStore);
        kez::engine::StoreRegistry::SetPgEntries({});
        Restore(kClusterVariable, m_previousCluster);
        Restore(kDatabaseVariable, m_previousDatabase);
        if (m_ownsDatabase) {
            std::string problem;
            EXPECT_TRUE(m_cluster.DropDatabase(m_database, problem)) << "database " << m_database << ": " << problem;
        }
        m_database.clear();
        m_cluster.Stop();
    }

private:
    static void Restore(const char* name, const std::string& value)
    {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }

    PgCluster m_cluster;
    std::string m_database;
    bool m_ownsDatabase = false;
    std::string m_previousStore;
    std::string m_previousCluster;
    std::string m_previousDatabase;
};

const bool g_installed = [] {
    if (IsPgEngineRun())
        ::testing::AddGlobalTestEnvironment(new PgEngineEnvironment);
    return true;
}();
} // namespace

} // namespace kez::test
