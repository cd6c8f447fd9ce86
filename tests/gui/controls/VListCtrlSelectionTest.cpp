/*
 * Drives a list control through its own calls, key presses, wheel messages and notifications, and
 * checks what becomes of selection, check marks, row order, scrolling and painting. Most tests
 * walk a table of cases: they set up the rows, select some by index, act once and compare the
 * result. Expected rows are mostly given by name, since an index would not show whether a mark
 * stayed with its row when rows move. The parent window records the notifications it gets, and
 * tests that look at them read them back by code. Rows must be filled in before the selection is
 * made, because the indices refer to the rows present.
 */
#include "VListCtrlInputTestSupport.h"

#include "gui/platform/ui/SystemParameters.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>

using namespace kez::controls::test;

namespace {

using Names = std::vector<std::wstring>;

// Key and button flags in the low word, the signed wheel delta in the high word.
WPARAM WheelParam(WORD keys, short delta)
{
    // The delta becomes unsigned before it is shifted, so a negative one fills just the high word:
    // -120 is 0xFF88, and with keys 0x0008 the result is 0xFF880008.
    return static_cast<WPARAM>((static_cast<DWORD>(static_cast<WORD>(delta)) << 16) | keys);
}

class VListSelectionTest : public VListInputFixture
{
protected:
    // Gives the source ids in order of arrival. For check changes the id is the index of the
    // changed row, or kNotifyManyRows when one message stands for several rows.
    std::vector<UINT_PTR> CheckNotifications() const
    {
        std::vector<UINT_PTR> ids;
        for (const SNotification& n : parent.WithCode(kCodeCheckCount))
            ids.push_back(n.idFrom);
        return ids;
    }

    // The new style is added to the present ones; setting it alone would drop the others.
    void EnableCheckBoxes() { list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES); }

    // keyClick delivers press and release before it returns, so a test can look at the outcome
    // straight away.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        list.View()->setFocus();
        QTest::keyClick(list.View(), key, modifiers);
    }
};

