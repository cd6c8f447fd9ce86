// The Schedule page of the deploy-task sheet: its task record and the intervals it stores,
// the schedules those give, and the page in a sheet with agents delivered as the agent
// search delivers them.

#include "gui/tasks/PropPageDeploySchedule.h"
#include "base/abstractdata/DBTask.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/VAgent.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/DateTimePickerTimes.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "support/FakeClock.h"
#include "support/MessageBoxResponder.h"
#include "support/ScopedTimeZone.h"
#include "support/UiTestSupport.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLocale>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Page = CPropPageDeploySchedule;
using TaskData = CPropPageDeploySchedule::STaskData;

// ---- The record and what it stores ----

TEST(DeployScheduleRecord, DefaultsAndEquality)
{
    // These are the values a record has before a page or a stored task fills it; several cases
    // below build on them and set only what they need.
    const TaskData data;
    EXPECT_TRUE(data.m_uuidTask.IsNull());
    EXPECT_EQ(data.m_iTriggerMode, Page::eTriggerOnce);
    EXPECT_EQ(data.m_iIntervalUnit, Page::eUnitDays);
    EXPECT_EQ(data.m_iIntervalCount, 1);
    EXPECT_EQ(data.m_i64Start, 0);
    EXPECT_EQ(data.m_i64End, 0);
    EXPECT_FALSE(data.m_bRealTime);
    EXPECT_EQ(data.m_uiSyncFlags, 0u);

    // Each entry changes one field away from its default. A field left out of the comparison would
    // make its change invisible, and the page would then not notice that the user edited it. A new
    // field needs an entry here.
    const std::vector<std::function<void(TaskData&)>> changes = {
        [](TaskData& d) { d.m_strAgent = L"A"; },       [](TaskData& d) { d.m_strName = L"n"; },
        [](TaskData& d) { d.m_strDescription = L"d"; }, [](TaskData& d) { d.m_iTriggerMode = 3; },
        [](TaskData& d) { d.m_iIntervalUnit = 2; },     [](TaskData& d) { d.m_iIntervalCount = 2; },
        [](TaskData& d) { d.m_i64Start = 1; },          [](TaskData& d) { d.m_i64End = 1; },
        [](TaskData& d) { d.m_bRealTime = true; },      [](TaskData& d) { d.m_bRealTimeDelete = true; },
        [](TaskData& d) { d.m_uiSyncFlags = 2; },       [](TaskData& d) { d.m_iSyncTavikData = 1; },
        [](TaskData& d) { d.m_uuidTask = CUUID(7); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        TaskData changed;
        changes[i](changed);
        // The index in the message counts from 0 in reading order, left to right and then down.
        EXPECT_FALSE(changed == data) << "change " << i;
    }
    // Names that differ only in case are different, so correcting the case of a name counts as a
    // change.
    TaskData name;
    name.m_strName = L"Name";
    TaskData otherCase;
    otherCase.m_strName = L"name";
    EXPECT_FALSE(name == otherCase);
}

// One signed number holds the whole interval. Positive values are seconds, the negative ones stand
// for calendar rules, which have no fixed length, and tasks that run once store 1.
TEST(DeployScheduleRecord, StoredInterval)
{
    struct Case
    {
        // The modes are written as numbers: 1 is once immediate, 2 once, 3 recurring and 4
        // recurring forever.
        std::int32_t mode, unit, count;
        bool realTime;
        std::int32_t interval;
    };
    // Two hours are 2 * 3600 = 7200. The largest count, 2999 weeks, gives 1,813,795,200 seconds,
    // which still fits a signed 32-bit number. With real time set the result is 300 whatever unit
    // and count say, and modes 1 and 2 ignore both.
    const Case cases[] = {
        {3, Page::eUnitMinutes, 1, false, 60},
        {3, Page::eUnitHours, 2, false, 7200},
        {4, Page::eUnitDays, 1, false, 86400},
        {3, Page::eUnitWeeks, 2999, false, 2999 * 604800},
        {3, Page::eUnitSeconds, 45, false, 45},
        {3, Page::eUnitMonthly, 1, false, -1},
        {4, Page::eUnitMonthlyUltimo, 1, false, -2},
        {3, Page::eUnitQuarterly, 1, false, -3},
        {3, Page::eUnitQuarterlyUltimo, 1, false, -7},
        {3, Page::eUnitHalfYearly, 1, false, -5},
        {4, Page::eUnitYearly, 1, false, -6},
        {3, Page::eUnitHours, 2, true, 300},
        {4, Page::eUnitMonthly, 1, true, 300},
        {2, Page::eUnitHours, 2, false, 1},
        {1, Page::eUnitDays, 5, false, 1},
    };
    for (const Case& c : cases) {
        TaskData data;
        data.m_iTriggerMode = c.mode;
        data.m_iIntervalUnit = c.unit;
        data.m_iIntervalCount = c.count;
        data.m_bRealTime = c.realTime;
        EXPECT_EQ(Page::GetIntervalToStore(data), c.interval) << c.mode << " " << c.unit << " " << c.count;
    }
}

// The way back: the stored number alone must give the unit again, because the unit is not stored
// beside it. The counts are chosen so that no larger unit divides them evenly.
TEST(DeployScheduleRecord, StoredIntervalReadsBackAsCountAndUnit)
{
    struct Case
    {
        std::int32_t unit, count;
    };
    // 90 minutes are 5400 seconds, which is no whole number of hours, so they must come back as 90
    // minutes and not as one hour.
    const Case cases[] = {
        {Page::eUnitMinutes, 90},  {Page::eUnitHours, 5},           {Page::eUnitDays, 3},
        {Page::eUnitWeeks, 2},     {Page::eUnitMonthly, 1},         {Page::eUnitMonthlyUltimo, 1},
        {Page::eUnitQuarterly, 1}, {Page::eUnitQuarterlyUltimo, 1}, {Page::eUnitHalfYearly, 1},
        {Page::eUnitYearly, 1},
    };
    for (const Case& c : cases) {
        TaskData data;
        data.m_iTriggerMode = Page::eTriggerRecurring;
        data.m_iIntervalUnit = c.unit;
        data.m_iIntervalCount = c.count;
        std::uint32_t count = 0;
        std::uint32_t unit = 0;
        CDBTask::SplitInterval(Page::GetIntervalToStore(data), count, unit, false);
        EXPECT_EQ(static_cast<std::int32_t>(unit), c.unit);
        // The count is compared only for units up to weeks. The calendar units come after it in
        // the numbering, and their negative codes carry no count.
        if (c.unit <= Page::eUnitWeeks) {
            EXPECT_EQ(static_cast<std::int32_t>(count), c.count);
        }
    }
}

// A task's schedule as the sheet stores it from the record, and the next run it gives.
TEST(DeployScheduleRecord, SchedulesAgainstTheirNextRuns)
{
    // 2030-01-15 12:00:00 UTC.
    const std::int64_t t0 = 1894708800;
    struct Case
    {
        const char* what;
        std::int32_t mode, unit, count;
        bool realTime;
        // The first three are points in time in seconds since 1970; next is the distance in
        // seconds from now, or the marker for an expired schedule.
        std::int64_t start, end, now, next;
    };
    // Every two hours from t0, seen at t0 + 1800: the next run is at t0 + 7200, so 5400 seconds
    // remain. "After its end" has its next run at t0 + 7200 too, but ends at t0 + 3600. Weekly,
    // seen on day 8, runs on day 14, six days later. Monthly goes from 15 January to 15 February,
    // 31 days, of which one has passed; ultimo runs on 31 January.
    const Case cases[] = {
        {"once", Page::eTriggerOnce, Page::eUnitNone, 1, false, t0 + 3600, t0 + 3600, t0, 3600},
        {"every 2 hours", Page::eTriggerRecurring, Page::eUnitHours, 2, false, t0, t0 + 86400, t0 + 1800, 5400},
        {"after its end", Page::eTriggerRecurring, Page::eUnitHours, 2, false, t0, t0 + 3600, t0 + 3000,
         STriggersIn::Expired},
        {"weekly forever", Page::eTriggerRecurringForever, Page::eUnitWeeks, 1, false, t0, 0, t0 + 8 * 86400,
         6 * 86400},
        {"monthly", Page::eTriggerRecurringForever, Page::eUnitMonthly, 1, false, t0, 0, t0 + 86400, (31 - 1) * 86400},
        {"monthly ultimo", Page::eTriggerRecurringForever, Page::eUnitMonthlyUltimo, 1, false, t0, 0, t0 + 86400,
         (31 - 15 - 1) * 86400},
        {"90 minutes", Page::eTriggerRecurring, Page::eUnitMinutes, 90, false, t0, t0 + 86400, t0 + 60, 89 * 60},
    };
    for (const Case& c : cases) {
        TaskData data;
        data.m_iTriggerMode = c.mode;
        data.m_iIntervalUnit = c.unit;
        data.m_iIntervalCount = c.count;
        data.m_bRealTime = c.realTime;
        // The fake clock must exist before the next run is computed, since that call takes no time
        // of its own. It lives for one round of the loop, so each case gets its own now.
        kez::test::FakeClock clock(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(c.now)));
        STriggersIn trigger;
        trigger.Realtime = c.realTime;
        trigger.Start = c.start;
        trigger.End = c.end;
        // The interval goes through the page's own conversion, so the page and the trigger
        // computation are tested for agreeing on the codes.
        trigger.Interval = Page::GetIntervalToStore(data);
        EXPECT_EQ(STriggersIn::GetNextRunTime(trigger), c.next) << c.what;
    }
}

