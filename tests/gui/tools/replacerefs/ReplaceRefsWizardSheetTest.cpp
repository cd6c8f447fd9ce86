/*
 * Checks the wizard's frame and first page: which selected rows count as valid, how they are
 * summed in a tree, which reference types are offered, and how the sheet ends. Opening the sheet
 * removes invalid rows from the shared `selection`, and the tree on page one is built from what
 * remains. Cancel, close and Finish each report one completion to the owner, 0 or 1, after which
 * the sheet's window goes away. The tests send page one the tree's notifications directly and
 * delete the remaining rows themselves once the sheet is gone.
 */
#include "ReplaceRefsWizardFixture.h"

#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "support/PopupTestSupport.h"

namespace kez::replacerefs::test {
namespace {

using Sheet = CReplaceReferencesWizardSheet;
using Page1 = CReplaceReferencesWizardPage1;

// The texts under a tree item, in order.
std::vector<std::wstring> ChildTexts(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

TEST_F(ReplaceRefsWizardTest, ASelectionWithoutValidObjectsClosesUnseenAsCancelled)
{
    // A folder, a project and an image: none of them is an object in which references can be
    // replaced. The sheet therefore ends with one message and a completion of 0.
    std::vector<CRow*> rows = {new CRowFiles(serverId, CUUID(), L"shots", CRowFiles::kTypeFolder, 0, false),
                               new CRowFiles(serverId, CUUID(), L"proj", CRowFiles::kTypeProject, 0, false),
                               new CRowFiles(Row(L"wood.png"))};
    Open(rows);
    ASSERT_TRUE(WaitSheetGone());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry!\nYour selection does not contain any valid objects where references could be replaced!");
    EXPECT_EQ(owner.completions, (std::vector<WPARAM>{0}));
    EXPECT_EQ(owner.lParams, (std::vector<LPARAM>{0}));
    // The worker's list holds the valid rows only: none; the sheet deleted the others.
    EXPECT_TRUE(selection.empty());
}

// Invalid rows drop out before the counting, and duplicates stay. One image and one scene give
// TOTAL (1), while box.geo selected twice counts as two in GEOM (2) and in TOTAL (5).
TEST_F(ReplaceRefsWizardTest, PageOneSumsTheValidObjectsByType)
{
    struct SCase
    {
        const char* what;
        std::vector<std::wstring> names;
        std::wstring total;
        std::map<std::wstring, std::vector<std::wstring>> types;
        bool common;
    };
    const SCase cases[] = {
        {"one scene and one image", {L"wood.png", L"b.scn"}, L"TOTAL (1)", {{L"SCENE (1)", {L"b.scn"}}}, false},
        {"three scenes and two geometries",
         {L"e.scn", L"box.geo", L"a.scn", L"c.scn", L"box.geo"},
         L"TOTAL (5)",
         {{L"GEOM (2)", {L"box.geo", L"box.geo"}}, {L"SCENE (3)", {L"a.scn", L"c.scn", L"e.scn"}}},
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        OpenNames(c.names);
        ASSERT_TRUE(SheetAlive());
        EXPECT_TRUE(sheet->IsWindowVisible());
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        // The list passed in is itself reduced to the valid rows: in the first case the image is
        // removed and one of two rows is left.
        EXPECT_EQ(selection.size(), c.total == L"TOTAL (1)" ? 1u : 5u);
        CTreeCtrl& tree = Page1().GetValidSelectionTree();
        const HTREEITEM root = tree.GetRootItem();
        EXPECT_EQ(tree.GetItemText(root), c.total);
        EXPECT_NE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        std::vector<std::wstring> typeTexts;
        // The map is ordered by text, so the collected names are also the order the tree has to
        // show, here GEOM before SCENE.
        for (const auto& entry : c.types)
            typeTexts.push_back(entry.first);
        EXPECT_EQ(ChildTexts(tree, root), typeTexts);
        for (HTREEITEM type = tree.GetChildItem(root); type; type = tree.GetNextSiblingItem(type)) {
            EXPECT_EQ(tree.GetItemState(type, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
            // Only the objects at the lowest level carry a row. The type items, like the root, are
            // headings, and code that asks for their row must expect null.
            EXPECT_EQ(Page1().GetItemRow(type), nullptr);
            EXPECT_EQ(ChildTexts(tree, type), c.types.at(tree.GetItemText(type)));
            for (HTREEITEM object = tree.GetChildItem(type); object; object = tree.GetNextSiblingItem(object))
                ASSERT_NE(Page1().GetItemRow(object), nullptr);
        }
        // Common makes sense only with several valid objects. With one it is unchecked and
        // disabled, with five it starts checked and enabled.
        EXPECT_EQ(Page1().GetCommonBox().GetCheck(), c.common ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(Page1().GetCommonBox().IsWindowEnabled() != FALSE, c.common);
        EXPECT_TRUE(sheet->IsButtonEnabled(ID_WIZNEXT));
        EXPECT_FALSE(sheet->IsButtonEnabled(ID_WIZBACK));

        sheet->DestroyWindow();
        ASSERT_TRUE(WaitSheetGone());
        for (CRow* row : selection)
            delete row;
        selection.clear();
    }
}

TEST_F(ReplaceRefsWizardTest, PageOneOffersTheTypesThatCanBeReferenced)
{
    OpenNames({L"a.scn"});
    CComboBox& box = Page1().GetReferenceTypeBox();
    std::vector<std::pair<std::wstring, DWORD_PTR>> entries;
    for (int i = 0; i < box.GetCount(); ++i) {
        std::wstring text;
        box.GetLBText(i, text);
        entries.emplace_back(text, box.GetItemData(i));
    }
    // The entries are sorted by name, and the item data is the number of the type. The 4 of ALL is
    // the same value the sheet gives as its reference type after an ALL search. SCENE is not
    // offered, although scenes are valid objects to search in.
    const std::vector<std::pair<std::wstring, DWORD_PTR>> expected = {
        {L"ALL", 4},    {L"AUDIO_CLIP", 195},          {L"FONT", 51},       {L"FUSION_SHADER", 314}, {L"GEOM", 50},
        {L"IMAGE", 49}, {L"MATERIAL_DEFINITION", 274}, {L"VIDEO_CLIP", 248}};
    EXPECT_EQ(entries, expected);
    std::wstring selected;
    box.GetLBText(box.GetCurSel(), selected);
    EXPECT_EQ(selected, L"ALL");
}

TEST_F(ReplaceRefsWizardTest, PropertiesOfTheTreeAreForObjectsOnly)
{
    OpenNames({L"a.scn", L"b.scn"});
    CTreeCtrl& tree = Page1().GetValidSelectionTree();
    const HTREEITEM root = tree.GetRootItem();
    const HTREEITEM type = tree.GetChildItem(root);
    const HTREEITEM object = tree.GetChildItem(type);
    struct SCase
    {
        const char* what;
        HTREEITEM item;
        bool enabled;
    };
    for (const SCase& c : {SCase{"root", root, false}, SCase{"type", type, false}, SCase{"object", object, true}}) {
        SCOPED_TRACE(c.what);
        // PrepareTreeMenu changes the entries of the menu it is given. Loading the resource anew
        // in each round keeps a greyed or default entry from carrying over to the next item.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(Page1::kMenuResource));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        Page1().PrepareTreeMenu(*popup, c.item);
        EXPECT_EQ((popup->GetMenuState(Page1::kCmdProperties, MF_BYCOMMAND) & MF_GRAYED) == 0, c.enabled);
        // GetDefaultItem returns -1, here as an unsigned value, when no entry is the default.
        EXPECT_EQ(popup->GetDefaultItem(0), c.enabled ? Page1::kCmdProperties : static_cast<UINT>(-1));

        // A double click remembers and answers 1 for an object only.
        tree.SelectItem(c.item);
        // The notification goes straight to the page, in the form the tree would send it to its
        // parent. It names no item, so the page depends on the selection made just before.
        NMHDR hdr;
        hdr.hwndFrom = tree.GetSafeHwnd();
        hdr.idFrom = Page1::IDC_TC_VALID_SELECTION;
        hdr.code = NM_DBLCLK;
        const LRESULT result =
            Page1().SendMessage(WM_NOTIFY, Page1::IDC_TC_VALID_SELECTION, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(result, c.enabled ? 1 : 0);
        EXPECT_EQ(Page1().GetRememberedItem() == c.item, c.enabled);
    }
}

// A right click remembers the item under the pointer and offers its properties.
TEST_F(ReplaceRefsWizardTest, TheTreeMenuOpensForTheItemUnderThePointer)
{
    OpenNames({L"a.scn", L"b.scn"});
    CTreeCtrl& tree = Page1().GetValidSelectionTree();
    const HTREEITEM scenes = tree.GetChildItem(tree.GetRootItem());
    // An item under a collapsed parent has no rectangle, and GetItemRect would fail for the scene
    // below.
    tree.Expand(scenes, TVE_EXPAND);
    Settle();
    for (const HTREEITEM item : {tree.GetChildItem(scenes), scenes}) {
        SCOPED_TRACE(tree.GetItemText(item));
        RECT rect{};
        ASSERT_TRUE(tree.GetItemRect(item, &rect, TRUE));
        // The middle of the item's text. It is in the tree's client coordinates and has to be
        // converted, because SetCursorPos expects screen coordinates.
        CPoint point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        tree.ClientToScreen(&point);
        ASSERT_TRUE(SetCursorPos(point.x, point.y));
        std::map<std::wstring, bool> states;
        // The hook must be in place before the notification is sent, because SendMessage returns
        // only after the menu has closed. It copies the entry states first and then closes the
        // popup, which lets the call go on.
        kez::ui::test::WhenPopupShows([&states](QMenu* popup) {
            states = kez::ui::test::PopupEntryStates(*popup);
            popup->close();
        });
        NMHDR hdr;
        hdr.hwndFrom = tree.GetSafeHwnd();
        hdr.idFrom = Page1::IDC_TC_VALID_SELECTION;
        hdr.code = NM_RCLICK;
        EXPECT_EQ(Page1().SendMessage(WM_NOTIFY, Page1::IDC_TC_VALID_SELECTION, reinterpret_cast<LPARAM>(&hdr)), 1);
        // Unlike the double click, a right click remembers a type item too. Its menu still opens,
        // with the Properties entry disabled.
        EXPECT_EQ(Page1().GetRememberedItem(), item);
        const bool object = Page1().GetItemRow(item) != nullptr;
        EXPECT_EQ(states, (std::map<std::wstring, bool>{{L"&Properties...", object}}));
    }
}

// How the wizard ends: the owner hears it once, and the sheet deletes itself with its pages.
TEST_F(ReplaceRefsWizardTest, FinishAndCancelTellTheOwnerAndEndTheSheet)
{
    struct SCase
    {
        const char* what;
        bool pair;
        UINT message;
        WPARAM wParam;
        std::vector<WPARAM> completions;
    };
    const SCase cases[] = {
        {"cancel", false, WM_COMMAND, IDCANCEL, {0}},
        {"close", false, WM_CLOSE, 0, {0}},
        {"finish", true, WM_COMMAND, ID_WIZFINISH, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Owner and replacements are shared by the rounds. Cleared here, they show only what this
        // way of ending the wizard has produced.
        owner.completions.clear();
        replacements.clear();
        OpenNames({L"a.scn", L"b.scn"});
        Search(L"ALL", false);
        if (c.pair) {
            // A disabled Finish does nothing.
            sheet->SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            Settle();
            EXPECT_TRUE(SheetAlive());
            EXPECT_TRUE(owner.completions.empty());
            // Finish needs at least one pair. This drop supplies it, and the pair is also the
            // single replacement expected after the sheet has ended.
            ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
            Settle();
            ASSERT_TRUE(FinishEnabled());
        }
        // Posted and not sent, so the sheet ends from the message loop and not inside a call made
        // through its own pointer.
        sheet->PostMessage(c.message, c.wParam, 0);
        ASSERT_TRUE(WaitSheetGone());
        Settle();
        EXPECT_EQ(owner.completions, c.completions);
        EXPECT_EQ(replacements.size(), c.pair ? 1u : 0u);
        for (CRow* row : selection)
            delete row;
        selection.clear();
    }
}

TEST_F(ReplaceRefsWizardTest, WithoutOwnerTheSheetEndsWithoutTelling)
{
    // The second argument leaves the sheet without an owner. Cancelling must then still end it,
    // while the fixture's owner hears nothing.
    OpenNames({L"a.scn"}, false);
    ASSERT_TRUE(SheetAlive());
    sheet->PostMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitSheetGone());
    EXPECT_TRUE(owner.completions.empty());
}

} // namespace
} // namespace kez::replacerefs::test

namespace kez::replacerefs::test {
namespace {

TEST_F(ReplaceRefsWizardTest, TheSheetShowsTheMainWindowsSmallIcon)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"Main", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    const HICON icon = LoadIcon(IDI_APPLICATION);
    main.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // The application's main window is replaced only while the sheet is created and is put back at
    // once, since `main` is a local object. The icon is compared afterwards, so the sheet must
    // have taken it over during creation.
    CWnd* previous = app->m_pMainWnd;
    app->m_pMainWnd = &main;
    OpenNames({L"a.scn"});
    app->m_pMainWnd = previous;
    ASSERT_TRUE(SheetAlive());
    EXPECT_EQ(sheet->SendMessage(WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));
    sheet->DestroyWindow();
    main.DestroyWindow();
}

} // namespace
} // namespace kez::replacerefs::test
