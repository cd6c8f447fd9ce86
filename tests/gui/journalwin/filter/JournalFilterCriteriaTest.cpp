/*
 * Checks how filter values become criteria, which journal entries those criteria let through, and
 * which values are turned down with a message. Matching runs as a table of cases against four
 * fixed entries, with one expected flag per entry, so a case states both what passes and what is
 * held back. A second table feeds raw values to the check that runs on the user's input and looks
 * for a part of the message. A plain test between them covers the flags that criteria derive from
 * their values.
 */
#include "gui/journalwin/filter/JournalFilterCriteria.h"

#include "base/utilities/VSysJournalData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kez::journalwin::CheckJournalFilterValues;
using kez::journalwin::IsFilteredOut;

const CUUID kAppA("11111111-2222-3333-4444555555555555");
const CUUID kAppB("AAAAAAAA-BBBB-CCCC-DDDDEEEEEEEEEEEE");
// Shared by the four entries, so a system id filter lets through either all of them or none.
const CUUID kSystem("0000ABCD-0000-0000-0000000000000001");
// The time of the first entry; the others follow at steps of 3600 seconds, which gives the date
// cases exact borders to hit.
constexpr std::int64_t kTen = 1700000000;

VSysJournalData Entry(const CUUID& application, std::int16_t level, std::int64_t date, const std::string& data)
{
    VSysJournalData entry;
    entry.ApplicationID = application;
    entry.SystemID = kSystem;
    entry.AlertLevel = level;
    entry.Data = data;
    entry.Date = ACE_Time_Value(static_cast<time_t>(date), 0);
    return entry;
}

// The fixture: four entries that the cases below tell apart.
const std::vector<VSysJournalData>& Entries()
{
    // The entries overlap on purpose. Level 900 occurs under both applications and "Disk" in
    // entries 0 and 2, so a criterion that looked at just one half of an alert key, or at the text
    // alone, would let through too much. The static is built on the first call and the reference
    // stays valid afterwards.
    static const std::vector<VSysJournalData> entries = {
        Entry(kAppA, 900, kTen, "<Msg>Disk FULL on volume 1</Msg>"),
        Entry(kAppA, 800, kTen + 3600, "<Msg>Backup finished</Msg>"),
        Entry(kAppB, 900, kTen + 7200, "<Msg>Disk check passed</Msg>"),
        Entry(kAppB, 0, kTen + 10800, "<Msg>Login of 'admin'</Msg>"),
    };
    return entries;
}

// Widening character by character is enough here because the text of an id is plain ASCII.
std::wstring Wide(const CUUID& uuid)
{
    const std::string text = uuid.ToString(CUUID::uuidFmt);
    return std::wstring(text.begin(), text.end());
}

struct SMatchCase
{
    // Becomes part of the test's name, so it has to be unique within the table and made of letters
    // and digits, without spaces.
    const char* name;
    SJournalFilterValues values;
    // One flag per fixture entry: it passes the criteria.
    std::vector<bool> passes;
};

class JournalFilterMatchTest : public testing::TestWithParam<SMatchCase>
{
};

TEST_P(JournalFilterMatchTest, PassesExactlyTheExpectedEntries)
{
    const SMatchCase& c = GetParam();
    const JournalFilterCriteria criteria(c.values);
    // Fatal, because the loop uses the same index for both vectors and a case with too few flags
    // would be read past its end.
    ASSERT_EQ(Entries().size(), c.passes.size());
    for (std::size_t i = 0; i < Entries().size(); ++i)
        EXPECT_EQ(!IsFilteredOut(Entries()[i], criteria), c.passes[i]) << "entry " << i;
}

// Lets a case set just the fields it is about, inside the initializer of the table. The remaining
// fields keep their defaults, which filter nothing, as the case "Empty" shows.
SJournalFilterValues Values(auto&& set)
{
    SJournalFilterValues values;
    set(values);
    return values;
}

