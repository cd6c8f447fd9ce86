#pragma once

#include "base/platform/win/WinTypes.h"

#include <functional>

namespace kez::ui {

// Makes the calling thread the GUI thread: records it, and lets its kernel waits serve
// the calls and sends other threads make to it. Called once the application object
// exists, on its thread; again is harmless.
void InitializeUiThread();

bool IsUiThread();
// 0 before InitializeUiThread.
DWORD GetUiThreadId();

// Runs fn on the GUI thread; from another thread the caller waits until it ran, as for a
// cross-thread send. False without a GUI thread.
bool RunOnUiThread(std::function<void()> fn);
// Queues fn for the GUI thread without waiting.
void PostToUiThread(std::function<void()> fn);

// Lets the calling thread's blocking kernel waits serve the calls other threads make to
// it (their sends and RunOnUiThread), so a thread that waits for a worker which sends to
// it cannot deadlock. Posted messages and input are not dispatched by such waits.
void ServeCallsInWaits();

// Runs work on a thread of its own and returns when it has ended. On the GUI thread the
// windows keep painting and timers keep running meanwhile (events other than user input are
// handled), so a wait on the network does not freeze them; elsewhere the caller just waits.
void RunAwayFromUiThread(const std::function<void()>& work);

} // namespace kez::ui
