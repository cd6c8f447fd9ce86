#pragma once

// What logging in and out calls on the application object and its main frame. The shell
// implements it and the start-up function installs it; until then every call refuses
// (or does nothing) and the console cannot log in. UI thread only.

#include <set>
#include <string>

class CKezDbServer;
class CWnd;

namespace kez::login {

class ILoginApp
{
public:
    // Refusal codes of AddToAvailableServers.
    static constexpr int kRefusedGeneral = 0;
    static constexpr int kRefusedNoFreeSlot = 1;
    static constexpr int kRefusedAlreadyLoggedIn = 2;
    // Flags of DetachServer: the login dialog drops the server too; the connection is
    // gone, so its sessions do not end themselves on the server.
    static constexpr unsigned kDetachTellLoginDialog = 0x1;
    static constexpr unsigned kDetachNoServerAccess = 0x2;

    virtual ~ILoginApp() = default;

    // Registers a newly logged-in connection, records the remembered login values and has
    // the main frame attach it; with openShutdown the main frame then runs its Shutdown
    // command. Refused, after its own message, with a refusal code (the other connection
    // is given for kRefusedAlreadyLoggedIn when known).
    virtual bool AddToAvailableServers(CKezDbServer* server, bool openShutdown, int* refusal = nullptr,
                                       CKezDbServer** other = nullptr) = 0;
    // The connection AddToAvailableServers added last; null for none.
    virtual CKezDbServer* GetCurrentServer() const = 0;
    virtual void ClearCurrentServer() = 0;

    // The main frame's side of a server. DetachServer leaves the connection registered and
    // the caller's; the login dialog calls it with no flags before it logs in again.
    virtual void DetachServer(CKezDbServer* server, unsigned flags) = 0;
    virtual bool LogOffServer(unsigned short serverId, bool ask, bool check) = 0;
    virtual bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep) = 0;
    virtual void LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep) = 0;
    // The deferred start-up windows; run once.
    virtual void RestoreStartupWindows() = 0;
    virtual void RestoreToolWindowsAtStart() = 0;

    virtual void BuildAndSetMainWindowTitle() = 0;
    // Null before the main frame exists.
    virtual CWnd* GetMainWindow() const = 0;
    // Gives the focus to the servers-and-folders view of the explore window, when shown.
    virtual void FocusServersAndFoldersView() = 0;
    // Opens the Preferences sheet on a page (0 is the first); false when it cannot.
    virtual bool DisplayPreferences(int page) = 0;
    // An events-log entry: kind 2 information, 4 warning, 8 error.
    virtual void LogMessage(unsigned kind, const std::wstring& text) = 0;
    // A server's new text colour ("name@NAMINGSERVICE") for the explorer, which keeps it in
    // the auto-login list and repaints the server; false without an explorer, when the
    // caller keeps the colour itself.
    virtual bool SetServerTextColor(const std::wstring& server, unsigned long color, unsigned long oldColor) = 0;
    // The running deploy tasks search again for their agents, after a login profile switch.
    virtual void SearchForRunningDeployAgents() = 0;
};

// The installed application, or one that refuses everything.
ILoginApp& GetKezDbManagerApp();
// Not owned; null removes it. Returns the one it replaced.
ILoginApp* SetLoginApp(ILoginApp* app);
bool IsLoginAppInstalled();

} // namespace kez::login
