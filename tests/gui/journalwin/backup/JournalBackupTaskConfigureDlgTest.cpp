/*
 * Operates the dialog that sets start time and interval of the journal backup task while it is
 * modal. A test is a list of steps, each a function that gets the dialog's widget and either acts
 * on it or takes a snapshot; RunModalWithSteps runs them in order and returns the dialog's result.
 * The dialog works directly on the times passed to its constructor, so the tests check that object
 * as well as the widgets. The clock is set to a known moment, which lets the expected next run be
 * worked out by hand.
 */
#include "gui/journalwin/backup/JournalBackupTaskConfigureDlg.h"

#include "base/utilities/FormatUtilities.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/FakeClock.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Dlg = CJournalBackupTaskConfigureDlg;
using kez::test::ButtonOf;
using kez::test::DlgItemOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

// 2026-06-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1781524800;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;

class JournalBackupTaskConfigureDlgTest : public kez::test::AppFixture
{
protected:
    // What a user sees at one moment, filled by Look. A Look that stops early leaves the selection
    // at -1, which no case expects.
    struct SSeen
    {
        int selection = -1;
        COLORREF startColor = 1;
        COLORREF intervalColor = 1;
        bool okEnabled = false;
        std::wstring nextRun;
    };

    // This and the next two helpers give nullptr when the control is missing or of another type.
    // The steps assert on that, so a renamed control shows up as a test failure and not as a
    // crash.
    static Dlg::CLabel* Label(QWidget& w, int id) { return dynamic_cast<Dlg::CLabel*>(DlgItemOf(w, id)); }
    static QComboBox* Combo(QWidget& w)
    {
        // The control is a CComboBox; the steps need the Qt widget inside it to act as a user
        // would.
        auto* combo = dynamic_cast<CComboBox*>(DlgItemOf(w, Dlg::IDC_CO_INTERVAL));
        return combo ? combo->Combo() : nullptr;
    }
    static QDateTimeEdit* Picker(QWidget& w)
    {
        auto* picker = dynamic_cast<CDateTimeCtrl*>(DlgItemOf(w, Dlg::IDC_DP_START_TIME));
        return picker ? picker->Editor() : nullptr;
    }

    // The step keeps a reference, so `seen` must outlive the modal run. An ASSERT in a step leaves
    // that step alone.
    static Step Look(SSeen& seen)
    {
        return [&seen](QWidget& w) {
            QComboBox* combo = Combo(w);
            Dlg::CLabel* start = Label(w, Dlg::IDC_ST_START_TIME);
            Dlg::CLabel* interval = Label(w, Dlg::IDC_ST_INTERVAL);
            auto* next = dynamic_cast<CStatic*>(DlgItemOf(w, Dlg::IDC_ST_NEXT_RUN));
            QPushButton* ok = ButtonOf(w, IDOK);
            ASSERT_TRUE(combo && start && interval && next && ok);
            seen.selection = combo->currentIndex();
            seen.startColor = start->GetTextColor();
            seen.intervalColor = interval->GetTextColor();
            seen.okEnabled = ok->isEnabled();
            next->GetWindowText(seen.nextRun);
        };
    }
    static Step Select(int index)
    {
        return [index](QWidget& w) {
            QComboBox* combo = Combo(w);
            ASSERT_NE(combo, nullptr);
            // Qt signals the change as for a choice by hand, but not when the index is already the
            // current one.
            combo->setCurrentIndex(index);
        };
    }
    static Step Pick(std::int64_t time)
    {
        return [time](QWidget& w) {
            QDateTimeEdit* picker = Picker(w);
            ASSERT_NE(picker, nullptr);
            // Callers pass seconds since 1970 in UTC, while the picker works in local time.
            picker->setDateTime(QDateTime::fromSecsSinceEpoch(time).toLocalTime());
        };
    }
    // Double-clicking a label is the dialog's way to bring back the stored value of the field
    // beside it.
    static Step DoubleClick(int id)
    {
        return [id](QWidget& w) {
            Dlg::CLabel* label = Label(w, id);
            ASSERT_NE(label, nullptr);
            QTest::mouseDClick(label->GetWidget(), Qt::LeftButton);
        };
    }
    static Step Click(int id)
    {
        return [id](QWidget& w) {
            QPushButton* button = ButtonOf(w, id);
            ASSERT_NE(button, nullptr);
            // A disabled button ignores click(), so Click(IDOK) closes the dialog only after a
            // step has changed something.
            button->click();
        };
    }
    static Step Key(Qt::Key key)
    {
        // A real key press goes to the widget with the focus; the dialog itself gets it when none
        // has.
        return [key](QWidget& w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, key); };
    }

    // Created with the fixture, before the test body makes its dialog. The expected times are all
    // counted from kNow.
    kez::test::FakeClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(kNow))};
};

