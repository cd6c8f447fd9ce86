/*
 * Checks the behaviour of CRow, a container of typed value holders that iterates in ascending
 * order of column number. The comparison tests fix the rules that sorting and map lookup rest on:
 * the right-hand row decides which columns are looked at, and null comes before a value. The
 * column tests cover adding, setting, removing and merging, with their changed and existed flags,
 * and require a holder to keep its address until it is removed. The copy tests separate values a
 * row owns from values it only refers to. The last tests cover comparison by key columns and typed
 * option lookup.
 */
#include "base/abstractdata/Row.h"
#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADMTSnapshot.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// A row from (id, text) pairs; a null text pointer makes a null column.
CRow MakeRow(const std::vector<std::pair<unsigned int, const wchar_t*>>& columns)
{
    CRow row;
    for (const auto& [id, text] : columns) {
        // Both branches give the column the same type, so a null column still compares with a text
        // column of the same number.
        if (text)
            row.AddColumn<std::wstring>(id, text);
        else
            row.AddNullColumn<std::wstring>(id);
    }
    return row;
}

// The reference points into the row, or to a shared default when the column is null or of another
// type, so it must not be used after the row is gone or the column removed.
const std::wstring& TextAt(const CRow& row, unsigned int id)
{
    return row.GetColumn<std::wstring>(id);
}

