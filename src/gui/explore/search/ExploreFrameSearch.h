#pragma once

#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/search/ExploreViewSearch.h"
#include "gui/explore/search/SearchFramePanes.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/ViewInner.h"

#include <string>

// The search frame's bars: the search toolbar (215, resource 731) and no status bar.
class CVExploreSearchDockablePanesManager : public CVSearchDockablePanesManager<CVExploreToolBarSearch>
{
public:
    unsigned GetToolBarId() override { return IDT_EXPLORE_SEARCH; }
    unsigned GetToolBarResourceId() override { return IDR_EXPLORE_SEARCH_TOOLBAR; }
};

// The frame in the explorer's search pane: the search toolbar above the search form. It
// routes the toolbar's three commands to the toolbar and the form and gives their tips.
// Without a form the commands are disabled.
class CVExploreFrameSearch : public CVFrameWndExInner<CVExploreViewSearch, CVExploreSearchDockablePanesManager>
{
    DECLARE_DYNCREATE(CVExploreFrameSearch)

public:
    CVExploreFrameSearch() = default;
    ~CVExploreFrameSearch() override;

    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;
    CVExploreToolBarSearch* GetSearchToolBar();
    // The search form; null before it exists.
    CVExploreViewSearch* GetSearchForm();

    void OnSearchTypeChanged();
    void OnSearchTextEntered();
    void OnStartOrCancelSearch();

protected:
    void OnUpdateSearchType(CCmdUI* pCmdUI);
    void OnUpdateSearchText(CCmdUI* pCmdUI);
    void OnUpdateStartOrCancelSearch(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};

// The view of the explorer's search pane: it holds the search frame and keeps it at its
// own size.
class CVExploreViewSearchHost : public CVViewInner
{
    DECLARE_DYNCREATE(CVExploreViewSearchHost)

public:
    CVExploreViewSearchHost() = default;
    ~CVExploreViewSearchHost() override;

    void OnInitialUpdate() override;
    // The frame; null before it exists.
    CVExploreFrameSearch* GetSearchFrame() const;
};
