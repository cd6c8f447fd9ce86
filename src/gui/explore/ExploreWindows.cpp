/*
 * Gives the shell's explore frame the explorer's views and toolbars through the shell's own
 * interface. Views are handed out as runtime classes and toolbars as new objects, while the other
 * calls look up a view in the given frame and skip it if it is not there. One static object serves
 * all calls and holds no state.
 */
#include "gui/explore/ExploreWindows.h"

#include "gui/explore/ExploreAssignedAddOns.h"

#include "gui/explore/list/ExploreView.h"
#include "gui/explore/search/ExploreFrameSearch.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/ExploreViewSearchResultServer.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/explore/toolbars/ExploreToolBarLayout.h"
#include "gui/explore/toolbars/ExploreToolBarMain.h"
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"
#include "gui/explore/toolbars/ExploreToolBarServersAndFolders.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/shell/frame/ExplorePanes.h"

#include <new>

namespace kez::explore {

using kez::shell::EExploreView;

const CRuntimeClass* CExploreWindows::GetViewClass(EExploreView view)
{
    switch (view) {
    case EExploreView::eList:
        return RUNTIME_CLASS(CVExploreView);
    case EExploreView::eTree:
        return RUNTIME_CLASS(CVExploreViewServersAndFolders);
    case EExploreView::eSearch:
        return RUNTIME_CLASS(CVExploreViewSearchHost);
    case EExploreView::eSearchResultMain:
        return RUNTIME_CLASS(CVExploreViewSearchResultMain);
    case EExploreView::eSearchResultServer:
        return RUNTIME_CLASS(CVExploreViewSearchResultServer);
    case EExploreView::eAddOns:
        // The class for this pane is asked of the assigned add-ons object, so it can differ from
        // run to run without a change here.
        return GetAssignedAddOnsView().GetPaneViewClass();
    }
    // Reached only by a value without a case. With no default label, a compiler can warn when the
    // enum gains a member that is not handled.
    return nullptr;
}

CMFCToolBar* CExploreWindows::NewToolBar(UINT toolBarId)
{
    // The caller receives a new object. A failed allocation gives null, the same answer as an
    // unknown id, so one null check covers both.
    switch (toolBarId) {
    case IDT_EXPLORE_MAIN:
        return new (std::nothrow) CVExploreToolBarMain;
    case IDT_EXPLORE_SERVERS_AND_FOLDERS:
        return new (std::nothrow) CVExploreToolBarServersAndFolders;
    case IDT_EXPLORE_FOLDERS_AND_FILES:
        return new (std::nothrow) CVExploreToolBarFoldersAndFiles;
    case IDT_EXPLORE_QUICK_SEARCH:
        return new (std::nothrow) CVExploreToolBarQuickSearch;
    case IDT_EXPLORE_LAYOUT:
        return new (std::nothrow) CVExploreToolBarLayout;
    default:
        return nullptr;
    }
}

bool CExploreWindows::MarkServerRedirection(CVExploreFrame* frame, CKezDbServer* server)
{
    // The cast gives null for a missing pane as well as for one of another class, and both end in
    // false.
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(frame));
    return tree && tree->MarkServerRedirection(server);
}

void CExploreWindows::RefreshViews(CVExploreFrame* frame)
{
    if (CVExploreView* list = CVExploreView::GetFromFrame(frame))
        list->ReloadCurrentFolder(false, false, 4, 4);
    if (auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(frame)))
        tree->Refresh();
}

void CExploreWindows::OnSearchResultLayoutLoaded(CVExploreFrame* frame)
{
    if (CVExploreViewSearchResultMain* view = GetSearchResultMainView(frame))
        view->UpdateLargeImageList();
}

kez::shell::IExploreWindows* InstallExploreWindows()
{
    // Static, so the registered pointer stays valid after the return.
    static CExploreWindows windows;
    return kez::shell::SetExploreWindows(&windows);
}

} // namespace kez::explore
