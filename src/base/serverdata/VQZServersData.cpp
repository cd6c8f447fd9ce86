/*
 * Keeps one heap object of caches and distributors per server id, plus a shared default object for
 * ids without an entry, and publishes the registry through an atomic pointer. A server is created
 * and attached by AddServer, served by ProcessOnIdle and detached by RemoveServer. An archive is
 * created paused, and a repeated AddServer refreshes its caches and resumes it. One lock covers
 * the map and the list of removed entries; attaching, detaching, resuming and idle processing run
 * after it is released.
 */
#include "base/serverdata/VQZServersData.h"

#include "base/platform/win/Clock.h"
#include "base/utilities/KezDebug.h"

#include <atomic>
#include <chrono>
#include <new>

CVQZServerData* CVQZServersData::m_stcpDefault = nullptr;

namespace {

// Atomic, so a thread can read the pointer while another installs or removes a registry. It
// conveys no ownership.
std::atomic<CVQZServersData*> g_pRegistry{nullptr};

// Decimal text of the id, so 12 gives "12", in line with the "0" given to the default data.
std::string IdSuffix(unsigned short serverId)
{
    return std::to_string(serverId);
}

} // namespace

namespace KezServerData {

// Returns the registry installed before, in one atomic step with the replacement, so a caller can
// put it back later.
CVQZServersData* SetServersData(CVQZServersData* registry)
{
    return g_pRegistry.exchange(registry);
}

// Null until a registry is installed and again after null is set, so callers must test the result.
CVQZServersData* GetServersData()
{
    return g_pRegistry.load();
}

} // namespace KezServerData

CVQZServersData::CVQZServersData()
{
    // The default object is static and made just when none exists yet. With nothrow a failed
    // allocation leaves the pointer null and is reported instead of thrown.
    if (m_stcpDefault == nullptr) {
        m_stcpDefault = new (std::nothrow) CVQZServerData(0, DBVERSION(), 0, 0, "0");
        if (m_stcpDefault == nullptr)
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
    }
}

CVQZServersData::~CVQZServersData()
{
    // An entry is either in the map or in the removed list, since RemoveServer erases it from one
    // as it adds it to the other, so no object is deleted twice.
    CVLightLockGuard guard(m_lock);
    for (auto& [id, data] : m_mapServers)
        delete data;
    m_mapServers.clear();
    for (CVQZServerData* data : m_vecRemoved)
        delete data;
    m_vecRemoved.clear();
    delete m_stcpDefault;
    // Reset to null so that a registry constructed later makes a new default object instead of
    // using the deleted one.
    m_stcpDefault = nullptr;
}

CVQZServerData* CVQZServersData::GetServerData(const unsigned short& serverId)
{
    // Ids 0 and 255 go straight to the default data. Another id, say 12, is looked up under the
    // lock and falls through to the same default when it has no entry; that miss is not reported.
    if (serverId != 0 && serverId != 255) {
        CVLightLockGuard guard(m_lock);
        const auto found = m_mapServers.find(serverId);
        if (found != m_mapServers.end())
            return found->second;
    }
    // Reached with a null default only if its allocation failed or it has been deleted; the error
    // kind tells a request for id 0 from the rest.
    if (m_stcpDefault == nullptr)
        KEZ_REPORT_ERROR(serverId == 0 ? KezDebug::eFailedPrecondition : KezDebug::eInvalidCaseValue, L"", false);
    return m_stcpDefault;
}