// Modes outside 1 to 4 give an empty text. For the flags, bit 0 stands for all of them: 0x01, 0x03
// and 0x81 become 0xFE, with bits 1 to 7 set and bit 0 gone. Without bit 0 the value stays, as
// 0x06 does.
TEST(DeployScheduleRecord, TextsAndSyncFlags)
{
    const std::map<std::int32_t, std::wstring> modes = {{0, L""},          {1, L"Once immediate"},    {2, L"Once"},
                                                        {3, L"Recurring"}, {4, L"Recurring forever"}, {5, L""}};
    for (const auto& [mode, text] : modes)
        EXPECT_EQ(Page::GetTriggerModeText(mode), text) << mode;
    const std::map<std::uint32_t, std::uint32_t> flags = {{0x00, 0x00}, {0x01, 0xFE}, {0x03, 0xFE},
                                                          {0x06, 0x06}, {0xFE, 0xFE}, {0x81, 0xFE}};
    for (const auto& [loaded, shown] : flags)
        EXPECT_EQ(Page::ExpandSyncFlags(loaded), shown) << loaded;
}

// ---- The page in a sheet ----
// The running agent of the search test is KEZ_QZAGENT_BINARY.

// The page's handlers, for the tests.
class CTestSchedulePage : public CPropPageDeploySchedule
{
public:
    using CPropPageDeploySchedule::CPropPageDeploySchedule;
    using CPropPageDeploySchedule::OnBnClickedCbDoScheduleTask;
    using CPropPageDeploySchedule::OnBnClickedCbIsToReviewData;
    using CPropPageDeploySchedule::OnBnClickedCbIsToSeeAnalyze;
    using CPropPageDeploySchedule::OnBnClickedCbSyncTavikData;
    using CPropPageDeploySchedule::OnBnClickedPbRefresh;
    using CPropPageDeploySchedule::OnBnClickedRbScheduleEach;
    using CPropPageDeploySchedule::OnBnClickedRbScheduleRealTime;
    using CPropPageDeploySchedule::OnCbnSelchangeCbAgent;
    using CPropPageDeploySchedule::OnCbnSelchangeCbIntervalUnitEach;
    using CPropPageDeploySchedule::OnCbnSelchangeCbTriggerMode;

    using CPropPageDeploySchedule::m_cbAgent;
    using CPropPageDeploySchedule::m_cbDoScheduleTask;
    using CPropPageDeploySchedule::m_cbIntervalUnitEach;
    using CPropPageDeploySchedule::m_cbIsToReviewData;
    using CPropPageDeploySchedule::m_cbIsToSeeAnalyze;
    using CPropPageDeploySchedule::m_cbScheduleRealTimeDelete;
    using CPropPageDeploySchedule::m_cbSyncKeywords;
    using CPropPageDeploySchedule::m_cbSyncTavikData;
    using CPropPageDeploySchedule::m_cbTriggerMode;
    using CPropPageDeploySchedule::m_dpTimeEnd;
    using CPropPageDeploySchedule::m_dpTimeStart;
    using CPropPageDeploySchedule::m_edDescription;
    using CPropPageDeploySchedule::m_edIntervalEach;
    using CPropPageDeploySchedule::m_edName;
    using CPropPageDeploySchedule::m_gbDeployAgent;
    using CPropPageDeploySchedule::m_gbProceed;
    using CPropPageDeploySchedule::m_pbRefresh;
    using CPropPageDeploySchedule::m_rbScheduleEach;
    using CPropPageDeploySchedule::m_rbScheduleRealTime;
    using CPropPageDeploySchedule::m_stDeployAgent;
    using CPropPageDeploySchedule::m_stName;
    using CPropPageDeploySchedule::m_stNoteText;
    using CPropPageDeploySchedule::m_stRealTimeReasons;
    using CPropPageDeploySchedule::m_stTimeEnd;
    using CPropPageDeploySchedule::m_stTimeStart;
    using CPropPageDeploySchedule::m_stVersionValue;
};

// An agent as the search records it.
struct SFoundAgent
{
    // May be given in any case; the combo box shows it in upper case, and that is the spelling
    // SelectAgent needs.
    std::wstring name;
    DBVERSION version;
    // Seconds by which the agent's clock is ahead of this machine; negative when it is behind.
    std::int64_t clockOffset = 0;
    std::uint32_t haMode = 0;
    // Goes into the HA status field of the agent's record. Together with haMode it decides whether
    // the agent is offered or hidden as another agent's partner.
    std::uint32_t haOriginal = 0;
    bool originalDDC = false;
};

// Opens a real sheet with three pages and puts agents into it without a network search. The
// helpers change a control and then call the page's handler, as a user's action would. A test
// opens the sheet first, delivers agents second and selects one third, because each step replaces
// what the step before left in the controls.
class DeploySchedulePage : public ::testing::Test
{
protected:
    // Ends the sheet through its window and then runs the message loop until the window is gone,
    // for three seconds at most, so that nothing of one sheet reaches the next test. The pointer
    // is looked up from the handle because the window may have been closed already.
    void TearDown() override
    {
        if (m_hSheet && ::IsWindow(m_hSheet))
            if (CWnd* sheet = CWnd::FromHandlePermanent(m_hSheet))
                sheet->DestroyWindow();
        kez::ui::test::RunLoopUntil([&] { return !m_hSheet || !::IsWindow(m_hSheet); }, 3000);
    }

