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

// With a null window: a timer of the calling thread, which must be a user-interface
// CWinThread (from InitInstance until its loop ends). Every uElapse milliseconds while its
// loop runs, the thread gets WM_TIMER as a thread message (null window, wParam the id,
// lParam the procedure): PreTranslateMessage first, then the procedure when there is one,
// otherwise the thread's message map. Expiries do not queue up while the thread is busy.
// Answers the requested id (a fresh one for 0, unlike the platform: callers compare with
// the id they asked for); setting an id the thread already has replaces its timer. 0 with
// ERROR_INVALID_PARAMETER on another thread. With a window: CWnd::SetTimer of its object
// (0 with ERROR_INVALID_WINDOW_HANDLE without one). In a member of a window class these
// need the global qualifier: CWnd's own SetTimer and KillTimer hide them.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// FALSE when no timer with the id runs for the calling thread (or the window).
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
