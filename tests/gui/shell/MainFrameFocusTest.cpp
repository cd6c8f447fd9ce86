#include "FakeFeatureWindows.h"
#include "MainFrameFixture.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Edit.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

namespace {

// A main frame whose explorer toolbar, tree and list, and a chat frame in the chat pane,
// each hold edits that take the focus.
class MainFrameFocusTest : public kez::test::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        CVExploreFrame* explore = frame->GetExploreFrame();
        toolBar = CVExploreDockablePanesManager::GetToolBar(CVExploreFrame::GetExplorePanesManager(explore),
                                                            ID_VIEW_TOOLBAR_SERVERS_AND_FOLDERS);
        tree = CVExploreFrame::GetViewServersAndFolders(explore);
        list = explore->GetViewWnd();
        ASSERT_NE(toolBar, nullptr);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(list, nullptr);
        MakeEdit(toolEdit, toolBar);
        MakeEdit(treeEdit, tree);
        MakeEdit(listEdit, list);
        CWnd* chatFrame = frame->GetPaneFrame(IDP_MAIN_CHAT);
        ASSERT_NE(chatFrame, nullptr);
        ASSERT_TRUE(
            chatUsers.CreateEx(0, nullptr, L"Users", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, chatFrame, 1));
        ASSERT_TRUE(
            chatView.CreateEx(0, nullptr, L"Chat", WS_CHILD | WS_VISIBLE, RECT{100, 0, 300, 100}, chatFrame, 2));
        MakeEdit(usersEdit, &chatUsers);
        MakeEdit(chatFirst, &chatView);
        MakeEdit(chatLast, &chatView);
        QWidget* window = frame->GetWidget();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        CWnd* made[] = {&toolEdit, &treeEdit, &listEdit, &usersEdit, &chatFirst, &chatLast, &chatUsers, &chatView};
        for (CWnd* wnd : made)
            if (wnd->GetSafeHwnd())
                wnd->DestroyWindow();
        MainFrameFixture::TearDown();
    }

    static void MakeEdit(CEdit& edit, CWnd* parent)
    {
        static int id = 100;
        ASSERT_TRUE(edit.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 16}, parent, ++id));
    }
    static void Focus(CWnd& wnd)
    {
        wnd.GetWidget()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == wnd.GetWidget(); }, 2000));
    }
    static CWnd* Focused()
    {
        QWidget* widget = QApplication::focusWidget();
        return widget ? CWnd::FromHandle(kez::ui::WindowFromWidget(widget)) : nullptr;
    }
    static void PressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    void ShowChat(bool show) { frame->GetChatPane()->ShowPane(show ? TRUE : FALSE, FALSE, FALSE); }
    void Deactivate() { frame->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0); }
    void Activate(bool minimised = false)
    {
        frame->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimised ? 1 : 0), 0);
    }

    kez::test::FakeFeatureWindows windows;
    CMFCToolBar* toolBar = nullptr;
    CWnd* tree = nullptr;
    CWnd* list = nullptr;
    CWnd chatUsers;
    CWnd chatView;
    CEdit toolEdit, treeEdit, listEdit, usersEdit, chatFirst, chatLast;
};

TEST_F(MainFrameFocusTest, TabMovesFromToolbarToTreeToListToChatAndBack)
{
    ASSERT_EQ(CMainFrame::FindFocusableChild(toolBar, false), &toolEdit);
    ASSERT_EQ(CMainFrame::FindFocusableChild(tree, false), &treeEdit);
    ASSERT_EQ(CMainFrame::FindFocusableChild(list, false), &listEdit);
    windows.chatServersAndUsers = &chatUsers;
    windows.chatView = &chatView;
    struct Case
    {
        const char* name;
        CWnd* from;
        bool chatShown;
        CWnd* to;
    };
    const Case cases[] = {
        {"toolbar to tree", &toolEdit, false, &treeEdit},
        {"tree to list", &treeEdit, false, &listEdit},
        {"list to toolbar without chat", &listEdit, false, &toolEdit},
        {"list to chat users", &listEdit, true, &usersEdit},
        {"chat users to the chat's last", &usersEdit, true, &chatLast},
        {"chat's first to toolbar", &chatFirst, true, &toolEdit},
        {"chat's last stays", &chatLast, true, &chatLast},
    };
    for (const Case& c : cases) {
        ShowChat(c.chatShown);
        Focus(*c.from);
        PressTab();
        EXPECT_EQ(Focused(), c.to) << c.name;
    }
}

