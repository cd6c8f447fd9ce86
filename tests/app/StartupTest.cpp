#include "app/Startup.h"
#include "app/ArchiveIconJobs.h"
#include "app/ArchiveJobMessages.h"
#include "app/ArchiveObjectSelectorOfMainFrame.h"
#include "app/AvailabilityDirectCopyOfApp.h"

#include "base/abstractdata/ServerConnections.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/abstractdata/SysApplicationNames.h"
#include "base/abstractdata/UserTablesPropertiesDisplay.h"
#include "base/archives/KezArchivesOpenTables.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetHeader.h"
#include "base/options/ArchiveDefaultTemplate.h"
#include "base/options/AutoLoginServersAccess.h"
#include "base/options/NamingServiceTrust.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/OpenArchiveTables.h"
#include "base/serverdata/ServerDataLog.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ManagerProfileShell.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/servers/SessionPools.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/UserKeyStore.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ActionLogWork.h"
#include "gui/addons/AddOnAssignments.h"
#include "gui/addons/AssignedAddOnsSeams.h"
#include "gui/addons/SearchAddOnsCtrl.h"
#include "gui/addons/VAssignedAddOnsPaneView.h"
#include "gui/archiveprops/PropSheetArchiveFile.h"
#include "gui/archiveprops/PropSheetArchiveSeam.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesNewArchive.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/archiveswindow/ArchivesViewPasswords.h"
#include "gui/archiveswindow/ArchivesWindowOfShell.h"
#include "gui/archiveswindow/transfer/ArchiveTransferOperations.h"
#include "gui/controls/VArchiveIconProvider.h"
#include "gui/controls/VArchiveTemplateUti.h"
#include "gui/controls/WindowsManager.h"
#include "gui/explore/ExploreAssignedAddOns.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/ServerTextColorsOfExplorer.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/journalwin/alerts/AlertsFileExchange.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/monitor/checkserver/CheckServerUtilityInstaller.h"
#include "gui/monitor/window/MonitorWindowInstaller.h"
#include "gui/platform/keychain/UserKeyStoreChooser.h"
#include "gui/platform/ui/QtMessageBoxPresenter.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/preferences/ApplicationFolders.h"
#include "gui/preparation/PreparationDialogsOfApp.h"
#include "gui/properties/AssignedAddOnsFrameSeam.h"
#include "gui/properties/DlgPropPageAvailabilityCopy.h"
#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/properties/PropertySheets.h"
#include "gui/sessions/MonitorDetailsWindows.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "gui/shell/seams/ChatWindowSeam.h"
#include "gui/shell/seams/DeployTaskWindowsSeam.h"
#include "gui/shell/seams/FeatureWindows.h"
#include "gui/shell/seams/JournalWindowSeam.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/AbortHook.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/LocalDeployAgent.h"
#include "gui/shell/startup/LookApplierOfApp.h"
#include "gui/shell/startup/StartupLogin.h"
#include "gui/tasks/DeployTaskSheetsInstaller.h"
#include "gui/tasks/PropPageDeploySearchCriteria.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/tools/chat/ChatFrame.h"
#include "gui/tools/chat/ChatView.h"
#include "gui/tools/chat/ChatViewServersAndUsers.h"
#include "support/MessageBoxResponder.h"

#include <QCoreApplication>

#include "gui/shell/frame/ServerFailoverNotice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The program's start-up on the offscreen platform: the seams installed, the application
// initialised with the frame the composition root gives.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<CKezDbManagerShellApp>();
        app->AttachToUiThread();
        kez::app::InstallSeams(*app);
        installedPresenter = kez::win::GetMessageBoxPresenter();
        // Boxes are answered from here on; none is expected.
        boxes.emplace();
        ASSERT_TRUE(app->InitInstance());
    }

    void TearDown() override
    {
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        if (!exited)
            app->ExitInstance();
        boxes.reset();
        kez::app::RemoveSeams();
        app.reset();
    }

    std::unique_ptr<CKezDbManagerShellApp> app;
    std::shared_ptr<kez::win::IMessageBoxPresenter> installedPresenter;
    std::optional<kez::test::MessageBoxResponder> boxes;
    bool exited = false;
};

