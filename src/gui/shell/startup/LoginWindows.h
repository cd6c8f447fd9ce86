#pragma once

#include "gui/shell/startup/StartupLogin.h"

namespace kez::shell {

// The login windows of the program: the application's modeless login dialog, the
// auto-login dialog and the disconnect dialog.
class CLoginWindows : public IStartupLogin
{
public:
    bool CreateLoginDialog(const SCommandLineParameters& parameters, IMainFrameForApp& frame) override;
    bool HasLoginDialog() const override;
    bool IsLoginDialogVisible() const override;
    void ShowLoginDialog() override;
    void DestroyLoginDialog() override;
    void OnServerDetached(CKezDbServer* server) override;
    void ClearPendingStartupWindows() override;
    void RunAutoLoginDialog(CWnd* parent, bool passwordSet, const std::wstring& storedPassword, bool startAutomatically,
                            int tries) override;
    void ClearAutoLoginPasswords() override;
    CAutoLoginServersAccess* GetAutoLoginServersAccess() override;
    bool RunDisconnectDialog(CWnd* parent, std::wstring& serverName) override;
};

} // namespace kez::shell
