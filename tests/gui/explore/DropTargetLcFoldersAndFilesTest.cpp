#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"

#include "DropTestSupport.h"
#include "ExploreTestIds.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/win/Messages.h"
#include "gui/explore/list/ExploreView.h"
#include "support/MessageBoxResponder.h"
#include "support/PopupTestSupport.h"
#include "support/RecordingWindowTarget.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace kez::test::drops;
using kez::ui::test::RunLoopUntil;

using kez::test::explore::kTypeImage;
using kez::test::explore::kTypeScene;

// The list of Studio's folder "shots" (holding "sub", "proj", two images and a scene),
// with its drop target driven directly.
class ListDropTest : public DropServersTest
{
protected:
    // Builds the folder on the server first and loads the list from it afterwards, because the
    // list is compared with a fixed number of rows. The three files are added through an engine
    // session of their own that is closed before the list loads.
    void SetUp() override
    {
        DropServersTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so control returns here even
        // when the servers did not come up. Without this check the lines below would work on
        // members that were never set.
        if (HasFatalFailure())
            return;
        view = CVExploreView::GetFromFrame(explore);
        ASSERT_NE(view, nullptr);
        // Lies beside "shots" at the top level and therefore has no row in the list. It serves as
        // the parent of dragged rows that are meant to come from another folder.
        elsewhere = studio.AddFolder(CUUID(), "elsewhere");
        shots = studio.AddFolder(CUUID(), "shots");
        sub = studio.AddFolder(shots, "sub");
        proj = studio.AddProject(shots, "proj");
        ASSERT_FALSE(elsewhere.IsNull() || shots.IsNull() || sub.IsNull() || proj.IsNull());
        CVDBConstants::DBERROR error;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "drop test";
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        // Two files share the image type and one is a scene, so a.png has both a partner it can
        // overwrite and a neighbour it cannot.
        std::vector<kez::engine::NewFileRecord> files(3);
        const std::pair<const char*, std::uint16_t> named[] = {
            {"a.png", kTypeImage}, {"b.png", kTypeImage}, {"c.scn", kTypeScene}};
        for (std::size_t i = 0; i < 3; ++i) {
            files[i].name = named[i].first;
            files[i].type = named[i].second;
            files[i].size = 10;
        }
        // The ids are taken over by position: the first belongs to a.png, the second to b.png, the
        // third to c.scn. The names a, b and c in the tests depend on that order.
        std::vector<CUUID> uuids;
        ASSERT_TRUE(engine->AddFiles(session, shots, files, uuids, error)) << error.GetText();
        engine->CloseSession(session, true);
        ASSERT_EQ(uuids.size(), 3u);
        a = uuids[0];
        b = uuids[1];
        c = uuids[2];

        view->LoadInternal(Studio(), shots, true, false, false, 4, 4);
        // Loading goes on after LoadInternal returns, so the event loop runs and OnIdle is called
        // by hand until the view reports that it is done. Rows looked up earlier might not be
        // there yet.
        ASSERT_TRUE(RunLoopUntil(
            [this] {
                app->OnIdle(0);
                return !view->IsLoading();
            },
            20000));
        // Marks the loaded folder as a plain folder and not a project. The case that refuses a
        // project dropped below the rows is about this state.
        view->SetFolderIsPlainFolder(true);
        // The five rows are sub, proj, a.png, b.png and c.scn. A different count means that
        // loading failed or that a row was added which the hit tests do not expect.
        ASSERT_EQ(List().GetItemCount(), 5);
        // Hit tests need the list laid out at a size of its own.
        view->MoveWindow(0, 0, 600, 400);
        List().MoveWindow(0, 0, 600, 400);
    }

