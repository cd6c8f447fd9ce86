// The Tavik clean-up page over the embedded server "Studio": the two clean-up tasks written
// new and updated, their stored values shown, the delete-now row and the Finish questions.

#include "base/abstractdata/DBTask.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VCleanupTaskCommands.h"
#include "gui/import/TavikImportPgDelete.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/MessageBoxResponder.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

namespace {

using DeletePage = CTavikImportPgDelete;

constexpr std::int64_t kDay = 86400;

// Today's local midnight plus the seconds.
std::int64_t TodayPlus(std::int64_t seconds)
{
    // mktime does the calendar work, so whole days go into tm_mday and only the rest is added as
    // seconds. TodayPlus(90000) is day + 1 at midnight plus 3600, that is 01:00 tomorrow. Adding
    // 86400 to midnight instead would be an hour off across a clock change.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // -1 lets mktime find out whether summer time holds on the target day; the flag that
    // localtime_r set belongs to the current moment.
    local.tm_isdst = -1;
    // The day may run past the end of the month; mktime normalises it, so January 32 becomes
    // February 1.
    local.tm_mday += static_cast<int>(seconds / kDay);
    return static_cast<std::int64_t>(std::mktime(&local)) + seconds % kDay;
}

// Builds the INSERT that puts a task into the scheduler table before the page opens. The values
// must keep the order of the column list. The task id goes in as it stands, while the application
// id gets its braces here. The interval may be negative, as calendar intervals such as monthly
// (-1) are stored as codes and not as seconds.
std::string TaskStatement(const wchar_t* id, const char* name, std::int32_t interval, const std::string& command)
{
    return "INSERT [TaskID],ApplicationID,Host,Name,Command,StartDateTime,EndDateTime,Interval,Cleanup,OwnerID,Note,"
           "CreationDate,ModificationDate INTO [sys_Scheduler_Task] VALUES (" +
           kez::utils::WideToNarrow(id) + ",{" + kez::utils::WideToNarrow(DeletePage::kApplicationId) +
           "},'localhost','" + name + "','" + command + "',#1700000000#,#0#," + std::to_string(interval) +
           ",0,1,'',#1700000000#,#1700000000#)";
}

// Fixture for the page tests. A test seeds its rows and picks the console user first, then calls
// AttachConsole, sets up a message box responder if it expects questions, and calls Open last.
// Results are checked on the page's controls and on the tasks read back from the server.
class TavikDeletePageTest : public kez::test::StudioServerTest
{
protected:
    TavikDeletePageTest() : StudioServerTest("tavik delete page test") {}

    // A fatal failure in a helper only leaves that helper. The wrapper passes it on to SetUp, and
    // GoogleTest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartStudio()); }

    void TearDown() override
    {
        // The sheet goes first and the events still queued are handled next, both while the base
        // fixture is in place; its TearDown therefore has to stay last. A test that never called
        // Open has a null sheet and skips the first step.
        if (m_sheet && m_sheet->GetSafeHwnd())
            m_sheet->DestroyWindow();
        m_sheet = nullptr;
        QCoreApplication::processEvents();
        StudioServerTest::TearDown();
    }

    // Runs the statement directly on the engine as admin, so seeding doesn't depend on the rights
    // of consoleUser. Callers wrap it in ASSERT_NO_FATAL_FAILURE, because the ASSERT here ends
    // only Seed.
    void Seed(const std::string& statement)
    {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->ExecuteRql(admin, statement, result, error)) << error.GetText();
    }

    // Returns a page that lives inside the sheet, so the reference is good only until the sheet is
    // destroyed. Call it once per test: a second call would overwrite m_sheet, and TearDown would
    // destroy only the later window. The check is an EXPECT because ASSERT macros need a function
    // returning void.
    DeletePage& Open()
    {
        m_sheet = new CTavikImportSheet(AfxGetMainWnd());
        // The destination is handed straight to the connect page before the wizard is created, so
        // the test can jump to the delete page without working through the pages before it.
        m_sheet->m_pgConnect.SetVerifiedDestination(serverId);
        EXPECT_TRUE(m_sheet->CreateWizard(AfxGetMainWnd()));
        m_sheet->SetActivePage(&m_sheet->m_pgDelete);
        QCoreApplication::processEvents();
        return m_sheet->m_pgDelete;
    }

