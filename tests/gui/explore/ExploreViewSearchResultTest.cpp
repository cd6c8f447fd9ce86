/*
 * Checks the combined search result view and the views of single servers by sending them the
 * messages of a search: progress, row batches, found counts and ends. What they make of these is
 * read back from the status bar, the lists, the column headers and the calls recorded in the run.
 * A single-server search binds the combined view itself to the server, while StartSearchOver gives
 * the servers it is handed panes of their own. Rows are allocated here and given away with their
 * batch. The combined list then owns them, and the lists of single servers show the same objects.
 */
#include "SearchResultFixture.h"

#include "ExploreTestIds.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Beep.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using kez::test::SearchResultFixture;

using kez::test::explore::kTypeScene;
constexpr std::uint16_t kThirdServer = 202;

class ExploreViewSearchResultTest : public SearchResultFixture
{
protected:
    // The pointers refer to strings of the fixture, so they stay good for the whole case.
    std::vector<std::pair<std::uint16_t, const std::wstring*>> ThreeServers()
    {
        return {{serverId, &serverName}, {kOtherServer, &otherName}, {kThirdServer, &thirdName}};
    }
    CVExploreViewSearchResultServer* ServerView(std::uint16_t id)
    {
        return kez::explore::GetSearchResultServerView(explore, id);
    }
    // Gives null for a server without a pane, which is how the cases see that a pane was taken
    // down.
    CWnd* ServerPane(std::uint16_t id) { return CVExploreFrame::GetPaneSearchResultServer(explore, id); }

    std::wstring otherName = L"Depot";
    std::wstring thirdName = L"Vault";
};

TEST_F(ExploreViewSearchResultTest, TheViewsAreMadeForBothPaneKindsWithTheirColumns)
{
    // Before a search the combined view has the server id 0. A search over several servers makes
    // it 255, and one over a single server gives it that server's id.
    EXPECT_EQ(main->GetServerId(), 0);
    CVListCtrl& list = main->GetListCtrl();
    EXPECT_EQ(list.GetColumnDefinitions().size(), 21u);
    EXPECT_TRUE(list.OwnsRows());
    // The 13 ids here and the 8 hidden ones below add up to the 21 definitions, so a column added
    // to the view belongs in one of the two lists.
    for (std::int32_t id : {2, 5, 4, 26, 6, 8, 9, 12, 14, 16, 17, 18, 20})
        EXPECT_TRUE(list.IsColumnDisplayed(id)) << id;
    for (std::int32_t id : {10, 19, 21, 22, 23, 24, 1, 25})
        EXPECT_FALSE(list.IsColumnDisplayed(id)) << id;
    EXPECT_EQ(list.GetColumnSets().size(), 2u);
    EXPECT_EQ(Header(*main, 26), L"Server");
    EXPECT_FALSE(list.GetColumn(2)->m_bRemovable);
    EXPECT_TRUE(list.GetColumn(5)->m_bRemovable);

    // A per-server view takes the combined view's layout and never owns the rows.
    main->GetListCtrl().DisplayColumn(25, false);
    // Column 25 was displayed before this call because the start of the search makes the views of
    // the servers, and they copy the layout the combined view has by then.
    StartSearchOver({{kOtherServer, &otherName}, {kThirdServer, &thirdName}});
    CVExploreViewSearchResultServer* other = ServerView(kOtherServer);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetListCtrl().OwnsRows());
    EXPECT_TRUE(other->GetListCtrl().IsColumnDisplayed(25));
    EXPECT_EQ(other->GetServerId(), kOtherServer);
    EXPECT_EQ(*other->GetServerName(), otherName);
    EXPECT_EQ(Text(ServerPane(kOtherServer), 0), L"Preparing search...");
    std::wstring caption;
    ServerPane(kOtherServer)->GetWindowText(caption);
    EXPECT_EQ(caption, L"Search result 'Depot'");
}

