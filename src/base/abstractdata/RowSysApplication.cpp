#include "base/abstractdata/RowSysApplication.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"

namespace FV = KezAD::UserTableFieldValues;

CRowSysApplication::CRowSysApplication(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowSysApplication::CRowSysApplication(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                                       const bool& keyFromFields)
    : CRowUserTablesGeneric(FV::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowSysApplication::~CRowSysApplication() = default;

const SUserTableDescription& CRowSysApplication::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("D5781687-43D0-467C-8189DFA2898E648D"), L"sys_Application");
        description.SetColumns({
            {eColApplicationID, {CUUID("FEAE03D7-DC61-4B32-8DECF57A7DCA4C5D"), L"ApplicationID", 6, false, 0}},
            {eColName, {CUUID("5CFD63C9-AA8E-40FD-94BBE42F0CE726F4"), L"Name", 5, false, 0}},
        });
        return description;
    }();
    return s_description;
}

KezAD::ADBase* CRowSysApplication::AddApplicationID(const CVDBFieldBase& field)
{
    AddHolder(eColApplicationID, FV::Uuid(field));
    return FindValue(eColApplicationID);
}

KezAD::ADBase* CRowSysApplication::AddName(const CVDBFieldBase& field)
{
    AddHolder(eColName, FV::Text(field));
    return FindValue(eColName);
}
