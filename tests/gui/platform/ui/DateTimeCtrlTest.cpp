/*
 * Drives date and time pickers both through their Win32-style calls and through simulated Qt
 * input, and checks that the two sides agree. The fixture puts two pickers under one parent
 * window, which keeps a copy of every DTN_DATETIMECHANGE that reaches it; a test empties that list
 * just before the step it examines and then looks at its size or its last entry. The control id in
 * an entry, 9 or 10, tells which picker sent it. Further cases cover the calendar's placement,
 * ranges passed from one picker to another, display formats and typing field by field.
 */
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/MessageMap.h"
#include "support/SystemTimes.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class CPickerParent : public CWnd
{
public:
    // Entries are held by value in order of arrival, so back() is the latest change and stays
    // readable after the sender's structure is gone.
    std::vector<NMDATETIMECHANGE> changes;
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // NMHDR is the first member of NMDATETIMECHANGE, so one address serves for both types. The
        // code has to be tested before the wider cast, because other notifications do not carry
        // the date fields.
        if (hdr->code == DTN_DATETIMECHANGE)
            changes.push_back(*reinterpret_cast<NMDATETIMECHANGE*>(hdr));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Without this entry WM_NOTIFY would not reach OnNotify and the list of changes would stay empty.
BEGIN_MESSAGE_MAP(CPickerParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CPickerParent::OnNotify)
END_MESSAGE_MAP()

class DateTimeCtrlTest : public ::testing::Test
{
protected:
    // The parent comes first because both pickers are created as its children. The wait at the end
    // makes sure that simulated clicks and keys meet a window already on screen.
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
        // DTS_SHOWNONE gives this picker, id 9, a check box and with it the state "no value".
        ASSERT_TRUE(picker.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE | DTS_SHOWNONE,
                                  RECT{0, 0, 200, 24}, &parent, 9));
        // This picker, id 10, has no check box, so it holds a time throughout and SetTime(nullptr)
        // fails on it.
        ASSERT_TRUE(plain.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE | DTS_UPDOWN,
                                 RECT{0, 30, 200, 54}, &parent, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }

    // Declared ahead of the pickers: members are destroyed in reverse order, so the parent
    // outlives its children.
    CPickerParent parent;
    CDateTimeCtrl picker;
    CDateTimeCtrl plain;
};

TEST_F(DateTimeCtrlTest, SetTimeAcceptsAndRefusesAsThePlatformDoes)
{
    const SYSTEMTIME low = kez::test::MakeSystemTime(2020, 1, 1),
                     high = kez::test::MakeSystemTime(2030, 12, 31, 23, 59);
    // Both bounds are set before the table runs, so a row can be refused either as an impossible
    // date or as one outside the range.
    ASSERT_TRUE(plain.SetRange(&low, &high));
    struct Case
    {
        SYSTEMTIME time;
        BOOL accepted;
    };
    // 2024 is a leap year, so 29 February passes; the same day in 2023 and a month 13 do not
    // exist. 2019-12-31 23:59 lies just below the range and 2031-01-01 just above it. The last row
    // equals the lower bound and is accepted, so the bound itself belongs to the range.
    const Case cases[] = {
        {kez::test::MakeSystemTime(2024, 2, 29, 13, 45), TRUE},
        {kez::test::MakeSystemTime(2023, 2, 29), FALSE},
        {kez::test::MakeSystemTime(2024, 13, 1), FALSE},
        {kez::test::MakeSystemTime(2019, 12, 31, 23, 59), FALSE},
        {kez::test::MakeSystemTime(2031, 1, 1), FALSE},
        {kez::test::MakeSystemTime(2020, 1, 1), TRUE},
    };
    // Holds the last accepted time, which a refused call must leave in the control. After the
    // refused 2023-02-29, for example, GetTime still has to give 2024-02-29 with hour 13. The year
    // 2000 marks that nothing has been accepted yet, and the comparison is skipped while it
    // stands.
    SYSTEMTIME last = kez::test::MakeSystemTime(2000, 1, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(plain.SetTime(&c.time), c.accepted) << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay;
        if (c.accepted)
            last = c.time;
        SYSTEMTIME read{};
        ASSERT_EQ(plain.GetTime(&read), GDT_VALID);
        if (last.wYear != 2000) {
            EXPECT_EQ(read.wYear, last.wYear);
            EXPECT_EQ(read.wMonth, last.wMonth);
            EXPECT_EQ(read.wDay, last.wDay);
            EXPECT_EQ(read.wHour, last.wHour);
        }
    }
    SYSTEMTIME min{}, max{};
    // The result is a set of flags naming the bounds that exist; here both were given.
    EXPECT_EQ(plain.GetRange(&min, &max), GDTR_MIN | GDTR_MAX);
    EXPECT_EQ(max.wYear, 2030);
    // Bounds in the wrong order are refused as a pair.
    EXPECT_FALSE(plain.SetRange(&high, &low));
    // Without DTS_SHOWNONE there is no "no value".
    EXPECT_FALSE(plain.SetTime(nullptr));
    EXPECT_EQ(plain.NoneBox(), nullptr);
}

