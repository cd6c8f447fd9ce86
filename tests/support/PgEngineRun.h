#pragma once

#include <string>

namespace kez::test {

class PgCluster;

// Set by the PostgreSQL run's environment once its database is made, cleared at its end; read
// through PgEngineCluster() and PgEngineDatabase().
void SetPgEngineRun(const PgCluster* cluster, std::string database);

} // namespace kez::test
