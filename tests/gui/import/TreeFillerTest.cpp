/*
 * Tests the two fillers that build an import tree view, one from folders on disk and one from a
 * list read through a file descriptor, and the progress display they report to. The tests write
 * small files or a list below a temporary folder, call Fill on a real tree control and mostly
 * compare the result as a compact text. Items carry a heap record that the tree's parent window
 * frees when the item is deleted, so the parent has to outlive the items. Cancelling goes through
 * a flag that the recording notifier can set in the middle of a fill.
 */
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/import/TreeFillerFromDisk.h"
#include "gui/import/TreeFillerFromFile.h"
#include "gui/import/TreeFillerInfoForStandardDialog.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Static.h"
#include "support/MessageBoxResponder.h"
#include "support/Vorn2xWriter.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::MakeVornObject;
using kez::test::WriteBytes;

constexpr RECT kTreeRect{0, 0, 300, 400};

// Reader kind numbers of the 2.x files the cases write.
constexpr std::uint8_t kKindArchive = 0;
constexpr std::uint8_t kKindFont = 2;
constexpr std::uint8_t kKindGeom = 3;
constexpr std::uint8_t kKindImage = 4;
constexpr std::uint8_t kKindScene = 6;
constexpr std::uint8_t kKindNone = 99;

// Records the notifications; optionally sets the cancel flag at the n-th added file.
class CRecordingInfo : public CTreeFillerInfoBase
{
public:
    // Files are counted while a cancel flag is attached, and the flag is set at exactly the n-th
    // one, so whoever reuses a recorder has to reset files first. Folder notifications are
    // recorded but not counted.
    void Notify(ETreeFillerInfo kind, const STreeItemData& record) override
    {
        kinds.push_back(kind);
        paths.push_back(record.strPath);
        if (kind == eTreeFillerInfoFileAdded && cancel && ++files == cancelAtFile)
            *cancel = 1;
    }
    std::vector<ETreeFillerInfo> kinds;
    std::vector<std::wstring> paths;
    volatile std::uint8_t* cancel = nullptr;
    int cancelAtFile = 0;
    int files = 0;
};

// Frees an item's record when the item goes, as the import dialog does.
class CTreeOwner : public CWnd
{
public:
    // The tree just stores the pointer as item data, so this message is the last chance to free
    // the record. A placeholder has a null pointer, for which delete does nothing.
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TVN_DELETEITEM)
            delete reinterpret_cast<STreeItemData*>(reinterpret_cast<NMTREEVIEW*>(hdr)->itemOld.lParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeOwner, CWnd)
ON_MESSAGE(WM_NOTIFY, &CTreeOwner::OnNotify)
END_MESSAGE_MAP()

class TreeFillerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED, kTreeRect, nullptr, 0));
        ASSERT_TRUE(tree.Create(L"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES,
                                kTreeRect, &owner, 1201));
        // Process id and test name keep runs side by side out of each other's folder; a leftover
        // with the same name is removed first.
        root = fs::temp_directory_path() / ("kez-treefiller-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // The items go first, while the owner window still exists to receive their delete messages;
    // otherwise the records would leak.
    void TearDown() override
    {
        tree.DeleteAllItems();
        tree.DestroyWindow();
        owner.DestroyWindow();
        fs::remove_all(root);
        KezDebug::ResetReportStateForTests();
    }
    // The content depends on kind alone, not on the name, so a test can put a geometry object
    // under an .obx name and check that the header counts. Kind 0 writes an archive with one image
    // in it, any other number a single object of that kind.
    void Write(const std::string& relative, std::uint8_t kind)
    {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        if (kind == kKindArchive) {
            kez::test::CObxWriter archive;
            archive.AddObject("image/a", MakeVornObject(kKindImage, {}));
            ASSERT_TRUE(WriteBytes(path, archive.Build()));
        } else {
            ASSERT_TRUE(WriteBytes(path, MakeVornObject(kind, {})));
        }
    }
    std::wstring Root() const { return root.wstring(); }
    // Null marks a placeholder, the child that stands in for content not loaded yet.
    static const STreeItemData* Data(const CVTreeCtrlEx& t, HTREEITEM item)
    {
        return reinterpret_cast<const STreeItemData*>(t.GetItemData(item));
    }
    // "text" for a file, "text{children}" for an item with children (sorted by text),
    // "~" for a placeholder, "+" after a checked item's text.
    std::string Describe(HTREEITEM item) const
    {
        std::vector<std::string> parts;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
            if (!Data(tree, child)) {
                EXPECT_EQ(tree.GetItemText(child), L"Dummy");
                parts.push_back("~");
                continue;
            }
            std::string part = kez::utils::ToUtf8(tree.GetItemText(child));
            if (tree.GetItemState(child, TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2))
                part += "+";
            if (tree.GetChildItem(child))
                part += "{" + Describe(child) + "}";
            parts.push_back(part);
        }
        // The order is that of the finished parts, braces included: img2{~} comes before img{~}
        // because the digit sorts before the brace.
        std::sort(parts.begin(), parts.end());
        std::string text;
        for (const std::string& part : parts)
            text += (text.empty() ? "" : " ") + part;
        return text;
    }
    HTREEITEM Find(HTREEITEM item, const std::wstring& text) const
    {
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child) == text)
                return child;
        return nullptr;
    }

    CTreeOwner owner;
    CVTreeCtrlEx tree;
    fs::path root;
};

