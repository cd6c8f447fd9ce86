/*
 * Drives the list's sorting through its calls and header clicks, and checks the row order, the
 * keys, the selection and what the parent window is told. A test typically fills the list, sets
 * keys with SortByColumn, and sorts at once through its second argument, later through Sort, or in
 * the background. Keys and recorded notifications outlast a case, so table-driven tests clear the
 * ones they depend on. SortsSeen counts the before-sort notifications and so tells a real sort
 * from a call that only changed the keys. A background sort is carried on by repeated
 * ContinueBackgroundSort calls until it ends.
 */
#include "VListCtrlInputTestSupport.h"

#include "base/abstractdata/ADSizeAndType.h"

#include <QHeaderView>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

using namespace kez::controls::test;

namespace {

using KeyList = std::vector<std::pair<std::int32_t, bool>>;
constexpr std::int32_t kName = kColName;
constexpr std::int32_t kSize = kColSize;
constexpr std::int32_t kNote = kColNote;

class VListSortTest : public VListInputFixture
{
protected:
    void SetUp() override
    {
        VListInputFixture::SetUp();
        // Gives the list a code for each of the two notifications; SortsSeen looks for the first
        // one among those the parent has recorded.
        list.SetNotifyBeforeSort(kCodeBeforeSort);
        list.SetNotifyAfterSort(kCodeAfterSort);
    }

