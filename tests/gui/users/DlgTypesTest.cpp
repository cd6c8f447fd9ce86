/*
 * Opens the object types window through CDlgTypes::Display and compares its rows, caption, server
 * combo and status text with the server data cache. The window is registered with CVWindowsManager
 * under IDW_MANAGED_OBJECT_TYPES, so the tests reach it through the manager as well as through the
 * pointer that Display returns. DlgTypesTest works on the server logged in by UsersFixture, while
 * DlgTypesNoServerTest starts the application without one. Logouts and logins are simulated by
 * sending the manager's notifications by hand.
 */
#include "gui/users/DlgTypes.h"

#include "UsersFixture.h"
#include "base/abstractdata/RowKezDbType.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/shell/ShellAppFixture.h"

#include <QWidget>

#include <utility>
#include <vector>

namespace kez::users::test {
namespace {

std::wstring Caption(CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

struct SShownType
{
    unsigned id;
    std::wstring name;
    int image;
    bool operator==(const SShownType&) const = default;
};

// Keeps the list's row order, so comparing the result with a vector checks order as well as
// content. Rows of another class are skipped, so a wrong row type shows up as a missing entry.
std::vector<SShownType> ShownTypes(CDlgTypes& window)
{
    std::vector<SShownType> types;
    CVListCtrl& list = window.GetList();
    for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
        auto* row = dynamic_cast<CRowKezDbTypeIS*>(list.GetRowAt(i));
        if (row)
            types.push_back({row->GetTypeId(), row->GetName(), row->GetImageSmall()});
    }
    return types;
}

std::wstring StatusText(const CDlgTypes& window)
{
    return window.GetStatusBar() ? window.GetStatusBar()->GetText(0) : L"<no bar>";
}

class DlgTypesTest : public UsersFixture
{
protected:
    // The window is looked up by its id because a test may have closed or replaced the one it
    // opened. It has to go before the base TearDown runs.
    void TearDown() override
    {
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&IDW_MANAGED_OBJECT_TYPES))
            open->DestroyWindow();
        UsersFixture::TearDown();
    }
};

TEST_F(DlgTypesTest, ListsTheServersTypesInIdOrderWithTheirIcons)
{
    CDlgTypes* window = CDlgTypes::Display(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Caption(*window), L"Object types on server 'Studio@LOCALHOST'");
    EXPECT_EQ(window->GetServerCombo().GetCount(), 1);
    EXPECT_EQ(window->GetCurrentServer(), serverId);

    CVQZServersData::NameMap cached;
    CVQZServersData::GetTypeNames(serverId, &cached);
    ASSERT_TRUE(cached.contains(1) && cached.contains(2) && cached.contains(kTypeScene));
    std::vector<SShownType> expected;
    // The expected rows follow the iteration order of the cached map, and the icon comes from the
    // same lookup by type id that the explorer tree uses.
    for (const auto& [id, name] : cached)
        expected.push_back({id, name, kez::explore::GetImageIndexForObjectType(id)});
    EXPECT_EQ(ShownTypes(*window), expected);
    // Folders and projects have icons of their own; the rest take the default of their type.
    EXPECT_EQ(expected[0].image, 6);
    EXPECT_EQ(expected[1].image, 18);
    EXPECT_EQ(StatusText(*window), L"ObjectTypes: " + std::to_wstring(cached.size()));
    EXPECT_EQ(window->GetList().GetColumnCount(), 2);
}

TEST_F(DlgTypesTest, DisplayReusesTheOpenWindowAndRestoresItWhenMinimised)
{
    CDlgTypes* window = CDlgTypes::Display(nullptr);
    ASSERT_NE(window, nullptr);
    QWidget* widget = window->GetWidget();
    ASSERT_NE(widget, nullptr);
    widget->showMinimized();
    EXPECT_EQ(CDlgTypes::Display(nullptr), window);
    EXPECT_FALSE(widget->isMinimized());
    EXPECT_EQ(CDlgTypes::Display(nullptr), window);
    EXPECT_EQ(CVWindowsManager::GetManagedWindows().count(IDW_MANAGED_OBJECT_TYPES), 1u);

    // Close (Escape) destroys the window and unregisters it; the next Display makes a new one.
    window->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&IDW_MANAGED_OBJECT_TYPES), nullptr);
    CDlgTypes* again = CDlgTypes::Display(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(ShownTypes(*again).empty());
}

TEST_F(DlgTypesTest, ChoosingTheSelectedServerAgainDoesNotRefill)
{
    CDlgTypes* window = CDlgTypes::Display(nullptr);
    ASSERT_NE(window, nullptr);
    // The rows are removed behind the window's back, so a refill for the unchanged server would
    // show as a row count above zero.
    window->GetList().DeleteAllRows();
    window->OnSelchangeServer();
    EXPECT_EQ(window->GetList().GetRowCount(), 0u);
}

TEST_F(DlgTypesTest, FollowsLogoutsAndLogins)
{
    CDlgTypes* window = CDlgTypes::Display(nullptr);
    ASSERT_NE(window, nullptr);
    const unsigned short id = serverId;
    EXPECT_TRUE(CVWindowsManager::NotifyServerDetached(&IDW_MANAGED_OBJECT_TYPES, &id, true));
    EXPECT_EQ(window->GetServerCombo().GetCount(), 0);
    EXPECT_FALSE(window->IsServerAttached(serverId));

    EXPECT_TRUE(CVWindowsManager::NotifyServerAttached(&IDW_MANAGED_OBJECT_TYPES, &id, true));
    // The combo is filled again through the event loop, so its count is awaited; the detach above
    // is checked at once.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetServerCombo().GetCount() == 1; }));
    EXPECT_EQ(window->GetCurrentServer(), serverId);
    EXPECT_FALSE(ShownTypes(*window).empty());
}

TEST_F(DlgTypesTest, AServerWithoutCachedTypesShowsAnEmptyList)
{
    // Detaching drops the server's cached data while the login stays, so the caption still names
    // the server although no type is listed.
    ASSERT_TRUE(KezServerData::DetachServer(*connection, serverId));
    CDlgTypes* window = CDlgTypes::Display(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Caption(*window), L"Object types on server 'Studio@LOCALHOST'");
    EXPECT_TRUE(ShownTypes(*window).empty());
    EXPECT_EQ(StatusText(*window), L"ObjectTypes: 0");
    window->DestroyWindow();
    // Attached again so that the fixture's own TearDown meets the server in the state its SetUp
    // left.
    ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
}

// Without any server logged in.
class DlgTypesNoServerTest : public kez::test::ShellAppTest
{
};

TEST_F(DlgTypesNoServerTest, ShowsItsEmptyStateWithTheComboDisabled)
{
    ASSERT_TRUE(Start());
    CDlgTypes* window = CDlgTypes::Display(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Caption(*window), L"Object types");
    EXPECT_EQ(window->GetList().GetRowCount(), 0u);
    EXPECT_EQ(window->GetServerCombo().GetCount(), 0);
    EXPECT_FALSE(window->GetServerCombo().IsWindowEnabled());
    window->DestroyWindow();
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&IDW_MANAGED_OBJECT_TYPES), nullptr);
}

} // namespace
} // namespace kez::users::test
