/*
 * Drives a search result view through gtest cases that check how server changes reach the rows it
 * found. Some cases alter objects through the engine and pump the message loop until the change
 * shows. Others post hand-made change records to the view's window, or ask a receiver directly
 * which changes it wants. In the cases that check rows, a search is first staged with prepared
 * rows, because changes are matched to rows by object id. Results are read back from row values,
 * cell backgrounds, images and the row count.
 */
#include "SearchResultFixture.h"

#include "ExploreTestIds.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/explore/list/ExploreListChangesApply.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kez::test::SearchResultFixture;
using kez::ui::test::RunLoopUntil;
using SRowMessage = IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged;
using SMessage = IVUpdateInDBEngineReceiverWin::SNewMessageBase;
using Receiver = CVExploreViewSearchResultBase::IVUpdateInDBEngineReceiverWin;

using kez::test::explore::kTypeScene;

// Adds to the base fixture the steps these cases share: waiting, reading marks, building rows,
// staging a search and posting records. The tests keep raw row pointers after handing the rows to
// the search, so those rows must stay in the view while a test still reads them.
class ExploreViewSearchResultChangesTest : public SearchResultFixture
{
protected:
    // Needed after engine calls, whose effect on the view comes in later through the message loop.
    // The condition is polled repeatedly, so it should only read state.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return RunLoopUntil(
            [&] {
                // In MFC, OnIdle returns non-zero while it wants another turn, so idle work is run
                // to its end before the condition is tested. The limit of 1000 keeps idle work
                // that never ends from blocking the timeout.
                for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
                }
                return condition();
            },
            timeoutMs);
    }
    // A null row or a cell without a matching colour yields false. An EXPECT_FALSE on it therefore
    // does not prove that the row is still listed; the tests check row values or the row count for
    // that.
    static bool HasBackground(const CRowForVListCtrl* row, unsigned int column, COLORREF colour)
    {
        CVListCtrlColor color;
        return row && row->GetColor(color, column, CVListCtrlColorInfo::kBackgroundColor, true) &&
               color.GetColor() == colour;
    }
    static bool IsMarked(const CRowForVListCtrl* row, unsigned int column)
    {
        return HasBackground(row, column, kez::explore::kChangedCellBackground);
    }
    // A found row of a server object with the columns the changes need.
    CRowFilesForVListCtrlIIS* FoundRow(std::uint16_t server, const CUUID& uuid, const std::wstring& name,
                                       unsigned short type, unsigned int folderLinks = 1)
    {
        // A row made by NewRow alone lacks the columns added below, and the receiver then refuses
        // changes such as 118, 113 and 124 for it. The starting values matter to the tests: rights
        // 0x222 differ from the 0x202 set later, and nobody holds the lock.
        CRowFilesForVListCtrlIIS* row = NewRow(server, name, type, 5, uuid);
        row->SetOrAddFolderLinkCount(folderLinks);
        row->AddAccessRights(0x222);
        row->AddOwnedBy(1, true);
        row->AddLockedBy(0, true);
        row->AddKeywordCount(0);
        row->SetOrAddKeywords({});
        return row;
    }
    // A search over this server alone that found the rows.
    void FoundBySingleServerSearch(std::initializer_list<CRowFilesForVListCtrlIIS*> rows)
    {
        // The order matters: the search must be started before a batch can belong to it, and
        // finishing comes last. Afterwards the view is attached and takes changes.
        StartSingleServerSearch();
        Batch(serverId, rows);
        Finished(serverId, 0);
    }
    // Looks only among the rows main holds itself. In a combined search it gives null even for a
    // row that main's list is showing.
    CRowFilesForVListCtrlIIS* Row(const CUUID& uuid) const { return main->FindRowByUUID(uuid); }
    // The placeholder text lets a wait or comparison on a name fail readably instead of
    // dereferencing a null row.
    std::wstring Name(const CUUID& uuid) const { return Row(uuid) ? Row(uuid)->GetName().GetText() : L"<gone>"; }

    // A change record as the distributor posts it.
    SRowMessage* Change(std::uint32_t code, std::uint32_t event, const CUUID& first, const CUUID& second,
                        const CUUID& third, const CRowFiles& row)
    {
        // Allocated on the heap because the record outlives this call: it is posted as a pointer,
        // and the receiving side deletes it.
        auto* message = new SRowMessage(row);
        message->serverId = serverId;
        message->para.kind = code;
        message->para.first = first;
        message->para.second = second;
        message->para.third = third;
        message->event = event;
        return message;
    }
    // Gives the record away, so the caller must not touch the pointer afterwards. An ASSERT here
    // leaves only this helper and not the test that called it.
    void Deliver(SMessage* message)
    {
        ASSERT_TRUE(::PostMessageW(main->GetSafeHwnd(), IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId,
                                   reinterpret_cast<WPARAM>(message), 0));
        // PostMessage returns before the record is handled; draining the queue makes the result
        // visible to the checks that follow.
        Drain();
    }
};

