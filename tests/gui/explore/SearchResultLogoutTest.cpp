// A logout from the server whose search result and folder the explorer shows: both go with
// the server.

#include "SearchResultFixture.h"

#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/toolbars/ExploreToolBarServersAndFolders.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/ComboBox.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kez::ui::test::RunLoopUntil;

// Builds the state a logout has to clear: the server attached to the folder tree, its folder
// selected and its path in the address combo. The search rows are added by the test itself through
// SearchWithRows.
class SearchResultLogoutTest : public kez::test::SearchResultFixture
{
protected:
    static constexpr unsigned short kTypeScene = 48;

    void SetUp() override
    {
        SearchResultFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Both the search object and the application's main window are process-wide, so the
        // earlier ones are kept for TearDown to put back.
        previousSearch = kez::explore::InstallExploreSearch();
        previousMain = app->m_pMainWnd;
        app->m_pMainWnd = mainFrame;
        tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
        bar = CVExploreToolBarServersAndFolders::Get(explore);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(tree->AttachServer(serverId, false));
        // Attaching does not mean the server is indexed yet; the loop runs until the tree counts
        // it, before a folder is added and selected.
        ASSERT_TRUE(RunLoopUntil([&] { return tree->GetIndexedServerCount() == 1; }));
        const CUUID shows = AddContainer(CUUID(), "Shows", 1);
        ASSERT_TRUE(tree->SelectFolderOrProject(serverId, shows, nullptr, CUUID()));
        ASSERT_TRUE(WaitForLoad());
        // Proves the starting point, so that the empty address after the logout means something.
        // With a server id of 7 the text would be 7:\Shows.
        ASSERT_EQ(Shown(), std::to_wstring(serverId) + L":\\Shows");
    }
    void TearDown() override
    {
        if (app)
            app->m_pMainWnd = previousMain;
        SearchResultFixture::TearDown();
        if (previousSearch)
            kez::shell::SetExploreSearch(previousSearch);
    }

    // What the address combo shows.
    std::wstring Shown() const
    {
        std::wstring text;
        // A button without a combo window gives an empty string, the same as an empty address.
        if (CComboBox* window = bar->GetAddressComboButton()->GetComboBox())
            window->GetWindowText(text);
        return text;
    }
    // A finished search of the server with this many rows.
    void SearchWithRows(int count)
    {
        StartSingleServerSearch();
        // Sends the rows in batches of at most 500. For 3456 rows that makes seven messages: six
        // full ones and a last one with take3000.scn to take3455.scn. A count of 0 sends no batch,
        // only the done and finished messages.
        for (int i = 0; i < count; i += 500) {
            auto* message = new CVMessageDBSearchExRowFiles;
            for (int j = i; j < count && j < i + 500; ++j)
                message->m_vecRows.push_back(NewRow(serverId, L"take" + std::to_wstring(j) + L".scn", kTypeScene, 10));
            Post(SDBSearchExMessages::m_stcuiAddRowFiles, serverId, reinterpret_cast<LPARAM>(message));
        }
        Done(serverId, count);
        Finished(serverId, 0);
    }

    kez::shell::IExploreSearch* previousSearch = nullptr;
    CWnd* previousMain = nullptr;
    CVExploreViewServersAndFolders* tree = nullptr;
    CVExploreToolBarServersAndFolders* bar = nullptr;
};

TEST_F(SearchResultLogoutTest, TheServersRowsAndItsAddressGoWithItsLogout)
{
    SearchWithRows(3456);
    ASSERT_EQ(main->GetListCtrl().GetRowCount(), 3456u);
    ASSERT_TRUE(main->IsServerMode());

    const unsigned short id = serverId;
    ASSERT_TRUE(mainFrame->LogOffServer(&id, false, false));
    // The condition never holds, so the loop simply runs for its whole limit and lets work queued
    // by the logout finish. The result is ignored on purpose.
    RunLoopUntil([] { return false; }, 50);
    // The connection went with the logout.
    connection.release();

    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 0u);
    EXPECT_EQ(main->GetListCtrl().GetItemCount(), 0);
    EXPECT_FALSE(main->IsServerMode());
    EXPECT_EQ(MainText(0), L"");
    EXPECT_EQ(Shown(), L"");
    // An empty text alone could hide an entry left in the drop-down list, so the entries are
    // counted as well.
    EXPECT_EQ(bar->GetAddressComboButton()->GetCount(), 0);
}

} // namespace
