#include "gui/explore/list/ExploreLayoutState.h"

#include "gui/explore/list/ExploreView.h"

namespace kez::explore {

// The combined search result keeps no columns of its own yet: only the list's are kept.
void CExploreLayoutState::LoadListSettings(CVExploreFrame* frame, const std::wstring& layoutKey)
{
    if (CVExploreView* list = CVExploreView::GetFromFrame(frame))
        list->LoadListSettings(layoutKey);
}

void CExploreLayoutState::SaveListSettings(CVExploreFrame* frame, const std::wstring& layoutKey)
{
    if (CVExploreView* list = CVExploreView::GetFromFrame(frame))
        list->SaveListSettings(layoutKey);
}

kez::shell::IExploreLayoutState* InstallExploreLayoutState()
{
    static CExploreLayoutState state;
    return kez::shell::SetExploreLayoutState(&state);
}

} // namespace kez::explore
