#pragma once

// What the property pages that make their own controls share.

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Wnd.h"

// Shown for a value that is not available.
inline constexpr wchar_t kNA[] = L"N/A";

// Creates the control as a visible child of the page at the rectangle in dialog units.
inline bool CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x, int y,
                     int cx, int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}
