#include "base/serverdata/ServerAttachment.h"

#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/serverdata/ConnectionRegistration.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"

#include <cstdint>
#include <vector>

namespace KezServerData {

namespace {

bool IsServerId(unsigned short serverId)
{
    return serverId >= 1 && serverId <= 254;
}

// The data of serverId, null when the registry holds none for it (it answers its default
// data then).
CVQZServerData* DataOf(CVQZServersData& registry, unsigned short serverId)
{
    CVQZServerData* data = registry.GetServerData(serverId);
    return data == registry.GetServerData(0) ? nullptr : data;
}

SServerDistributors DistributorsOf(CVQZServerData& data)
{
    return {&data.m_UpdateInDBEngineDistributor, &data.m_ChangedUsersEtcDistributor, &data.m_MessageDistributor};
}

} // namespace

bool AttachServer(CKezDbServer& connection, unsigned short serverId)
{
    CVQZServersData* registry = GetServersData();
    if (registry == nullptr || !IsServerId(serverId))
        return false;
    std::int64_t startTime = 0;
    std::int64_t currentTime = 0;
    std::vector<CVDBAdmin::ONLINEUSER> users;
    CVDBAdmin(&connection).GetOnlineUser(&startTime, &currentTime, &users);
    const auto userId = static_cast<std::uint16_t>(connection.GetUser().GetID());
    if (!registry->AddServer(serverId, connection.GetServerVersion(false), startTime, userId))
        return false;
    CVQZServerData* data = DataOf(*registry, serverId);
    return data != nullptr && RegisterWithConnection(connection, DistributorsOf(*data));
}

bool DetachServer(CKezDbServer& connection, unsigned short serverId)
{
    CVQZServersData* registry = GetServersData();
    if (registry == nullptr)
        return false;
    CVQZServerData* data = DataOf(*registry, serverId);
    if (data == nullptr)
        return false;
    UnregisterFromConnection(connection, DistributorsOf(*data));
    return registry->RemoveServer(serverId);
}

bool LoadNameCaches(unsigned short serverId)
{
    CVQZServersData::NameMap names;
    CVQZServersData::GetUserNames(serverId, &names);
    CVQZServersData::GetGroupNames(serverId, &names);
    CVQZServersData::GetKeywordNames(serverId, &names);
    CVQZServersData::GetTypeNames(serverId, &names);
    CVQZServersData* registry = GetServersData();
    if (registry == nullptr)
        return false;
    // An unknown id has no caches.
    const auto loaded = [](auto* cache) { return cache != nullptr && cache->IsLoaded(); };
    return loaded(registry->GetUsersCache(serverId)) && loaded(registry->GetGroupsCache(serverId)) &&
           loaded(registry->GetKeywordsCache(serverId)) && loaded(registry->GetTypesCache(serverId));
}

} // namespace KezServerData
