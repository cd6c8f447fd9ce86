#include "gui/platform/ui/QtWindowTarget.h"

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/CallEvent.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/MessageEvent.h"
#include "gui/platform/ui/MessageEventTypes.h"
#include "gui/platform/ui/MessageReceiver.h"

#include <QCoreApplication>
#include <QThread>

namespace kez::ui {

std::shared_ptr<QtWindowTarget> QtWindowTarget::Create(Handler handler)
{
    std::shared_ptr<QtWindowTarget> target(new QtWindowTarget(std::move(handler)));
    target->m_receiver = new MessageReceiver(target);
    return target;
}

QtWindowTarget::QtWindowTarget(Handler handler)
    : m_handler(std::move(handler)), m_threadId(::GetCurrentThreadId()),
      m_pending(std::make_shared<std::atomic<std::size_t>>(0))
{
}

QtWindowTarget::~QtWindowTarget()
{
    // Deferred, since the last reference may go inside the receiver's own event; Qt then
    // deletes its pending events, which discards them.
    m_receiver->deleteLater();
}

bool QtWindowTarget::IsVisible() const
{
    VisibilityQuery query;
    {
        std::lock_guard lock(m_mutex);
        if (m_detached)
            return false;
        query = m_visibility;
    }
    return query && query();
}

void QtWindowTarget::SetVisibilityQuery(VisibilityQuery query)
{
    std::lock_guard lock(m_mutex);
    m_visibility = std::move(query);
}

QObject* QtWindowTarget::Receiver() const
{
    return m_receiver;
}

bool QtWindowTarget::IsAttached() const
{
    std::lock_guard lock(m_mutex);
    return !m_detached;
}

DWORD QtWindowTarget::Queue(const MSG& msg, bool notify)
{
    std::lock_guard lock(m_mutex);
    if (m_detached)
        return ERROR_INVALID_WINDOW_HANDLE;
    if (m_pending->load() >= kPostQuota)
        return ERROR_NOT_ENOUGH_QUOTA;
    const QEvent::Type type = notify ? MessageEventTypes::SendNotify() : MessageEventTypes::ForMessage(msg.message);
    QCoreApplication::postEvent(m_receiver, new MessageEvent(type, msg, m_pending),
                                notify ? Qt::HighEventPriority : Qt::NormalEventPriority);
    return ERROR_SUCCESS;
}

DWORD QtWindowTarget::Post(const MSG& msg)
{
    return Queue(msg, false);
}

DWORD QtWindowTarget::SendNotify(const MSG& msg)
{
    return Queue(msg, true);
}

bool QtWindowTarget::Dispatch(const MSG& msg, LRESULT& result)
{
    if (!IsAttached())
        return false;
    result = m_handler ? m_handler(msg) : 0;
    return true;
}

bool QtWindowTarget::SendAndWait(const MSG& msg, LRESULT& result)
{
    std::weak_ptr<QtWindowTarget> weak = weak_from_this();
    LRESULT answer = 0;
    const bool ran = CallEvent::CallAndWait(m_receiver, m_threadId, [weak, &msg, &answer] {
        std::shared_ptr<QtWindowTarget> target = weak.lock();
        return target && target->Dispatch(msg, answer);
    });
    if (ran)
        result = answer;
    return ran;
}

bool QtWindowTarget::Call(std::function<void()> fn)
{
    std::weak_ptr<QtWindowTarget> weak = weak_from_this();
    return CallEvent::CallAndWait(m_receiver, m_threadId, [weak, &fn] {
        std::shared_ptr<QtWindowTarget> target = weak.lock();
        if (!target || !target->IsAttached())
            return false;
        fn();
        return true;
    });
}

std::size_t QtWindowTarget::RemovePosted(UINT message)
{
    MessageEvent::RemovalTally tally;
    if (message != 0) {
        QCoreApplication::removePostedEvents(m_receiver, MessageEventTypes::ForMessage(message));
    } else {
        for (QEvent::Type type : MessageEventTypes::PostedTypes())
            QCoreApplication::removePostedEvents(m_receiver, type);
    }
    return tally.Count();
}

void QtWindowTarget::Detached()
{
    {
        std::lock_guard lock(m_mutex);
        m_detached = true;
    }
    for (QEvent::Type type : MessageEventTypes::PostedTypes())
        QCoreApplication::removePostedEvents(m_receiver, type);
    QCoreApplication::removePostedEvents(m_receiver, MessageEventTypes::SendNotify());
}

void QtWindowTarget::Deliver(MessageEvent& event)
{
    if (!IsAttached())
        return;
    event.MarkDelivered();
    if (IdleDriver* idle = IdleDriver::Current())
        idle->NoteMessage(event.Message());
    if (m_handler)
        m_handler(event.Message());
}

} // namespace kez::ui
