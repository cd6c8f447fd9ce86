/*
 * Tests the search for files of equal content on one server, from the plain rules for link icons
 * and row colours to the dialog's tree, its pausing, closing and deleting. A fixture fills the
 * server with known files. Opening the dialog starts a worker thread whose results reach the tree
 * as messages, so a test has to run the message loop before it looks at them. Many tests wait
 * until the status text ends in "done!" and then find items by their exact text, which includes
 * the counts in brackets.
 */
#include "gui/monitor/duplicates/DlgDuplicates.h"
#include "gui/monitor/duplicates/ObjectSearchFixture.h"

#include "base/platform/win/Registry.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/LabelFit.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "support/Wait.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace kez::monitor::test {
namespace {

using kez::ui::test::RunLoopUntil;

TEST(DuplicatesRules, LinkIconMovesTheFirstOfEachGroupOfEight)
{
    // The link image is the one after the plain image where the index starts a block of eight from
    // 40 on: 40 gives 41, 48 gives 49 and 144 gives 145. Other positions in a block keep their
    // index, as 41 and 47 do. The rule has an end as well: 152 stays 152 although it is a multiple
    // of eight.
    const struct
    {
        int image;
        int link;
    } cases[] = {{0, 0}, {39, 39}, {40, 41}, {41, 41}, {47, 47}, {48, 49}, {144, 145}, {151, 151}, {152, 152}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgDuplicates::GetImageIndexForLink(c.image), c.link) << c.image;
}

TEST(DuplicatesRules, ColourFollowsUse)
{
    // References decide first: one is enough for red, and three references stay red beside five
    // folder links. Without references the folder links decide, where none or one gives green and
    // two or more give blue.
    const struct
    {
        unsigned referencedBy;
        unsigned folderLinks;
        COLORREF colour;
    } cases[] = {
        {0, 0, CDlgDuplicates::kGreen}, {0, 1, CDlgDuplicates::kGreen}, {0, 2, CDlgDuplicates::kBlue},
        {0, 7, CDlgDuplicates::kBlue},  {1, 0, CDlgDuplicates::kRed},   {3, 5, CDlgDuplicates::kRed},
    };
    for (const auto& c : cases) {
        CRowFiles row(1, CUUID(7), L"x", kTypeImage, 0, false);
        row.AddFolderLinks(c.folderLinks);
        row.AddFileLinks(c.referencedBy);
        EXPECT_EQ(CDlgDuplicates::GetColorOfRow(row), c.colour) << c.referencedBy << "/" << c.folderLinks;
    }
}

// A server whose every content is stored once: the types come and go again.
class DuplicatesNoneTest : public ObjectSearchTest
{
};

TEST_F(DuplicatesNoneTest, ServerWithoutCopiesEndsWithAnEmptyTree)
{
    // The two images share type, folder and date but not content (0x10 and 0x20), so no group may
    // form. The item of the image type has to be gone as well at the end, which is why the tree is
    // expected to hold nothing at all.
    const CUUID folder = AddFolder("Assets");
    AddFile(folder, "one.png", kTypeImage, 0x10, 100);
    AddFile(folder, "two.png", kTypeImage, 0x20, 100);
    CDlgDuplicates::Display(nullptr);
    CDlgDuplicates* dialog = CDlgDuplicates::GetOpen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(RunLoopUntil([&] { return !dialog->IsSearching(); }, 20000));
    EXPECT_EQ(dialog->GetTree().GetCount(), 0u);
    EXPECT_EQ(dialog->GetStatusBar()->GetText(0), L"Duplicates: 0 ...done!");
    dialog->DestroyWindow();
}

// Images: a1, a2 and a3 of one content (a2 the oldest, linked into three folders, a3 referenced),
// b1 and b2 of another (both referenced), u alone; scenes: s1 and s2 of one content, and the
// scene "ref" that references a3, b1 and b2.
class DuplicatesTest : public ObjectSearchTest
{
protected:
    void SetUp() override
    {
        // The macro leaves this function when the base set-up fails fatally, so no files are added
        // to a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(ObjectSearchTest::SetUp());
        assets = AddFolder("Assets");
        other = AddFolder("Other");
        third = AddFolder("Third");
        // The last argument is the creation date, which decides the name of a group. a2 with 900
        // is older than a3 with 950 and a1 with 1000, so neither the order of adding nor the order
        // of names would lead to a2 by chance.
        files["a1"] = AddFile(assets, "a1.png", kTypeImage, 0x111, 1000);
        files["a2"] = AddFile(assets, "a2.png", kTypeImage, 0x111, 900);
        files["a3"] = AddFile(assets, "a3.png", kTypeImage, 0x111, 950);
        files["b1"] = AddFile(assets, "b1.png", kTypeImage, 0x222, 100);
        files["b2"] = AddFile(assets, "b2.png", kTypeImage, 0x222, 200);
        files["u"] = AddFile(assets, "u.png", kTypeImage, 0x444, 100);
        files["s1"] = AddFile(assets, "s1.scn", kTypeScene, 0x333, 100);
        files["s2"] = AddFile(other, "s2.scn", kTypeScene, 0x333, 50);
        files["ref"] = AddFile(assets, "ref.scn", kTypeScene, 0x555, 100);
        // a2 already stands in the folder it was added to, so these two links bring it to three,
        // shown later as (0/3). One link has a name of its own and the other repeats the file's
        // name, so both forms appear in the tree.
        Link(files["a2"], other, "copy of a2.png");
        Link(files["a2"], third, "a2.png");
        // One reference each for a3, b1 and b2 leaves group a with unreferenced copies and group b
        // with none. The expected group colours rest on this difference.
        Reference(files["ref"], {files["a3"], files["b1"], files["b2"]});
    }

