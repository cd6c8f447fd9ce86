#pragma once

#include "base/platform/win/Clock.h"

#include <chrono>
#include <mutex>

namespace kez::test {

// A clock that moves only when the test moves it; installed as the current clock while it
// lives. Starts at the real times of its creation unless given a wall-clock start.
class FakeClock : public win::IClock
{
public:
    FakeClock();
    explicit FakeClock(std::chrono::system_clock::time_point systemStart);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    std::chrono::steady_clock::time_point SteadyNow() const override;
    std::chrono::system_clock::time_point SystemNow() const override;

    // Moves both clocks forward.
    void Advance(std::chrono::nanoseconds step);
    // Sets the wall clock alone, as a user or a time service would; the steady clock stays.
    void SetSystemTime(std::chrono::system_clock::time_point now);

private:
    mutable std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_steady;
    std::chrono::system_clock::time_point m_system;
    win::IClock* m_previous;
};

} // namespace kez::test
