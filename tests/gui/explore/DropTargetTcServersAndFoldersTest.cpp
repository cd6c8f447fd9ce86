/*
 * Feeds offered data to the drop target of the server tree and checks effects, highlights, insert
 * marks, menus and opened operations, as well as what happens in the tree itself: roots that
 * change places, folders that open and rows that scroll. The fixture shows two server roots in a
 * window of its own and addresses items by server and object id. Opening and scrolling run in two
 * steps, in that a timer has to fire first and the next drag-over call then acts on it. Tests of
 * these therefore run the event loop between two calls.
 */
#include "gui/explore/drops/DropTargetTcServersAndFolders.h"

#include "DropTestSupport.h"
#include "ExploreTestIds.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "support/UiTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace kez::test::drops;
using kez::ui::test::RunLoopUntil;

using kez::test::explore::kTypeImage;

// A tree with the roots of Studio (folders "Alpha" and "Beta" with "Inner", the project
// "data") and Depot, in a plain window, with its drop target driven directly.
class TreeDropTest : public DropServersTest
{
protected:
    // Creates the folders before the servers are attached, so the tree finds them when it reads
    // its items. Any failed assertion ends the setup early and may leave the tree unset.
    void SetUp() override
    {
        DropServersTest::SetUp();
        if (HasFatalFailure())
            return;
        alpha = studio.AddFolder(CUUID(), "Alpha");
        beta = studio.AddFolder(CUUID(), "Beta");
        inner = studio.AddFolder(beta, "Inner");
        // Looked up and not created: this project is already on the server when the base setup is
        // done.
        data = studio.GetUuidFolder("/data");
        ASSERT_FALSE(alpha.IsNull() || beta.IsNull() || inner.IsNull() || data.IsNull());
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
        tree = new CVExploreViewServersAndFolders;
        ASSERT_TRUE(tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 500), &parent, 1));
        tree->SendInitialUpdate();
        Tc().MoveWindow(0, 0, 300, 500);
        // Studio is attached first and so becomes the upper root. The test that reorders the roots
        // starts from this order.
        ASSERT_TRUE(tree->AttachServer(Studio(), true));
        ASSERT_TRUE(tree->AttachServer(Depot(), false));
        // "Inner" is loaded, "Beta" collapsed again.
        Tc().Expand(Item(Studio(), beta), TVE_EXPAND);
        // Expanding reads the children, which gives "Inner" an item that can be found by id.
        // Collapsing afterwards keeps that item and leaves "Beta" closed for the test in which
        // hovering opens it.
        Tc().Expand(Item(Studio(), beta), TVE_COLLAPSE);
        ASSERT_NE(Item(Studio(), inner), nullptr);
    }
    // Runs even when SetUp stopped halfway, hence the check for the tree. The tree's window goes
    // before its parent and the servers go last, as the tree is attached to them.
    void TearDown() override
    {
        if (tree)
            tree->DestroyWindow();
        parent.DestroyWindow();
        DropServersTest::TearDown();
    }

    CVTreeCtrlEx& Tc() { return tree->GetTreeCtrl(); }
    // A null UUID stands for the root of the server. The result is null for an object that has no
    // item yet, for instance a child of a folder that was never expanded.
    HTREEITEM Item(std::uint16_t server, const CUUID& uuid) { return tree->GetItemOfServerAndUUID(server, uuid); }
    // Takes the rectangle of the text and not of the whole row, so the point hits the item itself.
    // A text from 40 to 100 across and 20 to 36 down gives (70, 28), and dy moves it up or down
    // from there.
    CPoint At(HTREEITEM item, int dy = 0)
    {
        RECT rect{};
        Tc().GetItemRect(item, &rect, TRUE);
        return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 + dy);
    }
    // Walks the top level from the first root along its siblings, so the texts come in the order
    // in which the roots are shown.
    std::vector<std::wstring> RootTexts()
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM root = Tc().GetRootItem(); root; root = Tc().GetNextSiblingItem(root))
            texts.push_back(Tc().GetItemText(root));
        return texts;
    }

    // Enters and hovers at one point without ending the drag, so highlight, insert mark and
    // running timers can be looked at afterwards. The data object lives only during the call; a
    // test that hovers again makes a new one.
    DROPEFFECT Over(QMimeData& offered, DWORD keys, CPoint point)
    {
        COleDataObject object(&offered);
        target.OnDragEnter(&Tc(), &object, keys, point);
        return target.OnDragOver(&Tc(), &object, keys, point);
    }
    // Passes the hover effect on to OnDropEx, so a target that refuses the hover is also given
    // none at the drop.
    DROPEFFECT Drop(QMimeData& offered, DWORD keys, CPoint point)
    {
        COleDataObject object(&offered);
        const DROPEFFECT effect = Over(offered, keys, point);
        return target.OnDropEx(&Tc(), &object, effect, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, point);
    }

    CWnd parent;
    CVExploreViewServersAndFolders* tree = nullptr;
    CVDropTargetTcServersAndFolders target;
    CUUID alpha, beta, inner, data;
};

