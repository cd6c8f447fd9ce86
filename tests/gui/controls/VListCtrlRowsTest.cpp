/*
 * Checks how CVListCtrl keeps its rows, key map, checked count, selection and notifications to the
 * parent in agreement while rows are inserted, replaced, deleted, searched and synchronised by
 * key. Most tests walk a table of cases: each case clears the list, fills it again, performs one
 * operation and compares names, counts and notifications before ExpectInStep looks at the list as
 * a whole. CTestRow::deleted counts destroyed rows and so shows who owned them, which makes it
 * important to reset the counter right before the operation under test. Rows the list refuses or
 * lets go without deleting are freed by the test itself.
 */
#include "VListCtrlTestSupport.h"

#include "base/abstractdata/VListCtrlColor.h"

#include <QAbstractItemModelTester>

#include <algorithm>
#include <memory>
#include <optional>

using namespace kez::controls::test;

namespace {

class VListRowsTest : public VListFixture
{
protected:
    // The flag is passed on to the fixture, so that a derived fixture can run with a list that
    // leaves its rows to the caller.
    explicit VListRowsTest(bool ownsRows = true) : VListFixture(ownsRows) {}

    void SetUp() override
    {
        VListFixture::SetUp();
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
        list.SetNotifyCheckCountChanged(kCodeCheckCount);
    }

    // Drops the notifications that adding checked rows caused, so a test sees only those of the
    // operation that follows. Tests about the notifications of adding itself call AddRows
    // directly.
    void Fill(const std::vector<std::wstring>& names, const std::set<std::wstring>& checked = {})
    {
        for (const auto& name : names)
            ASSERT_TRUE(list.AddRow(new CTestRow(name, checked.count(name) != 0)));
        parent.notifications.clear();
    }

    std::vector<SNotification> CheckNotifications() const { return parent.WithCode(kCodeCheckCount); }