TEST_F(DateTimeCtrlTest, TheUsersChangesReachTheParent)
{
    const SYSTEMTIME day = kez::test::MakeSystemTime(2025, 6, 15, 8, 30);
    ASSERT_TRUE(picker.SetTime(&day));
    // Drops whatever came before, so the count after the click covers the click alone.
    parent.changes.clear();
    // The check box clears the value.
    QTest::mouseClick(picker.NoneBox(), Qt::LeftButton);
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes.back().dwFlags, GDT_NONE);
    EXPECT_EQ(parent.changes.back().nmhdr.idFrom, 9u);
    SYSTEMTIME read{};
    EXPECT_EQ(picker.GetTime(&read), GDT_NONE);
    EXPECT_FALSE(picker.Editor()->isEnabled());
    // The second click ticks the box again and the date set before comes back: day 15 survived the
    // time without a value.
    QTest::mouseClick(picker.NoneBox(), Qt::LeftButton);
    EXPECT_EQ(parent.changes.back().dwFlags, GDT_VALID);
    EXPECT_EQ(parent.changes.back().st.wDay, 15);
    // A step with the arrow key changes the section under the cursor.
    ASSERT_TRUE(picker.SetFormat(L"dd'.'MM'.'yyyy"));
    // Quoted parts of the format are literal text and the rest are fields, so 2025-06-15 appears
    // as 15.06.2025.
    EXPECT_EQ(picker.Editor()->text(), QStringLiteral("15.06.2025"));
    picker.Editor()->setFocus();
    // The arrow key steps the current section, so the day is selected first; one step up turns 15
    // into 16 and raises exactly one change.
    picker.Editor()->setCurrentSection(QDateTimeEdit::DaySection);
    parent.changes.clear();
    QTest::keyClick(picker.Editor(), Qt::Key_Up);
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes.back().st.wDay, 16);
    EXPECT_EQ(parent.changes.back().dwFlags, GDT_VALID);
    // Null clears the value from code.
    EXPECT_TRUE(picker.SetTime(nullptr));
    EXPECT_EQ(picker.GetTime(&read), GDT_NONE);
    // The platform's tt for the half of the day has to arrive in the Qt editor as its own AP
    // marker.
    ASSERT_TRUE(picker.SetFormat(L"hh':'mm tt"));
    EXPECT_TRUE(picker.Editor()->displayFormat().endsWith(QStringLiteral("AP")));
}

