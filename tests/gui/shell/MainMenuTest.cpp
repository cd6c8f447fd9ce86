/*
 * Loads the main menu from its registered template and compares it with a literal table of rows.
 * The nested popups are flattened depth first into rows of depth, id and text, so a single index
 * loop can compare the whole tree. The same loaded menu is then run through the command update
 * pass with a bare window as owner, and turned into a Qt menu bar. The table also supplies the
 * expected number of commands, so it must change together with the template.
 */
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"

#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainFrameForApp.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The value GetMenuItemID returns for an item that opens a popup, which is -1 as an unsigned
// number.
constexpr UINT kPopup = 0xFFFFFFFF;

// One item of the loaded menu: its depth below the bar, id (0 separator, kPopup a popup)
// and text.
struct Row
{
    int depth;
    UINT id;
    std::wstring text;

    bool operator==(const Row&) const = default;
};

// Lets GoogleTest print a differing row in readable form. A tab is written as \t so the shortcut
// part stays visible, for example {1, 33026, "E&xit\tCtrl+Q"}. The cast to char keeps plain ASCII
// text intact, which is what the table holds.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    std::string text;
    for (const wchar_t c : row.text)
        text += c == L'\t' ? std::string("\\t") : std::string(1, static_cast<char>(c));
    return out << "{" << row.depth << ", " << row.id << ", \"" << text << "\"}";
}

// Walks the menu depth first and appends to rows, so the caller passes an empty vector for a full
// listing. Depth 0 is the bar itself; the placeholder 33451 ends up at depth 3, below View,
// Layouts and Load layout.
void Flatten(const CMenu& menu, int depth, std::vector<Row>& rows)
{
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        std::wstring text;
        menu.GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
        // The popup's own row goes in before its children, which is the order the expected table
        // uses.
        rows.push_back({depth, menu.GetMenuItemID(pos), text});
        if (const CMenu* sub = menu.GetSubMenu(pos))
            Flatten(*sub, depth + 1, rows);
    }
}