// Tells a folder's own name, which the row shows, from a file's own name, which differs from the
// name it has in a folder.
TEST_F(ExploreViewSearchResultChangesTest, ARenameOnTheServerRenamesTheRowAndMarksItsCell)
{
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    const std::vector<CUUID> files =
        AddFiles(folder, {File("old.scn", kTypeScene, 5), File("keep.scn", kTypeScene, 6)});
    FoundBySingleServerSearch({FoundRow(serverId, folder, L"shots", CRowFiles::kTypeFolder),
                               FoundRow(serverId, files[0], L"old.scn", kTypeScene),
                               FoundRow(serverId, files[1], L"keep.scn", kTypeScene)});
    ASSERT_TRUE(main->IsAttached());

    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->Rename(session, folder, "takes", error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return Name(folder) == L"takes"; }));
    EXPECT_TRUE(IsMarked(Row(folder), CRowFiles::eColName));
    EXPECT_FALSE(IsMarked(Row(files[0]), CRowFiles::eColName));
    // The name a file has in its folder stays when only its own name changes.
    ASSERT_TRUE(engine->Rename(session, files[0], "new.scn", error)) << error.GetText();
    // The rename before this should leave no trace to wait for. The rights change is made after
    // it, so once 0x202 shows, the rename has had its chance to alter the row.
    ASSERT_TRUE(engine->SetRights(session, files[0], 0x202, error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return Row(files[0])->GetAccessRights() == 0x202; }));
    EXPECT_EQ(Name(files[0]), L"old.scn");
    EXPECT_FALSE(IsMarked(Row(files[0]), CRowFiles::eColName));
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 3u);
}

// Follows the folder link count in both directions: 1 to 2 to 1 for the file linked twice, and 1
// to 0 for the other, which then counts as removed.
TEST_F(ExploreViewSearchResultChangesTest, ARemovedFileTurnsRedAndAFileLinkedElsewhereCountsDown)
{
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    const CUUID other = AddContainer(CUUID(), "other", 1);
    const std::vector<CUUID> files =
        AddFiles(folder, {File("gone.scn", kTypeScene, 5), File("both.scn", kTypeScene, 6)});
    FoundBySingleServerSearch(
        {FoundRow(serverId, files[0], L"gone.scn", kTypeScene), FoundRow(serverId, files[1], L"both.scn", kTypeScene)});
    // A second folder link counts in and changes the image.
    const int single = Row(files[1])->GetImageSmall();
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->AddLink(session, files[1], other, "both.scn", error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return Row(files[1])->GetFolderLinkCount() == 2; }));
    const int linked = Row(files[1])->GetImageSmall();
    EXPECT_NE(linked, single);

    // The same call has two outcomes: this file keeps its link in the first folder, while the next
    // one loses its only link.
    ASSERT_TRUE(engine->Remove(session, files[1], other, error)) << error.GetText();
    ASSERT_TRUE(engine->Remove(session, files[0], folder, error)) << error.GetText();
    // Both removals must have come in before the checks, so the condition asks for the red row and
    // the lowered count together.
    ASSERT_TRUE(WaitFor([&] {
        return HasBackground(Row(files[0]), 0, CVExploreViewSearchResultBase::kRemovedBackground) &&
               Row(files[1])->GetFolderLinkCount() == 1;
    }));
    // The removed file stays listed, without folder links.
    EXPECT_EQ(Row(files[0])->GetFolderLinkCount(), 0u);
    EXPECT_TRUE(IsMarked(Row(files[0]), CRowFiles::eColFolderLinks));
    EXPECT_TRUE(IsMarked(Row(files[1]), CRowFiles::eColFolderLinks));
    EXPECT_FALSE(HasBackground(Row(files[1]), 0, CVExploreViewSearchResultBase::kRemovedBackground));
    // Back to one folder: the image loses the linked state.
    EXPECT_NE(Row(files[1])->GetImageSmall(), linked);
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 2u);
}

