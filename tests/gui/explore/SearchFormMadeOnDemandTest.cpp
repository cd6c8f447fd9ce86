#include "ExploreViewFixture.h"

#include "base/abstractdata/RowServer.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/search/ExploreViewSearch.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/ExplorePanes.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTabBar>

namespace {

using kez::ui::test::RunLoopUntil;

// The search pane makes its form only when it is first seen or asked for, so that the
// console's start does not pay for a form nobody looks at.
class SearchFormMadeOnDemandTest : public kez::test::ExploreViewFixture
{
protected:
    void SetUp() override
    {
        ExploreViewFixture::SetUp();
        previousSearch = kez::explore::InstallExploreSearch();
        previousMain = app->m_pMainWnd;
        app->m_pMainWnd = mainFrame;
        pane = CVExploreFrame::GetDockablePaneSearch(explore);
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override
    {
        app->m_pMainWnd = previousMain;
        ExploreViewFixture::TearDown();
        kez::shell::SetExploreSearch(previousSearch);
    }

    static std::size_t ServerRows(CVExploreViewSearch& form)
    {
        std::size_t count = 0;
        auto* list = dynamic_cast<CVListCtrl*>(form.GetDlgItem(CVExploreViewSearch::kIdLcServers));
        for (std::size_t i = 0; list && i < list->GetRowCount(); ++i)
            count += dynamic_cast<CRowServer*>(list->GetRowAt(i)) ? 1 : 0;
        return count;
    }

    kez::shell::IExploreSearch* previousSearch = nullptr;
    CWnd* previousMain = nullptr;
    CVExploreDockablePaneSearch* pane = nullptr;
};

TEST_F(SearchFormMadeOnDemandTest, TheFormWaitsBehindItsTabAndComesWhenSeen)
{
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    // Behind the servers-and-folders tab nobody sees the pane: no form yet, but one is there to
    // be had, and status questions make none.
    EXPECT_EQ(pane->GetInnerWindow(), nullptr);
    EXPECT_TRUE(search.HasSearchForm());
    EXPECT_FALSE(search.IsSearchRunning());
    EXPECT_EQ(search.GetSearchFormWindow(), nullptr);
    search.OnSearchPaneShown();
    EXPECT_EQ(pane->GetInnerWindow(), nullptr);

    pane->ActivatePane();
    ASSERT_TRUE(RunLoopUntil([&] { return CVExploreViewSearch::GetFromExploreFrame(explore) != nullptr; }));
    CVExploreViewSearch* form = CVExploreViewSearch::GetFromExploreFrame(explore);
    EXPECT_EQ(search.GetSearchFormWindow(), form->GetSafeHwnd());
    // The server logged in before the form is listed once, also when its login's message comes late.
    EXPECT_EQ(ServerRows(*form), 1u);
    form->SendMessage(CKezDbServerList::m_msgAttachServer, serverId, 0);
    EXPECT_EQ(ServerRows(*form), 1u);
}

// The user's click on the Search tab makes the tab current without hiding or showing any
// window; the form comes with the tab all the same, its controls shown, also when the frame
// has long noted the pane as visible behind the other tab.
TEST_F(SearchFormMadeOnDemandTest, TheFormShowsWhenItsTabIsFirstClicked)
{
    mainFrame->MoveWindow(0, 0, 1280, 800);
    ASSERT_TRUE(RunLoopUntil([&] { return explore->GetWidget()->isVisible(); }));
    mainFrame->UpdatePaneActivity();
    RunLoopUntil([] { return false; }, 50);
    ASSERT_EQ(pane->GetInnerWindow(), nullptr);
    QTabBar* tabs = nullptr;
    int searchTab = -1;
    for (QTabBar* bar : explore->GetMainWindowWidget()->findChildren<QTabBar*>()) {
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i) {
            if (bar->tabText(i) == QStringLiteral("Search")) {
                tabs = bar;
                searchTab = i;
            }
        }
    }
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(tabs->currentIndex(), searchTab);
    tabs->setCurrentIndex(searchTab);
    ASSERT_TRUE(RunLoopUntil([&] { return CVExploreViewSearch::GetFromExploreFrame(explore) != nullptr; }));
    CVExploreViewSearch* form = CVExploreViewSearch::GetFromExploreFrame(explore);
    ASSERT_TRUE(RunLoopUntil([&] { return form->GetWidget() && form->GetWidget()->isVisible(); }));
    // The type and where rows stand open at the form's top, every group below collapsed.
    for (UINT id : {2915u, 2916u, 2914u, 2967u, 2917u, 2918u}) {
        CWnd* control = form->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(control, nullptr) << id;
        ASSERT_NE(control->GetWidget(), nullptr) << id;
        EXPECT_TRUE(control->GetWidget()->isVisible()) << id;
        EXPECT_GT(control->GetWidget()->height(), 0) << id;
    }
    EXPECT_EQ(ServerRows(*form), 1u);
}

TEST_F(SearchFormMadeOnDemandTest, ASearchAskedForMakesTheForm)
{
    EXPECT_EQ(pane->GetInnerWindow(), nullptr);
    ASSERT_TRUE(kez::shell::GetExploreSearch().SetUpSearch(serverId, CUUID(), L"", false, nullptr));
    CVExploreViewSearch* form = CVExploreViewSearch::GetFromExploreFrame(explore);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetFormServerId(), serverId);
    EXPECT_EQ(ServerRows(*form), 1u);
}

} // namespace
