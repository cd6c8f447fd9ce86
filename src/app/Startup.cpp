#include "app/Startup.h"

#include "app/ArchiveIconJobs.h"
#include "app/ArchiveJobMessages.h"
#include "app/ArchiveObjectSelectorOfMainFrame.h"
#include "app/AvailabilityDirectCopyOfApp.h"
#include "app/MainMenuLink.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/abstractdata/UserTablesPropertiesDisplay.h"
#include "base/archives/KezArchivesOpenTables.h"
#include "base/archives/VArchivesInterface.h"
#include "base/options/ArchiveDefaultTemplate.h"
#include "base/options/AutoLoginServersAccess.h"
#include "base/options/NamingServiceTrust.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/ServerDataLog.h"
#include "base/servers/ManagerProfileShell.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/servers/SessionPools.h"
#include "base/servers/TavikSessionSource.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ActionLogWork.h"
#include "gui/addons/AddOnAssignments.h"
#include "gui/addons/AddOnsWindowInstaller.h"
#include "gui/addons/AssignedAddOnsSeams.h"
#include "gui/addons/SearchAddOnsCtrl.h"
#include "gui/archiveprops/PropSheetArchiveFile.h"
#include "gui/archiveprops/PropSheetArchiveSeam.h"
#include "gui/archiveswindow/ArchivesNewArchive.h"
#include "gui/archiveswindow/ArchivesViewPasswords.h"
#include "gui/archiveswindow/ArchivesWindowOfShell.h"
#include "gui/archiveswindow/transfer/ArchiveFrames.h"
#include "gui/archiveswindow/transfer/ArchiveTransferOperations.h"
#include "gui/controls/RowFilesImages.h"
#include "gui/controls/VArchiveIconProvider.h"
#include "gui/controls/VArchiveTemplateUti.h"
#include "gui/controls/WindowsManager.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/ServerTextColorsOfExplorer.h"
#include "gui/explore/list/ExploreLayoutState.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/tree/VCheckServerHealthThread.h"
#include "gui/import/ImportInstaller.h"
#include "gui/journalwin/alerts/AlertsFileExchange.h"
#include "gui/journalwin/alerts/AlertsWindowInstaller.h"
#include "gui/journalwin/frame/JournalWindowInstaller.h"
#include "gui/login/LoginApp.h"
#include "gui/monitor/checkserver/CheckServerUtilityInstaller.h"
#include "gui/monitor/details/MonitorDetailsInstaller.h"
#include "gui/monitor/duplicates/DuplicatesWindowsInstaller.h"
#include "gui/monitor/window/MonitorWindowInstaller.h"
#include "gui/platform/keychain/UserKeyStoreChooser.h"
#include "gui/platform/ui/QtMessageBoxPresenter.h"
#include "gui/preferences/ApplicationFolders.h"
#include "gui/preferences/DeployAgentRowsInstaller.h"
#include "gui/preferences/DeployAgentSearchAgain.h"
#include "gui/preparation/PreparationDialogsOfApp.h"
#include "gui/properties/PropertySheets.h"
#include "gui/serverdiff/window/ServerDiffInstaller.h"
#include "gui/sessions/SessionWindows.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/frame/ManagedWindowCommands.h"
#include "gui/shell/frame/ServerDataLogToMainFrame.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/seams/UserTablesPropertiesShell.h"
#include "gui/shell/startup/AppErrorReportUi.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/LocalDeployAgent.h"
#include "gui/shell/startup/LocaleHandover.h"
#include "gui/shell/startup/LoginAppOfShell.h"
#include "gui/shell/startup/LoginWindows.h"
#include "gui/shell/startup/LookApplierOfApp.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "gui/shell/startup/StartupLogin.h"
#include "gui/tasks/DeployTaskSheetsInstaller.h"
#include "gui/tasks/agent/DeployAgentPropertiesInstaller.h"
#include "gui/taskviews/frames/DeployTaskViewsInstaller.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/TavikDiffInstaller.h"
#include "gui/tools/chat/ChatWindowInstaller.h"
#include "gui/tools/vrstudio/VRStudioSetupsInstaller.h"
#include "gui/users/UserAdministrationWindows.h"

#include <memory>
#include <optional>

