/*
 * Pins down how the search criteria travel between controls, stored text and the search filter.
 * The text tests build and parse the free text form; the fixture tests set up real combos,
 * pickers, edits and spins, call one function and read back its outputs, the control states and
 * the recorded reports; the filter tests fill a filter up to its size budget. Most cases sit in
 * tables and share one set of controls, so the loops put the controls into a known state before
 * each call, and outputs start with values that no case expects.
 */
#include "gui/explore/search/SearchCriteria.h"

#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"
#include "support/SystemTimes.h"
#include "support/TimeZoneFixture.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kez::search;

// Compares down to the second and leaves out the weekday and the milliseconds, which the expected
// values need not match.
bool SameMoment(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// A date row and a size row with their mode combos, as the criteria windows lay them out.
class SearchCriteriaTest : public kez::test::TimeZoneFixture
{
protected:
    static constexpr int kRowHeight = 26;

    // The base fixture goes first and the parent window before its children. A failed creation
    // ends the setup, as the later steps need those windows.
    void SetUp() override
    {
        TimeZoneFixture::SetUp();
        ASSERT_TRUE(
            parent.CreateEx(0, L"Parent", L"Criteria", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        const DWORD child = WS_CHILD | WS_VISIBLE;
        ASSERT_TRUE(mode.Create(L"ComboBox", nullptr, child | CBS_DROPDOWNLIST, RECT{0, 0, 100, 200}, &parent, 1));
        // Item data equals the index here, so modes 0 to 3 can be selected by position. They stand
        // for anytime, from, until and between in the date tests.
        for (int item = 0; item < 4; ++item)
            mode.SetItemData(mode.AddString(std::to_wstring(item).c_str()), static_cast<DWORD_PTR>(item));
        ASSERT_TRUE(label.Create(L"Static", L"Created", child, RECT{110, 0, 180, 20}, &parent, 2));
        // DTS_SHOWNONE lets the picker hold no date at all; without it, clearing the picker in
        // Pick would fail.
        ASSERT_TRUE(
            first.Create(L"SysDateTimePick32", nullptr, child | DTS_SHOWNONE, RECT{190, 0, 300, 24}, &parent, 3));
        ASSERT_TRUE(andLabel.Create(L"Static", L"and", child, RECT{190, 30, 220, 50}, &parent, 4));
        ASSERT_TRUE(
            second.Create(L"SysDateTimePick32", nullptr, child | DTS_SHOWNONE, RECT{230, 30, 340, 54}, &parent, 5));
        ASSERT_TRUE(firstKb.Create(L"Edit", L"", child, RECT{0, 100, 80, 122}, &parent, 6));
        ASSERT_TRUE(
            firstSpin.Create(L"msctls_updown32", nullptr, child | UDS_SETBUDDYINT, RECT{80, 100, 96, 122}, &parent, 7));
        ASSERT_TRUE(secondKb.Create(L"Edit", L"", child, RECT{100, 100, 180, 122}, &parent, 8));
        ASSERT_TRUE(secondSpin.Create(L"msctls_updown32", nullptr, child | UDS_SETBUDDYINT, RECT{180, 100, 196, 122},
                                      &parent, 9));
        // The buddies are set once both edits exist. Reports raised while the windows were created
        // are then dropped, so that the counts in the tests start at zero.
        firstSpin.SetBuddy(&firstKb);
        secondSpin.SetBuddy(&secondKb);
        ForgetReports();
    }

    void SelectMode(int item) { mode.SetCurSel(item); }

    // Sets a picker's date, or clears it with none.
    static void Pick(CDateTimeCtrl& picker, const std::optional<SYSTEMTIME>& date)
    {
        // A failed assertion leaves this helper only; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(picker.SetTime(date ? &*date : nullptr));
    }

    static std::pair<int, int> Range(const CSpinButtonCtrl& spin)
    {
        std::pair<int, int> range;
        spin.GetRange32(range.first, range.second);
        return range;
    }

    static std::wstring Text(const CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }

    // Reads the window's own style bit. IsWindowVisible would also say no when just the parent is
    // hidden, which some of the date row cases do on purpose.
    static bool Shown(const CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }

    // Declared before the controls, so it is destroyed after them.
    CWnd parent;
    CComboBox mode;
    CColorCtrl<CStatic> label;
    CDateTimeCtrl first;
    CStatic andLabel;
    CDateTimeCtrl second;
    CEdit firstKb;
    CSpinButtonCtrl firstSpin;
    CEdit secondKb;
    CSpinButtonCtrl secondSpin;
};

// Making and parsing are checked apart, so an error shared by both directions cannot cancel itself
// out as it could in a round trip.
TEST(SearchCriteriaText, FreeTextStringsBothWays)
{
    struct Case
    {
        std::wstring text;
        bool freeText;
        std::uint32_t where;
        std::wstring stored;
    };
    // Free text gets the $freetext$ marker, then a scope tag unless the search goes everywhere.
    // Empty free text becomes "*", while plain text stays as it is and loses its scope: "car"
    // limited to objects is stored as just "car". A scope value the maker does not know, such as
    // 7, adds no tag.
    const Case cases[] = {
        {L"car", true, kWhereEverywhere, L"$freetext$car"},
        {L"car", true, kWhereObjectsOnly, L"$freetext$TreeViewOnly$car"},
        {L"car", true, kWhereAddOnsOnly, L"$freetext$AddOnOnly$car"},
        {L"", true, kWhereAddOnsOnly, L"$freetext$AddOnOnly$*"},
        {L"", true, kWhereEverywhere, L"$freetext$*"},
        {L"car", false, kWhereObjectsOnly, L"car"},
        {L"", false, kWhereAddOnsOnly, L""},
        {L"car", true, 7, L"$freetext$car"},
    };
    for (const Case& c : cases) {
        // The old content must be replaced, not appended to, even where the result is empty.
        std::wstring made = L"left over";
        MakeFreeTextSearchString(made, c.text, c.freeText, c.where);
        EXPECT_EQ(made, c.stored) << c.text << " " << c.freeText << " " << c.where;
    }

    struct ParseCase
    {
        std::wstring stored;
        std::wstring text;
        bool freeText;
        std::uint32_t where;
    };
    // The markers are case-sensitive and count only at the start. A scope tag needs its closing $,
    // so "$freetext$TreeViewOnly" is a search everywhere for the word TreeViewOnly. One tag at
    // most is taken off: after $AddOnOnly$, the rest "TreeViewOnly$x" is search text.
    const ParseCase parsed[] = {
        {L"$freetext$TreeViewOnly$texture", L"texture", true, kWhereObjectsOnly},
        {L"$freetext$fire", L"fire", true, kWhereEverywhere},
        {L"$freetext$AddOnOnly$*", L"*", true, kWhereAddOnsOnly},
        {L"freetext", L"freetext", false, kWhereEverywhere},
        {L"car", L"car", false, kWhereEverywhere},
        {L"TreeViewOnly$car", L"TreeViewOnly$car", false, kWhereEverywhere},
        {L"$FreeText$car", L"$FreeText$car", false, kWhereEverywhere},
        {L"$freetext$treeviewonly$car", L"treeviewonly$car", true, kWhereEverywhere},
        {L"$freetext$AddOnOnly$TreeViewOnly$x", L"TreeViewOnly$x", true, kWhereAddOnsOnly},
        {L"$freetext$TreeViewOnly", L"TreeViewOnly", true, kWhereEverywhere},
        {L"", L"", false, kWhereEverywhere},
    };
    for (const ParseCase& c : parsed) {
        std::wstring text;
        // Starts as the opposite of what is expected, and the scope as 9, so an output that the
        // parser leaves untouched shows up.
        bool freeText = !c.freeText;
        std::uint32_t where = 9;
        ParseFreeTextSearchString(text, freeText, where, c.stored);
        EXPECT_EQ(text, c.text) << c.stored;
        EXPECT_EQ(freeText, c.freeText) << c.stored;
        EXPECT_EQ(where, c.where) << c.stored;
    }
}

TEST(SearchCriteriaText, ParserGivesBackWhatTheMakerWasGiven)
{
    // Empty text is not in this list, because as free text it is stored as "*" and comes back as
    // "*".
    for (const std::wstring text : {L"car", L"a b*", L"$freetext$"})
        for (const bool freeText : {false, true})
            for (const std::uint32_t where : {kWhereEverywhere, kWhereObjectsOnly, kWhereAddOnsOnly}) {
                // Plain text that begins with the marker cannot be told from free text once it is
                // stored, so this pair has no round trip.
                if (!freeText && text.starts_with(L"$freetext$"))
                    continue;
                std::wstring stored, back;
                bool backFreeText = false;
                std::uint32_t backWhere = 0;
                MakeFreeTextSearchString(stored, text, freeText, where);
                ParseFreeTextSearchString(back, backFreeText, backWhere, stored);
                EXPECT_EQ(back, text) << stored;
                EXPECT_EQ(backFreeText, freeText) << stored;
                // Plain text carries no scope tag, so whatever scope went in, the parser gives
                // back everywhere.
                EXPECT_EQ(backWhere, freeText ? where : kWhereEverywhere) << stored;
            }
}

// The range starts at the picked moment cut down to the units that are kept. With no hours kept,
// the end is the start of the following day, so that the whole picked day belongs to the range.
// Zero stands for an open end.
TEST_F(SearchCriteriaTest, DateRangesFromTheControls)
{
    // 2024-03-10 00:00 and 2024-03-11 00:00 UTC; 2024-03-31 is 23 hours long in Central Europe.
    constexpr std::int64_t kMarch10 = 1710028800;
    constexpr std::int64_t kMarch11 = kMarch10 + 86400;
    // Midnight at the start of March 31 in winter time and of April 1 in summer time. They lie
    // 82,800 seconds apart, not 86,400, so adding a fixed day length would miss the second one.
    constexpr std::int64_t kMarch31Cet = 1711839600;
    constexpr std::int64_t kApril1Cest = 1711922400;
    struct Case
    {
        const char* name;
        const char* zone;
        int mode;
        std::optional<SYSTEMTIME> first;
        std::optional<SYSTEMTIME> second;
        bool keepHours, keepMinutes, keepSeconds;
        std::int64_t from, until;
    };
    const SYSTEMTIME march10 = kez::test::MakeSystemTime(2024, 3, 10, 14, 30, 15);
    const SYSTEMTIME before1970 = kez::test::MakeSystemTime(1960, 5, 1, 8);
    // Picked is March 10, 14:30:15. With hours kept, "from" gives midnight + 14 * 3600; with
    // nothing kept, "until" gives March 11, 00:00. A date before 1970 gives 1 as the start, and as
    // the end 86400 for whole days or 1 with hours kept. In mode 3 a missing second date clears
    // both ends, whereas a missing first date leaves the end in force.
    const Case cases[] = {
        {"anytime", "UTC0", 0, march10, march10, false, false, false, 0, 0},
        {"from, whole day", "UTC0", 1, march10, {}, false, false, false, kMarch10, 0},
        {"from, hours kept", "UTC0", 1, march10, {}, true, false, false, kMarch10 + 14 * 3600, 0},
        {"from, all kept", "UTC0", 1, march10, {}, true, true, true, kMarch10 + 14 * 3600 + 30 * 60 + 15, 0},
        {"from, no date", "UTC0", 1, std::nullopt, {}, false, false, false, 0, 0},
        {"from, not a time", "UTC0", 1, before1970, {}, false, false, false, 1, 0},
        {"until, whole day", "UTC0", 2, march10, {}, false, false, false, 0, kMarch11},
        {"until, minutes kept", "UTC0", 2, march10, {}, true, true, false, 0, kMarch10 + 14 * 3600 + 30 * 60},
        {"until, not a time", "UTC0", 2, before1970, {}, false, false, false, 0, 86400},
        {"until, not a time, hours kept", "UTC0", 2, before1970, {}, true, false, false, 0, 1},
        {"until, short day",
         kCentralEurope,
         2,
         kez::test::MakeSystemTime(2024, 3, 31, 12),
         {},
         false,
         false,
         false,
         0,
         kApril1Cest},
        {"between, one day", "UTC0", 3, march10, march10, false, false, false, kMarch10, kMarch11},
        {"between, short day", kCentralEurope, 3, kez::test::MakeSystemTime(2024, 3, 31),
         kez::test::MakeSystemTime(2024, 3, 31), false, false, false, kMarch31Cet, kApril1Cest},
        {"between, no second date", "UTC0", 3, march10, std::nullopt, false, false, false, 0, 0},
        {"between, no first date", "UTC0", 3, std::nullopt, march10, false, false, false, 0, kMarch11},
        {"between, second not a time", "UTC0", 3, march10, before1970, false, false, false, kMarch10, 86400},
        {"between, second not a time, hours kept", "UTC0", 3, march10, before1970, true, false, false,
         kMarch10 + 14 * 3600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone is set before the pickers are filled and read, since the same local date means
        // different seconds in each zone.
        SetTimeZone(c.zone);
        SelectMode(c.mode);
        Pick(first, c.first);
        Pick(second, c.second);
        // Neither end is ever expected to be -5, so both must be written in every mode, anytime
        // included.
        std::int64_t from = -5, until = -5;
        GetDateFilterFromControls(mode, first, second, from, until, c.keepHours, c.keepMinutes, c.keepSeconds);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(until, c.until);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

// Keeping a smaller unit without the next larger one is reported once, yet the flags are still
// applied one by one: minutes without hours turn 14:30:15 into 00:30:00, and seconds without
// minutes into 14:00:15. An unknown mode is reported too and leaves both ends open.
TEST_F(SearchCriteriaTest, DateRangeChecksAreReportedAndTheReadingGoesOn)
{
    struct Case
    {
        const char* name;
        DWORD_PTR mode;
        bool keepHours, keepMinutes, keepSeconds;
        std::int64_t from;
        int kind;
    };
    const Case cases[] = {
        {"minutes without hours", 1, false, true, false, 1710028800 + 30 * 60, KezDebug::eFailedPrecondition},
        {"seconds without minutes", 1, true, false, true, 1710028800 + 14 * 3600 + 15, KezDebug::eFailedPrecondition},
        {"unknown mode", 7, false, false, false, 0, KezDebug::eInvalidCaseValue},
    };
    Pick(first, kez::test::MakeSystemTime(2024, 3, 10, 14, 30, 15));
    // The fifth entry, at index 4, has 7 as its item data. The mode is thus read from the item
    // data and not from the position, which is why the loop maps 7 to index 4.
    mode.SetItemData(mode.AddString(L"unknown"), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave a report behind, and the count below must be that of this call
        // alone.
        ForgetReports();
        mode.SetCurSel(c.mode == 7 ? 4 : static_cast<int>(c.mode));
        std::int64_t from = -5, until = -5;
        GetDateFilterFromControls(mode, first, second, from, until, c.keepHours, c.keepMinutes, c.keepSeconds);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(until, 0);
        ASSERT_EQ(ReportCount(), 1u);
        EXPECT_EQ(LastReport().kind, c.kind);
    }
}

// The return value is the height by which the owner has to grow or shrink: a row's height when the
// second picker's row comes, minus that when it goes, and 0 when nothing moves.
TEST_F(SearchCriteriaTest, DateRowControlsPerMode)
{
    struct Case
    {
        const char* name;
        std::uint32_t mode;
        bool hideUnused;
        bool ownerShown;
        bool secondShownBefore;
        int result;
        bool firstEnabled, secondShown, secondEnabled;
        COLORREF labelColor;
    };
    constexpr COLORREF kDefault = CColorCtrl<CStatic>::kDefaultColor;
    // With hideUnused off, the second row is disabled in mode 0 instead of hidden, yet the result
    // is still -26. With the owner not shown, the row's earlier state does not count in these
    // cases: mode 0 gives -26 though the row was hidden, and mode 2 gives 0 though it was shown.
    const Case cases[] = {
        {"anytime, second row goes", 0, true, true, true, -kRowHeight, false, false, true, kDefault},
        {"anytime, no second row", 0, true, true, false, 0, false, false, true, kDefault},
        {"anytime, owner not shown yet", 0, true, false, false, -kRowHeight, false, false, true, kDefault},
        {"anytime, kept shown", 0, false, true, true, -kRowHeight, false, true, false, kDefault},
        {"from, second row goes", 1, true, true, true, -kRowHeight, true, false, true, kCriterionInUseColor},
        {"until, no second row", 2, true, true, false, 0, true, false, true, kCriterionInUseColor},
        {"until, owner not shown yet", 2, true, false, true, 0, true, false, true, kCriterionInUseColor},
        {"between, second row comes", 3, true, true, false, kRowHeight, true, true, true, kCriterionInUseColor},
        {"between, kept shown", 3, false, true, true, kRowHeight, true, true, true, kCriterionInUseColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent is shown while the children are prepared and hidden last, for the cases where
        // the owner is not on screen yet.
        parent.ShowWindow(SW_SHOW);
        second.ShowWindow(c.secondShownBefore ? SW_SHOW : SW_HIDE);
        andLabel.ShowWindow(c.secondShownBefore ? SW_SHOW : SW_HIDE);
        second.EnableWindow(c.hideUnused ? TRUE : FALSE);
        andLabel.EnableWindow(c.hideUnused ? TRUE : FALSE);
        // The first picker and the label colour start as the opposite of the expected state, so a
        // call that changes nothing fails.
        first.EnableWindow(c.firstEnabled ? FALSE : TRUE);
        label.SetTextColor(c.labelColor == kDefault ? kCriterionInUseColor : kDefault);
        if (!c.ownerShown)
            parent.ShowWindow(SW_HIDE);

        EXPECT_EQ(
            EnableDateFilterControls(c.mode, first, andLabel, second, c.hideUnused, kRowHeight, c.ownerShown, &label),
            c.result);
        EXPECT_EQ(first.IsWindowEnabled() != FALSE, c.firstEnabled);
        EXPECT_EQ(Shown(second), c.secondShown);
        EXPECT_EQ(Shown(andLabel), c.secondShown);
        EXPECT_EQ(second.IsWindowEnabled() != FALSE, c.secondEnabled);
        EXPECT_EQ(andLabel.IsWindowEnabled() != FALSE, c.secondEnabled);
        EXPECT_EQ(label.GetTextColor(), c.labelColor);
    }
}

// The steps build on each other: mode 1 hides the second row, mode 3 brings it back, and the
// unknown mode 4 must leave all of that as it is.
TEST_F(SearchCriteriaTest, DateRowRangesAndUnknownModes)
{
    SetTimeZone(kCentralEurope);
    SYSTEMTIME low{}, high{};
    const SYSTEMTIME narrowLow = kez::test::MakeSystemTime(2024, 1, 1),
                     narrowHigh = kez::test::MakeSystemTime(2024, 12, 31);
    // A narrower range is set beforehand, to show that the call widens it again.
    ASSERT_TRUE(first.SetRange(&narrowLow, &narrowHigh));
    EnableDateFilterControls(1, first, andLabel, second, true, kRowHeight, true, nullptr);
    ASSERT_EQ(first.GetRange(&low, &high), GDTR_MIN | GDTR_MAX);
    // The bounds are 0 and 2^31 - 1 seconds since 1970 in local time. Central Europe is one hour
    // ahead in winter, hence 01:00 and 04:14:07 instead of 00:00 and 03:14:07.
    EXPECT_TRUE(SameMoment(low, kez::test::MakeSystemTime(1970, 1, 1, 1))) << low.wYear << "-" << low.wHour;
    EXPECT_TRUE(SameMoment(high, kez::test::MakeSystemTime(2038, 1, 19, 4, 14, 7))) << high.wYear << "-" << high.wHour;

    Pick(first, kez::test::MakeSystemTime(2024, 3, 10, 9));
    EXPECT_EQ(EnableDateFilterControls(3, first, andLabel, second, true, kRowHeight, true, nullptr), kRowHeight);
    ASSERT_EQ(second.GetRange(&low, &high), GDTR_MIN | GDTR_MAX);
    // In mode 3 the second picker cannot go below the first one's date, while its upper bound
    // stays at the latest time.
    EXPECT_TRUE(SameMoment(low, kez::test::MakeSystemTime(2024, 3, 10, 9)));
    EXPECT_TRUE(SameMoment(high, kez::test::MakeSystemTime(2038, 1, 19, 4, 14, 7)));

    // This colour is neither the default nor the one for a criterion in use, so a change to either
    // would be seen.
    label.SetTextColor(RGB(1, 2, 3));
    first.EnableWindow(FALSE);
    EXPECT_EQ(EnableDateFilterControls(4, first, andLabel, second, true, kRowHeight, true, &label), 0);
    EXPECT_FALSE(first.IsWindowEnabled());
    EXPECT_TRUE(Shown(second));
    EXPECT_EQ(label.GetTextColor(), RGB(1, 2, 3));
}

// One bound of the target follows the source's date; the other stays as the target had it, or
// becomes the earliest or latest time if the target had no range. A source without a date changes
// nothing, so an open target still reports no bounds (flags 0).
TEST_F(SearchCriteriaTest, PickerRangeBoundsFollowTheSource)
{
    const SYSTEMTIME day = kez::test::MakeSystemTime(2024, 3, 10, 9), low = kez::test::MakeSystemTime(2020, 1, 1),
                     high = kez::test::MakeSystemTime(2030, 1, 1);
    const SYSTEMTIME latestTime = kez::test::MakeSystemTime(2038, 1, 19, 3, 14, 7),
                     earliestTime = kez::test::MakeSystemTime(1970, 1, 1);
    struct Case
    {
        const char* name;
        bool minimum;
        bool sourceHasDate;
        bool targetHasRange;
        DWORD flags;
        SYSTEMTIME low, high;
    };
    const Case cases[] = {
        {"earliest, open target", true, true, false, GDTR_MIN | GDTR_MAX, day, latestTime},
        {"earliest, target's latest kept", true, true, true, GDTR_MIN | GDTR_MAX, day, high},
        {"latest, open target", false, true, false, GDTR_MIN | GDTR_MAX, earliestTime, day},
        {"latest, target's earliest kept", false, true, true, GDTR_MIN | GDTR_MAX, low, day},
        {"no date in the source", true, false, true, GDTR_MIN | GDTR_MAX, low, high},
        {"no date in the source, open target", false, false, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker for each case, because a range from the case before would make an open
        // target look limited.
        CDateTimeCtrl target;
        ASSERT_TRUE(
            target.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 200, 100, 224}, &parent, 20));
        if (c.targetHasRange) {
            ASSERT_TRUE(target.SetRange(&low, &high));
        }
        // The source is set after the target's range and before the call, which reads the date
        // once.
        Pick(first, c.sourceHasDate ? std::optional(day) : std::nullopt);
        if (c.minimum)
            SetDateTimeCtrlRangeMinimum(first, target);
        else
            SetDateTimeCtrlRangeMaximum(first, target);
        SYSTEMTIME readLow{}, readHigh{};
        ASSERT_EQ(target.GetRange(&readLow, &readHigh), c.flags);
        if (c.flags) {
            EXPECT_TRUE(SameMoment(readLow, c.low)) << readLow.wYear;
            EXPECT_TRUE(SameMoment(readHigh, c.high)) << readHigh.wYear;
        }
    }
}

// The fields hold kilobytes and the results are bytes: 5 becomes 5 * 1024 = 5120. Zero means no
// limit, and mode 2 takes its upper limit from the first field.
TEST_F(SearchCriteriaTest, SizeRangesFromTheControls)
{
    struct Case
    {
        int mode;
        const wchar_t* first;
        const wchar_t* second;
        std::uint32_t atLeast, atMost;
    };
    // In mode 3 an empty or blank second field drops both limits, but an empty first field drops
    // the lower one alone. The largest result is 2097151 * 1024 = 2147482624. 4194304 KB would be
    // 2^32 bytes and wrap to 0 in 32 bits, so it is cut to that largest result; -5 counts as 0.
    // With nothing selected (-1) there is no limit.
    const Case cases[] = {
        {0, L"5", L"9", 0, 0},
        {1, L"0", L"", 0, 0},
        {1, L"5", L"", 5120, 0},
        {1, L"", L"9", 0, 0},
        {2, L"0", L"", 0, 0},
        {2, L"2097151", L"", 0, 2147482624u},
        {3, L"5", L"", 0, 0},
        {3, L"5", L"9", 5120, 9216},
        {3, L"", L"9", 0, 9216},
        {3, L"5", L"  ", 0, 0},
        // Beyond the fields' range: no value wraps around.
        {2, L"4194304", L"", 0, 2147482624u},
        {1, L"-5", L"", 0, 0},
        {-1, L"5", L"9", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " '" << c.first << "' '" << c.second << "'");
        mode.SetCurSel(c.mode);
        firstKb.SetWindowText(c.first);
        secondKb.SetWindowText(c.second);
        std::uint32_t atLeast = 77, atMost = 77;
        GetSizeRangeFromControls(mode, firstKb, secondKb, &atLeast, &atMost);
        EXPECT_EQ(atLeast, c.atLeast);
        EXPECT_EQ(atMost, c.atMost);
    }
    EXPECT_EQ(ReportCount(), 0u);

    mode.SetCurSel(3);
    firstKb.SetWindowText(L"5");
    secondKb.SetWindowText(L"9");
    std::uint32_t atLeast = 0, atMost = 0;
    // A null output is reported, once per call, and the other output is still filled in.
    GetSizeRangeFromControls(mode, firstKb, secondKb, nullptr, &atMost);
    GetSizeRangeFromControls(mode, firstKb, secondKb, &atLeast, nullptr);
    EXPECT_EQ(atLeast, 5120u);
    EXPECT_EQ(atMost, 9216u);
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(LastReport().kind, KezDebug::eFailedPrecondition);
}

// The field that was edited wins and the other one moves: the second value is kept at least one
// above the first, and each spin's range ends next to the other field's value.
TEST_F(SearchCriteriaTest, SizeSpinsKeepTheSecondValueAbove)
{
    constexpr int kMax = static_cast<int>(kMaxSizeKb);
    struct Case
    {
        const char* name;
        bool fromLower;
        bool secondShown, secondEnabled;
        const wchar_t* first;
        const wchar_t* second;
        std::wstring firstAfter, secondAfter;
        std::pair<int, int> firstRange, secondRange;
    };
    // Lower 500 against 200 pushes the second to 501, with ranges 0 to 500 and 501 to the maximum.
    // Upper 300 against 500 pulls the first down to 299. At the largest value the first itself
    // gives way, to 2097150, to leave room for the second. With an upper value of 0 both are 0,
    // the one case here where they may be equal. A hidden or disabled second field is left alone
    // and does not limit the first.
    const Case cases[] = {
        {"lower passes the second", true, true, true, L"500", L"200", L"500", L"501", {0, 500}, {501, kMax}},
        {"lower below the second", true, true, true, L"200", L"500", L"200", L"500", {0, 499}, {201, kMax}},
        {"lower equal to the second", true, true, true, L"300", L"300", L"300", L"301", {0, 300}, {301, kMax}},
        {"lower beyond 16 bits", true, true, true, L"100000", L"5", L"100000", L"100001", {0, 100000}, {100001, kMax}},
        {"lower at the largest value",
         true,
         true,
         true,
         L"2097151",
         L"",
         L"2097150",
         L"2097151",
         {0, kMax - 1},
         {kMax, kMax}},
        {"lower, second hidden", true, false, true, L"500", L"200", L"500", L"200", {0, kMax}, {1, kMax}},
        {"lower, second disabled", true, true, false, L"500", L"200", L"500", L"200", {0, kMax}, {1, kMax}},
        {"upper below the first", false, true, true, L"500", L"300", L"299", L"300", {0, 299}, {300, kMax}},
        {"upper above the first", false, true, true, L"200", L"600", L"200", L"600", {0, 599}, {201, kMax}},
        {"upper at 0", false, true, true, L"5", L"0", L"0", L"0", {0, 0}, {0, kMax}},
        {"upper beyond 16 bits", false, true, true, L"70000", L"40000", L"39999", L"40000", {0, 39999}, {40000, kMax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spins get the full range again, so that limits from the previous case do not cut
        // the new values.
        firstSpin.SetRange32(0, kMax);
        secondSpin.SetRange32(0, kMax);
        firstKb.SetWindowText(c.first);
        secondKb.SetWindowText(c.second);
        secondKb.ShowWindow(c.secondShown ? SW_SHOW : SW_HIDE);
        secondKb.EnableWindow(c.secondEnabled ? TRUE : FALSE);
        // Both functions take the edited field and its spin ahead of the other pair, so the
        // arguments swap places.
        if (c.fromLower)
            AdjustSizeSpinsFromLowerValue(firstKb, secondKb, firstSpin, secondSpin);
        else
            AdjustSizeSpinsFromUpperValue(secondKb, firstKb, secondSpin, firstSpin);
        EXPECT_EQ(Text(firstKb), c.firstAfter);
        EXPECT_EQ(Text(secondKb), c.secondAfter);
        EXPECT_EQ(Range(firstSpin), c.firstRange);
        EXPECT_EQ(Range(secondSpin), c.secondRange);
    }
}

// The costs are 17 for a reference, 3 for a keyword and 2 for a type. 3011 references make 3011 *
// 17 = 51187, and one more would pass the budget.
TEST(SearchCriteriaFilter, BudgetRefusesWhatWouldPassIt)
{
    CVDBSearchEx::FILTER filter;
    for (std::uint32_t i = 1; i <= 3011; ++i) {
        ASSERT_TRUE(AddReferenceToFilter(filter, 1, CUUID(i))) << i;
    }
    EXPECT_EQ(EstimateFilterSize(filter), 51187u);
    const CVDBSearchEx::FILTER full = filter;
    // Connector 0 differs from the stored 1. As a later entry's connector is written to the
    // earlier ones, the comparison also proves that a refused entry does not get that far.
    EXPECT_FALSE(AddReferenceToFilter(filter, 0, CUUID(3012)));
    EXPECT_EQ(filter, full);

    // 13 left: four keywords fit (51,199) and leave no room for a fifth or a type.
    for (std::int32_t id = 1; id <= 4; ++id) {
        ASSERT_TRUE(AddKeywordToFilter(filter, 1, id));
    }
    EXPECT_EQ(EstimateFilterSize(filter), 51199u);
    const CVDBSearchEx::FILTER fuller = filter;
    EXPECT_FALSE(AddKeywordToFilter(filter, 0, 5));
    EXPECT_FALSE(AddIncludedTypeToFilter(filter, 49));
    EXPECT_FALSE(AddExcludedTypeToFilter(filter, 49));
    // An empty reference succeeds even in a full filter, because nothing is added and no space is
    // needed.
    EXPECT_TRUE(AddReferenceToFilter(filter, 0, CUUID()));
    EXPECT_EQ(filter, fuller);

    CVDBSearchEx::FILTER types;
    // Included and excluded types share one budget. Filled with entries of 2, it comes out exactly
    // full, which is still allowed; the next one is refused.
    for (std::size_t i = 0; i < kFilterBudget / 2; ++i) {
        ASSERT_TRUE(i % 2 ? AddIncludedTypeToFilter(types, 49) : AddExcludedTypeToFilter(types, 49)) << i;
    }
    EXPECT_EQ(EstimateFilterSize(types), kFilterBudget);
    EXPECT_FALSE(AddIncludedTypeToFilter(types, 49));
    EXPECT_FALSE(AddExcludedTypeToFilter(types, 49));
    EXPECT_EQ(types.includedTypes.size() + types.excludedTypes.size(), kFilterBudget / 2);
}

// Included types 1 and 7 are stored as 0 while 8 and 49 stay, and the repeated zeros are kept.
// Excluded types are stored unchanged, as the 3 shows.
TEST(SearchCriteriaFilter, EntriesAsTheFilterStoresThem)
{
    CVDBSearchEx::FILTER filter;
    for (const std::uint16_t type : {0, 1, 7, 8, 49})
        EXPECT_TRUE(AddIncludedTypeToFilter(filter, type));
    for (const std::uint16_t type : {3, 49})
        EXPECT_TRUE(AddExcludedTypeToFilter(filter, type));
    EXPECT_EQ(filter.includedTypes, (std::vector<std::uint16_t>{0, 0, 0, 8, 49}));
    EXPECT_EQ(filter.excludedTypes, (std::vector<std::uint16_t>{3, 49}));

    // Keyword ids of zero or below are refused, unlike the empty reference, which is accepted but
    // not stored.
    EXPECT_FALSE(AddKeywordToFilter(filter, 1, 0));
    EXPECT_FALSE(AddKeywordToFilter(filter, 1, -3));
    EXPECT_TRUE(filter.keywords.empty());
    EXPECT_TRUE(AddReferenceToFilter(filter, 1, CUUID()));
    EXPECT_TRUE(filter.references.empty());
    EXPECT_TRUE(AddKeywordToFilter(filter, 1, 12));
    EXPECT_TRUE(AddReferenceToFilter(filter, 1, CUUID(5u)));
    // One reference, one keyword and seven types, five included and two excluded: 17 + 3 + 14 =
    // 34.
    EXPECT_EQ(EstimateFilterSize(filter), 17u + 3u + 7u * 2u);

    SetFilterSearchText(filter, "$freetext$car");
    EXPECT_EQ(filter.searchText, "$freetext$car");
    // Null clears the text that was set before.
    SetFilterSearchText(filter, nullptr);
    EXPECT_EQ(filter.searchText, "");
}

// Adding an entry sets its connector on the earlier entries of the same list too: after 1, 0, 0
// all three carry 0. The entries themselves stay in the order they were added.
TEST(SearchCriteriaFilter, SeveralKeywordsOrReferencesCarryTheLastConnector)
{
    struct Case
    {
        std::vector<std::uint32_t> connectors;
        std::vector<std::uint32_t> stored;
    };
    const Case cases[] = {
        {{1}, {1}},
        {{1, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {1, 1, 1}},
        {{1, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        CVDBSearchEx::FILTER filter;
        std::int32_t id = 0;
        for (const std::uint32_t connector : c.connectors) {
            // Ids start at 1, since a keyword id of 0 would be refused.
            ++id;
            ASSERT_TRUE(AddKeywordToFilter(filter, connector, id));
            ASSERT_TRUE(AddReferenceToFilter(filter, connector, CUUID(id)));
        }
        std::vector<std::uint32_t> keywordConnectors, referenceConnectors;
        for (const auto& keyword : filter.keywords)
            keywordConnectors.push_back(keyword.connector);
        for (const auto& reference : filter.references)
            referenceConnectors.push_back(reference.connector);
        EXPECT_EQ(keywordConnectors, c.stored);
        EXPECT_EQ(referenceConnectors, c.stored);
        ASSERT_EQ(filter.keywords.size(), c.connectors.size());
        EXPECT_EQ(filter.keywords.back().id, id);
        EXPECT_EQ(filter.references.back().uuid, CUUID(id));
    }
}

} // namespace
