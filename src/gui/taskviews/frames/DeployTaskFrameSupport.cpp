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

bool IsPlainKeyDown(const MSG* pMsg, WPARAM& key)
{
    key = 0;
    if (!pMsg || pMsg->message != WM_KEYDOWN)
        return false;
    if (::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0)
        return false;
    key = pMsg->wParam;
    return true;
}

} // namespace kez::taskviews