    void TearDown() override
    {
        // A dialog that a test left open goes first, before the base class takes down what the
        // search works on. Tests that end early through an ASSERT rely on this.
        if (CDlgDuplicates* open = CDlgDuplicates::GetOpen())
            open->DestroyWindow();
        ObjectSearchTest::TearDown();
    }

    CDlgDuplicates* Open()
    {
        // Returns without waiting for the search, so that a test can pause, stop or close it under
        // way. The result is null if no dialog came up, and callers check for that.
        CDlgDuplicates::Display(nullptr);
        return CDlgDuplicates::GetOpen();
    }

    static std::wstring Status(CDlgDuplicates& dialog)
    {
        // Without a status bar the text is empty, which the polling in IsDone simply reads as not
        // finished yet.
        return dialog.GetStatusBar() ? dialog.GetStatusBar()->GetText(0) : std::wstring();
    }

    static bool IsDone(CDlgDuplicates& dialog)
    {
        // Only the end of the text is compared, since the count before it varies: "Duplicates: 7
        // ...done!" counts as finished and "Duplicates: 3" does not. The length is checked first
        // because the unsigned subtraction would wrap for a text shorter than the nine characters
        // of the ending.
        const std::wstring status = Status(dialog);
        const std::wstring done = L" ...done!";
        return status.size() >= done.size() && status.compare(status.size() - done.size(), done.size(), done) == 0;
    }

    // Every item below parent (the top level for TVI_ROOT) with its text.
    static std::vector<HTREEITEM> Children(CTreeCtrl& tree, HTREEITEM parent)
    {
        // TVI_ROOT is a marker and not a real item, so the top level is entered through
        // GetRootItem. The handles are collected into a list of their own, which lets callers
        // expand items while they walk through it.
        std::vector<HTREEITEM> items;
        for (HTREEITEM item = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent); item;
             item = tree.GetNextSiblingItem(item))
            items.push_back(item);
        return items;
    }

    static std::vector<std::wstring> Texts(CTreeCtrl& tree, HTREEITEM parent)
    {
        // The texts keep the order of the tree, so comparing the whole list checks the sorting as
        // well as the content.
        std::vector<std::wstring> texts;
        for (HTREEITEM item : Children(tree, parent))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }

    static HTREEITEM Find(CTreeCtrl& tree, HTREEITEM parent, const std::wstring& text)
    {
        // Only direct children are searched, so deeper items are reached by nesting calls: type,
        // then group, then file. The text has to match whole, including the counts in brackets.
        for (HTREEITEM item : Children(tree, parent))
            if (tree.GetItemText(item) == text)
                return item;
        return nullptr;
    }

    static int Image(CTreeCtrl& tree, HTREEITEM item)
    {
        // Starting at -1 keeps an image that was never filled in from passing for image 0.
        int image = -1;
        int selected = -1;
        tree.GetItemImage(item, image, selected);
        return image;
    }

