/*
 * Writes wheel line counts through SystemParametersInfoW and checks that they read back unchanged,
 * while WheelScrollLines turns the large ones into -1 for a page.
 */
#include "gui/platform/ui/SystemParameters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SystemParameters, WheelLinesRoundTripAndLargeCountsMeanAPage)
{
    // Kept so the last call can put the setting back for later tests.
    UINT saved = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0));
    struct Case
    {
        UINT set;
        int lines;
    };
    // 17895697 still counts as lines; one more already means a page.
    const std::vector<Case> cases = {
        {0, 0}, {1, 1}, {3, 3}, {WHEEL_PAGESCROLL, -1}, {0x7FFFFFFFu, -1}, {17895697u, 17895697}, {17895698u, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.set, nullptr, 0));
        UINT read = 1;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &read, 0));
        EXPECT_EQ(read, c.set);
        EXPECT_EQ(kez::ui::WheelScrollLines(), c.lines);
    }
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &saved, 0));
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
}

} // namespace
