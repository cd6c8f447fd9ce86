/*
 * Exercises menus from three sides: editing them through CMenu, tracking them as popups, and
 * showing them in a QMenuBar. Tracking blocks until the popup closes, so a test first hands
 * WhenPopupShows a callback that reads the QMenu and presses keys, and only then calls
 * TrackPopupMenu. COwnerWnd is the window on the other end: its update handlers decide how items
 * look as a popup opens, and its command handlers log what was chosen. Commands sent to the window
 * may arrive after tracking has returned, so tests run the event loop before they look at the log.
 */
#include "support/PopupTestSupport.h"
#include "support/UiTestSupport.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/Wnd.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT ID_OPEN = 100;
constexpr UINT ID_SAVE = 101;
// The message map has no entry for this id, so the update pass finds no handler and the item is
// shown disabled.
constexpr UINT ID_ORPHAN = 102;
constexpr UINT ID_VIEW = 103;
constexpr UINT ID_SUB_ITEM = 110;
// This id has an update handler but no command handler, so it can be given a new text and still be
// disabled.
constexpr UINT ID_RETITLED = 111;
constexpr UINT IDR_OWNER_MENU = 60010;

// Records what menus send to their owner. Open and the submenu item have only a command handler,
// Save and View have an update handler as well, and the retitled item has only an update handler;
// the tests build on these differences.
class COwnerWnd : public CWnd
{
public:
    std::vector<UINT> commands;
    // Tests set this flag and the next one before a popup is shown, and the update handlers pass
    // them on while it opens.
    bool saveEnabled = true;
    bool viewChecked = false;
    int initPopups = 0;

    void OnOpen() { commands.push_back(ID_OPEN); }
    void OnSave() { commands.push_back(ID_SAVE); }
    void OnView() { commands.push_back(ID_VIEW); }
    void OnSubItem() { commands.push_back(ID_SUB_ITEM); }
    void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(saveEnabled); }
    void OnUpdateView(CCmdUI* pCmdUI) { pCmdUI->SetCheck(viewChecked ? 1 : 0); }
    // Sets only the text and never calls Enable, so the enabled state is left to the default rule
    // for commands.
    void OnUpdateRetitled(CCmdUI* pCmdUI) { pCmdUI->SetText(L"Now &titled"); }
    LRESULT OnInitMenuPopup(WPARAM, LPARAM)
    {
        // Counts popups being opened, submenus included, so tests can tell whether and how often
        // the owner was asked.
        ++initPopups;
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_COMMAND(ID_OPEN, &COwnerWnd::OnOpen)
ON_COMMAND(ID_SAVE, &COwnerWnd::OnSave)
ON_COMMAND(ID_VIEW, &COwnerWnd::OnView)
ON_COMMAND(ID_SUB_ITEM, &COwnerWnd::OnSubItem)
ON_UPDATE_COMMAND_UI(ID_SAVE, &COwnerWnd::OnUpdateSave)
ON_UPDATE_COMMAND_UI(ID_VIEW, &COwnerWnd::OnUpdateView)
ON_UPDATE_COMMAND_UI(ID_RETITLED, &COwnerWnd::OnUpdateRetitled)
ON_MESSAGE(WM_INITMENUPOPUP, &COwnerWnd::OnInitMenuPopup)
END_MESSAGE_MAP()

QAction* ActionWithText(QMenu* popup, const QString& text)
{
    // The text must match exactly, mnemonic included: "&Save" finds the item and "Save" does not.
    // Only this popup's own actions are searched, not those of its submenus, and no match gives
    // null.
    for (QAction* action : popup->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

using kez::ui::test::WhenPopupShows;

// Picks an item the way a keyboard user does: make it the active one, then press Return. On a
// disabled item this chooses nothing and leaves the popup open. The assertion ends only this
// helper, so if the text is missing, the popup stays open too.
void ChooseItem(QMenu* popup, const QString& text)
{
    QAction* action = ActionWithText(popup, text);
    ASSERT_NE(action, nullptr);
    popup->setActiveAction(action);
    QTest::keyClick(popup, Qt::Key_Return);
}

// Each test starts with a created owner window and a flat menu: Open at position 0, Save at 1, a
// separator at 2, Orphan at 3 and View at 4. Tests that append a popup therefore find it at
// position 5.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_OPEN, L"&Open"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_SAVE, L"&Save"));
        ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_ORPHAN, L"Orphan"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_VIEW, L"View"));
    }
    void TearDown() override { owner.DestroyWindow(); }

    COwnerWnd owner;
    CMenu menu;
};

