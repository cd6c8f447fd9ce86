#pragma once

// A row of the server table "sys_Application": an application known to the server, its
// UUID and its name. Alerts and scheduled tasks refer to applications by that UUID.

#include "base/abstractdata/RowUserTablesGeneric.h"

#include <vector>

class CVDBColumnInfo;
class CVDBField;
class CVDBFieldBase;

class CRowSysApplication : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColApplicationID = 1,
        eColName = 2,
    };

    explicit CRowSysApplication(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowSysApplication(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                       const bool& keyFromFields);
    CRowSysApplication(const CRowSysApplication&) = default;
    CRowSysApplication& operator=(const CRowSysApplication&) = default;
    ~CRowSysApplication() override;

    CRow* CreateNew() const override { return new CRowSysApplication(); }
    CRow* Clone() const override { return new CRowSysApplication(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    // Add from a field: stored only when the row lacks the column. The row's value for the
    // column afterwards.
    KezAD::ADBase* AddApplicationID(const CVDBFieldBase& field);
    KezAD::ADBase* AddName(const CVDBFieldBase& field);

    const CUUID& GetApplicationID() const { return GetColumn<CUUID>(eColApplicationID); }
    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
};