// The menu bar as the user sees it, in resource order.
const std::vector<Row> kExpected{
    {0, kPopup, L"&Server"},
    {1, 33013, L"Log&in...\tCtrl+G / F7"},
    {1, 33014, L"Log&out...\tCtrl+O / F8"},
    {1, 0, L""},
    {1, 33019, L"&Terminals...\tCtrl+T / F9"},
    {1, 0, L""},
    {1, 33020, L"&Shutdown...\tCtrl+W / F10"},
    {1, 0, L""},
    {1, 33619, L"&Check..."},
    {1, 0, L""},
    {1, kPopup, L"&Import"},
    {2, 33021, L"Kez 2.x &data...\tCtrl+F1"},
    {2, 0, L""},
    {2, 33022, L"Kez 2.x ar&chive(s)...\tCtrl+F2"},
    {2, 33023, L"Manually selected Kez 2.x archi&ve(s)\tCtrl+F3"},
    {2, 0, L""},
    {2, 33024, L"&Resume from canceled or crashed import...\tCtrl+F4"},
    {2, 0, L""},
    {2, 33025, L"Edit &preferences...\tCtrl+P / Ctrl+F8"},
    {1, 0, L""},
    {1, 33138, L"&Differences...\tShift+Ctrl+F5"},
    {1, 0, L""},
    {1, 33140, L"Administer &journal entries...\tShift+Ctrl+F6"},
    {1, 33141, L"Configure &alerts...\tShift+Ctrl+F7"},
    {1, 0, L""},
    {1, 33026, L"E&xit\tCtrl+Q"},
    {0, kPopup, L"&View"},
    {1, kPopup, L"&Toolbars"},
    {2, 33700, L"&Main"},
    {2, 33701, L"&Servers and folders"},
    {2, 33702, L"&Folders and files"},
    {2, 33703, L"&Quick search"},
    {2, 33704, L"&Layout"},
    {1, kPopup, L"&Panels"},
    {2, 33710, L"&Servers and folders"},
    {2, 33711, L"&Search"},
    {2, 33712, L"&Add-ons"},
    {2, 33713, L"&Preview"},
    {1, 0, L""},
    {1, 33009, L"&Archives"},
    {1, 0, L""},
    {1, 33010, L"&Messages (Chat)\tCtrl+H / F6"},
    {1, 33721, L"&Logging panel"},
    {1, 0, L""},
    {1, 32814, L"&Duplicates...\tCtrl+N / Ctrl+F5"},
    {1, 33012, L"&Object types...\tCtrl+B / Ctrl+F6"},
    {1, 0, L""},
    {1, 33011, L"Active &sessions...\tCtrl+E / Ctrl+F7"},
    {1, 0, L""},
    {1, kPopup, L"&Layouts"},
    {2, kPopup, L"&Load layout"},
    {3, 33451, L"Insert loadable layouts here!"},
    {2, 33491, L"&Save current layout"},
    {2, 33492, L"Save current layout &as..."},
    {2, 33493, L"&Lock/Unlock current layout"},
    {2, 33494, L"&Maintain layouts..."},
    {1, 0, L""},
    {1, 32980, L"&Refresh explorer\tF5"},
    {0, kPopup, L"&Tools"},
    {1, 33008, L"&Monitor servers...\tCtrl+M / F4"},
    {1, 0, L""},
    {1, kPopup, L"Administer &users and groups"},
    {2, 33627, L"Administer &users...\tCtrl+U / Ctrl+F9"},
    {2, 33628, L"Administer &groups..."},
    {1, 33007, L"Administer &keywords...\tCtrl+K / Ctrl+F10"},
    {1, 33071, L"Administer &add-ons...\tShift+Ctrl+F8"},
    {1, 33070, L"Administer user defined &tables...\tShift+Ctrl+F1"},
    {1, kPopup, L"Administer &tasks"},
    {2, 33321, L"&Running deploy tasks\tShift+Ctrl+F2"},
    {2, 33322, L"&Scheduled deploy tasks\tShift+Ctrl+F3"},
    {2, 33323, L"&Finished deploy tasks\tShift+Ctrl+F4"},
    {1, 0, L""},
    {1, 33006, L"Search by UU&ID...\tCtrl+F11"},
    {1, 0, L""},
    {1, 33362, L"Configure deploy agent..."},
    {1, 0, L""},
    {1, 33613, L"Export settings (incl. layouts) to file..."},
    {1, 33614, L"Import settings (incl. layouts) from file..."},
    {1, 0, L""},
    {1, 32993, L"Edit &preferences...\tCtrl+P / Ctrl+F8"},
    {0, kPopup, L"&Extra"},
    {1, 33502, L"Kez VR Studio Setup..."},
    {0, kPopup, L"&Tavik"},
    {1, 33139, L"&Differences..."},
    {1, 2463, L"&Create Tavik deploy task..."},
    {1, 0, L""},
    {1, 33027, L"&Import..."},
    {0, kPopup, L"&Info"},
    {1, 33618, L"&About..."},
    {1, 0, L""},
    {1, 33571, L"&Help\tF1"},
};

class MainMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The template has to be registered before LoadMenu can find it by id, so a missing
        // registration is told apart from a failing load.
        ASSERT_TRUE(kez::shell::IsMainMenuRegistered());
        ASSERT_TRUE(menu.LoadMenu(kez::shell::kMainFrameResourceId));
    }

    CMenu menu;
};

TEST_F(MainMenuTest, HoldsEveryItemInResourceOrder)
{
    std::vector<Row> rows;
    Flatten(menu, 0, rows);
    // A different count stops the test here, because the loop below uses one index for both
    // vectors.
    ASSERT_EQ(rows.size(), kExpected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], kExpected[i]) << "row " << i;
}

