/*
 * Runs the archives tree view's rename, delete, copy, move, create and clipboard commands against
 * real files and compares message boxes, tree items and file contents with what is expected. Each
 * test calls Create() before it uses the view, and most then put an archive on disk and into the
 * tree with ShownArchive. Names are entered through the tree's label editor: a command opens the
 * edit, FinishEdit confirms or cancels it, and EditingAgain lets posted events run to see whether
 * it reopens. Copies and moves run as operations, so those tests wait for the view's operation set
 * to empty before they look at the files. The message box recorder keeps its count across steps
 * until Clear() is called.
 */
#include "ArchivesFileCommandsSupport.h"

#include "base/archives/VThreadFileOperation.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Text.h"
#include "gui/archiveswindow/ArchiveFileNames.h"
#include "gui/archiveswindow/ArchivesNewArchive.h"
#include "gui/controls/ClipboardObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kez::test {
namespace {

namespace fs = std::filesystem;
using Peer = CVArchivesViewFilterTestPeer;
using Texts = std::vector<std::wstring>;
using NVArchivesViewFilterTreeItems::CItemDataArchive;

// A file that cannot be opened reads as an empty string, so comparing with known non-empty content
// also proves that the file exists.
std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps line endings untranslated, which makes the archive comparisons exact to
    // the byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Needs XDG_DATA_HOME to be set, because a path cannot be built from the null pointer getenv
// returns otherwise. Trashed files themselves lie in the "files" subfolder of the trash.
fs::path TrashFiles()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
}

bool IsArchive(const fs::path& path)
{
    return CVDBArchive::IsArchive(path.string().c_str());
}

// The action is a past participle put into the sentence, such as "renamed" or "moved". The text
// must match the message exactly, line breaks included.
std::wstring InUse(const std::wstring& fileName, const std::wstring& action)
{
    return L"The archive '" + fileName + L"'\nis currently accessed internally.\nTherefore it cannot be " + action +
           L" right now.";
}

class ArchivesViewFilterFileOpsTest : public ArchivesFileCommandsTest
{
protected:
    // A folder with the archive shown in it (through the folder when watched).
    fs::path ShownArchive(const std::string& folderName, const std::string& file, bool watched = false)
    {
        const fs::path folder = Folder(folderName);
        // The file is written before the view is told about it, so that either way of showing it
        // finds an existing archive.
        WriteArchive(folder / file);
        if (watched) {
            // The archive is not added by itself here: it has to appear as a result of adding its
            // watched folder.
            SetWatchedFolders({folder.wstring()}, true, true);
            view->AddFolder(folder.wstring(), false, true, false);
        } else {
            // EXPECT is used because the ASSERT macros return without a value and cannot stand in
            // a function that returns a path.
            EXPECT_TRUE(view->AddArchive(Parts(folder / file), true));
        }
        return folder / file;
    }