    // A new file-based task's sheet with the Options, Schedule and Data pages, the Schedule
    // page shown once its first search is over.
    void OpenNew(bool wizard)
    {
        // The wizard flag is the only thing that differs between the tests of new tasks; it
        // decides whether the proceed group is shown.
        m_sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindFileBased, L"Create a new deploy task", nullptr, 0, 255,
                                       wizard, false, false, 1);
        AddPages(new CTestSchedulePage(m_sheet));
    }

    // An existing task's editable sheet.
    void OpenExisting(const TaskData& data)
    {
        // The constructor for existing tasks. The page gets the task's record as well, which
        // becomes the loaded state that changes are compared with.
        m_sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindFileBased, L"Properties of deploy task", 0, nullptr, 255,
                                       false, false, true, 1, {});
        AddPages(new CTestSchedulePage(m_sheet, data));
    }

    // Hooks the pages into the sheet, shows it and waits for the first agent search to finish. A
    // test that delivered its agents earlier could have them replaced by the late result of that
    // search.
    void AddPages(CTestSchedulePage* schedule)
    {
        m_page = schedule;
        // The sheet's page pointers are set before the window is created, because the pages reach
        // each other through the sheet.
        m_sheet->m_pPropPageDeployOptions = new CPropPageDeployOptions(m_sheet);
        m_sheet->m_pPropPageDeploySchedule = schedule;
        m_sheet->m_pPropPageDeployData = new CPropPageDeployData(m_sheet, &m_objects);
        m_sheet->AddPage(m_sheet->m_pPropPageDeployOptions);
        m_sheet->AddPage(schedule);
        m_sheet->AddPage(m_sheet->m_pPropPageDeployData);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_sheet->Create(nullptr));
        m_hSheet = m_sheet->GetSafeHwnd();
        ASSERT_TRUE(m_sheet->SetActivePage(schedule));
        // The title of the agent group holds "Searching" while the search runs, so its absence is
        // the sign that the search is over.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] { return Text(m_page->m_gbDeployAgent).find(L"Searching") == std::wstring::npos; }, 15000));
    }

    // The agents as the search delivers them: recorded in the registry, then the refresh.
    void Deliver(const std::vector<SFoundAgent>& agents)
    {
        // The map travels as a raw pointer in the message and is not deleted here.
        auto* found = new CKezQZDeployAgents::CMapNameToIP;
        for (const SFoundAgent& agent : agents) {
            CKezQZDeployAgentInfo info;
            info.m_addrAgent.set(19393, "127.0.0.1");
            info.m_version = agent.version;
            info.m_i64ClockDifference = agent.clockOffset;
            info.m_uiHAMode = agent.haMode;
            info.m_uiHAStatus = agent.haOriginal;
            info.m_bUsesOriginalDDCBehavior = agent.originalDDC;
            const CKezQZDeployAgentName name(agent.name);
            // Both places are filled: the registry holds version, clock and partner fields, while
            // the map tells the page which names were found.
            CKezQZDeployAgents::Instance()->AddFoundAgent(name, info);
            (*found)[name] = L"127.0.0.1";
        }
        ::SendMessageW(m_page->GetSafeHwnd(), CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed,
                       reinterpret_cast<WPARAM>(found), 0);
    }

    // Needs the name as it is listed, in upper case. SelectString starts at the first entry and
    // also accepts an entry that merely begins with the text, so agents in one test should not
    // have names that start alike.
    void SelectAgent(const std::wstring& name)
    {
        ASSERT_GE(m_page->m_cbAgent.SelectString(-1, name.c_str()), 0) << std::string(name.begin(), name.end());
        m_page->OnCbnSelchangeCbAgent();
    }

    // Looks the entry up by its item data, not by its position, so the order of the entries does
    // not matter. If the mode is not offered, the selection stays as it was and the handler still
    // runs.
    void SelectMode(std::int32_t mode)
    {
        for (int i = 0; i < m_page->m_cbTriggerMode.GetCount(); ++i)
            if (static_cast<std::int32_t>(m_page->m_cbTriggerMode.GetItemData(i)) == mode)
                m_page->m_cbTriggerMode.SetCurSel(i);
        m_page->OnCbnSelchangeCbTriggerMode();
    }

    // Works like SelectMode for the units. The mode has to be chosen first, since it decides
    // whether an interval can be entered at all.
    void SelectUnit(std::int32_t unit)
    {
        for (int i = 0; i < m_page->m_cbIntervalUnitEach.GetCount(); ++i)
            if (static_cast<std::int32_t>(m_page->m_cbIntervalUnitEach.GetItemData(i)) == unit)
                m_page->m_cbIntervalUnitEach.SetCurSel(i);
        m_page->OnCbnSelchangeCbIntervalUnitEach();
    }

    // SetCheck alone runs no handler; without the call the box would change and the task record
    // would not.
    void Check(CCheckButton& box, bool checked, void (CTestSchedulePage::*handler)())
    {
        box.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        (m_page->*handler)();
    }

    // Sets the time in the picker's Qt editor, which the page takes as a change by the user.
    // SetTime on the control would leave the record as it is.
    static void SetPicker(CDateTimeCtrl& picker, std::int64_t time)
    {
        picker.Editor()->setDateTime(QDateTime::fromSecsSinceEpoch(time));
    }

    static std::wstring Text(const CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }

    // Asks for the control's own hidden flag and not for real visibility, so a control on a page
    // that is not in front still counts as shown.
    static bool IsShown(const CWnd& control) { return control.GetWidget() && !control.GetWidget()->isHidden(); }

    std::vector<std::wstring> AgentEntries() const
    {
        std::vector<std::wstring> entries;
        for (int i = 0; i < m_page->m_cbAgent.GetCount(); ++i) {
            std::wstring text;
            m_page->m_cbAgent.GetLBText(i, text);
            entries.push_back(text);
        }
        return entries;
    }

    // The time of this machine; the clock of a delivered agent is this plus its offset.
    static std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

    // Answers the message boxes in place of a user and keeps their texts, so that Validate returns
    // instead of waiting.
    kez::test::MessageBoxResponder boxes;
    // Given to the Data page by address. As a member it outlives the sheet, whose window is
    // destroyed in TearDown.
    std::vector<CRowFiles*> m_objects;
    CPropSheetDeploy* m_sheet = nullptr;
    CTestSchedulePage* m_page = nullptr;
    // Kept beside the pointer because a handle can still be tested with IsWindow after the sheet
    // is gone.
    HWND m_hSheet = nullptr;
};

// Recent enough for what these tests use: partner fields count from 1.3, and synchronizing Tavik
// data needs 2.2.0.0.
const DBVERSION kCurrent(2, 3, 0, 0, false);

TEST_F(DeploySchedulePage, WithoutAgentsANewTaskCannotBeStored)
{
    OpenNew(false);
    // An empty delivery is a finished search that found nobody, which also replaces whatever the
    // first search may have found.
    Deliver({});
    EXPECT_EQ(AgentEntries(), (std::vector<std::wstring>{L"Not set", L"No deploy agent available"}));
    EXPECT_EQ(m_page->m_cbAgent.GetCurSel(), 0);
    EXPECT_EQ(Text(m_page->m_stNoteText), L"No deploy agent available!");
    EXPECT_EQ(m_page->m_stNoteText.GetTextColor(), Page::kColorNote);
    EXPECT_TRUE(IsShown(m_page->m_stNoteText));
    // While no agent is chosen the record has no trigger, so the page cannot give a schedule that
    // nobody would run.
    EXPECT_EQ(m_page->GetTaskData().m_iTriggerMode, Page::eTriggerNone);

    boxes.Clear();
    EXPECT_FALSE(m_page->Validate());
    EXPECT_EQ(boxes.Last().text,
              L"You did not yet select a deploy agent that would execute this task.\nPlease select one first.");
}

