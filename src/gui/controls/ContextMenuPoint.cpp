#include "gui/controls/ContextMenuPoint.h"

#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Wnd.h"

bool ContextMenuPointInControl(const CWnd& control, const CWnd* pWnd, CPoint& point)
{
    if (!control.GetSafeHwnd() || !pWnd || pWnd->GetSafeHwnd() != control.GetSafeHwnd())
        return false;
    if (point.x == -1 && point.y == -1) {
        ::GetCursorPos(&point);
        RECT bounds{};
        control.GetWindowRect(&bounds);
        if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom)
            return false;
    }
    return true;
}
