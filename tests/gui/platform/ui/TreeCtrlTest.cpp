/*
 * Drives a CTreeCtrl both by its Win32-style calls and by synthetic Qt mouse, key and focus
 * events, then checks that item handles, the Qt model behind the QTreeView and the notifications
 * to the parent window agree. CTreeParent sits at the receiving end: a test sets its answers, acts
 * on the tree, and reads what was recorded. The fixture creates the parent before the tree and
 * waits until the window is shown, because clicks are aimed at laid-out row rectangles. A fatal
 * model tester watches the fixture's model, so a malformed row change stops the run.
 */
#include "gui/platform/ui/TreeCtrl.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Wnd.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr UINT kTreeId = 17;
constexpr RECT kRect{0, 0, 300, 200};

// Records the tree's notifications and answers them as a test sets.
class CTreeParent : public CWnd
{
public:
    // Codes in order of arrival. Nothing empties the list by itself, so a test clears it just
    // before the step it wants to look at.
    std::vector<UINT> codes;
    // Holds the item data of deleted items, not their handles, so the order can be compared with
    // the numbers Fill gives out.
    std::vector<LPARAM> deleted;
    std::vector<std::pair<HTREEITEM, UINT>> expanding;
    // Null matches no real item, so by default each expansion and collapse is allowed.
    HTREEITEM vetoExpand = nullptr;
    HTREEITEM vetoSelect = nullptr;
    bool refuseEdit = false;
    bool keepEdit = true;
    // The text offered at the end of each label edit, or "<cancelled>" when the edit was given up.
    std::vector<std::wstring> editEnds;
    // The items and press points of begun drags, by code.
    std::vector<std::tuple<UINT, HTREEITEM, POINT>> drags;
    // Fills an item's children when it first opens.
    CTreeCtrl* lazyTree = nullptr;
    HTREEITEM lazyItem = nullptr;
    std::vector<WORD> keys;
    // The answer to NM_DBLCLK.
    LRESULT dblclkAnswer = 0;

    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        // Each notification structure begins with an NMHDR, so the code is read first and tells
        // which larger structure the pointer may be cast to.
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        codes.push_back(hdr->code);
        switch (hdr->code) {
        case TVN_DELETEITEM:
            deleted.push_back(reinterpret_cast<NMTREEVIEW*>(hdr)->itemOld.lParam);
            return 0;
        case TVN_ITEMEXPANDING: {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
            expanding.emplace_back(nm->itemNew.hItem, nm->action);
            // Filling happens inside the notification, before the answer goes back, so the tree
            // finds the child once the call returns. The GetChildItem check keeps a second opening
            // from adding another "filled".
            if (nm->itemNew.hItem == lazyItem && lazyTree && nm->action == TVE_EXPAND &&
                !lazyTree->GetChildItem(lazyItem))
                lazyTree->InsertItem(L"filled", lazyItem);
            return nm->itemNew.hItem == vetoExpand ? 1 : 0;
        }
        case TVN_SELCHANGING:
            // The extra null test matters when the selection is being cleared: the new item is
            // then null too and would equal an unset vetoSelect, which would refuse the change.
            return reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem == vetoSelect && vetoSelect ? 1 : 0;
        case TVN_BEGINDRAG:
        case TVN_BEGINRDRAG: {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
            drags.emplace_back(hdr->code, nm->itemNew.hItem, nm->ptDrag);
            return 0;
        }
        case TVN_KEYDOWN:
            keys.push_back(reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey);
            return 0;
        case TVN_BEGINLABELEDIT:
            // Nonzero means opposite things in the two label notifications: here it forbids the
            // edit, in TVN_ENDLABELEDIT it accepts the new text.
            return refuseEdit ? 1 : 0;
        case NM_DBLCLK:
            return dblclkAnswer;
        case TVN_ENDLABELEDIT: {
            auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
            // A null pszText is how a cancelled edit is reported. It has to be replaced before it
            // reaches std::wstring, which cannot be built from a null pointer.
            editEnds.push_back(info->item.pszText ? info->item.pszText : L"<cancelled>");
            return keepEdit ? 1 : 0;
        }
        default:
            return 0;
        }
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CTreeParent::OnNotify)
END_MESSAGE_MAP()

class TreeCtrlTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests may use the window,
    // the view and the model without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        ASSERT_TRUE(tree.Create(L"SysTreeView32", nullptr,
                                WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, kRect,
                                &parent, kTreeId));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        tester = std::make_unique<QAbstractItemModelTester>(View()->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QTreeView* View() const { return tree.GetView(); }
    // Gives the middle of the item's label in viewport coordinates, ready for a mouse event. The
    // item must be on show: a child of a collapsed item has no rectangle, and the expectation then
    // fails.
    QPoint Center(HTREEITEM item) const
    {
        RECT rect;
        EXPECT_TRUE(tree.GetItemRect(item, &rect, TRUE));
        return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    // Three top-level items; the first has two children, the second one announced child.
    void Fill()
    {
        // The data numbers spell out the place in the tree: 1, 2 and 3 for the top level, 11 and
        // 12 for the children of 1. Sorting and deletion tests compare these numbers.
        a = Insert(L"a", TVI_ROOT, 1);
        a1 = Insert(L"a1", a, 11);
        a2 = Insert(L"a2", a, 12);
        TVINSERTSTRUCT insert;
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        // Only the fields named in the mask count. TVIF_CHILDREN makes cChildren = 1 announce a
        // child that is not inserted, so b shows as having children while GetChildItem(b) is still
        // null.
        insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(L"b");
        insert.item.cChildren = 1;
        insert.item.lParam = 2;
        b = tree.InsertItem(&insert);
        c = Insert(L"c", TVI_ROOT, 3);
    }
    HTREEITEM Insert(LPCWSTR text, HTREEITEM parentItem, LPARAM data)
    {
        HTREEITEM item = tree.InsertItem(text, parentItem);
        tree.SetItemData(item, static_cast<DWORD_PTR>(data));
        return item;
    }

    CTreeParent parent;
    CTreeCtrl tree;
    // Declared after the tree and therefore destroyed before it, so the tester is gone when the
    // control and its model are taken down.
    std::unique_ptr<QAbstractItemModelTester> tester;
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, c = nullptr;
};

TEST_F(TreeCtrlTest, WalksTheItemsAsInserted)
{
    Fill();
    EXPECT_EQ(tree.GetCount(), 5u);
    EXPECT_EQ(tree.GetRootItem(), a);
    EXPECT_EQ(tree.GetChildItem(a), a1);
    // TVI_ROOT is accepted as a parent when asking for children, but the way back differs: the
    // parent of a top-level item is null, not TVI_ROOT.
    EXPECT_EQ(tree.GetChildItem(TVI_ROOT), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a1), a2);
    EXPECT_EQ(tree.GetPrevSiblingItem(a2), a1);
    EXPECT_EQ(tree.GetNextSiblingItem(c), nullptr);
    EXPECT_EQ(tree.GetParentItem(a1), a);
    EXPECT_EQ(tree.GetParentItem(a), nullptr);
    // True through the announced child alone; c has neither a child nor an announcement.
    EXPECT_TRUE(tree.ItemHasChildren(b));
    EXPECT_FALSE(tree.ItemHasChildren(c));
    // Collapsed: the visible walk skips the children.
    EXPECT_EQ(tree.GetNextVisibleItem(a), b);
    EXPECT_EQ(tree.GetLastVisibleItem(), c);
    EXPECT_TRUE(tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ(tree.GetNextVisibleItem(a), a1);
    EXPECT_EQ(tree.GetNextVisibleItem(a2), b);
    EXPECT_EQ(tree.GetPrevVisibleItem(b), a2);
    // TVI_FIRST and an insertion place.
    HTREEITEM first = tree.InsertItem(L"first", TVI_ROOT, TVI_FIRST);
    // Passing an item as the insertion place puts the new one right behind it, so the top level
    // now reads first, a, mid, b, c.
    HTREEITEM mid = tree.InsertItem(L"mid", TVI_ROOT, a);
    EXPECT_EQ(tree.GetRootItem(), first);
    EXPECT_EQ(tree.GetNextSiblingItem(a), mid);
    // The text buffer cuts long texts.
    wchar_t buffer[3];
    TVITEM item;
    item.mask = TVIF_TEXT;
    item.hItem = mid;
    item.pszText = buffer;
    // The size counts the terminating null: 3 leaves room for two characters, so "mid" comes back
    // as "mi".
    item.cchTextMax = 3;
    ASSERT_TRUE(tree.GetItem(&item));
    EXPECT_EQ(std::wstring(buffer), L"mi");
    // A handle that is not an item is refused.
    EXPECT_FALSE(tree.SetItemText(reinterpret_cast<HTREEITEM>(&item), L"x"));
}

// Descending by item data.
int CompareDataDescending(LPARAM a, LPARAM b, LPARAM sortParam)
{
    // Shows that the lParam of TVSORTCB reaches the comparison unchanged.
    EXPECT_EQ(sortParam, 77);
    // A negative result puts the first argument in front: for 13 and 12 it is -1, so 13 comes
    // first.
    return a == b ? 0 : (a > b ? -1 : 1);
}

TEST_F(TreeCtrlTest, SortingChildrenKeepsHandlesExpansionAndSelection)
{
    Fill();
    // The children of a now carry 11, 12 and 13, and a2 gets a child of its own, so the sort has
    // to move an open subtree along with its item.
    HTREEITEM a3 = Insert(L"a3", a, 13);
    HTREEITEM a21 = Insert(L"a21", a2, 121);
    ASSERT_TRUE(tree.Expand(a, TVE_EXPAND));
    ASSERT_TRUE(tree.Expand(a2, TVE_EXPAND));
    ASSERT_TRUE(tree.SelectItem(a1));

    TVSORTCB sort;
    sort.hParent = a;
    sort.lpfnCompare = &CompareDataDescending;
    sort.lParam = 77;
    // Expected order below a is a3 (13), a2 (12), a1 (11). Handles must go on naming the same
    // items although rows change, and the model tester watches the move.
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    EXPECT_EQ(tree.GetChildItem(a), a3);
    EXPECT_EQ(tree.GetNextSiblingItem(a3), a2);
    EXPECT_EQ(tree.GetNextSiblingItem(a2), a1);
    EXPECT_EQ(tree.GetChildItem(a2), a21);
    // Row 1 below row 0 is a2 in the new order. The view keeps expansion by model index, so this
    // checks that the index was carried over with the item.
    EXPECT_TRUE(View()->isExpanded(View()->model()->index(1, 0, View()->model()->index(0, 0))));
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    // The control's selection and the view's current row are separate records, and both have to
    // follow a1 from the first row to the last.
    EXPECT_EQ(View()->currentIndex().data().toString(), QStringLiteral("a1"));

    // Sorting the top level takes TVI_ROOT as the parent and turns 1, 2, 3 into c, b, a.
    sort.hParent = TVI_ROOT;
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    EXPECT_EQ(tree.GetRootItem(), c);
    EXPECT_EQ(tree.GetNextSiblingItem(c), b);

    sort.lpfnCompare = nullptr;
    EXPECT_FALSE(tree.SortChildrenCB(&sort));
    EXPECT_FALSE(tree.SortChildrenCB(nullptr));
}

TEST_F(TreeCtrlTest, ExpansionByUserAndCodeCanBeVetoed)
{
    Fill();
    QTreeView* view = View();
    // A click on the button opens the item.
    RECT row;
    ASSERT_TRUE(tree.GetItemRect(a, &row, TRUE));
    // The button is centred in the indentation step just left of the label. No image list is set
    // in this test, so no icon lies between the two.
    const QPoint button(row.left - view->indentation() / 2, (row.top + row.bottom) / 2);
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(button.x(), button.y()), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(tree.GetItemState(a, TVIS_EXPANDED));
    EXPECT_TRUE(view->isExpanded(view->model()->index(0, 0)));
    ASSERT_EQ(parent.expanding.size(), 1u);
    EXPECT_EQ(parent.expanding[0], std::make_pair(a, TVE_EXPAND));

    // Refused: a click and a call change nothing, and TVN_ITEMEXPANDED is not sent.
    parent.vetoExpand = a;
    parent.codes.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(tree.GetItemState(a, TVIS_EXPANDED));
    EXPECT_FALSE(tree.Expand(a, TVE_COLLAPSE));
    EXPECT_TRUE(view->isExpanded(view->model()->index(0, 0)));
    // The exact comparison also rules out anything besides the two questions, one from the click
    // and one from the call.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDING}));
    parent.vetoExpand = nullptr;
    // The item is open at this point, so the toggle closes it, and the collapse after it returns
    // FALSE because there is nothing left to change.
    EXPECT_TRUE(tree.Expand(a, TVE_TOGGLE));
    EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED));
    EXPECT_FALSE(tree.Expand(a, TVE_COLLAPSE));

    // An announced child is filled while the item opens (lazy filling).
    parent.lazyTree = &tree;
    parent.lazyItem = b;
    // b has no child when the call starts. The parent inserts one while answering
    // TVN_ITEMEXPANDING, and the tree has to look again afterwards instead of relying on what it
    // knew before.
    ASSERT_TRUE(tree.Expand(b, TVE_EXPAND));
    ASSERT_NE(tree.GetChildItem(b), nullptr);
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(b)), L"filled");
    EXPECT_TRUE(view->isExpanded(view->model()->index(1, 0)));
    // An item without children and without an announced child does not open.
    EXPECT_FALSE(tree.Expand(c, TVE_EXPAND));

    // Keys: Right opens, Left closes the selection.
    ASSERT_TRUE(tree.SelectItem(a));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_TRUE(tree.GetItemState(a, TVIS_EXPANDED));
    // On an item that is already open, Right goes to the first child. Left does the reverse in two
    // steps: from the leaf to its parent, then closing the parent.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(tree.GetSelectedItem(), a);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED));
}

