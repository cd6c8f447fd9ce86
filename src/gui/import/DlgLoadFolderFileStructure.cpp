#include "gui/import/DlgCancelLongAction.h"

CDlgLoadFolderFileStructure::CDlgLoadFolderFileStructure(CWnd* pParent, std::uint64_t actionCode,
                                                         const SLoadFolderFileStructureRequest& request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(request)
{
}

BOOL CDlgLoadFolderFileStructure::OnInitDialog()
{
    return StartLongAction(L"", L"", 400, &CDlgLoadFolderFileStructure::Work);
}

UINT CDlgLoadFolderFileStructure::Work(LPVOID pDlg)
{
    (void)pDlg;
    return 0;
}