// Whether the seam holds something other than its default: setting null puts the default in
// and answers what was there, setting that back answers the default.
template <class T> bool ReplacesItsDefault(T* (*set)(T*))
{
    T* installed = set(nullptr);
    T* fallback = set(installed);
    return installed != fallback;
}

TEST_F(StartupTest, NoSeamIsLeftAtItsDefault)
{
    struct Seam
    {
        const char* name;
        std::function<bool()> installed;
    };
    CKezDbManagerShellApp* const shellApp = app.get();
    const Seam seams[] = {
        {"error-report UI", [] { return KezDebug::GetErrorReportUi() != &KezDebug::GetRecordingErrorReportUi(); }},
        {"message-box presenter",
         [this] { return dynamic_cast<kez::ui::QtMessageBoxPresenter*>(installedPresenter.get()) != nullptr; }},
        {"message-box caption", [] { return kez::win::GetApplicationCaption() == L"Kez QZ Manager"; }},
        {"user key store", [] { return &kez::utils::GetUserKeyStore() == &kez::keychain::ChooseUserKeyStore(); }},
        {"server-connection shell", [=] { return KezServers::GetServerConnectionShell() == shellApp; }},
        {"manager-profile shell", [=] { return KezServers::GetManagerProfileShell() == shellApp; }},
        {"session pools", [=] { return KezServers::GetSessionPools() == shellApp && KezServers::GetWorkSessions(); }},
        {"server data log", [] { return KezServerData::GetServerDataLog() != nullptr; }},
        {"open-archive tables",
         [] { return dynamic_cast<const CKezArchivesOpenTables*>(KezServerData::GetOpenArchiveTables()) != nullptr; }},
        {"servers data", [=] { return KezServerData::GetServersData() == shellApp->GetServersData(); }},
        {"server data names", [] { return KezAD::GetServerDataNames() != nullptr; }},
        {"system application names", [] { return KezAD::GetSysApplicationNames() != nullptr; }},
        {"server directory", [] { return KezAD::GetServerDirectory() != nullptr; }},
        {"server connections", [] { return KezAD::GetServerConnections() != nullptr; }},
        {"user-tables server view", [] { return KezAD::GetUserTablesServerView() != nullptr; }},
        {"user-tables property display", [] { return KezAD::GetUserTablesPropertiesDisplay() != nullptr; }},
        {"login app", [] { return kez::login::IsLoginAppInstalled(); }},
        {"login windows", [] { return kez::shell::IsStartupLoginInstalled(); }},
        {"explore windows",
         [] { return dynamic_cast<kez::explore::CExploreWindows*>(&kez::shell::GetExploreWindows()) != nullptr; }},
        {"server text colours",
         [] {
             return dynamic_cast<kez::explore::CServerTextColorsOfExplorer*>(kez::preferences::GetServerTextColors()) !=
                    nullptr;
         }},
        {"look applier",
         [] { return dynamic_cast<kez::shell::CLookApplierOfApp*>(&kez::preferences::GetLookApplier()) != nullptr; }},
        {"explore search",
         [] { return dynamic_cast<kez::explore::CExploreSearch*>(&kez::shell::GetExploreSearch()) != nullptr; }},
        {"search form's add-ons control",
         [] {
             return dynamic_cast<kez::addons::CSearchAddOnsCtrl*>(kez::search::CreateSearchAddOnsCtrl().get()) !=
                    nullptr;
         }},
        {"main frame factory", [] { return static_cast<bool>(kez::shell::GetMainFrameFactory()); }},
        {"named layouts",
         [] { return kez::shell::IsLayoutManagerAccessInstalled() && kez::shell::GetLayoutManager() != nullptr; }},
        {"managed-window check", [] { return CKezDbManagerShellApp::IsManagedWindowsCheckInstalled(); }},
        {"local deploy agent",
         [] { return dynamic_cast<kez::shell::CLocalDeployAgent*>(&kez::shell::GetLocalDeployAgent()) != nullptr; }},
        {"action-log work",
         [] { return dynamic_cast<kez::actionlog::CActionLogWork*>(&kez::shell::GetActionLogWork()) != nullptr; }},
        {"explore operations",
         [] {
             // The check-server operation answers over the deploy-task one, that over the archive
             // ones, and those over the action-log ones.
             auto* check =
                 dynamic_cast<kez::checkserver::CCheckServerExploreOperations*>(&kez::explore::GetExploreOperations());
             if (check == nullptr || !check->IsAvailable(kez::explore::EExploreOperation::eCheckServer))
                 return false;
             auto* deploy = dynamic_cast<kez::tasks::CDeployTaskExploreOperations*>(&check->GetNext());
             if (deploy == nullptr || !deploy->IsAvailable(kez::explore::EExploreOperation::eDeployTask))
                 return false;
             kez::explore::IExploreOperations& operations = deploy->GetNext();
             return dynamic_cast<kez::archiveswindow::CArchiveTransferOperations*>(&operations) != nullptr &&
                    operations.IsAvailable(kez::explore::EExploreOperation::eDelete) &&
                    operations.IsAvailable(kez::explore::EExploreOperation::eArchiveExport) &&
                    operations.IsAvailable(kez::explore::EExploreOperation::eArchiveImport);
         }},
        {"archive transfers",
         [] {
             return dynamic_cast<kez::archiveswindow::CArchiveTransfers*>(&kez::shell::GetArchiveTransfers()) !=
                    nullptr;
         }},
        {"new-archive window", [] { return static_cast<bool>(NVArchivesNewArchive::GetEmptyArchiveFrameOpener()); }},
        {"archive object selector",
         [] {
             return dynamic_cast<kez::app::CArchiveObjectSelectorOfMainFrame*>(
                        &kez::shell::GetArchiveObjectSelector()) != nullptr;
         }},
        {"archive properties",
         [] {
             return dynamic_cast<kez::archiveprops::CArchivePropertiesSheets*>(&kez::shell::GetArchiveProperties()) !=
                    nullptr;
         }},
        {"archive file properties",
         [] {
             return dynamic_cast<kez::archiveprops::CArchiveFileProperties*>(&kez::shell::GetArchiveFileProperties()) !=
                    nullptr;
         }},
        {"preparation dialogs",
         [] {
             return dynamic_cast<kez::preparation::CPreparationDialogsOfApp*>(
                        &kez::actionlog::GetPreparationDialogs()) != nullptr;
         }},
        {"availability direct copy",
         [] {
             return dynamic_cast<kez::app::CAvailabilityDirectCopyOfApp*>(
                        &kez::properties::GetAvailabilityDirectCopy()) != nullptr;
         }},
        {"property sheets", [] { return dynamic_cast<CPropertySheets*>(&kez::shell::GetPropertySheets()) != nullptr; }},
        {"application folders",
         [=] {
             const kez::preferences::IApplicationFolders& folders = kez::preferences::GetApplicationFolders();
             return !shellApp->GetImportDirectory().empty() &&
                    folders.GetImportDirectory() == shellApp->GetImportDirectory() &&
                    folders.GetStartupDirectory() == shellApp->GetStartupDirectory();
         }},
        {"naming-service trust", [] { return CKezDbI::HasNamingServiceTrust(); }},
        {"configured naming services",
         [] {
             std::string problem;
             if (!KezOptions::WriteNamingServiceTrust("STARTUP-CHECK", "ca:/startup-check.pem", problem))
                 return false;
             std::vector<std::string> found;
             CVDBNamingServicesUtility::GetNamingServicesOSLP(found, false);
             KezOptions::WriteNamingServiceTrust("STARTUP-CHECK", "", problem);
             return std::find(found.begin(), found.end(), "STARTUP-CHECK") != found.end();
         }},
        {"user administration windows",
         [] {
             kez::shell::IFeatureWindows& windows = kez::shell::GetFeatureWindows();
             // Users, groups, keywords, object types.
             return windows.IsAvailable(33627) && windows.IsAvailable(33628) && windows.IsAvailable(33007) &&
                    windows.IsAvailable(33012);
         }},
        {"session windows",
         [] {
             kez::shell::IFeatureWindows& windows = kez::shell::GetFeatureWindows();
             // Terminals, active sessions, shutdown.
             return windows.IsAvailable(33019) && windows.IsAvailable(33011) && windows.IsAvailable(33020);
         }},
        // The alerts window of the server menu.
        {"alerts window", [] { return kez::shell::GetFeatureWindows().IsAvailable(33141); }},
        {"add-ons window", [] { return kez::shell::GetFeatureWindows().IsAvailable(33071); }},
        // The extra menu's "Kez VR Studio Setup...".
        {"VR studio setups window", [] { return kez::shell::GetFeatureWindows().IsAvailable(33502); }},
        {"monitor details",
         [] {
             return kez::sessions::GetMonitorDetailsWindows().IsAvailable() &&
                    kez::properties::GetServerPageWindows().IsMonitorDetailsAvailable();
         }},
        // The server menu's "&Differences..." and the server checksum page's comparisons.
        {"server diff window",
         [] {
             return kez::shell::GetFeatureWindows().IsAvailable(33138) &&
                    kez::properties::GetServerPageWindows().GetServerComparison() != nullptr;
         }},
        // The Tavik popup's "&Differences..." and the server checksum page's Tavik comparison,
        // next to the comparisons and monitor details installed before it.
        {"Tavik diff window",
         [] {
             kez::properties::IServerPageWindows& windows = kez::properties::GetServerPageWindows();
             return kez::shell::GetFeatureWindows().IsAvailable(33139) && windows.GetTavikComparison() != nullptr &&
                    windows.GetServerComparison() != nullptr && windows.IsMonitorDetailsAvailable();
         }},
        // The server menu's "&Check...".
        {"check-server utility", [] { return kez::shell::GetFeatureWindows().IsAvailable(33619); }},
        // Duplicates and search by UUID.
        {"duplicates windows",
         [] {
             kez::shell::IFeatureWindows& windows = kez::shell::GetFeatureWindows();
             return windows.IsAvailable(32814) && windows.IsAvailable(33006);
         }},
        {"alerts files", [] { return kez::alerts::GetAlertsExchange() == kez::alerts::GetAlertsFileExchange(); }},
        {"archive icon jobs",
         [] { return dynamic_cast<CArchiveIconJobs*>(CVArchiveIconProvider::GetArchiveIconJobs().get()) != nullptr; }},
        {"archive job messages",
         [] { return dynamic_cast<CArchiveJobMessages*>(&kez::shell::GetArchiveJobMessages()) != nullptr; }},
        {"archive passwords",
         [] {
             return dynamic_cast<kez::archiveswindow::CArchivePasswordsOfContentList*>(
                        &kez::shell::GetArchivePasswords()) != nullptr;
         }},
        {"archives window",
         [=] {
             auto* main = dynamic_cast<CMainFrame*>(shellApp->m_pMainWnd);
             CVArchivesDockablePane* pane = main ? main->GetArchivesPane() : nullptr;
             return dynamic_cast<kez::archiveswindow::CArchivesWindowOfShell*>(&kez::shell::GetArchivesWindow()) !=
                        nullptr &&
                    pane && pane->IsInnerWindowDeferred();
         }},
        {"archive file operations",
         [] {
             return dynamic_cast<kez::archiveswindow::CArchiveFileOperationsOfWindow*>(
                        &kez::shell::GetArchiveFileOperations()) != nullptr;
         }},
        {"watched folders of the preferences",
         [] {
             return dynamic_cast<kez::archiveswindow::CWatchedFoldersOfWindow*>(
                        &kez::preferences::GetWatchedFoldersReceiver()) != nullptr;
         }},
        {"deploy-task windows", [] { return ReplacesItsDefault(&kez::shell::SetDeployTaskWindows); }},
        {"deploy agent search", [] { return ReplacesItsDefault(&kez::shell::SetDeployAgentSearch); }},
        {"deploy agent properties", [] { return ReplacesItsDefault(&kez::shell::SetDeployAgentProperties); }},
        {"journal window", [] { return ReplacesItsDefault(&kez::shell::SetJournalWindow); }},
        {"chat window",
         [=] {
             auto* main = dynamic_cast<CMainFrame*>(shellApp->m_pMainWnd);
             CVChatDockablePane* pane = main ? main->GetChatPane() : nullptr;
             auto* chat = pane ? dynamic_cast<CVChatFrame*>(pane->GetChatFrame()) : nullptr;
             kez::shell::IFeatureWindows& windows = kez::shell::GetFeatureWindows();
             return ReplacesItsDefault(&kez::shell::SetChatWindow) && ReplacesItsDefault(&kez::shell::SetChatLines) &&
                    chat && kez::shell::GetChatLines().HasChatWindow() &&
                    windows.GetChatView() == chat->GetChatView() &&
                    windows.GetChatServersAndUsersView() == chat->GetServersAndUsersView();
         }},
        {"monitor servers window",
         [] {
             return dynamic_cast<kez::monitor::CMonitorServersFrameOfApp*>(&kez::shell::GetMonitorServersFrame()) !=
                        nullptr &&
                    kez::shell::GetMonitorServersFrame().IsAvailable();
         }},
        {"add-on assignments",
         [] { return dynamic_cast<kez::addons::CAddOnAssignments*>(&kez::shell::GetAddOnAssignments()) != nullptr; }},
        {"assigned add-ons of the explorer",
         [] {
             return dynamic_cast<kez::addons::CAssignedAddOnsExplorePane*>(&kez::explore::GetAssignedAddOnsView()) !=
                        nullptr &&
                    kez::shell::GetExploreWindows().GetViewClass(kez::shell::EExploreView::eAddOns) ==
                        RUNTIME_CLASS(CVAssignedAddOnsPaneView);
         }},
        {"assigned add-ons of the properties pages",
         [] {
             return dynamic_cast<kez::addons::CAssignedAddOnsPageFrame*>(
                        kez::properties::CreateAssignedAddOnsFrame().get()) != nullptr;
         }},
        {"main window of the servers",
         [=] {
             return CKezDbServers::GetMainWindow() &&
                    CKezDbServers::GetMainWindow() == shellApp->m_pMainWnd->GetSafeHwnd();
         }},
        {"abort hook of the imports",
         [] {
             CLoadBalanceImportThread balancer;
             kez::shell::CallAbortHook();
             return !balancer.m_bWaitForEnginesOnStop;
         }},
    };
    for (const Seam& seam : seams)
        EXPECT_TRUE(seam.installed()) << seam.name;
}