TEST_F(JournalBackupTaskConfigureDlgTest, NextRunIsTheFirstRunNotBeforeNow)
{
    struct Case
    {
        const char* name;
        std::int64_t start;
        std::int32_t interval;
        std::int64_t next;
    };
    // The weekly case starts ten days back: its runs fall at -10, -3 and +4 days, and +4 is the
    // first one ahead. A start still ahead is itself the next run, however long the interval.
    // Without a start or an interval there is no next run, written as 0.
    const std::vector<Case> cases = {
        {"start ahead", kNow + kHour, 86400, kNow + kHour},
        {"ten days ago, weekly", kNow - 10 * kSecondsPerDay, 604800, kNow + 4 * kSecondsPerDay},
        {"just now, daily", kNow, 86400, kNow},
        {"no start", 0, 86400, 0},
        {"no interval", kNow - kSecondsPerDay, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dlg::GetNextRun({c.start, c.interval}), c.next);
    }
    // The 0 for no next run has a text of its own; for a real time just the difference from it is
    // checked.
    EXPECT_EQ(Dlg::GetNextRunText(0), L"N/A");
    EXPECT_NE(Dlg::GetNextRunText(kNow), L"N/A");
    EXPECT_EQ(Dlg::GetPickerFormat().find(L"ss"), std::wstring::npos) << Dlg::GetPickerFormat();
}

TEST_F(JournalBackupTaskConfigureDlgTest, OpensWithTheStoredValues)
{
    struct Case
    {
        const char* name;
        SJournalBackupTaskTimes stored;
        // Index in the combo, from 0 for daily to 4 for all 4 weeks.
        int selection;
        COLORREF intervalColor;
        bool okEnabled;
        // The interval in the passed times after the dialog was opened and cancelled.
        std::int32_t intervalAfterOpen;
    };
    const std::vector<Case> cases = {
        {"daily", {kNow + kHour, 86400}, 0, Dlg::kUnchangedColor, false, 86400},
        {"all 4 weeks", {kNow + kHour, 2419200}, 4, Dlg::kUnchangedColor, false, 2419200},
        // An interval the combo lacks is replaced by weekly and counts as a change.
        {"hourly", {kNow + kHour, 3600}, 2, Dlg::kChangedColor, true, 604800},
        {"none", {kNow + kHour, 0}, 2, Dlg::kChangedColor, true, 604800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the dialog writes into the object it is given and `c.stored` is needed
        // for comparison.
        SJournalBackupTaskTimes times = c.stored;
        Dlg dlg(&times, nullptr);
        SSeen seen;
        EXPECT_EQ(RunModalWithSteps(dlg, {Look(seen), Click(IDCANCEL)}), IDCANCEL);
        EXPECT_EQ(seen.selection, c.selection);
        EXPECT_EQ(seen.startColor, Dlg::kUnchangedColor);
        EXPECT_EQ(seen.intervalColor, c.intervalColor);
        EXPECT_EQ(seen.okEnabled, c.okEnabled);
        // The start is an hour ahead in all cases, so the next run is the start even where the
        // interval was replaced.
        EXPECT_EQ(seen.nextRun, Dlg::GetNextRunText(kNow + kHour));
        // Cancelling does not take back the replacement: with 3600 stored, the caller's object
        // holds 604800 afterwards.
        EXPECT_EQ(times.interval, c.intervalAfterOpen);
        // The dialog keeps the values it was opened with, including an interval the combo does not
        // offer.
        EXPECT_EQ(dlg.GetInitialTimes(), c.stored);
    }
}

TEST_F(JournalBackupTaskConfigureDlgTest, TheDialogFrame)
{
    SJournalBackupTaskTimes times{kNow + kHour, 86400};
    Dlg dlg(&times, nullptr);
    std::vector<std::wstring> entries;
    QString caption;
    // Caption and entries are copied while the dialog is open; the assertions follow after it has
    // closed.
    RunModalWithSteps(dlg, {[&](QWidget& w) {
                                caption = w.windowTitle();
                                QComboBox* combo = Combo(w);
                                ASSERT_NE(combo, nullptr);
                                for (int i = 0; i < combo->count(); ++i)
                                    entries.push_back(combo->itemText(i).toStdWString());
                            },
                            Click(IDCANCEL)});
    EXPECT_EQ(caption, QStringLiteral("Configure 'Journal backup task'"));
    // The indexes passed to Select in the other tests depend on this order.
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"daily", L"all 2 days", L"weekly", L"all 2 weeks", L"all 4 weeks"}));
    EXPECT_EQ(Dlg::kChangedColor, COLORREF(33769));
}

