#include "base/abstractdata/RowSysAddOn.h"

#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"

namespace FV = KezAD::UserTableFieldValues;

CRowSysAddOn::CRowSysAddOn(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowSysAddOn::CRowSysAddOn(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                           const bool& keyFromFields)
    : CRowUserTablesGeneric(FV::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowSysAddOn::~CRowSysAddOn() = default;

const SUserTableDescription& CRowSysAddOn::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("12F2252E-D0C1-41B2-A70AEB3E9F4EBFFE"), L"sys_AddOn");
        description.SetColumns({
            {eColSystemID, {CUUID("59B064D3-9AAC-4476-8FF4346E3BFE4A1C"), L"SystemID", 6, false, 0}},
            {eColData, {CUUID("7A9ABB63-AE6F-40A1-9343FC7D7EFF50E1"), L"Data", 2, false, 0}},
        });
        return description;
    }();
    return s_description;
}