    // Reads the task back by its id alone, so the tests compare what was stored and not what the
    // page holds in memory.
    CDBTask Stored(const wchar_t* id)
    {
        CDBTask task;
        task.TaskID = CUUID(kez::utils::WideToNarrow(id).c_str());
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(CDBTask::ReadTask(connection.get(), task, error)) << error.GetText();
        return task;
    }

    // A missing control gives an empty text, so a wrong id shows up as a failed comparison. Combo
    // and Enabled use the control without that check and need an id that exists on the page.
    static std::wstring Text(const DeletePage& page, int id)
    {
        std::wstring text;
        if (CWnd* control = page.GetDlgItem(id))
            control->GetWindowText(text);
        return text;
    }
    static CComboBox& Combo(const DeletePage& page, int id) { return *static_cast<CComboBox*>(page.GetDlgItem(id)); }
    // Gives an empty text when nothing is selected, since GetCurSel is then -1.
    static std::wstring Selected(const DeletePage& page, int id)
    {
        CComboBox& combo = Combo(page, id);
        std::wstring text;
        if (combo.GetCurSel() >= 0)
            combo.GetLBText(combo.GetCurSel(), text);
        return text;
    }
    static bool Enabled(const DeletePage& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    CTavikImportSheet* m_sheet = nullptr;
};

TEST(TavikDeleteUnits, ExpirationAndIntervalSplits)
{
    struct SSplit
    {
        int index;
        std::uint32_t seconds, number, unit;
    };
    // The largest unit that divides the seconds exactly wins: 8 * 604800 is shown as 2 times
    // 2419200, not as 8 weeks. One second more fits no unit, so the number keeps the plain seconds
    // and the unit is 0. Zero fits them all and takes the largest, 31536000. The index picks the
    // set of units, 0 for the data task and 1 for the change log.
    const SSplit splits[] = {
        {0, 1209600, 2, 604800},        {0, 8 * 604800, 2, 2419200}, {0, 8 * 604800 + 1, 8 * 604800 + 1, 0},
        {0, 2 * 31536000, 2, 31536000}, {0, 0, 0, 31536000},         {0, 3 * 604800, 3, 604800},
        {1, 86400, 1, 86400},           {1, 3 * 3600, 3, 3600},      {1, 90, 90, 0},
    };
    for (const SSplit& s : splits) {
        SCOPED_TRACE(testing::Message() << s.index << " " << s.seconds);
        std::uint32_t number = 0, unit = 0;
        DeletePage::SplitExpirationInterval(s.index, s.seconds, number, unit);
        EXPECT_EQ(number, s.number);
        EXPECT_EQ(unit, s.unit);
    }

    struct SInterval
    {
        std::int32_t interval;
        int position;
        std::uint32_t each;
    };
    // Position is the row in the unit box. The negative codes have rows of their own with a count
    // of 1, and they don't follow the order of the codes: -7 is row 6, -5 is row 7. The code -4
    // has no row and gives -1. Seconds are split into weeks, days or hours, so 172800 is row 1
    // with 2, while 0 and 60 both end as one hour.
    const SInterval intervals[] = {{-1, 3, 1}, {-2, 4, 1},  {-3, 5, 1},      {-7, 6, 1},     {-5, 7, 1},   {-6, 8, 1},
                                   {0, 0, 1},  {-4, -1, 1}, {1209600, 2, 2}, {172800, 1, 2}, {7200, 0, 2}, {60, 0, 1}};
    for (const SInterval& i : intervals) {
        SCOPED_TRACE(i.interval);
        // No expected position is -2, so a call that leaves the variable untouched fails.
        int position = -2;
        std::uint32_t each = 1;
        DeletePage::SplitTaskInterval(i.interval, position, each);
        EXPECT_EQ(position, i.position);
        EXPECT_EQ(each, i.each);
    }

    // Code 5 stands for weeks and is multiplied: 2 * 604800 = 1209600. Codes 9 and 10 give
    // calendar intervals, where the count of 4 has no effect. Code 12 has no interval at all.
    EXPECT_EQ(DeletePage::IntervalOfUnitCode(5, 2), 1209600);
    EXPECT_EQ(DeletePage::IntervalOfUnitCode(9, 4), -7);
    EXPECT_EQ(DeletePage::IntervalOfUnitCode(10, 4), -5);
    EXPECT_EQ(DeletePage::IntervalOfUnitCode(12, 1), std::nullopt);
}

TEST_F(TavikDeletePageTest, FinishWritesBothNewTasks)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    kez::test::MessageBoxResponder boxes(IDYES);
    DeletePage& page = Open();
    EXPECT_EQ(Selected(page, DeletePage::IDC_CB_DATA_EACH_UNIT), L"week(s)");
    EXPECT_EQ(Selected(page, DeletePage::IDC_CB_LOG_EACH_UNIT), L"day(s)");
    ASSERT_TRUE(page.OnWizardFinish());
    ASSERT_FALSE(boxes.Boxes().empty());
    // rfind with position 0 looks only at the start of the text, so this is a prefix check and the
    // rest of the message stays open.
    EXPECT_EQ(boxes.Last().text.rfind(L"Important!\n\nMake sure Tavik cleanup tasks are enabled!", 0), 0u);