// Compares constants, not menu items, so it also covers ids that have no row in the table: 33015
// to 33018 for single and multiple logins and logouts, and 33471 as the end of the layout range.
// That range runs from 33451 to 33471 inclusive, which leaves room for 21 layouts.
TEST_F(MainMenuTest, CommandsHaveTheirNamedIds)
{
    struct Case
    {
        UINT name;
        UINT id;
    };
    // The names others use in handlers and key tables against the numbers of the bar.
    const std::vector<Case> cases{
        {kez::shell::kMainFrameResourceId, 136},
        {ID_SERVER_LOGIN, 33013},
        {ID_SERVER_LOGIN_ONE, 33015},
        {ID_SERVER_LOGIN_MULTIPLE, 33016},
        {ID_SERVER_LOGOUT_ONE, 33017},
        {ID_SERVER_LOGOUT_ALL, 33018},
        {ID_SERVER_EXIT, 33026},
        {ID_IMPORT_RESUME, 33024},
        {ID_VIEW_TOOLBAR_MAIN, 33700},
        {ID_VIEW_PANEL_PREVIEW, 33713},
        {ID_LAYOUT_LOAD_FIRST, 33451},
        {ID_LAYOUT_LOAD_LAST, 33471},
        {ID_TOOLS_CONFIGURE_DEPLOY_AGENT, 33362},
        {ID_TAVIK_CREATE_DEPLOY_TASK, 2463},
        {ID_INFO_HELP, 33571},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, c.id);
}

// Marks every command item of the menu and its popups as the update pass leaves it.
void CollectEnabled(CMenu& sub, CWnd& owner, std::vector<UINT>& enabled, int& commands)
{
    // The update pass has to run before the states are read below, as it is what grays commands
    // the owner does not handle. It is called again for each popup during the recursion.
    sub.UpdateMenuItems(&owner, TRUE);
    for (int pos = 0; pos < sub.GetMenuItemCount(); ++pos) {
        if (CMenu* inner = sub.GetSubMenu(pos)) {
            CollectEnabled(*inner, owner, enabled, commands);
            // A popup is not a command itself, so it is neither counted nor asked for its state;
            // its id would be kPopup.
            continue;
        }
        const UINT id = sub.GetMenuItemID(pos);
        // Separators have id 0 and no state of interest.
        if (id == 0)
            continue;
        ++commands;
        // Either flag makes the item unavailable, so an item counts as enabled when both are
        // clear.
        if ((sub.GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0)
            enabled.push_back(id);
    }
}

TEST_F(MainMenuTest, UnhandledCommandsShowDisabled)
{
    // A plain window without command handlers, so nothing in the menu has a reason to be enabled.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Frame", L"Frame", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    std::vector<UINT> enabled;
    int commands = 0;
    CollectEnabled(menu, owner, enabled, commands);
    const auto expectedCommands = std::count_if(kExpected.begin(), kExpected.end(),
                                                [](const Row& row) { return row.id != 0 && row.id != kPopup; });
    // Guards the next check: without it, an empty list of enabled items could also mean that the
    // walk visited no commands.
    EXPECT_EQ(commands, expectedCommands);
    // The message is evaluated on failure only, when the vector has at least one element, so
    // front() is not reached for an empty one.
    EXPECT_TRUE(enabled.empty()) << enabled.size() << " enabled, the first " << enabled.front();
    owner.DestroyWindow();
}

TEST_F(MainMenuTest, MenuBarShowsTheTopLevelPopups)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Frame", L"Frame", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    QMenuBar bar;
    // Filled from the loaded menu, with the owner window passed along, so the owner has to exist
    // first and is destroyed at the end.
    ASSERT_TRUE(kez::ui::FillMenuBar(&bar, menu, &owner));
    QStringList titles;
    for (const QAction* action : bar.actions()) {
        titles << action->text();
        // A top-level entry without a menu would be a bare action that opens nothing.
        EXPECT_NE(action->menu<QMenu*>(), nullptr) << action->text().toStdString();
    }
    // The titles keep their ampersands, since Qt uses the same mark for mnemonics as the menu
    // resource.
    EXPECT_EQ(titles, QStringList({"&Server", "&View", "&Tools", "&Extra", "&Tavik", "&Info"}));
    owner.DestroyWindow();
}

} // namespace
