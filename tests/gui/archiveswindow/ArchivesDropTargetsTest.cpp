/*
 * Drives the drop targets of the archive window's tree and content list with hand-built drags, and
 * checks the effect shown, the menus asked and the work started. An offer is a QMimeData with
 * serialized rows or file URLs, which the fixture wraps in a COleDataObject and passes through
 * enter, over and drop in that order. Exports and right-button menus go to recorders instead of
 * the screen, and a test sets the menu's answer in a shared field before it drops. Archive moves
 * and copies change the disk, so tests wait for them before looking there.
 */
#include "ArchivesFileCommandsSupport.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/ServerDirectory.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/platform/ui/Ole.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {
namespace {

namespace fs = std::filesystem;
using Peer = CVArchivesViewFilterTestPeer;
using namespace kez::explore;

// Must differ from 0, which the directory below returns for a name it does not know.
constexpr std::uint16_t kStudio = 3;
const std::wstring kStudioName = L"Studio@localhost";
constexpr std::uint16_t kTypeImage = 49;
const CUUID kFile("0BADF00D-0000-4000-8000000000000021");
const CUUID kOther("0BADF00D-0000-4000-8000000000000022");

// One server connected: Studio.
class CStudioDirectory : public KezAD::IServerDirectory
{
public:
    std::wstring GetDisplayName(unsigned short id) const override
    {
        return id == kStudio ? kStudioName : std::wstring();
    }
    // A name other than Studio's gives 0. The "not connected" cases rest on this:
    // "Depot@localhost" resolves to no server.
    unsigned short GetServerIdByName(const std::wstring& name) const override
    {
        return name == kStudioName ? kStudio : 0;
    }
};

// One call of the export opener, reduced to plain values. Identifiers are copied out of the rows,
// so a test can read them after the drop has released its data.
struct SExport
{
    std::uint16_t serverId = 0;
    std::vector<CUUID> rows;
    std::wstring archive;
};

// A right-drop menu as it stood when it was about to be shown. The tracker copies it because it
// gets the menu only by reference for the length of the call.
struct SMenuSeen
{
    // In menu order; a separator appears as id 0 with an empty text.
    std::vector<std::pair<UINT, std::wstring>> items;
    UINT defaultItem = 0;
    std::set<UINT> grayed;
    UINT flags = 0;
};

// The header is prepared before the object is written. QByteArray copies the bytes it is given, so
// the local vector may go when the function returns.
QByteArray Bytes(ClipboardUtility::CClipboardKezObjectBase& object)
{
    object.PrepareHeader();
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// With archive set, source is the path of an archive instead of a server's name. Each row carries
// kStudio whatever the source says, so a case with "Depot@localhost" differs from a good one in
// the source name alone. An empty CUUID in objects makes a row without identifier.
ClipboardUtility::CClipboardKezFiles Files(const std::wstring& source, const std::vector<CUUID>& objects,
                                           bool archive = false)
{
    ClipboardUtility::CClipboardKezFiles files(source, ClipboardUtility::kOperationNone, archive);
    for (const CUUID& uuid : objects)
        files.AddRow(CRowFiles(kStudio, uuid, L"f.png", kTypeImage, 0, false));
    return files;
}

std::unique_ptr<QMimeData> OfferFiles(const std::wstring& source, const std::vector<CUUID>& objects,
                                      bool archive = false)
{
    ClipboardUtility::CClipboardKezFiles files = Files(source, objects, archive);
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezFiles()), Bytes(files));
    return data;
}

// Only the path texts travel in the offer, so a path such as "//nas/share/n.kza" can be offered
// without such a file existing.
std::unique_ptr<QMimeData> OfferArchives(const std::vector<std::wstring>& paths)
{
    ClipboardUtility::CClipboardKezArchives archives;
    for (const std::wstring& path : paths)
        archives.AddRow(CRowExternalFile(path));
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezArchives()), Bytes(archives));
    return data;
}

// Leaves the other formats of the offer in place, which lets one drag carry server rows and
// desktop files together. A second call replaces the earlier URLs.
void AddDesktopFiles(QMimeData& data, const std::vector<fs::path>& paths)
{
    QList<QUrl> urls;
    for (const fs::path& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    data.setUrls(urls);
}

std::unique_ptr<QMimeData> OfferDesktopFiles(const std::vector<fs::path>& paths)
{
    auto data = std::make_unique<QMimeData>();
    AddDesktopFiles(*data, paths);
    return data;
}

// Announces the files format but holds two bytes that do not decode, so a target that looks only
// at the formats on offer would wrongly accept it.
std::unique_ptr<QMimeData> OfferGarbage()
{
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezFiles()), QByteArray("\x01\x02", 2));
    return data;
}