    // Whether the posted request to edit again has started an edit.
    bool EditingAgain()
    {
        // Handling one event may post the next, so up to three passes are made, ending early once
        // an edit is open. The limit also lets the cases that expect no edit finish instead of
        // waiting forever.
        for (int pass = 0; pass < 3 && !Tree().IsEditing(); ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return Tree().IsEditing() != FALSE;
    }
};

TEST_F(ArchivesViewFilterFileOpsTest, RenamingAnArchiveFile)
{
    struct Case
    {
        const char* what;
        // An empty string is not the same as no value: it confirms the edit with nothing typed,
        // which brings up the message about the empty name.
        std::optional<std::wstring> typed; // none: the edit is cancelled
        std::wstring message;              // "@" stands for the folder
        bool editsAgain;
        std::string renamedTo;  // empty: the file keeps its name
        std::wstring editsWith; // the text an edit that starts again begins with
    };
    // Typing the present name "a" counts as no change, although a.kza exists. A name that is taken
    // is offered again as typed, while an invalid one comes back in the form CorrectArchiveName
    // gives it.
    const Case cases[] = {
        {"cancelled", std::nullopt, L"", false, "", L""},
        {"unchanged", L"a", L"", false, "", L""},
        {"empty", L"", L"The archive name must not be empty.", true, "", L""},
        {"leaves the folder", L"../b",
         L"This is not a valid name for the operating system!\nA corrected version of the name you entered will be "
         L"proposed now!\n(All invalid characters will be replaced by similar looking valid characters!)",
         true, "", NVArchiveFileNames::CorrectArchiveName(L"../b")},
        {"name taken", L"taken",
         L"An archive with this name does already exist in\n'@'.\n\nTry again with a different name.", true, "",
         L"taken"},
        {"renamed", L"c", L"", false, "c.kza", L""},
    };
    Create();
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case a folder of its own, from rename1 to rename6, so a file
        // renamed in one case cannot disturb the next.
        const fs::path archive = ShownArchive("rename" + std::to_string(++n), "a.kza");
        const fs::path folder = archive.parent_path();
        // The companion file carries the archive's full name plus ".info" and has to follow a
        // rename: a.kza.info becomes c.kza.info.
        WriteText(folder / "a.kza.info", "companion");
        // This file is plain text and is not added to the view, so the clash over its name has to
        // be found on disk.
        WriteText(folder / "taken.kza", "taken");
        const std::string before = ReadFile(archive);
        boxes.Clear();
        ASSERT_TRUE(view->BeginRenameArchive(ArchiveItem(archive))) << c.what;
        ASSERT_TRUE(Tree().IsEditing()) << c.what;
        // The two calls pick different overloads: a string confirms the edit with that text, and
        // nullptr cancels it.
        ASSERT_TRUE(c.typed ? FinishEdit(*c.typed) : FinishEdit(nullptr)) << c.what;

        std::wstring expected = c.message;
        // The folder differs from case to case, so the table holds a placeholder that is filled in
        // here. Only the first "@" is replaced, and no message has more than one.
        if (const std::size_t at = expected.find(L'@'); at != std::wstring::npos)
            expected.replace(at, 1, folder.wstring());
        EXPECT_EQ(boxes.Count(), expected.empty() ? 0u : 1u) << c.what;
        // When no message is expected, this compares with an empty string, so Last() has to give
        // an empty text after Clear().
        EXPECT_EQ(boxes.Last().text, expected) << c.what;
        // The new edit is requested by a posted event, so it can be seen only after events have
        // run. This must come before the edit is cancelled below.
        EXPECT_EQ(EditingAgain(), c.editsAgain) << c.what;
        if (c.editsAgain) {
            // The label editor is a QLineEdit below the tree's widget. Its text is read while the
            // edit is still open.
            auto* editor = Tree().GetView()->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr) << c.what;
            EXPECT_EQ(editor->text().toStdWString(), c.editsWith) << c.what;
        }
        // Closes an edit that started again. The result is ignored because in the other cases no
        // edit is open.
        FinishEdit(nullptr);
        if (c.renamedTo.empty()) {
            // The tree shows the name without its extension, and a refused or cancelled edit must
            // leave that label as it was.
            EXPECT_EQ(Tree().GetItemText(ArchiveItem(archive)), L"a") << c.what;
        }
        EXPECT_EQ(ReadFile(folder / "taken.kza"), "taken") << c.what;
        // Taken literally, "../b" would lead out of the archive's folder, so no b.kza may turn up
        // here.
        EXPECT_FALSE(fs::exists(dir / "b.kza")) << c.what;
        if (c.renamedTo.empty()) {
            EXPECT_EQ(ReadFile(archive), before) << c.what;
            EXPECT_EQ(ReadFile(folder / "a.kza.info"), "companion") << c.what;
            EXPECT_NE(ArchiveItem(archive), nullptr) << c.what;
            continue;
        }
        EXPECT_FALSE(fs::exists(archive)) << c.what;
        // The same bytes under the new name show that the file was moved and not created afresh.
        EXPECT_EQ(ReadFile(folder / c.renamedTo), before) << c.what;
        EXPECT_EQ(ReadFile(folder / (c.renamedTo + ".info")), "companion") << c.what;
        EXPECT_EQ(ArchiveItem(archive), nullptr) << c.what;
        EXPECT_NE(ArchiveItem(folder / c.renamedTo), nullptr) << c.what;
        EXPECT_EQ(Tree().GetSelectedItem(), ArchiveItem(folder / c.renamedTo)) << c.what;
        // The displayed set is keyed by path, so a rename has to swap the old entry for the new
        // one as well as change the tree item.
        EXPECT_TRUE(view->GetDisplayedSet().count(Parts(folder / c.renamedTo))) << c.what;
        EXPECT_FALSE(view->GetDisplayedSet().count(Parts(archive))) << c.what;
    }
}