TEST_F(TreeCtrlTest, ADoubleClickIsToldAndOpensTheItemUnlessTheOwnerHandledIt)
{
    Fill();
    QTreeView* view = View();
    struct Case
    {
        LRESULT answer;
        bool opens;
    };
    // The second round starts with the item left open by the first, so both cases need the
    // collapse below to begin from the same state.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.answer);
        // In the first round a is closed already and the collapse returns FALSE; the second half
        // of the condition accepts that.
        ASSERT_TRUE(tree.Expand(a, TVE_COLLAPSE) || !tree.GetItemState(a, TVIS_EXPANDED));
        parent.dblclkAnswer = c.answer;
        parent.codes.clear();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Center(a));
        // A double click arrives as several mouse events, yet the owner must hear of it once.
        EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), NM_DBLCLK), 1);
        EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED) != 0, c.opens);
    }
}

TEST_F(TreeCtrlTest, KeysAreToldBeforeTheTreeActsOnThem)
{
    Fill();
    QTreeView* view = View();
    view->setFocus();
    // Without a selection too, so a refresh key works on an empty tree.
    QTest::keyClick(view, Qt::Key_F5);
    ASSERT_TRUE(tree.SelectItem(a));
    // QTest presses Control before R, which gives two entries in the list: VK_CONTROL, then 'R'.
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Right);
    // The modifier is a key of its own, as the platform reports it.
    EXPECT_EQ(parent.keys, (std::vector<WORD>{VK_F5, VK_CONTROL, 'R', VK_RIGHT}));
    // Telling the owner does not use the key up: Right was recorded and still opened the item.
    EXPECT_TRUE(tree.GetItemState(a, TVIS_EXPANDED));

    // While a label is edited the keys are the editor's.
    parent.keys.clear();
    ASSERT_TRUE(tree.EditLabel(c));
    // EditLabel gives the editor the focus, and that is how the test gets hold of it. Keys sent to
    // the view instead would not show who receives them during an edit.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(parent.keys.empty());
}