    // Counts since parent.notifications was last cleared, so a test expecting 0 or 1 per case has
    // to clear them in between.
    std::size_t SortsSeen() const { return parent.WithCode(kCodeBeforeSort).size(); }
};

struct SSortCase
{
    const char* label;
    std::vector<SRowSpec> rows;
    // In order of priority: a later key only breaks the ties of those before it.
    KeyList keys;
    std::vector<std::wstring> expected;
};

TEST_F(VListSortTest, SortsStablyByEveryKeyWithAbsentAndNullValues)
{
    // An empty inner optional makes a row that holds the size column with a null in it, while
    // std::nullopt makes a row without the column. The two take different places.
    const std::optional<unsigned int> null;
    const std::vector<SRowSpec> mixed = {{L"d", 5u}, {L"a", null}, {L"c", std::nullopt}, {L"b", 5u}, {L"e", 1u}};
    // In the first case c has no size, a has a null, e has 1, and d and b both have 5. Descending
    // reverses these groups but leaves d before b, because the sort is stable in both directions.
    const std::vector<SSortCase> cases = {
        {"size ascending: absent, then null, then values; equal sizes keep their order",
         mixed,
         {{kSize, true}},
         {L"c", L"a", L"e", L"d", L"b"}},
        {"size descending: values, then null, then absent", mixed, {{kSize, false}}, {L"d", L"b", L"e", L"a", L"c"}},
        {"size then name", mixed, {{kSize, true}, {kName, true}}, {L"c", L"a", L"e", L"b", L"d"}},
        {"size descending then name descending",
         mixed,
         {{kSize, false}, {kName, false}},
         {L"d", L"b", L"e", L"a", L"c"}},
        {"a key of a column no row holds leaves the order to the next key",
         mixed,
         {{kNote, true}, {kName, false}},
         {L"e", L"d", L"c", L"b", L"a"}},
        {"rows equal in every key keep their order",
         {{L"x", 2u}, {L"y", 2u}, {L"z", 2u}, {L"w", 2u}},
         {{kSize, false}},
         {L"x", L"y", L"z", L"w"}},
    };
    for (const SSortCase& c : cases) {
        SCOPED_TRACE(c.label);
        list.DeleteAllRows();
        list.ClearSortKeys();
        Fill(c.rows);
        // Each call appends its key, so the first in the table stays the main one. The second
        // argument, false, keeps the list from sorting before Sort is called.
        for (const auto& [id, ascending] : c.keys)
            list.SortByColumn(id, false, true, false, ascending);
        ASSERT_EQ(c.keys, Keys());
        EXPECT_TRUE(list.Sort(false));
        EXPECT_EQ(c.expected, RowNames());
        // Sorting again changes nothing.
        EXPECT_TRUE(list.Sort(false));
        EXPECT_EQ(c.expected, RowNames());
    }
}

// Sort needs at least two rows between the fixed ones. Three rows with one fixed at each end leave
// one, so Sort returns false and the parent hears nothing; four rows leave two, and z, y, x, w
// becomes z, x, y, w.
TEST_F(VListSortTest, FixedRowsStayAndShortListsAreNotSorted)
{
    struct SCase
    {
        std::vector<std::wstring> names;
        std::uint64_t top;
        std::uint64_t bottom;
        bool sorted;
        std::vector<std::wstring> expected;
    };
    const std::vector<SCase> cases = {
        {{L"z", L"y", L"x"}, 1, 1, false, {L"z", L"y", L"x"}},
        {{L"z", L"y", L"x", L"w"}, 1, 1, true, {L"z", L"x", L"y", L"w"}},
        {{L"z", L"c", L"b", L"a"}, 1, 0, true, {L"z", L"a", L"b", L"c"}},
        {{L"c", L"b", L"a", L"0"}, 0, 1, true, {L"a", L"b", L"c", L"0"}},
        {{L"b"}, 0, 0, false, {L"b"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.names));
        list.DeleteAllRows();
        list.ClearSortKeys();
        std::vector<SRowSpec> specs;
        for (const auto& name : c.names)
            specs.push_back({name, std::nullopt});
        Fill(specs);
        list.SetFixedTopRows(c.top);
        list.SetFixedBottomRows(c.bottom);
        list.SortByColumn(kName, false, false, false, true);
        EXPECT_EQ(c.sorted, list.Sort(false));
        EXPECT_EQ(c.expected, RowNames());
        EXPECT_EQ(c.sorted ? 1u : 0u, SortsSeen());
        // Otherwise the next case would count this one's sort as well.
        parent.notifications.clear();
    }
}

// A row inserted by InsertRowSorted: the listed rows, the keys and fixed rows, the row, then
// the rows and the new row's index, and whether the rows were sorted again.
struct SInsertCase
{
    const char* label;
    // The keys are set without sorting, so these rows have to be listed in key order already,
    // unless the case is about sorting again.
    std::vector<SRowSpec> rows;
    KeyList keys;
    std::uint64_t top;
    std::uint64_t bottom;
    SRowSpec inserted;
    std::vector<std::wstring> expected;
    // Position in the whole list, fixed rows included: c has index 2 in z, b, c, d, a although it
    // is the second of the sorted rows.
    std::int64_t index;
    bool sorted;
};

// The new row goes behind the rows it ties with, where a stable sort would put a row appended
// last, and stays between the fixed rows. A size of 2 put into 2, 2, 3 lands at index 2. Without
// keys it goes just before the fixed bottom rows: with two rows, one of them fixed at the bottom,
// at index 1.
TEST_F(VListSortTest, AnInsertedRowTakesThePlaceSortingAgainGivesIt)
{
    const auto names = [](std::initializer_list<const wchar_t*> texts) {
        std::vector<SRowSpec> specs;
        for (const wchar_t* text : texts)
            specs.push_back({text, std::nullopt});
        return specs;
    };
    const std::vector<SInsertCase> cases = {
        {"ascending, in the middle",
         names({L"a", L"c", L"e"}),
         {{kName, true}},
         0,
         0,
         {L"d", std::nullopt},
         {L"a", L"c", L"d", L"e"},
         2,
         false},
        {"ascending, first",
         names({L"a", L"c"}),
         {{kName, true}},
         0,
         0,
         {L"0", std::nullopt},
         {L"0", L"a", L"c"},
         0,
         false},
        {"ascending, last",
         names({L"a", L"c"}),
         {{kName, true}},
         0,
         0,
         {L"z", std::nullopt},
         {L"a", L"c", L"z"},
         2,
         false},
        {"descending",
         names({L"e", L"c", L"a"}),
         {{kName, false}},
         0,
         0,
         {L"b", std::nullopt},
         {L"e", L"c", L"b", L"a"},
         2,
         false},
        {"into an empty list", {}, {{kName, true}}, 0, 0, {L"x", std::nullopt}, {L"x"}, 0, false},
        {"equal keys: after the rows it ties with",
         {{L"x", 2u}, {L"y", 2u}, {L"z", 3u}},
         {{kSize, true}},
         0,
         0,
         {L"w", 2u},
         {L"x", L"y", L"w", L"z"},
         2,
         false},
        {"equal keys descending",
         {{L"z", 3u}, {L"x", 2u}, {L"y", 2u}},
         {{kSize, false}},
         0,
         0,
         {L"w", 2u},
         {L"z", L"x", L"y", L"w"},
         3,
         false},
        {"a row lacking the key's column comes first ascending",
         {{L"a", 5u}, {L"b", 7u}},
         {{kSize, true}},
         0,
         0,
         {L"c", std::nullopt},
         {L"c", L"a", L"b"},
         0,
         false},
        {"the second key decides a tie of the first",
         {{L"b", 1u}, {L"d", 1u}, {L"a", 2u}},
         {{kSize, true}, {kName, true}},
         0,
         0,
         {L"c", 1u},
         {L"b", L"c", L"d", L"a"},
         1,
         false},
        {"between the fixed rows",
         names({L"z", L"b", L"d", L"a"}),
         {{kName, true}},
         1,
         1,
         {L"c", std::nullopt},
         {L"z", L"b", L"c", L"d", L"a"},
         2,
         false},
        {"before every sorted row, after the fixed top one",
         names({L"z", L"b", L"d", L"a"}),
         {{kName, true}},
         1,
         1,
         {L"0", std::nullopt},
         {L"z", L"0", L"b", L"d", L"a"},
         1,
         false},
        {"after every sorted row, before the fixed bottom one",
         names({L"z", L"b", L"d", L"a"}),
         {{kName, true}},
         1,
         1,
         {L"zz", std::nullopt},
         {L"z", L"b", L"d", L"zz", L"a"},
         3,
         false},
        {"only fixed rows",
         names({L"z", L"a"}),
         {{kName, true}},
         1,
         1,
         {L"m", std::nullopt},
         {L"z", L"m", L"a"},
         1,
         false},
        {"no keys: before the fixed bottom rows",
         names({L"b", L"a"}),
         {},
         0,
         1,
         {L"c", std::nullopt},
         {L"b", L"c", L"a"},
         1,
         false},
        {"no keys: last", names({L"b", L"a"}), {}, 0, 0, {L"c", std::nullopt}, {L"b", L"a", L"c"}, 2, false},
        {"rows out of order are sorted again with it",
         names({L"c", L"a", L"b"}),
         {{kName, true}},
         0,
         0,
         {L"d", std::nullopt},
         {L"a", L"b", L"c", L"d"},
         3,
         true},
    };
    for (const SInsertCase& c : cases) {
        SCOPED_TRACE(c.label);
        list.DeleteAllRows();
        list.ClearSortKeys();
        Fill(c.rows);
        list.SetFixedTopRows(c.top);
        list.SetFixedBottomRows(c.bottom);
        // The keys are added without a sort. The last case relies on this, as c, a, b must still
        // be out of order when the new row arrives.
        for (const auto& [id, ascending] : c.keys)
            list.SortByColumn(id, false, true, false, ascending);
        auto* row = new CTestRow(c.inserted.name);
        // A row given no size gets no column at all, which is what makes it come first ascending.
        // The cases give either no size or a number, so value_or(0) passes that number on.
        if (c.inserted.size)
            row->AddColumn<unsigned int>(kSize, c.inserted.size->value_or(0));
        // A value no successful insertion reports, so an index that was not written shows up in
        // the checks.
        std::int64_t index = -1;
        // Getting the row itself back means the list has accepted it; a refusal gives null.
        ASSERT_EQ(list.InsertRowSorted(row, &index), row);
        EXPECT_EQ(c.expected, RowNames());
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(list.GetRowAt(static_cast<std::uint64_t>(index)), row);
        EXPECT_EQ(static_cast<int>(c.expected.size()), list.GetItemCount());
        EXPECT_EQ(c.sorted ? 1u : 0u, SortsSeen());
        parent.notifications.clear();
    }
    list.SetFixedTopRows(0);
    list.SetFixedBottomRows(0);
}

TEST_F(VListSortTest, AnInsertedRowLeavesTheSelectionAndFocusWithTheirRows)
{
    FillNames({L"a", L"c", L"e", L"g"});
    // The rows already follow this key, so the insertion can find its place without a new sort, as
    // the last SortsSeen check confirms.
    list.SortByColumn(kName, false, false, false, true);
    // Selects c and g, while the next line puts the focus on e at index 2. As b goes in at index
    // 1, the selected rows have to move to 2 and 4 and the focus to 3.
    Select({1, 3});
    list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    parent.notifications.clear();
    const std::uint64_t stamp = list.GetRowsStamp();

    std::int64_t index = -1;
    // The second argument makes the row checked, which is why the checked count is 1 afterwards
    // and the parent gets one check-count notification.
    auto* row = new CTestRow(L"b", true);
    ASSERT_EQ(list.InsertRowSorted(row, &index), row);
    EXPECT_EQ(1, index);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"e", L"g"}), RowNames());
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"g"}), SelectedNames());
    EXPECT_EQ(3, list.GetNextItem(-1, LVNI_FOCUSED));
    EXPECT_NE(stamp, list.GetRowsStamp());
    // Nobody hears of the selection; the check count is told.
    EXPECT_TRUE(parent.WithCode(LVN_ITEMCHANGED).empty());
    EXPECT_EQ(1u, parent.WithCode(kCodeCheckCount).size());
    EXPECT_EQ(1u, list.GetCheckedCount());
    EXPECT_EQ(0u, SortsSeen());

    // A second row of a listed key is refused and stays with the caller.
    CTestRow again(L"c");
    // A local object can be passed here only because a refused row stays with the caller. The
    // index is set back to -1 instead of keeping the 1 from the insertion before.
    EXPECT_EQ(nullptr, list.InsertRowSorted(&again, &index));
    EXPECT_EQ(-1, index);
    // A null row is refused as well, and the index argument may be left out.
    EXPECT_EQ(nullptr, list.InsertRowSorted(nullptr));
    EXPECT_EQ(5u, list.GetRowCount());
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"g"}), SelectedNames());
}

