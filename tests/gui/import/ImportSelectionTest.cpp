/*
 * Drives the import dialog's choice of what to import, from picking a source to the check marks in
 * its tree, with real files in a folder made for each test. A test queues the file picker's answer
 * first, calls the menu handler, waits for the long action to end and then reads the tree, the
 * source kind and the remembered paths. Other tests skip the picker and set the dialog's members
 * or insert tree items by hand. The tree is judged by item labels, by the data record attached to
 * an item and by its state image: 1 clear, 2 checked, 3 partly checked. The last tests cover the
 * temporary folder and the data folder derived from the engine's registry entry.
 */
#include "DlgImportFixture.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/Registry.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/platform/ui/CursorPos.h"
#include "support/Vorn2xWriter.h"

#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
using kez::test::MakeVornObject;
using kez::test::WriteBytes;

constexpr wchar_t kGeneral[] = L"settings\\import\\general";
// Not passed on as an object kind: Write takes it as the request to build an archive instead of a
// single object.
constexpr std::uint8_t kKindArchive = 0;
constexpr std::uint8_t kKindGeom = 3;
constexpr std::uint8_t kKindImage = 4;

class ImportSelectionTest : public DlgImportTest
{
protected:
    void SetUp() override
    {
        DlgImportTest::SetUp();
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        root = fs::temp_directory_path() / ("kez-selection-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an earlier process under the same
        // name is emptied first.
        fs::remove_all(root);
        fs::create_directories(root);
        // The remembered paths live outside the test folder, so a path stored by an earlier test
        // would still be there without this.
        for (const wchar_t* entry : {L"LRU-ImportPath", L"LRU-ArchivePath", L"LRU-SelectedArchivesPath"})
            App().WriteStringToRegistry(kGeneral, entry, L"", L"");
    }
    void TearDown() override
    {
        DlgImportTest::TearDown();
        // remove_all needs write and search rights on the folder, so the owner's rights are added
        // back first. This touches the root only, not what lies below it.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    static CKezDbManagerApp& App() { return *GetKezDbManagerApp(); }
    static std::wstring Lru(const wchar_t* entry)
    {
        std::wstring value;
        App().GetStringFromRegistry(value, kGeneral, entry, L"", L"");
        return value;
    }
    // Creates the missing parent folders too. An archive always gets the same two objects: the
    // part before the star becomes the top folder in the tree and the rest the path below it, so
    // "geom*cars/b" shows up as geom, cars, b. A failed assertion here ends only this helper, not
    // the calling test.
    void Write(const fs::path& path, std::uint8_t kind)
    {
        fs::create_directories(path.parent_path());
        if (kind == kKindArchive) {
            kez::test::CObxWriter archive;
            archive.AddObject("image*a", MakeVornObject(kKindImage, {}));
            archive.AddObject("geom*cars/b", MakeVornObject(kKindGeom, {}));
            ASSERT_TRUE(WriteBytes(path, archive.Build()));
        } else {
            ASSERT_TRUE(WriteBytes(path, MakeVornObject(kind, {})));
        }
    }
    // Waits for both signs of the end, the action code back at none and the progress dialog gone.
    // With only one of them, a test could read the tree while the action is still being wound up.
    // Gives false after 30 seconds.
    static bool WaitForLongAction(CDlgImport& dialog)
    {
        return QTest::qWaitFor(
            [&] { return dialog.GetLongActionCode() == eLongActionNone && !dialog.GetLongActionDialog(); }, 30000);
    }
    // The tree keeps one pointer-sized value per item, and here it is the address of the item's
    // record. The result is null for an item without one, and the tests read through it unchecked.
    static const STreeItemData* Data(CVTreeCtrlEx& tree, HTREEITEM item)
    {
        return reinterpret_cast<const STreeItemData*>(tree.GetItemData(item));
    }
    // Direct children only, in the order the tree holds them, so comparing the whole vector also
    // checks the sorting.
    static std::vector<std::wstring> Children(CVTreeCtrlEx& tree, HTREEITEM item)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            texts.push_back(tree.GetItemText(child));
        return texts;
    }
    // Compares the full label with its case and gives null when nothing matches. Tests use that
    // null to show that an item is absent.
    static HTREEITEM Child(CVTreeCtrlEx& tree, HTREEITEM item, const std::wstring& text)
    {
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child) == text)
                return child;
        return nullptr;
    }
    // The state image index sits in bits 12 to 15 of the item state, so 0x2000 becomes 2, a
    // checked box.
    static UINT State(CVTreeCtrlEx& tree, HTREEITEM item) { return tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12; }
    // Inserts an item without going through the dialog's fillers, so a test can set up check
    // states that need no files. The path is built from the label alone, even for nested items:
    // "mid" gets "/d/mid". The state goes in as an image index, 3 becoming 0x3000.
    static HTREEITEM AddItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& text, UINT state,
                             std::uint8_t type = eImportFileTypeFolder)
    {
        HTREEITEM item = tree.InsertItem(text.c_str(), parent);
        tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(new STreeItemData{L"/d/" + text, 0, type, true}));
        tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
        return item;
    }
    // ASSERT_NE only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void SetTempBase(const std::wstring& base)
    {
        COptionsImportGeneral* general = CKezDbManagerOptions::GetInstance()->GetOptionsImportGeneral();
        ASSERT_NE(general, nullptr);
        general->SetOptionValue<std::wstring>(COptionsImportGeneral::idTempBaseDir, base);
    }

    fs::path root;
};

