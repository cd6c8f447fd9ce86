/*
 * Implements waitable timers as a signalled flag, a period and a generation number, all guarded by
 * KernelLock. SetWaitableTimer turns the due time into a point on the steady clock and calls Arm,
 * which queues a deadline with the timer service. The service calls Fire when it is due, and a
 * periodic timer queues its next deadline from there.
 */
#include "base/platform/win/KernelTimer.h"

#include "base/platform/win/KernelTimerService.h"

namespace kez::win {

KernelTimer::KernelTimer(bool manualReset) : KernelObject(ObjectKind::WaitableTimer), m_manualReset(manualReset) {}

bool KernelTimer::IsSignalledFor(DWORD threadId) const
{
    return m_signalled;
}

AcquireResult KernelTimer::Acquire(DWORD threadId)
{
    // A timer with automatic reset releases one wait per signal; one with manual reset stays
    // signalled until it is armed again.
    if (!m_manualReset)
        m_signalled = false;
    return AcquireResult::Acquired;
}

bool KernelTimer::Arm(TimePoint due, std::chrono::milliseconds period)
{
    m_signalled = false;
    m_period = period;
    // Raised before scheduling, so the new deadline carries the new number and those still queued
    // no longer match in Fire.
    ++m_generation;
    return KernelTimerService::Instance().Schedule(shared_from_this(), m_generation, due);
}

void KernelTimer::Cancel()
{
    // The queued deadline is not removed; Fire drops it because its generation is out of date.
    ++m_generation;
}

void KernelTimer::Fire(std::uint64_t generation, TimePoint due, TimePoint now)
{
    if (generation != m_generation)
        return;
    m_signalled = true;
    WakeWaiters();
    if (m_period.count() > 0) {
        // Missed periods are not made up: the signal is already set.
        TimePoint next = due + m_period;
        // Skips to the first multiple of the period after now, keeping the original rhythm. Due at
        // 100 with a period of 30 and now at 175, next is 130, then 130 + (45 / 30 + 1) * 30 =
        // 190.
        if (next <= now)
            next += ((now - next) / m_period + 1) * m_period;
        KernelTimerService::Instance().Schedule(shared_from_this(), m_generation, next);
    }
}

} // namespace kez::win

using kez::win::KernelLock;
using kez::win::KernelTimer;
using kez::win::ObjectKind;

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01, the platform's and the system's epochs.
constexpr LONGLONG kEpochDifference = 116'444'736'000'000'000LL;

// A negative due time is a distance from now in units of 100 ns, so -10'000'000 means one second.
// Otherwise it is a date counted from 1601, and one already past gives now.
KernelTimer::TimePoint DeadlineOf(LONGLONG dueTime)
{
    using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;
    const auto now = std::chrono::steady_clock::now();
    if (dueTime < 0)
        return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(Ticks(-dueTime));
    const auto utc = std::chrono::system_clock::now();
    const Ticks sinceEpoch = std::chrono::duration_cast<Ticks>(utc.time_since_epoch());
    const Ticks remaining = Ticks(dueTime - kEpochDifference) - sinceEpoch;
    return remaining.count() <= 0 ? now
                                  : now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(remaining);
}

} // namespace

HANDLE CreateWaitableTimerW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, LPCWSTR name)
{
    return kez::win::CreateKernelObject(name, ObjectKind::WaitableTimer,
                                        [&] { return std::make_shared<KernelTimer>(manualReset != FALSE); });
}

BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* dueTime, LONG periodMs, PTIMERAPCROUTINE completion,
                      LPVOID argument, BOOL resume)
{
    if (dueTime == nullptr || periodMs < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (completion != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    auto object = kez::win::ReferenceObjectOf<KernelTimer>(timer, ObjectKind::WaitableTimer);
    if (object == nullptr)
        return FALSE;
    // Taken before the lock, so that time spent waiting for KernelLock does not push a relative
    // deadline back.
    const KernelTimer::TimePoint due = DeadlineOf(dueTime->QuadPart);
    std::lock_guard lock(KernelLock());
    if (!object->Arm(due, std::chrono::milliseconds(periodMs))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL CancelWaitableTimer(HANDLE timer)
{
    auto object = kez::win::ReferenceObjectOf<KernelTimer>(timer, ObjectKind::WaitableTimer);
    if (object == nullptr)
        return FALSE;
    std::lock_guard lock(KernelLock());
    object->Cancel();
    return TRUE;
}
