#pragma once

// The types of a server or an open archive: id to name, followed through the server's
// type changes and announced to the windows that subscribe
// (CVQZServerDataTypesUpdateReceiver).

#include "abstractdata/RowDbType.h"
#include "serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "serverdata/VQZServerDataBase.h"
#include "serverdata/VQZServerDataChangedUsersEtcDistributor.h"
#include "serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "serverdata/VQZStringPool.h"
#include "serverdata/VRowDbData.h"

#include <map>
#include <set>
#include <string>

class CVQZServerDataTypes : public CVQZServerDataBase,
                            public IVTypeChangedReceiver,
                            public CVQZServerDataChangedUsersEtcDistributor
{
public:
    static CVQZStringPool m_stcNamePool;

    explicit CVQZServerDataTypes(const std::uint16_t& serverId) : CVQZServerDataBase(serverId) {}
    ~CVQZServerDataTypes() override = default;

    void GetTypeNames(std::map<unsigned short, std::wstring>* names);
    unsigned short GetTypeIdByName(const std::wstring& name);
    const CVRowDbTypeData* FindType(unsigned short typeId);

    bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                              const std::uint16_t& id) override;
    bool IsVisible() override { return true; }
    void OnAdded(const std::uint16_t& serverId, const CRowDbType& row) override;
    void OnModified(const std::uint16_t& serverId, const CRowDbType& row) override;
    void OnDeleted(const std::uint16_t& serverId, const CVRowDbTypePrimaryKey& key) override;

    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& loadedRow, const std::set<int>& changed) override;
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CVRowBaseForData* removed) override;
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow) override;

protected:
    CRow* LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                             CUUID& rowUUID) override;
    CRow* LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) override;
    bool LoadAllFromArchive(FullRowMap& rows) override;
    bool LoadAllFromDb(CKezDbI* session, FullRowMap& rows) override;
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override;
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override;
};
