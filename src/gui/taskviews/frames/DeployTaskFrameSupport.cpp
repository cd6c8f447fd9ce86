#include "gui/taskviews/frames/DeployTaskFrameSupport.h"

#include "gui/platform/ui/Accelerators.h"

namespace kez::taskviews {

void SetActivatedPaneMinSizes(CVDockablePanesManagerBase* panes)
{
    if (!panes)
        return;
    for (unsigned key : {kez::shell::kStandardFilterPaneKey, kez::shell::kStandardDetailsPaneKey}) {
        if (CVDockablePaneBase* pane = panes->GetPane(key); pane && pane->GetSafeHwnd())
            pane->SetMinSize(CSize(kActivatedPaneMinWidth, kActivatedPaneMinHeight));
    }
}

} // namespace kez::taskviews
