/*
 * Replaces the login windows for tests of start-up and of the main frame. No window opens: the
 * login dialog exists as a pair of flags, the other requests end up in counters and lists, and
 * public members set by the test decide the answers. The fake does not install itself; the scoped
 * helper at the end does that and puts the previous login back.
 */
#pragma once

#include "gui/shell/startup/StartupLogin.h"

#include <functional>
#include <string>
#include <vector>

namespace kez::test {

// Login windows that record what start-up and the main frame ask of them.
class FakeStartupLogin : public kez::shell::IStartupLogin
{
public:
    struct SAutoLoginRun
    {
        bool passwordSet = false;
        std::wstring storedPassword;
        bool startAutomatically = false;
        int tries = 0;
        bool frameFlagSet = false;
    };

    bool CreateLoginDialog(const SCommandLineParameters& parameters, kez::shell::IMainFrameForApp&) override
    {
        waitSeconds = parameters.nWaitSeconds;
        // With canCreate false the call reports failure and HasLoginDialog agrees with it
        // afterwards.
        dialog = canCreate;
        return dialog;
    }
    bool HasLoginDialog() const override { return dialog; }
    bool IsLoginDialogVisible() const override { return visible; }
    void ShowLoginDialog() override
    {
        ++shown;
        visible = true;
    }
    void DestroyLoginDialog() override { dialog = false; }
    void OnServerDetached(CKezDbServer* server) override { detached.push_back(server); }
    void ClearPendingStartupWindows() override { cleared = true; }
    void RunAutoLoginDialog(CWnd*, bool passwordSet, const std::wstring& storedPassword, bool startAutomatically,
                            int tries) override
    {
        // The frame's flag is read while the run is in progress, before the hook below can change
        // anything. Without a function it counts as false, since calling an empty std::function
        // would throw.
        autoLogins.push_back(
            {passwordSet, storedPassword, startAutomatically, tries, isFrameFlagSet && isFrameFlagSet()});
        // Runs inside the call, so a test can act while the caller is still waiting for the dialog
        // to return.
        if (onAutoLogin)
            onAutoLogin();
    }
    void ClearAutoLoginPasswords() override { ++passwordsCleared; }
    CAutoLoginServersAccess* GetAutoLoginServersAccess() override { return nullptr; }
    bool RunDisconnectDialog(CWnd*, std::wstring& serverName) override
    {
        ++disconnectRuns;
        // The caller's name is overwritten in either case; with no server chosen it becomes empty
        // and the answer is false.
        serverName = chosenServer;
        return !chosenServer.empty();
    }

    bool canCreate = true;
    bool dialog = false;
    // Starts at -1 so that a wait of 0 seconds can be told from a dialog that was never asked for.
    int waitSeconds = -1;
    bool visible = false;
    int shown = 0;
    bool cleared = false;
    int passwordsCleared = 0;
    int disconnectRuns = 0;
    std::wstring chosenServer;
    std::vector<CKezDbServer*> detached;
    std::vector<SAutoLoginRun> autoLogins;
    std::function<void()> onAutoLogin;
    std::function<bool()> isFrameFlagSet;
};

// Installs a login while it lives and puts the previous one back.
class ScopedStartupLogin
{
public:
    // Keeps a pointer to the login, which must therefore outlive this object.
    explicit ScopedStartupLogin(kez::shell::IStartupLogin& login) : m_previous(kez::shell::SetStartupLogin(&login)) {}
    ~ScopedStartupLogin() { kez::shell::SetStartupLogin(m_previous); }
    ScopedStartupLogin(const ScopedStartupLogin&) = delete;
    ScopedStartupLogin& operator=(const ScopedStartupLogin&) = delete;

private:
    kez::shell::IStartupLogin* m_previous;
};

} // namespace kez::test
