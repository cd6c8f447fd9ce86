#include "MonitorWindowFixture.h"

#include "base/utilities/FormatUtilities.h"
#include "gui/monitor/window/MonitorWindowRules.h"
#include "gui/sessions/MonitorDetailsWindows.h"
#include "support/MessageBoxResponder.h"

#include <string>
#include <vector>

namespace {

using kez::monitor::kMonitorBlack;
using kez::monitor::kMonitorOrange;
using kez::monitor::kMonitorRed;
using kez::monitor::test::MonitorWindowTest;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

std::wstring Text(const CWnd& control)
{
    std::wstring text;
    control.GetWindowText(text);
    return text;
}

class MonitorWindowOverviewTest : public MonitorWindowTest
{
protected:
    // The overview of the first record, refreshed with it.
    CMonitorOverviewView& Show(const SServerMonitorData& record)
    {
        records[0] = record;
        records[0].nOverallState = 0;
        if (!host->FindOverview(records[0].nServerId))
            Open(0);
        else
            host->UpdateMonitorOverviewView(&records[0]);
        return *ViewOf(0);
    }

    static SServerMonitorData WithCalls(SServerMonitorData record, std::uint64_t calls)
    {
        record.monitoringData.Calls = calls;
        return record;
    }
};

TEST_F(MonitorWindowOverviewTest, RefreshWritesTheCountersAndSizes)
{
    SServerMonitorData record = kez::monitor::test::Disk(10000, 800, 700, 500);
    CVDBAdmin::MONITORING_DATA_EX& data = record.monitoringData;
    data.Deadlocks = 0;
    data.ActiveSessions = 7;
    data.FileOpens = 1234;
    data.Files = 42;
    data.FilesInMemory = 3;
    data.Calls = 5000;
    CMonitorOverviewView& view = Show(record);
    ASSERT_TRUE(view.IsInitialised());

    struct Case
    {
        const CWnd* control;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {&view.m_stActiveSessions, KezUtilities::FormatNumber(7)},
        {&view.m_stFileOpens, KezUtilities::FormatNumber(1234)},
        {&view.m_stFiles, L"42"},
        {&view.m_stFilesInMemory, L"3"},
        {&view.m_stCalls, KezUtilities::FormatNumber(std::uint64_t{5000})},
        {&view.m_stDiskTotal, KezUtilities::FormatByteSize(10000 * kMiB)},
        {&view.m_stDiskUsed, KezUtilities::FormatByteSize(9200 * kMiB)},
        {&view.m_stDiskFree, KezUtilities::FormatByteSize(800 * kMiB)},
        {&view.m_stDiskLimit, KezUtilities::FormatByteSize(500 * kMiB)},
        {&view.m_stDiskFreePercent, L"8.00 %"},
        {&view.m_stMemoryTotal, KezUtilities::FormatByteSize(8192 * kMiB)},
        {&view.m_stMemoryFree, KezUtilities::FormatByteSize(4096 * kMiB)},
        {&view.m_stMemoryUsed, KezUtilities::FormatByteSize(4096 * kMiB)},
        {&view.m_stMemoryUsedPercent, L"50.00 %"},
        // The restart case: 5,000 calls in the 1,000 seconds the server runs.
        {&view.m_stAverageCalls, L"5.00"},
        {&view.m_stCallsPerSecond, L"N/A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(*c.control), c.expected) << c.control->GetDlgCtrlID();
    // A server outside a pair shows no cluster parts.
    EXPECT_FALSE(view.m_ledCluster.IsWindowVisible());
    EXPECT_FALSE(view.m_stOpenTransactions.IsWindowVisible());
    EXPECT_TRUE(view.m_ledActivity.IsWindowVisible()) << "the heartbeat shows after a refresh";
}

TEST_F(MonitorWindowOverviewTest, ARecordWithoutDataChangesNothing)
{
    CMonitorOverviewView& view = Show(kez::monitor::test::Disk(0, 0, 0, 0));
    EXPECT_EQ(Text(view.m_stDiskTotal), L"N/A");
    EXPECT_EQ(view.m_chartDisk.GetPointCount(), 0u);
    EXPECT_EQ(view.m_graphMemory.m_wndGraph.GetNumberOfValues(0), 0u);
}

TEST_F(MonitorWindowOverviewTest, AServerWithoutADiskLimitIsShown)
{
    CMonitorOverviewView& view = Show(kez::monitor::test::Disk(10000, 5000, 5000, 0));
    EXPECT_NE(Text(view.m_stDiskTotal), L"N/A");
    EXPECT_EQ(view.m_chartDisk.GetPointCount(), 2u);
}

TEST_F(MonitorWindowOverviewTest, ASilentServerKeepsItsFiguresAndSaysSo)
{
    CMonitorOverviewView& view = Show(kez::monitor::test::Disk(10000, 5000, 5000, 0));
    const std::wstring total = Text(view.m_stDiskTotal);
    SServerMonitorData silent = kez::monitor::test::Disk(0, 0, 0, 0);
    silent.bNotAnswering = true;
    view.SetRecord(silent);
    EXPECT_EQ(Text(view.m_stDiskTotal), total);
    EXPECT_TRUE(view.m_stHealthWarning.IsWindowVisible());
    EXPECT_EQ(Text(view.m_stHealthWarning), L"Server not answering!");
}

TEST_F(MonitorWindowOverviewTest, WarningsColourTheirTextsAndLamps)
{
    struct Case
    {
        const char* name;
        int free;
        int memoryUsed;
        std::uint8_t restart; // 1 recommended, 2 necessary
        bool diskShown;
        COLORREF freeColor;
        UINT diskLed;
        bool memoryShown;
        COLORREF memoryColor;
        UINT memoryInterval;
        const wchar_t* healthText;
    };
    const std::vector<Case> cases = {
        {"all fine", 5000, 50, 0, false, kMonitorBlack, CLed::eGreen, false, kMonitorBlack, 0, nullptr},
        {"disk warning", 800, 50, 0, true, kMonitorOrange, CLed::eYellow, false, kMonitorBlack, 0, nullptr},
        {"disk emergency, memory warning", 400, 90, 0, true, kMonitorRed, CLed::eRed, true, kMonitorOrange, 1000,
         nullptr},
        {"memory emergency, restart recommended", 5000, 95, 1, false, kMonitorBlack, CLed::eGreen, true, kMonitorRed,
         500, L"Restart recommended!"},
        {"restart necessary", 5000, 50, 2, false, kMonitorBlack, CLed::eGreen, false, kMonitorBlack, 0,
         L"Restart necessary!"},
    };
    for (const Case& c : cases) {
        SServerMonitorData record = kez::monitor::test::Disk(10000, c.free, c.free, 100);
        record.monitoringData.MemoryUsedPercent = c.memoryUsed;
        record.monitoringData.RestartRecommended = c.restart == 1 ? 1 : 0;
        record.monitoringData.RestartNecessary = c.restart == 2 ? 1 : 0;
        CMonitorOverviewView& view = Show(record);
        EXPECT_EQ(view.m_stDiskWarning.IsWindowVisible() != FALSE, c.diskShown) << c.name;
        EXPECT_EQ(view.m_ledDiskGroup.IsWindowVisible() != FALSE, c.diskShown) << c.name;
        EXPECT_EQ(view.m_stDiskFreePercent.GetTextColor(), c.freeColor) << c.name;
        EXPECT_EQ(view.m_stDiskFreePercentLabel.GetTextColor(), c.freeColor) << c.name;
        EXPECT_EQ(view.m_ledDisk.GetColor(), c.diskLed) << c.name;
        EXPECT_EQ(view.m_ledDisk.GetMode(), c.diskShown ? CLed::eOn : CLed::eOff) << c.name;
        EXPECT_EQ(view.m_stMemoryWarning.IsWindowVisible() != FALSE, c.memoryShown) << c.name;
        EXPECT_EQ(view.m_stMemoryUsedPercent.GetTextColor(), c.memoryColor) << c.name;
        if (c.memoryShown) {
            EXPECT_TRUE(view.m_stMemoryWarning.IsTextBlinking()) << c.name;
            EXPECT_EQ(view.m_stMemoryWarning.GetBlinkPeriod(), c.memoryInterval) << c.name;
            EXPECT_EQ(Text(view.m_stMemoryWarning),
                      c.memoryUsed >= 95 ? L"More than 95% used!" : L"More than 90% used!")
                << c.name;
        }
        EXPECT_EQ(view.m_stHealthWarning.IsWindowVisible() != FALSE, c.healthText != nullptr) << c.name;
        if (c.healthText) {
            EXPECT_EQ(Text(view.m_stHealthWarning), c.healthText) << c.name;
        }
    }
}

TEST_F(MonitorWindowOverviewTest, PieSliceOrderFollowsTheFreeShare)
{
    struct Case
    {
        int free;
        double firstId;
    };
    for (const Case& c : std::vector<Case>{{590, kez::monitor::kSliceFree}, {600, kez::monitor::kSliceUsed}}) {
        CMonitorOverviewView& view = Show(kez::monitor::test::Disk(10000, c.free, c.free, 100));
        ASSERT_EQ(view.m_chartDisk.GetPointCount(), 2u) << c.free;
        EXPECT_EQ(view.m_chartDisk.GetPoint(0)->dIndex, c.firstId) << c.free;
        EXPECT_EQ(view.m_chartDisk.GetPopupText(0),
                  kez::monitor::DiskSlicePopupText(c.firstId, view.m_chartDisk.GetPoint(0)->dValue));
    }
}

TEST_F(MonitorWindowOverviewTest, ActivityGraphMeasuresTheCallsOfEachInterval)
{
    const SServerMonitorData base = kez::monitor::test::Disk(10000, 5000, 5000, 500);
    CMonitorOverviewView& view = Show(WithCalls(base, 2000));
    const HistoryGraphCtrl::CWndHistoryGraph& graph = view.m_graphActivity.m_wndGraph;
    // The start: the average since the server started, on both series.
    ASSERT_EQ(graph.GetNumberOfValues(0), 1u);
    EXPECT_DOUBLE_EQ(graph.FindSeries(0)->GetValue(0).m_dValue, 2.0);
    EXPECT_DOUBLE_EQ(graph.FindSeries(1)->GetValue(0).m_dValue, 2.0);
    EXPECT_DOUBLE_EQ(graph.GetMaximum(), 10.0);

    // 2,000 more calls in 10 seconds: 200 per second replaces the starting value.
    Show(WithCalls(base, 4000));
    ASSERT_EQ(graph.GetNumberOfValues(0), 2u);
    EXPECT_DOUBLE_EQ(graph.FindSeries(0)->GetValue(0).m_dValue, 200.0);
    EXPECT_DOUBLE_EQ(graph.FindSeries(0)->GetValue(1).m_dValue, 200.0);
    EXPECT_DOUBLE_EQ(graph.GetMaximum(), 200.0);
    EXPECT_EQ(Text(view.m_stCallsPerSecond), L"200.00");
    EXPECT_EQ(Text(view.m_stHighestCalls), L"200.00");
    EXPECT_DOUBLE_EQ(view.GetHighestRate(), 200.0);

    // An interval without calls is the restart case: the maximum is set again, smaller.
    Show(WithCalls(base, 4000));
    ASSERT_EQ(graph.GetNumberOfValues(0), 3u);
    EXPECT_DOUBLE_EQ(graph.FindSeries(0)->GetValue(0).m_dValue, 4.0);
    EXPECT_DOUBLE_EQ(graph.FindSeries(1)->GetValue(0).m_dValue, 4.0);
    EXPECT_DOUBLE_EQ(graph.GetMaximum(), 10.0);
    EXPECT_EQ(Text(view.m_stCallsPerSecond), L"200.00") << "the last rate stays";
    EXPECT_EQ(Text(view.m_stAverageCalls), L"4.00");
}

TEST_F(MonitorWindowOverviewTest, ClusterProgressShowsInTheCaption)
{
    SServerMonitorData record = kez::monitor::test::Disk(10000, 5000, 5000, 500);
    record.eServerType = 2;
    record.bClusterMember = true;
    record.nOpenTransactions = 1000;
    CMonitorOverviewView& view = Show(record);
    const std::wstring title = L"Overview of server 'Studio@render01' (Main server)";
    EXPECT_EQ(view.GetTitle(), title);
    CWnd* overview = view.GetParent();
    EXPECT_EQ(Text(*overview), title + L" - Cluster rebuild: Calculating time left...");
    EXPECT_TRUE(view.m_ledCluster.IsWindowVisible());
    EXPECT_TRUE(view.m_stOpenTransactions.IsWindowVisible());
    EXPECT_EQ(view.m_stOpenTransactions.GetTextColor(), kMonitorOrange);
    EXPECT_EQ(Text(view.m_stHealthWarning), L"Cluster rebuild!");

    record.nOpenTransactions = 800;
    Show(record);
    EXPECT_EQ(Text(*overview), title + L" - Cluster rebuild: ~40s left");

    record.nOpenTransactions = 0;
    record.bClusterConnected = false;
    Show(record);
    EXPECT_EQ(Text(*overview), title);
    EXPECT_FALSE(view.m_stHealthWarning.IsWindowVisible());
    EXPECT_EQ(view.m_ledCluster.GetColor(), static_cast<UINT>(CLed::eRed));
    EXPECT_EQ(view.m_ledCluster.GetMode(), static_cast<UINT>(CLed::eOn));
    EXPECT_EQ(view.m_stOpenTransactions.GetTextColor(), kMonitorBlack);
}

// The details windows as the overview asks for them.
class CDetailsCalls : public kez::sessions::IMonitorDetailsWindows
{
public:
    bool Display(std::uint16_t serverId, bool create, int sessionId, std::wstring* notice) override
    {
        shown.push_back({serverId, create, sessionId});
        if (notice)
            notice->clear();
        return answer;
    }
    void Close(std::uint16_t serverId) override { closed.push_back(serverId); }

    struct SShown
    {
        std::uint16_t serverId;
        bool create;
        int sessionId;
        bool operator==(const SShown&) const = default;
    };
    std::vector<SShown> shown;
    std::vector<std::uint16_t> closed;
    bool answer = true;
};

TEST_F(MonitorWindowOverviewTest, DetailsOpenForTheServerAndCloseWithTheOverview)
{
    CDetailsCalls details;
    kez::sessions::IMonitorDetailsWindows* previous = kez::sessions::SetMonitorDetailsWindows(&details);
    kez::test::MessageBoxResponder boxes;
    CMonitorOverviewView& view = Show(kez::monitor::test::Disk(10000, 5000, 5000, 500, 1));
    view.SendMessage(WM_COMMAND, CMonitorOverviewView::IDC_PB_DETAILS);
    EXPECT_EQ(details.shown, (std::vector<CDetailsCalls::SShown>{{1, true, 0}}));
    EXPECT_EQ(boxes.Count(), 0u);

    // A window that cannot be made is explained.
    details.answer = false;
    view.SendMessage(WM_COMMAND, CMonitorOverviewView::IDC_PB_DETAILS);
    EXPECT_EQ(boxes.Count(), 1u);

    // The details' own close message and the overview's end close them.
    view.SendMessage(CMonitorOverviewView::m_msgDetailsClose);
    host->RemoveMonitorOverviewView(&records[0]);
    EXPECT_EQ(details.closed, (std::vector<std::uint16_t>{1, 1}));
    kez::sessions::SetMonitorDetailsWindows(previous);
}

} // namespace
