/*
 * Fills a list, hands a CVListCtrlRowSync the rows the list should hold and steps it until it is
 * done, then compares order, row identity, column values, selection and focus with the expected
 * ones. Given builds the rows, RunToEnd drives the steps, and RowsByName and ExpectKeyedInStep
 * read the outcome back from the list. The first test runs small cases within the default time
 * budget. The second runs thousands of rows on a budget of zero, once with a row deleted between
 * two steps.
 */
#include "VListCtrlTestSupport.h"

#include "gui/controls/VListCtrlRowSync.h"

#include <algorithm>
#include <map>
#include <memory>
#include <thread>

using namespace kez::controls::test;

namespace {

using Names = std::vector<std::wstring>;

class VListRowSyncTest : public VListFixture
{
protected:
    void SetUp() override
    {
        VListFixture::SetUp();
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
    }

    // Returns void because ASSERT_TRUE leaves the function it stands in. A refused row therefore
    // ends this helper only, and the calling test goes on with a shorter list.
    void Fill(const Names& names)
    {
        for (const auto& name : names)
            ASSERT_TRUE(list.AddRow(new CTestRow(name)));
    }

    // The entries carry bare pointers that the sync takes over: a row with a new key ends up in
    // the list, a row whose key the list already holds is deleted after its values are taken.
    static std::vector<CVListCtrlRowSync::SEntry> Given(const Names& names, const std::wstring& note = L"",
                                                        const std::set<std::wstring>& checked = {})
    {
        std::vector<CVListCtrlRowSync::SEntry> entries;
        for (const auto& name : names) {
            auto* row = new CTestRow(name, checked.count(name) != 0);
            // Without a note the column is not added at all, rather than added with an empty text.
            if (!note.empty())
                row->AddColumn<std::wstring>(kColNote, note);
            entries.push_back({row->GetKeyText(), row});
        }
        return entries;
    }

    // Runs the synchronisation to its end; the number of steps it took. Once the list is in
    // line only the thread that gives back memory is left, which the steps wait for: that
    // wait is bounded in time, not in steps, as a fast build steps faster than a thread starts.
    std::size_t RunToEnd(CVListCtrlRowSync& sync, std::chrono::microseconds budget = std::chrono::microseconds(4000))
    {
        std::size_t steps = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Either limit ends the loop without a failure of its own, so the callers have to check
        // the outcome themselves.
        while (!sync.Step(budget) && steps < 100000 && std::chrono::steady_clock::now() < giveUp) {
            if (sync.IsInLine())
                std::this_thread::yield();
            else
                ++steps;
        }
        // The call that returned true ended the loop before it was counted, so one is added: a
        // sync finished by its first call gives 1.
        return steps + 1;
    }

    std::map<std::wstring, const CRowForVListCtrl*> RowsByName() const
    {
        std::map<std::wstring, const CRowForVListCtrl*> rows;
        // The cast holds because these tests put nothing but CTestRow into the list. If two rows
        // shared a name, the later one would replace the earlier in the map.
        for (const CRowForVListCtrl* row : list.GetRows())
            rows[static_cast<const CTestRow*>(row)->Name()] = row;
        return rows;
    }