// An archive that a job works on can be neither renamed, deleted nor moved; copying it is
// fine.
TEST_F(ArchivesViewFilterFileOpsTest, ArchivesInUseAreRefused)
{
    Create();
    const fs::path archive = ShownArchive("busy", "busy.kza");
    const fs::path other = Folder("other");
    MarkInUse(Parts(archive));
    const std::string before = ReadFile(archive);

    // The refusal comes before any edit opens, so the user cannot type a name that would be turned
    // down afterwards.
    EXPECT_FALSE(view->BeginRenameArchive(ArchiveItem(archive)));
    EXPECT_FALSE(Tree().IsEditing());
    EXPECT_EQ(boxes.Last().text, InUse(L"busy.kza", L"renamed"));
    EXPECT_FALSE(view->DeleteItem(ArchiveItem(archive), true));
    EXPECT_EQ(boxes.Last().text, InUse(L"busy.kza", L"deleted"));
    // The last argument chooses between move (false) and copy (true). The same call with true is
    // accepted further down.
    EXPECT_FALSE(view->StartFileOperation(Parts(archive), Parts(other / "busy.kza"), false));
    EXPECT_EQ(boxes.Last().text, InUse(L"busy.kza", L"moved"));
    // The boxes are not cleared in this test, so the count covers all three refusals with exactly
    // one message each.
    EXPECT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_NE(ArchiveItem(archive), nullptr);

    ASSERT_TRUE(view->StartFileOperation(Parts(archive), Parts(other / "busy.kza"), true));
    // The operation leaves the set when it is finished. Reading the target earlier could find it
    // absent or incomplete.
    ASSERT_TRUE(ui::test::RunLoopUntil([&] { return Peer::Operations(*view).empty(); }));
    EXPECT_EQ(ReadFile(other / "busy.kza"), before);
    EXPECT_EQ(ReadFile(archive), before);

    // Once the job is done the archive may be renamed again.
    ReleaseInUse();
    // The busy state may end only once the event loop has run, so the test waits for it before
    // trying to rename again.
    ASSERT_TRUE(
        ui::test::RunLoopUntil([&] { return !CVArchivesInterface::GetInstance()->IsArchiveBusy(Parts(archive)); }));
    EXPECT_TRUE(view->BeginRenameArchive(ArchiveItem(archive)));
    EXPECT_TRUE(FinishEdit(nullptr));
}

