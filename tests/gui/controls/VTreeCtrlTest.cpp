/*
 * Tests the tree control at two levels: process-wide style defaults that take effect when a tree
 * is created, and subtree helpers that walk, count, check, delete and move items. The defaults
 * depend on the system version, so a guard object swaps the version query and resets the cached
 * state around each case. The fixture builds one small tree under an owner window that records
 * delete notifications, while a Qt model tester watches each change to the model. Expectations are
 * read back through the control, the owner's record and the model the view draws from.
 */
#include "gui/controls/VTreeCtrl.h"
#include "base/utilities/OSVersionInfo.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kez::controls::test {
namespace {

constexpr RECT kTreeRect{0, 0, 300, 200};

class CTreeOwner : public CWnd
{
public:
    std::vector<HTREEITEM> deleted;
    // Keeps the handle of each deleted item in the order the notifications arrive. The handles
    // serve for comparison only, as the items behind them are going away.
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TVN_DELETEITEM)
            deleted.push_back(reinterpret_cast<NMTREEVIEW*>(hdr)->itemOld.hItem);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeOwner, CWnd)
ON_MESSAGE(WM_NOTIFY, &CTreeOwner::OnNotify)
END_MESSAGE_MAP()

BOOL QueryVersion5(OSVERSIONINFOEXW* record)
{
    // Reports an NT system of version 5.1, which the control treats as too old for the modern
    // styles.
    record->dwMajorVersion = 5;
    record->dwMinorVersion = 1;
    record->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

// The process-wide defaults are read again for each case, on the system the case names.
class TreeDefaults
{
public:
    explicit TreeDefaults(bool modern)
    {
        // The query has to be in place before the cached version object is deleted, since the next
        // instance is built from it. For a modern case the default query stays and the real system
        // answers.
        if (!modern)
            CVOSVersionInfo::SetVersionQuery(&QueryVersion5);
        CVOSVersionInfo::Instance(CVOSVersionInfo::eDelete);
        CVTreeCtrl::ResetExplorerStyleDefaults();
    }
    ~TreeDefaults()
    {
        // Undoes the constructor in the same order, so that neither the faked version nor changed
        // defaults reach the next test.
        CVOSVersionInfo::SetVersionQuery(nullptr);
        CVOSVersionInfo::Instance(CVOSVersionInfo::eDelete);
        CVTreeCtrl::ResetExplorerStyleDefaults();
    }
};

class VTreeCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED | WS_VISIBLE, kTreeRect, nullptr, 0));
        ASSERT_TRUE(tree.Create(L"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES,
                                kTreeRect, &owner, 5));
        // Attached while the tree is still empty, so the inserts below are checked as well. With
        // Fatal, a breach of the model rules ends the whole test run instead of failing one
        // expectation.
        tester = std::make_unique<QAbstractItemModelTester>(tree.GetView()->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // r1 (r11 (r111, r112), r12), r2 (r21), r3
        r1 = tree.InsertItem(L"r1");
        r11 = tree.InsertItem(L"r11", r1);
        r111 = tree.InsertItem(L"r111", r11);
        r112 = tree.InsertItem(L"r112", r11);
        r12 = tree.InsertItem(L"r12", r1);
        r2 = tree.InsertItem(L"r2");
        r21 = tree.InsertItem(L"r21", r2);
        r3 = tree.InsertItem(L"r3");
    }

    // Collects a subtree by calling the step function until it returns null. The function moves
    // current along itself; the root is not part of the result.
    std::vector<HTREEITEM> Walk(HTREEITEM root, bool descend) const
    {
        std::vector<HTREEITEM> items;
        HTREEITEM current = nullptr;
        while (CVTreeCtrlEx::GetNextItemInSubtree(tree, root, current, descend)) {
            items.push_back(current);
            // Stops a walk that would run in circles; the test tree has only eight items of its
            // own.
            if (items.size() > 100)
                break;
        }
        // The end of a walk sets current back to null, ready for a new one. A walk cut off by the
        // guard above still holds an item and fails here.
        EXPECT_EQ(current, nullptr);
        return items;
    }

    std::vector<std::wstring> Texts(HTREEITEM parent) const
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }

    CTreeOwner owner;
    CVTreeCtrlEx tree;
    // Declared after the tree and so destroyed before it, while the model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
    HTREEITEM r1, r11, r111, r112, r12, r2, r21, r3;
};

