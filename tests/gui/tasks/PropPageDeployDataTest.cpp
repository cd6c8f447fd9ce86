/*
 * These tests pin the rules for what a deploy task may contain, first on bare rows and then on the
 * page with servers behind it. The row tests call CheckDroppedRows, EvaluateObjectFacts and the
 * missing-row functions directly and compare exact message texts and flags. The page tests create
 * real folders and files on a server, then either run the loader thread against a recording window
 * or open a sheet and drop rows on its list. Message boxes are captured in the fixture's boxes,
 * which have to be cleared between drops so that an old text can't pass for a new one. Cases
 * inside one page test share one sheet, so each starts from the rows the previous one left behind.
 */
#include "PropPageDeployServersFixture.h"

#include "base/platform/win/Messages.h"
#include "support/MessageBoxResponder.h"
#include "support/RecordingWindowTarget.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kez::tasks::test;
using kez::ui::test::RunLoopUntil;

constexpr unsigned short kFolder = CRowFiles::kTypeFolder;
constexpr unsigned short kProject = CRowFiles::kTypeProject;
// The type these tests give to every file row; the rules under test treat it as neither a folder
// nor a project.
constexpr unsigned short kImage = 49;

const CUUID kA("0BADF00D-0000-4000-8000000000000001");
const CUUID kB("0BADF00D-0000-4000-8000000000000002");
const CUUID kC("0BADF00D-0000-4000-8000000000000003");
const CUUID kD("0BADF00D-0000-4000-8000000000000004");

// The refusal texts are compared character by character, including line breaks, so any change of
// wording in the page must be repeated here.
const std::wstring kFileMode =
    L"Sorry,\nit is not possible to add this folder/project to this deploy task,\nbecause it "
    L"currently is in 'file mode' which means that only additional files can be added.\nYou "
    L"can though first remove all files and then add exactly one project/folder to set this "
    L"deploy tasks to 'folder mode'.";
const std::wstring kFolderModeOneFile =
    L"Sorry,\nit is not possible to add this file to this deploy task,\nbecause this deploy tasks is currently in "
    L"'folder mode'.\nYou can though first remove the existing folder/project and then add this file again to set "
    L"this deploy tasks to 'file mode'.";
// Differs from the one-file text only in "these files" for "this file"; the number of dragged rows
// picks between the two.
const std::wstring kFolderModeFiles =
    L"Sorry,\nit is not possible to add these files to this deploy task,\nbecause this deploy tasks is currently in "
    L"'folder mode'.\nYou can though first remove the existing folder/project and then add these files again to set "
    L"this deploy tasks to 'file mode'.";
const std::wstring kMixed =
    L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause it is not allowed to add "
    L"folders/projects as well as files to a deploy task.\nPlease add only either one or more files or just one "
    L"single folder/project.\nNote:\nThe latter will only be possible, if there is currently no other object to "
    L"deploy, because deploy tasks in 'folder mode' may only contain exactly one folder/project.";
// Applies when the dragged rows alone hold too many folders or projects, even on an empty list;
// kSecondFolder below is for a single one that meets an already listed one.
const std::wstring kTwoFolders =
    L"Sorry,\nit is not possible to add these folders/projects to this deploy task,\nbecause "
    L"it is not allowed to add more than one folder/project to a deploy task.";
const std::wstring kSecondFolder =
    L"Sorry,\nit is not possible to add this folder/project to this deploy task,\nbecause there currently is already a "
    L"project/folder to deploy and it is not allowed to have more than one folder/project for deploy tasks in 'folder "
    L"mode'.\nYou can though first remove the existing folder/project and then add this folder/project again.";

// The server defaults to 1, so a case has to name servers explicitly to make rows differ in it, as
// the case with servers 1 and 2 does.
struct SRowSpec
{
    CUUID uuid;
    unsigned short type;
    unsigned short server = 1;
};

