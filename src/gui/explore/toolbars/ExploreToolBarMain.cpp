/*
 * Turns the main toolbar's pane buttons into check boxes and takes one further button out of sight
 * each time the toolbar is reset.
 */
#include "gui/explore/toolbars/ExploreToolBarMain.h"

#include "gui/shell/frame/ExplorePanes.h"

IMPLEMENT_SERIAL(CVExploreToolBarMain, "CVExploreToolBarMain", CVExploreToolBarsBase, 1)

namespace {

// Never shown.
constexpr UINT kHiddenButton = 33526;

} // namespace

void CVExploreToolBarMain::OnReset()
{
    for (const UINT id :
         {ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS, ID_EXPLORE_TOGGLE_SEARCH, ID_EXPLORE_TOGGLE_ADDONS, kHiddenButton}) {
        const int index = CommandToIndex(id);
        // Or-ing keeps the button's other styles; an id the toolbar lacks gives -1 and is skipped.
        if (index >= 0)
            SetButtonStyle(index, GetButtonStyle(index) | TBBS_CHECKBOX);
    }
    const int hidden = CommandToIndex(kHiddenButton);
    if (CMFCToolBarButton* button = hidden >= 0 ? GetButton(hidden) : nullptr) {
        button->SetVisible(FALSE);
        InvalidateButton(hidden);
    }
}
