#pragma once

// The Close entry of a window's system menu (SC_CLOSE). Greyed, the window's title bar
// offers no close button and a close request from the window system is refused; WM_CLOSE
// sent by code still reaches the window, as on the platform.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/MenuDefs.h"

class CWnd;
class QWidget;

constexpr UINT SC_CLOSE = 0xF060;

namespace kez::ui {

// nEnable holds MF_ENABLED, MF_GRAYED or MF_DISABLED; answers the entry's state before
// (MF_ENABLED or MF_GRAYED), or (UINT)-1 for an entry the window's menu does not have or a
// window without a widget.
UINT EnableSystemMenuItem(CWnd& wnd, UINT nIDItem, UINT nEnable);
// Whether a close request of the window system may reach the widget's window.
bool IsCloseCommandEnabled(const QWidget& widget);

} // namespace kez::ui
