/*
 * Tests how archives and folders enter and leave the archive tree: added singly, through watched
 * folders, through dialogs, or dropped after vanishing from disk. Three records must agree in
 * these tests: the tree items, the view's set of individually remembered archives, and the watched
 * folders in the global options. Archives of a watched folder show because of the folder and are
 * not in the remembered set; when watching ends, they move into it. The tests work on real files
 * in a temporary folder and check message boxes through a recorder. Whether the watched folders
 * are set before FillTree decides whether they already show.
 */
#include "ArchivesFileCommandsSupport.h"

#include "base/archives/VQZMArchive.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Text.h"
#include "support/FileDialogTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kez::test {
namespace {

namespace fs = std::filesystem;
using Peer = CVArchivesViewFilterTestPeer;
using Texts = std::vector<std::wstring>;

// Asks the global options, whereas the fixture's Watched reads the overlay of the tree item. The
// two can differ, for instance after switching with Shift. The lookup is by exact path text.
bool OptionWatched(const fs::path& folder)
{
    return CKezDbManagerOptions::GetInstance()->GetOptionsArchivesGeneral()->m_setWatchedFolders.count(
               folder.wstring()) != 0;
}

class ArchivesViewFilterAddTest : public ArchivesFileCommandsTest
{
protected:
    bool Displayed(const fs::path& path) { return view->GetDisplayedSet().count(Parts(path)) != 0; }
    bool Watched(HTREEITEM folderItem)
    {
        return view->GetItemOverlay(folderItem) == CVArchivesViewFilter::kOverlayWatched;
    }
};

// One archive at a time: the extension must match exactly, the file must exist, and a
// watched folder shows its archives itself.
TEST_F(ArchivesViewFilterAddTest, AddArchiveTakesOnlyExistingArchivesOutsideShownWatchedFolders)
{
    const fs::path plain = Folder("plain");
    const fs::path watched = Folder("watched");
    WriteArchive(plain / "a.kza");
    // This file exists, so its refusal below can only come from the upper-case extension.
    WriteArchive(plain / "U.KZA");
    WriteArchive(watched / "w1.kza");
    WriteArchive(watched / "w2.kza");
    Create();
    // The tree is not filled afterwards, so the watched folder is known to the options but has no
    // item yet. Two of the cases below depend on that.
    SetWatchedFolders({watched.wstring()}, true, true);

    struct Case
    {
        const char* what;
        fs::path archive;
        bool result;
        Texts roots;
    };
    // The cases share one tree and build on each other, so their order matters. Adding w1 brings
    // in the watched folder with both its archives, and this is why w2 is then refused as already
    // shown.
    const Case cases[] = {
        {"upper-case extension", plain / "U.KZA", false, {}},
        {"missing file", plain / "none.kza", false, {}},
        {"plain archive", plain / "a.kza", true, {plain.wstring()}},
        {"shown already", plain / "a.kza", true, {plain.wstring()}},
        {"watched folder not shown yet", watched / "w1.kza", true, {plain.wstring(), watched.wstring()}},
        {"watched folder shown", watched / "w2.kza", false, {plain.wstring(), watched.wstring()}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->AddArchive(Parts(c.archive), true), c.result) << c.what;
        Texts roots = RootTexts();
        // The order of the root items is not under test, so they are sorted to match the expected
        // lists.
        std::sort(roots.begin(), roots.end());
        EXPECT_EQ(roots, c.roots) << c.what;
    }
    EXPECT_EQ(ChildTexts(FolderItem(plain)), Texts{L"a"});
    EXPECT_TRUE(Displayed(plain / "a.kza"));
    ASSERT_NE(FolderItem(watched), nullptr);
    EXPECT_TRUE(Watched(FolderItem(watched)));
    EXPECT_EQ(ChildTexts(FolderItem(watched)), (Texts{L"w1", L"w2"}));
    // The selection ends on the watched folder that the fifth case brought in; the refused last
    // case does not move it.
    EXPECT_EQ(Tree().GetSelectedItem(), FolderItem(watched));
    // Archives of a watched folder are never remembered one by one.
    EXPECT_FALSE(Displayed(watched / "w1.kza"));
}

TEST_F(ArchivesViewFilterAddTest, AddFolderShowsWhatAFolderHolds)
{
    Create();
    // Root is not held back by permission bits, so the unreadable folder still lists its archive
    // when the tests run as root.
    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* what;
        // A function, not a path, so that files and folders come into being when their case runs.
        std::function<fs::path()> make;
        bool showEmpty;
        bool shown;
        Texts children;
    };
    const Case cases[] = {
        {"missing, empty folders shown", [&] { return dir / "missing1"; }, true, true, {}},
        {"missing, empty folders hidden", [&] { return dir / "missing2"; }, false, false, {}},
        {"empty, shown", [&] { return Folder("empty1"); }, true, true, {}},
        {"empty, hidden", [&] { return Folder("empty2"); }, false, false, {}},
        {"archives, other files and a sub-folder",
         [&] {
             const fs::path folder = Folder("full");
             WriteArchive(folder / "b.kza");
             WriteArchive(folder / "a.kza");
             WriteText(folder / "note.txt", "x");
             // This archive lies one level deeper and must not appear: a folder item lists its own
             // archives and does not descend.
             WriteArchive(Folder("full/sub") / "c.kza");
             return folder;
         },
         false,
         true,
         {L"a", L"b"}},
        {"unreadable",
         [&] {
             // The mode is set to 0 after the archive is written, as nothing could be created in
             // the folder afterwards without root rights. The end of the test restores the mode so
             // that the folder can be entered again.
             const fs::path folder = Folder("closed");
             WriteArchive(folder / "a.kza");
             ::chmod(folder.c_str(), 0);
             return folder;
         },
         true, true, root ? Texts{L"a"} : Texts{}},
        {"link to a folder",
         [&] {
             const fs::path target = Folder("target");
             WriteArchive(target / "t.kza");
             fs::create_directory_symlink(target, dir / "link");
             // The item is expected under the path of the link, not of its target, while the
             // archives are those of the target.
             return dir / "link";
         },
         false,
         true,
         {L"t"}},
    };
    for (const Case& c : cases) {
        const fs::path folder = c.make();
        SetWatchedFolders({folder.wstring()}, c.showEmpty, true);
        view->AddFolder(folder.wstring(), false, true, false);
        const HTREEITEM item = FolderItem(folder);
        EXPECT_EQ(item != nullptr, c.shown) << c.what;
        // A folder that is not shown has no item to examine further.
        if (item == nullptr)
            continue;
        EXPECT_TRUE(Watched(item)) << c.what;
        EXPECT_EQ(ChildTexts(item), c.children) << c.what;
        // Showing a folder's archives because it is watched must not add them to the individually
        // remembered ones.
        EXPECT_TRUE(view->GetDisplayedSet().empty()) << c.what;
    }
    ::chmod((dir / "closed").c_str(), 0700);
}

