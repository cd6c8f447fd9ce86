/*
 * Checks how the content list filters, selects and shows its rows, driven by a toolbar, menu
 * commands and a saved layout. The tests fill the list with six numbered objects, change the
 * toolbar or run a command, and then compare the listed rows, the counts, the status text and the
 * selection. The toolbar holds the wanted type and the folders flag; the list takes them over when
 * ApplyDisplayFilter or a command runs. The stored rows outlive the filtering, which is why hidden
 * rows can come back without a new fill.
 */
#include "ArchivesViewTestFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::test::ContentListTest;
using kez::test::ObjectRow;

// Objects 1 (folder), 2 (project), 3 and 4 (type 47), 5 (type 49), 6 (type 3).
class ContentListFilterTest : public ContentListTest
{
protected:
    void FillSample()
    {
        Fill({ObjectRow(1, 1), ObjectRow(2, 2), ObjectRow(3, 47), ObjectRow(4, 47), ObjectRow(5, 49), ObjectRow(6, 3)},
             6);
    }

    // Turns the listed UUIDs back into the numbers 1 to 6. A set loses the order, so the tests
    // that care about sorting look at Listed() itself.
    std::set<std::uint32_t> ListedIds() const
    {
        std::set<std::uint32_t> ids;
        for (const CUUID& uuid : Listed())
            for (std::uint32_t n = 1; n <= 6; ++n)
                if (uuid == CUUID(n))
                    ids.insert(n);
        return ids;
    }

    // The row is looked up in the current order of the list, so the object has to be listed at
    // that moment. A failed assertion ends this helper, not the calling test.
    void SelectObject(std::uint32_t n)
    {
        const std::vector<CUUID> listed = Listed();
        const auto it = std::find(listed.begin(), listed.end(), CUUID(n));
        ASSERT_NE(it, listed.end());
        view->GetList().SelectRowAt(static_cast<std::uint64_t>(it - listed.begin()), true, false);
    }

    std::set<std::uint32_t> SelectedIds() const
    {
        std::set<std::uint32_t> ids;
        CVListCtrl& list = view->GetList();
        // The search starts before the first row with -1 and ends when no further selected row is
        // found, which gives a negative index.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) {
            const CUUID uuid = static_cast<const CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(i)))->GetUUID();
            for (std::uint32_t n = 1; n <= 6; ++n)
                if (uuid == CUUID(n))
                    ids.insert(n);
        }
        return ids;
    }
};

TEST_F(ContentListFilterTest, TypeAndFoldersFlagAdmitTheRowsOfTheStore)
{
    // The actions build on each other: a type or a toggled flag stays in force until a later step
    // changes it. Action i belongs to step i of the table below, so both have to keep the same
    // length and order.
    const std::function<void(kez::test::CTestObjectTypeToolBar&)> typeTo[] = {
        [](auto& t) { t.SetType(47); }, [](auto& t) { t.SetType(49); },
        [](auto& t) { t.SetType(4); },  [](auto& t) { t.ToggleShowProjectsAndFolders(); },
        [](auto& t) { t.SetType(3); },  [](auto& t) { t.ToggleShowProjectsAndFolders(); },
        [](auto& t) { t.SetType(4); }};
    // With type 47 the rows are folder 1, project 2 and objects 3 and 4, hence 4 objects made of 1
    // project, 1 folder and 2 files. With projects and folders off the text shrinks to the files
    // alone, as in 4 files for objects 3 to 6.
    const struct
    {
        const char* step;
        std::set<std::uint32_t> listed;
        std::uint64_t folders;
        std::uint64_t projects;
        const wchar_t* text;
    } steps[] = {
        {"type 47", {1, 2, 3, 4}, 1, 1, L"4 objects (1 project, 1 folder, 2 files)"},
        {"type 47 to type 49 (none of 49 listed before)", {1, 2, 5}, 1, 1, L"3 objects (1 project, 1 folder, 1 file)"},
        {"back to all types", {1, 2, 3, 4, 5, 6}, 1, 1, L"6 objects (1 project, 1 folder, 4 files)"},
        {"projects and folders off", {3, 4, 5, 6}, 0, 0, L"4 files"},
        {"type 3 without folders", {6}, 0, 0, L"1 file"},
        {"projects and folders on again", {1, 2, 6}, 1, 1, L"3 objects (1 project, 1 folder, 1 file)"},
        {"all types again", {1, 2, 3, 4, 5, 6}, 1, 1, L"6 objects (1 project, 1 folder, 4 files)"},
    };
    FillSample();
    // All six have to be listed before the first step, or the steps would start from a list that
    // is already filtered.
    ASSERT_EQ(ListedIds().size(), 6u);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].step);
        typeTo[i](toolBar);
        view->ApplyDisplayFilter();
        EXPECT_EQ(ListedIds(), steps[i].listed);
        EXPECT_EQ(view->GetFolderCount(), steps[i].folders);
        EXPECT_EQ(view->GetProjectCount(), steps[i].projects);
        EXPECT_EQ(view->GetList().GetItemCount(), static_cast<int>(steps[i].listed.size()));
        // Filtering hides rows but does not drop them from the store, so the count stays at 6 even
        // in the step that lists object 6 alone.
        EXPECT_EQ(view->GetStoredRows().size(), 6u);
        EXPECT_EQ(PaneText(0), steps[i].text);
        // The view has to have taken over both settings, not merely produced a matching list.
        EXPECT_EQ(view->GetTypeFilter(), toolBar.GetObjectType());
        EXPECT_EQ(view->IsShowingFolders(), toolBar.IsShowProjectsAndFolders());
    }
}

