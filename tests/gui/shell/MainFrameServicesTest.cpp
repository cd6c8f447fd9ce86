/*
 * Checks two helpers in kez::shell against the real system: the user name must fit the password
 * entry of the effective user, and the focus search must pick the right child among real windows.
 */
#include "gui/shell/frame/MainFrameServices.h"

#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(MainFrameServices, UserNameIsTheProcessUser)
{
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const std::wstring& name = kez::shell::GetWindowsUserName();
    EXPECT_FALSE(name.empty());
    // The entry is narrow text and the name is wide, so lengths are compared; they agree when each
    // byte became one wide character, as with ASCII names.
    EXPECT_EQ(name.size(), std::string(entry->pw_name).size());
    // Equal addresses show that both calls refer to one string, not to a new one per call.
    EXPECT_EQ(&name, &kez::shell::GetWindowsUserName());
}

TEST(MainFrameServices, FocusableChildSkipsStaticsHiddenAndDisabled)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    EXPECT_EQ(kez::shell::FindFocusableChild(&parent, false), nullptr);
    EXPECT_EQ(kez::shell::FindFocusableChild(nullptr, true), nullptr);

    CStatic label;
    ASSERT_TRUE(label.CreateEx(0, nullptr, L"Name:", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, &parent, 1));
    CEdit hidden;
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 20, 50, 40}, &parent, 2));
    CEdit first;
    ASSERT_TRUE(first.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 40, 50, 60}, &parent, 3));
    CEdit disabled;
    ASSERT_TRUE(
        disabled.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{0, 60, 50, 80}, &parent, 4));
    CEdit second;
    ASSERT_TRUE(second.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 80, 50, 100}, &parent, 5));
    CWnd trailing;
    ASSERT_TRUE(trailing.CreateEx(0, L"sTaTiC", nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 100, 50, 120}, &parent, 6));

    // The children stand in creation order. With false the search gives the first usable child,
    // with true the last: "second", because "trailing" is a static too, its class name matched
    // without regard to case.
    EXPECT_EQ(kez::shell::FindFocusableChild(&parent, false), &first);
    EXPECT_EQ(kez::shell::FindFocusableChild(&parent, true), &second);
    parent.DestroyWindow();
}

} // namespace
