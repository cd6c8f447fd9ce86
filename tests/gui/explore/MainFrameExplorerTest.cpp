/*
 * Runs the real main frame with the explorer's list and tree inside it, and checks that a column
 * width survives a save and load of the pane states and that the focus reaches the tree. The
 * fixture swaps in the explorer's windows and layout state before it creates the application, and
 * the frame comes last. Teardown runs the other way round, so nothing is taken away while the
 * frame still uses it.
 */
#include "base/platform/win/Messages.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/list/ExploreLayoutState.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The main frame with the explorer's own windows over the program's registry key.
class MainFrameExplorerTest : public ::testing::Test
{
protected:
    // Saved layouts are deleted from the registry, so a column width left by an earlier run cannot
    // decide a test.
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        m_previousWindows = kez::explore::InstallExploreWindows();
        m_previousState = kez::explore::InstallExploreLayoutState();
        app = std::make_unique<CKezDbManagerShellApp>();
        app->AttachToUiThread();
        app->SetRegistryKey(L"talmo\\kez|db");
        app->m_pszProfileName = L"manager";
        ::RegDeleteTreeW(HKEY_CURRENT_USER, (GetRegistryRootKeyPath() + L"\\layouts").c_str());
    }
    void TearDown() override
    {
        DestroyFrame();
        app.reset();
        kez::shell::SetExploreLayoutState(m_previousState);
        kez::shell::SetExploreWindows(m_previousWindows);
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    // Replaces the current frame with a new one and returns its list, or null if the frame does
    // not load. Pointers into the previous frame are dead afterwards.
    CVExploreView* NewFrameList()
    {
        DestroyFrame();
        frame = new CMainFrame;
        if (!frame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
            return nullptr;
        hFrame = frame->GetSafeHwnd();
        return CVExploreView::GetFromFrame(frame->GetExploreFrame());
    }
    void DestroyFrame()
    {
        // The handle is stored apart from the frame, so a window that is already gone is not
        // destroyed twice.
        if (frame && ::IsWindow(hFrame))
            frame->DestroyWindow();
        frame = nullptr;
        hFrame = nullptr;
    }

    std::unique_ptr<CKezDbManagerShellApp> app;
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;

private:
    kez::shell::IExploreWindows* m_previousWindows = nullptr;
    kez::shell::IExploreLayoutState* m_previousState = nullptr;
};

TEST_F(MainFrameExplorerTest, TheListsColumnsGoWithTheLayoutState)
{
    CVExploreView* list = NewFrameList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetListCtrl().GetHeaderCtrl()->GetItemCount(), 1);
    // Any width other than the default will do; the offset makes the saved value differ from what
    // a new list starts with.
    const int width = list->GetListCtrl().GetColumnWidth(0) + 37;
    list->GetListCtrl().SetColumnWidth(0, width);
    frame->SavePaneStates();

    list = NewFrameList();
    ASSERT_NE(list, nullptr);
    // The new list must not have the width yet, otherwise the check after loading would prove
    // nothing.
    EXPECT_NE(list->GetListCtrl().GetColumnWidth(0), width);
    EXPECT_TRUE(frame->LoadPaneStates(true));
    EXPECT_EQ(list->GetListCtrl().GetColumnWidth(0), width);
}

TEST_F(MainFrameExplorerTest, TheFocusGoesToTheServersAndFoldersTree)
{
    ASSERT_NE(NewFrameList(), nullptr);
    frame->ShowWindow(SW_SHOW);
    QWidget* window = frame->GetWidget();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Qt reports a focus widget only for the active window, so the test waits for activation
    // before it moves the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(
        CVExploreFrame::GetViewServersAndFolders(frame->GetExploreFrame()));
    ASSERT_NE(tree, nullptr);
    frame->FocusServersAndFoldersView();
    EXPECT_EQ(QApplication::focusWidget(), tree->GetTreeCtrl().GetWidget());
}

} // namespace
