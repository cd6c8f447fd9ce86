#include "base/abstractdata/RowSysAddOnTemplateGroup.h"

#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"

namespace FV = KezAD::UserTableFieldValues;

CRowSysAddOnTemplateGroup::CRowSysAddOnTemplateGroup(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowSysAddOnTemplateGroup::CRowSysAddOnTemplateGroup(const std::vector<CVDBField>& fields,
                                                     const std::vector<CVDBColumnInfo>& columns,
                                                     const bool& keyFromFields)
    : CRowUserTablesGeneric(FV::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

CRowSysAddOnTemplateGroup::~CRowSysAddOnTemplateGroup() = default;

const SUserTableDescription& CRowSysAddOnTemplateGroup::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("D5C8DED3-6936-426A-B977F1C7A9AC4793"),
                                          L"sys_AddOn_Template_GroupInfo");
        description.SetColumns({
            {eColGroupID, {CUUID("25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681"), L"GroupID", 6, false, 0}},
            {eColGroupName,
             {CUUID("1F86DC85-A815-4A70-8A17C9D0C6B3F733"), L"GroupName", 5, false,
              eUserTableValueStorageNarrowString}},
            {eColGroupSortID, {CUUID("64C1D2B4-5CBE-4322-85B771A0F542B54B"), L"GroupSortID", 2, false, 0}},
            {eColParentID, {CUUID("4930708F-9B3D-4CB3-8B77324285690FD5"), L"ParentID", 6, true, 0}},
        });
        return description;
    }();
    return s_description;
}