TEST_F(JournalBackupTaskConfigureDlgTest, ChangingAndRestoringTheInterval)
{
    SJournalBackupTaskTimes times{kNow - 10 * kSecondsPerDay, 604800};
    Dlg dlg(&times, nullptr);
    SSeen opened, changed, back, changedAgain, restored;
    // Starts at weekly, goes to all 2 weeks, back to weekly by hand, then to daily, and finally
    // restores weekly by double-click. Both ways back must end in the same unchanged state.
    EXPECT_EQ(RunModalWithSteps(dlg, {Look(opened), Select(3), Look(changed), Select(2), Look(back), Select(0),
                                      Look(changedAgain), DoubleClick(Dlg::IDC_ST_INTERVAL), Look(restored),
                                      Click(IDCANCEL)}),
              IDCANCEL);
    EXPECT_EQ(opened.nextRun, Dlg::GetNextRunText(kNow + 4 * kSecondsPerDay));
    EXPECT_FALSE(opened.okEnabled);

    EXPECT_EQ(changed.intervalColor, Dlg::kChangedColor);
    EXPECT_TRUE(changed.okEnabled);
    // Ten days after the start, every two weeks: the run four days ahead.
    EXPECT_EQ(changed.nextRun, Dlg::GetNextRunText(kNow + 4 * kSecondsPerDay));

    // What counts is the difference from the stored value, not whether the combo was touched.
    EXPECT_EQ(back.intervalColor, Dlg::kUnchangedColor);
    EXPECT_FALSE(back.okEnabled);

    EXPECT_EQ(changedAgain.intervalColor, Dlg::kChangedColor);
    // Counted daily from ten days ago, one run falls exactly on kNow; the dialog is expected to
    // show the one a day later.
    EXPECT_EQ(changedAgain.nextRun, Dlg::GetNextRunText(kNow + kSecondsPerDay));
    EXPECT_EQ(restored.selection, 2);
    EXPECT_EQ(restored.intervalColor, Dlg::kUnchangedColor);
    EXPECT_FALSE(restored.okEnabled);
    EXPECT_EQ(times.interval, 604800);
}

