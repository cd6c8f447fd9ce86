#pragma once

// What the replace-references wizard's pages share: their size in dialog units and the
// making of their controls.

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Wnd.h"

#include <string>

inline constexpr int kPageWidth = 310;
inline constexpr int kPageHeight = 265;

// Creates the control as a visible child of the page at the rectangle in dialog units.
inline bool CreateControl(CWnd& control, CWnd& page, LPCWSTR className, const std::wstring& text, DWORD style, UINT nID,
                          int x, int y, int cx, int cy)
{
    return control.Create(className, text.c_str(), WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy),
                          &page, nID) != FALSE;
}
