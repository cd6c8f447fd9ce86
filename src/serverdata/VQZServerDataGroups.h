/*
 * Joins storage of a server's groups with receiving their changes and announcing them. Changes
 * come in through OnAdded, OnModified and OnDeleted, and the Notify overrides each address one
 * receiver. The protected overrides supply the group-specific loading, row building and log texts.
 */
#pragma once

// The groups of a server: id to name, active flag and rights, followed through the server's
// group changes and announced to the windows that subscribe
// (CVQZServerDataGroupsUpdateReceiver). Archives have no groups.

#include "abstractdata/RowDbGroup.h"
#include "serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "serverdata/VQZServerDataBase.h"
#include "serverdata/VQZServerDataChangedUsersEtcDistributor.h"
#include "serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "serverdata/VQZStringPool.h"
#include "serverdata/VRowDbData.h"

#include <map>
#include <set>
#include <string>

// Each object serves the one server whose id it is built with; the name pool is the only data
// member declared here and is shared by them all.
class CVQZServerDataGroups : public CVQZServerDataBase,
                             public IVGroupChangedReceiver,
                             public CVQZServerDataChangedUsersEtcDistributor
{
public:
    using GroupMap = std::map<CVRowDbGroupPrimaryKey, CVRowDbGroupData>;

    // Static, so equal names can be pooled across servers. Data rows are built with string
    // pointers from this pool.
    static CVQZStringPool m_stcNamePool;

    explicit CVQZServerDataGroups(const std::uint16_t& serverId) : CVQZServerDataBase(serverId) {}
    ~CVQZServerDataGroups() override = default;

    // Empties the given map before filling it; null is allowed and returns no names.
    void GetGroupNames(std::map<unsigned short, std::wstring>* names);
    void GetAllGroups(GroupMap& groups);
    unsigned short GetGroupIdByName(const std::wstring& name);
    // Null for id 0 and for a group that isn't found.
    const CVRowDbGroupData* FindGroup(unsigned short groupId);

    bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                              const std::uint16_t& id) override;
    bool IsVisible() override { return true; }
    void OnAdded(const std::uint16_t& serverId, const CRowDbGroup& row) override;
    void OnModified(const std::uint16_t& serverId, const CRowDbGroup& row) override;
    void OnDeleted(const std::uint16_t& serverId, const CVRowDbGroupPrimaryKey& key) override;

    // The changed set holds loaded column ids such as eLoadedName, not the data column ids of
    // CVRowDbNamedData.
    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& loadedRow, const std::set<int>& changed) override;
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CVRowBaseForData* removed) override;
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow) override;

    // Needs no object, so a loaded row can also be built outside this class. The caller takes
    // ownership and must expect null when memory runs out.
    static CRowDbGroup* MakeLoadedRow(unsigned short id, const std::wstring& name, bool active, unsigned short rights);

protected:
    CRow* LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                             CUUID& rowUUID) override;
    // Null means no session, id 0, no matching group or no memory; a caller can't tell these apart
    // from the result.
    CRow* LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) override;
    bool LoadAllFromArchive(FullRowMap& rows) override;
    bool LoadAllFromDb(CKezDbI* session, FullRowMap& rows) override;
    // With a non-null fullRow and existing data, the result is that same existing object, so it
    // must not be treated as a second one to delete. A null fullRow gives null even then.
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override;
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override;
};