// Rows out of order are sorted again with the new one, the selection staying with its rows.
TEST_F(VListSortTest, AnInsertedRowIntoRowsOutOfOrderKeepsTheSelectionByRow)
{
    FillNames({L"d", L"b", L"a"});
    // Sets the key but leaves the rows as d, b, a, which is what forces the insertion to sort
    // again.
    list.SortByColumn(kName, false, false, false, true);
    // Selects d and a. After the sort they stand at 3 and 0, so the selected names, read in list
    // order, come out as a, d.
    Select({0, 2});
    ASSERT_NE(nullptr, list.InsertRowSorted(new CTestRow(L"c")));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), RowNames());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"d"}), SelectedNames());
    EXPECT_EQ(1u, SortsSeen());
}

TEST_F(VListSortTest, NoKeysSortNothing)
{
    FillNames({L"b", L"a"});
    // Without a key Sort returns false, and the parent is told nothing.
    EXPECT_FALSE(list.Sort(false));
    EXPECT_EQ(0u, SortsSeen());
}

TEST_F(VListSortTest, PartialSelectionFollowsItsRowsAndTheParentHearsBeforeAndAfter)
{
    FillNames({L"d", L"c", L"b", L"a"});
    // Selects d and b, which end up at indices 3 and 1; a selection kept by index would yield a
    // and c instead.
    Select({0, 2});
    // The second argument, true, sorts at once, so no call of Sort follows.
    list.SortByColumn(kName, true, false, false, true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), RowNames());
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"d"}), SelectedNames());

    std::vector<UINT> order;
    // Other notifications may be mixed in, so only the two sort codes are picked out before their
    // order is checked.
    for (const SNotification& n : parent.notifications)
        if (n.code == kCodeBeforeSort || n.code == kCodeAfterSort) {
            order.push_back(n.code);
            EXPECT_EQ(0u, n.idFrom);
            EXPECT_EQ(list.GetSafeHwnd(), n.sender);
        }
    EXPECT_EQ((std::vector<UINT>{kCodeBeforeSort, kCodeAfterSort}), order);
}

