/*
 * Exercises CUserTablesUtilities, called U here, in four groups: values turned into statement
 * literals, result fields turned into row columns, result descriptions turned into list columns,
 * and look-ups of objects by UUID. The first three work on values built in memory, largely by
 * Info, TextField, Holder and Integer. The look-ups run against a server from
 * UserTableServerFixture, with fakes registered for the directory, the server view and the
 * display. Value types appear as plain numbers or as KezDbDB constants, and a refusal shows as an
 * empty string, a null pointer, false or an unchanged row.
 */
#include "base/abstractdata/UserTablesUtilities.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/abstractdata/UserTablesPropertiesDisplay.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/utilities/TextConversion.h"

#include "UserTableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using kez::test::CRowTestGroup;
using U = CUserTablesUtilities;

const CUUID kRow("22222222-3333-4444-55556666777788AA");
const CUUID kSample("49DEE533-C6FB-4837-9841B0BF403E0C89");

// Describes a result column; tests that pass no UUID leave it nil, which matches no column of the
// descriptions used here, so just the type and name count.
CVDBColumnInfo Info(KezDbDB::EDataType type, const char* name = "c", const CUUID& column = CUUID())
{
    return CVDBColumnInfo(column, type, name, CUUID(), "t");
}

CVDBField TextField(const char* text)
{
    return CVDBField(kRow, text);
}

// Wraps a value in the AD class of exactly its C++ type, which matters because U looks at that
// class and not just at the number.
template <class T> std::shared_ptr<KezAD::ADBase> Holder(const T& value)
{
    return std::make_shared<AD<T>>(value);
}
// A default-constructed AD is null but still has a class, unlike a nullptr source.
template <class T> std::shared_ptr<KezAD::ADBase> NullHolder()
{
    return std::make_shared<AD<T>>();
}

TEST(UserTablesLiteralTest, ValuesRenderInTheirLiteralForm)
{
    struct SCase
    {
        const char* name;
        std::shared_ptr<KezAD::ADBase> value;
        std::uint32_t type;
        // Times are padded to ten digits with the sign in front, so -5 gives #-0000000005#, while
        // the eleven digits of 12345678901 stay as they are.
        std::string expected;
    };
    // An empty expected text means that the value has no literal, while NULL is a real result.
    // Nulls are handled before the type is looked at, so even type 8 gives NULL. For the numeric,
    // UUID and time types the class must fit exactly: an unsigned short is refused for type 1.
    // Type 5 is wider and renders other classes through their text, so the long 7 becomes '7'.
    const std::vector<SCase> cases = {
        {"NoValue", nullptr, 1, "NULL"},
        {"NullOfAnyTypeEvenUnsupported", NullHolder<long>(), 8, "NULL"},
        {"Short", Holder<short>(-12), 1, "-12"},
        {"UnsignedStorageOfAShort", Holder<unsigned short>(5), 1, ""},
        {"Long", Holder<long>(2147483647), 2, "2147483647"},
        {"UnsignedStorageOfALong", Holder<unsigned long>(5), 2, ""},
        {"BigInt", Holder<__int64>(-9000000000), 9, "-9000000000"},
        {"Float", Holder<float>(0.5f), 3, "0.50000000"},
        {"FloatTypeNeedsAFloat", Holder<double>(0.5), 3, ""},
        {"Double", Holder<double>(-3.0), 4, "-3.00000000"},
        {"DoubleFraction", Holder<double>(2.5), 4, "2.50000000"},
        {"NotANumberHasNoLiteral", Holder<double>(std::nan("")), 4, ""},
        {"InfinityHasNoLiteral", Holder<float>(std::numeric_limits<float>::infinity()), 3, ""},
        {"TextQuotesDoubled", Holder<std::wstring>(L"O'Neil"), 5, "'O''Neil'"},
        {"EmptyText", Holder<std::wstring>(L""), 5, "''"},
        {"WideTextInUtf8", Holder<std::wstring>(L"Z\u00FCrich"), 5, "'Z\xC3\xBCrich'"},
        {"NarrowTextKeepsItsBytes", Holder<std::string>("caf\xC3\xA9 d'or"), 5, "'caf\xC3\xA9 d''or'"},
        {"TextOfAnyValueClass", Holder<long>(7), 5, "'7'"},
        {"TextWithANul", Holder<std::wstring>(std::wstring(L"a\0' OR '1", 9)), 5, ""},
        {"Uuid", Holder<CUUID>(kSample), 6, "{49DEE533-C6FB-4837-9841B0BF403E0C89}"},
        {"UuidTypeNeedsAUuid", Holder<std::wstring>(L"49DEE533-C6FB-4837-9841B0BF403E0C89"), 6, ""},
        {"TimeZero", Holder<CTimeVQZA>(CTimeVQZA(0)), 7, "#0000000000#"},
        {"TimePadded", Holder<CTimeVQZA>(CTimeVQZA(42)), 7, "#0000000042#"},
        {"TimeLong", Holder<CTimeVQZA>(CTimeVQZA(12345678901)), 7, "#12345678901#"},
        {"TimeNegativeSignBeforePadding", Holder<CTimeVQZA>(CTimeVQZA(-5)), 7, "#-0000000005#"},
        {"TimeTypeNeedsATime", Holder<long>(42), 7, ""},
        {"TypeZero", Holder<long>(1), 0, ""},
        {"TypeEight", Holder<std::wstring>(L"x"), 8, ""},
        {"TypeTen", Holder<long>(1), 10, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U::ValueToRQLLiteral(c.value.get(), c.type), c.expected);
    }
}