TEST_F(MenuTest, ItemsAnswerIdsAndStates)
{
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    ASSERT_TRUE(sub.AppendMenu(MF_STRING | MF_GRAYED | MF_CHECKED, ID_SUB_ITEM, L"Inner"));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), L"More"));

    // The five entries from SetUp and the popup make 6; the popup's inner item does not count.
    EXPECT_EQ(menu.GetMenuItemCount(), 6);
    struct Case
    {
        int pos;
        UINT id;
    };
    // A separator answers 0, while a popup and a position outside the menu both answer 0xFFFFFFFF.
    // The id alone therefore cannot tell position 5, the popup, from position 6, which does not
    // exist.
    for (const Case& c :
         std::vector<Case>{{0, ID_OPEN}, {1, ID_SAVE}, {2, 0}, {5, 0xFFFFFFFF}, {6, 0xFFFFFFFF}, {-1, 0xFFFFFFFF}})
        EXPECT_EQ(menu.GetMenuItemID(c.pos), c.id) << c.pos;

    ASSERT_NE(menu.GetSubMenu(5), nullptr);
    EXPECT_EQ(menu.GetSubMenu(5)->GetSafeHmenu(), sub.GetSafeHmenu());
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);

    // By command reaches into the submenu, and the answers are the previous states.
    EXPECT_EQ(menu.GetMenuState(ID_SUB_ITEM, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
    // Each call answers only the part of the old state it governs: enabling reports MF_GRAYED
    // without the check mark, and unchecking reports MF_CHECKED without the gray bit.
    EXPECT_EQ(menu.EnableMenuItem(ID_SUB_ITEM, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(ID_SUB_ITEM, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu.GetMenuState(ID_SUB_ITEM, MF_BYCOMMAND), MF_ENABLED);
    // Position 1 is Save, so the change made by position is read back by command on the next line.
    EXPECT_EQ(menu.EnableMenuItem(1, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(menu.GetMenuState(ID_SAVE, MF_BYCOMMAND), MF_DISABLED);
    // With no such item, both calls answer 0xFFFFFFFF in place of a previous state.
    EXPECT_EQ(menu.CheckMenuItem(999, MF_CHECKED), 0xFFFFFFFF);
    EXPECT_EQ(menu.EnableMenuItem(99, MF_BYPOSITION), 0xFFFFFFFF);

    std::wstring text;
    // The length includes the ampersand, so "&Open" counts 5.
    EXPECT_EQ(menu.GetMenuString(ID_OPEN, text, MF_BYCOMMAND), 5);
    EXPECT_EQ(text, L"&Open");
    wchar_t buffer[4];
    // The size given includes the terminator: 4 places hold three characters of "More" and the
    // closing null.
    EXPECT_EQ(menu.GetMenuString(5, buffer, 4, MF_BYPOSITION), 3);
    EXPECT_EQ(std::wstring(buffer), L"Mor");
}

// Items as (depth, id): 0 a separator, 0xFFFFFFFF a popup, followed by its items.
using ItemIds = std::vector<std::pair<int, UINT>>;

// Appends to ids in depth-first order, so a nested structure compares as a flat list. A popup More
// holding Inner becomes {0, 0xFFFFFFFF}, {1, 110}.
void CollectIds(const CMenu& menu, int depth, ItemIds& ids)
{
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        ids.emplace_back(depth, menu.GetMenuItemID(pos));
        if (const CMenu* sub = menu.GetSubMenu(pos))
            CollectIds(*sub, depth + 1, ids);
    }
}

// Runs one edit per case on a fresh menu, then compares both the edit's answer and the complete
// structure. Failed edits list the starting structure as expected, which shows that a refusal
// changes nothing.
TEST(MenuEditTest, InsertAndDeleteByPositionAndCommand)
{
    constexpr UINT P = 0xFFFFFFFF;
    constexpr UINT NEW = 120;
    struct Case
    {
        const char* name;
        std::function<BOOL(CMenu&)> edit;
        BOOL result;
        ItemIds expected;
    };
    // Every case starts from Open, Save, a separator and the popup More holding Inner.
    const std::vector<Case> cases{
        {"delete by command",
         [](CMenu& m) { return m.DeleteMenu(ID_SAVE, MF_BYCOMMAND); },
         TRUE,
         {{0, ID_OPEN}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}}},
        {"delete a separator",
         [](CMenu& m) { return m.DeleteMenu(2, MF_BYPOSITION); },
         TRUE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, P}, {1, ID_SUB_ITEM}}},
        {"delete by command in a submenu",
         [](CMenu& m) { return m.DeleteMenu(ID_SUB_ITEM, MF_BYCOMMAND); },
         TRUE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}}},
        {"delete a popup",
         [](CMenu& m) { return m.DeleteMenu(3, MF_BYPOSITION); },
         TRUE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}}},
        {"remove a popup",
         [](CMenu& m) { return m.RemoveMenu(3, MF_BYPOSITION); },
         TRUE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}}},
        {"delete past the end",
         [](CMenu& m) { return m.DeleteMenu(4, MF_BYPOSITION); },
         FALSE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}}},
        {"delete an unknown command",
         [](CMenu& m) { return m.RemoveMenu(999, MF_BYCOMMAND); },
         FALSE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}}},
        {"insert first",
         [](CMenu& m) { return m.InsertMenu(0, MF_BYPOSITION | MF_STRING, NEW, L"New"); },
         TRUE,
         {{0, NEW}, {0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}}},
        {"insert past the end appends",
         [](CMenu& m) { return m.InsertMenu(0xFFFFFFFF, MF_BYPOSITION | MF_SEPARATOR); },
         TRUE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}, {0, 0}}},
        {"insert before a command in a submenu",
         [](CMenu& m) { return m.InsertMenu(ID_SUB_ITEM, MF_BYCOMMAND | MF_STRING, NEW, L"New"); },
         TRUE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, NEW}, {1, ID_SUB_ITEM}}},
        {"insert before an unknown command",
         [](CMenu& m) { return m.InsertMenu(999, MF_BYCOMMAND | MF_STRING, NEW, L"New"); },
         FALSE,
         {{0, ID_OPEN}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}}},
        {"replace an item by a popup at its place",
         [](CMenu& m) {
             // The local wrapper is gone when the lambda returns, yet the popup is still found in
             // the menu afterwards, because inserting it made the menu its owner. Open has to be
             // deleted first: the popup then takes position 0 and Save stays behind it.
             CMenu popup;
             popup.CreatePopupMenu();
             popup.AppendMenu(MF_STRING, NEW, L"New");
             return m.DeleteMenu(ID_OPEN, MF_BYCOMMAND) &&
                    m.InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()),
                                 L"Popup");
         },
         TRUE,
         {{0, P}, {1, NEW}, {0, ID_SAVE}, {0, 0}, {0, P}, {1, ID_SUB_ITEM}}},
    };
    for (const Case& c : cases) {
        // Both menus are built anew in every pass, so an edit in one case cannot affect the next.
        CMenu menu;
        CMenu sub;
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(sub.CreatePopupMenu());
        ASSERT_TRUE(sub.AppendMenu(MF_STRING, ID_SUB_ITEM, L"Inner"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_OPEN, L"&Open"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_SAVE, L"&Save"));
        ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
        ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), L"More"));
        // The edit must run before CollectIds, which reads the structure it leaves behind.
        EXPECT_EQ(c.edit(menu), c.result) << c.name;
        ItemIds ids;
        CollectIds(menu, 0, ids);
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}

