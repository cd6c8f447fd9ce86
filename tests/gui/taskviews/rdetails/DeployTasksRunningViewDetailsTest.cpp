// The details pane of the running deploy tasks: the shown task, its progress lines with the
// estimated time left, the moving bar of the states without progress, and the properties button.

#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/taskviews/agents/RowDeployAgentRecords.h"
#include "gui/taskviews/rdetails/RunningDetailsWindows.h"
#include "gui/taskviews/running/DeployTaskStates.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using RunningDetails = CVDeployTasksRunningViewDetails;
using Info = CRowDeployAgent::STaskAdvancedInfoEx;

constexpr std::int64_t kStart = 1700000000;
constexpr std::uint32_t kTid = 4711;
const std::wstring kAgent = L"Agent1";

SDestinationServerStats Entry(const std::wstring& name, std::int64_t processed, std::int64_t total)
{
    return SDestinationServerStats(name, processed, total, 0, 0, 0);
}

Info Report(std::vector<SDestinationServerStats> entries, std::uint32_t tid = kTid, const std::wstring& agent = kAgent)
{
    return Info(STaskAdvancedInfo(tid, std::move(entries), CUUID(), L"", L"", 0), agent);
}

SRunningTaskDetails Task(std::int32_t state = 2, std::int32_t pauseReason = 0)
{
    SRunningTaskDetails task;
    task.agentName = kAgent;
    task.threadId = kTid;
    task.taskUUID.initFromString("0F4E7C1A-1111-2222-3333444455556666");
    task.started = kStart;
    task.type = 1;
    task.state = state;
    task.pauseReason = pauseReason;
    task.name = L"Nightly";
    task.sourceServer = L"Studio@localhost";
    task.owner = L"paul";
    task.total = 200;
    task.actual = 20;
    return task;
}

std::wstring Percent(double value)
{
    return KezUtilities::FormatNumber(value, 2) + L"%";
}

class RunningDetailsTest : public ::testing::Test, protected kez::taskviews::test::RunningDetailsWindows
{
protected:
    void SetUp() override
    {
        now = kStart + 3605;
        ASSERT_NO_FATAL_FAILURE(CreateWindows(true));
    }
    void TearDown() override { DestroyWindows(); }

    std::wstring Text(UINT id) const
    {
        std::wstring text;
        if (CWnd* control = view->GetDlgItem(static_cast<int>(id)))
            control->GetWindowText(text);
        return text;
    }
    std::wstring LineText(const std::wstring& server, RunningDetails::EServerLineControl control) const
    {
        std::wstring text;
        if (CWnd* wnd = view->GetServerLineControl(server, control))
            wnd->GetWindowText(text);
        return text;
    }
    std::wstring Title() const
    {
        std::wstring text;
        static_cast<const CWnd&>(pane).GetWindowText(text);
        return text;
    }
    bool PropertiesEnabled() const
    {
        return view->GetDlgItem(RunningDetails::kIdPbProperties)->IsWindowEnabled() != FALSE;
    }
    std::uint32_t Upper(CVTextProgressCtrl& bar) const { return bar.GetUpperUnsigned(); }

    // Shows the task and sends its first report (estimators at their first sample).
    void ShowWithLines(std::vector<SDestinationServerStats> entries, std::int32_t state = 2)
    {
        view->Set(Task(state));
        view->OnAdvancedInfo(Report(std::move(entries)));
    }
};

TEST_F(RunningDetailsTest, EmptyPane)
{
    EXPECT_EQ(Title(), L"Details of running deploy task: none selected!");
    for (UINT id : {RunningDetails::kIdName, RunningDetails::kIdDeployAgent, RunningDetails::kIdSourceServer,
                    RunningDetails::kIdOwner, RunningDetails::kIdStartedAt, RunningDetails::kIdRunningSince,
                    RunningDetails::kIdStatus, RunningDetails::kIdProcessed, RunningDetails::kIdPercentage,
                    RunningDetails::kIdTotal, RunningDetails::kIdTimeLeft, RunningDetails::kIdFinishedAt})
        EXPECT_EQ(Text(id), L"") << id;
    EXPECT_EQ(Text(RunningDetails::kIdStName), L"Name:");
    EXPECT_EQ(Text(RunningDetails::kIdGbDetailedProgress), L"Detailed progress (per status)");
    EXPECT_FALSE(PropertiesEnabled());
    EXPECT_EQ(Upper(view->GetTotalBar()), 0u);
    EXPECT_FALSE(view->GetTotalBar().GetMarquee());
    EXPECT_EQ(view->GetShownThreadId(), 0u);
    EXPECT_TRUE(view->GetShownTaskUUID().IsNull());
    // The form's design size holds its 26 controls.
    const RECT design = ::DialogUnitsToPixels(0, 0, RunningDetails::kTemplateWidth, RunningDetails::kTemplateHeight);
    ASSERT_EQ(view->GetChildren().size(), 26u);
    for (CWnd* control : view->GetChildren()) {
        const CRect rect = kez::ui::GetRectInAncestor(*control, *view);
        EXPECT_LE(rect.bottom, design.bottom) << control->GetDlgCtrlID();
    }
}