TEST_F(TreeCtrlTest, SelectionFollowsClicksUnlessRefused)
{
    Fill();
    QTreeView* view = View();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Center(c));
    EXPECT_EQ(tree.GetSelectedItem(), c);
    EXPECT_TRUE(tree.GetItemState(c, TVIS_SELECTED));
    parent.vetoSelect = b;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Center(b));
    EXPECT_EQ(tree.GetSelectedItem(), c);
    // After a refused click the view's current row must be back on c, row 2 of the top level;
    // otherwise the highlight and GetSelectedItem would differ.
    EXPECT_EQ(view->currentIndex(), view->model()->index(2, 0));
    // The veto holds for calls as well as clicks, and the caller learns of it from the FALSE
    // result.
    EXPECT_FALSE(tree.SelectItem(b));
    // Selecting a hidden child opens its parent.
    ASSERT_TRUE(tree.SelectItem(a2));
    EXPECT_TRUE(tree.GetItemState(a, TVIS_EXPANDED));
    // Collapsing over the selection moves it to the collapsed item.
    ASSERT_TRUE(tree.Expand(a, TVE_COLLAPSE));
    EXPECT_EQ(tree.GetSelectedItem(), a);
}

TEST_F(TreeCtrlTest, GettingTheFocusSelectsNothing)
{
    Fill();
    QTreeView* view = View();
    parent.codes.clear();
    // A Qt item view without a current row picks one itself when it gains the focus. The event is
    // sent straight to the view, so the outcome does not depend on which window is active.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(view, &focus);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), TVN_SELCHANGED), 0);
    // A selection the program made stays when the focus comes back.
    ASSERT_TRUE(tree.SelectItem(b));
    QCoreApplication::sendEvent(view, &focus);
    EXPECT_EQ(tree.GetSelectedItem(), b);
}