// Shows that a move, unlike a removal from the only folder, neither colours the row as removed nor
// changes its name.
TEST_F(ExploreViewSearchResultChangesTest, AMoveOutOfTheSearchedFolderAndChangesOfOtherObjectsLeaveTheRowsAlone)
{
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    const CUUID target = AddContainer(CUUID(), "archive", 1);
    const std::vector<CUUID> files = AddFiles(folder, {File("moved.scn", kTypeScene, 5)});
    // Lies in the same folder but is left out of the found rows, so its rename has no row to act
    // on.
    const std::vector<CUUID> unseen = AddFiles(folder, {File("unseen.scn", kTypeScene, 5)});
    FoundBySingleServerSearch({FoundRow(serverId, files[0], L"moved.scn", kTypeScene)});

    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->MoveFile(session, files[0], folder, target, error)) << error.GetText();
    ASSERT_TRUE(engine->Rename(session, unseen[0], "renamed.scn", error)) << error.GetText();
    // A last change of the shown row tells when the earlier ones have been through.
    ASSERT_TRUE(engine->SetRights(session, files[0], 0x202, error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return Row(files[0])->GetAccessRights() == 0x202; }));
    EXPECT_EQ(Name(files[0]), L"moved.scn");
    EXPECT_FALSE(IsMarked(Row(files[0]), CRowFiles::eColName));
    EXPECT_TRUE(IsMarked(Row(files[0]), CRowFiles::eColAccessRights));
    EXPECT_FALSE(HasBackground(Row(files[0]), 0, CVExploreViewSearchResultBase::kRemovedBackground));
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 1u);
}