TEST_F(VListSelectionTest, SelectionFollowsItsRowsThroughStoreChanges)
{
    struct SCase
    {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // list as their argument.
        void (*change)(CVListCtrl& list);
        Names selected;
    };
    // Rows b and d start at 1 and 3. The insertion moves them to 2 and 4, and deleting rows 0 and
    // 2 moves them to 0 and 1, yet the names stay the same. The descending sort expects d before b
    // because the names are read in row order.
    const std::vector<SCase> cases = {
        {"insert in front",
         [](CVListCtrl& l) { l.InsertRow(new CTestRow(L"new"), true, false, false, false, 0); },
         {L"b", L"d"}},
        {"delete several",
         [](CVListCtrl& l) {
             l.DeleteRowsAt({0, 2});
         },
         {L"b", L"d"}},
        {"synchronise, dropping a",
         [](CVListCtrl& l) {
             // Each key is taken from a temporary row of the same name, so the new rows match the
             // present ones by key. Row a is absent and has to go; e is new and must not arrive
             // selected.
             CVListCtrl::SyncRows fresh;
             for (const wchar_t* name : {L"b", L"c", L"d", L"e"})
                 fresh.emplace(CTestRow(name).GetKeyText(), new CTestRow(name));
             l.SyncRowsByKey(fresh, true, false, false);
         },
         {L"b", L"d"}},
        {"sort descending", [](CVListCtrl& l) { l.SortByColumn(kColName, true, false, false, false); }, {L"d", L"b"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        list.DeleteAllRows();
        // A sort left over from an earlier case could reorder the new rows, and indices 1 and 3
        // would then no longer mean b and d.
        list.ClearSortKeys();
        FillNames({L"a", L"b", L"c", L"d"});
        Select({1, 3});
        c.change(list);
        EXPECT_EQ(c.selected, SelectedNames());
    }
}

TEST_F(VListSelectionTest, SelectsByIndexPointerAndKey)
{
    FillNames({L"a", L"b", L"c", L"d"});
    EXPECT_TRUE(list.SelectRowAt(1, true, true));
    EXPECT_TRUE(list.SelectRowAt(3, false, false));
    // Four rows end at index 3, so index 4 is refused and the selection stays as it was.
    EXPECT_FALSE(list.SelectRowAt(4, false, false));
    EXPECT_EQ((Names{L"b", L"d"}), SelectedNames());
    EXPECT_TRUE(list.HasSelection());

    std::set<const CRowForVListCtrl*> rows;
    // The set receives the rows that were selected, which lets the selection be restored
    // afterwards.
    list.DeselectAllRows(&rows);
    EXPECT_FALSE(list.HasSelection());
    EXPECT_EQ((std::set<const CRowForVListCtrl*>{list.GetRowAt(1), list.GetRowAt(3)}), rows);
    list.SelectRows(rows, true);
    // SelectRows takes the rows it finds out of the set, so an empty set means that none was
    // missed.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ((Names{L"b", L"d"}), SelectedNames());

    std::set<std::wstring> keys;
    // With false the keys are only read and the selection stays; the call with true further down
    // also clears it.
    list.GetSelectedRowKeys(&keys, false);
    EXPECT_EQ((std::set<std::wstring>{list.GetRowAt(1)->GetKeyText(), list.GetRowAt(3)->GetKeyText()}), keys);
    EXPECT_EQ((Names{L"b", L"d"}), SelectedNames());

    // One key matches row a and the other matches nothing. The unknown key does no harm, the
    // former selection of b and d gives way to a, and this time the set keeps both entries.
    std::set<std::wstring> byKey{list.GetRowAt(0)->GetKeyText(), L"no such key"};
    list.SelectRowsByKey(byKey, true, false);
    EXPECT_EQ((Names{L"a"}), SelectedNames());
    EXPECT_EQ(2u, byKey.size());

    list.InvertSelection();
    EXPECT_EQ((Names{L"b", L"c", L"d"}), SelectedNames());
    list.GetSelectedRowKeys(&keys, true);
    EXPECT_EQ(3u, keys.size());
    EXPECT_FALSE(list.HasSelection());
}

TEST_F(VListSelectionTest, DisabledSelectionCollectsNothingAndLeavesNothingSelected)
{
    FillNames({L"a", L"b", L"c"});
    list.SetSelectionEnabled(false);
    Select({0, 2});
    // The stale entry shows that the output is emptied even when there is nothing to collect.
    std::set<std::wstring> keys{L"stale"};
    list.GetSelectedRowKeys(&keys, false);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(list.HasSelection());

    // Selecting is tried again for the variant that hands out row pointers; it too must report
    // nothing.
    Select({1});
    std::set<const CRowForVListCtrl*> rows;
    list.DeselectAllRows(&rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(list.HasSelection());
}

TEST_F(VListSelectionTest, CheckChangesKeepTheCountAndNotify)
{
    struct SCase
    {
        const char* label;
        // Decides whether a change to many rows is told once, with kNotifyManyRows, or once for
        // each row that really changed.
        bool perRow;
        void (*change)(CVListCtrl& list);
        Names checked;
        std::vector<UINT_PTR> notifications;
    };
    // In the case for all rows, told per row, index 1 is missing from the notifications because b
    // was checked already. Toggling the selected rows turns b off and c on, so both 1 and 2 are
    // told and only c remains checked.
    constexpr UINT_PTR kMany = CVListCtrl::kNotifyManyRows;
    // Rows a, b, c, d; b is checked; b and c are selected.
    const std::vector<SCase> cases = {
        {"set one row", false, [](CVListCtrl& l) { EXPECT_TRUE(l.SetRowCheck(0, true)); }, {L"a", L"b"}, {0}},
        {"set a row already in that state",
         false,
         [](CVListCtrl& l) { EXPECT_FALSE(l.SetRowCheck(1, true)); },
         {L"b"},
         {}},
        {"set past the end", false, [](CVListCtrl& l) { EXPECT_FALSE(l.SetRowCheck(9, true)); }, {L"b"}, {}},
        {"toggle one row", false, [](CVListCtrl& l) { EXPECT_FALSE(l.ToggleRowCheck(1)); }, {}, {1}},
        {"by pointer",
         false,
         [](CVListCtrl& l) {
             // The flag tells whether the row belongs to the list, apart from the return value,
             // which tells about the check mark.
             bool found = false;
             EXPECT_TRUE(l.SetRowCheckByPointer(l.GetRowAt(3), true, &found));
             EXPECT_TRUE(found);
             // This row was never added to the list, so the call must fail and reset the flag that
             // the call before had set.
             CTestRow stranger(L"x");
             EXPECT_FALSE(l.SetRowCheckByPointer(&stranger, true, &found));
             EXPECT_FALSE(found);
         },
         {L"b", L"d"},
         {3}},
        {"all rows, once", false, [](CVListCtrl& l) { l.SetAllRowsCheck(true); }, {L"a", L"b", L"c", L"d"}, {kMany}},
        {"all rows, per row",
         true,
         [](CVListCtrl& l) { l.SetAllRowsCheck(true); },
         {L"a", L"b", L"c", L"d"},
         {0, 2, 3}},
        {"toggle all, once", false, [](CVListCtrl& l) { l.ToggleAllRowsCheck(); }, {L"a", L"c", L"d"}, {kMany}},
        {"toggle selected, per row", true, [](CVListCtrl& l) { l.ToggleSelectedRowsCheck(); }, {L"c"}, {1, 2}},
        {"selected set to their state: no change, no notification",
         false,
         [](CVListCtrl& l) {
             // State 0 under the mask LVIS_SELECTED deselects row c. Only b remains selected, and
             // it is checked already, so the next call has nothing to change.
             l.SetItemState(2, 0, LVIS_SELECTED);
             l.SetSelectedRowsCheck(true);
         },
         {L"b"},
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        list.DeleteAllRows();
        FillNames({L"a", L"b", L"c", L"d"}, {L"b"});
        list.SetCheckNotificationPerRow(c.perRow);
        Select({1, 2});
        c.change(list);
        EXPECT_EQ(c.checked, CheckedNames());
        // The list's count has to agree with the marks after every kind of change, including calls
        // that are refused.
        EXPECT_EQ(c.checked.size(), list.GetCheckedCount());
        EXPECT_EQ(c.notifications, CheckNotifications());
    }
}

// Each selected row flips on its own: a loses its mark while b gains one. A click on a check box
// differs, as it gives all selected rows the same state.
TEST_F(VListSelectionTest, SpaceTogglesEachSelectedRow)
{
    EnableCheckBoxes();
    FillNames({L"a", L"b", L"c"}, {L"a"});
    Select({0, 1});
    PressKey(Qt::Key_Space);
    EXPECT_EQ((Names{L"b"}), CheckedNames());
    EXPECT_EQ(1u, list.GetCheckedCount());
    // Two marks changed, yet no check notification is expected for the key.
    EXPECT_EQ((std::vector<UINT_PTR>{}), CheckNotifications());
}

TEST_F(VListSelectionTest, ClickOnACheckBox)
{
    EnableCheckBoxes();
    struct SCase
    {
        const char* label;
        std::vector<int> selected;
        int clicked;
        Names checked;
    };
    // Rows a, b, c; b is checked.
    const std::vector<SCase> cases = {
        {"one of several selected rows sets all to its new state", {0, 1, 2}, 1, {}},
        {"an unchecked one of several selected rows checks them all", {0, 1, 2}, 0, {L"a", L"b", L"c"}},
        {"a row outside the selection toggles alone", {0, 1}, 2, {L"b", L"c"}},
        {"the only selected row toggles", {1}, 1, {}},
    };
    // The first two cases differ only in the row clicked. Clicking the checked b turns it off, and
    // the other selected rows follow; clicking the unchecked a turns all three on. In the third
    // case c lies outside the selection, so a and b keep their state.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        list.DeleteAllRows();
        FillNames({L"a", L"b", L"c"}, {L"b"});
        Select(c.selected);
        // The state icon lies in the left part of the row's first column.
        LVHITTESTINFO probe;
        CRect row;
        ASSERT_TRUE(list.GetItemRect(c.clicked, &row, LVIR_BOUNDS));
        bool found = false;
        // The place of the icon is searched for, not assumed: x runs from the row's left edge at
        // half its height until the hit test names this row and its state icon. The loop stops
        // before pt is set again, so probe still holds the point that was hit.
        for (int x = row.left; x < row.left + 40 && !found; ++x) {
            probe.pt = CPoint(x, (row.top + row.bottom) / 2);
            found = list.HitTest(&probe) == c.clicked && probe.flags == LVHT_ONITEMSTATEICON;
        }
        ASSERT_TRUE(found);
        // The hit test works in client coordinates, but the mouse handler expects those of the
        // viewport.
        const QPoint viewport = list.ViewportFromClient(QPoint(probe.pt.x, probe.pt.y));
        list.OnViewMouse(NM_CLICK, viewport.x(), viewport.y());
        EXPECT_EQ(c.checked, CheckedNames());
        EXPECT_EQ(c.checked.size(), list.GetCheckedCount());
    }
    // A click on the label changes no check mark.
    list.DeleteAllRows();
    FillNames({L"a"});
    CRect label;
    ASSERT_TRUE(list.GetItemRect(0, &label, LVIR_LABEL));
    // Two pixels inside the right edge is within the label and well away from the check box.
    const QPoint inLabel = list.ViewportFromClient(QPoint(label.right - 2, (label.top + label.bottom) / 2));
    list.OnViewMouse(NM_CLICK, inLabel.x(), inLabel.y());
    EXPECT_TRUE(CheckedNames().empty());
}

// A step down swaps each selected row with the unselected one below it: with a and c selected, a
// passes b and c passes d. A selected row already at the edge stays, as e does in the second case,
// while b still moves.
TEST_F(VListSelectionTest, MovesTheSelectedRows)
{
    struct SCase
    {
        const char* label;
        std::vector<int> selected;
        bool (CVListCtrl::*move)();
        // True as soon as one row changes place. It is false with nothing selected, with every row
        // selected, or when the selection already lies where it should go.
        bool moved;
        Names order;
        Names selectedAfter;
    };
    // Rows a, b, c, d, e.
    const std::vector<SCase> cases = {
        {"down: S N S gives N S S",
         {0, 2},
         &CVListCtrl::MoveSelectedDown,
         true,
         {L"b", L"a", L"d", L"c", L"e"},
         {L"a", L"c"}},
        {"down: rows gathered at the end stay",
         {1, 4},
         &CVListCtrl::MoveSelectedDown,
         true,
         {L"a", L"c", L"b", L"d", L"e"},
         {L"b", L"e"}},
        {"up: rows gathered at the start stay",
         {0, 3},
         &CVListCtrl::MoveSelectedUp,
         true,
         {L"a", L"b", L"d", L"c", L"e"},
         {L"a", L"d"}},
        {"up with every row selected",
         {0, 1, 2, 3, 4},
         &CVListCtrl::MoveSelectedUp,
         false,
         {L"a", L"b", L"c", L"d", L"e"},
         {L"a", L"b", L"c", L"d", L"e"}},
        {"up with none selected", {}, &CVListCtrl::MoveSelectedUp, false, {L"a", L"b", L"c", L"d", L"e"}, {}},
        {"to top keeps their order",
         {1, 3},
         &CVListCtrl::MoveSelectedToTop,
         true,
         {L"b", L"d", L"a", L"c", L"e"},
         {L"b", L"d"}},
        {"to top with the first row only",
         {0},
         &CVListCtrl::MoveSelectedToTop,
         false,
         {L"a", L"b", L"c", L"d", L"e"},
         {L"a"}},
        {"to bottom keeps their order",
         {0, 2},
         &CVListCtrl::MoveSelectedToBottom,
         true,
         {L"b", L"d", L"e", L"a", L"c"},
         {L"a", L"c"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        list.DeleteAllRows();
        FillNames({L"a", L"b", L"c", L"d", L"e"});
        Select(c.selected);
        // The inner parentheses are needed because a call binds tighter than the member pointer
        // operator.
        EXPECT_EQ(c.moved, (list.*c.move)());
        EXPECT_EQ(c.order, RowNames());
        EXPECT_EQ(c.selectedAfter, SelectedNames());
    }
}

TEST_F(VListSelectionTest, TellsWhetherTheSelectionCanMove)
{
    struct SCase
    {
        std::vector<int> selected;
        // Rows 0 and 2 occur with both values. With true the selection can move up, since c has
        // the unselected b above it; with false moving up is refused, while moving down stays
        // possible.
        bool severalRows;
        bool up;
        bool down;
    };
    // Rows a, b, c, d.
    const std::vector<SCase> cases = {
        {{}, true, false, false},    {{1}, true, true, true},    {{0}, true, false, true},
        {{0, 1}, true, false, true}, {{0, 2}, true, true, true}, {{0, 2}, false, false, true},
        {{2, 3}, true, true, false}, {{1, 3}, true, true, true}, {{0, 1, 2, 3}, true, false, false},
    };
    // The rows are filled in once, because the queries move nothing and only the selection differs
    // between cases.
    FillNames({L"a", L"b", L"c", L"d"});
    // A block at the edge can't go further: rows 0 and 1 can't move up, nor rows 2 and 3 down.
    // Rows 1 and 3 can still move down, because b has the unselected c below it.
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.selected));
        Select(c.selected);
        EXPECT_EQ(c.up, list.CanMoveSelectionUp(c.severalRows));
        EXPECT_EQ(c.down, list.CanMoveSelectionDown(c.severalRows));
    }
}

// At most one row carries the highlight. The index the list reports and the LVIS_DROPHILITED state
// of the rows must agree after each change.
TEST_F(VListSelectionTest, DropHighlightMovesBetweenRows)
{
    FillNames({L"a", L"b", L"c"});
    EXPECT_TRUE(list.SetDropHighlight(1, true));
    EXPECT_EQ(1, list.GetDropHighlight());
    EXPECT_EQ(LVIS_DROPHILITED, list.GetItemState(1, LVIS_DROPHILITED));
    // Highlighting the row that already has the highlight counts as success.
    EXPECT_TRUE(list.SetDropHighlight(1, false));
    EXPECT_TRUE(list.SetDropHighlight(2, true));
    EXPECT_EQ(0u, list.GetItemState(1, LVIS_DROPHILITED));
    EXPECT_EQ(LVIS_DROPHILITED, list.GetItemState(2, LVIS_DROPHILITED));
    // Index -1 takes the highlight away, and the getter then reports -1 too.
    EXPECT_TRUE(list.SetDropHighlight(-1, true));
    EXPECT_EQ(-1, list.GetDropHighlight());
    EXPECT_EQ(0u, list.GetItemState(2, LVIS_DROPHILITED));
    // Past the end only the old highlight goes.
    EXPECT_TRUE(list.SetDropHighlight(0, false));
    EXPECT_TRUE(list.SetDropHighlight(7, false));
    EXPECT_EQ(-1, list.GetDropHighlight());
    EXPECT_EQ(0u, list.GetItemState(0, LVIS_DROPHILITED));
}

TEST_F(VListSelectionTest, TypeToFindMatchesTheStartOfTheFirstDisplayedColumn)
{
    FillNames({L"a", L"Abc", L"b", L"abd"});
    struct SCase
    {
        const wchar_t* text;
        int start;
        LRESULT found;
    };
    // The start row itself is searched: "a" from 1 finds Abc at 1. The search wraps, so "abc" from
    // 2 comes back to 1, and a start of 99, beyond the four rows, begins again at the top. Case is
    // ignored, as "AB" from 2 finds abd at 3.
    const std::vector<SCase> cases = {
        {L"ab", 0, 1}, {L"AB", 2, 3}, {L"ab", 99, 1}, {L"a", 1, 1}, {L"x", 0, -1}, {L"abc", 2, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        NMLVFINDITEMW find;
        find.hdr.code = LVN_ODFINDITEMW;
        find.iStart = c.start;
        find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
        find.lvfi.psz = c.text;
        LRESULT result = 0;
        // The return value says that the notification was handled; the row found, or -1, comes
        // through result.
        ASSERT_TRUE(list.OnInputNotify(&find.hdr, &result));
        EXPECT_EQ(c.found, result);
    }
    NMLVFINDITEMW byParam;
    byParam.hdr.code = LVN_ODFINDITEMW;
    // A search by item data instead of text is answered too, but with no match.
    byParam.lvfi.flags = LVFI_PARAM;
    LRESULT result = 0;
    ASSERT_TRUE(list.OnInputNotify(&byParam.hdr, &result));
    EXPECT_EQ(-1, result);

    // The column first in display order is searched: the size column holds no values.
    std::vector<int> order{1, 0, 2};
    // Position 0 now shows column 1. The text "a" equals the name in row 0, so finding nothing
    // proves that the name column is no longer searched.
    ASSERT_TRUE(list.SetColumnOrderArray(3, order.data()));
    NMLVFINDITEMW find;
    find.hdr.code = LVN_ODFINDITEMW;
    find.iStart = 0;
    find.lvfi.flags = LVFI_STRING;
    find.lvfi.psz = L"a";
    ASSERT_TRUE(list.OnInputNotify(&find.hdr, &result));
    EXPECT_EQ(-1, result);
}

TEST_F(VListSelectionTest, TypeToFindFoldsCaseBeyondAscii)
{
    FillNames({L"a", L"\u00C9lan", L"\u00FFes", L"\u03C3\u03C2"});
    struct SCase
    {
        const wchar_t* text;
        LRESULT found;
    };
    // The pairs need more than ASCII rules: the capital of U+00FF is U+0178, outside Latin-1. Both
    // small sigmas, U+03C3 and U+03C2, share the capital U+03A3, so merely lowering the case would
    // miss row 3. Accents still count, hence a plain e finds nothing.
    const std::vector<SCase> cases = {
        {L"\u00E9L", 1},
        {L"\u0178E", 2},
        {L"\u03A3\u03A3", 3},
        {L"e", -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        NMLVFINDITEMW find;
        find.hdr.code = LVN_ODFINDITEMW;
        find.iStart = 0;
        find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
        find.lvfi.psz = c.text;
        LRESULT result = 0;
        ASSERT_TRUE(list.OnInputNotify(&find.hdr, &result));
        EXPECT_EQ(c.found, result);
    }
}

TEST_F(VListSelectionTest, TypingSelectsTheMatchingRow)
{
    FillNames({L"apple", L"banana", L"cherry"});
    list.View()->setFocus();
    // The two keys must be joined into one search text, as "h" alone matches no row.
    QTest::keyClicks(list.View(), "ch");
    EXPECT_EQ((Names{L"cherry"}), SelectedNames());
}

TEST_F(VListSelectionTest, SelectionKeys)
{
    FillNames({L"a", L"b", L"c", L"d"});
    struct SCase
    {
        const char* label;
        std::vector<int> before;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Names after;
    };
    const std::vector<SCase> cases = {
        {"Ctrl+A selects all", {1}, Qt::Key_A, Qt::ControlModifier, {L"a", L"b", L"c", L"d"}},
        {"Ctrl+Shift+A is not ours", {1}, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, {L"b"}},
        {"Ctrl+I with none selects all", {}, Qt::Key_I, Qt::ControlModifier, {L"a", L"b", L"c", L"d"}},
        {"Ctrl+I with all deselects all", {0, 1, 2, 3}, Qt::Key_I, Qt::ControlModifier, {}},
        {"Ctrl+I inverts", {0, 2}, Qt::Key_I, Qt::ControlModifier, {L"b", L"d"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        Select(c.before);
        PressKey(c.key, c.modifiers);
        EXPECT_EQ(c.after, SelectedNames());
    }
}

// The message needs three things together: a code set by SetNotifyDeleteKey, a selected row and no
// Ctrl key. The steps below add them one at a time.
TEST_F(VListSelectionTest, DeleteKeyTellsTheParentWhenARowIsSelected)
{
    FillNames({L"a", L"b"});
    PressKey(Qt::Key_Delete);
    EXPECT_TRUE(parent.WithCode(kCodeDeleteKey).empty());

    list.SetNotifyDeleteKey(kCodeDeleteKey);
    // Drops what the first press left behind, so the check for LVN_KEYDOWN sees only the press
    // made after the code was set.
    parent.notifications.clear();
    PressKey(Qt::Key_Delete);
    EXPECT_TRUE(parent.WithCode(kCodeDeleteKey).empty());
    EXPECT_TRUE(parent.WithCode(LVN_KEYDOWN).empty());

    Select({1});
    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(parent.WithCode(kCodeDeleteKey).empty());
    PressKey(Qt::Key_Delete);
    const auto sent = parent.WithCode(kCodeDeleteKey);
    ASSERT_EQ(1u, sent.size());
    // Here the source id is that of the list, unlike the check notifications, which carry a row
    // index.
    EXPECT_EQ(kListId, sent[0].idFrom);
    // The list only reports the key; both rows are still there, and deleting is left to the
    // parent.
    EXPECT_EQ(2u, list.GetRowCount());
}

TEST_F(VListSelectionTest, WheelScrollsTheSystemsLinesLessTheListsOwn)
{
    std::vector<SRowSpec> specs;
    // Enough rows that the view can scroll in either case.
    for (int i = 0; i < 200; ++i)
        specs.push_back({L"row" + std::to_wstring(i), std::nullopt});
    Fill(specs);
    list.SetNotifyVScroll(kCodeVScroll);
    list.SetNotifyHScroll(kCodeHScroll);
    // The line count is a setting beyond this list, so the old value is kept and put back for
    // whatever runs afterwards.
    UINT savedLines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &savedLines, 0));
    struct SCase
    {
        UINT lines;
        short delta;
        WORD keys;
        std::size_t vertical;
        std::size_t horizontal;
    };
    // The expected count is lines times notches, less one: 3 lines and one notch of 120 give 2,
    // two notches give 5, and 1 line gives 0. The sign of the delta doesn't alter the count. The
    // key flag 0x0008 turns the same two messages into horizontal ones.
    const std::vector<SCase> cases = {
        {1, -120, 0, 0, 0}, {3, -120, 0, 2, 0}, {3, -240, 0, 5, 0}, {3, 120, 0, 2, 0}, {3, -120, 0x0008, 0, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.lines);
        SCOPED_TRACE(c.delta);
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.lines, nullptr, 0);
        // Each count must cover one wheel message only.
        parent.notifications.clear();
        const WPARAM wParam = WheelParam(c.keys, c.delta);
        ::SendMessageW(list.GetSafeHwnd(), 0x020A, wParam, 0);
        EXPECT_EQ(c.vertical, parent.WithCode(kCodeVScroll).size());
        EXPECT_EQ(c.horizontal, parent.WithCode(kCodeHScroll).size());
    }
    // The loop uses EXPECT, which doesn't leave the test, so this line is reached even after a
    // failed case.
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, savedLines, nullptr, 0);

    // Two line-down messages move the view two rows.
    list.EnsureVisible(0, FALSE);
    const int top = list.GetTopIndex();
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
    ::SendMessageW(list.GetSafeHwnd(), 0x020A, WheelParam(0, -120), 0);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, savedLines, nullptr, 0);
    EXPECT_EQ(top + 2, list.GetTopIndex());
}

TEST_F(VListSelectionTest, VisibleRangeAndIndices)
{
    // The value 42 has to vanish: for an empty list the call returns 0 and clears the vector.
    std::vector<std::uint64_t> indices{42};
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    EXPECT_FALSE(list.GetVisibleRange(first, last));
    EXPECT_EQ(0u, list.GetVisibleRowIndices(indices));
    EXPECT_TRUE(indices.empty());

    FillNames({L"a", L"b", L"c"});
    ASSERT_TRUE(list.GetVisibleRange(first, last));
    EXPECT_EQ(0u, first);
    // The range includes its last row, so three visible rows give 0 to 2.
    EXPECT_EQ(2u, last);
    EXPECT_EQ(3u, list.GetVisibleRowIndices(indices));
    EXPECT_EQ((std::vector<std::uint64_t>{0, 1, 2}), indices);
    // Starts at a wrong value, so that a top index of 0 must really have been written.
    std::uint64_t top = 9;
    EXPECT_TRUE(list.GetTopIndex(top, false));
    EXPECT_EQ(0u, top);
    EXPECT_TRUE(list.RedrawRow(list.GetRowAt(1), false));
    CTestRow stranger(L"x");
    EXPECT_FALSE(list.RedrawRow(&stranger, false));
    EXPECT_TRUE(list.RedrawCell(1, kColSize, true));
    // A hidden column has no cell to redraw, so the call that succeeded just before now fails.
    list.HideColumn(kColSize);
    EXPECT_FALSE(list.RedrawCell(1, kColSize, true));
    EXPECT_FALSE(list.RedrawItem(3, false));
}

// The regions the viewport is asked to paint.
class CPaintRecorder : public QObject
{
public:
    // Collects the union of all paints, so several small ones are judged together.
    QRegion painted;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(VListSelectionTest, RedrawingACellRepaintsOnlyThatCell)
{
    Fill({{L"a", 1u}, {L"b", 2u}, {L"c", 3u}});
    QWidget* viewport = list.View()->viewport();
    // Lets the paints still due from filling the list finish first; recorded later, they would
    // count as painting beyond the cell.
    QTest::qWait(50);
    CPaintRecorder recorder;
    viewport->installEventFilter(&recorder);
    ASSERT_TRUE(static_cast<CTestRow*>(list.GetRowAt(1))->SetColumn<unsigned int>(kColSize, 7u));
    ASSERT_TRUE(list.RedrawCell(1, kColSize, false));
    // A repaint is delivered through the event loop, so it must run before the recorder is taken
    // off.
    QApplication::processEvents();
    viewport->removeEventFilter(&recorder);

    // The model counts columns by position, so the column id has to be translated first.
    const QModelIndex cell = list.View()->model()->index(1, static_cast<int>(list.GetColumnIndexById(kColSize)));
    const QRect area = list.View()->visualRect(cell);
    // Without any paint the test would prove nothing about its extent, so this is checked first.
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(area.contains(recorder.painted.boundingRect())) << "painted beyond the cell";
}

} // namespace
