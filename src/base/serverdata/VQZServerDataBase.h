#pragma once

// The engine of every per-server cache: key rows and data rows of one server table or object
// list, found by key and by row UUID, loaded all at once or row by row, and changed row by row
// under one light lock. The concrete caches say how rows are read and what a key and a data
// row hold.
//
// A load that fails is not a load of no rows: the cache remembers the failure, writes a
// warning log row, and tries again on a later access, after a delay that grows with each
// failure in a row (so a server that is down is not asked on every idle pass).

#include "base/abstractdata/ServerObjectKeys.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VRowBaseForData.h"
#include "base/utilities/LightLock.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CKezDbI;
class CRow;
struct SOpenArchiveTables;

class CVQZServerDataBase
{
public:
    struct SKeyLess
    {
        bool operator()(const CVRowBaseForPrimaryKey* a, const CVRowBaseForPrimaryKey* b) const { return *a < *b; }
    };
    using KeyMap = std::map<CVRowBaseForPrimaryKey*, CVRowBaseForData*, SKeyLess>;
    using UUIDMap = std::map<CUUID, CVRowBaseForData*>;
    using DataMap = std::map<CVRowBaseForData*, CVRowBaseForPrimaryKey*>;
    using FullRowMap = std::map<CUUID, CRow*>;

    enum ELoadState
    {
        eNotLoaded = 0,
        eLoaded = 1,
        eLoadFailed = 2, // the last full load failed; it is tried again after the retry delay
    };

    // Delays before a failed load is tried again: the first, doubled for each further failure
    // in a row up to the longest.
    static void SetLoadRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    explicit CVQZServerDataBase(const std::uint16_t& serverId);
    CVQZServerDataBase(const CVQZServerDataBase&) = delete;
    CVQZServerDataBase& operator=(const CVQZServerDataBase&) = delete;
    virtual ~CVQZServerDataBase();

    // The cached data row of the key, fetched alone from the source when the cache is not
    // loaded; null when there is none. The cache keeps the row.
    CVRowBaseForData* GetpDataByPrimaryKey(const CVRowBaseForPrimaryKey& key);
    // Loads the cache unless it is loaded or noLoad is set, then copies the key map and the
    // UUID map (the same rows, still the cache's) into the given outputs.
    void GetMaps(KeyMap* keys, UUIDMap* uuids, bool noLoad = false);
    void Clear();

    bool AddRow(const CUUID& rowUUID, const CRow& fullRow, bool& alreadyPresent);
    // removed, when given, gets a copy of the removed data row (the caller's; null when
    // nothing was removed).
    bool RemoveRow(const CUUID& rowUUID, CVRowBaseForData** removed = nullptr);
    bool RemoveRows(const std::vector<CUUID>& rowUUIDs, UUIDMap* removed = nullptr);
    // after and before, when given, are assigned the data row's columns after and before.
    bool UpdateRow(const CUUID& rowUUID, CVRowBaseForPrimaryKey& key, const CRow& fullRow, CRow* after = nullptr,
                   CRow* before = nullptr);
    bool FindByRowUUID(const CUUID& rowUUID, CVRowBaseForData** data = nullptr, CVRowBaseForPrimaryKey** key = nullptr);

    const std::uint16_t& GetServerId() const noexcept { return m_usServerId; }
    bool IsLoaded();
    ELoadState GetLoadState();
    // Failed loads in a row since the last successful one.
    std::uint32_t GetFailedLoads();

    // The session borrower texts.
    static constexpr const wchar_t* kLoadAllPrefix = L"CVQZServerDataBase::FillMappDataToPrimaryKey: ";
    static constexpr const wchar_t* kLoadOnePrefix = L"CVQZServerDataBase::GetpDataByPrimaryKeyAndInsertToMap: ";
    // A statement that cannot be built; never sent.
    static constexpr const char* kSelectStatementNotSupported = "SelectStatementNotSupported";

protected:
    // Called with the cache's lock held; they never call the public operations above.
    virtual CRow* LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                                     CUUID& rowUUID) = 0;
    virtual CRow* LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) = 0;
    virtual bool LoadAllFromArchive(FullRowMap& rows) = 0;
    virtual bool LoadAllFromDb(CKezDbI* session, FullRowMap& rows) = 0;
    // existing null: a new data row; else updates existing from the columns fullRow carries
    // and returns it.
    virtual CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) = 0;
    virtual CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) = 0;
    virtual std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) = 0;
    virtual std::wstring GetLoadAllText() = 0;
    virtual CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) = 0;

private:
    class CBorrowedSession;

    void FillMappDataToPrimaryKey();
    CVRowBaseForData* GetpDataByPrimaryKeyAndInsertToMap(const CVRowBaseForPrimaryKey& key);
    // Puts key and data into the three maps, or undoes what it did; false then (the rows are
    // the caller's again).
    bool InsertEntry(const CUUID& rowUUID, CVRowBaseForPrimaryKey* key, CVRowBaseForData* data);
    void MergeFullRows(FullRowMap& rows);
    void NoteLoadFailed(const std::wstring& why);
    bool IsRetryDue() const;
    void DeleteAll();

    const std::uint16_t m_usServerId;
    KeyMap m_mapKeys;
    UUIDMap m_mapUUIDs;
    DataMap m_mapData;
    bool m_bLoaded = false;
    bool m_bLoadFailed = false;
    std::uint32_t m_uiFailedLoads = 0;
    std::chrono::steady_clock::time_point m_tpNextTry{};
    CVLightLock m_lock;
};
