#pragma once

// Suspension of a user-interface thread (a CWinThread with its own message loop) from
// another thread: the thread stops at the next moment its loop would take an event, ahead
// of the messages already queued, and takes nothing (messages, timers) until it is resumed.
// What the thread is doing at the moment of the request is finished first, so a suspended
// thread never holds a lock of its own handlers. Any thread.

#include "base/platform/win/WinTypes.h"

class CWinThread;

namespace kez::ui {

// The previous suspend count; (DWORD)-1 for a thread that has no loop (not started,
// ended, or a worker thread).
DWORD SuspendThread(CWinThread& thread);
// The previous suspend count (0: it was not suspended); the thread runs again when the
// count reaches 0.
DWORD ResumeThread(CWinThread& thread);
// Whether the thread has stopped in a suspension and is waiting there.
bool IsThreadHeldInSuspension(const CWinThread& thread);

} // namespace kez::ui
