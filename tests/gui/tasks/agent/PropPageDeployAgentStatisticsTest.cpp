// The agent statistics page: its texts from the reported statistics, the server list, and
// marking servers to add and remove with their undo and the agent's confirmations.

#include "DeployAgentSheetFixture.h"

#include "base/utilities/FormatUtilities.h"
#include "gui/tasks/agent/PropPageDeployAgentStatistics.h"

namespace kez::tasks::test {

namespace {

using StatsPage = CPropPageDeployAgentStatistics;
using Row = CRowDeployAgentScheduleServer;

class StatisticsPageTest : public DeployAgentSheetTest
{
protected:
    // The page of an editable sheet whose agent uses the servers.
    StatsPage& Open(const std::vector<SDeployAgentServer>& servers, const DBVERSION& version = kCurrentVersion)
    {
        SDeployAgentProperties properties = Properties(LocalName(), version);
        properties.statistics.general.servers = servers;
        m_sheet = OpenFull(properties);
        EXPECT_NE(m_sheet, nullptr);
        m_sheet->SetActivePage(m_sheet->GetStatisticsPage());
        return *m_sheet->GetStatisticsPage();
    }
    static Row& RowAt(StatsPage& page, std::size_t index)
    {
        return *dynamic_cast<Row*>(page.GetServerList().GetRowAt(index));
    }
    static void Select(StatsPage& page, std::size_t index) { page.GetServerList().SelectRowAt(index, true, false); }
    static std::wstring ButtonText(CWnd& button)
    {
        std::wstring text;
        button.GetWindowText(text);
        return text;
    }

