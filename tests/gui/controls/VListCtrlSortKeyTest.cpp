/*
 * Checks that the keys CRowSortColumn builds for a column order its rows exactly as the column's
 * lesser and null lesser do, and that the list sorts accordingly. A set of tricky names feeds
 * value sets, which are paired with lessers as cases; ColumnOrder gives the reference order for
 * the direct key tests and the list tests alike. The key tests call Build and then Compare on
 * pairs of rows, or check that Build refuses a column. The list tests put values in the note
 * column and hold the row names after Sort against the expected order.
 */
#include "VListCtrlInputTestSupport.h"

#include "base/abstractdata/ADTextWithUShort.h"
#include "base/utilities/CaseFold.h"
#include "gui/controls/VListCtrlSortKey.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

using namespace kez::controls::test;

namespace {

// Orders a null value after the others, so the tests can show that keys take the place of nulls
// from the null lesser passed in. It has no say over missing values, which ColumnOrder settles
// without asking a lesser.
class CNullsLast : public KezAD::ADLesserNullBase_CRTP<CNullsLast>
{
public:
    bool IsNullLess() const override { return false; }
};

using CTextLesser = ADLesser<std::wstring, ADLesserDataCaseRegarding>;
using CTaggedLesser = ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>;

// The comparison a sort key stands for: -1, 0 or 1 as a orders before, with or after
// b ascending; a missing value (null pointer) orders before every value.
int ColumnOrder(const KezAD::ADBase* a, const KezAD::ADBase* b, const KezAD::ADLesserBase& lesser,
                const KezAD::ADLesserNullBase& nullLesser)
{
    // IsLess only tells less from not less, so a tie takes a call in each direction: L"a" and L"A"
    // ignoring case are less neither way and give 0.
    if (a && b) {
        if (KezAD::IsLess(a, b, lesser, nullLesser))
            return -1;
        return KezAD::IsLess(b, a, lesser, nullLesser) ? 1 : 0;
    }
    // At least one pointer is null here: a value against a missing one gives 1, the reverse -1,
    // two missing ones 0, whatever nullLesser says.
    return a ? 1 : b ? -1 : 0;
}

int Sign(int order)
{
    return (order > 0) - (order < 0);
}

// Names that tell the keys' parts apart: equal folds, case, accents, digits, code units
// beyond 16 bits and beyond Unicode, an embedded zero, long shared beginnings.
const std::vector<std::wstring>& TrickyNames()
{
    // The text with the embedded zero is given its length, since a wstring built from the bare
    // pointer would end after L"x". The casts near the end need a wchar_t of 32 bits to keep their
    // values apart from the 16-bit ones.
    static const std::vector<std::wstring> s_names = {
        L"",
        L"a",
        L"A",
        L"ab",
        L"aB",
        L"Ab",
        L"b",
        L"\u00C9t\u00E9",
        L"\u00E9t\u00E9",
        L"ete",
        L"f",
        L"\u0178",
        L"\u00FF",
        L"\u00DF",
        L"\u1E9E",
        L"\u212A",
        L"k",
        L"1",
        L"10",
        L"2",
        L"file9",
        L"file10",
        L"file_0000001.dat",
        L"File_0000001.dat",
        L"file_0000001.daT",
        L"file_0000002.dat",
        std::wstring(L"x\0y", 3),
        L"x",
        std::wstring(1, L'\0'),
        L"\uFFFE",
        L"\uFFFF",
        L"\U00010400",
        L"\U00010428",
        std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF)),
        std::wstring(1, static_cast<wchar_t>(-1)),
        std::wstring(1, static_cast<wchar_t>(-2147483647 - 1)),
        L"zz",
    };
    return s_names;
}

// Values of one column for each case: a holder per name, one null and one missing.
struct SValues
{
    // The holders live on the heap, so the pointers in values stay good when this vector grows or
    // the struct is moved out of a function.
    std::vector<std::unique_ptr<KezAD::ADBase>> owned;
    // One entry per row. It is longer than owned when a value is missing, because a null pointer
    // has no holder behind it.
    std::vector<const KezAD::ADBase*> values;

    void Add(KezAD::ADBase* value)
    {
        owned.emplace_back(value);
        values.push_back(value);
    }
};

