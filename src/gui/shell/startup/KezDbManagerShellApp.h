#pragma once

#include "base/platform/dbcommon/DBVersion.h"
#include "base/servers/ManagerProfileShell.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/servers/SessionPools.h"
#include "base/utilities/ServiceTasks.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/shell/frame/MainWindowTitle.h"
#include "gui/shell/panes/VisualStyle.h"
#include "gui/shell/startup/CommandLine.h"
#include "gui/shell/startup/StartupCheck.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CKezDbServer;
class CVExecuteSessions;
class IVUpdateReceiver;
class CVMyLogMessageDistributor;
class CVQZServersData;

namespace kez::shell {
class IMainFrameForApp;
class CVLayoutManager;
class CLayoutManagerHostOfApp;
} // namespace kez::shell

// The application object: start-up, idle and shutdown, the long-lived service objects
// (per-server data, the two session pools, the ACE reactor task) and what the layers
// below reach through their seams. One per process, made before the QApplication, so the
// constructor only records fixed values.
class CKezDbManagerShellApp : public CKezDbManagerApp,
                              public ISessionPools,
                              public IServerConnectionShell,
                              public IManagerProfileShell
{
public:
    CKezDbManagerShellApp();
    ~CKezDbManagerShellApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL IsIdleMessage(MSG* pMsg) override;
    // With a section, the state store's own. Without one (the main frame's first load at
    // start): the main window maximised, the windows as built kept as "System-Clean", and
    // the current layout's panes loaded when the layout has a saved state.
    BOOL LoadState(LPCWSTR lpszSectionName = nullptr, CFrameWnd* pFrame = nullptr) override;

    // The ACE log: the service configuration file of the user's data folder, otherwise the
    // settings text (priorities, rotation, the log file in "LogFiles").
    void ConfigureAceLogging(bool toStderr);
    // The settings text the ACE log is set up with when no configuration file takes over.
    static std::wstring BuildAceLogSettings(const std::wstring& logFile, bool toStderr);

    // ISessionPools
    CVExecuteSessions* GetExecuteSessions() const override { return m_executeSessions.get(); }
    CVExecuteSessions* GetWorkSessions() const override { return m_workSessions.get(); }
    // What the main frame calls on the pools when a server goes.
    void RemoveSessionsOfServer(std::uint16_t serverId, bool noServerAccess);
    void StopSessionHolders(std::uint16_t serverId);
    bool IsAnySessionInUse(std::uint16_t serverId, std::vector<std::wstring>* modules, bool stopAtFirst,
                           std::uint32_t mode);

    // IServerConnectionShell
    bool SendLogRowToMainFrame(CRowLog* row) override { return CKezDbManagerApp::SendLogRowToMainFrame(row); }
    DBVERSION GetApplicationVersion() const override { return m_programVersion; }

    // IManagerProfileShell
    bool HasLayoutManager() const override;
    std::wstring GetCurrentLayoutName() const override;
    bool IsCurrentLayoutLocked() const override;
    bool SetCurrentLayout(const std::wstring& name, bool locked) override;
    void ExitApplication() override;

    // ---- Servers of the application ----
    // Results of AddToAvailableServers.
    static constexpr int kRefusedGeneral = 0;
    static constexpr int kServerAdded = 0;
    static constexpr int kNoFreeServerSlot = 1;
    static constexpr int kAlreadyLoggedIn = 2;
    static constexpr unsigned kMaxServers = 254;
    // A newly logged-in connection joins the server list, becomes the current server, is
    // remembered in the recently-used values and is attached by the main frame. Refused,
    // with a message unless result is given: the server is logged in already, or the list
    // is full.
    bool AddToAvailableServers(CKezDbServer* server, bool unattended, int* result = nullptr,
                               CKezDbServer** alreadyLoggedIn = nullptr);
    // The same, with the message of a refusal shown and its result given.
    bool AddToAvailableServersAndTell(CKezDbServer* server, bool unattended, int* result,
                                      CKezDbServer** alreadyLoggedIn);
    // The logged-in servers' ids, refilled on every call.
    const std::set<std::uint16_t>* GetSetOfGlobalServers();
    // 0 without a current server or when the list no longer holds it.
    std::uint16_t GetCurrentServerHandle() const;
    // The connection AddToAvailableServers added last, or the one made current since.
    CKezDbServer* GetCurrentServer() const { return m_pCurrentServer; }
    void SetCurrentServer(CKezDbServer* server) { m_pCurrentServer = server; }
    // Registers and unregisters a receiver of the server's notifications; the first active
    // receiver of a set starts its distributor, the last one stops it.
    bool AddUpdateInDBEngineReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                     std::size_t* activeCount = nullptr, bool onlyIfNotRegistered = false);
    bool RemoveUpdateInDBEngineReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                        std::size_t* activeCount = nullptr);
    bool AddUserChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                std::size_t* activeCount = nullptr, bool onlyIfNotRegistered = false);
    bool RemoveUserChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                   std::size_t* activeCount = nullptr);
    bool AddGroupChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                 std::size_t* activeCount = nullptr, bool onlyIfNotRegistered = false);
    bool RemoveGroupChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                    std::size_t* activeCount = nullptr);
    bool AddMessageReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                            std::size_t* activeCount = nullptr, bool onlyIfNotRegistered = false);
    bool RemoveMessageReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, std::size_t* activeCount = nullptr);

    // A row of the events log (the text, this thread, the kind, the application) handed to
    // the main frame; the answer of SendLogRowToMainFrame.
    bool LogMessage(unsigned int kind, const std::wstring& text);
    // Kind 8 (error); nothing and 0 for a null text.
    int LogError(const wchar_t* text);

    // Builds the window title from the instance, the layout and the login profile.
    void BuildAndSetMainWindowTitle();
    // The stored look at once: its visual manager with the tab, docking and tooltip
    // settings, and the main frame redrawn when it exists.
    void ApplyVisualStyle();

    // Null before the main frame is loaded and once its window is gone.
    kez::shell::IMainFrameForApp* GetMainFrame() const;
    CVQZServersData* GetServersData() const { return m_serversData.get(); }
    // The named layouts; made after the registry key is set, before the main frame, and
    // deleted at exit. Null outside that time.
    kez::shell::CVLayoutManager* GetLayoutManager() const { return m_layoutManager.get(); }
    const std::wstring& GetInstanceNumber() const { return m_instanceNumber; }
    const std::wstring& GetStartupDirectory() const { return m_startupDirectory; }
    const std::wstring& GetImportDirectory() const { return m_importDirectory; }
    const SCommandLineParameters& GetCommandLine() const { return m_commandLine; }
    bool IsHighColorDisplay() const { return m_highColorDisplay; }
    bool IsReactorRunning() const { return m_reactorRunning; }

    // Whether the managed-window registry is empty; installed by the composition root.
    // Without one the registry counts as empty.
    using ManagedWindowsCheck = std::function<bool()>;
    static void SetHasNoManagedWindows(ManagedWindowsCheck check);
    static bool IsManagedWindowsCheckInstalled();

    // Start-up reads these instead of the process's command line (the first is the program).
    void SetCommandLineArguments(std::vector<std::wstring> arguments) { m_arguments = std::move(arguments); }

    // Ends the program after the first idle pass with nothing to do (start-up timing).
    void SetQuitWhenIdle(bool quit) { m_quitWhenIdle = quit; }

