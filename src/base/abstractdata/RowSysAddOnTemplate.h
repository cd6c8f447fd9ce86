#pragma once

// A row of the server table "sys_AddOn_Template": an add-on template with its name, sort
// position, stage, object type, last change, template XML, group and advanced information.
// The template's id is the row's UUID.

#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/RowUserTablesGeneric.h"

#include <string>
#include <vector>

class CVDBColumnInfo;
class CVDBField;

class CRowSysAddOnTemplate : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColName = 1, // UTF-8
        eColSortID = 2,
        eColStageID = 3,
        eColTypeID = 4,
        eColModifiedBy = 5, // a user id of the server
        eColModifiedAt = 6,
        eColData = 7,         // the template's XML, UTF-8
        eColGroupID = 8,      // a row of "sys_AddOn_Template_GroupInfo"; null for no group
        eColAdvancedInfo = 9, // UTF-8; null when not set
    };

    explicit CRowSysAddOnTemplate(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowSysAddOnTemplate(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                         const bool& keyFromFields);
    CRowSysAddOnTemplate(const CRowSysAddOnTemplate&) = default;
    CRowSysAddOnTemplate& operator=(const CRowSysAddOnTemplate&) = default;
    ~CRowSysAddOnTemplate() override;

    CRow* CreateNew() const override { return new CRowSysAddOnTemplate(); }
    CRow* Clone() const override { return new CRowSysAddOnTemplate(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    const std::string& GetName() const { return GetColumn<std::string>(eColName); }
    long GetSortID() const { return GetColumn<long>(eColSortID); }
    short GetStageID() const { return GetColumn<short>(eColStageID); }
    short GetTypeID() const { return GetColumn<short>(eColTypeID); }
    short GetModifiedBy() const { return GetColumn<short>(eColModifiedBy); }
    const CTimeVQZA& GetModifiedAt() const { return GetColumn<CTimeVQZA>(eColModifiedAt); }
    const std::string& GetData() const { return GetColumn<std::string>(eColData); }
    const CUUID& GetGroupID() const { return GetColumn<CUUID>(eColGroupID); }
    const std::string& GetAdvancedInfo() const { return GetColumn<std::string>(eColAdvancedInfo); }
};