TEST(MenuEditTest, ModifyBitmapsAndDefaultItem)
{
    CMenu menu;
    CMenu sub;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(sub.CreatePopupMenu());
    ASSERT_TRUE(sub.AppendMenu(MF_STRING, ID_SUB_ITEM, L"Inner"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_OPEN, L"&Open"));
    ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), L"More"));

    // Retitling keeps the position, takes the new id and state.
    EXPECT_TRUE(menu.ModifyMenu(ID_SUB_ITEM, MF_BYCOMMAND | MF_STRING | MF_GRAYED, ID_SUB_ITEM, L"&Renamed"));
    std::wstring text;
    menu.GetMenuString(ID_SUB_ITEM, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"&Renamed");
    EXPECT_EQ(menu.GetMenuState(ID_SUB_ITEM, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The first item changes its id here from Open to Save. The bitmap and default item checks
    // below find it under the new id.
    EXPECT_TRUE(menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_SAVE, L"&Save"));
    EXPECT_EQ(menu.GetMenuItemID(0), ID_SAVE);
    // Separators, popups, unknown items and popup flags are refused.
    EXPECT_FALSE(menu.ModifyMenu(1, MF_BYPOSITION | MF_STRING, ID_OPEN, L"x"));
    // Position 2 is the popup More; position 1 in the line above is the separator.
    EXPECT_FALSE(menu.ModifyMenu(2, MF_BYPOSITION | MF_STRING, ID_OPEN, L"x"));
    EXPECT_FALSE(menu.ModifyMenu(999, MF_BYCOMMAND | MF_STRING, ID_OPEN, L"x"));
    // The item itself exists and can be modified, so it is the MF_POPUP flag that causes the
    // refusal.
    EXPECT_FALSE(menu.ModifyMenu(ID_SAVE, MF_BYCOMMAND | MF_POPUP, ID_OPEN, L"x"));

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromPixmap(kez::ui::LoadBitmapPixmap(181)));
    // The bitmap shows up as the icon of the item's action, and passing null for both bitmaps
    // takes the icon away again.
    EXPECT_TRUE(menu.SetMenuItemBitmaps(ID_SAVE, MF_BYCOMMAND, &bitmap, &bitmap));
    EXPECT_FALSE(menu.GetItemAction(ID_SAVE, MF_BYCOMMAND)->icon().isNull());
    EXPECT_TRUE(menu.SetMenuItemBitmaps(ID_SAVE, MF_BYCOMMAND, nullptr, nullptr));
    EXPECT_TRUE(menu.GetItemAction(ID_SAVE, MF_BYCOMMAND)->icon().isNull());
    EXPECT_FALSE(menu.SetMenuItemBitmaps(999, MF_BYCOMMAND, &bitmap, &bitmap));

    // 0xFFFFFFFF stands for no default item, both as an answer here and as the argument that
    // clears the default below.
    EXPECT_EQ(menu.GetDefaultItem(0), 0xFFFFFFFFu);
    EXPECT_TRUE(menu.SetDefaultItem(ID_SAVE));
    EXPECT_EQ(menu.GetDefaultItem(0), ID_SAVE);
    // With TRUE the answer is a position instead of an id; the default item is the first entry,
    // hence 0.
    EXPECT_EQ(menu.GetDefaultItem(0, TRUE), 0u);
    // An item of a submenu is no default of this menu.
    EXPECT_FALSE(menu.SetDefaultItem(ID_SUB_ITEM));
    // The refused call has not disturbed the default set before.
    EXPECT_EQ(menu.GetDefaultItem(0), ID_SAVE);
    EXPECT_TRUE(menu.SetDefaultItem(0xFFFFFFFF));
    EXPECT_EQ(menu.GetDefaultItem(0), 0xFFFFFFFFu);
}