TEST_F(RunningDetailsTest, SetShowsTheTask)
{
    view->Set(Task());
    EXPECT_EQ(Title(), L"Details of running deploy task 'Nightly'");
    EXPECT_EQ(Text(RunningDetails::kIdName), L"Nightly");
    EXPECT_EQ(Text(RunningDetails::kIdDeployAgent), kAgent);
    EXPECT_EQ(Text(RunningDetails::kIdSourceServer), L"Studio@localhost");
    EXPECT_EQ(Text(RunningDetails::kIdOwner), L"paul");
    std::wstring started;
    ADTexterDataLocaleDateTime(true, false, false, L" ", L"", L"N/A", true, true, true)
        .GetText(started, CTimeVQZA(kStart));
    EXPECT_EQ(Text(RunningDetails::kIdStartedAt), started);
    EXPECT_EQ(Text(RunningDetails::kIdRunningSince), L"1h, 0m, 5s");
    EXPECT_EQ(Text(RunningDetails::kIdStatus), L"Copying");
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"Not available");
    EXPECT_EQ(Text(RunningDetails::kIdFinishedAt), L"Not available");
    EXPECT_TRUE(PropertiesEnabled());
    EXPECT_EQ(view->GetShownAgentName(), kAgent);
    EXPECT_EQ(view->GetShownThreadId(), kTid);
    ASSERT_FALSE(Task().taskUUID.IsNull());
    EXPECT_EQ(view->GetShownTaskUUID(), Task().taskUUID);

    // The same task again changes nothing; a TID of 0 empties the pane.
    SRunningTaskDetails renamed = Task();
    renamed.name = L"Renamed";
    view->Set(renamed);
    EXPECT_EQ(Text(RunningDetails::kIdName), L"Nightly");
    SRunningTaskDetails none = Task();
    none.threadId = 0;
    view->Set(none);
    EXPECT_EQ(Text(RunningDetails::kIdName), L"");
    EXPECT_EQ(Title(), L"Details of running deploy task: none selected!");
    EXPECT_FALSE(PropertiesEnabled());

    // Another agent's task of the same TID is another task.
    view->Set(Task());
    SRunningTaskDetails other = Task();
    other.agentName = L"Agent2";
    other.name = L"Other";
    other.started = 0;
    view->Set(other);
    EXPECT_EQ(Text(RunningDetails::kIdName), L"Other");
    EXPECT_EQ(Text(RunningDetails::kIdStartedAt), L"N/A");
}

TEST_F(RunningDetailsTest, StatusTexts)
{
    struct Case
    {
        std::int32_t state;
        std::int32_t pauseReason;
        std::int32_t type;
    };
    const Case cases[] = {{2, 0, 1}, {2, 1, 1}, {4, 0, 4}, {9, 3, 5}, {1, 0, 0}};
    std::uint32_t tid = 1;
    for (const Case& c : cases) {
        SRunningTaskDetails task = Task(c.state, c.pauseReason);
        task.type = c.type;
        task.threadId = tid++;
        view->Set(task);
        std::wstring expected;
        kez::taskviews::FormatRunningTaskStatus(expected, c.state, c.pauseReason, c.type, true);
        EXPECT_EQ(Text(RunningDetails::kIdStatus), expected) << c.state;
    }
    view->Set(Task(2, 1));
    EXPECT_EQ(Text(RunningDetails::kIdStatus), L"Paused (Copying)");
}

