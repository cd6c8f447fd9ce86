#include "base/abstractdata/RowKezUserSettings.h"

#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"

CRowKezUserSettings::CRowKezUserSettings(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowKezUserSettings::CRowKezUserSettings(const std::vector<CVDBField>& fields,
                                         const std::vector<CVDBColumnInfo>& columns, const bool& keyFromFields)
    : CRowUserTablesGeneric(KezAD::UserTableFieldValues::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowKezUserSettings::~CRowKezUserSettings() = default;

const SUserTableDescription& CRowKezUserSettings::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("AB23AE49-F4D3-4727-B494C0CB2EB58FDC"), L"kez_UserSettings");
        description.SetColumns({
            {eColUserID, {CUUID("7D1ABEF6-7EC7-4307-9D01C3CE27F0814D"), L"UserID", 1, false, 0}},
            {eColApplication, {CUUID("C14BB40F-81F0-412A-831B6545617FB58B"), L"Application", 5, false, 0}},
            {eColDateTime, {CUUID("A7C3CE8D-B095-445C-A23FA322B2F813BF"), L"DateTime", 7, true, 0}},
            {eColCategoryID, {CUUID("DA351E33-BBE4-4C91-89F46A8EA93EA932"), L"CategoryID", 1, true, 0}},
            {eColValue, {CUUID("88643C16-8D63-40CB-9B176FF4AA9F2B0A"), L"Value", 5, true, 0}},
        });
        return description;
    }();
    return s_description;
}
