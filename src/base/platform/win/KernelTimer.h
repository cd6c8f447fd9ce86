#pragma once

#include "base/platform/win/KernelObject.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace kez::win {

// A waitable timer. Its deadlines are kept by the timer service (KernelTimerService.h),
// which signals it when one is due; each setting has a generation so that a deadline of
// an earlier setting, still in the service's heap, is ignored.
class KernelTimer : public KernelObject, public std::enable_shared_from_this<KernelTimer>
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit KernelTimer(bool manualReset);

    // With KernelLock held.
    bool IsSignalledFor(DWORD threadId) const override;
    AcquireResult Acquire(DWORD threadId) override;
    // Makes the timer non-signalled and schedules it; a period of 0 signals it once. False
    // when the timer service cannot run.
    bool Arm(TimePoint due, std::chrono::milliseconds period);
    // Drops the setting; the signalled state stays.
    void Cancel();
    // Called by the service when a deadline of the given generation is due; a periodic
    // setting is scheduled again.
    void Fire(std::uint64_t generation, TimePoint due, TimePoint now);

private:
    const bool m_manualReset;
    bool m_signalled = false;
    std::uint64_t m_generation = 0;
    std::chrono::milliseconds m_period{0};
};

} // namespace kez::win