TEST_F(ImportSelectionTest, ADataFolderFillsTheTopLevelAndExpandsOnce)
{
    // The image folder gets a subfolder and two files whose names differ in case, written in an
    // order other than the expected one. The misc folder holds only an object of kind 99 and must
    // not appear in the tree.
    const fs::path data = root / "Old2x";
    Write(data / "image/cars/Red.vorn", kKindImage);
    Write(data / "image/b.vorn", kKindImage);
    Write(data / "image/A.vorn", kKindImage);
    Write(data / "geom/g.vorn", kKindGeom);
    Write(data / "misc/notes.vorn", 99);
    CDlgImport& dialog = Open();
    // The answer ends in a slash, but the data folder is expected without it. The answer must be
    // set before OnFileOpen, which asks for it.
    AnswerFileDialog(data.wstring() + L"/");
    dialog.OnFileOpen();
    ASSERT_TRUE(WaitForLongAction(dialog));
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceDataFolder);
    EXPECT_EQ(dialog.GetDataFolder(), data.wstring());
    // Accepts the remembered path with or without its closing slash by adding one where it is
    // missing.
    EXPECT_EQ(Lru(L"LRU-ImportPath").back() == L'/' ? Lru(L"LRU-ImportPath") : Lru(L"LRU-ImportPath") + L"/",
              data.wstring() + L"/");
    CVTreeCtrlEx& tree = dialog.GetTree();
    HTREEITEM top = tree.GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Data(tree, top)->strPath, data.wstring());
    EXPECT_TRUE(Enabled(tree));

    HTREEITEM image = Child(tree, top, L"image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Child(tree, top, L"misc"), nullptr);
    ASSERT_EQ(Children(tree, image), std::vector<std::wstring>{L"Dummy"});
    // Folders first, then by the lower-cased path.
    ASSERT_TRUE(tree.Expand(image, TVE_EXPAND));
    EXPECT_EQ(Children(tree, image), (std::vector<std::wstring>{L"cars", L"A", L"b"}));
    EXPECT_TRUE(Data(tree, image)->bFilled);
    EXPECT_EQ(Data(tree, Child(tree, image, L"A"))->ucType, eImportFileTypeImage);
    // Expanding again must not fill the folder a second time: there are still three children, not
    // six.
    ASSERT_TRUE(tree.Expand(image, TVE_COLLAPSE));
    ASSERT_TRUE(tree.Expand(image, TVE_EXPAND));
    EXPECT_EQ(Children(tree, image).size(), 3u);
}

TEST_F(ImportSelectionTest, CancellingThePickerKeepsThePreviousSource)
{
    CDlgImport& dialog = Open();
    // Nothing has been chosen yet, so cancelling must leave the source empty and both the tree and
    // the import button disabled.
    CancelFileDialog();
    dialog.OnFileSelectDirWithArchive();
    EXPECT_TRUE(dialog.GetDataFolder().empty());
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceNone);
    EXPECT_FALSE(Enabled(dialog.GetTree()));
    EXPECT_FALSE(Enabled(dialog.m_pbImport));

    Write(root / "arcs/one.obx", kKindArchive);
    AnswerFileDialog((root / "arcs").wstring());
    dialog.OnFileSelectDirWithArchive();
    ASSERT_TRUE(WaitForLongAction(dialog));
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceFolderWithArchives);
    EXPECT_EQ(Lru(L"LRU-ArchivePath"), (root / "arcs").wstring());
    // The second cancel comes from another menu command than the one that set the source. Folder,
    // kind and tree must still be those of the archive folder.
    CancelFileDialog();
    dialog.OnFileOpen();
    EXPECT_EQ(dialog.GetDataFolder(), (root / "arcs").wstring());
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceFolderWithArchives);
    EXPECT_NE(dialog.GetTree().GetRootItem(), nullptr);
}