namespace kez::app {

namespace {

// The implementations the program installs; they live until the process ends.
kez::shell::CAppErrorReportUi g_errorReportUi;
kez::shell::CServerDirectoryOfServers g_serverDirectory;
kez::shell::CUserTablesServerViewOfServers g_userTablesServerView;
kez::shell::CUserTablesPropertiesShell g_userTablesProperties;
kez::shell::CServerDataLogToMainFrame g_serverDataLog;
CKezArchivesOpenTables g_openArchiveTables;
kez::shell::CLoginWindows g_loginWindows;
std::optional<kez::shell::CLoginAppOfShell> g_loginApp;
CVCheckServerHealthThreads g_healthThreads;
kez::shell::CFeatureWindowsTable g_featureWindows;
CArchiveJobMessages g_archiveJobMessages;

// The preference pages' start-up and import folders are the application object's.
class CApplicationFoldersOfApp : public kez::preferences::IApplicationFolders
{
public:
    void SetApp(const CKezDbManagerShellApp* app) { m_pApp = app; }
    std::wstring GetStartupDirectory() const override { return m_pApp ? m_pApp->GetStartupDirectory() : L""; }
    std::wstring GetImportDirectory() const override { return m_pApp ? m_pApp->GetImportDirectory() : L""; }

private:
    const CKezDbManagerShellApp* m_pApp = nullptr;
};
CApplicationFoldersOfApp g_applicationFolders;

CArchiveObjectSelectorOfMainFrame g_archiveObjectSelector;

} // namespace

void InstallSeams(CKezDbManagerShellApp& app)
{
    // Failed checks and boxes first, so that everything after them reports properly.
    KezDebug::SetErrorReportUi(&g_errorReportUi);
    kez::ui::InstallQtMessageBoxPresenter();
    // The user's conventions before anything formats a number or a date.
    kez::shell::HandOverSystemLocale();
    kez::keychain::InstallUserKeyStore();

    // The main menu's table stays linked in (it registers itself).
    KeepMainMenuLinkedIn();

    // Naming services on the network: their servers are trusted through the settings' CA files.
    CKezDbI::SetNamingServiceTrust(&KezOptions::ReadNamingServiceCredentials);
    // The service-location query lists the naming services the settings trust.
    CVDBNamingServicesUtility::SetConfiguredNamingServices(&KezOptions::ConfiguredNamingServices);

    KezServers::SetServerConnectionShell(&app);
    KezServers::SetManagerProfileShell(&app);
    KezServers::SetSessionPools(&app);
    KezServerData::SetServerDataLog(&g_serverDataLog);
    // The caches of an archive's per-server data read its tables from the open-archive registry.
    KezServerData::SetOpenArchiveTables(&g_openArchiveTables);
    g_loginApp.emplace(app);
    kez::login::SetLoginApp(&*g_loginApp);
    KezAD::SetServerDirectory(&g_serverDirectory);
    KezAD::SetUserTablesServerView(&g_userTablesServerView);
    // File rows draw their undetermined icons through the window layer.
    kez::controls::InstallRowFileImages();
    g_userTablesProperties.SetPropertiesHandler([](CWnd* parent, unsigned short serverId, const CUUID& uuid,
                                                   std::uint16_t type, std::uint64_t size, const std::wstring& name) {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->GetPropertiesDispatcher().ShowProperties(parent, uuid, name, type, serverId, size, frame);
    });
    KezAD::SetUserTablesPropertiesDisplay(&g_userTablesProperties);
    // The template utility is made after the locale handover above, so its default follows the clock.
    KezOptions::SetArchiveDefaultTemplateSource(
        [] { return CVArchiveTemplateUti::GetInstance()->GetDefaultTemplate(); });
    // The login dialog installs its auto-login list for the option sets when it is made.
    kez::shell::SetStartupLogin(&g_loginWindows);

    kez::explore::InstallExploreWindows();
    kez::explore::InstallExploreLayoutState();
    kez::explore::InstallServerTextColors();
    kez::shell::InstallLookApplier(app);
    kez::explore::InstallExploreSearch();
    kez::addons::InstallSearchAddOnsCtrl();
    kez::explore::SetTreeHealthThreads(&g_healthThreads);
    kez::shell::InstallManagedWindowCommands();
    kez::shell::InstallMainFrameFactory();
    // The application's own layout manager answers once InitInstance has made it.
    kez::shell::InstallLayoutManagerAccess();
    kez::shell::InstallLocalDeployAgent();
    kez::tasks::InstallDeployAgentProperties();
    kez::actionlog::InstallActionLogWork();
    kez::actionlog::InstallActionLogExploreOperations();
    kez::preparation::InstallPreparationDialogs();
    InstallAvailabilityDirectCopy();
    kez::properties::InstallPropertySheets();
    g_applicationFolders.SetApp(&app);
    kez::preferences::SetApplicationFolders(&g_applicationFolders);
    // The preferences' configured deploy agents: their rows, their UDP check, and the search
    // for running agents again once the agent settings are applied.
    kez::preferences::InstallDeployAgentRows();
    kez::preferences::SetDeployAgentSearchAgain(
        [] { kez::shell::GetDeployAgentSearch().SearchForRunningDeployAgents(false); });
    kez::users::AddUserAdministrationWindows(g_featureWindows);
    kez::sessions::AddSessionWindows(g_featureWindows);
    kez::alerts::AddAlertsWindow(g_featureWindows);
    kez::addons::AddAddOnsWindow(g_featureWindows);
    // The extra menu's "Kez VR Studio Setup...".
    kez::vrstudio::InstallVRStudioSetupsWindow(g_featureWindows);
    // The duplicates finder and the search by UUID of the view and tools menus.
    kez::monitor::AddDuplicatesWindows(g_featureWindows);
    // The alerts window's Export and Import commands go through the alerts files.
    kez::alerts::InstallAlertsFileExchange();
    kez::shell::SetFeatureWindows(&g_featureWindows);
    CKezDbManagerShellApp::SetHasNoManagedWindows(&CVWindowsManager::HasNoManagedWindows);
    // Archive jobs: the icons' jobs go through the access door, and the main frame's end drops
    // the results still queued.
    CVArchiveIconProvider::SetArchiveIconJobs(std::make_shared<CArchiveIconJobs>());
    kez::shell::SetArchiveJobMessages(&g_archiveJobMessages);
    kez::archiveswindow::InstallArchivePasswords();
    // The main frame's archives pane holds the archives window, which counts its file
    // operations for the exit.
    kez::archiveswindow::InstallArchivesWindow();
    // The archive export and import windows: the explorer's archive operations over the
    // action-log ones, what a logout waits for, and the new-archive window of the tree.
    kez::archiveswindow::InstallArchiveTransfers();
    // The deploy-task sheet: the explorer's deploy-task operation over the archive ones, the
    // search results' criteria task, the user tables' tasks and the new Tavik data sync task.
    kez::tasks::InstallDeployTaskSheets(g_userTablesProperties, g_featureWindows);
    // The check-server utility: the main menu's "&Check..." and the explorer's operation.
    kez::checkserver::InstallCheckServerUtility(g_featureWindows);
    kez::chat::InstallChatWindow(g_featureWindows);
    InstallNewArchiveFrameOpener();
    kez::shell::SetArchiveObjectSelector(&g_archiveObjectSelector);
    // The property sheets of archives and of the objects inside them.
    kez::archiveprops::InstallArchiveProperties();
    kez::archiveprops::InstallArchiveFileProperties();
    kez::taskviews::InstallDeployTaskViews();
    // The main frame's journal pane holds the journal window, whose live feed the
    // application's idle processing drains.
    kez::journalwin::InstallJournalWindow();
    // The main frame's close and logout ask the assigned add-ons views about their threads.
    kez::addons::InstallAddOnAssignments();
    // The explore window's add-ons pane and the properties sheets' Add-Ons pages.
    kez::addons::InstallAssignedAddOnsSeams();
    // The main frame's monitor servers window, opened by its command and the server page.
    kez::monitor::InstallMonitorServersWindow();
    // The server menu's "&Differences..." and the server checksum page's comparisons; the
    // monitor details chain onto its page windows.
    kez::serverdiff::InstallServerDiffWindow(g_featureWindows);
    // The online sessions window, the monitor overview and the server General page open the
    // monitor details dialog.
    kez::monitor::InstallMonitorDetails();
    // A fatal report stops the running imports without waiting for their busy engines; the
    // import pre-check asks the engine program for its version.
    kez::import::InstallImportSeams();
    // The Tavik import wizard of the Tavik popup, its messages, and the importer's way to the
    // console's sessions.
    KezServers::CTavikSessionSource::Install();
    kez::import::InstallTavikImport(g_featureWindows);
    // The Tavik popup's "&Differences..." and the server checksum page's Tavik comparison,
    // chained onto the page windows installed above.
    kez::tavikdiff::RegisterTavikDiffMessages();
    kez::tavikdiff::InstallTavikDiffWindow(g_featureWindows);
}

void RemoveSeams()
{
    // Every archive job thread ends before the program's exit cleans up the libraries the jobs
    // use (a job still running then would crash in them).
    if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
        archives->Shutdown();
    kez::search::SetSearchAddOnsCtrlFactory(nullptr);
    // Installed last among the page windows, so it goes first.
    kez::tavikdiff::RemoveTavikDiffWindow(g_featureWindows);
    kez::monitor::RemoveMonitorDetails();
    kez::serverdiff::RemoveServerDiffWindow();
    kez::shell::SetArchivePasswords(nullptr);
    kez::shell::SetArchiveTransfers(nullptr);
    kez::shell::SetArchiveObjectSelector(nullptr);
    kez::archiveprops::RemoveArchiveFileProperties();
    kez::archiveprops::RemoveArchiveProperties();
    NVArchivesNewArchive::SetEmptyArchiveFrameOpener(nullptr);
    kez::archiveswindow::RemoveArchivesWindow();
    kez::taskviews::RemoveDeployTaskViews();
    kez::alerts::RemoveAlertsFileExchange();
    kez::journalwin::RemoveJournalWindow();
    kez::addons::RemoveAddOnAssignments();
    kez::addons::RemoveAssignedAddOnsSeams();
    kez::monitor::RemoveMonitorServersWindow();
    kez::shell::SetArchiveJobMessages(nullptr);
    CVArchiveIconProvider::SetArchiveIconJobs(nullptr);
    kez::shell::GetStartupLogin().DestroyLoginDialog();
    kez::shell::SetStartupLogin(nullptr);
    kez::chat::RemoveChatWindow(g_featureWindows);
    kez::checkserver::RemoveCheckServerUtility(g_featureWindows);
    kez::vrstudio::RemoveVRStudioSetupsWindow(g_featureWindows);
    kez::tasks::RemoveDeployTaskSheets(g_userTablesProperties, g_featureWindows);
    kez::import::RemoveTavikImport(g_featureWindows);
    KezServers::CTavikSessionSource::Remove();
    kez::shell::SetFeatureWindows(nullptr);
    g_featureWindows.Clear();
    CAutoLoginServersAccess::Install(nullptr);
    KezOptions::SetArchiveDefaultTemplateSource({});
    KezAD::SetUserTablesPropertiesDisplay(nullptr);
    g_userTablesProperties.SetPropertiesHandler({});
    KezAD::SetUserTablesServerView(nullptr);
    KezAD::SetServerDirectory(nullptr);
    KezServerData::SetOpenArchiveTables(nullptr);
    KezServerData::SetServerDataLog(nullptr);
    kez::login::SetLoginApp(nullptr);
    g_loginApp.reset();
    KezServers::SetSessionPools(nullptr);
    KezServers::SetManagerProfileShell(nullptr);
    KezServers::SetServerConnectionShell(nullptr);
    CKezDbManagerShellApp::SetHasNoManagedWindows({});
    CVDBNamingServicesUtility::SetConfiguredNamingServices({});
    CKezDbI::SetNamingServiceTrust({});
    kez::shell::SetMainFrameFactory({});
    kez::shell::SetLayoutManagerAccess(nullptr);
    kez::tasks::RemoveDeployAgentProperties();
    kez::shell::SetLocalDeployAgent(nullptr);
    kez::shell::SetActionLogWork(nullptr);
    kez::properties::RemovePropertySheets();
    kez::properties::SetAvailabilityDirectCopy(nullptr);
    kez::explore::SetExploreOperations(nullptr);
    kez::shell::SetExploreWindows(nullptr);
    kez::shell::SetExploreLayoutState(nullptr);
    kez::explore::SetTreeHealthThreads(nullptr);
    kez::preferences::SetServerTextColors(nullptr);
    kez::preferences::SetApplicationFolders(nullptr);
    kez::preferences::SetDeployAgentSearchAgain(nullptr);
    kez::preferences::RemoveDeployAgentRows();
    g_applicationFolders.SetApp(nullptr);
    kez::shell::RemoveLookApplier();
    kez::shell::SetExploreSearch(nullptr);
    kez::win::SetMessageBoxPresenter(nullptr);
    KezDebug::SetErrorReportUi(nullptr);
}

} // namespace kez::app
