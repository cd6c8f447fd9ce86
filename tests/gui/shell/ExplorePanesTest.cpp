/*
 * Drives the explore frame's dockable panes inside a complete main frame: the result panes kept
 * per server, the captions around a layout load, the add-ons pane with its view, and the refresh
 * command. The fixture first installs a source of view classes that gives the add-ons pane a
 * recording view, then loads the main frame and takes the explore frame from it. Error reports go
 * to a recorder, so a test can count them. The tests act on the frame or its panes and then read
 * what the recorders collected.
 */
#include "gui/shell/frame/ExploreFrame.h"

#include "FakeExploreSearch.h"

#include "base/abstractdata/RowFiles.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The add-ons pane's view, recording what the pane tells it.
class CRecordingAddOnsPaneView : public CView, public kez::shell::IAssignedAddOnsPaneView
{
    // The view is handed out as a runtime class and not as an object, so it has to support dynamic
    // creation.
    DECLARE_DYNCREATE(CRecordingAddOnsPaneView)

public:
    void OnPaneShown(bool shown) override { shownCalls.push_back(shown); }
    void ShowObject(const CRowFiles& row, const std::wstring& search, CWnd* caption) override
    {
        // Keeps the row's id and not the row, so the record does not depend on how long the
        // caller's row lives.
        rows.push_back(row.GetUUID());
        searches.push_back(search);
        captions.push_back(caption);
    }

    std::vector<bool> shownCalls;
    std::vector<CUUID> rows;
    std::vector<std::wstring> searches;
    std::vector<CWnd*> captions;
};

IMPLEMENT_DYNCREATE(CRecordingAddOnsPaneView, "CRecordingAddOnsPaneView", CView)

namespace {

std::wstring TextOf(CWnd* wnd)
{
    std::wstring text;
    wnd->GetWindowText(text);
    return text;
}

// The empty views, counting the refreshes of the frame's views; installed while it lives.
class CRefreshCountingExploreWindows : public kez::shell::IExploreWindows
{
public:
    // Remembers what was installed before, and the destructor puts it back. Objects of this kind
    // must therefore be destroyed in reverse order of their creation.
    CRefreshCountingExploreWindows() { m_previous = kez::shell::SetExploreWindows(this); }
    ~CRefreshCountingExploreWindows() override { kez::shell::SetExploreWindows(m_previous); }
    CRefreshCountingExploreWindows(const CRefreshCountingExploreWindows&) = delete;
    CRefreshCountingExploreWindows& operator=(const CRefreshCountingExploreWindows&) = delete;
    const CRuntimeClass* GetViewClass(kez::shell::EExploreView view) override
    {
        // The add-ons test casts the pane's view to this class, so that view needs a class here;
        // the other views are answered with null.
        return view == kez::shell::EExploreView::eAddOns ? RUNTIME_CLASS(CRecordingAddOnsPaneView) : nullptr;
    }
    CMFCToolBar* NewToolBar(UINT) override { return nullptr; }
    void RefreshViews(CVExploreFrame* frame) override { refreshed.push_back(frame); }

    std::vector<CVExploreFrame*> refreshed;

private:
    kez::shell::IExploreWindows* m_previous = nullptr;
};

class ExplorePanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is reached through a global accessor and outlives a test, so counts left by
        // an earlier one are dropped first.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        // Has to be installed before LoadMainFrame, because the add-ons pane gets its view class
        // from here while the frame is built.
        windows = std::make_unique<CRefreshCountingExploreWindows>();
        // Held as a plain pointer and not deleted here: an MFC frame window deletes itself once
        // its window is destroyed.
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        explore = frame->GetExploreFrame();
        ASSERT_NE(explore, nullptr);
    }
    void TearDown() override
    {
        // The frame goes before the source of its views, so the source is still installed while
        // the windows are taken down.
        frame->DestroyWindow();
        windows.reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    std::unique_ptr<CRefreshCountingExploreWindows> windows;
    CMainFrame* frame = nullptr;
    CVExploreFrame* explore = nullptr;
};