TEST_F(ImportSelectionTest, PickedArchivesShowOnlyThemWithTheirContent)
{
    // Only two.obx is picked below. The archive beside it and the one in the subfolder are there
    // to show that neither gets into the tree.
    Write(root / "arcs/one.obx", kKindArchive);
    Write(root / "arcs/two.obx", kKindArchive);
    Write(root / "arcs/sub/three.obx", kKindArchive);
    // Sets the path remembered for archive folders. The pick below is expected to store its own
    // folder under a separate entry, LRU-SelectedArchivesPath.
    App().WriteStringToRegistry(kGeneral, L"LRU-ArchivePath", (root / "arcs").wstring(), L"");
    CDlgImport& dialog = Open();
    AnswerFileDialog((root / "arcs/two.obx").wstring());
    dialog.OnFileSelectedArchives();
    ASSERT_TRUE(WaitForLongAction(dialog));
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceSelectedArchives);
    EXPECT_EQ(dialog.GetDataFolder(), (root / "arcs").wstring());
    EXPECT_EQ(Lru(L"LRU-SelectedArchivesPath"), (root / "arcs").wstring());
    CVTreeCtrlEx& tree = dialog.GetTree();
    HTREEITEM top = tree.GetRootItem();
    ASSERT_EQ(Children(tree, top), std::vector<std::wstring>{L"two"});
    HTREEITEM two = tree.GetChildItem(top);
    // A picked archive starts out checked, and so does its content once it has been read, as the
    // state of b shows at the end.
    EXPECT_EQ(State(tree, two), 2u);
    EXPECT_EQ(Data(tree, two)->ucType, eImportFileTypeArchive);

    // One expansion reads the whole archive: the levels below are examined without expanding geom
    // or cars. The writer added image before geom, so the order expected here comes from sorting.
    ASSERT_TRUE(tree.Expand(two, TVE_EXPAND));
    EXPECT_EQ(Children(tree, two), (std::vector<std::wstring>{L"geom", L"image"}));
    HTREEITEM cars = Child(tree, Child(tree, two, L"geom"), L"cars");
    ASSERT_NE(cars, nullptr);
    HTREEITEM b = Child(tree, cars, L"b");
    ASSERT_NE(b, nullptr);
    // Paths inside an archive continue from its name without the extension: two.obx leads to
    // "two/geom/cars/b".
    const std::wstring base = (root / "arcs/two").wstring();
    EXPECT_EQ(Data(tree, b)->strPath, base + L"/geom/cars/b");
    EXPECT_EQ(Data(tree, b)->ucType, eImportFileTypeGeometry);
    EXPECT_EQ(Data(tree, cars)->strPath, base + L"/geom/cars");
    EXPECT_EQ(State(tree, b), 2u);
}

