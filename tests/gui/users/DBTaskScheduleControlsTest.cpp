/*
 * Tests static helpers that set up interval unit, start and end controls for a trigger mode, and
 * that convert between time stamps and the local time of a picker. SetUp creates real combo boxes
 * and pickers under one parent window. Combo entries carry their mode or unit number as item data,
 * and the tests identify the selected unit by that data. The mode cases run on the same controls
 * one after another, so they also cover the change from one mode to the next.
 */
#include "gui/users/DBTaskScheduleControls.h"

#include "base/abstractdata/DBTask.h"
#include "support/TimeZoneFixture.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <gtest/gtest.h>

namespace {

using kez::users::CDBTaskScheduleControls;

class DBTaskScheduleControlsTest : public kez::test::TimeZoneFixture
{
protected:
    void SetUp() override
    {
        TimeZoneFixture::SetUp();
        // Pickers work in local time. A set zone makes their values independent of the machine,
        // and a test may choose another zone afterwards.
        SetTimeZone("UTC0");
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
        ASSERT_TRUE(
            modes.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &parent, 1));
        ASSERT_TRUE(units.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 30, 100, 130},
                                 &parent, 2));
        ASSERT_TRUE(
            start.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 60, 200, 84}, &parent, 3));
        ASSERT_TRUE(
            end.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 90, 200, 114}, &parent, 4));
        // AddString returns the index of the new entry, which ties the number to it as item data.
        // Both loops count through the enum, so the modes and the units must have consecutive
        // values.
        for (std::uint32_t mode = CDBTask::eTriggerModeOnce; mode <= CDBTask::eTriggerModeRecurringForever; ++mode)
            modes.SetItemData(modes.AddString(std::to_wstring(mode).c_str()), mode);
        for (std::uint32_t unit = CDBTask::eIntervalUnitHours; unit <= CDBTask::eIntervalUnitWeeks; ++unit)
            units.SetItemData(units.AddString(std::to_wstring(unit).c_str()), unit);
    }

    // Declared before the controls because members are destroyed in reverse order, so the controls
    // go before their parent.
    CWnd parent;
    CComboBox modes;
    CComboBox units;
    CDateTimeCtrl start;
    CDateTimeCtrl end;
};

TEST_F(DBTaskScheduleControlsTest, EachModePreparesItsControls)
{
    struct Case
    {
        int mode;
        bool enable;
        bool emptyUnit, unitDisabled, endEnabled;
        QString endText;
    };
    // The order matters, as the cases share one unit combo. The first adds an empty entry, the
    // second must remove it, and the last must add it again. The disabled recurring case turns off
    // both pickers but leaves the unit combo enabled.
    const Case cases[] = {
        {CDBTask::eTriggerModeOnce, true, true, true, false, QStringLiteral("irrelevant")},
        {CDBTask::eTriggerModeRecurringForever, true, false, false, false, QStringLiteral("forever")},
        {CDBTask::eTriggerModeRecurring, true, false, false, true, QString()},
        {CDBTask::eTriggerModeRecurring, false, false, false, false, QString()},
        {CDBTask::eTriggerModeOnceImmediate, true, true, true, false, QStringLiteral("irrelevant")},
    };
    const std::optional<SYSTEMTIME> at = CDBTaskScheduleControls::PickerTimeOf(1715774400);
    ASSERT_TRUE(at);
    ASSERT_TRUE(start.SetTime(&*at));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.enable ? " enabled" : " disabled"));
        // A once mode leaves this combo disabled. Enabling it again makes the state checked below
        // the result of this case alone.
        units.EnableWindow(TRUE);
        // The return value does not count for the immediate mode. Its controls are prepared by the
        // direct call that follows.
        ASSERT_TRUE(CDBTaskScheduleControls::SelectTriggerMode(units, CDBTask::eIntervalUnitDays, modes, c.mode, start,
                                                               end, c.enable) ||
                    c.mode == CDBTask::eTriggerModeOnceImmediate);
        if (c.mode == CDBTask::eTriggerModeOnceImmediate)
            CDBTaskScheduleControls::PrepareScheduleControls(units, 0, c.mode, start, end, c.enable);
        // The empty entry has the unit None as its data and comes first. With it the combo has 4
        // entries, without it the 3 from SetUp.
        EXPECT_EQ(units.GetItemData(0) == CDBTask::eIntervalUnitNone, c.emptyUnit);
        EXPECT_EQ(units.GetCount(), c.emptyUnit ? 4 : 3) << "one empty entry at most";
        EXPECT_EQ(units.IsWindowEnabled() == FALSE, c.unitDisabled);
        EXPECT_EQ(start.IsWindowEnabled() != FALSE, c.enable);
        EXPECT_EQ(end.IsWindowEnabled() != FALSE, c.endEnabled);
        if (!c.endText.isEmpty()) {
            EXPECT_EQ(end.Editor()->text(), c.endText);
        }
        if (c.emptyUnit) {
            EXPECT_EQ(units.GetCurSel(), 0);
        }
        // Asking for days succeeds in the once modes too, but there the empty entry remains
        // selected.
        EXPECT_EQ(CDBTaskScheduleControls::SelectIntervalUnit(units, CDBTask::eIntervalUnitDays, c.mode), true);
        EXPECT_EQ(units.GetItemData(units.GetCurSel()),
                  c.emptyUnit ? DWORD_PTR{CDBTask::eIntervalUnitNone} : DWORD_PTR{CDBTask::eIntervalUnitDays});
    }
    // Recurring: the end picker takes no time before the start.
    const std::optional<SYSTEMTIME> before = CDBTaskScheduleControls::PickerTimeOf(1715774400 - 60);
    // This time is 60 seconds below the start set before the loop. It is refused although the last
    // case ended in a once mode.
    EXPECT_FALSE(end.SetTime(&*before));
    // Unknown mode and unit: nothing is selected.
    EXPECT_FALSE(CDBTaskScheduleControls::SelectTriggerMode(units, 0, modes, 7, start, end, true));
    // SetUp gave the combo hours to weeks, so there is no entry for seconds to find.
    EXPECT_FALSE(CDBTaskScheduleControls::SelectIntervalUnit(units, CDBTask::eIntervalUnitSeconds,
                                                             CDBTask::eTriggerModeRecurring));
}

TEST_F(DBTaskScheduleControlsTest, PickerTimesRoundTripInLocalTime)
{
    // The second zone is one hour ahead of UTC in winter and two in summer. The middle time falls
    // in summer and the other two in winter, so both offsets are converted there and back. The
    // last value is the largest signed 32-bit number.
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        SCOPED_TRACE(zone);
        SetTimeZone(zone);
        for (const std::int64_t time : {std::int64_t{0}, std::int64_t{1715774400}, std::int64_t{2147483647}}) {
            const std::optional<SYSTEMTIME> picked = CDBTaskScheduleControls::PickerTimeOf(time);
            ASSERT_TRUE(picked);
            EXPECT_EQ(CDBTaskScheduleControls::TimeOfPicker(*picked), time);
        }
    }
}

} // namespace