// Sends a mouse event with the buttons held to the tree's viewport.
void SendMouse(QTreeView* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos)
{
    // The two button arguments differ by event: a press names the button and also holds it, a move
    // names none but holds it, a release names it and holds none. sendEvent returns after the
    // event was handled, so direct notifications are recorded by then.
    QMouseEvent event(type, QPointF(pos), view->viewport()->mapToGlobal(QPointF(pos)), button, held, {});
    QCoreApplication::sendEvent(view->viewport(), &event);
}

TEST_F(TreeCtrlTest, DragsBeginOnItemsAndClicksAreToldAfterwards)
{
    Fill();
    ASSERT_TRUE(tree.SelectItem(c));
    QTreeView* view = View();
    // Just past the distance at which Qt counts a move as a drag: with a distance of 10 this is
    // 12.
    const int far = QApplication::startDragDistance() + 2;
    struct Case
    {
        Qt::MouseButton button;
        UINT code;
    };
    for (const Case& k : {Case{Qt::LeftButton, TVN_BEGINDRAG}, Case{Qt::RightButton, TVN_BEGINRDRAG}}) {
        SCOPED_TRACE(k.code);
        ASSERT_TRUE(tree.SelectItem(c));
        parent.drags.clear();
        parent.codes.clear();
        const QPoint start = Center(a);
        SendMouse(view, QEvent::MouseButtonPress, k.button, k.button, start);
        SendMouse(view, QEvent::MouseMove, Qt::NoButton, k.button, start + QPoint(0, 1));
        EXPECT_TRUE(parent.drags.empty()) << "not far enough";
        SendMouse(view, QEvent::MouseMove, Qt::NoButton, k.button, start + QPoint(far, 0));
        // A second move beyond the threshold with the button still down must not begin another
        // drag.
        SendMouse(view, QEvent::MouseMove, Qt::NoButton, k.button, start + QPoint(far, 4));
        ASSERT_EQ(parent.drags.size(), 1u) << "one drag per press";
        EXPECT_EQ(std::get<0>(parent.drags[0]), k.code);
        EXPECT_EQ(std::get<1>(parent.drags[0]), a);
        // The reported point is where the button went down, not where the pointer was when the
        // threshold was passed.
        EXPECT_EQ(std::get<2>(parent.drags[0]).x, start.x());
        SendMouse(view, QEvent::MouseButtonRelease, k.button, Qt::NoButton, start + QPoint(far, 4));
        // Click notifications are delivered after the mouse event. Running the event loop first
        // gives a wrong one time to arrive, so that the zero counted below means something.
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), NM_CLICK) +
                      std::count(parent.codes.begin(), parent.codes.end(), NM_RCLICK),
                  0)
            << "a drag ends without a click";
        // Checked for the right button only; the expectation makes no claim about what a left
        // press selects.
        if (k.button == Qt::RightButton) {
            EXPECT_EQ(tree.GetSelectedItem(), c) << "a right drag does not select";
        }
    }
    ASSERT_TRUE(tree.SelectItem(c));

    // A right click is told after the event and leaves the selection where it was.
    parent.codes.clear();
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Center(b));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Center(b));
    // Still zero straight after the release. The count reaches 1 only when the pending events are
    // processed.
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), NM_RCLICK), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), NM_RCLICK), 1);
    EXPECT_EQ(tree.GetSelectedItem(), c);
    // A press beside the rows drags nothing.
    parent.drags.clear();
    // Three collapsed rows leave the bottom of the viewport empty, so a point 3 pixels above its
    // lower edge hits no item.
    const QPoint empty(5, view->viewport()->height() - 3);
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, empty);
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, empty + QPoint(far, 0));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, empty + QPoint(far, 0));
    EXPECT_TRUE(parent.drags.empty());
}

