/*
 * Gives the rest of the program one place to create, find, query and free the import dialog. The
 * host keeps no state of its own: its methods work on the open dialog that CDlgImport keeps track
 * of. Creation has to succeed before the queries find a dialog; without one they return null, 0
 * or, for the dialog's part, not running.
 */
#include "gui/import/ImportDialogHost.h"

#include "gui/import/DlgImport.h"
#include "gui/import/TavikImportSheet.h"

namespace kez::import {

CWnd* CImportDialogHost::GetImportDialog()
{
    CDlgImport* dialog = CDlgImport::GetOpenDialog();
    // A dialog object without a window counts as no dialog.
    return dialog != nullptr && dialog->GetSafeHwnd() ? dialog : nullptr;
}

int CImportDialogHost::GetImportKind()
{
    const CDlgImport* dialog = CDlgImport::GetOpenDialog();
    if (dialog == nullptr)
        return 0;
    // Until a source has been chosen, the kind given at creation is reported.
    const std::uint32_t kind =
        dialog->GetSourceKind() != eImportSourceNone ? dialog->GetSourceKind() : dialog->m_uiInitialSourceKind;
    return static_cast<int>(kind);
}

bool CImportDialogHost::CreateImportDialog(CWnd* pMainFrame, int kind)
{
    // An open dialog is kept as it is, even if it was made for another kind.
    if (CDlgImport::GetOpenDialog() != nullptr)
        return true;
    // Checked while still signed, because a negative kind would turn into a large number in the
    // cast below.
    if (kind < static_cast<int>(eImportSourceDataFolder) || kind > static_cast<int>(eImportSourceResumeArchives))
        return false;
    auto* dialog = new CDlgImport(pMainFrame, static_cast<std::uint32_t>(kind));
    if (dialog->GetSafeHwnd() == nullptr) {
        // Cleared before the delete so that the shared pointer is not left on a destroyed dialog.
        if (CDlgImport::s_pApplicationDialog == dialog)
            CDlgImport::s_pApplicationDialog = nullptr;
        delete dialog;
        return false;
    }
    CDlgImport::s_pApplicationDialog = dialog;
    return true;
}

void CImportDialogHost::FreeImportDialog()
{
    CDlgImport::FreeDlg();
}

bool CImportDialogHost::IsImportDialogClosable(bool* asked)
{
    bool abort = false;
    const bool closable = CDlgImport::IsClosable(CDlgImport::GetOpenDialog(), &abort);
    // The caller may pass null if only the return value matters.
    if (asked != nullptr)
        *asked = abort;
    return closable;
}

bool CImportDialogHost::IsImportRunningOnServer(unsigned short serverId)
{
    if (IsTavikImportRunningOnServer(serverId))
        return true;
    const CDlgImport* dialog = CDlgImport::GetOpenDialog();
    if (dialog == nullptr)
        return false;
    const std::uint16_t running = dialog->GetRunningServerId();
    // 255 from the dialog means that no import runs. As the argument it stands for any server:
    // with an import on server 3, asking for 3 or 255 gives true and asking for 4 gives false.
    if (running == 255)
        return false;
    return serverId == 255 || running == serverId;
}

CImportDialogHost& CImportDialogHost::Instance()
{
    // Created on the first call and shared by later ones.
    static CImportDialogHost host;
    return host;
}

} // namespace kez::import