// The archive window with the archives "a" and "b" shown in the folder "shelf", the archive
// "c" in the folder "other", the views of "a" and a folder inside "b"; Studio connected;
// exports and drop menus recorded.
class ArchivesDropTargetsTest : public ArchivesFileCommandsTest
{
protected:
    void SetUp() override
    {
        ArchivesFileCommandsTest::SetUp();
        // The server directory and both recorders are in place before the window is created and
        // the first drag arrives.
        KezAD::SetServerDirectory(&directory);
        // The setter hands back the opener it replaces, which TearDown puts back.
        previousOpener = kez::archiveswindow::SetArchiveExportOpener(
            [this](std::uint16_t serverId, const std::vector<CRow*>& rows, const SFilePathParts& archive, CWnd*) {
                SExport seen{serverId, {}, archive.GetFullPath()};
                // The cast to a reference throws if a row is of another type, so a wrong row fails
                // the test instead of being skipped.
                for (const CRow* row : rows)
                    seen.rows.push_back(dynamic_cast<const CRowFiles&>(*row).GetUUID());
                exports.push_back(seen);
                return true;
            });
        // Stands in for showing the menu. The answer is read when the menu would open, so a test
        // has to set it before the drop.
        previousTracker = SetRightDragMenuTracker([this](CMenuRightDrag& menu, UINT flags, CWnd*) {
            SMenuSeen seen;
            seen.items = menu.GetItems();
            seen.defaultItem = menu.GetDefaultItem();
            // Separators share the id 0 and are left out of the lookup for greyed entries.
            for (const auto& item : seen.items)
                if (item.first != 0 && menu.IsItemGrayed(item.first))
                    seen.grayed.insert(item.first);
            seen.flags = flags;
            menus.push_back(seen);
            return answer;
        });

        Create();
        shelf = Folder("shelf");
        other = Folder("other");
        for (const fs::path& archive : {shelf / "a.kza", shelf / "b.kza", other / "c.kza"}) {
            WriteArchive(archive);
            ASSERT_TRUE(view->AddArchive(Parts(archive), false));
        }
        // Filled by the calls below. The second call overwrites it, so from then on it is the view
        // item of "b", under which the folder is inserted.
        HTREEITEM folderView = nullptr;
        ASSERT_TRUE(view->InsertArchiveViewItems(ArchiveItem(shelf / "a.kza"), false, &folderView));
        // The view just inserted is the first child of the archive's item.
        contentViewOfA = Tree().GetChildItem(ArchiveItem(shelf / "a.kza"));
        ASSERT_TRUE(view->InsertArchiveViewItems(ArchiveItem(shelf / "b.kza"), false, &folderView));
        const CRowFiles scenes(0, CUUID(101), L"Scenes", 1, 0, false);
        folderInB = view->InsertArchiveFolderItem(folderView, scenes, false);
        ASSERT_NE(contentViewOfA, nullptr);
        ASSERT_NE(folderInB, nullptr);
        // The items have to be unfolded down to the folder in "b": At() needs their rectangles,
        // and an item under a collapsed parent has none.
        Tree().Expand(ArchiveItem(shelf / "a.kza"), TVE_EXPAND);
        Tree().Expand(ArchiveItem(shelf / "b.kza"), TVE_EXPAND);
        Tree().Expand(Tree().GetParentItem(folderInB), TVE_EXPAND);
        content = frame->GetContentView();
        ASSERT_NE(content, nullptr);
        // The cast gives null both for a missing target and for one of another class; the
        // assertions below catch either.
        treeTarget = dynamic_cast<CVDropTargetTcArchives*>(view->GetDropTarget(&Tree()));
        listTarget = dynamic_cast<CVDropTargetLcContent*>(content->GetDropTarget(&content->GetList()));
        ASSERT_NE(treeTarget, nullptr) << "the tree registers its drop target";
        ASSERT_NE(listTarget, nullptr) << "the content list registers its drop target";
    }

    // The recorders capture this fixture, so they are taken out before it goes away. The server
    // directory stays set until the base class has finished its own teardown.
    void TearDown() override
    {
        SetRightDragMenuTracker(previousTracker);
        kez::archiveswindow::SetArchiveExportOpener(previousOpener);
        ArchivesFileCommandsTest::TearDown();
        KezAD::SetServerDirectory(nullptr);
    }

