#include "gui/import/DlgLoadFromBackup.h"

#include "gui/import/DlgImport.h"

CDlgLoadFilesToAnalyzeFromBackup::CDlgLoadFilesToAnalyzeFromBackup(CWnd* pParent, std::uint64_t actionCode,
                                                                   const SLoadFilesToAnalyzeParams& params)
    : CDlgCancelLongAction(pParent, actionCode), m_params(params)
{
}

UINT CDlgLoadFilesToAnalyzeFromBackup::Work(LPVOID pDlg)
{
    return 0;
}

BOOL CDlgLoadFilesToAnalyzeFromBackup::OnInitDialog()
{
    return TRUE;
}

CDlgLoadFilesToImportFromBackup::CDlgLoadFilesToImportFromBackup(CDlgImport* pParent, std::uint64_t actionCode,
                                                                 const SLoadFilesToImportParams& params)
    : CDlgCancelLongAction(pParent, actionCode), m_params(params)
{
}

UINT CDlgLoadFilesToImportFromBackup::Work(LPVOID pDlg)
{
    return 0;
}

BOOL CDlgLoadFilesToImportFromBackup::OnInitDialog()
{
    return TRUE;
}
