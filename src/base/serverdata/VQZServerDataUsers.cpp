#include "base/serverdata/VQZServerDataUsers.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/serverdata/DbObjectChanges.h"
#include "base/serverdata/DbObjectRows.h"
#include "base/serverdata/OpenArchiveTables.h"
#include "base/utilities/TextConversion.h"

#include <memory>
#include <new>

using namespace KezServerData;

CVQZStringPool CVQZServerDataUsers::m_stcFullNamePool;

namespace {

std::wstring FromLibrary(const char* text)
{
    return text ? kez::utils::FromUtf8(text) : std::wstring();
}

CRowDbUser* RowOfUser(const CVDBUser& user)
{
    return CVQZServerDataUsers::MakeLoadedRow(static_cast<unsigned short>(user.GetID()), FromLibrary(user.GetName()),
                                              FromLibrary(user.GetFullName()),
                                              static_cast<unsigned short>(user.GetGroupID()), user.IsActive(),
                                              static_cast<unsigned short>(user.GetRights() & 0xFFFF));
}

} // namespace

CRowDbUser* CVQZServerDataUsers::MakeLoadedRow(unsigned short id, const std::wstring& name,
                                               const std::wstring& fullName, unsigned short groupId, bool active,
                                               unsigned short rights)
{
    auto* row = new (std::nothrow) CRowDbUser(id, nullptr);
    if (row == nullptr)
        return nullptr;
    row->AddColumn<std::wstring>(eLoadedName, name);
    row->AddColumn<bool>(eLoadedActive, active);
    row->AddColumn<unsigned short>(eLoadedRights, rights);
    row->AddColumn<std::wstring>(eLoadedFullName, fullName);
    row->AddColumn<unsigned short>(eLoadedGroupId, groupId);
    return row;
}

bool CVQZServerDataUsers::LoadAllFromDb(CKezDbI* session, FullRowMap& rows)
{
    if (session == nullptr)
        return false;
    rows.clear();
    FillFromList(CVDBUserTable(session).GetList(false), rows, RowOfUser);
    return true;
}

CRow* CVQZServerDataUsers::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    if (session == nullptr)
        return nullptr;
    return LoadOneFromTable(CVDBUserTable(session), key, rowUUID, RowOfUser);
}

bool CVQZServerDataUsers::LoadAllFromArchive(FullRowMap& rows)
{
    SOpenArchiveTables archive;
    if (!FindOpenArchive(GetServerId(), archive))
        return false;
    rows.clear();
    for (const auto& [id, name] : archive.m_mapUsers) {
        if (id == 0)
            continue;
        CRowDbUser* row = MakeLoadedRow(id, kez::utils::FromUtf8(name), std::wstring(), 0, true, 65535);
        if (row == nullptr)
            break;
        rows.emplace(KeyOfId(id), row);
    }
    return true;
}

CRow* CVQZServerDataUsers::LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                                              CUUID& rowUUID)
{
    const unsigned short id = LoadedId(&key);
    const auto found = archive.m_mapUsers.find(id);
    if (id == 0 || found == archive.m_mapUsers.end())
        return nullptr;
    rowUUID = KeyOfId(id);
    return MakeLoadedRow(id, kez::utils::FromUtf8(found->second), std::wstring(), 0, false, 0);
}

CVRowBaseForData* CVQZServerDataUsers::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    if (fullRow == nullptr)
        return nullptr;
    const std::wstring* name = m_stcNamePool.GetPooledString(LoadedText(*fullRow, eLoadedName));
    const std::wstring* fullName = m_stcFullNamePool.GetPooledString(LoadedText(*fullRow, eLoadedFullName));
    const unsigned short groupId = LoadedUShort(*fullRow, eLoadedGroupId);
    const bool active = LoadedBool(*fullRow, eLoadedActive);
    const unsigned short rights = LoadedUShort(*fullRow, eLoadedRights);
    if (auto* user = dynamic_cast<CVRowDbUserData*>(existing)) {
        user->SetName(name);
        user->SetFullName(fullName);
        user->SetGroupId(groupId);
        user->SetActive(active);
        user->SetRights(rights);
        return user;
    }
    if (existing != nullptr)
        return existing;
    return new (std::nothrow) CVRowDbUserData(name, fullName, groupId, active, rights);
}

std::wstring CVQZServerDataUsers::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    return L"Get user with Id '" + (key ? IdText(key) : std::wstring(L"<unknown>")) + L"' from Db";
}

std::wstring CVQZServerDataUsers::GetLoadAllText()
{
    return L"Get all users from Db";
}

CVRowBaseForData* CVQZServerDataUsers::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    if (key == nullptr || LoadedId(key) == 0)
        return nullptr;
    const std::wstring text = IdText(key);
    return new (std::nothrow)
        CVRowDbUserData(m_stcNamePool.GetPooledString(text), m_stcFullNamePool.GetPooledString(text), 0, false, 0);
}

void CVQZServerDataUsers::GetUserFullNames(std::map<unsigned short, std::wstring>* names)
{
    FillNames(names, [&](unsigned short id, const CVRowBaseForData& data) {
        if (const auto* user = dynamic_cast<const CVRowDbUserData*>(&data))
            names->emplace(id, user->GetFullName());
    });
}

std::vector<SComparedColumn> CVQZServerDataUsers::ComparedColumns() const
{
    return {{CVRowDbNamedData::eColName, eLoadedName, true},
            {CVRowDbNamedData::eColFullName, eLoadedFullName, true},
            {CVRowDbNamedData::eColGroupId, eLoadedGroupId, false},
            {CVRowDbNamedData::eColActive, eLoadedActive, false},
            {CVRowDbNamedData::eColRights, eLoadedRights, false}};
}

void CVQZServerDataUsers::NotifyOtherChanges(CVQZServerDataUsersUpdateReceiver& target, const std::uint16_t& serverId,
                                             const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                             const std::set<int>& changed)
{
    if (changed.count(eLoadedFullName) && target.WantsFullNameChange(serverId, key))
        target.OnFullNameChanged(serverId, key, &LoadedText(loadedRow, eLoadedFullName));
    if (changed.count(eLoadedGroupId) && target.WantsGroupChange(serverId, key))
        target.OnGroupChanged(serverId, key, &loadedRow.GetColumn<unsigned short>(eLoadedGroupId));
    NotifyActiveAndRights(target, serverId, key, loadedRow, changed);
}
