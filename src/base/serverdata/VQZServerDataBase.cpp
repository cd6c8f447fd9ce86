/*
 * Keeps rows of one server table in memory as pairs of a key and a data object, loaded all at once
 * or one by one and then changed by AddRow, UpdateRow and RemoveRows. Three maps index the pairs:
 * key to data, row UUID to data, and data to key. The entry points take m_lock, while helpers such
 * as InsertEntry, MergeFullRows and NoteLoadFailed take no lock themselves and change the shared
 * maps and load state. The server id selects the source: placeholders for 0, an open archive for
 * 257 and above, a pooled session for ordinary servers. A failed full load postpones the next
 * attempt by a growing delay.
 */
#include "base/serverdata/VQZServerDataBase.h"

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/Clock.h"
#include "base/serverdata/OpenArchiveTables.h"
#include "base/serverdata/ServerDataLog.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ValueConversion.h"

#include <atomic>
#include <memory>

namespace {

constexpr unsigned int kColumnRowUUID = CRowUserTablesGenericPrimaryKey::kColumnIdRowUUID;

// Shared by all caches of the process, while m_lock covers just one cache; hence the atomics. Both
// are in milliseconds.
std::atomic<std::chrono::milliseconds::rep> g_firstRetryMs{2000};
std::atomic<std::chrono::milliseconds::rep> g_longestRetryMs{60000};

// A steady clock, so setting the system time neither shortens nor prolongs a retry delay.
std::chrono::steady_clock::time_point Now()
{
    return kez::win::CurrentClock().SteadyNow();
}

void AddRowUUID(CVRowBaseForPrimaryKey& key, const CUUID& rowUUID)
{
    // The key may come from a caller and already have the column, as in UpdateRow.
    if (!key.HasColumn(kColumnRowUUID))
        key.AddColumn(kColumnRowUUID, rowUUID);
}

} // namespace

// A session of the cache's server from the execute pool, given back at the end of the scope.
class CVQZServerDataBase::CBorrowedSession
{
public:
    // A refusal is not thrown: the session stays null and m_strWhy keeps the reason, so callers
    // must test GetSession before use.
    CBorrowedSession(std::uint16_t serverId, const std::wstring& module)
    {
        CKezDbServer* server = CKezDbServers::GetInstance()->GetServer(serverId);
        if (server == nullptr) {
            m_strWhy = L"no server";
            return;
        }
        if (server->IsDeployReplicationServer() && server->GetSessionPriority() != 2048 &&
            server->GetServerVersion(false) < DBVERSION(2, 2, 0, 0, false)) {
            m_strWhy = L"a replication server of an old version";
            return;
        }
        m_pAcquire = std::make_unique<CVAcquireExecuteSession>(serverId, module, nullptr);
        if (m_pAcquire->GetSession() == nullptr)
            m_strWhy = L"no free session";
    }

    CKezDbI* GetSession() const;
    const std::wstring& GetWhy() const { return m_strWhy; }

private:
    std::unique_ptr<CVAcquireExecuteSession> m_pAcquire;
    std::wstring m_strWhy;
};

CKezDbI* CVQZServerDataBase::CBorrowedSession::GetSession() const
{
    return m_pAcquire ? m_pAcquire->GetSession() : nullptr;
}

void CVQZServerDataBase::SetLoadRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    g_firstRetryMs = first.count();
    // The longest delay is raised to the first if needed: 5000 and 1000 ms give 5000 for both.
    g_longestRetryMs = std::max(first, longest).count();
}

