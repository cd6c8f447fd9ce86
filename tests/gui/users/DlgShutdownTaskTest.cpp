#include "gui/users/DlgShutdownTask.h"

#include "base/abstractdata/ADTriggersIn.h"
#include "base/abstractdata/DBTask.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/users/DBTaskScheduleControls.h"
#include "support/FakeClock.h"
#include "support/MessageBoxResponder.h"
#include "support/TimeZoneFixture.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using Dlg = CDlgShutdownTask;
using kez::users::CDBTaskScheduleControls;

// 2024-05-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1715774400;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr COLORREF kDefault = Dlg::CLabel::kDefaultColor;

SShutdownTaskSettings NewTask()
{
    // As the online sessions dialog makes one: paused, once, at the next midnight.
    return SShutdownTaskSettings{true, CDBTask::eTriggerModeOnce, CDBTask::eIntervalUnitNone, 0, kNow + 12 * kHour, 0,
                                 0};
}

SShutdownTaskSettings Recurring(std::uint32_t unit, std::uint32_t count)
{
    return SShutdownTaskSettings{false, CDBTask::eTriggerModeRecurring, unit, count, kNow + kHour, kNow + 30 * kDay, 2};
}

class DlgShutdownTaskTest : public kez::test::TimeZoneFixture
{
protected:
    void SetUp() override
    {
        TimeZoneFixture::SetUp();
        SetTimeZone("UTC0");
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        app = std::make_unique<CKezDbManagerApp>();
    }
    void TearDown() override
    {
        Close();
        app.reset();
        TimeZoneFixture::TearDown();
    }

    void Open(const SShutdownTaskSettings& record, bool readOnly = false)
    {
        Close();
        settings = record;
        dialog = std::make_unique<Dlg>(0, &settings, readOnly, nullptr);
        ASSERT_TRUE(dialog->Create(Dlg::IDD, nullptr));
    }
    void Close()
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
    }

    CWnd* Item(int id) const { return dialog->GetDlgItem(id); }
    bool Enabled(int id) const { return Item(id)->IsWindowEnabled() != FALSE; }
    Dlg::CLabel* Label(int id) const { return static_cast<Dlg::CLabel*>(Item(id)); }
    bool Orange(int id) const { return Label(id)->GetTextColor() == Dlg::kChangedColor; }
    CComboBox* Combo(int id) const { return static_cast<CComboBox*>(Item(id)); }
    CDateTimeCtrl* Picker(int id) const { return static_cast<CDateTimeCtrl*>(Item(id)); }
    std::wstring Text(int id) const
    {
        std::wstring text;
        Item(id)->GetWindowText(text);
        return text;
    }
    const SShutdownTaskSettings& Working() const { return dialog->GetWorkingSettings(); }

    void Click(int id) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void ToggleUse()
    {
        auto* box = static_cast<CCheckButton*>(Item(Dlg::IDC_CB_USE));
        box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        Click(Dlg::IDC_CB_USE);
    }
    // The user picks the entry with the item data.
    void Choose(int id, DWORD_PTR data)
    {
        const int index = CDBTaskScheduleControls::FindItemData(*Combo(id), data);
        ASSERT_GE(index, 0) << "no entry " << data;
        Combo(id)->SetCurSel(index);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)->m_hWnd));
    }
    void Type(const wchar_t* text) { Item(Dlg::IDC_ED_INTERVAL_EACH)->SetWindowTextW(text); }
    // The user sets a picker; the parent hears of it.
    void Pick(int id, std::int64_t time)
    {
        const std::optional<SYSTEMTIME> at = CDBTaskScheduleControls::PickerTimeOf(time);
        ASSERT_TRUE(at);
        Picker(id)->Editor()->setDateTime(
            QDateTime(QDate(at->wYear, at->wMonth, at->wDay), QTime(at->wHour, at->wMinute, at->wSecond)));
    }
    std::optional<std::int64_t> PickerTime(int id) const { return CDBTaskScheduleControls::TimeOfPicker(*Picker(id)); }
    bool Accepts(int id, std::int64_t time) const
    {
        const std::optional<SYSTEMTIME> at = CDBTaskScheduleControls::PickerTimeOf(time);
        return at && Picker(id)->SetTime(&*at);
    }
    void PressOK() { dialog->SendMessage(WM_COMMAND, IDOK, 0); }
    bool IsOpen() const { return dialog->GetSafeHwnd() && dialog->IsWindowVisible(); }

    static constexpr int kScheduleControls[] = {Dlg::IDC_ST_MODE,          Dlg::IDC_ST_START,
                                                Dlg::IDC_ST_END,           Dlg::IDC_ST_EACH,
                                                Dlg::IDC_ST_MESSAGE_MODE,  Dlg::IDC_CB_TRIGGER_MODE,
                                                Dlg::IDC_DP_TIME_START,    Dlg::IDC_DP_TIME_END,
                                                Dlg::IDC_ED_INTERVAL_EACH, Dlg::IDC_CB_INTERVAL_EACH_UNIT,
                                                Dlg::IDC_CB_MESSAGE_MODE};

    kez::test::FakeClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(kNow))};
    kez::test::MessageBoxResponder boxes;
    std::unique_ptr<CKezDbManagerApp> app;
    SShutdownTaskSettings settings{};
    std::unique_ptr<Dlg> dialog;
};