SValues TextValues()
{
    SValues v;
    for (const std::wstring& name : TrickyNames())
        v.Add(new AD<std::wstring>(name));
    // A holder without a value is a null, placed by the null lesser; the null pointer pushed next
    // is a missing value, which comes first ascending in any case.
    v.Add(new AD<std::wstring>());
    v.values.push_back(nullptr);
    return v;
}

// Tagged texts: each name as an object, and a few as folders and projects.
SValues TaggedValues()
{
    SValues v;
    const unsigned short tags[] = {7, 1, 2, 0, 9};
    for (std::size_t i = 0; i < TrickyNames().size(); ++i) {
        v.Add(new AD<CTextWithUShort>(CTextWithUShort(tags[0], TrickyNames()[i])));
        // Every third name gets a second holder under another tag. For i = 0, 3, 6, 9 the index 1
        // + i % 4 is 1, 4, 3, 2, so the tags 1, 9, 0, 2 take turns and identical texts meet under
        // different tags.
        if (i % 3 == 0)
            v.Add(new AD<CTextWithUShort>(CTextWithUShort(tags[1 + i % 4], TrickyNames()[i])));
    }
    v.Add(new AD<CTextWithUShort>());
    v.values.push_back(nullptr);
    return v;
}

struct SKeyCase
{
    const char* label;
    // A function rather than the values themselves, because SValues can only be moved while a
    // braced list copies its elements.
    std::function<SValues()> values;
    std::shared_ptr<KezAD::ADLesserBase> lesser;
};

std::vector<SKeyCase> KeyCases()
{
    // For ADLesserDataCaseRegarding, true ignores case and false regards it, whatever the type's
    // name suggests.
    return {
        {"plain order of texts", TextValues, std::make_shared<KezAD::ADLesserBase>()},
        {"texts ignoring case", TextValues, std::make_shared<CTextLesser>(ADLesserDataCaseRegarding(true))},
        {"texts regarding case", TextValues, std::make_shared<CTextLesser>(ADLesserDataCaseRegarding(false))},
        {"tagged texts ignoring case", TaggedValues, std::make_shared<CTaggedLesser>(ADLesserDataCaseRegarding(true))},
        {"tagged texts regarding case", TaggedValues,
         std::make_shared<CTaggedLesser>(ADLesserDataCaseRegarding(false))},
    };
}

TEST(VListSortKeyTest, KeysOrderExactlyAsTheColumnComparison)
{
    const KezAD::ADLesserNullGlobalDefault nullsFirst;
    const CNullsLast nullsLast;
    for (const SKeyCase& c : KeyCases()) {
        for (const KezAD::ADLesserNullBase* nullLesser : {static_cast<const KezAD::ADLesserNullBase*>(&nullsFirst),
                                                          static_cast<const KezAD::ADLesserNullBase*>(&nullsLast)}) {
            SCOPED_TRACE(std::string(c.label) + (nullLesser == &nullsFirst ? ", nulls first" : ", nulls last"));
            const SValues v = c.values();
            CRowSortColumn column;
            ASSERT_TRUE(column.Build(v.values.data(), v.values.size(), 1, *c.lesser, *nullLesser));
            // Takes every ordered pair, a row against itself included, so ties must give 0 and
            // swapping two rows must flip the sign.
            for (std::size_t a = 0; a < v.values.size(); ++a)
                for (std::size_t b = 0; b < v.values.size(); ++b)
                    ASSERT_EQ(Sign(column.Compare(a, b)), ColumnOrder(v.values[a], v.values[b], *c.lesser, *nullLesser))
                        << a << " against " << b;
        }
    }
}

