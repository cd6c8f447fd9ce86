#include "gui/controls/ContextMenu.h"

#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Menu.h"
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

void TrackContextMenu(CWnd& owner, UINT menuResource, CPoint point, const std::function<void(CMenu&)>& prepare)
{
    CMenu menu;
    if (!menu.LoadMenu(menuResource))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    prepare(*popup);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, &owner);
    menu.DestroyMenu();
}