    CVListCtrl& List() { return view->GetListCtrl(); }
    // Searches the rows one by one, so the tests do not depend on how the list sorts them. Rows
    // that are not CRowFiles are passed over, and -1 means that the object has no row. At uses the
    // result unchecked, so its callers have to name a loaded object.
    int Index(const CUUID& uuid)
    {
        for (std::size_t i = 0; i < List().GetRowCount(); ++i)
            if (const auto* row = dynamic_cast<const CRowFiles*>(List().GetRowAt(i)); row && row->GetUUID() == uuid)
                return static_cast<int>(i);
        return -1;
    }
    // The middle of the object's row; a point below every row for the null UUID.
    CPoint At(const CUUID& uuid)
    {
        RECT rect{};
        if (uuid.IsNull()) {
            // Starts from the last row and goes 10 below its bottom edge: if that row ends at 100,
            // the point is at 110. The list is 400 high, which leaves free space under its five
            // rows.
            List().GetItemRect(List().GetItemCount() - 1, &rect, LVIR_BOUNDS);
            return CPoint(rect.left + 5, rect.bottom + 10);
        }
        List().GetItemRect(Index(uuid), &rect, LVIR_BOUNDS);
        // Stays 5 inside the left edge and halfway down the row; a row from 20 to 40 gives 30. The
        // distance from the upper and lower edge keeps the point from hitting a neighbouring row.
        return CPoint(rect.left + 5, (rect.top + rect.bottom) / 2);
    }
    // Makes a row of Studio whose parent is whatever the caller claims. The file a really lies in
    // "shots", yet with elsewhere as its parent it counts as coming from another folder, since the
    // target judges by the dragged row.
    CRowFiles Dragged(const CUUID& uuid, const std::wstring& name, unsigned short type, const CUUID& from)
    {
        return FileRow(Studio(), uuid, name, type, from);
    }

    // Plays enter and then over with the same object, keys and point, and returns the effect of
    // the second call. The drag stays open afterwards: a caller that does not drop has to call
    // OnDragLeave, or the highlight remains for the next case.
    DROPEFFECT Over(QMimeData& data, DWORD keys, CPoint point)
    {
        COleDataObject object(&data);
        target.OnDragEnter(&List(), &object, keys, point);
        return target.OnDragOver(&List(), &object, keys, point);
    }
    // Hovers first, because OnDropEx is given the effect that hovering produced, as in a real
    // drag. All three effects are allowed by the source, so the keys and the target alone decide.
    // The value returned is that of OnDropEx, not the hover effect.
    DROPEFFECT Drop(QMimeData& data, DWORD keys, CPoint point)
    {
        COleDataObject object(&data);
        const DROPEFFECT effect = Over(data, keys, point);
        return target.OnDropEx(&List(), &object, effect, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, point);
    }

    CVExploreView* view = nullptr;
    // One target serves all cases of a test, so anything it keeps from one drag would show up in
    // the next.
    CVDropTargetLcFoldersAndFiles target;
    // All of these except elsewhere and shots have a row in the list; shots is the folder the list
    // itself shows.
    CUUID elsewhere, shots, sub, proj, a, b, c;
};