    // The middle of the item's text, not of the whole row. A text from 40 to 100 across and 16 to
    // 32 down gives the point (70, 24).
    CPoint At(HTREEITEM item)
    {
        RECT rect{};
        Tree().GetItemRect(item, &rect, TRUE);
        return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    // Whether the drop target decodes the data anew: nothing of the last drag is kept.
    template <class Cache> static bool Emptied(Cache& cache, COleDataObject& object)
    {
        // A cache that still held the last drag would answer without reading, so the count would
        // stay. A rise by exactly one shows that it was empty.
        const int reads = cache.GetReadCount();
        cache.LoadHeader(&object);
        const bool fresh = cache.GetReadCount() == reads + 1;
        // The probe has just filled the cache itself; without this the next drag would meet its
        // data.
        cache.Reset();
        return fresh;
    }

    // Enters first and then moves, as a real drag does, and returns the effect of the move. The
    // wrapper around the data ends with this call; a drop wraps the same QMimeData again.
    DROPEFFECT OverTree(QMimeData& offered, DWORD keys, CPoint point)
    {
        COleDataObject object(&offered);
        treeTarget->OnDragEnter(&Tree(), &object, keys, point);
        return treeTarget->OnDragOver(&Tree(), &object, keys, point);
    }
    // Over and dropped; every drop answers none and keeps nothing of the drag.
    void DropOnTree(QMimeData& offered, DWORD keys, CPoint point)
    {
        COleDataObject object(&offered);
        // The effect found while hovering is handed on to the drop, so a refused hover is followed
        // by a drop with DROPEFFECT_NONE.
        const DROPEFFECT effect = OverTree(offered, keys, point);
        // The answer is none even when the drop has started work. A drag source acts on the
        // returned effect, for instance by deleting what was moved, and here nothing is left for
        // it to do.
        EXPECT_EQ(treeTarget->OnDropEx(&Tree(), &object, effect, DROPEFFECT_COPY | DROPEFFECT_MOVE, point),
                  DROPEFFECT_NONE);
        EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
        EXPECT_TRUE(Emptied(treeTarget->GetFilesCache(), object));
        EXPECT_TRUE(Emptied(treeTarget->GetArchivesCache(), object));
    }

    // The point is the same for each call. What varies between the cases is the data, the keys and
    // the tree item whose content the list shows.
    DROPEFFECT OverList(QMimeData& offered, DWORD keys)
    {
        COleDataObject object(&offered);
        listTarget->OnDragEnter(&content->GetList(), &object, keys, CPoint(20, 20));
        return listTarget->OnDragOver(&content->GetList(), &object, keys, CPoint(20, 20));
    }
    void DropOnList(QMimeData& offered, DWORD keys)
    {
        COleDataObject object(&offered);
        const DROPEFFECT effect = OverList(offered, keys);
        // Only copying is allowed by the source here, which is also the one effect the list gives
        // for files it accepts.
        EXPECT_EQ(listTarget->OnDropEx(&content->GetList(), &object, effect, DROPEFFECT_COPY, CPoint(20, 20)),
                  DROPEFFECT_NONE);
        EXPECT_TRUE(Emptied(listTarget->GetFilesCache(), object));
    }

    // Moves and copies finish while the message loop runs. If they take too long the assertion
    // fails, but it leaves only this helper, so the calling test goes on to its own checks.
    void WaitForFileOperations()
    {
        ASSERT_TRUE(ui::test::RunLoopUntil([&] { return Peer::Operations(*view).empty(); }, 20000));
    }

    // Separators are kept as 0, so a comparison also covers where they stand.
    static std::vector<UINT> Ids(const SMenuSeen& menu)
    {
        std::vector<UINT> ids;
        for (const auto& item : menu.items)
            ids.push_back(item.first);
        return ids;
    }
    // The marker for a missing id differs from an empty text, so an entry that is absent cannot
    // pass for one without text.
    static std::wstring TextOf(const SMenuSeen& menu, UINT id)
    {
        for (const auto& item : menu.items)
            if (item.first == id)
                return item.second;
        return L"<none>";
    }

    // Registered by address in SetUp, so it has to live until TearDown has unregistered it.
    CStudioDirectory directory;
    kez::archiveswindow::ArchiveExportOpener previousOpener;
    RightDragMenuTracker previousTracker;
    std::vector<SExport> exports;
    std::vector<SMenuSeen> menus;
    // What the recorded menu returns. 0 is the answer of a menu dismissed without a choice.
    UINT answer = 0;

    fs::path shelf;
    fs::path other;
    HTREEITEM contentViewOfA = nullptr;
    HTREEITEM folderInB = nullptr;
    CVArchivesView* content = nullptr;
    CVDropTargetTcArchives* treeTarget = nullptr;
    CVDropTargetLcContent* listTarget = nullptr;
};

// Checks the rules without a window. An absolute folder lies on the volume "/", while network,
// relative and empty folders have none, and neither has "/srv/" with its trailing slash.
TEST(ArchivesDropTargetRules, VolumesAndEffectsOfDraggingAnArchive)
{
    using kez::archiveswindow::EffectOfArchiveDrag;
    using kez::archiveswindow::GetVolumeOfFolder;
    const struct
    {
        const wchar_t* folder;
        const wchar_t* volume;
    } volumes[] = {
        {L"/srv/archives", L"/"}, {L"/", L"/"}, {L"//nas/share", L""},
        {L"srv/archives", L""},   {L"", L""},   {L"/srv/", L""},
    };
    for (const auto& c : volumes)
        EXPECT_EQ(GetVolumeOfFolder(c.folder), c.volume) << c.folder;

    // Source is the folder that holds the archive, not the archive itself. From "/srv/a" to
    // "/srv/b" it moves, or copies with Ctrl. Within "/srv/a" it copies even with Shift, since a
    // move would change nothing. "/srv/a/inner" counts as another folder and so moves. A folder
    // without a volume, or one written as "/srv/../a", refuses the drag.
    const struct
    {
        const wchar_t* source;
        const wchar_t* target;
        DWORD keys;
        DROPEFFECT effect;
    } effects[] = {
        {L"/srv/a", L"/srv/b", 0, DROPEFFECT_MOVE},        {L"/srv/a", L"/srv/b", MK_CONTROL, DROPEFFECT_COPY},
        {L"/srv/a", L"/srv/b", MK_SHIFT, DROPEFFECT_MOVE}, {L"/srv/a", L"/srv/a", 0, DROPEFFECT_COPY},
        {L"/srv/a", L"/srv/a", MK_SHIFT, DROPEFFECT_COPY}, {L"/srv/a", L"/srv/a/inner", 0, DROPEFFECT_MOVE},
        {L"//nas/a", L"/srv/a", 0, DROPEFFECT_NONE},       {L"relative", L"/srv/a", 0, DROPEFFECT_NONE},
        {L"/srv/a", L"/srv/../a", 0, DROPEFFECT_NONE},
    };
    for (const auto& c : effects)
        EXPECT_EQ(EffectOfArchiveDrag(c.source, c.target, c.keys), c.effect)
            << c.source << " -> " << c.target << " keys " << c.keys;

    // For one archive the entry names it; for more it gives the number and the name passed in goes
    // unused. The ampersand marks the access key.
    EXPECT_EQ(kez::archiveswindow::FormatAddArchivesEntry(1, L"x.kza"), L"&Add archive 'x.kza' to this view");
    EXPECT_EQ(kez::archiveswindow::FormatAddArchivesEntry(2, L"x.kza"), L"&Add 2 archives to this view");
}

TEST_F(ArchivesDropTargetsTest, TheContentListTakesServerFilesWhileItShowsAnArchive)
{
    // Accepted files are copied whatever key is held, so Shift does not turn the drag into a move.
    // One row without identifier refuses the whole offer, although kFile beside it is valid.
    const struct
    {
        const char* what;
        std::unique_ptr<QMimeData> offered;
        // Whether the list shows the view of "a" or nothing; with nothing shown there is no
        // archive to export into.
        bool shown;
        DWORD keys;
        DROPEFFECT effect;
    } cases[] = {
        {"server files", OfferFiles(kStudioName, {kFile}), true, 0, DROPEFFECT_COPY},
        {"with Shift", OfferFiles(kStudioName, {kFile}), true, MK_SHIFT, DROPEFFECT_COPY},
        {"with Ctrl", OfferFiles(kStudioName, {kFile, kOther}), true, MK_CONTROL, DROPEFFECT_COPY},
        {"no archive shown", OfferFiles(kStudioName, {kFile}), false, 0, DROPEFFECT_NONE},
        {"rows out of an archive", OfferFiles(kStudioName, {kFile}, true), true, 0, DROPEFFECT_NONE},
        {"no rows", OfferFiles(kStudioName, {}), true, 0, DROPEFFECT_NONE},
        {"a row without identifier", OfferFiles(kStudioName, {kFile, CUUID()}), true, 0, DROPEFFECT_NONE},
        {"a server not connected", OfferFiles(L"Depot@localhost", {kFile}), true, 0, DROPEFFECT_NONE},
        {"undecodable", OfferGarbage(), true, 0, DROPEFFECT_NONE},
        {"an archive", OfferArchives({(other / "c.kza").wstring()}), true, 0, DROPEFFECT_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(content->SetShownTreeItem(c.shown ? contentViewOfA : nullptr));
        EXPECT_EQ(OverList(*c.offered, c.keys), c.effect);
        // Ends the drag before the next case begins. No row may stay highlighted, since files go
        // into the shown archive and not onto a row.
        listTarget->OnDragLeave(&content->GetList());
        EXPECT_EQ(content->GetList().GetDropHighlight(), -1);
    }
}

TEST_F(ArchivesDropTargetsTest, FilesDroppedOnTheContentListGoIntoTheShownArchive)
{
    ASSERT_TRUE(content->SetShownTreeItem(contentViewOfA));
    const std::wstring a = (shelf / "a.kza").wstring();
    std::unique_ptr<QMimeData> files = OfferFiles(kStudioName, {kFile, kOther});
    // Dropped with the left button: the export starts at once, without a menu.
    DropOnList(*files, 0);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].serverId, kStudio);
    // The rows arrive in the order in which they were offered.
    EXPECT_EQ(exports[0].rows, (std::vector<CUUID>{kFile, kOther}));
    EXPECT_EQ(exports[0].archive, a);
    EXPECT_TRUE(menus.empty());