TEST_F(DlgShutdownTaskTest, ANewTaskOpensPausedAndCheckingItsBoxSchedulesIt)
{
    Open(NewTask());
    EXPECT_EQ(Text(Dlg::IDC_ST_COUNTDOWN), L"Not scheduled!");
    EXPECT_EQ(Label(Dlg::IDC_ST_COUNTDOWN)->GetTextColor(), Dlg::kChangedColor);
    for (int id : kScheduleControls)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(IDOK));
    EXPECT_FALSE(dialog->IsTimerRunning());
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Shutdown task for server ''");

    ToggleUse();
    // The mode's own rules win over the enabling: "once" has no end and no interval.
    for (int id : {Dlg::IDC_CB_TRIGGER_MODE, Dlg::IDC_DP_TIME_START, Dlg::IDC_CB_MESSAGE_MODE, Dlg::IDC_ST_MODE})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {Dlg::IDC_DP_TIME_END, Dlg::IDC_CB_INTERVAL_EACH_UNIT, Dlg::IDC_ED_INTERVAL_EACH, Dlg::IDC_ST_EACH})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Working().end, Working().start);
    EXPECT_FALSE(Working().paused);
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_TRUE(Orange(Dlg::IDC_ST_USE));
    EXPECT_EQ(Label(Dlg::IDC_ST_COUNTDOWN)->GetTextColor(), Dlg::kRunningColor);
    EXPECT_EQ(Text(Dlg::IDC_ST_COUNTDOWN).rfind(KezAD::FormatTriggerCountdown(12 * kHour) + L" (", 0), 0u)
        << std::string(Text(Dlg::IDC_ST_COUNTDOWN).begin(), Text(Dlg::IDC_ST_COUNTDOWN).end());

    // Back to paused: the label is plain again, but the end has become the start.
    ToggleUse();
    EXPECT_EQ(Label(Dlg::IDC_ST_USE)->GetTextColor(), kDefault);
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_EQ(Text(Dlg::IDC_ST_COUNTDOWN), L"Not scheduled!");
    EXPECT_FALSE(dialog->IsTimerRunning());
}