    CDlgDuplicates* OpenAndFinish()
    {
        // EXPECT is used here because the ASSERT macros need a function that returns void. A
        // failure therefore does not stop the caller, which has to check the pointer itself. The
        // status text is printed if the search does not finish in time.
        CDlgDuplicates* dialog = Open();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(RunLoopUntil([&] { return IsDone(*dialog); }, 20000))
                << kez::utils::WideToUtf8(Status(*dialog));
        }
        return dialog;
    }

    // Asks the server data for the name, so that the tests do not depend on its wording.
    std::wstring TypeName(std::uint16_t type) const { return CVQZServersData::GetTypeName(serverId, type); }

    CUUID assets;
    CUUID other;
    CUUID third;
    // Keyed by the short names used in the comment above the class. A misspelt key does not fail,
    // since operator[] adds a default CUUID for it.
    std::map<std::string, CUUID> files;
};

TEST_F(DuplicatesTest, TreeGroupsCopiesByTypeAndChecksum)
{
    CDlgDuplicates* dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    CVTreeCtrlEx& tree = dialog->GetTree();

    // The top level is sorted by type name. As the names come from the server data, the expected
    // order is made by sorting them here and not written down.
    std::vector<std::wstring> types{TypeName(kTypeImage), TypeName(kTypeScene)};
    std::sort(types.begin(), types.end());
    EXPECT_EQ(Texts(tree, TVI_ROOT), types);

    HTREEITEM images = Find(tree, TVI_ROOT, TypeName(kTypeImage));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Image(tree, images), kez::explore::GetImageIndexForObjectType(kTypeImage));
    // Named after the oldest copy; the group of b is red since every copy is referenced.
    EXPECT_EQ(Texts(tree, images), (std::vector<std::wstring>{L"a2.png (3)", L"b1.png (2)"}));
    HTREEITEM a = Find(tree, images, L"a2.png (3)");
    HTREEITEM b = Find(tree, images, L"b1.png (2)");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Image(tree, a), CDlgDuplicates::kGroupImage);
    // A group with an unreferenced copy is green, even though it also holds the blue a2 and the
    // red a3.
    EXPECT_EQ(tree.GetItemColor(a), CDlgDuplicates::kGreen);
    EXPECT_EQ(tree.GetItemColor(b), CDlgDuplicates::kRed);
    // A group stands for several files and carries no row, so users of GetRowOfItem have to expect
    // null.
    EXPECT_EQ(dialog->GetRowOfItem(a), nullptr);

    // Least used first; referenced copies after all others.
    EXPECT_EQ(Texts(tree, a), (std::vector<std::wstring>{L"a1.png (0/1)", L"a2.png (0/3)", L"a3.png (1/1)"}));
    // The brackets hold references, then folder links. a2 with (0/3) has no reference but three
    // links and is blue, while a3 with (1/1) is red through its one reference.
    const std::map<std::wstring, COLORREF> colours{
        {L"a1.png (0/1)", CDlgDuplicates::kGreen},
        {L"a2.png (0/3)", CDlgDuplicates::kBlue},
        {L"a3.png (1/1)", CDlgDuplicates::kRed},
    };
    for (HTREEITEM item : Children(tree, a)) {
        const std::wstring text = tree.GetItemText(item);
        EXPECT_EQ(tree.GetItemColor(item), colours.at(text)) << kez::utils::WideToUtf8(text);
        EXPECT_EQ(Image(tree, item), kez::explore::GetImageIndexForObjectType(kTypeImage));
        const CRowFiles* row = dialog->GetRowOfItem(item);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetServerIndex(), serverId);
        EXPECT_EQ(row->GetType(), kTypeImage);
        // Each copy announces children although none have been fetched yet; without that the user
        // could not expand it to load its folder links.
        EXPECT_TRUE(tree.ItemHasChildren(item));
    }
    EXPECT_EQ(Texts(tree, b), (std::vector<std::wstring>{L"b1.png (1/1)", L"b2.png (1/1)"}));

    HTREEITEM scenes = Find(tree, TVI_ROOT, TypeName(kTypeScene));
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(Texts(tree, scenes), (std::vector<std::wstring>{L"s2.scn (2)"}));

    // Files, not groups, are counted.
    EXPECT_EQ(Status(*dialog), L"Duplicates: 7 ...done!");
    // A finished search gives its session back and leaves the button disabled, with "Pause" as its
    // text.
    EXPECT_FALSE(dialog->IsSearching());
    EXPECT_FALSE(dialog->HoldsSession());
    EXPECT_FALSE(dialog->GetPauseContinueButton().IsWindowEnabled());
    std::wstring button;
    dialog->GetPauseContinueButton().GetWindowText(button);
    EXPECT_EQ(button, L"Pause");
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Duplicates on server '" + connection->GetServerName() + L"@" + connection->GetHost() + L"'");
}