    // The export entry has the id ID_RIGHTDRAG_LINK. Only that choice exports; choosing Cancel and
    // closing the menu with 0 both leave the archive alone.
    const struct
    {
        UINT answer;
        std::size_t exported;
    } answers[] = {{ID_RIGHTDRAG_LINK, 1}, {ID_RIGHTDRAG_CANCEL, 0}, {0, 0}};
    for (const auto& c : answers) {
        SCOPED_TRACE(c.answer);
        // The recorders only ever append, so each round starts by emptying them; otherwise the
        // counts would include earlier drops.
        exports.clear();
        menus.clear();
        answer = c.answer;
        DropOnList(*files, MK_RBUTTON);
        ASSERT_EQ(menus.size(), 1u);
        // Compares ids, texts, order and the separator in one go.
        EXPECT_EQ(menus[0].items,
                  (std::vector<std::pair<UINT, std::wstring>>{{ID_RIGHTDRAG_LINK, L"&Export to archive 'a.kza'"},
                                                              {0, L""},
                                                              {ID_RIGHTDRAG_CANCEL, L"&Cancel"}}));
        EXPECT_EQ(menus[0].defaultItem, ID_RIGHTDRAG_LINK);
        EXPECT_EQ(menus[0].flags, 0x182u);
        EXPECT_EQ(exports.size(), c.exported);
    }

    // Refused drops start nothing and ask nothing.
    exports.clear();
    menus.clear();
    std::unique_ptr<QMimeData> refused[] = {OfferFiles(kStudioName, {kFile}, true), OfferGarbage()};
    for (auto& offered : refused)
        DropOnList(*offered, MK_RBUTTON);
    // With no archive shown even the offer that was accepted above is refused.
    ASSERT_TRUE(content->SetShownTreeItem(nullptr));
    DropOnList(*files, 0);
    EXPECT_TRUE(exports.empty());
    EXPECT_TRUE(menus.empty());
}

