#include "gui/explore/search/SearchResultList.h"

#include <gtest/gtest.h>

namespace {

// With no modifier held: only the menu key pressed down opens the menu; F10 needs Shift.
TEST(SearchResultListTest, TheMenuKeyOpensTheContextMenu)
{
    struct SCase
    {
        UINT message;
        WPARAM key;
        bool opens;
    };
    const SCase cases[] = {
        {WM_KEYDOWN, VK_APPS, true}, {WM_KEYUP, VK_APPS, false}, {WM_SYSKEYDOWN, VK_F10, false},
        {WM_KEYDOWN, VK_F10, false}, {WM_KEYDOWN, 'C', false},
    };
    for (const SCase& test : cases) {
        MSG msg{};
        msg.message = test.message;
        msg.wParam = test.key;
        EXPECT_EQ(kez::search::IsContextMenuKey(msg), test.opens) << test.message << " " << test.key;
    }
}

} // namespace