TEST_F(ArchivesViewFilterFileOpsTest, DeletingToTheTrashOrForGood)
{
    struct Case
    {
        const char* what;
        std::string file;
        bool permanent;
        bool watched;
        bool inTrash;
        bool itemStays; // a watched folder leaves the item to the folder watcher
    };
    // The file names differ because all cases share one trash folder: a file found there under a
    // case's name must come from that case.
    const Case cases[] = {
        {"for good", "gone.kza", true, false, false, false},
        {"to the trash", "trashed.kza", false, false, true, false},
        {"in a watched folder", "watched.kza", false, true, true, true},
    };
    Create();
    int n = 0;
    for (const Case& c : cases) {
        const fs::path archive = ShownArchive("delete" + std::to_string(++n), c.file, c.watched);
        // The suffix is appended to the whole name, as in gone.kza.info, and does not replace the
        // extension.
        WriteText(archive.string() + ".info", "companion");
        boxes.Clear();
        EXPECT_TRUE(view->DeleteItem(ArchiveItem(archive), c.permanent)) << c.what;
        // DeleteItem itself asks for no confirmation, not even when it deletes for good.
        EXPECT_EQ(boxes.Count(), 0u) << c.what;
        EXPECT_FALSE(fs::exists(archive)) << c.what;
        EXPECT_FALSE(fs::exists(archive.string() + ".info")) << c.what;
        // This checks both directions: a file deleted for good must not show up in the trash, and
        // the others must.
        EXPECT_EQ(fs::exists(TrashFiles() / c.file), c.inTrash) << c.what;
        EXPECT_EQ(fs::exists(TrashFiles() / (c.file + ".info")), c.inTrash) << c.what;
        EXPECT_EQ(ArchiveItem(archive) != nullptr, c.itemStays) << c.what;
    }

    // A file that vanished meanwhile is reported and leaves the view.
    const fs::path vanished = ShownArchive("vanished", "v.kza");
    // This second archive stays on disk, so the last check can show that a delete on the folder's
    // item removes no file.
    const fs::path keep = vanished.parent_path() / "keep.kza";
    WriteArchive(keep);
    ASSERT_TRUE(view->AddArchive(Parts(keep), true));
    fs::remove(vanished);
    boxes.Clear();
    EXPECT_FALSE(view->DeleteItem(ArchiveItem(vanished), false));
    EXPECT_EQ(boxes.Count(), 1u);
    // Finding the text with rfind at position 0 is a "starts with" test, which leaves the rest of
    // the message open.
    EXPECT_EQ(boxes.Last().text.rfind(L"The archive 'v.kza' does not anymore exist", 0), 0u);
    EXPECT_EQ(ArchiveItem(vanished), nullptr);
    // Items that are no archive files delete nothing.
    EXPECT_FALSE(view->DeleteItem(FolderItem(vanished.parent_path()), true));
    EXPECT_TRUE(fs::exists(keep));
}

TEST_F(ArchivesViewFilterFileOpsTest, MovesAndCopiesNeverOverwrite)
{
    Create();
    const fs::path archive = ShownArchive("source", "a.kza");
    const fs::path target = Folder("target");
    WriteText(target / "a.kza", "already there");
    const std::string content = ReadFile(archive);
    // A true result means only that the operation was started. The move onto an existing file also
    // starts and ends normally here, so success or failure has to be read from the files
    // afterwards.
    const auto run = [&](const fs::path& to, bool copy) {
        EXPECT_TRUE(view->StartFileOperation(Parts(archive), Parts(to), copy));
        EXPECT_TRUE(ui::test::RunLoopUntil([&] { return Peer::Operations(*view).empty(); }));
    };

    // A copy into its own folder goes beside the original under a free name.
    run(archive, true);
    EXPECT_EQ(ReadFile(archive), content);
    // The free name is made by adding a number before the extension, starting with 2 for the first
    // copy.
    EXPECT_EQ(ReadFile(archive.parent_path() / "a (2).kza"), content);
    // A move onto an existing file fails and leaves both as they were.
    run(target / "a.kza", false);
    EXPECT_EQ(ReadFile(archive), content);
    EXPECT_EQ(ReadFile(target / "a.kza"), "already there");
    // A move to a free name takes the file there.
    run(target / "b.kza", false);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(ReadFile(target / "b.kza"), content);
    // No copy is left behind under a temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);

    // Only the folder is changed in otherwise valid parts, so the refusal can come from nothing
    // but the relative path.
    SFilePathParts relative = Parts(target / "b.kza");
    relative.m_Folder = L"relative";
    EXPECT_FALSE(view->StartFileOperation(Parts(target / "b.kza"), relative, true));
    // No waiting is needed, because the request is turned down before an operation is registered.
    EXPECT_TRUE(Peer::Operations(*view).empty());
}