TEST_F(DeploySchedulePage, OffersTheFoundAgentsButNoHighAvailabilityPartner)
{
    OpenNew(false);
    // "Partner" has mode 2 with status 0 and "Switched" mode 1 with status 2, and both are left
    // out. "User" has 1 in both fields and stays. "Old" is version 1.2, so its values are not
    // looked at.
    Deliver({
        {L"Zulu", kCurrent},
        {L"Alpha", kCurrent},
        // Partners of other agents.
        {L"Partner", DBVERSION(1, 3, 0, 0, false), 0, 2, 0},
        {L"Switched", kCurrent, 0, 1, 2},
        // Too old to have partners: its fields mean nothing.
        {L"Old", DBVERSION(1, 2, 0, 0, false), 0, 2, 2},
        {L"User", kCurrent, 0, 1, 1},
    });
    // "Not set" comes first and the names follow in alphabetical order, not in the order of
    // delivery.
    EXPECT_EQ(AgentEntries(), (std::vector<std::wstring>{L"Not set", L"ALPHA", L"OLD", L"USER", L"ZULU"}));
    EXPECT_EQ(Text(m_page->m_gbDeployAgent), L"Deploy agent (Choose the one which should execute the task!)");
    EXPECT_TRUE(m_page->m_cbAgent.IsWindowEnabled());

    SelectAgent(L"ALPHA");
    EXPECT_EQ(m_page->GetTaskData().m_strAgent, L"ALPHA");
    EXPECT_EQ(Text(m_page->m_stVersionValue), L"2.3.0.0");
    // Choosing an agent on the page also fills the fields of the sheet: the agent's record, its
    // name and the mark that it has to be registered with the task.
    EXPECT_TRUE(m_sheet->m_DeployAgentInfo.m_bAvailable);
    EXPECT_TRUE(m_sheet->m_bDeployAgentToRegister);
    EXPECT_EQ(m_sheet->m_strDeployAgentName, "ALPHA");
    EXPECT_NE(m_page->GetTaskData().m_iTriggerMode, Page::eTriggerNone);
    EXPECT_FALSE(IsShown(m_page->m_stNoteText));

    // Going back to "Not set" has to undo all of it; a mark left standing would register an agent
    // that the task no longer has.
    SelectAgent(L"Not set");
    EXPECT_EQ(m_page->GetTaskData().m_iTriggerMode, Page::eTriggerNone);
    EXPECT_TRUE(m_page->GetTaskData().m_strAgent.empty());
    EXPECT_FALSE(m_sheet->m_DeployAgentInfo.m_bAvailable);
    EXPECT_FALSE(m_sheet->m_bDeployAgentToRegister);
}

TEST_F(DeploySchedulePage, RefreshSearchesAgain)
{
    OpenNew(false);
    EXPECT_TRUE(m_page->m_pbRefresh.IsWindowEnabled());
    // The controls are locked as soon as the search begins, so the checks before the message loop
    // runs see the searching state.
    m_page->OnBnClickedPbRefresh();
    EXPECT_EQ(Text(m_page->m_gbDeployAgent), L"Deploy agent (Searching for available deploy agents...)");
    EXPECT_FALSE(m_page->m_cbAgent.IsWindowEnabled());
    EXPECT_FALSE(m_page->m_pbRefresh.IsWindowEnabled());
    // Waits for a real search, hence the long limit. Whether it finds an agent depends on the
    // machine, so only the first entry is compared afterwards.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return m_page->m_pbRefresh.IsWindowEnabled() != FALSE; }, 15000));
    EXPECT_EQ(Text(m_page->m_gbDeployAgent), L"Deploy agent (Choose the one which should execute the task!)");
    EXPECT_TRUE(m_page->m_cbAgent.IsWindowEnabled());
    ASSERT_FALSE(AgentEntries().empty());
    EXPECT_EQ(AgentEntries().front(), L"Not set");
}

TEST_F(DeploySchedulePage, AnAgentAheadOfOurClockSetsTheNoteAndTheDefaultStart)
{
    OpenNew(false);
    // 3725 seconds are 3600 + 120 + 5, which the note shows as 1h, 2m, 5s.
    Deliver({{L"Ahead", kCurrent, 3725}});
    SelectAgent(L"AHEAD");
    EXPECT_EQ(Text(m_page->m_stNoteText), L"This deploy agent runs 1h, 2m, 5s ahead your actual time!");
    EXPECT_TRUE(IsShown(m_page->m_stNoteText));
    // Taken after the agent was selected, so it can be slightly later than the time the page
    // worked with; the lower bound below allows two seconds for that.
    const std::int64_t agentNow = Now() + 3725;
    const TaskData& data = m_page->GetTaskData();
    // The bounds fit a start ten minutes ahead on the agent's clock, cut to the full minute. If
    // the agent shows 12:00:05, ten minutes later is 12:10:05 and the start is 12:10:00, 595
    // seconds ahead.
    EXPECT_GE(data.m_i64Start, agentNow + 540 - 2);
    EXPECT_LE(data.m_i64Start, agentNow + 600);
    EXPECT_EQ(data.m_i64Start % 60, 0);
    EXPECT_EQ(data.m_i64End, data.m_i64Start + Page::kDefaultDuration);
    // The new task's defaults are the loaded values.
    EXPECT_EQ(m_page->GetLoadedTaskData().m_i64Start, data.m_i64Start);
}

// The controls' values as the record holds them, and the interval the sheet stores.
TEST_F(DeploySchedulePage, StoresWhatTheControlsShow)
{
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}});
    SelectAgent(L"ALPHA");
    struct Case
    {
        std::int32_t mode, unit;
        // The text typed into the count field; null leaves the field alone, for the calendar units
        // that lock it.
        const wchar_t* count;
        bool countEnabled;
        // A stored count of -1 means that the case does not check the count; it has no meaning for
        // a calendar unit.
        std::int32_t storedCount, interval;
    };
    const Case cases[] = {
        {Page::eTriggerOnce, Page::eUnitNone, L"", false, 1, 1},
        {Page::eTriggerRecurring, Page::eUnitHours, L"2", true, 2, 7200},
        {Page::eTriggerRecurringForever, Page::eUnitMinutes, L"90", true, 90, 5400},
        {Page::eTriggerRecurring, Page::eUnitWeeks, L"3", true, 3, 3 * 604800},
        {Page::eTriggerRecurringForever, Page::eUnitQuarterlyUltimo, nullptr, false, -1, -7},
        {Page::eTriggerRecurring, Page::eUnitMonthly, nullptr, false, -1, -1},
    };
    // The cases run on the same page one after the other, so each one also shows that the mode and
    // unit before it leave nothing behind.
    for (const Case& c : cases) {
        SelectMode(c.mode);
        // "Once" has no unit to choose, so the unit box is left alone and the record's unit is not
        // compared.
        if (c.unit != Page::eUnitNone)
            SelectUnit(c.unit);
        EXPECT_EQ(m_page->m_edIntervalEach.IsWindowEnabled() != FALSE, c.countEnabled) << c.mode << " " << c.unit;
        // The count is typed after mode and unit, because these decide whether the field is open
        // and clear it when it is not.
        if (c.count)
            m_page->m_edIntervalEach.SetWindowTextW(c.count);
        const TaskData& data = m_page->GetTaskData();
        EXPECT_EQ(data.m_iTriggerMode, c.mode);
        if (c.unit != Page::eUnitNone) {
            EXPECT_EQ(data.m_iIntervalUnit, c.unit);
        }
        if (c.storedCount >= 0) {
            EXPECT_EQ(data.m_iIntervalCount, c.storedCount);
        }
        EXPECT_EQ(Page::GetIntervalToStore(data), c.interval) << c.mode << " " << c.unit;
        // A locked field must be empty, so that a number from the case before does not look as if
        // it still counted.
        if (!c.countEnabled) {
            EXPECT_EQ(Text(m_page->m_edIntervalEach), L"");
        }
    }

    m_page->m_edName.SetWindowTextW(L"Nightly");
    m_page->m_edDescription.SetWindowTextW(L"To the archive");
    EXPECT_EQ(m_page->GetTaskData().m_strName, L"Nightly");
    EXPECT_EQ(m_page->GetTaskData().m_strDescription, L"To the archive");
}

