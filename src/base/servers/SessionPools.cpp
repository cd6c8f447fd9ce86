#include "base/servers/SessionPools.h"

#include "base/servers/VExecuteSessions.h"

#include <atomic>

namespace {
std::atomic<ISessionPools*> g_pPools{nullptr};
}

namespace KezServers {

ISessionPools* SetSessionPools(ISessionPools* pools)
{
    return g_pPools.exchange(pools);
}

ISessionPools* GetSessionPools()
{
    return g_pPools.load();
}

CVExecuteSessions* GetExecuteSessions()
{
    ISessionPools* pools = g_pPools.load();
    return pools != nullptr ? pools->GetExecuteSessions() : nullptr;
}

CVExecuteSessions* GetWorkSessions()
{
    ISessionPools* pools = g_pPools.load();
    return pools != nullptr ? pools->GetWorkSessions() : nullptr;
}

bool KeepsSeveralSessionsPerServer()
{
    for (const CVExecuteSessions* pool : {GetExecuteSessions(), GetWorkSessions()}) {
        if (pool != nullptr && pool->GetMaxSessions() != 1)
            return true;
    }
    return false;
}

void AppendOnlineUsersOfPools(std::uint16_t serverId, std::vector<CVDBAdmin::ONLINEUSER>& users)
{
    CVExecuteSessions* const execute = GetExecuteSessions();
    CVExecuteSessions* const work = GetWorkSessions();
    for (CVExecuteSessions* pool : {execute, work == execute ? nullptr : work}) {
        if (pool == nullptr)
            continue;
        std::vector<CVDBAdmin::ONLINEUSER> pooled;
        pool->GetOnlineUsersOfServer(serverId, pooled);
        users.insert(users.end(), pooled.begin(), pooled.end());
    }
}

} // namespace KezServers