TEST_F(ArchivesViewFilterFileOpsTest, FileOperationCountTellsTheKinds)
{
    Create();
    const SFilePathParts a = Parts(dir / "a.kza");
    const SFilePathParts b = Parts(dir / "b.kza");
    struct Case
    {
        // One entry for each operation: true for a copy, false for a move.
        std::vector<bool> copies;
        int count;
        int kind;
    };
    // The kind is 0 for no operations, 1 for copies only, 2 for moves only and 3 for both. Two
    // copies and one move therefore give a count of 3 and a kind of 3.
    const Case cases[] = {{{}, 0, 0}, {{true, true}, 2, 1}, {{false}, 1, 2}, {{true, false, true}, 3, 3}};
    for (const Case& c : cases) {
        for (const bool copy : c.copies)
            Peer::Operations(*view).insert(
                new CVThreadFileOperation(nullptr, a, b, copy, true, nullptr, false, nullptr, false));
        // Starting from -1 makes the case without operations fail if the kind is left unwritten
        // instead of being set to 0.
        int kind = -1;
        EXPECT_EQ(view->GetFileOperationCount(&kind), c.count);
        EXPECT_EQ(kind, c.kind);
        // The kind is optional, and leaving it out must not change the count.
        EXPECT_EQ(view->GetFileOperationCount(), c.count);
        // The test put these objects into the set itself and so deletes them. Clearing the set
        // afterwards keeps the next case and the view from meeting dangling pointers.
        for (CVThreadFileOperation* thread : Peer::Operations(*view))
            delete thread;
        Peer::Operations(*view).clear();
    }
}

TEST_F(ArchivesViewFilterFileOpsTest, NewArchiveNamedInTheTree)
{
    Create();
    const fs::path folder = Folder("new");
    // With "New", "New (1)" and "New (2)" all taken, the next free proposal is "New (3)".
    WriteArchive(folder / "New.kza");
    WriteArchive(folder / "New (1).kza");
    WriteArchive(folder / "New (2).kza");
    ASSERT_TRUE(view->AddArchive(Parts(folder / "New (2).kza"), true));
    // An archive the view still shows counts as taken after its file went.
    fs::remove(folder / "New (2).kza");
    WriteArchive(folder / "Old.kza");
    // Kept to prove that Old.kza is untouched in every case that creates nothing.
    const std::string old = ReadFile(folder / "Old.kza");
    const HTREEITEM folderItem = FolderItem(folder);

    struct Case
    {
        const char* what;
        std::optional<std::wstring> typed;
        std::vector<int> answers;
        std::wstring message; // "@": the folder
        bool editsAgain;
        std::string created; // empty: nothing new on disk
    };
    // All cases share one folder, so their order matters: the confirmed replacement comes last
    // because the cases that create nothing compare Old.kza with its first content.
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, L"", false, ""},
        {"empty", L"", {}, L"The archive name must not be empty.", true, ""},
        {"leaves the folder",
         L"../x",
         {},
         L"This is not a valid name for the operating system!\nA corrected version of the name you entered will be "
         L"proposed now!\n(All invalid characters will be replaced by similar looking valid characters!)",
         true,
         ""},
        {"replace refused",
         L"Old",
         {IDNO},
         L"'Old.kza' already exists in\n'@'\n\nDo you want to replace it?",
         true,
         ""},
        {"created", L"Fresh", {}, L"", false, "Fresh.kza"},
        {"replace confirmed",
         L"Old",
         {IDYES},
         L"'Old.kza' already exists in\n'@'\n\nDo you want to replace it?",
         false,
         "Old.kza"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        // Getting "New (3)" again in each case also shows that the placeholder of the case before
        // is gone and left no file of that name.
        const HTREEITEM placeholder = Peer::InsertNewArchivePlaceholder(*view, folderItem, L"New");
        ASSERT_NE(placeholder, nullptr) << c.what;
        EXPECT_EQ(Tree().GetItemText(placeholder), L"New (3)") << c.what;
        ASSERT_TRUE(Tree().IsEditing()) << c.what;
        // The answers are queued before the edit is finished, because the question comes up while
        // FinishEdit runs.
        for (const int answer : c.answers)
            boxes.QueueAnswer(answer);
        ASSERT_TRUE(c.typed ? FinishEdit(*c.typed) : FinishEdit(nullptr)) << c.what;

        std::wstring expected = c.message;
        if (const std::size_t at = expected.find(L'@'); at != std::wstring::npos)
            expected.replace(at, 1, folder.wstring());
        EXPECT_EQ(boxes.Count(), expected.empty() ? 0u : 1u) << c.what;
        EXPECT_EQ(boxes.Last().text, expected) << c.what;
        EXPECT_EQ(EditingAgain(), c.editsAgain) << c.what;
        if (c.editsAgain) {
            // The edit starts again with the text corrected.
            if (c.typed == std::wstring(L"../x")) {
                // The slash becomes an underscore and the two dots stay, so "../x" turns into
                // ".._x".
                EXPECT_EQ(Tree().GetItemText(placeholder), L".._x");
            }
            // Cancelling the second edit removes the placeholder, which the checks below rely on.
            FinishEdit(nullptr);
        }
        EXPECT_FALSE(fs::exists(folder / "New (3).kza")) << c.what;
        EXPECT_FALSE(fs::exists(dir / "x.kza")) << c.what;
        // The placeholder is gone: cancelled, or replaced by the real item.
        EXPECT_EQ(ArchiveItem(folder / "New (3).kza"), nullptr) << c.what;
        if (c.created.empty()) {
            EXPECT_EQ(ReadFile(folder / "Old.kza"), old) << c.what;
            continue;
        }
        // The typed name has no extension, yet the file gets one and must be recognised as a real
        // archive.
        EXPECT_TRUE(IsArchive(folder / c.created)) << c.what;
        EXPECT_EQ(Tree().GetSelectedItem(), ArchiveItem(folder / c.created)) << c.what;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".lock") // the library's own lock files
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted first. A space sorts before a dot,
    // which puts "New (1).kza" ahead of "New.kza".
    std::sort(names.begin(), names.end());
    // No temporary file is left.
    EXPECT_EQ(names, (std::vector<std::string>{"Fresh.kza", "New (1).kza", "New.kza", "Old.kza"}));
}

