#include "base/platform/dbcommon/TimeVQZA.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

namespace {
TEST(TimeVQZATest, ANumberOfSeconds)
{
    const CTimeVQZA none;
    EXPECT_EQ(none.GetTime(), 0);
    EXPECT_FALSE(none.IsSet());

    const CTimeVQZA before(-1);
    const CTimeVQZA later(4102444800LL); // 2100-01-01, beyond 32 bits
    EXPECT_TRUE(before.IsSet());
    EXPECT_LT(before, none);
    EXPECT_LT(none, later);
    EXPECT_EQ(later, CTimeVQZA(4102444800LL));
    EXPECT_EQ(static_cast<std::int64_t>(later), 4102444800LL);

    std::ostringstream out;
    out << before << ' ' << later;
    EXPECT_EQ(out.str(), "-1 4102444800");
}

TEST(TimeVQZATest, NowIsTheCurrentTime)
{
    const std::int64_t before = std::time(nullptr);
    const CTimeVQZA now = CTimeVQZA::Now();
    const std::int64_t after = std::time(nullptr);
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), after);
}
} // namespace
