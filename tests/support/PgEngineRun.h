#pragma once

#include <string>

namespace kez::test {

class PgCluster;

// Set by the PostgreSQL run's environment once its database is made, cleared at its end; read
// through PgEngineCluster() and PgEngineDatabase().
void SetPgEngineRun(const PgCluster* cluster, std::string database);

// For a helper program that a PostgreSQL run starts: when KEZ_TEST_PG_CLUSTER and
// KEZ_TEST_PG_DATABASE name the run's cluster and database (the run hands them down), keeps
// new servers there and registers that database as the store entry "test", as the run does, so
// that the servers the run made open here too. True, doing nothing, without them; false with
// the problem when the cluster does not answer.
bool JoinPgEngineRun(std::string& problem);

} // namespace kez::test