    struct SExpected
    {
        const wchar_t* id;
        const wchar_t* name;
        std::int64_t start;
        std::int32_t interval;
    };
    // With nothing seeded these are the page's own defaults: data clean-up weekly from tomorrow's
    // midnight, change-log clean-up daily and starting an hour later.
    const SExpected expected[2] = {
        {DeletePage::kDataTaskId, L"Tavik data cleanup task", TodayPlus(kDay), 604800},
        {DeletePage::kChangelogTaskId, L"Tavik changelog cleanup task", TodayPlus(kDay + 3600), 86400}};
    for (const SExpected& e : expected) {
        SCOPED_TRACE(kez::utils::WideToUtf8(e.name));
        const CDBTask task = Stored(e.id);
        EXPECT_EQ(task.Name, e.name);
        EXPECT_EQ(task.StartDateTime, e.start);
        EXPECT_EQ(task.Interval, e.interval);
        EXPECT_EQ(task.Host, L"localhost");
        EXPECT_EQ(task.ApplicationID, CUUID(kez::utils::WideToNarrow(DeletePage::kApplicationId).c_str()));
        EXPECT_FALSE(task.Cleanup);
        EXPECT_FALSE(task.Paused);
    }
    // The stored command is parsed by the command class again, so the test checks its settings and
    // doesn't depend on how the text is laid out. The default expiration is two weeks for data and
    // one day for the change log.
    const NVCommands::CVCleanupTavikDataelementsTaskCommand data(
        kez::utils::WideToUtf8(Stored(DeletePage::kDataTaskId).Command));
    EXPECT_EQ(data.GetExpirationInterval(), 1209600u);
    EXPECT_FALSE(data.GetCleanupLibraryElements());
    EXPECT_FALSE(data.GetIntegrityCleanup());
    const NVCommands::CVCleanupTavikChangelogTaskCommand log(
        kez::utils::WideToUtf8(Stored(DeletePage::kChangelogTaskId).Command));
    EXPECT_EQ(log.GetExpirationInterval(), 86400u);

    // A second Finish updates the same rows.
    EXPECT_TRUE(page.OnWizardFinish());
    EXPECT_EQ(page.GetTask(0).TaskID, CUUID(kez::utils::WideToNarrow(DeletePage::kDataTaskId).c_str()));
}

