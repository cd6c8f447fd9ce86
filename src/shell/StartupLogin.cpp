#include "shell/StartupLogin.h"

#include <atomic>

namespace kez::shell {

namespace {

class CNoStartupLogin : public IStartupLogin
{
public:
    bool CreateLoginDialog(const SCommandLineParameters&, IMainFrameForApp&) override { return false; }
    bool IsLoginCommandEnabled() const override { return false; }
    bool RunStartupLogin(IMainFrameForApp&) override { return false; }
    void ClearPendingStartupWindows() override {}
    std::wstring GetActiveLoginProfileName() const override { return {}; }
    CAutoLoginServersAccess* GetAutoLoginServersAccess() override { return nullptr; }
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
