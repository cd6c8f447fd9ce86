/*
 * Tests how the main frame works with the archives window inside its pane: the window is switched
 * with the visibility of the pane, and Tab passes through it while it shows. The fixture hangs a
 * tree and a content list, each with an edit, into the frame made by the fake and hands both to
 * the fake. The tests then change the visibility of the pane, move the focus and compare the
 * recorded switches or the window that has the focus.
 */
#include "FakeArchivesWindow.h"
#include "MainFrameFixture.h"
#include "gui/platform/ui/Edit.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <vector>

namespace {

// A main frame whose archives pane holds the archives window of the fake, with an archive
// tree and a content list that each hold an edit.
class MainFrameArchivesPaneTest : public kez::test::MainFrameFixture
{
protected:
    // A failed ASSERT in the base SetUp returns only from that function, so the failure is checked
    // here before the frame is used.
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Made at once here; its pane makes it when it first shows.
        ASSERT_TRUE(frame->EnsureArchivesWindow(false));
        archivesFrame = dynamic_cast<kez::test::CFakeArchivesFrame*>(frame->GetArchivesPane()->GetInnerWindow());
        // The cast also proves that the inner window is the one made by the fake.
        ASSERT_NE(archivesFrame, nullptr);
        ASSERT_TRUE(tree.CreateEx(0, nullptr, L"Tree", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, archivesFrame, 1));
        ASSERT_TRUE(
            content.CreateEx(0, nullptr, L"List", WS_CHILD | WS_VISIBLE, RECT{100, 0, 300, 100}, archivesFrame, 2));
        MakeEdit(treeEdit, &tree);
        MakeEdit(contentEdit, &content);
        archives.tree = &tree;
        archives.content = &content;
    }
    void TearDown() override
    {
        // The edits go before their parents, and all four before the frame that holds them.
        // Windows that were not created, because SetUp stopped early, are skipped by the handle
        // check.
        for (CWnd* wnd : {static_cast<CWnd*>(&treeEdit), static_cast<CWnd*>(&contentEdit), &tree, &content})
            if (wnd->GetSafeHwnd())
                wnd->DestroyWindow();
        MainFrameFixture::TearDown();
    }

    static void MakeEdit(CEdit& edit, CWnd* parent)
    {
        // The counter is static, so ids run on from 301 over all tests and no two edits under one
        // parent share an id.
        static int id = 300;
        ASSERT_TRUE(edit.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 16}, parent, ++id));
    }
    static void Focus(CWnd& wnd)
    {
        // The focus may arrive later through the event loop, so the helper waits up to two seconds
        // for it.
        wnd.GetWidget()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == wnd.GetWidget(); }, 2000));
    }
    static CWnd* Focused()
    {
        QWidget* widget = QApplication::focusWidget();
        return widget ? CWnd::FromHandle(kez::ui::WindowFromWidget(widget)) : nullptr;
    }
    void ShowArchives(bool show) { frame->GetArchivesPane()->ShowPane(show ? TRUE : FALSE, FALSE, FALSE); }

    // Installed before the fixture makes the frame.
    kez::test::FakeArchivesWindow archives;
    kez::test::CFakeArchivesFrame* archivesFrame = nullptr;
    CWnd tree;
    CWnd content;
    CEdit treeEdit, contentEdit;
};

TEST_F(MainFrameArchivesPaneTest, ThePaneSwitchesItsWindowWithItsVisibility)
{
    // Created hidden.
    frame->UpdatePaneActivity();
    // Showing twice is on purpose. Each UpdatePaneActivity passes the state on, even an unchanged
    // one, so four calls give the four entries false, true, true, false.
    for (bool shown : {true, true, false}) {
        ShowArchives(shown);
        frame->UpdatePaneActivity();
    }
    EXPECT_EQ(archives.switches, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(frame->GetArchivesPane()->GetViewFilter(), nullptr);
    EXPECT_TRUE(archives.askedForTree);
}

TEST_F(MainFrameArchivesPaneTest, TabGoesFromTheExplorerThroughTheArchivesWindowWhileItShows)
{
    CVExploreFrame* explore = frame->GetExploreFrame();
    CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBar(CVExploreFrame::GetExplorePanesManager(explore),
                                                                     ID_VIEW_TOOLBAR_SERVERS_AND_FOLDERS);
    CWnd* list = explore->GetViewWnd();
    ASSERT_NE(toolBar, nullptr);
    ASSERT_NE(list, nullptr);
    CEdit toolEdit, listEdit;
    MakeEdit(toolEdit, toolBar);
    MakeEdit(listEdit, list);
    QWidget* window = frame->GetWidget();
    window->activateWindow();
    // Keyboard focus needs an active window; without this the waits in Focus would run out.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    struct SCase
    {
        const char* name;
        bool archivesShown;
        CWnd* from;
        CWnd* to;
    };
    const SCase cases[] = {
        {"list to the archive tree", true, &listEdit, &treeEdit},
        {"archive tree to the content list", true, &treeEdit, &contentEdit},
        {"content list to the toolbar", true, &contentEdit, &toolEdit},
        {"list to the toolbar while the pane is hidden", false, &listEdit, &toolEdit},
    };
    for (const SCase& c : cases) {
        ShowArchives(c.archivesShown);
        Focus(*c.from);
        // The key goes to the widget that has the focus, as a real key press would, and not
        // directly to the frame.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), c.to) << c.name;
    }
    // Without its tree the content list comes right after the explorer's list.
    ShowArchives(true);
    // Hiding only the tree leaves the pane visible, so this differs from the last row of the
    // table, where the whole pane is hidden.
    tree.ShowWindow(SW_HIDE);
    Focus(listEdit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), &contentEdit);
    // The toolbar and the list belong to the frame, while these edits are locals, so their windows
    // are destroyed before the objects go out of scope.
    toolEdit.DestroyWindow();
    listEdit.DestroyWindow();
}

} // namespace