// Follows pane 0 through its stages: preparing, processed, found, found with retrieved, and at the
// end the number of files.
TEST_F(ExploreViewSearchResultTest, ASearchOverOneServerBindsTheCombinedViewAndCountsThatServer)
{
    StartSingleServerSearch();
    EXPECT_EQ(MainText(0), L"Preparing search...");
    std::wstring caption;
    mainPane->GetWindowText(caption);
    EXPECT_EQ(caption, L"Search result 'Studio'");
    ASSERT_TRUE(main->IsServerMode());

    Progress(serverId, 50);
    EXPECT_EQ(MainText(0), L"50 objects processed");
    const CUUID first = NewUUID();
    Batch(serverId, {NewRow(serverId, L"a.scn", kTypeScene, 10, first), NewRow(serverId, L"b.scn", kTypeScene, 20)});
    EXPECT_TRUE(main->IsAttached());
    // Compares pointers: the lookup has to give the list's own row object, not an equal one.
    EXPECT_EQ(main->FindRowByUUID(first), main->GetListCtrl().GetRowAt(0));
    // The server has found 3 objects but only 2 rows have arrived, so the view must go on
    // retrieving. The third row alone does not end this either, the end message does.
    Done(serverId, 3);
    EXPECT_EQ(MainText(0), L"3 objects found");
    EXPECT_TRUE(main->IsRetrieving());
    Batch(serverId, {NewRow(serverId, L"c.scn", kTypeScene, 30)});
    EXPECT_EQ(MainText(0), L"3 objects found / 3 retrieved");
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0], std::make_pair(serverId, 3u));

    // The hook captures the fixture, so it is taken out again right after the one call it is meant
    // to watch.
    kez::ui::SetBeepHook([this](UINT) { ++beeps; });
    Finished(serverId, 0);
    kez::ui::SetBeepHook({});
    EXPECT_TRUE(main->IsFinished());
    EXPECT_FALSE(main->IsRetrieving());
    EXPECT_EQ(MainText(0), L"3 files");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(main->GetListCtrl().GetItemCount(), 3);
    EXPECT_EQ(Header(*main, 2), L"Name (3)");
    EXPECT_TRUE(explore->GetSearchResultsServerManager().GetPanes().empty());

    // A new search lets the receivers go and empties the view.
    kez::explore::ResetSearchStatus(mainPane);
    EXPECT_FALSE(main->IsAttached());
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 0u);
    // The lookup must forget the row together with the list. The list owned the row, so a stale
    // hit would point to deleted memory.
    EXPECT_EQ(main->FindRowByUUID(first), nullptr);
    EXPECT_EQ(MainText(0), L"");
    EXPECT_EQ(Header(*main, 2), L"Name (0)");
}