// Contrasts the two ways to take a popup out of a menu: RemoveMenu only unhooks it and keeps its
// handle valid, while DeleteMenu destroys it as well. Both passes use the same parent menu, which
// must be empty again at the end of each.
TEST(MenuEditTest, RemovedPopupLivesOnAndDeletedOneDies)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (const char* name : {"remove", "delete"}) {
        CMenu sub;
        ASSERT_TRUE(sub.CreatePopupMenu());
        ASSERT_TRUE(sub.AppendMenu(MF_STRING, ID_SUB_ITEM, L"Inner"));
        // Detaching leaves the wrapper without the menu, so its destructor cannot influence
        // whether the handle is valid. From here on only the menu calls decide that.
        const HMENU handle = sub.Detach();
        ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(handle), L"More"));
        ASSERT_NE(menu.GetSubMenu(0), nullptr);
        if (std::string(name) == "remove") {
            ASSERT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
            ASSERT_TRUE(CMenu::IsMenu(handle));
            // Free again: it can go into another menu, which then owns it.
            CMenu other;
            // Once appended, the popup belongs to this menu, so the bare handle needs no cleanup
            // of its own.
            ASSERT_TRUE(other.CreatePopupMenu());
            EXPECT_TRUE(other.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(handle), L"Moved")) << name;
            EXPECT_EQ(other.GetMenuItemID(0), 0xFFFFFFFF);
        } else {
            ASSERT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
            EXPECT_FALSE(CMenu::IsMenu(handle)) << name;
        }
        // Holds after both passes, and the second one needs it: its popup has to land at position
        // 0.
        EXPECT_EQ(menu.GetMenuItemCount(), 0) << name;
        EXPECT_EQ(menu.GetSubMenu(0), nullptr) << name;
    }
}