// Each step: column, add key (Ctrl), remove key (Shift), ascending (Alt up); then the keys
// and whether the rows were sorted.
struct SKeyStep
{
    std::int32_t id;
    bool add;
    bool remove;
    bool ascending;
    KeyList keys;
    bool sorted;
};

// The rows are sorted only if the change of keys can move them. Dropping the note key behind name
// and size leaves rows that already follow name and size, while dropping name then requires a sort
// by size. Ctrl+click reverses a secondary key but removes the only one; Shift+click removes one
// of several keys but reverses the only one, and on a column that is no key it acts like a plain
// click.
TEST_F(VListSortTest, HeaderGesturesChangeTheKeysAsDescribed)
{
    FillNames({L"b", L"a", L"c"});
    const std::vector<std::pair<const char*, std::vector<SKeyStep>>> cases = {
        {"plain click sorts ascending alone, again reverses",
         {{kName, false, false, true, {{kName, true}}, true}, {kName, false, false, true, {{kName, false}}, true}}},
        {"Alt+click on an unsorted column sorts descending", {{kSize, false, false, false, {{kSize, false}}, true}}},
        {"Ctrl+click adds a secondary key, Ctrl+click on it reverses it in place",
         {{kName, false, false, true, {{kName, true}}, true},
          {kSize, true, false, true, {{kName, true}, {kSize, true}}, true},
          {kSize, true, false, true, {{kName, true}, {kSize, false}}, true}}},
        {"plain click on a secondary key makes it the only key, reversed",
         {{kName, false, false, true, {{kName, true}}, true},
          {kSize, true, false, true, {{kName, true}, {kSize, true}}, true},
          {kSize, false, false, true, {{kSize, false}}, true}}},
        {"Ctrl+click on the only key removes sorting without sorting",
         {{kName, false, false, true, {{kName, true}}, true}, {kName, true, false, true, {}, false}}},
        {"Shift+click on the only key reverses it",
         {{kName, false, false, true, {{kName, true}}, true}, {kName, false, true, true, {{kName, false}}, true}}},
        {"Shift+click on another column sorts by it alone",
         {{kName, false, false, true, {{kName, true}}, true}, {kSize, false, true, true, {{kSize, true}}, true}}},
        {"removing the last of three keys does not sort, removing the first does",
         {{kName, false, false, true, {{kName, true}}, true},
          {kSize, true, false, true, {{kName, true}, {kSize, true}}, true},
          {kNote, true, false, true, {{kName, true}, {kSize, true}, {kNote, true}}, true},
          {kNote, false, true, true, {{kName, true}, {kSize, true}}, false},
          {kName, false, true, true, {{kSize, true}}, true}}},
    };
    for (const auto& [label, steps] : cases) {
        SCOPED_TRACE(label);
        // The steps of one case build on each other, but each case starts without keys.
        list.ClearSortKeys();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            const SKeyStep& step = steps[i];
            // Cleared for each step, so the count says whether this very step sorted.
            parent.notifications.clear();
            list.SortByColumn(step.id, true, step.add, step.remove, step.ascending);
            EXPECT_EQ(step.keys, Keys());
            EXPECT_EQ(step.sorted ? 1u : 0u, SortsSeen());
        }
    }
}

