// The session limit and shutdown task rows of the online sessions window with their dialogs.

#include "gui/sessions/OnlineUsersFixture.h"

#include "base/abstractdata/DBTask.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VStartShutdownTaskCommand.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/sessions/DlgSessionLimit.h"
#include "gui/users/DBTaskScheduleControls.h"
#include "gui/users/DlgShutdownTask.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

namespace kez::sessions::test {
namespace {

using kez::users::CDBTaskScheduleControls;

// The user's steps in the shutdown task dialog.
struct STaskDialog
{
    // Only a reference, so the helper must not outlive the dialog; the tests create it inside the
    // callback that runs while the dialog is open.
    CDlgShutdownTask& dialog;

    CWnd* Item(int id) const { return dialog.GetDlgItem(id); }
    // Picks a combo entry by its item data, so that a test depends neither on the entry's text nor
    // on its position.
    void Choose(int id, DWORD_PTR data) const
    {
        auto* combo = static_cast<CComboBox*>(Item(id));
        const int index = CDBTaskScheduleControls::FindItemData(*combo, data);
        // A missing entry gives a negative index. The fatal failure leaves only this function; the
        // steps after it in the test still run.
        ASSERT_GE(index, 0) << "no entry " << data;
        combo->SetCurSel(index);
        // SetCurSel does not notify the parent, so the selection change is sent by hand. Without
        // it the dialog would not take over the new value.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)->m_hWnd));
    }
    // The state is flipped first and the click reported afterwards, since SetCheck alone sends no
    // command. The 0 in the high word is BN_CLICKED.
    void ToggleUse() const
    {
        auto* box = static_cast<CCheckButton*>(Item(CDlgShutdownTask::IDC_CB_USE));
        box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgShutdownTask::IDC_CB_USE, 0), 0);
    }
    void TypeCount(const wchar_t* text) const { Item(CDlgShutdownTask::IDC_ED_INTERVAL_EACH)->SetWindowTextW(text); }
    bool CanPressOK() const { return Item(IDOK)->IsWindowEnabled() != FALSE; }
    // Sends the command to the dialog and not a click to the button, so it arrives even when the
    // button is disabled.
    void PressOK() const { dialog.SendMessage(WM_COMMAND, IDOK, 0); }
};

// Reads the task from the server through the given connection, past the window and its dialog. A
// failed read marks the test as failed but still returns the task object.
CDBTask ReadBack(const CKezDbI* session)
{
    CDBTask task;
    task.TaskID = CUUID(kTaskId);
    CVDBConstants::DBERROR error;
    EXPECT_TRUE(CDBTask::ReadTask(session, task, error)) << error.GetText();
    return task;
}

