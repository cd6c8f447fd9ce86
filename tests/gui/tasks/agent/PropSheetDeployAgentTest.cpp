#include "DeployAgentSheetFixture.h"

#include "gui/shell/startup/LocalDeployAgent.h"
#include "gui/tasks/agent/DeployAgentPropertiesInstaller.h"
#include "gui/tasks/agent/PropPageDeployAgentHA.h"
#include "gui/tasks/agent/PropPageDeployAgentStatistics.h"
#include "gui/tasks/agent/PropPageDeployAgentVersionInfo.h"

namespace kez::tasks::test {

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

TEST_F(DeployAgentSheetTest, ThreeFormsOfTheSheet)
{
    struct Case
    {
        const char* name;
        bool local;
        std::wstring agent;
        int pages;
        bool viewMode;
    };
    const Case cases[] = {
        // The computer's name in another letter case still counts as local.
        {"running local agent", false, Lower(LocalName()), 4, false},
        {"running agent elsewhere", false, L"SOMEWHERE-ELSE", 4, true},
        {"local configuration", true, LocalName(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet* sheet = c.local ? OpenLocal(SDeployAgentConfiguration())
                               : OpenFull(Properties(c.agent, DBVERSION(1, 4, 1, 30352, false)));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetPageCount(), c.pages);
        std::wstring caption;
        sheet->GetWindowText(caption);
        EXPECT_EQ(caption, L"Properties of Deploy Agent '" + (c.local ? LocalName() : c.agent) + L"'" +
                               (c.viewMode ? L" (View mode!)" : L""));
        EXPECT_EQ(sheet->IsInViewMode(), c.viewMode);
        EXPECT_EQ(sheet->GetDlgItem(ID_APPLY_NOW) != nullptr, !c.viewMode);
        EXPECT_EQ(sheet->GetDlgItem(IDOK)->IsWindowVisible() != FALSE, !c.viewMode);
        EXPECT_EQ(Text(*sheet, IDCANCEL), c.viewMode ? L"Close" : L"Cancel");
        EXPECT_EQ(sheet->IsConnected(), !c.local);
        EXPECT_EQ(sheet->GetAgentName(), c.local ? LocalName() : Upper(c.agent));
        EXPECT_EQ(sheet->IsAgentVersionKnown(), !c.local);
        if (c.local) {
            EXPECT_EQ(sheet->GetStatisticsPage(), nullptr);
            EXPECT_EQ(sheet->GetHAPage(), nullptr);
            EXPECT_EQ(sheet->GetVersionInfoPage(), nullptr);
            EXPECT_EQ(sheet->GetPage(0), sheet->GetConfigurePage());
        } else {
            EXPECT_EQ(sheet->GetPage(Sheet::ePageStatistics), sheet->GetStatisticsPage());
            EXPECT_EQ(sheet->GetPage(Sheet::ePageConfiguration), sheet->GetConfigurePage());
            EXPECT_EQ(sheet->GetPage(Sheet::ePageVersionInfo), sheet->GetVersionInfoPage());
            EXPECT_EQ(sheet->GetPage(Sheet::ePageHA), sheet->GetHAPage());
            // An editable sheet makes the configuration page with itself, to take the answers.
            EXPECT_EQ(sheet->GetConfigurePage()->GetSafeHwnd() != nullptr, !c.viewMode);
        }
        Page& page = ShowConfigure(*sheet);
        EXPECT_EQ(page.IsWindowEnabled() != FALSE, !c.viewMode);
        sheet->DestroyWindow();
    }
}

TEST_F(DeployAgentSheetTest, PageConfigurationIsInSecondsAndJournalLevelLimited)
{
    SDeployAgentConfiguration config;
    config.sleepInMsBetweenReconnectTries = 45999;
    config.timeoutInMsForFailover = 3000;
    config.defaultGlobalTimeoutInMs = 15500;
    config.defaultOpenServerTimeoutInMs = 999;
    config.journalLogLevel = 3;
    const SDeployAgentConfiguration older =
        Sheet::ToPageConfiguration(config, DBVERSION(1, 0, 0, 0, false), /*bLocal=*/false);
    EXPECT_EQ(older.sleepInMsBetweenReconnectTries, 45u);
    EXPECT_EQ(older.timeoutInMsForFailover, 3u);
    EXPECT_EQ(older.defaultGlobalTimeoutInMs, 15u);
    EXPECT_EQ(older.defaultOpenServerTimeoutInMs, 0u);
    EXPECT_EQ(older.journalLogLevel, 1u);
    EXPECT_EQ(Sheet::ToPageConfiguration(config, Sheet::GetUnknownVersion(), /*bLocal=*/true).journalLogLevel, 1u);
}

TEST_F(DeployAgentSheetTest, VersionInfoPageShowsTheThreeVersions)
{
    SDeployAgentProperties properties = Properties(LocalName(), DBVERSION(1, 4, 1, 30352, false));
    properties.versionInfo.version2 = DBVERSION(2, 0, 3, 0, false);
    Sheet* sheet = OpenFull(properties, Sheet::ePageVersionInfo);
    ASSERT_NE(sheet, nullptr);
    CPropPageDeployAgentVersionInfo& page = *sheet->GetVersionInfoPage();
    ASSERT_NE(page.GetSafeHwnd(), nullptr);
    using V = CPropPageDeployAgentVersionInfo;
    EXPECT_EQ(Text(page, V::IDC_ST_AGENT_VERSION), L"Version: 1.4.1.30352");
    EXPECT_EQ(Text(page, V::IDC_ST_SCHEDULER_VERSION), L"Version: 2.0.3.0");
    EXPECT_EQ(Text(page, V::IDC_ST_CLIENT_LIBRARY_VERSION), L"Version: N/A");
    EXPECT_EQ(Text(page, V::IDC_GB_AGENT), L"Deploy agent (KezQZDeployAgentService.exe)");
    EXPECT_TRUE(page.OnApply());
}

TEST_F(DeployAgentSheetTest, OkWithoutChangesClosesAtOnce)
{
    Sheet* sheet = OpenLocal(SDeployAgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    ShowConfigure(*sheet);
    ASSERT_FALSE(IsApplyEnabled(*sheet));
    const HWND hwnd = sheet->GetSafeHwnd();
    sheet->OnOK();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !::IsWindow(hwnd); }));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DeployAgentSheetTest, PendingServerQueriesWithoutStatisticsPage)
{
    Sheet* sheet = OpenLocal(SDeployAgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPendingScheduleServerToAdd(), nullptr);
    EXPECT_EQ(sheet->GetPendingScheduleServerToRemove(), nullptr);
    EXPECT_FALSE(sheet->HasPendingScheduleServerToRemove());
    EXPECT_FALSE(sheet->IsForcedRemoveOfScheduleServer());
    EXPECT_FALSE(sheet->ForceRemoveOfScheduleServer());
}

} // namespace kez::tasks::test

