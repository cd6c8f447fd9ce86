#include "gui/import/ImportInstaller.h"

#include "gui/import/DlgImport.h"
#include "gui/import/ImportDialogHost.h"
#include "gui/import/ImportEngineVersionCheck.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/shell/startup/AbortHook.h"

namespace kez::import {

namespace {

// Takes no lock but the balancers' own registry, which no report is made under; the open
// dialog's balancer is told through one flag.
class CImportAbortHook : public kez::shell::IAbortHook
{
public:
    void OnBeforeAbort() override
    {
        CDlgImport::StopLoadBalancer(CDlgImport::GetOpenDialog());
        CLoadBalanceImportThread::StopWaitingForEnginesOfAll();
    }
};

CImportAbortHook g_abortHook;

} // namespace

void InstallImportSeams()
{
    kez::shell::SetAbortHook(&g_abortHook);
    kez::shell::SetImportDialogHost(&CImportDialogHost::Instance());
    kez::shell::SetServerImports(&CImportDialogHost::Instance());
    InstallEngineVersionCheck();
}

} // namespace kez::import
