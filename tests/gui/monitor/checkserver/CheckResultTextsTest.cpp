/*
 * Compares the texts, colours and codes given out for check results with literal expected values.
 * Almost every test walks a local table of cases and calls one plain function per row, so no
 * server, window or thread takes part and the tests can run in any order. Kinds lead to a text, a
 * counter and a fixability; fixabilities lead to a text and a colour; the longer texts are built
 * from counters, object details or Tavik entries. Whole strings are compared, tabs and line ends
 * included, so a change of wording there has to be made here as well.
 */
#include "gui/monitor/checkserver/CheckResultTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::checkserver::test {
namespace {

using Detail = CVDBConstants::DBERROR::Detail;

TEST(CheckDialogTexts, KindsNameTheirCheckAndCounter)
{
    struct Case
    {
        int kind;
        const wchar_t* text;
        int counter;
    };
    const Case cases[] = {
        {1, L"File integrity", eCounterFileIntegrity},
        {2, L"File integrity", eCounterFileIntegrity},
        {3, L"File integrity", eCounterFileIntegrity},
        {4, L"Folder link", eCounterFolderLink},
        {5, L"File link", eCounterFileLink},
        {6, L"Reference", eCounterReference},
        {7, L"Folder (1)", eCounterFolder},
        {8, L"Folder (2)", eCounterFolder},
        {9, L"Folder link missing in file", eCounterFolder},
        {10, L"Tavik table", eCounterTavikTable},
        {11, L"File integrity", eCounterFileIntegrity},
        {12, L"File integrity", eCounterFileIntegrity},
        {0, L"???", -1},
        {13, L"???", -1},
    };
    for (const Case& c : cases) {
        // Wrapped in std::wstring because two wide character pointers would be compared by
        // address, not by content. The streamed kind tells which row of the table failed.
        EXPECT_EQ(std::wstring(KindOfCheckText(c.kind)), c.text) << c.kind;
        EXPECT_EQ(CounterOfKind(c.kind), c.counter) << c.kind;
    }
}

TEST(CheckDialogTexts, FixabilitiesHaveTextAndColour)
{
    struct Case
    {
        int fixable;
        const wchar_t* text;
        // With blue in the high byte, 0xBFFFFF is red FF, green FF, blue BF, a light yellow, and
        // 0xC8C8FF is a light red, not a light blue.
        COLORREF colour;
    };
    // COLORREF is 0x00BBGGRR.
    const Case cases[] = {
        {0, L"Automatically", 0xBFFFFF}, {1, L"Manually only", 0xFFC8C8}, {2, L"Currently not", 0xC8C8FF},
        {3, L"Corrupt", 0xC8C8FF},       {4, L"Delete only", 0xC8C8FF},   {5, L"Unknown", 0xAFAEAC},
        {-1, L"Unknown", 0xAFAEAC},
    };
    // Both 5 and -1 must end in the same text and grey, so a value outside 0 to 4 is shown as
    // unknown rather than rejected.
    for (const Case& c : cases) {
        EXPECT_EQ(std::wstring(FixableText(c.fixable)), c.text) << c.fixable;
        EXPECT_EQ(FixableColor(c.fixable), c.colour) << c.fixable;
    }
}

// The kind is not always enough. In this table 1, 3, 8, 9 and 12 are automatic even without the
// feature, and 2, 7 and 11 keep their own result even with it. Kinds 4, 5, 6 and 10 are automatic
// with the feature; without it 4, 5 and 6 are tested and depend on the detail or fall to
// eFixCurrentlyNot.
TEST(CheckDialogTexts, FixabilityByKindCodeAndFeature)
{
    struct Case
    {
        int kind;
        Detail detail;
        bool feature7;
        int expected;
    };
    // Differs from the next detail only in its last number. Without the feature, kind 4 is
    // automatic with 35 but currently not fixable with 36, and kind 5 gains nothing from 35.
    const Detail nameOnly(64, 1, 142, 35);
    const Detail other(64, 1, 142, 36);
    const Case cases[] = {
        {1, other, false, eFixAutomatically},   {3, other, false, eFixAutomatically},
        {8, other, false, eFixAutomatically},   {9, other, false, eFixAutomatically},
        {12, other, false, eFixAutomatically},  {2, other, true, eFixManuallyOnly},
        {7, other, true, eFixCurrentlyNot},     {11, other, true, eFixCorrupt},
        {4, other, true, eFixAutomatically},    {5, other, true, eFixAutomatically},
        {6, other, true, eFixAutomatically},    {10, other, true, eFixAutomatically},
        {0, other, true, eFixAutomatically},    {4, nameOnly, false, eFixAutomatically},
        {4, other, false, eFixCurrentlyNot},    {5, nameOnly, false, eFixCurrentlyNot},
        {6, Detail(), false, eFixCurrentlyNot}, {13, Detail(), false, eFixCurrentlyNot},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixabilityOf(c.kind, c.detail, c.feature7), c.expected) << c.kind << " feature " << c.feature7;
}

TEST(CheckDialogTexts, FixEntriesMenuTextNamesBothCounts)
{
    struct Case
    {
        long toFix;
        long toRefix;
        const wchar_t* text;
    };
    // The singular "entry" appears when a lone count is 1; 3 and 1 together give one plural for
    // both. A count of zero drops its half, and two zeros give an empty text.
    const Case cases[] = {
        {3, 1, L"Fix 3 / Refix 1 entries"}, {1, 0, L"Fix 1 entry"},   {0, 1, L"Refix 1 entry"},
        {0, 2, L"Refix 2 entries"},         {2, 0, L"Fix 2 entries"}, {0, 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixEntriesMenuText(c.toFix, c.toRefix), c.text) << c.toFix << "/" << c.toRefix;
}

TEST(CheckDialogTexts, ErrorCountsLineListsAllSixCounters)
{
    // The counters are positional, in the order of the expected line: 12 is third and so belongs
    // to the file links. The -1 must be printed as it is, not hidden or clamped.
    const ErrorCounters counters = {3, 0, 12, 1, 0, -1};
    EXPECT_EQ(ErrorCountsText(counters),
              L"File integrity error(s) 3 : Folder link error(s) 0 : File link error(s) 12 : Reference error(s) 1 : "
              L"Folder error(s) 0 : Tavik table error(s) -1");
}

TEST(CheckDialogTexts, ObjectDetailsFollowFixabilityAndRepair)
{
    // Common to all cases, because the kind text and check error are passed in ready made. The
    // kind number itself changes only the tail, so "File integrity" stays even for kind 4.
    const std::wstring head = L"Details for selected object:\n\nName:\t\tLogo\nError type:\tFile integrity\n"
                              L"Check error string:\tbroken\nCheck error code:\t[0,0,0,0]\n";
    struct Case
    {
        const char* name;
        int kind;
        int fixable;
        // For fixability 0 this decides the status: untried keeps the "Fixable" line and says not
        // yet fixed, while tried replaces that line with the outcome given by the next field.
        bool tried;
        bool fixed;
        std::wstring tail;
    };
    // Some tails end with a line break and others do not, and the comparison sees the difference.
    // The last case has been tried and failed but still gets no tail, so an unknown fixability
    // outranks the outcome of a repair.
    const Case cases[] = {
        {"manual kind 2 has the note", 2, 1, false, false,
         L"Fixable:\t\tManually only\nNote:\t\tThis issue can be fixed the following way:\n\t\tJust open the object "
         L"in Kez Zorvan and save it."},
        {"manual kind 6 without note", 6, 1, false, false, L"Fixable:\t\tManually only\n"},
        {"unknown issue", 7, 2, false, false,
         L"Fixable:\t\tCurrently not\nNote:\t\tThis issue is not yet known to Talmo.\n\t\tHelp us improving the "
         L"'Check server utility' by reporting this issue to Talmo the following way:\n\t\tCopy the content of this "
         L"info-field and report a case to us with this content."},
        {"corrupt", 11, 3, false, false,
         L"Fixable:\t\tCorrupt\nNote:\t\tThis issue can not be fixed.\n\t\tThe file is corrupt."},
        {"delete only", 10, 4, false, false,
         L"Fixable:\t\tDelete only\nNote:\t\tThis issue can not be fixed.\n\t\tThe entry can only be deleted."},
        {"not yet tried", 4, 0, false, false, L"Fixable:\t\tAutomatically\nStatus:\t\tNot yet fixed!"},
        {"fixed", 4, 0, true, true, L"Status:\t\tAlready fixed!"},
        {"failed kind 4", 4, 0, true, false,
         L"Status:\t\tFix failed!\nFix error code:\t[1,2,3,4]\nFix error string:\tno way\n"},
        {"failed kind 1 has the hint", 1, 0, true, false,
         L"Status:\t\tFix failed!\nFix error code:\t[1,2,3,4]\nFix error string:\tno way\nHint:\t\tYou should "
         L"delete this not restorable item from the database by double clicking it and choosing 'Remove file' in "
         L"the opened dialog.\n"},
        {"unknown fixability", 4, 9, true, false, L""},
    };
    for (const Case& c : cases) {
        SObjectDetails details;
        details.name = L"Logo";
        details.kindText = L"File integrity";
        details.errorText = L"broken";
        details.errorCode = L"[0,0,0,0]";
        details.kind = c.kind;
        details.fixable = c.fixable;
        details.tried = c.tried;
        details.fixed = c.fixed;
        // Set in every case, also where nothing failed, so the cases without a failed fix also
        // show that the code and text are left out there.
        details.fixErrorCode = L"[1,2,3,4]";
        details.fixErrorText = L"no way";
        EXPECT_EQ(ObjectDetailsText(details), head + c.tail) << c.name;
    }
}

TEST(CheckDialogTexts, TavikDetailsLineUpValuesAndSplitLists)
{
    // Tab stops are 64 wide and a started one counts in full: 64 needs 1, 65 needs 2, and 130
    // needs 3 because two stops cover only 128.
    EXPECT_EQ(TabStopsForWidth(1), 1);
    EXPECT_EQ(TabStopsForWidth(64), 1);
    EXPECT_EQ(TabStopsForWidth(65), 2);
    EXPECT_EQ(TabStopsForWidth(130), 3);
    // Each entry is a label, its width in tab stops, whether it is shown, and its value. A label
    // gets 4 minus its stops as tabs: "Fixable" with 1 gets three, "Identifiers of table" with 3
    // gets one. The entry marked false leaves no line, and the empty item in "a,b,,c" is dropped.
    const std::vector<STavikDetailsEntry> entries = {
        {L"Fixable", 1, true, L"Delete"},
        {L"Identifiers of table", 3, true, L"a,b,,c"},
        {L"Missing", 1, false, L"ignored"},
        {L"Table", 1, true, L"Orders"},
    };
    // The values start at the fourth tab stop; each item of a list on a line of its own.
    EXPECT_EQ(TavikDetailsText(entries), L"Details for tavik integrity error:\n\n"
                                         L"Fixable:\t\t\tDelete\n"
                                         L"Identifiers of table:\ta\n\t\t\tb\n\t\t\tc\n"
                                         L"Table:\t\t\tOrders\n");
}

} // namespace
} // namespace kez::checkserver::test