// The answer of a == b comes from b's columns: each must be in a with an equal value, and extra
// columns of a do not count. So {1:x, 2:y} == {1:x} holds while the reverse does not, which means
// that == alone cannot prove two rows identical. An empty b is the exception, as it equals only
// another empty row.
TEST(RowCompare, EqualityIsContainmentOfTheOtherRowsColumns)
{
    struct Case
    {
        const char* name;
        CRow a;
        CRow b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"empty equals empty", CRow(), CRow(), true},
        {"a row does not equal an empty row", MakeRow({{1, L"x"}}), CRow(), false},
        {"an empty row does not equal a row", CRow(), MakeRow({{1, L"x"}}), false},
        {"a row with more columns equals its part", MakeRow({{1, L"x"}, {2, L"y"}}), MakeRow({{1, L"x"}}), true},
        {"but not the other way round", MakeRow({{1, L"x"}}), MakeRow({{1, L"x"}, {2, L"y"}}), false},
        {"different value", MakeRow({{1, L"x"}}), MakeRow({{1, L"z"}}), false},
        {"two nulls are equal", MakeRow({{1, nullptr}}), MakeRow({{1, nullptr}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The opposite has to hold in the one-sided cases too, where swapping the operands would
        // give another answer.
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

// The other row's columns are compared in ascending number and the first difference decides: {1:a,
// 2:z} is less than {1:b, 2:a} because of column 1, and column 2 is not reached. Running out of
// columns without a difference means not less, which is why equal rows and an empty right-hand row
// both give false.
TEST(RowCompare, OrderIsLexicographicOverTheOtherRowsColumns)
{
    struct Case
    {
        const char* name;
        CRow a;
        CRow b;
        bool less;
    };
    const std::vector<Case> cases = {
        {"never less than an empty row", MakeRow({{1, L"a"}}), CRow(), false},
        {"a column only the other row has", MakeRow({{1, L"a"}}), MakeRow({{2, L"b"}}), false},
        {"first column decides", MakeRow({{1, L"a"}, {2, L"z"}}), MakeRow({{1, L"b"}, {2, L"a"}}), true},
        {"equal first, second decides", MakeRow({{1, L"a"}, {2, L"a"}}), MakeRow({{1, L"a"}, {2, L"b"}}), true},
        {"equal first, second greater", MakeRow({{1, L"a"}, {2, L"c"}}), MakeRow({{1, L"a"}, {2, L"b"}}), false},
        {"null before a value", MakeRow({{1, nullptr}}), MakeRow({{1, L""}}), true},
        {"a value not before a null", MakeRow({{1, L""}}), MakeRow({{1, nullptr}}), false},
        {"equal rows", MakeRow({{1, L"a"}}), MakeRow({{1, L"a"}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a < c.b, c.less);
    }
}

TEST(RowCompare, StopAtNullEndsAtANullColumnOfTheOtherRow)
{
    // Column 2 alone would make a less than b. A true from either of the first two calls would
    // therefore mean that the null in column 1 had been skipped instead of ending or deciding the
    // comparison.
    const CRow a = MakeRow({{1, L"a"}, {2, L"a"}});
    const CRow b = MakeRow({{1, nullptr}, {2, L"b"}});
    EXPECT_FALSE(a.IsLess(b, true));
    EXPECT_FALSE(a.IsLess(b, false)) << "a value sorts after the null";
    EXPECT_TRUE(b.IsLess(a, false));
}

TEST(RowCompare, RowsWorkAsMapKeys)
{
    // A map needs a strict ordering among its keys. These keys all hold column 1, so the one-sided
    // rules play no part, and iteration gives null, a, b although they are inserted as b, a, null.
    std::map<CRow, int> byRow;
    byRow[MakeRow({{1, L"b"}})] = 2;
    byRow[MakeRow({{1, L"a"}})] = 1;
    byRow[MakeRow({{1, nullptr}})] = 0;
    std::vector<int> order;
    for (const auto& [row, value] : byRow)
        order.push_back(value);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// A row class's first small member shares the row's last word, and the row's own copies
// and moves leave it alone.
TEST(RowColumns, SmallMemberOfARowClassSharesTheRowsLastWord)
{
    // The size check relies on the compiler placing tag in the tail padding of its base class. A
    // row copy or move that wrote sizeof(CRow) bytes would then overwrite tag.
    struct CTagged : CRow
    {
        std::uint16_t tag = 0;
    };
    EXPECT_EQ(sizeof(CTagged), sizeof(CRow));

    CTagged source;
    source.tag = 0xBEEF;
    // The cast fixes the column's type, since id * 100 is an unsigned int. Stored as that, the
    // column would read back as the default through GetColumn<unsigned short>.
    for (unsigned int id = 1; id <= 3; ++id)
        source.AddColumn(id, static_cast<unsigned short>(id * 100));
    CTagged target;
    target.tag = 0x1234;
    // The casts select CRow's own assignment. Assigning a whole CTagged would copy tag as well and
    // show nothing about the base.
    static_cast<CRow&>(target) = source;
    EXPECT_EQ(target.tag, 0x1234);
    EXPECT_EQ(target.GetColumn<unsigned short>(3), 300);
    static_cast<CRow&>(target) = std::move(static_cast<CRow&>(source));
    EXPECT_EQ(target.tag, 0x1234);
    EXPECT_EQ(source.tag, 0xBEEF);
    EXPECT_EQ(target.GetColumn<unsigned short>(2), 200);
    // A row that has been moved from can be used again: it is cleared, takes a new column, and
    // still leaves its tag alone.
    source.RemoveAll();
    source.AddColumn(4, static_cast<unsigned short>(400));
    EXPECT_EQ(source.tag, 0xBEEF);
    EXPECT_EQ(source.GetColumn<unsigned short>(4), 400);
}

TEST(RowColumns, AccessFamilies)
{
    CRow row;
    EXPECT_TRUE(row.AddColumn<std::wstring>(2, L"old"));
    EXPECT_TRUE(row.AddColumn<std::wstring>(2, L"ignored")) << "Add keeps a present column";
    EXPECT_EQ(TextAt(row, 2), L"old");
    row.SetOrAddColumn<std::wstring>(2, L"new");
    row.SetOrAddColumn<std::wstring>(3, L"added");
    EXPECT_EQ(TextAt(row, 2), L"new");
    EXPECT_EQ(TextAt(row, 3), L"added");
    // Starts as true so that the false below proves SetColumn writes the flag even when it finds
    // no column.
    bool changed = true;
    EXPECT_FALSE(row.SetColumn<std::wstring>(9, L"x", &changed));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(row.HasColumn(9));
    // The returned true means that the column was found, not that it changed; setting an equal
    // text leaves changed false.
    EXPECT_TRUE(row.SetColumn<std::wstring>(3, L"added", &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(row.AddNullColumn<std::wstring>(4));
    EXPECT_TRUE(row.HasColumn(4));
    EXPECT_EQ(TextAt(row, 4), L"") << "a null column gives the shared default";
    EXPECT_EQ(row.GetColumn<unsigned short>(2), 0) << "another type gives the shared default";
    // The holder lookup shows what GetColumn hides: a 0 may be a stored value or the default for a
    // type mismatch, whereas a null holder is unambiguous here.
    EXPECT_EQ(row.GetColumnHolder<unsigned short>(2), nullptr);
}

// The pointer tells a present column from a missing one, and the flag tells a null column from one
// with a value. A caller has to test the pointer first, because for a missing column the flag
// still holds whatever it held before.
TEST(RowColumns, GetValueReportsNullState)
{
    CRow row = MakeRow({{1, L"x"}, {2, nullptr}});
    bool isNull = true;
    EXPECT_NE(row.GetValue(1, &isNull), nullptr);
    EXPECT_FALSE(isNull);
    EXPECT_NE(row.GetValue(2, &isNull), nullptr);
    EXPECT_TRUE(isNull);
    isNull = false;
    EXPECT_EQ(row.GetValue(3, &isNull), nullptr);
    EXPECT_FALSE(isNull) << "left untouched for a missing column";
}

TEST(RowColumns, SetValueOnAMissingColumnAddsNothing)
{
    CRow row;
    bool changed = true;
    // SetValue never creates a column, unlike SetOrAddValue below; it answers null and clears the
    // flag.
    EXPECT_EQ(row.SetValue(1, AD<std::wstring>(L"x"), &changed), nullptr);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(row.IsEmpty());
    row.AddColumn<std::wstring>(1, L"a");
    EXPECT_NE(row.SetValue(1, AD<std::wstring>(L"b"), &changed), nullptr);
    EXPECT_TRUE(changed);
}

TEST(RowColumns, SetOrAddValue)
{
    struct Case
    {
        const char* name;
        bool present;
        bool replace;
        const wchar_t* value;
        bool expectExisted;
        bool expectChanged;
        const wchar_t* expectStored;
        const wchar_t* expectPrevious;
    };
    const std::vector<Case> cases = {
        {"missing column is inserted", false, true, L"new", false, true, L"new", L"new"},
        {"without replace the old value stays", true, false, L"new", true, false, L"old", L"old"},
        {"with replace it takes the new value", true, true, L"new", true, true, L"new", L"old"},
        {"with replace and an equal value", true, true, L"old", true, false, L"old", L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRow row;
        if (c.present)
            row.AddColumn<std::wstring>(1, L"old");
        // Starts as the opposite of the expected answer, so the check fails if the flag is not
        // written.
        bool existed = !c.expectExisted;
        bool changed = false;
        // The junk text must be replaced in each case. An inserted column has no former value, and
        // previous then receives the new one.
        AD<std::wstring> previous(L"junk");
        KezAD::ADBase* stored =
            row.SetOrAddValue(1, AD<std::wstring>(c.value), &existed, c.replace, &changed, &previous);
        // The returned pointer is the holder inside the row, not the temporary that was passed in.
        ASSERT_EQ(stored, row.FindValue(1));
        EXPECT_EQ(existed, c.expectExisted);
        EXPECT_EQ(changed, c.expectChanged);
        EXPECT_EQ(TextAt(row, 1), c.expectStored);
        EXPECT_EQ(*previous.Get(), c.expectPrevious);
    }
}

TEST(RowColumns, RemoveAndStableHolders)
{
    CRow row;
    row.AddColumn<std::wstring>(5, L"five");
    KezAD::ADBase* five = row.FindValue(5);
    // Going down from 40 to 6 puts each new column right after 5 and ahead of those added before
    // it, so their positions keep shifting. Column 5, these 35 and column 1 make 37.
    for (unsigned int id = 40; id > 5; --id)
        row.AddColumn<std::wstring>(id, L"more");
    row.AddColumn<std::wstring>(1, L"one");
    EXPECT_EQ(row.FindValue(5), five) << "holders stay where they are while the row grows";
    EXPECT_EQ(row.GetColumnCount(), 37u);
    std::vector<unsigned int> ids;
    for (auto [id, value] : row)
        ids.push_back(id);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_TRUE(row.RemoveValue(5));
    EXPECT_FALSE(row.RemoveValue(5));
    EXPECT_EQ(row.FindValue(5), nullptr);
    row.RemoveAll();
    EXPECT_TRUE(row.IsEmpty());
}

TEST(RowColumns, HoldersStayPutThroughGrowthRemovalAndMoves)
{
    // Far more holder bytes than one row keeps together, removed and added again many
    // times: every holder keeps its address and its value until it is removed.
    CRow row;
    // The last known address of each holder. An entry is renewed after a replacement, because
    // removal ends the life of the old holder.
    std::map<unsigned int, KezAD::ADBase*> seen;
    for (unsigned int id = 1; id <= 300; ++id) {
        row.AddColumn<std::wstring>(id, std::to_wstring(id));
        seen[id] = row.FindValue(id);
    }
    for (int round = 0; round < 50; ++round) {
        // Ids 2, 9, 16 and so on up to 296 are replaced, 43 in each round, and from the first
        // round on by a holder of another type. The ids in between must come through 2150 removals
        // with address and value intact.
        for (unsigned int id = 2; id <= 300; id += 7) {
            ASSERT_TRUE(row.RemoveValue(id));
            row.AddColumn<unsigned short>(id, static_cast<unsigned short>(round));
            seen[id] = row.FindValue(id);
        }
    }
    ASSERT_EQ(row.GetColumnCount(), 300u);
    for (const auto& [id, holder] : seen) {
        SCOPED_TRACE(id);
        EXPECT_EQ(row.FindValue(id), holder);
        // Picks the replaced ids, which hold the last round number, 49. For id 1 the unsigned
        // subtraction wraps around, and the second condition rules that id out.
        if ((id - 2) % 7 == 0 && id >= 2)
            EXPECT_EQ(row.GetColumn<unsigned short>(id), 49);
        else
            EXPECT_EQ(TextAt(row, id), std::to_wstring(id));
    }
    CRow moved = std::move(row);
    EXPECT_EQ(moved.FindValue(1), seen[1]) << "a move hands the holders over";
    CRow assigned;
    // Gives the target a column of its own, so that the move assignment has something to replace.
    assigned.AddColumn<std::wstring>(7, L"old");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.FindValue(300), seen[300]);
    assigned.RemoveAll();
    assigned.AddColumn<std::wstring>(1, L"again");
    EXPECT_EQ(TextAt(assigned, 1), L"again");
}

// UpdateFrom returns whether it altered the row. The last two cases differ only in removeMissing:
// {1:a, 2:b} updated from {1:a} stays whole without it and shrinks to {1:a} with it.
TEST(RowColumns, UpdateFrom)
{
    struct Case
    {
        const char* name;
        CRow mine;
        CRow theirs;
        bool removeMissing;
        bool expectChanged;
        CRow expect;
    };
    const std::vector<Case> cases = {
        {"identical rows", MakeRow({{1, L"a"}}), MakeRow({{1, L"a"}}), true, false, MakeRow({{1, L"a"}})},
        {"changed value", MakeRow({{1, L"a"}}), MakeRow({{1, L"b"}}), false, true, MakeRow({{1, L"b"}})},
        {"added column", MakeRow({{1, L"a"}}), MakeRow({{1, L"a"}, {2, L"b"}}), false, true,
         MakeRow({{1, L"a"}, {2, L"b"}})},
        {"missing column kept", MakeRow({{1, L"a"}, {2, L"b"}}), MakeRow({{1, L"a"}}), false, false,
         MakeRow({{1, L"a"}, {2, L"b"}})},
        {"missing column removed", MakeRow({{1, L"a"}, {2, L"b"}}), MakeRow({{1, L"a"}}), true, true,
         MakeRow({{1, L"a"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRow row = c.mine;
        EXPECT_EQ(row.UpdateFrom(c.theirs, c.removeMissing), c.expectChanged);
        // The count is needed beside the == below, which would accept a row that still has a
        // column it should have lost.
        EXPECT_EQ(row.GetColumnCount(), c.expect.GetColumnCount());
        EXPECT_TRUE(row == c.expect);
    }
    // With removal switched on, a row merged with itself must not lose or change a column.
    CRow self = MakeRow({{1, L"a"}});
    EXPECT_FALSE(self.UpdateFrom(self, true));
}

TEST(RowColumns, UpdateFromStopsAtAColumnWithoutHolder)
{
    CRow theirs = MakeRow({{1, L"b"}});
    // This enters a column number with no holder at all, unlike a null column, whose holder exists
    // and reports IsNull. The merge takes column 1, stops at 2 and does not get to 3, so false
    // does not mean here that the row is unchanged.
    theirs.InsertValue(2, nullptr);
    theirs.AddColumn<std::wstring>(3, L"c");
    CRow row = MakeRow({{1, L"a"}});
    EXPECT_FALSE(row.UpdateFrom(theirs, false));
    EXPECT_EQ(TextAt(row, 1), L"b") << "changes made so far stay";
    EXPECT_FALSE(row.HasColumn(3));
}

TEST(RowCopies, DeepForOwnedValuesSharedForReferences)
{
    std::wstring cached = L"cached";
    CRow row;
    row.AddColumn<std::wstring>(1, L"own");
    // ADp keeps the address of cached, so the string has to outlive the row and its copies.
    // Copying this holder copies the address, while copying column 1 makes a second string.
    row.AddHolder(2, ADp<std::wstring>(&cached));
    const CRow copy = row;
    EXPECT_NE(copy.GetColumnHolder<std::wstring>(1)->Get(), row.GetColumnHolder<std::wstring>(1)->Get());
    EXPECT_EQ(copy.GetColumnHolder<std::wstring>(2)->Get(), &cached);

    CRow assigned = MakeRow({{9, L"gone"}});
    assigned = row;
    EXPECT_FALSE(assigned.HasColumn(9));
    EXPECT_EQ(TextAt(assigned, 1), L"own");
    // Self-assignment must not clear the columns before reading them.
    assigned = assigned;
    EXPECT_EQ(TextAt(assigned, 1), L"own");

    CRow moved = std::move(assigned);
    EXPECT_EQ(TextAt(moved, 1), L"own");
    EXPECT_TRUE(assigned.IsEmpty());
    // Clone and CreateNew return a new row that the caller owns, so a unique_ptr takes it at once.
    std::unique_ptr<CRow> clone(row.Clone());
    EXPECT_TRUE(*clone == row);
    std::unique_ptr<CRow> fresh(row.CreateNew());
    EXPECT_TRUE(fresh->IsEmpty());
}

TEST(RowCopies, EveryHolderFamilySurvivesACopy)
{
    // A copy builds the plain families next to each other; the others must keep their
    // own class, not be copied as their base.
    std::wstring cached = L"cached";
    CRow row;
    row.AddColumn<std::wstring>(1, L"own");
    row.AddHolder(2, ADp<std::wstring>(&cached));
    row.AddHolder(3, ADMT<std::wstring>(AD<std::wstring>(L"locked")));
    row.AddHolder(4, ADpMT<std::wstring>(&cached));
    row.AddHolder(5, ADMTSnapshot<std::wstring>(AD<std::wstring>(L"snapshot")));
    row.AddNullColumn<std::wstring>(6);
    // Copy construction and copy assignment are checked separately. The assigned row already has a
    // column 1, whose text must be replaced.
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "assigned" : "copied");
        CRow copy;
        if (assign) {
            copy.AddColumn<std::wstring>(1, L"replaced");
            copy = row;
        } else {
            copy = CRow(row);
        }
        ASSERT_EQ(copy.GetColumnCount(), 6u);
        // typeid of the dereferenced pointer gives the holder's actual class. The value checks
        // below could still pass for a holder copied as its base.
        EXPECT_EQ(typeid(*copy.FindValue(1)), typeid(AD<std::wstring>));
        EXPECT_EQ(typeid(*copy.FindValue(2)), typeid(ADp<std::wstring>));
        EXPECT_EQ(typeid(*copy.FindValue(3)), typeid(ADMT<std::wstring>));
        EXPECT_EQ(typeid(*copy.FindValue(4)), typeid(ADpMT<std::wstring>));
        EXPECT_EQ(typeid(*copy.FindValue(5)), typeid(ADMTSnapshot<std::wstring>));
        EXPECT_EQ(TextAt(copy, 1), L"own");
        EXPECT_EQ(copy.GetColumnHolder<std::wstring>(2)->Get(), &cached);
        EXPECT_EQ(TextAt(copy, 3), L"locked");
        EXPECT_EQ(copy.GetColumnHolder<std::wstring>(4)->Get(), &cached);
        EXPECT_EQ(TextAt(copy, 5), L"snapshot");
        EXPECT_TRUE(copy.FindValue(6)->IsNull());
        EXPECT_TRUE(copy == row);
    }
}

TEST(RowCopies, VectorsOfRowsSortByValue)
{
    std::vector<CRow> rows;
    for (const wchar_t* text : {L"d", L"b", L"a", L"c"}) {
        CRow row;
        // The same text fills 20 columns, so reading the last one after the sort shows that whole
        // rows moved and not just the column that decided the order.
        for (unsigned int id = 1; id <= 20; ++id)
            row.AddColumn<std::wstring>(id, text);
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end());
    std::wstring order;
    for (const CRow& row : rows)
        order += TextAt(row, 20);
    EXPECT_EQ(order, L"abcd");
}

TEST(RowKeys, KeyColumnsAndKeyText)
{
    const CUniqueKeyOfRow key({1, 2});
    const CRow source = MakeRow({{1, L"ab"}, {2, L"cd"}, {3, L"x"}});
    CRow target = MakeRow({{2, L"keep"}});
    // Key columns are copied only where the target lacks them: 1 is taken, 2 keeps its text, and 3
    // is not part of the key.
    CRow::ExtractKeyColumns(source, key, target);
    EXPECT_EQ(TextAt(target, 1), L"ab");
    EXPECT_EQ(TextAt(target, 2), L"keep");
    EXPECT_FALSE(target.HasColumn(3));

    // Key comparison follows the one-sided rule of ==, narrowed to the key columns, so the
    // differing column 3 does not count.
    EXPECT_TRUE(source.IsEqualInKey(MakeRow({{1, L"ab"}, {2, L"cd"}, {3, L"other"}}), key));
    EXPECT_FALSE(source.IsEqualInKey(MakeRow({{3, L"x"}}), key)) << "no key column: only an empty row";
    EXPECT_TRUE(CRow().IsEqualInKey(MakeRow({{3, L"x"}}), key));
    // Column 1 decides, as ab comes before b; key column 2, which the argument lacks, is not
    // needed.
    EXPECT_TRUE(source.IsLessInKey(MakeRow({{1, L"b"}}), key));
    EXPECT_FALSE(source.IsLessInKey(MakeRow({{1, nullptr}}), key)) << "stop at null";
    EXPECT_EQ(source.GetKeyText(), L"") << "CRow's own key is empty";
}

TEST(RowOptions, TypedGettersFallBackToDefaults)
{
    // An option without a value, a null column, an option of another type and a missing column
    // each give the default of the type asked for. The result alone does not tell a caller which
    // of these happened.
    CRowOptions options;
    options.AddColumn(1, COption<std::wstring>(L"Folder", AD<std::wstring>(L"/data")));
    options.AddColumn(2, COption<unsigned short>(L"Port", AD<unsigned short>(19396)));
    options.AddColumn(3, COption<unsigned short>(L"Unset", AD<unsigned short>()));
    options.AddNullColumn<COption<std::wstring>>(4);
    EXPECT_EQ(options.GetOptionString(1), L"/data");
    EXPECT_EQ(options.GetOptionUShort(2), 19396);
    EXPECT_EQ(options.GetOptionUShort(3), 0);
    EXPECT_EQ(options.GetOptionString(4), L"");
    EXPECT_EQ(options.GetOptionString(2), L"") << "not a wide-string option";
    EXPECT_EQ(options.GetOptionUShort(99), 0);
}

} // namespace
