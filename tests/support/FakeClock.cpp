/*
 * Holds two times under one mutex, so other threads can read them while a test moves them. Nested
 * clocks must end in reverse order, as each puts back the one it replaced.
 */
#include "support/FakeClock.h"

namespace kez::test {

FakeClock::FakeClock() : FakeClock(std::chrono::system_clock::now()) {}

// Installed last, once both times are set.
FakeClock::FakeClock(std::chrono::system_clock::time_point systemStart)
    : m_steady(std::chrono::steady_clock::now()), m_system(systemStart), m_previous(win::SetCurrentClock(this))
{
}

FakeClock::~FakeClock()
{
    win::SetCurrentClock(m_previous);
}

std::chrono::steady_clock::time_point FakeClock::SteadyNow() const
{
    std::lock_guard lock(m_mutex);
    return m_steady;
}

std::chrono::system_clock::time_point FakeClock::SystemNow() const
{
    std::lock_guard lock(m_mutex);
    return m_system;
}

void FakeClock::Advance(std::chrono::nanoseconds step)
{
    std::lock_guard lock(m_mutex);
    // The cast truncates: a part of step finer than the clock's tick is lost.
    m_steady += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
    m_system += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
}

void FakeClock::SetSystemTime(std::chrono::system_clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    m_system = now;
}

} // namespace kez::test