TEST_F(DuplicatesTest, GroupRepresentativeAndEmptyGroups)
{
    CDlgDuplicates* dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    CVTreeCtrlEx& tree = dialog->GetTree();
    // Makes a row with one folder link and no reference, so that the rows of the group differ only
    // in name and date.
    const auto row = [](const wchar_t* name, std::int64_t created) {
        auto* made = new CRowFiles(1, CUUID(7), name, kTypeImage, 0, false);
        made->AddDateCreated(CTimeVQZA(created));
        made->AddFolderLinks(1u);
        made->AddFileLinks(0u);
        return made;
    };
    // The real search is over, so nothing else changes the tree while the handlers are called
    // directly. The type name and the row group travel as heap pointers inside WPARAM, and the
    // test does not touch them after handing them over.
    dialog->OnInsertType(reinterpret_cast<WPARAM>(new std::wstring(L"Crafted")), 5);
    HTREEITEM type = Find(tree, TVI_ROOT, L"Crafted");
    ASSERT_NE(type, nullptr);
    // Two copies of the earliest date: the one delivered first names the group.
    auto* group = new CDlgDuplicates::RowGroup{row(L"late", 300), row(L"first", 100), row(L"second", 100)};
    dialog->OnInsertDuplicates(reinterpret_cast<WPARAM>(group), 5);
    // An empty group has no oldest row that could name it, so it must add neither an item nor
    // anything to the count.
    dialog->OnInsertDuplicates(reinterpret_cast<WPARAM>(new CDlgDuplicates::RowGroup), 5);
    EXPECT_EQ(Texts(tree, type), (std::vector<std::wstring>{L"first (3)"}));
    // The text says 3 and not 10, so the 7 files of the finished search are not carried on.
    EXPECT_EQ(Status(*dialog), L"Duplicates: 3");
    // The call names no type. Crafted stays because a group hangs below it, while Empty, inserted
    // afterwards without a group, is taken out by the same call.
    dialog->OnRemoveType(0, 0);
    EXPECT_NE(Find(tree, TVI_ROOT, L"Crafted"), nullptr);

    // A type that found nothing leaves again.
    dialog->OnInsertType(reinterpret_cast<WPARAM>(new std::wstring(L"Empty")), 5);
    dialog->OnRemoveType(0, 0);
    EXPECT_EQ(Find(tree, TVI_ROOT, L"Empty"), nullptr);
}