// The returned vector owns the rows. Callers hand out raw pointers to them and must keep the
// vector alive for as long as those are used.
std::vector<std::unique_ptr<CRowFiles>> MakeRows(const std::vector<SRowSpec>& specs)
{
    std::vector<std::unique_ptr<CRowFiles>> rows;
    for (const SRowSpec& spec : specs)
        rows.push_back(std::make_unique<CRowFiles>(spec.server, spec.uuid, L"x", spec.type, 0, false));
    return rows;
}

// CheckDroppedRows answers with the refusal text, or with an empty string if the drop may go
// ahead. The mode isn't passed in; it follows from the listed rows: files mean file mode, a folder
// or project means folder mode, and an empty list leaves both open.
TEST(DeployDataDropRules, RefusesOrAcceptsByWhatIsListedAndWhatIsDragged)
{
    struct SCase
    {
        const char* what;
        std::vector<SRowSpec> listed;
        std::vector<SRowSpec> dragged;
        std::wstring refusal; // empty: accepted
    };
    // Several cases fix which reason wins. A folder and a file dropped on files give kMixed, not
    // kFileMode, so the mixture is reported before the mode. Rows without UUID get their own text
    // only if no valid row is among them; one null and one valid file give the mixed text instead.
    // A file that is already listed is not refused here.
    const SCase cases[] = {
        {"files on an empty list", {}, {{kA, kImage}, {kB, kImage}}, L""},
        {"a folder on an empty list", {}, {{kA, kFolder}}, L""},
        {"a further file in file mode", {{kA, kImage}, {kB, kImage}}, {{kC, kImage}}, L""},
        {"an already listed file again", {{kA, kImage}}, {{kA, kImage}}, L""},
        {"a folder in file mode", {{kA, kImage}, {kB, kImage}}, {{kC, kFolder}}, kFileMode},
        {"one file in folder mode", {{kA, kFolder}}, {{kB, kImage}}, kFolderModeOneFile},
        {"two files in folder mode", {{kA, kProject}}, {{kB, kImage}, {kC, kImage}}, kFolderModeFiles},
        {"a second folder in folder mode", {{kA, kFolder}}, {{kB, kProject}}, kSecondFolder},
        {"two folders on an empty list", {}, {{kA, kFolder}, {kB, kFolder}}, kTwoFolders},
        {"a folder and a project on an empty list", {}, {{kA, kFolder}, {kB, kProject}}, kTwoFolders},
        {"a folder and a file on an empty list", {}, {{kA, kFolder}, {kB, kImage}}, kMixed},
        {"a folder and a file on files", {{kC, kImage}}, {{kA, kFolder}, {kB, kImage}}, kMixed},
        {"an object without UUID",
         {},
         {{CUUID(), kImage}},
         L"Sorry,\nit is not possible to add this object to this deploy task,\nbecause it has an invalid object type."},
        {"objects without UUID",
         {},
         {{CUUID(), kImage}, {CUUID(), kImage}},
         L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause they have an invalid object "
         L"type."},
        {"objects without UUID among files",
         {},
         {{CUUID(), kImage}, {kA, kImage}},
         L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause it is not allowed to add "
         L"folders/projects as well as files to a deploy task.\nPlease add only either one or more files or just one "
         L"single folder/project.\nNote:\nThe latter will only be possible, if there is currently no other object to "
         L"deploy, because deploy tasks in 'folder mode' may only contain exactly one folder/project."},
        {"files of two servers",
         {},
         {{kA, kImage, 1}, {kB, kImage, 2}},
         L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause they are from different "
         L"servers."},
        {"nothing dragged", {}, {}, L"Sorry,\nno objects are available anymore for the drop operation!"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto listedRows = MakeRows(c.listed);
        const auto draggedRows = MakeRows(c.dragged);
        // The function takes const pointers for the listed rows and mutable ones for the dragged
        // rows, hence two vectors of different type. Both only borrow from the owners above.
        std::vector<const CRow*> listed;
        for (const auto& row : listedRows)
            listed.push_back(row.get());
        std::vector<CRow*> dragged;
        for (const auto& row : draggedRows)
            dragged.push_back(row.get());
        EXPECT_EQ(kez::tasks::CheckDroppedRows(listed, dragged), c.refusal);
    }
    // A single listed row that is no file row cannot tell the mode.
    const CRowColorable other{};
    // The dragged file alone would be accepted on an empty list, so the refusal can only stem from
    // the listed row.
    std::vector<CRow*> dragged;
    const auto draggedRows = MakeRows({{kA, kImage}});
    dragged.push_back(draggedRows.front().get());
    EXPECT_EQ(kez::tasks::CheckDroppedRows({&other}, dragged),
              L"Sorry,\nit is not possible to add any objects to this deploy task,\nbecause a severe error occured.");
}

// An empty list counts as only folders and projects, because no row contradicts it, but not as
// data under the root. That second fact needs a project, named exactly "data" in lower case,
// without a parent folder; each of the three near misses in the table breaks one of these
// conditions.
TEST(DeployDataFacts, TellOnlyFoldersDataUnderRootAndMoreThanOne)
{
    struct SCase
    {
        const char* what;
        std::vector<std::tuple<std::wstring, unsigned short, CUUID>> rows; // name, type, parent
        bool onlyFoldersProjects;
        bool onlyDataUnderRoot;
        bool moreThanOne;
    };
    const SCase cases[] = {
        {"empty", {}, true, false, false},
        {"project data at the root", {{L"data", kProject, CUUID()}}, true, true, false},
        {"project Data at the root", {{L"Data", kProject, CUUID()}}, true, false, false},
        {"folder data at the root", {{L"data", kFolder, CUUID()}}, true, false, false},
        {"project data below a folder", {{L"data", kProject, kD}}, true, false, false},
        {"two folders", {{L"a", kFolder, CUUID()}, {L"b", kProject, CUUID()}}, true, false, true},
        {"a file", {{L"a.png", kImage, CUUID()}}, false, false, false},
        {"a folder and a file", {{L"a", kFolder, CUUID()}, {L"b.png", kImage, CUUID()}}, false, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are held by pointer, so their addresses stay valid when this vector grows and
        // the borrowed pointers collected next to it don't dangle.
        std::vector<std::unique_ptr<CRowFiles>> rows;
        std::vector<const CRow*> pointers;
        for (const auto& [name, type, parent] : c.rows) {
            // All rows get the same UUID, so the two-row cases also show that moreThanOneObject
            // counts rows and not distinct objects.
            rows.push_back(std::make_unique<CRowFiles>(1, kA, name, type, 0, false));
            // A row at the root is left without any folder UUID instead of being given a null one.
            if (!parent.IsNull())
                rows.back()->SetOrAddFolderUUID(parent);
            pointers.push_back(rows.back().get());
        }
        const kez::tasks::SObjectFacts facts = kez::tasks::EvaluateObjectFacts(pointers);
        EXPECT_EQ(facts.onlyFoldersProjects, c.onlyFoldersProjects);
        EXPECT_EQ(facts.onlyDataUnderRoot, c.onlyDataUnderRoot);
        EXPECT_EQ(facts.moreThanOneObject, c.moreThanOne);
    }
}

TEST(DeployDataRows, AMissingRowIsMarkedAndNamedByItsUUID)
{
    CRowFilesForVListCtrlCoIS row(1, kA, L"a.png", kImage, 10, false);
    EXPECT_FALSE(kez::tasks::IsRowMarkedMissing(row));
    // Another background colour must not pass for the mark, otherwise rows coloured for a
    // different reason would be taken for missing objects.
    row.SetColor(CVListCtrlColor(0x00FF0000, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    EXPECT_FALSE(kez::tasks::IsRowMarkedMissing(row));
    kez::tasks::MarkRowMissing(row);
    EXPECT_TRUE(kez::tasks::IsRowMarkedMissing(row));
    // Marking replaces the name, so "a.png" is gone afterwards and the UUID is what still
    // identifies the object.
    EXPECT_EQ(row.GetName().GetText(), L"missing! - 0BADF00D-0000-4000-8000000000000001");
    // A plain file row has no colours to carry the mark.
    const CRowFiles plain(1, kA, L"a.png", kImage, 10, false);
    EXPECT_FALSE(kez::tasks::IsRowMarkedMissing(plain));
}

// ---- With servers ----

class DeployDataPageTest : public DeployServersTest
{
protected:
    // The rows a loader thread posts to a window of its own, in order, and whether it finished.
    struct SLoaded
    {
        std::vector<std::unique_ptr<CRowFilesForVListCtrlCoIS>> rows;
        int finished = 0;
        WPARAM finishFlag = 0;
    };
    // Runs the loader thread to its end against a window made for this call and returns what it
    // posted. The handler writes into the local result by reference, so all messages have to be
    // delivered before the function returns.
    SLoaded Load(std::uint16_t serverId, const std::vector<SDeployTaskObject>& objects)
    {
        SLoaded loaded;
        auto target = std::make_shared<kez::test::RecordingWindowTarget>([&loaded](const MSG& msg) -> LRESULT {
            // The message carries a raw row pointer in wParam, and whoever receives it owns the
            // row. Wrapping it at once means the row is freed even if a later check fails.
            if (msg.message == CPropPageDeployData::m_stcuiAddObject)
                loaded.rows.emplace_back(reinterpret_cast<CRowFilesForVListCtrlCoIS*>(msg.wParam));
            if (msg.message == CPropPageDeployData::m_stcuiAddObjectsFinished) {
                ++loaded.finished;
                loaded.finishFlag = msg.wParam;
            }
            return 0;
        });
        HWND window = kez::win::CreateWindowHandle(target);
        {
            // The inner block ends the thread object's life before the messages are evaluated and
            // the window is destroyed. Waiting for the thread to stop also keeps result and the
            // object list valid while it may still use them.
            CVThreadGetObjectsForPropPageDeployData thread(window, serverId, objects);
            int result = 0;
            EXPECT_TRUE(thread.Start(&result));
            EXPECT_TRUE(RunLoopUntil([&] { return !thread.IsRunning(); }, 20000));
        }
        // Rows enter the result only when the handler sees their message, so this has to come
        // after the thread has ended and before the window goes.
        target->DeliverAll();
        kez::win::DestroyWindowHandle(window);
        return loaded;
    }
    static std::vector<std::wstring> Names(const std::vector<const CRowFiles*>& rows)
    {
        std::vector<std::wstring> names;
        for (const CRowFiles* row : rows)
            names.push_back(row->GetName().GetText());
        return names;
    }
    static std::wstring MissingName(const CUUID& uuid) { return L"missing! - " + Wide(uuid.ToString().c_str()); }

    // Drops the rows, dragged from the server's display name, on the Data page's list.
    DROPEFFECT Drop(const std::wstring& source, const std::vector<CRowFiles>& rows)
    {
        auto data = OfferFiles(source, rows);
        COleDataObject object(data.get());
        CKezDropTargetPropPageDeployDataLcObjects target;
        CVListCtrl& list = Data().GetObjectsList();
        target.OnDragEnter(&list, &object, 0, CPoint(5, 5));
        const DROPEFFECT over = target.OnDragOver(&list, &object, 0, CPoint(5, 5));
        return target.OnDropEx(&list, &object, over, DROPEFFECT_COPY | DROPEFFECT_LINK, CPoint(5, 5));
    }
    // The box may appear only after the drop has returned, so this runs the message loop for up to
    // two seconds. If none comes, the result is an empty string and the comparison fails cleanly
    // instead of reading a box that isn't there. A box left from an earlier step would end the
    // wait at once.
    std::wstring LastBoxText()
    {
        RunLoopUntil([this] { return boxes.Count() > 0; }, 2000);
        return boxes.Count() ? boxes.Last().text : std::wstring();
    }
};

TEST_F(DeployDataPageTest, TheLoaderReadsStoredObjectsAndMarksTheMissingOnes)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    const CUUID proj = studio.AddProject(CUUID(), "proj");
    ASSERT_FALSE(shots.IsNull() || proj.IsNull());
    const std::vector<CUUID> files = AddFiles(shots, {"a.png", "b.png"});
    ASSERT_EQ(files.size(), 2u);
    const CUUID goneFile("0BADF00D-0000-4000-80000000000000F1");
    const CUUID goneFolder("0BADF00D-0000-4000-80000000000000F2");

    // Folders, projects and files are deliberately interleaved, with one missing object of each
    // kind. The six inputs should arrive as shots, the missing folder, proj, then b.png and a.png
    // in either order, then the missing file.
    const SLoaded loaded = Load(Studio(), {{kFolder, shots},
                                           {kImage, files[1]},
                                           {kFolder, goneFolder},
                                           {kImage, goneFile},
                                           {kProject, proj},
                                           {kImage, files[0]}});
    EXPECT_EQ(loaded.finished, 1);
    EXPECT_EQ(loaded.finishFlag, 1u);
    std::vector<const CRowFiles*> rows;
    for (const auto& row : loaded.rows)
        rows.push_back(row.get());
    ASSERT_EQ(rows.size(), 6u);
    // Folders and projects in stored order, then the files as found, then the ones not found.
    EXPECT_EQ(rows[0]->GetName().GetText(), L"shots");
    EXPECT_EQ(rows[1]->GetName().GetText(), MissingName(goneFolder));
    EXPECT_EQ(rows[2]->GetName().GetText(), L"proj");
    EXPECT_EQ(rows[5]->GetName().GetText(), MissingName(goneFile));
    // The order in which found files arrive isn't promised, so the two names are compared as a
    // set.
    std::set<std::wstring> found{rows[3]->GetName().GetText(), rows[4]->GetName().GetText()};
    EXPECT_EQ(found, (std::set<std::wstring>{L"a.png", L"b.png"}));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The missing folder keeps its place among the folders at index 1, while the missing file
        // moves behind all found files to index 5.
        const bool missing = i == 1 || i == 5;
        EXPECT_EQ(kez::tasks::IsRowMarkedMissing(*rows[i]), missing);
        EXPECT_EQ(rows[i]->GetServerIndex(), Studio());
    }
    // The folder has the empty file columns, a found file its server columns.
    EXPECT_TRUE(rows[0]->HasColumn(CRowFiles::eColChecksum));
    EXPECT_TRUE(rows[3]->HasColumn(CRowFiles::eColOwner));
    // Row 3 can be either of the two files, so this check relies on both having the same size.
    EXPECT_EQ(rows[3]->GetSizeAndType().m_ui64Size, 10u);
}

// If the server can't be used, a single row with an explanation and a null UUID stands in for the
// whole list. The finished message is still posted, so a page waiting for it doesn't stay in its
// loading state.
TEST_F(DeployDataPageTest, TheLoaderExplainsAServerItCannotRead)
{
    const SLoaded loaded = Load(0, {{kImage, kA}});
    ASSERT_EQ(loaded.rows.size(), 1u);
    EXPECT_EQ(loaded.rows[0]->GetName().GetText(), L"Invalid Server Handle! Object's can't be displayed!");
    EXPECT_EQ(loaded.rows[0]->GetType(), 3);
    EXPECT_TRUE(loaded.rows[0]->GetUUID().IsNull());
    EXPECT_EQ(loaded.finished, 1);

    // Server 0 is rejected as a handle, whereas 200 is a possible number with no connection behind
    // it, which gives a different text.
    const SLoaded unknown = Load(200, {{kImage, kA}});
    ASSERT_EQ(unknown.rows.size(), 1u);
    EXPECT_EQ(unknown.rows[0]->GetName().GetText(), L"Unable to connect to Server! Object's can't be displayed!");
}

TEST_F(DeployDataPageTest, AnExistingTaskListsItsObjectsAndTheSheetReadsThemBack)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    const std::vector<CUUID> files = AddFiles(shots, {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    const CUUID gone("0BADF00D-0000-4000-80000000000000F1");
    OpenExistingSheet({{kImage, files[0]}, {kImage, gone}}, true);
    // The objects of an existing task are loaded in the background, so the list can't be checked
    // before loading has ended.
    ASSERT_TRUE(RunLoopUntil([this] { return !Data().IsLoading(); }, 20000));
    EXPECT_EQ(Data().GetObjectsBoxTitle(),
              L"Objects to deploy (Hint: Use drag'n'drop to add and the context menu to remove them!)");
    // The missing object comes first.
    EXPECT_EQ(Names(Data().GetObjectRows()), (std::vector<std::wstring>{MissingName(gone), L"a.png"}));
    // Objects are read back in list order, not in the order they were stored: the task was opened
    // with the found file first, but the missing one now leads. The missing object keeps its UUID,
    // so saving the task doesn't silently lose it.
    const std::vector<SDeployTaskObject> objects = Data().GetDeployTaskObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].id, gone);
    EXPECT_EQ(objects[1].id, files[0]);
    EXPECT_EQ(objects[1].t, kImage);
    EXPECT_TRUE(Data().IsAcceptingChanges());
    EXPECT_FALSE(Data().IsOnlyFoldersProjects());
    EXPECT_TRUE(Data().IsMoreThanOneObject());

    // A marked row offers Delete only.
    CVListCtrl& list = Data().GetObjectsList();
    list.SelectRowAt(0, true, false);
    bool canDelete = false, canOpen = false, canShow = false;
    Data().GetContextMenuState(canDelete, canOpen, canShow);
    EXPECT_TRUE(canDelete);
    EXPECT_FALSE(canOpen);
    EXPECT_FALSE(canShow);
    list.SelectRowAt(1, true, false);
    Data().GetContextMenuState(canDelete, canOpen, canShow);
    EXPECT_TRUE(canDelete && canOpen && canShow);

    // Deleting asks, always of "object."; No keeps the row.
    boxes.QueueAnswers({IDNO, IDYES});
    list.SelectRowAt(0, true, false);
    Data().OnCommandDelete();
    EXPECT_EQ(boxes.Last().text, L"You are about to delete 1 selected object.\nAre you sure you want to do so?");
    EXPECT_EQ(list.GetRowCount(), 2u);
    Data().OnCommandDelete();
    EXPECT_EQ(Names(Data().GetObjectRows()), (std::vector<std::wstring>{L"a.png"}));
    EXPECT_FALSE(Data().IsMoreThanOneObject());
}

TEST_F(DeployDataPageTest, AViewOnlyTaskCannotBeChanged)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    // The false opens the task for viewing. Its objects are still loaded and listed, but the page
    // window is disabled and refuses changes.
    OpenExistingSheet({{kFolder, shots}}, false);
    ASSERT_TRUE(RunLoopUntil([this] { return !Data().IsLoading(); }, 20000));
    EXPECT_EQ(Data().GetObjectsBoxTitle(),
              L"Objects to deploy (Note: It is not possible to add/remove objects (View mode!))");
    EXPECT_FALSE(Data().IsAcceptingChanges());
    EXPECT_FALSE(Data().IsWindowEnabled());
    EXPECT_EQ(Names(Data().GetObjectRows()), (std::vector<std::wstring>{L"shots"}));
}