protected:
    // Shows a start-up message with the framework's box (OK, exclamation icon).
    virtual void ShowStartupMessage(const wchar_t* text);

private:
    class CLookHost;
    class CTitleSource;
    class CStartupCheckTarget;

    bool AddServer(CKezDbServer* server, bool unattended, int* result, CKezDbServer** alreadyLoggedIn, bool tell);
    bool CreateMainFrame();
    void RunStartupLogin();
    // The Login command to the main frame.
    void PostLoginCommand();
    void DeleteServiceObjects();
    void CreateLayoutManager();
    void DeleteLayoutManager();

    DBVERSION m_programVersion{};
    std::wstring m_startupDirectory;
    std::wstring m_importDirectory;
    std::wstring m_instanceNumber;
    KezUtilityLib::KezServices::Reactor m_reactor;
    bool m_reactorRunning = false;
    bool m_aceInitialised = false;
    bool m_clientLibraryInitialised = false;
    bool m_highColorDisplay = false;
    bool m_quitWhenIdle = false;
    SCommandLineParameters m_commandLine;
    std::optional<std::vector<std::wstring>> m_arguments;
    kez::shell::IMainFrameForApp* m_pMainFrame = nullptr;
    // The frame's window, compared only: once the handle is gone the object is too.
    CWnd* m_pMainFrameWnd = nullptr;
    HWND m_hMainFrame = nullptr;
    std::unique_ptr<CVMyLogMessageDistributor> m_logDistributor;
    std::unique_ptr<CVQZServersData> m_serversData;
    std::unique_ptr<CVExecuteSessions> m_executeSessions;
    std::unique_ptr<CVExecuteSessions> m_workSessions;
    std::unique_ptr<CLookHost> m_lookHost;
    std::unique_ptr<kez::shell::CLayoutManagerHostOfApp> m_layoutHost;
    std::unique_ptr<kez::shell::CVLayoutManager> m_layoutManager;
    CKezDbServer* m_pCurrentServer = nullptr;
    std::set<std::uint16_t> m_setGlobalServers;
};

// The running application object; null when there is none.
CKezDbManagerShellApp* GetKezDbManagerShellApp();