// Goes through the dialog twice, first without a stored task and then with the one just written.
// After each pass it compares what the dialog showed at opening, what the server stores and what
// the window's task row says.
TEST_F(OnlineUsersTest, TheTaskDialogWritesTheTaskAndThenUpdatesIt)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_TASK_TEXT), L"No shutdown task scheduled yet.");
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_TASK), L"Schedule...");
    EXPECT_TRUE(window->GetTaskButton().IsWindowVisible());

    // A new task: scheduled, recurring forever every 2 weeks.
    SShutdownTaskSettings opened{};
    // The first function opens the dialog and returns only when it has closed, the second acts
    // while it is open. The second therefore has to end the dialog.
    ASSERT_TRUE(WithModal<CDlgShutdownTask>(
        [&] { window->OnPbModifyShutdownTask(); },
        [&](CDlgShutdownTask& dialog) {
            // Copied before the first step, so that it holds what the dialog opened with; the
            // checks follow once it has closed.
            opened = dialog.GetWorkingSettings();
            const STaskDialog user{dialog};
            user.ToggleUse();
            user.Choose(CDlgShutdownTask::IDC_CB_TRIGGER_MODE, CDBTask::eTriggerModeRecurringForever);
            user.Choose(CDlgShutdownTask::IDC_CB_INTERVAL_EACH_UNIT, CDBTask::eIntervalUnitWeeks);
            user.TypeCount(L"2");
            user.PressOK();
        }));
    // A new task starts out paused, so ToggleUse above schedules it.
    EXPECT_TRUE(opened.paused);
    EXPECT_EQ(opened.triggerMode, static_cast<std::uint32_t>(CDBTask::eTriggerModeOnce));
    EXPECT_EQ(opened.notificationMode, 3u);
    // 52 weeks of 604800 seconds: 52 * 604800 = 31449600.
    EXPECT_EQ(opened.end - opened.start, 31449600);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;

    CDBTask stored = ReadBack(connection.get());
    EXPECT_EQ(stored.Name, L"Shutdown task (Recurring forever)");
    EXPECT_EQ(stored.StartDateTime, opened.start);
    // Recurring forever is stored as an end of 0, although the dialog opened with a real end date.
    EXPECT_EQ(stored.EndDateTime, 0);
    // Two weeks in seconds: 2 * 604800 = 1209600.
    EXPECT_EQ(stored.Interval, 1209600);
    EXPECT_FALSE(stored.Paused);
    EXPECT_FALSE(stored.Cleanup);
    EXPECT_EQ(stored.Note, L"Shutdown task; please do not delete");
    EXPECT_EQ(stored.Host, L"localhost");
    EXPECT_EQ(stored.ApplicationID, CUUID("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"));
    // The warnings are stored inside the command text, so it is parsed again to see what
    // notification mode 3 stands for: 1800, 600 and 300.
    const NVCommands::CVStartShutdownTaskCommand command(kez::utils::ToUtf8(stored.Command));
    EXPECT_EQ(command.GetMessage(), L"Scheduled server shutdown in");
    EXPECT_EQ(command.GetMessageStart(), 1800u);
    EXPECT_EQ(command.GetMessageInterval(), 600u);
    EXPECT_EQ(command.GetMessageAtLeast(), 300u);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_TASK), L"Modify...");
    EXPECT_TRUE(window->IsCountdownRunning());
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_TASK_TEXT).rfind(L"Triggers in ", 0), 0u);
    EXPECT_EQ(window->GetTaskText().GetTextColor(), CDlgOnlineUsers::kGreen);

    // The stored task opens as written; pausing it with the quickest warning updates the row.
    ASSERT_TRUE(WithModal<CDlgShutdownTask>([&] { window->OnPbModifyShutdownTask(); },
                                            [&](CDlgShutdownTask& dialog) {
                                                opened = dialog.GetWorkingSettings();
                                                const STaskDialog user{dialog};
                                                user.Choose(CDlgShutdownTask::IDC_CB_MESSAGE_MODE, 1);
                                                user.ToggleUse();
                                                user.PressOK();
                                            }));
    EXPECT_FALSE(opened.paused);
    // The mode, the unit and the count are recovered from the stored end and interval: 0 gives
    // "forever", and 1209600 gives 2 weeks.
    EXPECT_EQ(opened.triggerMode, static_cast<std::uint32_t>(CDBTask::eTriggerModeRecurringForever));
    EXPECT_EQ(opened.intervalUnit, static_cast<std::uint32_t>(CDBTask::eIntervalUnitWeeks));
    EXPECT_EQ(opened.intervalCount, 2u);
    EXPECT_EQ(opened.notificationMode, 3u);
    stored = ReadBack(connection.get());
    EXPECT_TRUE(stored.Paused);
    // Pausing keeps the schedule, so that the task can be resumed with the same interval.
    EXPECT_EQ(stored.Interval, 1209600);
    const NVCommands::CVStartShutdownTaskCommand quick(kez::utils::ToUtf8(stored.Command));
    // Mode 1 sets the start of the messages to 0 but keeps the 300 of mode 3 as the least.
    EXPECT_EQ(quick.GetMessageStart(), 0u);
    EXPECT_EQ(quick.GetMessageAtLeast(), 300u);
    // A paused task counts as not scheduled: the row in the table stays, yet the text, the button
    // and the countdown go back.
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_TASK_TEXT), L"Shutdown task not scheduled.");
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_TASK), L"Schedule...");
    EXPECT_FALSE(window->IsCountdownRunning());
}

