/*
 * Passes the frame's import calls on to the shell functions; opening the dialog and checking the
 * preconditions each build their own pre-check services, which live only until that call returns.
 */
#include "gui/controls/KezDbManagerApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/ImportPreCheck.h"

void CMainFrame::OpenImportDialog(int kind)
{
    CImportPreCheckServices services;
    kez::shell::OpenImportDialog(services, GetApplicationName(), this, m_bImport2xEnabled, kind);
}

bool CMainFrame::CheckImportPreconditions()
{
    CImportPreCheckServices services;
    return kez::shell::CheckImportPreconditions(services, GetApplicationName());
}

void CMainFrame::FreeImportDialog()
{
    kez::shell::GetImportDialogHost().FreeImportDialog();
}
