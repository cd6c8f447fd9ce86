// The deploy-agent sheet applied to a qzagent process: the configuration page's settings, a
// partnership and a server addition go out one by one and become current; a setter the agent
// refuses stops the apply with its answer. The agent is KEZ_QZAGENT_BINARY.

#include "DeployAgentSheetFixture.h"

#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"
#include "base/utilities/TextConversion.h"
#include "gui/tasks/agent/PropPageDeployAgentHA.h"
#include "gui/tasks/agent/PropPageDeployAgentStatistics.h"
#include "tools/QzAgentProcess.h"

#include <optional>

namespace kez::tasks::test {

namespace {

using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;

class SheetApplyTest : public DeployAgentSheetTest
{
protected:
    std::optional<SDeployAgentConfiguration> AgentConfiguration()
    {
        AgentConnection console;
        if (!process.Open(console))
            return std::nullopt;
        CVTCPCommandInterpreterApplication interpreter;
        const std::optional<std::string> line = console.Ask(BuildCommandWithoutFields(eCommand418));
        if (!line || interpreter.Interpret(*line) != 418)
            return std::nullopt;
        const auto* config = interpreter.GetValue<SDeployAgentConfiguration>(0);
        return config ? std::optional<SDeployAgentConfiguration>(*config) : std::nullopt;
    }

    // The editable sheet of the running agent, with its configuration page shown.
    Sheet* OpenAgent(const std::vector<std::string>& extra = {})
    {
        // Without journal logging the page needs no log server.
        AgentProcess::WriteFile(process.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"/srv/agent\"\n"
                                                  "$JournalLogLevel$=\"0\"\n");
        if (!process.Start(extra))
            return nullptr;
        const std::optional<SDeployAgentConfiguration> config = AgentConfiguration();
        if (!config)
            return nullptr;
        Sheet* sheet = Show(Sheet::MakeFull(nullptr, 0, ACE_INET_Addr(process.TcpPort(), "127.0.0.1"),
                                            Properties(LocalName(), DBVERSION(2, 3, 0, 0, false), *config),
                                            Sheet::ePageConfiguration));
        if (sheet != nullptr)
            ShowConfigure(*sheet);
        return sheet;
    }

    AgentProcess process;
};

} // namespace

TEST_F(SheetApplyTest, EverySettingAndTheServerGoOutAndBecomeCurrent)
{
    Sheet* sheet = OpenAgent();
    ASSERT_NE(sheet, nullptr) << process.ErrorText();
    Page& page = *sheet->GetConfigurePage();
    Type(page, Page::IDC_ED_RECONNECT_TRIES, L"4");
    Type(page, Page::IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES, L"20");
    Type(page, Page::IDC_ED_BUFFER_MULTIPLIER, L"42");
    Type(page, Page::IDC_ED_PORT_TCP, L"19403");
    ASSERT_TRUE(page.IsModificationPending(Page::eModNoOfReconnectTries));
    CPropPageDeployAgentStatistics& statistics = *sheet->GetStatisticsPage();
    sheet->SetActivePage(&statistics);
    ASSERT_TRUE(statistics.AddChosenScheduleServer({L"Main", L"ns1", 80, 1}));
    // A partner found by the search, on the agent's new standard TCP port.
    CPropPageDeployAgentHA& ha = *sheet->GetHAPage();
    sheet->SetActivePage(&ha);
    Check(ha, CPropPageDeployAgentHA::IDC_CB_ENABLE_HA, true);
    ha.OnDeployAgentsRefreshed(reinterpret_cast<WPARAM>(new CKezQZDeployAgents::CMapNameToIP()), 0);
    ha.GetPartnerCombo().SetCurSel(
        ha.AddDeployAgentPartner(L"PARTNER", L"127.0.0.9", DBVERSION(2, 3, 0, 0, false), 0, 1, 19403));
    ha.OnCbnSelchangeCbDeployAgentPartner();
    ASSERT_EQ(ha.GetEditedHAData().partner, L"PARTNER");

    sheet->OnApplyNow();
    ASSERT_TRUE(
        kez::ui::test::RunLoopUntil([&] { return !statistics.HasScheduleServerToAdd() || boxes.Count() > 0; }, 20000));
    EXPECT_EQ(ha.GetLoadedHAMode(), CPropPageDeployAgentHA::eHAModeUsesPartner);
    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << "message: " << kez::utils::ToUtf8(box.text);
    for (const Page::EModifications kind : {Page::eModNoOfReconnectTries, Page::eModSleepInMsBetweenReconnectTries,
                                            Page::eModBufferMultiplier, Page::eModPortTCP})
        EXPECT_FALSE(page.IsModificationPending(kind)) << kind;
    EXPECT_FALSE(IsRed(page, Page::IDC_ST_RECONNECT_TRIES));

    const auto config = AgentConfiguration();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->noOfReconnectTries, 4u);
    EXPECT_EQ(config->sleepInMsBetweenReconnectTries, 20000u);
    EXPECT_EQ(config->bufferMultiplier, 42u);
    EXPECT_EQ(config->portTCP, 19403u);
    EXPECT_EQ(config->haPartner, L"PARTNER");
    EXPECT_EQ(process.Stop(), 0);
}