// Each case hovers only and never drops. The table pairs the effect with the highlighted row,
// since a drop can be allowed without a highlight when it goes to the list's own folder.
TEST_F(ListDropTest, DraggingServerObjectsShowsTheEffectOfEachPlaceAndKey)
{
    // Nothing with these two ids is created on the server. The effect therefore has to come from
    // the dragged rows themselves.
    const CUUID folderX("0BADF00D-0000-4000-8000000000000011");
    const CUUID projectY("0BADF00D-0000-4000-8000000000000012");
    struct SCase
    {
        const char* what;
        std::vector<CRowFiles> rows;
        // Chooses the server name under which the rows are offered: names[1] when set, names[0]
        // otherwise. The rows of such cases carry server id 0, so the name is what tells that they
        // are foreign.
        bool fromDepot;
        CUUID over; // null: below the rows
        DWORD keys;
        DROPEFFECT effect;
        CUUID highlighted; // null: none
    };
    // In the dragged rows type 1 is a folder and type 2 a project, while a server's root is type 2
    // with a null UUID. As an example of a traced case, a.png from shots over c.scn finds a scene
    // under an image; the target falls back to the list's folder, which is the file's own, and so
    // the effect is none with no highlight.
    const SCase cases[] = {
        {"a file from elsewhere links",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         DROPEFFECT_LINK,
         CUUID()},
        {"Ctrl copies",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         MK_CONTROL,
         DROPEFFECT_COPY,
         CUUID()},
        {"Shift moves",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         MK_SHIFT,
         DROPEFFECT_MOVE,
         CUUID()},
        {"Alt links", {Dragged(a, L"a.png", kTypeImage, elsewhere)}, false, CUUID(), MK_ALT, DROPEFFECT_LINK, CUUID()},
        {"Ctrl+Shift copies",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         MK_CONTROL | MK_SHIFT,
         DROPEFFECT_COPY,
         CUUID()},
        {"back into its own folder is refused",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         CUUID(),
         kNoKey,
         DROPEFFECT_NONE,
         CUUID()},
        {"into a sub-folder of its folder",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         sub,
         kNoKey,
         DROPEFFECT_LINK,
         sub},
        {"onto a file of its type offers the overwrite",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         b,
         kNoKey,
         DROPEFFECT_COPY,
         b},
        {"onto a file of another type is its folder",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         c,
         kNoKey,
         DROPEFFECT_NONE,
         CUUID()},
        {"onto itself is its folder",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         a,
         kNoKey,
         DROPEFFECT_NONE,
         CUUID()},
        {"folders move whatever the keys",
         {Dragged(folderX, L"X", 1, elsewhere)},
         false,
         CUUID(),
         MK_CONTROL,
         DROPEFFECT_MOVE,
         CUUID()},
        {"a project never goes into a folder",
         {Dragged(projectY, L"Y", 2, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         DROPEFFECT_NONE,
         CUUID()},
        {"a project goes into a project",
         {Dragged(projectY, L"Y", 2, elsewhere)},
         false,
         proj,
         kNoKey,
         DROPEFFECT_MOVE,
         proj},
        {"from another server copies",
         {FileRow(0, a, L"a.png", kTypeImage, elsewhere)},
         true,
         CUUID(),
         kNoKey,
         DROPEFFECT_COPY,
         CUUID()},
        {"a server root goes nowhere",
         {FileRow(0, CUUID(), L"Depot", 2, CUUID())},
         true,
         sub,
         kNoKey,
         DROPEFFECT_NONE,
         CUUID()},
        {"nothing dragged", {}, false, sub, kNoKey, DROPEFFECT_NONE, CUUID()},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        std::unique_ptr<QMimeData> data = OfferFiles(test.fromDepot ? names[1] : names[0], test.rows);
        EXPECT_EQ(Over(*data, test.keys, At(test.over)), test.effect);
        // The control reports -1 when no row is highlighted, which is what a null UUID in the
        // table stands for.
        EXPECT_EQ(List().GetDropHighlight(), test.highlighted.IsNull() ? -1 : Index(test.highlighted));
        // Ends the drag without a drop. This has to clear the highlight by itself, and it also
        // gives the next case a fresh start.
        target.OnDragLeave(&List());
        EXPECT_EQ(List().GetDropHighlight(), -1);
    }
}

// Covers the offers that are not objects of a server, where copying is the only effect besides
// none. The same payloads are offered again after the list has moved to the top level, to show
// that the place decides too.
TEST_F(ListDropTest, ImportsArchivesDesktopFilesAndKeywordsShowTheirEffects)
{
    const std::string file = MakeFile("drop-one.txt");
    // Offered under the path of the archive instead of a server name, with the last argument
    // marking it as such. The row has no parent folder, so no target can be mistaken for its own
    // folder.
    std::unique_ptr<QMimeData> fromArchive =
        OfferFiles(L"/archives/take.kza", {Dragged(a, L"a.png", kTypeImage, CUUID())}, true);
    std::unique_ptr<QMimeData> archives = OfferArchives({L"/archives/take.kza"});
    std::unique_ptr<QMimeData> desktop = OfferDesktopFiles({file});
    // Both keyword payloads hold the same keyword and differ only in the server name. A different
    // effect for them can therefore only come from comparing that name with the list's server.
    ClipboardUtility::CClipboardKezKeywords studioKeywords(names[0], 0);
    studioKeywords.AddRow(CRowKeyword(7));
    std::unique_ptr<QMimeData> keywords = Offer(studioKeywords);
    ClipboardUtility::CClipboardKezKeywords depotKeywords(names[1], 0);
    depotKeywords.AddRow(CRowKeyword(7));
    std::unique_ptr<QMimeData> foreignKeywords = Offer(depotKeywords);
    auto garbage = std::make_unique<QMimeData>();
    // Puts a few bytes under the real files format, so the target recognises the format but gets
    // no rows out of it. It must then refuse the drop even over a folder that would accept
    // objects.
    garbage->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezFiles()), QByteArray("\xff\xff\xff\x7f", 4));

    struct SCase
    {
        const char* what;
        QMimeData* data;
        bool selectFirst;
        CUUID over;
        DROPEFFECT effect;
        CUUID highlighted;
    };
    const SCase cases[] = {
        {"objects out of an archive onto a folder", fromArchive.get(), false, sub, DROPEFFECT_COPY, sub},
        {"objects out of an archive onto a file go to the list's folder", fromArchive.get(), false, c, DROPEFFECT_COPY,
         CUUID()},
        {"an archive onto a project", archives.get(), false, proj, DROPEFFECT_COPY, proj},
        {"an archive below the rows", archives.get(), false, CUUID(), DROPEFFECT_COPY, CUUID()},
        {"desktop files onto a folder", desktop.get(), false, sub, DROPEFFECT_COPY, sub},
        {"desktop files onto a file", desktop.get(), false, a, DROPEFFECT_COPY, CUUID()},
        {"keywords without a selection", keywords.get(), false, a, DROPEFFECT_NONE, CUUID()},
        {"keywords onto selected files", keywords.get(), true, a, DROPEFFECT_COPY, CUUID()},
        {"keywords of another server", foreignKeywords.get(), true, a, DROPEFFECT_NONE, CUUID()},
        {"undecodable objects", garbage.get(), false, sub, DROPEFFECT_NONE, CUUID()},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        // Index -1 addresses all rows, so this clears the selection left by the case before.
        // Keywords depend on the selection, and a leftover one would turn the expected none into a
        // copy.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        if (test.selectFirst)
            List().SetItemState(Index(a), LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(Over(*test.data, kNoKey, At(test.over)), test.effect);
        EXPECT_EQ(List().GetDropHighlight(), test.highlighted.IsNull() ? -1 : Index(test.highlighted));
        target.OnDragLeave(&List());
    }

    // At the server's top level nothing is the list's folder.
    view->LoadInternal(Studio(), CUUID(), true, false, false, 4, 4);
    // The top level is loaded like the folder before, so the view has to finish before its folder
    // is asked for.
    ASSERT_TRUE(RunLoopUntil(
        [this] {
            app->OnIdle(0);
            return !view->IsLoading();
        },
        20000));
    // Over the same free area these files gave a copy as long as "shots" was loaded. Now the
    // list's folder is null and there is no row under the pointer, so no destination is left.
    EXPECT_EQ(Over(*desktop, kNoKey, At(CUUID())), DROPEFFECT_NONE);
    EXPECT_EQ(Over(*archives, kNoKey, At(CUUID())), DROPEFFECT_NONE);
}

// Drops without the right button, where no menu stands between the drop and the operation. What
// the recorder caught is compared field by field: source server, target server, target folder,
// dragged rows and target row.
TEST_F(ListDropTest, LeftDropsHandTheirOperationOver)
{
    CRecordingOperations operations;
    struct SCase
    {
        const char* what;
        std::vector<CRowFiles> rows;
        bool fromDepot;
        CUUID over;
        DWORD keys;
        EExploreOperation operation;
        CUUID targetFolder;
        // Set only when a file is overwritten. The target folder is then still the list's folder,
        // so b appears here and shots in targetFolder; dropping on sub is the opposite, with sub
        // as the folder and no row.
        CUUID targetRow;
    };
    const CUUID folderX("0BADF00D-0000-4000-8000000000000011");
    const SCase cases[] = {
        {"no key links",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         EExploreOperation::eLink,
         shots,
         CUUID()},
        {"Ctrl duplicates",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         MK_CONTROL,
         EExploreOperation::eDuplicate,
         shots,
         CUUID()},
        {"Shift moves into the folder under the pointer",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         sub,
         MK_SHIFT,
         EExploreOperation::eMove,
         sub,
         CUUID()},
        {"folders move",
         {Dragged(folderX, L"X", 1, elsewhere)},
         false,
         proj,
         kNoKey,
         EExploreOperation::eMove,
         proj,
         CUUID()},
        {"another server's file is copied over",
         {FileRow(0, a, L"a.png", kTypeImage, elsewhere)},
         true,
         CUUID(),
         kNoKey,
         EExploreOperation::eDeployDirectCopy,
         shots,
         CUUID()},
        {"a file onto one of its type overwrites it",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         b,
         kNoKey,
         EExploreOperation::eOverwriteFile,
         shots,
         b},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        // The recorder is shared by the cases, so it is emptied for each one; otherwise the check
        // for exactly one operation would fail from the second case on.
        operations.opened.clear();
        std::unique_ptr<QMimeData> data = OfferFiles(test.fromDepot ? names[1] : names[0], test.rows);
        // The drop reports none even when hovering showed a link, copy or move. In OLE a reported
        // move tells the source to remove its data, while here the opened operation does the whole
        // work.
        EXPECT_EQ(Drop(*data, test.keys, At(test.over)), DROPEFFECT_NONE);
        EXPECT_EQ(List().GetDropHighlight(), -1);
        ASSERT_EQ(operations.opened.size(), 1u);
        const SRecorded& seen = operations.opened.front();
        EXPECT_EQ(seen.operation, test.operation);
        // The source server is found through the offered name: the row of the Depot case has
        // server id 0, yet the operation must carry Depot's id.
        EXPECT_EQ(seen.serverId, test.fromDepot ? Depot() : Studio());
        EXPECT_EQ(seen.targetServerId, Studio());
        EXPECT_EQ(seen.targetFolder, test.targetFolder);
        EXPECT_EQ(seen.rows, std::vector<CUUID>{test.rows.front().GetUUID()});
        EXPECT_EQ(seen.targetRow, test.targetRow);
    }

    // A header that counts a file over a server's root: the root goes to no operation.
    operations.opened.clear();
    std::unique_ptr<QMimeData> mismatched = OfferMismatched(names[0], Dragged(a, L"a.png", kTypeImage, elsewhere),
                                                            FileRow(Studio(), CUUID(), names[0], 2, CUUID()));
    // Hovering answers with the link that one file from another folder gets, so it goes by the
    // header. Only the drop looks at the row behind it and finds a root, which is why the shown
    // effect and the result differ here.
    EXPECT_EQ(Over(*mismatched, kNoKey, At(CUUID())), DROPEFFECT_LINK);
    Drop(*mismatched, kNoKey, At(CUUID()));
    EXPECT_TRUE(operations.opened.empty());

    // Archives: objects out of one, and only the first of several whole ones.
    operations.opened.clear();
    std::unique_ptr<QMimeData> fromArchive =
        OfferFiles(L"/archives/take.kza", {Dragged(a, L"a.png", kTypeImage, CUUID())}, true);
    Drop(*fromArchive, kNoKey, At(sub));
    std::unique_ptr<QMimeData> archives = OfferArchives({L"/archives/first.kza", L"/archives/second.kza"});
    Drop(*archives, kNoKey, At(CUUID()));
    // The recorder is not emptied between the two drops, so entry 0 belongs to the objects out of
    // take.kza and entry 1 to the whole archives. A second entry for second.kza would make it
    // three.
    ASSERT_EQ(operations.opened.size(), 2u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eArchiveImport);
    EXPECT_EQ(operations.opened[0].archiveFile, L"/archives/take.kza");
    EXPECT_EQ(operations.opened[0].targetFolder, sub);
    EXPECT_EQ(operations.opened[0].rows, std::vector<CUUID>{a});
    EXPECT_EQ(operations.opened[1].operation, EExploreOperation::eArchiveImport);
    EXPECT_EQ(operations.opened[1].archiveFile, L"/archives/first.kza");
    EXPECT_EQ(operations.opened[1].targetFolder, shots);
    EXPECT_EQ(operations.opened[1].rows, std::vector<CUUID>{CUUID()}) << "the archive's root";
}

// Every case drops with the right button and compares the complete menu before looking at the
// operation. The keys and the default entry are tested apart from the answer: with Ctrl the
// default is to duplicate, but the answer picks the link, and the link must be opened.
TEST_F(ListDropTest, TheRightDragMenuFitsWhatIsDraggedAndWhere)
{
    using namespace kez::explore;
    CRecordingOperations operations;
    const CUUID folderX("0BADF00D-0000-4000-8000000000000011");
    // The menu as it looks with nothing removed or renamed, in the order shown. The pair of id 0
    // and empty text is the separator.
    const std::vector<std::pair<UINT, std::wstring>> full{
        {ID_RIGHTDRAG_LINK, L"&Link here..."},
        {ID_RIGHTDRAG_MOVE, L"&Move here..."},
        {ID_RIGHTDRAG_DUPLICATE, L"&Duplicate here..."},
        {ID_RIGHTDRAG_DUPLICATE_REFERENCES, L"&Duplicate with references here..."},
        {0, L""},
        {ID_RIGHTDRAG_CANCEL, L"&Cancel"}};
    struct SCase
    {
        const char* what;
        std::vector<CRowFiles> rows;
        bool fromDepot;
        CUUID over;
        DWORD keys;
        UINT answer;
        std::vector<std::pair<UINT, std::wstring>> items;
        UINT defaultItem;
        std::set<UINT> grayed;
        EExploreOperation operation; // eCount: none opened
    };
    // Works on a copy, so full stays complete for the other cases. Both helpers return a list,
    // which lets them be nested as in the case of another server.
    auto without = [&](UINT id) {
        auto items = full;
        std::erase_if(items, [id](const auto& item) { return item.first == id; });
        return items;
    };
    auto renamed = [](std::vector<std::pair<UINT, std::wstring>> items, UINT id, const std::wstring& text) {
        for (auto& item : items)
            if (item.first == id)
                item.second = text;
        return items;
    };
    const SCase cases[] = {
        {"files within the server: all entries, link first",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         ID_RIGHTDRAG_DUPLICATE_REFERENCES,
         full,
         ID_RIGHTDRAG_LINK,
         {},
         EExploreOperation::eDuplicateAllReferences},
        {"with Ctrl duplicate is the default",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         MK_CONTROL,
         ID_RIGHTDRAG_LINK,
         full,
         ID_RIGHTDRAG_DUPLICATE,
         {},
         EExploreOperation::eLink},
        {"folders only move",
         {Dragged(folderX, L"X", 1, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         ID_RIGHTDRAG_MOVE,
         full,
         ID_RIGHTDRAG_MOVE,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_DUPLICATE, ID_RIGHTDRAG_DUPLICATE_REFERENCES},
         EExploreOperation::eMove},
        {"a greyed entry cannot be taken",
         {Dragged(folderX, L"X", 1, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         ID_RIGHTDRAG_LINK,
         full,
         ID_RIGHTDRAG_MOVE,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_DUPLICATE, ID_RIGHTDRAG_DUPLICATE_REFERENCES},
         EExploreOperation::eCount},
        {"from another server only the direct copy",
         {FileRow(0, a, L"a.png", kTypeImage, elsewhere)},
         true,
         CUUID(),
         kNoKey,
         ID_RIGHTDRAG_DUPLICATE,
         renamed(without(ID_RIGHTDRAG_DUPLICATE_REFERENCES), ID_RIGHTDRAG_DUPLICATE, L"Copy here (DDC!)..."),
         ID_RIGHTDRAG_DUPLICATE,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_MOVE},
         EExploreOperation::eDeployDirectCopy},
        {"onto a file of its type the overwrite",
         {Dragged(a, L"a.png", kTypeImage, shots)},
         false,
         b,
         kNoKey,
         ID_RIGHTDRAG_DUPLICATE,
         renamed(full, ID_RIGHTDRAG_DUPLICATE, L"&Overwrite 'b.png' with 'a.png'..."),
         ID_RIGHTDRAG_DUPLICATE,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_MOVE},
         EExploreOperation::eOverwriteFile},
        {"cancel changes nothing",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         ID_RIGHTDRAG_CANCEL,
         full,
         ID_RIGHTDRAG_LINK,
         {},
         EExploreOperation::eCount},
        {"escape changes nothing",
         {Dragged(a, L"a.png", kTypeImage, elsewhere)},
         false,
         CUUID(),
         kNoKey,
         0,
         full,
         ID_RIGHTDRAG_LINK,
         {},
         EExploreOperation::eCount},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        operations.opened.clear();
        // Has to be in place before the drop, since the drop shows the menu and needs the answer
        // before it returns.
        CMenuAnswer menu(test.answer);
        std::unique_ptr<QMimeData> data = OfferFiles(test.fromDepot ? names[1] : names[0], test.rows);
        // The right button is added to the keys of the case, so Ctrl still reaches the target and
        // can change the default entry.
        EXPECT_EQ(Drop(*data, test.keys | MK_RBUTTON, At(test.over)), DROPEFFECT_NONE);
        ASSERT_EQ(menu.shown.size(), 1u);
        const SMenuSeen& seen = menu.shown.front();
        EXPECT_EQ(seen.items, test.items);
        EXPECT_EQ(seen.defaultItem, test.defaultItem);
        EXPECT_EQ(seen.grayed, test.grayed);
        EXPECT_EQ(seen.flags, 0x102u);
        // eCount is no operation here but the table's mark for none. It covers cancel, escape and
        // a greyed entry, which must not run even though the answer names it.
        if (test.operation == EExploreOperation::eCount) {
            EXPECT_TRUE(operations.opened.empty());
        } else {
            ASSERT_EQ(operations.opened.size(), 1u);
            EXPECT_EQ(operations.opened.front().operation, test.operation);
        }
    }
}

TEST_F(ListDropTest, RightDropsOfImportsOfferOneEntryAndKeepDesktopFilesForTheCommand)
{
    using namespace kez::explore;
    CRecordingOperations operations;
    const std::string file = MakeFile("drop-two.txt");
    {
        CMenuAnswer menu(ID_RIGHTDRAG_CANCEL);
        std::unique_ptr<QMimeData> archives = OfferArchives({L"/archives/take.kza"});
        Drop(*archives, MK_RBUTTON, At(sub));
        ASSERT_EQ(menu.shown.size(), 1u);
        EXPECT_EQ(menu.shown[0].items,
                  (std::vector<std::pair<UINT, std::wstring>>{{ID_RIGHTDRAG_LINK, L"&Import from archive 'take.kza'"},
                                                              {0, L""},
                                                              {ID_RIGHTDRAG_CANCEL, L"&Cancel"}}));
        // The import reuses the id of the link entry with another text, so the id alone does not
        // tell whether a choice links or imports.
        EXPECT_EQ(menu.shown[0].defaultItem, ID_RIGHTDRAG_LINK);
        EXPECT_EQ(menu.shown[0].flags, 0x182u);
        EXPECT_TRUE(operations.opened.empty());
    }
    {
        CMenuAnswer menu(ID_RIGHTDRAG_LINK);
        std::unique_ptr<QMimeData> archives = OfferArchives({L"/archives/take.kza"});
        Drop(*archives, MK_RBUTTON, At(sub));
        // The cancelled drop before opened nothing, so this is the first operation recorded.
        ASSERT_EQ(operations.opened.size(), 1u);
        EXPECT_EQ(operations.opened[0].targetFolder, sub);
    }
    {
        // The choice reaches the view as a command, which takes the files kept for it.
        CMenuAnswer menu(ID_RIGHTDRAG_LINK);
        std::unique_ptr<QMimeData> desktop = OfferDesktopFiles({file});
        Drop(*desktop, MK_RBUTTON, At(sub));
        ASSERT_EQ(menu.shown.size(), 1u);
        EXPECT_EQ(menu.shown[0].items,
                  (std::vector<std::pair<UINT, std::wstring>>{
                      {ID_RIGHTDRAG_LINK, L"Import here..."}, {0, L""}, {ID_RIGHTDRAG_CANCEL, L"&Cancel"}}));
        EXPECT_EQ(menu.shown[0].flags, 0x2u);
        // Right after the drop the file is still waiting in the view together with the row it was
        // dropped on. The visible highlight is already gone by then, so the command has to rely on
        // the kept row index.
        EXPECT_EQ(view->GetPendingDropCount(), 1u);
        EXPECT_EQ(view->GetPendingDropIndex(), Index(sub));
        EXPECT_EQ(List().GetDropHighlight(), -1);
        // The command imports them into the highlighted folder; "&Cancel" after it finds none left.
        EXPECT_TRUE(RunLoopUntil([this] { return view->GetPendingDropCount() == 0; }));
        // One operation from the accepted archive and one from the desktop file. If the kept files
        // were used twice, a third would appear.
        ASSERT_EQ(operations.opened.size(), 2u);
        EXPECT_EQ(operations.opened[1].operation, EExploreOperation::eImportExternalFiles);
        EXPECT_EQ(operations.opened[1].targetFolder, sub);
    }
    {
        // A left drop imports at the drop point.
        operations.opened.clear();
        std::unique_ptr<QMimeData> desktop = OfferDesktopFiles({file});
        Drop(*desktop, kNoKey, At(a));
        ASSERT_EQ(operations.opened.size(), 1u);
        EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eImportExternalFiles);
        EXPECT_EQ(operations.opened[0].targetFolder, shots) << "a file's row is no folder";
    }
}

