/*
 * Loads groups from the database, turns them into keys and data rows, and passes changes on to
 * subscribers. A database group first becomes a loaded row with name, active and rights columns,
 * from which CreatePrimaryKey and CreateDataRow build the typed objects. List queries walk a
 * snapshot taken with GetMaps, while FindGroup looks up a single key. Incoming changes go through
 * the shared ApplyDbObject helpers, and the Notify methods tell a receiver what happened.
 */
#include "serverdata/VQZServerDataGroups.h"

#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/VDBGroupTable.h"
#include "serverdata/DbObjectChanges.h"
#include "serverdata/DbObjectRows.h"
#include "utilities/TextConversion.h"

#include <memory>
#include <new>

using namespace KezServerData;

CVQZStringPool CVQZServerDataGroups::m_stcNamePool;

namespace {

// A null name becomes an empty one, and rights keep only their low 16 bits, so 0x10003 would
// become 3.
CRowDbGroup* RowOfGroup(const CVDBGroup& group)
{
    return CVQZServerDataGroups::MakeLoadedRow(static_cast<unsigned short>(group.GetID()),
                                               group.GetName() ? kez::utils::FromUtf8(group.GetName()) : std::wstring(),
                                               group.IsActive(),
                                               static_cast<unsigned short>(group.GetRights() & 0xFFFF));
}

} // namespace

// The caller owns the row, which is null when memory runs out. The column types set here must
// match those used to read the row later, such as GetColumn<bool> for eLoadedActive.
CRowDbGroup* CVQZServerDataGroups::MakeLoadedRow(unsigned short id, const std::wstring& name, bool active,
                                                 unsigned short rights)
{
    auto* row = new (std::nothrow) CRowDbGroup(id, nullptr);
    if (row == nullptr)
        return nullptr;
    row->AddColumn<std::wstring>(eLoadedName, name);
    row->AddColumn<bool>(eLoadedActive, active);
    row->AddColumn<unsigned short>(eLoadedRights, rights);
    return row;
}

bool CVQZServerDataGroups::LoadAllFromDb(CKezDbI* session, FullRowMap& rows)
{
    if (session == nullptr)
        return false;
    rows.clear();
    const std::vector<CVDBGroup> groups = CVDBGroupTable(session).GetList();
    for (const CVDBGroup& group : groups) {
        if (!group.IsValid())
            continue;
        CRowDbGroup* row = RowOfGroup(group);
        if (row == nullptr)
            break;
        // The key uses the low 16 bits of the id, so 5 and 65541 would collide. On a collision
        // emplace keeps the first row, and the new one has no owner and must be deleted here.
        if (!rows.emplace(CUUID(static_cast<std::uint32_t>(group.GetID() & 0xFFFF)), row).second)
            delete row;
    }
    // An empty group table is a success too; false is kept for a missing session.
    return true;
}

CRow* CVQZServerDataGroups::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    // Id 0 stands for no group throughout this class, so it is refused without a query.
    const unsigned short id = LoadedId(&key);
    if (session == nullptr || id == 0)
        return nullptr;
    const CVDBGroup group = CVDBGroupTable(session).Get(id, 0);
    // The full id is compared before RowOfGroup narrows it, so a group with a different id is
    // never returned under the requested one. rowUUID is written only after this check.
    if (!group.IsValid() || group.GetID() != id)
        return nullptr;
    rowUUID = KeyOfId(id);
    return RowOfGroup(group);
}

// Answers false and leaves rows untouched, as there is nothing to read for groups in an archive.
bool CVQZServerDataGroups::LoadAllFromArchive(FullRowMap& rows)
{
    return false;
}

CRow* CVQZServerDataGroups::LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                                               CUUID& rowUUID)
{
    return nullptr;
}

CVRowBaseForData* CVQZServerDataGroups::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    if (fullRow == nullptr)
        return nullptr;
    const std::wstring* name = m_stcNamePool.GetPooledString(LoadedText(*fullRow, eLoadedName));
    const bool active = LoadedBool(*fullRow, eLoadedActive);
    const unsigned short rights = LoadedUShort(*fullRow, eLoadedRights);
    // Existing group data is updated in place, so pointers to it stay valid and see the new
    // values. Existing data of another type is returned unchanged; a new object is made only when
    // there is none.
    if (auto* group = dynamic_cast<CVRowDbGroupData*>(existing)) {
        group->SetName(name);
        group->SetActive(active);
        group->SetRights(rights);
        return group;
    }
    if (existing != nullptr)
        return existing;
    return new (std::nothrow) CVRowDbGroupData(name, active, rights);
}

CVRowBaseForPrimaryKey* CVQZServerDataGroups::CreatePrimaryKey(const CRow* fullRow)
{
    const unsigned short id = LoadedId(fullRow);
    return id == 0 ? nullptr : new (std::nothrow) CVRowDbGroupPrimaryKey(id);
}

std::wstring CVQZServerDataGroups::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    return L"Get group with Id '" + (key ? IdText(key) : std::wstring(L"<unknown>")) + L"' from Db";
}

std::wstring CVQZServerDataGroups::GetLoadAllText()
{
    return L"Get all groups from Db";
}

CVRowBaseForData* CVQZServerDataGroups::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    if (key == nullptr || LoadedId(key) == 0)
        return nullptr;
    return new (std::nothrow) CVRowDbGroupData(m_stcNamePool.GetPooledString(IdText(key)), false, 0);
}