// The receivers are members of the same object as the distributors. A cache added here needs its
// counterpart in DetachCaches, with the same receiver set.
void CVQZServersData::AttachCaches(CVQZServerData& data)
{
    CVQZServerUpdateInDBEngineReceiverDistributor& dbEngine = data.m_UpdateInDBEngineDistributor;
    dbEngine.AddReceiver(dbEngine.GetReceiverSet(), &data.m_Applications, true);
    dbEngine.AddReceiver(dbEngine.GetReceiverSet(), &data.m_Alerts, true);
    dbEngine.AddReceiver(dbEngine.GetReceiverSet(), &data.m_AddOnTemplateGroups, true);
    dbEngine.AddReceiver(dbEngine.GetReceiverSet(), &data.m_AddOnTemplates, true);
    CVQZServerChangedUsersEtcReceiverDistributor& changes = data.m_ChangedUsersEtcDistributor;
    changes.AddReceiver(changes.GetUsersSet(), &data.m_Users, true);
    changes.AddReceiver(changes.GetGroupsSet(), &data.m_Groups, true);
    changes.AddReceiver(changes.GetTypesSet(), &data.m_Types, true);
    changes.AddReceiver(changes.GetKeywordsSet(), &data.m_Keywords, true);
}

void CVQZServersData::DetachCaches(CVQZServerData& data)
{
    CVQZServerUpdateInDBEngineReceiverDistributor& dbEngine = data.m_UpdateInDBEngineDistributor;
    dbEngine.RemoveReceiver(dbEngine.GetReceiverSet(), &data.m_Applications);
    dbEngine.RemoveReceiver(dbEngine.GetReceiverSet(), &data.m_Alerts);
    dbEngine.RemoveReceiver(dbEngine.GetReceiverSet(), &data.m_AddOnTemplateGroups);
    dbEngine.RemoveReceiver(dbEngine.GetReceiverSet(), &data.m_AddOnTemplates);
    CVQZServerChangedUsersEtcReceiverDistributor& changes = data.m_ChangedUsersEtcDistributor;
    changes.RemoveReceiver(changes.GetUsersSet(), &data.m_Users);
    changes.RemoveReceiver(changes.GetGroupsSet(), &data.m_Groups);
    changes.RemoveReceiver(changes.GetTypesSet(), &data.m_Types);
    changes.RemoveReceiver(changes.GetKeywordsSet(), &data.m_Keywords);
}

bool CVQZServersData::AddServer(const unsigned short& serverId, const DBVERSION& serverVersion,
                                const std::int64_t& timeStamp, const unsigned short& userId)
{
    // 255 is refused here just as GetServerData never looks it up.
    if (serverId == 255)
        return false;
    CVLightLockGuard guard(m_lock);
    const auto found = m_mapServers.find(serverId);
    if (found == m_mapServers.end()) {
        auto* data = new (std::nothrow) CVQZServerData(serverId, serverVersion, timeStamp, userId, IdSuffix(serverId));
        if (data == nullptr)
            return false;
        if (!m_mapServers.emplace(serverId, data).second)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        // The entry is in the map by now, so the lock is given up before the distributors are
        // called.
        guard.Leave();
        // Caches are attached for ids 1 to 254; id 0 and ids from 256 up get an entry without
        // registration.
        if (serverId >= 1 && serverId <= 254)
            AttachCaches(*data);
        return true;
    }
    if (serverId == 0)
        return false;
    CVQZServerData& data = *found->second;
    // Null output pointers ask for no maps back; the calls serve to get each cache loaded.
    data.m_Applications.GetMaps(nullptr, nullptr);
    data.m_Alerts.GetMaps(nullptr, nullptr);
    data.m_AddOnTemplateGroups.GetMaps(nullptr, nullptr);
    data.m_AddOnTemplates.GetMaps(nullptr, nullptr);
    data.m_Users.GetMaps(nullptr, nullptr);
    data.m_Groups.GetMaps(nullptr, nullptr);
    data.m_Types.GetMaps(nullptr, nullptr);
    data.m_Keywords.GetMaps(nullptr, nullptr);
    // For an existing entry the result depends on the id: 12 gives false, 300 gives true.
    return serverId >= 256;
}

