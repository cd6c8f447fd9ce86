#include "gui/platform/ui/MessageEvent.h"

#include "base/platform/win/Messages.h"

namespace kez::ui {

namespace {
thread_local MessageEvent::RemovalTally* t_tally = nullptr;
}

MessageEvent::MessageEvent(QEvent::Type type, const MSG& msg, std::shared_ptr<std::atomic<std::size_t>> pending)
    : QEvent(type), m_msg(msg), m_pending(std::move(pending))
{
    if (m_pending)
        m_pending->fetch_add(1);
}

MessageEvent::~MessageEvent()
{
    if (m_pending)
        m_pending->fetch_sub(1);
    if (m_delivered)
        return;
    win::DiscardMessage(m_msg.message, m_msg.wParam, m_msg.lParam);
    if (t_tally)
        ++t_tally->m_count;
}

MessageEvent::RemovalTally::RemovalTally() : m_outer(t_tally)
{
    t_tally = this;
}

MessageEvent::RemovalTally::~RemovalTally()
{
    t_tally = m_outer;
}

} // namespace kez::ui
