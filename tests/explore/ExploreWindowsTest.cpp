/*
 * Installs the explore windows, checks that the shell returns them, then sets the previous pointer
 * back so that later tests find the former state.
 */
#include "explore/ExploreWindows.h"

#include <gtest/gtest.h>

namespace {

TEST(ExploreWindowsTest, InstallFillsTheShellsSeamAndGivesBackTheOldOne)
{
    kez::shell::IExploreWindows* const before = kez::explore::InstallExploreWindows();
    EXPECT_NE(dynamic_cast<kez::explore::CExploreWindows*>(&kez::shell::GetExploreWindows()), nullptr);
    kez::shell::SetExploreWindows(before);
    EXPECT_EQ(dynamic_cast<kez::explore::CExploreWindows*>(&kez::shell::GetExploreWindows()), nullptr);
}

} // namespace