TEST_F(ArchivesViewFilterFileOpsTest, NewArchiveInAWatchedFolderKeepsItsItem)
{
    Create();
    const fs::path archive = ShownArchive("watched", "w.kza", true);
    const HTREEITEM folderItem = FolderItem(archive.parent_path());
    const HTREEITEM placeholder = Peer::InsertNewArchivePlaceholder(*view, folderItem, L"Proposal");
    ASSERT_NE(placeholder, nullptr);
    ASSERT_TRUE(FinishEdit(std::wstring(L"Made")));
    EXPECT_TRUE(IsArchive(archive.parent_path() / "Made.kza"));
    // The placeholder item itself becomes the archive's item, so its handle stays the same and no
    // second item for Made.kza takes its place.
    EXPECT_EQ(ArchiveItem(archive.parent_path() / "Made.kza"), placeholder);
    EXPECT_TRUE(Tree().ItemHasChildren(placeholder));
    EXPECT_EQ(boxes.Count(), 0u);
}

// One template proposes the name; otherwise the frame for a new empty archive is asked for.
TEST_F(ArchivesViewFilterFileOpsTest, NewArchiveCommandUsesTheTemplateOrTheFrame)
{
    Create();
    const fs::path archive = ShownArchive("templ", "t.kza");
    // Changes a copy of the current options and stores it back, so the other export settings are
    // kept. The first template becomes the default name, or an empty string when there is none.
    const auto setTemplates = [](const std::vector<std::wstring>& templates) {
        COptionsArchivesExport options(*CKezDbManagerOptions::GetInstance()->GetOptionsArchivesExport());
        options.m_setTemplates.clear();
        for (const std::wstring& text : templates)
            options.m_setTemplates.insert(text);
        options.SetOptionValue<std::wstring>(COptionsArchivesExport::idDefaultTemplateNameForNewArchive,
                                             templates.empty() ? std::wstring() : templates.front());
        CKezDbManagerOptions::GetInstance()->SetOptionsArchivesExport(options);
    };
    std::wstring openedFor = L"none";
    // Stands in for the real frame and records the folder it is asked to open for. It captures a
    // local variable by reference, so it must be removed before the test ends.
    NVArchivesNewArchive::SetEmptyArchiveFrameOpener([&](const std::wstring& folder, const RECT& place) {
        openedFor = folder;
        EXPECT_EQ(place.right - place.left, 400);
        EXPECT_EQ(place.bottom - place.top, 176);
        return true;
    });

    struct Case
    {
        const char* what;
        std::vector<std::wstring> templates;
        bool evaluator;
        std::wstring placeholder; // empty: the frame is asked for
    };
    // Two templates lead to the frame even though one of them is set as the default. A single
    // template is corrected like a typed name, so "Fixed/Name" is proposed as "Fixed_Name".
    const Case cases[] = {
        {"no template", {}, false, L""},
        {"two templates", {L"One", L"Two"}, false, L""},
        {"one template", {L"Fixed/Name"}, false, L"Fixed_Name"},
        {"another evaluation", {L"Fixed"}, true, L"From template"},
    };
    for (const Case& c : cases) {
        setTemplates(c.templates);
        // An empty evaluator leaves the built-in evaluation in place. The lambda ignores the
        // template text, so its own result has to appear in the tree.
        NVArchivesNewArchive::SetTemplateEvaluator(
            c.evaluator ? [](const std::wstring&) { return std::wstring(L"From template"); }
                        : NVArchivesNewArchive::TemplateEvaluator());
        openedFor = L"none";
        // The command returns true only when it starts an edit in the tree. Opening the frame
        // gives false, although the opener above returns true.
        EXPECT_EQ(Peer::NewArchive(*view, ArchiveItem(archive)), !c.placeholder.empty()) << c.what;
        EXPECT_EQ(Tree().IsEditing() != FALSE, !c.placeholder.empty()) << c.what;
        // The command is given an archive item, and the new archive is meant for the folder that
        // holds it.
        EXPECT_EQ(openedFor, c.placeholder.empty() ? archive.parent_path().wstring() : L"none") << c.what;
        if (!c.placeholder.empty()) {
            bool found = false;
            // The placeholder is looked for among all children of the folder, so its position does
            // not matter.
            for (const std::wstring& text : ChildTexts(FolderItem(archive.parent_path())))
                found = found || text == c.placeholder;
            EXPECT_TRUE(found) << c.what;
        }
        FinishEdit(nullptr);
    }
    NVArchivesNewArchive::SetTemplateEvaluator(nullptr);
    // Ends the use of the captured local variable and sets up the next check, where there is
    // neither a template nor a frame.
    NVArchivesNewArchive::SetEmptyArchiveFrameOpener(nullptr);
    // Without the frame the command does nothing.
    setTemplates({});
    EXPECT_FALSE(Peer::NewArchive(*view, ArchiveItem(archive)));
    EXPECT_FALSE(Tree().IsEditing());
}

TEST_F(ArchivesViewFilterFileOpsTest, CopyPutsTheArchiveOnTheClipboardWhichExportsNothing)
{
    Create();
    const fs::path archive = ShownArchive("clip", "c.kza");
    // Emptied first, so that the format found below can only come from this copy.
    ClipboardUtility::EmptyClipboard();
    EXPECT_TRUE(view->CopyOrDragItem(ArchiveItem(archive), 2, false));
    EXPECT_TRUE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezArchives()));
    // A folder item is refused, since only archives can be put on the clipboard this way.
    EXPECT_FALSE(view->CopyOrDragItem(FolderItem(archive.parent_path()), 2, false));

    // An archive on the clipboard is no server object to export into one.
    boxes.Clear();
    EXPECT_FALSE(view->PasteIntoArchive(ArchiveItem(archive)));
    // The paste is declined silently: the false result is the only sign of it.
    EXPECT_EQ(boxes.Count(), 0u);
    ClipboardUtility::EmptyClipboard();
}

} // namespace
} // namespace kez::test
