/*
 * Checks the registry of menu templates and the building of real menus from them. SampleMenu
 * supplies a nested template; the tests register it under an id, load it into a CMenu, and Flatten
 * turns the result into rows that compare in one step. The registry outlives a single test, so
 * whatever a test registers it also withdraws, either by hand or through a registrar whose scope
 * ends.
 */
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::ui::CMenuTemplateRegistrar;
using kez::ui::FindMenuTemplate;
using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;
using kez::ui::MenuTemplate;
using kez::ui::RegisterMenuTemplate;
using kez::ui::UnregisterMenuTemplate;

namespace {

// Ids of this test's own; no table of the program uses them.
constexpr UINT IDR_TEST_MENU = 60001;
constexpr UINT IDR_OTHER_MENU = 60002;
constexpr UINT IDR_UNKNOWN_MENU = 60003;

// One item of a built menu, its depth below the top level, as the menu answers it.
struct Row
{
    int depth;
    UINT id; // 0 separator, 0xFFFFFFFF popup
    std::wstring text;
    UINT state;

    bool operator==(const Row&) const = default;
};

// GoogleTest uses this operator to print rows when a comparison fails. Each wide character is
// narrowed to one char, which is enough for the ASCII texts used here.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.depth << ", " << row.id << ", \"" << std::string(row.text.begin(), row.text.end())
               << "\", " << row.state << "}";
}

// Walks the menu depth first, so the row of a popup comes directly before the rows of its items.
// &Recent at depth 1 is followed by 110 and 111 at depth 2.
void Flatten(const CMenu& menu, int depth, std::vector<Row>& rows)
{
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        std::wstring text;
        menu.GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
        rows.push_back(
            {depth, menu.GetMenuItemID(pos), text, menu.GetMenuState(static_cast<UINT>(pos), MF_BYPOSITION)});
        if (const CMenu* sub = menu.GetSubMenu(pos))
            Flatten(*sub, depth + 1, rows);
    }
}

// The top level has two entries, the popup &File and item 200. That is the size of 2 the tests
// expect, although &File holds five entries of its own.
MenuTemplate SampleMenu()
{
    return {
        MenuPopup(L"&File",
                  {
                      MenuItem(100, L"&Open...\tCtrl+O"),
                      MenuItem(101, L"&Save", MF_GRAYED),
                      MenuSeparator(),
                      MenuPopup(L"&Recent", {MenuItem(110, L"First", MF_CHECKED), MenuItem(111, L"Second")}),
                      MenuPopup(L"Empty", {}, MF_GRAYED),
                  }),
        MenuItem(200, L"&Help", MF_DISABLED | MF_CHECKED),
    };
}

TEST(MenuTemplateTest, RegistryKeepsTheFirstTemplateOfAnId)
{
    ASSERT_TRUE(RegisterMenuTemplate(IDR_TEST_MENU, SampleMenu()));
    // The refused template has one item with another text, so the size and front checks below
    // would notice if it had replaced the first.
    EXPECT_FALSE(RegisterMenuTemplate(IDR_TEST_MENU, {MenuItem(1, L"Other")}));
    const auto found = FindMenuTemplate(IDR_TEST_MENU);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 2u);
    EXPECT_EQ(found->front().strText, L"&File");

    // Id 0 is refused even with a valid template.
    EXPECT_FALSE(RegisterMenuTemplate(0, SampleMenu()));
    EXPECT_FALSE(FindMenuTemplate(IDR_UNKNOWN_MENU).has_value());
    // The second withdrawal finds nothing, which also shows that the first really removed the
    // entry.
    EXPECT_TRUE(UnregisterMenuTemplate(IDR_TEST_MENU));
    EXPECT_FALSE(UnregisterMenuTemplate(IDR_TEST_MENU));
    EXPECT_FALSE(FindMenuTemplate(IDR_TEST_MENU).has_value());
}