TEST_F(ArchivesDropTargetsTest, HoveringOverTheTreeAnswersForEachItemAndKey)
{
    const std::wstring b = (shelf / "b.kza").wstring();
    const std::wstring c = (other / "c.kza").wstring();
    const fs::path sibling = Folder("sibling");
    // Of these only "y.kza" counts as an archive: the extension is compared with regard to case,
    // so "x.txt" together with "y.KZA" is refused.
    for (const char* name : {"x.txt", "y.kza", "y.KZA"})
        WriteText(sibling / name, "content");
    // Server files are taken by an archive, its view or a folder inside it, an archive only by a
    // directory and only one at a time. "c" lies in "other", so over "shelf" it moves, or copies
    // with Ctrl; "b" lies in "shelf" already and copies without a key.
    const struct
    {
        const char* what;
        std::unique_ptr<QMimeData> offered;
        HTREEITEM over;
        DWORD keys;
        DROPEFFECT effect;
        // Whether the item under the pointer is marked. Desktop archives are accepted without a
        // mark, because they join the view as a whole and not that item.
        bool highlighted;
    } cases[] = {
        {"files onto an archive", OfferFiles(kStudioName, {kFile}), ArchiveItem(shelf / "a.kza"), MK_SHIFT,
         DROPEFFECT_COPY, true},
        {"files onto a view", OfferFiles(kStudioName, {kFile}), contentViewOfA, 0, DROPEFFECT_COPY, true},
        {"files onto a folder inside", OfferFiles(kStudioName, {kFile}), folderInB, MK_CONTROL, DROPEFFECT_COPY, true},
        {"files onto a directory", OfferFiles(kStudioName, {kFile}), FolderItem(shelf), 0, DROPEFFECT_NONE, false},
        {"files out of an archive", OfferFiles(b, {kFile}, true), ArchiveItem(shelf / "a.kza"), 0, DROPEFFECT_NONE,
         false},
        {"files of a server not connected", OfferFiles(L"Depot@localhost", {kFile}), folderInB, 0, DROPEFFECT_NONE,
         false},
        {"an archive onto another folder", OfferArchives({c}), FolderItem(shelf), 0, DROPEFFECT_MOVE, true},
        {"... with Ctrl", OfferArchives({c}), FolderItem(shelf), MK_CONTROL, DROPEFFECT_COPY, true},
        {"an archive onto its own folder", OfferArchives({b}), FolderItem(shelf), 0, DROPEFFECT_COPY, true},
        {"an archive of no valid folder", OfferArchives({L"//nas/share/n.kza"}), FolderItem(shelf), 0, DROPEFFECT_NONE,
         false},
        {"two archives", OfferArchives({b, c}), FolderItem(shelf), 0, DROPEFFECT_NONE, false},
        {"an archive onto an archive", OfferArchives({c}), ArchiveItem(shelf / "a.kza"), 0, DROPEFFECT_NONE, false},
        {"desktop archives", OfferDesktopFiles({sibling / "x.txt", sibling / "y.kza"}), folderInB, 0, DROPEFFECT_LINK,
         false},
        {"desktop files without archives", OfferDesktopFiles({sibling / "x.txt", sibling / "y.KZA"}), folderInB, 0,
         DROPEFFECT_NONE, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // An item that is not found would give At() no usable point, so the case stops here with
        // its name in the trace.
        ASSERT_NE(test.over, nullptr);
        EXPECT_EQ(OverTree(*test.offered, test.keys, At(test.over)), test.effect);
        EXPECT_EQ(Tree().GetDropHilightItem(), test.highlighted ? test.over : nullptr);
        // Leaving has to remove the mark even where the hover was accepted.
        treeTarget->OnDragLeave(&Tree());
        EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    }
}

TEST_F(ArchivesDropTargetsTest, FilesDroppedOnTheTreeGoIntoTheArchiveAboveTheItem)
{
    const std::wstring a = (shelf / "a.kza").wstring();
    const std::wstring b = (shelf / "b.kza").wstring();
    const struct
    {
        const char* what;
        HTREEITEM over;
        // The archives expected to receive an export: the nearest one at or above the item, so the
        // folder in "b" leads to "b". Empty for a directory, which lies inside no archive.
        std::vector<std::wstring> archives;
    } cases[] = {
        {"an archive item", ArchiveItem(shelf / "b.kza"), {b}},
        {"a view of the archive", contentViewOfA, {a}},
        {"a folder inside the archive", folderInB, {b}},
        {"a directory", FolderItem(shelf), {}},
    };
    std::unique_ptr<QMimeData> files = OfferFiles(kStudioName, {kFile});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exports.clear();
        DropOnTree(*files, 0, At(c.over));
        // Collected as a list so that the comparison also catches a second export or an unexpected
        // one.
        std::vector<std::wstring> archives;
        for (const SExport& e : exports) {
            archives.push_back(e.archive);
            EXPECT_EQ(e.serverId, kStudio);
            EXPECT_EQ(e.rows, std::vector<CUUID>{kFile});
        }
        EXPECT_EQ(archives, c.archives);
    }

    for (UINT choice : {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_CANCEL}) {
        exports.clear();
        menus.clear();
        answer = choice;
        // Dropped on a folder inside "b", yet the menu names the archive and not the folder.
        DropOnTree(*files, MK_RBUTTON, At(folderInB));
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(Ids(menus[0]), (std::vector<UINT>{ID_RIGHTDRAG_LINK, 0, ID_RIGHTDRAG_CANCEL}));
        EXPECT_EQ(TextOf(menus[0], ID_RIGHTDRAG_LINK), L"&Export to archive 'b.kza'");
        EXPECT_EQ(menus[0].defaultItem, ID_RIGHTDRAG_LINK);
        EXPECT_EQ(exports.size(), choice == ID_RIGHTDRAG_LINK ? 1u : 0u);
    }
}

