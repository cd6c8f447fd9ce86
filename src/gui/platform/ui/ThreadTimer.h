#pragma once

#include "gui/platform/ui/Wnd.h"

namespace kez::ui {

// Timers without a window, as the platform's thread timers: each expiry calls the
// procedure on the thread that set the timer (which must run an event loop) with a null
// window, WM_TIMER, the timer's id and the time in milliseconds. The timer repeats until
// it is killed. Ids are never 0 and not reused while the process runs.
UINT_PTR SetThreadTimer(UINT nElapse, TIMERPROC lpfnTimer);
// FALSE for an id that names no running timer, or one of another thread.
BOOL KillThreadTimer(UINT_PTR nIDEvent);

} // namespace kez::ui
