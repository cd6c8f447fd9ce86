#pragma once

#include "gui/archiveprops/PropPageArchiveBase.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <string>

class CAFileHeader;
class CDataExchange;

// The "Integrity check" page of an archive's sheet: every object that files of the archive
// refer to although the archive lacks it, with those files and their path names.
class CVPropPageArchiveIntegrityCheck : public CVPropPageArchiveBase
{
public:
    enum : UINT
    {
        IDD = 945,
        kIcon = 938,
        IDC_ST_STATUS = 1060,
        IDC_TC_PROBLEMS = 1061,
    };
    // A file item's text is cut to fit a buffer of this many bytes of UTF-8, its end included.
    static constexpr std::size_t kItemTextBytes = 1024;

    explicit CVPropPageArchiveIntegrityCheck(CVPropSheetArchive* pSheet);
    ~CVPropPageArchiveIntegrityCheck() override;

    bool Set();
    // "<file name> {<file UUID>}", cut on a character boundary to fit kItemTextBytes.
    static std::wstring FileItemText(const CAFileHeader& file);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::wstring m_strStatus = L"Checking archive...";
    CTreeCtrl m_tree;

private:
    void CreateControls();

    CStatic m_stStatus;
    bool m_bFilled = false;
};