TEST_F(JournalBackupTaskConfigureDlgTest, ChangingAndRestoringTheStartTime)
{
    const SJournalBackupTaskTimes stored{kNow + kHour, 86400};
    SJournalBackupTaskTimes times = stored;
    Dlg dlg(&times, nullptr);
    SSeen changed, restored;
    SJournalBackupTaskTimes whileChanged;
    // The third step copies `times` while the dialog is still open, which shows that a picked time
    // is written at once and not just on OK.
    EXPECT_EQ(
        RunModalWithSteps(dlg, {Pick(kNow + 2 * kSecondsPerDay), Look(changed), [&](QWidget&) { whileChanged = times; },
                                DoubleClick(Dlg::IDC_ST_START_TIME), Look(restored), Click(IDCANCEL)}),
        IDCANCEL);
    EXPECT_EQ(whileChanged.start, kNow + 2 * kSecondsPerDay);
    EXPECT_EQ(changed.startColor, Dlg::kChangedColor);
    EXPECT_TRUE(changed.okEnabled);
    EXPECT_EQ(changed.nextRun, Dlg::GetNextRunText(kNow + 2 * kSecondsPerDay));
    EXPECT_EQ(restored.startColor, Dlg::kUnchangedColor);
    EXPECT_FALSE(restored.okEnabled);
    // The double-click also put the start back in the caller's object, so nothing of the edit is
    // left even though the dialog wrote into it meanwhile.
    EXPECT_EQ(times, stored);
}

TEST_F(JournalBackupTaskConfigureDlgTest, DoubleClickOnAnUnchangedLabelDoesNothing)
{
    // 172800 seconds are two days, entry 1 of the combo, so opening the dialog replaces nothing.
    const SJournalBackupTaskTimes stored{kNow + kHour, 172800};
    SJournalBackupTaskTimes times = stored;
    Dlg dlg(&times, nullptr);
    SSeen seen;
    RunModalWithSteps(
        dlg, {DoubleClick(Dlg::IDC_ST_START_TIME), DoubleClick(Dlg::IDC_ST_INTERVAL), Look(seen), Click(IDCANCEL)});
    EXPECT_EQ(times, stored);
    EXPECT_EQ(seen.selection, 1);
    EXPECT_FALSE(seen.okEnabled);
    // Here nothing had to be restored, so nothing is reported either, unlike in the next case.
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

TEST_F(JournalBackupTaskConfigureDlgTest, RestoringAnIntervalTheComboLacksIsReported)
{
    SJournalBackupTaskTimes times{kNow - kSecondsPerDay, 3600};
    Dlg dlg(&times, nullptr);
    SSeen seen;
    // Opening has replaced the 3600 by weekly, so the label already counts as changed when it is
    // double-clicked.
    RunModalWithSteps(dlg, {DoubleClick(Dlg::IDC_ST_INTERVAL), Look(seen), Click(IDCANCEL)});
    // The stored 3600 returns to the times, but the combo has no entry for it and stays on weekly
    // at index 2. Colour and button follow the times and not the combo, so both read as unchanged;
    // the failed selection leaves one report.
    EXPECT_EQ(times.interval, 3600);
    EXPECT_EQ(seen.selection, 2);
    EXPECT_EQ(seen.intervalColor, Dlg::kUnchangedColor);
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_EQ(Reports().GetReportCount(), 1u);
}

TEST_F(JournalBackupTaskConfigureDlgTest, OkAndCancelKeepTheEditedValues)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        INT_PTR result;
        // The caller's times after closing. Cancel and Escape change the result but do not roll
        // back the edit.
        SJournalBackupTaskTimes after;
    };
    const SJournalBackupTaskTimes stored{kNow + kHour, 86400};
    // In the last case Return meets a disabled OK and has no effect, so the steps after it still
    // find the dialog. Select(3) then makes a change, 1209600 seconds for two weeks, and OK closes
    // it.
    const std::vector<Case> cases = {
        {"ok", {Select(4), Click(IDOK)}, IDOK, {kNow + kHour, 2419200}},
        {"cancel", {Select(4), Click(IDCANCEL)}, IDCANCEL, {kNow + kHour, 2419200}},
        {"escape", {Select(1), Key(Qt::Key_Escape)}, IDCANCEL, {kNow + kHour, 172800}},
        // Enter with nothing changed leaves the dialog open.
        {"enter unchanged", {Key(Qt::Key_Return), Select(3), Click(IDOK)}, IDOK, {kNow + kHour, 1209600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the stored values, as the dialog before has altered its own copy.
        SJournalBackupTaskTimes times = stored;
        Dlg dlg(&times, nullptr);
        EXPECT_EQ(RunModalWithSteps(dlg, c.steps), c.result);
        EXPECT_EQ(times, c.after);
    }
}

} // namespace