TEST_F(TreeFillerTest, FileTypeIsDecidedByTheOutermostMarker)
{
    // Whole folder names count, in exact case, and the leftmost one decides: /d/scene/image/ is a
    // scene, /image/d/geom/ an image, while images and Image match nothing.
    const struct
    {
        const wchar_t* folder;
        std::uint8_t type;
    } cases[] = {
        {L"/d/image/", eImportFileTypeImage},      {L"/d/material/x/", eImportFileTypeMaterial},
        {L"/d/basefont/", eImportFileTypeFont},    {L"/d/font/", eImportFileTypeFont},
        {L"/d/geom/", eImportFileTypeGeometry},    {L"/d/scene/image/", eImportFileTypeScene},
        {L"/image/d/geom/", eImportFileTypeImage}, {L"/d/other/", eImportFileTypeUnknown},
        {L"/d/Image/", eImportFileTypeUnknown},    {L"/d/images/", eImportFileTypeUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTreeFillerFromDisk::DetermineFileType(c.folder), c.type) << kez::utils::ToUtf8(c.folder);
}

TEST_F(TreeFillerTest, AcceptedFilesNeedTheSuffixAndTheHeaderOfTheirMode)
{
    // The names are chosen so that different conditions fail: c.vorn has the suffix but a refused
    // kind, d.txt a good header under a wrong suffix, f.obx an archive's name over a geometry
    // object.
    Write("a.vorn", kKindGeom);
    Write("b.VORN", kKindImage);
    Write("c.vorn", kKindNone);
    Write("d.txt", kKindGeom);
    Write("e.obx", kKindArchive);
    Write("f.obx", kKindGeom);
    // Kinds beyond the scenes: a base font and a character style.
    Write("g.vorn", 10);
    Write("h.vorn", 9);
    Write("i.obx", 10);
    ASSERT_TRUE(WriteBytes(root / "short.vorn", {0x01, 0x00}));
    // The target would be accepted, so the refusal of link.vorn is due to the link itself.
    fs::create_symlink(root / "a.vorn", root / "link.vorn");
    const struct
    {
        const char* name;
        bool archiveMode;
        bool accepted;
    } cases[] = {
        {"a.vorn", false, true},        {"b.VORN", false, true},     {"c.vorn", false, false},
        {"d.txt", false, false},        {"e.obx", false, false},     {"e.obx", true, true},
        {"f.obx", true, false},         {"a.vorn", true, false},     {"short.vorn", false, false},
        {"missing.vorn", false, false}, {"link.vorn", false, false}, {"g.vorn", false, true},
        {"h.vorn", false, true},        {"i.obx", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTreeFillerFromDisk::IsAcceptedFile((root / c.name).wstring(), c.archiveMode), c.accepted)
            << c.name << " archive mode " << c.archiveMode;
}

TEST_F(TreeFillerTest, DiskFillShowsOnlyWhatHoldsAcceptedFiles)
{
    // The folder deep has to show although its file lies three levels down; other and empty must
    // not, as nothing in them is accepted. The name top.a.vorn has two dots to show that just the
    // last part is cut from the text.
    Write("top.a.vorn", kKindGeom);
    Write("deep/x/y/z.vorn", kKindScene);
    Write("other/readme.vorn", kKindNone);
    Write("other/notes.txt", kKindGeom);
    Write("empty/sub/none.txt", kKindGeom);
    Write("outside/hidden.vorn", kKindImage);
    fs::create_directories(root / "data");
    // Both links lead to accepted content, so they would appear under data if links were followed.
    fs::create_symlink(root / "outside", root / "data/linked");
    fs::create_symlink(root / "top.a.vorn", root / "data/linked.vorn");
    Write("data/real.vorn", kKindFont);

    CTreeFillerFromDisk filler(false, {});
    // TVI_ROOT as the parent makes Fill create an item for the folder itself; a real item as the
    // parent receives the content directly.
    const HTREEITEM rootHandle = TVI_ROOT;
    // The two flags after the parent are check and recurse. Without recursion a sub-folder gets a
    // placeholder, yet it is listed only if something accepted lies below it, so the search still
    // has to go down.
    ASSERT_TRUE(filler.Fill(tree, Root(), &rootHandle, false, false, nullptr, nullptr));
    HTREEITEM top = tree.GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(top), nullptr);
    EXPECT_EQ(tree.GetItemText(top), Root());
    EXPECT_EQ(Data(tree, top)->strPath, Root());
    EXPECT_EQ(Data(tree, top)->ucType, eImportFileTypeFolder);
    // Sub-folders get a placeholder; links are never listed.
    EXPECT_EQ(Describe(TVI_ROOT), kez::utils::ToUtf8(Root()) + "{data{~} deep{~} outside{~} top.a}");
    HTREEITEM file = Find(top, L"top.a");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Data(tree, file)->strPath, Root() + L"/top.a.vorn");
    // No folder on the path is a type marker, so the type stays unknown although the header says
    // geometry.
    EXPECT_EQ(Data(tree, file)->ucType, eImportFileTypeUnknown);
    EXPECT_EQ(Data(tree, file)->uiSize, fs::file_size(root / "top.a.vorn"));
    int image = -1;
    int selected = -1;
    tree.GetItemImage(file, image, selected);
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selected, 2);

    // A sub-folder's link is not filled either, while the chosen folder may be one.
    HTREEITEM none =
        CTreeFillerBase::InsertFolderItem(tree, TVI_ROOT, Root() + L"/data/linked", L"none", false, false, nullptr);
    EXPECT_FALSE(filler.Fill(tree, Root() + L"/data/linked", &none, false, false, nullptr, nullptr));
    CTreeFillerBase::DeleteItem(tree, none);
    fs::create_directory_symlink(root / "data", root / "chosen");
    ASSERT_TRUE(filler.Fill(tree, Root() + L"/chosen", &rootHandle, false, false, nullptr, nullptr));
    EXPECT_EQ(Describe(tree.GetNextSiblingItem(top)), "real");
    CTreeFillerBase::DeleteItem(tree, tree.GetNextSiblingItem(top));

    HTREEITEM data = Find(top, L"data");
    // The placeholder is taken out first, so that the description shows what Fill inserted. The
    // path passed next ends in a slash, which must make no difference.
    CTreeFillerBase::DeleteItem(tree, tree.GetChildItem(data));
    ASSERT_TRUE(filler.Fill(tree, Root() + L"/data/", &data, true, false, nullptr, nullptr));
    EXPECT_EQ(Describe(data), "real+");
    EXPECT_EQ(Data(tree, Find(data, L"real"))->ucType, eImportFileTypeUnknown);
}

