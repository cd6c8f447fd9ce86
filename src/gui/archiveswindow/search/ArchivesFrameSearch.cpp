/*
 * Routes the search toolbar's commands and keeps its buttons and tips in step with the search. The
 * handlers look up toolbar and view anew on each call, since either may lack a window, and pass
 * the work on: the toolbar takes the text and starts, the view cancels. While the view is
 * cancelling, neither command does anything.
 */
#include "gui/archiveswindow/search/ArchivesFrameSearch.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ToolBarButton.h"

// CVArchivesFrameSearch

IMPLEMENT_DYNCREATE(CVArchivesFrameSearch, "CVArchivesFrameSearch", CFrameWndEx)

BEGIN_MESSAGE_MAP(CVArchivesFrameSearch, CVFrameWithDockableChilds)
ON_COMMAND(ID_ARCHIVES_SEARCH_TEXT, &CVArchivesFrameSearch::OnSearchTextEntered)
ON_COMMAND(ID_ARCHIVES_SEARCH_START, &CVArchivesFrameSearch::OnStartOrCancelSearch)
ON_UPDATE_COMMAND_UI(ID_ARCHIVES_SEARCH_LABEL, &CVArchivesFrameSearch::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ARCHIVES_SEARCH_TEXT, &CVArchivesFrameSearch::OnUpdateSearchText)
ON_UPDATE_COMMAND_UI(ID_ARCHIVES_SEARCH_START, &CVArchivesFrameSearch::OnUpdateStartOrCancelSearch)
END_MESSAGE_MAP()

CVArchivesFrameSearch::~CVArchivesFrameSearch() = default;

// A toolbar without a window counts as absent, so callers test a single pointer.
CVArchivesToolBarSearch* CVArchivesFrameSearch::GetSearchToolBar()
{
    auto* manager = dynamic_cast<CVArchivesSearchDockablePanesManager*>(GetPanesManager());
    CVArchivesToolBarSearch* toolBar = manager ? manager->GetToolBar() : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

CVArchivesViewSearch* CVArchivesFrameSearch::GetSearchView()
{
    auto* view = dynamic_cast<CVArchivesViewSearch*>(GetViewWnd());
    return view && view->GetSafeHwnd() ? view : nullptr;
}

BOOL CVArchivesFrameSearch::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    switch (pButton->m_nID) {
    case ID_ARCHIVES_SEARCH_LABEL:
        strTTText = L"Search in checked archives";
        return TRUE;
    case ID_ARCHIVES_SEARCH_TEXT:
        strTTText = L"Enter search string here";
        return TRUE;
    // Without a view the tip reads "Start search".
    case ID_ARCHIVES_SEARCH_START: {
        CVArchivesViewSearch* view = GetSearchView();
        strTTText = view && view->IsSearching() ? L"Cancel search" : L"Start search";
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Entering a text never just cancels: during a search, StartSearch ends in a cancel followed by a
// restart.
void CVArchivesFrameSearch::OnSearchTextEntered()
{
    CVArchivesViewSearch* view = GetSearchView();
    CVArchivesToolBarSearch* toolBar = GetSearchToolBar();
    if (view && !view->IsCancelling() && toolBar && toolBar->CanStartSearch())
        toolBar->StartSearch();
}

// CanStartSearch is not asked here, so an empty text reaches the view, which then tells the user.
// Cancelling works without a toolbar too.
void CVArchivesFrameSearch::OnStartOrCancelSearch()
{
    CVArchivesToolBarSearch* toolBar = GetSearchToolBar();
    if (toolBar)
        toolBar->SetSearchTextFlag();
    CVArchivesViewSearch* view = GetSearchView();
    if (!view || view->IsCancelling())
        return;
    if (view->IsSearching())
        view->CancelSearch();
    else if (toolBar)
        toolBar->StartSearch();
}

// The label has no command handler, so its state is set explicitly.
void CVArchivesFrameSearch::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// The flag lets CanStartSearch accept the last searched text again.
void CVArchivesFrameSearch::OnUpdateSearchText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    if (CVArchivesToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->SetSearchTextFlag();
}

void CVArchivesFrameSearch::OnUpdateStartOrCancelSearch(CCmdUI* pCmdUI)
{
    CVArchivesViewSearch* view = GetSearchView();
    if (!view || view->IsCancelling()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    CVArchivesToolBarSearch* toolBar = GetSearchToolBar();
    // A running search keeps the button enabled even with an empty box, so that it can be
    // cancelled.
    pCmdUI->Enable(view->IsSearching() || !toolBar || toolBar->CanStartSearch() ? TRUE : FALSE);
}
