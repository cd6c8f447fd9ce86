#pragma once

#include "gui/archiveswindow/search/ArchivesToolBarSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearch.h"
#include "gui/explore/search/SearchFramePanes.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <string>

// The search frame's bars: the locked search toolbar (633, resource 732), no status bar.
class CVArchivesSearchDockablePanesManager : public CVSearchDockablePanesManager<CVArchivesToolBarSearch>
{
public:
    unsigned GetToolBarId() override { return IDT_ARCHIVES_SEARCH; }
    unsigned GetToolBarResourceId() override { return IDR_ARCHIVES_SEARCH_TOOLBAR; }
};

// The frame of the archives window's search pane: the search toolbar above the archive
// search view. It routes the toolbar's commands and gives their tips.
class CVArchivesFrameSearch : public CVFrameWndExInner<CVArchivesViewSearch, CVArchivesSearchDockablePanesManager>
{
    DECLARE_DYNCREATE(CVArchivesFrameSearch)

public:
    CVArchivesFrameSearch() = default;
    ~CVArchivesFrameSearch() override;

    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;
    // Null before they exist.
    CVArchivesToolBarSearch* GetSearchToolBar();
    CVArchivesViewSearch* GetSearchView();

    void OnSearchTextEntered();
    void OnStartOrCancelSearch();

protected:
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    void OnUpdateSearchText(CCmdUI* pCmdUI);
    void OnUpdateStartOrCancelSearch(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