namespace kez::tasks::test {

TEST_F(DeployAgentSheetTest, ApplyWithoutReachableAgentStopsWithTheConnectionMessage)
{
    // Nothing listens on the port: the registration with the agent's connection fails.
    SDeployAgentConfiguration config;
    config.journalLogLevel = 0;
    SDeployAgentProperties properties = Properties(LocalName(), DBVERSION(1, 4, 1, 30352, false), config);
    Sheet* sheet = Show(Sheet::MakeFull(nullptr, 0, ACE_INET_Addr(1, "127.0.0.1"), properties, Sheet::ePageStatistics));
    ASSERT_NE(sheet, nullptr);
    Page& page = *sheet->GetConfigurePage();
    Type(page, Page::IDC_ED_RECONNECT_TRIES, L"3");
    sheet->OnApplyNow();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Could not connect to the deploy agent service!\nThe new settings were not applied!");
    // The configuration page came to the front with its message; the change is still pending.
    EXPECT_EQ(sheet->GetActivePage(), &page);
    EXPECT_TRUE(IsRed(page, Page::IDC_ST_RECONNECT_TRIES));
    EXPECT_TRUE(sheet->IsWindowEnabled());
}

TEST_F(DeployAgentSheetTest, OkInViewModeClosesWithoutApplying)
{
    Sheet* sheet = OpenFull(Properties(L"SOMEWHERE-ELSE", DBVERSION(1, 4, 1, 30352, false)));
    ASSERT_NE(sheet, nullptr);
    const HWND hwnd = sheet->GetSafeHwnd();
    sheet->OnOK();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !::IsWindow(hwnd); }));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DeployAgentSheetTest, InstallerFillsAndRestoresTheShellSeam)
{
    kez::shell::IDeployAgentProperties* before = &kez::shell::GetDeployAgentProperties();
    InstallDeployAgentProperties();
    kez::shell::IDeployAgentProperties& installed = kez::shell::GetDeployAgentProperties();
    EXPECT_NE(&installed, before);
    // The running agent's properties need the running-agents pane, which cannot ask yet.
    installed.DisplayRunningAgentProperties(nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The properties of the running deploy agent are not available.");
    RemoveDeployAgentProperties();
    EXPECT_EQ(&kez::shell::GetDeployAgentProperties(), before);
}

} // namespace kez::tasks::test

namespace kez::tasks::test {

TEST_F(DeployAgentSheetTest, FailedApplyWithAForcedRemovalIsNotRepeated)
{
    SDeployAgentConfiguration config;
    config.journalLogLevel = 0;
    SDeployAgentProperties properties = Properties(LocalName(), DBVERSION(1, 4, 1, 30352, false), config);
    properties.statistics.general.servers = {{L"QZ1", L"NS1", 19000, 1}};
    Sheet* sheet = OpenFull(properties, Sheet::ePageStatistics);
    ASSERT_NE(sheet, nullptr);
    CPropPageDeployAgentStatistics& statistics = *sheet->GetStatisticsPage();
    ASSERT_NE(statistics.GetSafeHwnd(), nullptr);
    ASSERT_EQ(statistics.GetServerList().GetItemCount(), 1);
    statistics.GetServerList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    statistics.RemoveSelectedScheduleServer();
    ASSERT_TRUE(sheet->HasPendingScheduleServerToRemove());
    ASSERT_NE(sheet->GetPendingScheduleServerToRemove(), nullptr);
    EXPECT_EQ(sheet->GetPendingScheduleServerToRemove()->serverName, L"QZ1");
    EXPECT_TRUE(sheet->ForceRemoveOfScheduleServer());
    EXPECT_FALSE(sheet->ForceRemoveOfScheduleServer());
    EXPECT_TRUE(sheet->IsForcedRemoveOfScheduleServer());

    // The removal was forced before this apply: its failure ends the apply once.
    Page& page = *sheet->GetConfigurePage();
    Type(page, Page::IDC_ED_PORT_TCP, L"0");
    boxes.Clear();
    sheet->OnApplyNow();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(sheet->IsWindowEnabled());
}

} // namespace kez::tasks::test
