#include "serverdata/VQZServerDataTypes.h"

#include "platform/kezdbi/KezDbI.h"
#include "serverdata/DbObjectChanges.h"
#include "serverdata/DbObjectRows.h"
#include "serverdata/OpenArchiveTables.h"
#include "utilities/TextConversion.h"

#include <memory>
#include <new>

using namespace KezServerData;

CVQZStringPool CVQZServerDataTypes::m_stcNamePool;

namespace {

using CLoadedRow = CRowDbType;
using CDataRow = CVRowDbTypeData;
using CKeyRow = CVRowDbTypePrimaryKey;
using CUpdateReceiver = CVQZServerDataTypesUpdateReceiver;

CLoadedRow* MakeRow(unsigned short id, const std::wstring& name)
{
    return new (std::nothrow) CLoadedRow(id, name);
}

const SOpenArchiveTables::Table& TableOf(const SOpenArchiveTables& archive)
{
    return archive.m_mapTypes;
}

} // namespace

bool CVQZServerDataTypes::LoadAllFromDb(CKezDbI* session, FullRowMap& rows)
{
    if (session == nullptr)
        return false;
    rows.clear();
    // The ids come from the server: each must be a 16-bit id above the one before, so a
    // server that repeats an id cannot keep the enumeration going for ever.
    int id = session->GetNextFileType(0);
    int previous = 0;
    while (id >= 1 && id <= 0xFFFF && id > previous) {
        const std::string name = session->GetFileType(id);
        if (!name.empty()) {
            CLoadedRow* row = MakeRow(static_cast<unsigned short>(id), kez::utils::FromUtf8(name));
            if (row == nullptr)
                break;
            if (!rows.emplace(KeyOfId(static_cast<unsigned short>(id)), row).second)
                delete row;
        }
        previous = id;
        id = session->GetNextFileType(id);
    }
    return true;
}

CRow* CVQZServerDataTypes::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    const unsigned short id = LoadedId(&key);
    if (session == nullptr || id == 0)
        return nullptr;
    const std::string name = session->GetFileType(id);
    if (name.empty())
        return nullptr;
    rowUUID = KeyOfId(id);
    return MakeRow(id, kez::utils::FromUtf8(name));
}

CVRowBaseForData* CVQZServerDataTypes::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    if (fullRow == nullptr)
        return nullptr;
    const std::wstring* name = m_stcNamePool.GetPooledString(LoadedText(*fullRow, eLoadedName));
    if (auto* data = dynamic_cast<CDataRow*>(existing)) {
        data->SetName(name);
        return data;
    }
    if (existing != nullptr)
        return existing;
    return new (std::nothrow) CDataRow(name);
}

std::wstring CVQZServerDataTypes::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    return L"Get type with Id '" + (key ? IdText(key) : std::wstring(L"<unknown>")) + L"' from Db";
}

std::wstring CVQZServerDataTypes::GetLoadAllText()
{
    return L"Get all types from Db";
}

// ---- The same in the types and types caches ----

bool CVQZServerDataTypes::LoadAllFromArchive(FullRowMap& rows)
{
    SOpenArchiveTables archive;
    if (!FindOpenArchive(GetServerId(), archive))
        return false;
    rows.clear();
    for (const auto& [id, name] : TableOf(archive)) {
        if (id == 0)
            continue;
        CLoadedRow* row = MakeRow(id, kez::utils::FromUtf8(name));
        if (row == nullptr)
            break;
        rows.emplace(KeyOfId(id), row);
    }
    return true;
}

CRow* CVQZServerDataTypes::LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                                              CUUID& rowUUID)
{
    const unsigned short id = LoadedId(&key);
    const auto found = TableOf(archive).find(id);
    if (id == 0 || found == TableOf(archive).end())
        return nullptr;
    rowUUID = KeyOfId(id);
    return MakeRow(id, kez::utils::FromUtf8(found->second));
}

CVRowBaseForPrimaryKey* CVQZServerDataTypes::CreatePrimaryKey(const CRow* fullRow)
{
    const unsigned short id = LoadedId(fullRow);
    return id == 0 ? nullptr : new (std::nothrow) CKeyRow(id);
}

CVRowBaseForData* CVQZServerDataTypes::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    if (key == nullptr || LoadedId(key) == 0)
        return nullptr;
    return new (std::nothrow) CDataRow(m_stcNamePool.GetPooledString(IdText(key)));
}

void CVQZServerDataTypes::GetTypeNames(std::map<unsigned short, std::wstring>* names)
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

unsigned short CVQZServerDataTypes::GetTypeIdByName(const std::wstring& name)
{
    std::map<unsigned short, std::wstring> names;
    GetTypeNames(&names);
    return FindIdByName(names, name);
}

const CVRowDbTypeData* CVQZServerDataTypes::FindType(unsigned short typeId)
{
    if (typeId == 0)
        return nullptr;
    return dynamic_cast<const CDataRow*>(GetpDataByPrimaryKey(CKeyRow(typeId)));
}

bool CVQZServerDataTypes::IsNotificationWanted(const std::uint16_t& serverId,
                                               const SVChangedUsersEtc::EOperation& operation, const std::uint16_t& id)
{
    return IsDbObjectChangeWanted(*this, *this, operation, id);
}

void CVQZServerDataTypes::OnAdded(const std::uint16_t& serverId, const CRowDbType& row)
{
    ApplyDbObjectAdded(*this, *this, serverId, row);
}

void CVQZServerDataTypes::OnDeleted(const std::uint16_t& serverId, const CVRowDbTypePrimaryKey& key)
{
    ApplyDbObjectDeleted(*this, *this, serverId, key);
}

void CVQZServerDataTypes::OnModified(const std::uint16_t& serverId, const CRowDbType& row)
{
    ApplyDbObjectModified(*this, *this, serverId, row, std::make_unique<CKeyRow>(LoadedId(&row)),
                          std::make_unique<CRow>(), std::make_unique<CRow>(),
                          {{CVRowDbNamedData::eColName, eLoadedName, true}});
}

void CVQZServerDataTypes::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                        const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                        const std::set<int>& changed)
{
    auto* target = dynamic_cast<CUpdateReceiver*>(receiver);
    if (target && changed.count(eLoadedName) && target->WantsNameChange(serverId, key))
        target->OnNameChanged(serverId, key, &LoadedText(loadedRow, eLoadedName));
}

void CVQZServerDataTypes::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                        const CVRowBaseForPrimaryKey& key, const CVRowBaseForData* removed)
{
    auto* target = dynamic_cast<CUpdateReceiver*>(receiver);
    if (target && target->WantsDeleted(serverId, key))
        target->OnDeleted(serverId, key);
}

void CVQZServerDataTypes::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow)
{
    auto* target = dynamic_cast<CUpdateReceiver*>(receiver);
    const auto* row = dynamic_cast<const CLoadedRow*>(&loadedRow);
    if (target && row && target->WantsAdded(serverId))
        target->OnAdded(serverId, *row);
}
