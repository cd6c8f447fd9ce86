#pragma once

#include "base/platform/win/WinTypes.h"

#include <QEvent>

#include <vector>

namespace kez::ui {

// The Qt event types that carry messages. Each message id gets a type of its own on first
// use, so the pending messages of one id for one window can be removed through Qt's own
// queue; non-waiting sends and calls run across threads have one type each.
class MessageEventTypes
{
public:
    // The same id gives the same type while the process runs. Thread-safe.
    static QEvent::Type ForMessage(UINT message);
    static QEvent::Type SendNotify();
    static QEvent::Type Call();

    // Whether the type carries a posted message or a non-waiting send.
    static bool IsMessage(QEvent::Type type);
    // Every posted-message type handed out so far.
    static std::vector<QEvent::Type> PostedTypes();
};

} // namespace kez::ui
