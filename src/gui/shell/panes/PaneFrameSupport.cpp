#include "gui/shell/panes/PaneFrameSupport.h"

#include "gui/platform/ui/Accelerators.h"

namespace kez::shell {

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

} // namespace kez::shell
