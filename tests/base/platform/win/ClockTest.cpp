/*
 * Checks that a FakeClock stands in as the current clock for as long as it lives, and that its two
 * times move only when the test moves them. Fakes nest like a stack: the inner one takes over, and
 * its end hands the place back to the outer one, so they have to go in reverse order.
 */
#include "base/platform/win/Clock.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using kez::win::CurrentClock;

TEST(ClockTest, FakeClockMovesOnlyWhenTold)
{
    EXPECT_EQ(&CurrentClock(), &kez::win::RealClock());
    const auto start = std::chrono::sys_days{std::chrono::year{2024} / 3 / 31} + 1h;
    {
        kez::test::FakeClock clock(start);
        EXPECT_EQ(&CurrentClock(), &clock);
        const auto steady = CurrentClock().SteadyNow();
        EXPECT_EQ(CurrentClock().SystemNow(), start);
        EXPECT_EQ(CurrentClock().SteadyNow(), steady);

        clock.Advance(90s);
        EXPECT_EQ(CurrentClock().SystemNow(), start + 90s);
        EXPECT_EQ(CurrentClock().SteadyNow(), steady + 90s);

        // The wall clock may jump back; the steady clock never does.
        clock.SetSystemTime(start - 1h);
        EXPECT_EQ(CurrentClock().SystemNow(), start - 1h);
        EXPECT_EQ(CurrentClock().SteadyNow(), steady + 90s);

        {
            kez::test::FakeClock inner;
            EXPECT_EQ(&CurrentClock(), &inner);
        }
        EXPECT_EQ(&CurrentClock(), &clock);
    }
    EXPECT_EQ(&CurrentClock(), &kez::win::RealClock());
    // With no fake alive, the call answers the real clock's address, not null.
    EXPECT_EQ(kez::win::SetCurrentClock(nullptr), &kez::win::RealClock());
}

} // namespace