TEST_F(DeploySchedulePage, ValidationRefusals)
{
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}, {L"Old", DBVERSION(2, 1, 0, 0, false)}});
    const std::wstring interval =
        L"This interval value is not allowed!\nPlease enter a interval value between 1 and 2999.";
    const std::wstring name = L"You did not yet give this task a name.\nPlease enter a name for this task.";
    struct Case
    {
        const char* what;
        // Applied on top of a state that would be valid, so the refusal can only come from what
        // the case changes.
        std::function<void()> setUp;
        std::wstring message;
    };
    // 0 and 3000 are the first values outside the allowed range at either end; 2999 is accepted at
    // the end of the test.
    const std::vector<Case> cases = {
        {"count 0",
         [&] {
             SelectMode(Page::eTriggerRecurring);
             SelectUnit(Page::eUnitHours);
             m_page->m_edIntervalEach.SetWindowTextW(L"0");
         },
         interval},
        {"count 3000",
         [&] {
             SelectMode(Page::eTriggerRecurring);
             SelectUnit(Page::eUnitDays);
             m_page->m_edIntervalEach.SetWindowTextW(L"3000");
         },
         interval},
        {"no name",
         [&] {
             SelectMode(Page::eTriggerOnce);
             m_page->m_edName.SetWindowTextW(L"");
         },
         name},
        {"Tavik data on an old agent",
         [&] {
             SelectAgent(L"OLD");
             SelectMode(Page::eTriggerOnce);
             Check(m_page->m_cbSyncTavikData, true, &CTestSchedulePage::OnBnClickedCbSyncTavikData);
         },
         L"The selected deploy agent 'OLD' cannot synchronize Tavik data.\nPlease update it at least to version "
         L"2.2.0.0."},
    };
    for (const Case& c : cases) {
        // Restores a good agent and a name first, since Validate stops at its first refusal and a
        // leftover fault would hide the one that is meant.
        SelectAgent(L"ALPHA");
        m_page->m_edName.SetWindowTextW(L"Task");
        c.setUp();
        boxes.Clear();
        EXPECT_FALSE(m_page->Validate()) << c.what;
        EXPECT_EQ(boxes.Last().text, c.message) << c.what;
        // Takes the Tavik box back for the next round; while it is checked, an old agent is
        // refused.
        Check(m_page->m_cbSyncTavikData, false, &CTestSchedulePage::OnBnClickedCbSyncTavikData);
    }

    // A count within range, with the name: valid.
    SelectAgent(L"ALPHA");
    SelectMode(Page::eTriggerRecurringForever);
    SelectUnit(Page::eUnitHours);
    m_page->m_edIntervalEach.SetWindowTextW(L"2999");
    m_page->m_edName.SetWindowTextW(L"Task");
    boxes.Clear();
    EXPECT_TRUE(m_page->Validate());
    EXPECT_EQ(boxes.Count(), 0u);
}

// A recurring task whose end leaves room for a single run is not refused but asked about. "No"
// keeps the user on the page and "Yes" accepts the task as it is.
TEST_F(DeploySchedulePage, RecurringThatRunsOnlyOnceIsAsked)
{
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}});
    SelectAgent(L"ALPHA");
    m_page->m_edName.SetWindowTextW(L"Task");
    SelectMode(Page::eTriggerRecurring);
    SelectUnit(Page::eUnitHours);
    m_page->m_edIntervalEach.SetWindowTextW(L"1");
    // The default start that came with the agent; the end times of the cases are counted from it.
    const std::int64_t start = m_page->GetTaskData().m_i64Start;

    const std::wstring same = L"You have choosen the Schedule mode 'Recurring', but 'Start at' and 'End after' have "
                              L"exactly the same date/time!\nThis task therefore will be stored with schedule mode "
                              L"'Once'!\n\nIs this really what you want?\n";
    const std::wstring once = L"You have choosen the Schedule mode 'Recurring', but 'End after' is set to a date/time "
                              L"that would\n- in conjunction with the specified interval 'Each' - allow the task to be "
                              L"triggered only once!\n\nIs this really what you want?\n";
    struct Case
    {
        std::int64_t end;
        std::int32_t unit;
        int answer;
        bool valid;
        std::wstring question;
    };
    // With one hour between runs, an end 1800 seconds after the start comes before the second run
    // at 3600, so the question is asked. With 7200 the second run fits and there is none. If start
    // and end are equal, the other text is used, which announces the change to "Once".
    const Case cases[] = {
        {start, Page::eUnitHours, IDNO, false, same},
        {start, Page::eUnitHours, IDYES, true, same},
        {start + 1800, Page::eUnitHours, IDNO, false, once},
        {start + 1800, Page::eUnitHours, IDYES, true, once},
        {start + 7200, Page::eUnitHours, IDNO, true, L""},
        // Calendar rules are not asked about.
        {start + 1800, Page::eUnitMonthly, IDNO, true, L""},
    };
    for (const Case& c : cases) {
        SelectUnit(c.unit);
        SetPicker(m_page->m_dpTimeEnd, c.end);
        // If the picker did not take the time, the rest of the case would test another end, so the
        // test stops here.
        ASSERT_EQ(m_page->GetTaskData().m_i64End, c.end);
        boxes.Clear();
        // An answer is queued for the cases without a question too. It is "No" there, so a
        // question asked by mistake would also make Validate fail.
        boxes.QueueAnswer(c.answer);
        EXPECT_EQ(m_page->Validate(), c.valid) << c.end - start;
        if (c.question.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.question);
            // The second button is the default, so pressing Enter without reading does not accept
            // the odd schedule.
            EXPECT_EQ(boxes.Last().type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
        }
    }
}

TEST_F(DeploySchedulePage, AStartThatPassedIsRefusedOnTheAgentsClock)
{
    OpenNew(false);
    // The agent is 90 seconds behind, which the message gives as 1m, 30s.
    Deliver({{L"Behind", kCurrent, -90}});
    SelectAgent(L"BEHIND");
    m_page->m_edName.SetWindowTextW(L"Task");
    SelectMode(Page::eTriggerOnce);
    boxes.Clear();
    // The default start lies some minutes ahead on the agent's clock, so the page is valid before
    // time moves on.
    EXPECT_TRUE(m_page->Validate());

    kez::test::FakeClock clock;
    // Two hours are far more than the lead of the default start, so the same unchanged page is now
    // refused.
    clock.Advance(std::chrono::hours(2));
    boxes.Clear();
    EXPECT_FALSE(m_page->Validate());
    EXPECT_EQ(boxes.Last().text,
              L"The start time of this task is in the past.\nPlease set it to some time in the future!\n\nNote:\nThis "
              L"check has been performed with the actual time of the deploy agent 'BEHIND'.\nIt's time is 1m, 30s "
              L"behind the actual time on your machine!");
}