TEST_F(SheetApplyTest, AFailureMidwayStopsTheApplyAndKeepsTheRestPending)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> agentOptions;
        std::wstring message;
        // Whether the agent took the failed setting all the same.
        bool agentTookIt;
    };
    const std::vector<SCase> cases = {
        // A running task makes the agent refuse to change how files are overwritten.
        {"refused setter",
         {"--demo-tasks", "1"},
         L"Failed to set 'Overwrite files if newer'\nbecause there is currently at least one deploy task running on "
         L"the "
         L"deploy agent.\n\nApplied before: 'NoOfReconnectTries'.",
         false},
        // The agent takes the setting and closes the connection instead of answering: the console
        // cannot know, so the setting stays pending.
        {"closed connection",
         {"--faults", "232=close"},
         L"Failed to communicate with the deploy agent!\n\nReason: The connection was closed!\n\nApplied before: "
         L"'NoOfReconnectTries'.",
         true},
    };
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        boxes.Clear();
        Sheet* sheet = OpenAgent(entry.agentOptions);
        ASSERT_NE(sheet, nullptr) << process.ErrorText();
        Page& page = *sheet->GetConfigurePage();
        Type(page, Page::IDC_ED_RECONNECT_TRIES, L"4");
        // The box reads "do not overwrite newer files".
        Check(page, Page::IDC_CB_OVERWRITE_IF_NEWER, true);
        Type(page, Page::IDC_ED_BUFFER_MULTIPLIER, L"42");
        ASSERT_TRUE(page.IsModificationPending(Page::eModOverwriteFilesIfNewer));

        sheet->OnApplyNow();
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > 0; }, 20000));
        EXPECT_EQ(boxes.Last().text, entry.message);
        EXPECT_FALSE(page.IsModificationPending(Page::eModNoOfReconnectTries));
        EXPECT_FALSE(IsRed(page, Page::IDC_ST_RECONNECT_TRIES));
        EXPECT_TRUE(page.IsModificationPending(Page::eModOverwriteFilesIfNewer));
        EXPECT_TRUE(page.IsModificationPending(Page::eModBufferMultiplier));
        EXPECT_TRUE(IsRed(page, Page::IDC_ST_TRANSFER_BUFFER));
        EXPECT_TRUE(::IsWindow(sheet->GetSafeHwnd()));

        const auto config = AgentConfiguration();
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->noOfReconnectTries, 4u);
        EXPECT_EQ(config->overwriteFilesIfNewer, !entry.agentTookIt);
        EXPECT_EQ(config->bufferMultiplier, 20u);
        EXPECT_EQ(process.Stop(), 0);
        sheet->DestroyWindow();
    }
}

} // namespace kez::tasks::test
