#pragma once

#include "base/platform/win/WinTypes.h"

#include <functional>

class QObject;
class QTimer;

namespace kez::ui {

// The Qt side of the platform's timers, shared by window and thread timers. Starts timer
// (a new one under parent when null) to run expiry every elapse milliseconds on the
// thread of its parent, in place of what it ran before; never early, as the platform's
// timers. Expiries do not queue up while that thread is busy. Answers the timer.
QTimer* StartRepeatingTimer(QTimer* timer, QObject* parent, UINT elapse, std::function<void()> expiry);

// Stops the timer and deletes it once its thread returns to its loop: the timer may be
// the one whose expiry runs now.
void DiscardTimer(QTimer* timer);

} // namespace kez::ui