TEST_F(ArchivesDropTargetsTest, AnArchiveDroppedOnADirectoryIsMovedOrCopiedThere)
{
    const fs::path c = other / "c.kza";
    // One archive per offer, since two together are refused.
    std::unique_ptr<QMimeData> fromOther = OfferArchives({c.wstring()});
    std::unique_ptr<QMimeData> fromShelf = OfferArchives({(shelf / "a.kza").wstring()});

    // Left button: the effect of the keys.
    DropOnTree(*fromOther, MK_CONTROL, At(FolderItem(shelf)));
    WaitForFileOperations();
    EXPECT_TRUE(fs::exists(shelf / "c.kza"));
    EXPECT_TRUE(fs::exists(c)) << "Ctrl copies";
    // "a" comes from this very folder, so the drop without keys copies, and the copy needs a new
    // name: "a (2).kza".
    DropOnTree(*fromShelf, 0, At(FolderItem(shelf)));
    WaitForFileOperations();
    EXPECT_TRUE(fs::exists(shelf / "a (2).kza")) << "into its own folder it is duplicated";
    // Takes away the copy made by the first drop, so that the move below finds the name "c.kza"
    // free in "shelf".
    fs::remove(shelf / "c.kza");
    WaitForFileOperations();
    std::unique_ptr<QMimeData> fromOtherAgain = OfferArchives({c.wstring()});
    DropOnTree(*fromOtherAgain, 0, At(FolderItem(shelf)));
    WaitForFileOperations();
    EXPECT_TRUE(fs::exists(shelf / "c.kza"));
    // The same drop with Ctrl left the source in place; here it has to be gone.
    EXPECT_FALSE(fs::exists(c)) << "without keys it moves";
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(exports.empty());
}

TEST_F(ArchivesDropTargetsTest, TheRightDropMenuOfAnArchiveOffersMoveCopyAndCancel)
{
    const std::wstring target = shelf.wstring();
    const std::wstring moveTo = L"&Move to '" + target + L"'";
    const std::wstring copyTo = L"&Copy to '" + target + L"'";
    // The menu for an archive from another folder: move and copy name the target by its full path,
    // and duplicating with references is offered as well.
    const std::vector<std::pair<UINT, std::wstring>> otherFolder{
        {ID_RIGHTDRAG_MOVE, moveTo},
        {ID_RIGHTDRAG_DUPLICATE, copyTo},
        {ID_RIGHTDRAG_DUPLICATE_REFERENCES, L"&Duplicate with references here..."},
        {0, L""},
        {ID_RIGHTDRAG_CANCEL, L"&Cancel"}};
    // The menu for an archive dropped on its own folder. Moving is listed but greyed, and the
    // entry with references is missing.
    const std::vector<std::pair<UINT, std::wstring>> ownFolder{
        {ID_RIGHTDRAG_MOVE, L"&Move here..."},
        {ID_RIGHTDRAG_DUPLICATE, L"&Duplicate in '" + target + L"'"},
        {0, L""},
        {ID_RIGHTDRAG_CANCEL, L"&Cancel"}};
    // What the disk should show afterwards: a move leaves only the new file, a copy leaves both,
    // nothing leaves only the source.
    enum EResult
    {
        eNothing,
        eMoved,
        eCopied,
    };
    const struct
    {
        const char* what;
        const char* archive;
        DWORD keys;
        UINT answer;
        std::vector<std::pair<UINT, std::wstring>> items;
        // Follows the effect of the hover. Without keys "c" moves, so Move is the default; with
        // Ctrl, or for "a" in its own folder, it is Duplicate.
        UINT defaultItem;
        std::set<UINT> grayed;
        EResult result;
    } cases[] = {
        {"move chosen", "c.kza", 0, ID_RIGHTDRAG_MOVE, otherFolder, ID_RIGHTDRAG_MOVE, {}, eMoved},
        {"copy offered first with Ctrl",
         "c.kza",
         MK_CONTROL,
         ID_RIGHTDRAG_DUPLICATE,
         otherFolder,
         ID_RIGHTDRAG_DUPLICATE,
         {},
         eCopied},
        {"with references copies",
         "c.kza",
         0,
         ID_RIGHTDRAG_DUPLICATE_REFERENCES,
         otherFolder,
         ID_RIGHTDRAG_MOVE,
         {},
         eCopied},
        {"cancelled", "c.kza", 0, ID_RIGHTDRAG_CANCEL, otherFolder, ID_RIGHTDRAG_MOVE, {}, eNothing},
        {"dismissed", "c.kza", 0, 0, otherFolder, ID_RIGHTDRAG_MOVE, {}, eNothing},
        {"own folder duplicates",
         "a.kza",
         0,
         ID_RIGHTDRAG_DUPLICATE,
         ownFolder,
         ID_RIGHTDRAG_DUPLICATE,
         {ID_RIGHTDRAG_MOVE},
         eCopied},
        {"own folder, the greyed move",
         "a.kza",
         0,
         ID_RIGHTDRAG_MOVE,
         ownFolder,
         ID_RIGHTDRAG_DUPLICATE,
         {ID_RIGHTDRAG_MOVE},
         eNothing},
    };
    // The cases share the same two archives, so each one has to leave the folders as it found
    // them.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path source = (std::string(test.archive) == "c.kza" ? other : shelf) / test.archive;
        // "c.kza" keeps its name in "shelf", while "a.kza" meets itself there and lands as "a
        // (2).kza".
        const fs::path landed = std::string(test.archive) == "c.kza" ? shelf / "c.kza" : shelf / "a (2).kza";
        ASSERT_TRUE(fs::exists(source));
        // A leftover from an earlier case would make a drop that did nothing look like a copy.
        ASSERT_FALSE(fs::exists(landed));
        menus.clear();
        answer = test.answer;
        std::unique_ptr<QMimeData> offered = OfferArchives({source.wstring()});
        // The other keys are sent along with the right button, because they decide the default
        // entry.
        DropOnTree(*offered, MK_RBUTTON | test.keys, At(FolderItem(shelf)));
        WaitForFileOperations();
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].items, test.items);
        EXPECT_EQ(menus[0].defaultItem, test.defaultItem);
        // The recorded menu returns its answer even for a greyed entry. In the last case the drop
        // therefore receives the move and still has to change nothing.
        EXPECT_EQ(menus[0].grayed, test.grayed);
        EXPECT_EQ(fs::exists(landed), test.result != eNothing);
        EXPECT_EQ(fs::exists(source), test.result != eMoved);
        // Back as it was.
        if (test.result == eMoved)
            fs::rename(landed, source);
        else if (test.result == eCopied)
            fs::remove(landed);
        // The files were just put back directly on the disk; the next case starts once no
        // operation is pending.
        WaitForFileOperations();
    }
    EXPECT_TRUE(exports.empty());
}

