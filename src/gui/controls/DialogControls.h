#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/Wnd.h"

#include <QString>

#include <string>

namespace kez::controls {

// A template rectangle in dialog units as a widget geometry.
inline QRect DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    const RECT rect = ::DialogUnitsToPixels(x, y, cx, cy);
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// A push button of the dialog at a template rectangle: a child window with its control
// id, so GetDlgItem finds it; a click sends the dialog WM_COMMAND with the id.
inline bool CreateDialogButton(CButton& button, CWnd& dialog, int nID, const std::wstring& text, int x, int y, int cx,
                               int cy)
{
    return button.Create(L"Button", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                         ::DialogUnitsToPixels(x, y, cx, cy), &dialog, static_cast<UINT>(nID)) != FALSE;
}

// The id of a static that nothing looks up.
constexpr int kUnnamedControlId = -1;

// A static of the dialog at a template rectangle: a text label (SS_LEFT wraps at words),
// an icon (SS_ICON) or a bitmap (SS_BITMAP), as a child window with its control id.
inline bool CreateDialogStatic(CStatic& label, CWnd& dialog, int nID, const std::wstring& text, DWORD style, int x,
                               int y, int cx, int cy)
{
    return label.Create(L"Static", text.c_str(), WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy),
                        &dialog, static_cast<UINT>(nID)) != FALSE;
}

} // namespace kez::controls
