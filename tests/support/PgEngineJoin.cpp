/*
 * Points this program's StoreRegistry at the cluster and database named in its environment, so
 * that it shares them with the process that started it.
 */
#include "base/platform/engine/store/StoreRegistry.h"
#include "support/PgCluster.h"
#include "support/PgEngineRun.h"

#include <cstdlib>

namespace kez::test {

bool JoinPgEngineRun(std::string& problem)
{
    const char* folder = std::getenv("KEZ_TEST_PG_CLUSTER");
    const char* database = std::getenv("KEZ_TEST_PG_DATABASE");
    // A variable set to an empty string counts as unset, and both are needed to join.
    if (folder == nullptr || *folder == '\0' || database == nullptr || *database == '\0')
        return true;
    // The run's cluster: attached, so it stays running when this program ends.
    static PgCluster s_cluster;
    if (!s_cluster.Attach(folder, problem))
        return false;
    kez::engine::StoreRegistry::SetPgEntries({{"test", s_cluster.Connection(database)}});
    kez::engine::StoreRegistry::SetNewServerStore("pg:test");
    return true;
}

} // namespace kez::test
