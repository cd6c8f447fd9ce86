#pragma once

#include "base/platform/win/KernelTimer.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <vector>

namespace kez::win {

// One thread for every waitable timer of the process: a heap of deadlines on the real
// steady clock, each signalling its timer when due. The thread starts with the first
// deadline and runs until the process ends.
class KernelTimerService
{
public:
    static KernelTimerService& Instance();

    // With KernelLock held. False when the service thread cannot be started.
    bool Schedule(const std::shared_ptr<KernelTimer>& timer, std::uint64_t generation, KernelTimer::TimePoint due);

private:
    struct Deadline
    {
        KernelTimer::TimePoint due;
        std::uint64_t generation;
        std::weak_ptr<KernelTimer> timer;
    };

    KernelTimerService() = default;
    void Run();
    static bool Later(const Deadline& a, const Deadline& b) { return a.due > b.due; }

    std::vector<Deadline> m_heap;
    std::condition_variable m_wake;
    bool m_started = false;
};

} // namespace kez::win
