#include "gui/controls/VTreeCtrlAutoAction.h"
#include "gui/controls/VTreeCtrl.h"
#include "support/UiTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::controls::test {
namespace {

constexpr RECT kRect{0, 0, 300, 400};
constexpr DWORD kCopy = 1;

class AutoActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        ASSERT_TRUE(tree.Create(L"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, kRect, &owner, 3));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.GetWidget()));
    }

    // Makes the item area exactly the given height.
    void SetClientHeight(int height)
    {
        QTreeView* view = tree.GetView();
        view->resize(view->width(), view->height() + height - view->viewport()->height());
        ASSERT_EQ(view->viewport()->height(), height);
    }
    CPoint Point(HTREEITEM item) const
    {
        RECT rect;
        EXPECT_TRUE(tree.GetItemRect(item, &rect, TRUE));
        return CPoint(rect.left + 2, (rect.top + rect.bottom) / 2);
    }
    HTREEITEM Row(int row) const
    {
        HTREEITEM item = tree.GetFirstVisibleItem();
        for (int i = 0; i < row && item; ++i)
            item = tree.GetNextVisibleItem(item);
        return item;
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            items.push_back(tree.InsertItem((L"item " + std::to_wstring(i)).c_str()));
    }
    DWORD Over(HTREEITEM item) { return actions.DragOver(tree, Point(item), kCopy, accepts); }

    CWnd owner;
    CVTreeCtrlEx tree;
    CVTreeCtrlDragAutoActions actions;
    CVTreeCtrlDragAutoActions::AcceptsDrop accepts = [](HTREEITEM) { return true; };
    std::vector<HTREEITEM> items;
};

TEST_F(AutoActionTest, ACollapsedItemOpensAfterTheWaitOnly)
{
    Fill(3);
    HTREEITEM child = tree.InsertItem(L"child", items[0]);
    tree.InsertItem(L"grandchild", child);
    CVTreeCtrlAutoExpand& expand = actions.Expand();

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Over(items[0]), kCopy);
    const UINT_PTR timer = expand.GetTimerId();
    EXPECT_NE(timer, 0u);
    EXPECT_EQ(tree.GetDropHilightItem(), items[0]);
    // A second event while waiting neither opens it nor restarts the wait.
    EXPECT_EQ(Over(items[0]), kCopy);
    EXPECT_EQ(expand.GetTimerId(), timer);
    EXPECT_FALSE(tree.GetItemState(items[0], TVIS_EXPANDED));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return expand.IsTimerFired(); }, 3000));
    EXPECT_GE(clock.elapsed(), 390);
    EXPECT_EQ(expand.GetTimerId(), 0u);
    // The next event on it opens it.
    Over(items[0]);
    EXPECT_TRUE(tree.GetItemState(items[0], TVIS_EXPANDED));

    // Moving on before the wait ends stops it; the item never opens.
    Over(child);
    EXPECT_NE(expand.GetTimerId(), 0u);
    EXPECT_FALSE(expand.IsTimerFired());
    Over(items[1]);
    EXPECT_EQ(expand.GetTimerId(), 0u);
    QTest::qWait(500);
    EXPECT_FALSE(tree.GetItemState(child, TVIS_EXPANDED));
    EXPECT_FALSE(expand.IsTimerFired());

    // Items without children or open ones start no wait.
    Over(items[2]);
    EXPECT_EQ(expand.GetTimerId(), 0u);
    Over(items[0]);
    EXPECT_EQ(expand.GetTimerId(), 0u);

    // A refused drop stops the wait and clears the highlight.
    Over(child);
    EXPECT_NE(expand.GetTimerId(), 0u);
    EXPECT_EQ(actions.DragOver(tree, Point(child), kCopy, [](HTREEITEM) { return false; }), 0u);
    EXPECT_EQ(expand.GetTimerId(), 0u);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
}