TEST_F(DeployDataPageTest, DropsAddWhatTheRulesAllowAndRefuseTheRest)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    const CUUID other = studio.AddFolder(CUUID(), "other");
    const std::vector<CUUID> files = AddFiles(shots, {"a.png", "b.png", "c.png"});
    ASSERT_EQ(files.size(), 3u);
    CRowFiles a = Row(files[0], L"a.png", kImage), b = Row(files[1], L"b.png", kImage);
    std::vector<CRowFiles*> selection{&a, &b};
    OpenNewSheet(selection);
    // A new task takes its rows straight from the selection, so nothing is loading and no wait is
    // needed.
    ASSERT_FALSE(Data().IsLoading());
    EXPECT_EQ(Names(Data().GetObjectRows()), (std::vector<std::wstring>{L"a.png", L"b.png"}));

    struct SCase
    {
        const char* what;
        std::wstring source;
        std::vector<CRowFiles> rows;
        std::wstring refusal; // empty: added
    };
    // The cases build on each other. The list starts with a.png and b.png, grows to three rows
    // with c.png and stays at three for the last two cases. Dragging c.png from the second server
    // is refused because of its source, although the same row was accepted from the first.
    const SCase cases[] = {
        {"a folder in file mode", names[0], {Row(other, L"other", kFolder)}, kFileMode},
        {"a further file", names[0], {Row(files[2], L"c.png", kImage)}, L""},
        {"an object of another server", names[1], {Row(files[2], L"c.png", kImage)}, L"Object from wrong Server!"},
        {"a folder and a file", names[0], {Row(other, L"other", kFolder), Row(files[2], L"c.png", kImage)}, kMixed},
    };
    std::size_t expectedRows = 2;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        // The drop returns DROPEFFECT_NONE even when the row is added, so success shows only in
        // the row count and in the absence of a box.
        EXPECT_EQ(Drop(c.source, c.rows), DROPEFFECT_NONE);
        if (c.refusal.empty()) {
            expectedRows += c.rows.size();
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            EXPECT_EQ(LastBoxText(), c.refusal);
        }
        EXPECT_EQ(Data().GetObjectsList().GetRowCount(), expectedRows);
    }
    // The dropped file was completed from the server.
    const std::vector<const CRowFiles*> rows = Data().GetObjectRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[2]->HasColumn(CRowFiles::eColOwner));
}

