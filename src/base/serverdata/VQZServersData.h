#pragma once

// The registry of per-server data: server id to CVQZServerData for the attached servers
// (1 to 254) and the open archives (257 and above). Look-ups of any other id, or of an id
// without an entry, give the default data of id 0, whose caches never load, so a caller
// always gets a usable object. The read accessors turn a server id and an object id into a
// name, a flag or a list.

#include "base/abstractdata/ArchiveProperties.h"
#include "base/serverdata/ServerDataCaches.h"
#include "base/serverdata/VQZServerData.h"
#include "base/utilities/LightLock.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CVQZServersData : public IServerDataCaches
{
public:
    // Bits of the archive variant's changed tables.
    static constexpr std::uint16_t kChangedTypes = 0x1;
    static constexpr std::uint16_t kChangedKeywords = 0x2;
    static constexpr std::uint16_t kChangedUsers = 0x4;
    static constexpr std::uint16_t kChangedTemplates = 0x8;

    CVQZServersData();
    CVQZServersData(const CVQZServersData&) = delete;
    CVQZServersData& operator=(const CVQZServersData&) = delete;
    ~CVQZServersData() override;

    // Never null.
    CVQZServerData* GetServerData(const unsigned short& serverId);
    // Attaching a logged-in server: a new entry's caches are registered with its distributors;
    // an entry that exists has its caches loaded and gives false.
    bool AddServer(const unsigned short& serverId, const DBVERSION& serverVersion, const std::int64_t& timeStamp,
                   const unsigned short& userId);
    // An archive read on an archive job thread: a new entry is made paused; an existing one is
    // paused, the changed tables' caches cleared and all its caches loaded again. True when
    // the entry was paused by this call and resumed.
    bool AddServer(const unsigned short& serverId, const SArchiveProperties& properties, unsigned short changedTables);
    // The entry leaves the map (its object stays alive for pointers taken earlier); its caches
    // are unregistered from its distributors. False for archives and unknown ids.
    bool RemoveServer(const unsigned short& serverId);
    // User-interface thread: one notification per queue of every entry that is not paused.
    BOOL ProcessOnIdle(LONG lCount);

    // IServerDataCaches
    CVQZServerDataUsers* GetUsersCache(std::uint16_t serverId) const override;
    CVQZServerDataGroups* GetGroupsCache(std::uint16_t serverId) const override;
    CVQZServerDataKeywords* GetKeywordsCache(std::uint16_t serverId) const override;
    CVQZServerDataTypes* GetTypesCache(std::uint16_t serverId) const override;
    CVQZServerDataApplications* GetApplicationsCache(std::uint16_t serverId) const override;

    // ---- Read accessors; the registry is the installed one (SetServersData) ----

    static std::wstring GetUserName(const unsigned short& serverId, const unsigned short& userId);
    static std::wstring GetUserFullName(const unsigned short& serverId, const unsigned short& userId);
    static std::wstring GetGroupName(const unsigned short& serverId, const unsigned short& groupId);
    static std::wstring GetKeywordName(const unsigned short& serverId, const unsigned short& keywordId);
    static std::wstring GetTypeName(const unsigned short& serverId, const unsigned short& typeId);
    static std::wstring GetApplicationName(const unsigned short& serverId, const CUUID& applicationId);
    static std::wstring GetAlertSubject(const unsigned short& serverId, const CVRowSysAlertPrimaryKey& key);
    static std::wstring GetAlertDescription(const unsigned short& serverId, const CVRowSysAlertPrimaryKey& key);

    static const ADpMT<std::wstring>* GetpUserName(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key);
    static const ADpMT<std::wstring>* GetpUserFullName(const unsigned short& serverId,
                                                       const CVRowDbUserPrimaryKey& key);
    static const ADpMT<std::wstring>* GetpGroupName(const unsigned short& serverId, const CVRowDbGroupPrimaryKey& key);
    static const ADpMT<std::wstring>* GetpKeywordName(const unsigned short& serverId,
                                                      const CVRowDbKeywordPrimaryKey& key);
    static const ADpMT<std::wstring>* GetpTypeName(const unsigned short& serverId, const CVRowDbTypePrimaryKey& key);
    static const ADpMT<std::wstring>* GetpApplicationName(const unsigned short& serverId,
                                                          const CVRowSysApplicationPrimaryKey& key);
    static const ADpMT<std::wstring>* GetpAlertSubject(const unsigned short& serverId,
                                                       const CVRowSysAlertPrimaryKey& key);
    static const ADpMT<std::wstring>* GetpAlertDescription(const unsigned short& serverId,
                                                           const CVRowSysAlertPrimaryKey& key);

    static bool IsUserActive(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key, bool* found);
    static unsigned short GetUserRights(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key, bool* found);
    static unsigned short GetUserGroupId(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key, bool* found);
    static bool IsGroupActive(const unsigned short& serverId, const CVRowDbGroupPrimaryKey& key, bool* found);
    static unsigned short GetGroupRights(const unsigned short& serverId, const CVRowDbGroupPrimaryKey& key,
                                         bool* found);

    static unsigned short GetServerUserIdByName(const unsigned short& serverId, const std::wstring& name);
    static unsigned short GetServerGroupIdByName(const unsigned short& serverId, const std::wstring& name);
    static unsigned short GetServerKeywordIdByName(const unsigned short& serverId, const std::wstring& name);
    static unsigned short GetServerTypeIdByName(const unsigned short& serverId, const std::wstring& name);

    using NameMap = std::map<unsigned short, std::wstring>;
    static void GetUserNames(const unsigned short& serverId, NameMap* names);
    static void GetUserFullNames(const unsigned short& serverId, NameMap* names);
    static void GetGroupNames(const unsigned short& serverId, NameMap* names);
    static void GetKeywordNames(const unsigned short& serverId, NameMap* names);
    static void GetTypeNames(const unsigned short& serverId, NameMap* names);
    static void GetApplicationNames(const unsigned short& serverId,
                                    std::map<CUUID, CVQZServerDataApplications::SApplicationName>* names);
    static void GetAlertSubjects(const unsigned short& serverId,
                                 std::map<CUUID, CVQZServerDataAlerts::SAlertSubject>* subjects);
    static void GetAlertDescriptions(const unsigned short& serverId,
                                     std::map<CUUID, CVQZServerDataAlerts::SAlertSubject>* descriptions);
    static void GetAddOnTemplateGroups(const unsigned short& serverId, std::set<CVQZTemplateGroup>* groups);
    static void GetAddOnTemplates(const unsigned short& serverId, std::set<CVQZTemplate>* templates,
                                  const std::int32_t* stageFilter);

private:
    void AttachCaches(CVQZServerData& data);
    void DetachCaches(CVQZServerData& data);

    std::map<unsigned short, CVQZServerData*> m_mapServers;
    // Entries taken out by RemoveServer: kept alive for the pointers handed out earlier and
    // deleted with the registry.
    std::vector<CVQZServerData*> m_vecRemoved;
    CVLightLock m_lock;
    static CVQZServerData* m_stcpDefault;
};

namespace KezServerData {

// The application's registry, installed when it is made (null removes it); not owned.
CVQZServersData* SetServersData(CVQZServersData* registry);
CVQZServersData* GetServersData();

} // namespace KezServerData