TEST_F(OnlineUsersTest, ANewTaskLeftPausedIsStoredPaused)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WithModal<CDlgShutdownTask>([&] { window->OnPbModifyShutdownTask(); },
                                            [&](CDlgShutdownTask& dialog) {
                                                const STaskDialog user{dialog};
                                                // A change, so that OK is enabled; the task stays paused.
                                                user.Choose(CDlgShutdownTask::IDC_CB_MESSAGE_MODE, 0);
                                                user.PressOK();
                                            }));
    const CDBTask stored = ReadBack(connection.get());
    // The task was never toggled, so it keeps the paused state with which a new one opens.
    EXPECT_TRUE(stored.Paused);
    EXPECT_EQ(stored.Name, L"Shutdown task (Once)");
    // A task that runs once ends when it starts, and its interval is stored as 1.
    EXPECT_EQ(stored.EndDateTime, stored.StartDateTime);
    EXPECT_EQ(stored.Interval, 1);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_TASK), L"Schedule...");
}

// Needs neither a window nor a server, since the conversion from settings to task is made of
// static functions.
TEST(OnlineUsersTaskRecord, EachModeAndUnitGivesItsNameEndAndInterval)
{
    constexpr std::int64_t start = 1715774400;
    // 30 days after the start, so that the end column shows which mode took the start, which the
    // end and which 0.
    constexpr std::int64_t end = start + 86400 * 30;
    // Units of fixed length are stored in seconds: 6 hours are 6 * 3600 = 21600, 90 minutes are 90
    // * 60 = 5400. The quarterly and yearly units have no fixed length and become negative
    // numbers, here -7 and -6. 4000 weeks would be 2419200000 seconds, more than the 2147483647
    // that a 32-bit interval holds, so the settings are refused.
    const struct
    {
        std::uint32_t mode, unit, count;
        bool valid;
        const wchar_t* name;
        std::int64_t end;
        std::int32_t interval;
    } cases[] = {
        {CDBTask::eTriggerModeOnce, CDBTask::eIntervalUnitDays, 1, true, L"Shutdown task (Once)", start, 1},
        {CDBTask::eTriggerModeRecurring, CDBTask::eIntervalUnitHours, 6, true, L"Shutdown task (Recurring)", end,
         21600},
        {CDBTask::eTriggerModeRecurringForever, CDBTask::eIntervalUnitWeeks, 2, true,
         L"Shutdown task (Recurring forever)", 0, 1209600},
        {CDBTask::eTriggerModeRecurring, CDBTask::eIntervalUnitMinutes, 90, true, L"Shutdown task (Recurring)", end,
         5400},
        {CDBTask::eTriggerModeRecurring, CDBTask::eIntervalUnitQuarterlyUltimo, 1, true, L"Shutdown task (Recurring)",
         end, -7},
        {CDBTask::eTriggerModeRecurringForever, CDBTask::eIntervalUnitYearly, 1, true,
         L"Shutdown task (Recurring forever)", 0, -6},
        // Beyond the stored interval's range, and modes the dialog never gives.
        {CDBTask::eTriggerModeRecurring, CDBTask::eIntervalUnitWeeks, 4000, false, L"", 0, 0},
        {CDBTask::eTriggerModeRecurring, CDBTask::eIntervalUnitNone, 1, false, L"", 0, 0},
        {CDBTask::eTriggerModeOnceImmediate, CDBTask::eIntervalUnitDays, 1, false, L"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.unit << "/" << c.count);
        CDBTask task = CDlgOnlineUsers::MakeNewShutdownTask();
        // Notification mode 4 differs from the 3 a new task opens with, so reading back 4 proves
        // that it came from these settings.
        const SShutdownTaskSettings settings{false, c.mode, c.unit, c.count, start, end, 4};
        ASSERT_EQ(CDlgOnlineUsers::BuildShutdownTask(settings, task), c.valid);
        // For refused settings only the return value matters; the other columns of those cases are
        // placeholders.
        if (!c.valid)
            continue;
        EXPECT_EQ(task.Name, c.name);
        EXPECT_EQ(task.StartDateTime, start);
        EXPECT_EQ(task.EndDateTime, c.end);
        EXPECT_EQ(task.Interval, c.interval);
        EXPECT_FALSE(task.Cleanup);
        // The stored command reads back as the same preset.
        EXPECT_EQ(CDlgOnlineUsers::MakeShutdownTaskSettings(&task).notificationMode, 4u);
    }
}

// A failure names the server's text, with its codes only when one of them is not zero; the
// task row keeps to one line.
TEST(OnlineUsersTaskTexts, FailuresShowTheCodesOnlyWhenOneIsSet)
{
    using DBERROR = CVDBConstants::DBERROR;
    using Detail = DBERROR::Detail;
    // One error gives two texts: the row has to fit on one line and puts the codes behind a dash,
    // while the reason sets them apart with a blank line.
    struct Case
    {
        const char* what;
        DBERROR error;
        std::wstring row;
        std::wstring reason;
    };
    // One code other than zero brings out all four, as in [0,0,0,-8]. The error's first number,
    // -32768 or -32700, does not appear in either text and does not count as a code.
    const std::vector<Case> cases = {
        {"zero codes", DBERROR(-32768, Detail(), "access denied"),
         L"Shutdown task could not be read. (Error: access denied)", L"access denied"},
        {"one code set", DBERROR(-32768, Detail(0, 0, 0, -8), "access denied to table [sys_Scheduler_Task]"),
         L"Shutdown task could not be read. (Error: access denied to table [sys_Scheduler_Task] - Error code = "
         L"[0,0,0,-8])",
         L"access denied to table [sys_Scheduler_Task]\n\nError code = [0,0,0,-8]"},
        {"every code set", DBERROR(-32700, Detail(20, 6, -2, 13), "lost"),
         L"Shutdown task could not be read. (Error: lost - Error code = [20,6,-2,13])",
         L"lost\n\nError code = [20,6,-2,13]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CDlgOnlineUsers::TaskReadFailureText(c.error), c.row);
        EXPECT_EQ(CDlgOnlineUsers::TaskWriteFailureReason(c.error), c.reason);
    }
}

TEST_F(OnlineUsersTest, TheLimitDialogSetsTheLimitAndTheTextFollows)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WithModal<CDlgSessionLimit>(
        [&] { window->OnPbModifySessionLimit(); },
        [&](CDlgSessionLimit& dialog) {
            auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(CDlgSessionLimit::IDC_CB_MODE));
            combo->SetCurSel(CDlgSessionLimit::kItemUserDefined);
            // As SetCurSel sends no notification, the dialog is told of the new mode by hand
            // before the value is typed.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSessionLimit::IDC_CB_MODE, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
            dialog.GetDlgItem(CDlgSessionLimit::IDC_ED_VALUE)->SetWindowTextW(L"0");
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
        }));
    // Zero is a valid limit of its own: it must not be taken for "no limit" or for the system
    // default.
    EXPECT_EQ(window->GetSessionLimit(), 0);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_LIMIT_TEXT), L"0 connections (User defined).");
    EXPECT_EQ(window->GetLimitText().GetTextColor(), CDlgOnlineUsers::kRed);
    // Starts with a value that is no limit used here, so that the 0 below must have come from the
    // engine.
    int limit = -999;
    CVDBConstants::DBERROR error;
    // Asks the engine through the administrator's session, so the check does not rely on what the
    // window remembers.
    ASSERT_TRUE(engine->GetSessionLimit(admin, limit, error)) << error.GetText();
    EXPECT_EQ(limit, 0);
}