TEST_F(ArchivesViewFilterAddTest, RemovingArchivesAndFoldersFromTheView)
{
    const fs::path plain = Folder("plain");
    const fs::path watched = Folder("watched");
    for (const char* name : {"a.kza", "b.kza"})
        WriteArchive(plain / name);
    WriteArchive(watched / "w.kza");
    SetWatchedFolders({watched.wstring()}, true, true);
    Create();
    // The options were set before this call, so the watched folder gets its item here and the test
    // can look it up later.
    view->FillTree();
    for (const char* name : {"a.kza", "b.kza"})
        ASSERT_TRUE(view->AddArchive(Parts(plain / name), true));

    // The last archive of a folder takes the folder item with it.
    view->RemoveArchiveFromView(Parts(plain / "a.kza"), true);
    EXPECT_EQ(ChildTexts(FolderItem(plain)), Texts{L"b"});
    EXPECT_FALSE(Displayed(plain / "a.kza"));
    EXPECT_TRUE(Displayed(plain / "b.kza"));
    // A split path that names another archive than the item ends the removal.
    EXPECT_FALSE(view->RemoveArchiveItem(ArchiveItem(plain / "b.kza"), false, Parts(plain / "a.kza")));
    EXPECT_TRUE(view->RemoveArchiveItem(ArchiveItem(plain / "b.kza"), false, Parts(plain / "b.kza")));
    EXPECT_EQ(FolderItem(plain), nullptr);
    EXPECT_TRUE(view->GetDisplayedSet().empty());
    // Removal concerns the view alone; both files are still on disk.
    EXPECT_TRUE(fs::exists(plain / "a.kza") && fs::exists(plain / "b.kza"));

    // A watched folder that shows empty folders stays, without archives or button.
    const HTREEITEM watchedItem = FolderItem(watched);
    ASSERT_NE(watchedItem, nullptr);
    EXPECT_TRUE(view->RemoveFolder(watchedItem, true, false));
    // The same item handle must survive, not a new item for the same path.
    EXPECT_EQ(FolderItem(watched), watchedItem);
    EXPECT_TRUE(ChildTexts(watchedItem).empty());
    // As a missing one it shows the missing image and waits in the missing-folder list.
    EXPECT_TRUE(view->RemoveFolderItem(watchedItem, watched.wstring(), true, true));
    EXPECT_EQ(Image(watchedItem), CVArchivesViewFilter::kImageFolderMissing);
    EXPECT_EQ(view->GetMissingFolders(), Texts{watched.wstring()});
    // A path the folder map does not hold leaves the item alone.
    EXPECT_FALSE(view->RemoveFolderItem(watchedItem, (dir / "other").wstring(), false, false));
    EXPECT_EQ(FolderItem(watched), watchedItem);
}