TEST(VListSortKeyTest, KeysReadEveryStrideAndOrderKeysServeIntegers)
{
    // Two interleaved columns: integers with order keys, texts with text keys.
    std::vector<std::unique_ptr<KezAD::ADBase>> owned;
    std::vector<const KezAD::ADBase*> values;
    // The lowest and highest int would be misplaced by keys that read the bits as unsigned. The
    // lowest is written as a difference because the literal 2147483648 is too large for an int.
    const std::vector<int> numbers = {5, -3, 5, 0, -2147483647 - 1, 2147483647};
    const std::vector<std::wstring> texts = {L"b", L"B", L"a", L"", L"c", L"a"};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        owned.emplace_back(new AD<int>(numbers[i]));
        values.push_back(owned.back().get());
        owned.emplace_back(new AD<std::wstring>(texts[i]));
        values.push_back(owned.back().get());
    }
    const KezAD::ADLesserNullGlobalDefault nulls;
    const CTextLesser noCase(ADLesserDataCaseRegarding(true));
    CRowSortColumn integers;
    CRowSortColumn names;
    // The count is in rows, not pointers. With stride 2, integers reads values[0], [2] up to [10],
    // and names, starting one pointer later, reads [1], [3] up to [11].
    ASSERT_TRUE(integers.Build(values.data(), numbers.size(), 2, KezAD::GetPlainLesser(), nulls));
    ASSERT_TRUE(names.Build(values.data() + 1, texts.size(), 2, noCase, nulls));
    for (std::size_t a = 0; a < numbers.size(); ++a) {
        for (std::size_t b = 0; b < numbers.size(); ++b) {
            // Two comparisons instead of a subtraction, because 2147483647 minus the lowest int
            // overflows.
            EXPECT_EQ(Sign(integers.Compare(a, b)), (numbers[a] > numbers[b]) - (numbers[a] < numbers[b]));
            EXPECT_EQ(Sign(names.Compare(a, b)), Sign(kez::utils::CompareNoCase(texts[a], texts[b])));
        }
    }
}

TEST(VListSortKeyTest, ColumnsWithoutKeysAreLeftToTheirLesser)
{
    struct SReversed
    {
        bool IsLess(const std::wstring& a, const std::wstring& b) const { return b < a; }
    };
    // Is a CTextLesser by inheritance but orders backwards, so a Build that accepted anything that
    // casts to the known lesser would sort this column the wrong way.
    class CDerivedLesser : public CTextLesser
    {
    public:
        CDerivedLesser() : CTextLesser(ADLesserDataCaseRegarding(true)) {}
        bool IsLess(const KezAD::ADBase* a, const KezAD::ADBase* b) const override { return CTextLesser::IsLess(b, a); }
    };
    const AD<std::wstring> text(L"a");
    const AD<int> number(1);
    const AD<CTextWithUShort> tagged(CTextWithUShort(7, L"a"));
    const KezAD::ADLesserNullGlobalDefault nulls;
    struct SCase
    {
        const char* label;
        std::vector<const KezAD::ADBase*> values;
        std::shared_ptr<KezAD::ADLesserBase> lesser;
    };
    // In the cases of mixed types the value that spoils the column stands second, so looking at
    // the first row is not enough. The pointers refer to the locals above and own nothing.
    const std::vector<SCase> cases = {
        {"a lesser of its own", {&text, &text}, std::make_shared<ADLesser<std::wstring, SReversed>>()},
        {"a class derived from a known lesser", {&text, &text}, std::make_shared<CDerivedLesser>()},
        {"plain order over texts and numbers", {&text, &number}, std::make_shared<KezAD::ADLesserBase>()},
        {"text lesser over a tagged text",
         {&text, &tagged},
         std::make_shared<CTextLesser>(ADLesserDataCaseRegarding(true))},
        {"tagged lesser over a text",
         {&tagged, &text},
         std::make_shared<CTaggedLesser>(ADLesserDataCaseRegarding(false))},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        CRowSortColumn column;
        EXPECT_FALSE(column.Build(c.values.data(), c.values.size(), 1, *c.lesser, nulls));
        EXPECT_FALSE(column.IsBuilt());
        EXPECT_EQ(column.GetMemorySize(), 0u);
    }
}

// The list sorts by a column of each kind as a stable sort with the column comparison
// does, in both directions, with the first key alone and behind another key.
class VListSortKeyListTest : public VListInputFixture
{
protected:
    void UseNoteLesser(const KezAD::ADLesserBase& lesser, const KezAD::ADLesserNullBase& nullLesser)
    {
        CVListCtrl::ColumnDefinitions columns = StandardColumns();
        // Index 2 has to be the note column, which FillNotes fills and the tests sort by;
        // reordering StandardColumns would put the lesser on another column.
        columns[2].second.m_ValueOrder = SVListCtrlColumnNullInfo(lesser, nullLesser);
        list.SetColumns(columns);
        list.DisplayAllColumns();
    }

