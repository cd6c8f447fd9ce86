#pragma once

#include "gui/platform/ui/GdiDefs.h"

// The mouse pointer's position in screen coordinates. FALSE without a GUI application.
BOOL GetCursorPos(LPPOINT lpPoint);
// Moves the mouse pointer to the screen point. Where the window system does not let a
// program move the pointer, the position is taken as the pointer's without moving it.
BOOL SetCursorPos(int x, int y);
