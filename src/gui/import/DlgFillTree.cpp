#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/TreeFillerBase.h"

CDlgFillTree::CDlgFillTree(CWnd* pParent, std::uint64_t actionCode, const SFillTreeRequest& request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(request)
{
}

BOOL CDlgFillTree::OnInitDialog()
{
    return StartLongAction(L"", L"", 400, &CDlgFillTree::Work);
}

UINT CDlgFillTree::Work(LPVOID pDlg)
{
    (void)pDlg;
    return 0;
}

void CDlgFillTree::DoFill(CTreeFillerBase& filler, CVTreeCtrlEx& tree, HTREEITEM item, bool archiveDiskMode)
{
    (void)filler;
    (void)tree;
    (void)item;
    (void)archiveDiskMode;
}