// The stored tasks are shown and updated, for a user outside the administrators too.
class TavikDeleteStoredTasksTest : public TavikDeletePageTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(TavikDeleteStoredTasksTest, AreShownAndUpdated)
{
    // The values are chosen to need converting on the page: 8 weeks must appear as 2 month(s), 3 *
    // 3600 as 3 hour(s), the interval -1 as monthly and 172800 as every 2 days.
    NVCommands::CVCleanupTavikDataelementsTaskCommand data;
    data.SetExpirationInterval(8 * 604800);
    data.SetCleanupLibraryElements(true);
    data.SetIntegrityCleanup(true);
    NVCommands::CVCleanupTavikChangelogTaskCommand log;
    log.SetExpirationInterval(3 * 3600);
    ASSERT_NO_FATAL_FAILURE(Seed(TaskStatement(DeletePage::kDataTaskId, "Tavik data cleanup task", -1, data.GetXML())));
    ASSERT_NO_FATAL_FAILURE(
        Seed(TaskStatement(DeletePage::kChangelogTaskId, "Tavik changelog cleanup task", 172800, log.GetXML())));
    // The user has to be set, and paul's account added, before AttachConsole.
    consoleUser = GetParam();
    if (consoleUser == "paul") {
        ASSERT_NO_FATAL_FAILURE(AddPaul());
    }
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    kez::test::MessageBoxResponder boxes(IDYES);
    DeletePage& page = Open();
    EXPECT_EQ(Selected(page, DeletePage::IDC_CB_DATA_EACH_UNIT), L"monthly");
    // A calendar interval has no count, so the number field and its spin button are disabled.
    EXPECT_FALSE(Enabled(page, DeletePage::IDC_ED_DATA_EACH));
    EXPECT_FALSE(Enabled(page, DeletePage::IDC_SP_DATA_EACH));
    EXPECT_EQ(Text(page, DeletePage::IDC_ED_DATA_EXPIRATION), L"2");
    EXPECT_EQ(Selected(page, DeletePage::IDC_CB_DATA_EXPIRATION_UNIT), L"month(s)");
    EXPECT_EQ(static_cast<CCheckButton*>(page.GetDlgItem(DeletePage::IDC_CH_DATA_LIBRARY))->GetCheck(), BST_CHECKED);
    EXPECT_EQ(static_cast<CCheckButton*>(page.GetDlgItem(DeletePage::IDC_CH_DATA_INTEGRITY))->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Selected(page, DeletePage::IDC_CB_LOG_EACH_UNIT), L"day(s)");
    EXPECT_EQ(Text(page, DeletePage::IDC_ED_LOG_EACH), L"2");
    EXPECT_EQ(Text(page, DeletePage::IDC_ED_LOG_EXPIRATION), L"3");
    EXPECT_EQ(Selected(page, DeletePage::IDC_CB_LOG_EXPIRATION_UNIT), L"hour(s)");
    // The next monthly run, with its date between brackets.
    const std::wstring trigger = Text(page, DeletePage::IDC_ST_DATA_TRIGGER);
    // The real text depends on when the test runs, so only this fixed text is ruled out and the
    // opening bracket looked for.
    EXPECT_NE(trigger, L"Triggers in: 5d, 7m and 13s");
    EXPECT_NE(trigger.find(L" ("), std::wstring::npos) << kez::utils::WideToUtf8(trigger);

    // Row 1 is days. The number field still says 3, so 3 hours become 3 days, 259200 seconds.
    Combo(page, DeletePage::IDC_CB_LOG_EXPIRATION_UNIT).SetCurSel(1);
    ASSERT_TRUE(page.OnWizardFinish());
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    const NVCommands::CVCleanupTavikChangelogTaskCommand stored(
        kez::utils::WideToUtf8(Stored(DeletePage::kChangelogTaskId).Command));
    EXPECT_EQ(stored.GetExpirationInterval(), 3u * 86400);
    // The monthly code must come through Finish unchanged and not be turned into seconds.
    EXPECT_EQ(Stored(DeletePage::kDataTaskId).Interval, -1);
}

INSTANTIATE_TEST_SUITE_P(Users, TavikDeleteStoredTasksTest, testing::Values("Administrator", "paul"));