INSTANTIATE_TEST_SUITE_P(
    Criteria, JournalFilterMatchTest,
    testing::Values(
        SMatchCase{"Empty", {}, {true, true, true, true}},
        SMatchCase{"AnyApplication", Values([](auto& v) { v.m_strApplicationId = L"any"; }), {true, true, true, true}},
        SMatchCase{
            "Application", Values([](auto& v) { v.m_strApplicationId = Wide(kAppB); }), {false, false, true, true}},
        // The 36-character form in lower case names the same application.
        SMatchCase{"ApplicationOtherTextForm",
                   Values([](auto& v) { v.m_strApplicationId = L"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"; }),
                   {false, false, true, true}},
        SMatchCase{"SystemId",
                   Values([](auto& v) { v.m_strSystemId = L"0000abcd-0000-0000-0000-000000000001"; }),
                   {true, true, true, true}},
        SMatchCase{"OtherSystemId",
                   Values([](auto& v) { v.m_strSystemId = L"0000ABCD-0000-0000-0000000000000002"; }),
                   {false, false, false, false}},
        SMatchCase{"UnparsableSystemId",
                   Values([](auto& v) { v.m_strSystemId = L"0000ABCD-00?"; }),
                   {false, false, false, false}},
        SMatchCase{"FromIsInclusive", Values([](auto& v) { v.m_i64From = kTen + 3600; }), {false, true, true, true}},
        SMatchCase{"UntilIsInclusive", Values([](auto& v) { v.m_i64Until = kTen + 3600; }), {true, true, false, false}},
        SMatchCase{"Between",
                   Values([](auto& v) {
                       // One second after entry 0 is enough to drop it, while entry 2 lies exactly
                       // on the upper border and stays. Entry 3, at kTen + 10800, is too late.
                       v.m_i64From = kTen + 1;
                       v.m_i64Until = kTen + 7200;
                   }),
                   {false, true, true, false}},
        // Like ignores letter case and is a plain substring: '%' and '_' are no wildcards.
        SMatchCase{"LikeIgnoresCase", Values([](auto& v) { v.m_strLike = L"dISK"; }), {true, false, true, false}},
        SMatchCase{"LikeIsNoPattern", Values([](auto& v) { v.m_strLike = L"Disk%"; }), {false, false, false, false}},
        SMatchCase{"LikeWithQuote", Values([](auto& v) { v.m_strLike = L"'admin'"; }), {false, false, false, true}},
        SMatchCase{"Unlike", Values([](auto& v) { v.m_strUnlike = L"FULL"; }), {false, true, true, true}},
        SMatchCase{"LikeAndUnlike",
                   Values([](auto& v) {
                       // "disk" matches entries 0 and 2, and "full" then takes out entry 0 in
                       // spite of its capitals. Both conditions have to hold, so entry 2 remains.
                       v.m_strLike = L"disk";
                       v.m_strUnlike = L"full";
                   }),
                   {false, false, true, false}},
        SMatchCase{"OneAlertKey",
                   Values([](auto& v) {
                       // Entry 1 has the right application but level 800, entry 2 the right level
                       // but the other application. Both fail.
                       v.m_vecAlertKeys = {{kAppA, 900}};
                   }),
                   {true, false, false, false}},
        SMatchCase{"TwoAlertKeys",
                   Values([](auto& v) {
                       // Several keys are alternatives: an entry passes when one of them fits,
                       // here entry 1 by the first key and entry 2 by the second.
                       v.m_vecAlertKeys = {{kAppA, 800}, {kAppB, 900}};
                   }),
                   {false, true, true, false}},
        // A key needs both its level and its application: level 900 of another application fails.
        SMatchCase{"AlertKeyLevelOfOtherApplication",
                   Values([](auto& v) {
                       v.m_vecAlertKeys = {{kAppB, 800}};
                   }),
                   {false, false, false, false}},
        SMatchCase{"PseudoRowKeyIsLevelZero",
                   Values([](auto& v) {
                       // Level 0 is compared like any other level and does not stand for "every
                       // level", or entry 2 would pass too.
                       v.m_vecAlertKeys = {{kAppB, 0}};
                   }),
                   {false, false, false, true}},
        SMatchCase{"KeysAndOtherCriteria",
                   Values([](auto& v) {
                       // The keys are alternatives among themselves, but the group is combined
                       // with the other criteria by "and". The keys leave entries 0 and 2, and
                       // "check" occurs only in entry 2.
                       v.m_vecAlertKeys = {{kAppA, 900}, {kAppB, 900}};
                       v.m_strLike = L"check";
                   }),
                   {false, false, true, false}}),
    [](const testing::TestParamInfo<SMatchCase>& info) { return std::string(info.param.name); });

