#include "gui/import/ImportInstaller.h"

#include "gui/import/ImportEngineVersionCheck.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/shell/startup/AbortHook.h"

namespace kez::import {

namespace {

// Takes no lock but the balancers' own registry, which no report is made under.
class CImportAbortHook : public kez::shell::IAbortHook
{
public:
    void OnBeforeAbort() override { CLoadBalanceImportThread::StopWaitingForEnginesOfAll(); }
};

CImportAbortHook g_abortHook;

} // namespace

void InstallImportSeams()
{
    kez::shell::SetAbortHook(&g_abortHook);
    InstallEngineVersionCheck();
}

} // namespace kez::import
