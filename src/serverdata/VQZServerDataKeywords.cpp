#include "serverdata/VQZServerDataKeywords.h"

#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/VDBKeywordTable.h"
#include "serverdata/DbObjectChanges.h"
#include "serverdata/DbObjectRows.h"
#include "serverdata/OpenArchiveTables.h"
#include "utilities/TextConversion.h"

#include <memory>
#include <new>

using namespace KezServerData;

CVQZStringPool CVQZServerDataKeywords::m_stcNamePool;

namespace {

using CLoadedRow = CRowDbKeyword;
using CDataRow = CVRowDbKeywordData;
using CKeyRow = CVRowDbKeywordPrimaryKey;
using CUpdateReceiver = CVQZServerDataKeywordsUpdateReceiver;

CLoadedRow* MakeRow(unsigned short id, const std::wstring& name)
{
    return new (std::nothrow) CLoadedRow(id, name);
}

const SOpenArchiveTables::Table& TableOf(const SOpenArchiveTables& archive)
{
    return archive.m_mapKeywords;
}

} // namespace

bool CVQZServerDataKeywords::LoadAllFromDb(CKezDbI* session, FullRowMap& rows)
{
    if (session == nullptr)
        return false;
    rows.clear();
    const std::vector<CVKeyword> keywords = CVDBKeywordTable(session).GetList(nullptr);
    for (const CVKeyword& keyword : keywords) {
        if (!keyword.IsValid())
            continue;
        const auto id = static_cast<unsigned short>(keyword.GetId());
        CLoadedRow* row = MakeRow(id, kez::utils::FromUtf8(keyword.GetName()));
        if (row == nullptr)
            break;
        if (!rows.emplace(KeyOfId(id), row).second)
            delete row;
    }
    return true;
}

CRow* CVQZServerDataKeywords::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    const unsigned short id = LoadedId(&key);
    if (session == nullptr || id == 0)
        return nullptr;
    const CVKeyword keyword = CVDBKeywordTable(session).Get(static_cast<std::int16_t>(id), 0);
    if (!keyword.IsValid())
        return nullptr;
    const auto found = static_cast<unsigned short>(keyword.GetId());
    rowUUID = KeyOfId(found);
    return MakeRow(found, kez::utils::FromUtf8(keyword.GetName()));
}

CVRowBaseForData* CVQZServerDataKeywords::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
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

std::wstring CVQZServerDataKeywords::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    return L"Get keyword with Id '" + (key ? IdText(key) : std::wstring(L"<unknown>")) + L"' from Db";
}

std::wstring CVQZServerDataKeywords::GetLoadAllText()
{
    return L"Get all keywords from Db";
}

// ---- The same in the keywords and types caches ----

bool CVQZServerDataKeywords::LoadAllFromArchive(FullRowMap& rows)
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

CRow* CVQZServerDataKeywords::LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                                                 CUUID& rowUUID)
{
    const unsigned short id = LoadedId(&key);
    const auto found = TableOf(archive).find(id);
    if (id == 0 || found == TableOf(archive).end())
        return nullptr;
    rowUUID = KeyOfId(id);
    return MakeRow(id, kez::utils::FromUtf8(found->second));
}

CVRowBaseForPrimaryKey* CVQZServerDataKeywords::CreatePrimaryKey(const CRow* fullRow)
{
    const unsigned short id = LoadedId(fullRow);
    return id == 0 ? nullptr : new (std::nothrow) CKeyRow(id);
}

CVRowBaseForData* CVQZServerDataKeywords::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    if (key == nullptr || LoadedId(key) == 0)
        return nullptr;
    return new (std::nothrow) CDataRow(m_stcNamePool.GetPooledString(IdText(key)));
}

void CVQZServerDataKeywords::GetKeywordNames(std::map<unsigned short, std::wstring>* names)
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

unsigned short CVQZServerDataKeywords::GetKeywordIdByName(const std::wstring& name)
{
    std::map<unsigned short, std::wstring> names;
    GetKeywordNames(&names);
    return FindIdByName(names, name);
}

const CVRowDbKeywordData* CVQZServerDataKeywords::FindKeyword(unsigned short keywordId)
{
    if (keywordId == 0)
        return nullptr;
    return dynamic_cast<const CDataRow*>(GetpDataByPrimaryKey(CKeyRow(keywordId)));
}

bool CVQZServerDataKeywords::IsNotificationWanted(const std::uint16_t& serverId,
                                                  const SVChangedUsersEtc::EOperation& operation,
                                                  const std::uint16_t& id)
{
    return IsDbObjectChangeWanted(*this, *this, operation, id);
}

void CVQZServerDataKeywords::OnAdded(const std::uint16_t& serverId, const CRowDbKeyword& row)
{
    ApplyDbObjectAdded(*this, *this, serverId, row);
}

void CVQZServerDataKeywords::OnDeleted(const std::uint16_t& serverId, const CVRowDbKeywordPrimaryKey& key)
{
    ApplyDbObjectDeleted(*this, *this, serverId, key);
}

void CVQZServerDataKeywords::OnModified(const std::uint16_t& serverId, const CRowDbKeyword& row)
{
    ApplyDbObjectModified(*this, *this, serverId, row, std::make_unique<CKeyRow>(LoadedId(&row)),
                          std::make_unique<CRow>(), std::make_unique<CRow>(),
                          {{CVRowDbNamedData::eColName, eLoadedName, true}});
}

void CVQZServerDataKeywords::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                           const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                           const std::set<int>& changed)
{
    auto* target = dynamic_cast<CUpdateReceiver*>(receiver);
    if (target && changed.count(eLoadedName) && target->WantsNameChange(serverId, key))
        target->OnNameChanged(serverId, key, &LoadedText(loadedRow, eLoadedName));
}

void CVQZServerDataKeywords::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                           const CVRowBaseForPrimaryKey& key, const CVRowBaseForData* removed)
{
    auto* target = dynamic_cast<CUpdateReceiver*>(receiver);
    if (target && target->WantsDeleted(serverId, key))
        target->OnDeleted(serverId, key);
}

void CVQZServerDataKeywords::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                         const CRow& loadedRow)
{
    auto* target = dynamic_cast<CUpdateReceiver*>(receiver);
    const auto* row = dynamic_cast<const CLoadedRow*>(&loadedRow);
    if (target && row && target->WantsAdded(serverId))
        target->OnAdded(serverId, *row);
}