// Only the user's changes reach the parent: SetTime raises nothing, whether it gives a time,
// the same time again, clears the value or gives one back.
TEST_F(DateTimeCtrlTest, SetTimeRaisesNoChange)
{
    // The two times differ in year and in day, so a value left over from an earlier row cannot
    // pass the comparison.
    const SYSTEMTIME day = kez::test::MakeSystemTime(2025, 6, 15, 8, 30),
                     other = kez::test::MakeSystemTime(2026, 1, 2, 3, 4);
    struct Case
    {
        const char* name;
        CDateTimeCtrl* control;
        const SYSTEMTIME* time; // null: no value
        DWORD read;
    };
    // The order of the rows matters because they share two controls: "the same time" repeats what
    // the row before it set, and "no value again" clears a picker that is already empty.
    const Case cases[] = {
        {"a time", &picker, &day, GDT_VALID},
        {"the same time", &picker, &day, GDT_VALID},
        {"no value", &picker, nullptr, GDT_NONE},
        {"no value again", &picker, nullptr, GDT_NONE},
        {"a time after none", &picker, &other, GDT_VALID},
        {"a time without the box", &plain, &day, GDT_VALID},
        {"another time without the box", &plain, &other, GDT_VALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.changes.clear();
        ASSERT_TRUE(c.control->SetTime(c.time));
        EXPECT_TRUE(parent.changes.empty());
        SYSTEMTIME read{};
        ASSERT_EQ(c.control->GetTime(&read), c.read);
        // Without a value there is no date to compare, only the GDT_NONE result checked above.
        if (c.time) {
            EXPECT_EQ(read.wYear, c.time->wYear);
            EXPECT_EQ(read.wDay, c.time->wDay);
        }
        // The editor follows the box as it does for the user.
        EXPECT_EQ(c.control->Editor()->isEnabled(), c.read == GDT_VALID);
    }
    // The user's edits still do.
    ASSERT_TRUE(picker.SetTime(nullptr));
    // The counter-check: the same list that stayed empty for SetTime must receive one entry for
    // each user action. The box was just cleared from code, so this click ticks it and the change
    // reports GDT_VALID.
    parent.changes.clear();
    QTest::mouseClick(picker.NoneBox(), Qt::LeftButton);
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes.back().dwFlags, GDT_VALID);
    ASSERT_TRUE(plain.SetFormat(L"dd'.'MM'.'yyyy"));
    plain.Editor()->setFocus();
    plain.Editor()->setCurrentSection(QDateTimeEdit::DaySection);
    parent.changes.clear();
    QTest::keyClick(plain.Editor(), Qt::Key_Up);
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes.back().nmhdr.idFrom, 10u);
}

// The pop-up calendar starts at the picker's left edge, or with DTS_RIGHTALIGN ends at its
// right edge; the box of DTS_SHOWNONE does not move it.
TEST(DateTimeCtrlCalendarTest, TheCalendarPopsUpAtTheEdgeTheStyleNames)
{
    CPickerParent parent;
    ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 700, 200}, nullptr, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    struct Case
    {
        const char* name;
        DWORD style;
        // True when the calendar is expected to end at the picker's right edge, false when it is
        // expected to start at the left.
        bool right;
    };
    const Case cases[] = {
        {"left", 0, false},
        {"left with the box", DTS_SHOWNONE, false},
        {"right", DTS_RIGHTALIGN, true},
        {"right with the box", DTS_SHOWNONE | DTS_RIGHTALIGN, true},
    };
    // Each picker gets an id of its own, 20 to 23, under the shared parent.
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE | c.style,
                                  RECT{300, 40, 500, 64}, &parent, id++));
        QDateTimeEdit* editor = picker.Editor();
        ASSERT_NE(editor, nullptr);
        // Without the pop-up mode the click below would open no calendar and the placement could
        // not be measured.
        ASSERT_TRUE(editor->calendarPopup());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        // The drop-down arrow at the editor's right end.
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->width() - 5, editor->height() / 2));
        // The calendar widget sits inside a pop-up window, and it is that window's frame which is
        // placed on the screen, so the geometry is taken from window().
        QWidget* popup = editor->calendarWidget() ? editor->calendarWidget()->window() : nullptr;
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        // Both rectangles are in screen coordinates, as the popup's frame is. The first covers the
        // editor alone, the second the whole picker with its check box; they must share the right
        // edge for the comparisons below to mean the same thing.
        const QRect shown(editor->mapToGlobal(QPoint(0, 0)), editor->size());
        const QRect frame(picker.GetWidget()->mapToGlobal(QPoint(0, 0)), picker.GetWidget()->size());
        EXPECT_EQ(shown.right(), frame.right());
        // The calendar is wider than the picker: left-aligned it reaches past the picker's
        // right edge.
        ASSERT_GT(popup->frameGeometry().width(), frame.width());
        if (c.right) {
            EXPECT_EQ(popup->frameGeometry().right(), frame.right());
        } else {
            // A start at or right of the editor's left edge, together with a width above the
            // picker's, forces the calendar's right edge past the picker's.
            EXPECT_GE(popup->frameGeometry().left(), shown.left());
            EXPECT_GT(popup->frameGeometry().right(), frame.right());
        }
        // QRect::bottom() is top + height - 1, so a popup directly underneath starts one pixel
        // below that value.
        EXPECT_GE(popup->frameGeometry().top(), shown.bottom());
        popup->hide();
    }
}

