// Run control of the import dialog: the checks before a run, pause and continue, cancel,
// the stop request to the load balancer and the end of an import.

#include "gui/import/DlgImport.h"

void CDlgImport::OnPbImport() {}

void CDlgImport::OnPbSuspendResume() {}

void CDlgImport::OnPbCancel() {}

void CDlgImport::OnFileResumeImport() {}

void CDlgImport::DoCancel(bool bAbort, bool bFinal)
{
    (void)bAbort;
    (void)bFinal;
}

void CDlgImport::ImportDone(std::int32_t reason)
{
    (void)reason;
}

LRESULT CDlgImport::OnImportDone(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    return 0;
}

void CDlgImport::StopLoadBalancerWithReason(std::uint32_t reason)
{
    (void)reason;
}
