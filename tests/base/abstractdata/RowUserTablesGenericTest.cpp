/*
 * Checks the statement builders for user tables as plain text, then runs built statements on a
 * real server. Each statement case names a kind and its input, Build passes them to the matching
 * builder, and the text and returned bool are compared with the case. The worked examples serve
 * twice: as expected text, and as steps of a server session in which the rows left by earlier
 * steps matter. Further tests cover table descriptions, which give column numbers their names and
 * types, and rows whose columns are filled from database fields according to such a description.
 */
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBField.h"

#include "UserTableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::CRowTestGroup;
using Values = std::vector<SUserTableColumnValue>;
using Conditions = std::vector<SUserTableCondition>;
using Ids = std::vector<std::uint32_t>;

const SUserTableDescription& Groups()
{
    return CRowTestGroup::GetDescription();
}

const CUUID kNews("11111111-2222-3333-444455556666AAAA");

enum class EStatement
{
    select,
    insert,
    update,
    remove,
};

// Build ignores input that a kind does not use, such as conditions for an insert. A value holds a
// data type, a column id and a literal; a condition adds an operator number and a flag that joins
// it to the one before, true for AND and false for OR. So {2, 3, "3", 0, true} becomes GroupSortID
// = 3. In these cases type 2 goes with numbers, 5 with texts, 6 with UUIDs and 0 with NULL.
struct SStatementCase
{
    const char* name;
    EStatement kind;
    Ids columns;
    Values values;
    Conditions conditions;
    bool built;
    std::string expected; // the output, also when the builder answers false
};

bool Build(const SStatementCase& c, std::string& out)
{
    // Old content makes sure that a builder replaces the output instead of appending to it, also
    // when it refuses the input.
    out = "stale";
    switch (c.kind) {
    case EStatement::select:
        return CRowUserTablesGeneric::BuildSelectStatement(out, Groups(), c.columns, c.conditions);
    case EStatement::insert:
        return CRowUserTablesGeneric::BuildInsertStatement(out, Groups(), c.values);
    case EStatement::update:
        return CRowUserTablesGeneric::BuildUpdateStatement(out, Groups(), c.values, c.conditions);
    case EStatement::remove:
        return CRowUserTablesGeneric::BuildDeleteStatement(out, Groups(), c.conditions);
    }
    // Reached only by a kind outside the enumerators, since the switch has no default; without it
    // the function would end without a value.
    return false;
}

// The five statements the server runs in UserTableStatementsRunOnTheServer, in that order.
const std::vector<SStatementCase>& WorkedExamples()
{
    // The server test picks these by position and runs them as 0, 2, 1, 3, 4, each on the rows the
    // earlier ones left. Inserting or reordering an entry changes what runs there. Columns appear
    // in the order of the values given, not by id, and a quote inside a text literal is doubled,
    // so 'Late ''extra''' is one literal for Late 'extra'.
    static const std::vector<SStatementCase> s_cases = {
        {"SelectTwoColumnsWhereEqual",
         EStatement::select,
         {2, 3},
         {},
         {{2, 3, "3", 0, true}},
         true,
         "SELECT [GroupName],GroupSortID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 3"},
        {"SelectAllIsNullAndLike",
         EStatement::select,
         {},
         {},
         {{0, 4, "", 7, true}, {5, 2, "'News'", 6, true}},
         true,
         "SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE ParentID IS NULL AND GroupName LIKE 'News'"},
        {"InsertWithQuotesAndNull",
         EStatement::insert,
         {},
         {{5, 2, "'Late ''extra'''"}, {2, 3, "4"}, {0, 4, ""}},
         {},
         true,
         "INSERT [GroupName],GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] VALUES ('Late "
         "''extra''',4,NULL)"},
        {"UpdateWhereGreaterOrEqual",
         EStatement::update,
         {},
         {{5, 2, "'Sport'"}, {2, 3, "-1"}},
         {{2, 3, "7", 5, true}},
         true,
         "UPDATE [sys_AddOn_Template_GroupInfo] SET GroupName = 'Sport',GroupSortID = -1 WHERE GroupSortID >= 7"},
        {"DeleteNotEqualOrIsNotNull",
         EStatement::remove,
         {},
         {},
         {{2, 3, "2", 1, true}, {0, 4, "", 8, false}},
         true,
         "DELETE FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID <> 2 OR ParentID IS NOT NULL"},
    };
    return s_cases;
}