TEST_F(ExploreViewSearchResultTest, ASearchOverThreeServersSumsTheCountsAndEachPaneShowsItsOwn)
{
    StartSearchOver(ThreeServers());
    ASSERT_EQ(main->GetServerId(), 255);
    for (const auto& [id, name] : ThreeServers())
        ASSERT_NE(ServerView(id), nullptr) << id;

    Progress(serverId, 10);
    Progress(kOtherServer, 20);
    Progress(kThirdServer, 5);
    EXPECT_EQ(MainText(0), L"35 objects processed");
    // A progress message carries the server's count so far and not an increment. The 15 replaces
    // the earlier 10, so the sum goes from 10 + 20 + 5 = 35 to 15 + 20 + 5 = 40.
    Progress(serverId, 15);
    EXPECT_EQ(MainText(0), L"40 objects processed");
    EXPECT_EQ(Text(ServerPane(serverId), 0), L"15 objects processed");
    EXPECT_EQ(Text(ServerPane(kOtherServer), 0), L"20 objects processed");

    // Both pointers are kept to compare addresses below: the list of a server has to show the very
    // row that went into the combined list.
    CRowFilesForVListCtrlIIS* ours = NewRow(serverId, L"ours.scn", kTypeScene, 10);
    CRowFilesForVListCtrlIIS* theirs = NewRow(kOtherServer, L"theirs.scn", kTypeScene, 20);
    Batch(serverId, {ours});
    Batch(kOtherServer, {theirs});
    // Before the server-side search ends the combined text counts the processed objects.
    EXPECT_EQ(MainText(0), L"40 objects processed / 2 retrieved");
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 2u);
    ASSERT_EQ(ServerView(kOtherServer)->GetListCtrl().GetRowCount(), 1u);
    EXPECT_EQ(ServerView(kOtherServer)->GetListCtrl().GetRowAt(0), theirs);
    EXPECT_EQ(ServerView(serverId)->GetListCtrl().GetRowAt(0), ours);
    EXPECT_EQ(ServerView(kThirdServer)->GetListCtrl().GetRowCount(), 0u);
    // Only views in server mode follow the server's changes.
    EXPECT_FALSE(main->IsAttached());
    EXPECT_TRUE(ServerView(serverId)->IsAttached());

    Done(serverId, 1);
    Done(kOtherServer, 1);
    // The found counts add up as the servers report them, 1 + 1 = 2, with the third server still
    // searching.
    EXPECT_EQ(main->GetFoundTotal(), 2u);
    EXPECT_EQ(Text(ServerPane(kOtherServer), 0), L"1 object found");

    // Each server's end: the per-server pane gets the kind's text, the combined view beeps.
    struct SEnd
    {
        std::uint16_t server;
        std::uint32_t kind;
        const wchar_t* text;
    };
    const SEnd ends[] = {
        {serverId, 0, L"kept"},
        {kOtherServer, 1, L"Search has been canceled"},
        {kThirdServer, 3, L"Search failed (critical error)"},
    };
    kez::ui::SetBeepHook([this](UINT) { ++beeps; });
    for (const SEnd& end : ends) {
        // The preset text shows whether an end writes pane 1 at all. Kind 0 has to leave it alone,
        // the other kinds replace it.
        kez::explore::GetStatusBarOfResultPane(ServerPane(end.server))->SetPaneText(1, L"kept");
        Finished(end.server, end.kind);
        EXPECT_EQ(Text(ServerPane(end.server), 1), end.text) << end.server;
        EXPECT_TRUE(ServerView(end.server)->IsFinished());
    }
    kez::ui::SetBeepHook({});
    // One beep for each server that ended, whether its search succeeded, was canceled or failed.
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(Text(ServerPane(serverId), 0), L"1 file");
    // The combined pane has one text for all servers, so the last end that brings a text wins,
    // here that of the third server.
    EXPECT_EQ(MainText(1), L"Search failed (critical error)");
    EXPECT_EQ(run.finished.size(), 3u);

    // The next search takes the per-server panes down before the rows go.
    StartSearchOver({{kOtherServer, &otherName}});
    EXPECT_EQ(ServerPane(serverId), nullptr);
    EXPECT_EQ(ServerPane(kThirdServer), nullptr);
    ASSERT_NE(ServerView(kOtherServer), nullptr);
    // The server searched again has a pane, but none of the rows of the run before. Those belonged
    // to the combined list, which is empty as well.
    EXPECT_EQ(ServerView(kOtherServer)->GetListCtrl().GetRowCount(), 0u);
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 0u);
    EXPECT_EQ(MainText(0), L"Starting search");
}

