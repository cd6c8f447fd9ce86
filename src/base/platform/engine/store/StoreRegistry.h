#pragma once

#include "base/platform/engine/store/PgSettings.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kez::engine {

// What a process knows of the databases its servers may live in: the PostgreSQL entries of
// serve's configuration file by name, and where a server made by this process goes. Set once
// at start (serve, qzserver create, the tests' PostgreSQL run); read whenever a server is made
// or opened. Safe from any thread.
class StoreRegistry
{
public:
    static void SetPgEntries(std::map<std::string, PgConnectionValues, std::less<>> entries);
    static std::optional<PgConnectionValues> FindPgEntry(std::string_view name);

    // "" for a SQLite database in the server's folder (the default), "pg:ENTRY" for a schema
    // of the PostgreSQL database of entry ENTRY.
    static void SetNewServerStore(std::string store);
    static std::string NewServerStore();
};

} // namespace kez::engine