TEST_F(DuplicatesTest, FolderLinksAreFetchedOnFirstExpansion)
{
    CDlgDuplicates* dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    CVTreeCtrlEx& tree = dialog->GetTree();
    HTREEITEM group = Find(tree, Find(tree, TVI_ROOT, TypeName(kTypeImage)), L"a2.png (3)");
    ASSERT_NE(group, nullptr);
    tree.Expand(group, TVE_EXPAND);
    HTREEITEM a2 = Find(tree, group, L"a2.png (0/3)");
    HTREEITEM a3 = Find(tree, group, L"a3.png (1/1)");
    ASSERT_TRUE(a2 && a3);
    // Nothing hangs below a2 yet. The links are added during the expansion that follows and are
    // there when Expand returns, as they are read without running the message loop.
    EXPECT_EQ(tree.GetChildItem(a2), nullptr);

    tree.Expand(a2, TVE_EXPAND);
    std::vector<std::wstring> links = Texts(tree, a2);
    EXPECT_EQ(links, (std::vector<std::wstring>{L"a2.png (Assets)", L"a2.png (Third)", L"copy of a2.png (Other)"}));
    const int linkIcon = CDlgDuplicates::GetImageIndexForLink(kez::explore::GetImageIndexForObjectType(kTypeImage));
    for (HTREEITEM item : Children(tree, a2)) {
        EXPECT_EQ(tree.GetItemColor(item), CDlgDuplicates::kGreen);
        EXPECT_EQ(Image(tree, item), linkIcon);
        const CRowFiles* row = dialog->GetRowOfItem(item);
        ASSERT_NE(row, nullptr);
        // The row of a link differs from that of a file: it has a type of its own, server index 0
        // and, as checked below, the UUID of the folder. Code that needs the file or its server
        // cannot take them from this row.
        EXPECT_EQ(row->GetType(), CDlgDuplicates::kTypeFolderLink);
        EXPECT_EQ(row->GetServerIndex(), 0);
    }
    const CRowFiles* otherLink = dialog->GetRowOfItem(Find(tree, a2, L"copy of a2.png (Other)"));
    ASSERT_NE(otherLink, nullptr);
    EXPECT_EQ(otherLink->GetUUID(), other);

    // Fetched once: a link made since does not appear on the next expansion.
    Link(files["a2"], AddFolder("Fourth"), "later.png");
    tree.Expand(a2, TVE_COLLAPSE);
    tree.Expand(a2, TVE_EXPAND);
    EXPECT_EQ(Texts(tree, a2), links);

    // The links of a referenced copy are red.
    tree.Expand(a3, TVE_EXPAND);
    // a3 stands in a single folder, so the count of links alone would give green; the red comes
    // from the file's reference.
    ASSERT_EQ(Children(tree, a3).size(), 1u);
    EXPECT_EQ(tree.GetItemColor(tree.GetChildItem(a3)), CDlgDuplicates::kRed);
}

TEST_F(DuplicatesTest, CommandsGoToTheFileOfAnItem)
{
    CDlgDuplicates* dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    CVTreeCtrlEx& tree = dialog->GetTree();
    HTREEITEM group = Find(tree, Find(tree, TVI_ROOT, TypeName(kTypeImage)), L"a2.png (3)");
    ASSERT_NE(group, nullptr);
    tree.Expand(group, TVE_EXPAND);
    HTREEITEM a2 = Find(tree, group, L"a2.png (0/3)");
    ASSERT_NE(a2, nullptr);
    tree.Expand(a2, TVE_EXPAND);
    HTREEITEM link = Find(tree, a2, L"copy of a2.png (Other)");
    ASSERT_NE(link, nullptr);

    // The commands work on the selected item. For a link both commands still have to reach the
    // file a2, under the name a2.png and not the link's own name, although the link's row holds
    // only the folder's UUID.
    const struct
    {
        const char* name;
        HTREEITEM item;
        UINT command;
        std::size_t properties;
        CUUID folder; // null: no explorer selection
    } cases[] = {
        {"properties of a file", a2, CDlgDuplicates::ID_POPUP_PROPERTIES, 1, CUUID()},
        {"properties of a link", link, CDlgDuplicates::ID_POPUP_PROPERTIES, 1, CUUID()},
        {"a file in the explorer: its first folder", a2, CDlgDuplicates::ID_POPUP_OPEN_IN_EXPLORER, 0, assets},
        {"a link in the explorer: its folder", link, CDlgDuplicates::ID_POPUP_OPEN_IN_EXPLORER, 0, other},
        {"a group carries no row", group, CDlgDuplicates::ID_POPUP_PROPERTIES, 0, CUUID()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests recorded for the case before are dropped, so that the sizes checked below
        // belong to this command alone.
        navigation.properties.clear();
        navigation.explorer.clear();
        tree.SelectItem(c.item);
        dialog->OnPopupTcDuplicates(c.command);
        // ASSERT and not EXPECT, because front() must not be called on an empty list.
        ASSERT_EQ(navigation.properties.size(), c.properties);
        if (c.properties) {
            EXPECT_EQ(navigation.properties.front().uuid, files["a2"]);
            EXPECT_EQ(navigation.properties.front().name, L"a2.png");
            EXPECT_EQ(navigation.properties.front().serverId, serverId);
            EXPECT_EQ(navigation.properties.front().type, kTypeImage);
        }
        ASSERT_EQ(navigation.explorer.size(), c.folder.IsNull() ? 0u : 1u);
        if (!c.folder.IsNull()) {
            EXPECT_EQ(navigation.explorer.front().folder, c.folder);
            EXPECT_EQ(navigation.explorer.front().object, files["a2"]);
        }
    }

    // The Delete key is the dialog's, also where no command runs.
    tree.SelectItem(group);
    // The message goes straight to PreTranslateMessage, where true means that the key is handled
    // and goes no further, even on a group without a row.
    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = VK_DELETE;
    EXPECT_TRUE(dialog->PreTranslateMessage(&key));
}

TEST_F(DuplicatesTest, PauseGivesTheSessionBackAndContinueFinishes)
{
    CDlgDuplicates* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsSearching());
    EXPECT_TRUE(dialog->GetPauseContinueButton().IsWindowEnabled());
    dialog->OnClickedPbPauseContinue();
    std::wstring button;
    dialog->GetPauseContinueButton().GetWindowText(button);
    EXPECT_EQ(button, L"Continue");
    EXPECT_FALSE(dialog->HoldsSession());
    ASSERT_NE(dialog->GetThread(), nullptr);
    // Paused at a pause point, or already at its end: nothing more comes.
    EXPECT_TRUE(dialog->GetThread()->IsStandingAtPausePoint() || !dialog->GetThread()->IsRunning());
    // The condition is never true, so the loop runs for its full time. The first run delivers what
    // was posted before the pause; only then is the count taken, and the second run must leave it
    // unchanged.
    RunLoopUntil([] { return false; }, 100);
    const std::uint32_t shown = dialog->GetFilesShown();
    RunLoopUntil([] { return false; }, 100);
    EXPECT_EQ(dialog->GetFilesShown(), shown);

    dialog->OnClickedPbPauseContinue();
    dialog->GetPauseContinueButton().GetWindowText(button);
    EXPECT_EQ(button, L"Pause");
    ASSERT_TRUE(RunLoopUntil([&] { return IsDone(*dialog); }, 20000));
    EXPECT_EQ(Status(*dialog), L"Duplicates: 7 ...done!");
    EXPECT_FALSE(dialog->HoldsSession());
}