TEST_F(DlgShutdownTaskTest, EachLabelMarksItsOwnFieldAndOKFollowsAllOfThem)
{
    Open(Recurring(CDBTask::eIntervalUnitDays, 2));
    EXPECT_FALSE(Enabled(IDOK));
    for (int id : {Dlg::IDC_ST_USE, Dlg::IDC_ST_MODE, Dlg::IDC_ST_START, Dlg::IDC_ST_END, Dlg::IDC_ST_EACH,
                   Dlg::IDC_ST_MESSAGE_MODE})
        EXPECT_FALSE(Orange(id)) << id;

    Choose(Dlg::IDC_CB_MESSAGE_MODE, 4);
    EXPECT_TRUE(Orange(Dlg::IDC_ST_MESSAGE_MODE));
    EXPECT_TRUE(Enabled(IDOK));
    Type(L"5");
    EXPECT_TRUE(Orange(Dlg::IDC_ST_EACH));
    Type(L"2");
    EXPECT_FALSE(Orange(Dlg::IDC_ST_EACH));
    EXPECT_TRUE(Enabled(IDOK)) << "the notification still differs";
    Choose(Dlg::IDC_CB_MESSAGE_MODE, 2);
    EXPECT_FALSE(Orange(Dlg::IDC_ST_MESSAGE_MODE));
    EXPECT_FALSE(Enabled(IDOK));

    // The notification combo is sorted; the texts sort into the order of their modes.
    CComboBox* notify = Combo(Dlg::IDC_CB_MESSAGE_MODE);
    ASSERT_EQ(notify->GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(notify->GetItemData(i), static_cast<DWORD_PTR>(i));
}

TEST_F(DlgShutdownTaskTest, UnitsAndModesKeepTheIntervalAsTheTextsSay)
{
    // An existing task's minutes or seconds get their entry as the first one.
    struct Opening
    {
        std::uint32_t unit;
        DWORD_PTR first;
        int count;
    };
    for (const Opening& o : {Opening{CDBTask::eIntervalUnitMinutes, CDBTask::eIntervalUnitMinutes, 10},
                             Opening{CDBTask::eIntervalUnitSeconds, CDBTask::eIntervalUnitSeconds, 10},
                             Opening{CDBTask::eIntervalUnitHours, CDBTask::eIntervalUnitHours, 9}}) {
        SCOPED_TRACE(o.unit);
        Open(Recurring(o.unit, 600));
        EXPECT_EQ(Combo(Dlg::IDC_CB_INTERVAL_EACH_UNIT)->GetCount(), o.count);
        EXPECT_EQ(Combo(Dlg::IDC_CB_INTERVAL_EACH_UNIT)->GetItemData(0), o.first);
        EXPECT_EQ(Text(Dlg::IDC_ED_INTERVAL_EACH), L"600");
    }

    // An empty count takes the unit's start value; a calendar unit keeps the count.
    struct Choice
    {
        std::uint32_t opened;
        std::uint32_t chosen;
        std::uint32_t count;
        const wchar_t* shown;
        bool editEnabled;
    };
    const Choice choices[] = {
        {CDBTask::eIntervalUnitHours, CDBTask::eIntervalUnitDays, 1, L"1", true},
        {CDBTask::eIntervalUnitSeconds, CDBTask::eIntervalUnitSeconds, 300, L"300", true},
        {CDBTask::eIntervalUnitMinutes, CDBTask::eIntervalUnitMinutes, 30, L"30", true},
        {CDBTask::eIntervalUnitHours, CDBTask::eIntervalUnitMonthly, 0, L"", false},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.chosen);
        Open(Recurring(c.opened, 600));
        Type(L"");
        EXPECT_EQ(Working().intervalCount, 0u);
        Choose(Dlg::IDC_CB_INTERVAL_EACH_UNIT, c.chosen);
        EXPECT_EQ(Working().intervalUnit, c.chosen);
        EXPECT_EQ(Working().intervalCount, c.count);
        EXPECT_EQ(Text(Dlg::IDC_ED_INTERVAL_EACH), c.shown);
        EXPECT_EQ(Enabled(Dlg::IDC_ED_INTERVAL_EACH), c.editEnabled);
    }

    // Recurring to once keeps unit and count in the record; the edit empties.
    Open(Recurring(CDBTask::eIntervalUnitDays, 2));
    Choose(Dlg::IDC_CB_TRIGGER_MODE, CDBTask::eTriggerModeOnce);
    EXPECT_EQ(Working().intervalUnit, CDBTask::eIntervalUnitDays);
    EXPECT_EQ(Working().intervalCount, 2u);
    EXPECT_EQ(Working().end, Working().start);
    EXPECT_EQ(Text(Dlg::IDC_ED_INTERVAL_EACH), L"");
    EXPECT_FALSE(Enabled(Dlg::IDC_ED_INTERVAL_EACH));
    EXPECT_FALSE(Enabled(Dlg::IDC_CB_INTERVAL_EACH_UNIT));
    EXPECT_TRUE(Orange(Dlg::IDC_ST_MODE));
    // ... and back: the unit is selected again, the end comes from its picker.
    Choose(Dlg::IDC_CB_TRIGGER_MODE, CDBTask::eTriggerModeRecurring);
    EXPECT_EQ(Text(Dlg::IDC_ED_INTERVAL_EACH), L"2");
    EXPECT_EQ(Working().end, kNow + 30 * kDay);
    Choose(Dlg::IDC_CB_TRIGGER_MODE, CDBTask::eTriggerModeRecurringForever);
    EXPECT_EQ(Working().end, 0);
    EXPECT_FALSE(Enabled(Dlg::IDC_DP_TIME_END));

    // A once task made recurring gets a unit; it never leaves with an interval of nothing.
    SShutdownTaskSettings once = NewTask();
    once.paused = false;
    Open(once);
    Choose(Dlg::IDC_CB_TRIGGER_MODE, CDBTask::eTriggerModeRecurring);
    EXPECT_EQ(Working().intervalUnit, CDBTask::eIntervalUnitHours);
    EXPECT_EQ(Working().intervalCount, 1u);
    EXPECT_TRUE(Enabled(Dlg::IDC_CB_INTERVAL_EACH_UNIT));
}