// Server 0 stands for no server. Counts and rows sent under it must not reach any total, list or
// text, and a payload that does not fit its message must be refused in the same way.
TEST_F(ExploreViewSearchResultTest, MessagesWithoutServerOrWithAForeignPayloadChangeNothing)
{
    StartSearchOver({{kOtherServer, &otherName}});
    // The rows of a batch for server 0 are deleted (the leak check sees them otherwise).
    Batch(0, {NewRow(0, L"lost.scn", kTypeScene, 1), NewRow(0, L"lost2.scn", kTypeScene, 2)});
    Progress(0, 7);
    Done(0, 7);
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 0u);
    EXPECT_EQ(main->GetTotals().m_ui64Files, 0u);
    EXPECT_EQ(main->GetFoundTotal(), 0u);
    EXPECT_TRUE(run.done.empty());
    EXPECT_EQ(MainText(0), L"Starting search");

    // Payloads of another type, and none.
    Post(SDBSearchExMessages::m_stcuiAddRowFiles, kOtherServer,
         reinterpret_cast<LPARAM>(new CVMessageDBSearchExProgressInfo(3)));
    auto* rows = new CVMessageDBSearchExRowFiles;
    rows->m_vecRows.push_back(NewRow(kOtherServer, L"x.scn", kTypeScene, 1));
    // Nothing here deletes the batch once it is posted. A receiver that refuses it for its type
    // still has to free it together with the row inside.
    Post(SDBSearchExMessages::m_stcuiProgress, kOtherServer, reinterpret_cast<LPARAM>(rows));
    Post(SDBSearchExMessages::m_stcuiDone, kOtherServer, 0);
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 0u);
    EXPECT_EQ(MainText(0), L"Starting search");

    // Cleared so that only the reports of the next call count. Unlike the counts above, an end
    // without a server must not pass silently.
    KezDebug::GetRecordingErrorReportUi().Reset();
    Finished(0, 1);
    EXPECT_GE(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

TEST_F(ExploreViewSearchResultTest, BatchTextsFollowTheFoundAndRetrievedCounts)
{
    // One object found: the one-object text.
    StartSingleServerSearch();
    // The found count goes out before the rows. Without it the batch text would still speak of
    // processed objects.
    Done(serverId, 1);
    Batch(serverId, {NewRow(serverId, L"only.scn", kTypeScene, 1)});
    EXPECT_EQ(MainText(0), L"1 object found / 1 retrieved");

    // Progress texts of one and of several objects.
    struct SProgress
    {
        std::int32_t processed;
        const wchar_t* text;
    };
    // Only the count 1 takes the singular, and 1234 shows that thousands are grouped. Progress
    // also sets the text again after the found count has come.
    for (const SProgress& step : {SProgress{1, L"1 object processed"}, SProgress{1234, L"1,234 objects processed"}}) {
        Progress(serverId, step.processed);
        EXPECT_EQ(MainText(0), step.text);
    }
}

TEST_F(ExploreViewSearchResultTest, TheItemCountFollowsEveryThousandRowsAndTheEnd)
{
    StartSingleServerSearch();
    // 15 batches of 100 rows make 1500. The control's item count is raised at the full thousand,
    // and the other 500 rows show up in it only with the end of the search.
    for (int batch = 0; batch < 15; ++batch) {
        auto* message = new CVMessageDBSearchExRowFiles;
        for (int i = 0; i < 100; ++i)
            message->m_vecRows.push_back(NewRow(serverId, L"f.scn", kTypeScene, 1));
        Post(SDBSearchExMessages::m_stcuiAddRowFiles, serverId, reinterpret_cast<LPARAM>(message));
    }
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 1500u);
    EXPECT_EQ(main->GetListCtrl().GetItemCount(), 1000);
    Finished(serverId, 0);
    EXPECT_EQ(main->GetListCtrl().GetItemCount(), 1500);
}

TEST_F(ExploreViewSearchResultTest, TheHeadersCarryTheTotals)
{
    StartSingleServerSearch();
    // The sizes 5 and 7 of the folder and the project are there to be left out. The two files give
    // 2048 + 1024 = 3072 bytes, which is 3.00 KB, while a sum over all four rows would read 3.01
    // KB.
    CRowFilesForVListCtrlIIS* folder = NewRow(serverId, L"shots", CRowFiles::kTypeFolder, 5);
    CRowFilesForVListCtrlIIS* project = NewRow(serverId, L"film", CRowFiles::kTypeProject, 7);
    CRowFilesForVListCtrlIIS* file = NewRow(serverId, L"a.scn", kTypeScene, 2048);
    file->SetOrAddFolderLinkCount(3);
    file->AddReferences(4);
    Batch(serverId, {folder, project, file, NewRow(serverId, L"b.scn", kTypeScene, 1024)});
    Finished(serverId, 0);
    // Projects, folders and files together; the sizes of files only.
    EXPECT_EQ(Header(*main, 2), L"Name (4)");
    EXPECT_EQ(Header(*main, 5), L"Size (3.00 KB)");
    EXPECT_EQ(Header(*main, 20), L"Folder links (4)");
    EXPECT_EQ(Header(*main, 22), L"References (4)");
    EXPECT_EQ(main->GetTotals().m_ui64Projects, 1u);
    EXPECT_EQ(main->GetTotals().m_ui64Folders, 1u);
}