TEST(VTreeCtrlDefaultsTest, DefaultsFollowTheSystemAndRefuseModernStylesOnOldOnes)
{
    for (bool modern : {true, false}) {
        TreeDefaults defaults(modern);
        // Starts as the opposite of the expected value, so a call that fails to write it is
        // noticed.
        bool previous = !modern;
        // A setter returns whether the default changed and hands out the old value. Automatic
        // scrolling is already on for a modern system and off for an old one, so setting it to
        // modern changes nothing.
        EXPECT_FALSE(CVTreeCtrl::SetDefaultAutoHScroll(modern, &previous)) << modern;
        EXPECT_EQ(previous, modern);
        // The scroll bar default is the reverse: off on a modern system, on on an old one.
        EXPECT_FALSE(CVTreeCtrl::SetDefaultHScrollBar(!modern, &previous));
        EXPECT_FALSE(CVTreeCtrl::SetDefaultNoLines(true, &previous));
        EXPECT_TRUE(previous);
        EXPECT_FALSE(CVTreeCtrl::SetDefaultExplorerLook(false, &previous));
        EXPECT_FALSE(previous);
        // Switching on refuses on an old system; off always works.
        EXPECT_EQ(CVTreeCtrl::SetDefaultAutoHScroll(true, &previous), false);
        // On a modern system this switches buffering off, a change, so true. On an old one it
        // tries to switch it on and is refused, so false.
        EXPECT_EQ(CVTreeCtrl::SetDefaultDoubleBuffer(!modern, &previous), modern);
        EXPECT_EQ(CVTreeCtrl::SetDefaultFadeExpandos(true), false);
    }
    TreeDefaults old(false);
    bool previous = true;
    EXPECT_FALSE(CVTreeCtrl::SetDefaultAutoHScroll(true, &previous));
    EXPECT_FALSE(previous);
    // Reads the state back through the old value: the refused call above must not have left the
    // default on.
    bool still = true;
    CVTreeCtrl::SetDefaultAutoHScroll(false, &still);
    EXPECT_FALSE(still);
}

TEST(VTreeCtrlDefaultsTest, TheLookIsAppliedOnceAtCreation)
{
    struct Case
    {
        bool look;
        bool fade;
        bool hscrollBar;
        DWORD exStyle;
        bool lines;
        bool noHScroll;
        bool themed;
    };
    const DWORD allEx = TVS_EX_AUTOHSCROLL | TVS_EX_DOUBLEBUFFER | TVS_EX_FADEINOUTEXPANDOS;
    // Without the look, the fade default has no effect and the lines stay. With it, the lines go
    // and the extended styles come, fading only if asked; the last case shows that a wanted scroll
    // bar keeps TVS_NOHSCROLL off.
    const Case cases[] = {
        {false, true, false, 0, true, false, false},
        {true, true, false, allEx, false, true, true},
        {true, false, false, TVS_EX_AUTOHSCROLL | TVS_EX_DOUBLEBUFFER, false, true, true},
        {true, false, true, TVS_EX_AUTOHSCROLL | TVS_EX_DOUBLEBUFFER, false, false, true},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the settings of one do not carry over. The defaults must be
        // set before Create, which is when they are applied.
        TreeDefaults defaults(true);
        CVTreeCtrl::SetDefaultExplorerLook(c.look);
        CVTreeCtrl::SetDefaultFadeExpandos(c.fade);
        CVTreeCtrl::SetDefaultHScrollBar(c.hscrollBar);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED, kTreeRect, nullptr, 0));
        CVTreeCtrl tree;
        ASSERT_TRUE(tree.Create(L"SysTreeView32", nullptr, WS_CHILD | TVS_HASLINES, kTreeRect, &owner, 1));
        EXPECT_EQ(tree.GetExtendedStyle(), c.exStyle);
        EXPECT_EQ((tree.GetStyle() & TVS_HASLINES) != 0, c.lines);
        EXPECT_EQ((tree.GetStyle() & TVS_NOHSCROLL) != 0, c.noHScroll);
        EXPECT_EQ(tree.GetWindowTheme() == L"Explorer", c.themed);
        // Once only.
        tree.ModifyStyle(0, TVS_HASLINES);
        // With the look on, a second run of the setup would strip the lines just put back; they
        // have to survive it.
        tree.InitOnceOnCreate();
        EXPECT_TRUE(tree.GetStyle() & TVS_HASLINES);
    }
}

