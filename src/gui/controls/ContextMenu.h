#pragma once

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/GdiDefs.h"

#include <functional>

class CMenu;
class CWnd;

// Whether a context-menu message from pWnd is the control's: false when pWnd is another
// window or the control is not created. From the keyboard (point -1, -1) the point becomes
// the cursor's position, and a cursor outside the control refuses the menu.
bool ContextMenuPointInControl(const CWnd& control, const CWnd* pWnd, CPoint& point);

// Loads the menu resource and shows its first popup at the point for the owner once prepare
// has set its items; nothing when the resource or its popup is missing.
void TrackContextMenu(CWnd& owner, UINT menuResource, CPoint point, const std::function<void(CMenu&)>& prepare);
