#pragma once

#include "gui/archiveprops/PropPageArchiveBase.h"
#include "gui/controls/ScrollEdit.h"

#include <cstddef>
#include <string>

class CDataExchange;

// The "General" page of an archive's sheet: who made the archive, when and from where, and
// its comment, which the user may edit; applying stores the comment through the sheet and
// waits for the result.
class CVPropPageArchiveGeneral : public CVPropPageArchiveBase
{
public:
    enum : UINT
    {
        IDD = 942,
        kIcon = 935,
        IDC_ST_CREATED_BY = 1010,
        IDC_ED_CREATED_BY,
        IDC_ST_CREATED,
        IDC_ED_CREATED,
        IDC_ST_MODIFIED,
        IDC_ED_MODIFIED,
        IDC_ST_NEWEST,
        IDC_ED_NEWEST,
        IDC_ST_SEPARATOR_SOURCE,
        IDC_ST_SOURCE,
        IDC_ED_SOURCE,
        IDC_ST_ROOT,
        IDC_ED_ROOT,
        IDC_ST_COMMENT,
        IDC_ED_COMMENT,
    };
    // The archive library stores a comment of at most this many UTF-8 bytes.
    static constexpr std::size_t kMaxCommentBytes = 64 * 1024;

    explicit CVPropPageArchiveGeneral(CVPropSheetArchive* pSheet);
    ~CVPropPageArchiveGeneral() override;

    // Fills the page from the sheet's header record; false without windows or header.
    bool Set();
    // The comment job's result arrived.
    void OnCommentSet();

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::wstring m_strCreatedBy;
    std::wstring m_strCreated;
    std::wstring m_strModified;
    std::wstring m_strNewest;
    std::wstring m_strSource;
    std::wstring m_strRoot;
    std::wstring m_strComment;

protected:
    void OnChangeComment();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();

    CLabel m_labels[7];
    CEdit m_fields[6];
    CStatic m_stSeparatorSource;
    CScrollEdit m_edComment;
    HANDLE m_hCommentEvent = nullptr;
    // Set suppresses the modified mark of its own change of the comment box.
    bool m_bFilling = false;
};
