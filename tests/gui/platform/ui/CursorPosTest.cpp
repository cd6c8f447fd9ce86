/*
 * Moves the pointer to two points, reads each position back through the same interface, then
 * restores the starting position and checks that a null target is refused.
 */
#include "gui/platform/ui/CursorPos.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorPosTest, MovesThePointerAndReadsItBack)
{
    POINT before{};
    ASSERT_TRUE(GetCursorPos(&before));
    for (const POINT to : {POINT{40, 30}, POINT{5, 170}}) {
        ASSERT_TRUE(SetCursorPos(to.x, to.y));
        POINT now{};
        ASSERT_TRUE(GetCursorPos(&now));
        EXPECT_EQ(to.x, now.x);
        EXPECT_EQ(to.y, now.y);
    }
    SetCursorPos(before.x, before.y);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

} // namespace
