#include "VListCtrlInputTestSupport.h"

#include "base/abstractdata/ADSizeAndType.h"

#include <QHeaderView>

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
        list.SetNotifyBeforeSort(kCodeBeforeSort);
        list.SetNotifyAfterSort(kCodeAfterSort);
    }

    std::size_t SortsSeen() const { return parent.WithCode(kCodeBeforeSort).size(); }
};

struct SSortCase
{
    const char* label;
    std::vector<SRowSpec> rows;
    KeyList keys;
    std::vector<std::wstring> expected;
};

TEST_F(VListSortTest, SortsStablyByEveryKeyWithAbsentAndNullValues)
{
    const std::optional<unsigned int> null;
    const std::vector<SRowSpec> mixed = {{L"d", 5u}, {L"a", null}, {L"c", std::nullopt}, {L"b", 5u}, {L"e", 1u}};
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
        parent.notifications.clear();
    }
}

TEST_F(VListSortTest, NoKeysSortNothing)
{
    FillNames({L"b", L"a"});
    EXPECT_FALSE(list.Sort(false));
    EXPECT_EQ(0u, SortsSeen());
}

TEST_F(VListSortTest, PartialSelectionFollowsItsRowsAndTheParentHearsBeforeAndAfter)
{
    FillNames({L"d", L"c", L"b", L"a"});
    Select({0, 2});
    list.SortByColumn(kName, true, false, false, true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), RowNames());
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"d"}), SelectedNames());

    std::vector<UINT> order;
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
        list.ClearSortKeys();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            const SKeyStep& step = steps[i];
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
    EXPECT_EQ(2u, list.GetSortKeyPosition(kSize));
    EXPECT_EQ(0u, list.GetSortKeyPosition(kNote));
    EXPECT_EQ(1u, list.FindSortKeyPosition(kName));
    EXPECT_EQ(CVListCtrl::kNoSortKey, list.FindSortKeyPosition(kNote));

    list.RemoveSortKey(kNote, true);
    EXPECT_EQ((KeyList{{kName, true}, {kSize, true}}), Keys());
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
    list.OnViewColumnClick(nameColumn);
    EXPECT_EQ((KeyList{{kName, true}}), Keys());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), RowNames());
    EXPECT_TRUE(parent.WithCode(LVN_COLUMNCLICK).empty());

    // A real click on the only key's header reverses it.
    QHeaderView* header = list.View()->horizontalHeader();
    const QPoint inName(header->sectionViewportPosition(nameColumn) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inName);
    EXPECT_EQ((KeyList{{kName, false}}), Keys());
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"b", L"a"}), RowNames());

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
        row->AddColumn<unsigned int>(kColSize, (i * 7919u) % 1000u);
        rows.push_back(row);
    }
    ASSERT_TRUE(list.AddRows(rows));
    list.SortByColumn(kSize, false, false, false, true);
    list.SortByColumn(kName, false, true, false, false);
    ASSERT_TRUE(list.Sort(false));
    for (std::size_t i = 1; i < kRows; ++i) {
        const auto* a = static_cast<const CTestRow*>(list.GetRowAt(i - 1));
        const auto* b = static_cast<const CTestRow*>(list.GetRowAt(i));
        const unsigned sa = a->GetColumn<unsigned int>(kColSize);
        const unsigned sb = b->GetColumn<unsigned int>(kColSize);
        ASSERT_LE(sa, sb);
        if (sa == sb) {
            ASSERT_GE(a->Name(), b->Name());
        }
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
        std::vector<std::size_t> expected(input.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? KezAD::ADValueTraits<T>::IsLess(input[a], input[b])
                             : KezAD::ADValueTraits<T>::IsLess(input[b], input[a]);
        });
        // Sorting from the order of the previous pass: restore insertion order first.
        list.ClearSortKeys();
        list.SortByColumn(kName, false, false, false, true);
        ASSERT_TRUE(list.Sort(false));
        list.ClearSortKeys();
        list.SortByColumn(kNote, false, false, false, ascending);
        ASSERT_TRUE(list.Sort(false));
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(static_cast<const CTestRow*>(list.GetRowAt(i))->Name(), std::to_wstring(expected[i])) << i;
    }
}

TEST_F(VListSortTest, OrderKeysSortAsTheValuesOwnOrder)
{
    // Names "0".."9" sort by name in insertion order, which the expectation relies on.
    ExpectOrderOfOwnValues<int>(list, {3, -7, 0, 3, -2147483647 - 1, 2147483647, -1, 0, 5, -7});
}

TEST_F(VListSortTest, OrderKeysOfSizesPutContainersFirst)
{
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
