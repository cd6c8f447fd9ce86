#include "base/platform/kezdbi/NotifyHold.h"

#include "base/platform/engine/core/EngineThread.h"

#include <utility>

CNotifyHold::CNotifyHold() : m_state(std::make_shared<SState>()) {}

CNotifyHold::~CNotifyHold()
{
    Stop();
}

void CNotifyHold::Deliver(Call call)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopped)
            return;
        if (m_state->held || m_state->releasing) {
            m_state->queue.push_back(std::move(call));
            return;
        }
    }
    call();
}

bool CNotifyHold::IsHeld() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->held;
}

void CNotifyHold::SetHeld(bool held)
{
    std::lock_guard threadLock(m_threadMutex);
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopped || m_state->held == held)
            return;
        m_state->held = held;
        if (held || m_state->releasing || m_state->queue.empty())
            return;
        m_state->releasing = true;
    }
    // The thread of an earlier release has ended its work: releasing was false.
    if (m_releaser.joinable())
        m_releaser.join();
    m_releaser = std::thread([state = m_state] {
        kez::engine::EngineThread::Enter("kez-notify-hold");
        Release(state);
    });
}

void CNotifyHold::Release(const std::shared_ptr<SState>& state)
{
    for (;;) {
        Call call;
        {
            std::lock_guard lock(state->mutex);
            // A new hold keeps the rest of the queue for its own release.
            if (state->stopped || state->held || state->queue.empty()) {
                state->releasing = false;
                return;
            }
            call = std::move(state->queue.front());
            state->queue.pop_front();
        }
        call();
    }
}

void CNotifyHold::Stop()
{
    std::thread releaser;
    {
        std::lock_guard threadLock(m_threadMutex);
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stopped = true;
            m_state->queue.clear();
        }
        releaser.swap(m_releaser);
    }
    if (!releaser.joinable())
        return;
    // A callback that ends its own session runs on the releasing thread itself; the thread
    // holds the state it needs and finds it stopped.
    if (releaser.get_id() == std::this_thread::get_id())
        releaser.detach();
    else
        releaser.join();
}
