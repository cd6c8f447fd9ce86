#pragma once

#include "platform/kezdbi/engine/core/EngineSql.h"

#include <cstdint>
#include <string>

namespace kez::engine {

// The engine's own tables beside the RQL catalogue. Their names begin with "engine_", which
// no system table uses:
//   engine_server         one row: name, port, creation time, session limit, id counters
//   engine_groups         the directory's groups
//   engine_users          users with their password hash and sealed password copy
//   engine_keywords       keywords
//   engine_object_types   object types
//   engine_sessions       online sessions of every process, with host, process id, heartbeat
//   engine_notifications  the notification log every process follows
//   engine_objects        objects of the file pool: folders, projects, files
//   engine_links          the folders that list each object, with the name used there
//   engine_object_keywords, engine_references, engine_content  per-object lists and content
class EngineSchema
{
public:
    static constexpr std::int64_t kVersion = 3;
    // "System default" of the session limit: no limit of the server's own.
    static constexpr int kDefaultSessionLimit = -2;

    static bool Create(ITransaction& transaction, const EngineSql& sql, const std::string& serverName,
                       std::uint16_t port, std::int64_t createdMs, StoreError& error);
    // Reads the server row of an existing database; wrongVersion when there is none or it is
    // of another schema version.
    static bool ReadServer(ITransaction& transaction, const EngineSql& sql, std::string& serverName,
                           std::uint16_t& port, std::int64_t& createdMs, StoreError& error);
};

} // namespace kez::engine
