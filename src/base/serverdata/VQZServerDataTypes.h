#pragma once

// The types of a server or an open archive: id to name, followed through the server's
// type changes and announced to the windows that subscribe
// (CVQZServerDataTypesUpdateReceiver).

#include "base/abstractdata/RowDbType.h"
#include "base/serverdata/VQZServerDataIdNames.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"

#include <map>
#include <string>

using CVQZServerDataTypesBase =
    TVQZServerDataIdNames<CRowDbType, CVRowDbTypeData, CVRowDbTypePrimaryKey, CVQZServerDataTypesUpdateReceiver,
                          IVTypeChangedReceiver, &SOpenArchiveTables::m_mapTypes>;

class CVQZServerDataTypes : public CVQZServerDataTypesBase
{
public:
    explicit CVQZServerDataTypes(const std::uint16_t& serverId) : CVQZServerDataTypesBase(serverId) {}
    ~CVQZServerDataTypes() override = default;

    void GetTypeNames(std::map<unsigned short, std::wstring>* names) { GetNames(names); }
    unsigned short GetTypeIdByName(const std::wstring& name) { return GetIdByName(name); }
    const CVRowDbTypeData* FindType(unsigned short typeId) { return FindById(typeId); }

protected:
    CRow* LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) override;
    bool LoadAllFromDb(CKezDbI* session, FullRowMap& rows) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
};
