/*
 * Sorts what Qt delivers to the receiver into posted calls, which run on the spot, window
 * messages, which go to the target, and everything else, which stays with QObject.
 */
#include "gui/platform/ui/MessageReceiver.h"

#include "gui/platform/ui/CallEvent.h"
#include "gui/platform/ui/MessageEvent.h"
#include "gui/platform/ui/MessageEventTypes.h"
#include "gui/platform/ui/QtWindowTarget.h"

namespace kez::ui {

MessageReceiver::MessageReceiver(std::weak_ptr<QtWindowTarget> target) : m_target(std::move(target)) {}

bool MessageReceiver::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == MessageEventTypes::Call()) {
        static_cast<CallEvent*>(event)->Run();
        return true;
    }
    if (type >= QEvent::User && MessageEventTypes::IsMessage(type)) {
        // The lock keeps the target alive until Deliver returns.
        if (std::shared_ptr<QtWindowTarget> target = m_target.lock())
            target->Deliver(*static_cast<MessageEvent*>(event));
        return true;
    }
    return QObject::event(event);
}

} // namespace kez::ui
