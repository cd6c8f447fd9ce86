#include "app/Startup.h"

#include "abstractdata/ServerDirectory.h"
#include "abstractdata/UserTablesPropertiesDisplay.h"
#include "actionlog/ActionLogExploreOperations.h"
#include "actionlog/ActionLogWork.h"
#include "app/MainMenuLink.h"
#include "controls/WindowsManager.h"
#include "explore/ExploreLayoutState.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreWindows.h"
#include "explore/ServerTextColorsOfExplorer.h"
#include "explore/VCheckServerHealthThread.h"
#include "login/LoginApp.h"
#include "options/ArchiveDefaultTemplate.h"
#include "options/AutoLoginServersAccess.h"
#include "platform/keychain/UserKeyStoreChooser.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "platform/win/Locale.h"
#include "platform/win/MessageBox.h"
#include "serverdata/ServerDataLog.h"
#include "servers/ManagerProfileShell.h"
#include "servers/ServerConnectionShell.h"
#include "servers/SessionPools.h"
#include "shell/AppErrorReportUi.h"
#include "shell/ArchiveTemplateDefault.h"
#include "shell/KezDbManagerShellApp.h"
#include "shell/LayoutManager.h"
#include "shell/LocalDeployAgent.h"
#include "shell/LocaleHandover.h"
#include "shell/LoginAppOfShell.h"
#include "shell/LoginWindows.h"
#include "shell/MainFrame.h"
#include "shell/MainFrameForApp.h"
#include "shell/ManagedWindowCommands.h"
#include "shell/ServerDataLogToMainFrame.h"
#include "shell/ServerDirectoryOfServers.h"
#include "shell/StartupLogin.h"
#include "shell/UserTablesPropertiesShell.h"
#include "utilities/KezDebug.h"

#include <optional>

namespace kez::app {

namespace {

// The implementations the program installs; they live until the process ends.
kez::shell::CAppErrorReportUi g_errorReportUi;
kez::shell::CServerDirectoryOfServers g_serverDirectory;
kez::shell::CUserTablesServerViewOfServers g_userTablesServerView;
kez::shell::CUserTablesPropertiesShell g_userTablesProperties;
kez::shell::CServerDataLogToMainFrame g_serverDataLog;
kez::shell::CLoginWindows g_loginWindows;
std::optional<kez::shell::CLoginAppOfShell> g_loginApp;
CVCheckServerHealthThreads g_healthThreads;

} // namespace

void InstallSeams(CKezDbManagerShellApp& app)
{
    // Failed checks and boxes first, so that everything after them reports properly.
    KezDebug::SetErrorReportUi(&g_errorReportUi);
    kez::ui::InstallQtMessageBoxPresenter();
    // The user's conventions before anything formats a number or a date.
    kez::shell::HandOverSystemLocale();
    kez::keychain::InstallUserKeyStore();

    // The main menu's table stays linked in and registered.
    RegisterMainMenu();

    KezServers::SetServerConnectionShell(&app);
    KezServers::SetManagerProfileShell(&app);
    KezServers::SetSessionPools(&app);
    KezServerData::SetServerDataLog(&g_serverDataLog);
    g_loginApp.emplace(app);
    kez::login::SetLoginApp(&*g_loginApp);
    KezAD::SetServerDirectory(&g_serverDirectory);
    KezAD::SetUserTablesServerView(&g_userTablesServerView);
    g_userTablesProperties.SetPropertiesHandler([](CWnd* parent, unsigned short serverId, const CUUID& uuid,
                                                   std::uint16_t type, std::uint64_t size, const std::wstring& name) {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->GetPropertiesDispatcher().ShowProperties(parent, uuid, name, type, serverId, size, frame);
    });
    KezAD::SetUserTablesPropertiesDisplay(&g_userTablesProperties);
    KezOptions::SetArchiveDefaultTemplateSource(&kez::shell::GetArchiveDefaultTemplateForLocale);
    // The login dialog installs its auto-login list for the option sets when it is made.
    kez::shell::SetStartupLogin(&g_loginWindows);

    kez::explore::InstallExploreWindows();
    kez::explore::InstallExploreLayoutState();
    kez::explore::InstallServerTextColors();
    kez::explore::InstallExploreSearch();
    kez::explore::SetTreeHealthThreads(&g_healthThreads);
    kez::shell::InstallManagedWindowCommands();
    kez::shell::InstallMainFrameFactory();
    // The application's own layout manager answers once InitInstance has made it.
    kez::shell::InstallLayoutManagerAccess();
    kez::shell::InstallLocalDeployAgent();
    kez::actionlog::InstallActionLogWork();
    kez::actionlog::InstallActionLogExploreOperations();
    CKezDbManagerShellApp::SetHasNoManagedWindows(&CVWindowsManager::HasNoManagedWindows);
}

void RemoveSeams()
{
    kez::shell::GetStartupLogin().DestroyLoginDialog();
    kez::shell::SetStartupLogin(nullptr);
    CAutoLoginServersAccess::Install(nullptr);
    KezOptions::SetArchiveDefaultTemplateSource({});
    KezAD::SetUserTablesPropertiesDisplay(nullptr);
    g_userTablesProperties.SetPropertiesHandler({});
    KezAD::SetUserTablesServerView(nullptr);
    KezAD::SetServerDirectory(nullptr);
    KezServerData::SetServerDataLog(nullptr);
    kez::login::SetLoginApp(nullptr);
    g_loginApp.reset();
    KezServers::SetSessionPools(nullptr);
    KezServers::SetManagerProfileShell(nullptr);
    KezServers::SetServerConnectionShell(nullptr);
    CKezDbManagerShellApp::SetHasNoManagedWindows({});
    kez::shell::SetMainFrameFactory({});
    kez::shell::SetLayoutManagerAccess(nullptr);
    kez::shell::SetLocalDeployAgent(nullptr);
    kez::shell::SetActionLogWork(nullptr);
    kez::explore::SetExploreOperations(nullptr);
    kez::shell::SetExploreWindows(nullptr);
    kez::shell::SetExploreLayoutState(nullptr);
    kez::explore::SetTreeHealthThreads(nullptr);
    kez::preferences::SetServerTextColors(nullptr);
    kez::shell::SetExploreSearch(nullptr);
    kez::win::SetMessageBoxPresenter(nullptr);
    KezDebug::SetErrorReportUi(nullptr);
}

} // namespace kez::app