// One table holds the effect for each kind of offer and place. Some pairs differ in the place
// alone: a Studio file is refused on Studio's root but copied onto Depot's, and an archive may go
// onto a root while desktop files may not.
TEST_F(TreeDropTest, HoveringShowsTheEffectOfEachTargetAndKey)
{
    const CUUID file("0BADF00D-0000-4000-8000000000000021");
    const CUUID project("0BADF00D-0000-4000-8000000000000022");
    const std::string onDisk = MakeFile("tree-drop.txt");
    // Makes a new payload at each call, because every case owns its data through a unique_ptr and
    // cannot share one.
    auto studioFile = [&] { return OfferFiles(names[0], {FileRow(Studio(), file, L"f.png", kTypeImage, alpha)}); };
    std::unique_ptr<QMimeData> garbage = std::make_unique<QMimeData>();
    garbage->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezFiles()), QByteArray("\x01\x02", 2));
    struct SCase
    {
        const char* what;
        std::unique_ptr<QMimeData> offered;
        HTREEITEM over;
        DWORD keys;
        DROPEFFECT effect;
        // True only for a root over another root, where the drop changes the order and the mark
        // shows the place between the roots.
        bool insertMark;
    };
    SCase cases[] = {
        {"files link without keys", studioFile(), Item(Studio(), beta), kNoKey, DROPEFFECT_LINK, false},
        {"Ctrl copies", studioFile(), Item(Studio(), beta), MK_CONTROL, DROPEFFECT_COPY, false},
        {"Shift moves", studioFile(), Item(Studio(), beta), MK_SHIFT, DROPEFFECT_MOVE, false},
        {"a folder onto its own parent", OfferFiles(names[0], {FileRow(Studio(), inner, L"Inner", 1, beta)}),
         Item(Studio(), beta), kNoKey, DROPEFFECT_NONE, false},
        {"a folder onto another folder moves", OfferFiles(names[0], {FileRow(Studio(), inner, L"Inner", 1, beta)}),
         Item(Studio(), alpha), MK_CONTROL, DROPEFFECT_MOVE, false},
        {"a project onto a folder", OfferFiles(names[0], {FileRow(Studio(), project, L"P", 2, alpha)}),
         Item(Studio(), beta), kNoKey, DROPEFFECT_NONE, false},
        {"a project onto a project", OfferFiles(names[0], {FileRow(Studio(), project, L"P", 2, alpha)}),
         Item(Studio(), data), kNoKey, DROPEFFECT_MOVE, false},
        {"onto its own server's root", studioFile(), Item(Studio(), CUUID()), kNoKey, DROPEFFECT_NONE, false},
        {"onto another server's root copies", studioFile(), Item(Depot(), CUUID()), kNoKey, DROPEFFECT_COPY, false},
        {"from another server copies", OfferFiles(names[1], {FileRow(Depot(), file, L"f.png", kTypeImage, alpha)}),
         Item(Studio(), alpha), kNoKey, DROPEFFECT_COPY, false},
        {"a root onto another root", OfferFiles(names[1], {FileRow(Depot(), CUUID(), names[1], 2, CUUID())}),
         Item(Studio(), CUUID()), kNoKey, DROPEFFECT_MOVE, true},
        {"a root onto a folder", OfferFiles(names[1], {FileRow(Depot(), CUUID(), names[1], 2, CUUID())}),
         Item(Studio(), alpha), kNoKey, DROPEFFECT_NONE, false},
        {"objects out of an archive",
         OfferFiles(L"/archives/take.kza", {FileRow(0, file, L"f.png", kTypeImage, CUUID())}, true),
         Item(Studio(), alpha), kNoKey, DROPEFFECT_COPY, false},
        {"an archive onto a root", OfferArchives({L"/archives/take.kza"}), Item(Studio(), CUUID()), kNoKey,
         DROPEFFECT_COPY, false},
        {"desktop files onto a folder", OfferDesktopFiles({onDisk}), Item(Studio(), alpha), kNoKey, DROPEFFECT_COPY,
         false},
        {"desktop files onto a root", OfferDesktopFiles({onDisk}), Item(Studio(), CUUID()), kNoKey, DROPEFFECT_NONE,
         false},
        {"undecodable objects", std::move(garbage), Item(Studio(), alpha), kNoKey, DROPEFFECT_NONE, false},
        {"nothing dragged", OfferFiles(names[0], {}), Item(Studio(), alpha), kNoKey, DROPEFFECT_NONE, false},
    };
    for (SCase& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_NE(test.over, nullptr);
        EXPECT_EQ(Over(*test.offered, test.keys, At(test.over)), test.effect);
        // The item under the pointer is highlighted exactly when the drop would be accepted, so
        // the expectation follows from the effect and needs no column of its own.
        EXPECT_EQ(Tc().GetDropHilightItem(), test.effect == DROPEFFECT_NONE ? nullptr : test.over);
        EXPECT_EQ(Tc().GetInsertMark() != nullptr, test.insertMark);
        // Must remove both the highlight and the insert mark, whichever of them the case had set.
        target.OnDragLeave(&Tc());
        EXPECT_EQ(Tc().GetDropHilightItem(), nullptr);
        EXPECT_EQ(Tc().GetInsertMark(), nullptr);
    }
}