// Goes through both refusals and then a success with the same target and selection. OnDropEx gets
// a copy effect directly, because the Drop helper would pass on the hover effect, which is none
// for these keywords.
TEST_F(ListDropTest, DroppedKeywordsNeedASelectionAndTheirOwnServer)
{
    kez::test::MessageBoxResponder boxes;
    ClipboardUtility::CClipboardKezKeywords foreign(names[1], 0);
    foreign.AddRow(CRowKeyword(7));
    std::unique_ptr<QMimeData> data = Offer(foreign);

    COleDataObject object(data.get());
    target.OnDragEnter(&List(), &object, kNoKey, At(a));
    // Nothing is selected yet and the keywords are foreign, so both reasons to refuse apply. The
    // box must be the one about the selection, which fixes the order of the two checks.
    target.OnDropEx(&List(), &object, DROPEFFECT_COPY, DROPEFFECT_COPY, At(a));
    List().SetItemState(Index(a), LVIS_SELECTED, LVIS_SELECTED);
    target.OnDragEnter(&List(), &object, kNoKey, At(a));
    target.OnDropEx(&List(), &object, DROPEFFECT_COPY, DROPEFFECT_COPY, At(a));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"Please,\nselect first the files that you want to assign the dropped keywords!");
    EXPECT_EQ(boxes.Boxes()[1].text, L"Sorry,\nbut you may not drop keywords from another server!");
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, L"Information");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION));
    }

    // Keywords of the list's server go to the selected files.
    CRecordingOperations operations;
    ClipboardUtility::CClipboardKezKeywords own(names[0], 0);
    own.AddRow(CRowKeyword(7));
    own.AddRow(CRowKeyword(8));
    std::unique_ptr<QMimeData> ownData = Offer(own);
    COleDataObject ownObject(ownData.get());
    // The file a is still selected from the second refusal, so this drop meets both conditions.
    target.OnDragEnter(&List(), &ownObject, kNoKey, At(a));
    target.OnDropEx(&List(), &ownObject, DROPEFFECT_COPY, DROPEFFECT_COPY, At(a));
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eAssignKeywords);
    // The number of keywords handed over, matching the two rows added above.
    EXPECT_EQ(operations.opened[0].keywords, 2u);
    // Still the two boxes from the refusals: a drop that succeeds shows no message.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// Changes a loaded menu step by step and then lets it go out of scope, because the message to its