TEST_F(ExplorePanesTest, PerServerResultPanesComeAndGoTogether)
{
    CVExploreDockablePanesManagerForSearchResultsServer& manager = explore->GetSearchResultsServerManager();
    const unsigned short first = 3;
    const unsigned short second = 7;
    CVExploreDockablePaneSearchResultServer* a =
        manager.CreateDockablePaneSearchResultServer(explore, first, L"Studio@HOST", false);
    CVExploreDockablePaneSearchResultServer* b =
        manager.CreateDockablePaneSearchResultServer(explore, second, L"Archive@HOST", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The control id follows the server id: server 3 gives 1003.
    EXPECT_EQ(a->GetDlgCtrlID(), 1003);
    EXPECT_EQ(TextOf(a), L"Search result 'Studio@HOST'");
    // The last argument decides whether the pane starts visible; this one was created with false.
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(CVExploreFrame::GetPaneSearchResultServer(explore, first), a);
    EXPECT_EQ(CVExploreFrame::GetPaneSearchResultServer(explore, second), b);
    // A pane of its own never takes part in saved docking state.
    EXPECT_TRUE(a->SaveState(L"x"));
    EXPECT_TRUE(a->LoadState(L"x"));
    // A second pane for the same server is refused.
    EXPECT_EQ(manager.CreateDockablePaneSearchResultServer(explore, first, L"Studio@HOST", false), nullptr);
    // The refusal of a duplicate is silent: the caller gets null and no report is added.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);

    manager.DestroyAllPanes(true, true);
    // The frame's lookup and the manager's list must both forget the panes, or a lookup would
    // return a pointer to a destroyed one.
    EXPECT_EQ(CVExploreFrame::GetPaneSearchResultServer(explore, first), nullptr);
    EXPECT_TRUE(manager.GetPanes().empty());
}

TEST_F(ExplorePanesTest, MissingServerNameOrIdIsReported)
{
    const unsigned short none = 0;
    CVExploreDockablePaneSearchResultServer* pane =
        explore->GetSearchResultsServerManager().CreateDockablePaneSearchResultServer(explore, none, L"", false);
    EXPECT_NE(pane, nullptr);
    // One call gives two reports, since the id and the name are checked separately. Neither stops
    // the pane from being created.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 2u);
    explore->GetSearchResultsServerManager().DestroyAllPanes(false, false);
}

TEST_F(ExplorePanesTest, CaptionsSurviveLoadingALayout)
{
    CVAssignedAddOnsDockablePane* addOns = CVExploreFrame::GetAssignedAddOnsPane(explore);
    CVExploreDockablePaneSearchResultMain* result = CVExploreFrame::GetSearchResultMainPane(explore);
    ASSERT_NE(addOns, nullptr);
    ASSERT_NE(result, nullptr);
    result->SetWindowText(L"Search result (3 servers)");
    // Must run before the captions change: it keeps the texts that OnAfterLoadState puts back.
    explore->OnBeforeLoadState();
    // These two texts play the part of a stored layout that writes over the captions.
    addOns->SetWindowText(L"Loaded");
    result->SetWindowText(L"Loaded");
    explore->OnAfterLoadState();
    // The test set no caption of its own on this pane, so it returns to its own title, while the
    // result pane returns to the text set above.
    EXPECT_EQ(TextOf(addOns), L"Add-ons");
    EXPECT_EQ(TextOf(result), L"Search result (3 servers)");
}

TEST_F(ExplorePanesTest, TheAddOnsPaneTellsItsViewWhenItShowsOrHidesAndHandsItObjects)
{
    CVAssignedAddOnsDockablePane* pane = CVExploreFrame::GetAssignedAddOnsPane(explore);
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<CRecordingAddOnsPaneView*>(pane->GetPaneView());
    ASSERT_NE(view, nullptr);
    // The view may already have been told something while the frame was built, so the record
    // starts empty here.
    view->shownCalls.clear();

    for (bool visible : {true, true, false, false, true})
        pane->OnVisibility(visible);
    // Only changes are passed on: of true, true, false, false, true the second and the fourth are
    // dropped, which leaves true, false, true.
    EXPECT_EQ(view->shownCalls, (std::vector<bool>{true, false, true}));
    // The idle pass gives the pane's own visibility.
    explore->NotifyAddOnsPaneVisibility();
    EXPECT_EQ(pane->IsMarkedShown(), pane->IsVisible() != FALSE);

    const CRowFiles row(1, CUUID(7u), L"shot", 48, 10, false);
    pane->ShowObject(row, L"");
    ASSERT_EQ(view->rows.size(), 1u);
    EXPECT_EQ(view->rows[0], CUUID(7u));
    // The pane passes itself as the caption window.
    EXPECT_EQ(view->captions[0], pane);
}

TEST_F(ExplorePanesTest, RefreshShowsItsStatusText)
{
    explore->RefreshExplorer();
    EXPECT_EQ(explore->GetStatusBar().GetPaneText(0), L"Reloading files...");
}

TEST_F(ExplorePanesTest, TheRefreshCommandRefreshesTheViewsAndTheSearchForm)
{
    // Lives only in the test body, so the previous search form is back in place before TearDown
    // destroys the frame.
    kez::test::FakeExploreSearch search;
    frame->SendMessage(WM_COMMAND, ID_VIEW_REFRESH_EXPLORER, 0);
    // SendMessage returns after the command was handled, so the results can be read at once. The
    // whole list is compared, so a second refresh from the same command would fail here.
    EXPECT_EQ(windows->refreshed, std::vector<CVExploreFrame*>{explore});
    EXPECT_EQ(search.refreshes, 1);
    EXPECT_EQ(explore->GetStatusBar().GetPaneText(0), L"Reloading files...");
}

} // namespace
