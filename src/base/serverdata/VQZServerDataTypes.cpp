#include "base/serverdata/VQZServerDataTypes.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/DbObjectRows.h"
#include "base/utilities/TextConversion.h"

using namespace KezServerData;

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
            CRowDbType* row = MakeRow(static_cast<unsigned short>(id), kez::utils::FromUtf8(name));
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

std::wstring CVQZServerDataTypes::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    return L"Get type with Id '" + (key ? IdText(key) : std::wstring(L"<unknown>")) + L"' from Db";
}

std::wstring CVQZServerDataTypes::GetLoadAllText()
{
    return L"Get all types from Db";
}