TEST(UserTableStatementTest, WorkedExamplesAreBuiltAsWritten)
{
    for (const SStatementCase& c : WorkedExamples()) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_TRUE(Build(c, out));
        EXPECT_EQ(out, c.expected);
    }
}

// The operator numbers stand for equal (0), not equal (1), less (2), greater (3), less or equal
// (4), greater or equal (5), LIKE (6), IS NULL (7) and IS NOT NULL (8); from 9 on they are
// refused.
TEST(UserTableStatementTest, EdgeCasesAndRefusals)
{
    const std::string t = "[sys_AddOn_Template_GroupInfo]";
    // The braces belong to the UUID literal and are added around the text from ToString.
    const std::string uuid = "{" + kNews.ToString() + "}";
    // A select whose WHERE is refused keeps its text up to the table name. That text is a complete
    // statement reading every row, so a caller must go by the returned bool and not by the output.
    // Conditions are written flat, without parentheses, which leaves the grouping of mixed OR and
    // AND to the server. The null rules differ by clause: IS NULL is refused for GroupSortID,
    // which does not allow nulls, yet an insert writes NULL for that same column.
    const std::vector<SStatementCase> cases = {
        {"SelectAllWithoutConditions", EStatement::select, {}, {}, {}, true, "SELECT * FROM " + t},
        {"FirstConjunctionNeverMatters",
         EStatement::select,
         {1},
         {},
         {{6, 1, uuid, 0, false}},
         true,
         "SELECT [GroupID] FROM " + t + " WHERE GroupID = " + uuid},
        {"NoParenthesesAroundOr",
         EStatement::select,
         {},
         {},
         {{2, 3, "1", 0, true}, {2, 3, "2", 0, false}, {5, 2, "'x'", 0, true}},
         true,
         "SELECT * FROM " + t + " WHERE GroupSortID = 1 OR GroupSortID = 2 AND GroupName = 'x'"},
        {"EveryOperatorText",
         EStatement::select,
         {},
         {},
         {{2, 3, "1", 2, true}, {2, 3, "1", 3, true}, {2, 3, "1", 4, true}},
         true,
         "SELECT * FROM " + t + " WHERE GroupSortID < 1 AND GroupSortID > 1 AND GroupSortID <= 1"},
        {"IsNullOnANotNullColumnKeepsTheSelectWithoutWhere",
         EStatement::select,
         {},
         {},
         {{0, 3, "", 7, true}},
         false,
         "SELECT * FROM " + t},
        {"IsNotNullNeedsTypeZero", EStatement::select, {}, {}, {{6, 4, "", 8, true}}, false, "SELECT * FROM " + t},
        {"EqualsNullCannotBeBuilt", EStatement::select, {}, {}, {{0, 4, "NULL", 0, true}}, false, "SELECT * FROM " + t},
        {"ConditionOfAnotherType", EStatement::select, {}, {}, {{5, 3, "'3'", 0, true}}, false, "SELECT * FROM " + t},
        {"OperatorAboveEight", EStatement::select, {}, {}, {{2, 3, "3", 9, true}}, false, "SELECT * FROM " + t},
        {"EmptyTextInWhereOfANumber", EStatement::select, {}, {}, {{2, 3, "''", 0, true}}, false, "SELECT * FROM " + t},
        {"EmptyTextInWhereOfAText",
         EStatement::select,
         {},
         {},
         {{5, 2, "''", 0, true}},
         true,
         "SELECT * FROM " + t + " WHERE GroupName = ''"},
        {"UnknownColumnInTheList", EStatement::select, {2, 99}, {}, {}, false, ""},
        {"UnknownColumnInWhere", EStatement::select, {}, {}, {{2, 99, "1", 0, true}}, false, "SELECT * FROM " + t},
        {"InsertWithoutValues", EStatement::insert, {}, {}, {}, false, ""},
        {"InsertEmptyTextOfAUuid", EStatement::insert, {}, {{6, 1, "''"}}, {}, false, ""},
        {"InsertUnknownColumn", EStatement::insert, {}, {{0, 99, ""}}, {}, false, ""},
        {"InsertNullIntoANotNullColumn",
         EStatement::insert,
         {},
         {{5, 2, "''"}, {0, 3, ""}},
         {},
         true,
         "INSERT [GroupName],GroupSortID INTO " + t + " VALUES ('',NULL)"},
        {"UpdateWithoutValues", EStatement::update, {}, {}, {{2, 3, "1", 0, true}}, false, ""},
        {"UpdateWithoutConditionsChangesEveryRow",
         EStatement::update,
         {},
         {{0, 2, ""}},
         {},
         true,
         "UPDATE " + t + " SET GroupName = NULL"},
        {"UpdateEmptyTextOfANumber", EStatement::update, {}, {{2, 3, "''"}}, {}, false, ""},
        {"UpdateValueOfAnotherType", EStatement::update, {}, {{2, 2, "3"}}, {}, false, ""},
        {"UpdateFailingWhere", EStatement::update, {}, {{2, 3, "3"}}, {{0, 2, "", 7, true}}, false, ""},
        {"DeleteWithoutConditionsDeletesEveryRow", EStatement::remove, {}, {}, {}, true, "DELETE FROM " + t},
        {"DeleteFailingWhere", EStatement::remove, {}, {}, {{2, 3, "3", 10, true}}, false, ""},
        // Literals that are more than one literal of their type would change the statement.
        {"TextLiteralWithAnUndoubledQuote",
         EStatement::select,
         {},
         {},
         {{5, 2, "'a' OR GroupSortID > '0'", 0, true}},
         false,
         "SELECT * FROM " + t},
        {"NumberLiteralWithTrailingText",
         EStatement::remove,
         {},
         {},
         {{2, 3, "3 OR GroupSortID <> 3", 0, true}},
         false,
         ""},
        {"UuidLiteralWithTrailingText", EStatement::update, {}, {{6, 4, uuid + " WHERE 1 = 1"}}, {}, false, ""},
        {"TimeLiteralNotATime", EStatement::insert, {}, {{7, 1, "#12#"}}, {}, false, ""},
        {"UnquotedText", EStatement::insert, {}, {{5, 2, "News"}}, {}, false, ""},
    };
    for (const SStatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        // The bool and the text are checked separately because a refusal can still leave text
        // behind.
        EXPECT_EQ(Build(c, out), c.built);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(UserTableStatementTest, ColumnListsBracketOnlyTheFirstName)
{
    struct SCase
    {
        Ids ids;
        bool built;
        std::string expected;
    };
    // The leading blank belongs to the list, so a caller can append it directly to the keyword. In
    // the last case column 3 is known and 0 is not, and one unknown id refuses the whole list.
    const std::vector<SCase> cases = {
        {{}, true, " *"},
        {{2}, true, " [GroupName]"},
        {{1, 2}, true, " [GroupID],GroupName"},
        {{1, 2, 3}, true, " [GroupID],GroupName,GroupSortID"},
        {{3, 0}, false, ""},
    };
    for (const SCase& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(CRowUserTablesGeneric::BuildColumnList(out, Groups(), c.ids), c.built);
        EXPECT_EQ(out, c.expected);
    }
    std::string out = "stale";
    // An empty list of values is refused, since an insert needs at least one column. An empty list
    // of conditions is accepted below, because the WHERE clause is optional.
    EXPECT_FALSE(CRowUserTablesGeneric::BuildColumnListOfValues(out, Groups(), {}));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(CRowUserTablesGeneric::BuildWhereClause(out, Groups(), {}));
    EXPECT_EQ(out, "");
}

TEST(UserTableStatementTest, NamesAreWrittenInUtf8)
{
    // Names are held as wide text and converted when written: U+00E4 becomes the bytes C3 A4, and
    // U+00F8 becomes C3 B8.
    SUserTableDescription table(CUUID("0A000000-0000-0000-0000000000000001"), L"T\u00E4bla");
    // The column is declared with nulls allowed; otherwise the IS NULL condition below would be
    // refused.
    ASSERT_TRUE(table.SetColumns({{1, {CUUID("0A000000-0000-0000-0000000000000002"), L"N\u00F8m", 5, true, 0}}}));
    std::string out;
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(out, table, {1}, {{0, 1, "", 7, true}}));
    // The literal is split after A4 because a hex escape takes in every hex digit that follows,
    // and the b and a of the name would count as such. The m after B8 is no hex digit, so no split
    // is needed there.
    EXPECT_EQ(out, "SELECT [N\xC3\xB8m] FROM [T\xC3\xA4"
                   "bla] WHERE N\xC3\xB8m IS NULL");
}

TEST(UserTableDescriptionTest, ColumnsAreSetOnceAndIndexedByUuid)
{
    const CUUID a("0B000000-0000-0000-0000000000000001");
    const CUUID b("0B000000-0000-0000-0000000000000002");
    SUserTableDescription table(CUUID(), L"t");
    // The false reports that UUID b occurs twice, yet the three columns are stored. Looking up b
    // then gives 3 and not 9.
    EXPECT_FALSE(
        table.SetColumns({{7, {a, L"A", 2, false, 0}}, {3, {b, L"B", 5, true, 0}}, {9, {b, L"C", 5, true, 0}}}))
        << "a repeated UUID";
    EXPECT_EQ(table.m_mapColumns.size(), 3u);
    EXPECT_EQ(table.GetColumnId(a), 7u);
    EXPECT_EQ(table.GetColumnId(b), 3u) << "the lower id of a repeated UUID";
    EXPECT_FALSE(table.GetColumnId(CUUID("0B000000-0000-0000-0000000000000003")).has_value());

    // A second call is refused and the first set of columns stays: id 7 keeps its name and id 1
    // remains unknown.
    EXPECT_FALSE(table.SetColumns({{1, {a, L"X", 1, false, 0}}}));
    EXPECT_EQ(table.GetColumn(7).m_strName, L"A");
    EXPECT_EQ(table.GetColumn(1).m_strName, L"") << "the default column";
    EXPECT_EQ(table.GetColumn(1).m_uiDataType, 0u);
    EXPECT_TRUE(table.GetColumn(1).m_bNullAllowed);
    // An unknown id gives a reference to one shared default column, so a caller can tell it from a
    // real column by its address. The default has type 0 and allows nulls.
    EXPECT_EQ(&table.GetColumn(1), &SUserTableColumnDescription::GetDefault());

    SUserTableDescription other(CUUID(), L"u");
    EXPECT_TRUE(other.SetColumns({{1, {a, L"A", 2, false, 0}}, {2, {b, L"B", 5, true, 0}}}));
}

TEST(RowUserTablesGenericTest, TheRowUuidIsTheOneKeyOfEveryUserTableRow)
{
    CRowTestGroup news(kNews);
    CRowTestGroup empty;
    EXPECT_EQ(news.GetRowUUID(), kNews);
    EXPECT_TRUE(empty.GetRowUUID().IsNull());
    // Comparing addresses shows that the key is one object shared by the rows, not a copy built
    // for each.
    EXPECT_EQ(&news.GetUniqueKey(), &empty.GetUniqueKey());
    EXPECT_EQ(news.GetUniqueKey().GetKeyIds(),
              std::set<unsigned int>{CRowUserTablesGenericPrimaryKey::kColumnIdRowUUID});

    news.AddColumn<std::wstring>(2, L"News");
    std::unique_ptr<CRow> clone(news.Clone());
    // The clone arrives as a CRow pointer; the cast proves that the derived class was kept and not
    // cut down to its base.
    auto* typed = dynamic_cast<CRowTestGroup*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetRowUUID(), kNews);
    EXPECT_EQ(typed->GetColumn<std::wstring>(2), L"News");
    std::unique_ptr<CRow> fresh(news.CreateNew());
    ASSERT_NE(dynamic_cast<CRowTestGroup*>(fresh.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<CRowTestGroup*>(fresh.get())->GetRowUUID().IsNull());
    // A new row starts with one column even though its row UUID is null.
    EXPECT_EQ(fresh->GetColumnCount(), 1u);
}

TEST(RowUserTablesGenericTest, SetValueFromFieldIsTypedByTheDescription)
{
    CRowTestGroup row(kNews);
    bool changed = false;
    // Column 99 is not in the description, so there is no type to convert to and the field is
    // dropped.
    EXPECT_EQ(row.SetValueFromField(99, CVDBField(kNews, std::int32_t{3}), &changed), nullptr);
    EXPECT_FALSE(changed);

    KezAD::ADBase* sort = row.SetValueFromField(3, CVDBField(kNews, std::int32_t{3}), &changed);
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(changed);
    // The 32-bit field is stored under the column's own type, long. Asking for another type here
    // would give the default instead of 3.
    EXPECT_EQ(row.GetColumn<long>(3), 3);
    // An equal value keeps the holder and its address, and clears the flag that the first call had
    // set.
    EXPECT_EQ(row.SetValueFromField(3, CVDBField(kNews, std::int32_t{3}), &changed), sort);
    EXPECT_FALSE(changed);

    // The description decides about nulls: column 2 refuses one and is not even created, while
    // column 4 takes it and becomes a null column.
    EXPECT_EQ(row.SetValueFromField(2, CVDBField(kNews), &changed), nullptr) << "NULL where none is allowed";
    EXPECT_FALSE(row.HasColumn(2));
    ASSERT_NE(row.SetValueFromField(4, CVDBField(kNews), &changed), nullptr);
    EXPECT_TRUE(row.FindValue(4)->IsNull());
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UserTableStatementsServerTest : public kez::test::UserTableServerFixture
{
};

// The worked statements, built by the builders, run one after the other on a real server;
// rows read back fill a row class by column UUID.
TEST_F(UserTableStatementsServerTest, WorkedExamplesRunOnTheServer)
{
    std::string statement;
    // The session starts with two rows: News with sort number 3 and no parent, and Football with
    // sort number 7 and News as its parent. The numbers are chosen so that the examples below hit
    // different rows.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(
        statement, Groups(), {{6, 1, "{" + kNews.ToString() + "}"}, {5, 2, "'News'"}, {2, 3, "3"}, {0, 4, ""}}));
    ASSERT_EQ(Run(statement), 1) << statement;
    const CUUID sport("11111111-2222-3333-444455556666BBBB");
    ASSERT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(statement, Groups(),
                                                            {{6, 1, "{" + sport.ToString() + "}"},
                                                             {5, 2, "'Football'"},
                                                             {2, 3, "7"},
                                                             {6, 4, "{" + kNews.ToString() + "}"}}));
    ASSERT_EQ(Run(statement), 1) << statement;

    const std::vector<SStatementCase>& examples = WorkedExamples();
    CVDBResult rows;
    CVDBResultInfo info;

    ASSERT_TRUE(Build(examples[0], statement));
    // The 1 that Run returns is not a count of rows read: the selects below return it with two
    // rows and with none. The number of rows has to be taken from the result.
    ASSERT_EQ(Run(statement, &rows, &info), 1) << statement;
    ASSERT_EQ(rows.size(), 1u);
    // The row's UUID comes with each field, so it is known here although the statement selects
    // only the name and the sort number.
    CRowTestGroup news(rows[0][0].GetUUIDRow());
    // The info from the same Run has to go with the fields, since it tells which column each of
    // them belongs to.
    news.SetColumnsFromFields(rows[0], info);
    EXPECT_EQ(news.GetRowUUID(), kNews);
    EXPECT_EQ(news.GetColumn<std::wstring>(2), L"News");
    EXPECT_EQ(news.GetColumn<long>(3), 3);

    // Adds a third row with sort number 4 and no parent. It has to be there before the next
    // select, which could otherwise find News by the null parent alone and would not test LIKE.
    ASSERT_TRUE(Build(examples[2], statement));
    ASSERT_EQ(Run(statement), 1) << statement;

    ASSERT_TRUE(Build(examples[1], statement));
    ASSERT_EQ(Run(statement, &rows, &info), 1) << statement;
    ASSERT_EQ(rows.size(), 1u) << "News is the one top group of that name";
    EXPECT_EQ(rows[0][0].GetUUIDRow(), kNews);
    // Without the name condition both rows without a parent match, which proves that the insert
    // above arrived. Football has a parent and stays out.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(statement, Groups(), {2}, {{0, 4, "", 7, true}}));
    ASSERT_EQ(Run(statement, &rows, &info), 1) << statement;
    ASSERT_EQ(rows.size(), 2u) << "News and the inserted group";

    // Only Football matches, as its 7 is at least 7 while the others have 3 and 4. It becomes
    // Sport with sort number -1.
    ASSERT_TRUE(Build(examples[3], statement));
    ASSERT_EQ(Run(statement), 1) << statement;
    std::string select;
    // Looks the row up by its UUID, because its name and sort number have just changed.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(select, Groups(), {},
                                                            {{6, 1, "{" + sport.ToString() + "}", 0, true}}));
    ASSERT_EQ(Run(select, &rows, &info), 1) << select;
    ASSERT_EQ(rows.size(), 1u);
    CRowTestGroup football(rows[0][0].GetUUIDRow());
    football.SetColumnsFromFields(rows[0], info);
    EXPECT_EQ(football.GetColumn<std::wstring>(2), L"Sport");
    EXPECT_EQ(football.GetColumn<long>(3), -1);
    // The update did not name the parent, so it must still be News.
    EXPECT_EQ(football.GetColumn<CUUID>(4), kNews);

    // The sort numbers are now 3, 4 and -1, none of them 2, so the first condition alone matches
    // the three rows and the table ends up empty.
    ASSERT_TRUE(Build(examples[4], statement));
    ASSERT_EQ(Run(statement), 1) << statement;
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(select, Groups(), {}, {}));
    ASSERT_EQ(Run(select, &rows), 1);
    EXPECT_TRUE(rows.empty());
}

