// The preparation of a run: the checked part of the tree filled and collected, archives
// extracted, the load balancer created, configured and given the files to analyse.

#include "gui/import/DlgImport.h"

void CDlgImport::DoImport() {}

LRESULT CDlgImport::OnDlgCancelLongActionOK(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    return 0;
}

LRESULT CDlgImport::OnDlgCancelLongActionCanceled(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    return 0;
}

void CDlgImport::FillTreeAfterStartOfImportOK() {}

void CDlgImport::ExtractFilesToAnalyzeFromArchiveOK() {}

void CDlgImport::ExtractFilesToImportFromArchiveOK() {}