// One picker's time bounds the other's range; the other bound stays as the target had it.
TEST_F(DateTimeCtrlTest, OnePickersTimeBoundsTheOthersRange)
{
    const SYSTEMTIME low = kez::test::MakeSystemTime(2020, 1, 1), high = kez::test::MakeSystemTime(2030, 12, 31),
                     day = kez::test::MakeSystemTime(2025, 6, 15, 8, 30);
    struct Case
    {
        const char* name;
        // Chooses the call under test: true passes the source's time on as the target's earliest,
        // false as its latest.
        bool minimum;
        bool sourceHasTime;
        bool targetBounded;
        BOOL result;
        DWORD flags;
        SYSTEMTIME min, max;
    };
    // In the second row the target starts with 2020-01-01 to 2030-12-31 and the source holds
    // 2025-06-15 08:30; afterwards the range is 2025-06-15 08:30 to 2030-12-31. In the last row
    // the source has no time, so the call returns FALSE and both old bounds remain.
    const Case cases[] = {
        {"earliest, open target", true, true, false, TRUE, GDTR_MIN, day, {}},
        {"earliest, target's latest kept", true, true, true, TRUE, GDTR_MIN | GDTR_MAX, day, high},
        {"latest, open target", false, true, false, TRUE, GDTR_MAX, {}, day},
        {"latest, target's earliest kept", false, true, true, TRUE, GDTR_MIN | GDTR_MAX, low, day},
        {"no time in the source", true, false, true, FALSE, GDTR_MIN | GDTR_MAX, low, high},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row, so that no bound is carried over from the row before.
        CDateTimeCtrl target;
        ASSERT_TRUE(
            target.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 60, 200, 84}, &parent, 11));
        if (c.targetBounded) {
            ASSERT_TRUE(target.SetRange(&low, &high));
        }
        // The source has to be the picker with the check box, since the last row needs one that
        // can be without a time.
        ASSERT_TRUE(picker.SetTime(c.sourceHasTime ? &day : nullptr));
        EXPECT_EQ(c.minimum ? kez::ui::SetDateTimeCtrlRangeMinimum(picker, target)
                            : kez::ui::SetDateTimeCtrlRangeMaximum(picker, target),
                  c.result);
        SYSTEMTIME min{}, max{};
        ASSERT_EQ(target.GetRange(&min, &max), c.flags);
        // A bound whose flag is missing is not compared; the table leaves it zeroed.
        if (c.flags & GDTR_MIN) {
            EXPECT_EQ(min.wYear, c.min.wYear);
            EXPECT_EQ(min.wDay, c.min.wDay);
            // The hour, 8 in the rows that take the source's time, shows that the time of day goes
            // along with the date.
            EXPECT_EQ(min.wHour, c.min.wHour);
        }
        if (c.flags & GDTR_MAX) {
            EXPECT_EQ(max.wYear, c.max.wYear);
            EXPECT_EQ(max.wDay, c.max.wDay);
        }
    }
}