    Sheet* m_sheet = nullptr;
};

const SDeployAgentServer kMain{L"Main", L"ns1", 19396, 1};
const SDeployAgentServer kOther{L"Other", L"NS2", 19396, 1};
const SDeployAgentServer kThird{L"Third", L"NS3", 19397, 1};

} // namespace

TEST(StatisticsPageTextsTest, ShowTheStatisticsAsReceived)
{
    struct SCase
    {
        std::int64_t uptime;
        const wchar_t* text;
    };
    const SCase uptimes[] = {
        {59, L"Running since: 59s"},
        {3605, L"Running since: 1h, 0m, 5s"},
        {90061, L"Running since: 1d, 1h, 1m, 1s"},
        {-5, L"Running since: N/A"},
    };
    for (const SCase& entry : uptimes) {
        SDeployAgentStatistics statistics;
        // The agent's clock runs 100 s ahead of the console's.
        statistics.general.value1 = 1'000'100;
        statistics.general.value2 = static_cast<std::uint64_t>(1'000'100 - entry.uptime);
        EXPECT_EQ(StatsPage::MakeTexts(statistics, 1'000'000).runningSince, entry.text);
    }

    SDeployAgentStatistics statistics;
    statistics.general.tasksExecuted = 12;
    statistics.general.filesSucceeded = 3;
    statistics.general.amountSucceeded = 2048;
    statistics.general.filesFailed = 1;
    statistics.general.amountFailed = 1;
    statistics.health.memory = SDeployAgentStatisticsMemory(0, 1024, 256);
    statistics.health.diskSpace = SDeployAgentStatisticsDiskSpace(0, 4096, 1024, 0, 0);
    const StatsPage::STexts texts = StatsPage::MakeTexts(statistics, 0);
    EXPECT_EQ(texts.tasks, L"No. of tasks executed since start: " + KezUtilities::FormatNumber(12));
    EXPECT_EQ(texts.succeeded, L"Successfully processed: 3 files with 2.00 MB");
    EXPECT_EQ(texts.failed, L"Unsuccessfully processed: 1 files with 1.00 KB");
    EXPECT_EQ(texts.memTotal, L"1.00 GB");
    EXPECT_EQ(texts.memFree, L"256.00 MB");
    EXPECT_EQ(texts.memUsed, L"768.00 MB");
    EXPECT_EQ(texts.memUsedPercent, KezUtilities::FormatNumber(75.0, 2) + L" %");
    EXPECT_EQ(texts.diskUsed, L"3.00 GB");
    EXPECT_EQ(texts.diskFree, L"1.00 GB");
    EXPECT_EQ(texts.diskFreePercent, KezUtilities::FormatNumber(25.0, 2) + L" %");
    // An empty record: no totals, no shares.
    EXPECT_EQ(StatsPage::MakeTexts(SDeployAgentStatistics(), 0).memUsedPercent, L"N/A");
    EXPECT_EQ(StatsPage::MakeTexts(SDeployAgentStatistics(), 0).diskFreePercent, L"N/A");
}

TEST_F(StatisticsPageTest, ListsTheServersInUseUpperCased)
{
    StatsPage& page = Open({kMain, kOther});
    ASSERT_EQ(page.GetServerList().GetRowCount(), 2u);
    EXPECT_EQ(RowAt(page, 0).GetServer(), (SDeployAgentServer{L"Main", L"NS1", 19396, 1}));
    EXPECT_EQ(RowAt(page, 0).GetStatus(), Row::eStatusInUse);
    std::wstring status;
    EXPECT_EQ(ADTexterDataScheduleServerStatus().GetText(status, Row::eStatusToBeRemoved), L"to be removed");
    EXPECT_FALSE(page.GetRemoveButton().IsWindowEnabled());
    EXPECT_TRUE(page.GetAddButton().IsWindowEnabled());
    EXPECT_FALSE(page.HasScheduleServerToAdd());
    EXPECT_FALSE(IsApplyEnabled(*m_sheet));
}

TEST_F(StatisticsPageTest, RemovingThenAddingTheSameServerRestoresIt)
{
    StatsPage& page = Open({kMain, kOther});
    Select(page, 0);
    page.RemoveSelectedScheduleServer();
    EXPECT_TRUE(page.HasScheduleServerToRemove());
    EXPECT_EQ(RowAt(page, 0).GetStatus(), Row::eStatusToBeRemoved);
    EXPECT_TRUE(RowAt(page, 0).HasColor(0, CVListCtrlColorInfo::kBackgroundColor, &Row::kToBeRemovedColor));
    EXPECT_EQ(ButtonText(page.GetRemoveButton()), L"Undo remove");
    EXPECT_TRUE(IsApplyEnabled(*m_sheet));

    ASSERT_TRUE(page.AddChosenScheduleServer({L"Main", L"ns1", 19396, 1}));
    EXPECT_FALSE(page.HasScheduleServerToRemove());
    EXPECT_FALSE(page.HasScheduleServerToAdd());
    EXPECT_EQ(RowAt(page, 0).GetStatus(), Row::eStatusInUse);
    EXPECT_FALSE(RowAt(page, 0).HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    EXPECT_EQ(page.GetServerList().GetRowCount(), 2u);
    EXPECT_FALSE(IsApplyEnabled(*m_sheet));
}

TEST_F(StatisticsPageTest, AnAddedServerIsUndoneByRemoveOrCtrlZ)
{
    for (const bool byUndo : {false, true}) {
        SCOPED_TRACE(byUndo ? "undo" : "remove");
        StatsPage& page = Open({kMain});
        ASSERT_TRUE(page.AddChosenScheduleServer(kOther));
        ASSERT_EQ(page.GetServerList().GetRowCount(), 2u);
        EXPECT_EQ(RowAt(page, 1).GetStatus(), Row::eStatusToBeAdded);
        EXPECT_EQ(page.GetScheduleServerToAdd(), kOther);
        EXPECT_FALSE(page.GetAddButton().IsWindowEnabled());
        EXPECT_EQ(page.GetMenuState().removeText, L"Undo add 'Other@NS2'\tCtrl+Z");
        EXPECT_TRUE(page.GetMenuState().addGrayed);
        boxes.Clear();
        // A second addition waits for the apply.
        page.AddScheduleServer();
        EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut you may not add another Kez Quozen at this time.\nIf you need to "
                                     L"do so, please press 'Apply' first.");

        if (byUndo)
            page.UndoSelectedScheduleServerChange();
        else
            page.RemoveSelectedScheduleServer();
        EXPECT_EQ(page.GetServerList().GetRowCount(), 1u);
        EXPECT_FALSE(page.HasScheduleServerToAdd());
        EXPECT_TRUE(page.GetAddButton().IsWindowEnabled());
        EXPECT_FALSE(IsApplyEnabled(*m_sheet));
        m_sheet->DestroyWindow();
    }
}

TEST_F(StatisticsPageTest, OnlyOneRemovalAtATime)
{
    StatsPage& page = Open({kMain, kOther, kThird});
    Select(page, 0);
    page.RemoveSelectedScheduleServer();
    Select(page, 1);
    EXPECT_FALSE(page.GetRemoveButton().IsWindowEnabled());
    EXPECT_TRUE(page.GetMenuState().removeGrayed);
    boxes.Clear();
    page.RemoveSelectedScheduleServer();
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut you may not remove another Kez Quozen at this time.\nIf you need to do "
                                 L"so, please press 'Apply' first.");
    EXPECT_EQ(RowAt(page, 1).GetStatus(), Row::eStatusInUse);
    EXPECT_EQ(page.GetScheduleServerToRemove(), (SDeployAgentServer{L"Main", L"NS1", 19396, 1}));