TEST_F(TreeFillerTest, RecursiveFillTypesFilesByTheirFolders)
{
    Write("scene/image/s.vorn", kKindScene);
    Write("basefont/b.vorn", kKindFont);
    Write("geom/cars/g.vorn", kKindGeom);
    CTreeFillerFromDisk filler(false, {});
    const HTREEITEM rootHandle = TVI_ROOT;
    CRecordingInfo info;
    ASSERT_TRUE(filler.Fill(tree, Root(), &rootHandle, true, true, nullptr, &info));
    HTREEITEM top = tree.GetRootItem();
    EXPECT_EQ(Describe(top), "basefont+{b+} geom+{cars+{g+}} scene+{image+{s+}}");
    // The marker nearest the root wins over the folder the file lies in: s.vorn is below
    // scene/image and becomes a scene, with icon 7.
    const HTREEITEM s = Find(Find(Find(top, L"scene"), L"image"), L"s");
    EXPECT_EQ(Data(tree, s)->ucType, eImportFileTypeScene);
    EXPECT_EQ(Data(tree, Find(Find(top, L"basefont"), L"b"))->ucType, eImportFileTypeFont);
    int image = -1;
    int selected = -1;
    tree.GetItemImage(s, image, selected);
    EXPECT_EQ(image, 7);
    EXPECT_EQ(std::count(info.kinds.begin(), info.kinds.end(), eTreeFillerInfoFileAdded), 3);
    // The root and five folders.
    EXPECT_EQ(std::count(info.kinds.begin(), info.kinds.end(), eTreeFillerInfoCreatingFolder), 6);
    EXPECT_EQ(std::count(info.kinds.begin(), info.kinds.end(), eTreeFillerInfoScanningFolder), 5);
}