TEST_F(VListSortTest, PositionsAndRemovalOfKeys)
{
    FillNames({L"b", L"a", L"c"});
    list.SortByColumn(kName, false, false, false, true);
    list.SortByColumn(kSize, false, true, false, true);
    EXPECT_TRUE(list.IsSortColumn(kSize));
    EXPECT_FALSE(list.IsSortColumn(kNote));
    // Positions count from 1, so size as the second key gives 2. For a column that is no key this
    // call answers 0, while FindSortKeyPosition answers kNoSortKey.
    EXPECT_EQ(2u, list.GetSortKeyPosition(kSize));
    EXPECT_EQ(0u, list.GetSortKeyPosition(kNote));
    EXPECT_EQ(1u, list.FindSortKeyPosition(kName));
    EXPECT_EQ(CVListCtrl::kNoSortKey, list.FindSortKeyPosition(kNote));

    // Removing a column that is no key leaves the others as they are.
    list.RemoveSortKey(kNote, true);
    EXPECT_EQ((KeyList{{kName, true}, {kSize, true}}), Keys());
    // Takes a column index where RemoveSortKey takes an id, hence the lookup. With the first key
    // gone, size moves up to be the only one.
    list.RemoveSortKeyAtIndex(static_cast<int>(list.GetColumnIndexById(kName)), false);
    EXPECT_EQ((KeyList{{kSize, true}}), Keys());
    list.RemoveSortKey(kSize, false);
    EXPECT_TRUE(Keys().empty());

    list.SortByColumn(kName, false, false, false, true);
    list.ClearSortKeys();
    EXPECT_TRUE(Keys().empty());
    list.RemoveColumn(kName);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(VListSortTest, ColumnsThatCannotSortAreIgnored)
{
    FillNames({L"b", L"a"});
    // This column is displayed but not sortable, while size is sortable but not displayed, so each
    // of them fails just one condition.
    SVListCtrlColumn fixed = MakeColumn(kNote, L"Note", 80);
    fixed.m_bSortable = false;
    list.SetColumns({{kColName, MakeColumn(kColName, L"Name", 80)},
                     {kColSize, MakeColumn(kColSize, L"Size", 80)},
                     {kColNote, fixed}});
    list.DisplayColumn(kName, false);
    list.DisplayColumn(kNote, false);

    list.SortByColumn(kNote, true, false, false, true);
    EXPECT_TRUE(Keys().empty());
    // Defined but not displayed.
    list.SortByColumn(kSize, true, false, false, true);
    EXPECT_TRUE(Keys().empty());
    // An id that no column has, then an index past the three defined columns. Both ask for an
    // immediate sort, yet neither keys nor rows may change.
    list.SortByColumn(99, true, false, false, true);
    list.SortByColumnIndex(7, true, false, false, true);
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(0u, SortsSeen());
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"a"}), RowNames());
}

