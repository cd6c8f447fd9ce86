#pragma once

// The users of a server or an open archive: id to name, full name, group, active flag and
// rights, followed through the server's user changes and announced to the windows that
// subscribe (CVQZServerDataUsersUpdateReceiver).

#include "base/abstractdata/RowDbUser.h"
#include "base/serverdata/VQZServerDataDbObjects.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"

#include <map>
#include <set>
#include <string>
#include <utility>

using CVQZServerDataUsersBase = TVQZServerDataDbObjects<CRowDbUser, CVRowDbUserData, CVRowDbUserPrimaryKey,
                                                        CVQZServerDataUsersUpdateReceiver, IVUserChangedReceiver>;

class CVQZServerDataUsers : public CVQZServerDataUsersBase
{
public:
    using UserMap = std::map<CVRowDbUserPrimaryKey, CVRowDbUserData>;

    static CVQZStringPool m_stcFullNamePool;

    explicit CVQZServerDataUsers(const std::uint16_t& serverId) : CVQZServerDataUsersBase(serverId) {}
    ~CVQZServerDataUsers() override = default;

    // Each clears the output and fills it from the cache, loading it first when needed; a null
    // output only makes sure the cache is loaded.
    void GetUserNames(std::map<unsigned short, std::wstring>* names) { GetNames(names); }
    void GetUserFullNames(std::map<unsigned short, std::wstring>* names);
    void GetAllUsers(UserMap& users) { GetAll(users); }
    // visit(id, data) for every cached user in id order; visit returns false to stop.
    template <class TVisit> void ForEachUser(TVisit&& visit) { ForEach(std::forward<TVisit>(visit)); }
    unsigned short GetUserIdByName(const std::wstring& name) { return GetIdByName(name); }
    // The cached entry of a user, fetched alone when the cache is not loaded; null for id 0 and
    // an unknown user.
    const CVRowDbUserData* FindUser(unsigned short userId) { return FindById(userId); }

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
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override;
    std::vector<KezServerData::SComparedColumn> ComparedColumns() const override;
    void NotifyOtherChanges(CVQZServerDataUsersUpdateReceiver& target, const std::uint16_t& serverId,
                            const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                            const std::set<int>& changed) override;
};