TEST_F(TreeFillerTest, NothingAcceptedLeavesNoItem)
{
    Write("other/readme.vorn", kKindNone);
    Write("notes.txt", kKindGeom);
    const HTREEITEM rootHandle = TVI_ROOT;
    CTreeFillerFromDisk filler(false, {});
    // The folder item must not stay behind when nothing was found in it, and a missing folder
    // counts as nothing found; the tree is empty after both calls.
    EXPECT_FALSE(filler.Fill(tree, Root(), &rootHandle, false, false, nullptr, nullptr));
    EXPECT_FALSE(filler.Fill(tree, Root() + L"/missing", &rootHandle, false, false, nullptr, nullptr));
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeFillerTest, ArchiveModeShowsArchivesAndHonoursTheNames)
{
    Write("one.obx", kKindArchive);
    Write("two.OBX", kKindArchive);
    Write("geom.obx", kKindGeom);
    Write("sub/three.obx", kKindArchive);
    Write("a.vorn", kKindGeom);
    const HTREEITEM rootHandle = TVI_ROOT;
    {
        CTreeFillerFromDisk filler(true, {});
        ASSERT_TRUE(filler.Fill(tree, Root(), &rootHandle, false, false, nullptr, nullptr));
        HTREEITEM top = tree.GetRootItem();
        // An archive gets a placeholder like a folder. geom.obx is missing because its content is
        // no archive, a.vorn because single objects do not count in this mode.
        EXPECT_EQ(Describe(top), "one{~} sub{~} two{~}");
        HTREEITEM one = Find(top, L"one");
        EXPECT_EQ(Data(tree, one)->ucType, eImportFileTypeArchive);
        EXPECT_EQ(Data(tree, one)->strPath, Root() + L"/one.obx");
        tree.DeleteAllItems();
    }
    // A non-empty name list lets through just the named files. The folder sub disappears with it,
    // because three.obx is not named; above, the empty list set no limit.
    CTreeFillerFromDisk filler(true, {L"two.OBX"});
    ASSERT_TRUE(filler.Fill(tree, Root(), &rootHandle, true, false, nullptr, nullptr));
    EXPECT_EQ(Describe(TVI_ROOT), kez::utils::ToUtf8(Root()) + "+{two+{~}}");
}