TEST_F(VTreeCtrlTest, PerControlSwitches)
{
    bool previous = false;
    // The switches return whether the state changed and store the earlier state. Switching off
    // again therefore gives false twice: no change, and it was already off.
    EXPECT_TRUE(tree.EnableHScroll(false, &previous));
    EXPECT_TRUE(previous);
    EXPECT_TRUE(tree.GetStyle() & TVS_NOHSCROLL);
    EXPECT_FALSE(tree.EnableHScroll(false, &previous));
    EXPECT_FALSE(previous);
    EXPECT_TRUE(tree.EnableHScroll(true, &previous));
    EXPECT_FALSE(tree.GetStyle() & TVS_NOHSCROLL);

    EXPECT_TRUE(tree.EnableDoubleBuffer(true, &previous));
    EXPECT_FALSE(previous);
    EXPECT_FALSE(tree.EnableDoubleBuffer(true, &previous));
    EXPECT_TRUE(previous);
    // The fixture creates the tree without TVS_HASLINES, so the lines are off before this.
    EXPECT_TRUE(tree.EnableLines(true, &previous));
    EXPECT_FALSE(previous);
    EXPECT_TRUE(tree.EnableExplorerTheme(true, &previous));
    EXPECT_FALSE(previous);
    EXPECT_TRUE(tree.EnableExplorerTheme(false, &previous));
    EXPECT_TRUE(previous);
    EXPECT_TRUE(tree.GetWindowTheme().empty());
    {
        // The version is consulted for a single control too, so an existing tree refuses the
        // style. The block ends the faked version with the test.
        TreeDefaults old(false);
        previous = true;
        EXPECT_FALSE(tree.EnableAutoHScroll(true, &previous));
        EXPECT_FALSE(previous);
        EXPECT_FALSE(tree.GetExtendedStyle() & TVS_EX_AUTOHSCROLL);
    }
}

TEST_F(VTreeCtrlTest, SubtreeWalk)
{
    // Without descending only the direct children are visited; with it, an item comes before its
    // children and these before its next sibling.
    EXPECT_EQ(Walk(TVI_ROOT, false), (std::vector<HTREEITEM>{r1, r2, r3}));
    EXPECT_EQ(Walk(TVI_ROOT, true), (std::vector<HTREEITEM>{r1, r11, r111, r112, r12, r2, r21, r3}));
    // Below r1 only: r2 and r3 are never reached.
    EXPECT_EQ(Walk(r1, true), (std::vector<HTREEITEM>{r11, r111, r112, r12}));
    EXPECT_EQ(Walk(r11, true), (std::vector<HTREEITEM>{r111, r112}));
    EXPECT_EQ(Walk(r1, false), (std::vector<HTREEITEM>{r11, r12}));
    // A root without children ends at once, and a null start begins again.
    HTREEITEM current = nullptr;
    // r3 has no children, so the first step already ends the walk and leaves current null.
    EXPECT_EQ(CVTreeCtrlEx::GetNextItemInSubtree(tree, r3, current, true), nullptr);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(CVTreeCtrlEx::GetNextItemInSubtree(tree, r1, current, true), r11);
}

