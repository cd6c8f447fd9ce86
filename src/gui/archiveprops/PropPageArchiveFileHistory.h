#pragma once

#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/controls/VListCtrl.h"

// The "&History" page of one file inside an archive: the history entries the archive keeps
// with it, newest first. Read only.
class CVPropPageArchiveFileHistory : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 495,
        kTreeIcon = 672,
        IDC_ST_LINE = 2056,
        IDC_LC_HISTORY = 2057,
    };

    explicit CVPropPageArchiveFileHistory(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileHistory() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnFileProperties() override;
    // Appends a row per entry of the sheet's record; false before the record, without windows
    // or when the rows are already there.
    bool OnFilePropertiesArrived();

    SPropPageHeader m_header;
    CStatic m_stLine;
    CVListCtrl m_listHistory{true};

private:
    void SetUpLayout();

    bool m_bFirstActivation = true;
    bool m_bFilled = false;
};
