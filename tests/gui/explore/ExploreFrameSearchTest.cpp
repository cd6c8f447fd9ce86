/*
 * Tests the frame inside the search pane: its toolbar, its tool tips and how it handles the search
 * commands. The fixture builds a real main frame, has the pane create its inner window and takes
 * the search frame and toolbar from it. A test that needs a form calls UseForm, sets flags on the
 * fake and sends WM_COMMAND to the frame, then reads the fake's counters or the toolbar's state.
 * The installed search and windows objects are reached through free functions and outlive a test,
 * so whatever a test swaps in has to be swapped out again.
 */
#include "gui/explore/search/ExploreFrameSearch.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A search form the test switches on and off; it counts what the frame asks of it.
class CFakeSearchForm : public kez::shell::IExploreSearch
{
public:
    void LoadSearchHistory() override {}
    void SaveSearchHistory() override {}
    bool HasSearchForm() override { return form; }
    bool IsSearchRunning() override { return running; }
    bool SetUpSearch(unsigned short, const CUUID&, const std::wstring&, bool, HWND) override { return false; }
    void SetSearchText(const std::wstring&, bool) override {}
    bool IsCancellingSearch() override { return cancelling; }
    void StopSearch() override { ++stops; }
    void StartToolBarSearch() override { ++starts; }

    // The defaults describe an idle form that is ready to start; a test changes only the flags its
    // case needs.
    bool form = true;
    bool running = false;
    bool cancelling = false;
    int stops = 0;
    int starts = 0;
};

class ExploreFrameSearchTest : public ::testing::Test
{
protected:
    // The order matters: the explore windows are installed before the main frame is loaded, and
    // the pane's inner window must exist before the search frame and its toolbar can be fetched. A
    // failed ASSERT leaves SetUp early, but GoogleTest still runs TearDown.
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        previousWindows = kez::explore::InstallExploreWindows();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app.m_pMainWnd = frame;
        // The search pane makes its form when it is first shown.
        ASSERT_TRUE(CVExploreFrame::GetDockablePaneSearch(frame->GetExploreFrame())->EnsureInnerWindow());
        search = kez::explore::GetExploreFrameSearch(frame->GetExploreFrame());
        ASSERT_NE(search, nullptr);
        toolBar = search->GetSearchToolBar();
        ASSERT_NE(toolBar, nullptr);
    }
    void TearDown() override
    {
        // The fake is a member of this fixture and dies with it, so the earlier search goes back
        // before the frame is destroyed. The flag, not the pointer, tells whether a swap took
        // place.
        if (formInstalled)
            kez::shell::SetExploreSearch(previousSearch);
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        kez::shell::SetExploreWindows(previousWindows);
    }

    void UseForm()
    {
        previousSearch = kez::shell::SetExploreSearch(&fake);
        formInstalled = true;
    }
    std::wstring Tip(UINT id)
    {
        // A bare button carrying just the command ID is enough, since the tip is asked for by ID.
        // A false return becomes "none", which keeps a refused tip apart from an empty one.
        CMFCToolBarButton button(id, -1);
        std::wstring text;
        return search->GetToolbarButtonToolTipText(&button, text) ? text : L"none";
    }
    bool IsEnabled(UINT id)
    {
        // Button styles change only when the update handlers run, and no message loop is idling
        // here, so the update is forced before the style is read. TRUE also disables buttons whose
        // command has no handler.
        toolBar->OnUpdateCmdUI(search, TRUE);
        return (toolBar->GetButtonStyle(toolBar->CommandToIndex(id)) & TBBS_DISABLED) == 0;
    }

    CWinApp app;
    CMainFrame* frame = nullptr;
    CVExploreFrameSearch* search = nullptr;
    CVExploreToolBarSearch* toolBar = nullptr;
    CFakeSearchForm fake;
    kez::shell::IExploreSearch* previousSearch = nullptr;
    kez::shell::IExploreWindows* previousWindows = nullptr;
    bool formInstalled = false;
};

