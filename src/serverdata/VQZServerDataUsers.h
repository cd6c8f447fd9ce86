#pragma once

// The users of a server or an open archive: id to name, full name, group, active flag and
// rights, followed through the server's user changes and announced to the windows that
// subscribe (CVQZServerDataUsersUpdateReceiver).

#include "abstractdata/RowDbUser.h"
#include "serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "serverdata/VQZServerDataBase.h"
#include "serverdata/VQZServerDataChangedUsersEtcDistributor.h"
#include "serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "serverdata/VQZStringPool.h"
#include "serverdata/VRowDbData.h"

#include <map>
#include <set>
#include <string>

class CVQZServerDataUsers : public CVQZServerDataBase,
                            public IVUserChangedReceiver,
                            public CVQZServerDataChangedUsersEtcDistributor
{
public:
    using UserMap = std::map<CVRowDbUserPrimaryKey, CVRowDbUserData>;

    static CVQZStringPool m_stcNamePool;
    static CVQZStringPool m_stcFullNamePool;

    explicit CVQZServerDataUsers(const std::uint16_t& serverId) : CVQZServerDataBase(serverId) {}
    ~CVQZServerDataUsers() override = default;

    // Each clears the output and fills it from the cache, loading it first when needed; a null
    // output only makes sure the cache is loaded.
    void GetUserNames(std::map<unsigned short, std::wstring>* names);
    void GetUserFullNames(std::map<unsigned short, std::wstring>* names);
    void GetAllUsers(UserMap& users);
    unsigned short GetUserIdByName(const std::wstring& name);
    // The cached entry of a user, fetched alone when the cache is not loaded; null for id 0 and
    // an unknown user.
    const CVRowDbUserData* FindUser(unsigned short userId);

    // IVUserChangedReceiver
    bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                              const std::uint16_t& id) override;
    bool IsVisible() override { return true; }
    void OnAdded(const std::uint16_t& serverId, const CRowDbUser& row) override;
    void OnModified(const std::uint16_t& serverId, const CRowDbUser& row) override;
    void OnDeleted(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key) override;

    // CVQZServerDataChangedUsersEtcDistributor
    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& loadedRow, const std::set<int>& changed) override;
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CVRowBaseForData* removed) override;
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow) override;

    // A loaded row as the client library's loaders and the archive build it.
    static CRowDbUser* MakeLoadedRow(unsigned short id, const std::wstring& name, const std::wstring& fullName,
                                     unsigned short groupId, bool active, unsigned short rights);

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
