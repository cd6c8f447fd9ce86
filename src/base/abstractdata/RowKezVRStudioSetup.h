#pragma once

// A row of the server table "kez_VRStudio_Setup": the setup value of one camera of one
// virtual studio.

#include "base/abstractdata/RowUserTablesGeneric.h"

#include <vector>

class CVDBColumnInfo;
class CVDBField;

class CRowKezVRStudioSetup : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColStudioID = 1,
        eColCameraID = 2,
        eColValue = 3,
    };

    explicit CRowKezVRStudioSetup(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowKezVRStudioSetup(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                         const bool& keyFromFields);
    CRowKezVRStudioSetup(const CRowKezVRStudioSetup&) = default;
    CRowKezVRStudioSetup& operator=(const CRowKezVRStudioSetup&) = default;
    ~CRowKezVRStudioSetup() override;

    CRow* CreateNew() const override { return new CRowKezVRStudioSetup(); }
    CRow* Clone() const override { return new CRowKezVRStudioSetup(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    // 0 for a column that is absent, of another type or null.
    short GetStudioID() const;
    short GetCameraID() const;
    // Null when the column is absent or of another type; callers treat a null value alike.
    const AD<std::wstring>* GetValue() const;
    // The null UUID for an unknown column id.
    static const CUUID& GetColumnUUID(unsigned int columnId);
};