TEST_F(RunningDetailsTest, RunningSince)
{
    struct Case
    {
        std::int64_t started;
        std::int64_t now;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, kStart, L"Not available"},          {kStart + 10, kStart, L"Not available"},
        {kStart, kStart, L"Not available"},     {kStart, kStart + 1, L"1s"},
        {kStart, kStart + 3600, L"1h, 0m, 0s"}, {kStart, kStart + 86400 + 61, L"1d, 0h, 1m, 1s"},
    };
    std::uint32_t tid = 1;
    for (const Case& c : cases) {
        SRunningTaskDetails task = Task();
        task.started = c.started;
        task.threadId = tid++;
        now = c.now;
        view->Set(task);
        EXPECT_EQ(Text(RunningDetails::kIdRunningSince), c.text) << c.started << " " << c.now;
    }

    // Timer 1 refreshes the field, other timers do not.
    view->Set(Task());
    now = kStart + 5;
    view->SendMessage(WM_TIMER, 2, 0);
    EXPECT_EQ(Text(RunningDetails::kIdRunningSince), L"1d, 0h, 1m, 1s");
    view->SendMessage(WM_TIMER, RunningDetails::kTimerRunningSince, 0);
    EXPECT_EQ(Text(RunningDetails::kIdRunningSince), L"5s");
}

TEST_F(RunningDetailsTest, FirstReportCreatesOneLinePerServer)
{
    const CRect boxBefore = kez::ui::GetRectInAncestor(*view->GetDlgItem(RunningDetails::kIdGbDetailedProgress), *view);
    const CSize scrollBefore = view->GetTotalSize();
    ShowWithLines({Entry(L"Beta", 10, 100), Entry(L"Alpha", 30, 300)});
    EXPECT_EQ(view->GetServerLineNames(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    // Report order gives the ids: Beta first.
    const std::vector<std::wstring> expected = {
        L"Beta:", L"", L"10", Percent(10.0), L"100", L"Time left:", L"Not available yet"};
    for (UINT i = 0; i < RunningDetails::eLineControlCount; ++i) {
        EXPECT_EQ(view->GetDlgItem(static_cast<int>(RunningDetails::kIdFirstServerLine + i)),
                  view->GetServerLineControl(L"Beta", static_cast<RunningDetails::EServerLineControl>(i)))
            << i;
        EXPECT_EQ(view->GetDlgItem(static_cast<int>(RunningDetails::kIdFirstServerLine + 7 + i)),
                  view->GetServerLineControl(L"Alpha", static_cast<RunningDetails::EServerLineControl>(i)))
            << i;
        if (i != RunningDetails::eLineBar) {
            EXPECT_EQ(LineText(L"Beta", static_cast<RunningDetails::EServerLineControl>(i)), expected[i]) << i;
        }
    }
    EXPECT_EQ(view->GetDlgItem(5015), nullptr);
    EXPECT_EQ(Upper(*view->GetServerLineBar(L"Beta")), 100u);
    EXPECT_EQ(view->GetServerLineBar(L"Beta")->GetPosUnsigned(), 10u);

    // The total sums the lines.
    EXPECT_EQ(Text(RunningDetails::kIdProcessed), L"40");
    EXPECT_EQ(Text(RunningDetails::kIdTotal), L"400");
    EXPECT_EQ(Text(RunningDetails::kIdPercentage), Percent(10.0));
    EXPECT_EQ(Upper(view->GetTotalBar()), 400u);
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"Not available yet");
    EXPECT_EQ(Text(RunningDetails::kIdFinishedAt), L"Not available yet");

    // The box and the form grow with the lines.
    const CRect box = kez::ui::GetRectInAncestor(*view->GetDlgItem(RunningDetails::kIdGbDetailedProgress), *view);
    const CRect lastValue = kez::ui::GetRectInAncestor(*view->GetDlgItem(5014), *view);
    EXPECT_EQ(box.top, boxBefore.top);
    EXPECT_EQ(box.bottom, lastValue.bottom + 6);
    EXPECT_GT(box.bottom, boxBefore.bottom);
    EXPECT_EQ(view->GetTotalSize().cy, scrollBefore.cy + box.bottom - boxBefore.bottom);

    // Clear takes the lines, the estimators and the growth back.
    view->Clear();
    EXPECT_TRUE(view->GetServerLineNames().empty());
    EXPECT_EQ(view->GetDlgItem(5001), nullptr);
    EXPECT_EQ(view->GetTimeLeftEstimatorCount(), 0u);
    EXPECT_EQ(kez::ui::GetRectInAncestor(*view->GetDlgItem(RunningDetails::kIdGbDetailedProgress), *view), boxBefore);
    EXPECT_EQ(view->GetTotalSize(), scrollBefore);
}

TEST_F(RunningDetailsTest, LaterReportsEstimateTheTimeLeft)
{
    ShowWithLines({Entry(L"Alpha", 10, 100), Entry(L"Beta", 0, 100)});
    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 30, 100), Entry(L"Beta", 100, 100)}));
    // Alpha: 2 objects a second, 70 left.
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"~ 35s");
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineProcessed), L"30");
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLinePercentage), Percent(30.0));
    EXPECT_EQ(LineText(L"Beta", RunningDetails::eLineTimeLeft), L"Copying finished");
    // Total: 130 of 200, 120 more than at the first report, 10 seconds earlier.
    EXPECT_EQ(Text(RunningDetails::kIdProcessed), L"130");
    EXPECT_EQ(Text(RunningDetails::kIdTotal), L"200");
    EXPECT_EQ(Text(RunningDetails::kIdPercentage), Percent(65.0));
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"~ 6s");
    std::wstring finish;
    ADTexterDataLocaleDateTime(false, false, false, L" ", L"", L"", true, true, false)
        .GetText(finish, CTimeVQZA(now + 6));
    EXPECT_EQ(Text(RunningDetails::kIdFinishedAt), L"~ " + finish);

    // A server the lines do not know stops the loop: Beta and the total keep only Alpha.
    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 50, 100), Entry(L"Gamma", 5, 10), Entry(L"Beta", 100, 100)}));
    EXPECT_EQ(view->GetServerLineNames(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineProcessed), L"50");
    EXPECT_EQ(LineText(L"Beta", RunningDetails::eLineProcessed), L"100");
    EXPECT_EQ(Text(RunningDetails::kIdProcessed), L"50");
    EXPECT_EQ(Text(RunningDetails::kIdTotal), L"100");
    EXPECT_EQ(Upper(view->GetTotalBar()), 100u);
}