TEST(UserTablesLiteralTest, EscapeSingleQuotesDoublesEachQuote)
{
    struct SCase
    {
        std::string text;
        std::size_t count;
        std::string expected;
    };
    const std::vector<SCase> cases = {
        {"", 0, ""}, {"abc", 0, "abc"}, {"'a'b'", 3, "''a''b''"}, {"''", 2, "''''"}, {"it's", 1, "it''s"},
    };
    // A copy, since EscapeSingleQuotes changes its argument in place and the cases are const.
    for (SCase c : cases) {
        SCOPED_TRACE(c.text);
        // The result is the number of quotes found and not the new length; 'a'b' has 3 and grows
        // from 5 to 8 characters.
        EXPECT_EQ(U::EscapeSingleQuotes(c.text), c.count);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(UserTablesLiteralTest, LiteralFormsAreRecognisedByType)
{
    struct SCase
    {
        std::string literal;
        std::uint32_t type;
        bool valid;
    };
    // The whole text must have the shape of its type. A trailing blank or semicolon spoils a
    // number, and a fraction needs digits on both sides of the point. Inside quoted text each
    // quote must be doubled, so ''' fails: its middle quote has no partner. UUIDs need one pair of
    // braces and may have the last two groups joined or apart.
    const std::vector<SCase> cases = {
        {"3", 2, true},
        {"-3", 1, true},
        {"", 2, false},
        {"-", 9, false},
        {"3 ", 2, false},
        {"3;", 2, false},
        {"2.50000000", 4, true},
        {"-3", 3, true},
        {"2.", 4, false},
        {".5", 4, false},
        {"2.5", 2, false},
        {"'O''Neil'", 5, true},
        {"''", 5, true},
        {"'''", 5, false},
        {"'a'b'", 5, false},
        {"'a' + 'b'", 5, false},
        {"'ab", 5, false},
        {"{49DEE533-C6FB-4837-9841B0BF403E0C89}", 6, true},
        {"{49dee533-c6fb-4837-9841-b0bf403e0c89}", 6, true},
        {"49DEE533-C6FB-4837-9841B0BF403E0C89", 6, false},
        {"{{49DEE533-C6FB-4837-9841B0BF403E0C89}}", 6, false},
        {"{49DEE533}", 6, false},
        {"#0000000042#", 7, true},
        {"#-0000000005#", 7, true},
        {"##", 7, false},
        {"#42", 7, false},
        {"3", 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.literal + " type " + std::to_string(c.type));
        EXPECT_EQ(U::IsRQLLiteralOfType(c.literal, c.type), c.valid);
    }
    // Appended piece by piece, because a string built from a plain literal would end at the NUL
    // and the case would test just 'a.
    std::string withNul = "'a";
    withNul += '\0';
    withNul += "'";
    EXPECT_FALSE(U::IsRQLLiteralOfType(withNul, 5));
}

TEST(UserTablesLiteralTest, BracketedColumnNamesRefuseNamesThatEndTheBracket)
{
    struct SCase
    {
        const char* name;
        std::vector<CVDBColumnInfo> columns;
        std::string expected;
    };
    // One bad name empties the whole result, as in ClosingBracket, where the first name A is fine.
    // A ] inside a name would end the bracket early and let the rest be read as part of the
    // statement, so such names are refused and not escaped.
    const std::vector<SCase> cases = {
        {"None", {}, ""},
        {"One", {Info(KezDbDB::eDataTypeUUID, "GroupID")}, "[GroupID]"},
        {"Two",
         {Info(KezDbDB::eDataTypeUUID, "GroupID"), Info(KezDbDB::eDataTypeText, "GroupName")},
         "[GroupID], [GroupName]"},
        {"Utf8AsGiven", {Info(KezDbDB::eDataTypeText, "N\xC3\xB8m")}, "[N\xC3\xB8m]"},
        {"ClosingBracket",
         {Info(KezDbDB::eDataTypeText, "A"), Info(KezDbDB::eDataTypeText, "B] INTO [sys_Journal] VALUES (1) --")},
         ""},
        {"NoName", {Info(KezDbDB::eDataTypeText, nullptr)}, ""},
        {"EmptyName", {Info(KezDbDB::eDataTypeText, "")}, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U::GetBracketedColumnNames(c.columns), c.expected);
    }
}

TEST(UserTablesLiteralTest, RowValuesToRQLLiteralsIsAllOrNothing)
{
    // Three columns with consecutive ids, since RowValuesToRQLLiterals pairs the first info with
    // the given start id, the second with the next id and so on.
    CRowForVListCtrl row;
    row.AddColumn<long>(10, 3);
    row.AddColumn<std::wstring>(11, L"x'y");
    row.AddNullColumn<CUUID>(12);
    const std::vector<CVDBColumnInfo> three = {Info(KezDbDB::eDataTypeLong), Info(KezDbDB::eDataTypeText),
                                               Info(KezDbDB::eDataTypeUUID)};
    EXPECT_EQ(U::RowValuesToRQLLiterals(&row, three, 10), "3, 'x''y', NULL");
    EXPECT_EQ(U::RowValuesToRQLLiterals(&row, {three[1]}, 11), "'x''y'");
    EXPECT_EQ(U::RowValuesToRQLLiterals(&row, three, 11), "") << "column 13 is missing";
    // A long value under a short info has no literal, and that empties the result.
    EXPECT_EQ(U::RowValuesToRQLLiterals(&row, {Info(KezDbDB::eDataTypeShort)}, 10), "") << "no literal";
    std::vector<CVDBColumnInfo> four = three;
    four.push_back(Info(KezDbDB::eDataTypeLong));
    EXPECT_EQ(U::RowValuesToRQLLiterals(&row, four, 10), "") << "more columns than values";
    EXPECT_EQ(U::RowValuesToRQLLiterals(nullptr, three, 10), "");
}

TEST(UserTablesLiteralTest, SingleFieldResults)
{
    CVDBRow one;
    one.push_back(CVDBField(kRow, std::int32_t{1}));
    CVDBRow two = one;
    two.push_back(CVDBField(kRow, std::int32_t{2}));
    CVDBRow invalid = one;
    invalid.SetEState(1);

    struct SCase
    {
        const char* name;
        // Set on the result info apart from the rows themselves, so InfoDisagrees can announce 2
        // rows while the result holds 1.
        std::uint32_t announcedRows;
        std::size_t columns;
        std::vector<CVDBRow> rows;
        bool single;
    };
    // True needs all of it together: one announced row, one column, and one row that is present
    // and valid.
    const std::vector<SCase> cases = {
        {"OneByOne", 1, 1, {one}, true},         {"NoRows", 0, 1, {}, false},
        {"TwoRows", 2, 1, {one, one}, false},    {"TwoColumns", 1, 2, {two}, false},
        {"RowNotValid", 1, 1, {invalid}, false}, {"InfoDisagrees", 2, 1, {one}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVDBResultInfo info;
        info.SetNoOfDBRows(c.announcedRows);
        for (std::size_t i = 0; i < c.columns; ++i)
            info.push_back(Info(KezDbDB::eDataTypeLong));
        CVDBResult result;
        for (const CVDBRow& row : c.rows)
            result.push_back(row);
        EXPECT_EQ(U::IsSingleFieldResult(info, result), c.single);
    }
}

// A table with every storage choice, to show which value class each column gets.
class CRowStorageTest : public CRowUserTablesGeneric
{
public:
    // The ids start at 1 and also feed Column(), so description and result infos get the same UUID
    // from the same enumerator.
    enum : std::uint32_t
    {
        eNarrow = 1,
        eWide,
        eUShort,
        eULong,
        eUInt64,
        eMismatched, // storage 3 on a text column: the text's own class
        eFloat,
        eTime,
    };

    CRowStorageTest() : CRowUserTablesGeneric(CUUID()) {}
    CRow* CreateNew() const override { return new CRowStorageTest(); }
    CRow* Clone() const override { return new CRowStorageTest(*this); }
    const SUserTableDescription& GetTableDescription() const override
    {
        static const SUserTableDescription s_description = [] {
            SUserTableDescription description(CUUID("0C000000-0000-0000-0000000000000000"), L"storage");
            // The last number is the storage choice: 1 narrow text, 2 wide text, 3 unsigned short,
            // 4 unsigned long, 5 unsigned 64-bit, and 0 the type's usual class. A choice counts
            // just where it fits the type, so 3 on a text column falls back to wide text.
            description.SetColumns({
                {eNarrow, {Column(eNarrow), L"Narrow", 5, true, 1}},
                {eWide, {Column(eWide), L"Wide", 5, true, 2}},
                {eUShort, {Column(eUShort), L"UShort", 1, false, 3}},
                {eULong, {Column(eULong), L"ULong", 2, false, 4}},
                {eUInt64, {Column(eUInt64), L"UInt64", 9, false, 5}},
                {eMismatched, {Column(eMismatched), L"Mismatched", 5, false, 3}},
                {eFloat, {Column(eFloat), L"Float", 3, false, 0}},
                {eTime, {Column(eTime), L"Time", 7, true, 0}},
            });
            return description;
        }();
        return s_description;
    }
    // Derives a distinct UUID per id by adding it to a fixed base, 0x0C000002 for eWide.
    static CUUID Column(std::uint32_t id) { return CUUID(0x0C000000u + id); }
};

// Sets an integer-based type from a 64-bit value, so that -1 can stand in a short, a long or a
// 64-bit field, and a time can be given in the same way.
CVDBField Integer(KezDbDB::EDataType type, std::int64_t value)
{
    CVDBField field;
    field.SetUUIDRow(kRow);
    field.SetInteger(type, value);
    return field;
}

TEST(UserTablesFillTest, StorageChoicesSelectTheValueClass)
{
    using R = CRowStorageTest;
    CVDBField real;
    real.SetReal(KezDbDB::eDataTypeFloat, 0.25);
    const std::vector<CVDBField> fields = {TextField("caf\xC3\xA9"),
                                           TextField("caf\xC3\xA9"),
                                           Integer(KezDbDB::eDataTypeShort, -1),
                                           Integer(KezDbDB::eDataTypeLong, -1),
                                           Integer(KezDbDB::eDataTypeInt64, -1),
                                           TextField("plain"),
                                           real,
                                           Integer(KezDbDB::eDataTypeTime, 1700000000)};
    const std::vector<CVDBColumnInfo> columns = {Info(KezDbDB::eDataTypeText, "Narrow", R::Column(R::eNarrow)),
                                                 Info(KezDbDB::eDataTypeText, "Wide", R::Column(R::eWide)),
                                                 Info(KezDbDB::eDataTypeShort, "UShort", R::Column(R::eUShort)),
                                                 Info(KezDbDB::eDataTypeLong, "ULong", R::Column(R::eULong)),
                                                 Info(KezDbDB::eDataTypeInt64, "UInt64", R::Column(R::eUInt64)),
                                                 Info(KezDbDB::eDataTypeText, "Mismatched", R::Column(R::eMismatched)),
                                                 Info(KezDbDB::eDataTypeFloat, "Float", R::Column(R::eFloat)),
                                                 Info(KezDbDB::eDataTypeTime, "Time", R::Column(R::eTime))};
    R row;
    row.SetColumnsFromFields(fields, columns);
    EXPECT_EQ(row.GetColumn<std::string>(R::eNarrow), "caf\xC3\xA9");
    EXPECT_EQ(row.GetColumn<std::wstring>(R::eWide), L"caf\u00E9");
    EXPECT_EQ(row.GetColumn<unsigned short>(R::eUShort), 65535);
    EXPECT_EQ(row.GetColumn<unsigned long>(R::eULong), 4294967295ul) << "the same 32 bits";
    // Both this column and ULong are read as unsigned long, yet -1 gives 4294967295 there and
    // 18446744073709551615 here, so the long must be cut to 32 bits before it is widened. The
    // expectation needs an unsigned long of 64 bits.
    EXPECT_EQ(row.GetColumn<unsigned long>(R::eUInt64), 18446744073709551615ul);
    EXPECT_EQ(row.GetColumn<std::wstring>(R::eMismatched), L"plain");
    EXPECT_EQ(row.GetColumn<float>(R::eFloat), 0.25f);
    EXPECT_EQ(row.GetColumn<CTimeVQZA>(R::eTime).GetTime(), 1700000000);
}

TEST(UserTablesFillTest, ResultRowsReachTheRowOnlyThroughKnownColumnUuids)
{
    using kez::test::kGroupNameColumn;
    using kez::test::kGroupSortIdColumn;
    using kez::test::kParentIdColumn;
    // Not in the description of CRowTestGroup, so the field under it must be dropped without
    // disturbing its neighbours.
    const CUUID unknown("0D000000-0000-0000-0000000000000001");
    // Another order and other names than the description's.
    const std::vector<CVDBColumnInfo> columns = {Info(KezDbDB::eDataTypeLong, "x", kGroupSortIdColumn),
                                                 Info(KezDbDB::eDataTypeText, "y", unknown),
                                                 Info(KezDbDB::eDataTypeText, "z", kGroupNameColumn)};
    const std::vector<CVDBField> fields = {CVDBField(kRow, std::int32_t{5}), TextField("skipped"), TextField("News")};
    CRowTestGroup row(kRow);
    row.SetColumnsFromFields(fields, columns);
    // The first result column lands in id 3 because its UUID is GroupSortID's; position and the
    // name x play no part.
    EXPECT_EQ(row.GetColumn<long>(3), 5);
    EXPECT_EQ(row.GetColumn<std::wstring>(2), L"News");
    EXPECT_EQ(row.GetColumnCount(), 3u) << "the row UUID and two columns";

    CRowTestGroup unequal(kRow);
    // One field against three infos: with unequal counts nothing is filled, not even the pair that
    // would match, and just the row UUID remains.
    unequal.SetColumnsFromFields({fields[0]}, columns);
    EXPECT_EQ(unequal.GetColumnCount(), 1u);
    U::SetColumnsInRowFromRAZFields(nullptr, fields, columns);

    // Refusals leave the row unchanged: a type other than the description's, NULL where none
    // is allowed.
    CRowTestGroup refused(kRow);
    // Both columns are known by UUID, so the refusals come from the type and the null rule:
    // GroupSortID wants a long, and GroupName takes no nulls.
    refused.SetColumnsFromFields(
        {TextField("3"), CVDBField(kRow)},
        {Info(KezDbDB::eDataTypeText, "s", kGroupSortIdColumn), Info(KezDbDB::eDataTypeText, "n", kGroupNameColumn)});
    EXPECT_EQ(refused.GetColumnCount(), 1u);

    // A NULL text field gives a null value; a field without a text pointer an empty text.
    CVDBField notText = Integer(KezDbDB::eDataTypeLong, 1);
    CRowTestGroup nulls(kRow);
    nulls.SetColumnsFromFields({CVDBField(kRow, CUUID())}, {Info(KezDbDB::eDataTypeUUID, "p", kParentIdColumn)});
    EXPECT_FALSE(nulls.FindValue(4)->IsNull()) << "the nil UUID is a value";
    // Called with an id of the test's choosing, this function needs no entry in the description;
    // 20 and 21 are not among the columns 1 to 4. The field holds an integer while the info says
    // text.
    ASSERT_NE(U::SetColumnInRowFromRAZField(&nulls, notText, Info(KezDbDB::eDataTypeText), 20), nullptr);
    EXPECT_FALSE(nulls.FindValue(20)->IsNull());
    EXPECT_EQ(nulls.GetColumn<std::wstring>(20), L"");
    ASSERT_NE(U::SetColumnInRowFromRAZField(&nulls, CVDBField(kRow, nullptr), Info(KezDbDB::eDataTypeText), 21),
              nullptr);
    EXPECT_TRUE(nulls.FindValue(21)->IsNull());
}

TEST(UserTablesFillTest, UnsupportedTypesAreNotFilled)
{
    CRowForVListCtrl row;
    // The same three type numbers that have no literal form have no value class to fill either.
    for (const std::uint32_t type : {0u, 8u, 10u}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(U::SetColumnInRowFromRAZField(&row, TextField("x"), Info(static_cast<KezDbDB::EDataType>(type)), 1),
                  nullptr);
    }
    // Each refusal must leave no column behind, not even a null one.
    EXPECT_TRUE(row.IsEmpty());
    EXPECT_EQ(U::SetColumnInRowFromRAZField(nullptr, TextField("x"), Info(KezDbDB::eDataTypeText), 1), nullptr);
}

TEST(UserTablesFillTest, SingleChangedValuesReportTheirColumn)
{
    CRowTestGroup row(kRow);
    const CVDBColumnInfo sortId = Info(KezDbDB::eDataTypeLong, "GroupSortID", kez::test::kGroupSortIdColumn);
    // Reset to 0 before the repeated call so that an untouched id can be told from a written one:
    // it is set when the value changed and left alone when it did not.
    std::uint32_t columnId = 0;
    EXPECT_TRUE(U::SetOrAddColumnInRowFromRAZField(&row, CVDBField(kRow, std::int32_t{4}), sortId, &columnId));
    EXPECT_EQ(columnId, 3u);
    columnId = 0;
    EXPECT_FALSE(U::SetOrAddColumnInRowFromRAZField(&row, CVDBField(kRow, std::int32_t{4}), sortId, &columnId))
        << "the same value";
    EXPECT_EQ(columnId, 0u);
    EXPECT_TRUE(U::SetOrAddColumnInRowFromRAZField(&row, CVDBField(kRow, std::int32_t{5}), sortId, nullptr));
    EXPECT_EQ(row.GetColumn<long>(3), 5);
    EXPECT_FALSE(U::SetOrAddColumnInRowFromRAZField(&row, CVDBField(kRow, std::int32_t{5}),
                                                    Info(KezDbDB::eDataTypeLong), &columnId))
        << "an unknown column";
    EXPECT_FALSE(U::SetOrAddColumnInRowFromRAZField(nullptr, CVDBField(kRow, std::int32_t{5}), sortId, &columnId));
}

TEST(UserTablesFillTest, RowsWithoutDescriptionFillByPosition)
{
    const std::vector<CVDBField> fields = {CVDBField(kRow, std::int32_t{7}), TextField("Level")};
    const std::vector<CVDBColumnInfo> columns = {Info(KezDbDB::eDataTypeLong), Info(KezDbDB::eDataTypeText)};
    CRowForVListCtrl row;
    // Without a description the id is the start plus the position: 100 + 0 and 100 + 1.
    U::SetColumnsInRowFromRAZFieldsByIndex(&row, fields, columns, 100);
    EXPECT_EQ(row.GetColumn<long>(100), 7);
    EXPECT_EQ(row.GetColumn<std::wstring>(101), L"Level") << "text without a description is wide";

    CRowForVListCtrl single;
    EXPECT_NE(U::SetColumnInRowFromRAZFieldByIndex(&single, fields, columns, 1, 50), nullptr);
    EXPECT_EQ(single.GetColumn<std::wstring>(51), L"Level");
    EXPECT_EQ(U::SetColumnInRowFromRAZFieldByIndex(&single, fields, columns, 2, 50), nullptr);
    // Index 0 exists in both lists, but two fields against one info are refused as a whole.
    EXPECT_EQ(U::SetColumnInRowFromRAZFieldByIndex(&single, fields, {columns[0]}, 0, 50), nullptr);

    CRowForVListCtrl unequal;
    U::SetColumnsInRowFromRAZFieldsByIndex(&unequal, fields, {columns[0]}, 1);
    U::SetColumnsInRowFromRAZFieldsByIndex(&unequal, {}, {}, 1);
    EXPECT_TRUE(unequal.IsEmpty());
}

TEST(UserTablesFillTest, AddColumnInRowFromValueCopiesOnlyIntoMissingColumns)
{
    struct SCase
    {
        const char* name;
        std::shared_ptr<KezAD::ADBase> source;
        KezDbDB::EDataType type;
        bool stored;
        std::wstring text; // of the stored value; "<null>" for a null value
    };
    // The source must have the very class of the column type, so a narrow string is refused for
    // text that is stored wide. Null sources are exempt: with nullptr or a null of another class
    // the row gets a null value.
    const std::vector<SCase> cases = {
        {"Text", Holder<std::wstring>(L"News"), KezDbDB::eDataTypeText, true, L"News"},
        {"Uuid", Holder<CUUID>(kSample), KezDbDB::eDataTypeUUID, true, L"49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {"NoSourceIsANullValue", nullptr, KezDbDB::eDataTypeLong, true, L"<null>"},
        {"NullSourceOfAnotherClass", NullHolder<std::string>(), KezDbDB::eDataTypeShort, true, L"<null>"},
        {"WrongClass", Holder<std::string>("x"), KezDbDB::eDataTypeText, false, L""},
        {"UnsignedIsNotSigned", Holder<unsigned short>(3), KezDbDB::eDataTypeShort, false, L""},
        {"UnsupportedType", Holder<std::wstring>(L"x"), KezDbDB::eDataTypeText2, false, L""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowForVListCtrl row;
        KezAD::ADBase* stored = U::AddColumnInRowFromValue(&row, c.source.get(), Info(c.type), 5);
        EXPECT_EQ(stored != nullptr, c.stored);
        EXPECT_EQ(row.HasColumn(5), c.stored);
        if (stored != nullptr) {
            EXPECT_NE(stored, c.source.get()) << "a copy";
            std::wstring text;
            EXPECT_EQ(stored->IsNull() ? L"<null>" : stored->GetText(text), c.text);
        }
    }
    CRowForVListCtrl row;
    row.AddColumn<long>(5, 1);
    const AD<long> other(2);
    // The column already exists, so the call returns the value held there, 1, and ignores the 2;
    // callers cannot take a non-null result as proof of a copy.
    EXPECT_EQ(U::AddColumnInRowFromValue(&row, &other, Info(KezDbDB::eDataTypeLong), 5), row.FindValue(5));
    EXPECT_EQ(row.GetColumn<long>(5), 1) << "an existing value stays";
}

TEST(UserTablesColumnsTest, ListColumnsDescribeTheResultColumns)
{
    // The columns come from two tables and the last has no table name at all, which matters once
    // the result is marked as a join.
    CVDBResultInfo info;
    info.push_back(CVDBColumnInfo(CUUID(), KezDbDB::eDataTypeShort, "Level", CUUID(), "sys_Alert"));
    info.push_back(CVDBColumnInfo(CUUID(), KezDbDB::eDataTypeText, "Subject", CUUID(), "sys_Alert"));
    info.push_back(CVDBColumnInfo(CUUID(), KezDbDB::eDataTypeUUID, "ApplicationID", CUUID(), "sys_Alert"));
    info.push_back(CVDBColumnInfo(CUUID(), KezDbDB::eDataTypeTime, "Date", CUUID(), "sys_Journal"));
    info.push_back(CVDBColumnInfo(CUUID(), KezDbDB::eDataTypeDouble, "N\xC3\xB8", CUUID(), nullptr));
    const KezAD::ADTexterNull nullTexter(L"<NULL>");

    U::FillColumnInfosFromRAZResultInfo(nullptr, info, 10, nullTexter, L"<NULL>");

    std::vector<SVListCtrlColumn> columns;
    U::FillColumnInfosFromRAZResultInfo(&columns, info, 10, nullTexter, L"<NULL>");
    ASSERT_EQ(columns.size(), 5u);
    const std::vector<std::wstring> titles = {L"Level", L"Subject", L"ApplicationID", L"Date", L"N\u00F8"};
    const std::vector<std::uint32_t> alignments = {SVListCtrlColumn::kAlignRight, SVListCtrlColumn::kAlignLeft,
                                                   SVListCtrlColumn::kAlignLeft, SVListCtrlColumn::kAlignLeft,
                                                   SVListCtrlColumn::kAlignRight};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns[i].m_iId, static_cast<int>(10 + i));
        EXPECT_EQ(columns[i].m_strName, titles[i]);
        EXPECT_EQ(columns[i].m_uiWidth, 200u);
        EXPECT_EQ(columns[i].m_uiAlignment, alignments[i]);
        EXPECT_TRUE(columns[i].m_bRemovable);
        EXPECT_FALSE(columns[i].m_bOwnTextColor);
        EXPECT_FALSE(columns[i].m_bOwnBackgroundColor);
        EXPECT_TRUE(columns[i].m_bShadeAsSortColumn && columns[i].m_bShadeAlternateRows && columns[i].m_bSortable);
        EXPECT_EQ(columns[i].m_ValueText.m_strMissingText, L"<NULL>");
        std::wstring text;
        // A null short serves for all five columns, as a null shows the null text whatever the
        // column's type is.
        EXPECT_EQ(columns[i].m_ValueText.GetText(text, &KezAD::GetSharedNull<short>(), true), L"<NULL>");
    }

    // Texts order without regard to case; times show "N/A" for 0.
    const AD<std::wstring> lower(L"apple");
    const AD<std::wstring> upper(L"Banana");
    // By plain character codes B (66) comes before a (97), so this order holds just when case is
    // ignored.
    EXPECT_TRUE(columns[1].m_ValueOrder.IsLess(&lower, &upper));
    EXPECT_FALSE(columns[1].m_ValueOrder.IsLess(&upper, &lower));
    const AD<CTimeVQZA> zero(CTimeVQZA(0));
    std::wstring text;
    EXPECT_EQ(columns[3].m_ValueText.GetText(text, &zero, true), L"N/A");
    const AD<short> level(3);
    EXPECT_EQ(columns[0].m_ValueText.GetText(text, &level, true), L"3");

    info.SetIsJoin(true);
    columns.clear();
    U::FillColumnInfosFromRAZResultInfo(&columns, info, 0, nullTexter, L"");
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].m_strName, L"sys_Alert.Level");
    EXPECT_EQ(columns[3].m_strName, L"sys_Journal.Date");
    // With no table name the prefix is empty but the dot stays.
    EXPECT_EQ(columns[4].m_strName, L".N\u00F8");
}

// ---- Look-ups against a real server ----

constexpr unsigned short kServerId = 3;
const std::wstring kDisplayName = L"Tables@LOCALHOST";

// Maps one id to one display name and back, with 0 as the answer for an unknown name. Setting m_id
// to 0 makes the server unknown by name, which the properties test uses.
class CFakeDirectory : public KezAD::IServerDirectory
{
public:
    std::wstring GetDisplayName(unsigned short serverIndex) const override
    {
        return serverIndex == m_id ? kDisplayName : std::wstring();
    }
    unsigned short GetServerIdByName(const std::wstring& displayName) const override
    {
        return displayName == kDisplayName ? m_id : 0;
    }
    unsigned short m_id = kServerId;
};

// Answers from m_pSession and ignores the server reference, which is what allows the fixture to
// pass a made-up one. The session must be set before GetName is called, since it is dereferenced
// there.
class CFakeServerView : public KezAD::IUserTablesServerView
{
public:
    const CKezDbI* GetSession(const CKezDbServerBase&) const override { return m_pSession; }
    std::wstring GetName(const CKezDbServerBase&, const CUUID& uuid) const override
    {
        return kez::utils::FromUtf8(m_pSession->GetName(uuid));
    }
    std::wstring GetDisplayName(const CKezDbServerBase&) const override { return kDisplayName; }
    const CKezDbI* m_pSession = nullptr;
};

// Writes each call down as one line of text, so a test can compare number, order and arguments of
// the calls at once.
class CRecordingDisplay : public KezAD::IUserTablesPropertiesDisplay
{
public:
    void ShowProperties(CWnd* parent, unsigned short serverId, const CUUID& uuid, std::uint16_t type,
                        std::uint64_t size, const std::wstring& name) override
    {
        m_calls.push_back("properties " + std::to_string(serverId) + " " + uuid.ToString() + " " +
                          std::to_string(type) + " " + std::to_string(size) + " " + kez::utils::ToUtf8(name));
        m_pParent = parent;
    }
    void DisplayDeployTask(CWnd* parent, const CKezDbServerBase&, const CUUID& task) override
    {
        m_calls.push_back("task " + task.ToString());
        m_pParent = parent;
    }
    std::vector<std::string> m_calls;
    CWnd* m_pParent = nullptr;
};

// Holds one UUID of each kind the look-ups must tell apart: a scheduled task, a group that is a
// plain table row, a folder, and one that is not stored by the fixture.
class UserTablesLookUpTest : public kez::test::UserTableServerFixture
{
protected:
    void SetUp() override
    {
        // Comes first because the inserts below need the running server and the login.
        UserTableServerFixture::SetUp();
        ASSERT_EQ(Run("INSERT [TaskID],ApplicationID,Host,Name,Command,Interval,Cleanup,OwnerID,CreationDate INTO "
                      "[sys_Scheduler_Task] VALUES ({" +
                      m_task.ToString() +
                      "},{49DEE533-C6FB-4837-9841B0BF403E0C89},'localhost','Backup','run',60,0,1,"
                      "#0000000100#)"),
                  1)
            << m_admin.GetLastErrorStr();
        // ParentID is left out, which the table allows because that column takes nulls.
        ASSERT_EQ(Run("INSERT [GroupID],GroupName,GroupSortID INTO [sys_AddOn_Template_GroupInfo] VALUES ({" +
                      m_group.ToString() + "},'News',1)"),
                  1);
        m_folder = m_admin.AddFolder(CUUID(), "Shows");
        ASSERT_FALSE(m_folder.IsNull()) << m_admin.GetLastErrorStr();

        m_view.m_pSession = &m_admin;
        // The registered objects are members of this fixture, so TearDown has to take them back
        // before they are destroyed; otherwise later code could find pointers to dead objects.
        KezAD::SetServerDirectory(&m_directory);
        KezAD::SetUserTablesServerView(&m_view);
        KezAD::SetUserTablesPropertiesDisplay(&m_display);
    }
    void TearDown() override
    {
        KezAD::SetServerDirectory(nullptr);
        KezAD::SetUserTablesServerView(nullptr);
        KezAD::SetUserTablesPropertiesDisplay(nullptr);
        UserTableServerFixture::TearDown();
    }

    // The server object stays opaque down here; the fake view never looks at it.
    const CKezDbServerBase* Server() const { return reinterpret_cast<const CKezDbServerBase*>(&m_serverToken); }
    // Also just an address to compare: the display stores it and the test checks that the same
    // pointer arrived.
    CWnd* Parent() { return reinterpret_cast<CWnd*>(&m_parentToken); }

    const CUUID m_task{"5A5A5A5A-1111-2222-3333444455556666"};
    const CUUID m_group{"6B6B6B6B-1111-2222-3333444455556666"};
    const CUUID m_unknown{"7C7C7C7C-1111-2222-3333444455556666"};
    CUUID m_folder;
    CFakeDirectory m_directory;
    CFakeServerView m_view;
    CRecordingDisplay m_display;
    int m_serverToken = 0;
    int m_parentToken = 0;
};

TEST_F(UserTablesLookUpTest, ObjectsAndScheduledTasksExist)
{
    struct SCase
    {
        const char* name;
        const CKezDbI* server;
        CUUID uuid;
        bool exists;
    };
    // The group row is really in the database, yet the answer is false: being stored in some table
    // does not make a UUID an object or a task.
    const std::vector<SCase> cases = {
        {"Folder", &m_admin, m_folder, true},
        {"Task", &m_admin, m_task, true},
        {"RowOfAnotherTable", &m_admin, m_group, false},
        {"Unknown", &m_admin, m_unknown, false},
        {"NilUuid", &m_admin, CUUID(), false},
        {"NoServer", nullptr, m_task, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U::ExistsObjectOrTask(c.server, c.uuid), c.exists);
    }
}

TEST_F(UserTablesLookUpTest, PropertiesOpenForObjectsAndTasks)
{
    // A folder goes to ShowProperties and a task to DisplayDeployTask; the expected calls show
    // server id 3, type 1, size 0 and the name for the folder, but the task's UUID alone.
    EXPECT_TRUE(U::DisplayPropertiesOfUUID(Server(), m_folder, Parent()));
    EXPECT_TRUE(U::DisplayPropertiesOfUUID(Server(), m_task, Parent()));
    EXPECT_EQ(m_display.m_pParent, Parent());
    EXPECT_EQ(m_display.m_calls, (std::vector<std::string>{"properties 3 " + m_folder.ToString() + " 1 0 Shows",
                                                           "task " + m_task.ToString()}));

    m_display.m_calls.clear();
    // Each refusal returns false and must also leave no recorded call, which the last comparison
    // of the test confirms.
    EXPECT_FALSE(U::DisplayPropertiesOfUUID(Server(), m_group, Parent()));
    EXPECT_FALSE(U::DisplayPropertiesOfUUID(Server(), m_unknown, Parent()));
    EXPECT_FALSE(U::DisplayPropertiesOfUUID(Server(), CUUID(), Parent()));
    EXPECT_FALSE(U::DisplayPropertiesOfUUID(nullptr, m_task, Parent()));
    // The directory now answers 0 for the display name. Tasks are refused then, while a folder
    // still opens and passes the 0 on, as the final expected text shows.
    m_directory.m_id = 0;
    EXPECT_FALSE(U::DisplayPropertiesOfUUID(Server(), m_task, Parent())) << "a task needs a known server id";
    EXPECT_TRUE(U::DisplayPropertiesOfUUID(Server(), m_folder, Parent()));
    // Without a registered display the folder that opened just before is refused; TearDown later
    // sets the same pointer to null again.
    KezAD::SetUserTablesPropertiesDisplay(nullptr);
    EXPECT_FALSE(U::DisplayPropertiesOfUUID(Server(), m_folder, Parent())) << "nothing to display with";
    EXPECT_EQ(m_display.m_calls, (std::vector<std::string>{"properties 0 " + m_folder.ToString() + " 1 0 Shows"}));
}

} // namespace