TEST_F(MenuTest, PopupsAreOwnedByTheirParent)
{
    CMenu self;
    HMENU subHandle = nullptr;
    {
        // The inner block ends the wrapper's life while the menu still holds the popup, which is
        // what the checks after the block are about.
        CMenu sub;
        ASSERT_TRUE(sub.CreatePopupMenu());
        subHandle = sub.GetSafeHmenu();
        ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), L"More"));
        // A submenu in use cannot go into a second menu, nor a menu into itself.
        CMenu other;
        ASSERT_TRUE(other.CreatePopupMenu());
        EXPECT_FALSE(other.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), L"Again"));
        // The menu already contains this submenu, so accepting it here would close a circle in
        // which each contains the other.
        EXPECT_FALSE(sub.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu.GetSafeHmenu()), L"Loop"));
        // The number is not the handle of a menu, so nothing is appended and the count below stays
        // at 6.
        EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 12345, L"Nothing"));
    }
    // The submenu outlives its wrapper and dies with the parent.
    EXPECT_TRUE(CMenu::IsMenu(subHandle));
    EXPECT_EQ(menu.GetMenuItemCount(), 6);
    // The handle is saved first, because after DestroyMenu the wrapper can no longer supply it for
    // the IsMenu check.
    const HMENU parentHandle = menu.GetSafeHmenu();
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(CMenu::IsMenu(parentHandle));
    EXPECT_FALSE(CMenu::IsMenu(subHandle));
    // A wrapper without a menu answers -1, which differs from the 0 of an empty menu. Tracking it
    // fails even though the owner is valid.
    EXPECT_EQ(menu.GetMenuItemCount(), -1);
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner));
}

TEST_F(MenuTest, ReturnCmdAnswersTheChosenIdOrZero)
{
    struct Case
    {
        const char* name;
        QString choose;
        UINT expected;
    };
    const std::vector<Case> cases{{"open", "&Open", ID_OPEN}, {"view", "View", ID_VIEW}, {"escape", "", 0}};
    for (const Case& c : cases) {
        // Has to be set up before TrackPopupMenu, which does not return until the popup is closed.
        // Without a text to choose, the callback presses Escape, and the expected answer is then
        // 0.
        WhenPopupShows([&c](QMenu* popup) {
            if (c.choose.isEmpty())
                QTest::keyClick(popup, Qt::Key_Escape);
            else
                ChooseItem(popup, c.choose);
        });
        const BOOL result = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 10, 10, &owner);
        EXPECT_EQ(static_cast<UINT>(result), c.expected) << c.name;
        // The answer is the command; the window is not told.
        QCoreApplication::processEvents();
        // Checked only after pending events have run, so a command that was merely posted to the
        // window would show up here.
        EXPECT_TRUE(owner.commands.empty()) << c.name;
    }
}

TEST_F(MenuTest, WithoutReturnCmdTheCommandReachesTheWindow)
{
    WhenPopupShows([](QMenu* popup) { ChooseItem(popup, "&Save"); });
    // Without TPM_RETURNCMD the result only tells that the menu was tracked. The command travels
    // separately and may come later, hence the wait on the next line.
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner));
    EXPECT_TRUE(RunLoopUntil([&] { return !owner.commands.empty(); }));
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_SAVE});
    EXPECT_EQ(owner.initPopups, 1);

    owner.commands.clear();
    WhenPopupShows([](QMenu* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    // Leaving by Escape still answers TRUE, so this result cannot be used to tell whether an item
    // was chosen.
    EXPECT_TRUE(menu.TrackPopupMenu(0, 10, 10, &owner));
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(MenuTest, SubmenuItemsAreUpdatedAndReachTheWindow)
{
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    // The item starts out grayed. It can be chosen below only because the update pass enables it:
    // its command has a handler in the owner.
    ASSERT_TRUE(sub.AppendMenu(MF_STRING | MF_GRAYED, ID_SUB_ITEM, L"Inner"));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), L"More"));

    bool innerEnabled = false;
    // Two callbacks are nested here. The outer one runs for the main popup and sets up the inner
    // one before it opens the submenu; in the opposite order the submenu could appear with nobody
    // waiting for it.
    WhenPopupShows([&](QMenu* popup) {
        QAction* more = ActionWithText(popup, "More");
        QMenu* inner = more->menu<QMenu*>();
        // Opened as a user opens it, so a choice in it ends the whole menu.
        WhenPopupShows(
            [&](QMenu* shown) {
                innerEnabled = ActionWithText(shown, "Inner")->isEnabled();
                ChooseItem(shown, "Inner");
            },
            popup);
        ASSERT_NE(inner, nullptr);
        // The submenu entry has to be active before the Right key can open it.
        popup->setActiveAction(more);
        QTest::keyClick(popup, Qt::Key_Right);
    });
    EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner)), ID_SUB_ITEM);
    EXPECT_TRUE(innerEnabled);
    // One message for the main popup and one for the submenu.
    EXPECT_EQ(owner.initPopups, 2);
}