TEST_F(ArchivesViewFilterAddTest, ExistenceChecksTellWhatVanishedAndClearTheView)
{
    // The columns from message on describe the expected outcome. An empty message means that no
    // box may appear.
    struct Case
    {
        const char* what;
        bool removeFolder; // else only the archive file
        bool watched;
        bool viaFolder; // CheckFolderExists instead of CheckArchiveExists
        bool report;
        std::wstring message; // "@" stands for the folder
        bool folderStays;
        bool archiveStays;
    };
    // Middle part shared by the three messages about a missing folder. For a watched folder the
    // text goes on without "the whole folder", because its item stays in the tree.
    const std::wstring tail = L" does not exist anymore.\n\nTherfore ";
    const Case cases[] = {
        {"archive gone", false, false, false, true,
         L"The archive 'a.kza' does not anymore exist in folder '@'.\n\nTherefore it will now be removed from this "
         L"view.",
         true, false},
        {"archive gone, not reported", false, false, false, false, L"", true, true},
        {"folder gone, found through its archive", true, false, false, true,
         L"The folder '@' where the archive 'a.kza' is located" + tail +
             L"the whole folder as well as all archives on it will now be removed from this view.",
         false, false},
        {"folder gone, found through itself", true, false, true, true,
         L"The folder '@'" + tail +
             L"the whole folder as well as all archives on it will now be removed from this view.",
         false, false},
        {"watched folder gone", true, true, true, true,
         L"The folder '@'" + tail + L"all archives on it will now be removed from this view.", true, false},
    };
    Create();
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case keeps items left by earlier cases out of the way.
        const fs::path folder = Folder("case" + std::to_string(++n));
        WriteArchive(folder / "a.kza");
        // The second archive keeps the folder item in place when a.kza goes, since removing a
        // folder's last archive would take the item along.
        WriteArchive(folder / "keep.kza");
        if (c.watched) {
            SetWatchedFolders({folder.wstring()}, true, true);
            view->AddFolder(folder.wstring(), false, true, false);
        } else {
            view->AddArchive(Parts(folder / "a.kza"), true);
            view->AddArchive(Parts(folder / "keep.kza"), true);
        }
        if (c.removeFolder)
            fs::remove_all(folder);
        else
            fs::remove(folder / "a.kza");
        // Forgets boxes from the setup, so the count below covers the existence check alone.
        boxes.Clear();
        const bool exists = c.viaFolder ? view->CheckFolderExists(FolderItem(folder), folder.wstring(), c.report)
                                        : view->CheckArchiveExists(ArchiveItem(folder / "a.kza"),
                                                                   Parts(folder / "a.kza"), nullptr, c.report);
        // The result is false in each case, reported or not. Without a report the vanished archive
        // even keeps its item.
        EXPECT_FALSE(exists) << c.what;
        std::wstring expected = c.message;
        if (const std::size_t at = expected.find(L'@'); at != std::wstring::npos)
            expected.replace(at, 1, folder.wstring());
        EXPECT_EQ(boxes.Count(), expected.empty() ? 0u : 1u) << c.what;
        // With no box shown, the recorder was just cleared and its last text is empty, which
        // matches the empty expectation.
        EXPECT_EQ(boxes.Last().text, expected) << c.what;
        EXPECT_EQ(FolderItem(folder) != nullptr, c.folderStays) << c.what;
        // Looking for the archive item makes sense only while its folder item exists.
        if (c.folderStays) {
            EXPECT_EQ(ArchiveItem(folder / "a.kza") != nullptr, c.archiveStays) << c.what;
        }
    }
    boxes.Clear();
    // A relative folder is not a valid archive path. Both checks answer false and stay silent,
    // although a report is asked for.
    SFilePathParts invalid;
    invalid.m_Folder = L"relative";
    invalid.m_Name = L"a";
    invalid.m_Extension = L"kza";
    EXPECT_FALSE(view->CheckArchiveExists(nullptr, invalid, nullptr, true));
    EXPECT_FALSE(view->CheckFolderExists(nullptr, L"relative", true));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ArchivesViewFilterAddTest, SwitchingTheWatchedStateOfAShownFolder)
{
    const fs::path folder = Folder("plain");
    WriteArchive(folder / "a.kza");
    WriteArchive(folder / "b.kza");
    Create();
    ASSERT_TRUE(view->AddArchive(Parts(folder / "a.kza"), true));
    // The handle is taken once and used for all three switches, so the folder item must stay the
    // same throughout.
    const HTREEITEM item = FolderItem(folder);

    // Watched: every archive shows, none is remembered one by one.
    Peer::SwitchWatchedFolder(*view, item, false);
    EXPECT_TRUE(OptionWatched(folder));
    EXPECT_TRUE(Watched(item));
    EXPECT_EQ(ChildTexts(item), (Texts{L"a", L"b"}));
    EXPECT_FALSE(Displayed(folder / "a.kza"));
    // Not watched again: the archives stay, each remembered.
    Peer::SwitchWatchedFolder(*view, item, false);
    EXPECT_FALSE(OptionWatched(folder));
    EXPECT_FALSE(Watched(item));
    EXPECT_EQ(ChildTexts(item), (Texts{L"a", L"b"}));
    // The archive b.kza was not added by hand. It is remembered now because it was showing when
    // the watching ended.
    EXPECT_TRUE(Displayed(folder / "a.kza") && Displayed(folder / "b.kza"));
    // With Shift the options stay as they are.
    Peer::SwitchWatchedFolder(*view, item, true);
    EXPECT_TRUE(Watched(item));
    // View and options disagree on purpose here: the item is marked as watched, while the option
    // still says it is not.
    EXPECT_FALSE(OptionWatched(folder));

    // A missing watched folder switched off leaves the view and the missing-folder list.
    const fs::path gone = dir / "gone";
    SetWatchedFolders({gone.wstring()}, true, true);
    // The folder does not exist on disk, so its item is inserted directly and then turned into a
    // missing one by RemoveFolderItem.
    const HTREEITEM goneItem = view->InsertFolderItem(gone.wstring(), true, true);
    ASSERT_NE(goneItem, nullptr);
    ASSERT_TRUE(view->RemoveFolderItem(goneItem, gone.wstring(), true, true));
    ASSERT_EQ(view->GetMissingFolders(), Texts{gone.wstring()});
    Peer::SwitchWatchedFolder(*view, goneItem, false);
    // Switching off must clear three places together: the item, the missing-folder list and the
    // option. An existing folder, by contrast, keeps its item.
    EXPECT_EQ(FolderItem(gone), nullptr);
    EXPECT_TRUE(view->GetMissingFolders().empty());
    EXPECT_FALSE(OptionWatched(gone));
}

