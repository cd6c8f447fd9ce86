/*
 * Keeps the current run's cluster pointer and database name in one function-local static, which
 * SetPgEngineRun writes and the two getters read.
 */
#include "support/PgEngineRun.h"

#include "support/PgCluster.h"

#include <cstdlib>
#include <cstring>

namespace kez::test {

namespace {
struct SPgEngineRun
{
    // Borrowed, not owned; null until SetPgEngineRun sets it.
    const PgCluster* cluster = nullptr;
    std::string database;
};

SPgEngineRun& Run()
{
    static SPgEngineRun run;
    return run;
}
} // namespace

bool IsPgEngineRun()
{
    const char* engine = std::getenv("KEZ_TEST_ENGINE");
    return engine != nullptr && std::strcmp(engine, "pg") == 0;
}

const PgCluster* PgEngineCluster()
{
    return Run().cluster;
}

std::string PgEngineDatabase()
{
    return Run().database;
}

void SetPgEngineRun(const PgCluster* cluster, std::string database)
{
    Run().cluster = cluster;
    Run().database = std::move(database);
}

} // namespace kez::test