// Rows store ids for owner and keywords, and the cell texts are looked up by id. A rename must
// therefore change the text although no row value changes.
TEST_F(ExploreViewSearchResultChangesTest, KeywordAndUserNameChangesShowInTheirColumns)
{
    CVDBConstants::DBERROR error;
    std::int16_t keyword = 0;
    ASSERT_TRUE(engine->AddKeyword(session, "red", keyword, error)) << error.GetText();
    kez::engine::UserRecord user;
    user.name = "anna";
    user.groupId = 1;
    int userId = 0;
    ASSERT_TRUE(engine->AddUser(session, user, "Secret-123", userId, error)) << error.GetText();
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    const std::vector<CUUID> files = AddFiles(folder, {File("k.scn", kTypeScene, 5)});
    ASSERT_TRUE(engine->SetOwner(session, files[0], userId, error)) << error.GetText();
    ASSERT_TRUE(engine->SetObjectKeywords(session, files[0], {keyword}, error)) << error.GetText();
    // The caches know the new keyword and user once their additions have come in.
    ASSERT_TRUE(WaitFor([&] {
        return CVQZServersData::GetKeywordName(serverId, static_cast<unsigned short>(keyword)) == L"red" &&
               CVQZServersData::GetUserName(serverId, static_cast<unsigned short>(userId)) == L"anna";
    }));
    // FoundRow sets owner 1 and no keywords; both are replaced by the new ids before the row goes
    // into the search, so they count as found values and not as changes.
    CRowFilesForVListCtrlIIS* row = FoundRow(serverId, files[0], L"k.scn", kTypeScene);
    row->SetOwnedBy(static_cast<unsigned short>(userId), true);
    row->SetOrAddKeywords({static_cast<unsigned short>(keyword)});
    FoundBySingleServerSearch({row});
    main->GetListCtrl().DisplayColumn(CRowFiles::eColKeywords, false);
    ASSERT_EQ(Cell(*main, *row, CRowFiles::eColOwnerName), L"anna");
    ASSERT_EQ(Cell(*main, *row, CRowFiles::eColKeywords), L"red");

    ASSERT_TRUE(engine->RenameKeyword(session, keyword, "green", error)) << error.GetText();
    // AddUser returned the id in a separate variable, so it is put into the record that names the
    // user to update.
    user.id = userId;
    user.name = "berta";
    ASSERT_TRUE(engine->UpdateUser(session, user, nullptr, error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] {
        return Cell(*main, *row, CRowFiles::eColOwnerName) == L"berta" &&
               Cell(*main, *row, CRowFiles::eColKeywords) == L"green";
    }));
    // The rows keep their values; only the names they refer to changed.
    EXPECT_FALSE(IsMarked(row, CRowFiles::eColOwnerName));
    EXPECT_FALSE(IsMarked(row, CRowFiles::eColKeywords));
}

// With two servers searched, main only displays: the per-server view holds the row, finds it by id
// and applies the change, while main's list draws the same row object.
TEST_F(ExploreViewSearchResultChangesTest, TheCombinedViewTakesNothingButShowsWhatTheServersViewApplied)
{
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    const std::vector<CUUID> files = AddFiles(folder, {File("old.scn", kTypeScene, 5)});
    std::wstring otherName = L"Depot";
    StartSearchOver({{serverId, &serverName}, {kOtherServer, &otherName}});
    CRowFilesForVListCtrlIIS* row = FoundRow(serverId, files[0], L"old.scn", kTypeScene);
    Batch(serverId, {row});
    Finished(serverId, 0);
    CVExploreViewSearchResultServer* own = kez::explore::GetSearchResultServerView(explore, serverId);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(main->IsAttached());
    EXPECT_EQ(main->FindRowByUUID(files[0]), nullptr);
    ASSERT_TRUE(own->IsAttached());
    // The per-server pane is hidden: the combined list is the one changes are drawn in.
    EXPECT_EQ(own->GetListCtrlVisible(), &main->GetListCtrl());

    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetRights(session, files[0], 0x202, error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return row->GetAccessRights() == 0x202; }));
    // Pointer equality shows that the combined list holds the very row the server's view altered,
    // not a copy.
    EXPECT_EQ(main->GetListCtrl().GetRowAt(0), row);
    EXPECT_TRUE(IsMarked(row, CRowFiles::eColAccessRights));
}