TEST_F(ArchivesViewFilterAddTest, ChangedWatchedFoldersOfThePreferencesApply)
{
    const fs::path shown = Folder("shown");
    const fs::path added = Folder("added");
    WriteArchive(shown / "s.kza");
    WriteArchive(added / "x.kza");
    SetWatchedFolders({shown.wstring()}, true, true);
    Create();
    view->FillTree();
    ASSERT_TRUE(Watched(FolderItem(shown)));

    // The first list holds newly watched folders, the second those no longer watched. The dropped
    // folder stays in the tree with its archive remembered, and the new one appears with its
    // contents.
    view->ApplyWatchedFolderChanges({added.wstring()}, {shown.wstring()});
    EXPECT_FALSE(Watched(FolderItem(shown)));
    EXPECT_TRUE(Displayed(shown / "s.kza"));
    ASSERT_NE(FolderItem(added), nullptr);
    EXPECT_TRUE(Watched(FolderItem(added)));
    EXPECT_EQ(ChildTexts(FolderItem(added)), Texts{L"x"});
}

TEST_F(ArchivesViewFilterAddTest, WatchingAFolderChosenInTheDialog)
{
    const fs::path folder = Folder("chosen");
    WriteArchive(folder / "c.kza");
    Create();
    const auto choose = [&] {
        // The handler has to be set up before the dialog opens, because the call that opens it
        // does not return until the dialog is closed.
        kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(dir.string()));
            kez::ui::test::TypeFileName(dialog, QStringLiteral("chosen"));
            // QFileDialog narrows accept to protected access. Calling it through QDialog is
            // allowed and still reaches the file dialog's own override.
            static_cast<QDialog&>(dialog).accept();
        });
        Peer::AddWatchedFolderWithDialog(*view);
    };
    choose();
    EXPECT_TRUE(OptionWatched(folder));
    ASSERT_NE(FolderItem(folder), nullptr);
    EXPECT_EQ(ChildTexts(FolderItem(folder)), Texts{L"c"});
    EXPECT_EQ(boxes.Count(), 0u);

    // The same choice again: the folder is in the options by now, so a message appears instead of
    // a second entry.
    choose();
    EXPECT_EQ(boxes.Last().text, L"This folder is already a watched folder.");
}

