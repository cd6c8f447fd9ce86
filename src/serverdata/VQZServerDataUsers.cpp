#include "serverdata/VQZServerDataUsers.h"

#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/VDBUserTable.h"
#include "serverdata/DbObjectChanges.h"
#include "serverdata/DbObjectRows.h"
#include "serverdata/OpenArchiveTables.h"
#include "utilities/TextConversion.h"

#include <memory>
#include <new>

using namespace KezServerData;

CVQZStringPool CVQZServerDataUsers::m_stcNamePool;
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
    const CVDBUserTable table(session);
    const std::vector<CVDBUser> users = table.GetList(false);
    for (const CVDBUser& user : users) {
        if (!user.IsValid())
            continue;
        CRowDbUser* row = RowOfUser(user);
        if (row == nullptr)
            break;
        if (!rows.emplace(CUUID(static_cast<std::uint32_t>(user.GetID() & 0xFFFF)), row).second)
            delete row;
    }
    return true;
}

CRow* CVQZServerDataUsers::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    const unsigned short id = LoadedId(&key);
    if (session == nullptr || id == 0)
        return nullptr;
    const CVDBUser user = CVDBUserTable(session).Get(id, 0);
    if (!user.IsValid() || user.GetID() != id)
        return nullptr;
    rowUUID = KeyOfId(id);
    return RowOfUser(user);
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

CVRowBaseForPrimaryKey* CVQZServerDataUsers::CreatePrimaryKey(const CRow* fullRow)
{
    const unsigned short id = LoadedId(fullRow);
    return id == 0 ? nullptr : new (std::nothrow) CVRowDbUserPrimaryKey(id);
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

void CVQZServerDataUsers::GetUserNames(std::map<unsigned short, std::wstring>* names)
{
    if (names == nullptr) {
        GetMaps(nullptr, nullptr);
        return;
    }
    names->clear();
    KeyMap snapshot;
    GetMaps(&snapshot, nullptr);
    ForEachEntry(snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
        names->emplace(id, static_cast<const CVRowDbNamedData&>(data).GetName());
    });
}

void CVQZServerDataUsers::GetUserFullNames(std::map<unsigned short, std::wstring>* names)
{
    if (names == nullptr) {
        GetMaps(nullptr, nullptr);
        return;
    }
    names->clear();
    KeyMap snapshot;
    GetMaps(&snapshot, nullptr);
    ForEachEntry(snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
        if (const auto* user = dynamic_cast<const CVRowDbUserData*>(&data))
            names->emplace(id, user->GetFullName());
    });
}

void CVQZServerDataUsers::GetAllUsers(UserMap& users)
{
    users.clear();
    KeyMap snapshot;
    GetMaps(&snapshot, nullptr);
    ForEachEntry(snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
        if (const auto* user = dynamic_cast<const CVRowDbUserData*>(&data))
            users.emplace(CVRowDbUserPrimaryKey(id), *user);
    });
}

unsigned short CVQZServerDataUsers::GetUserIdByName(const std::wstring& name)
{
    std::map<unsigned short, std::wstring> names;
    GetUserNames(&names);
    return FindIdByName(names, name);
}

const CVRowDbUserData* CVQZServerDataUsers::FindUser(unsigned short userId)
{
    if (userId == 0)
        return nullptr;
    return dynamic_cast<const CVRowDbUserData*>(GetpDataByPrimaryKey(CVRowDbUserPrimaryKey(userId)));
}

bool CVQZServerDataUsers::IsNotificationWanted(const std::uint16_t& serverId,
                                               const SVChangedUsersEtc::EOperation& operation, const std::uint16_t& id)
{
    return IsDbObjectChangeWanted(*this, *this, operation, id);
}

void CVQZServerDataUsers::OnAdded(const std::uint16_t& serverId, const CRowDbUser& row)
{
    ApplyDbObjectAdded(*this, *this, serverId, row);
}

void CVQZServerDataUsers::OnDeleted(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key)
{
    ApplyDbObjectDeleted(*this, *this, serverId, key);
}

void CVQZServerDataUsers::OnModified(const std::uint16_t& serverId, const CRowDbUser& row)
{
    const unsigned short id = LoadedId(&row);
    ApplyDbObjectModified(*this, *this, serverId, row, std::make_unique<CVRowDbUserPrimaryKey>(id),
                          std::make_unique<CRow>(), std::make_unique<CRow>(),
                          {{CVRowDbNamedData::eColName, eLoadedName, true},
                           {CVRowDbNamedData::eColFullName, eLoadedFullName, true},
                           {CVRowDbNamedData::eColGroupId, eLoadedGroupId, false},
                           {CVRowDbNamedData::eColActive, eLoadedActive, false},
                           {CVRowDbNamedData::eColRights, eLoadedRights, false}});
}

void CVQZServerDataUsers::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                        const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                        const std::set<int>& changed)
{
    auto* target = dynamic_cast<CVQZServerDataUsersUpdateReceiver*>(receiver);
    if (target == nullptr)
        return;
    if (changed.count(eLoadedName) && target->WantsNameChange(serverId, key))
        target->OnNameChanged(serverId, key, &LoadedText(loadedRow, eLoadedName));
    if (changed.count(eLoadedFullName) && target->WantsFullNameChange(serverId, key))
        target->OnFullNameChanged(serverId, key, &LoadedText(loadedRow, eLoadedFullName));
    if (changed.count(eLoadedGroupId) && target->WantsGroupChange(serverId, key))
        target->OnGroupChanged(serverId, key, &loadedRow.GetColumn<unsigned short>(eLoadedGroupId));
    if (changed.count(eLoadedActive) && target->WantsActiveChange(serverId, key))
        target->OnActiveChanged(serverId, key, &loadedRow.GetColumn<bool>(eLoadedActive));
    if (changed.count(eLoadedRights) && target->WantsRightsChange(serverId, key))
        target->OnRightsChanged(serverId, key, &loadedRow.GetColumn<unsigned short>(eLoadedRights));
}

void CVQZServerDataUsers::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                        const CVRowBaseForPrimaryKey& key, const CVRowBaseForData* removed)
{
    auto* target = dynamic_cast<CVQZServerDataUsersUpdateReceiver*>(receiver);
    if (target && target->WantsDeleted(serverId, key))
        target->OnDeleted(serverId, key);
}

void CVQZServerDataUsers::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow)
{
    auto* target = dynamic_cast<CVQZServerDataUsersUpdateReceiver*>(receiver);
    const auto* row = dynamic_cast<const CRowDbUser*>(&loadedRow);
    if (target && row && target->WantsAdded(serverId))
        target->OnAdded(serverId, *row);
}
