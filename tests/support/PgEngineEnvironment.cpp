// With KEZ_TEST_ENGINE=pg, every server that the tests make is kept in PostgreSQL: a database of
// this process on the test program's cluster (the folder in KEZ_TEST_PG_CLUSTER, started by the
// CTest fixture; a cluster of its own when the program runs by hand), made from the template and
// registered as the store entry "test". Linked into the test programs whose suites also run
// over PostgreSQL.

#include "base/platform/engine/store/StoreRegistry.h"
#include "support/PgCluster.h"
#include "support/PgEngineRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
        std::string problem;
        const char* folder = std::getenv("KEZ_TEST_PG_CLUSTER");
        if (folder != nullptr && *folder != '\0') {
            ASSERT_TRUE(m_cluster.Attach(folder, problem))
                << "the test program's PostgreSQL cluster in " << folder << " is not running: " << problem;
        } else {
            ASSERT_TRUE(m_cluster.Start(TestEnvironment::MakeTempDir("pgcluster"), problem))
                << "no PostgreSQL cluster for this run: " << problem;
        }
        const std::string database = NewDatabaseName();
        ASSERT_TRUE(m_cluster.CreateDatabase(database, problem)) << "no database " << database << ": " << problem;
        m_database = database;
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
        std::string problem;
        EXPECT_TRUE(m_cluster.DropDatabase(m_database, problem)) << "database " << m_database << ": " << problem;
        m_database.clear();
        m_cluster.Stop();
    }

private:
    PgCluster m_cluster;
    std::string m_database;
    std::string m_previousStore;
};

const bool g_installed = [] {
    if (IsPgEngineRun())
        ::testing::AddGlobalTestEnvironment(new PgEngineEnvironment);
    return true;
}();
} // namespace

} // namespace kez::test