// The two defaults that tell the user a feature is not available yet are not reached in the
// running console: the Availability page's direct copy and the value editor of the deploy
// wizard's add-ons page are the installed ones.
TEST_F(StartupTest, NoNotAvailableYetDefaultIsReached)
{
    kez::properties::IAvailabilityDirectCopy& copy = kez::properties::GetAvailabilityDirectCopy();
    EXPECT_TRUE(copy.IsAvailable());
    // The default answers every copy with its box; the installed copy refuses one of nothing
    // without a word.
    EXPECT_FALSE(copy.Copy(1, {}, 2, nullptr));
    EXPECT_EQ(boxes->Count(), 0u);

    // The sheet as the console makes it for a new search-based task.
    CPropSheetDeploy* sheet =
        CPropSheetDeploy::MakeNewSearchBasedSheet(nullptr, 12, {}, {}, {}, nullptr, false, true, 0);
    ASSERT_NE(sheet, nullptr);
    CPropPageDeploySearchAssignedAddOns* page = sheet->m_pPropPageDeploySearchAssignedAddOns;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet->Create(nullptr));
    sheet->SetActivePage(page);
    auto* editor = dynamic_cast<kez::addons::CSearchAddOnsCtrl*>(page->GetAddOnsCtrl());
    EXPECT_NE(editor, nullptr);
    EXPECT_NE(editor ? editor->GetWindow() : nullptr, nullptr);
    // The sheet's server has no add-on templates, and the notice says so.
    std::wstring notice;
    if (CWnd* text = page->GetDlgItem(CPropPageDeploySearchAssignedAddOns::IDC_ST_NOT_AVAILABLE))
        text->GetWindowText(notice);
    EXPECT_EQ(notice, CPropPageDeploySearchAssignedAddOns::kNoTemplatesText);
    sheet->DestroyWindow(); // the sheet deletes its pages and itself
}