TEST_F(MenuTest, ItemDisabledByUpdateUiCannotBeChosen)
{
    owner.saveEnabled = false;
    // Both flags start as true, the opposite of what is expected, so the test also fails if the
    // callback never runs.
    bool saveEnabled = true;
    bool orphanEnabled = true;
    WhenPopupShows([&](QMenu* popup) {
        saveEnabled = ActionWithText(popup, "&Save")->isEnabled();
        orphanEnabled = ActionWithText(popup, "Orphan")->isEnabled();
        // Pressing Return on a disabled item does not close the popup, so the second attempt and
        // the Escape still reach it.
        ChooseItem(popup, "&Save");
        ChooseItem(popup, "Orphan");
        // Still open: nothing was chosen.
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0);
    EXPECT_FALSE(saveEnabled);
    // No handler anywhere on the route: disabled too.
    EXPECT_FALSE(orphanEnabled);
    // The owner's decision is written back into the menu and not only shown, so it can be read
    // after the popup has closed.
    EXPECT_EQ(menu.GetMenuState(ID_SAVE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

    // Enabled again by its handler on the next show.
    owner.saveEnabled = true;
    WhenPopupShows([](QMenu* popup) { ChooseItem(popup, "&Save"); });
    // The item was left grayed by the first show, so this choice works only if the update pass
    // runs again on every show.
    EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner)), ID_SAVE);
}

TEST_F(MenuTest, WithoutNotificationsTheItemsKeepTheirStates)
{
    // The owner would gray both; a menu tracked without notifications never asks it.
    owner.saveEnabled = false;
    // Puts Save into a known state, so that finding it enabled later means that nobody changed it.
    menu.EnableMenuItem(ID_SAVE, MF_BYCOMMAND | MF_ENABLED);
    bool saveEnabled = false;
    bool orphanEnabled = false;
    WhenPopupShows([&](QMenu* popup) {
        saveEnabled = ActionWithText(popup, "&Save")->isEnabled();
        orphanEnabled = ActionWithText(popup, "Orphan")->isEnabled();
        ChooseItem(popup, "Orphan");
    });
    // Taken just before tracking; an unchanged count afterwards shows that TPM_NONOTIFY suppressed
    // WM_INITMENUPOPUP too.
    const int initPopups = owner.initPopups;
    // Orphan can be chosen here although the owner has no handler for it, because the update pass
    // that would disable it is left out.
    EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, &owner)), ID_ORPHAN);
    EXPECT_TRUE(saveEnabled);
    EXPECT_TRUE(orphanEnabled);
    EXPECT_EQ(owner.initPopups, initPopups);
    // A later show with notifications asks the owner again.
    WhenPopupShows([&](QMenu* popup) {
        orphanEnabled = ActionWithText(popup, "Orphan")->isEnabled();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner);
    // The flag still held true from the first show, so false can only come from the second
    // callback.
    EXPECT_FALSE(orphanEnabled);
}

// Check marks come either from an update handler or from the menu itself. Each case looks at the
// item its source controls, View or Open, first while the popup is shown and then again in the
// menu after that item was chosen.
TEST_F(MenuTest, CheckMarksAreShown)
{
    struct Case
    {
        const char* name;
        bool byHandler;
        bool checked;
    };
    const std::vector<Case> cases{
        {"handler checks", true, true}, {"handler unchecks", true, false}, {"set by the menu", false, true}};
    for (const Case& c : cases) {
        // Open keeps the state the menu gives it; View follows its handler.
        menu.CheckMenuItem(ID_OPEN, c.byHandler ? MF_UNCHECKED : MF_CHECKED);
        // Counts only for the cases that look at View; Open has no update handler that could read
        // it.
        owner.viewChecked = c.checked;
        // Starts as the opposite of the expected value, so a callback that never ran cannot pass.
        bool shownChecked = !c.checked;
        WhenPopupShows([&](QMenu* popup) {
            QAction* action = ActionWithText(popup, c.byHandler ? "View" : "&Open");
            // An item that is not checkable counts as unchecked, whatever else it reports.
            shownChecked = action->isCheckable() && action->isChecked();
            ChooseItem(popup, c.byHandler ? "View" : "&Open");
        });
        menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner);
        EXPECT_EQ(shownChecked, c.checked) << c.name;
        // Choosing a checked item does not toggle the mark.
        const UINT id = c.byHandler ? ID_VIEW : ID_OPEN;
        // A checkable QAction normally flips when it is triggered. The menu's own state must still
        // be what the case asked for.
        EXPECT_EQ((menu.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0, c.checked) << c.name;
    }
}

