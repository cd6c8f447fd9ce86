#pragma once

#include "gui/platform/ui/Wnd.h"

// Whether wnd is a window object whose window was made.
inline bool WindowExists(const CWnd* wnd)
{
    return wnd && wnd->GetSafeHwnd();
}
