#pragma once

// A row of the server table "sys_Alert": for an application and a level, the subject and
// description, an optional collection period and an optional e-mail account. Column 7 is
// no column of the table: a reference to the application's name in the server's
// applications cache, never sent to the server.

#include "base/abstractdata/RowUserTablesGeneric.h"

#include <vector>

class CVDBColumnInfo;
class CVDBField;
class CVDBFieldBase;

class CRowSysAlert : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColLevel = 1,
        eColApplicationID = 2,
        eColSubject = 3,
        eColDescription = 4,
        eColCollectForMinutes = 5, // null when not set
        eColEmailAccount = 6,      // null when not set
        eColApplicationName = 7,   // ADp<ADpMT<std::wstring>>, valid while the cache keeps the application
    };

    explicit CRowSysAlert(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field.
    CRowSysAlert(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                 const bool& keyFromFields);
    CRowSysAlert(const CRowSysAlert&) = default;
    CRowSysAlert& operator=(const CRowSysAlert&) = default;
    ~CRowSysAlert() override;

    CRow* CreateNew() const override { return new CRowSysAlert(); }
    CRow* Clone() const override { return new CRowSysAlert(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    // Add from a field: stored only when the row lacks the column. The row's value for the
    // column afterwards.
    KezAD::ADBase* AddLevel(const CVDBFieldBase& field);
    KezAD::ADBase* AddApplicationID(const CVDBFieldBase& field);
    KezAD::ADBase* AddSubject(const CVDBFieldBase& field);
    KezAD::ADBase* AddDescription(const CVDBFieldBase& field);
    // A field without a number (null, text or any non-integer type) stores a null value.
    KezAD::ADBase* AddCollectForMinutes(const CVDBFieldBase& field);
    KezAD::ADBase* AddEmailAccount(const CVDBFieldBase& field);

    // Column 7 from the applications cache of the server (KezAD::ISysApplicationNames); a
    // column 7 already there is kept. Null, reported as an invalid case value, when the
    // row has no usable ApplicationID.
    KezAD::ADBase* AddApplicationName(const unsigned short& serverId);

    short GetLevel() const { return GetColumn<short>(eColLevel); }
    const CUUID& GetApplicationID() const { return GetColumn<CUUID>(eColApplicationID); }
    const std::wstring& GetSubject() const { return GetColumn<std::wstring>(eColSubject); }
    const std::wstring& GetDescriptionText() const { return GetColumn<std::wstring>(eColDescription); }
    long GetCollectForMinutes() const { return GetColumn<long>(eColCollectForMinutes); }
    const std::wstring& GetEmailAccount() const { return GetColumn<std::wstring>(eColEmailAccount); }
    // What the cache holds for the name now; empty without a column 7 or a cached name.
    std::wstring GetApplicationName() const;
};
