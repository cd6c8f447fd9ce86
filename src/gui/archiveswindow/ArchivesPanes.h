#pragma once

#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesViewDetails.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/archiveswindow/search/ArchivesFrameSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearchResult.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/panes/PaneTemplates.h"

// Pane 1, the archive tree.
using CVArchivesDockablePaneFilter = CVDockablePane<CVFrameWnd<CVArchivesViewFilter>>;
// Pane 3, the search pane.
class CVArchivesDockablePaneSearch : public CVDockablePaneSimple<CVArchivesFrameSearch>
{
public:
    ~CVArchivesDockablePaneSearch() override = default;
};

// Pane 2, the details of the selected archive.
class CVArchivesDockablePaneDetails : public CVDockablePane<CVFrameWnd<CVArchivesViewDetails>>
{
public:
    ~CVArchivesDockablePaneDetails() override = default;
};