TEST_F(TreeCtrlTest, HitTestNamesThePartsOfARow)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    images.Add(RGB(10, 20, 30));
    // Set before the rectangles are read, because the icon shifts the label to the right.
    tree.SetImageList(&images, TVSIL_NORMAL);
    Fill();
    RECT label;
    ASSERT_TRUE(tree.GetItemRect(c, &label, TRUE));
    RECT whole;
    ASSERT_TRUE(tree.GetItemRect(c, &whole, FALSE));
    EXPECT_EQ(whole.left, 0);
    const int y = (label.top + label.bottom) / 2;
    struct Case
    {
        int x;
        int y;
        HTREEITEM item;
        UINT flags;
    };
    const int height = View()->viewport()->height();
    // The x values are measured from the label: 6 pixels left of it falls in the 16-pixel icon, 20
    // right of it is past the text. With y, height - 2 is inside the viewport but under the last
    // row, while height + 5 and -3 lie outside it and name the side. c has no children, so x = 5
    // is indentation and not a button.
    const Case cases[] = {
        {label.left + 2, y, c, TVHT_ONITEMLABEL},
        {label.left - 6, y, c, TVHT_ONITEMICON},
        {label.right + 20, y, c, TVHT_ONITEMRIGHT},
        {5, y, c, TVHT_ONITEMINDENT},
        {label.left + 2, height - 2, nullptr, TVHT_NOWHERE},
        {label.left + 2, height + 5, nullptr, TVHT_BELOW},
        {label.left + 2, -3, nullptr, TVHT_ABOVE},
    };
    for (const Case& test : cases) {
        UINT flags = 0;
        EXPECT_EQ(tree.HitTest(CPoint(test.x, test.y), &flags), test.item) << test.x << "," << test.y;
        EXPECT_EQ(flags, test.flags) << test.x << "," << test.y;
    }
    // A hidden child has no rectangle.
    EXPECT_FALSE(tree.GetItemRect(a1, &label, TRUE));
    // The drag image holds the image and the text.
    std::unique_ptr<CImageList> drag(tree.CreateDragImage(c));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->GetImageCount(), 1);
    int cx = 0, cy = 0;
    drag->GetIconSize(cx, cy);
    // The image alone is 16 wide, so a greater width shows that the text was added.
    EXPECT_GT(cx, 16);
    // The image list is local and goes before the fixture's tree does, so it is detached first.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(TreeCtrlTest, LabelEditAsTheUserTypesIt)
{
    Fill();
    // Typed and confirmed: the owner keeps the text.
    ASSERT_TRUE(tree.EditLabel(c));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Typed characters then replace the old label instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Waits for the end notification, with a limit of 2 seconds, since it need not have come when
    // the key event returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parent.editEnds.empty(); }, 2000));
    EXPECT_EQ(parent.editEnds.back(), L"renamed");
    EXPECT_EQ(tree.GetItemText(c), L"renamed");
    EXPECT_FALSE(tree.IsEditing());

    // Escape: the end tells of a cancelled edit and the text stays.
    ASSERT_TRUE(tree.EditLabel(c));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("zzz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent.editEnds.size() == 2; }, 2000));
    EXPECT_EQ(parent.editEnds.back(), L"<cancelled>");
    EXPECT_EQ(tree.GetItemText(c), L"renamed");

    // The owner refuses the new text, or the edit itself.
    parent.keepEdit = false;
    ASSERT_TRUE(tree.EditLabel(c));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("refused"));
    // FALSE means finish and not cancel, so the text is offered to the owner. The notification has
    // been recorded by the time the call returns, and no wait is needed.
    ASSERT_TRUE(tree.EndEditLabelNow(FALSE));
    EXPECT_EQ(parent.editEnds.back(), L"refused");
    EXPECT_EQ(tree.GetItemText(c), L"renamed");
    parent.refuseEdit = true;
    EXPECT_FALSE(tree.EditLabel(c));
    EXPECT_FALSE(tree.IsEditing());
}