CVQZServerDataBase::CVQZServerDataBase(const std::uint16_t& serverId) : m_usServerId(serverId)
{
    if (serverId == 255)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

CVQZServerDataBase::~CVQZServerDataBase()
{
    DeleteAll();
}

void CVQZServerDataBase::DeleteAll()
{
    // The key map alone is walked because it holds every pair exactly once, including the
    // placeholders of server 0 that the other two maps do not have.
    for (auto& [key, data] : m_mapKeys) {
        delete key;
        delete data;
    }
    m_mapKeys.clear();
    m_mapUUIDs.clear();
    m_mapData.clear();
}

bool CVQZServerDataBase::IsLoaded()
{
    CVLightLockGuard guard(m_lock);
    return m_bLoaded;
}

CVQZServerDataBase::ELoadState CVQZServerDataBase::GetLoadState()
{
    CVLightLockGuard guard(m_lock);
    // Loaded takes precedence; with neither flag set, no full load has succeeded or failed since
    // the start or the last Clear.
    return m_bLoaded ? eLoaded : (m_bLoadFailed ? eLoadFailed : eNotLoaded);
}

std::uint32_t CVQZServerDataBase::GetFailedLoads()
{
    CVLightLockGuard guard(m_lock);
    return m_uiFailedLoads;
}

bool CVQZServerDataBase::IsRetryDue() const
{
    return !m_bLoadFailed || Now() >= m_tpNextTry;
}

void CVQZServerDataBase::NoteLoadFailed(const std::wstring& why)
{
    m_bLoaded = false;
    m_bLoadFailed = true;
    // Taken before the counter goes up, so the first failure waits the plain first delay. With
    // 2000 and 60000 ms the waits are 2, 4, 8, 16 and 32 s, then 64 s is cut to 60. The limit of
    // 16 stops the factor at 65536, however long the failures go on.
    const std::uint32_t shift = std::min<std::uint32_t>(m_uiFailedLoads, 16);
    ++m_uiFailedLoads;
    const std::chrono::milliseconds first(g_firstRetryMs.load());
    const std::chrono::milliseconds longest(g_longestRetryMs.load());
    std::chrono::milliseconds delay = first * (std::int64_t{1} << shift);
    if (delay > longest || delay < first)
        delay = longest;
    m_tpNextTry = Now() + delay;
    // The delay is logged in whole seconds, rounded down: 1500 ms appears as 1 s.
    KezServerData::LogWarning(GetLoadAllText() + L" failed (" + why + L"); tried " +
                                  kez::utils::ToWString(m_uiFailedLoads) + L" time(s), next try in " +
                                  kez::utils::ToWString(static_cast<unsigned int>(delay.count() / 1000)) + L" s",
                              m_usServerId);
}

// Enters the pair in all three maps or in none: a refused step takes back the earlier ones. On
// false the caller still owns both objects, which is why callers release their smart pointers only
// after true.
bool CVQZServerDataBase::InsertEntry(const CUUID& rowUUID, CVRowBaseForPrimaryKey* key, CVRowBaseForData* data)
{
    const auto keyResult = m_mapKeys.emplace(key, data);
    if (!keyResult.second)
        return false;
    const auto uuidResult = m_mapUUIDs.emplace(rowUUID, data);
    if (!uuidResult.second) {
        m_mapKeys.erase(keyResult.first);
        return false;
    }
    if (!m_mapData.emplace(data, key).second) {
        m_mapUUIDs.erase(uuidResult.first);
        m_mapKeys.erase(keyResult.first);
        return false;
    }
    return true;
}

void CVQZServerDataBase::MergeFullRows(FullRowMap& rows)
{
    for (auto& [rowUUID, fullRow] : rows) {
        // Ownership moves out of the map at once, so each way out of this iteration frees the full
        // row and the map keeps no stale pointer.
        std::unique_ptr<CRow> owned(fullRow);
        fullRow = nullptr;
        if (!owned)
            continue;
        std::unique_ptr<CVRowBaseForPrimaryKey> key(CreatePrimaryKey(owned.get()));
        if (!key)
            continue;
        // A row cached earlier, by a single load or AddRow, is updated in place; data pointers
        // already handed out stay valid.
        const auto cached = m_mapKeys.find(key.get());
        if (cached != m_mapKeys.end()) {
            CreateDataRow(owned.get(), cached->second);
            continue;
        }
        std::unique_ptr<CVRowBaseForData> data(CreateDataRow(owned.get(), nullptr));
        if (!data)
            continue;
        AddRowUUID(*key, rowUUID);
        if (InsertEntry(rowUUID, key.get(), data.get())) {
            key.release();
            data.release();
        }
    }
    rows.clear();
}

void CVQZServerDataBase::FillMappDataToPrimaryKey()
{
    // Returning here is not reported to the caller: the maps simply keep what they have, which may
    // be nothing or a few single rows.
    if (m_usServerId == 0 || m_bLoaded || !IsRetryDue())
        return;
    FullRowMap rows;
    bool read = false;
    if (m_usServerId >= 257) {
        read = LoadAllFromArchive(rows);
        if (!read) {
            // A failed read can leave some rows behind. They are raw pointers and MergeFullRows is
            // not reached, so they are deleted here.
            for (auto& entry : rows)
                delete entry.second;
            NoteLoadFailed(L"no open archive");
            return;
        }
    } else {
        // The session lives only in this block and is given back before the rows are merged.
        CBorrowedSession session(m_usServerId, kLoadAllPrefix + GetLoadAllText());
        if (session.GetSession() == nullptr) {
            NoteLoadFailed(session.GetWhy());
            return;
        }
        read = LoadAllFromDb(session.GetSession(), rows);
    }
    if (!read) {
        for (auto& entry : rows)
            delete entry.second;
        NoteLoadFailed(L"the server did not answer");
        return;
    }
    // A successful read without rows counts as loaded too; from then on a missing key is answered
    // without asking the server.
    m_bLoaded = true;
    m_bLoadFailed = false;
    m_uiFailedLoads = 0;
    MergeFullRows(rows);
}

CVRowBaseForData* CVQZServerDataBase::GetpDataByPrimaryKey(const CVRowBaseForPrimaryKey& key)
{
    CVLightLockGuard guard(m_lock);
    // The const_cast only fits the map's key type; the search does not store the pointer.
    const auto cached = m_mapKeys.find(const_cast<CVRowBaseForPrimaryKey*>(&key));
    if (cached != m_mapKeys.end())
        return cached->second;
    // After a full load a miss means that the row is not there; before it, the single row is
    // fetched.
    if (m_bLoaded)
        return nullptr;
    return GetpDataByPrimaryKeyAndInsertToMap(key);
}

// Runs under the lock taken by GetpDataByPrimaryKey. A failed single load returns null but does
// not touch the failure counter or the retry time; these follow full loads only.
CVRowBaseForData* CVQZServerDataBase::GetpDataByPrimaryKeyAndInsertToMap(const CVRowBaseForPrimaryKey& key)
{
    // The placeholder goes into the key map only, so RemoveRows, UpdateRow and FindByRowUUID do
    // not find it.
    if (m_usServerId == 0) {
        std::unique_ptr<CVRowBaseForData> placeholder(CreateDataRowForKey(&key));
        if (!placeholder)
            return nullptr;
        std::unique_ptr<CVRowBaseForPrimaryKey> copy(key.ClonePrimaryKey());
        if (!copy || !m_mapKeys.emplace(copy.get(), placeholder.get()).second)
            return nullptr;
        copy.release();
        return placeholder.release();
    }
    // A source that failed is left alone until its retry is due.
    if (!IsRetryDue())
        return nullptr;

    // Filled in by the load functions. If it is still null afterwards, the row cannot be indexed
    // and is dropped.
    CUUID rowUUID;
    std::unique_ptr<CRow> fullRow;
    if (m_usServerId <= 255) {
        CBorrowedSession session(m_usServerId, kLoadOnePrefix + GetLoadOneText(&key));
        if (session.GetSession() == nullptr)
            return nullptr;
        fullRow.reset(LoadOneFromDb(session.GetSession(), key, rowUUID));
    } else {
        SOpenArchiveTables archive;
        if (KezServerData::FindOpenArchive(m_usServerId, archive))
            fullRow.reset(LoadOneFromArchive(archive, key, rowUUID));
        else
            fullRow.reset(LoadOneFromDb(nullptr, key, rowUUID));
    }
    if (!fullRow || rowUUID.IsNull())
        return nullptr;

    // If the key is in the map by now, the fresh row updates that entry instead of creating a
    // second one.
    const auto cached = m_mapKeys.find(const_cast<CVRowBaseForPrimaryKey*>(&key));
    if (cached != m_mapKeys.end())
        return CreateDataRow(fullRow.get(), cached->second);

    std::unique_ptr<CVRowBaseForData> data(CreateDataRow(fullRow.get(), nullptr));
    if (!data)
        return nullptr;
    fullRow.reset();
    std::unique_ptr<CVRowBaseForPrimaryKey> copy(key.ClonePrimaryKey());
    if (!copy)
        return nullptr;
    // The UUID is added before the insertion, so the key is complete once the map holds it.
    AddRowUUID(*copy, rowUUID);
    if (!InsertEntry(rowUUID, copy.get(), data.get()))
        return nullptr;
    copy.release();
    return data.release();
}

// The maps are copied, the objects are not: the pointers still belong to the cache and end with
// RemoveRows or Clear. For server 0 the outputs stay untouched. With noLoad the result may be
// incomplete, and with both outputs null the call just loads.
void CVQZServerDataBase::GetMaps(KeyMap* keys, UUIDMap* uuids, bool noLoad)
{
    if (m_usServerId == 0)
        return;
    CVLightLockGuard guard(m_lock);
    if (!noLoad && !m_bLoaded)
        FillMappDataToPrimaryKey();
    if (keys)
        *keys = m_mapKeys;
    if (uuids)
        *uuids = m_mapUUIDs;
}

void CVQZServerDataBase::Clear()
{
    CVLightLockGuard guard(m_lock);
    DeleteAll();
    // Resetting the failure state as well lets the next access try a load at once instead of
    // waiting for the old retry time.
    m_bLoaded = false;
    m_bLoadFailed = false;
    m_uiFailedLoads = 0;
}

// False covers several cases; alreadyPresent singles out the one where the key is cached, and that
// entry is not updated. The cache stores its own key and data, so fullRow remains the caller's.
bool CVQZServerDataBase::AddRow(const CUUID& rowUUID, const CRow& fullRow, bool& alreadyPresent)
{
    CVLightLockGuard guard(m_lock);
    alreadyPresent = false;
    std::unique_ptr<CVRowBaseForPrimaryKey> key(CreatePrimaryKey(&fullRow));
    if (!key)
        return false;
    if (m_mapKeys.find(key.get()) != m_mapKeys.end()) {
        alreadyPresent = true;
        return false;
    }
    std::unique_ptr<CVRowBaseForData> data(CreateDataRow(&fullRow, nullptr));
    if (!data)
        return false;
    AddRowUUID(*key, rowUUID);
    if (!InsertEntry(rowUUID, key.get(), data.get()))
        return false;
    key.release();
    data.release();
    return true;
}

bool CVQZServerDataBase::RemoveRows(const std::vector<CUUID>& rowUUIDs, UUIDMap* removed)
{
    CVLightLockGuard guard(m_lock);
    bool result = true;
    for (const CUUID& rowUUID : rowUUIDs) {
        const auto uuid = m_mapUUIDs.find(rowUUID);
        if (uuid == m_mapUUIDs.end()) {
            // An unknown UUID makes the result false, but the remaining ones are still processed.
            // False therefore does not mean that nothing was removed.
            result = false;
            continue;
        }
        CVRowBaseForData* data = uuid->second;
        const auto dataEntry = m_mapData.find(data);
        if (dataEntry == m_mapData.end()) {
            m_mapUUIDs.erase(uuid);
            return false;
        }
        CVRowBaseForPrimaryKey* key = dataEntry->second;
        const auto keyEntry = m_mapKeys.find(key);
        if (keyEntry == m_mapKeys.end() || keyEntry->first != key) {
            m_mapUUIDs.erase(uuid);
            m_mapData.erase(dataEntry);
            return false;
        }
        // Copied before the original is deleted below; the copies belong to the caller.
        if (removed)
            (*removed)[rowUUID] = data->CreateCopy();
        m_mapKeys.erase(keyEntry);
        m_mapUUIDs.erase(uuid);
        m_mapData.erase(dataEntry);
        delete key;
        delete data;
    }
    return result;
}

// Removes a single row through RemoveRows. On success *removed is a copy that the caller must
// delete, otherwise it is null; without an output no copy is made.
bool CVQZServerDataBase::RemoveRow(const CUUID& rowUUID, CVRowBaseForData** removed)
{
    if (removed)
        *removed = nullptr;
    UUIDMap copies;
    const bool result = RemoveRows({rowUUID}, removed ? &copies : nullptr);
    if (removed) {
        const auto found = copies.find(rowUUID);
        if (found != copies.end()) {
            if (result)
                *removed = found->second;
            else
                delete found->second;
        }
    }
    return result;
}

// Finds the entry by row UUID; the key is not used for the search and only receives the UUID. The
// states before and after are copied around the change under one lock, so no other locked call
// comes between them. If the row is unknown, key and both outputs stay unchanged.
bool CVQZServerDataBase::UpdateRow(const CUUID& rowUUID, CVRowBaseForPrimaryKey& key, const CRow& fullRow, CRow* after,
                                   CRow* before)
{
    CVLightLockGuard guard(m_lock);
    const auto uuid = m_mapUUIDs.find(rowUUID);
    if (uuid == m_mapUUIDs.end())
        return false;
    AddRowUUID(key, rowUUID);
    if (before)
        *before = *uuid->second;
    CreateDataRow(&fullRow, uuid->second);
    if (after)
        *after = *uuid->second;
    return true;
}

// Both results are borrowed from the cache. When the key is requested but not found, the call
// returns false although *data may already be set, so check the result first.
bool CVQZServerDataBase::FindByRowUUID(const CUUID& rowUUID, CVRowBaseForData** data, CVRowBaseForPrimaryKey** key)
{
    CVLightLockGuard guard(m_lock);
    const auto uuid = m_mapUUIDs.find(rowUUID);
    if (uuid == m_mapUUIDs.end())
        return false;
    if (data)
        *data = uuid->second;
    if (key) {
        const auto dataEntry = m_mapData.find(uuid->second);
        if (dataEntry == m_mapData.end())
            return false;
        *key = dataEntry->second;
    }
    return true;
}
