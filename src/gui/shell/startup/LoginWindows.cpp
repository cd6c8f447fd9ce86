#include "gui/shell/startup/LoginWindows.h"

#include "gui/login/DlgAutoLogin.h"
#include "gui/login/DlgDisconnect.h"
#include "gui/login/DlgLogin.h"
#include "gui/shell/frame/MainFrameForApp.h"

#include <algorithm>
#include <new>

namespace kez::shell {

bool CLoginWindows::CreateLoginDialog(const SCommandLineParameters& parameters, IMainFrameForApp& frame)
{
    if (CDlgLogin::GetLoginDialog())
        return true;
    SLoginCommandLine presets;
    // The dialog's first show counts the wait down from a timer.
    presets.nWaitSeconds = std::clamp(parameters.nWaitSeconds, 0, SCommandLineParameters::kMaxWaitSeconds);
    presets.nPort = parameters.nNamingServicePort;
    presets.strNamingService = parameters.strNamingServiceHost;
    presets.strServer = parameters.strServerName;
    presets.strUser = parameters.strUserName;
    presets.bOpenShutdown = parameters.bUnattended;
    CWnd* parent = frame.GetFrameWnd();
    auto* dialog = new (std::nothrow) CDlgLogin(presets, parent);
    if (!dialog)
        return false;
    // A window that was made and destroyed again took the object with it; one that was never
    // made leaves it, which is kept rather than risk deleting it twice.
    return dialog->Create(parent) != FALSE;
}

bool CLoginWindows::HasLoginDialog() const
{
    return CDlgLogin::GetLoginDialog() != nullptr;
}

bool CLoginWindows::IsLoginDialogVisible() const
{
    CDlgLogin* dialog = CDlgLogin::GetLoginDialog();
    return dialog && dialog->GetSafeHwnd() && dialog->IsWindowVisible();
}

void CLoginWindows::ShowLoginDialog()
{
    if (CDlgLogin* dialog = CDlgLogin::GetLoginDialog())
        dialog->ShowDialog();
}

void CLoginWindows::DestroyLoginDialog()
{
    if (CDlgLogin* dialog = CDlgLogin::GetLoginDialog())
        dialog->CloseOnExit();
}

void CLoginWindows::OnServerDetached(CKezDbServer* server)
{
    if (CDlgLogin* dialog = CDlgLogin::GetLoginDialog())
        dialog->OnServerDetached(server);
}

void CLoginWindows::ClearPendingStartupWindows()
{
    if (CDlgLogin* dialog = CDlgLogin::GetLoginDialog())
        dialog->ClearFirstHide();
}

void CLoginWindows::RunAutoLoginDialog(CWnd* parent, bool passwordSet, const std::wstring& storedPassword,
                                       bool startAutomatically, int tries)
{
    const auto count = static_cast<unsigned char>(std::clamp(tries, 1, 255));
    CDlgAutoLogin dialog(parent, passwordSet, storedPassword, startAutomatically, count);
    dialog.DoModal();
}

void CLoginWindows::ClearAutoLoginPasswords()
{
    if (CAutoLoginServers* servers = CDlgLogin::GetAutoLoginServersOfApp()) {
        servers->ClearPasswords();
        servers->Write();
    }
}

CAutoLoginServersAccess* CLoginWindows::GetAutoLoginServersAccess()
{
    CAutoLoginServers* servers = CDlgLogin::GetAutoLoginServersOfApp();
    return servers ? &servers->GetAccess() : nullptr;
}

bool CLoginWindows::RunDisconnectDialog(CWnd* parent, std::wstring& serverName)
{
    serverName.clear();
    CDlgDisconnect dialog(parent);
    if (dialog.DoModal() != IDOK || !dialog.GetResult())
        return false;
    serverName = *dialog.GetResult();
    return true;
}

} // namespace kez::shell
