#pragma once

// The dialog window styles of a dialog template; the window layer keeps them with the
// window's style and gives them no behaviour of their own.

#include "base/platform/win/WinTypes.h"

constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
