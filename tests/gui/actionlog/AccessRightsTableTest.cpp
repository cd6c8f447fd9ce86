/*
 * Checks how a table of write rights for user, group and world is built from a mode mask, changed,
 * merged, compared and applied to a mask again. A value is 0 for off, 1 for on and 2 for mixed,
 * and the write bits are 0x0002 for the user, 0x0020 for the group and 0x0200 for the world. Most
 * tests loop over a list of cases, building tables from a mask or with TableOf and reading them
 * with ValuesOf. The last test counts failed assertions in a shared recorder, which it resets for
 * each case.
 */
#include "gui/actionlog/AccessRightsTable.h"

#include "AccessRightsValues.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kez::actionlog::test {
namespace {

// Starts from the default table, where each class is mixed, and sets the classes one by one, so
// the values have to be 0, 1 or 2.
CAccessRightsTable TableOf(const Values& values)
{
    CAccessRightsTable table;
    for (int row = 0; row < 3; ++row)
        table.Set(row, 0, values[static_cast<std::size_t>(row)]);
    return table;
}

// A value depends on a single bit of its class: 0x0023 contains 0x0020 and 0x0002 and gives {1, 1,
// 0}, while 0xFDDD has every bit but the three write bits and gives {0, 0, 0}.
TEST(AccessRightsTableTest, AMaskGivesEachClassItsWriteBitOnly)
{
    struct Case
    {
        unsigned short mask;
        Values values;
    };
    const Case cases[] = {
        {0x0000, {0, 0, 0}},
        {0x0002, {1, 0, 0}},
        {0x0020, {0, 1, 0}},
        {0x0200, {0, 0, 1}},
        {0x0222, {1, 1, 1}},
        {0x0333, {1, 1, 1}},
        // Read and other bits count for nothing.
        {0x0111, {0, 0, 0}},
        {0xFDDD, {0, 0, 0}},
        {0x0023, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(ValuesOf(CAccessRightsTable(c.mask)), c.values);
    }
    // A table without a mask is mixed throughout, which is not the same as mask 0, where each
    // class is known to be off.
    EXPECT_EQ(ValuesOf(CAccessRightsTable()), (Values{2, 2, 2}));
    EXPECT_TRUE(CAccessRightsTable().IsAllMixed());
    EXPECT_FALSE(CAccessRightsTable(0).IsAllMixed());
}

// A 1 sets the write bit, a 0 clears it and a 2 leaves it as it is. With {0, 1, 2} on 0x0203 the
// user bit goes, giving 0x0201, the group bit comes, giving 0x0221, and the world bit stays.
TEST(AccessRightsTableTest, ApplyChangesOnlyTheWriteBitsItDecides)
{
    struct Case
    {
        Values toSet;
        unsigned short mask;
        unsigned short result;
    };
    const Case cases[] = {
        {{2, 2, 2}, 0x0123, 0x0123}, {{1, 0, 0}, 0x0000, 0x0002}, {{1, 0, 0}, 0x0333, 0x0113},
        {{0, 1, 2}, 0x0203, 0x0221}, {{0, 0, 0}, 0xFFFF, 0xFDDD}, {{1, 1, 1}, 0x0111, 0x0333},
        {{2, 0, 2}, 0x0222, 0x0202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(TableOf(c.toSet).Apply(c.mask), c.result);
    }
}

// Mixed is final: for 0x0002, 0x0000, 0x0002 the second mask makes the user mixed, and the third
// does not bring back the 1 although it equals the first.
TEST(AccessRightsTableTest, MergingMasksLeavesTheSharedValuesAndMixesTheRest)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned short> masks;
        Values values;
    };
    const Case cases[] = {
        {"one object", {0x0022}, {1, 1, 0}},
        {"all alike", {0x0022, 0x0133, 0x0022}, {1, 1, 0}},
        {"world differs", {0x0222, 0x0022}, {1, 1, 2}},
        {"a mixed class stays mixed", {0x0002, 0x0000, 0x0002}, {2, 0, 0}},
        {"all differ", {0x0000, 0x0222}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first mask has to come in through the constructor, since merging into a default
        // table would leave each class mixed.
        CAccessRightsTable table(c.masks.front());
        for (std::size_t i = 1; i < c.masks.size(); ++i)
            table.Merge(c.masks[i]);
        EXPECT_EQ(ValuesOf(table), c.values);
    }
}

TEST(AccessRightsTableTest, EqualityComparesEveryValue)
{
    EXPECT_EQ(CAccessRightsTable(0x0002), TableOf({1, 0, 0}));
    EXPECT_NE(CAccessRightsTable(0x0002), TableOf({1, 0, 2}));
    EXPECT_NE(CAccessRightsTable(0x0002), CAccessRightsTable(0x0020));
    EXPECT_EQ(CAccessRightsTable(), TableOf({2, 2, 2}));
    CAccessRightsTable table(0x0222);
    table.Reset();
    EXPECT_EQ(table, CAccessRightsTable());
}

// Set and Get each report a bad index. Class 3 therefore gives two reports, one per call, whereas
// value -1 at a valid index gives one, from Set alone, because Get is then not called.
TEST(AccessRightsTableTest, AnIndexOrValueOutOfRangeIsAFailedAssertionAndChangesNothing)
{
    struct Case
    {
        const char* name;
        int row;
        int right;
        int value; // for Set
    };
    const Case cases[] = {
        {"negative class", -1, 0, 1},
        {"class past world", 3, 0, 1},
        {"a right other than write", 0, 1, 1},
        {"negative value", 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccessRightsTable table(0x0020);
        KezDebug::GetRecordingErrorReportUi().Reset();
        table.Set(c.row, c.right, c.value);
        EXPECT_EQ(table, CAccessRightsTable(0x0020));
        const bool validIndex = c.row >= 0 && c.row < 3 && c.right == 0;
        if (!validIndex) {
            // Reading outside the table answers mixed, which claims neither on nor off.
            EXPECT_EQ(table.Get(c.row, c.right), 2);
        }
        const auto& reports = KezDebug::GetRecordingErrorReportUi();
        ASSERT_EQ(reports.GetReportCount(), validIndex ? 1u : 2u);
        EXPECT_EQ(reports.GetLastReport().report.kind, KezDebug::eFailedAssertion);
    }
}

} // namespace
} // namespace kez::actionlog::test