TEST_F(MainFrameFocusTest, TabSkipsAHiddenTreeAndAMissingChat)
{
    // No chat frame: from the list the focus goes round to the toolbar.
    ShowChat(true);
    Focus(listEdit);
    PressTab();
    EXPECT_EQ(Focused(), &toolEdit);

    CBasePane* treePane = CVExploreFrame::GetPaneServersAndFolders(frame->GetExploreFrame());
    treePane->ShowPane(FALSE, FALSE, FALSE);
    Focus(toolEdit);
    PressTab();
    EXPECT_EQ(Focused(), &listEdit);
}

TEST_F(MainFrameFocusTest, TabFromTheFrameGoesToTheList)
{
    frame->GetWidget()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == frame->GetWidget(); }, 2000));
    PressTab();
    EXPECT_EQ(Focused(), &listEdit);
}

TEST_F(MainFrameFocusTest, ActivationGivesTheFocusBackToTheWindowItLeft)
{
    windows.chatServersAndUsers = &chatUsers;
    windows.chatView = &chatView;
    ShowChat(true);
    struct Case
    {
        const char* name;
        CWnd* focus;
        HWND remembered;
        CWnd* restored;
    };
    const Case cases[] = {
        {"list", &listEdit, list->GetSafeHwnd(), &listEdit},
        {"tree", &treeEdit, tree->GetSafeHwnd(), &treeEdit},
        {"toolbar", &toolEdit, toolBar->GetSafeHwnd(), &toolEdit},
        {"chat users", &usersEdit, chatUsers.GetSafeHwnd(), &usersEdit},
        // The chat view takes the focus back in its first child.
        {"chat", &chatLast, chatView.GetSafeHwnd(), &chatFirst},
    };
    for (const Case& c : cases) {
        Focus(*c.focus);
        Deactivate();
        EXPECT_EQ(frame->GetRememberedFocusWindow(), c.remembered) << c.name;
        Focus(c.focus == &treeEdit ? listEdit : treeEdit);
        Activate();
        EXPECT_EQ(Focused(), c.restored) << c.name;
    }
    // Where the focus is still inside the remembered window, it stays.
    Focus(chatLast);
    Deactivate();
    Activate();
    EXPECT_EQ(Focused(), &chatLast);
}

TEST_F(MainFrameFocusTest, OtherWindowsAreNotRememberedAndMinimisedChangesNothing)
{
    Focus(treeEdit);
    Deactivate();
    ASSERT_EQ(frame->GetRememberedFocusWindow(), tree->GetSafeHwnd());
    // Minimised: neither remembered anew nor restored.
    Focus(listEdit);
    frame->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    EXPECT_EQ(frame->GetRememberedFocusWindow(), tree->GetSafeHwnd());
    Activate(true);
    EXPECT_EQ(Focused(), &listEdit);

    // An edit in a pane of the frame is none of the windows the frame looks after.
    CEdit other;
    MakeEdit(other, frame->GetPaneFrame(IDP_MAIN_JOURNAL));
    frame->GetJournalPane()->ShowPane(TRUE, FALSE, FALSE);
    Focus(other);
    Deactivate();
    EXPECT_EQ(frame->GetRememberedFocusWindow(), nullptr);
    Focus(listEdit);
    Activate();
    EXPECT_EQ(Focused(), &listEdit);
    other.DestroyWindow();

    // The frame itself: the list is remembered.
    frame->GetWidget()->setFocus(Qt::OtherFocusReason);
    Deactivate();
    EXPECT_EQ(frame->GetRememberedFocusWindow(), list->GetSafeHwnd());
}

} // namespace