TEST_F(VListSortTest, HeaderClickSortsWhenAllowed)
{
    FillNames({L"b", L"c", L"a"});
    const int nameColumn = static_cast<int>(list.GetColumnIndexById(kName));
    // Calls the click handler directly. While sorting on header clicks is allowed, the list sorts
    // and does not pass the click on to the parent.
    list.OnViewColumnClick(nameColumn);
    EXPECT_EQ((KeyList{{kName, true}}), Keys());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), RowNames());
    EXPECT_TRUE(parent.WithCode(LVN_COLUMNCLICK).empty());

    // A real click on the only key's header reverses it.
    QHeaderView* header = list.View()->horizontalHeader();
    // Five pixels into the section and halfway down, to hit the header itself and not its edge,
    // where Qt can take a press for the start of resizing. The click goes to the viewport, the
    // widget that receives a header view's mouse events.
    const QPoint inName(header->sectionViewportPosition(nameColumn) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inName);
    EXPECT_EQ((KeyList{{kName, false}}), Keys());
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"b", L"a"}), RowNames());

    // With this switched off the keys stay as they are and the parent gets the click instead. The
    // count of 1 below also shows that the two clicks before were not passed on.
    list.SetSortOnHeaderClick(false);
    list.OnViewColumnClick(nameColumn);
    EXPECT_EQ((KeyList{{kName, false}}), Keys());
    EXPECT_EQ(1u, parent.WithCode(LVN_COLUMNCLICK).size());
}

TEST_F(VListSortTest, SortsManyRowsInOrder)
{
    constexpr unsigned kRows = 20000;
    CVListCtrl::Rows rows;
    for (unsigned i = 0; i < kRows; ++i) {
        auto* row = new CTestRow(std::to_wstring(i));
        // 7919 and 1000 share no factor, so each size from 0 to 999 occurs exactly 20 times,
        // scattered as 0, 919, 838 and so on. That leaves many ties for the second key.
        row->AddColumn<unsigned int>(kColSize, (i * 7919u) % 1000u);
        rows.push_back(row);
    }
    ASSERT_TRUE(list.AddRows(rows));
    list.SortByColumn(kSize, false, false, false, true);
    list.SortByColumn(kName, false, true, false, false);
    ASSERT_TRUE(list.Sort(false));
    // Comparing neighbours is enough: if no adjacent pair is out of order, the whole list is in
    // order.
    for (std::size_t i = 1; i < kRows; ++i) {
        const auto* a = static_cast<const CTestRow*>(list.GetRowAt(i - 1));
        const auto* b = static_cast<const CTestRow*>(list.GetRowAt(i));
        const unsigned sa = a->GetColumn<unsigned int>(kColSize);
        const unsigned sb = b->GetColumn<unsigned int>(kColSize);
        ASSERT_LE(sa, sb);
        if (sa == sb) {
            // Names compare as text, not as numbers: of the rows with size 919, row 2001 comes
            // before row 19001 in descending order.
            ASSERT_GE(a->Name(), b->Name());
        }
    }
}

