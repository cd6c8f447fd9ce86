/*
 * Keeps one process-wide clock pointer that starts at the real clock and is swapped atomically; it
 * is never null, since installing null puts the real clock back.
 */
#include "base/platform/win/Clock.h"

#include <atomic>

namespace kez::win {

namespace {

class SystemClock final : public IClock
{
public:
    std::chrono::steady_clock::time_point SteadyNow() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point SystemNow() const override { return std::chrono::system_clock::now(); }
};

// Both are constant-initialised, so code running in other static initialisers already finds a
// usable clock.
constinit SystemClock g_realClock;
constinit std::atomic<IClock*> g_currentClock{&g_realClock};

} // namespace

IClock& RealClock()
{
    return g_realClock;
}

IClock& CurrentClock()
{
    return *g_currentClock.load(std::memory_order_acquire);
}

IClock* SetCurrentClock(IClock* clock)
{
    return g_currentClock.exchange(clock != nullptr ? clock : &g_realClock, std::memory_order_acq_rel);
}

} // namespace kez::win
