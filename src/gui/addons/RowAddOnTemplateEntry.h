#pragma once

// The row of one entry of an add-on template as the template dialog's entry list shows it:
// seven display columns made from the entry, and a complete copy of the client library's
// entry, so that the entry goes back to the library unchanged (its id, sub-entries and the
// flags no column shows travel with it). The columns are for display and sorting only; the
// entry copy is what callers read back.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTextWithUShort.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplateEntry.h"

#include <string>

class CRowAddOnTemplateEntry : public CRowForVListCtrl, public CColorable
{
public:
    enum EColumn : unsigned int
    {
        eColName = 1,       // wide text
        eColDataType = 2,   // unsigned char: the data type's low byte
        eColDefault = 3,    // CTextWithUShort: the data type's low 16 bits and the stored default
        eColMandatory = 4,  // bool
        eColTooltip = 5,    // wide text: the entry's comment
        eColEntryType = 6,  // unsigned char: the entry type's low byte
        eColRestricted = 7, // bool: values restricted to the proposals
    };

    CRowAddOnTemplateEntry(const std::wstring& name, NVQZAddons::EVDataType dataType, const std::wstring& defaultText,
                           bool mandatory, const std::wstring& tooltip, NVQZAddons::EVDataEntryType entryType,
                           bool restricted, CVQZTemplateEntry entry);
    // The row of a library entry: its texts widened from UTF-8, the default uninterpreted.
    explicit CRowAddOnTemplateEntry(const CVQZTemplateEntry& entry);
    // Copies take the values, the colours and the entry of the other row.
    CRowAddOnTemplateEntry(const CRowAddOnTemplateEntry& other) = default;
    CRowAddOnTemplateEntry& operator=(const CRowAddOnTemplateEntry& other) = default;
    ~CRowAddOnTemplateEntry() override = default;

    // An empty name, data type 0, no default, not mandatory, no tooltip, entry type 99 (Invalid),
    // not restricted, and an empty library entry.
    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowAddOnTemplateEntry(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    // The name column's text; empty when the column is missing.
    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    const CVQZTemplateEntry& GetEntry() const { return m_entry; }
    CVQZTemplateEntry& GetEntry() { return m_entry; }

private:
    CVQZTemplateEntry m_entry;
};
