#pragma once

#include "gui/shell/startup/CommandLine.h"

#include <string>

class CAutoLoginServersAccess;
class CKezDbServer;
class CWnd;

namespace kez::shell {

class IMainFrameForApp;

// The login windows as start-up and the main frame use them: the modeless login dialog,
// the auto-login dialog and the disconnect dialog. Filled by the login windows; until it
// is installed there is no login dialog, start-up logs nobody in and the Login command
// stays disabled. UI thread only.
class IStartupLogin
{
public:
    virtual ~IStartupLogin() = default;

    // Creates the modeless login dialog with the command-line record, the main frame as
    // parent; false when it cannot be made.
    virtual bool CreateLoginDialog(const SCommandLineParameters& parameters, IMainFrameForApp& frame) = 0;
    virtual bool HasLoginDialog() const = 0;
    virtual bool IsLoginDialogVisible() const = 0;
    // Shows the login dialog when it exists.
    virtual void ShowLoginDialog() = 0;
    // Destroys the login dialog (the last stage of the close); nothing when there is none.
    virtual void DestroyLoginDialog() = 0;
    // The login dialog forgets a server that is being detached.
    virtual void OnServerDetached(CKezDbServer* server) = 0;
    // After a completed start-up login: the dialog no longer opens the start-up windows.
    virtual void ClearPendingStartupWindows() = 0;

    // Runs the auto-login dialog modally over parent: whether a password protects the
    // automatic login, the stored (never the plain) password text, whether the logins
    // start without the user's go, and how many wrong passwords end the dialog.
    virtual void RunAutoLoginDialog(CWnd* parent, bool passwordSet, const std::wstring& storedPassword,
                                    bool startAutomatically, int tries) = 0;
    // The login dialog's auto-login server list loses its stored passwords and is written.
    virtual void ClearAutoLoginPasswords() = 0;
    // The login dialog's auto-login server list; null while there is none.
    virtual CAutoLoginServersAccess* GetAutoLoginServersAccess() = 0;

    // The modal disconnect dialog over parent; true on OK, with the chosen server's
    // registered name.
    virtual bool RunDisconnectDialog(CWnd* parent, std::wstring& serverName) = 0;
};

// Not owned; it must outlive every use. Null installs the default, which does nothing.
// Returns the one it replaced.
IStartupLogin* SetStartupLogin(IStartupLogin* login);
IStartupLogin& GetStartupLogin();
bool IsStartupLoginInstalled();

} // namespace kez::shell