TEST_F(TreeDropTest, ACollapsedFolderOpensAfterThePointerRestsOnIt)
{
    std::unique_ptr<QMimeData> offered = OfferFiles(
        names[0], {FileRow(Studio(), CUUID("0BADF00D-0000-4000-8000000000000021"), L"f", kTypeImage, alpha)});
    HTREEITEM item = Item(Studio(), beta);
    EXPECT_EQ(Over(*offered, kNoKey, At(item)), DROPEFFECT_LINK);
    // The first hover only starts the wait. A folder that opened at once would unfold under a
    // pointer that is just passing over it.
    EXPECT_FALSE(Tc().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    COleDataObject object(offered.get());
    // The class is named because the target also has a scroll timer with a function of the same
    // name.
    EXPECT_TRUE(RunLoopUntil([&] { return target.CVTreeCtrlAutoExpand::IsTimerFired(); }, 5000));
    // The timer itself does not open the folder; the next call over the same item does.
    target.OnDragOver(&Tc(), &object, kNoKey, At(item));
    EXPECT_TRUE(Tc().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    target.OnDragLeave(&Tc());
}

// Checks which operation a drop without the right button opens, and for which servers and folder.
// All cases drop on items of Studio, so the target server is the same throughout and only the
// source varies.
TEST_F(TreeDropTest, DropsHandTheirOperationOver)
{
    CRecordingOperations operations;
    const CUUID file("0BADF00D-0000-4000-8000000000000021");
    const std::string onDisk = MakeFile("tree-drop-left.txt");
    struct SCase
    {
        const char* what;
        std::unique_ptr<QMimeData> offered;
        HTREEITEM over;
        DWORD keys;
        EExploreOperation operation;
        // The source server of the operation. It is Depot when objects are copied over from there;
        // imports have no source server and report Studio.
        std::uint16_t serverId;
        CUUID targetFolder;
    };
    SCase cases[] = {
        {"no key links", OfferFiles(names[0], {FileRow(Studio(), file, L"f", kTypeImage, alpha)}), Item(Studio(), beta),
         kNoKey, EExploreOperation::eLink, Studio(), beta},
        {"Ctrl duplicates", OfferFiles(names[0], {FileRow(Studio(), file, L"f", kTypeImage, alpha)}),
         Item(Studio(), beta), MK_CONTROL, EExploreOperation::eDuplicate, Studio(), beta},
        {"a folder moves", OfferFiles(names[0], {FileRow(Studio(), inner, L"Inner", 1, beta)}), Item(Studio(), alpha),
         kNoKey, EExploreOperation::eMove, Studio(), alpha},
        {"another server's objects are copied over",
         OfferFiles(names[1], {FileRow(Depot(), file, L"f", kTypeImage, alpha)}), Item(Studio(), CUUID()), kNoKey,
         EExploreOperation::eDeployDirectCopy, Depot(), CUUID()},
        {"desktop files are imported", OfferDesktopFiles({onDisk}), Item(Studio(), alpha), kNoKey,
         EExploreOperation::eImportExternalFiles, Studio(), alpha},
        {"an archive is imported whole", OfferArchives({L"/archives/a.kza", L"/archives/b.kza"}), Item(Studio(), data),
         kNoKey, EExploreOperation::eArchiveImport, Studio(), data},
        {"objects out of an archive are imported",
         OfferFiles(L"/archives/take.kza", {FileRow(0, file, L"f", kTypeImage, CUUID())}, true), Item(Studio(), alpha),
         kNoKey, EExploreOperation::eArchiveImport, Studio(), alpha},
    };
    for (SCase& test : cases) {
        SCOPED_TRACE(test.what);
        operations.opened.clear();
        EXPECT_EQ(Drop(*test.offered, test.keys, At(test.over)), DROPEFFECT_NONE);
        // The drop itself has to clear the highlight, as no OnDragLeave follows it.
        EXPECT_EQ(Tc().GetDropHilightItem(), nullptr);
        ASSERT_EQ(operations.opened.size(), 1u);
        EXPECT_EQ(operations.opened[0].operation, test.operation);
        EXPECT_EQ(operations.opened[0].serverId, test.serverId);
        EXPECT_EQ(operations.opened[0].targetServerId, Studio());
        EXPECT_EQ(operations.opened[0].targetFolder, test.targetFolder);
    }
    // The recorder still holds the last case of the loop, so the archive path is checked against
    // that one.
    EXPECT_EQ(operations.opened.back().archiveFile, L"/archives/take.kza");
}

// Compares the menu by ids, default and greyed entries; the texts are left out. The last part
// leaves the table and follows one accepted import of desktop files through to its operation.
TEST_F(TreeDropTest, TheRightDropMenuFitsWhatIsDragged)
{
    using namespace kez::explore;
    CRecordingOperations operations;
    const CUUID file("0BADF00D-0000-4000-8000000000000021");
    const std::string onDisk = MakeFile("tree-drop-right.txt");
    struct SCase
    {
        const char* what;
        std::unique_ptr<QMimeData> offered;
        HTREEITEM over;
        UINT answer;
        std::vector<UINT> ids;
        UINT defaultItem;
        std::set<UINT> grayed;
        EExploreOperation operation; // eCount: none
    };
    // The untouched menu, with 0 in the place of the separator. For another server the entry that
    // duplicates references is missing and the rest keeps its order.
    const std::vector<UINT> all{
        ID_RIGHTDRAG_LINK,  ID_RIGHTDRAG_MOVE, ID_RIGHTDRAG_DUPLICATE, ID_RIGHTDRAG_DUPLICATE_REFERENCES, 0,
        ID_RIGHTDRAG_CANCEL};
    SCase cases[] = {
        {"files within the server",
         OfferFiles(names[0], {FileRow(Studio(), file, L"f", kTypeImage, alpha)}),
         Item(Studio(), beta),
         ID_RIGHTDRAG_DUPLICATE_REFERENCES,
         all,
         ID_RIGHTDRAG_LINK,
         {},
         EExploreOperation::eDuplicateAllReferences},
        {"folders only move",
         OfferFiles(names[0], {FileRow(Studio(), inner, L"Inner", 1, beta)}),
         Item(Studio(), alpha),
         ID_RIGHTDRAG_MOVE,
         all,
         ID_RIGHTDRAG_MOVE,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_DUPLICATE, ID_RIGHTDRAG_DUPLICATE_REFERENCES},
         EExploreOperation::eMove},
        {"another server: the direct copy is the default",
         OfferFiles(names[1], {FileRow(Depot(), file, L"f", kTypeImage, alpha)}),
         Item(Studio(), alpha),
         ID_RIGHTDRAG_CANCEL,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_MOVE, ID_RIGHTDRAG_DUPLICATE, 0, ID_RIGHTDRAG_CANCEL},
         ID_RIGHTDRAG_DUPLICATE,
         {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_MOVE},
         EExploreOperation::eCount},
        {"an archive: one import entry",
         OfferArchives({L"/archives/a.kza"}),
         Item(Studio(), alpha),
         ID_RIGHTDRAG_LINK,
         {ID_RIGHTDRAG_LINK, 0, ID_RIGHTDRAG_CANCEL},
         ID_RIGHTDRAG_LINK,
         {},
         EExploreOperation::eArchiveImport},
        {"desktop files wait for the command",
         OfferDesktopFiles({onDisk}),
         Item(Studio(), alpha),
         0,
         {ID_RIGHTDRAG_LINK, 0, ID_RIGHTDRAG_CANCEL},
         ID_RIGHTDRAG_LINK,
         {},
         EExploreOperation::eCount},
    };
    for (SCase& test : cases) {
        SCOPED_TRACE(test.what);
        operations.opened.clear();
        CMenuAnswer menu(test.answer);
        Drop(*test.offered, MK_RBUTTON, At(test.over));
        ASSERT_EQ(menu.shown.size(), 1u);
        std::vector<UINT> ids;
        for (const auto& item : menu.shown[0].items)
            ids.push_back(item.first);
        EXPECT_EQ(ids, test.ids);
        EXPECT_EQ(menu.shown[0].defaultItem, test.defaultItem);
        EXPECT_EQ(menu.shown[0].grayed, test.grayed);
        if (test.operation == EExploreOperation::eCount) {
            EXPECT_TRUE(operations.opened.empty());
        } else {
            ASSERT_EQ(operations.opened.size(), 1u);
            EXPECT_EQ(operations.opened[0].operation, test.operation);
        }
    }
    // Escape: the files kept for the command are gone with the menu.
    EXPECT_FALSE(tree->HasRightDragData());

    // "Import here..." reaches the view's right-drop command, which imports them.
    operations.opened.clear();
    CMenuAnswer menu(ID_RIGHTDRAG_LINK);
    std::unique_ptr<QMimeData> desktop = OfferDesktopFiles({onDisk});
    Drop(*desktop, MK_RBUTTON, At(Item(Studio(), alpha)));
    // No event loop runs between the drop and these checks. The command must therefore have taken
    // the files and opened the import by the time Drop returns.
    EXPECT_FALSE(tree->HasRightDragData());
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eImportExternalFiles);
    EXPECT_EQ(operations.opened[0].targetFolder, alpha);
}