TEST_F(RunningDetailsTest, ReportsOfOtherTasksAreIgnored)
{
    view->Set(Task());
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 10, 100)}, kTid + 1));
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 10, 100)}, kTid, L"Agent2"));
    EXPECT_TRUE(view->GetServerLineNames().empty());
    EXPECT_EQ(Text(RunningDetails::kIdProcessed), L"");
    EXPECT_EQ(view->GetTimeLeftEstimatorCount(), 0u);
}

TEST_F(RunningDetailsTest, RangeStretchesToTheProcessedCountAndNeverNarrows)
{
    ShowWithLines({Entry(L"Alpha", 150, 100)});
    EXPECT_EQ(Upper(*view->GetServerLineBar(L"Alpha")), 150u);
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTotal), L"150");
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLinePercentage), Percent(100.0));
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"Copying finished");

    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 120, 100)}));
    EXPECT_EQ(Upper(*view->GetServerLineBar(L"Alpha")), 150u);
    EXPECT_EQ(view->GetServerLineBar(L"Alpha")->GetPosUnsigned(), 120u);
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLinePercentage), Percent(80.0));

    // A total of 0 stretches only to a larger processed count; 0 of 0 shows nothing.
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 160, 0)}));
    EXPECT_EQ(Upper(*view->GetServerLineBar(L"Alpha")), 160u);
    view->Clear();
    ShowWithLines({Entry(L"Alpha", 0, 0)});
    EXPECT_EQ(Upper(*view->GetServerLineBar(L"Alpha")), 0u);
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineProcessed), L"");
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTotal), L"");
    EXPECT_EQ(Text(RunningDetails::kIdProcessed), L"");
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"Not available");
}