bool CVQZServersData::AddServer(const unsigned short& serverId, const SArchiveProperties& properties,
                                unsigned short changedTables)
{
    if (serverId < 257)
        return false;
    CVLightLockGuard guard(m_lock);
    const auto found = m_mapServers.find(serverId);
    if (found == m_mapServers.end()) {
        // This overload receives no time stamp, so a new entry takes the current system time in
        // whole seconds since the clock's epoch.
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch())
                .count();
        auto* data = new (std::nothrow)
            CVQZServerData(serverId, properties.m_ArchiveVersion, now, properties.m_usUserId, IdSuffix(serverId));
        if (data == nullptr)
            return false;
        if (!m_mapServers.emplace(serverId, data).second)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        data->Pause();
        return true;
    }
    CVQZServerData& data = *found->second;
    // Paused before any cache is touched, so idle processing leaves the entry alone while caches
    // are cleared and refilled.
    data.Pause();
    if (changedTables & kChangedTypes)
        data.m_Types.Clear();
    if (changedTables & kChangedKeywords)
        data.m_Keywords.Clear();
    // One bit covers both users and groups. With changedTables 0x5, types, groups and users are
    // cleared, while keywords and templates keep their contents.
    if (changedTables & kChangedUsers) {
        data.m_Groups.Clear();
        data.m_Users.Clear();
    }
    if (changedTables & kChangedTemplates) {
        data.m_AddOnTemplateGroups.Clear();
        data.m_AddOnTemplates.Clear();
    }
    data.m_Users.GetMaps(nullptr, nullptr);
    data.m_Groups.GetMaps(nullptr, nullptr);
    data.m_Types.GetMaps(nullptr, nullptr);
    data.m_Keywords.GetMaps(nullptr, nullptr);
    data.m_AddOnTemplateGroups.GetMaps(nullptr, nullptr);
    data.m_AddOnTemplates.GetMaps(nullptr, nullptr);
    guard.Leave();
    return data.Resume();
}

bool CVQZServersData::RemoveServer(const unsigned short& serverId)
{
    if (serverId > 254)
        return false;
    CVQZServerData* data = nullptr;
    {
        CVLightLockGuard guard(m_lock);
        const auto found = m_mapServers.find(serverId);
        if (found == m_mapServers.end())
            return false;
        data = found->second;
    }
    // Matches AddServer, which attaches nothing for id 0. The lock is not held while the
    // distributors are called.
    if (serverId != 0)
        DetachCaches(*data);
    CVLightLockGuard guard(m_lock);
    m_mapServers.erase(serverId);
    m_vecRemoved.push_back(data);
    return true;
}

BOOL CVQZServersData::ProcessOnIdle(LONG lCount)
{
    // Works on a copy of the map, so the lock is not held during processing and a change to the
    // map cannot invalidate the loop's iterators.
    std::map<unsigned short, CVQZServerData*> servers;
    {
        CVLightLockGuard guard(m_lock);
        servers = m_mapServers;
    }
    bool more = false;
    // The call stands left of the || on purpose: with more first, an entry that reports TRUE would
    // short-circuit the calls for the entries after it.
    for (const auto& [id, data] : servers)
        more = data->ProcessAllNotificationQueuesOnIdle(lCount) != FALSE || more;
    return more ? TRUE : FALSE;
}

CVQZServerDataUsers* CVQZServersData::GetUsersCache(std::uint16_t serverId) const
{
    // The cast is needed because GetServerData is not const. The result points into the server's
    // data object, or into the default one for an unknown id, and is not the caller's to delete.
    return &const_cast<CVQZServersData*>(this)->GetServerData(serverId)->m_Users;
}

CVQZServerDataGroups* CVQZServersData::GetGroupsCache(std::uint16_t serverId) const
{
    return &const_cast<CVQZServersData*>(this)->GetServerData(serverId)->m_Groups;
}

CVQZServerDataKeywords* CVQZServersData::GetKeywordsCache(std::uint16_t serverId) const
{
    return &const_cast<CVQZServersData*>(this)->GetServerData(serverId)->m_Keywords;
}

CVQZServerDataTypes* CVQZServersData::GetTypesCache(std::uint16_t serverId) const
{
    return &const_cast<CVQZServersData*>(this)->GetServerData(serverId)->m_Types;
}

CVQZServerDataApplications* CVQZServersData::GetApplicationsCache(std::uint16_t serverId) const
{
    return &const_cast<CVQZServersData*>(this)->GetServerData(serverId)->m_Applications;
}