TEST_F(TreeFillerTest, CancelLeavesThePlaceholder)
{
    for (int i = 0; i < 600; ++i)
        Write("f" + std::to_string(i) + ".vorn", kKindImage);
    Write("sub/x.vorn", kKindImage);
    CTreeFillerFromDisk filler(false, {});
    HTREEITEM item = CTreeFillerBase::InsertFolderItem(tree, TVI_ROOT, Root(), L"item", false, false, nullptr);
    // Cancelling at the first file and in the middle must end alike: what was inserted is taken
    // out and one placeholder is left. The second round starts from the first one's placeholder
    // and must not add another.
    for (const int at : {1, 300}) {
        volatile std::uint8_t cancel = 0;
        CRecordingInfo info;
        info.cancel = &cancel;
        info.cancelAtFile = at;
        filler.Fill(tree, Root(), &item, false, false, &cancel, &info);
        EXPECT_EQ(Describe(item), "~") << at;
    }
    // Cancelled at once from the root: no item.
    tree.DeleteAllItems();
    volatile std::uint8_t cancel = 1;
    const HTREEITEM rootHandle = TVI_ROOT;
    EXPECT_FALSE(filler.Fill(tree, Root(), &rootHandle, false, false, &cancel, nullptr));
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeFillerTest, WorkerFillKeepsOrderAndNotifications)
{
    for (int i = 0; i < 2100; ++i)
        Write("image/f" + std::to_string(i) + ".vorn", kKindImage);
    CTreeFillerFromDisk filler(false, {});
    HTREEITEM item =
        CTreeFillerBase::InsertFolderItem(tree, TVI_ROOT, Root() + L"/image", L"image", true, false, nullptr);
    CRecordingInfo info;
    std::atomic<bool> done{false};
    bool result = false;
    // The fill runs on a worker while the tree belongs to this thread. qWaitFor keeps processing
    // events meanwhile; joining at once would block this thread and any tree call that waits for
    // it.
    std::thread worker([&] {
        result = filler.Fill(tree, Root() + L"/image", &item, true, false, nullptr, &info);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_TRUE(result);
    std::vector<std::wstring> shown;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        shown.push_back(Data(tree, child)->strPath);
        EXPECT_EQ(Data(tree, child)->ucType, eImportFileTypeImage);
        EXPECT_TRUE(tree.GetCheck(child));
    }
    ASSERT_EQ(shown.size(), 2100u);
    // The recorder keeps the path of each notification, folders included, so equality also shows
    // that nothing but the 2100 added files was reported, in tree order.
    EXPECT_EQ(shown, info.paths);
}

// ---- Lists ----

class TreeFillerListTest : public TreeFillerTest
{
protected:
    // The descriptor belongs to the test, not to the filler; -1 means that none is open.
    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
        TreeFillerTest::TearDown();
    }
    // The stream is a temporary and is closed at the end of its statement, so the content is
    // written out before the file is opened for reading. A descriptor still open would be lost, so
    // close it before calling this again.
    void OpenList(const std::string& content)
    {
        const fs::path path = root / "FilesToAnalyze.bak";
        std::ofstream(path, std::ios::binary) << content;
        fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
    }
    // The tests do not create this folder on disk: the listing has to come from the list alone.
    std::string Base() const { return root.string() + "/data"; }
    std::wstring WBase() const { return root.wstring() + L"/data"; }
    int fd = -1;
};

TEST_F(TreeFillerListTest, ListingsShowPendingEntries)
{
    // The fields are path, size, type and mark. A dot marks an entry as pending and a star as
    // done, so done/c.vorn and top.vorn must not show up, nor the folder done.
    const std::string mixed = "img/a.vorn|10|0|.\r\n"
                              "img2/b.vorn|11|0|.\r\n"
                              "done/c.vorn|12|1|*\r\n"
                              "top.vorn|13|3|*\r\n"
                              "x/y/a.b.vorn|14|3|.\r\n"
                              "arc.obx|15|5|.\r\n"
                              "arc/image/i.vorn|16|0|.\r\n";
    // Without recurse just the next level appears, with placeholders for folders; with it the
    // whole subtree. img and img2 check that a folder is matched by its full name, not as a
    // prefix. arc occurs twice, since the archive arc.obx and the folder arc are separate items
    // with the same text.
    const struct
    {
        const char* name;
        std::string content;
        const char* folder; // relative, "" for the base
        bool recurse;
        bool result;
        const char* tree;
    } cases[] = {
        {"level at the top", mixed, "", false, true, "arc arc{~} img2{~} img{~} x{~}"},
        {"level of img", mixed, "img", false, true, "a"},
        {"level of img2", mixed, "img2", false, true, "b"},
        {"level of x", mixed, "x", false, true, "y{~}"},
        {"subtree of the top", mixed, "", true, true, "arc{image{i}} arc{~} img2{b} img{a} x{y{a}}"},
        {"subtree of x", mixed, "x", true, true, "y{a}"},
        {"subtree of done", mixed, "done", true, false, ""},
        {"no line end at the end", "a.vorn|1|0|.", "", false, true, "a"},
        // The fields are taken from the right: a bar stays part of the path.
        {"bar inside a path", "pipe|x.vorn|1|0|.\r\n", "", false, true, "pipe|x"},
        {"refused and malformed lines",
         "../up.vorn|1|0|.\r\n/abs.vorn|1|0|.\r\nx//y.vorn|1|0|.\r\n"
         "x/./y.vorn|1|0|.\r\nc\x01tl.vorn|1|0|.\r\nnosize.vorn||0|.\r\n"
         "big.vorn|4294967296|0|.\r\nmark.vorn|1|0|x\r\nfields.vorn|1|.\r\n" +
             std::string(17000, 'l') +
             ".vorn|1|0|.\r\n"
             "ok.vorn|1|0|.\r\n",
         "", true, true, "ok"},
    };
    // The refused lines cover parent and current folder parts, an absolute path, an empty part, a
    // control character, a missing size, a size of 2^32 (one more than 32 bits hold), an unknown
    // mark, a missing field and an overlong line. Reading goes on after them, which ok.vorn at the
    // end proves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenList(c.content);
        // A new filler for each case, because a filler keeps the list it has read.
        CTreeFillerFromFile filler(fd, Base());
        const std::wstring folder = *c.folder ? WBase() + L"/" + kez::utils::FromUtf8(c.folder) : WBase();
        HTREEITEM item = CTreeFillerBase::InsertFolderItem(tree, TVI_ROOT, folder, L"item", false, false, nullptr);
        EXPECT_EQ(filler.Fill(tree, folder, &item, false, c.recurse, nullptr, nullptr), c.result);
        EXPECT_EQ(Describe(item), c.tree);
        tree.DeleteAllItems();
        ::close(fd);
        fd = -1;
    }
}