TEST_F(OnlineUsersAsPaulTest, APlainUserIsToldWhoMayScheduleTheTask)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_TASK), L"Schedule...");
    // No task is stored, so there is nothing to view: the plain user gets the explanation instead
    // of the dialog.
    window->OnPbModifyShutdownTask();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"You must be logged in as an administrator\nto be able to schedule or modify a shutdown task.");
    // The mask cuts out the icon bits, so the buttons of the box are left open.
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The button stays enabled until the first attempt and is disabled by the refusal.
    EXPECT_FALSE(window->GetTaskButton().IsWindowEnabled());
}

TEST_F(OnlineUsersAsPaulTest, APlainUserOnlyViewsTheTaskAndTheLimit)
{
    // The administrator schedules the task from another console.
    CKezDbServer other(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                       static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
    // The fixture's own connection belongs to the plain user, so writing the task needs this
    // second one with the administrator's login.
    ASSERT_TRUE(other.OpenServerAny(L"Studio", L"localhost", kez::test::kPort)) << other.GetLastErrorStr();
    ASSERT_TRUE(other.DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
    CDBTask task = CDlgOnlineUsers::MakeNewShutdownTask();
    // The start is the first second of the year 2100 in UTC, so the task cannot come due while the
    // test runs.
    const SShutdownTaskSettings settings{
        false, CDBTask::eTriggerModeRecurringForever, CDBTask::eIntervalUnitDays, 1, 4102444800, 0, 3};
    ASSERT_TRUE(CDlgOnlineUsers::BuildShutdownTask(settings, task));
    // Without the fixed id the window would not find the task.
    task.TaskID = CUUID(kTaskId);
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(CDBTask::WriteTask(&other, task, error)) << error.GetText();

    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    // With a task stored, the plain user's button offers a view, where it says "Schedule..."
    // without one.
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_TASK), L"View...");
    EXPECT_TRUE(window->GetTaskButton().IsWindowVisible());
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_LIMIT), L"View...");
    EXPECT_FALSE(window->GetOkButton().IsWindowEnabled());

    bool readOnly = false;
    ASSERT_TRUE(WithModal<CDlgShutdownTask>([&] { window->OnPbModifyShutdownTask(); },
                                            [&](CDlgShutdownTask& dialog) {
                                                const STaskDialog user{dialog};
                                                // A change alone would enable OK for an
                                                // administrator. Here it must stay disabled.
                                                user.ToggleUse();
                                                readOnly = !user.CanPressOK();
                                                // The command is sent in spite of the disabled
                                                // button, to show that the dialog does not write the
                                                // task this way either.
                                                user.PressOK();
                                                // The dialog is expected to be still open and must
                                                // be ended, or the call that opened it would not
                                                // return.
                                                if (dialog.GetSafeHwnd())
                                                    dialog.EndDialog(IDCANCEL);
                                            }));
    EXPECT_TRUE(readOnly);
    // Compares the whole task as the administrator's connection reads it, so a change to any
    // compared field would show.
    EXPECT_EQ(ReadBack(&other), task);

    ASSERT_TRUE(WithModal<CDlgSessionLimit>([&] { window->OnPbModifySessionLimit(); },
                                            [&](CDlgSessionLimit& dialog) {
                                                // Assigned anew, so the check that follows speaks
                                                // for the limit dialog alone.
                                                readOnly = !dialog.GetDlgItem(IDOK)->IsWindowEnabled();
                                                dialog.EndDialog(IDCANCEL);
                                            }));
    EXPECT_TRUE(readOnly);
}

} // namespace
} // namespace kez::sessions::test