    // Two rows at once are refused.
    page.GetServerList().SelectRowAt(2, false, false);
    boxes.Clear();
    page.RemoveSelectedScheduleServer();
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut you may only remove a single Kez Quozen at a time.");
}

TEST_F(StatisticsPageTest, ConfirmationsMakeThePendingChangesCurrent)
{
    StatsPage& page = Open({kMain, kOther});
    ASSERT_TRUE(page.AddChosenScheduleServer(kThird));
    Select(page, 0);
    page.RemoveSelectedScheduleServer();
    page.SetForcedRemove(true);
    EXPECT_TRUE(m_sheet->IsForcedRemoveOfScheduleServer());

    page.OnScheduleServerAdded();
    EXPECT_FALSE(page.HasScheduleServerToAdd());
    EXPECT_EQ(RowAt(page, 2).GetStatus(), Row::eStatusInUse);
    EXPECT_TRUE(page.GetAddButton().IsWindowEnabled());
    EXPECT_TRUE(IsApplyEnabled(*m_sheet));

    page.OnScheduleServerRemoved();
    EXPECT_FALSE(page.HasScheduleServerToRemove());
    EXPECT_FALSE(page.IsForcedRemove());
    ASSERT_EQ(page.GetServerList().GetRowCount(), 2u);
    EXPECT_EQ(RowAt(page, 0).GetServer().serverName, L"Other");
    EXPECT_FALSE(IsApplyEnabled(*m_sheet));
}

TEST_F(StatisticsPageTest, AnOldAgentRefusesOnceThenSilently)
{
    StatsPage& page = Open({kMain}, DBVERSION(1, 3, 1, 0, false));
    boxes.Clear();
    page.AddScheduleServer();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nbut a deploy agent must be of version 1.4.0.0 or higher to be able to add or "
              L"remove a Kez Quozen.\nIf you want or need to do so please upgrade this deploy "
              L"agent.");
    EXPECT_FALSE(page.GetAddButton().IsWindowEnabled());
    EXPECT_FALSE(page.GetRemoveButton().IsWindowEnabled());
    Select(page, 0);
    page.RemoveSelectedScheduleServer();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(page.HasScheduleServerToRemove());
}

TEST_F(StatisticsPageTest, WithoutLoggedInServersNothingCanBeAdded)
{
    StatsPage& page = Open({kMain});
    boxes.Clear();
    page.AddScheduleServer();
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut you are not logged into any Kez Quozen that could be added.");
    EXPECT_FALSE(page.HasScheduleServerToAdd());
}

} // namespace kez::tasks::test