// A background sort ends in the order Sort gives, whether its keys take one step or several;
// when rows enter or leave between two steps it reads them again, when they do while the
// thread orders the list sorts them itself, and a cancel leaves them as they were.
TEST_F(VListSortTest, ABackgroundSortEndsInSortsOrderOrStepsAside)
{
    // What is done to the list after the background sort has started and before it is carried on.
    enum class EMeanwhile
    {
        nothing,
        addRow,
        deleteRow,
        cancel,
    };
    const struct
    {
        const char* label;
        EMeanwhile meanwhile;
        // Steps of no time: one stride of rows each, so the change comes between two steps.
        bool stepped;
    } cases[] = {
        {"nothing changes", EMeanwhile::nothing, false},
        {"nothing changes, stepped", EMeanwhile::nothing, true},
        {"a row enters while it orders", EMeanwhile::addRow, false},
        {"a row enters between steps", EMeanwhile::addRow, true},
        {"a row leaves while it orders", EMeanwhile::deleteRow, false},
        {"a row leaves between steps", EMeanwhile::deleteRow, true},
        {"the sort is cancelled", EMeanwhile::cancel, false},
        {"the sort is cancelled between steps", EMeanwhile::cancel, true},
    };
    // StartBackgroundSort wants a window and a message for its announcements. The test does not
    // wait for that message but polls ContinueBackgroundSort instead.
    const UINT done = ::RegisterWindowMessageW(L"VListSortTest.BackgroundSortDone");
    // Continues the sort as its window does on each message, until it ends; the steps taken.
    const auto finish = [this] {
        // Counts the calls after the first one, so a sort that ends on the first call took 0
        // steps.
        int steps = 0;
        CVListCtrl::EBackgroundSort result = list.ContinueBackgroundSort();
        // A sort that never ends leaves the loop as eRunning after 30 seconds and fails the check
        // for eDone, rather than blocking the test run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (; result == CVListCtrl::EBackgroundSort::eRunning && std::chrono::steady_clock::now() < deadline;
             ++steps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result = list.ContinueBackgroundSort();
        }
        return std::make_pair(result, steps);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The budget is set through a static call, so it outlives this case; the former value is
        // returned and put back below. Zero gives the stepped cases one stride per call, while ten
        // seconds leaves the others room to read all rows in one step.
        const auto budget = CVListCtrl::SetBackgroundSortStepBudget(
            c.stepped ? std::chrono::steady_clock::duration::zero() : std::chrono::seconds(10));
        list.DeleteAllRows();
        list.ClearSortKeys();
        std::vector<SRowSpec> specs;
        // 3001 is prime and does not divide 7919, so the 3000 names are distinct, starting r0,
        // r1917, r833. There are only 97 different sizes, so about 31 rows share each and the
        // descending name has to decide among them.
        for (unsigned i = 0; i < 3000; ++i)
            specs.push_back({L"r" + std::to_wstring((i * 7919u) % 3001u), (i * 31u) % 97u});
        Fill(specs);
        list.SortByColumn(kSize, false, false, false, true);
        list.SortByColumn(kName, false, true, false, false);
        const std::vector<std::wstring> before = RowNames();
        Select({5, 17});
        // Sorting moves the selected rows within the list, so selections are brought into name
        // order before they are compared.
        const auto sortedNames = [](std::vector<std::wstring> names) {
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::wstring> selected = sortedNames(SelectedNames());
        parent.notifications.clear();

        // Starting only sets the sort going: the parent has not been told of a sort yet, as the
        // check on SortsSeen shows.
        ASSERT_TRUE(list.StartBackgroundSort(parent.GetSafeHwnd(), done, 0, 0));
        EXPECT_TRUE(list.IsBackgroundSortRunning());
        EXPECT_EQ(0u, SortsSeen());
        if (c.meanwhile == EMeanwhile::addRow) {
            auto* row = new CTestRow(L"late");
            // A size of 50 lies among the existing 0 to 96, so the late row belongs inside the
            // list and cannot be right by simply staying at the end.
            row->AddColumn<unsigned int>(kColSize, 50u);
            ASSERT_TRUE(list.AddRow(row));
        } else if (c.meanwhile == EMeanwhile::deleteRow) {
            ASSERT_TRUE(list.DeleteRowAt(0));
        } else if (c.meanwhile == EMeanwhile::cancel) {
            // After a cancel there is nothing left to continue, the rows stand as before, and the
            // parent never hears of a sort.
            list.CancelBackgroundSort();
            EXPECT_FALSE(list.IsBackgroundSortRunning());
            EXPECT_EQ(CVListCtrl::EBackgroundSort::eNone, list.ContinueBackgroundSort());
            EXPECT_EQ(before, RowNames());
            EXPECT_EQ(0u, SortsSeen());
            // This case skips the rest of the loop body, so it has to put the budget back itself.
            CVListCtrl::SetBackgroundSortStepBudget(budget);
            continue;
        }
        const auto [result, steps] = finish();
        // Put back before the assertion, so a failed sort does not leave its budget to the tests
        // that follow.
        CVListCtrl::SetBackgroundSortStepBudget(budget);
        ASSERT_EQ(CVListCtrl::EBackgroundSort::eDone, result);
        // 3,000 rows read a stride of 1,024 a step.
        if (c.stepped) {
            // The strides are 1,024, 1,024 and 952 rows. The first call is not counted in steps,
            // so three calls make 2.
            EXPECT_GE(steps, 2);
        }
        EXPECT_FALSE(list.IsBackgroundSortRunning());
        // The parent is told of one sort, even if rows came or went meanwhile and had to be read
        // again or sorted by the list itself.
        EXPECT_EQ(1u, SortsSeen());
        const std::vector<std::wstring> sorted = RowNames();
        EXPECT_NE(before, sorted);
        // Sorting again moves nothing: the order is Sort's.
        ASSERT_TRUE(list.Sort(false));
        EXPECT_EQ(sorted, RowNames());
        if (c.meanwhile == EMeanwhile::nothing) {
            EXPECT_EQ(selected, sortedNames(SelectedNames()));
        }
        EXPECT_EQ(c.meanwhile == EMeanwhile::addRow      ? 3001u
                  : c.meanwhile == EMeanwhile::deleteRow ? 2999u
                                                         : 3000u,
                  list.GetRowCount());
    }
}