TEST_F(MenuTest, TrackingNeedsAWindow)
{
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr));
    // The object exists but no window was created for it, which is refused just like a null owner.
    COwnerWnd never;
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &never));
    CMenu empty;
    EXPECT_FALSE(empty.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner));
    // A wrapper without a menu does not create one on demand; CreatePopupMenu has to come first.
    EXPECT_FALSE(empty.AppendMenu(MF_STRING, 1, L"x"));
}

// A loaded menu as a frame has it: popups whose items have handlers, update handlers, or
// neither.
kez::ui::MenuTemplate OwnerMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    // The retitled item starts grayed and with another text, so the new title can only come from
    // its update handler. Its place as the fifth entry of &File matters, because ReadShownState
    // finds it by position.
    return {
        MenuPopup(L"&File",
                  {
                      MenuItem(ID_OPEN, L"&Open"),
                      MenuItem(ID_ORPHAN, L"Orphan"),
                      kez::ui::MenuSeparator(),
                      MenuItem(ID_VIEW, L"View"),
                      MenuItem(ID_RETITLED, L"Untitled", MF_GRAYED),
                  }),
        MenuPopup(L"&Edit", {MenuItem(ID_SAVE, L"&Save")}),
    };
}

// What a popup looked like while it was open, copied out because it can be read only inside the
// callback. The defaults for Open, Orphan and View are the opposite of what ExpectUpdated wants,
// so a state that was never filled in fails.
struct ShownState
{
    bool openEnabled = false;
    bool orphanEnabled = true;
    bool viewChecked = false;
    QString retitled;
    bool retitledEnabled = false;
};

// Works only on the &File popup of OwnerMenu: the lookups by text are used without a null check.
// The retitled item is taken by position, since its text is what is being tested: Open 0, Orphan
// 1, separator 2, View 3, retitled 4.
ShownState ReadShownState(QMenu* popup)
{
    ShownState state;
    state.openEnabled = ActionWithText(popup, "&Open")->isEnabled();
    state.orphanEnabled = ActionWithText(popup, "Orphan")->isEnabled();
    QAction* view = ActionWithText(popup, "View");
    state.viewChecked = view->isCheckable() && view->isChecked();
    // The one after the separator and View.
    QAction* retitled = popup->actions().value(4);
    state.retitled = retitled ? retitled->text() : QString();
    state.retitledEnabled = retitled && retitled->isEnabled();
    return state;
}

// Works on a menu loaded from a registered template instead of one built by hand. The same owner
// and the same expectations serve for a context menu and for a menu bar, so both ways of showing a
// popup must give the same update pass.
class LoadedMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registrar.IsRegistered());
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
        ASSERT_TRUE(menu.LoadMenu(IDR_OWNER_MENU));
        // The template gives View no check mark, so a mark seen in the popup must come from the
        // update handler.
        owner.viewChecked = true;
    }
    void TearDown() override { owner.DestroyWindow(); }

    // The update pass the window's route gives every popup before it opens.
    void ExpectUpdated(const ShownState& shown)
    {
        EXPECT_TRUE(shown.openEnabled);
        // No handler anywhere on the route.
        EXPECT_FALSE(shown.orphanEnabled);
        EXPECT_TRUE(shown.viewChecked);
        // The update handler retitles it, which counts as no enable decision: it has no
        // command handler, so it stays disabled.
        EXPECT_EQ(shown.retitled, "Now &titled");
        EXPECT_FALSE(shown.retitledEnabled);
    }

    // Declared first, so the template is registered before SetUp loads it and is withdrawn only
    // after the menu and the owner are gone.
    kez::ui::CMenuTemplateRegistrar registrar{IDR_OWNER_MENU, OwnerMenu()};
    COwnerWnd owner;
    CMenu menu;
};

TEST_F(LoadedMenuTest, SubMenuTracksAsAContextMenu)
{
    // The submenu still belongs to the loaded menu; tracking it directly must not need a detached
    // copy.
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    ShownState shown;
    WhenPopupShows([&](QMenu* popup) {
        shown = ReadShownState(popup);
        ChooseItem(popup, "View");
    });
    EXPECT_EQ(static_cast<UINT>(file->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, &owner)), ID_VIEW);
    ExpectUpdated(shown);
    // Only the tracked submenu opens, and the menu above it sends no message of its own.
    EXPECT_EQ(owner.initPopups, 1);
}