TEST_F(VTreeCtrlTest, ChecksCountAndExpandSubtrees)
{
    tree.SetCheck(r111);
    // Both start at 9, so a result of 0 shows that the call wrote it.
    UINT count = 9, checked = 9;
    // Counts direct children only, in spite of the name: r11 and r12 make 2, and the checked r111
    // one level further down is left out.
    CVTreeCtrlEx::CountSubtreeItems(tree, r1, &count, &checked);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(checked, 0u); // a checked grandchild is not counted
    EXPECT_FALSE(CVTreeCtrlEx::HasCheckedChild(tree, r1));
    EXPECT_TRUE(CVTreeCtrlEx::HasCheckedChild(tree, r11));
    // Either counter may be null when the caller does not need it.
    CVTreeCtrlEx::CountSubtreeItems(tree, r1, nullptr, &checked);
    EXPECT_EQ(checked, 0u);

    // Checks the items below r1 at all depths but not r1 itself, and does not touch the
    // neighbouring branch with r21.
    CVTreeCtrlEx::SetCheckSubtree(tree, r1, true, true);
    EXPECT_FALSE(tree.GetCheck(r1));
    for (HTREEITEM item : {r11, r111, r112, r12})
        EXPECT_TRUE(tree.GetCheck(item));
    EXPECT_FALSE(tree.GetCheck(r21));
    // Without descending only r11 and r12 are cleared. r111 and r112 keep their checks, which is
    // why the count under r11 below gives 2 of 2.
    CVTreeCtrlEx::SetCheckSubtree(tree, r1, false, false);
    EXPECT_FALSE(tree.GetCheck(r11));
    EXPECT_TRUE(tree.GetCheck(r111));
    CVTreeCtrlEx::CountSubtreeItems(tree, r11, &count, &checked);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(checked, 2u);

    CVTreeCtrlEx::ExpandSubtree(tree, TVI_ROOT, true, true);
    for (HTREEITEM item : {r1, r11, r2})
        EXPECT_TRUE(tree.GetItemState(item, TVIS_EXPANDED));
    // Collapses the items below r1 and leaves r1 itself open.
    CVTreeCtrlEx::ExpandSubtree(tree, r1, false, true);
    EXPECT_TRUE(tree.GetItemState(r1, TVIS_EXPANDED));
    EXPECT_FALSE(tree.GetItemState(r11, TVIS_EXPANDED));

    // The mark for having children can be set and removed on r3 although it has none, as a tree
    // that is filled on demand needs.
    EXPECT_TRUE(CVTreeCtrlEx::SetItemHasChildren(tree, r3, true));
    EXPECT_TRUE(tree.ItemHasChildren(r3));
    EXPECT_TRUE(CVTreeCtrlEx::SetItemHasChildren(tree, r3, false));
    EXPECT_FALSE(tree.ItemHasChildren(r3));
}

TEST_F(VTreeCtrlTest, DeletingChildrenAndLists)
{
    for (int i = 0; i < 10; ++i)
        tree.InsertItem(L"deep", r12);
    owner.deleted.clear();
    // Returns the number of direct children removed, r11 and r12. The owner hears of all 14 items:
    // r11, r111, r112, r12 and the ten below r12.
    EXPECT_EQ(CVTreeCtrlEx::DeleteChildItems(tree, r1, true, true), 2u);
    EXPECT_EQ(tree.GetChildItem(r1), nullptr);
    EXPECT_EQ(owner.deleted.size(), 14u);
    EXPECT_TRUE(tree.IsRedrawOn());

    std::list<HTREEITEM> items{r21, r3};
    // Takes the handles out of the list as it deletes, so the caller is not left holding dead
    // ones.
    EXPECT_EQ(CVTreeCtrlEx::DeleteItems(tree, items, false, true), 2u);
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(tree.IsRedrawOn()); // the caller switches it back on
    tree.SetRedraw(TRUE);
    // r3 went with the call before, so its handle no longer stands for an item and nothing is
    // counted.
    std::list<HTREEITEM> gone{r3};
    EXPECT_EQ(CVTreeCtrlEx::DeleteItems(tree, gone, true, false), 0u);
}