// Values whose types give order keys sort exactly as their own order does, both ways,
// with equal values kept in insertion order.
template <class T> void ExpectOrderOfOwnValues(CVListCtrl& list, const std::vector<T>& input)
{
    CVListCtrl::Rows rows;
    for (std::size_t i = 0; i < input.size(); ++i) {
        auto* row = new CTestRow(std::to_wstring(i));
        row->template AddColumn<T>(kColNote, input[i]);
        rows.push_back(row);
    }
    ASSERT_TRUE(list.AddRows(rows));
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        // Holds row indices. The rows are named by index, so expected[i] gives the name that must
        // stand at position i.
        std::vector<std::size_t> expected(input.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        // Descending swaps the arguments instead of reversing the result, so equal values stay in
        // insertion order both ways.
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? KezAD::ADValueTraits<T>::IsLess(input[a], input[b])
                             : KezAD::ADValueTraits<T>::IsLess(input[b], input[a]);
        });
        // Sorting from the order of the previous pass: restore insertion order first.
        list.ClearSortKeys();
        // This restores insertion order only while the names order as their numbers do, so input
        // may have at most ten values: as text, 10 comes before 2.
        list.SortByColumn(kName, false, false, false, true);
        ASSERT_TRUE(list.Sort(false));
        list.ClearSortKeys();
        list.SortByColumn(kNote, false, false, false, ascending);
        ASSERT_TRUE(list.Sort(false));
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(static_cast<const CTestRow*>(list.GetRowAt(i))->Name(), std::to_wstring(expected[i])) << i;
    }
}

// The repeated values test ties, and the extremes of int test the handling of the sign. Ascending,
// the rows come out as 4, 1, 9, 6, 2, 7, 0, 3, 8, 5, where rows 1 and 9, both -7, keep their
// order.
TEST_F(VListSortTest, OrderKeysSortAsTheValuesOwnOrder)
{
    // Names "0".."9" sort by name in insertion order, which the expectation relies on.
    ExpectOrderOfOwnValues<int>(list, {3, -7, 0, 3, -2147483647 - 1, 2147483647, -1, 0, 5, -7});
}

TEST_F(VListSortTest, OrderKeysOfSizesPutContainersFirst)
{
    // The project has size 9 and the folder shares size 0 with a plain item, so size alone cannot
    // put the containers first. The two sizes of 3 differ only in type, and UINT64_MAX fills all
    // 64 bits of a size. The expected order comes from the value type's own IsLess, not from a
    // list written here.
    const std::vector<SSizeAndType> input = {{500, 7},
                                             {0, SSizeAndType::kTypeFolder},
                                             {3, 9},
                                             {UINT64_MAX, 7},
                                             {9, SSizeAndType::kTypeProject},
                                             {3, 8},
                                             {0, 7},
                                             {2, 7}};
    ExpectOrderOfOwnValues<SSizeAndType>(list, input);
}

} // namespace
