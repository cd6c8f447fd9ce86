#include "base/platform/win/KernelTimerService.h"

#include "base/platform/win/ThreadNames.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace kez::win {

KernelTimerService& KernelTimerService::Instance()
{
    // Never destroyed: its thread runs until the process ends.
    static auto* service = new KernelTimerService;
    return *service;
}

bool KernelTimerService::Schedule(const std::shared_ptr<KernelTimer>& timer, std::uint64_t generation,
                                  KernelTimer::TimePoint due)
{
    if (!m_started) {
        try {
            std::thread([this] { Run(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        m_started = true;
    }
    const bool earliest = m_heap.empty() || due < m_heap.front().due;
    m_heap.push_back(Deadline{due, generation, timer});
    std::push_heap(m_heap.begin(), m_heap.end(), Later);
    if (earliest)
        m_wake.notify_one();
    return true;
}

void KernelTimerService::Run()
{
    SetCurrentThreadName("KernelTimers");
    std::unique_lock lock(KernelLock());
    // Timers kept alive by a due deadline are dropped outside the lock: the last
    // reference may destroy one.
    std::vector<std::shared_ptr<KernelTimer>> fired;
    for (;;) {
        if (m_heap.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_heap.front().due > now) {
            // A copy: the heap may grow while the lock is released.
            const KernelTimer::TimePoint due = m_heap.front().due;
            m_wake.wait_until(lock, due);
            continue;
        }
        while (!m_heap.empty() && m_heap.front().due <= now) {
            std::pop_heap(m_heap.begin(), m_heap.end(), Later);
            Deadline deadline = std::move(m_heap.back());
            m_heap.pop_back();
            if (std::shared_ptr<KernelTimer> timer = deadline.timer.lock()) {
                timer->Fire(deadline.generation, deadline.due, now);
                fired.push_back(std::move(timer));
            }
        }
        lock.unlock();
        fired.clear();
        lock.lock();
    }
}

} // namespace kez::win
