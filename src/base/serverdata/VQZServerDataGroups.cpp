#include "base/serverdata/VQZServerDataGroups.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/serverdata/DbObjectChanges.h"
#include "base/serverdata/DbObjectRows.h"
#include "base/utilities/TextConversion.h"

#include <memory>
#include <new>

using namespace KezServerData;

namespace {

CRowDbGroup* RowOfGroup(const CVDBGroup& group)
{
    return CVQZServerDataGroups::MakeLoadedRow(static_cast<unsigned short>(group.GetID()),
                                               group.GetName() ? kez::utils::FromUtf8(group.GetName()) : std::wstring(),
                                               group.IsActive(),
                                               static_cast<unsigned short>(group.GetRights() & 0xFFFF));
}

} // namespace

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
    FillFromList(CVDBGroupTable(session).GetList(), rows, RowOfGroup);
    return true;
}

CRow* CVQZServerDataGroups::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    if (session == nullptr)
        return nullptr;
    return LoadOneFromTable(CVDBGroupTable(session), key, rowUUID, RowOfGroup);
}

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

std::vector<SComparedColumn> CVQZServerDataGroups::ComparedColumns() const
{
    return {{CVRowDbNamedData::eColName, eLoadedName, true},
            {CVRowDbNamedData::eColActive, eLoadedActive, false},
            {CVRowDbNamedData::eColRights, eLoadedRights, false}};
}

void CVQZServerDataGroups::NotifyOtherChanges(CVQZServerDataGroupsUpdateReceiver& target, const std::uint16_t& serverId,
                                              const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                              const std::set<int>& changed)
{
    NotifyActiveAndRights(target, serverId, key, loadedRow, changed);
}