TEST_F(TreeCtrlTest, DeletionTellsOfEveryItemChildrenFirst)
{
    Fill();
    ASSERT_TRUE(tree.SelectItem(a1));
    ASSERT_TRUE(tree.DeleteItem(a));
    // Both children come before their parent, so an owner can free a child's data while the
    // parent's still exists.
    EXPECT_EQ(parent.deleted, (std::vector<LPARAM>{11, 12, 1}));
    EXPECT_EQ(tree.GetCount(), 2u);
    // a1 was selected and went with its parent; the selection becomes empty and does not move to a
    // neighbour.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.SetItemText(a1, L"gone"));
    parent.deleted.clear();
    tree.DestroyWindow();
    // Destroying the window reports the remaining items too. The announced child of b was never
    // inserted, so it adds no entry.
    EXPECT_EQ(parent.deleted, (std::vector<LPARAM>{2, 3}));
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeCtrlTest, StatesChecksAndScrolling)
{
    ASSERT_TRUE(tree.ModifyStyle(0, TVS_CHECKBOXES));
    // Forty rows are far more than fit into a window 200 pixels high, which the scrolling steps
    // below need.
    for (int i = 0; i < 40; ++i)
        tree.InsertItem((L"item " + std::to_wstring(i)).c_str());
    HTREEITEM first = tree.GetRootItem();
    EXPECT_FALSE(tree.GetCheck(first));
    ASSERT_TRUE(tree.SetCheck(first));
    EXPECT_TRUE(tree.GetCheck(first));
    EXPECT_EQ(View()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_TRUE(tree.SetItemState(first, TVIS_BOLD, TVIS_BOLD));
    EXPECT_TRUE(View()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    ASSERT_TRUE(tree.SelectDropTarget(first));
    EXPECT_EQ(tree.GetDropHilightItem(), first);
    EXPECT_TRUE(tree.GetItemState(first, TVIS_DROPHILITED));
    ASSERT_TRUE(tree.SelectDropTarget(nullptr));
    EXPECT_FALSE(tree.GetItemState(first, TVIS_DROPHILITED));

    EXPECT_EQ(tree.GetFirstVisibleItem(), first);
    EXPECT_GT(tree.GetVisibleCount(), 3u);
    tree.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // One line of scrolling equals one item, so the next sibling moves to the top.
    EXPECT_EQ(tree.GetFirstVisibleItem(), tree.GetNextSiblingItem(first));
    tree.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(tree.GetFirstVisibleItem(), first);

    // Returns the style as it was before the change, hence 0 on the first call.
    EXPECT_EQ(tree.SetExtendedStyle(TVS_EX_DOUBLEBUFFER, TVS_EX_DOUBLEBUFFER), 0u);
    EXPECT_EQ(tree.GetExtendedStyle(), TVS_EX_DOUBLEBUFFER);
    // FALSE because the check boxes are on already and nothing changes.
    EXPECT_FALSE(tree.ModifyStyle(0, TVS_CHECKBOXES));
}

TEST_F(TreeCtrlTest, AUsersToggleMovesAPartlyCheckedBoxToClear)
{
    ASSERT_TRUE(tree.ModifyStyle(0, TVS_CHECKBOXES));
    HTREEITEM item = tree.InsertItem(L"item");
    QAbstractItemModel* model = View()->model();
    // A plain index stays usable through the loop because no rows are added or removed.
    const QModelIndex index = model->index(0, 0);
    // Before each toggle, after it, and the box shown before it.
    const struct
    {
        // State image numbers: 1 is clear, 2 checked, 3 partly checked, and 0 means none was set,
        // which is shown and toggled like clear.
        UINT before;
        UINT after;
        Qt::CheckState shown;
    } cases[] = {{0, 2, Qt::Unchecked}, {1, 2, Qt::Unchecked}, {2, 1, Qt::Checked}, {3, 1, Qt::PartiallyChecked}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(c.before), TVIS_STATEIMAGEMASK));
        EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), c.shown) << c.before;
        // What the view's delegate asks for on a click or the space key.
        const Qt::CheckState asked = c.shown == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        // The row for 3 is the special one: the delegate asks for Checked, as it does for a clear
        // box, but the control has to end at 1.
        ASSERT_TRUE(model->setData(index, asked, Qt::CheckStateRole));
        EXPECT_EQ(tree.GetItemState(item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(c.after)) << c.before;
    }
}

