#pragma once

// The application's 2.x import dialog as the shell sees it: the main frame's import
// commands and its close routine (IImportDialogHost), and the logout and shutdown checks of
// a server (IServerImports).

#include "gui/shell/seams/ServerWorkSeams.h"
#include "gui/shell/seams/ShellSeams.h"

namespace kez::import {

class CImportDialogHost : public kez::shell::IImportDialogHost, public kez::shell::IServerImports
{
public:
    CWnd* GetImportDialog() override;
    // The source kind of the open dialog; the kind it was opened with until one is chosen.
    int GetImportKind() override;
    bool CanCreateImportDialog() override { return true; }
    bool CreateImportDialog(CWnd* pMainFrame, int kind) override;
    void FreeImportDialog() override;
    // asked: the user confirmed that the running import is aborted.
    bool IsImportDialogClosable(bool* asked) override;

    // A long step, an analysis or an import of the dialog works on the server (255: any).
    bool IsImportRunningOnServer(unsigned short serverId) override;

    static CImportDialogHost& Instance();
};

} // namespace kez::import