TEST_F(DuplicatesTest, ContinueWithoutAFreeSessionStaysPaused)
{
    CDlgDuplicates* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Pausing puts the dialog's own session back into the pool, so the loop below can borrow that
    // one too and leave none for continuing.
    dialog->OnClickedPbPauseContinue();
    ASSERT_FALSE(dialog->HoldsSession());

    // Every session the work pool may make for the server is borrowed elsewhere.
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    ASSERT_NE(pool, nullptr);
    std::vector<CKezDbServerBase*> borrowed;
    // Borrowing goes on until the pool refuses. The bound of 64 ends the loop for a pool that
    // never does; the shortage cannot be produced then, so the sessions go back and the test is
    // skipped.
    for (int n = 0; n < 64; ++n) {
        std::uint32_t reason = 0;
        CVDBConstants::DBERROR error;
        CKezDbServerBase* session = pool->Acquire(L"test", serverId, false, connection.get(), nullptr, &reason, &error,
                                                  true, CVExecuteSessions::kNoTryLimit);
        if (!session)
            break;
        borrowed.push_back(session);
    }
    if (borrowed.size() == 64) {
        for (CKezDbServerBase* session : borrowed)
            pool->Release(&session);
        GTEST_SKIP() << "the work pool has no limit";
    }

    boxes.Clear();
    dialog->OnClickedPbPauseContinue();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry, there is no session available at the moment.\nPlease try again later!");
    std::wstring button;
    dialog->GetPauseContinueButton().GetWindowText(button);
    EXPECT_EQ(button, L"Pause");
    EXPECT_FALSE(dialog->HoldsSession());
    // A pause code other than zero keeps the thread paused, so the search does not go on without a
    // session.
    EXPECT_NE(dialog->GetThread()->GetPauseCode(), 0);

    // A further click only shows "Continue"; with a session free again the search goes on.
    dialog->OnClickedPbPauseContinue();
    dialog->GetPauseContinueButton().GetWindowText(button);
    EXPECT_EQ(button, L"Continue");
    for (CKezDbServerBase* session : borrowed)
        pool->Release(&session);
    dialog->OnClickedPbPauseContinue();
    EXPECT_TRUE(RunLoopUntil([&] { return IsDone(*dialog); }, 20000));
    EXPECT_EQ(Status(*dialog), L"Duplicates: 7 ...done!");
}

