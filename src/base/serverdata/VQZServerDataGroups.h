#pragma once

// The groups of a server: id to name, active flag and rights, followed through the server's
// group changes and announced to the windows that subscribe
// (CVQZServerDataGroupsUpdateReceiver). Archives have no groups.

#include "base/abstractdata/RowDbGroup.h"
#include "base/serverdata/VQZServerDataDbObjects.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"

#include <map>
#include <set>
#include <string>

using CVQZServerDataGroupsBase = TVQZServerDataDbObjects<CRowDbGroup, CVRowDbGroupData, CVRowDbGroupPrimaryKey,
                                                         CVQZServerDataGroupsUpdateReceiver, IVGroupChangedReceiver>;

class CVQZServerDataGroups : public CVQZServerDataGroupsBase
{
public:
    using GroupMap = std::map<CVRowDbGroupPrimaryKey, CVRowDbGroupData>;

    explicit CVQZServerDataGroups(const std::uint16_t& serverId) : CVQZServerDataGroupsBase(serverId) {}
    ~CVQZServerDataGroups() override = default;

    void GetGroupNames(std::map<unsigned short, std::wstring>* names) { GetNames(names); }
    void GetAllGroups(GroupMap& groups) { GetAll(groups); }
    unsigned short GetGroupIdByName(const std::wstring& name) { return GetIdByName(name); }
    const CVRowDbGroupData* FindGroup(unsigned short groupId) { return FindById(groupId); }

    static CRowDbGroup* MakeLoadedRow(unsigned short id, const std::wstring& name, bool active, unsigned short rights);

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
    void NotifyOtherChanges(CVQZServerDataGroupsUpdateReceiver& target, const std::uint16_t& serverId,
                            const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                            const std::set<int>& changed) override;
};