TEST_F(StartupTest, ArchiveTemplateFollowsTheLocale)
{
    // The stand-in always answers the 24-hour form; the installed source follows the clock.
    kez::win::LocaleRecord record = kez::win::GetLocaleRecord();
    record.timeFormat = L"h:mm:ss tt";
    kez::win::SetLocaleRecord(record);
    // The utility builds its default when it is made.
    CVArchiveTemplateUti::Instance(CVArchiveTemplateUti::eDelete);
    EXPECT_EQ(KezOptions::GetArchiveDefaultTemplate(), L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<hh><mm><ss><TT>");
    record.timeFormat = L"HH:mm:ss";
    kez::win::SetLocaleRecord(record);
    CVArchiveTemplateUti::Instance(CVArchiveTemplateUti::eDelete);
    EXPECT_EQ(KezOptions::GetArchiveDefaultTemplate(), L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<HH><mm><ss>");
}

// The main frame's failover notices go into the chat history, after what was there.
TEST_F(StartupTest, FailoverLinesGoIntoTheChatHistory)
{
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    auto* chat = dynamic_cast<CVChatFrame*>(main->GetChatPane()->GetChatFrame());
    ASSERT_NE(chat, nullptr);
    CHScrollListBox& history = chat->GetChatView()->GetHistory();
    chat->DisplayChatMessage(L"before");
    const std::wstring line = L"<N/A> [Kez QZ Manager]: 'S@H' is down! Reconnected to replication server 'R@H'!";
    kez::shell::GetChatLines().AddChatLine(line);
    ASSERT_GE(history.GetCount(), 2);
    std::wstring last;
    history.GetText(history.GetCount() - 1, last);
    EXPECT_EQ(last, line);
    history.GetText(history.GetCount() - 2, last);
    EXPECT_EQ(last, L"before");
}

TEST_F(StartupTest, SeamsWaitingForTheirLayersKeepTheirDefaults)
{
    // Filled by the 2.x import, the managed-window registry and the windows whose work keeps a
    // server from a logout (imports, add-on assignments) when they come; until then their
    // defaults are the sound behaviour, so start-up leaves them alone.
    // The login dialog made at start-up lends its auto-login list to the option sets.
    EXPECT_NE(CAutoLoginServersAccess::GetInstalled(), nullptr);
    EXPECT_EQ(app->GetMainFrame()->IsAutoLoginRunning(), false);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(StartupTest, TheMonitorServersCommandOpensOneWindowAndClosesIt)
{
    // "&Monitor servers..." of the main menu.
    constexpr UINT kMonitorServersCommand = 33008;
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    kez::shell::IMonitorServersFrame& monitor = kez::shell::GetMonitorServersFrame();
    main->SendMessage(WM_COMMAND, kMonitorServersCommand);
    CFrameWnd* opened = monitor.GetFrame();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsWindowVisible());
    EXPECT_EQ(main->GetMenu()->GetMenuState(kMonitorServersCommand, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    std::wstring title;
    opened->GetWindowText(title);
    EXPECT_EQ(title, L"Monitor servers");
    // A second command brings the same window up.
    main->SendMessage(WM_COMMAND, kMonitorServersCommand);
    EXPECT_EQ(monitor.GetFrame(), opened);
    // Its close box goes through the main frame, which takes the check mark off.
    opened->SendMessage(WM_CLOSE);
    EXPECT_EQ(monitor.GetFrame(), nullptr);
    EXPECT_EQ(main->GetMenu()->GetMenuState(kMonitorServersCommand, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_TRUE(app->IsStateExists((CMainFrame::GetLayoutKey() + L"\\monitorservers").c_str()));
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(StartupTest, ArchivesPaneSwitchesItsArchivesWindowWithItsVisibility)
{
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    CVArchivesDockablePane* pane = main->GetArchivesPane();
    // The pane starts hidden, its window not made until it first shows.
    main->UpdatePaneActivity();
    EXPECT_EQ(pane->GetInnerWindow(), nullptr);
    EXPECT_EQ(kez::archiveswindow::GetArchivesFrameOfApp(), nullptr);
    EXPECT_EQ(main->GetArchivesViewFilter(), nullptr);
    pane->ShowPane(TRUE, FALSE, FALSE);
    auto* archives = dynamic_cast<CVArchivesFrame*>(pane->GetInnerWindow());
    ASSERT_NE(archives, nullptr);
    EXPECT_EQ(kez::archiveswindow::GetArchivesFrameOfApp(), archives);
    ASSERT_NE(archives->GetViewFilter(), nullptr);
    EXPECT_EQ(pane->GetViewFilter(), archives->GetViewFilter());
    EXPECT_EQ(main->GetArchivesViewFilter(), archives->GetViewFilter());
    main->UpdatePaneActivity();
    EXPECT_TRUE(archives->IsActive());
    for (bool shown : {false, true, false}) {
        pane->ShowPane(shown ? TRUE : FALSE, FALSE, FALSE);
        main->UpdatePaneActivity();
        EXPECT_EQ(archives->IsActive(), shown);
    }
    // No file operation runs; the exit has nothing to ask.
    int kind = -1;
    EXPECT_EQ(kez::shell::GetArchiveFileOperations().GetRunningOperations(&kind), 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(StartupTest, IdleGoesQuietWithTheMainFrame)
{
    EXPECT_TRUE(app->OnIdle(0));
    EXPECT_FALSE(app->OnIdle(1));
}

TEST_F(StartupTest, EventLoopGoesIdleAndEnds)
{
    // The loop ends only after an idle pass that found nothing to do.
    app->SetQuitWhenIdle(true);
    EXPECT_EQ(app->Run(), 0);
    exited = true;
}

TEST_F(StartupTest, ShutdownLeavesNoManagedWindowAndNoWorker)
{
    app->m_pMainWnd->DestroyWindow();
    EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
    // A window left registered would end the process here (exit code 3).
    app->ExitInstance();
    exited = true;
    EXPECT_FALSE(app->IsReactorRunning());
    EXPECT_EQ(KezServers::GetWorkSessions(), nullptr);
    EXPECT_EQ(KezServerData::GetServersData(), nullptr);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(StartupTest, TakingTheSeamsOutEndsTheArchiveJobThreads)
{
    const SFilePathParts archive(L"/nonexistent-folder", L"Stored", L"kza");
    const HWND receiver = app->m_pMainWnd->GetSafeHwnd();
    CVArchivesInterface* archives = CVArchivesInterface::Instance();
    const CVJobArchiveGetHeader job(archive, receiver);
    ASSERT_TRUE(archives->AddJob(&job));
    EXPECT_TRUE(archives->IsArchiveOfWindow(archive, receiver));
    kez::app::RemoveSeams();
    EXPECT_FALSE(archives->IsArchiveOfWindow(archive, receiver));
    // What the job posted before it ended is dropped with its payload.
    CVArchivesInterface::DiscardPendingMessages(receiver);
    kez::app::InstallSeams(*app);
}

TEST_F(StartupTest, MainWindowIsShownWithTheApplicationTitle)
{
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(app->m_pMainWnd->IsWindowVisible());
    std::wstring title;
    app->m_pMainWnd->GetWindowText(title);
    EXPECT_EQ(title.rfind(L"Kez QZ Manager", 0), 0u);
}

TEST_F(StartupTest, LoginWindowsDriveTheLoginDialogMadeAtStartup)
{
    kez::shell::IStartupLogin& login = kez::shell::GetStartupLogin();
    CDlgLogin* dialog = CDlgLogin::GetLoginDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(login.HasLoginDialog());
    EXPECT_FALSE(login.IsLoginDialogVisible()) << "the dialog waits for the Login command";
    EXPECT_EQ(login.GetAutoLoginServersAccess(), &dialog->GetAutoLoginServers().GetAccess());
    EXPECT_TRUE(dialog->IsFirstHide());
    login.ClearPendingStartupWindows();
    EXPECT_FALSE(dialog->IsFirstHide());

    // The Login command the start-up posted shows it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(login.IsLoginDialogVisible());

    login.DestroyLoginDialog();
    EXPECT_EQ(CDlgLogin::GetLoginDialog(), nullptr);
    EXPECT_FALSE(login.HasLoginDialog());
    EXPECT_EQ(CAutoLoginServersAccess::GetInstalled(), nullptr);
    // Nothing to drive without a dialog.
    login.ShowLoginDialog();
    login.ClearAutoLoginPasswords();
    EXPECT_FALSE(login.IsLoginDialogVisible());
}

} // namespace
