/*
 * Checks that the two install functions put the explorer's implementation into a seam and return
 * what was there before; each test hands that pointer back at its end.
 */
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/ServerTextColorsOfExplorer.h"

#include <gtest/gtest.h>

namespace {

TEST(ExploreWindowsTest, InstallFillsTheShellsSeamAndGivesBackTheOldOne)
{
    kez::shell::IExploreWindows* const before = kez::explore::InstallExploreWindows();
    EXPECT_NE(dynamic_cast<kez::explore::CExploreWindows*>(&kez::shell::GetExploreWindows()), nullptr);
    kez::shell::SetExploreWindows(before);
    // Holds only while the seam did not already contain the explorer's windows when the test
    // began.
    EXPECT_EQ(dynamic_cast<kez::explore::CExploreWindows*>(&kez::shell::GetExploreWindows()), nullptr);
}

} // namespace

namespace {

TEST(ServerTextColorsTest, InstallFillsThePreferencesSeamAndGivesBackTheOldOne)
{
    kez::preferences::IServerTextColors* const before = kez::explore::InstallServerTextColors();
    EXPECT_NE(dynamic_cast<kez::explore::CServerTextColorsOfExplorer*>(kez::preferences::GetServerTextColors()),
              nullptr);
    // Without a main frame there is no explorer to colour: nothing happens.
    kez::preferences::GetServerTextColors()->SetServerTextColor(1, L"Studio@LOCALHOST", 0x123456);
    // Later tests in the same process must not find the explorer's colours still installed.
    kez::preferences::SetServerTextColors(before);
    EXPECT_EQ(kez::preferences::GetServerTextColors(), before);
}

} // namespace