// A start typed into the picker as it shows it is stored as that local time, also across a
// change of the zone's offset.
TEST_F(DeploySchedulePage, ATypedStartIsStoredAsThatLocalTime)
{
    // Central European time as a POSIX rule: one hour ahead of UTC, two in summer, which lasts
    // from the last Sunday in March to the last Sunday in October. It must be in force before
    // mktime and the page convert a time.
    const kez::test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The page's default start and its earliest start follow the clock: at the first minute of
    // a year before the cases, each field typed keeps the picker within its range, whatever
    // today's date is.
    std::tm today = {};
    // tm counts years from 1900. The month is left at 0, which is January.
    today.tm_year = 2026 - 1900;
    today.tm_mday = 1;
    // A value of -1 lets mktime find out by itself whether summer time applies.
    today.tm_isdst = -1;
    // Must stand before OpenNew, because the page reads the clock when it sets its default and
    // earliest start.
    kez::test::FakeClock clock(std::chrono::system_clock::from_time_t(std::mktime(&today)));
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}});
    SelectAgent(L"ALPHA");
    SelectMode(Page::eTriggerOnce);
    struct Case
    {
        int year, month, day, hour, minute, second;
    };
    // January and July lie on either side of the change: 12:33:30 in January is 11:33:30 UTC, and
    // 21:05:09 in July is 19:05:09 UTC. An offset kept from one date and used for the other would
    // be wrong by an hour.
    const Case cases[] = {
        {2028, 1, 2, 12, 33, 30},
        {2028, 7, 14, 21, 5, 9},
        {2029, 12, 31, 0, 0, 1},
        {2028, 3, 5, 6, 7, 8},
    };
    QDateTimeEdit* editor = m_page->m_dpTimeStart.Editor();
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases) {
        const QDateTime wanted(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
        // The text is built with the editor's own locale and display format, so the typed
        // characters match its fields on any machine.
        const QString typed = editor->locale().toString(wanted, editor->displayFormat());
        SCOPED_TRACE(typed.toStdString());
        editor->setFocus();
        // Typing begins in the first field; without this it would begin wherever the case before
        // left the cursor.
        editor->setSelectedSection(editor->sectionAt(0));
        QTest::keyClicks(editor, typed);
        EXPECT_EQ(editor->text(), typed);
        std::tm local = {};
        local.tm_year = c.year - 1900;
        // Months count from 0 in tm, so March, given as 3, becomes 2.
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        local.tm_isdst = -1;
        // The expected value comes from the C library and not from Qt, so a conversion error in
        // the picker cannot cancel itself out.
        EXPECT_EQ(m_page->GetTaskData().m_i64Start, static_cast<std::int64_t>(std::mktime(&local)));
    }
}

TEST_F(DeploySchedulePage, RealtimeSyncOptionsFollowTheDataFolder)
{
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}});
    SelectAgent(L"ALPHA");
    SelectMode(Page::eTriggerRecurring);
    // Checking one radio button from code does not clear the other, so both are set by hand before
    // the handler reads them.
    m_page->m_rbScheduleEach.SetCheck(BST_UNCHECKED);
    m_page->m_rbScheduleRealTime.SetCheck(BST_CHECKED);
    m_page->OnBnClickedRbScheduleRealTime();
    // The data page's objects are the "data" folder: every box is offered and checked.
    EXPECT_TRUE(m_page->m_cbSyncKeywords.IsWindowEnabled());
    EXPECT_EQ(m_page->m_cbSyncKeywords.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(m_page->m_cbScheduleRealTimeDelete.IsWindowEnabled());
    // Reason 5 is the note that synchronizing is not available; it must be absent while the boxes
    // are offered.
    EXPECT_EQ(m_page->GetRealTimeReasons().count(5), 0u);
    // The flags are not gathered with each click. This call reads the boxes into the record, so it
    // has to come before the record is compared.
    m_page->CollectSyncFlags();
    EXPECT_EQ(m_page->GetTaskData().m_uiSyncFlags, static_cast<std::uint32_t>(Page::eSyncEach));

    // Other objects: the information is shown in orange.
    m_page->UpdateSyncOptionsAvailability(false);
    ASSERT_EQ(m_page->GetRealTimeReasons().count(5), 1u);
    EXPECT_EQ(m_page->GetRealTimeReasons().at(5),
              L"Synchronize options are not available, because only 'data' under root must be in objects!");
    EXPECT_NE(Text(m_page->m_stRealTimeReasons).find(m_page->GetRealTimeReasons().at(5)), std::wstring::npos);
    EXPECT_EQ(m_page->m_stRealTimeReasons.GetTextColor(), Page::kColorChanged);
    EXPECT_TRUE(IsShown(m_page->m_stRealTimeReasons));

    m_page->m_rbScheduleRealTime.SetCheck(BST_UNCHECKED);
    m_page->m_rbScheduleEach.SetCheck(BST_CHECKED);
    // Going back to an interval removes the note as well, because it concerns real time only.
    m_page->OnBnClickedRbScheduleEach();
    EXPECT_EQ(m_page->GetRealTimeReasons().count(5), 0u);
    EXPECT_FALSE(m_page->m_cbScheduleRealTimeDelete.IsWindowEnabled());
    EXPECT_FALSE(m_page->m_cbSyncKeywords.IsWindowEnabled());
    // Disabled boxes store nothing.
    m_page->CollectSyncFlags();
    EXPECT_EQ(m_page->GetTaskData().m_uiSyncFlags, 0u);
}

TEST_F(DeploySchedulePage, AnImmediateTaskNeedsNoName)
{
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}});
    SelectAgent(L"ALPHA");
    m_page->m_edName.SetWindowTextW(L"");
    // Unchecking the schedule box means to run at once. Such a task is not stored for later, so
    // the empty name set above is no obstacle.
    Check(m_page->m_cbDoScheduleTask, false, &CTestSchedulePage::OnBnClickedCbDoScheduleTask);
    EXPECT_EQ(m_page->GetTaskData().m_iTriggerMode, Page::eTriggerOnceImmediate);
    EXPECT_FALSE(m_page->m_cbTriggerMode.IsWindowEnabled());
    boxes.Clear();
    EXPECT_TRUE(m_page->Validate());
    EXPECT_EQ(boxes.Count(), 0u);

    // Checking it again must bring back a mode with a time, and with it the mode box.
    Check(m_page->m_cbDoScheduleTask, true, &CTestSchedulePage::OnBnClickedCbDoScheduleTask);
    EXPECT_NE(m_page->GetTaskData().m_iTriggerMode, Page::eTriggerOnceImmediate);
    EXPECT_TRUE(m_page->m_cbTriggerMode.IsWindowEnabled());
}