TEST_F(TreeFillerListTest, EntriesCarryPathTextSizeAndType)
{
    OpenList("x/y/a.b.vorn|14|3|.\r\narc.obx|15|5|.\r\n");
    // The base ends in a slash and the folder given to Fill does not; both must mean the same
    // place.
    CTreeFillerFromFile filler(fd, Base() + "/");
    const HTREEITEM rootHandle = TVI_ROOT;
    ASSERT_TRUE(filler.Fill(tree, WBase(), &rootHandle, true, true, nullptr, nullptr));
    HTREEITEM top = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(top), WBase());
    EXPECT_EQ(Describe(top), "arc+{~} x+{y+{a+}}");
    HTREEITEM x = Find(top, L"x");
    HTREEITEM y = Find(x, L"y");
    EXPECT_EQ(Data(tree, x)->strPath, WBase() + L"/x");
    EXPECT_EQ(Data(tree, y)->strPath, WBase() + L"/x/y");
    // Here the text stops at the first dot, so a.b.vorn shows as a, while the path keeps the full
    // name. Size 14 and type 3, geometry, come from the entry's fields; no folder name on the path
    // hints at a type.
    const STreeItemData* a = Data(tree, Find(y, L"a"));
    EXPECT_EQ(a->strPath, WBase() + L"/x/y/a.b.vorn");
    EXPECT_EQ(a->uiSize, 14u);
    EXPECT_EQ(a->ucType, eImportFileTypeGeometry);
    EXPECT_EQ(Data(tree, Find(top, L"arc"))->ucType, eImportFileTypeArchive);
}

TEST_F(TreeFillerListTest, TheListIsReadOnce)
{
    OpenList("img/a.vorn|1|0|.\r\n");
    CTreeFillerFromFile filler(fd, Base());
    HTREEITEM item = CTreeFillerBase::InsertFolderItem(tree, TVI_ROOT, WBase(), L"item", false, false, nullptr);
    ASSERT_TRUE(filler.Fill(tree, WBase(), &item, false, false, nullptr, nullptr));
    // The new line has the same length as the old one, so writing it at offset 0 replaces it
    // completely. Had Fill read the file again, b would appear instead of a.
    const std::string later = "img/b.vorn|1|0|.\r\n";
    const int writer = ::open((root / "FilesToAnalyze.bak").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::pwrite(writer, later.data(), later.size(), 0), static_cast<ssize_t>(later.size()));
    ::close(writer);
    HTREEITEM img = Find(item, L"img");
    CTreeFillerBase::DeleteItem(tree, tree.GetChildItem(img));
    ASSERT_TRUE(filler.Fill(tree, WBase() + L"/img", &img, false, false, nullptr, nullptr));
    EXPECT_EQ(Describe(img), "a");
}

