#pragma once

// A row of the server table "kez_UserSettings": one settings value of one user for one
// application and category, with the time of its last change.

#include "base/abstractdata/RowUserTablesGeneric.h"

#include <vector>

class CVDBColumnInfo;
class CVDBField;

class CRowKezUserSettings : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColUserID = 1,
        eColApplication = 2,
        eColDateTime = 3,
        eColCategoryID = 4,
        eColValue = 5,
    };

    explicit CRowKezUserSettings(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowKezUserSettings(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                        const bool& keyFromFields);
    CRowKezUserSettings(const CRowKezUserSettings&) = default;
    CRowKezUserSettings& operator=(const CRowKezUserSettings&) = default;
    ~CRowKezUserSettings() override;

    CRow* CreateNew() const override { return new CRowKezUserSettings(); }
    CRow* Clone() const override { return new CRowKezUserSettings(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();
};