TEST(JournalFilterCriteriaTest, FlagsFollowTheValues)
{
    const JournalFilterCriteria none{SJournalFilterValues{}};
    EXPECT_FALSE(none.m_bActive);

    // "any" counts as no choice of application, so it must not make the filter active by itself.
    const JournalFilterCriteria any(Values([](auto& v) { v.m_strApplicationId = L"any"; }));
    EXPECT_FALSE(any.m_bApplicationSet);
    EXPECT_FALSE(any.m_bActive);

    const JournalFilterCriteria like(Values([](auto& v) { v.m_strLike = L"\u00C4Bc"; }));
    EXPECT_TRUE(like.m_bLikeSet);
    EXPECT_TRUE(like.m_bActive);
    EXPECT_FALSE(like.m_bUnlikeSet);
    // Byte by byte: the UTF-8 bytes of the umlaut stay as they are, ASCII letters are lowered.
    EXPECT_EQ(like.m_strLike, "\xC3\x84"
                              "bc");

    const JournalFilterCriteria keys(Values([](auto& v) { v.m_vecAlertKeys = {{kAppA, 1}}; }));
    EXPECT_TRUE(keys.m_bKeysPresent);
    EXPECT_TRUE(keys.m_bActive);
}

struct SCheckCase
{
    const char* name;
    SJournalFilterValues values;
    // A part of the message; null: no message.
    const wchar_t* message;
};

class JournalFilterCheckTest : public testing::TestWithParam<SCheckCase>
{
};

TEST_P(JournalFilterCheckTest, TellsWhatToCorrect)
{
    const SCheckCase& c = GetParam();
    const std::wstring message = CheckJournalFilterValues(c.values);
    // An empty message is how the check says that the values are acceptable.
    if (c.message == nullptr)
        EXPECT_TRUE(message.empty()) << std::string(message.begin(), message.end());
    else
        EXPECT_NE(message.find(c.message), std::wstring::npos) << std::string(message.begin(), message.end());
}

// Dates are compared only when both are set, so an end date alone passes, and two equal dates pass
// as well. Quotes are allowed in search text but a NUL is not. That case gives the length 3
// explicitly, because a string built from the bare literal would end before the NUL and hold just
// "a".
INSTANTIATE_TEST_SUITE_P(
    Values, JournalFilterCheckTest,
    testing::Values(
        SCheckCase{"Empty", {}, nullptr},
        SCheckCase{"GoodSystemId", Values([](auto& v) { v.m_strSystemId = L"{0000abcd-0000-0000-0000-000000000001}"; }),
                   nullptr},
        SCheckCase{"BadSystemId", Values([](auto& v) { v.m_strSystemId = L"12' OR 1=1"; }), L"not a valid UUID"},
        SCheckCase{"ShortSystemId", Values([](auto& v) { v.m_strSystemId = L"0000ABCD-0000"; }), L"not a valid UUID"},
        SCheckCase{"SameDates", Values([](auto& v) { v.m_i64From = v.m_i64Until = kTen; }), nullptr},
        SCheckCase{"UntilBeforeFrom", Values([](auto& v) {
                       // The end lies 60 seconds before the start. "OnlyUntil" uses the same end
                       // without a start and must give no message.
                       v.m_i64From = kTen;
                       v.m_i64Until = kTen - 60;
                   }),
                   L"second date lies before the first"},
        SCheckCase{"OnlyUntil", Values([](auto& v) { v.m_i64Until = kTen - 60; }), nullptr},
        SCheckCase{"QuoteInLike", Values([](auto& v) { v.m_strLike = L"it's"; }), nullptr},
        SCheckCase{"NulInUnlike", Values([](auto& v) { v.m_strUnlike = std::wstring(L"a\0b", 3); }), L"NUL"}),
    [](const testing::TestParamInfo<SCheckCase>& info) { return std::string(info.param.name); });

} // namespace
