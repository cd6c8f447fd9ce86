#pragma once

#include "gui/controls/VListCtrl.h"
#include "gui/properties/DlgPropertyPageBase.h"

// The "&History" page of one file: the file's history entries as the server keeps them,
// one row each with date, user, changes, serial number, module, version and source. Read
// once, on the first activation; the page changes nothing.
class CDlgPropPageHistory : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 495,
        IDC_ST_LINE = 2056,
        IDC_LC_HISTORY = 2057,
    };
    static constexpr UINT kTreeIcon = 672;

    // The list's column ids.
    enum EColumn : std::int32_t
    {
        eColDate = 1,
        eColUser,
        eColChanges,
        eColSerial,
        eColModule,
        eColVersion,
        eColSource,
    };

    explicit CDlgPropPageHistory(CDlgPropertySheet* pSheet);
    ~CDlgPropPageHistory() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    CVListCtrl& GetList() { return m_listHistory; }
    SPropPageHeader& GetHeader() { return m_header; }

private:
    void DefineColumns();
    void FillHistory();

    SPropPageHeader m_header;
    CStatic m_stLine;
    CVListCtrl m_listHistory;
    bool m_bFirstActivation = true;
};