TEST_F(ArchivesDropTargetsTest, DesktopArchivesAreAddedToTheViewAndWinOverServerFiles)
{
    const fs::path desk = Folder("desk");
    WriteArchive(desk / "x.kza");
    WriteArchive(desk / "y.kza");
    WriteText(desk / "notes.txt", "not an archive");
    // The text file stands between the archives, so passing over it must not end the search: the
    // entry counts 2 of the 3 files.
    const std::vector<fs::path> dropped{desk / "x.kza", desk / "notes.txt", desk / "y.kza"};

    // The right button asks first; cancelled, nothing is added.
    const struct
    {
        std::vector<fs::path> files;
        UINT answer;
        const wchar_t* entry;
        bool added;
    } asks[] = {
        {dropped, ID_RIGHTDRAG_CANCEL, L"&Add 2 archives to this view", false},
        {{desk / "y.kza", desk / "notes.txt"}, 0, L"&Add archive 'y.kza' to this view", false},
        {dropped, ID_RIGHTDRAG_LINK, L"&Add 2 archives to this view", true},
    };
    // The order of the cases matters: the first two expect both archives to be absent, so the one
    // that adds them comes last.
    for (const auto& c : asks) {
        SCOPED_TRACE(c.entry);
        menus.clear();
        answer = c.answer;
        std::unique_ptr<QMimeData> offered = OfferDesktopFiles(c.files);
        DropOnTree(*offered, MK_RBUTTON, At(FolderItem(shelf)));
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(Ids(menus[0]), (std::vector<UINT>{ID_RIGHTDRAG_LINK, 0, ID_RIGHTDRAG_CANCEL}));
        // With "y.kza" as the only archive among two files the entry names it instead of giving a
        // number.
        EXPECT_EQ(TextOf(menus[0], ID_RIGHTDRAG_LINK), c.entry);
        EXPECT_EQ(menus[0].defaultItem, ID_RIGHTDRAG_LINK);
        EXPECT_EQ(ArchiveItem(desk / "x.kza") != nullptr, c.added);
        EXPECT_EQ(ArchiveItem(desk / "y.kza") != nullptr, c.added);
    }
    EXPECT_EQ(ArchiveItem(desk / "notes"), nullptr);

    // Desktop files and server files together: the desktop files decide.
    const fs::path more = Folder("more");
    WriteArchive(more / "z.kza");
    std::unique_ptr<QMimeData> both = OfferFiles(kStudioName, {kFile});
    AddDesktopFiles(*both, {more / "z.kza"});
    menus.clear();
    // Over an archive item the server rows alone would give a copy. The link effect shows that the
    // desktop files were chosen.
    EXPECT_EQ(OverTree(*both, 0, At(ArchiveItem(shelf / "a.kza"))), DROPEFFECT_LINK);
    EXPECT_EQ(treeTarget->GetDropState().m_usFoundFormat, CF_HDROP);
    DropOnTree(*both, 0, At(ArchiveItem(shelf / "a.kza")));
    EXPECT_NE(ArchiveItem(more / "z.kza"), nullptr);
    // The rows for Studio were in the same offer, so an export here would mean that both formats
    // were acted on.
    EXPECT_TRUE(exports.empty());
    EXPECT_TRUE(menus.empty());

    // An archive shown already stays shown once.
    const std::vector<std::wstring> before = ChildTexts(FolderItem(shelf));
    std::unique_ptr<QMimeData> shown = OfferDesktopFiles({shelf / "b.kza"});
    DropOnTree(*shown, 0, At(FolderItem(shelf)));
    // "b" was there before, so the drop must neither add a second item nor change the order.
    EXPECT_EQ(ChildTexts(FolderItem(shelf)), before);
}

