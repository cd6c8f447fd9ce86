/*
 * Exercises the tree control through real windows: row order and layout, expanding, hosted
 * controls, item data, deletion, notifications and scrolling. CTestTree records what the tree
 * reports through its virtual hooks and WM_NOTIFY, while CTreeParent counts the size notices that
 * reach the parent. Those notices are posted, so a test has to call Pump before it reads the
 * count; hooks and control notifications are read straight after the action. Most layout checks
 * compare the strings built by Geometry.
 */
#include "gui/controls/VFlexTreeCtrl.h"

#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxEx.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/IPAddressCtrl.h"
#include "gui/platform/ui/LinkCtrl.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The code of the control's header is copied when the notification arrives. Tests later compare
// the pointers but do not read through `header`, which need not outlive the notification.
struct SeenCommand
{
    UINT code = 0;
    UINT controlCode = 0;
    UINT controlId = 0;
    CWnd* control = nullptr;
    CVFlexTreeItem* item = nullptr;
    NMHDR* header = nullptr;
    UINT headerCode = 0;
};

class CTestTree : public CVFlexTreeCtrl
{
public:
    std::vector<SeenCommand> commands;
    std::vector<std::string> log;
    // Kept for identity and order: the tests compare or count these pointers after the items are
    // gone and must not dereference them.
    std::vector<CVFlexTreeItem*> deleting;

    void OnItemExpanding(CVFlexTreeItem* pItem, bool bExpand) override
    {
        log.push_back(bExpand ? "expand" : "collapse");
    }
    void OnItemDeleting(CVFlexTreeItem* pItem) override { deleting.push_back(pItem); }
    std::vector<UINT> colorMessages;
    // Records the message, then hands it to the base class, so the brush is still the tree's real
    // answer.
    CBrush* OnItemCtlColor(UINT message, CDC* pDC, CWnd* pControl) override
    {
        colorMessages.push_back(message);
        return CVFlexTreeCtrl::OnItemCtlColor(message, pDC, pControl);
    }

    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        // FromNotify gives null for a header that does not belong to a command block, and such
        // notifications are ignored. A plain command has no control header, so its headerCode is
        // stored as 0.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (const CFTNControlCommandInfo* info = CFTNControlCommandInfo::FromNotify(header))
            commands.push_back({info->hdr.code, info->uiControlCode, info->uiControlId, info->pControlWnd, info->pItem,
                                info->pControlHeader, info->pControlHeader ? info->pControlHeader->code : 0});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestTree, CVFlexTreeCtrl)
ON_MESSAGE(WM_NOTIFY, &CTestTree::OnNotify)
END_MESSAGE_MAP()

class CTreeParent : public CWnd
{
public:
    // Has to be filled in after the tree is created; SetUp does so. Until then OnCommand would
    // compare the sender with null.
    HWND tree = nullptr;
    int sizeChanged = 0;
    bool wellFormed = true;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) != FTN_SIZECHANGED)
            return FALSE;
        ++sizeChanged;
        // The flag stays false after one bad message. The low word must be 7, the id SetUp gives
        // the tree, LPARAM must be the tree's handle, and the upper 32 bits of WPARAM must all be
        // set, which needs a 64-bit WPARAM. Trees created with other ids also clear the flag, so
        // it is meaningful only where the fixture's tree is the sole sender.
        wellFormed = wellFormed && LOWORD(wParam) == 7 && reinterpret_cast<HWND>(lParam) == tree &&
                     (static_cast<std::uint64_t>(wParam) >> 32) == 0xFFFFFFFFu;
        return TRUE;
    }
};

// Formats as "x,y WxH", with " hidden" added when the widget would not show even if its parent
// did. isVisibleTo asks relative to the parent, so the result does not depend on the top window
// being on screen.
std::string Geometry(CWnd* wnd)
{
    QWidget* widget = wnd->GetWidget();
    if (!widget)
        return "none";
    const QRect r = widget->geometry();
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + (widget->isVisibleTo(widget->parentWidget()) ? "" : " hidden");
}

// An id of 0 asks the tree to choose the id itself; any other value is requested as given.
SFTNControlInfo Info(UINT kind, UINT id = 0, RECT rect = RECT{0, 0, 60, 18}, std::wstring text = L"")
{
    SFTNControlInfo info;
    info.uiKind = kind;
    info.rect = rect;
    info.strText = std::move(text);
    info.dwStyle = WS_VISIBLE;
    info.uiControlId = id;
    return info;
}

class VFlexTreeCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 320, 240}, nullptr, 0));
        ASSERT_TRUE(tree.Create(RECT{0, 0, 300, 200}, &parent, 7, false));
        // The handle exists only after Create, so this must come last.
        parent.tree = tree.GetSafeHwnd();
    }

    // Lets posted notifications arrive.
    void Pump() { QCoreApplication::processEvents(); }

    // Declared before `tree` so that it is destroyed after it; the parent must still exist while
    // the tree is torn down.
    CTreeParent parent;
    CTestTree tree;
};

TEST_F(VFlexTreeCtrlTest, CreationMakesTheRootTheToolTipAndTheWindowClass)
{
    ASSERT_NE(tree.GetRootItem(), nullptr);
    EXPECT_TRUE(tree.GetRootItem()->IsExpanded());
    ASSERT_NE(tree.GetToolTip(), nullptr);
    EXPECT_EQ(tree.GetToolTip()->GetTitle(), L"Info:");
    EXPECT_EQ(tree.GetToolTip()->GetTitleIcon(), TTI_INFO);
    EXPECT_EQ(tree.GetToolTip()->GetDelayTime(TTDT_RESHOW), 3000);
    // The root exists and is expanded, yet it is neither counted as an item nor given any height.
    EXPECT_EQ(tree.GetItemCount(), 0u);
    EXPECT_EQ(tree.GetTotalHeight(), 0);
    EXPECT_NE(tree.GetExStyle() & WS_EX_CONTROLPARENT, 0u);
    EXPECT_EQ(tree.GetStyle() & WS_VSCROLL, 0u);
    WNDCLASSW wc;
    ASSERT_TRUE(::GetClassInfoW(nullptr, L"CVFlexTreeCtrl", &wc));
    EXPECT_EQ(wc.style, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(tree.GetWindowClassName(), L"CVFlexTreeCtrl");
    EXPECT_EQ(tree.GetBkColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(tree.GetFont(), reinterpret_cast<CFont*>(::GetStockObject(DEFAULT_GUI_FONT)));
    // Clicking the tree must not activate its window.
    EXPECT_EQ(tree.SendMessage(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
}

TEST_F(VFlexTreeCtrlTest, ANewFontReachesOnlyControlsMadeAfterIt)
{
    CVFlexTreeItem* item = tree.InsertItem(nullptr, false, false, 0, 24);
    CWnd* before = tree.AddItemControl(item, Info(FTN_KIND_EDIT));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(140, L"Tahoma"));
    tree.SetFont(&font);
    // The tree hands back the very pointer it was given, so the caller's CFont must stay alive
    // while it is in use.
    EXPECT_EQ(tree.GetFont(), &font);
    CWnd* after = tree.AddItemControl(item, Info(FTN_KIND_EDIT));
    CVFlexTreeItem* next = tree.InsertItem(nullptr, false, false, 0, 24);
    EXPECT_EQ(after->GetFont(), &font);
    EXPECT_NE(before->GetFont(), &font);
    EXPECT_EQ(next->GetExpandButton()->GetFont(), &font);
    // `font` is local and ends before the fixture's tree does. The edit and expand button that use
    // it are removed while it still exists.
    tree.DeleteAllItems();
}

TEST_F(VFlexTreeCtrlTest, InsertionKeepsPositionsPlaceholdersAndLevels)
{
    // The arguments are parent, expandable, expanded, data and height. A null parent puts the row
    // at the top level, so this row is expandable but starts closed.
    CVFlexTreeItem* folder = tree.InsertItem(nullptr, true, false, 0, 20);
    ASSERT_NE(folder, nullptr);
    // Expandable without children: no children yet, but a "+" button that shows.
    EXPECT_FALSE(tree.ItemHasChildren(folder));
    ASSERT_TRUE(tree.ItemHasButton(folder));
    EXPECT_FALSE(folder->GetExpandButton()->GetWidget()->isHidden());
    std::wstring text;
    folder->GetExpandButton()->GetWindowText(text);
    EXPECT_EQ(text, L"+");

    CVFlexTreeItem* first = tree.InsertItem(folder, false, false, 0, 20);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(tree.ItemHasChildren(folder));
    EXPECT_EQ(tree.GetChildItem(folder, 0), first);
    EXPECT_EQ(tree.GetChildItem(folder, 1), nullptr);
    EXPECT_EQ(tree.GetParentItem(first), folder);
    // A top-level item reports no parent even though the tree has a root item. Levels agree with
    // that: 0 for null, 1 at the top, 2 one step below.
    EXPECT_EQ(tree.GetParentItem(folder), nullptr);
    EXPECT_EQ(tree.GetItemLevel(folder), 1);
    EXPECT_EQ(tree.GetItemLevel(first), 2);
    EXPECT_EQ(tree.GetItemLevel(nullptr), 0);
    // A plain item's button stays hidden.
    ASSERT_TRUE(tree.ItemHasButton(first));
    EXPECT_TRUE(first->GetExpandButton()->GetWidget()->isHidden());
    EXPECT_EQ(tree.GetItemCount(), 2u);
    // Item ids follow the order of insertion from 1, and this is the second item.
    EXPECT_EQ(first->GetDlgCtrlID(), 2);

    // Affects items inserted from here on; `folder` keeps the button it already has, which the
    // width comparison below relies on.
    tree.m_bShowExpandButtons = false;
    CVFlexTreeItem* bare = tree.InsertItem(nullptr, true, true, 0, 20);
    EXPECT_FALSE(tree.ItemHasButton(bare));
    CRect client;
    ASSERT_TRUE(tree.GetItemClientRect(bare, &client));
    CRect withButton;
    ASSERT_TRUE(tree.GetItemClientRect(folder, &withButton));
    // Both rows are on level 1, so the button column is the sole difference in their widths.
    EXPECT_EQ(withButton.Width(), client.Width() - CVFlexTreeCtrl::kIndent);

    // A negative height is refused. Zero is accepted, as the deletion test shows.
    EXPECT_EQ(tree.InsertItem(nullptr, false, false, 0, -1), nullptr);
}

TEST_F(VFlexTreeCtrlTest, RemovingAChildClosesTheGapInPositions)
{
    CVFlexTreeItem* children[4];
    for (auto& child : children)
        child = tree.InsertItem(nullptr, false, false, 0, 20);
    tree.DeleteItem(children[1]);
    std::vector<CVFlexTreeItem*> items;
    ASSERT_TRUE(tree.GetChildItems(tree.GetRootItem(), items));
    EXPECT_EQ(items, (std::vector<CVFlexTreeItem*>{children[0], children[2], children[3]}));
    EXPECT_EQ(tree.GetChildItem(tree.GetRootItem(), 2), children[3]);
    EXPECT_EQ(tree.GetChildItem(tree.GetRootItem(), 3), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(children[0]), children[2]);
    EXPECT_EQ(tree.GetPrevSiblingItem(children[2]), children[0]);
    EXPECT_EQ(tree.GetNextSiblingItem(children[3]), nullptr);
    // The third argument names an item to leave out. The vector held three items before and must
    // end with two, so the call replaces its contents instead of appending.
    ASSERT_TRUE(tree.GetSiblingItems(children[2], items, children[2]));
    EXPECT_EQ(items, (std::vector<CVFlexTreeItem*>{children[0], children[3]}));
    // The rows below moved up into the gap.
    EXPECT_EQ(Geometry(children[2]), "0,20 300x20");
    EXPECT_EQ(Geometry(children[3]), "0,40 300x20");
}

TEST_F(VFlexTreeCtrlTest, RowsStackInPreOrderIndentedAndHiddenUnderCollapsedItems)
{
    CVFlexTreeItem* a = tree.InsertItem(nullptr, true, true, 0, 20);
    CVFlexTreeItem* b = tree.InsertItem(nullptr, true, false, 0, 30);
    CVFlexTreeItem* a1 = tree.InsertItem(a, true, true, 0, 25);
    CVFlexTreeItem* a1x = tree.InsertItem(a1, false, false, 0, 10);
    CVFlexTreeItem* b1 = tree.InsertItem(b, false, false, 0, 40);
    // Inserted below an expanded item under a collapsed one: hidden until both open.
    CVFlexTreeItem* b1x = tree.InsertItem(b1, false, false, 0, 5);
    struct Row
    {
        CVFlexTreeItem* item;
        const char* geometry;
    };
    // Each level moves a row 18 to the right and narrows it by 18. The y values add up the
    // displayed rows above: `b` sits at 20 + 25 + 10 = 55. `b1` and `b1x` both get 85 because a
    // hidden row takes no space.
    const Row rows[] = {
        {a, "0,0 300x20"},  {a1, "18,20 282x25"},        {a1x, "36,45 264x10"},
        {b, "0,55 300x30"}, {b1, "18,85 282x40 hidden"}, {b1x, "36,85 264x5 hidden"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Geometry(row.item), row.geometry);
    EXPECT_EQ(tree.GetTotalHeight(), 85);

    // Opening `b` displays `b1` and adds its 40, so the total goes from 85 to 125. `b1x` moves to
    // 85 + 40 = 125 but stays hidden, since `b1` itself was inserted closed.
    ASSERT_TRUE(tree.ExpandItem(b, true));
    EXPECT_EQ(Geometry(b1), "18,85 282x40");
    EXPECT_EQ(Geometry(b1x), "36,125 264x5 hidden");
    EXPECT_EQ(tree.GetTotalHeight(), 125);

    // The rows follow the tree's width.
    tree.GetWidget()->resize(400, 200);
    // The tree became 100 wider, and so does each row, including the hidden one, which needs no
    // new placing when it is opened.
    EXPECT_EQ(Geometry(a1), "18,20 382x25");
    EXPECT_EQ(Geometry(b1x), "36,125 364x5 hidden");
}

TEST_F(VFlexTreeCtrlTest, CollapsingMovesTheRowsBelowByTheWholeDisplayedSubtree)
{
    CVFlexTreeItem* item = tree.InsertItem(nullptr, true, true, 0, 20);
    CVFlexTreeItem* left = tree.InsertItem(item, true, true, 0, 20);
    tree.InsertItem(item, false, false, 0, 22);
    tree.InsertItem(left, false, false, 0, 20);
    CVFlexTreeItem* below = tree.InsertItem(nullptr, false, false, 0, 20);
    Pump();
    EXPECT_EQ(parent.sizeChanged, 0) << "inserting posts nothing";
    // 20 + 20 + 20 + 22 = 82, the heights of the four displayed rows above.
    EXPECT_EQ(Geometry(below), "0,82 300x20");

    ASSERT_TRUE(tree.ExpandItem(item, false));
    EXPECT_EQ(Geometry(below), "0,20 300x20");
    // The item's own 20 stays; what disappears is 20 + 20 + 22 = 62, covering the grandchild as
    // well as the direct children.
    EXPECT_EQ(tree.GetLastHeightChange(), -62);
    std::wstring text;
    item->GetExpandButton()->GetWindowText(text);
    EXPECT_EQ(text, L"+");
    // Asking for the state the item already has returns false. It posts no notice and calls no
    // hook, as the count of 1 and the two log entries below confirm.
    EXPECT_FALSE(tree.ExpandItem(item, false));
    Pump();
    EXPECT_EQ(parent.sizeChanged, 1);
    EXPECT_TRUE(parent.wellFormed);

    ASSERT_TRUE(tree.ExpandItem(item, true));
    EXPECT_EQ(Geometry(below), "0,82 300x20");
    EXPECT_EQ(tree.GetLastHeightChange(), 62);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"collapse", "expand"}));
    Pump();
    EXPECT_EQ(parent.sizeChanged, 2);
}

TEST_F(VFlexTreeCtrlTest, AFillOfAThousandRowsPlacesOnlyWhatItMoves)
{
    for (const bool scrolling : {false, true}) {
        SCOPED_TRACE(scrolling);
        CTestTree filled;
        ASSERT_TRUE(filled.Create(RECT{0, 0, 300, 200}, &parent, 10, scrolling));
        // Creation may run layout passes of its own, so the fill is measured as a difference from
        // this value.
        const std::uint32_t passes = filled.GetLayoutPassCount();
        // Groups, some collapsed, each followed by its values.
        std::vector<CVFlexTreeItem*> groups;
        std::vector<CVFlexTreeItem*> rows;
        for (int i = 0; i < 100; ++i) {
            // Groups 0, 3, 6 and so on start closed, so rows are inserted under hidden places as
            // well as shown ones.
            groups.push_back(filled.InsertItem(nullptr, true, i % 3 != 0, 0, 20));
            rows.push_back(groups.back());
            for (int j = 0; j < 9; ++j)
                rows.push_back(filled.InsertItem(groups.back(), false, false, 0, 10 + j));
        }
        ASSERT_EQ(std::count(rows.begin(), rows.end(), nullptr), 0);
        EXPECT_EQ(filled.GetItemCount(), 1000u);
        EXPECT_LE(filled.GetLayoutPassCount() - passes, 1u) << "a scroll bar that comes may place them all once";
        if (scrolling) {
            EXPECT_EQ(filled.GetTotalSize().cy, filled.GetTotalHeight());
        }

        // Values added to earlier groups, shown and hidden, go in above rows already there.
        for (CVFlexTreeItem* group : {groups[1], groups[3]}) {
            // A group and its nine values fill ten slots, so + 10 points just past them, where a
            // newly added last child belongs. The search runs afresh for each group, so the first
            // insertion does not upset the second.
            auto after = std::find(rows.begin(), rows.end(), group) + 10;
            rows.insert(after, filled.InsertItem(group, false, false, 0, 7));
        }

        // Where the fill put the rows is where laying out the whole tree puts them, and the
        // z-order is the display order.
        const auto zOrder = [&] {
            std::vector<CVFlexTreeItem*> order;
            for (CWnd* child = filled.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                if (auto* row = dynamic_cast<CVFlexTreeItem*>(child))
                    order.push_back(row);
            return order;
        };
        // Comparing inside EXPECT_TRUE keeps a failure from printing two long lists of pointers.
        EXPECT_TRUE(zOrder() == rows);
        std::vector<std::string> placed;
        for (CVFlexTreeItem* row : rows)
            placed.push_back(Geometry(row));
        // Closing and reopening forces the rows to be laid out again and ends in the same state,
        // so each position must match the one noted after the fill.
        ASSERT_TRUE(filled.ExpandItem(groups[1], false));
        ASSERT_TRUE(filled.ExpandItem(groups[1], true));
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(Geometry(rows[i]), placed[i]) << i;
        EXPECT_TRUE(zOrder() == rows);
        filled.DestroyWindow();
    }
}

TEST_F(VFlexTreeCtrlTest, TheExpandButtonTogglesItsItem)
{
    CVFlexTreeItem* item = tree.InsertItem(nullptr, true, true, 0, 20);
    CVFlexTreeItem* child = tree.InsertItem(item, false, false, 0, 20);
    auto* button = qobject_cast<QPushButton*>(item->GetExpandButton()->GetWidget());
    ASSERT_NE(button, nullptr);
    // click() runs the handler before it returns, so the state can be checked without pumping
    // events.
    button->click();
    EXPECT_FALSE(tree.IsItemExpanded(item));
    EXPECT_TRUE(child->GetWidget()->isHidden());
    button->click();
    EXPECT_TRUE(tree.IsItemExpanded(item));
    EXPECT_FALSE(child->GetWidget()->isHidden());
    EXPECT_TRUE(tree.commands.empty()) << "the expand button's own clicks are not forwarded";
}

TEST_F(VFlexTreeCtrlTest, ControlIdsAreCheckedAndGivenInOrder)
{
    CVFlexTreeItem* item = tree.InsertItem(nullptr, false, false, 0, 20);
    struct Case
    {
        UINT kind;
        UINT id;
        bool made;
        UINT expectedId;
    };
    // The order of the rows matters. The automatic ids fit the number of controls made so far plus
    // one: after 1, 2, 3 and 9 the next is 5, not 10. At the last row eight controls exist, so the
    // static would get 9, which is taken, and it is refused. 0x10000 fails because it does not fit
    // in 16 bits.
    const Case cases[] = {
        {FTN_KIND_EDIT, 0, true, 1},         {FTN_KIND_BUTTON, 0, true, 2},
        {FTN_KIND_LINK, 0, true, 3},         {FTN_KIND_EDIT, 2, false, 0},
        {FTN_KIND_EDIT, 9, true, 9},         {FTN_KIND_IPADDRESS, 0, true, 5},
        {FTN_KIND_IPADDRESS, 10, true, 10},  {22, 11, false, 0},
        {FTN_KIND_EDIT, 0x10000, false, 0},  {FTN_KIND_COMBOBOX, 20, true, 20},
        {FTN_KIND_COMBOBOXEX, 21, true, 21}, {FTN_KIND_STATIC, 0, false, 0},
    };
    for (const Case& c : cases) {
        CWnd* control = tree.AddItemControl(item, Info(c.kind, c.id));
        ASSERT_EQ(control != nullptr, c.made) << c.kind << "/" << c.id;
        if (control) {
            EXPECT_EQ(static_cast<UINT>(control->GetDlgCtrlID()), c.expectedId);
            EXPECT_EQ(tree.GetItemControl(item, c.expectedId), control);
            EXPECT_EQ(tree.GetItemControlFromHandle(item, control->GetSafeHwnd()), control);
        }
    }
    EXPECT_NE(dynamic_cast<CEdit*>(tree.GetItemControl(item, 1)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(tree.GetItemControl(item, 2)), nullptr);
    EXPECT_NE(dynamic_cast<CLinkCtrl*>(tree.GetItemControl(item, 3)), nullptr);
    EXPECT_NE(dynamic_cast<CIPAddressCtrl*>(tree.GetItemControl(item, 10)), nullptr);
    EXPECT_NE(dynamic_cast<CComboBox*>(tree.GetItemControl(item, 20)), nullptr);
    EXPECT_EQ(dynamic_cast<CComboBoxEx*>(tree.GetItemControl(item, 20)), nullptr);
    EXPECT_NE(dynamic_cast<CComboBoxEx*>(tree.GetItemControl(item, 21)), nullptr);
    EXPECT_EQ(dynamic_cast<CStatic*>(tree.GetItemControl(item, 10)), nullptr) << "an automatic id taken already";
    EXPECT_EQ(tree.AddItemControl(nullptr, Info(FTN_KIND_EDIT)), nullptr);
    // The root item is not a displayed row and cannot host controls, so it is refused like a null
    // item.
    EXPECT_EQ(tree.AddItemControl(tree.GetRootItem(), Info(FTN_KIND_EDIT)), nullptr);
}

TEST_F(VFlexTreeCtrlTest, ControlsSitRightOfTheButtonAndFollowTheirAnchors)
{
    CVFlexTreeItem* item = tree.InsertItem(nullptr, false, false, 0, 20);
    SFTNControlInfo info = Info(FTN_KIND_EDIT, 0, RECT{10, 1, 110, 19});
    info.anchorBottomRight = BOTTOM_RIGHT;
    info.dwStyle = WS_POPUP | WS_VISIBLE;
    CWnd* edit = tree.AddItemControl(item, info);
    ASSERT_NE(edit, nullptr);
    // x is the requested 10 plus the 18 kept for the expand button, even though a plain item's
    // button is hidden.
    EXPECT_EQ(Geometry(edit), "28,1 100x18");
    // The requested WS_POPUP is dropped and WS_CHILD set, since a hosted control has to live
    // inside its row.
    EXPECT_EQ(edit->GetStyle() & WS_POPUP, 0u);
    EXPECT_NE(edit->GetStyle() & WS_CHILD, 0u);
    tree.GetWidget()->resize(400, 200);
    // The right edge follows the row, so 100 more tree width makes the edit 200 wide. Its left
    // edge stays, and its height too because the row's height did not change.
    EXPECT_EQ(Geometry(edit), "28,1 200x18");

    tree.EnableItem(item, false);
    EXPECT_FALSE(edit->IsWindowEnabled());
    tree.EnableItem(item, true);
    EXPECT_TRUE(edit->IsWindowEnabled());
}

TEST_F(VFlexTreeCtrlTest, DataBelongsToOneItemAtATime)
{
    CVFlexTreeItem* a = tree.InsertItem(nullptr, false, false, 42, 20);
    CVFlexTreeItem* b = tree.InsertItem(nullptr, false, false, 0, 20);
    EXPECT_EQ(tree.GetItemData(a), 42u);
    // 42 still belongs to `a`. Zero means "no data" and is exempt from this rule, so many items
    // may hold it.
    EXPECT_FALSE(tree.SetItemData(b, 42));
    EXPECT_EQ(tree.GetItemData(b), 0u);
    EXPECT_TRUE(tree.SetItemData(b, 7));
    EXPECT_FALSE(tree.SetItemData(b, 42));
    EXPECT_EQ(tree.GetItemData(b), 0u) << "a refused value leaves the item without data";
    // Setting 0 gives 42 up, which is what lets `b` take it on the next line.
    EXPECT_TRUE(tree.SetItemData(a, 0));
    EXPECT_TRUE(tree.SetItemData(b, 42));
    tree.DeleteItem(b);
    CVFlexTreeItem* c = tree.InsertItem(nullptr, false, false, 42, 20);
    EXPECT_EQ(tree.GetItemData(c), 42u) << "a deleted item's data is free again";
    EXPECT_EQ(tree.GetItemData(nullptr), 0u);
}

TEST_F(VFlexTreeCtrlTest, DeletingASubtreeNotifiesOncePerRowAndCountsThemAll)
{
    CVFlexTreeItem* top = tree.InsertItem(nullptr, true, true, 1, 20);
    CVFlexTreeItem* first = tree.InsertItem(top, true, false, 2, 20);
    CVFlexTreeItem* second = tree.InsertItem(top, false, false, 3, 20);
    CVFlexTreeItem* deep = tree.InsertItem(first, false, false, 4, 20);
    CVFlexTreeItem* after = tree.InsertItem(nullptr, false, false, 0, 20);
    CEdit* edit = static_cast<CEdit*>(tree.AddItemControl(deep, Info(FTN_KIND_EDIT)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(tree.GetItemCount(), 5u);
    Pump();

    tree.DeleteItem(top);
    Pump();
    // One notice for each of the four rows, including `deep`, which was not displayed because
    // `first` is closed.
    EXPECT_EQ(parent.sizeChanged, 4);
    EXPECT_EQ(tree.GetItemCount(), 1u);
    EXPECT_EQ(tree.GetLastHeightChange(), 0);
    // The hook sees a parent before its children, and siblings from last to first: `second` comes
    // before `first`, and `deep` follows its parent.
    EXPECT_EQ(tree.deleting, (std::vector<CVFlexTreeItem*>{top, second, first, deep}));
    EXPECT_EQ(Geometry(after), "0,0 300x20");
    // All four values of the deleted rows must be free again; each accepted value replaces the one
    // before it on `after`.
    for (std::uint64_t data : {1u, 2u, 3u, 4u})
        EXPECT_TRUE(tree.SetItemData(after, data));

    // Two rows are now removed, `after` with height 20 and this one with height 0. The first alone
    // adds a notice, taking the count from 4 to 5.
    tree.InsertItem(nullptr, false, false, 0, 0);
    tree.DeleteAllItems();
    Pump();
    EXPECT_EQ(parent.sizeChanged, 5) << "a row without height changes nothing displayed";
    EXPECT_EQ(tree.GetItemCount(), 0u);
    tree.DeleteItem(nullptr);
}

TEST_F(VFlexTreeCtrlTest, HostedControlEventsReachTheTreeAsOneNotification)
{
    CVFlexTreeItem* item = tree.InsertItem(nullptr, false, false, 0, 24);
    CButton* button = static_cast<CButton*>(tree.AddItemControl(item, Info(FTN_KIND_BUTTON, 5, RECT{0, 0, 60, 20})));
    CLinkCtrl* link = static_cast<CLinkCtrl*>(
        tree.AddItemControl(item, Info(FTN_KIND_LINK, 6, RECT{70, 0, 200, 20}, L"<a id=\"x\">go</a>")));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(link, nullptr);

    button->Button()->click();
    link->ActivateLink(0, false);
    // Has to be fatal, since the code below indexes both entries. The references stay valid
    // because nothing more is recorded after them.
    ASSERT_EQ(tree.commands.size(), 2u);
    const SeenCommand& click = tree.commands[0];
    EXPECT_EQ(click.code, FTN_CONTROLCOMMAND);
    // A button click arrives as a command with code 0 and carries no control header, unlike the
    // link, whose event comes with its own NMHDR.
    EXPECT_EQ(click.controlCode, 0u);
    EXPECT_EQ(click.controlId, 5u);
    EXPECT_EQ(click.control, button);
    EXPECT_EQ(click.item, item);
    EXPECT_EQ(click.header, nullptr);
    const SeenCommand& notify = tree.commands[1];
    EXPECT_EQ(notify.controlCode, NM_CLICK);
    EXPECT_EQ(notify.controlId, 6u);
    EXPECT_EQ(notify.control, link);
    EXPECT_NE(notify.header, nullptr);
    EXPECT_EQ(notify.headerCode, NM_CLICK);
}

TEST_F(VFlexTreeCtrlTest, AClickOnAStaticTextArrivesAsAClickOfThatStatic)
{
    // The simulated mouse click needs a window that is really shown, so the test waits for the
    // parent to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    CVFlexTreeItem* item = tree.InsertItem(nullptr, false, false, 0, 24);
    CWnd* label = tree.AddItemControl(item, Info(FTN_KIND_STATIC, 0, RECT{0, 0, 80, 20}, L"Name"));
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->GetStyle() & SS_NOTIFY, 0u) << "statics always report clicks";
    QTest::mouseClick(label->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(tree.commands.size(), 1u);
    EXPECT_EQ(tree.commands[0].controlCode, static_cast<UINT>(STN_CLICKED));
    // The label was added with id 0, so it received the first automatic id.
    EXPECT_EQ(tree.commands[0].controlId, 1u);
    EXPECT_EQ(tree.commands[0].control, label);
    EXPECT_EQ(tree.commands[0].item, item);
}

TEST_F(VFlexTreeCtrlTest, ColourRequestsOfHostedControlsAreAnsweredWithTheTreeBackground)
{
    tree.SetBkColor(RGB(10, 200, 30));
    CVFlexTreeItem* item = tree.InsertItem(nullptr, false, false, 0, 24);
    CWnd plain;
    // Created straight on the item, not through AddItemControl, so the answer must not depend on
    // the control being registered with the row.
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 10, 10}, item, 40));
    for (UINT message = 0x0132; message <= 0x0138; ++message) {
        CDC dc;
        const LRESULT brush = item->SendMessage(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                reinterpret_cast<LPARAM>(plain.GetSafeHwnd()));
        // Two messages in the range, 0x0132 and 0x0137, are not passed to the tree's colour hook,
        // so a null brush is allowed here. The recorded list below pins down which messages
        // reached it.
        if (brush) {
            EXPECT_EQ(reinterpret_cast<CBrush*>(brush)->GetColor(), RGB(10, 200, 30));
        }
    }
    // Edit, list box, button, dialog and static; neither the message box's nor the scroll bar's.
    EXPECT_EQ(tree.colorMessages, (std::vector<UINT>{0x0133, 0x0134, 0x0135, 0x0136, 0x0138}));
    EXPECT_EQ(tree.GetBkColor(), RGB(10, 200, 30));
}

TEST_F(VFlexTreeCtrlTest, OnlyLiveBlocksAreRecognised)
{
    NMHDR foreign;
    // The right code alone must not be enough: this header is not part of a
    // CFTNControlCommandInfo, and treating it as one would read past its end.
    foreign.code = FTN_CONTROLCOMMAND;
    EXPECT_EQ(CFTNControlCommandInfo::FromNotify(&foreign), nullptr);
    EXPECT_EQ(CFTNControlCommandInfo::FromNotify(nullptr), nullptr);
    const CFTNControlCommandInfo block(tree.GetSafeHwnd(), 7, 1, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(CFTNControlCommandInfo::FromNotify(&block.hdr), &block);
    CFTNControlCommandInfo copy(block);
    EXPECT_TRUE(copy == block);
    // Each object has its own identity, and equality leaves it out: the copy equals `block` in
    // content while the two identities differ.
    EXPECT_NE(copy.GetIdentity(), block.GetIdentity());
    copy.uiControlId = 3;
    EXPECT_FALSE(copy == block);
    copy = block;
    EXPECT_TRUE(copy == block);
}

TEST_F(VFlexTreeCtrlTest, DestroyingTheTreeTakesItsItemsWithoutNotifications)
{
    auto* owned = new CTestTree;
    ASSERT_TRUE(owned->Create(RECT{0, 0, 200, 100}, &parent, 8, true));
    CVFlexTreeItem* top = owned->InsertItem(nullptr, true, true, 5, 20);
    owned->InsertItem(top, false, false, 6, 20);
    owned->AddItemControl(top, Info(FTN_KIND_EDIT));
    // Destroyed explicitly before the delete. Once ~CTestTree has finished, a virtual call no
    // longer reaches its OnItemDeleting, and the lists must still be readable for the checks that
    // follow.
    owned->DestroyWindow();
    EXPECT_EQ(owned->deleting.size(), 2u);
    EXPECT_EQ(owned->GetItemCount(), 0u);
    delete owned;
    // Gives a posted notice the chance to arrive; without it the zero below would prove nothing.
    Pump();
    EXPECT_EQ(parent.sizeChanged, 0);
}

TEST_F(VFlexTreeCtrlTest, AVerticallyScrollingTreeScrollsOverItsDisplayedHeight)
{
    CTestTree scrolling;
    ASSERT_TRUE(scrolling.Create(RECT{0, 0, 200, 100}, &parent, 9, true));
    EXPECT_NE(scrolling.GetStyle() & WS_VSCROLL, 0u);
    std::vector<CVFlexTreeItem*> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(scrolling.InsertItem(nullptr, false, false, 0, 30));
    // Ten rows of 30 make 300. The view is 100 high, so the furthest scroll position is 300 - 100
    // = 200.
    EXPECT_EQ(scrolling.GetTotalSize().cy, 300);
    EXPECT_TRUE(scrolling.IsScrollBarShown(SB_VERT));
    CRect client;
    // Measured while the scroll bar is shown, so the rows are compared with the width that is left
    // beside it.
    scrolling.GetViewClientRect(&client);
    EXPECT_EQ(Geometry(rows[0]), "0,0 " + std::to_string(client.Width()) + "x30");

    scrolling.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(scrolling.GetScrollPosition().y, 200);
    // Mapped through global coordinates to get the position within the visible tree: the last row
    // starts at 270, and 270 - 200 = 70.
    EXPECT_EQ(scrolling.GetWidget()->mapFromGlobal(rows[9]->GetWidget()->mapToGlobal(QPoint(0, 0))).y(), 70);
    // Removing rows shrinks the range; the view follows back into it.
    for (int i = 9; i >= 4; --i)
        scrolling.DeleteItem(rows[static_cast<std::size_t>(i)]);
    // Four rows of 30 remain, 120 in all, so the position is pulled back from 200 to 120 - 100 =
    // 20. The content is still taller than the view, so the bar stays and the width measured
    // earlier holds.
    EXPECT_EQ(scrolling.GetScrollPosition().y, 20);
    EXPECT_EQ(Geometry(rows[0]), "0,-20 " + std::to_string(client.Width()) + "x30");
}

} // namespace
