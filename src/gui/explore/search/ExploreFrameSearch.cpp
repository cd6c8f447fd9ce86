/*
 * Routes the commands of the toolbar in the explorer's search pane and places the frame that
 * carries them into the pane's host view. The handlers ask the shell's explore-search interface
 * for the state of the search and stop a search there, while a start goes through the toolbar. The
 * update handlers read that same interface to enable the controls. The host view creates the frame
 * at its initial update; until then the lookup of the frame answers null.
 */
#include "gui/explore/search/ExploreFrameSearch.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/seams/ShellSeams.h"

#include <new>

// CVExploreFrameSearch

IMPLEMENT_DYNCREATE(CVExploreFrameSearch, "CVExploreFrameSearch", CFrameWndEx)

BEGIN_MESSAGE_MAP(CVExploreFrameSearch, CVFrameWithDockableChilds)
ON_CONTROL(CBN_SELCHANGE, ID_EXPLORE_SEARCH_TYPE, &CVExploreFrameSearch::OnSearchTypeChanged)
ON_COMMAND(ID_EXPLORE_SEARCH_TEXT, &CVExploreFrameSearch::OnSearchTextEntered)
ON_COMMAND(ID_EXPLORE_SEARCH_START, &CVExploreFrameSearch::OnStartOrCancelSearch)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_SEARCH_TYPE, &CVExploreFrameSearch::OnUpdateSearchType)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_SEARCH_TEXT, &CVExploreFrameSearch::OnUpdateSearchText)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_SEARCH_START, &CVExploreFrameSearch::OnUpdateStartOrCancelSearch)
END_MESSAGE_MAP()

CVExploreFrameSearch::~CVExploreFrameSearch() = default;

CVExploreToolBarSearch* CVExploreFrameSearch::GetSearchToolBar()
{
    // Null covers a manager of another type, a missing toolbar and a toolbar without a window, so
    // callers need just one test.
    auto* manager = dynamic_cast<CVExploreSearchDockablePanesManager*>(GetPanesManager());
    CVExploreToolBarSearch* toolBar = manager ? manager->GetToolBar() : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

CVExploreViewSearch* CVExploreFrameSearch::GetSearchForm()
{
    auto* form = dynamic_cast<CVExploreViewSearch*>(GetViewWnd());
    return form && form->GetSafeHwnd() ? form : nullptr;
}

BOOL CVExploreFrameSearch::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    switch (pButton->m_nID) {
    case ID_EXPLORE_SEARCH_TYPE:
        strTTText = L"Choose search type";
        return TRUE;
    case ID_EXPLORE_SEARCH_TEXT:
        strTTText = L"Enter search string here";
        return TRUE;
    case ID_EXPLORE_SEARCH_START: {
        kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
        // The same running test decides in OnStartOrCancelSearch what a click does, so the tip
        // names the action that will follow.
        strTTText = search.HasSearchForm() && search.IsSearchRunning() ? L"Cancel search" : L"Start search";
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CVExploreFrameSearch::OnSearchTypeChanged()
{
    if (CVExploreToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->OnSearchTypeChanged();
}

void CVExploreFrameSearch::OnSearchTextEntered()
{
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    if (!search.HasSearchForm() || search.IsCancellingSearch())
        return;
    CVExploreToolBarSearch* toolBar = GetSearchToolBar();
    // Entered text must pass CheckSearchText before a search starts; the start button skips that
    // check.
    if (toolBar && toolBar->CheckSearchText())
        toolBar->StartSearch();
}

void CVExploreFrameSearch::OnStartOrCancelSearch()
{
    CVExploreToolBarSearch* toolBar = GetSearchToolBar();
    // Set before the early return below, so the permission to repeat is given even when this click
    // starts or stops nothing.
    if (toolBar)
        toolBar->SetRepeatAllowed(true);
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    if (!search.HasSearchForm() || search.IsCancellingSearch())
        return;
    // Stopping needs no toolbar, starting does: with a null toolbar a click can still cancel a
    // running search.
    if (search.IsSearchRunning())
        search.StopSearch();
    else if (toolBar)
        toolBar->StartSearch();
}

void CVExploreFrameSearch::OnUpdateSearchType(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(kez::shell::GetExploreSearch().HasSearchForm() ? TRUE : FALSE);
}

void CVExploreFrameSearch::OnUpdateSearchText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(kez::shell::GetExploreSearch().HasSearchForm() ? TRUE : FALSE);
    // The marker has no notification of its own here; it is brought up to date whenever the state
    // of the text box is refreshed.
    if (CVExploreToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->UpdateRepeatMarker();
}

void CVExploreFrameSearch::OnUpdateStartOrCancelSearch(CCmdUI* pCmdUI)
{
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    // These are the conditions under which OnStartOrCancelSearch goes past its early return, so
    // keep the two in step.
    pCmdUI->Enable(search.HasSearchForm() && !search.IsCancellingSearch() ? TRUE : FALSE);
}

// CVExploreViewSearchHost

IMPLEMENT_DYNCREATE(CVExploreViewSearchHost, "CVExploreViewSearchHost", CVViewInner)

CVExploreViewSearchHost::~CVExploreViewSearchHost() = default;

void CVExploreViewSearchHost::OnInitialUpdate()
{
    CVViewInner::OnInitialUpdate();
    // A repeated initial update keeps the existing frame instead of creating a second one in the
    // same view.
    if (GetSearchFrame())
        return;
    // With nothrow a failed allocation arrives as a null pointer in the call rather than as an
    // exception.
    kez::shell::CreateInnerFrameIn(*this, new (std::nothrow) CVFrameManager<CVExploreFrameSearch>);
}

CVExploreFrameSearch* CVExploreViewSearchHost::GetSearchFrame() const
{
    CVFrameManagerBase* manager = GetFrameManager();
    // The cast gives null both for a manager without a window and for a window of another class.
    return manager ? dynamic_cast<CVExploreFrameSearch*>(manager->window) : nullptr;
}
