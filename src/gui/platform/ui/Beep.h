#pragma once

#include "base/platform/win/WinTypes.h"

#include <functional>

// Plays the sound of the type (0xFFFFFFFF the simple beep, MB_OK, MB_ICON... the alert
// sounds); every type is the application's beep here. Always TRUE.
BOOL MessageBeep(UINT uType);

namespace kez::ui {

// Replaces the beep, for tests; an empty hook restores it. GUI thread only.
void SetBeepHook(std::function<void(UINT type)> hook);

} // namespace kez::ui