void CVQZServerDataGroups::GetGroupNames(std::map<unsigned short, std::wstring>* names)
{
    // Without a map to fill, GetMaps is still called, but no snapshot is requested.
    if (names == nullptr) {
        GetMaps(nullptr, nullptr);
        return;
    }
    names->clear();
    KeyMap snapshot;
    GetMaps(&snapshot, nullptr);
    ForEachEntry(snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
        // This unchecked cast relies on each entry's data deriving from CVRowDbNamedData.
        // GetAllGroups checks the type instead and skips entries that don't fit.
        names->emplace(id, static_cast<const CVRowDbNamedData&>(data).GetName());
    });
}

void CVQZServerDataGroups::GetAllGroups(GroupMap& groups)
{
    groups.clear();
    KeyMap snapshot;
    GetMaps(&snapshot, nullptr);
    ForEachEntry(snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
        // The map receives its own CVRowDbGroupData objects, so it doesn't depend on the snapshot
        // after the return.
        if (const auto* group = dynamic_cast<const CVRowDbGroupData*>(&data))
            groups.emplace(CVRowDbGroupPrimaryKey(id), *group);
    });
}

unsigned short CVQZServerDataGroups::GetGroupIdByName(const std::wstring& name)
{
    std::map<unsigned short, std::wstring> names;
    // Each lookup collects all names first; for many lookups, call GetGroupNames once and search
    // its result.
    GetGroupNames(&names);
    return FindIdByName(names, name);
}

const CVRowDbGroupData* CVQZServerDataGroups::FindGroup(unsigned short groupId)
{
    if (groupId == 0)
        return nullptr;
    // The cast gives null both for a missing entry and for data of another type. The result is a
    // pointer, not a copy as in GetAllGroups.
    return dynamic_cast<const CVRowDbGroupData*>(GetpDataByPrimaryKey(CVRowDbGroupPrimaryKey(groupId)));
}

bool CVQZServerDataGroups::IsNotificationWanted(const std::uint16_t& serverId,
                                                const SVChangedUsersEtc::EOperation& operation, const std::uint16_t& id)
{
    // Only the operation and the id decide; serverId is not consulted.
    return IsDbObjectChangeWanted(*this, *this, operation, id);
}

void CVQZServerDataGroups::OnAdded(const std::uint16_t& serverId, const CRowDbGroup& row)
{
    ApplyDbObjectAdded(*this, *this, serverId, row);
}

void CVQZServerDataGroups::OnDeleted(const std::uint16_t& serverId, const CVRowDbGroupPrimaryKey& key)
{
    ApplyDbObjectDeleted(*this, *this, serverId, key);
}

void CVQZServerDataGroups::OnModified(const std::uint16_t& serverId, const CRowDbGroup& row)
{
    // Each entry pairs a data column with the loaded column that supplies its value. NotifyUpdated
    // tests for the same loaded column ids, so a further column needs an entry here and a branch
    // there.
    ApplyDbObjectModified(*this, *this, serverId, row, std::make_unique<CVRowDbGroupPrimaryKey>(LoadedId(&row)),
                          std::make_unique<CRow>(), std::make_unique<CRow>(),
                          {{CVRowDbNamedData::eColName, eLoadedName, true},
                           {CVRowDbNamedData::eColActive, eLoadedActive, false},
                           {CVRowDbNamedData::eColRights, eLoadedRights, false}});
}

void CVQZServerDataGroups::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                         const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                         const std::set<int>& changed)
{
    // A receiver that doesn't implement the group interface is passed over silently.
    auto* target = dynamic_cast<CVQZServerDataGroupsUpdateReceiver*>(receiver);
    if (target == nullptr)
        return;
    // Each column is asked about and reported separately, so one modification can lead to three
    // calls. The values are passed as pointers into loadedRow, so a receiver that keeps one beyond
    // the row's life must copy it.
    if (changed.count(eLoadedName) && target->WantsNameChange(serverId, key))
        target->OnNameChanged(serverId, key, &LoadedText(loadedRow, eLoadedName));
    if (changed.count(eLoadedActive) && target->WantsActiveChange(serverId, key))
        target->OnActiveChanged(serverId, key, &loadedRow.GetColumn<bool>(eLoadedActive));
    if (changed.count(eLoadedRights) && target->WantsRightsChange(serverId, key))
        target->OnRightsChanged(serverId, key, &loadedRow.GetColumn<unsigned short>(eLoadedRights));
}

void CVQZServerDataGroups::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                         const CVRowBaseForPrimaryKey& key, const CVRowBaseForData* removed)
{
    auto* target = dynamic_cast<CVQZServerDataGroupsUpdateReceiver*>(receiver);
    // Receivers get only the key; the removed data is not passed on.
    if (target && target->WantsDeleted(serverId, key))
        target->OnDeleted(serverId, key);
}

void CVQZServerDataGroups::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow)
{
    auto* target = dynamic_cast<CVQZServerDataGroupsUpdateReceiver*>(receiver);
    const auto* row = dynamic_cast<const CRowDbGroup*>(&loadedRow);
    // Both casts must succeed, because OnAdded takes a CRowDbGroup and a plain CRow can't supply
    // one.
    if (target && row && target->WantsAdded(serverId))
        target->OnAdded(serverId, *row);
}
