#pragma once

#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/controls/VListCtrl.h"

// The "&Keywords" page of one file inside an archive: the keywords the archive keeps with
// it and their number. Read only.
class CVPropPageArchiveFileKeywords : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 947,
        kTreeIcon = 670,
        IDC_ST_KEYWORDS = 1483,
        IDC_ST_COUNT = 1488,
        IDC_LC_KEYWORDS = 1482,
        IDC_ST_SEPARATOR = 1891,
    };

    explicit CVPropPageArchiveFileKeywords(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileKeywords() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnFileProperties() override;
    // Fills the list from the sheet's record, replacing what it held; false before the record
    // or without windows.
    bool OnFilePropertiesArrived();

    SPropPageHeader m_header;
    CStatic m_stSeparator;
    CPropLabel m_stKeywords;
    CStatic m_stCount;
    CVListCtrl m_lcKeywords{true};

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void SetUpLayout();

    bool m_bFirstActivation = true;
};
