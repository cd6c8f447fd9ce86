#include "gui/platform/ui/CallEvent.h"

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/MessageEventTypes.h"

#include <QCoreApplication>
#include <QThread>

namespace kez::ui {

struct CallEvent::State
{
    Function function;
    // Null for a call nobody waits for.
    HANDLE done = nullptr;
    bool answer = false;

    ~State()
    {
        if (done)
            ::CloseHandle(done);
    }
};

CallEvent::CallEvent(std::shared_ptr<State> state) : QEvent(MessageEventTypes::Call()), m_state(std::move(state)) {}

CallEvent::~CallEvent()
{
    if (!m_ran && m_state->done)
        ::SetEvent(m_state->done);
}

void CallEvent::Run()
{
    if (m_ran)
        return;
    m_state->answer = m_state->function ? m_state->function() : false;
    m_ran = true;
    if (m_state->done)
        ::SetEvent(m_state->done);
}

bool CallEvent::CallAndWait(QObject* receiver, DWORD threadId, Function fn)
{
    if (!receiver)
        return false;
    if (threadId == ::GetCurrentThreadId() || receiver->thread() == QThread::currentThread())
        return fn ? fn() : false;
    auto state = std::make_shared<State>();
    state->function = std::move(fn);
    state->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state->done)
        return false;
    QCoreApplication::postEvent(receiver, new CallEvent(state), Qt::HighEventPriority);
    win::NotifyWaitHook(threadId);
    ::WaitForSingleObject(state->done, INFINITE);
    return state->answer;
}

void CallEvent::Post(QObject* receiver, Function fn)
{
    if (!receiver)
        return;
    auto state = std::make_shared<State>();
    state->function = std::move(fn);
    QCoreApplication::postEvent(receiver, new CallEvent(state));
}

} // namespace kez::ui
