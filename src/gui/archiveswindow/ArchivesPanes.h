#pragma once

#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesViewDetails.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/panes/PaneNoticeView.h"
#include "gui/shell/panes/PaneTemplates.h"

// The search pane's view until the archive search is there: one sentence.
class CVArchivesSearchNoticeView : public CVPaneNoticeView
{
public:
    CVArchivesSearchNoticeView() { SetNotice(kez::archiveswindow::kSearchPaneNotice); }
};

// The search-result pane's view until the archive search is there: one sentence.
class CVArchivesSearchResultNoticeView : public CVPaneNoticeView
{
public:
    CVArchivesSearchResultNoticeView() { SetNotice(kez::archiveswindow::kSearchResultPaneNotice); }
};

// Pane 1, the archive tree.
using CVArchivesDockablePaneFilter = CVDockablePane<CVFrameWnd<CVArchivesViewFilter>>;
// Pane 3, the search pane.
using CVArchivesDockablePaneSearch = CVDockablePane<CVFrameWnd<CVArchivesSearchNoticeView>>;

// Pane 2, the details of the selected archive.
class CVArchivesDockablePaneDetails : public CVDockablePane<CVFrameWnd<CVArchivesViewDetails>>
{
public:
    ~CVArchivesDockablePaneDetails() override = default;
};

// Pane 4, the search results; its caption survives the loading of a docking state.
class CVArchivesDockablePaneSearchResultMain
    : public TCaptionKeepingPane<CVDockablePaneSimple<CVFrameWnd<CVArchivesSearchResultNoticeView>>>
{
public:
    CVArchivesDockablePaneSearchResultMain() : TCaptionKeepingPane(kez::archiveswindow::kSearchResultCaption) {}
    ~CVArchivesDockablePaneSearchResultMain() override = default;
};