TEST_F(ExploreViewSearchResultTest, TheCombinedPaneShowsTheEndOfEachServersSearch)
{
    StartSingleServerSearch();
    struct SCase
    {
        std::uint32_t kind;
        std::uint32_t error;
        std::wstring text;
    };
    // The library's text of an error detail, as the form's end of a server gives it.
    const std::wstring busyText = L"Search failed (" + std::to_wstring(-5) + L")";
    // Kind 4 has two texts: without an error detail the busy text, with one the text of the
    // detail. The detail 0x0FFFFFFB is read as a signed number of 28 bits, 0x0FFFFFFB - 0x10000000
    // = -5. Kind 9 is there as one the view has no text for.
    const SCase cases[] = {
        {1, 0, L"Search has been canceled"},
        {2, 0, L"Search failed (session could not be acquired)"},
        {3, 0, L"Search failed (critical error)"},
        {4, 0, L"Search failed (server busy - try again)"},
        {4, 0x0FFFFFFBu, busyText},
        {9, 0, L"Search failed (unknown error)"},
    };
    kez::ui::SetBeepHook([this](UINT) { ++beeps; });
    for (const SCase& c : cases) {
        Finished(serverId, c.kind, c.error);
        EXPECT_EQ(MainText(1), c.text) << c.kind;
    }
    // Kind 0 keeps the text of pane 1.
    Finished(serverId, 0);
    kez::ui::SetBeepHook({});
    EXPECT_EQ(MainText(1), L"Search failed (unknown error)");
    // The six cases and the end of kind 0 make seven. Index 4 of the errors is the fifth case, the
    // one with the detail.
    EXPECT_EQ(beeps, 7);
    ASSERT_EQ(run.errors.size(), 7u);
    EXPECT_EQ(run.errors[4], -5);
}