namespace kez::sessions::test {
namespace {

// Opens and closes the window once for each limit on the same connection. The order matters: the
// first limit leaves room for the pool's login, the next two do not.
TEST_F(OnlineUsersTest, TheWindowOpensAgainAfterALimitChange)
{
    // The first opening lets the pool log in; a lower limit keeps its session working.
    const struct
    {
        int limit;
        const wchar_t* text;
        COLORREF color;
    } cases[] = {
        {25, L"25 connections (User defined).", CDlgOnlineUsers::kOrange},
        {0, L"0 connections (User defined).", CDlgOnlineUsers::kRed},
        {-1, L"No new connections allowed.", CDlgOnlineUsers::kRed},
        // This server has no default number of sessions.
        {-2, L"No fixed number of connections (System default).", CDlgOnlineUsers::kDefaultColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // Set past the window, so that the window has to read the limit when it opens.
        ASSERT_TRUE(CVDBAdmin(connection.get()).SetSessionLimit(c.limit));
        CDlgOnlineUsers* window = Open();
        ASSERT_NE(window, nullptr);
        window->RefreshList();
        EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_LIMIT_TEXT), c.text);
        EXPECT_EQ(window->GetLimitText().GetTextColor(), c.color);
        EXPECT_TRUE(window->IsShowingFullTable());
        // Even with limits of 0 and -1 the list must fill, which needs the session that the pool
        // already has.
        EXPECT_GT(window->GetList().GetRowCount(), 0u);
        window->DestroyWindow();
        // No window may be left registered, since the next pass wants a new one that reads the
        // next limit.
        EXPECT_EQ(CDlgOnlineUsers::GetOpen(), nullptr);
        // Lets the event loop finish what closing has queued before the limit changes again.
        QTest::qWait(50);
    }
    // Closing detached the server without a report.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
        << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
}

} // namespace
} // namespace kez::sessions::test