// window is sent by the destructor. The recording window has to outlive the menu to receive it.
TEST(RightDragMenuTest, TheMenuTellsItsWindowWhenItGoes)
{
    using namespace kez::explore;
    auto window = std::make_shared<kez::test::RecordingWindowTarget>();
    const HWND handle = kez::win::CreateWindowHandle(window);
    ASSERT_NE(handle, nullptr);
    {
        CMenuRightDrag menu(handle);
        ASSERT_TRUE(menu.Load());
        EXPECT_TRUE(menu.SetItemText(ID_RIGHTDRAG_LINK, L"Import here..."));
        EXPECT_TRUE(menu.RemoveItem(ID_RIGHTDRAG_MOVE));
        // Removing the same entry a second time reports failure instead of touching another one.
        EXPECT_FALSE(menu.RemoveItem(ID_RIGHTDRAG_MOVE));
        EXPECT_TRUE(menu.GrayItem(ID_RIGHTDRAG_DUPLICATE));
        EXPECT_TRUE(menu.IsItemGrayed(ID_RIGHTDRAG_DUPLICATE));
        EXPECT_TRUE(menu.SetDefaultItem(ID_RIGHTDRAG_LINK));
        EXPECT_EQ(menu.GetDefaultItem(), ID_RIGHTDRAG_LINK);
        // The full menu has six entries including the separator, and one was removed.
        EXPECT_EQ(menu.GetItems().size(), 5u);
        EXPECT_EQ(menu.GetItems().front().second, L"Import here...");
    }
    // Read only after the block has ended. The menu was never shown and nothing was chosen, yet
    // exactly one cancel command waits for the window.
    const std::vector<MSG> posted = window->Pending();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(ID_RIGHTDRAG_CANCEL));
    kez::win::DestroyWindowHandle(handle);
}

