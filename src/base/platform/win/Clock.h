#pragma once

#include <chrono>

namespace kez::win {

// The time source of schedules, tick counts and time stamps, so tests can move time.
// Waits and time-outs of kernel objects keep to the real steady clock.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual std::chrono::steady_clock::time_point SteadyNow() const = 0;
    virtual std::chrono::system_clock::time_point SystemNow() const = 0;
};

// The installed clock; the real one unless a test installed another.
IClock& CurrentClock();

// Installs a clock (null: the real one) and returns the one installed before (never
// null). The caller keeps the clock alive while it is installed.
IClock* SetCurrentClock(IClock* clock);

// The clock of the system: std::chrono::steady_clock and system_clock.
IClock& RealClock();

} // namespace kez::win
