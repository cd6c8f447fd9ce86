/*
 * Checks how SDBFieldValue turns a value into a data type number and a statement literal, and how
 * the builders of CRowUserTablesGeneric put these literals into update and delete statements. The
 * literal is made when the value is constructed; the builders then look up the column in the table
 * description and refuse a value that does not fit it. A null and an unusable value both have an
 * empty literal, and the type number tells them apart.
 */
#include "base/abstractdata/DBFieldValue.h"

#include "base/abstractdata/RowSysTask.h"
#include "base/abstractdata/RowUserTablesGeneric.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DBFieldValueTest, EachFormGivesItsLiteral)
{
    const CUUID uuid("49DEE533-C6FB-4837-9841B0BF403E0C89");
    struct SCase
    {
        const char* name;
        SDBFieldValue value;
        std::uint32_t type;
        const char* literal;
    };
    // The argument's C++ type picks the type number, except for 64-bit values, which are given
    // theirs: 7 is written between # signs, 9 as a plain number, and 2 gives no literal. Quotes in
    // a text are doubled, so it's 'x' becomes 'it''s ''x'''. An empty text still gives two quotes
    // and so stays distinct from null. The number -9007199254740993 is one beyond what a double
    // holds exactly, so a detour through double would change it.
    const SCase cases[] = {
        {"null", SDBFieldValue(8), 0, ""},
        {"short", SDBFieldValue(12, std::int16_t{-32768}), 1, "-32768"},
        {"long", SDBFieldValue(4, std::int32_t{-7}), 2, "-7"},
        {"long, largest", SDBFieldValue(4, std::int32_t{2147483647}), 2, "2147483647"},
        {"text", SDBFieldValue(11, std::string("Nightly")), 5, "'Nightly'"},
        {"text, one quote", SDBFieldValue(11, "'"), 5, "''''"},
        {"text, quotes inside", SDBFieldValue(11, "it's 'x'"), 5, "'it''s ''x'''"},
        {"text, empty", SDBFieldValue(11, ""), 5, "''"},
        {"wide text as UTF-8", SDBFieldValue(10, std::wstring(L"h\u00f6st's")), 5, "'h\xc3\xb6st''s'"},
        {"text with a NUL", SDBFieldValue(10, std::string("a\0b", 3)), 5, ""},
        {"wide text with a NUL", SDBFieldValue(10, std::wstring(L"a\0b", 3)), 5, ""},
        {"UUID", SDBFieldValue(1, uuid), 6, "{49DEE533-C6FB-4837-9841B0BF403E0C89}"},
        {"time", SDBFieldValue(5, std::int64_t{1700000000}, 7), 7, "#1700000000#"},
        {"time, no leading zeros", SDBFieldValue(5, std::int64_t{5}, 7), 7, "#5#"},
        {"time before 1970", SDBFieldValue(5, std::int64_t{-5}, 7), 7, "#-5#"},
        {"64-bit number", SDBFieldValue(3, std::int64_t{-9007199254740993}, 9), 9, "-9007199254740993"},
        {"64-bit value of another type", SDBFieldValue(3, std::int64_t{5}, 2), 2, ""},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The type has to be checked with the literal: null, a text with a NUL and the mistyped
        // 64-bit value all have an empty literal, but types 0, 5 and 2.
        EXPECT_EQ(test.value.m_uiDataType, test.type);
        EXPECT_EQ(test.value.m_strLiteral, test.literal);
    }
    EXPECT_EQ(SDBFieldValue(14, "x").m_uiColumnId, 14u);
}

// The task statements as the builders write them from these values and conditions.
TEST(DBFieldValueTest, TaskStatementsCarryTheLiterals)
{
    const SUserTableDescription& table = CRowSysTask::GetDescription();
    const CUUID task("11111111-2222-3333-4444555566667777");
    // A condition built from just a field value compares for equality and is joined as a
    // conjunction; the two checks below pin these defaults.
    const std::vector<SUserTableCondition> where = {SDBFieldCondition(SDBFieldValue(CRowSysTask::eColTaskID, task))};
    EXPECT_EQ(where.front().m_uiOperator, eUserTableOperatorEqual);
    EXPECT_TRUE(where.front().m_bConjunction);

    std::string statement;
    // Note is given without a value, so its type is 0 and the builder writes NULL in place of the
    // empty literal. The assignments keep the order of the list.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildUpdateStatement(
        statement, table,
        {SDBFieldValue(CRowSysTask::eColName, std::wstring(L"it's")), SDBFieldValue(CRowSysTask::eColNote),
         SDBFieldValue(CRowSysTask::eColModificationDate, std::int64_t{1700000000}, 7)},
        where));
    EXPECT_EQ(statement, "UPDATE [sys_Scheduler_Task] SET Name = 'it''s',Note = NULL,ModificationDate = #1700000000# "
                         "WHERE TaskID = {11111111-2222-3333-4444555566667777}");

    // The same string is passed again, and the builder replaces its old content rather than
    // appending to it.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildDeleteStatement(statement, table, where));
    EXPECT_EQ(statement, "DELETE FROM [sys_Scheduler_Task] WHERE TaskID = {11111111-2222-3333-4444555566667777}");

    // A value of the wrong type, or a literal no statement can carry, is refused.
    EXPECT_FALSE(CRowUserTablesGeneric::BuildUpdateStatement(
        statement, table, {SDBFieldValue(CRowSysTask::eColInterval, std::int16_t{1})}, where));
    // Name takes type 5, as above, so the type fits here and the empty literal alone causes the
    // refusal. It must not pass as NULL.
    EXPECT_FALSE(CRowUserTablesGeneric::BuildUpdateStatement(
        statement, table, {SDBFieldValue(CRowSysTask::eColName, std::string("a\0b", 3))}, where));
    // Type 2 is not the 7 used for this column above, and it leaves the literal empty as well.
    EXPECT_FALSE(CRowUserTablesGeneric::BuildUpdateStatement(
        statement, table, {SDBFieldValue(CRowSysTask::eColModificationDate, std::int64_t{5}, 2)}, where));
}

} // namespace
