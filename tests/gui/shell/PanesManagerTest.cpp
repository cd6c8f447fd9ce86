/*
 * Gives each test a feature frame with three docked panes and checks how the panes manager shows,
 * hides, focuses and destroys them. SetUp installs a build callback, and creating the frame makes
 * its manager run it, which fills both the manager and the fixture's own list of panes. The panes
 * write their hooks to the shared log, so a test clears the log, acts through the manager and
 * compares the calls in order. The manager deletes its panes, so the pointers in the list are dead
 * after DestroyAllPanes.
 */
#include "PaneTestClasses.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kez::shell;
using namespace kez::shell::test;

namespace {

class PanesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().Clear();
        CTestPane::deleted = 0;
        CTestPanesManager::useBase = false;
        // The callback sits in a static and captures this, so TearDown has to reset it before the
        // fixture is gone. Its frame parameter hides the member of the same name, which is still
        // null while the frame is being created.
        CTestPanesManager::build = [this](CTestPanesManager& manager, CFrameWndEx* frame) {
            // pane0 gets key 3 and window id 500, pane1 key 2 and id 501, pane2 key 1 and id 502.
            for (UINT i = 0; i < 3; ++i) {
                auto* pane = new CTestPane("pane" + std::to_string(i));
                panes.push_back(pane);
                // Keys in reverse creation order: the manager walks them by key.
                manager.AddPane(3 - i, pane);
                if (!pane->CreateIn(frame, 500 + i))
                    return false;
            }
            return true;
        };
        frame = CreateFeatureFrame();
        ASSERT_NE(frame, nullptr);
        manager = frame->GetPanesManager();
        // Drops whatever the panes logged while they were created and docked.
        Log().Clear();
    }

    void TearDown() override
    {
        CTestPanesManager::build = nullptr;
        // TearDown also runs after a failed assertion in SetUp, and frame is null then. A test
        // that has already destroyed the panes can pass here too, because a second DestroyAllPanes
        // finds nothing to do.
        if (frame) {
            frame->GetPanesManager()->DestroyAllPanes(false, false);
            frame->DestroyWindow();
        }
    }

    CTestFeatureFrame* frame = nullptr;
    CVDockablePanesManagerBase* manager = nullptr;
    std::vector<CTestPane*> panes;
};

TEST_F(PanesManagerTest, AddPaneKeepsTheFirstPaneOfAKey)
{
    CVDockablePanesManagerBase fresh;
    // These panes live on the stack, so the test must not call DestroyAllPanes on this manager: it
    // would delete them.
    CTestPane first("first");
    CTestPane second("second");
    EXPECT_TRUE(fresh.AddPane(7, &first));
    EXPECT_FALSE(fresh.AddPane(7, &second));
    EXPECT_EQ(fresh.GetPane(7), &first);
    EXPECT_EQ(fresh.GetPane(8), nullptr);
    EXPECT_FALSE(fresh.DoCreateDockablePanes(nullptr));
}

TEST_F(PanesManagerTest, ShowAllPanesWalksByKey)
{
    Log().Clear();
    manager->ShowAllPanes(false, false, false, false);
    // Each pane finishes its three hooks before the next one starts, and the pane built last goes
    // first because it has key 1.
    const std::vector<std::string> hidden = {"pane2:beforeHide", "pane2:hideChildren", "pane2:afterHide",
                                             "pane1:beforeHide", "pane1:hideChildren", "pane1:afterHide",
                                             "pane0:beforeHide", "pane0:hideChildren", "pane0:afterHide"};
    EXPECT_EQ(Log().calls, hidden);
    for (CTestPane* pane : panes)
        EXPECT_FALSE(pane->IsVisible());
}

TEST_F(PanesManagerTest, ShowAllPanesOnlyChangingSkipsThoseAlreadyThere)
{
    // With pane1 hidden and the other two showing, a call that only touches changing panes may log
    // pane1 alone.
    panes[1]->ShowPane(FALSE, FALSE, FALSE);
    Log().Clear();
    manager->ShowAllPanes(true, false, false, true);
    const std::vector<std::string> expected = {"pane1:beforeShow", "pane1:restoreChildren", "pane1:afterShow"};
    EXPECT_EQ(Log().calls, expected);
    EXPECT_TRUE(panes[1]->IsVisible());
}

