#include "gui/platform/ui/ThreadTimer.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<UINT_PTR> g_expiries;

void Record(HWND hWnd, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(hWnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    g_expiries.push_back(id);
}

TEST(ThreadTimerTest, RepeatsUntilKilledOnItsOwnThread)
{
    g_expiries.clear();
    EXPECT_EQ(kez::ui::SetThreadTimer(10, nullptr), 0u);
    const UINT_PTR id = kez::ui::SetThreadTimer(10, &Record);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([] { return g_expiries.size() >= 2; }, 3000));
    EXPECT_EQ(g_expiries[0], id);
    BOOL killedElsewhere = TRUE;
    std::thread([&] { killedElsewhere = kez::ui::KillThreadTimer(id); }).join();
    EXPECT_FALSE(killedElsewhere);
    EXPECT_TRUE(kez::ui::KillThreadTimer(id));
    EXPECT_FALSE(kez::ui::KillThreadTimer(id));
    const size_t count = g_expiries.size();
    kez::ui::test::RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(g_expiries.size(), count);
    // Ids are not reused.
    const UINT_PTR next = kez::ui::SetThreadTimer(1000, &Record);
    EXPECT_NE(next, id);
    EXPECT_TRUE(kez::ui::KillThreadTimer(next));
}

} // namespace