TEST_F(RunningDetailsTest, CountsOutsideTheUnsignedRangeAreClamped)
{
    ShowWithLines({Entry(L"Alpha", -5, 10000000000LL)});
    EXPECT_EQ(view->GetServerLineBar(L"Alpha")->GetPosUnsigned(), 0u);
    EXPECT_EQ(Upper(*view->GetServerLineBar(L"Alpha")), 4294967295u);
    // Two such lines saturate the total rather than wrap around.
    view->Clear();
    ShowWithLines({Entry(L"Alpha", 4000000000LL, 4000000000LL), Entry(L"Beta", 4000000000LL, 4000000000LL)});
    EXPECT_EQ(Upper(view->GetTotalBar()), 4294967295u);
    EXPECT_EQ(view->GetTotalBar().GetPosUnsigned(), 4294967295u);
}

TEST_F(RunningDetailsTest, ServerReportedTwiceHasOneLine)
{
    ShowWithLines({Entry(L"Alpha", 10, 100), Entry(L"Alpha", 20, 100), Entry(L"Beta", 5, 50)});
    EXPECT_EQ(view->GetServerLineNames(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(view->GetDlgItem(5008), view->GetServerLineControl(L"Beta", RunningDetails::eLineName));
    EXPECT_EQ(view->GetDlgItem(5015), nullptr);
}

TEST_F(RunningDetailsTest, FinishedWithoutStatusWord)
{
    ShowWithLines({Entry(L"Alpha", 100, 100)}, 33);
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"Already finished");
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"Already finished");
    EXPECT_EQ(Text(RunningDetails::kIdFinishedAt), L"Already finished");
}

TEST_F(RunningDetailsTest, StatesWithoutProgressMoveTheTotalBar)
{
    struct Case
    {
        std::int32_t state;
        const wchar_t* text;
        bool wrapAround;
        int blockSize;
        int interval;
    };
    const Case cases[] = {
        {4, L"Verifying/Deleting...", true, 20, 30},
        {5, L"Idle...", false, 10, 50},
        {9, L"Idle...", false, 10, 50},
    };
    for (const Case& c : cases) {
        view->Clear();
        ShowWithLines({Entry(L"Alpha", 10, 100)}, c.state);
        CVTextProgressCtrl& bar = view->GetTotalBar();
        EXPECT_TRUE(bar.GetMarquee()) << c.state;
        EXPECT_EQ(bar.GetBarText(), c.text) << c.state;
        EXPECT_EQ(bar.GetMarqueeWrapAround(), c.wrapAround) << c.state;
        EXPECT_EQ(bar.GetMarqueeBlockSize(), c.blockSize) << c.state;
        EXPECT_EQ(bar.GetMarqueeInterval(), c.interval) << c.state;
        EXPECT_EQ(Upper(bar), 100u) << c.state;
        EXPECT_EQ(bar.GetPosUnsigned(), 0u) << c.state;
        // Reports change nothing in these states.
        EXPECT_EQ(view->GetServerLineNames(), (std::vector<std::wstring>{L"Alpha"})) << c.state;
        EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineProcessed), L"") << c.state;
        EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"Not available") << c.state;
        EXPECT_EQ(Text(RunningDetails::kIdProcessed), L"") << c.state;
        EXPECT_EQ(view->GetTimeLeftEstimatorCount(), 0u) << c.state;
    }
}

TEST_F(RunningDetailsTest, StateChangeStartsTheEstimatesAgain)
{
    ShowWithLines({Entry(L"Alpha", 10, 100)});
    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 30, 100)}));
    ASSERT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"~ 35s");

    view->OnStateChanged(4);
    EXPECT_EQ(view->GetShownState(), 4);
    EXPECT_EQ(view->GetTimeLeftEstimatorCount(), 0u);
    EXPECT_EQ(Text(RunningDetails::kIdStatus), L"Preparing");
    EXPECT_TRUE(view->GetTotalBar().GetMarquee());
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineProcessed), L"");
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"Not available");
    EXPECT_EQ(view->GetServerLineBar(L"Alpha")->GetPosUnsigned(), 0u);

    view->OnStateChanged(2);
    EXPECT_FALSE(view->GetTotalBar().GetMarquee());
    EXPECT_EQ(view->GetTotalBar().GetBarText(), L"");
    EXPECT_EQ(Upper(view->GetTotalBar()), 0u);
    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 50, 100)}));
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"Not available yet");
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"Not available yet");

    // The same state again drops nothing.
    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 70, 100)}));
    view->OnStateChanged(2);
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"~ 15s");
    EXPECT_EQ(view->GetTimeLeftEstimatorCount(), 2u);
}