TEST_F(TreeCtrlTest, AnItemsOverlayIsDrawnOverItsImage)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 0));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap corner(16, 16);
    corner.fill(Qt::transparent);
    // Paints the lower left quarter blue, x 0 to 7 and y 8 to 15, and leaves the rest transparent.
    // The temporary painter ends with the statement, before the pixmap is added to the list.
    QPainter(&corner).fillRect(0, 8, 8, 8, Qt::blue);
    ASSERT_EQ(images.Add(red), 0);
    ASSERT_EQ(images.Add(corner), 1);
    // Image 1 becomes overlay number 1. Overlay numbers start at 1, as 0 in the item state means
    // no overlay.
    ASSERT_TRUE(images.SetOverlayImage(1, 1));
    tree.SetImageList(&images, TVSIL_NORMAL);
    tree.InsertItem(L"plain", 0, 0);
    HTREEITEM marked = tree.InsertItem(L"marked", 0, 0);
    ASSERT_TRUE(tree.SetItemState(marked, INDEXTOOVERLAYMASK(1), TVIS_OVERLAYMASK));
    const auto pixel = [&](int row, int x, int y) {
        return View()->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(x, y);
    };
    // Point (2, 12) lies inside the blue quarter and (12, 2) outside it, so the three checks tell
    // apart no overlay, overlay, and image showing through.
    EXPECT_EQ(pixel(0, 2, 12), QColor(Qt::red));
    EXPECT_EQ(pixel(1, 2, 12), QColor(Qt::blue));
    EXPECT_EQ(pixel(1, 12, 2), QColor(Qt::red));
    ASSERT_TRUE(tree.SetItemState(marked, 0, TVIS_OVERLAYMASK));
    EXPECT_EQ(pixel(1, 2, 12), QColor(Qt::red));
    // The shared image must still be red: the overlay is drawn for the item, not into the list,
    // where it would mark "plain" as well.
    EXPECT_EQ(images.GetImage(0).toImage().pixelColor(2, 12), QColor(Qt::red));
    tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST(TreeCtrlLifetimeTest, AViewOutlivingItsControlShowsNoRows)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
    auto tree = std::make_unique<CTreeCtrl>();
    ASSERT_TRUE(tree->Create(L"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE, kRect, &owner, 1));
    // The inner call runs first and its handle becomes the parent of "child", so the model has two
    // levels when the control goes away.
    tree->InsertItem(L"child", tree->InsertItem(L"parent"));
    // QPointer turns null if the view is deleted, which lets the test prove that the view really
    // outlives the control.
    QPointer<QTreeView> view = tree->GetView();
    // The window's widget goes later than the control object.
    tree.reset();
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view->model()->rowCount(), 0);
    // Forces a paint at once, and the short wait lets queued events run, so the view is used after
    // the items are gone.
    view->grab();
    QTest::qWait(20);
}

} // namespace
