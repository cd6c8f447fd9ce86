#pragma once

#include "shell/CommandLine.h"

#include <string>

class CAutoLoginServersAccess;

namespace kez::shell {

class IMainFrameForApp;

// The login part of start-up (the modeless login dialog, the login profiles, the automatic
// login and the search for running deploy agents). Filled by the login dialog; until it
// is installed, start-up makes no dialog, logs nobody in and the Login command stays
// disabled. UI thread only.
class IStartupLogin
{
public:
    virtual ~IStartupLogin() = default;

    // Creates the modeless login dialog with the command-line record, the main frame as
    // parent; false when it cannot be made.
    virtual bool CreateLoginDialog(const SCommandLineParameters& parameters, IMainFrameForApp& frame) = 0;
    // Whether the Login command can be offered (a login dialog exists). When start-up ends
    // without a login, the application posts the Login command to the main frame after the
    // wait of -W (through a timer), so the dialog does not wait again.
    virtual bool IsLoginCommandEnabled() const = 0;
    // The login profiles, the automatic login (with its integrity check of the stored
    // password) and the deploy-agent searches; answers whether the login is complete.
    virtual bool RunStartupLogin(IMainFrameForApp& frame) = 0;
    // After a completed login: the dialog no longer opens the start-up windows itself.
    virtual void ClearPendingStartupWindows() = 0;
    // The active login profile's name, taken under its lock; empty for none.
    virtual std::wstring GetActiveLoginProfileName() const = 0;
    // The login dialog's auto-login server list; null while there is none.
    virtual CAutoLoginServersAccess* GetAutoLoginServersAccess() = 0;
};

// Not owned; it must outlive every use. Null installs the default, which does nothing.
// Returns the one it replaced.
IStartupLogin* SetStartupLogin(IStartupLogin* login);
IStartupLogin& GetStartupLogin();
bool IsStartupLoginInstalled();

} // namespace kez::shell