TEST_F(TreeFillerListTest, EmptyOrUnreadableListsGiveNothing)
{
    kez::test::MessageBoxResponder boxes;
    const HTREEITEM rootHandle = TVI_ROOT;
    // An empty list is a normal case and raises no message box; the failed read further down
    // raises one.
    OpenList("");
    {
        CTreeFillerFromFile filler(fd, Base());
        EXPECT_FALSE(filler.Fill(tree, WBase(), &rootHandle, false, false, nullptr, nullptr));
    }
    EXPECT_EQ(boxes.Count(), 0u);
    // A folder's descriptor has a length but cannot be read.
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    {
        CTreeFillerFromFile filler(folder, Base());
        EXPECT_FALSE(filler.Fill(tree, WBase(), &rootHandle, false, false, nullptr, nullptr));
    }
    ::close(folder);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Could not read from file Analyze-File!");
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeFillerListTest, CancelResetsOnlyASubtreeListing)
{
    std::string content;
    for (int i = 0; i < 400; ++i)
        content += "d/f" + std::to_string(i) + ".vorn|1|0|.\r\n";
    OpenList(content);
    CTreeFillerFromFile filler(fd, Base());
    HTREEITEM item = CTreeFillerBase::InsertFolderItem(tree, TVI_ROOT, WBase() + L"/d", L"d", false, false, nullptr);
    volatile std::uint8_t cancel = 0;
    CRecordingInfo info;
    info.cancel = &cancel;
    info.cancelAtFile = 300;
    filler.Fill(tree, WBase() + L"/d", &item, false, true, &cancel, &info);
    EXPECT_EQ(Describe(item), "~");
    // A level listing keeps what it inserted before the cancel.
    CTreeFillerBase::DeleteItem(tree, tree.GetChildItem(item));
    // Both have to go back: the flag would still ask for a cancel, and the counter is compared for
    // equality, so going on from 300 it would not hit 300 again.
    cancel = 0;
    info.files = 0;
    filler.Fill(tree, WBase() + L"/d", &item, false, false, &cancel, &info);
    int shown = 0;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        ++shown;
    // Exactly 300: the flag takes effect before the next insertion, and the items already there
    // stay.
    EXPECT_EQ(shown, 300);
}

TEST_F(TreeFillerTest, StandardDialogInfoShowsProgress)
{
    CStatic status;
    CStatic header;
    CStatic framed;
    CProgressCtrl bar;
    ASSERT_TRUE(status.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &owner, 1307));
    ASSERT_TRUE(header.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 20, 100, 40}, &owner, 1308));
    ASSERT_TRUE(framed.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 40, 100, 60}, &owner, 1311));
    // Created without WS_VISIBLE, because the last check wants to see that the dialog info shows
    // the bar itself.
    ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD, RECT{0, 60, 100, 80}, &owner, 1312));
    bar.SetRange32(0, 10);
    bar.SetStep(1);
    CTreeFillerInfoForStandardDialog info(&status, &header, &framed);
    info.Notify(eTreeFillerInfoScanningFolder, STreeItemData{L"cars", 0, eImportFileTypeFolder, false});
    info.Notify(eTreeFillerInfoCreatingFolder, STreeItemData{L"/d/cars", 0, eImportFileTypeFolder, false});
    // No bar is attached yet, so this file moves nothing, and it must not replace the folder shown
    // in framed.
    info.Notify(eTreeFillerInfoFileAdded, STreeItemData{L"/d/cars/a.vorn", 1, eImportFileTypeImage, false});
    const auto text = [](const CWnd& wnd) {
        std::wstring value;
        wnd.GetWindowText(value);
        return value;
    };
    EXPECT_EQ(text(status), L"Scanning folder: cars");
    EXPECT_EQ(text(header), L"Creating folder:");
    EXPECT_EQ(text(framed), L"/d/cars");
    EXPECT_EQ(bar.GetPos(), 0);
    // From here an added file moves the bar by its step of 1, from 0 to 1, and makes it visible;
    // the file added earlier is not made up for.
    info.SetProgressBar(&bar);
    info.Notify(eTreeFillerInfoFileAdded, STreeItemData{L"/d/cars/b.vorn", 1, eImportFileTypeImage, false});
    EXPECT_EQ(bar.GetPos(), 1);
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
}

} // namespace
