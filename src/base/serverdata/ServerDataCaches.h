#pragma once

// How the name look-ups reach the caches of a server id: the registry of per-server data
// answers with the caches of an attached server or open archive, null for an unknown id.

#include <cstdint>

class CVQZServerDataApplications;
class CVQZServerDataGroups;
class CVQZServerDataKeywords;
class CVQZServerDataTypes;
class CVQZServerDataUsers;

class IServerDataCaches
{
public:
    virtual ~IServerDataCaches() = default;

    virtual CVQZServerDataUsers* GetUsersCache(std::uint16_t serverId) const = 0;
    virtual CVQZServerDataGroups* GetGroupsCache(std::uint16_t serverId) const = 0;
    virtual CVQZServerDataKeywords* GetKeywordsCache(std::uint16_t serverId) const = 0;
    virtual CVQZServerDataTypes* GetTypesCache(std::uint16_t serverId) const = 0;
    virtual CVQZServerDataApplications* GetApplicationsCache(std::uint16_t serverId) const = 0;
};