// A time outside the new range is brought into it and the parent hears of it; a bound
// past the target's other bound is refused.
TEST_F(DateTimeCtrlTest, ANewBoundMovesTheTargetsTimeIntoTheRange)
{
    const SYSTEMTIME early = kez::test::MakeSystemTime(2021, 3, 1, 9, 0),
                     later = kez::test::MakeSystemTime(2026, 4, 2, 10, 15);
    ASSERT_TRUE(plain.SetTime(&early));
    ASSERT_TRUE(picker.SetTime(&later));
    parent.changes.clear();
    // The source comes first and the target second. The target's 2021-03-01 09:00 falls below the
    // new minimum of 2026-04-02 10:15 and is moved up to exactly that, minutes included.
    ASSERT_TRUE(kez::ui::SetDateTimeCtrlRangeMinimum(picker, plain));
    SYSTEMTIME read{};
    ASSERT_EQ(plain.GetTime(&read), GDT_VALID);
    EXPECT_EQ(read.wYear, 2026);
    EXPECT_EQ(read.wMonth, 4);
    EXPECT_EQ(read.wMinute, 15);
    // Unlike SetTime, a move forced by a new range is reported, and under the id of the target
    // whose time changed.
    ASSERT_FALSE(parent.changes.empty());
    EXPECT_EQ(parent.changes.back().nmhdr.idFrom, 10u);
    // The time the target held before is now below its minimum and cannot be set again.
    EXPECT_FALSE(plain.SetTime(&early));

    const SYSTEMTIME high = kez::test::MakeSystemTime(2027, 1, 1), past = kez::test::MakeSystemTime(2028, 1, 1);
    // The target now ends at 2027-01-01, so a minimum of 2028-01-01 would lie past its maximum.
    // The call fails and the minimum stays in 2026.
    ASSERT_TRUE(plain.SetRange(&later, &high));
    ASSERT_TRUE(picker.SetTime(&past));
    EXPECT_FALSE(kez::ui::SetDateTimeCtrlRangeMinimum(picker, plain));
    SYSTEMTIME min{};
    // Either bound can be left out of the query by passing null.
    plain.GetRange(&min, nullptr);
    EXPECT_EQ(min.wYear, 2026);
}

// A format without fields shows its text; the time stays and comes back with a real format.
TEST_F(DateTimeCtrlTest, AFormatOfTextOnlyShowsThatText)
{
    const SYSTEMTIME day = kez::test::MakeSystemTime(2025, 6, 15, 8, 30);
    ASSERT_TRUE(plain.SetTime(&day));
    // The whole format is one quoted literal, so the editor shows it without the quotes and has no
    // field to edit.
    ASSERT_TRUE(plain.SetFormat(L"'irrelevant'"));
    EXPECT_EQ(plain.Editor()->text(), QStringLiteral("irrelevant"));
    SYSTEMTIME read{};
    ASSERT_EQ(plain.GetTime(&read), GDT_VALID);
    // The time is kept apart from the text: GetTime still gives the 15th while no part of the date
    // is shown.
    EXPECT_EQ(read.wDay, 15);
    ASSERT_TRUE(plain.SetFormat(L"dd'.'MM'.'yyyy"));
    EXPECT_EQ(plain.Editor()->text(), QStringLiteral("15.06.2025"));
}