// Moves each root once, so the tree ends as it began and can be compared with the state noted at
// the start. A folder inside Studio is selected beforehand, to see whether the selection survives
// both when Studio is passed and when it is moved itself.
TEST_F(TreeDropTest, DroppingARootOnAnotherReordersTheRootsAndKeepsTheSelection)
{
    CRecordingOperations operations;
    ASSERT_TRUE(tree->SelectFolderOrProject(Studio(), alpha, nullptr, CUUID()));
    const std::wstring studioText = Tc().GetItemText(Item(Studio(), CUUID()));
    const std::wstring depotText = Tc().GetItemText(Item(Depot(), CUUID()));
    ASSERT_EQ(RootTexts(), (std::vector<std::wstring>{studioText, depotText}));
    // Noted before any move. An item lost or filed twice while its root is rebuilt would change
    // this number.
    const std::size_t studioItems = tree->GetIndexedItemCount(Studio());

    // Depot lies below Studio: it goes before it.
    std::unique_ptr<QMimeData> depotRoot = OfferFiles(names[1], {FileRow(Depot(), CUUID(), names[1], 2, CUUID())});
    EXPECT_EQ(Drop(*depotRoot, kNoKey, At(Item(Studio(), CUUID()))), DROPEFFECT_NONE);
    EXPECT_EQ(RootTexts(), (std::vector<std::wstring>{depotText, studioText}));
    // The item is looked up again by id and not kept from before the move, so the check holds even
    // if the tree gives it a new handle.
    EXPECT_EQ(Tc().GetSelectedItem(), Item(Studio(), alpha));
    EXPECT_EQ(tree->GetCurrentFolder(), alpha);

    // Studio lies below Depot now: dropped on Depot it goes before it again.
    std::unique_ptr<QMimeData> studioRoot = OfferFiles(names[0], {FileRow(Studio(), CUUID(), names[0], 2, CUUID())});
    Drop(*studioRoot, kNoKey, At(Item(Depot(), CUUID())));
    EXPECT_EQ(RootTexts(), (std::vector<std::wstring>{studioText, depotText}));
    EXPECT_EQ(tree->GetIndexedItemCount(Studio()), studioItems) << "every moved item is filed again";
    EXPECT_EQ(Tc().GetItemText(Item(Studio(), beta)), L"Beta");
    // Looks below the first level as well: "Inner" must still hang under "Beta" and not just exist
    // somewhere.
    EXPECT_EQ(Tc().GetParentItem(Item(Studio(), inner)), Item(Studio(), beta));
    EXPECT_EQ(Tc().GetSelectedItem(), Item(Studio(), alpha));
    EXPECT_TRUE(operations.opened.empty()) << "reordering opens no operation";
}

