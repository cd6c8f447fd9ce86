/*
 * Checks the explorer's toolbars inside a running main frame: their buttons after a reset, the
 * pictures of the start buttons, the refusal to float and the toggles that outlive their buttons.
 * Four toolbars belong to the frame and are looked up by key through its panes manager, while the
 * search toolbar is created by the tests on the explorer frame. Button lists are compared as text
 * from DescribeButtons, so a changed id, class, style or caption shows up as a differing line.
 */
#include "ExploreToolBarsTestSupport.h"

#include "gui/explore/list/ExploreView.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/explore/toolbars/ExploreToolBarLayout.h"
#include "gui/explore/toolbars/ExploreToolBarMain.h"
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using kez::test::explore::DescribeButtons;
using Lines = std::vector<std::string>;

class ExploreToolBarsTest : public kez::test::explore::ExploreToolBarsFixture
{
};

TEST_F(ExploreToolBarsTest, EachToolBarHasItsButtonsAndControlsAfterItsReset)
{
    struct Case
    {
        UINT key;
        const char* className;
        Lines buttons;
    };
    // The lists are compared whole and in order, separators included. Id 33526 is the one button
    // described as hidden, and the visibility loop below relies on that same id.
    const Case cases[] = {
        {IDT_EXPLORE_MAIN,
         "CVExploreToolBarMain",
         {"33413 CMFCToolBarButton checkbox", "33524 CMFCToolBarButton checkbox", "separator",
          "33525 CMFCToolBarButton checkbox", "33526 CMFCToolBarButton checkbox hidden"}},
        {IDT_EXPLORE_FOLDERS_AND_FILES,
         "CVExploreToolBarFoldersAndFiles",
         {"33418 CVMFCToolbarLabel text 'Type:'", "33419 CVToolBarComboBoxButtonObjectTypes", "separator",
          "33420 CMFCToolBarButton checkbox checked", "separator", "33421 CMFCToolBarButton checkbox"}},
        {IDT_EXPLORE_QUICK_SEARCH,
         "CVExploreToolBarQuickSearch",
         {"33676 CVMFCToolbarLabel text 'Search in:'", "33677 CCbServerInToolBar", "33678 CVMFCToolBarComboBoxButtonCS",
          "33679 CMFCToolBarButton"}},
        {IDT_EXPLORE_LAYOUT,
         "CVExploreToolBarLayout",
         {"33422 CVMFCToolbarLabel text 'Layout:'", "33423 CFMFCToolBarComboBoxButton",
          "33424 CMFCToolBarButton text 'Save'", "33425 CMFCToolBarButton text 'Save as...'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBar(panes, c.key);
        // A failing ASSERT leaves the whole test, so the toolbars after a missing one are not
        // checked; the trace names the one it stopped at.
        ASSERT_NE(toolBar, nullptr);
        EXPECT_STREQ(toolBar->GetRuntimeClass()->m_lpszClassName, c.className);
        EXPECT_EQ(DescribeButtons(*toolBar), c.buttons);
        // Every button shows but the main toolbar's fourth.
        for (int i = 0; i < toolBar->GetCount(); ++i) {
            CMFCToolBarButton* button = toolBar->GetButton(i);
            // Separators are not skipped here: they need an action too, and it has to be visible.
            ASSERT_NE(button->GetAction(), nullptr);
            EXPECT_EQ(button->GetAction()->isVisible(), button->m_nID != 33526) << button->m_nID;
        }
        // A later reset builds the same controls anew.
        ASSERT_TRUE(toolBar->LoadToolBar(toolBar->GetResourceID(), 0, 0, TRUE));
        // Comparing with the same list also catches a reset that adds to the old buttons instead
        // of replacing them: the folders toolbar would then give twelve lines instead of six.
        EXPECT_EQ(DescribeButtons(*toolBar), c.buttons);
    }
}

TEST_F(ExploreToolBarsTest, TheSearchToolBarHasItsTypeAndTextCombos)
{
    CVExploreToolBarSearch toolBar;
    // The toolbar is a local object whose window has the explorer frame as its parent, so the test
    // destroys the window itself while both still exist.
    ASSERT_TRUE(toolBar.CreateEx(explore, 0x0810, 0x50002804, CRect(1, 1, 1, 1), IDT_EXPLORE_SEARCH));
    ASSERT_TRUE(toolBar.LoadToolBar(IDR_EXPLORE_SEARCH_TOOLBAR, 0, 0, TRUE));
    EXPECT_EQ(DescribeButtons(toolBar), (Lines{"33680 CFMFCToolBarComboBoxButton",
                                               "33681 CVMFCToolBarComboBoxButtonWhat", "33682 CMFCToolBarButton"}));
    CFMFCToolBarComboBoxButton* type = toolBar.GetSearchTypeComboButton();
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->GetCount(), 2);
    EXPECT_STREQ(type->GetItem(0), L"Freetext:");
    EXPECT_STREQ(type->GetItem(1), L"Name:");
    EXPECT_EQ(type->GetCurSel(), 0);
    EXPECT_EQ(toolBar.GetSearchKind(), CVExploreToolBarSearch::kKindFreeText);
    EXPECT_FALSE(toolBar.CanFloat());

    // The search form switches the type; a reset shows "Freetext:" again and keeps the kind.
    EXPECT_TRUE(toolBar.SetSearchType(false));
    EXPECT_EQ(type->GetCurSel(), 1);
    EXPECT_EQ(toolBar.GetSearchKind(), CVExploreToolBarSearch::kKindName);
    ASSERT_TRUE(toolBar.LoadToolBar(IDR_EXPLORE_SEARCH_TOOLBAR, 0, 0, TRUE));
    // The combo is fetched anew because the reset rebuilt the controls; the earlier `type` pointer
    // must not be used from here on.
    EXPECT_EQ(toolBar.GetSearchTypeComboButton()->GetCurSel(), 0);
    EXPECT_EQ(toolBar.GetSearchKind(), CVExploreToolBarSearch::kKindName);
    toolBar.DestroyWindow();
}

TEST_F(ExploreToolBarsTest, TheStartButtonsSwitchBetweenTheirStartAndCancelFaces)
{
    auto* quick = Bar<CVExploreToolBarQuickSearch>(IDT_EXPLORE_QUICK_SEARCH);
    ASSERT_NE(quick, nullptr);
    CVExploreToolBarSearch search;
    ASSERT_TRUE(search.CreateEx(explore, 0x0810, 0x50002804, CRect(1, 1, 1, 1), IDT_EXPLORE_SEARCH));
    ASSERT_TRUE(search.LoadToolBar(IDR_EXPLORE_SEARCH_TOOLBAR, 0, 0, TRUE));
    // Each strip holds the cancel face after the buttons' own pictures.
    EXPECT_EQ(quick->GetImages()->GetImageCount(), 5);
    EXPECT_EQ(search.GetImages()->GetImageCount(), 4);
    // Goes from the command id to the index and from there to the button, without a check, so the
    // id has to be on the toolbar when this is called.
    const auto image = [](CMFCToolBar& toolBar, UINT id) {
        return toolBar.GetButton(toolBar.CommandToIndex(id))->GetImage();
    };
    // Pictures count from 0. Of the quick search's 5 the start face is 3 and the cancel face 4,
    // the last one; of the search's 4 they are 2 and 3.
    EXPECT_EQ(image(*quick, ID_EXPLORE_QUICK_SEARCH_START), 3);
    EXPECT_EQ(image(search, ID_EXPLORE_SEARCH_START), 2);

    quick->ShowCancelImage();
    EXPECT_TRUE(search.ShowCancelImage());
    EXPECT_EQ(image(*quick, ID_EXPLORE_QUICK_SEARCH_START), 4);
    EXPECT_EQ(image(search, ID_EXPLORE_SEARCH_START), 3);
    quick->ShowStartImage();
    EXPECT_TRUE(search.ShowStartImage());
    EXPECT_EQ(image(*quick, ID_EXPLORE_QUICK_SEARCH_START), 3);
    EXPECT_EQ(image(search, ID_EXPLORE_SEARCH_START), 2);

    // Without the button there is nothing to show.
    ASSERT_TRUE(search.RemoveButton(search.CommandToIndex(ID_EXPLORE_SEARCH_START)));
    EXPECT_FALSE(search.ShowCancelImage());
    search.DestroyWindow();
    // The object outlives its window here, and the call has to report failure instead of relying
    // on the window.
    EXPECT_FALSE(search.ShowStartImage());
}

TEST_F(ExploreToolBarsTest, FloatingLeavesTheToolBarsDocked)
{
    for (const UINT key :
         {IDT_EXPLORE_MAIN, IDT_EXPLORE_FOLDERS_AND_FILES, IDT_EXPLORE_QUICK_SEARCH, IDT_EXPLORE_LAYOUT}) {
        SCOPED_TRACE(key);
        auto* toolBar = Bar<CVExploreToolBarsBase>(key);
        ASSERT_NE(toolBar, nullptr);
        EXPECT_TRUE(toolBar->CanFloat());
        EXPECT_TRUE(toolBar->DoesAllowDynInsertBefore());
        // FloatPane reports success although the toolbar stays docked, so its result does not tell
        // whether a toolbar floats; IsFloating does.
        EXPECT_TRUE(toolBar->FloatPane(CRect(100, 100, 400, 140)));
        EXPECT_FALSE(toolBar->IsFloating());
        ASSERT_NE(toolBar->GetToolBarWidget(), nullptr);
        EXPECT_FALSE(toolBar->GetToolBarWidget()->isFloatable());
        // Asking for the floating style afterwards must not make the Qt toolbar floatable either.
        toolBar->SetControlBarStyle(AFX_CBRS_FLOAT);
        EXPECT_FALSE(toolBar->GetToolBarWidget()->isFloatable());
    }
}

TEST_F(ExploreToolBarsTest, TheTogglesKeepTheirStateWithTheirButtons)
{
    auto* toolBar = Bar<CVExploreToolBarFoldersAndFiles>(IDT_EXPLORE_FOLDERS_AND_FILES);
    ASSERT_NE(toolBar, nullptr);
    // Reads the checked bit from the button's style, not from the toolbar's own state, so the
    // paired expectations below compare two separate places.
    const auto checked = [toolBar](UINT id) {
        return (toolBar->GetButtonStyle(toolBar->CommandToIndex(id)) & TBBS_CHECKED) != 0;
    };
    EXPECT_TRUE(toolBar->IsShowProjectsAndFolders());
    EXPECT_FALSE(toolBar->IsIconView());

    // A toggle returns the new state: projects and folders start on and give false, the icon view
    // starts off and gives true.
    EXPECT_FALSE(toolBar->ToggleShowProjectsAndFolders());
    EXPECT_FALSE(toolBar->IsShowProjectsAndFolders());
    EXPECT_FALSE(checked(ID_EXPLORE_PROJECTS_AND_FOLDERS));
    EXPECT_TRUE(toolBar->ToggleViewType());
    EXPECT_TRUE(toolBar->IsIconView());
    EXPECT_TRUE(checked(ID_EXPLORE_VIEW_TYPE));

    // The frame's commands reach the toolbar, and the view type reaches the list.
    CVExploreView* list = CVExploreView::GetFromFrame(explore);
    ASSERT_NE(list, nullptr);
    // The list's mode is remembered instead of assumed, since the test only needs the command to
    // flip it.
    const bool listIcons = list->IsIconView();
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_PROJECTS_AND_FOLDERS, 0);
    EXPECT_TRUE(toolBar->IsShowProjectsAndFolders());
    EXPECT_TRUE(checked(ID_EXPLORE_PROJECTS_AND_FOLDERS));
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_VIEW_TYPE, 0);
    EXPECT_FALSE(toolBar->IsIconView());
    EXPECT_FALSE(checked(ID_EXPLORE_VIEW_TYPE));
    EXPECT_NE(list->IsIconView(), listIcons);

    // A reset shows the kept state; the state stays with the toolbar.
    toolBar->ToggleViewType();
    ASSERT_TRUE(toolBar->LoadToolBar(toolBar->GetResourceID(), 0, 0, TRUE));
    EXPECT_TRUE(checked(ID_EXPLORE_PROJECTS_AND_FOLDERS));
    EXPECT_TRUE(checked(ID_EXPLORE_VIEW_TYPE));

    // Without its button a toggle keeps its state.
    ASSERT_TRUE(toolBar->RemoveButton(toolBar->CommandToIndex(ID_EXPLORE_VIEW_TYPE)));
    // The state was on, so a toggle that still flipped it would return false here.
    EXPECT_TRUE(toolBar->ToggleViewType());
    EXPECT_TRUE(toolBar->IsIconView());
}

} // namespace
