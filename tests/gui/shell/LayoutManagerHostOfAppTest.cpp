/*
 * Runs the shell application on a fake main frame and checks that it owns one layout manager and
 * that its display follows the current layout. The fixture clears the layouts key and installs the
 * layout access; a test then starts the application, drives the manager and compares the window
 * title, the save-state switch and the calls the frame recorded.
 */
#include "FakeMainFrame.h"
#include "ShellAppFixture.h"
#include "base/platform/win/Registry.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using kez::shell::CVLayoutManager;

namespace {

class LayoutsOfAppTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo\\kez|db\\manager\\layouts");
        kez::shell::InstallLayoutManagerAccess();
    }
    void TearDown() override
    {
        // The access is taken away before the application ends. The key is deleted last, so that
        // what the application writes while it ends goes too.
        kez::shell::SetLayoutManagerAccess(nullptr);
        ShellAppTest::TearDown();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo\\kez|db\\manager\\layouts");
    }
    std::wstring Title() const
    {
        std::wstring title;
        app->m_pMainWnd->GetWindowText(title);
        return title;
    }
    std::ptrdiff_t Calls(const char* name) const { return std::count(frame.calls.begin(), frame.calls.end(), name); }
};

TEST_F(LayoutsOfAppTest, TheApplicationMakesItsManagerAndEndsIt)
{
    EXPECT_EQ(kez::shell::GetLayoutManager(), nullptr);
    ASSERT_TRUE(Start());
    CVLayoutManager* manager = app->GetLayoutManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(kez::shell::GetLayoutManager(), manager);
    EXPECT_EQ(manager->GetMaxLayouts(), kez::shell::kMaxLayouts);
    app->ExitInstance();
    // The test has ended the application itself, and the fixture's flag has to say so before
    // TearDown runs.
    initialised = false;
    EXPECT_EQ(kez::shell::GetLayoutManager(), nullptr);
    EXPECT_EQ(app->GetLayoutManager(), nullptr);
}

TEST_F(LayoutsOfAppTest, TheTitleAndTheSaveStateFollowTheCurrentLayout)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->LoadState());
    CVLayoutManager& manager = *app->GetLayoutManager();
    EXPECT_TRUE(manager.FindLayout(kez::shell::kCleanLayoutName));
    EXPECT_TRUE(manager.IsLayoutLocked(kez::shell::kCleanLayoutName));
    EXPECT_EQ(manager.GetCurrentLayoutName(), kez::shell::kDefaultLayoutName);
    EXPECT_TRUE(app->m_bSaveState);
    EXPECT_EQ(Title().find(L"using Layout"), std::wstring::npos) << Title();

    frame.calls.clear();
    ASSERT_TRUE(manager.SaveLayoutAs(L"Studio", true, false));
    // The layout is saved locked, so the switch goes off with the save itself; title and toolbar
    // are compared after the refresh.
    EXPECT_FALSE(app->m_bSaveState);
    manager.RefreshLayoutDisplay();
    const std::wstring tail = L" - using Layout 'Studio (locked)'";
    // Checked first, because a title shorter than the tail would make the start of substr wrap
    // round and throw.
    ASSERT_GE(Title().size(), tail.size());
    EXPECT_EQ(Title().substr(Title().size() - tail.size()), tail);
    EXPECT_EQ(Calls("SelectLayoutInExploreToolbar"), 1);
    EXPECT_TRUE(app->IsCurrentLayoutLocked());
    EXPECT_EQ(app->GetCurrentLayoutName(), L"Studio");

    ASSERT_TRUE(manager.LoadLayout(kez::shell::kDefaultLayoutName));
    // Counted since the clear above, so saving "Studio" loaded no pane states.
    EXPECT_EQ(Calls("LoadPaneStates"), 1);
    EXPECT_TRUE(app->m_bSaveState);
    EXPECT_EQ(Title().find(L"using Layout"), std::wstring::npos) << Title();
    EXPECT_EQ(std::wstring(app->GetRegistryBase()), L"layouts\\System-Default\\main");

    // The settings export writes the layout in force back.
    EXPECT_TRUE(app->SetCurrentLayout(app->GetCurrentLayoutName(), app->IsCurrentLayoutLocked()));
}

} // namespace