TEST_F(AutoActionTest, EdgeRowsScrollAfterTheWaitThenOneLinePerEvent)
{
    Fill(40);
    const int rowHeight = tree.GetItemHeight();
    SetClientHeight(10 * rowHeight);
    CVTreeCtrlAutoScroll& scroll = actions.Scroll();

    // The first row of the whole tree has nothing above it.
    DWORD effect = kCopy;
    EXPECT_FALSE(scroll.OnDragScroll(tree, Row(0), effect));
    EXPECT_EQ(effect, 0u);
    // With exactly ten rows only the tenth is the bottom zone.
    effect = kCopy;
    EXPECT_FALSE(scroll.OnDragScroll(tree, Row(8), effect));
    effect = kCopy;
    EXPECT_TRUE(scroll.OnDragScroll(tree, Row(9), effect));
    EXPECT_EQ(effect, kCopy | CVTreeCtrlAutoScroll::kDropEffectScroll);
    EXPECT_NE(scroll.GetTimerId(), 0u);
    // Through the drop target's handler: scrolling answers at once, no item is lit.
    EXPECT_EQ(Over(Row(9)), kCopy | CVTreeCtrlAutoScroll::kDropEffectScroll);
    EXPECT_EQ(tree.GetScrollRow(), 0);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return scroll.IsTimerFired(); }, 3000));
    EXPECT_EQ(Over(Row(9)), kCopy | CVTreeCtrlAutoScroll::kDropEffectScroll);
    EXPECT_EQ(tree.GetScrollRow(), 1);
    Over(Row(9));
    Over(Row(9));
    EXPECT_EQ(tree.GetScrollRow(), 3);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[3]);

    // Leaving the zone stops it; the top row now scrolls up after a new wait.
    EXPECT_EQ(Over(Row(4)), kCopy);
    EXPECT_FALSE(scroll.IsTimerFired());
    EXPECT_EQ(Over(Row(0)), kCopy | CVTreeCtrlAutoScroll::kDropEffectScroll);
    EXPECT_EQ(tree.GetScrollRow(), 3);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return scroll.IsTimerFired(); }, 3000));
    Over(Row(0));
    EXPECT_EQ(tree.GetScrollRow(), 2);

    actions.DragLeave(tree);
    EXPECT_FALSE(scroll.IsTimerFired());
    EXPECT_EQ(scroll.GetTimerId(), 0u);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
}

TEST_F(AutoActionTest, APartlyVisibleLastRowMakesTwoBottomRows)
{
    Fill(40);
    const int rowHeight = tree.GetItemHeight();
    SetClientHeight(9 * rowHeight + rowHeight / 2);
    CVTreeCtrlAutoScroll& scroll = actions.Scroll();
    struct Case
    {
        int row;
        bool zone;
    };
    for (const Case& c : {Case{7, false}, Case{8, true}, Case{9, true}}) {
        DWORD effect = kCopy;
        EXPECT_EQ(scroll.OnDragScroll(tree, Row(c.row), effect), c.zone) << c.row;
        EXPECT_EQ(effect, c.zone ? kCopy | CVTreeCtrlAutoScroll::kDropEffectScroll : 0u) << c.row;
    }
}

TEST_F(AutoActionTest, NothingToScrollToAndNoItem)
{
    Fill(10);
    SetClientHeight(10 * tree.GetItemHeight());
    CVTreeCtrlAutoScroll& scroll = actions.Scroll();
    // The tenth row is the last item of the tree.
    DWORD effect = kCopy;
    EXPECT_FALSE(scroll.OnDragScroll(tree, Row(9), effect));
    EXPECT_EQ(scroll.GetTimerId(), 0u);
    // No item under the pointer.
    effect = kCopy;
    EXPECT_TRUE(scroll.OnDragScroll(tree, nullptr, effect));
    EXPECT_EQ(effect, 0u);
    tree.SelectDropTarget(items[2]);
    RECT client;
    tree.GetClientRect(&client);
    EXPECT_EQ(actions.DragOver(tree, CPoint(5, client.bottom + 10), kCopy, accepts), 0u);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
}

TEST(AutoActionTimerTest, TimersAndTheRegistry)
{
    auto action = std::make_unique<CVTreeCtrlAutoScroll>();
    EXPECT_EQ(action->GetDelay(), 400u);
    EXPECT_FALSE(CVTreeCtrlAutoAction::StopTimer(0, true));
    action->StartTimer();
    const UINT_PTR timer = action->GetTimerId();
    ASSERT_NE(timer, 0u);
    action->StartTimer();
    EXPECT_EQ(action->GetTimerId(), timer);
    // Stopped by id with fired set, as the expiry does.
    EXPECT_TRUE(CVTreeCtrlAutoAction::StopTimer(timer, true));
    EXPECT_TRUE(action->IsTimerFired());
    EXPECT_EQ(action->GetTimerId(), 0u);
    EXPECT_FALSE(CVTreeCtrlAutoAction::StopTimer(timer, true));
    action->Stop();
    EXPECT_FALSE(action->IsTimerFired());
    // Destroyed while waiting: the expiry finds nothing.
    action->StartTimer();
    action.reset();
    QTest::qWait(500);
}

} // namespace
} // namespace kez::controls::test