TEST_F(VTreeCtrlTest, ColoursAndFontsPerItem)
{
    LOGFONTW font;
    std::wcscpy(font.lfFaceName, L"Serif");
    font.lfHeight = -14;
    tree.SetItemFont(r2, font);
    // Font and colour are kept independently: r2 has a font but no colour, and r1 below a colour
    // but no font.
    EXPECT_EQ(tree.GetItemColor(r2), CVTreeCtrlEx::kNoColor);
    tree.SetItemColor(r1, RGB(200, 0, 0));
    LOGFONTW read;
    EXPECT_FALSE(tree.GetItemFont(r1, &read));
    EXPECT_TRUE(tree.GetItemFont(r2, &read));
    EXPECT_EQ(std::wstring(read.lfFaceName), L"Serif");
    EXPECT_EQ(tree.GetItemColor(r1), RGB(200, 0, 0));
    // What the view draws: the colour and the font.
    QAbstractItemModel* model = tree.GetView()->model();
    // Top-level rows follow the order of insertion, so row 0 is r1 and row 1 is r2.
    EXPECT_EQ(model->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_EQ(model->index(1, 0).data(Qt::FontRole).value<QFont>().family(), QStringLiteral("Serif"));
    tree.SetItemBold(r1, true);
    EXPECT_TRUE(tree.IsItemBold(r1));
    EXPECT_TRUE(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());

    // A deleted item loses its entry and the owner still hears of it.
    owner.deleted.clear();
    // Deleting r2 takes its child along, and the child is reported first: r21, then r2.
    tree.DeleteItem(r2);
    EXPECT_FALSE(tree.HasItemEntry(r2));
    EXPECT_EQ(owner.deleted, (std::vector<HTREEITEM>{r21, r2}));
}

TEST_F(VTreeCtrlTest, MovingCarriesSubtreesColoursAndCutsLongTexts)
{
    tree.SetItemColor(r1, RGB(1, 2, 3));
    tree.SetItemColor(r111, RGB(4, 5, 6));
    tree.SetItemData(r11, 77);
    tree.SetCheck(r112);
    tree.Expand(r1, TVE_EXPAND);
    const std::wstring longText(300, L'x');
    tree.SetItemText(r12, longText.c_str());

    // Places r1 after r3, giving r2, r3, r1. The moved item has a new handle, so the checks that
    // follow start from the returned one and look up its children again.
    HTREEITEM moved = CVTreeCtrlEx::MoveItem(tree, r1, r3);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Texts(TVI_ROOT), (std::vector<std::wstring>{L"r2", L"r3", L"r1"}));
    EXPECT_EQ(tree.GetItemColor(moved), RGB(1, 2, 3));
    EXPECT_TRUE(tree.GetItemState(moved, TVIS_EXPANDED));
    HTREEITEM m11 = tree.GetChildItem(moved);
    EXPECT_EQ(tree.GetItemData(m11), 77u);
    EXPECT_EQ(Texts(m11), (std::vector<std::wstring>{L"r111", L"r112"}));
    EXPECT_EQ(tree.GetItemColor(tree.GetChildItem(m11)), RGB(4, 5, 6));
    EXPECT_TRUE(tree.GetCheck(tree.GetNextSiblingItem(tree.GetChildItem(m11))));
    // The text of 300 characters arrives with its first 259.
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(m11)), std::wstring(259, L'x'));
    // Still the eight items of the fixture: the move neither leaves the originals behind nor loses
    // a descendant.
    EXPECT_EQ(tree.GetCount(), 8u);

    // To the front of the top level, and under another item.
    HTREEITEM front = CVTreeCtrlEx::MoveItem(tree, r3, nullptr);
    EXPECT_EQ(tree.GetRootItem(), front);
    // The item is appended behind the existing child, so r3 follows r21.
    EXPECT_TRUE(CVTreeCtrlEx::MoveItemUnder(tree, front, r2));
    EXPECT_EQ(Texts(r2), (std::vector<std::wstring>{L"r21", L"r3"}));
    // Moves the children but not r2 itself, and appends them in their order behind those the
    // target already has.
    CVTreeCtrlEx::MoveChildItems(tree, r2, moved);
    EXPECT_EQ(tree.GetChildItem(r2), nullptr);
    EXPECT_EQ(Texts(moved), (std::vector<std::wstring>{L"r11", std::wstring(259, L'x'), L"r21", L"r3"}));
    // Not into its own subtree.
    EXPECT_EQ(CVTreeCtrlEx::MoveItem(tree, moved, m11), nullptr);
    EXPECT_FALSE(CVTreeCtrlEx::MoveItemUnder(tree, moved, m11));
    EXPECT_EQ(tree.GetCount(), 8u);
}

} // namespace
} // namespace kez::controls::test
