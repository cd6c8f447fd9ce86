#pragma once

// A row of the server table "sys_AddOn_Template_GroupInfo": one group of add-on templates
// with its name, its position among its siblings and its parent group (null at the top),
// so the groups form a tree.

#include "base/abstractdata/RowUserTablesGeneric.h"

#include <string>
#include <vector>

class CVDBColumnInfo;
class CVDBField;

class CRowSysAddOnTemplateGroup : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColGroupID = 1,
        eColGroupName = 2, // UTF-8
        eColGroupSortID = 3,
        eColParentID = 4, // null for a group at the top
    };

    explicit CRowSysAddOnTemplateGroup(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowSysAddOnTemplateGroup(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                              const bool& keyFromFields);
    CRowSysAddOnTemplateGroup(const CRowSysAddOnTemplateGroup&) = default;
    CRowSysAddOnTemplateGroup& operator=(const CRowSysAddOnTemplateGroup&) = default;
    ~CRowSysAddOnTemplateGroup() override;

    CRow* CreateNew() const override { return new CRowSysAddOnTemplateGroup(); }
    CRow* Clone() const override { return new CRowSysAddOnTemplateGroup(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    const CUUID& GetGroupID() const { return GetColumn<CUUID>(eColGroupID); }
    const std::string& GetGroupName() const { return GetColumn<std::string>(eColGroupName); }
    long GetGroupSortID() const { return GetColumn<long>(eColGroupSortID); }
    const CUUID& GetParentID() const { return GetColumn<CUUID>(eColParentID); }
};