TEST_F(ImportSelectionTest, ResumedItemsExpandFromTheBackupList)
{
    CDlgImport& dialog = Open();
    // The first two entries belong to the archive one, the third to a plain folder. Of the first
    // two, only the one ending in a dot is expected in the tree; the one ending in a star stays
    // out.
    const fs::path list = root / "FilesToAnalyze.bak";
    std::ofstream(list, std::ios::binary) << "one/image/a.vorn|5|0|.\r\none/image/b.vorn|6|0|*\r\n"
                                             "img/c.vorn|7|4|.\r\n";
    // The dialog gets a plain descriptor, not a path. The test opened it and closes it at the end.
    const int fd = ::open(list.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::wstring data = (root / "arcs").wstring();
    // These three members put the dialog into the resumed state directly. They must be set before
    // the first Expand, which depends on them to find the list and to match its relative paths.
    dialog.m_iFileFilesToAnalyzeBackedUp = fd;
    dialog.m_strDataFolder = data;
    dialog.m_uiSourceKind = eImportSourceResumeArchives;
    CVTreeCtrlEx& tree = dialog.GetTree();
    // No archive file exists: the content comes from the list.
    HTREEITEM one =
        CTreeFillerBase::InsertItem(tree, TVI_ROOT, data + L"/one.obx", L"one", eImportFileTypeArchive, 0, true, true);
    // A folder item, unlike the archive above. Its file is shown as "c", but the path in its
    // record keeps the .vorn extension.
    HTREEITEM img =
        CTreeFillerBase::InsertItem(tree, TVI_ROOT, data + L"/img", L"img", eImportFileTypeFolder, 0, false, true);
    ASSERT_TRUE(tree.Expand(one, TVE_EXPAND));
    ASSERT_EQ(Children(tree, one), std::vector<std::wstring>{L"image"});
    HTREEITEM image = tree.GetChildItem(one);
    EXPECT_EQ(Children(tree, image), std::vector<std::wstring>{L"a"});
    EXPECT_EQ(State(tree, tree.GetChildItem(image)), 2u);
    ASSERT_TRUE(tree.Expand(img, TVE_EXPAND));
    ASSERT_EQ(Children(tree, img), std::vector<std::wstring>{L"c"});
    EXPECT_EQ(Data(tree, tree.GetChildItem(img))->strPath, data + L"/img/c.vorn");
    EXPECT_EQ(Data(tree, tree.GetChildItem(img))->ucType, eImportFileTypeScene);
    // Taken back before the descriptor is closed, so the dialog is not left with a number that the
    // system may hand out again for another file.
    dialog.m_iFileFilesToAnalyzeBackedUp = -1;
    ::close(fd);
}

TEST_F(ImportSelectionTest, ChecksPropagateUpAndDown)
{
    CDlgImport& dialog = Open();
    CVTreeCtrlEx& tree = dialog.GetTree();
    // top{mid{a b} c}; mid's children carry grandchildren to show the downward change.
    struct SCase
    {
        // One row per situation: the states of a, b and c before the change, the item acted on,
        // the wanted direction, and the expected states of the parents. Take the fifth row, with a
        // clear and b and c checked: unchecking b leaves nothing checked under mid, so mid becomes
        // 1, while c keeps top at 3.
        const char* name;
        UINT a, b, c; // before
        const wchar_t* item;
        bool check;
        UINT mid, top; // after
    };
    const SCase cases[] = {
        {"checking the last unchecked child checks the parents", 2, 1, 2, L"b", true, 2, 2},
        {"checking beside a clear sibling makes the parent partly checked", 1, 1, 2, L"b", true, 3, 3},
        {"unchecking one of two checked children", 2, 2, 2, L"b", false, 3, 3},
        {"unchecking the last checked child clears the parents", 1, 2, 1, L"b", false, 1, 1},
        {"unchecking the last checked leaves a checked uncle", 1, 2, 2, L"b", false, 1, 3},
        {"checking a folder checks its subtree", 1, 1, 1, L"mid", true, 2, 3},
        {"unchecking a partly checked folder clears its subtree", 2, 1, 1, L"mid", false, 1, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        tree.DeleteAllItems();
        // Both parents start clear in every row, whatever their children hold, so a parent's 2 or
        // 3 afterwards was worked out from the children.
        HTREEITEM top = AddItem(tree, TVI_ROOT, L"top", 1);
        HTREEITEM mid = AddItem(tree, top, L"mid", 1);
        HTREEITEM a = AddItem(tree, mid, L"a", c.a);
        HTREEITEM b = AddItem(tree, mid, L"b", c.b);
        // Given the same state as b, so b and its subtree agree at the start and a change must
        // reach down to this level.
        HTREEITEM b1 = AddItem(tree, b, L"b1", c.b, eImportFileTypeImage);
        AddItem(tree, top, L"c", c.c, eImportFileTypeImage);
        HTREEITEM item = std::wstring(c.item) == L"b" ? b : mid;
        // Leaves the item itself one step short of its final state, because the tree control still
        // moves the clicked box on by one image. Checking leaves 1, which the toggle turns into 2;
        // unchecking leaves 3, which wraps round to 1. Items above and below get no such toggle
        // and must already be final.
        dialog.CheckAllSubItems(item, c.check);
        // What the control's toggle does next.
        EXPECT_EQ(State(tree, item), c.check ? 1u : 3u);
        EXPECT_EQ(State(tree, b1), c.check ? 2u : 1u);
        if (item == mid)
            EXPECT_EQ(State(tree, a), c.check ? 2u : 1u);
        else
            EXPECT_EQ(State(tree, mid), c.mid);
        EXPECT_EQ(State(tree, top), c.top);
        // The tree must be usable again and the wait cursor gone after each change, so neither may
        // be left behind by one direction only.
        EXPECT_TRUE(Enabled(tree));
        EXPECT_FALSE(dialog.HasWaitCursor());
    }
}

TEST_F(ImportSelectionTest, ClicksAndTheSpaceKeyToggleWholeSubtrees)
{
    CDlgImport& dialog = Open();
    CVTreeCtrlEx& tree = dialog.GetTree();
    // No source has been chosen here, and without one the tree is disabled and would ignore the
    // mouse and the keyboard.
    dialog.EnableTree(true);
    // Starts at 3 to agree with one checked and one clear child.
    HTREEITEM top = AddItem(tree, TVI_ROOT, L"top", 3);
    HTREEITEM a = AddItem(tree, top, L"a", 2, eImportFileTypeImage);
    HTREEITEM b = AddItem(tree, top, L"b", 1, eImportFileTypeImage);
    // The children need visible rows, since the click helper asks for an item's rectangle and
    // scans it.
    tree.Expand(top, TVE_EXPAND);
    QTreeView* view = tree.GetView();
    // Finds the spot to click by probing instead of assuming an indent or box width. It hit-tests
    // each x along the row's middle line and keeps the first and last that give the wanted part of
    // this item. If the label reaches from 40 to 80, the click lands at 60.
    const auto click = [&](HTREEITEM item, UINT wanted) {
        RECT row{};
        ASSERT_TRUE(tree.GetItemRect(item, &row, FALSE));
        // The middle of the part of the row that hits as wanted.
        const int y = (row.top + row.bottom) / 2;
        int first = -1;
        int last = -1;
        for (int x = row.left; x < row.right; ++x) {
            UINT flags = 0;
            if (tree.HitTest(CPoint(x, y), &flags) == item && (flags & wanted)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        // Still -1 if no point of the row matched. The assertion leaves only the lambda, so the
        // calls are wrapped to end the test too.
        ASSERT_GE(first, 0);
        const QPoint at((first + last) / 2, y);
        // The real pointer is moved to the same spot in screen coordinates, so code that asks for
        // the cursor position instead of the event's gets a matching answer.
        POINT screen{at.x(), at.y()};
        tree.ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    // The label of a partly checked item clears it and its children.
    ASSERT_NO_FATAL_FAILURE(click(top, TVHT_ONITEMLABEL));
    // Polls while events are processed, as the new state may arrive only after the click has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return State(tree, top) == 1; }, 5000));
    EXPECT_EQ(State(tree, a), 1u);
    EXPECT_EQ(State(tree, b), 1u);
    // The box of a clear child checks it; its parent becomes partly checked.
    ASSERT_NO_FATAL_FAILURE(click(a, TVHT_ONITEMSTATEICON));
    EXPECT_TRUE(QTest::qWaitFor([&] { return State(tree, top) == 3; }, 5000));
    EXPECT_EQ(State(tree, a), 2u);
    EXPECT_EQ(State(tree, b), 1u);
    // The box of the partly checked parent clears everything.
    ASSERT_NO_FATAL_FAILURE(click(top, TVHT_ONITEMSTATEICON));
    EXPECT_TRUE(QTest::qWaitFor([&] { return State(tree, a) == 1; }, 5000));
    EXPECT_EQ(State(tree, top), 1u);
    // Space on the selected item checks it with its children.
    ASSERT_TRUE(tree.SelectItem(top));
    // Key presses go to the view, so it takes the focus after the item has been selected.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return State(tree, top) == 2; }, 5000));
    EXPECT_EQ(State(tree, a), 2u);
    EXPECT_EQ(State(tree, b), 2u);
}

TEST_F(ImportSelectionTest, TheTemporaryFolderIsMadeAnewAndStripped)
{
    CDlgImport& dialog = Open();
    // This folder does not exist yet and has a space in its name; CreateTempPath has to make it as
    // well as the kezimport folder inside.
    const fs::path base = root / "tmp base";
    ASSERT_NO_FATAL_FAILURE(SetTempBase(base.wstring()));
    std::uint32_t error = 0;
    ASSERT_TRUE(dialog.CreateTempPath(&error));
    const std::wstring temp = base.wstring() + L"/kezimport";
    EXPECT_EQ(dialog.GetTempPath(), temp);
    EXPECT_TRUE(fs::is_directory(temp));
    EXPECT_EQ(Lru(L"LRU-TempPath"), temp);

    // A folder left by an earlier run goes with its content.
    std::ofstream(fs::path(temp) / "left.vorn") << "x";
    // With the member empty, the dialog no longer knows of a folder of its own, as at the start of
    // a new run, and has to deal with what it finds on disk.
    dialog.m_strTempFolder.clear();
    ASSERT_TRUE(dialog.CreateTempPath(&error));
    EXPECT_FALSE(fs::exists(fs::path(temp) / "left.vorn"));

    // A link in its place is never followed: what it points to stays.
    fs::remove_all(temp);
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "elsewhere/keep.txt") << "x";
    fs::create_directory_symlink(root / "elsewhere", temp);
    dialog.m_strTempFolder.clear();
    // Either outcome is accepted, refusing or putting a real folder in place of the link. The file
    // behind the link must survive both.
    if (dialog.CreateTempPath(&error)) {
        EXPECT_FALSE(fs::is_symlink(temp));
    }
    EXPECT_TRUE(fs::exists(root / "elsewhere/keep.txt"));

    // A base that cannot be made.
    std::ofstream(root / "file") << "x";
    // "file" is a regular file, so no folder can be created below it.
    ASSERT_NO_FATAL_FAILURE(SetTempBase((root / "file/sub").wstring()));
    dialog.m_strTempFolder.clear();
    // Emptied so that the count of one covers this failure alone.
    boxes.Clear();
    EXPECT_FALSE(dialog.CreateTempPath(&error));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"The temporary path\n'" + (root / "file/sub").wstring() + L"'\ncould not be created!");
    EXPECT_TRUE(dialog.m_strTempFolder.empty());

    // The prefix of an archive source's extracted files.
    dialog.m_strTempPrefix.clear();
    // With an empty prefix the path comes back whole.
    dialog.m_nTempPrefixLength = 0;
    std::wstring out;
    dialog.RemoveTempPathPrefix(out, L"/t/kezimport/a/image/x.vorn", false);
    EXPECT_EQ(out, L"/t/kezimport/a/image/x.vorn");
    dialog.m_strTempPrefix = L"/t/kezimport/";
    // The length is kept in a member of its own and must be set along with the prefix. Here it is
    // 13, and cutting 13 characters leaves "a/image/x.vorn".
    dialog.m_nTempPrefixLength = dialog.m_strTempPrefix.size();
    dialog.RemoveTempPathPrefix(out, L"/t/kezimport/a/image/x.vorn", true);
    EXPECT_EQ(out, L"a/image/x.vorn");
    // The last argument tells whether the path is required to carry the prefix. With false, a path
    // from elsewhere passes unchanged and quietly; with true, the same path raises one error
    // report.
    dialog.RemoveTempPathPrefix(out, L"/data/image/x.vorn", false);
    EXPECT_EQ(out, L"/data/image/x.vorn");
    m_bErrorReportsExpected = true;
    // Reset just before the call, so the report counted below can only come from it.
    KezDebug::GetRecordingErrorReportUi().Reset();
    dialog.RemoveTempPathPrefix(out, L"/data/image/x.vorn", true);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    dialog.m_strTempPrefix.clear();
    dialog.m_nTempPrefixLength = 0;
}

TEST_F(ImportSelectionTest, TheEngineProposesItsDataFolder)
{
    const wchar_t* key = L"SOFTWARE\\[talmo]\\kez|engine";
    const struct
    {
        // The folder is what precedes the last backslash, with "\data" appended:
        // "D:\Engine\bin\engine.exe" gives "D:\Engine\bin\data". A bare file name has no folder
        // and leaves just "\data", and a missing value gives an empty string.
        const wchar_t* path; // null: no value
        const wchar_t* data;
    } cases[] = {
        {L"D:\\Engine\\bin\\engine.exe", L"D:\\Engine\\bin\\data"},
        {L"engine.exe", L"\\data"},
        {nullptr, L""},
    };
    // The key is deleted at the start of each round, so the path of one case cannot answer for the
    // next. The null case then finds no key at all.
    for (const auto& c : cases) {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
        if (c.path) {
            HKEY handle = nullptr;
            ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                        nullptr, &handle, nullptr),
                      ERROR_SUCCESS);
            // The registry takes the size in bytes including the closing zero, hence size plus
            // one, times the width of a character.
            const std::wstring value = c.path;
            ::RegSetValueExW(handle, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(handle);
        }
        EXPECT_EQ(CDlgImport::GetEngineDataFolder(), c.data);
    }
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
}

} // namespace
} // namespace kez::import::test