TEST_F(LoadedMenuTest, FilledMenuBarShowsThePopupsAndUpdatesThem)
{
    QMenuBar bar;
    // Each refused call lacks exactly one thing: here the owner, then a menu that was created,
    // then the bar.
    EXPECT_FALSE(kez::ui::FillMenuBar(&bar, menu, nullptr));
    CMenu empty;
    EXPECT_FALSE(kez::ui::FillMenuBar(&bar, empty, &owner));
    EXPECT_FALSE(kez::ui::FillMenuBar(nullptr, menu, &owner));

    ASSERT_TRUE(kez::ui::FillMenuBar(&bar, menu, &owner));
    QStringList titles;
    for (const QAction* action : bar.actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit"}));
    bar.show();

    // Tracking the same menu elsewhere leaves the bar's owner in place.
    COwnerWnd other;
    ASSERT_TRUE(other.CreateEx(0, L"Other", L"Other", WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0));
    WhenPopupShows([](QMenu* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    // The other window gets the messages of this one tracking only. The count of 1 at the end
    // confirms that none of them went to the bar's owner.
    menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &other);
    other.DestroyWindow();

    ShownState shown;
    WhenPopupShows([&](QMenu* popup) {
        shown = ReadShownState(popup);
        ChooseItem(popup, "&Open");
    });
    // Making the first title active opens its popup without blocking the test, unlike
    // TrackPopupMenu. The loop below therefore has to run until the choice has reached the owner.
    bar.setActiveAction(bar.actions().front());
    ASSERT_TRUE(RunLoopUntil([&] { return !owner.commands.empty(); }));
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_OPEN});
    ExpectUpdated(shown);
    EXPECT_EQ(owner.initPopups, 1);
}

TEST_F(LoadedMenuTest, RefillingShowsTopLevelEdits)
{
    QMenuBar bar;
    ASSERT_TRUE(kez::ui::FillMenuBar(&bar, menu, &owner));
    CMenu help;
    ASSERT_TRUE(help.CreatePopupMenu());
    ASSERT_TRUE(help.AppendMenu(MF_STRING, ID_SUB_ITEM, L"&About"));
    // A new top-level popup is not picked up by a bar that is already filled, so the count below
    // stays at 2 until the bar is filled again.
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(help.GetSafeHmenu()), L"&Help"));
    // Edits inside a popup show at once: the bar shows the menu's own popups.
    ASSERT_TRUE(menu.GetSubMenu(1)->AppendMenu(MF_STRING, ID_VIEW, L"Later"));
    EXPECT_EQ(bar.actions().size(), 2);
    // Save from the template and the item just appended.
    EXPECT_EQ(bar.actions().at(1)->menu<QMenu*>()->actions().size(), 2);

    ASSERT_TRUE(kez::ui::FillMenuBar(&bar, menu, &owner));
    // Filling again replaces the old titles instead of adding to them: 3 entries, not 2 + 3.
    ASSERT_EQ(bar.actions().size(), 3);
    EXPECT_EQ(bar.actions().at(2)->text(), "&Help");

    // The bar never owns the menu: destroying it empties the bar.
    menu.DestroyMenu();
    EXPECT_TRUE(bar.actions().isEmpty());
}

// A popup whose states were set when it was built keeps them through the update pass.
TEST(MenuCmdUiTest, KeepMenuItemStateKeepsWhatTheMenuSays)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_OPEN, L"&Open"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING | MF_GRAYED, ID_SAVE, L"&Save"));
    // Index 0 is the enabled item and index 1 the grayed one, so both outcomes are covered.
    for (const auto& [index, enabled] : {std::pair{0u, TRUE}, std::pair{1u, FALSE}}) {
        SCOPED_TRACE(index);
        CCmdUI cmdUI;
        cmdUI.m_pMenu = &menu;
        cmdUI.m_nIndex = index;
        // Starts as the opposite of the menu's state, so the check passes only if
        // KeepMenuItemState really reads the item.
        cmdUI.m_bEnabled = !enabled;
        cmdUI.KeepMenuItemState();
        EXPECT_EQ(cmdUI.m_bEnabled, enabled);
    }
    // A request that is no menu item's changes nothing.
    CCmdUI other;
    // No menu is set on this request, so there is no item whose state could be taken over and the
    // value must stay FALSE.
    other.m_bEnabled = FALSE;
    other.KeepMenuItemState();
    EXPECT_FALSE(other.m_bEnabled);
    menu.DestroyMenu();
}

} // namespace
