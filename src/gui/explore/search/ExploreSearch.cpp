/*
 * Implements the shell's explore-search interface by forwarding to the search form. No pointer to
 * the form is kept: each call finds it anew through the main frame, the explore frame, the search
 * pane, its host view and the search frame, and a missing link ends in null. State queries and
 * stops use GetForm and create nothing, while calls that have to start or prepare a search use
 * MakeForm, which builds the form if needed. One static object serves the whole application and
 * also owns the recent search strings.
 */
#include "gui/explore/search/ExploreSearch.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/search/ExploreFrameSearch.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreViewSearch.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"

namespace kez::explore {

namespace {

CExploreSearch& TheExploreSearch()
{
    // Static, so the pointer that InstallExploreSearch hands to the shell stays valid after that
    // call returns.
    static CExploreSearch search;
    return search;
}

} // namespace

CVExploreViewSearch* CExploreSearch::GetForm()
{
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreFrameSearch* frame = main ? GetExploreFrameSearch(main->GetExploreFrame()) : nullptr;
    return frame ? frame->GetSearchForm() : nullptr;
}

CVExploreViewSearch* CExploreSearch::MakeForm()
{
    // An existing form is reused, so repeated calls do not build a second one.
    if (CVExploreViewSearch* form = GetForm())
        return form;
    CMainFrame* main = GetMainFrameOfApp();
    return main ? CVExploreViewSearch::MakeInExploreFrame(main->GetExploreFrame()) : nullptr;
}

bool CExploreSearch::HasSearchForm()
{
    if (GetForm())
        return true;
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreDockablePaneSearch* pane = main ? CVExploreFrame::GetDockablePaneSearch(main->GetExploreFrame()) : nullptr;
    // A pane whose inner window is deferred counts as having a form, so callers that test first do
    // not give up on a search MakeForm could still serve. In that state GetForm is null, so
    // IsSearchRunning answers false while this answers true.
    return pane && pane->GetSafeHwnd() && pane->IsInnerWindowDeferred() && !pane->GetInnerWindow();
}

bool CExploreSearch::IsSearchRunning()
{
    CVExploreViewSearch* form = GetForm();
    return form && form->IsSearchRunning();
}

bool CExploreSearch::IsCancellingSearch()
{
    CVExploreViewSearch* form = GetForm();
    return form && form->IsSearchStopping();
}

bool CExploreSearch::SetUpSearch(unsigned short serverId, const CUUID& folder, const std::wstring& freeText,
                                 bool startNow, HWND window)
{
    CVExploreViewSearch* form = MakeForm();
    if (!form)
        return false;
    // True means that the form took the request, not that a search has started; startNow is left
    // to the form.
    form->PrepareSearch(serverId, folder, freeText, startNow, window);
    return true;
}

void CExploreSearch::StopSearch()
{
    if (CVExploreViewSearch* form = GetForm())
        form->StopSearch();
}

void CExploreSearch::StartToolBarSearch()
{
    if (CVExploreViewSearch* form = MakeForm())
        form->RequestSearch();
}

void CExploreSearch::OnSearchTypeChanged()
{
    if (CVExploreViewSearch* form = GetForm())
        form->OnSearchTypeChanged();
}

void CExploreSearch::DropServer(unsigned short serverId)
{
    // The form goes first, so the running test in DropServerResults sees its state after the
    // server was removed.
    if (CVExploreViewSearch* form = GetForm())
        form->RemoveServer(serverId);
    DropServerResults(serverId);
}

void CExploreSearch::DropServerResults(unsigned short serverId)
{
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreFrame* explore = main ? main->GetExploreFrame() : nullptr;
    CVExploreDockablePaneSearchResultMain* pane = CVExploreFrame::GetSearchResultMainPane(explore);
    CVExploreViewSearchResultMain* view = GetSearchResultMainView(pane);
    // A running search finishes first; it drops the server's threads itself.
    if (!view || serverId == 0 || IsSearchRunning())
        return;
    // The cheap tests come first: a view in server mode for this server, or a pane of its own for
    // it, settles the matter and the list is not scanned.
    bool shown = (view->IsServerMode() && view->GetServerId() == serverId) ||
                 GetSearchResultServerView(explore, serverId) != nullptr;
    const CVListCtrl& list = view->GetListCtrl();
    // Stops at the first row of the server. In a combined result with rows of servers 2 and 3,
    // dropping 3 finds one such row and resets the whole result, the rows of 2 included.
    for (std::uint64_t i = 0; !shown && i < list.GetRowCount(); ++i) {
        // A row of another class casts to null and does not count as the server's.
        const auto* row = dynamic_cast<const CRowFilesForVListCtrlIIS*>(list.GetRowAt(i));
        shown = row && row->GetServerIndex() == serverId;
    }
    // The result was the server's, in whole or in part: it goes with the server, and the
    // per-server panes with it, before the server's data the views are bound to.
    if (shown)
        ResetSearchStatus(pane);
}

HWND CExploreSearch::GetSearchFormWindow()
{
    CVExploreViewSearch* form = GetForm();
    return form ? form->GetSafeHwnd() : nullptr;
}

void CExploreSearch::RefreshSearchForm()
{
    if (CVExploreViewSearch* form = GetForm())
        form->RefreshTcFolders();
}

void CExploreSearch::OnSearchPaneShown()
{
    // A pane behind another tab or slid in is not seen: its form waits.
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreDockablePaneSearch* pane = main ? CVExploreFrame::GetDockablePaneSearch(main->GetExploreFrame()) : nullptr;
    const bool seen = pane && pane->IsPaneShown(true, true);
    // A seen pane gets its form built now; for an unseen one just a form that already exists is
    // updated.
    if (CVExploreViewSearch* form = seen ? MakeForm() : GetForm()) {
        // Cleared ahead of UpdateControls, so that the postponement no longer stands when the
        // controls are updated.
        form->ClearUpdatePostponedByLogout();
        form->UpdateControls();
    }
}

void CExploreSearch::SetSearchText(const std::wstring& text, bool searchToolbar)
{
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreFrame* explore = main ? main->GetExploreFrame() : nullptr;
    if (!explore)
        return;
    if (searchToolbar) {
        // Called for its effect, not its result: the frame and toolbar looked up next may not
        // exist until the form has been made. If they still do not, the text is dropped.
        MakeForm();
        CVExploreFrameSearch* frame = GetExploreFrameSearch(explore);
        if (CVExploreToolBarSearch* toolBar = frame ? frame->GetSearchToolBar() : nullptr)
            toolBar->SetSearchText(text);
        return;
    }
    auto* quick = dynamic_cast<CVExploreToolBarQuickSearch*>(
        CVExploreDockablePanesManager::GetToolBarQuickSearch(CVExploreFrame::GetExplorePanesManager(explore)));
    // Without a quick-search toolbar that has a window, the text is dropped silently.
    if (quick && quick->GetSafeHwnd())
        quick->SetSearchText(text);
}

kez::shell::IExploreSearch* InstallExploreSearch()
{
    return kez::shell::SetExploreSearch(&TheExploreSearch());
}

CVExploreSearchLru& GetExploreSearchLru()
{
    return TheExploreSearch().GetLru();
}

CVExploreFrameSearch* GetExploreFrameSearch(CVExploreFrame* exploreFrame)
{
    CVExploreDockablePaneSearch* pane = CVExploreFrame::GetDockablePaneSearch(exploreFrame);
    auto* paneFrame = pane ? pane->GetInnerFrame() : nullptr;
    // The inner frame's view has to be the search host; a view of another class ends the chain in
    // null like a missing link.
    auto* host = paneFrame ? dynamic_cast<CVExploreViewSearchHost*>(paneFrame->GetViewWnd()) : nullptr;
    return host ? host->GetSearchFrame() : nullptr;
}

} // namespace kez::explore