TEST_F(DeploySchedulePage, TavikDataSwitchesRealtimeOff)
{
    OpenNew(false);
    Deliver({{L"Alpha", kCurrent}});
    SelectAgent(L"ALPHA");
    SelectMode(Page::eTriggerRecurring);
    // Realtime is chosen as the button would choose it.
    m_page->m_rbScheduleEach.SetCheck(BST_UNCHECKED);
    m_page->m_rbScheduleRealTime.SetCheck(BST_CHECKED);
    m_page->OnBnClickedRbScheduleRealTime();
    // ASSERT, because the rest of the test says something only if real time was really on.
    ASSERT_TRUE(m_page->GetTaskData().m_bRealTime);
    EXPECT_EQ(Page::GetIntervalToStore(m_page->GetTaskData()), Page::kRealTimeInterval);

    // The two exclude each other. Checking the Tavik box moves the choice back to the interval and
    // locks the real-time button, so the user cannot bring back the forbidden pair.
    Check(m_page->m_cbSyncTavikData, true, &CTestSchedulePage::OnBnClickedCbSyncTavikData);
    EXPECT_FALSE(m_page->GetTaskData().m_bRealTime);
    EXPECT_EQ(m_page->m_rbScheduleEach.GetCheck(), BST_CHECKED);
    EXPECT_EQ(m_page->m_rbScheduleRealTime.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(m_page->GetTaskData().m_iSyncTavikData, 1);
    EXPECT_TRUE(m_page->IsToSyncTavikData());
    EXPECT_FALSE(m_page->m_rbScheduleRealTime.IsWindowEnabled());
}

// Reasons are kept under the keys 1 to 7 and shown in key order. Key 5 is information only; the
// other keys used here block real time. A single reason is shown as it is, several are numbered.
TEST_F(DeploySchedulePage, RealtimeReasons)
{
    OpenNew(false);
    struct Case
    {
        std::map<int, std::wstring> reasons;
        bool blocking;
        std::wstring all, blockingOnly;
    };
    // In the last case 6, 3 and 5 are added but read out as 3, 5, 6. The blocking text leaves out
    // 5 and numbers anew, so "six" is 3.) in the full text and 2.) in the shorter one.
    const Case cases[] = {
        {{}, false, L"", L""},
        {{{5, L"info"}}, false, L"info", L""},
        {{{3, L"three"}}, true, L"three", L"three"},
        {{{6, L"six"}, {3, L"three"}, {5, L"info"}}, true, L"1.) three\n2.) info\n3.) six", L"1.) three\n2.) six"},
    };
    for (const Case& c : cases) {
        // All keys are cleared first, since the page may have entered reasons of its own while the
        // sheet was opened.
        for (int key = 1; key <= 7; ++key)
            m_page->RemoveRealTimeReason(key);
        for (const auto& [key, text] : c.reasons)
            m_page->AddRealTimeReason(key, text);
        EXPECT_EQ(m_page->HasBlockingRealTimeReason(), c.blocking);
        EXPECT_EQ(m_page->GetRealTimeReasonsText(false), c.all);
        EXPECT_EQ(m_page->GetRealTimeReasonsText(true), c.blockingOnly);
    }
    // A key that exists is replaced; keys out of range are refused.
    m_page->AddRealTimeReason(3, L"again");
    EXPECT_EQ(m_page->GetRealTimeReasons().at(3), L"again");
    m_page->AddRealTimeReason(0, L"zero");
    m_page->AddRealTimeReason(8, L"eight");
    EXPECT_EQ(m_page->GetRealTimeReasons().count(0), 0u);
    EXPECT_EQ(m_page->GetRealTimeReasons().count(8), 0u);

    // The setters that the data side uses each own one key: 3 for objects other than folders or
    // projects, and 6 for more than one. The good value removes the reason again.
    m_page->SetDataOnlyFoldersProjects(false);
    EXPECT_EQ(m_page->GetRealTimeReasons().at(3), L"The data to deploy to does not only contain folders/projects!");
    m_page->SetDataOnlyFoldersProjects(true);
    EXPECT_EQ(m_page->GetRealTimeReasons().count(3), 0u);
    m_page->SetDataMoreThanOneFolderProject(true);
    EXPECT_EQ(m_page->GetRealTimeReasons().at(6), L"The data to deploy to consists of more than one folder/project!");
    m_page->SetDataMoreThanOneFolderProject(false);
    EXPECT_EQ(m_page->GetRealTimeReasons().count(6), 0u);
}

TEST_F(DeploySchedulePage, TheProceedGroupBelongsToTheWizard)
{
    OpenNew(false);
    EXPECT_FALSE(IsShown(m_page->m_gbProceed));
    EXPECT_FALSE(IsShown(m_page->m_cbIsToReviewData));
}

TEST_F(DeploySchedulePage, WizardBoxesSetTheSkipFlags)
{
    // In the wizard both boxes start checked, so neither of the following steps is skipped unless
    // the user says so.
    OpenNew(true);
    EXPECT_TRUE(IsShown(m_page->m_gbProceed));
    EXPECT_EQ(m_page->m_cbIsToReviewData.GetCheck(), BST_CHECKED);
    EXPECT_EQ(m_page->m_cbIsToSeeAnalyze.GetCheck(), BST_CHECKED);
    // The box says "see", the flag says "skip", so an unchecked box sets the flag to true.
    Check(m_page->m_cbIsToSeeAnalyze, false, &CTestSchedulePage::OnBnClickedCbIsToSeeAnalyze);
    EXPECT_TRUE(m_sheet->m_bSkipAnalysis);
    EXPECT_FALSE(m_sheet->m_bSkipReview);
    // The review is still wanted: Back and Next.
    const auto shown = [&](int id) { return IsShown(*m_sheet->GetDlgItem(id)); };
    // The buttons may change only when the message loop runs, so the test waits for both
    // conditions together.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return shown(ID_WIZNEXT) && !shown(ID_WIZFINISH); }, 2000));
    // 0 lets the wizard go on to the next page in order, here the review.
    EXPECT_EQ(m_page->OnWizardNext(), 0);
    Check(m_page->m_cbIsToReviewData, false, &CTestSchedulePage::OnBnClickedCbIsToReviewData);
    EXPECT_TRUE(m_sheet->m_bSkipReview);
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !shown(ID_WIZNEXT) && shown(ID_WIZFINISH); }, 2000));
    // A page id in place of 0 makes the wizard jump there. With the review unwanted the page names
    // the analysis page, and the button has become Finish.
    EXPECT_EQ(m_page->OnWizardNext(), static_cast<LRESULT>(Page::kIDDAnalysisPage));
}

// Colours and the registration mark follow the difference to the loaded record, so setting a value
// back clears them.
TEST_F(DeploySchedulePage, AnExistingTaskMarksItsChangedValues)
{
    TaskData data;
    data.m_uuidTask = CUUID(42);
    data.m_strAgent = L"ALPHA";
    data.m_strName = L"Nightly";
    data.m_iTriggerMode = Page::eTriggerRecurringForever;
    data.m_iIntervalUnit = Page::eUnitHours;
    data.m_iIntervalCount = 2;
    // A day ahead, so that the start is not in the past for either agent.
    data.m_i64Start = Now() + 86400;
    OpenExisting(data);
    Deliver({{L"Alpha", kCurrent}, {L"Beta", kCurrent}});
    // An existing task already has an agent, so "Not set" is not offered.
    EXPECT_EQ(AgentEntries(), (std::vector<std::wstring>{L"ALPHA", L"BETA"}));
    // Delivering the agents must not change the record; a default filled in at this point would
    // make an untouched task look edited.
    EXPECT_EQ(m_page->GetTaskData(), m_page->GetLoadedTaskData());
    EXPECT_EQ(m_page->m_stName.GetTextColor(), CColorCtrl<CStatic>::kDefaultColor);
    EXPECT_FALSE(m_sheet->m_bDeployAgentToRegister);

    m_page->m_edName.SetWindowTextW(L"Weekly");
    EXPECT_EQ(m_page->m_stName.GetTextColor(), Page::kColorChanged);
    m_page->m_edName.SetWindowTextW(L"Nightly");
    EXPECT_EQ(m_page->m_stName.GetTextColor(), CColorCtrl<CStatic>::kDefaultColor);

    SelectAgent(L"BETA");
    EXPECT_EQ(m_page->m_stDeployAgent.GetTextColor(), Page::kColorChanged);
    // A new agent has to be registered with the task, while going back to the task's own agent
    // needs no registration.
    EXPECT_TRUE(m_sheet->m_bDeployAgentToRegister);
    SelectAgent(L"ALPHA");
    EXPECT_EQ(m_page->m_stDeployAgent.GetTextColor(), CColorCtrl<CStatic>::kDefaultColor);
    EXPECT_FALSE(m_sheet->m_bDeployAgentToRegister);
}