TEST(MenuTemplateTest, RegistrarWithdrawsOnlyItsOwnTemplate)
{
    {
        const CMenuTemplateRegistrar first(IDR_TEST_MENU, SampleMenu());
        EXPECT_TRUE(first.IsRegistered());
        {
            // Its destructor runs at the end of this inner block, while the first registrar is
            // still alive. Withdrawing by id without regard to who registered it would remove the
            // first one's template here.
            const CMenuTemplateRegistrar second(IDR_TEST_MENU, {MenuItem(1, L"Other")});
            EXPECT_FALSE(second.IsRegistered());
        }
        // The refused one leaves the first in place.
        const auto found = FindMenuTemplate(IDR_TEST_MENU);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->size(), 2u);
    }
    EXPECT_FALSE(FindMenuTemplate(IDR_TEST_MENU).has_value());
}

TEST(MenuTemplateTest, LoadMenuBuildsEveryEntryInOrder)
{
    // The registrar has to live through both loads, because LoadMenu is given only the id and
    // depends on the registered template.
    const CMenuTemplateRegistrar registrar(IDR_TEST_MENU, SampleMenu());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    std::vector<Row> rows;
    Flatten(menu, 0, rows);
    const std::vector<Row> expected{
        {0, 0xFFFFFFFF, L"&File", MF_POPUP},
        {1, 100, L"&Open...\tCtrl+O", MF_ENABLED},
        {1, 101, L"&Save", MF_GRAYED},
        {1, 0, L"", MF_SEPARATOR},
        {1, 0xFFFFFFFF, L"&Recent", MF_POPUP},
        {2, 110, L"First", MF_CHECKED},
        {2, 111, L"Second", MF_ENABLED},
        {1, 0xFFFFFFFF, L"Empty", MF_POPUP | MF_GRAYED},
        {0, 200, L"&Help", MF_DISABLED | MF_CHECKED},
    };
    EXPECT_EQ(rows, expected);

    // Every load is a menu of its own.
    CMenu second;
    ASSERT_TRUE(second.LoadMenu(IDR_TEST_MENU));
    EXPECT_NE(second.GetSafeHmenu(), menu.GetSafeHmenu());
    // Graying item 100 in one menu must not show in the other, which holds only if the two share
    // no item state.
    second.EnableMenuItem(100, MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(100, MF_BYCOMMAND), MF_ENABLED);
}

TEST(MenuTemplateTest, LoadMenuFailsWithoutAUsableTemplate)
{
    // GetMenuItemID answers 0 for a separator, so a command item may not carry that id. The item
    // sits inside a popup to show that nested entries count as well.
    const CMenuTemplateRegistrar zeroId(IDR_TEST_MENU,
                                        {MenuPopup(L"&File", {MenuItem(1, L"One"), MenuItem(0, L"No")})});
    const CMenuTemplateRegistrar bitmap(IDR_OTHER_MENU, {MenuItem(1, L"Picture", MF_BITMAP)});
    struct Case
    {
        const char* name;
        UINT id;
    };
    const std::vector<Case> cases{
        {"unknown id", IDR_UNKNOWN_MENU},
        {"command item with id 0 in a popup", IDR_TEST_MENU},
        {"flags a template cannot carry", IDR_OTHER_MENU},
    };
    for (const Case& c : cases) {
        CMenu menu;
        EXPECT_FALSE(menu.LoadMenu(c.id)) << c.name;
        // Nothing half-built is left behind.
        EXPECT_EQ(menu.GetSafeHmenu(), nullptr) << c.name;
    }

    // This id has to stay unregistered until the loop is done, because the first case relies on it
    // being unknown.
    const CMenuTemplateRegistrar good(IDR_UNKNOWN_MENU, SampleMenu());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_UNKNOWN_MENU));
    const HMENU first = menu.GetSafeHmenu();
    // A second load into the same object would lose the first menu.
    EXPECT_FALSE(menu.LoadMenu(IDR_UNKNOWN_MENU));
    EXPECT_EQ(menu.GetSafeHmenu(), first);
}

TEST(MenuTemplateTest, AppendAddsToAnExistingMenu)
{
    CMenu menu;
    // The wrapper holds no menu yet, so there is nothing to append to.
    EXPECT_FALSE(kez::ui::AppendMenuTemplate(menu, SampleMenu()));
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1, L"Before"));
    ASSERT_TRUE(kez::ui::AppendMenuTemplate(menu, SampleMenu()));
    // One item from before and the template's two top-level entries make 3. Items inside &File are
    // not counted, so &Help with id 200 lands at position 2.
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), 1u);
    EXPECT_EQ(menu.GetMenuItemID(2), 200u);
}

} // namespace
