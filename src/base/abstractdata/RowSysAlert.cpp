#include "base/abstractdata/RowSysAlert.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADpMTString.h"
#include "base/abstractdata/SysApplicationNames.h"
#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/utilities/KezDebug.h"

namespace FV = KezAD::UserTableFieldValues;

CRowSysAlert::CRowSysAlert(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowSysAlert::CRowSysAlert(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                           const bool& keyFromFields)
    : CRowUserTablesGeneric(FV::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowSysAlert::~CRowSysAlert() = default;

const SUserTableDescription& CRowSysAlert::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("C8216B53-B01D-4B00-BBD31591AF4FE9B1"), L"sys_Alert");
        description.SetColumns({
            {eColLevel, {CUUID("84006264-C3C3-4661-BB4B0F86499246F9"), L"Level", 1, false, 0}},
            {eColApplicationID, {CUUID("280625EC-3AC5-4E8A-94FBF0B440D0088B"), L"ApplicationID", 6, false, 0}},
            {eColSubject, {CUUID("FABE68A4-B008-4451-9AACD19685DE9047"), L"Subject", 5, false, 0}},
            {eColDescription, {CUUID("2AF398B3-5A93-4F92-900991093731CA3B"), L"Description", 5, false, 0}},
            {eColCollectForMinutes, {CUUID("FF293A89-E066-4F7F-9EF65F989A914657"), L"CollectForMinutes", 2, true, 0}},
            {eColEmailAccount, {CUUID("74329E25-576C-4812-A4298775C257F0FB"), L"EmailAccount", 5, true, 0}},
        });
        return description;
    }();
    return s_description;
}

KezAD::ADBase* CRowSysAlert::AddLevel(const CVDBFieldBase& field)
{
    AddHolder(eColLevel, FV::Short(field));
    return FindValue(eColLevel);
}

KezAD::ADBase* CRowSysAlert::AddApplicationID(const CVDBFieldBase& field)
{
    AddHolder(eColApplicationID, FV::Uuid(field));
    return FindValue(eColApplicationID);
}

KezAD::ADBase* CRowSysAlert::AddSubject(const CVDBFieldBase& field)
{
    AddHolder(eColSubject, FV::Text(field));
    return FindValue(eColSubject);
}

KezAD::ADBase* CRowSysAlert::AddDescription(const CVDBFieldBase& field)
{
    AddHolder(eColDescription, FV::Text(field));
    return FindValue(eColDescription);
}

KezAD::ADBase* CRowSysAlert::AddCollectForMinutes(const CVDBFieldBase& field)
{
    // The field getters answer 0 for a field of another kind, which is no period.
    const KezDbDB::EDataType type = field.GetType();
    const bool number =
        type == KezDbDB::eDataTypeShort || type == KezDbDB::eDataTypeLong || type == KezDbDB::eDataTypeInt64;
    const AD<long> value = !field.IsNull() && number ? AD<long>(static_cast<long>(field.GetLong())) : AD<long>();
    AddHolder(eColCollectForMinutes, value);
    return FindValue(eColCollectForMinutes);
}

KezAD::ADBase* CRowSysAlert::AddEmailAccount(const CVDBFieldBase& field)
{
    AddHolder(eColEmailAccount, FV::Text(field));
    return FindValue(eColEmailAccount);
}

KezAD::ADBase* CRowSysAlert::AddApplicationName(const unsigned short& serverId)
{
    const AD<CUUID>* application = KezAD::ADCast<CUUID>(FindValue(eColApplicationID));
    if (application == nullptr || application->Get() == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The alert has no application id.", true);
        return nullptr;
    }
    const ADpMT<std::wstring>* name = nullptr;
    if (KezAD::ISysApplicationNames* names = KezAD::GetSysApplicationNames())
        name = names->GetpApplicationName(serverId, *application->Get());
    AddHolder(eColApplicationName, ADp<ADpMT<std::wstring>>(name));
    return FindValue(eColApplicationName);
}

std::wstring CRowSysAlert::GetApplicationName() const
{
    const AD<ADpMT<std::wstring>>* reference = KezAD::ADCast<ADpMT<std::wstring>>(FindValue(eColApplicationName));
    const ADpMT<std::wstring>* name = reference ? reference->Get() : nullptr;
    const std::wstring* text = name ? name->Get() : nullptr;
    return text ? *text : std::wstring();
}
