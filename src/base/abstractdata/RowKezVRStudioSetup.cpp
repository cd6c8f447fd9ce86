#include "base/abstractdata/RowKezVRStudioSetup.h"

#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"

CRowKezVRStudioSetup::CRowKezVRStudioSetup(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowKezVRStudioSetup::CRowKezVRStudioSetup(const std::vector<CVDBField>& fields,
                                           const std::vector<CVDBColumnInfo>& columns, const bool& keyFromFields)
    : CRowUserTablesGeneric(KezAD::UserTableFieldValues::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowKezVRStudioSetup::~CRowKezVRStudioSetup() = default;

const SUserTableDescription& CRowKezVRStudioSetup::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("499DEDE9-37F6-4EB7-B658FDFFA01EC32E"), L"kez_VRStudio_Setup");
        description.SetColumns({
            {eColStudioID, {CUUID("97278B57-AC75-4057-A9E12A013A1BC4F5"), L"StudioID", 1, false, 0}},
            {eColCameraID, {CUUID("0667918E-3D18-4D55-ADF8B43CCAAE2060"), L"CameraID", 1, false, 0}},
            {eColValue, {CUUID("24ECDF9B-0B55-4880-9A2528C829776B8E"), L"Value", 5, true, 0}},
        });
        return description;
    }();
    return s_description;
}

namespace {

short NumberOf(const CRowKezVRStudioSetup& row, unsigned int columnId)
{
    const AD<short>* holder = row.GetColumnHolder<short>(columnId);
    const short* value = holder ? holder->Get() : nullptr;
    return value ? *value : static_cast<short>(0);
}

} // namespace

short CRowKezVRStudioSetup::GetStudioID() const
{
    return NumberOf(*this, eColStudioID);
}

short CRowKezVRStudioSetup::GetCameraID() const
{
    return NumberOf(*this, eColCameraID);
}

const AD<std::wstring>* CRowKezVRStudioSetup::GetValue() const
{
    return GetColumnHolder<std::wstring>(eColValue);
}

const CUUID& CRowKezVRStudioSetup::GetColumnUUID(unsigned int columnId)
{
    return GetDescription().GetColumn(columnId).m_uuidColumn;
}
