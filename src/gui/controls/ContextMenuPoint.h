#pragma once

#include "gui/platform/ui/GdiDefs.h"

class CWnd;

// Whether a context-menu message from pWnd is the control's: false when pWnd is another
// window or the control is not created. From the keyboard (point -1, -1) the point becomes
// the cursor's position, and a cursor outside the control refuses the menu.
bool ContextMenuPointInControl(const CWnd& control, const CWnd* pWnd, CPoint& point);