// A text with quotes, rendered by the literal writer, reaches the server as that text.
TEST_F(UserTableStatementsServerTest, RenderedLiteralsRoundTrip)
{
    // The single quotes are the hard part, since they also delimit a text literal; the double
    // quotes and the accented letter must come through as well.
    const AD<std::wstring> name(L"O'Neil's \"best\" \u00E9dition");
    const AD<CUUID> id(kNews);
    std::string statement;
    // The literal writer is told the data type, 6 or 5, which must agree with the type given first
    // in the same value.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(statement, Groups(),
                                                            {{6, 1, CUserTablesUtilities::ValueToRQLLiteral(&id, 6)},
                                                             {5, 2, CUserTablesUtilities::ValueToRQLLiteral(&name, 5)},
                                                             {2, 3, "0"}}));
    ASSERT_EQ(Run(statement), 1) << statement;
    std::string select;
    // The same rendering is used as a search value, so finding one row shows that the server reads
    // the literal alike in INSERT and in WHERE.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(
        select, Groups(), {2}, {{5, 2, CUserTablesUtilities::ValueToRQLLiteral(&name, 5), 0, true}}));
    CVDBResult rows;
    CVDBResultInfo info;
    ASSERT_EQ(Run(select, &rows, &info), 1) << select;
    ASSERT_EQ(rows.size(), 1u);
    CRowTestGroup row(rows[0][0].GetUUIDRow());
    row.SetColumnsFromFields(rows[0], info);
    // Compares with the original wide text and not with the literal, so any leftover doubling of
    // quotes would show.
    EXPECT_EQ(row.GetColumn<std::wstring>(2), *name.Get());
    EXPECT_EQ(row.GetRowUUID(), kNews);
}

} // namespace