TEST_F(ArchivesDropTargetsTest, TheTreeTakesDropsWhileTheWindowIsOn)
{
    frame->SetActive(false);
    EXPECT_EQ(view->GetDropTarget(&Tree()), nullptr);
    // The target is asked for again and only its class is checked, so it need not be the object
    // that SetUp found.
    frame->SetActive(true);
    EXPECT_NE(dynamic_cast<CVDropTargetTcArchives*>(view->GetDropTarget(&Tree())), nullptr);
}

TEST_F(ArchivesDropTargetsTest, TheLastVisibleRowScrollsTheTreeInsteadOfTakingTheDrop)
{
    // More rows than the tree shows.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(view->InsertFolderItem(Folder("more" + std::to_string(100 + i)).wstring(), false, false), nullptr);
    RECT client{};
    Tree().GetClientRect(&client);
    // Two pixels above the lower edge, inside the last row on the screen.
    const CPoint lastRow(20, client.bottom - 2);
    ASSERT_NE(Tree().HitTest(lastRow), nullptr);
    // In a tree control the last visible item is the last one not hidden under a collapsed parent,
    // on the screen or not. A different item under the point means there is still something to
    // scroll to.
    ASSERT_NE(Tree().HitTest(lastRow), Tree().GetLastVisibleItem());
    std::unique_ptr<QMimeData> files = OfferFiles(kStudioName, {kFile});
    // The scroll flag takes the place of the usual answer for the row, and no item is marked as
    // the target.
    EXPECT_EQ(OverTree(*files, 0, lastRow), DROPEFFECT_MOVE | DROPEFFECT_SCROLL);
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    treeTarget->OnDragLeave(&Tree());
}

TEST_F(ArchivesDropTargetsTest, PastingServerFilesExportsThemIntoTheArchive)
{
    const std::wstring a = (shelf / "a.kza").wstring();
    const std::wstring b = (shelf / "b.kza").wstring();
    ASSERT_TRUE(content->SetShownTreeItem(contentViewOfA));
    const struct
    {
        const char* what;
        ClipboardUtility::CClipboardKezFiles files;
        bool exported;
    } cases[] = {
        {"server files", Files(kStudioName, {kFile, kOther}), true},
        {"rows out of an archive", Files(b, {kFile}, true), false},
        {"a row without identifier", Files(kStudioName, {kFile, CUUID()}), false},
        {"a server not connected", Files(L"Depot@localhost", {kFile}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases are const and preparing the header changes the object, so a copy goes to the
        // clipboard.
        ClipboardUtility::CClipboardKezFiles files = c.files;
        files.PrepareHeader();
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(files, false, nullptr));
        exports.clear();

        std::wstring name;
        EXPECT_EQ(content->CanExportClipboard(&name), c.exported);
        // Both ways of pasting run even where the clipboard is refused. The list exports into "a",
        // which it shows, and the tree into "b", which holds the folder, so a good case records a
        // and then b, and a refused one records nothing.
        content->ExecuteCommand(CVArchivesView::kCmdExport);
        view->ExecuteCommand(CVArchivesViewFilter::ID_PASTE, folderInB, false);
        std::vector<std::wstring> archives;
        for (const SExport& e : exports)
            archives.push_back(e.archive);
        EXPECT_EQ(archives, c.exported ? (std::vector<std::wstring>{a, b}) : std::vector<std::wstring>{});
        if (c.exported) {
            EXPECT_EQ(name, L"a.kza");
            EXPECT_EQ(exports[0].serverId, kStudio);
            EXPECT_EQ(exports[0].rows, (std::vector<CUUID>{kFile, kOther}));
            // The entries are there and enabled.
            CMenu menu;
            ASSERT_TRUE(menu.CreatePopupMenu());
            // Starts with the general text. Preparing the menu has to put in the archive's name
            // and keep the shortcut after the tab.
            menu.AppendMenu(MF_STRING, CVArchivesView::kCmdExport, L"&Export...\tCtrl+V");
            content->PrepareContextMenu(menu);
            std::wstring text;
            menu.GetMenuString(CVArchivesView::kCmdExport, text, MF_BYCOMMAND);
            EXPECT_EQ(text, L"&Export to archive 'a.kza'...\tCtrl+V");
            EXPECT_EQ(menu.GetMenuState(CVArchivesView::kCmdExport, MF_BYCOMMAND) & MF_GRAYED, 0u);
            menu.DestroyMenu();
            // The tree's menu is built for this item, so it has to be set first; the folder leads
            // to the name "b.kza".
            view->SetContextItem(folderInB);
            CMenu treeMenu;
            ASSERT_TRUE(view->BuildContextMenu(treeMenu));
            CMenu* popup = treeMenu.GetSubMenu(0);
            ASSERT_NE(popup, nullptr);
            popup->GetMenuString(CVArchivesViewFilter::ID_PASTE, text, MF_BYCOMMAND);
            EXPECT_EQ(text, L"&Export to archive 'b.kza'...\tCtrl+V");
            EXPECT_EQ(popup->GetMenuState(CVArchivesViewFilter::ID_PASTE, MF_BYCOMMAND) & MF_GRAYED, 0u);
            treeMenu.DestroyMenu();
        }
    }
    // The clipboard outlives the fixture, so rows left there could enable pasting in a later test.
    ClipboardUtility::EmptyClipboard();
}

} // namespace
} // namespace kez::test