TEST_F(DuplicatesTest, ClosingDropsWhatTheThreadQueued)
{
    // The dialog is closed in two states: with the thread ended and its messages still queued, or
    // with the thread paused. The first case waits with WaitUntil and not RunLoopUntil, because
    // running the loop would deliver the very messages that have to be left over.
    const struct
    {
        const char* name;
        bool pause;
    } cases[] = {{"running", false}, {"paused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgDuplicates* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        if (c.pause) {
            dialog->OnClickedPbPauseContinue();
        } else {
            // The thread posts everything while no message is handled.
            EXPECT_TRUE(kez::test::WaitUntil([&] { return !dialog->GetThread()->IsRunning(); }));
        }
        dialog->DestroyWindow();
        EXPECT_EQ(CDlgDuplicates::GetOpen(), nullptr);
        // Nothing of the killed thread arrives later.
        QApplication::processEvents();
    }
}

TEST_F(DuplicatesTest, ServerChangesStopTheSearch)
{
    CDlgDuplicates* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Choosing the current server again stops the search and does not restart it.
    dialog->OnSelchangeServer();
    EXPECT_FALSE(dialog->IsSearching());
    EXPECT_FALSE(dialog->HoldsSession());
    EXPECT_FALSE(dialog->GetPauseContinueButton().IsWindowEnabled());
    // Gives messages queued before the stop the time to arrive; the tree has to stay empty all the
    // same.
    RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(dialog->GetTree().GetCount(), 0u);

    // Detaching the searched server empties the tree.
    dialog->DestroyWindow();
    dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    // The search was run to its end so that the tree holds something; otherwise the check for an
    // empty tree after detaching would prove nothing.
    EXPECT_GT(dialog->GetTree().GetCount(), 0u);
    EXPECT_TRUE(dialog->DetachServer(serverId, false));
    EXPECT_EQ(dialog->GetTree().GetCount(), 0u);
    EXPECT_FALSE(dialog->HoldsSession());
}

TEST_F(DuplicatesTest, DeleteOnALinkDeletesThatFolderLinkOfTheFile)
{
    CDlgDuplicates* dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    CVTreeCtrlEx& tree = dialog->GetTree();
    HTREEITEM group = Find(tree, Find(tree, TVI_ROOT, TypeName(kTypeImage)), L"a2.png (3)");
    ASSERT_NE(group, nullptr);
    tree.Expand(group, TVE_EXPAND);
    HTREEITEM a2 = Find(tree, group, L"a2.png (0/3)");
    ASSERT_NE(a2, nullptr);
    tree.Expand(a2, TVE_EXPAND);
    HTREEITEM link = Find(tree, a2, L"copy of a2.png (Other)");
    ASSERT_NE(link, nullptr);
    tree.SelectItem(link);
    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = VK_DELETE;
    EXPECT_TRUE(dialog->PreTranslateMessage(&key));

    std::vector<CDlgActionLog*> windows;
    // The key press leads to an action log window, which is found through the type of its worker.
    // Exactly one is expected, so a log window left behind by another test would upset the count.
    CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CActionLogWorkerDeleteRowFiles(serverId)),
                                    windows);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(windows[0]->GetEntryCount(), 1u);
    const CDlgActionLog::CRowForActionLog* logged = windows[0]->GetEntryAt(0);
    ASSERT_NE(logged, nullptr);
    const auto* entry = dynamic_cast<const CRowFiles*>(logged->GetItem());
    ASSERT_NE(entry, nullptr);
    // The entry joins both halves of the link: the UUID of the file a2 and the folder the link
    // stands in. The link's own row could not serve here, as its UUID is the folder's.
    EXPECT_EQ(entry->GetUUID(), files["a2"]);
    EXPECT_EQ(entry->GetFolderUUID(), other);
    auto* worker = dynamic_cast<CActionLogWorkerDeleteRowFiles*>(windows[0]->GetWorker());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->GetMode(), 0u);
    // The file item keeps its own row, without that folder.
    EXPECT_EQ(dialog->GetRowOfItem(a2)->FindValue(CRowFiles::eColFolderUUID), nullptr);
    // TearDown of this class closes only the duplicates dialog, so the log window is closed here.
    windows[0]->DestroyWindow();
}

