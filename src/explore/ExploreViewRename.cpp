/*
 * Proposes a fixed name for a new folder or project. Label editing answers false and row creation
 * answers null, so callers must test both results.
 */
#include "explore/ExploreView.h"

#include "abstractdata/RowFilesForVListCtrl.h"

void CVExploreView::NewFolderOrProject(bool) {}

std::wstring CVExploreView::ProposeNewName(bool project)
{
    return project ? L"New_Project" : L"New_Folder";
}

bool CVExploreView::EditLabelOfSelection()
{
    return false;
}

std::unique_ptr<CRowFilesForVListCtrlIIS> CVExploreView::CreateRowForFolderOrProject(std::uint16_t, bool,
                                                                                     const std::wstring&, const CUUID&)
{
    return nullptr;
}
