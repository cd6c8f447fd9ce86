#include "base/utilities/ServiceTasks.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessUtilities.h"

#include <ace/Log_Msg.h>
#include <ace/Thread.h>

namespace {

// An event loop dispatches every event of the process; with trace output on, the ACE
// log would fill with the loop's own trace lines.
void PrepareLoopThread(const std::string& threadName)
{
    ACE_Log_Msg::disable_debug_messages(LM_TRACE);
    ACE_LOG_MSG->stop_tracing();
    if (!threadName.empty())
        kez::utils::SetThreadName(GetCurrentThreadId(), threadName);
}

} // namespace

namespace KezUtilityLib::KezServices {

Reactor::Reactor() = default;

Reactor::Reactor(ACE_Reactor* reactor) : m_pReactor(reactor ? reactor : ACE_Reactor::instance()) {}

Reactor::~Reactor()
{
    Stop(true);
    m_pReactor = nullptr;
}

int Reactor::Stop(bool bWait)
{
    // Counted before the end: a thread that leaves at once must still be joined.
    const bool bHasThreads = thr_count() > 0;
    if (m_pReactor)
        m_pReactor->end_reactor_event_loop();
    if (!bWait || !bHasThreads)
        return 0;
    const int result = wait();
    // Re-armed only once no thread of this task can still be inside the loop: earlier,
    // a thread that has not yet seen the end would run on.
    if (m_pReactor)
        m_pReactor->reset_reactor_event_loop();
    return result;
}

int Reactor::svc()
{
    PrepareLoopThread(m_strThreadName);
    if (!m_pReactor)
        return -1;
    // A select reactor dispatches only on its owner thread.
    m_pReactor->owner(ACE_Thread::self());
    return m_pReactor->run_reactor_event_loop();
}

Proactor::Proactor(ACE_Proactor* proactor) : m_pProactor(proactor ? proactor : ACE_Proactor::instance()) {}

Proactor::~Proactor()
{
    Stop(true);
    m_pProactor = nullptr;
}

int Proactor::Stop(bool bWait)
{
    const bool bHasThreads = thr_count() > 0;
    if (m_pProactor)
        m_pProactor->proactor_end_event_loop();
    if (!bWait || !bHasThreads)
        return 0;
    const int result = wait();
    if (m_pProactor)
        m_pProactor->proactor_reset_event_loop();
    return result;
}

int Proactor::svc()
{
    PrepareLoopThread(m_strThreadName);
    if (!m_pProactor)
        return -1;
    return m_pProactor->proactor_run_event_loop();
}

} // namespace KezUtilityLib::KezServices