TEST_F(ExploreFrameSearchTest, TheSearchPaneHoldsTheFrameWithItsToolbarAndNoStatusBar)
{
    EXPECT_STREQ(search->GetRuntimeClass()->m_lpszClassName, "CVExploreFrameSearch");
    EXPECT_EQ(toolBar->GetDlgCtrlID(), static_cast<int>(IDT_EXPLORE_SEARCH));
    EXPECT_GE(toolBar->CommandToIndex(ID_EXPLORE_SEARCH_START), 0);
    EXPECT_EQ(search->GetStatusBar(), nullptr);
    auto* view = dynamic_cast<CVExploreViewSearch*>(search->GetViewWnd());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(search->GetSearchForm(), view);
}

TEST_F(ExploreFrameSearchTest, ToolTipsNameTheButtonsAndFollowTheSearch)
{
    EXPECT_EQ(Tip(ID_EXPLORE_SEARCH_TYPE), L"Choose search type");
    EXPECT_EQ(Tip(ID_EXPLORE_SEARCH_TEXT), L"Enter search string here");
    EXPECT_EQ(Tip(ID_EXPLORE_SEARCH_START), L"Start search");
    EXPECT_EQ(Tip(33400), L"none");
    std::wstring text;
    EXPECT_FALSE(search->GetToolbarButtonToolTipText(nullptr, text));
    UseForm();
    fake.running = true;
    EXPECT_EQ(Tip(ID_EXPLORE_SEARCH_START), L"Cancel search");
}

TEST_F(ExploreFrameSearchTest, WithoutAFormEverySearchCommandIsDisabledAndDoesNothing)
{
    // UseForm is not called, so the commands meet the search that was already installed. The
    // messages sent below must pass without effect and leave repeat allowed.
    for (UINT id : {ID_EXPLORE_SEARCH_TYPE, ID_EXPLORE_SEARCH_TEXT, ID_EXPLORE_SEARCH_START})
        EXPECT_FALSE(IsEnabled(id)) << id;
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_START, 0);
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_TEXT, 0);
    EXPECT_TRUE(toolBar->IsRepeatAllowed());
}

TEST_F(ExploreFrameSearchTest, StartButtonStartsOrCancelsAndIsDisabledWhileCancelling)
{
    UseForm();
    EXPECT_TRUE(IsEnabled(ID_EXPLORE_SEARCH_START));
    EXPECT_TRUE(IsEnabled(ID_EXPLORE_SEARCH_TEXT));
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_START, 0);
    EXPECT_EQ(fake.starts, 1);
    EXPECT_TRUE(toolBar->IsRepeatAllowed());

    // With a search running the same command takes the other branch: stops goes from 0 to 1 while
    // starts stays at 1.
    fake.running = true;
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_START, 0);
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(fake.starts, 1);

    fake.cancelling = true;
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_SEARCH_START));
    // Sending the command directly bypasses the disabled button, so the handler itself has to
    // refuse. Both counters therefore keep their value of 1.
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_START, 0);
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_TEXT, 0);
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(fake.starts, 1);
}

TEST_F(ExploreFrameSearchTest, EnterInTheTextStartsTheSearchOnceTheTextCheckPasses)
{
    UseForm();
    search->SendMessage(WM_COMMAND, ID_EXPLORE_SEARCH_TEXT, 0);
    EXPECT_EQ(fake.starts, 1);
}

TEST_F(ExploreFrameSearchTest, SearchTextReachesTheSearchToolbar)
{
    // This test uses the real search object instead of the fake, to follow the text all the way
    // into the toolbar. It bypasses UseForm, so TearDown would not restore the earlier object; the
    // last line does.
    kez::shell::IExploreSearch* previous = kez::explore::InstallExploreSearch();
    kez::shell::GetExploreSearch().SetSearchText(L"needle", true);
    EXPECT_EQ(toolBar->GetSearchText(), L"needle");
    EXPECT_TRUE(kez::shell::GetExploreSearch().HasSearchForm());
    EXPECT_EQ(kez::shell::GetExploreSearch().GetSearchFormWindow(), search->GetSearchForm()->GetSafeHwnd());
    kez::shell::SetExploreSearch(previous);
}

} // namespace