TEST_F(RunningDetailsTest, PauseStopsTheMovingBarAndTheEstimates)
{
    ShowWithLines({Entry(L"Alpha", 10, 100)}, 4);
    ASSERT_TRUE(view->GetTotalBar().GetMarquee());
    view->OnPausedChanged(1);
    EXPECT_EQ(view->GetShownPauseReason(), 1);
    EXPECT_EQ(Text(RunningDetails::kIdStatus), L"Paused (Preparing)");
    EXPECT_FALSE(view->GetTotalBar().GetMarquee());
    EXPECT_EQ(view->GetTotalBar().GetBarText(), L"");
    // Continuing changes only the status until the next state change.
    view->OnPausedChanged(0);
    EXPECT_EQ(Text(RunningDetails::kIdStatus), L"Preparing");
    EXPECT_FALSE(view->GetTotalBar().GetMarquee());

    // A paused copying task shows no estimate, and no "yet".
    view->Clear();
    view->Set(Task(2, 1));
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 10, 100)}));
    now += 10;
    view->OnAdvancedInfo(Report({Entry(L"Alpha", 30, 100)}));
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineTimeLeft), L"Not available");
    EXPECT_EQ(Text(RunningDetails::kIdTimeLeft), L"Not available");
    EXPECT_EQ(LineText(L"Alpha", RunningDetails::eLineProcessed), L"30");
}

TEST_F(RunningDetailsTest, DestroyedWithItsLines)
{
    ShowWithLines({Entry(L"Alpha", 10, 100), Entry(L"Beta", 20, 100)});
    ASSERT_EQ(view->GetServerLineNames().size(), 2u);
    view->DestroyWindow();
    view = nullptr;
    EXPECT_EQ(holder.GetWindow(GW_CHILD), nullptr);
}

TEST_F(RunningDetailsTest, ClearWithoutMainWindowDoesNothing)
{
    ShowWithLines({Entry(L"Alpha", 10, 100)});
    app->m_pMainWnd = nullptr;
    view->Clear();
    EXPECT_EQ(Text(RunningDetails::kIdName), L"Nightly");
    EXPECT_EQ(view->GetServerLineNames().size(), 1u);
    app->m_pMainWnd = main;
}

TEST_F(RunningDetailsTest, PropertiesNeedTheSourceServer)
{
    kez::test::MessageBoxResponder boxes(IDOK);
    // Without a task UUID nothing happens.
    SRunningTaskDetails task = Task();
    task.taskUUID = CUUID();
    view->Set(task);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(RunningDetails::kIdPbProperties, 0),
                      reinterpret_cast<LPARAM>(view->GetDlgItem(RunningDetails::kIdPbProperties)->GetSafeHwnd()));
    EXPECT_EQ(boxes.Count(), 0u);

    view->Clear();
    view->Set(Task());
    view->SendMessage(WM_COMMAND, MAKEWPARAM(RunningDetails::kIdPbProperties, 0),
                      reinterpret_cast<LPARAM>(view->GetDlgItem(RunningDetails::kIdPbProperties)->GetSafeHwnd()));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The properties of this deploy tasks cannot be displayed,\nbecause you are not "
                                 L"logged into the Kez Quozen 'Studio@localhost' where it is stored.\nPlease log on "
                                 L"to this Kez Quozen and try again.");
}

TEST(RunningDetailsRights, MayEditTheStoredTask)
{
    struct Case
    {
        std::int32_t type;
        int group;
        int user;
        unsigned short owner;
        bool mayEdit;
    };
    const Case cases[] = {
        {1, 1, 1, 0, true},  // administrator
        {2, 1, 7, 9, true},  // administrator, not the owner
        {4, 1, 1, 1, false}, // realtime
        {4, 2, 7, 7, false}, // realtime, owner
        {1, 2, 7, 7, true},  // owner
        {1, 2, 7, 9, false}, // another's task
        {1, 2, 7, 0, false}, // owner unknown on the server
        {1, 2, 0, 0, false}, // no user id matches no owner
    };
    for (const Case& c : cases)
        EXPECT_EQ(kez::taskviews::MayEditRunningTask(c.type, c.group, c.user, c.owner), c.mayEdit)
            << c.type << " " << c.group << " " << c.user << " " << c.owner;
}

} // namespace