// Finish writes both tasks; started a moment ago, the server's task runner carries them out:
// the old elements with their links and the old change-log rows go, the new ones stay.
TEST_F(TavikDeletePageTest, WrittenTasksAreCarriedOutByTheServer)
{
    // Taken once, so that the seeded rows, the start time and the expected values all share the
    // same second. Thirty days is well past the default data expiration of two weeks.
    const std::int64_t now = std::time(nullptr);
    const std::int64_t old = now - 30 * kDay;
    const auto braced = [](const CUUID& id) { return "{" + id.ToString() + "}"; };
    ASSERT_NO_FATAL_FAILURE(Seed("RQL REP #0#, '', " + braced(kez::tavik::RowUuidOfKind(1)) +
                                 " $ INSERT [KindID], Name INTO [tvk_ElementKind] VALUES (1, 'k')"));
    // Elements 1 and 2 old, 3 and 4 new, none in the library.
    for (const int id : {1, 2, 3, 4})
        ASSERT_NO_FATAL_FAILURE(Seed("RQL REP #0#, '', " + braced(kez::tavik::RowUuidOfElement(id)) +
                                     " $ INSERT [ElementID], KindID, Name, IsLibrary, Created, Modified INTO "
                                     "[tvk_DataElement] VALUES (" +
                                     std::to_string(id) + ", 1, 'e', 0, #" + std::to_string(old) + "#, #" +
                                     std::to_string(id <= 2 ? old : now) + "#)"));
    // Link 1 to 3 joins an old element to a new one and must go with its parent although its child
    // stays. Link 3 to 4 joins two new ones and must remain.
    for (const auto& [parent, child] : {std::pair{1, 3}, std::pair{3, 4}})
        ASSERT_NO_FATAL_FAILURE(Seed("RQL REP #0#, '', " + braced(kez::tavik::RowUuidOfLink(parent, child)) +
                                     " $ INSERT [ParentID], ChildID, Position INTO [tvk_ElementLink] VALUES (" +
                                     std::to_string(parent) + ", " + std::to_string(child) + ", 0)"));
    // Three days is beyond the change log's default expiration of one day, so only the row of this
    // moment may stay.
    for (const std::int64_t at : {now - 3 * kDay, now})
        ASSERT_NO_FATAL_FAILURE(Seed("INSERT [ChangedAt], TableName, Action, Rows INTO [tvk_ChangeLog] VALUES (#" +
                                     std::to_string(at) + "#, 'tvk_DataElement', 1, 4)"));

    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    kez::test::MessageBoxResponder boxes(IDYES);
    DeletePage& page = Open();
    // The defaults would start tomorrow. Five seconds ago makes both tasks due as soon as they are
    // written.
    const std::int64_t start = now - 5;
    const std::optional<SYSTEMTIME> local = KezUtilities::LocalSystemTime(start);
    ASSERT_TRUE(local);
    for (const int id : {DeletePage::IDC_DP_DATA_START, DeletePage::IDC_DP_LOG_START})
        static_cast<CDateTimeCtrl*>(page.GetDlgItem(id))->SetTime(&*local);
    ASSERT_TRUE(page.OnWizardFinish());
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(Stored(DeletePage::kDataTaskId).StartDateTime, start);
    EXPECT_EQ(Stored(DeletePage::kChangelogTaskId).StartDateTime, start);

    // Collects the first column as a set, so the order of the rows doesn't matter, but duplicates
    // would not be noticed either.
    const auto column = [&](const std::string& statement) {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->ExecuteRql(admin, statement, result, error)) << error.GetText();
        std::set<std::int64_t> values;
        for (const auto& row : result.rows)
            values.insert(row.values.at(0).AsInt64());
        return values;
    };
    const auto elements = [&] { return column("SELECT [ElementID] FROM [tvk_DataElement]"); };
    // Both seeded rows have action 1; the filter keeps log rows of other actions out of the
    // comparison.
    const auto changes = [&] { return column("SELECT [ChangedAt] FROM [tvk_ChangeLog] WHERE Action = 1"); };
    // qWaitFor goes on handling events while it polls, for at most 20 seconds, and returns as soon
    // as both tables match. The comparisons are repeated after it so that a timeout also prints
    // what was really there.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return elements() == std::set<std::int64_t>{3, 4} && changes() == std::set<std::int64_t>{now};
        },
        20000));
    EXPECT_EQ(elements(), (std::set<std::int64_t>{3, 4}));
    EXPECT_EQ(changes(), (std::set<std::int64_t>{now}));
    EXPECT_EQ(column("SELECT [ParentID] FROM [tvk_ElementLink]"), (std::set<std::int64_t>{3}));
    // The clean-up removes elements, not their kind, even though two elements of that kind are
    // gone.
    EXPECT_EQ(column("SELECT [KindID] FROM [tvk_ElementKind]").size(), 1u);
}

