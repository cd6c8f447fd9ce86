#include "gui/shell/startup/StartupLogin.h"

#include <atomic>

namespace kez::shell {

namespace {

class CNoStartupLogin : public IStartupLogin
{
public:
    bool CreateLoginDialog(const SCommandLineParameters&, IMainFrameForApp&) override { return false; }
    bool HasLoginDialog() const override { return false; }
    bool IsLoginDialogVisible() const override { return false; }
    void ShowLoginDialog() override {}
    void DestroyLoginDialog() override {}
    void OnServerDetached(CKezDbServer*) override {}
    void ClearPendingStartupWindows() override {}
    void RunAutoLoginDialog(CWnd*, bool, const std::wstring&, bool, int) override {}
    void ClearAutoLoginPasswords() override {}
    CAutoLoginServersAccess* GetAutoLoginServersAccess() override { return nullptr; }
    bool RunDisconnectDialog(CWnd*, std::wstring& serverName) override
    {
        serverName.clear();
        return false;
    }
};

CNoStartupLogin g_noLogin;
std::atomic<IStartupLogin*> g_login{nullptr};

} // namespace

IStartupLogin* SetStartupLogin(IStartupLogin* login)
{
    return g_login.exchange(login);
}

IStartupLogin& GetStartupLogin()
{
    IStartupLogin* login = g_login.load();
    return login ? *login : g_noLogin;
}

bool IsStartupLoginInstalled()
{
    return g_login.load() != nullptr;
}

} // namespace kez::shell