TEST_F(TreeDropTest, ThePointerInTheLastRowScrollsTheTreeAfterTheWait)
{
    // The names run from More100 to More139, more rows than the window can show. Starting at 100
    // gives all numbers three digits, so sorting by text and by number agree.
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(studio.AddFolder(CUUID(), ("More" + std::to_string(100 + i)).c_str()).IsNull());
    tree->Refresh();
    RECT client{};
    Tc().GetClientRect(&client);
    const CPoint lastRow(20, client.bottom - 2);
    ASSERT_NE(Tc().HitTest(lastRow), nullptr);
    // The last visible item is the last one in the expanded tree, even if it lies outside the
    // window. Since the row at the lower edge is a different one, there is something left to
    // scroll to.
    ASSERT_NE(Tc().HitTest(lastRow), Tc().GetLastVisibleItem()) << "more rows below";
    const HTREEITEM top = Tc().GetFirstVisibleItem();

    std::unique_ptr<QMimeData> offered = OfferFiles(
        names[0], {FileRow(Studio(), CUUID("0BADF00D-0000-4000-8000000000000021"), L"f", kTypeImage, alpha)});
    // At the edge the answer is move with the scroll flag and not the link a file gets over a
    // folder elsewhere.
    EXPECT_EQ(Over(*offered, kNoKey, lastRow), DROPEFFECT_MOVE | DROPEFFECT_SCROLL);
    EXPECT_EQ(Tc().GetFirstVisibleItem(), top) << "nothing scrolls before the wait";
    EXPECT_TRUE(RunLoopUntil([&] { return target.CVTreeCtrlAutoScroll::IsTimerFired(); }, 5000));
    COleDataObject object(offered.get());
    // As with opening a folder, the fired timer only gives permission; it is this call that moves
    // the rows.
    EXPECT_EQ(target.OnDragOver(&Tc(), &object, kNoKey, lastRow), DROPEFFECT_MOVE | DROPEFFECT_SCROLL);
    EXPECT_NE(Tc().GetFirstVisibleItem(), top);
    target.OnDragLeave(&Tc());
}

} // namespace