TEST_F(TavikDeletePageTest, ExpirationWithoutAUnitIsShownInSeconds)
{
    NVCommands::CVCleanupTavikDataelementsTaskCommand data;
    data.SetExpirationInterval(8 * 604800 + 1);
    ASSERT_NO_FATAL_FAILURE(
        Seed(TaskStatement(DeletePage::kDataTaskId, "Tavik data cleanup task", 604800, data.GetXML())));
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    DeletePage& page = Open();
    // 8 * 604800 + 1 = 4838401 divides by no unit, so the seconds are shown unchanged and the unit
    // box has no selection.
    EXPECT_EQ(Text(page, DeletePage::IDC_ED_DATA_EXPIRATION), L"4838401");
    EXPECT_EQ(Combo(page, DeletePage::IDC_CB_DATA_EXPIRATION_UNIT).GetCurSel(), -1);
}

TEST_F(TavikDeletePageTest, NewTasksNeedAnAdministrator)
{
    ASSERT_NO_FATAL_FAILURE(AddPaul());
    consoleUser = "paul";
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    // IDNO answers the closing question, so the wizard stays open and OnWizardFinish returns
    // false.
    kez::test::MessageBoxResponder boxes(IDNO);
    DeletePage& page = Open();
    EXPECT_FALSE(page.OnWizardFinish());
    const auto shown = boxes.Boxes();
    // Two boxes in all, in this order: the refusal, then a single question about closing, although
    // two tasks were due to be written.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"You must be logged in as a member of group 'Administrator'\nto be able to schedule or "
                             L"modify a Tavik changelog cleanup task");
    EXPECT_EQ(shown[0].caption, L"Note");
    EXPECT_EQ(shown[1].text, L"Adding the cleanup task failed!\nClose the wizard anyway?");
}

TEST_F(TavikDeletePageTest, UnscheduledDataTaskAsksOnFinish)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    kez::test::MessageBoxResponder boxes(IDNO);
    DeletePage& page = Open();
    auto& schedule = *static_cast<CCheckButton*>(page.GetDlgItem(DeletePage::IDC_CH_SCHEDULE_DATA));
    // SetCheck only changes the state. The WM_COMMAND with notification code 0, BN_CLICKED, is
    // sent by hand so that the page reacts as it does to a real click.
    schedule.SetCheck(BST_UNCHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(DeletePage::IDC_CH_SCHEDULE_DATA, 0),
                     reinterpret_cast<LPARAM>(schedule.GetSafeHwnd()));
    EXPECT_EQ(Text(page, DeletePage::IDC_ST_DATA_TRIGGER), L"(Not scheduled)");
    EXPECT_FALSE(Enabled(page, DeletePage::IDC_DP_DATA_START));
    EXPECT_FALSE(Enabled(page, DeletePage::IDC_ED_DATA_EACH));
    EXPECT_FALSE(page.OnWizardFinish());
    EXPECT_EQ(boxes.Last().text, L"Are you sure to close this wizard, without defining a Tavik data cleanup task?");
    // Answering No takes the choice back: the box is checked again and the start field is usable.
    EXPECT_EQ(schedule.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(Enabled(page, DeletePage::IDC_DP_DATA_START));
}

TEST_F(TavikDeletePageTest, DeleteNowAndProgress)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    DeletePage& page = Open();
    // No outdated elements and no integrity clean-up: nothing to do.
    page.UpdateDialogControls(&page, FALSE);
    EXPECT_FALSE(Enabled(page, DeletePage::IDC_PB_DELETE_NOW));
    page.GetDlgItem(DeletePage::IDC_ED_DELETE_AGE)->SetWindowTextW(L"0");
    // The command is sent although the button was disabled, so the handler itself must also
    // decline to start a thread when there is nothing to delete.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(DeletePage::IDC_PB_DELETE_NOW, 0), 0);
    EXPECT_FALSE(m_sheet->IsRunningByThread());

    // The data holds a total of 10 with 5 done, shown as 50%. The handler is called directly, so
    // no delete thread is needed.
    auto* progress = new TalmoQZImporterWrapper::IImporter::SProgressData{L"Deleting", 10, 5};
    page.OnDeleteProgress(5, progress);
    EXPECT_EQ(Text(page, DeletePage::IDC_PR_DELETE), L"50%  (5/10)");
    // -1 marks the end of the run: the row shows the full total, 10 of 10, even though the data
    // still says 3.
    page.OnDeleteProgress(-1, new TalmoQZImporterWrapper::IImporter::SProgressData{L"Deleting", 10, 3});
    EXPECT_EQ(Text(page, DeletePage::IDC_PR_DELETE), L"100%  (10/10)");
}

} // namespace