    void Select(const std::vector<int>& rows)
    {
        // Index -1 addresses all items at once, so a selection left from before does not mix with
        // the new one.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
};

// Here the list does not delete rows that leave it, so a test must hold each row itself and keep
// it alive for as long as the list shows it.
class VListNotOwningTest : public VListRowsTest
{
protected:
    VListNotOwningTest() : VListRowsTest(false) {}
};

using Names = std::vector<std::wstring>;

TEST_F(VListRowsTest, InsertPlacesRowsByPosition)
{
    struct Case
    {
        const char* what;
        bool append;
        std::uint64_t position;
        std::int64_t index;
        Names order;
    };
    const std::vector<Case> cases = {
        {"append", true, 0, 3, {L"a", L"b", L"c", L"new"}},
        {"front", false, 0, 0, {L"new", L"a", L"b", L"c"}},
        {"middle", false, 2, 2, {L"a", L"b", L"new", L"c"}},
        {"past the end", false, 99, 3, {L"a", L"b", L"c", L"new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill({L"a", L"b", L"c"});
        // A value that no insertion reports, so an index left unwritten would show.
        std::int64_t index = -5;
        auto* row = new CTestRow(L"new");
        EXPECT_EQ(list.InsertRow(row, true, false, false, c.append, c.position, &index), row);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(RowNames(), c.order);
        EXPECT_EQ(list.FindRowByKey(L"new"), row);
        ExpectInStep();
    }
    // A null row is refused, and the index is still written: the 5 has to turn into -1.
    std::int64_t index = 5;
    EXPECT_EQ(list.InsertRow(nullptr, true, false, false, true, 0, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(VListRowsTest, InsertingInFrontKeepsTheSameRowsSelected)
{
    Fill({L"a", L"b", L"c", L"d"});
    // Selects b and d. After x goes in at 0 and y at 2 the order is x, a, y, b, c, d, so the
    // selection has to move from indices 1 and 3 to 3 and 5 to stay on the same rows.
    Select({1, 3});
    list.InsertRow(new CTestRow(L"x"), true, false, false, false, 0);
    list.InsertRow(new CTestRow(L"y"), true, false, false, false, 2);
    EXPECT_EQ(SelectedNames(), (Names{L"b", L"d"}));

    // Selecting the new row alone drops the others.
    list.InsertRow(new CTestRow(L"z"), true, false, false, false, 1, nullptr, true, true);
    EXPECT_EQ(SelectedNames(), Names{L"z"});
}

TEST_F(VListRowsTest, KeyModesDecideAboutDuplicates)
{
    struct Case
    {
        std::uint32_t mode;
        bool accepted;
    };
    // Mode 2 is neither of the two named modes. The list takes it over while it is empty and then
    // refuses rows, even the first one.
    const std::vector<Case> cases = {
        {CVListCtrl::eKeyModeUnique, false}, {CVListCtrl::eKeyModePlain, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The list has to be empty before the mode is set, as another mode is ignored while rows
        // are there.
        list.DeleteAllRows();
        list.SetUniqueKeyMode(c.mode);
        EXPECT_EQ(list.GetUniqueKeyMode(), c.mode);
        // A refused row stays with the caller.
        auto first = std::make_unique<CTestRow>(L"same");
        // Ownership passes only when the row is accepted. Releasing before the call would leak a
        // refused row, and not releasing after it would delete an accepted row twice.
        if (list.AddRow(first.get()))
            first.release();
        EXPECT_EQ(list.GetRowCount(), c.mode <= 1 ? 1u : 0u);
        auto second = std::make_unique<CTestRow>(L"same");
        const bool accepted = list.InsertRow(second.get()) != nullptr;
        if (accepted)
            second.release();
        EXPECT_EQ(accepted, c.accepted);

        const CTestRow probe(L"same");
        // Reset after probe is built and read before it is destroyed, so what is counted is the
        // copy: a refused copy is deleted by the list, an accepted one lives on in it.
        CTestRow::deleted = 0;
        EXPECT_EQ(list.AddRowCopy(probe) != nullptr, c.accepted);
        EXPECT_EQ(CTestRow::deleted, c.accepted ? 0 : 1);
        ExpectInStep();
    }
    // Empties the list first, since the loop ends in mode 2 and the change back would otherwise
    // depend on the rows.
    list.DeleteAllRows();
    list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
}

TEST_F(VListRowsTest, AddRowsReportsRefusedRowsAndKeepsTheOthers)
{
    Fill({L"a"});
    auto* refused = new CTestRow(L"a");
    CVListCtrl::Rows rows{new CTestRow(L"b"), refused, new CTestRow(L"c")};
    EXPECT_FALSE(list.AddRows(rows));
    EXPECT_EQ(RowNames(), (Names{L"a", L"b", L"c"}));
    ExpectInStep();
    // The refused row never entered the list, so it is still the test's to delete.
    delete refused;
}

// A set of rows enters the key map at once: each key is entered for the first row that
// carries it, a key already in the list refuses the row, and the rows that stay keep
// their order. Keys that share long beginnings or hold units beyond 16 bits, negative
// units, an embedded zero and the empty key are told apart exactly as the map tells them.
TEST_F(VListRowsTest, SetsOfRowsEnterTheKeyMapAsRowByRowInsertionWould)
{
    // These units need a wchar_t of 32 bits. Negative ones check that the order and equality used
    // for whole sets agree with those of std::wstring.
    const std::wstring negative(1, static_cast<wchar_t>(-5));
    const std::wstring lowest(1, static_cast<wchar_t>(-2147483647 - 1));
    // The length is given because the constructor without it would stop at the zero and yield just
    // "a".
    const std::wstring zeroInside(L"a\0b", 3);
    struct SCase
    {
        const char* label;
        Names present;
        // An empty optional stands for a null row, which is different from a row with the empty
        // key.
        std::vector<std::optional<std::wstring>> added;
    };
    // Adding a, z, m, k, z to m, a gives m, a, z, k with three rows refused. Setting the same rows
    // gives a, z, m, k and refuses only the second z, because the old keys no longer count.
    const std::vector<SCase> cases = {
        {"duplicates within the set", {}, {L"b", L"a", L"b", L"c", L"a", L"a"}},
        {"keys of rows already there", {L"m", L"a"}, {L"a", L"z", L"m", L"k", L"z"}},
        {"long shared beginnings",
         {L"prefix12345678"},
         {L"prefix12345678-b", L"prefix12345678-a", L"prefix12345678-b", L"prefix12345678", L"prefix1234567",
          L"prefix123456789"}},
        {"units the packed beginnings cannot tell apart",
         {},
         {L"\uFFFE", L"\uFFFF", L"\U00010400", L"\U00010401", L"\uFFFF", negative, lowest, negative, L"", L"",
          zeroInside, L"a", zeroInside, std::wstring(1, L'\0'), L"\U00010400x", L"\U00010400y"}},
        {"null rows", {L"x"}, {L"a", std::nullopt, L"b", std::nullopt, L"x"}},
    };
    for (const bool replace : {false, true}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (replace ? " (set rows)" : " (add rows)"));
            list.DeleteAllRows();
            Fill(c.present);
            // Taken before the rows are replaced: SetRows does not delete the old rows, and
            // afterwards the list no longer gives access to them.
            std::vector<CRowForVListCtrl*> previous(list.GetRows().begin(), list.GetRows().end());

            // Row by row: a key is taken once, by the first row that brings it.
            Names expected = replace ? Names() : c.present;
            // Holds the keys in use as the set is walked. It starts with the present ones when
            // adding and empty when replacing.
            std::set<std::wstring> taken(expected.begin(), expected.end());
            CVListCtrl::Rows rows;
            std::vector<std::unique_ptr<CTestRow>> refused;
            bool all = true;
            for (const auto& name : c.added) {
                if (!name) {
                    rows.push_back(nullptr);
                    // A null row makes AddRows return false just as a refused key does, while the
                    // other rows still enter.
                    all = false;
                    continue;
                }
                auto* row = new CTestRow(*name);
                rows.push_back(row);
                if (taken.insert(*name).second) {
                    expected.push_back(*name);
                } else {
                    // Freed at the end of this round. The list must not have kept such a row, or
                    // it would hold a deleted one, which the count of pointers below rules out.
                    refused.emplace_back(row);
                    all = false;
                }
            }
            if (replace)
                list.SetRows(rows);
            else
                EXPECT_EQ(list.AddRows(rows), all);
            EXPECT_EQ(RowNames(), expected);
            ExpectInStep();
            for (const CRowForVListCtrl* row : list.GetRows())
                EXPECT_EQ(list.FindRowByKey(static_cast<const CTestRow*>(row)->Name()), row);
            for (const auto& row : refused)
                EXPECT_EQ(std::count(list.GetRows().begin(), list.GetRows().end(), row.get()), 0);
            if (replace)
                for (CRowForVListCtrl* row : previous)
                    delete row;
        }
    }
}

TEST_F(VListRowsTest, SwitchingToUniqueKeysEntersTheFirstRowOfEachKey)
{
    const Names names = {L"b", L"a", L"b", L"", L"a", L"", L"prefix12345678-x", L"prefix12345678-x"};
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    Fill(names);
    list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    // The distinct keys are b, a, the empty one and the long one. They map to rows 0, 1, 3 and 6,
    // while all eight rows stay in the list.
    EXPECT_EQ(list.GetKeyMap().size(), 4u);
    for (const std::wstring& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const auto first = std::find(names.begin(), names.end(), name) - names.begin();
        EXPECT_EQ(list.FindRowByKey(name), list.GetRowAt(static_cast<std::uint64_t>(first)));
    }
    EXPECT_EQ(RowNames(), names);
}

TEST_F(VListRowsTest, SwitchingToUniqueKeysLeavesDuplicatesOutAndDeletionReports)
{
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    Fill({L"a", L"b", L"a"});
    list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    EXPECT_EQ(list.GetKeyMap().size(), 2u);
    const CRowForVListCtrl* first = list.GetRowAt(0);
    EXPECT_EQ(list.FindRowByKey(L"a"), first);
    // Another mode is ignored while rows are there.
    list.SetUniqueKeyMode(5);
    EXPECT_EQ(list.GetUniqueKeyMode(), CVListCtrl::eKeyModeUnique);

    // Row 2 is the second a, which has no entry in the key map. It is still deleted and true is
    // returned, but the mismatch between row and map is reported.
    ASSERT_TRUE(list.DeleteRowAt(2));
    const auto report = KezDebug::GetRecordingErrorReportUi().GetLastReport().report;
    EXPECT_EQ(report.kind, KezDebug::eFailedPrecondition);
    EXPECT_FALSE(report.continuable);
    // The row the duplicate shadowed is still found by its key.
    EXPECT_EQ(list.FindRowByKey(L"a"), first);
    ExpectInStep();
}

TEST_F(VListRowsTest, CheckedCountAndItsNotificationStayInStep)
{
    struct Case
    {
        const char* what;
        bool perRow;
        UINT code;
        std::vector<UINT_PTR> ids;
    };
    // With b and c checked, the batch sends one notification whose id is kNotifyManyRows, and the
    // per-row setting sends one for each checked row with its index, 1 and 2.
    const std::vector<Case> cases = {
        {"batch", false, kCodeCheckCount, {CVListCtrl::kNotifyManyRows}},
        {"per row", true, kCodeCheckCount, {1, 2}},
        {"no code", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        // Cleared after the deletion, because removing the checked rows of the previous case
        // notifies as well.
        parent.notifications.clear();
        list.SetNotifyCheckCountChanged(c.code);
        list.SetCheckNotificationPerRow(c.perRow);
        EXPECT_TRUE(list.AddRows({new CTestRow(L"a"), new CTestRow(L"b", true), new CTestRow(L"c", true)}));
        EXPECT_EQ(list.GetCheckedCount(), 2u);
        std::vector<UINT_PTR> ids;
        // Goes through all notifications and not only those with the check code, so an unexpected
        // one of another kind fails the case too.
        for (const auto& n : parent.notifications) {
            ids.push_back(n.idFrom);
            EXPECT_EQ(n.sender, list.GetSafeHwnd());
        }
        EXPECT_EQ(ids, c.ids);
        ExpectInStep();
    }
    // A batch without checked rows says nothing.
    list.SetNotifyCheckCountChanged(kCodeCheckCount);
    list.SetCheckNotificationPerRow(false);
    parent.notifications.clear();
    list.AddRows({new CTestRow(L"d")});
    EXPECT_TRUE(CheckNotifications().empty());
}

TEST_F(VListRowsTest, DeletingRowsKeepsCountsAndNotifiesOnce)
{
    struct Case
    {
        const char* what;
        std::function<void(CVListCtrl&)> remove;
        Names left;
        std::size_t notifications;
    };
    // Rows b and d, at indices 1 and 3, are checked. A deletion notifies once if a checked row
    // goes, however many do, and not at all otherwise.
    const std::vector<Case> cases = {
        {"at index, checked", [](CVListCtrl& l) { EXPECT_TRUE(l.DeleteRowAt(1)); }, {L"a", L"c", L"d"}, 1},
        {"at index, unchecked", [](CVListCtrl& l) { EXPECT_TRUE(l.DeleteRowAt(0)); }, {L"b", L"c", L"d"}, 0},
        {"past the end", [](CVListCtrl& l) { EXPECT_FALSE(l.DeleteRowAt(4)); }, {L"a", L"b", L"c", L"d"}, 0},
        {"by pointer", [](CVListCtrl& l) { EXPECT_TRUE(l.DeleteRowByPointer(l.GetRowAt(3))); }, {L"a", L"b", L"c"}, 1},
        {"unknown pointer",
         [](CVListCtrl& l) {
             CTestRow other(L"x");
             EXPECT_FALSE(l.DeleteRowByPointer(&other));
         },
         {L"a", L"b", L"c", L"d"},
         0},
        {"matching", [](CVListCtrl& l) { EXPECT_TRUE(l.DeleteMatchingRow(CTestRow(L"c"))); }, {L"a", L"b", L"d"}, 0},
        {"set of indices",
         [](CVListCtrl& l) {
             // Index 9 is past the end and is skipped, while the valid ones are still deleted.
             // Both checked rows go, yet one notification is expected.
             l.DeleteRowsAt({0, 1, 3, 9});
         },
         Names{L"c"}, 1},
        {"every index",
         [](CVListCtrl& l) {
             l.DeleteRowsAt({0, 1, 2, 3});
         },
         {},
         1},
        {"empty set", [](CVListCtrl& l) { l.DeleteRowsAt({}); }, {L"a", L"b", L"c", L"d"}, 0},
        {"all", [](CVListCtrl& l) { l.DeleteAllRows(); }, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill({L"a", L"b", L"c", L"d"}, {L"b", L"d"});
        CTestRow::deleted = 0;
        c.remove(list);
        EXPECT_EQ(RowNames(), c.left);
        EXPECT_EQ(CheckNotifications().size(), c.notifications);
        // A lower bound, as some cases build a row of their own to search with, and its
        // destruction can count as well.
        EXPECT_GE(CTestRow::deleted, static_cast<int>(4 - c.left.size()));
        ExpectInStep();
        for (const auto& name : c.left)
            EXPECT_NE(list.FindRowByKey(name), nullptr);
    }
}

TEST_F(VListRowsTest, DeletingIndicesKeepsTheSelectionByRow)
{
    Fill({L"a", L"b", L"c", L"d", L"e"});
    // Selects b, d and e. Deleting indices 0 and 3 takes a and d away, so the selection has to end
    // up on indices 0 and 2, where b and e now stand.
    Select({1, 3, 4});
    list.DeleteRowsAt({0, 3});
    EXPECT_EQ(RowNames(), (Names{L"b", L"c", L"e"}));
    EXPECT_EQ(SelectedNames(), (Names{L"b", L"e"}));
}

TEST_F(VListRowsTest, DeletingIndicesMovesTheSelectionAlongAndTellsTheParentOnce)
{
    // 2,000 rows "r0000" to "r1999".
    std::vector<std::wstring> names;
    for (int i = 0; i < 2000; ++i) {
        std::wstring number = std::to_wstring(i);
        // Pads to four digits, so 7 becomes "r0007". The subtraction is unsigned and needs numbers
        // of at most four digits, which 1999 still meets.
        names.push_back(L"r" + std::wstring(4 - number.size(), L'0') + number);
    }
    const auto range = [](int first, int last) {
        std::vector<int> rows;
        for (int i = first; i <= last; ++i)
            rows.push_back(i);
        return rows;
    };
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        std::set<std::uint64_t> deleted;
        std::size_t changes; // LVN_ITEMCHANGED the parent hears
    };
    // firstHalf holds 0 to 999, everyOther the even indices from 0 to 1998, and every all indices
    // from 0 to 1999.
    std::set<std::uint64_t> firstHalf;
    std::set<std::uint64_t> everyOther;
    std::set<std::uint64_t> every;
    for (std::uint64_t i = 0; i < 1000; ++i) {
        firstHalf.insert(i);
        everyOther.insert(2 * i);
        every.insert({2 * i, 2 * i + 1});
    }
    // The parent hears one change if at least one selected row is deleted, whether it is one row
    // or a thousand. Rows that merely move up cause none: in the first case the selected 1500 and
    // 1999 become 1496 and 1995 without a notification.
    const Case cases[] = {
        {"unselected rows in front of selected ones", {1500, 1999}, {0, 1, 2, 1000}, 0},
        {"half of a selection of all", range(0, 1999), firstHalf, 1},
        {"every other of a selection of all", range(0, 1999), everyOther, 1},
        {"selected and unselected rows", {3, 4, 5, 1998}, {4, 6, 1998, 1999}, 1},
        {"every row of a selection", {7}, every, 1},
        {"every row, none selected", {}, every, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill(names);
        Select(c.selected);
        std::vector<std::wstring> kept;
        std::vector<std::wstring> keptSelected;
        const std::set<int> selected(c.selected.begin(), c.selected.end());
        // Works out the expected names from the original indices, independent of how the list
        // shifts its selection.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (c.deleted.count(i))
                continue;
            kept.push_back(names[i]);
            if (selected.count(static_cast<int>(i)))
                keptSelected.push_back(names[i]);
        }
        // Selecting the rows has sent change notifications of its own, which must not be counted
        // with those of the deletion.
        parent.notifications.clear();
        list.DeleteRowsAt(c.deleted);
        EXPECT_EQ(RowNames(), kept);
        EXPECT_EQ(SelectedNames(), keptSelected);
        EXPECT_EQ(list.GetSelectedCount(), keptSelected.size());
        EXPECT_EQ(parent.WithCode(LVN_ITEMCHANGED).size(), c.changes);
        ExpectInStep();
    }
}

TEST_F(VListRowsTest, DeleteSelectedRowsNotifiesOnlyForCheckedRows)
{
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        Names left;
        std::size_t notifications;
    };
    // Only b, at index 1, is checked, so a notification is due exactly in the cases that select
    // index 1.
    const std::vector<Case> cases = {
        {"all, with checked", {0, 1, 2}, {}, 1},
        {"some, without checked", {0, 2}, Names{L"b"}, 0},
        {"some, with checked", {1, 2}, Names{L"a"}, 1},
        {"none", {}, {L"a", L"b", L"c"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill({L"a", L"b", L"c"}, {L"b"});
        Select(c.selected);
        list.DeleteSelectedRows();
        EXPECT_EQ(RowNames(), c.left);
        EXPECT_EQ(CheckNotifications().size(), c.notifications);
        ExpectInStep();
    }
    // The same deletion with no row checked at all stays silent.
    list.DeleteAllRows();
    Fill({L"a", L"b"});
    Select({0, 1});
    list.DeleteSelectedRows();
    EXPECT_TRUE(CheckNotifications().empty());
}

TEST_F(VListRowsTest, SetRowsReplacesWithoutDeleting)
{
    Fill({L"a", L"b"}, {L"a"});
    // The list gives up these rows without deleting them, so the pointers are kept here and freed
    // at the end.
    std::vector<CRowForVListCtrl*> previous(list.GetRows().begin(), list.GetRows().end());
    CTestRow::deleted = 0;
    list.SetRows({new CTestRow(L"x", true), new CTestRow(L"y", true)});
    EXPECT_EQ(CTestRow::deleted, 0);
    EXPECT_EQ(RowNames(), (Names{L"x", L"y"}));
    EXPECT_EQ(list.FindRowByKey(L"a"), nullptr);
    EXPECT_EQ(list.GetCheckedCount(), 2u);
    // Painting must be enabled again after the exchange, or the view would stay frozen.
    EXPECT_TRUE(View()->updatesEnabled());
    ExpectInStep();
    for (CRowForVListCtrl* row : previous)
        delete row;
}

TEST_F(VListRowsTest, FindsRowsByKeyPointerAndKeyColumns)
{
    Fill({L"a", L"b", L"c"});
    // Rows b and c share the note, so a search by that column has two candidates and the first, at
    // index 1, is the expected one.
    list.GetRowAt(1)->AddColumn<std::wstring>(kColNote, L"shared");
    list.GetRowAt(2)->AddColumn<std::wstring>(kColNote, L"shared");
    const CRowForVListCtrl* b = list.GetRowAt(1);
    EXPECT_EQ(list.GetRowAt(3), nullptr);
    EXPECT_EQ(list.FindRowByKey(L"b"), b);
    EXPECT_EQ(list.FindRowByKey(L"zz"), nullptr);
    EXPECT_EQ(list.FindMatchingRow(CTestRow(L"b")), b);

    std::uint64_t index = 0;
    EXPECT_TRUE(list.FindRowIndexByPointer(b, index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(list.FindMatchingRowIndex(CTestRow(L"c"), index));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(list.FindMatchingRowIndex(CTestRow(L"zz"), index));

    // No row has this name, so a hit can come only from the note column that noteKey names.
    CTestRow probe(L"ignored");
    probe.AddColumn<std::wstring>(kColNote, L"shared");
    const CUniqueKeyOfRow noteKey({kColNote});
    EXPECT_EQ(list.FindMatchingRowByKey(probe, noteKey), b);
    EXPECT_TRUE(list.FindMatchingRowIndexByKey(probe, noteKey, index, true));
    EXPECT_EQ(index, 1u);

    // Matching has to work in plain mode as well, where duplicate keys are allowed.
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    EXPECT_EQ(list.FindMatchingRow(CTestRow(L"c")), list.GetRowAt(2));
    EXPECT_GT(list.GetRowHeight(), 0u);
}

TEST_F(VListRowsTest, VisibleOnlySearchesSkipRowsBelowThePage)
{
    // Enough rows that the last ones lie below the visible page. As nothing scrolls the list, row
    // 0 is visible and row 499 is not.
    for (int i = 0; i < 500; ++i)
        list.AddRow(new CTestRow(L"row " + std::to_wstring(i)));
    std::uint64_t index = 0;
    EXPECT_TRUE(list.FindRowIndexByPointer(list.GetRowAt(499), index));
    EXPECT_FALSE(list.FindRowIndexByPointer(list.GetRowAt(499), index, true));
    EXPECT_TRUE(list.FindRowIndexByPointer(list.GetRowAt(0), index, true));
}

class VListSyncTest : public VListRowsTest
{
protected:
    // Each row is a bare pointer filed under its name. The names must differ: a second row of the
    // same name would not be entered, and nothing would own it.
    static CVListCtrl::SyncRows Fresh(const Names& names)
    {
        CVListCtrl::SyncRows rows;
        for (const auto& name : names)
            rows.emplace(name, new CTestRow(name));
        return rows;
    }
};

TEST_F(VListSyncTest, EqualContentChangesNothing)
{
    Fill({L"a", L"b", L"c"});
    std::vector<CRowForVListCtrl*> before(list.GetRows().begin(), list.GetRows().end());
    Select({1});
    auto fresh = Fresh({L"a", L"b", L"c"});
    // Reset after the fresh rows are built. The three deletions expected below are those fresh
    // rows: their keys are already in the list, so the list keeps its own rows and the map is
    // emptied.
    CTestRow::deleted = 0;
    list.SyncRowsByKey(fresh, true, true, false);
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(CTestRow::deleted, 3);
    EXPECT_EQ(std::vector<CRowForVListCtrl*>(list.GetRows().begin(), list.GetRows().end()), before);
    EXPECT_EQ(SelectedNames(), Names{L"b"});
    EXPECT_TRUE(list.GetSortOnHeaderClick());
}

TEST_F(VListSyncTest, MissingRowsGoNewRowsComeValuesAreUpdated)
{
    struct Case
    {
        const char* what;
        bool deleteMissing;
        bool updateValues;
        Names names;
        const wchar_t* noteOfB;
    };
    // Row a is missing from the fresh rows and stays only when missing rows are kept; new goes to
    // the end. The note of b changes only when values are updated, though its fresh row carries
    // one in each case.
    const std::vector<Case> cases = {
        {"delete and update", true, true, {L"b", L"c", L"new"}, L"fresh"},
        {"keep and update", false, true, {L"a", L"b", L"c", L"new"}, L"fresh"},
        {"delete only", true, false, {L"b", L"c", L"new"}, L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill({L"a", L"b", L"c"});
        list.GetRowAt(1)->AddColumn<std::wstring>(kColNote, L"old");
        Select({1});
        const CRowForVListCtrl* b = list.GetRowAt(1);
        auto fresh = Fresh({L"b", L"c", L"new"});
        fresh[L"b"]->AddColumn<std::wstring>(kColNote, L"fresh");
        list.SyncRowsByKey(fresh, c.deleteMissing, c.updateValues, false);
        EXPECT_EQ(RowNames(), c.names);
        // The row itself must survive, not just its key: callers may hold pointers to it, and the
        // selection made at index 1 has to follow it to index 0 when a goes.
        EXPECT_EQ(list.FindRowByKey(L"b"), b);
        EXPECT_EQ(b->GetColumn<std::wstring>(kColNote), c.noteOfB);
        EXPECT_EQ(SelectedNames(), Names{L"b"});
        EXPECT_TRUE(View()->updatesEnabled());
        ExpectInStep();
    }
}

TEST_F(VListSyncTest, ColourRemovalRequestsClearTheirColours)
{
    constexpr unsigned long kRed = 0x0000FF;
    constexpr unsigned long kBlue = 0xFF0000;
    struct Case
    {
        const char* what;
        SVListCtrlColorRemovalRequest background;
        bool columnLeft;
        bool wholeRowLeft;
    };
    // The second value of a request is compared with the colours of single columns, the third with
    // that of the whole row. In the last case the row is painted kRed but the request asks for
    // kRed + 1, so the whole-row colour stays while the column loses its own.
    const std::vector<Case> cases = {
        {"none", {}, true, true},
        {"same colour everywhere", {true, kRed, kRed}, false, false},
        {"columns and whole row apart", {true, kRed, kBlue}, false, false},
        {"whole row colour differs", {true, kRed, kRed + 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllRows();
        Fill({L"a"});
        auto* row = list.GetRowAt(0);
        row->SetColor(CVListCtrlColor(kRed, true), kColSize, 2);
        // Column id 0 stands for the whole row here. It is painted blue only if the request names
        // blue, so that the third case has two different colours to clear.
        row->SetColor(CVListCtrlColor(c.background.m_crColorB == kBlue ? kBlue : kRed, true), 0, 2);
        auto fresh = Fresh({L"a"});
        list.SyncRowsByKey(fresh, true, false, false, c.background);
        EXPECT_EQ(row->HasColor(kColSize, 2), c.columnLeft);
        EXPECT_EQ(row->HasColor(0, 2), c.wholeRowLeft);
    }
}

TEST_F(VListSyncTest, ItemCountOutOfStepLeavesTheMapAlone)
{
    Fill({L"a"});
    // Makes the control claim five items while the list holds one row. The sync then has to leave
    // both the list and the fresh map untouched.
    list.SetItemCountEx(5, 0);
    auto fresh = Fresh({L"b"});
    list.SyncRowsByKey(fresh, true, true, true);
    EXPECT_EQ(fresh.size(), 1u);
    EXPECT_EQ(RowNames(), Names{L"a"});
    // The sync did not take the rows over, so they are still the test's to delete.
    for (auto& [key, row] : fresh)
        delete row;
    // Brings the item count back in line with the one row before the fixture is taken down.
    list.SetItemCountEx(1, 0);
}

// The rule is a static function of the sort keys and column sets alone, so it is tested without a
// list or a window.
TEST(VListResortRule, PartialDeletionResortsAsTheColumnSetsSay)
{
    const auto keys = [](std::vector<std::int32_t> ids) {
        std::vector<SVListCtrlSortKey> out;
        // Only the column ids differ between the cases; the other parts of a sort key are the same
        // throughout.
        for (auto id : ids)
            out.push_back({id, true, nullptr});
        return out;
    };
    using Set = CVListCtrl::ColumnSet;
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> keyIds;
        Set columnSet;
        std::vector<Set> columnSets;
        bool resort;
    };
    // Keys 1 and 2 inside the set 1, 2, 3 need no new sort, whereas key 4 lies outside the set 1
    // and the further sets decide. With keys 4, 1 a set of just 4 matches the leading key and
    // avoids the sort; the sets 1 and 7, 8, 9 do not contain 4, so it is needed.
    const std::vector<Case> cases = {
        {"no keys", {}, {}, {}, false},
        {"empty column set", {1}, {}, {}, true},
        {"keys within the set", {1, 2}, {1, 2, 3}, {}, false},
        {"no column sets", {1, 4}, {1}, {}, true},
        {"every set large enough", {1, 4}, {1}, {{5, 6}, {5, 6, 7}}, true},
        {"an empty set", {1, 4}, {1}, {{}, {5, 6}}, false},
        {"a set leads the keys", {4, 1}, {1}, {{4}, {7, 8}}, false},
        {"no set leads the keys", {4, 1}, {1}, {{1}, {7, 8, 9}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CVListCtrl::NeedsResortAfterDeletion(keys(c.keyIds), c.columnSet, c.columnSets), c.resort);
    }
}

TEST_F(VListNotOwningTest, RowsThatLeaveStayWithTheCaller)
{
    // Owns the rows for the whole test. The list is emptied before this vector goes out of scope,
    // so it does not outlive rows it still shows.
    std::vector<std::unique_ptr<CTestRow>> rows;
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        rows.push_back(std::make_unique<CTestRow>(name));
        ASSERT_TRUE(list.AddRow(rows.back().get()));
    }
    CTestRow::deleted = 0;
    EXPECT_TRUE(list.DeleteRowAt(0));
    list.DeleteAllRows();
    EXPECT_EQ(CTestRow::deleted, 0);
    EXPECT_EQ(list.GetRowCount(), 0u);
    EXPECT_TRUE(list.GetKeyMap().empty());
}

TEST_F(VListRowsTest, KeepRowsLeavesOwnedRowsToTheCaller)
{
    Fill({L"a", L"b"});
    // Takes ownership while the rows are still in the list. This is correct only because the
    // deletion below is told to keep them; otherwise each row would be deleted twice.
    std::vector<std::unique_ptr<CRowForVListCtrl>> kept;
    for (CRowForVListCtrl* row : list.GetRows())
        kept.emplace_back(row);
    const bool keep = true;
    CTestRow::deleted = 0;
    // The flag is passed by address and overrides, for this one call, the ownership the list was
    // created with.
    list.DeleteAllRows(true, true, &keep);
    EXPECT_EQ(CTestRow::deleted, 0);
    EXPECT_EQ(list.GetRowCount(), 0u);
}

} // namespace