TEST_F(ArchivesViewFilterAddTest, AddingArchivesChosenInTheFileDialog)
{
    const fs::path folder = Folder("chosen");
    const fs::path recent = Folder("recent");
    WriteArchive(folder / "a.kza");
    WriteArchive(folder / "b.kza");
    // The file exists and is picked with the others, so its absence from the tree is due to the
    // extension. It is left out without a message box.
    WriteText(folder / "c.KZA", "not ours");
    // Puts another folder into the recent list beforehand, so the test can tell whether the dialog
    // starts there.
    AddArchiveFolderToLRU(recent.wstring());
    Create();

    QString shownIn;
    QString title;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
        // Read before setDirectory below replaces the folder the dialog opened with.
        shownIn = dialog.directory().absolutePath();
        title = dialog.windowTitle();
        dialog.setDirectory(QString::fromStdString(folder.string()));
        // Several names are typed into one field, each in quotes, which is how the dialog tells
        // them apart.
        kez::ui::test::TypeFileName(dialog, QStringLiteral("\"a.kza\" \"b.kza\" \"c.KZA\""));
        static_cast<QDialog&>(dialog).accept();
    });
    view->AddArchivesWithDialog(nullptr);
    EXPECT_EQ(title.toStdWString(), L"Please select the Kez archive(s) you want to add");
    // Without watched folders the recent folders are not consulted.
    EXPECT_NE(shownIn.toStdWString(), recent.wstring());
    ASSERT_NE(FolderItem(folder), nullptr);
    EXPECT_EQ(ChildTexts(FolderItem(folder)), (Texts{L"a", L"b"}));
    EXPECT_TRUE(Displayed(folder / "a.kza") && Displayed(folder / "b.kza"));
    std::vector<std::wstring> folders;
    GetArchiveFoldersFromLRU(folders, false, 10);
    // Guards the call to front, which needs at least one element.
    ASSERT_FALSE(folders.empty());
    // The chosen folder has moved ahead of the recent one entered at the start.
    EXPECT_EQ(folders.front(), folder.wstring());
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::test
