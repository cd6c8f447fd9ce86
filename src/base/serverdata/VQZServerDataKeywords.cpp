#include "base/serverdata/VQZServerDataKeywords.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/serverdata/DbObjectRows.h"
#include "base/utilities/TextConversion.h"

using namespace KezServerData;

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
        CRowDbKeyword* row = MakeRow(id, kez::utils::FromUtf8(keyword.GetName()));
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

std::wstring CVQZServerDataKeywords::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    return L"Get keyword with Id '" + (key ? IdText(key) : std::wstring(L"<unknown>")) + L"' from Db";
}

std::wstring CVQZServerDataKeywords::GetLoadAllText()
{
    return L"Get all keywords from Db";
}