TEST_F(DeployDataPageTest, AFolderTaskRefusesFilesAndASecondFolder)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    const CUUID other = studio.AddFolder(CUUID(), "other");
    const std::vector<CUUID> files = AddFiles(shots, {"a.png", "b.png"});
    ASSERT_EQ(files.size(), 2u);
    CRowFiles folder = Row(shots, L"shots", kFolder);
    // Starting with one folder puts the task into folder mode, and every later drop in this test
    // must leave that single row in place.
    OpenNewSheet({&folder});
    EXPECT_TRUE(Data().IsOnlyFoldersProjects());
    EXPECT_EQ(Drop(names[0], {Row(files[0], L"a.png", kImage)}), DROPEFFECT_NONE);
    EXPECT_EQ(LastBoxText(), kFolderModeOneFile);
    boxes.Clear();
    Drop(names[0], {Row(files[0], L"a.png", kImage), Row(files[1], L"b.png", kImage)});
    EXPECT_EQ(LastBoxText(), kFolderModeFiles);
    boxes.Clear();
    Drop(names[0], {Row(other, L"other", kFolder)});
    EXPECT_EQ(LastBoxText(), kSecondFolder);
    EXPECT_EQ(Data().GetObjectsList().GetRowCount(), 1u);
}

TEST_F(DeployDataPageTest, AnEmptyListIsRefusedUnlessTavikDataAreSynchronised)
{
    OpenNewSheet({});
    EXPECT_FALSE(Data().IsLoading());
    // A failed validation does two things: it shows the reason and brings the Data page to the
    // front, so that the user lands where the list can be filled.
    EXPECT_FALSE(Data().Validate());
    EXPECT_EQ(boxes.Last().text,
              L"There is no data to deploy.\nPlease drag and drop files and/or folder into the list.");
    EXPECT_EQ(sheet->GetActivePage(), &Data());
    CloseSheet();

    boxes.Clear();
    OpenNewSheet({}, true);
    // The schedule data are read, changed in one field and written back, which leaves the other
    // settings of the page as they were. With this flag set, an empty list is valid and no box
    // appears.
    CPropPageDeploySchedule::STaskData task = sheet->m_pPropPageDeploySchedule->GetTaskData();
    task.m_iSyncTavikData = 1;
    sheet->m_pPropPageDeploySchedule->SetTaskData(task);
    ASSERT_TRUE(sheet->m_pPropPageDeploySchedule->IsToSyncTavikData());
    EXPECT_TRUE(Data().Validate());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DeployDataPageTest, ARealtimeTaskTakesOneFolderAndNoFiles)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    const CUUID other = studio.AddFolder(CUUID(), "other");
    const std::vector<CUUID> files = AddFiles(shots, {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    OpenNewSheet({});
    CPropPageDeploySchedule& schedule = *sheet->m_pPropPageDeploySchedule;
    CPropPageDeploySchedule::STaskData task = schedule.GetTaskData();
    task.m_bRealTime = true;
    schedule.SetTaskData(task);
    // The Data page takes the realtime state from the schedule page, so the flag must be set there
    // before the first drop.
    ASSERT_TRUE(Data().IsScheduledRealtime());

    struct SCase
    {
        const char* what;
        std::vector<CRowFiles> rows;
        std::wstring message; // empty: none
        std::size_t rowsAfter;
    };
    // Realtime tasks have their own texts, which replace the general ones for the same drops. The
    // order matters: the first two cases must leave the list empty so that the single folder is
    // accepted, and that folder is what makes the last case fail.
    const SCase cases[] = {
        {"a file",
         {Row(files[0], L"a.png", kImage)},
         L"It is not possible to add file objects to deploy tasks that are scheduled to work in realtime!",
         0},
        {"two folders",
         {Row(shots, L"shots", kFolder), Row(other, L"other", kFolder)},
         L"It is not possible to add more than one folder/project to this deploy task because it is scheduled to "
         L"work in realtime!",
         0},
        {"one folder", {Row(shots, L"shots", kFolder)}, L"", 1},
        {"a second folder",
         {Row(other, L"other", kFolder)},
         L"It is not possible to add new folders/projects to this deploy task because it is scheduled to work in "
         L"realtime!",
         1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        Drop(names[0], c.rows);
        if (c.message.empty())
            EXPECT_EQ(boxes.Count(), 0u);
        else
            EXPECT_EQ(LastBoxText(), c.message);
        EXPECT_EQ(Data().GetObjectsList().GetRowCount(), c.rowsAfter);
    }
    EXPECT_TRUE(Data().IsOnlyFoldersProjects());

    // Rows added at once keep their folders and count the files they leave out.
    CRowFiles folder = Row(other, L"other", kFolder), a = Row(files[0], L"a.png", kImage), b = a;
    boxes.Clear();
    Data().AddObjects({&a, &folder, &b}, false, nullptr);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut since it is not possible to add file objects to deploy tasks that are "
                                 L"scheduled to work in realtime,\nonly the 1 selected folders/projects have been "
                                 L"added.\n2 file objects have been ignored!");
    // AddObjects doesn't apply the one-folder limit that the drop enforces: "other", refused as a
    // drop just before, is now listed next to "shots".
    EXPECT_EQ(Names(Data().GetObjectRows()), (std::vector<std::wstring>{L"shots", L"other"}));
    EXPECT_TRUE(Data().IsMoreThanOneObject());
}

} // namespace