    // Row i is named by i and holds values[i] in the note column (none for null).
    void FillNotes(const std::vector<const KezAD::ADBase*>& values)
    {
        list.DeleteAllRows();
        CVListCtrl::Rows rows;
        for (std::size_t i = 0; i < values.size(); ++i) {
            auto* row = new CTestRow(std::to_wstring(i));
            // A first key with many ties, so the note key has to decide within each half of the
            // rows.
            row->AddColumn<unsigned int>(kColSize, static_cast<unsigned int>(i % 2));
            // A row without the holder stands for the missing value; a null holder is added like
            // the others.
            if (values[i])
                row->AddHolder(kColNote, *values[i]);
            rows.push_back(row);
        }
        ASSERT_TRUE(list.AddRows(rows));
    }

    // order is negative when row a belongs before row b. Ties keep ascending index, and the names
    // match those FillNotes gives, so the result can be held against RowNames.
    std::vector<std::wstring> Expected(std::size_t count, const std::function<int(std::size_t, std::size_t)>& order)
    {
        std::vector<std::size_t> indices(count);
        std::iota(indices.begin(), indices.end(), std::size_t{0});
        std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) { return order(a, b) < 0; });
        std::vector<std::wstring> names;
        for (std::size_t i : indices)
            names.push_back(std::to_wstring(i));
        return names;
    }
};

TEST_F(VListSortKeyListTest, SortsStablyAsTheColumnComparison)
{
    const CNullsLast nullsLast;
    for (const SKeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.label);
        UseNoteLesser(*c.lesser, nullsLast);
        const SValues v = c.values();
        const auto note = [&](std::size_t a, std::size_t b) {
            return ColumnOrder(v.values[a], v.values[b], *c.lesser, nullsLast);
        };
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(ascending ? "ascending" : "descending");
            // Negating the comparison leaves a tie at 0, so equal rows stay in insertion order
            // descending too; reversing the ascending result would turn them round.
            const auto direction = [&](int order) { return ascending ? order : -order; };
            FillNotes(v.values);
            list.ClearSortKeys();
            list.SortByColumn(kColNote, false, false, false, ascending);
            ASSERT_TRUE(list.Sort(false));
            EXPECT_EQ(RowNames(),
                      Expected(v.values.size(), [&](std::size_t a, std::size_t b) { return direction(note(a, b)); }));

            // Behind the size key (row parity), starting from the order of insertion.
            FillNotes(v.values);
            list.ClearSortKeys();
            list.SortByColumn(kColSize, false, false, false, true);
            list.SortByColumn(kColNote, false, true, false, ascending);
            ASSERT_TRUE(list.Sort(false));
            EXPECT_EQ(RowNames(), Expected(v.values.size(), [&](std::size_t a, std::size_t b) {
                          // Even rows have size 0 and come first in both directions, as only the
                          // note key changes its direction.
                          if (a % 2 != b % 2)
                              return a % 2 < b % 2 ? -1 : 1;
                          return direction(note(a, b));
                      }));
        }
    }
}

TEST_F(VListSortKeyListTest, NamesEqualInTheirFoldKeepTheirOrderThroughRepeatedSorts)
{
    const CTaggedLesser noCase(ADLesserDataCaseRegarding(true));
    UseNoteLesser(noCase, KezAD::ADLesserNullGlobalDefault());
    // Two groups of equal folds: rows 0 to 3, and rows 4 and 5.
    const std::vector<std::wstring> names = {L"File", L"file", L"FILE", L"fIle", L"\u00C9T\u00C9", L"\u00E9t\u00E9"};
    std::vector<std::unique_ptr<KezAD::ADBase>> owned;
    std::vector<const KezAD::ADBase*> values;
    for (const std::wstring& name : names) {
        owned.emplace_back(new AD<CTextWithUShort>(CTextWithUShort(7, name)));
        values.push_back(owned.back().get());
    }
    FillNotes(values);
    list.SortByColumn(kColNote, false, false, false, true);
    const std::vector<std::wstring> expected = {L"0", L"1", L"2", L"3", L"4", L"5"};
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(list.Sort(false));
        EXPECT_EQ(RowNames(), expected) << pass;
    }
    // A second plain call for the only key reverses it. Descending swaps the two groups, but the
    // rows inside each stay put, which gives 4, 5, 0, 1, 2, 3.
    list.SortByColumn(kColNote, false, false, false, true);
    ASSERT_EQ(Keys(), (std::vector<std::pair<std::int32_t, bool>>{{kColNote, false}}));
    ASSERT_TRUE(list.Sort(false));
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"4", L"5", L"0", L"1", L"2", L"3"}));
}

} // namespace
