/*
 * Connects the import to the shell by handing it pointers to long-lived objects, a version check
 * and a menu command handler. InstallImportSeams covers the 2.x import, while InstallTavikImport
 * and RemoveTavikImport form a pair that fills and clears the wizard's entry in the given table.
 * The shell calls back through these seams later, so the objects behind them must outlive their
 * registration.
 */
#include "gui/import/ImportInstaller.h"

#include "gui/import/DlgImport.h"
#include "gui/import/ImportDialogHost.h"
#include "gui/import/ImportEngineVersionCheck.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/shell/seams/ShellSeams.h"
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

// Static because the shell is given its address and uses it after InstallImportSeams has returned.
CImportAbortHook g_abortHook;

} // namespace

void InstallImportSeams()
{
    kez::shell::SetAbortHook(&g_abortHook);
    kez::shell::SetImportDialogHost(&CImportDialogHost::Instance());
    kez::shell::SetServerImports(&CImportDialogHost::Instance());
    InstallEngineVersionCheck();
}

void InstallTavikImport(kez::shell::CFeatureWindowsTable& table)
{
    // The messages are registered before the command that can open the wizard is set.
    RegisterTavikImportMessages();
    kez::shell::SetTavikImportSheet(&GetTavikImportSheetSeam());
    table.Set(ID_TAVIK_IMPORT, [](const kez::shell::SFeatureWindowRequest&) { return OpenTavikImportWizardOfApp(); });
}

void RemoveTavikImport(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_TAVIK_IMPORT, {});
    // The setter returns the seam it replaces. If that is not the wizard's own, someone else has
    // installed theirs in the meantime, and it is put back.
    kez::shell::ITavikImportSheet* previous = kez::shell::SetTavikImportSheet(nullptr);
    if (previous != &GetTavikImportSheetSeam())
        kez::shell::SetTavikImportSheet(previous);
}

} // namespace kez::import