    // In step, and every row found by its key.
    void ExpectKeyedInStep() const
    {
        ExpectInStep();
        for (const CRowForVListCtrl* row : list.GetRows())
            EXPECT_EQ(list.FindRowByKey(row->GetKeyText()), row);
    }
};

TEST_F(VListRowSyncTest, TheListHoldsTheGivenRowsInTheirOrderKeepingRowsSelectionAndFocus)
{
    struct SCase
    {
        const char* what;
        Names before;
        Names selected;
        const wchar_t* focused;
        Names given;
        Names selectedAfter;
        // Null means that the focus is not checked for this case.
        const wchar_t* focusedAfter;
    };
    // In "some gone, some new" the rows a and c leave and e comes in front. The selection of d
    // stays with its row, while that of a goes with the row.
    const SCase cases[] = {
        {"same keys, new order", {L"a", L"b", L"c"}, {L"a"}, L"a", {L"c", L"b", L"a"}, {L"a"}, L"a"},
        {"some gone, some new", {L"a", L"b", L"c", L"d"}, {L"a", L"d"}, L"c", {L"e", L"b", L"d"}, {L"d"}, nullptr},
        {"into an empty list", {}, {}, nullptr, {L"x", L"y"}, {}, nullptr},
        {"everything gone", {L"a", L"b"}, {L"b"}, L"b", {}, {}, nullptr},
        {"nothing changes", {L"a", L"b"}, {L"b"}, L"b", {L"a", L"b"}, {L"b"}, L"b"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill(c.before);
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            if (std::count(c.selected.begin(), c.selected.end(), c.before[i]) != 0)
                list.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
            if (c.focused && c.before[i] == c.focused)
                list.SetItemState(static_cast<int>(i), LVIS_FOCUSED, LVIS_FOCUSED);
        }
        const auto rowsBefore = RowsByName();
        // Read after the list is cleared and filled, so the rows of the previous case are not
        // counted.
        const int deletedBefore = CTestRow::deleted;

        {
            CVListCtrlRowSync sync(list, Given(c.given, L"fresh", {L"y"}));
            RunToEnd(sync);
            EXPECT_TRUE(sync.IsDone());
        }

        EXPECT_EQ(RowNames(), c.given);
        ExpectKeyedInStep();
        // Rows of kept keys are the same rows, with the given values.
        for (const auto& [name, row] : RowsByName()) {
            const auto before = rowsBefore.find(name);
            if (before != rowsBefore.end()) {
                EXPECT_EQ(row, before->second) << std::string(name.begin(), name.end());
            }
            EXPECT_EQ(row->GetColumn<std::wstring>(kColNote), L"fresh");
        }
        // The list's rows of gone keys went, and the given rows of kept keys: as many as
        // the list held before.
        EXPECT_EQ(CTestRow::deleted - deletedBefore, static_cast<int>(c.before.size()));
        EXPECT_EQ(SelectedNames(), c.selectedAfter);
        const int focus = list.GetNextItem(-1, LVNI_FOCUSED);
        if (c.focusedAfter) {
            ASSERT_GE(focus, 0);
            EXPECT_EQ(static_cast<const CTestRow*>(list.GetRowAt(static_cast<std::uint64_t>(focus)))->Name(),
                      c.focusedAfter);
        }
    }
}

TEST_F(VListRowSyncTest, StepsStayShortAndAChangeOfTheRowsBetweenThemStartsTheMatchingAgain)
{
    Names before;
    Names given;
    for (int i = 0; i < 3000; ++i) {
        before.push_back(L"r" + std::to_wstring(i));
        // A third of the 3000 rows goes and 2000 keys stay. With the 500 new ones 2500 rows are
        // given, and the reversal below puts n499 first and r1 last.
        if (i % 3 != 0)
            given.push_back(L"r" + std::to_wstring(i));
    }
    for (int i = 0; i < 500; ++i)
        given.push_back(L"n" + std::to_wstring(i));
    std::reverse(given.begin(), given.end());
    Fill(before);

    struct SCase
    {
        const char* what;
        bool changeBetween;
    };
    for (const SCase& c : {SCase{"undisturbed", false}, SCase{"a row goes between steps", true}}) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill(before);
        CVListCtrlRowSync sync(list, Given(given));
        // A budget spent at once: each step still works through a bounded number of rows.
        ASSERT_FALSE(sync.Step(std::chrono::microseconds(0)));
        if (c.changeBetween) {
            // Index 1 of the filled list is r1, whose key is also given. With that row deleted, a
            // match made earlier would point to a row that no longer exists, and the given r1 has
            // to enter as a new row.
            ASSERT_TRUE(list.DeleteRowAt(1));
        }
        const std::size_t steps = RunToEnd(sync, std::chrono::microseconds(0));
        // One or two long steps would also give the right rows, so the count is what shows that
        // the work was split up.
        EXPECT_GT(steps, 10u);
        EXPECT_EQ(RowNames(), given);
        ExpectKeyedInStep();
    }
}

} // namespace