// Shows the real popup and reads its entries while it is open, since the states could still be
// changed at the moment of showing. Link is then chosen with the keyboard to see that its id comes
// back.
TEST(RightDragMenuTest, AShownMenuKeepsItsEntriesStatesWhateverTheOwnerSays)
{
    using namespace kez::explore;
    // A plain owner has no handlers: its update walk alone would disable every entry.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    CMenuRightDrag menu;
    ASSERT_TRUE(menu.Load());
    menu.GrayItem(ID_RIGHTDRAG_MOVE);
    menu.SetItemText(ID_RIGHTDRAG_LINK, L"Import here...");
    std::map<std::wstring, bool> enabled;
    // Registered before Track, which does not return until the popup has closed. Code after Track
    // could no longer reach the open menu.
    kez::ui::test::WhenPopupShows([&enabled](QMenu* popup) {
        enabled = kez::ui::test::PopupEntryStates(*popup);
        QAction* choice = nullptr;
        for (QAction* action : popup->actions())
            if (action->text() == "Import here...")
                choice = action;
        if (choice) {
            popup->setActiveAction(choice);
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            // If the entry is not found the popup is closed all the same; otherwise Track would
            // wait forever and the test would hang instead of failing.
            popup->close();
        }
    });
    EXPECT_EQ(menu.Track(TPM_RETURNCMD | TPM_RIGHTBUTTON, POINT{10, 10}, &owner), ID_RIGHTDRAG_LINK);
    // Only the entry greyed by hand may be disabled. The other four stay enabled although the
    // owner handles none of their commands. The separator has no entry in the map.
    EXPECT_EQ(enabled, (std::map<std::wstring, bool>{{L"Import here...", true},
                                                     {L"&Move here...", false},
                                                     {L"&Duplicate here...", true},
                                                     {L"&Duplicate with references here...", true},
                                                     {L"&Cancel", true}}));
    owner.DestroyWindow();
}

} // namespace
