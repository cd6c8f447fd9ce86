#pragma once

// The system settings the controls read, as the platform asks for them.

#include "base/platform/win/WinTypes.h"

#include <climits>

constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_SETWHEELSCROLLLINES = 0x0069;
// Lines per wheel notch that stand for one page.
constexpr UINT WHEEL_PAGESCROLL = UINT_MAX;

// SPI_GETWHEELSCROLLLINES writes the lines per notch (a UINT, WHEEL_PAGESCROLL for a page)
// to pvParam: the desktop's setting unless SPI_SETWHEELSCROLLLINES gave one (uiParam) for
// this process. Other actions fail.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

namespace kez::ui {
// The lines per notch as a count, -1 for a page.
int WheelScrollLines();
} // namespace kez::ui
