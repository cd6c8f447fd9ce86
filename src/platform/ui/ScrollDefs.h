#pragma once

// Scroll messages and their codes, as the platform numbers them.

#include "platform/ui/WindowDefs.h"

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_ENDSCROLL = 8;