TEST_F(PanesManagerTest, HidesAndRestoresOnlyFloatingPanes)
{
    ASSERT_TRUE(panes[0]->FloatPane(CRect(100, 100, 300, 300)));
    ASSERT_TRUE(panes[2]->FloatPane(CRect(300, 100, 500, 300)));
    // The three panes now differ: pane0 floats and shows, pane1 is docked, pane2 floats but is
    // closed. Only pane0 may be hidden and brought back.
    panes[2]->ShowPane(FALSE, FALSE, FALSE);
    manager->HidePanesTemporarily();
    EXPECT_FALSE(panes[0]->IsVisible());
    EXPECT_TRUE(panes[0]->IsProgrammaticallyHidden());
    EXPECT_TRUE(panes[1]->IsVisible()) << "docked panes go with their frame";
    EXPECT_FALSE(panes[2]->IsProgrammaticallyHidden()) << "a pane the user closed is not marked";
    manager->RestoreTemporarilyHiddenPanes();
    EXPECT_TRUE(panes[0]->IsVisible());
    EXPECT_FALSE(panes[2]->IsVisible()) << "a pane the user closed stays closed";
}

TEST_F(PanesManagerTest, FocusInAnyPane)
{
    EXPECT_FALSE(manager->HasFocusInAnyPane());
    frame->ShowWindow(SW_SHOW);
    QWidget* window = frame->GetWidget()->window();
    // Qt reports a focus widget only in the active window, and activation may arrive later through
    // the event loop, hence the waits.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 2000));
    CWnd* inner = panes[1]->GetInnerWindow();
    ASSERT_NE(inner, nullptr);
    auto* innerFrame = dynamic_cast<CVFrameWndBase*>(inner);
    ASSERT_NE(innerFrame, nullptr);
    ASSERT_NE(innerFrame->GetView(), nullptr);
    QWidget* target = innerFrame->GetView()->GetWidget();
    target->setFocusPolicy(Qt::StrongFocus);
    target->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 2000));
    EXPECT_TRUE(panes[1]->HasFocus());
    EXPECT_FALSE(panes[0]->HasFocus());
    EXPECT_TRUE(manager->HasFocusInAnyPane());
}

TEST_F(PanesManagerTest, DestroyAllPanesDeletesEveryPane)
{
    manager->DestroyAllPanes(true, true);
    EXPECT_EQ(CTestPane::deleted, 3);
    EXPECT_TRUE(manager->GetPanes().empty());
    manager->DestroyAllPanes(true, true);
    EXPECT_EQ(CTestPane::deleted, 3) << "an empty manager does nothing";
}

TEST_F(PanesManagerTest, DestroyAllPanesDeletesPanesWithoutWindows)
{
    CVDockablePanesManagerBase windowless;
    windowless.AddPane(1, new CTestPane("a"));
    windowless.AddPane(2, new CTestPane("b"));
    windowless.DestroyAllPanes(true, true);
    // The fixture's own three panes are still alive, so the count of 2 comes from these two alone.
    EXPECT_EQ(CTestPane::deleted, 2);
    EXPECT_TRUE(Log().calls.empty());
}

TEST_F(PanesManagerTest, DestroyAllPanesHidesVisiblePanesAndLeavesAutoHide)
{
    ASSERT_NE(panes[0]->SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT, nullptr, FALSE), nullptr);
    ASSERT_TRUE(panes[0]->IsAutoHideMode());
    Log().Clear();
    manager->DestroyAllPanes(true, true);
    // pane2 (key 1) and pane1 (key 2) are docked and visible; pane0 (key 3) hides too
    // when its bar shows, and leaves auto-hide mode either way.
    ASSERT_GE(Log().calls.size(), 6u);
    // A docked pane logs beforeHide, hideChildren and afterHide, so pane2 fills entries 0 to 2 and
    // pane1 starts at entry 3. Entries from 6 on are left open.
    EXPECT_EQ(Log().calls[0], "pane2:beforeHide");
    EXPECT_EQ(Log().calls[3], "pane1:beforeHide");
    EXPECT_EQ(CTestPane::deleted, 3);
}

} // namespace
