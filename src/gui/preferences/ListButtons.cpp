#include "gui/preferences/ListButtons.h"

namespace kez::preferences {

void EnableMoveButtons(const CVListCtrl& list, CWnd& top, CWnd& up, CWnd& down, CWnd& bottom)
{
    const bool canUp = list.CanMoveSelectionUp(true);
    const bool canDown = list.CanMoveSelectionDown(true);
    up.EnableWindow(canUp ? TRUE : FALSE);
    top.EnableWindow(canUp ? TRUE : FALSE);
    down.EnableWindow(canDown ? TRUE : FALSE);
    bottom.EnableWindow(canDown ? TRUE : FALSE);
}

} // namespace kez::preferences