TEST_F(DlgShutdownTaskTest, OKChecksTheIntervalBeforeItHandsTheRecordBack)
{
    struct Case
    {
        std::uint32_t unit;
        const wchar_t* typed;
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {CDBTask::eIntervalUnitMinutes, L"2", L"The interval may not be less than 3 minutes."},
        {CDBTask::eIntervalUnitMinutes, L"3", nullptr},
        {CDBTask::eIntervalUnitMinutes, L"100001", L"The interval may not be more than 100000 minutes."},
        {CDBTask::eIntervalUnitSeconds, L"179", L"The interval may not be less than 180 seconds."},
        {CDBTask::eIntervalUnitSeconds, L"180", nullptr},
        {CDBTask::eIntervalUnitHours, L"10001", L"The interval may not be more than 10000 hours."},
        {CDBTask::eIntervalUnitDays, L"1001", L"The interval may not be more than 1000 days."},
        {CDBTask::eIntervalUnitWeeks, L"101", L"The interval may not be more than 100 weeks."},
        {CDBTask::eIntervalUnitWeeks, L"100", nullptr},
        // Past the signed range: refused, not wrapped to a negative count that would pass.
        {CDBTask::eIntervalUnitWeeks, L"4294967295", L"The interval may not be more than 100 weeks."},
        {CDBTask::eIntervalUnitHours, L"0", nullptr},
        {CDBTask::eIntervalUnitDays, L"0", nullptr},
        {CDBTask::eIntervalUnitWeeks, L"0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " x " << std::string(c.typed, c.typed + wcslen(c.typed)));
        Open(Recurring(c.unit, 200));
        const SShutdownTaskSettings before = settings;
        boxes.Clear();
        Type(c.typed);
        ASSERT_TRUE(Enabled(IDOK));
        PressOK();
        if (c.refusal) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.refusal);
            EXPECT_EQ(boxes.Last().type & 0xF, static_cast<UINT>(MB_OK));
            EXPECT_TRUE(IsOpen());
            EXPECT_EQ(settings.intervalCount, before.intervalCount);
            QWidget* edit = Item(Dlg::IDC_ED_INTERVAL_EACH)->GetWidget();
            QWidget* focus = dialog->GetWidget()->focusWidget();
            EXPECT_TRUE(focus && (focus == edit || edit->isAncestorOf(focus))) << "the count edit has the focus";
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_FALSE(IsOpen());
            EXPECT_EQ(settings.intervalCount, Working().intervalCount);
            EXPECT_EQ(settings.intervalUnit, c.unit);
        }
    }
}

TEST_F(DlgShutdownTaskTest, EachPickerBoundsTheOther)
{
    Open(Recurring(CDBTask::eIntervalUnitDays, 1));
    Pick(Dlg::IDC_DP_TIME_START, kNow + 2 * kDay);
    EXPECT_EQ(Working().start, kNow + 2 * kDay);
    EXPECT_TRUE(Orange(Dlg::IDC_ST_START));
    EXPECT_FALSE(Accepts(Dlg::IDC_DP_TIME_END, kNow + kDay)) << "no end before the new start";
    EXPECT_TRUE(Accepts(Dlg::IDC_DP_TIME_END, kNow + 3 * kDay));

    Pick(Dlg::IDC_DP_TIME_END, kNow + 10 * kDay);
    EXPECT_EQ(Working().end, kNow + 10 * kDay);
    EXPECT_TRUE(Orange(Dlg::IDC_ST_END));
    EXPECT_FALSE(Accepts(Dlg::IDC_DP_TIME_START, kNow + 11 * kDay)) << "no start after the new end";
    EXPECT_TRUE(Accepts(Dlg::IDC_DP_TIME_START, kNow + 9 * kDay));

    // Once: the end follows the start. Forever: the end stays none though its picker moves.
    struct Case
    {
        std::uint32_t mode;
        std::int64_t end;
    };
    for (const Case& c :
         {Case{CDBTask::eTriggerModeOnce, kNow + 5 * kDay}, Case{CDBTask::eTriggerModeRecurringForever, 0}}) {
        SCOPED_TRACE(c.mode);
        SShutdownTaskSettings record = Recurring(CDBTask::eIntervalUnitDays, 1);
        record.triggerMode = c.mode;
        record.end = c.mode == CDBTask::eTriggerModeOnce ? record.start : 0;
        Open(record);
        Pick(Dlg::IDC_DP_TIME_START, kNow + 5 * kDay);
        EXPECT_EQ(Working().start, kNow + 5 * kDay);
        EXPECT_EQ(Working().end, c.end);
    }
}

