#include "base/abstractdata/RowSysAddOnTemplate.h"

#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"

namespace FV = KezAD::UserTableFieldValues;

CRowSysAddOnTemplate::CRowSysAddOnTemplate(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowSysAddOnTemplate::CRowSysAddOnTemplate(const std::vector<CVDBField>& fields,
                                           const std::vector<CVDBColumnInfo>& columns, const bool& keyFromFields)
    : CRowUserTablesGeneric(FV::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowSysAddOnTemplate::~CRowSysAddOnTemplate() = default;

const SUserTableDescription& CRowSysAddOnTemplate::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        constexpr std::uint32_t kNarrow = eUserTableValueStorageNarrowString;
        SUserTableDescription description(CUUID("77441326-4F71-408A-AB415F6F270D4E39"), L"sys_AddOn_Template");
        description.SetColumns({
            {eColName, {CUUID("15E8A177-C060-4483-B0736E128F8BD804"), L"Name", 5, false, kNarrow}},
            {eColSortID, {CUUID("4C7A7CAD-01C3-4FC6-AF9F0398E90373F1"), L"SortID", 2, false, 0}},
            {eColStageID, {CUUID("A318A652-93F1-47E0-A33667CAA27818CD"), L"StageID", 1, false, 0}},
            {eColTypeID, {CUUID("66B6BFA8-4827-41B6-AEDFAFFCC311AA7B"), L"TypeID", 1, false, 0}},
            {eColModifiedBy, {CUUID("12222B36-E5E6-4D61-96BDF45BCA38B005"), L"ModifiedBy", 1, false, 0}},
            {eColModifiedAt, {CUUID("95C8A3C8-7571-47CE-8A02E5B83773178F"), L"ModifiedAt", 7, false, 0}},
            {eColData, {CUUID("F4202512-B9E4-4708-8050AD91BFE0225F"), L"Data", 5, false, kNarrow}},
            {eColGroupID, {CUUID("AFE3A455-9498-45AA-9A91060EA443F920"), L"GroupID", 6, true, 0}},
            {eColAdvancedInfo, {CUUID("FA7C7EA5-CB8D-4E29-95E411A6352223C1"), L"AdvancedInfo", 5, true, kNarrow}},
        });
        return description;
    }();
    return s_description;
}
