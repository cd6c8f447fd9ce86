/*
 * Drives a Win32-style list control in report and owner-data mode, through its own calls, through
 * LVM_ messages and through the QTableView and model beneath it. The fixture opens a parent window
 * and creates the list inside it. The list asks for cell text when a cell is read or painted: the
 * request goes to the parent as a WM_NOTIFY, and the parent writes the text and records that it
 * was asked. State changes and clicks reach the same parent and land in its vectors, so tests
 * empty a vector just before the step they check. Columns and an item count have to be set before
 * there are cells to ask for.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kListId = 42;
constexpr RECT kRect{0, 0, 400, 300};

struct ItemChange
{
    int item = 0;
    UINT oldState = 0;
    UINT newState = 0;
    // Lets a test compare a whole vector of changes with EXPECT_EQ, which checks their number and
    // order as well as their values.
    bool operator==(const ItemChange& other) const = default;
};

// A parent that answers the list's display requests with "r<row>c<column>" and records
// every notification it gets.
class CListParent : public CWnd
{
public:
    // Row and column of each display request, in the order of arrival. Repeated reads of a cell
    // are kept, so the size counts requests and not distinct cells.
    std::vector<std::pair<int, int>> requests;
    std::vector<ItemChange> changes;
    std::vector<NMITEMACTIVATE> activations;
    std::vector<NMLISTVIEW> columnClicks;
    // The code of each notification of whatever kind, in order of arrival. It shows how
    // notifications of different kinds follow each other, which the separate vectors cannot.
    std::vector<UINT> codes;
    // Sender and id of the latest notification only; each new one overwrites them.
    HWND lastSender = nullptr;
    UINT_PTR lastId = 0;
    // Overrides the answer for one column.
    int unusualColumn = -1;
    enum class EAnswer
    {
        // The text fills the whole buffer and leaves no room for a terminator, so the list must
        // stop reading at the buffer size.
        FillUnterminated,
        // The item's text pointer is redirected to a string of the parent's, and the buffer that
        // came with the request stays unused.
        OwnPointer,
        // Text is written, but LVIF_TEXT is taken out of the mask; the list then has to show an
        // empty cell.
        ClearTextMask
    } answer = EAnswer::FillUnterminated;

    // Records the notification first and then sorts it by code. The structures behind lParam
    // belong to the sender, so whatever a test reads later is copied here by value.
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        lastSender = hdr->hwndFrom;
        lastId = wParam;
        codes.push_back(hdr->code);
        switch (hdr->code) {
        case LVN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            requests.emplace_back(info->item.iItem, info->item.iSubItem);
            // With the default of -1 no column matches, and each cell gets the regular answer,
            // such as "r12c2" for row 12 and column 2.
            if (info->item.iSubItem == unusualColumn)
                AnswerUnusual(info->item);
            else
                std::swprintf(info->item.pszText, static_cast<std::size_t>(info->item.cchTextMax), L"r%dc%d",
                              info->item.iItem, info->item.iSubItem);
            break;
        }
        case LVN_ITEMCHANGED: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            // Runs inside the notification, so a change of anything but state fails whichever test
            // is running, without ending it.
            EXPECT_EQ(nm->uChanged, LVIF_STATE);
            changes.push_back({nm->iItem, nm->uOldState, nm->uNewState});
            break;
        }
        case LVN_COLUMNCLICK:
            columnClicks.push_back(*reinterpret_cast<NMLISTVIEW*>(hdr));
            break;
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
            activations.push_back(*reinterpret_cast<NMITEMACTIVATE*>(hdr));
            break;
        default:
            break;
        }
        return 0;
    }

    void AnswerUnusual(LVITEM& item)
    {
        // Static because the list reads the text after this handler has returned; a local array
        // would be gone by then.
        static wchar_t own[] = L"answered from the owner's own text";
        switch (answer) {
        case EAnswer::FillUnterminated:
            std::fill_n(item.pszText, item.cchTextMax, L'x');
            break;
        case EAnswer::OwnPointer:
            item.pszText = own;
            break;
        case EAnswer::ClearTextMask:
            std::wcscpy(item.pszText, L"ignored");
            item.mask &= ~LVIF_TEXT;
            break;
        }
    }

    // Collapses the requests of several columns into one entry per row. The set is sorted, so its
    // first and last elements are the lowest and highest row asked for; both may be read only when
    // something was requested.
    std::set<int> RequestedRows() const
    {
        std::set<int> rows;
        for (const auto& [row, column] : requests)
            rows.insert(row);
        return rows;
    }

    DECLARE_MESSAGE_MAP()
};

// WM_NOTIFY is mapped as a plain message, so one handler gets every code, with the control id in
// wParam.
BEGIN_MESSAGE_MAP(CListParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CListParent::OnNotify)
END_MESSAGE_MAP()

// A list that answers its own display requests and column clicks, as an owner-data list
// control class does, so its parent never sees them.
class CSelfAnsweringList : public CListCtrl
{
public:
    int ownRequests = 0;
    int ownColumnClicks = 0;

protected:
    // TRUE marks the notification as handled and ends its way here. FALSE for all other codes lets
    // them go on to the parent.
    BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult) override
    {
        if (pNMHDR->code == LVN_GETDISPINFOW) {
            ++ownRequests;
            auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
            std::wcscpy(info->item.pszText, L"own");
            return TRUE;
        }
        if (pNMHDR->code == LVN_COLUMNCLICK) {
            ++ownColumnClicks;
            return TRUE;
        }
        return FALSE;
    }
};

class ListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent comes first because the list is created as its child. A failed ASSERT in
        // SetUp keeps the test body from running on a missing window.
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        ASSERT_TRUE(
            list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, kListId));
        // Page size and viewport geometry are read by the tests, so the window has to be on screen
        // before they start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }

    // Column i gets the subitem number 100 + i, different from its index on purpose for the
    // checks: a request or click that reported the subitem number instead of the index would show
    // at once.
    void AddColumns(int count, int width = 80)
    {
        for (int i = 0; i < count; ++i) {
            const std::wstring name = L"Column " + std::to_wstring(i);
            ASSERT_EQ(list.InsertColumn(i, name.c_str(), LVCFMT_LEFT, width, 100 + i), i);
        }
    }

    QTableView* View() const { return qobject_cast<QTableView*>(list.GetWidget()); }
    QAbstractItemModel* Model() const { return View()->model(); }

    // Paints the list now, as the first paint after showing it would.
    void Paint()
    {
        // Forgets earlier requests, so that afterwards the vector holds only what this paint asked
        // for.
        parent.requests.clear();
        View()->grab();
    }

    // Walks the selection as feature code does: the search starts after the given item, so -1
    // begins at item 0 and each hit is the next start. The rows come out in ascending order.
    std::vector<int> SelectedByGetNextItem() const
    {
        std::vector<int> rows;
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }

    // Declared before the list, so it is destroyed after it and outlives its child.
    CListParent parent;
    CListCtrl list;
};

// Shows that the cost of a paint follows the page and not the item count. The list is checked at
// its start, at its end and after a jump back up.
TEST_F(ListCtrlTest, MillionItemsAskOnlyForTheVisibleCells)
{
    constexpr int kItems = 1'000'000;
    AddColumns(3);
    ASSERT_TRUE(list.SetItemCountEx(kItems, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL));
    EXPECT_EQ(list.GetItemCount(), kItems);
    // Setting the count alone asks for no text; the requests begin with the paint.
    EXPECT_TRUE(parent.requests.empty());

    Paint();
    const int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 0);
    EXPECT_EQ(list.GetTopIndex(), 0);
    ASSERT_FALSE(parent.requests.empty());
    const std::set<int> firstPage = parent.RequestedRows();
    EXPECT_EQ(*firstPage.begin(), 0);
    // Rows 0 to perPage are one more than a full page, which allows for a row cut off at the
    // bottom edge. With 10 rows per page and 3 columns, the limit below is 33 requests.
    EXPECT_LE(*firstPage.rbegin(), perPage);
    EXPECT_LE(parent.requests.size(), static_cast<std::size_t>(3 * (perPage + 1)));
    EXPECT_EQ(parent.lastSender, list.GetSafeHwnd());
    EXPECT_EQ(parent.lastId, kListId);

    ASSERT_TRUE(list.EnsureVisible(kItems - 1, FALSE));
    Paint();
    // The last item becomes the last full row: with 10 rows per page the top is 999,990.
    EXPECT_EQ(list.GetTopIndex(), kItems - perPage);
    const std::set<int> lastPage = parent.RequestedRows();
    EXPECT_GE(*lastPage.begin(), kItems - perPage - 1);
    EXPECT_EQ(*lastPage.rbegin(), kItems - 1);

    ASSERT_TRUE(list.EnsureVisible(10, FALSE));
    // Item 10 lies above the page shown, so it becomes the top row instead of the bottom one.
    EXPECT_EQ(list.GetTopIndex(), 10);
    Paint();
    EXPECT_EQ(*parent.RequestedRows().begin(), 10);

    // A visible cell reads what the owner answers, through the column's index.
    EXPECT_EQ(Model()->data(Model()->index(12, 2)).toString(), QStringLiteral("r12c2"));
}

// Reads one cell through the model under each unusual answer. Only column 1 is answered that way.
TEST_F(ListCtrlTest, DisplayTextIsBoundedAndMayComeFromTheOwner)
{
    AddColumns(2);
    list.SetItemCountEx(5);
    parent.unusualColumn = 1;
    const QModelIndex cell = Model()->index(3, 1);

    parent.answer = CListParent::EAnswer::FillUnterminated;
    // Exactly the buffer's length in characters has to arrive, neither cut by one nor read past
    // the end.
    EXPECT_EQ(Model()->data(cell).toString(), QString(CListCtrl::kDisplayTextMax, QLatin1Char('x')));
    parent.answer = CListParent::EAnswer::OwnPointer;
    EXPECT_EQ(Model()->data(cell).toString(), QStringLiteral("answered from the owner's own text"));
    parent.answer = CListParent::EAnswer::ClearTextMask;
    EXPECT_TRUE(Model()->data(cell).toString().isEmpty());

    // Beyond the item count or the columns nobody is asked.
    parent.requests.clear();
    // With 5 items the last row is 4, so row 5 gives an invalid index and the model returns no
    // value at all, unlike the empty text above.
    EXPECT_FALSE(Model()->data(Model()->index(5, 0)).isValid());
    EXPECT_TRUE(parent.requests.empty());
}

TEST_F(ListCtrlTest, RedrawAndShrinkAskOnlyForRowsThatExist)
{
    AddColumns(1);
    list.SetItemCountEx(100);
    Paint();
    // Item 50 is selected so that the shrink to 3 items has a state to drop. Its own notification
    // is cleared next, or the later check for silence would see it.
    ASSERT_TRUE(list.SetItemState(50, LVIS_SELECTED, LVIS_SELECTED));
    parent.changes.clear();

    // A range whose end is before its start is refused.
    EXPECT_FALSE(list.RedrawItems(4, 2));
    EXPECT_TRUE(list.RedrawItems(0, 2));
    // The platform tells nothing about items a smaller count drops.
    ASSERT_TRUE(list.SetItemCountEx(3, 0));
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    Paint();
    EXPECT_EQ(parent.RequestedRows(), (std::set<int>{0, 1, 2}));
    // Item 3 is the first one past the end now that only 0 to 2 exist.
    EXPECT_FALSE(list.EnsureVisible(3, FALSE));
    EXPECT_FALSE(list.SetItemCountEx(-1, 0));
}

// Each step starts from the scroll position the one before it left, so the order of the steps is
// part of the expected values.
TEST_F(ListCtrlTest, EnsureVisibleScrollsOnlyWhenNeeded)
{
    AddColumns(1);
    list.SetItemCountEx(1000);
    Paint();
    const int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 2);
    // Whether a row below the page is cut depends on the font; the case runs only then.
    const bool lastIsCut = View()->viewport()->height() % View()->verticalHeader()->defaultSectionSize() != 0;

    struct Step
    {
        int item;
        BOOL partialOK;
        int top;
    };
    // An item below the page is scrolled to the bottom, one above it to the top, and one inside it
    // moves nothing. With 10 rows per page, item 200 gives top 191; item 150 is above that and
    // becomes the top itself; item 151 is then already visible.
    std::vector<Step> steps = {
        {perPage - 1, FALSE, 0}, {200, FALSE, 200 - perPage + 1}, {150, FALSE, 150},
        {151, FALSE, 150},       {999, TRUE, 1000 - perPage},     {0, FALSE, 0},
    };
    if (lastIsCut) {
        // Item perPage is the first row after the full ones and shows only in part. That is enough
        // with partialOK, so the top stays 0; without it the list scrolls by a single row. Both
        // steps go right after the first, while the top is still 0.
        steps.insert(steps.begin() + 1, {perPage, TRUE, 0});
        steps.insert(steps.begin() + 2, {perPage, FALSE, 1});
    }
    for (const Step& step : steps) {
        ASSERT_TRUE(list.EnsureVisible(step.item, step.partialOK));
        EXPECT_EQ(list.GetTopIndex(), step.top) << step.item << " " << step.partialOK;
        EXPECT_EQ(list.SendMessage(LVM_GETTOPINDEX), step.top);
    }
    EXPECT_EQ(list.SendMessage(LVM_GETCOUNTPERPAGE), perPage);
}

// A list class that handles its own display requests still gives the view the right text, and the
// parent's record stays empty.
TEST_F(ListCtrlTest, ParentSeesNothingTheListAnswersItself)
{
    CSelfAnsweringList own;
    ASSERT_TRUE(own.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, 7));
    own.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    own.SetItemCountEx(10);
    parent.requests.clear();
    auto* view = qobject_cast<QTableView*>(own.GetWidget());
    EXPECT_EQ(view->model()->data(view->model()->index(1, 0)).toString(), QStringLiteral("own"));
    // One read of one cell makes one request.
    EXPECT_EQ(own.ownRequests, 1);
    EXPECT_TRUE(parent.requests.empty());
}

// One SetItemState call and the result it should return. Only the bits in mask are changed; state
// gives their new values.
struct StateOp
{
    int item;
    UINT state;
    UINT mask;
    BOOL result = TRUE;
};

// A run of calls and what must hold after the last one. A focused value of -1 means that no item
// has the focus, and changes lists the parent's notifications in the order they arrive.
struct StateCase
{
    const char* name;
    std::vector<StateOp> ops;
    std::vector<int> selected;
    int focused;
    std::vector<ItemChange> changes;
    // Stands for the full list of rows, 0 to 19 here, which the test fills in instead of spelling
    // it out in the table.
    bool everyItemSelected = false;
};

TEST_F(ListCtrlTest, ItemStatesRoundTripAndNotifyTheParent)
{
    constexpr int kItems = 20;
    constexpr UINT SEL = LVIS_SELECTED;
    constexpr UINT FOC = LVIS_FOCUSED;
    // Item -1 addresses all items and yields one notification that also carries -1, not one per
    // item. When focus and selection are set together, the selection is told first, then the old
    // item's loss of focus, then the new item's gain: item 6 goes from 0 to SEL, item 4 loses FOC,
    // and item 6 goes on to SEL and FOC.
    const std::vector<StateCase> cases = {
        {"select one", {{5, SEL, SEL}}, {5}, -1, {{5, 0, SEL}}},
        {"select two, deselect one",
         {{2, SEL, SEL}, {9, SEL, SEL}, {2, 0, SEL}},
         {9},
         -1,
         {{2, 0, SEL}, {9, 0, SEL}, {2, SEL, 0}}},
        {"selecting again changes nothing", {{4, SEL, SEL}, {4, SEL, SEL}}, {4}, -1, {{4, 0, SEL}}},
        {"focus moves",
         {{4, FOC, FOC}, {6, FOC | SEL, FOC | SEL}},
         {6},
         6,
         {{4, 0, FOC}, {6, 0, SEL}, {4, FOC, 0}, {6, SEL, SEL | FOC}}},
        {"focus removed", {{3, FOC, FOC}, {3, 0, FOC}}, {}, -1, {{3, 0, FOC}, {3, FOC, 0}}},
        {"mask limits the change", {{8, SEL | FOC, SEL}}, {8}, -1, {{8, 0, SEL}}},
        {"all items", {{-1, SEL, SEL}}, {}, -1, {{-1, 0, SEL}}, true},
        {"all then none", {{-1, SEL, SEL}, {-1, 0, SEL}}, {}, -1, {{-1, 0, SEL}, {-1, SEL, 0}}},
        {"out of range", {{kItems, SEL, SEL, FALSE}, {-2, SEL, SEL, FALSE}}, {}, -1, {}},
    };
    AddColumns(2);
    list.SetItemCountEx(kItems);

    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one list, so states left by the previous case are removed first. The
        // removal can notify too, which is why the record is cleared after it and not before.
        list.SetItemState(-1, 0, SEL | FOC);
        parent.changes.clear();
        for (const StateOp& op : c.ops)
            EXPECT_EQ(list.SetItemState(op.item, op.state, op.mask), op.result);
        EXPECT_EQ(parent.changes, c.changes);

        std::vector<int> expected = c.selected;
        for (int i = 0; c.everyItemSelected && i < kItems; ++i)
            expected.push_back(i);
        EXPECT_EQ(SelectedByGetNextItem(), expected);
        EXPECT_EQ(list.GetSelectedCount(), expected.size());
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.focused);
        // Checks the unselected items as well, so a state that leaked to a neighbour is found.
        for (int i = 0; i < kItems; ++i) {
            const bool isSelected = std::find(expected.begin(), expected.end(), i) != expected.end();
            const UINT state = (isSelected ? SEL : 0u) | (i == c.focused ? FOC : 0u);
            ASSERT_EQ(list.GetItemState(i, SEL | FOC), state) << "item " << i;
        }
    }
}

// Removing a run of items closes the gap: the states behind it move up by its length and those
// inside it vanish. The parent hears nothing of this, though items change their numbers.
TEST_F(ListCtrlTest, DeletedItemRangesTakeTheirStatesAlongAndTellNothing)
{
    constexpr int kItems = 20;
    struct Case
    {
        const char* name;
        int first, last;
        BOOL result;
        std::vector<int> selected; // afterwards
        int focused;
        // Where the drop highlight of item 12 should be afterwards.
        int lit;
    };
    // Before each case: 2, 7, 8 and 15 selected, 15 focused, 12 drop-highlighted.
    const std::vector<Case> cases = {
        {"in front of every state", 0, 1, TRUE, {0, 5, 6, 13}, 13, 10},
        {"a selected run", 7, 8, TRUE, {2, 13}, 13, 10},
        // The focus goes to the item in front of the run.
        {"the focused item", 14, 15, TRUE, {2, 7, 8}, 13, 12},
        {"behind every state", 16, 19, TRUE, {2, 7, 8, 15}, 15, 12},
        {"beyond the items", 18, 20, FALSE, {2, 7, 8, 15}, 15, 12},
        {"backwards", 5, 4, FALSE, {2, 7, 8, 15}, 15, 12},
    };
    AddColumns(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.SetItemCountEx(kItems);
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
        for (int item : {2, 7, 8, 15})
            list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(15, LVIS_FOCUSED, LVIS_FOCUSED);
        list.SetItemState(12, LVIS_DROPHILITED, LVIS_DROPHILITED);
        parent.changes.clear();
        // Stays -1 when the callback never runs, which is what a refused range must lead to.
        int ownerRemoved = -1;
        EXPECT_EQ(list.DeleteItemRange(c.first, c.last, [&] { ownerRemoved = list.GetItemCount(); }), c.result);
        // The owner's rows go while the window still counts the items.
        EXPECT_EQ(ownerRemoved, c.result ? kItems : -1);
        EXPECT_EQ(list.GetItemCount(), c.result ? kItems - (c.last - c.first + 1) : kItems);
        EXPECT_EQ(SelectedByGetNextItem(), c.selected);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.focused);
        EXPECT_EQ(list.GetItemState(c.lit, LVIS_DROPHILITED), static_cast<UINT>(LVIS_DROPHILITED));
        EXPECT_TRUE(parent.changes.empty());
        list.SetItemCountEx(0);
    }
}

// The mirror image of deletion: states at or behind the insertion point move down by the number of
// new items, and the new items start without any.
TEST_F(ListCtrlTest, InsertedItemRangesMoveTheStatesBehindAndTellNothing)
{
    constexpr int kItems = 20;
    struct Case
    {
        const char* name;
        int first, count;
        BOOL result;
        std::vector<int> selected; // afterwards
        int focused;
        int lit;
    };
    // Before each case: 2, 7, 8 and 15 selected, 15 focused, 12 drop-highlighted.
    const std::vector<Case> cases = {
        {"in front of every state", 0, 2, TRUE, {4, 9, 10, 17}, 17, 14},
        // The new item is not selected with the run it splits.
        {"inside a selected run", 8, 1, TRUE, {2, 7, 9, 16}, 16, 13},
        {"at the focused item", 15, 1, TRUE, {2, 7, 8, 16}, 16, 12},
        {"at the end", 20, 3, TRUE, {2, 7, 8, 15}, 15, 12},
        {"beyond the items", 21, 1, FALSE, {2, 7, 8, 15}, 15, 12},
        {"no items", 3, 0, FALSE, {2, 7, 8, 15}, 15, 12},
        {"in front of the first", -1, 1, FALSE, {2, 7, 8, 15}, 15, 12},
    };
    AddColumns(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.SetItemCountEx(kItems);
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
        for (int item : {2, 7, 8, 15})
            list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(15, LVIS_FOCUSED, LVIS_FOCUSED);
        list.SetItemState(12, LVIS_DROPHILITED, LVIS_DROPHILITED);
        parent.changes.clear();
        // As with deletion, -1 remains if a refused call never runs the callback.
        int ownerInserted = -1;
        EXPECT_EQ(list.InsertItemRange(c.first, c.count, [&] { ownerInserted = list.GetItemCount(); }), c.result);
        // The owner's rows come while the window still counts the items before.
        EXPECT_EQ(ownerInserted, c.result ? kItems : -1);
        EXPECT_EQ(list.GetItemCount(), c.result ? kItems + c.count : kItems);
        EXPECT_EQ(SelectedByGetNextItem(), c.selected);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.focused);
        EXPECT_EQ(list.GetItemState(c.lit, LVIS_DROPHILITED), static_cast<UINT>(LVIS_DROPHILITED));
        EXPECT_TRUE(parent.changes.empty());
        list.SetItemCountEx(0);
    }
}

// The start item itself is never a result, so a search from 7 does not find 7 again and one from
// the last item finds nothing.
TEST_F(ListCtrlTest, GetNextItemSearchesAfterTheStart)
{
    AddColumns(1);
    list.SetItemCountEx(10);
    for (int i : {1, 2, 3, 7})
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(7, LVIS_FOCUSED, LVIS_FOCUSED);

    struct Case
    {
        int start;
        int flags;
        int expected;
    };
    // Combined flags must all hold for the same item. Item 7 is both focused and selected, so it
    // is found although item 1 is selected earlier.
    const std::vector<Case> cases = {
        {-1, LVNI_SELECTED, 1},
        {2, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, 7},
        {7, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 7},
        {7, LVNI_FOCUSED, -1},
        {-1, LVNI_FOCUSED | LVNI_SELECTED, 7},
        {-1, LVNI_ALL, 0},
        {4, LVNI_ALL, 5},
        {9, LVNI_ALL, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetNextItem(c.start, c.flags), c.expected) << c.start << " " << c.flags;
    EXPECT_EQ(list.GetSelectedCount(), 4u);

    // Item 7 keeps the focus but is no longer selected, so the combined search now fails. Items 1,
    // 2 and 3 remain, hence the count of 3 below.
    list.SetItemState(7, 0, LVIS_SELECTED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED), -1);

    // The same through the messages that feature code sends.
    EXPECT_EQ(list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(list.SendMessage(LVM_GETSELECTEDCOUNT), 3);
    EXPECT_EQ(list.SendMessage(LVM_GETITEMCOUNT), 10);
    LVITEM item;
    item.state = LVIS_SELECTED;
    item.stateMask = LVIS_SELECTED;
    // The item number travels in wParam, while the structure carries the new bits and the mask
    // that limits them.
    EXPECT_EQ(list.SendMessage(LVM_SETITEMSTATE, 9, reinterpret_cast<LPARAM>(&item)), TRUE);
    EXPECT_EQ(list.SendMessage(LVM_GETITEMSTATE, 9, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
}

// Real mouse events go to the view's viewport, and the selection, the focus and the notifications
// are checked together.
TEST_F(ListCtrlTest, MouseClicksSelectAndNotify)
{
    AddColumns(2);
    list.SetItemCountEx(10);
    QTableView* view = View();
    const QPoint onRow3 = view->visualRect(Model()->index(3, 1)).center();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onRow3);
    // The click may be delivered only after mouseClick has returned, so the test runs the event
    // loop until it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parent.activations.empty(); }, 5000));
    // Refers into the vector, so it must not be used after the clear further down.
    const NMITEMACTIVATE& click = parent.activations.back();
    EXPECT_EQ(click.hdr.code, NM_CLICK);
    EXPECT_EQ(click.hdr.hwndFrom, list.GetSafeHwnd());
    EXPECT_EQ(click.iItem, 3);
    EXPECT_EQ(click.iSubItem, 1);
    EXPECT_EQ(SelectedByGetNextItem(), (std::vector<int>{3}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
    // The selection was told before the click.
    const auto changed = std::find(parent.codes.begin(), parent.codes.end(), LVN_ITEMCHANGED);
    const auto clicked = std::find(parent.codes.begin(), parent.codes.end(), NM_CLICK);
    // Compares the first occurrence of each. If no state change had been told, its search would
    // end at the end of the vector and this would fail as well.
    EXPECT_LT(changed, clicked);
    EXPECT_TRUE(std::any_of(parent.changes.begin(), parent.changes.end(), [](const ItemChange& c) {
        return c.item == 3 && !(c.oldState & LVIS_SELECTED) && (c.newState & LVIS_SELECTED);
    }));

    parent.activations.clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onRow3);
    // Waits for the double click by its code, because a plain click could arrive first and satisfy
    // a mere check for any entry.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(parent.activations.begin(), parent.activations.end(),
                               [](const NMITEMACTIVATE& a) { return a.hdr.code == NM_DBLCLK; });
        },
        5000));
    EXPECT_EQ(parent.activations.back().hdr.code, NM_DBLCLK);
    EXPECT_EQ(parent.activations.back().iItem, 3);

    // Below the last item the click names no item.
    parent.activations.clear();
    // Two pixels above the bottom edge; the ten rows must end higher than that for the point to be
    // empty.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parent.activations.empty(); }, 5000));
    EXPECT_EQ(parent.activations.back().iItem, -1);
}

// The window is destroyed after the click and before the event loop runs again, so a notification
// still waiting has lost its sender.
TEST_F(ListCtrlTest, PendingClickOfADestroyedListReachesNobody)
{
    AddColumns(1);
    list.SetItemCountEx(3);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    list.DestroyWindow();
    // Gives anything still queued the chance to run; without it the empty record would prove
    // nothing.
    QTest::qWait(20);
    EXPECT_TRUE(parent.activations.empty());
    // The object outlives its window and answers like an empty list.
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_ALL), -1);
}

TEST_F(ListCtrlTest, ColumnClickNotifiesTheParent)
{
    AddColumns(3);
    list.SetItemCountEx(5);
    QHeaderView* header = View()->horizontalHeader();
    // Ten pixels into the section, because a press at the edge of a Qt header section can start a
    // resize instead of a click.
    const QPoint onColumn1(header->sectionViewportPosition(1) + 10, header->height() / 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn1);
    // Checked without waiting, so the notification has to come while the click is being handled.
    ASSERT_EQ(parent.columnClicks.size(), 1u);
    EXPECT_EQ(parent.columnClicks[0].hdr.code, LVN_COLUMNCLICK);
    EXPECT_EQ(parent.columnClicks[0].hdr.idFrom, kListId);
    EXPECT_EQ(parent.columnClicks[0].hdr.hwndFrom, list.GetSafeHwnd());
    EXPECT_EQ(parent.columnClicks[0].iItem, -1);
    // The index of the column, not the subitem number 101 that AddColumns gave it. iItem is -1
    // since no row is involved.
    EXPECT_EQ(parent.columnClicks[0].iSubItem, 1);
    // A header click selects nothing in a list.
    EXPECT_EQ(list.GetSelectedCount(), 0u);

    CSelfAnsweringList own;
    ASSERT_TRUE(own.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, 7));
    own.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    auto* ownHeader = qobject_cast<QTableView*>(own.GetWidget())->horizontalHeader();
    QTest::mouseClick(ownHeader->viewport(), Qt::LeftButton, {}, QPoint(10, ownHeader->height() / 2));
    EXPECT_EQ(own.ownColumnClicks, 1);
    // Still the one click from the first list: the second list handled its own.
    EXPECT_EQ(parent.columnClicks.size(), 1u);
}

TEST_F(ListCtrlTest, ColumnsAndHeader)
{
    AddColumns(3);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 3);
    EXPECT_EQ(header->GetDlgCtrlID(), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER)), header->GetSafeHwnd());
    EXPECT_EQ(header->SendMessage(HDM_GETITEMCOUNT), 3);
    // The view keeps using the header widget, so it goes only with the list.
    EXPECT_FALSE(header->DestroyWindow());
    EXPECT_NE(header->GetSafeHwnd(), nullptr);

    // Inserting in the middle shifts the later columns; beyond the end appends.
    EXPECT_EQ(list.InsertColumn(1, L"Inserted", LVCFMT_RIGHT, 33, 7), 1);
    // The index returned is the one the column really got, 4, and not the 99 asked for. No subitem
    // is passed here, and the table below expects it to equal that index.
    EXPECT_EQ(list.InsertColumn(99, L"Last", LVCFMT_CENTER, 44), 4);
    // A negative index is refused, unlike one that is too large.
    EXPECT_EQ(list.InsertColumn(-1, L"Bad"), -1);
    EXPECT_EQ(header->GetItemCount(), 5);

    struct Case
    {
        int index;
        const wchar_t* text;
        int format;
        int width;
        int subItem;
    };
    // The columns behind the inserted one move up by an index but keep their subitem numbers:
    // "Column 1" is now at 2 and still has 101.
    const std::vector<Case> cases = {
        {0, L"Column 0", LVCFMT_LEFT, 80, 100}, {1, L"Inserted", LVCFMT_RIGHT, 33, 7},
        {2, L"Column 1", LVCFMT_LEFT, 80, 101}, {3, L"Column 2", LVCFMT_LEFT, 80, 102},
        {4, L"Last", LVCFMT_CENTER, 44, 4},
    };
    for (const Case& c : cases) {
        wchar_t text[32] = {};
        LVCOLUMN column;
        // Each bit asks for one field. The display order equals the index here because no order
        // array has been set yet.
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_ORDER;
        column.pszText = text;
        column.cchTextMax = 32;
        ASSERT_TRUE(list.GetColumn(c.index, &column)) << c.index;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(column.fmt, c.format);
        EXPECT_EQ(column.cx, c.width);
        EXPECT_EQ(column.iSubItem, c.subItem);
        EXPECT_EQ(column.iOrder, c.index);
        EXPECT_EQ(list.GetColumnWidth(c.index), c.width);
    }

    // Text is copied truncated to the buffer size minus one.
    wchar_t small[4] = {L'?', L'?', L'?', L'?'};
    LVCOLUMN column;
    column.mask = LVCF_TEXT;
    column.pszText = small;
    column.cchTextMax = 4;
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_STREQ(small, L"Ins");

    // Width 0 holds (a hidden column); operations on columns that do not exist change nothing.
    EXPECT_TRUE(list.SetColumnWidth(2, 0));
    EXPECT_EQ(list.GetColumnWidth(2), 0);
    EXPECT_EQ(list.SendMessage(LVM_SETCOLUMNWIDTH, 3, 55), TRUE);
    EXPECT_EQ(list.SendMessage(LVM_GETCOLUMNWIDTH, 3), 55);
    // Five columns have the indexes 0 to 4, so 5 is the first that does not exist. Its width reads
    // as 0, the same as a hidden column's, so the width alone does not tell them apart.
    EXPECT_FALSE(list.SetColumnWidth(5, 10));
    EXPECT_EQ(list.GetColumnWidth(5), 0);
    EXPECT_FALSE(list.GetColumn(-1, &column));
    EXPECT_FALSE(list.DeleteColumn(5));

    // Order array: item index by display position.
    int order[5] = {4, 3, 2, 1, 0};
    ASSERT_TRUE(list.SetColumnOrderArray(5, order));
    int read[5] = {};
    ASSERT_TRUE(list.GetColumnOrderArray(read, 5));
    EXPECT_TRUE(std::equal(std::begin(order), std::end(order), std::begin(read)));
    EXPECT_EQ(header->OrderToIndex(0), 4);
    // Index 0 appears twice and 4 is missing, so this is no permutation. The next call fails for
    // its length, 4 entries for 5 columns, and neither may disturb the order set before.
    int duplicate[5] = {0, 0, 1, 2, 3};
    EXPECT_FALSE(list.SetColumnOrderArray(5, duplicate));
    EXPECT_FALSE(list.SetColumnOrderArray(4, order));
    ASSERT_TRUE(list.GetColumnOrderArray(read));
    EXPECT_TRUE(std::equal(std::begin(order), std::end(order), std::begin(read)));

    // Deletes by index, not by display position. Index 1 is "Inserted", though position 1
    // currently shows index 3; afterwards "Column 1" moves into index 1.
    EXPECT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(header->GetItemCount(), 4);
    wchar_t text[32] = {};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 32;
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_STREQ(text, L"Column 1");
}

// Column 0 answers with a long text under a one-letter header, so sizing to the content and sizing
// to the header give clearly different widths.
TEST_F(ListCtrlTest, AutomaticWidths)
{
    list.InsertColumn(0, L"A", LVCFMT_LEFT, 20);
    list.InsertColumn(1, L"B", LVCFMT_LEFT, 20);
    list.SetItemCountEx(1000);
    parent.unusualColumn = 0;
    parent.answer = CListParent::EAnswer::OwnPointer;

    const QFontMetrics metrics = View()->fontMetrics();
    // Cleared so that the rows counted below are those the measuring asked for, out of 1000 items.
    parent.requests.clear();
    ASSERT_TRUE(list.SetColumnWidth(0, LVSCW_AUTOSIZE));
    EXPECT_GT(list.GetColumnWidth(0), metrics.horizontalAdvance(QStringLiteral("answered from the owner's own text")));
    // Only the page is measured.
    EXPECT_LE(parent.RequestedRows().size(), static_cast<std::size_t>(list.GetCountPerPage() + 1));

    // Sized to the header; the last column fills the rest of the client width.
    ASSERT_TRUE(list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_LT(list.GetColumnWidth(0), 60);
    ASSERT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(1), View()->viewport()->width());
}

// Qt's model tester watches the model's signals while items and columns come and go, and reports
// inconsistencies as warnings. A message handler turns these into test failures.
TEST_F(ListCtrlTest, ModelPassesTheModelTester)
{
    int problems = 0;
    // Qt takes the handler as a plain function pointer, so the lambda cannot capture anything; a
    // static pointer is how it reaches the local counter.
    static int* s_problems = nullptr;
    s_problems = &problems;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Debug output is ignored; messages of other types count as problems, wherever in Qt
            // they come from.
            if (type != QtDebugMsg && s_problems) {
                ++*s_problems;
                ADD_FAILURE() << message.toStdString();
            }
        });
    {
        AddColumns(3);
        list.SetItemCountEx(100);
        // Created after the first rows and columns exist, so it checks the changes from here on.
        // The block ends its life before the old handler returns, and its last reports are still
        // counted.
        QAbstractItemModelTester tester(Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // Growing, shrinking, emptying and refilling each have to announce the row changes
        // properly to the views.
        list.SetItemCountEx(250);
        list.SetItemCountEx(40);
        list.SetItemCountEx(0);
        list.SetItemCountEx(1000);
        list.InsertColumn(1, L"More", LVCFMT_RIGHT, 50);
        list.DeleteColumn(0);
        list.RedrawItems(3, 900);
        LVCOLUMN rename;
        rename.mask = LVCF_TEXT;
        // The structure serves reading and writing alike, so its text pointer is not const and the
        // literal needs the cast.
        rename.pszText = const_cast<LPWSTR>(L"Renamed");
        list.SetColumn(0, &rename);
        View()->grab();
    }
    qInstallMessageHandler(previous);
    // The counter is a local of this test, so the static pointer must not outlive it.
    s_problems = nullptr;
    EXPECT_EQ(problems, 0);
}

} // namespace