TEST_F(DlgShutdownTaskTest, ReadOnlyOnlyShows)
{
    Open(Recurring(CDBTask::eIntervalUnitDays, 2), true);
    for (int id : {Dlg::IDC_CB_USE, Dlg::IDC_CB_TRIGGER_MODE, Dlg::IDC_DP_TIME_START, Dlg::IDC_DP_TIME_END,
                   Dlg::IDC_ED_INTERVAL_EACH, Dlg::IDC_CB_INTERVAL_EACH_UNIT, Dlg::IDC_CB_MESSAGE_MODE, IDOK})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDCANCEL));
    EXPECT_TRUE(dialog->IsTimerRunning()) << "the countdown still runs";
    // Enter still sends IDOK: nothing is handed back.
    const SShutdownTaskSettings before = settings;
    PressOK();
    EXPECT_TRUE(IsOpen());
    Click(IDCANCEL);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(settings.intervalCount, before.intervalCount);
    EXPECT_EQ(settings.notificationMode, before.notificationMode);
}

TEST_F(DlgShutdownTaskTest, TheCountdownRunsAndStopsWhenTheScheduleHasExpired)
{
    struct Case
    {
        const char* name;
        SShutdownTaskSettings record;
        const wchar_t* text;
        bool running;
    };
    SShutdownTaskSettings past{false, CDBTask::eTriggerModeOnce, 0, 0, kNow - kHour, kNow - kHour, 0};
    SShutdownTaskSettings ended = Recurring(CDBTask::eIntervalUnitHours, 1);
    ended.start = kNow - 10 * kDay;
    ended.end = kNow - kDay;
    const Case cases[] = {
        {"once in the past", past, L"Expired!", false},
        {"recurring after its end", ended, L"Expired!", false},
        {"recurring hourly", Recurring(CDBTask::eIntervalUnitHours, 1), nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.record);
        EXPECT_EQ(dialog->IsTimerRunning(), c.running);
        if (c.text) {
            EXPECT_EQ(Text(Dlg::IDC_ST_COUNTDOWN), c.text);
            EXPECT_EQ(Label(Dlg::IDC_ST_COUNTDOWN)->GetTextColor(), Dlg::kChangedColor);
        } else {
            EXPECT_EQ(Text(Dlg::IDC_ST_COUNTDOWN).rfind(KezAD::FormatTriggerCountdown(kHour) + L" (", 0), 0u);
            EXPECT_EQ(Label(Dlg::IDC_ST_COUNTDOWN)->GetTextColor(), Dlg::kRunningColor);
        }
    }
    // A tick a second later counts down.
    clock.Advance(std::chrono::seconds(1));
    dialog->SendMessage(WM_TIMER, Dlg::kTimerId, 0);
    EXPECT_EQ(Text(Dlg::IDC_ST_COUNTDOWN).rfind(KezAD::FormatTriggerCountdown(kHour - 1) + L" (", 0), 0u);
}

TEST_F(DlgShutdownTaskTest, ANotificationModeWithoutAnEntryIsReported)
{
    SShutdownTaskSettings record = NewTask();
    record.notificationMode = 9;
    Open(record);
    EXPECT_EQ(Combo(Dlg::IDC_CB_MESSAGE_MODE)->GetCurSel(), -1);
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eFailedPostcondition);
}

} // namespace

namespace {

TEST_F(DlgShutdownTaskTest, TheTextsFitTheirControls)
{
    Open(NewTask());
    const auto fits = [&](int id, const std::wstring& text, int reserve) {
        QWidget* widget = Item(id)->GetWidget();
        ASSERT_NE(widget, nullptr);
        EXPECT_LE(widget->fontMetrics().horizontalAdvance(QString::fromStdWString(text)) + reserve, widget->width())
            << text;
    };
    fits(Dlg::IDC_ST_USE, Text(Dlg::IDC_ST_USE), 0);
    // Every notification entry, beside the combo's arrow.
    CComboBox* notification = Combo(Dlg::IDC_CB_MESSAGE_MODE);
    ASSERT_GT(notification->GetCount(), 0);
    for (int index = 0; index < notification->GetCount(); ++index) {
        std::wstring entry;
        notification->GetLBText(index, entry);
        fits(Dlg::IDC_CB_MESSAGE_MODE, entry, 30);
    }
}

} // namespace