TEST_F(ExploreViewSearchResultTest, AServerThatIsGoneIsReportedByNameOrHandle)
{
    kez::test::MessageBoxResponder boxes(IDOK);
    // Neither 0 nor 255 names a single server, so the answer is null without any message.
    EXPECT_EQ(main->CheckServerAvailable(0), nullptr);
    EXPECT_EQ(main->CheckServerAvailable(255), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_NE(main->CheckServerAvailable(serverId), nullptr);

    EXPECT_EQ(main->CheckServerAvailable(71), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server with server handle '71' is not available anymore.");
    // This gives the view a name for the id, so the next message can name the server instead of
    // its handle.
    main->SetSearchServer(kOtherServer, &otherName);
    EXPECT_EQ(main->CheckServerAvailable(kOtherServer), nullptr);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server 'Depot' is not available anymore.");
}

TEST_F(ExploreViewSearchResultTest, TheRequestFollowsTheDisplayedColumns)
{
    // All three start as true, so that a false afterwards proves the call has written it.
    bool count = true;
    bool names = true;
    bool parent = true;
    // The pointer leads to flags the view keeps. It is read again after the second request below
    // and must then show the new value, which is why the old one is copied into a variable of its
    // own.
    const std::uint32_t* kept = main->GetFilePoolRequest(&count, &names, &parent);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, main->GetRequestFlags());
    EXPECT_TRUE(count);
    EXPECT_FALSE(names);
    EXPECT_FALSE(parent);
    // The false is not a request to hide: showing the columns 25 and 19 is what makes the next
    // request ask for the parent and the names.
    main->GetListCtrl().DisplayColumn(25, false);
    main->GetListCtrl().DisplayColumn(19, false);
    main->GetListCtrl().RemoveColumn(17);
    const std::uint32_t before = *kept;
    main->GetFilePoolRequest(&count, &names, &parent);
    EXPECT_TRUE(parent);
    EXPECT_TRUE(names);
    EXPECT_NE(*kept, before);
}

TEST_F(ExploreViewSearchResultTest, EmptyFilesAreColouredWhenTheRequestAskedForSizesOrChecksums)
{
    StartSingleServerSearch();
    // The flags stand for a request that asked for sizes and checksums. They are set before the
    // batch, because the rows are expected to have their colours as soon as they are in the list.
    main->SetRequestFlags(CVExploreViewSearchResultMain::kRequestSizes |
                          CVExploreViewSearchResultMain::kRequestChecksums);
    CRowFilesForVListCtrlIIS* empty = NewRow(serverId, L"empty.scn", kTypeScene, 0);
    CRowFilesForVListCtrlIIS* full = NewRow(serverId, L"full.scn", kTypeScene, 9);
    // The folder has size 0 like the empty file. It must stay uncoloured because it is no file.
    CRowFilesForVListCtrlIIS* folder = NewRow(serverId, L"dir", CRowFiles::kTypeFolder, 0);
    Batch(serverId, {empty, full, folder});
    // Counts a row as coloured only if it reports a background of its own and that background is
    // the one for empty files.
    const auto coloured = [](const CRowForVListCtrl* row) {
        CVListCtrlColor color;
        return row->GetColor(color, 0, CVListCtrlColorInfo::kBackgroundColor, true) &&
               color.GetColor() == CVExploreViewSearchResultMain::kEmptyFileBackground;
    };
    EXPECT_TRUE(coloured(empty));
    EXPECT_FALSE(coloured(full));
    EXPECT_FALSE(coloured(folder));
}

TEST_F(ExploreViewSearchResultTest, TheIconViewUsesTheCombinedViewsLargeIcons)
{
    EXPECT_FALSE(kez::explore::IsResultListIconView(mainPane));
    main->DoSwitchView();
    EXPECT_TRUE(kez::explore::IsResultListIconView(mainPane));
    EXPECT_EQ(main->GetListCtrl().GetImageList(LVSIL_NORMAL), main->GetImageListLarge());
    // A new per-server pane follows the combined view's mode and borrows its icons.
    StartSearchOver({{kOtherServer, &otherName}});
    // This server was not part of the search, so its pane is made here, while the combined view is
    // already in icon mode.
    ASSERT_NE(kez::explore::GetSearchResultServerPane(explore, kThirdServer, &thirdName, true), nullptr);
    CVExploreViewSearchResultServer* third = ServerView(kThirdServer);
    EXPECT_TRUE(third->IsIconView());
    EXPECT_EQ(third->GetImageListLarge(), main->GetImageListLarge());
    EXPECT_EQ(third->GetListCtrl().GetImageList(LVSIL_NORMAL), main->GetImageListLarge());
    EXPECT_FALSE(ServerView(kOtherServer)->IsIconView());
    main->DoSwitchView();
    EXPECT_EQ(main->GetListCtrl().GetImageList(LVSIL_NORMAL), nullptr);
    EXPECT_EQ(main->GetMenuBitmapCount(), 10u);
}

TEST_F(ExploreViewSearchResultTest, TheSelectionIsCountedInPaneOne)
{
    StartSingleServerSearch();
    Batch(serverId, {NewRow(serverId, L"a.scn", kTypeScene, 1), NewRow(serverId, L"b.scn", kTypeScene, 2)});
    Finished(serverId, 0);
    CVListCtrl& list = main->GetListCtrl();
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(MainText(1), L"1 object selected");
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(MainText(1), L"2 objects selected");
    // Index -1 addresses every row at once, as in the list view control, so both rows lose their
    // selection.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(MainText(1), L"No object selected");
}

TEST_F(ExploreViewSearchResultTest, ClosingTheFrameAfterASearchOfSeveralServersFreesEveryRowOnce)
{
    StartSearchOver(ThreeServers());
    Batch(serverId, {NewRow(serverId, L"a.scn", kTypeScene, 1)});
    Batch(kOtherServer, {NewRow(kOtherServer, L"b.scn", kTypeScene, 1)});
    // Only one of the three servers ends. The frame is closed while the other two searches are
    // still open in the views.
    Finished(serverId, 0);
    ASSERT_EQ(main->GetListCtrl().GetRowCount(), 2u);
    // The tear-down closes the main frame with its panes while they show the rows: the
    // sanitizers see a row freed twice or never.
}

} // namespace