// Typed field by field, each field keeps what was typed: a full field moves on by itself and
// the separator typed after it does not skip the next field; a letter picks AM or PM.
TEST_F(DateTimeCtrlTest, TypedTextFillsEachFieldAsTyped)
{
    struct Case
    {
        const wchar_t* format;
        const char* typed;
        const char* shown;
        SYSTEMTIME time;
    };
    // Hour 12 with PM stays 12, hour 9 with PM is stored as 21, and a typed "am" is shown as "AM".
    // "020120280705" splits into 02, 01, 2028, 07 and 05 because each field moves on once it is
    // full. In "1/2/2027" the fields are not full, so there the separator does the moving.
    const Case cases[] = {
        {L"d MMM yyyy HH':'mm':'ss", "2 Jan 2027 12:33:30", "2 Jan 2027 12:33:30",
         kez::test::MakeSystemTime(2027, 1, 2, 12, 33, 30)},
        {L"M'/'d'/'yyyy h':'mm':'ss tt", "1/2/2027 12:33:30 PM", "1/2/2027 12:33:30 PM",
         kez::test::MakeSystemTime(2027, 1, 2, 12, 33, 30)},
        {L"M'/'d'/'yyyy h':'mm':'ss tt", "12/31/2028 9:05:07 PM", "12/31/2028 9:05:07 PM",
         kez::test::MakeSystemTime(2028, 12, 31, 21, 5, 7)},
        {L"M'/'d'/'yyyy h':'mm':'ss tt", "3/4/2029 11:59:58 am", "3/4/2029 11:59:58 AM",
         kez::test::MakeSystemTime(2029, 3, 4, 11, 59, 58)},
        {L"dd'.'MM'.'yyyy HH':'mm", "02.01.2028 07:05", "02.01.2028 07:05",
         kez::test::MakeSystemTime(2028, 1, 2, 7, 5)},
        // Full fields without separators.
        {L"dd'.'MM'.'yyyy HH':'mm", "020120280705", "02.01.2028 07:05", kez::test::MakeSystemTime(2028, 1, 2, 7, 5)},
        {L"yyyy'-'MM'-'dd HH':'mm':'ss", "2030-11-09 23:00:01", "2030-11-09 23:00:01",
         kez::test::MakeSystemTime(2030, 11, 9, 23, 0, 1)},
    };
    for (const Case& c : cases)
        for (const bool click : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (click ? ", clicked into" : ", tabbed into"));
            // Differs from every row in year, month, day, hour and minute, so a field that typing
            // failed to reach shows up in the comparison.
            const SYSTEMTIME before = kez::test::MakeSystemTime(2026, 6, 15, 8, 30);
            ASSERT_TRUE(plain.SetTime(&before));
            ASSERT_TRUE(plain.SetFormat(c.format));
            // Focus is given up first so that each pass enters the editor afresh and starts at the
            // first field, not where the previous row stopped.
            plain.Editor()->clearFocus();
            // Tabbing in selects the first field, and so does a click into it, as on the platform.
            if (click)
                QTest::mouseClick(plain.Editor(), Qt::LeftButton, {}, QPoint(6, plain.Editor()->height() / 2));
            else
                plain.Editor()->setFocus(Qt::TabFocusReason);
            // Emptied after the setup, so that the entries seen below come from typing.
            parent.changes.clear();
            QTest::keyClicks(plain.Editor(), QString::fromLatin1(c.typed));
            EXPECT_EQ(plain.Editor()->text().toStdString(), c.shown);
            SYSTEMTIME read{};
            ASSERT_EQ(plain.GetTime(&read), GDT_VALID);
            EXPECT_EQ(read.wYear, c.time.wYear);
            EXPECT_EQ(read.wMonth, c.time.wMonth);
            EXPECT_EQ(read.wDay, c.time.wDay);
            EXPECT_EQ(read.wHour, c.time.wHour);
            EXPECT_EQ(read.wMinute, c.time.wMinute);
            EXPECT_EQ(read.wSecond, c.time.wSecond);
            // Typing can raise several changes on the way, so their number is left open and only
            // the last must carry the final time.
            ASSERT_FALSE(parent.changes.empty());
            EXPECT_EQ(parent.changes.back().st.wHour, c.time.wHour);
            EXPECT_EQ(parent.changes.back().st.wYear, c.time.wYear);
        }
}

} // namespace
