/*
 * Supplies the explore windows through one installed object. Only the tree view has a runtime
 * class here; the other views and each toolbar id give null, which callers must test for.
 */
#include "explore/ExploreWindows.h"

#include "explore/ExploreViewServersAndFolders.h"

namespace kez::explore {

using kez::shell::EExploreView;

const CRuntimeClass* CExploreWindows::GetViewClass(EExploreView view)
{
    switch (view) {
    case EExploreView::eList:
        return nullptr;
    case EExploreView::eTree:
        return RUNTIME_CLASS(CVExploreViewServersAndFolders);
    case EExploreView::eSearch:
        return nullptr;
    case EExploreView::eSearchResultMain:
        return nullptr;
    case EExploreView::eSearchResultServer:
        return nullptr;
    case EExploreView::eAddOns:
        return nullptr;
    }
    return nullptr;
}

CMFCToolBar* CExploreWindows::NewToolBar(UINT toolBarId)
{
    switch (toolBarId) {
    default:
        return nullptr;
    }
}

kez::shell::IExploreWindows* InstallExploreWindows()
{
    // Static, because SetExploreWindows receives its address and the object has to outlive this
    // call.
    static CExploreWindows windows;
    return kez::shell::SetExploreWindows(&windows);
}

} // namespace kez::explore
