#pragma once

// The application's two session pools as the servers' code reaches them: the execute pool
// for the user interface, the work pool for workers. The application installs its
// implementation at start-up, after it has made the pools; without one there are none.

#include "base/platform/kezdbi/VDBAdmin.h"

#include <cstdint>
#include <vector>

class CVExecuteSessions;

class ISessionPools
{
public:
    virtual ~ISessionPools() = default;

    virtual CVExecuteSessions* GetExecuteSessions() const = 0;
    virtual CVExecuteSessions* GetWorkSessions() const = 0;
};

namespace KezServers {

// Not owned; it must outlive every acquire object. Returns the one it replaces.
ISessionPools* SetSessionPools(ISessionPools* pools);
ISessionPools* GetSessionPools();
// Null without an installed implementation.
CVExecuteSessions* GetExecuteSessions();
CVExecuteSessions* GetWorkSessions();
// Whether either pool may keep more than one session of a server (a maximum of 0 sets no
// limit); false without pools.
bool KeepsSeveralSessionsPerServer();
// Appends the pooled sessions of the server, the execute pool's first, then the work pool's
// (CVExecuteSessions::GetOnlineUsersOfServer); nothing without pools.
void AppendOnlineUsersOfPools(std::uint16_t serverId, std::vector<CVDBAdmin::ONLINEUSER>& users);

} // namespace KezServers
