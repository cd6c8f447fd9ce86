/*
 * Checks that the menu command alone opens the add-ons window: the window from the fixture is
 * closed, a local feature table is filled and registered, and the command is sent through it. The
 * new window must show the console's server and count as open for that command.
 */
#include "AddOnsWindowFixture.h"

#include "gui/addons/AddOnsWindowInstaller.h"
#include "gui/shell/frame/ManagedWindowCommands.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

#include <gtest/gtest.h>

namespace kez::addons::test {

using AddOnsWindowInstallerTest = AddOnsWindowFixture;

TEST_F(AddOnsWindowInstallerTest, MenuCommandOpensTheWindowForTheAdministrator)
{
    // The pointer is stale from here until FindOpen sets it again below. Without this step, the
    // test would find the fixture's window and prove nothing about the command.
    window->DestroyWindow();
    ASSERT_EQ(CVAddOnsFrame::FindOpen(), nullptr);
    kez::shell::CFeatureWindowsTable table;
    kez::addons::AddAddOnsWindow(table);
    kez::shell::IFeatureWindows* previous = kez::shell::SetFeatureWindows(&table);
    EXPECT_TRUE(kez::shell::GetFeatureWindows().IsAvailable(33071));
    kez::shell::SFeatureWindowRequest request;
    request.command = 33071;
    EXPECT_TRUE(kez::shell::DisplayFeatureWindowOrReport(request));
    window = CVAddOnsFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetpToolBar()->GetCurrentServer(), serverId);
    // Open for its command: the main frame's menu item gets its check mark.
    kez::shell::InstallManagedWindowCommands();
    const unsigned command = 33071;
    EXPECT_TRUE(CVWindowsManager::IsOpenForCommand(&command, nullptr, nullptr));
    // The table is local to this test, so the global pointer must not keep referring to it.
    kez::shell::SetFeatureWindows(previous);
}

} // namespace kez::addons::test
