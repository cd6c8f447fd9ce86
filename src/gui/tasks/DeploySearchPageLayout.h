#pragma once

// The layout the deploy task's search pages share.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/WindowDefs.h"

// A button's click notification code.
inline constexpr WORD kBnClicked = 0;
// Each search page's size in dialog units.
inline constexpr int kPageWidth = 282;
inline constexpr int kPageHeight = 300;
// The styles of the pages' controls that take the focus, and of their drop lists.
inline constexpr DWORD kTab = WS_TABSTOP;
inline constexpr DWORD kDropList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