TEST_F(ContentListFilterTest, FoldersOffAndOnRestoresThemAndKeepsTheSelectedObjects)
{
    FillSample();
    // Hiding folder 1 and project 2, which sort to the front, moves object 4 up by two rows. The
    // selection has to follow the object and not the row number.
    SelectObject(4);
    view->ExecuteCommand(CVArchivesView::kCmdShowProjectsAndFolders);
    EXPECT_FALSE(toolBar.IsShowProjectsAndFolders());
    EXPECT_EQ(ListedIds(), (std::set<std::uint32_t>{3, 4, 5, 6}));
    EXPECT_EQ(SelectedIds(), std::set<std::uint32_t>{4});
    view->ExecuteCommand(CVArchivesView::kCmdShowProjectsAndFolders);
    EXPECT_EQ(ListedIds(), (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SelectedIds(), std::set<std::uint32_t>{4});
    // Folders sort first again.
    EXPECT_EQ(Listed().front(), CUUID(2));
    // Project 2 stands before folder 1, so the order is not that of the numbers.
    EXPECT_EQ(Listed()[1], CUUID(1));
}

TEST_F(ContentListFilterTest, NothingChangesWithoutAShownItemOrAChange)
{
    FillSample();
    // The toolbar has not changed since the fill, so this call must leave all six rows listed.
    view->ApplyDisplayFilter();
    EXPECT_EQ(ListedIds().size(), 6u);
    view->ClearContent();
    toolBar.SetType(49);
    // With nothing shown there are no rows to filter, but the new type is still taken over for the
    // next content.
    view->ApplyDisplayFilter();
    EXPECT_EQ(view->GetTypeFilter(), 49);
    EXPECT_TRUE(Listed().empty());
    // Without a toolbar every row is admitted.
    links.toolBar = nullptr;
    FillSample();
    view->ApplyDisplayFilter();
    // Type 49 was in force until now; losing the toolbar has to reset it rather than leave it
    // behind.
    EXPECT_EQ(view->GetTypeFilter(), CVArchivesView::kTypeFilterAll);
    EXPECT_EQ(ListedIds().size(), 6u);
}

TEST_F(ContentListFilterTest, OpenAndTheMenuFollowTheSelection)
{
    FillSample();
    // A folder opens in the tree; an object does not.
    SelectObject(1);
    view->ExecuteCommand(CVArchivesView::kCmdOpen);
    SelectObject(3);
    view->ExecuteCommand(CVArchivesView::kCmdOpen);
    // The list holds exactly one entry, so opening object 3 added none.
    EXPECT_EQ(links.openedFolders, std::vector<CUUID>{CUUID(1)});

    CMenu menu;
    // The kind is the place in the tree whose content the list shows. Deleting an object
    // everywhere else needs both a second link and a folder as the place, so object 4 passes with
    // kind 6 but not with 3 or 4, and object 3 with its single link does not pass.
    const struct
    {
        const char* name;
        std::uint32_t object;
        std::uint32_t kind;
        bool deleteElsewhere;
        bool open;
        UINT defaultItem;
    } cases[] = {
        // Object 4 has two folder links, object 3 one, object 1 is a folder.
        {"object linked twice, in a folder", 4, 6, true, false, CVArchivesView::kCmdProperties},
        {"object linked twice, in the content view", 4, 3, false, false, CVArchivesView::kCmdProperties},
        {"object linked twice, in the entry points", 4, 4, false, false, CVArchivesView::kCmdProperties},
        {"object linked once", 3, 5, false, false, CVArchivesView::kCmdProperties},
        {"folder", 1, 6, false, true, CVArchivesView::kCmdOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links.kind = c.kind;
        SelectObject(c.object);
        // PrepareContextMenu alters the menu, for instance by removing the export entry, so each
        // case starts from a freshly loaded one.
        ASSERT_TRUE(menu.LoadMenu(CVArchivesView::kMenuResource));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        view->PrepareContextMenu(*popup);
        // For an id the popup lacks, GetMenuState returns 0xFFFFFFFF, which has the gray bit set.
        // An entry found not grayed is therefore also known to be present.
        const auto grayed = [&](UINT id) { return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
        EXPECT_EQ(!grayed(CVArchivesView::kCmdDeleteEverywhereElse), c.deleteElsewhere);
        EXPECT_EQ(!grayed(CVArchivesView::kCmdOpen), c.open);
        EXPECT_FALSE(grayed(CVArchivesView::kCmdCopy));
        EXPECT_FALSE(grayed(CVArchivesView::kCmdDelete));
        EXPECT_EQ(popup->GetDefaultItem(0, FALSE), c.defaultItem);
        // Nothing to export on the clipboard: the entry goes.
        EXPECT_EQ(popup->GetMenuState(CVArchivesView::kCmdExport, MF_BYCOMMAND), 0xFFFFFFFFu);
        menu.DestroyMenu();
    }
    // No selection: the row commands are grayed.
    view->GetList().DeselectAllRows();
    ASSERT_TRUE(menu.LoadMenu(CVArchivesView::kMenuResource));
    CMenu* popup = menu.GetSubMenu(0);
    view->PrepareContextMenu(*popup);
    // These commands act on a selected row, so all of them have to be grayed, including copy and
    // delete, which were available in every case above.
    for (UINT id : {CVArchivesView::kCmdCopy, CVArchivesView::kCmdDelete, CVArchivesView::kCmdProperties,
                    CVArchivesView::kCmdOpen, CVArchivesView::kCmdDeleteEverywhereElse})
        EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
    EXPECT_NE(popup->GetMenuState(CVArchivesView::kCmdShowProjectsAndFolders, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

} // namespace

namespace {

TEST_F(ContentListFilterTest, ViewTypeFollowsTheToolBarAndTheSavedLayout)
{
    FillSample();
    // From the menu: the list switches and the toolbar's button follows.
    view->ExecuteCommand(CVArchivesView::kCmdShowAsIcons);
    EXPECT_EQ(view->GetList().GetViewStyle(), static_cast<DWORD>(LVS_ICON));
    EXPECT_TRUE(toolBar.IsIconView());
    // Saved while the icon view is on, so that loading the layout later has something to change
    // back.
    view->SaveListLayout(L"layouts\\archives test");

    // From the toolbar's button, which has changed already.
    toolBar.ToggleViewType();
    // The button was toggled in the line before; the list has to follow it without toggling it a
    // second time.
    view->SetViewTypeFromToolBar(true);
    EXPECT_EQ(view->GetList().GetViewStyle(), static_cast<DWORD>(LVS_REPORT));
    EXPECT_FALSE(toolBar.IsIconView());

    // The saved layout brings the icon view back, and the button with it.
    view->LoadListLayout(L"layouts\\archives test");
    EXPECT_EQ(view->GetList().GetViewStyle(), static_cast<DWORD>(LVS_ICON));
    EXPECT_TRUE(toolBar.IsIconView());
    // No section: nothing is read.
    view->SetViewTypeFromToolBar(false);
    // No toggle came before this call, unlike the earlier one, and yet the button has to leave the
    // icon view together with the list.
    EXPECT_FALSE(toolBar.IsIconView());
    view->LoadListLayout(L"");
    EXPECT_EQ(view->GetList().GetViewStyle(), static_cast<DWORD>(LVS_REPORT));
}

} // namespace
