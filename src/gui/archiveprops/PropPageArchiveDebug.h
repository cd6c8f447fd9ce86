#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "gui/archiveprops/PropPageArchiveBase.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <string>

class CDataExchange;

// The "Internals" page of an archive's sheet: where the header's tables lie in the file, and
// the items of the extended header (a password item never shows its value).
class CVPropPageArchiveDebug : public CVPropPageArchiveBase
{
public:
    enum : UINT
    {
        IDD = 948,
        kIcon = 939,
        IDC_LC_TABLES = 1080,
        IDC_LC_ITEMS = 1081,
    };

    // A table position: column 1 the table, column 2 its position.
    class CRowAddr : public CRowForVListCtrl
    {
    public:
        CRowAddr() = default;
        CRowAddr(const std::wstring& table, std::uint64_t position);
        CRow* CreateNew() const override { return new CRowAddr(); }
        CRow* Clone() const override { return new CRowAddr(*this); }
    };
    // An extended-header item: column 3 its type, column 1 its name, column 2 its value.
    class CRowHdr : public CRowForVListCtrl
    {
    public:
        CRowHdr() = default;
        CRowHdr(std::uint16_t type, const std::wstring& name, const std::wstring& value);
        CRow* CreateNew() const override { return new CRowHdr(); }
        CRow* Clone() const override { return new CRowHdr(*this); }
    };

    explicit CVPropPageArchiveDebug(CVPropSheetArchive* pSheet);
    ~CVPropPageArchiveDebug() override;

    bool Set();
    void InitColumns();
    bool IsFilled() const { return m_bFilled; }
    // "String", "Password", "I32", "I64", "Version", else "Undefined".
    static std::wstring ItemTypeText(std::uint32_t type);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CVListCtrl m_lcTables;
    CVListCtrl m_lcItems;

private:
    bool m_bFilled = false;
    bool m_bActivated = false;
};