// The record follows the user's changes of the pickers only: the page's own times, and a
// time set from code, leave it and the labels as loaded.
TEST_F(DeploySchedulePage, OnlyTheUsersTimeChangesReachTheRecord)
{
    TaskData data;
    data.m_uuidTask = CUUID(42);
    data.m_strAgent = L"ALPHA";
    data.m_strName = L"Nightly";
    data.m_iTriggerMode = Page::eTriggerRecurring;
    data.m_iIntervalUnit = Page::eUnitHours;
    data.m_iIntervalCount = 2;
    data.m_i64Start = Now() + 86400;
    data.m_i64End = Now() + 3 * 86400;
    OpenExisting(data);
    Deliver({{L"Alpha", kCurrent}});
    // A copy, because it serves as the fixed point of comparison while the page goes on working.
    const TaskData loaded = m_page->GetLoadedTaskData();
    ASSERT_EQ(m_page->GetTaskData(), loaded);
    EXPECT_EQ(m_page->m_stTimeStart.GetTextColor(), CColorCtrl<CStatic>::kDefaultColor);
    EXPECT_EQ(m_page->m_stTimeEnd.GetTextColor(), CColorCtrl<CStatic>::kDefaultColor);
    // The pickers show the record's times.
    EXPECT_EQ(kez::controls::TimeOfPicker(m_page->m_dpTimeStart), loaded.m_i64Start);
    EXPECT_EQ(kez::controls::TimeOfPicker(m_page->m_dpTimeEnd), loaded.m_i64End);

    struct Case
    {
        const char* name;
        CDateTimeCtrl* picker;
        CColorCtrl<CStatic>* label;
    };
    const Case cases[] = {
        {"start", &m_page->m_dpTimeStart, &m_page->m_stTimeStart},
        {"end", &m_page->m_dpTimeEnd, &m_page->m_stTimeEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each picker, since the round before has already changed the record
        // through the other one.
        const TaskData before = m_page->GetTaskData();
        const COLORREF colour = c.label->GetTextColor();
        const std::optional<std::int64_t> time = kez::controls::TimeOfPicker(*c.picker);
        ASSERT_TRUE(time.has_value());
        // One hour more than shown, in the local broken-down form that the control takes; the
        // value is different, so an update by mistake would be seen.
        const std::optional<SYSTEMTIME> other = KezUtilities::LocalSystemTime(*time + 3600);
        ASSERT_TRUE(other.has_value());
        // Set from code: the picker shows the new time, but record and label must stay as they
        // were.
        ASSERT_TRUE(c.picker->SetTime(&*other));
        EXPECT_EQ(m_page->GetTaskData(), before);
        EXPECT_EQ(c.label->GetTextColor(), colour);
        // A step of the user's is taken and marks the label.
        QDateTimeEdit* editor = c.picker->Editor();
        editor->setFocus();
        // Stepping the year moves the time forward by a large amount, so it stays in the future
        // and cannot fall back to the loaded value.
        editor->setCurrentSection(QDateTimeEdit::YearSection);
        QTest::keyClick(editor, Qt::Key_Up);
        const std::optional<std::int64_t> shown = kez::controls::TimeOfPicker(*c.picker);
        ASSERT_TRUE(shown.has_value());
        // Compared with what the picker shows after the key, which includes the hour added from
        // code before.
        EXPECT_EQ(c.picker == &m_page->m_dpTimeStart ? m_page->GetTaskData().m_i64Start
                                                     : m_page->GetTaskData().m_i64End,
                  *shown);
        EXPECT_EQ(c.label->GetTextColor(), Page::kColorChanged);
    }
}

TEST_F(DeploySchedulePage, AnExistingTaskKeepsItsAgentThatDidNotAnswer)
{
    TaskData data;
    data.m_strAgent = L"GONE";
    data.m_strName = L"Once";
    data.m_iTriggerMode = Page::eTriggerOnce;
    // Start and end are the same moment, as for a task that runs once.
    data.m_i64Start = data.m_i64End = Now() + 86400;
    OpenExisting(data);
    Deliver({});
    // The task's agent stays in the list and selected although nobody answered, so that opening
    // the sheet does not take the agent away from the task.
    EXPECT_EQ(AgentEntries(), (std::vector<std::wstring>{L"GONE", L"No deploy agent available"}));
    EXPECT_EQ(m_page->m_cbAgent.GetCurSel(), 0);
    EXPECT_EQ(Text(m_page->m_stNoteText), L"This deploy agent is currently not available!");
    EXPECT_EQ(Text(m_page->m_stVersionValue), L"N/A");

    // A second delivery with another agent adds it in alphabetical order but does not switch the
    // task over to it.
    Deliver({{L"Alpha", kCurrent}});
    EXPECT_EQ(AgentEntries(), (std::vector<std::wstring>{L"ALPHA", L"GONE"}));
    EXPECT_EQ(m_page->GetTaskData().m_strAgent, L"GONE");
}

TEST_F(DeploySchedulePage, AnExistingRealtimeTaskKeepsItsAgentAndItsSyncFlags)
{
    TaskData data;
    data.m_strAgent = L"ALPHA";
    data.m_strName = L"Mirror";
    data.m_iTriggerMode = Page::eTriggerRecurringForever;
    data.m_iIntervalUnit = Page::eUnitMinutes;
    data.m_iIntervalCount = 5;
    data.m_i64Start = Now() + 86400;
    data.m_bRealTime = true;
    data.m_bRealTimeDelete = true;
    // Two of the flags only, so both an expansion to all of them and a reset to none would be
    // noticed.
    data.m_uiSyncFlags = Page::eSyncKeywords | Page::eSyncUsersAndGroups;
    OpenExisting(data);
    Deliver({{L"Alpha", kCurrent}, {L"Beta", kCurrent}});
    // The title lacks the request to choose an agent, because the agent of an existing real-time
    // task is fixed.
    EXPECT_EQ(Text(m_page->m_gbDeployAgent), L"Deploy agent");
    EXPECT_FALSE(m_page->m_cbAgent.IsWindowEnabled());
    EXPECT_FALSE(m_page->m_rbScheduleEach.IsWindowEnabled());
    EXPECT_EQ(m_page->m_cbSyncKeywords.GetCheck(), BST_CHECKED);
    EXPECT_FALSE(m_page->m_cbSyncKeywords.IsWindowEnabled());
    // The boxes of an existing task cannot change its flags.
    m_page->CollectSyncFlags();
    // The boxes are disabled here, which for a new task would store nothing; an existing task
    // keeps the flags it was loaded with.
    EXPECT_EQ(m_page->GetTaskData().m_uiSyncFlags, data.m_uiSyncFlags);
    EXPECT_EQ(Page::GetIntervalToStore(m_page->GetTaskData()), Page::kRealTimeInterval);
}

// The one test that goes through the search itself: a running agent process is entered in the
// options and must then appear in the page by its own name.
TEST_F(DeploySchedulePage, TheSearchOffersARunningAgent)
{
    kez::test::agent::AgentProcess agent;
    ASSERT_TRUE(agent.Start()) << agent.ErrorText();
    CKezDbManagerOptions* stored = CKezDbManagerOptions::Instance();
    // A copy of the options, taken to be written back at the end, because the options object is
    // shared by the whole test program.
    COptionsAgentsDeploy saved = *stored->GetOptionsAgentsDeploy();
    COptionsAgentsDeploy options = saved;
    // With no ports to search and a single agent listed, the search asks only the process started
    // here, and the list of found agents is predictable.
    options.m_vecUDPPorts.clear();
    options.m_vecAgents = {CVAgent(L"127.0.0.1", L"", agent.UdpPort(), 100, 1)};
    stored->SetOptionsAgentsDeploy(options);

    // The options must be in place by now, because opening the sheet starts the first search.
    OpenNew(false);
    EXPECT_EQ(AgentEntries(), (std::vector<std::wstring>{L"Not set", L"AGENT1"}));
    SelectAgent(L"AGENT1");
    EXPECT_NE(Text(m_page->m_stVersionValue), L"N/A");
    EXPECT_TRUE(m_sheet->m_DeployAgentInfo.m_bAvailable);
    EXPECT_TRUE(m_sheet->m_bDeployAgentToRegister);
    // The search uses the agent's UDP port, but the sheet must end up with the TCP port, which the
    // agent reports in its answer.
    EXPECT_EQ(m_sheet->m_addrDeployAgent.get_port_number(), agent.TcpPort());

    // Restored before the agent is stopped, so later tests find the options as they were.
    stored->SetOptionsAgentsDeploy(saved);
    EXPECT_EQ(agent.Stop(), 0);
}

} // namespace