// Asks IsWanted directly, with no record posted. One receiver is questioned before the search,
// during it and after the reset, so its answers must follow the view's current state and not that
// at construction.
TEST_F(ExploreViewSearchResultChangesTest, TheWantedTestFollowsModeCodeRowsAndColumns)
{
    const CUUID shown = NewUUID();
    const CUUID bare = NewUUID();
    const CUUID parent = NewUUID();
    const CUUID unknown = NewUUID();
    // Built without FoundRow, so it has a matching id but lacks the optional columns.
    CRowFilesForVListCtrlIIS* bareRow = NewRow(serverId, L"bare.scn", kTypeScene, 1, bare);
    Receiver receiver(main->m_hWnd, main);
    // Server 0, the default, means serverId; another value asks about a change from elsewhere.
    const auto wanted = [&](std::uint32_t code, const CUUID& first, const CUUID& second, std::uint16_t server = 0) {
        CKezDbI::SUpdateInDBEngine item;
        item.kind = code;
        item.first = first;
        item.second = second;
        return receiver.IsWanted(server ? server : serverId, item);
    };
    // Not bound yet: nothing.
    EXPECT_FALSE(wanted(103, shown, CUUID()));
    FoundBySingleServerSearch({FoundRow(serverId, shown, L"shown.scn", kTypeScene), bareRow,
                               FoundRow(serverId, parent, L"dir", CRowFiles::kTypeFolder)});

    struct SCase
    {
        std::uint32_t code;
        CUUID first;
        CUUID second;
        bool expected;
    };
    // The id that must match depends on the code. For 118 it is the first; for 110 the second, so
    // bare is found there although parent comes first. For 100 a shown parent is enough, and for
    // 101 either the parent or the removed object will do. The last codes are refused even though
    // they name shown rows.
    const SCase cases[] = {
        {103, shown, CUUID(), true},                                      // name: the row is enough
        {103, unknown, CUUID(), false},                                   // no row
        {118, shown, CUUID(), true},                                      // access rights the row holds
        {118, bare, CUUID(), false},                                      // a row without access rights
        {113, shown, CUUID(), true},                                      // locked by
        {113, bare, CUUID(), false},      {110, parent, bare, true},      // folder links: every found row holds them
        {117, shown, CUUID(), true},                                      // keywords
        {124, bare, CUUID(), false},                                      // owner
        {120, bare, CUUID(), true},                                       // deleted: the row is enough
        {100, parent, NewUUID(), true},                                   // a child of a shown folder
        {100, unknown, NewUUID(), false}, {101, parent, shown, true},     // the removed object is shown
        {101, parent, NewUUID(), true},                                   // its parent is shown
        {101, unknown, NewUUID(), false}, {102, CUUID(), CUUID(), false}, // moves are not taken
        {108, shown, shown, false},       {111, parent, shown, false},    {121, shown, CUUID(), false},
        {99, shown, CUUID(), false},      {132, shown, CUUID(), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(wanted(c.code, c.first, c.second), c.expected) << c.code;
    // Another server's change, and the combined mode, take nothing.
    EXPECT_FALSE(wanted(103, shown, CUUID(), kOtherServer));
    // Returns to the combined mode. The question below is the one the table's first case answered
    // with true.
    kez::explore::ResetSearchStatus(mainPane);
    EXPECT_FALSE(wanted(103, shown, CUUID()));
}

// Posts records directly, which fixes the exact code, ids and row data for each step. The steps
// build on each other: link count, lock and folder size carry over.
TEST_F(ExploreViewSearchResultChangesTest, PostedChangesAreAppliedByKindAndCode)
{
    const CUUID file = NewUUID();
    const CUUID folder = NewUUID();
    const CUUID gone = NewUUID();
    const CUUID corrupt = NewUUID();
    CRowFilesForVListCtrlIIS* fileRow = FoundRow(serverId, file, L"f.scn", kTypeScene);
    CRowFilesForVListCtrlIIS* folderRow = FoundRow(serverId, folder, L"dir", CRowFiles::kTypeFolder);
    // For a folder the size is its number of children; 2 leaves room to count down and up again.
    folderRow->SetSize(2);
    FoundBySingleServerSearch({fileRow, folderRow, FoundRow(serverId, gone, L"g.scn", kTypeScene),
                               FoundRow(serverId, corrupt, L"c.scn", kTypeScene)});

    // A second folder link changes the image; a third only marks the cell.
    const int imageBefore = fileRow->GetImageSmall();
    // Changes go into a copy, so the shown row keeps its old value until the record is applied.
    CRowFiles linked(*fileRow);
    linked.SetOrAddFolderLinkCount(2);
    Deliver(Change(110, SMessage::eNew, folder, file, CUUID(), linked));
    EXPECT_EQ(fileRow->GetFolderLinkCount(), 2u);
    EXPECT_TRUE(IsMarked(fileRow, CRowFiles::eColFolderLinks));
    const int imageLinked = fileRow->GetImageSmall();
    EXPECT_NE(imageLinked, imageBefore);
    linked.SetOrAddFolderLinkCount(3);
    Deliver(Change(110, SMessage::eNew, folder, file, CUUID(), linked));
    EXPECT_EQ(fileRow->GetFolderLinkCount(), 3u);
    // The image tells one folder from several, so going from 2 to 3 leaves it as it was.
    EXPECT_EQ(fileRow->GetImageSmall(), imageLinked);

    // A file change with the row's own values marks nothing.
    fileRow->SetColor(CVListCtrlColor(0xFFFFFF, true), CRowFiles::eColSizeAndType,
                      CVListCtrlColorInfo::kBackgroundColor);
    Deliver(Change(109, SMessage::eChanged, file, CUUID(), CUUID(), CRowFiles(*fileRow)));
    // The cell was given a white background just before, which a mark would have replaced.
    EXPECT_FALSE(IsMarked(fileRow, CRowFiles::eColSizeAndType));

    // A lock by a user fills both locked-by cells.
    CRowFiles locked(*fileRow);
    locked.SetLockedBy(1, true);
    Deliver(Change(113, SMessage::eChanged, file, CUUID(), CUUID(), locked));
    EXPECT_EQ(fileRow->GetColumn<unsigned short>(CRowFiles::eColLockedBy), 1);
    EXPECT_TRUE(IsMarked(fileRow, CRowFiles::eColLockedByName));
    // The record still says locked by 1, yet the row ends at 0: code 114 clears the lock whatever
    // the row data holds.
    Deliver(Change(114, SMessage::eChanged, file, CUUID(), CUUID(), locked));
    EXPECT_EQ(fileRow->GetColumn<unsigned short>(CRowFiles::eColLockedBy), 0);

    // A folder removed below a shown folder counts it down; a child created counts it up.
    Deliver(Change(101, SMessage::eRemoved, folder, NewUUID(), CUUID(), CRowFiles(*folderRow)));
    // The record carried a copy with size 2 and the row now has 1, so the view counts by itself
    // and does not take over the size. The next record carries 1 and leads to 2.
    EXPECT_EQ(folderRow->GetSizeAndType().m_ui64Size, 1u);
    Deliver(Change(100, SMessage::eNew, folder, NewUUID(), CUUID(), CRowFiles(*folderRow)));
    EXPECT_EQ(folderRow->GetSizeAndType().m_ui64Size, 2u);

    // A removed folder shown itself turns light red; a corrupt file red.
    Deliver(Change(101, SMessage::eRemoved, CUUID(), gone, CUUID(), CRowFiles(*folderRow)));
    // The row data sent was the folder's, so the row to colour is found through the ids in the
    // record.
    EXPECT_TRUE(HasBackground(Row(gone), 0, CVExploreViewSearchResultBase::kRemovedBackground));
    Deliver(Change(120, SMessage::eRemoved, corrupt, CUUID(), CUUID(), CRowFiles(*folderRow)));
    EXPECT_TRUE(HasBackground(Row(corrupt), 0, CVExploreViewSearchResultBase::kCorruptBackground));

    // A record that is no change, and one with an LPARAM, are deleted untouched.
    ASSERT_TRUE(::PostMessageW(main->GetSafeHwnd(), IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId,
                               reinterpret_cast<WPARAM>(new IVUpdateInDBEngineReceiverWin::SMessageTableDelete), 0));
    // Posted by hand because Deliver always sends an LPARAM of 0.
    ASSERT_TRUE(::PostMessageW(
        main->GetSafeHwnd(), IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId,
        reinterpret_cast<WPARAM>(Change(103, SMessage::eChanged, file, CUUID(), CUUID(), CRowFiles(*fileRow))), 1));
    Drain();
    // The coloured rows stay listed, and neither child records nor discarded ones add a row.
    EXPECT_EQ(main->GetListCtrl().GetRowCount(), 4u);
}

} // namespace
