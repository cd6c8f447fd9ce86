// The main frame's six panes opened from the menus, one after the other, in a frame of a fixed
// size: each opens in the room the bottom side gives the group of panes, as a tab beside the
// ones already open, and keeps a usable size.

#include "gui/shell/frame/MainFrame.h"

#include "MainFrameFixture.h"

#include "gui/shell/frame/MainMenuCommandIds.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>

#include <algorithm>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// Height and width every open pane keeps at least.
constexpr int kUsableSize = 120;

struct SMenuPane
{
    UINT command;
    UINT paneId;
};

// In the menus' order, not in the docking order.
constexpr SMenuPane kMenuPanes[] = {
    {ID_VIEW_ARCHIVES, IDP_MAIN_ARCHIVES},
    {ID_VIEW_CHAT, IDP_MAIN_CHAT},
    {ID_SERVER_JOURNAL, IDP_MAIN_JOURNAL},
    {ID_TOOLS_RUNNING_DEPLOY_TASKS, IDP_MAIN_DEPLOY_TASKS_RUNNING},
    {ID_TOOLS_SCHEDULED_DEPLOY_TASKS, IDP_MAIN_DEPLOY_TASKS_SCHEDULED},
    {ID_TOOLS_FINISHED_DEPLOY_TASKS, IDP_MAIN_DEPLOY_TASKS_FINISHED},
};

class MainFramePaneRoomTest : public kez::test::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        frame->MoveWindow(0, 0, 1280, 800);
        // The frame's own scheduled work (the docking engine's sync) runs first.
        RunLoopUntil([] { return false; }, 50);
    }

    CVDockablePaneBase* Pane(UINT id) const
    {
        for (CVDockablePaneBase* pane : frame->GetPanes()) {
            if (static_cast<UINT>(pane->GetDlgCtrlID()) == id)
                return pane;
        }
        return nullptr;
    }
};

TEST_F(MainFramePaneRoomTest, EachMenuPaneOpensAsATabOfTheBottomGroupWithUsableRoom)
{
    QMainWindow* main = frame->GetMainWindowWidget();
    ASSERT_NE(main, nullptr);
    std::vector<QDockWidget*> open;
    for (const SMenuPane& entry : kMenuPanes) {
        SCOPED_TRACE(entry.paneId);
        CVDockablePaneBase* pane = Pane(entry.paneId);
        ASSERT_NE(pane, nullptr);
        ASSERT_FALSE(pane->IsVisible());
        frame->SendMessage(WM_COMMAND, entry.command, 0);
        RunLoopUntil([] { return false; }, 50);
        QDockWidget* dock = pane->GetDockWidget();
        ASSERT_NE(dock, nullptr);
        EXPECT_TRUE(pane->IsVisible());
        EXPECT_TRUE(pane->IsDocked());
        EXPECT_FALSE(pane->IsAutoHideMode());
        EXPECT_FALSE(pane->IsFloating());
        EXPECT_EQ(main->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        // The pane just opened is the one shown in its group, at a usable size.
        EXPECT_TRUE(dock->isVisible());
        EXPECT_GE(dock->height(), kUsableSize);
        EXPECT_GE(dock->width(), kUsableSize);
        if (QWidget* content = dock->widget()) {
            EXPECT_GE(content->height(), kUsableSize - 40);
        }
        // Every pane opened before shares its tabs.
        const QList<QDockWidget*> tabs = main->tabifiedDockWidgets(dock);
        for (QDockWidget* before : open)
            EXPECT_TRUE(tabs.contains(before)) << before->objectName().toStdString();
        EXPECT_TRUE(pane->IsTabbed());
        open.push_back(dock);
        // The explorer gave up the room and still has some of its own.
        EXPECT_GE(main->centralWidget()->height(), kUsableSize);
        EXPECT_LE(main->centralWidget()->geometry().bottom(), dock->geometry().top());
    }
    // Every one opened is still open, each a tab of the one group.
    for (CVDockablePaneBase* pane : frame->GetPanes()) {
        EXPECT_TRUE(pane->IsVisible()) << pane->GetDlgCtrlID();
        EXPECT_EQ(main->tabifiedDockWidgets(pane->GetDockWidget()).size(), 5) << pane->GetDlgCtrlID();
    }
}

TEST_F(MainFramePaneRoomTest, APaneClosedAndOpenedAgainComesBackToItsGroup)
{
    QMainWindow* main = frame->GetMainWindowWidget();
    frame->SendMessage(WM_COMMAND, ID_SERVER_JOURNAL, 0);
    frame->SendMessage(WM_COMMAND, ID_VIEW_ARCHIVES, 0);
    RunLoopUntil([] { return false; }, 50);
    CVDockablePaneBase* archives = Pane(IDP_MAIN_ARCHIVES);
    CVDockablePaneBase* journal = Pane(IDP_MAIN_JOURNAL);
    // Closed and opened again, also after the loop ran with it hidden.
    frame->SendMessage(WM_COMMAND, ID_VIEW_ARCHIVES, 0);
    EXPECT_FALSE(archives->IsVisible());
    RunLoopUntil([] { return false; }, 50);
    EXPECT_TRUE(archives->IsTabbed());
    frame->SendMessage(WM_COMMAND, ID_VIEW_ARCHIVES, 0);
    RunLoopUntil([] { return false; }, 50);
    EXPECT_TRUE(archives->IsVisible());
    EXPECT_FALSE(archives->IsAutoHideMode());
    EXPECT_TRUE(main->tabifiedDockWidgets(archives->GetDockWidget()).contains(journal->GetDockWidget()));
    EXPECT_GE(archives->GetDockWidget()->height(), kUsableSize);
}

} // namespace