// The window with its groups open shows and paints; with KEZ_SCREENSHOT=<file> it also saves
// its picture there (run under Xvfb for the real look).
// The title names the server and its host whole.
TEST_F(DuplicatesTest, TheWindowIsWideEnoughForItsTitle)
{
    CDlgDuplicates* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QWidget* window = dialog->GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Duplicates on server '")))
        << window->windowTitle().toStdString();
    // The title contains the server's name and host, so the width it needs is measured and not
    // fixed as a number.
    EXPECT_GE(window->width(), kez::ui::TitleWidth(*window));
}

// Closed after the user moved and sized it, the window opens again where and as large as
// it was left.
TEST_F(DuplicatesTest, OpensWhereAndAsLargeAsItWasLeft)
{
    // Removes a stored window state, so that the first opening does not depend on earlier runs.
    // The key is deleted again at the end, which keeps this geometry away from later tests.
    const std::wstring key = GetRegistryRootKeyPath() + L"\\" + CDlgDuplicates::GetWindowStateKey();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    CDlgDuplicates* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QWidget* window = dialog->GetWidget();
    // Position and size all change by different amounts, so a value that is lost or swapped shows
    // up in the comparison.
    const QRect left(window->x() + 30, window->y() + 20, window->width() + 60, window->height() + 40);
    window->setGeometry(left);
    // Closes the window through the cancel command, as a user would. The loop then runs until the
    // dialog is gone, so that the next Open makes a new window and does not meet the old one.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    ASSERT_TRUE(RunLoopUntil([] { return CDlgDuplicates::GetOpen() == nullptr; }));
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWidget()->geometry(), left);
    dialog->DestroyWindow();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// The first opening is wider than tall, and the headings of the frames stand whole inside the
// window, below its top edge.
TEST_F(DuplicatesTest, OpensAtASizeThatShowsItsContent)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER,
                     (GetRegistryRootKeyPath() + L"\\" + CDlgDuplicates::GetWindowStateKey()).c_str());
    CDlgDuplicates* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QWidget* window = dialog->GetWidget();
    EXPECT_GE(window->width(), window->height());
    EXPECT_LE(window->height(), 600);
    // Each heading is looked up among the child windows by its text, and the cast to CStatic
    // passes over other kinds of control with the same text.
    for (const std::wstring heading : {L"Selected Server", L"Duplicates"}) {
        CWnd* label = nullptr;
        for (CWnd* child = dialog->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            std::wstring text;
            child->GetWindowText(text);
            if (text == heading && dynamic_cast<CStatic*>(child))
                label = child;
        }
        ASSERT_NE(label, nullptr) << kez::utils::WideToUtf8(heading);
        const QWidget* widget = label->GetWidget();
        // The label's position is mapped into the window's coordinates, since a widget's own
        // position is relative to its parent. The limits follow the font: with a text height of 16
        // the label has to start at 8 or lower down and be at least 16 high.
        const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        const int textHeight = widget->fontMetrics().height();
        EXPECT_GE(area.top(), textHeight / 2) << kez::utils::WideToUtf8(heading);
        EXPECT_GE(area.height(), textHeight) << kez::utils::WideToUtf8(heading);
    }
    dialog->DestroyWindow();
}

TEST_F(DuplicatesTest, WindowShowsAndPaints)
{
    CDlgDuplicates* dialog = OpenAndFinish();
    ASSERT_NE(dialog, nullptr);
    CVTreeCtrlEx& tree = dialog->GetTree();
    // Opens the tree from the top down, types before their groups, so that the picture shows the
    // file items too.
    for (HTREEITEM type : Children(tree, TVI_ROOT)) {
        tree.Expand(type, TVE_EXPAND);
        for (HTREEITEM group : Children(tree, type))
            tree.Expand(group, TVE_EXPAND);
    }
    HTREEITEM a2 = Find(tree, Find(tree, Find(tree, TVI_ROOT, TypeName(kTypeImage)), L"a2.png (3)"), L"a2.png (0/3)");
    ASSERT_NE(a2, nullptr);
    tree.Expand(a2, TVE_EXPAND);
    tree.SelectItem(a2);
    QWidget* widget = dialog->GetWidget();
    ASSERT_NE(widget, nullptr);
    // Runs the loop for a fixed time so that pending layout and paint events are handled before
    // the picture is taken.
    RunLoopUntil([] { return false; }, 100);
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    // An unset variable and an empty one both mean that no picture is saved.
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
}

} // namespace
} // namespace kez::monitor::test
