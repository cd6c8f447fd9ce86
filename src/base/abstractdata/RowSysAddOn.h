#pragma once

// A row of the server table "sys_AddOn": the add-on data the server keeps for an object.
// The add-on values themselves are reached through the add-on calls of the client library;
// the server diff compares these rows.

#include "base/abstractdata/RowUserTablesGeneric.h"

#include <vector>

class CVDBColumnInfo;
class CVDBField;

class CRowSysAddOn : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColSystemID = 1,
        eColData = 2,
    };

    explicit CRowSysAddOn(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowSysAddOn(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                 const bool& keyFromFields);
    CRowSysAddOn(const CRowSysAddOn&) = default;
    CRowSysAddOn& operator=(const CRowSysAddOn&) = default;
    ~CRowSysAddOn() override;

    CRow* CreateNew() const override { return new CRowSysAddOn(); }
    CRow* Clone() const override { return new CRowSysAddOn(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    const CUUID& GetSystemID() const { return GetColumn<CUUID>(eColSystemID); }
    long GetData() const { return GetColumn<long>(eColData); }
};
