/*
 * Passes a layout key on to two views looked up from the frame, the search result view and the
 * file list. Each lookup stands alone, so a frame that yields just one of them still has that one
 * loaded or saved.
 */
#include "gui/explore/list/ExploreLayoutState.h"

#include "gui/explore/list/ExploreView.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"

namespace kez::explore {

void CExploreLayoutState::LoadListSettings(CVExploreFrame* frame, const std::wstring& layoutKey)
{
    if (CVExploreViewSearchResultMain* result = GetSearchResultMainView(frame))
        result->LoadListLayout(layoutKey);
    if (CVExploreView* list = CVExploreView::GetFromFrame(frame))
        list->LoadListSettings(layoutKey);
}

void CExploreLayoutState::SaveListSettings(CVExploreFrame* frame, const std::wstring& layoutKey)
{
    if (CVExploreViewSearchResultMain* result = GetSearchResultMainView(frame))
        result->SaveListLayout(layoutKey);
    if (CVExploreView* list = CVExploreView::GetFromFrame(frame))
        list->SaveListSettings(layoutKey);
}

kez::shell::IExploreLayoutState* InstallExploreLayoutState()
{
    // Built on the first call and alive until the process ends, so the registered pointer stays
    // valid.
    static CExploreLayoutState state;
    return kez::shell::SetExploreLayoutState(&state);
}

} // namespace kez::explore
