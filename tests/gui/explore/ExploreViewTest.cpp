/*
 * Drives the explore list inside a real main frame against a running test server. The first tests
 * cover what a load or refresh shows, how it is cancelled or fails, and how columns and layouts
 * are kept; the later ones cover changes the server reports while a folder is shown. A load runs
 * beside the user-interface thread, so tests wait for it by running the event loop, and changes
 * are applied in idle passes. A hook in the loader lets some tests act at an exact point of the
 * reading. Many tests keep a row pointer from before a refresh, to see that the row itself was
 * kept and not replaced by an equal one.
 */
#include "gui/explore/list/ExploreView.h"

#include "ExploreTestIds.h"
#include "ExploreViewFixture.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/list/ExploreListLoader.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

#include <dirent.h>
#include <fstream>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

using kez::test::explore::kTypeImage;
using kez::test::explore::kTypeScene;
// The main menu's "&Refresh explorer" (F5).
constexpr UINT kCommandRefreshExplorer = 32980;

// The threads of this process, without the toolkit's own pool, which starts threads for
// painting and retires them by itself.
std::size_t ThreadCount()
{
    // Counts the entries of the process's task directory, one for each thread. Threads come and go
    // meanwhile, so callers poll for the count to fall back to an earlier one and do not expect a
    // fixed number.
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            // Skips the "." and ".." entries; the others are thread ids.
            if (entry->d_name[0] == '.')
                continue;
            // A thread may end between the listing and this read. The file is then gone, the name
            // stays empty and the thread is still counted, which the next poll corrects.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            // Linux keeps at most 15 characters of a thread's name, and this one has exactly 15,
            // so it can be compared in full.
            if (name != "Thread (pooled)")
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

class ExploreViewTest : public kez::test::ExploreViewFixture
{
protected:
    // Prefix "f" and count 3 give f0.scn, f1.scn and f2.scn with sizes 100, 101 and 102. No size
    // is 0, so none of the rows gets the colour of an empty file. All files go to the server in
    // one call, which matters for the tests with tens of thousands.
    std::vector<CUUID> AddManyFiles(const CUUID& folder, int count, const std::string& prefix)
    {
        std::vector<kez::engine::NewFileRecord> files;
        for (int i = 0; i < count; ++i)
            files.push_back(File(prefix + std::to_string(i) + ".scn", kTypeScene, 100 + i));
        return AddFiles(folder, files);
    }
};

TEST(ExploreViewCountTextTest, CountsReadAsThePartsTheyHold)
{
    struct SCase
    {
        std::uint64_t projects, folders, files;
        const wchar_t* text;
    };
    // A single kind is written without a total. As soon as two kinds occur, the total comes first
    // and the parts follow in the order projects, folders, files, without those that are 0. Each
    // part has its own singular, as in "1 folder".
    const SCase cases[] = {
        {0, 0, 0, L"0 objects"},
        {0, 1, 0, L"1 folder"},
        {2, 0, 0, L"2 projects"},
        {0, 0, 1, L"1 file"},
        {1, 1, 1, L"3 objects (1 project, 1 folder, 1 file)"},
        {1, 0, 2, L"3 objects (1 project, 2 files)"},
        {0, 3, 4, L"7 objects (3 folders, 4 files)"},
    };
    for (const SCase& c : cases) {
        std::wstring text;
        CVExploreView::FormatObjectCountText(text, c.projects, c.folders, c.files);
        EXPECT_EQ(text, c.text) << c.projects << " " << c.folders << " " << c.files;
    }
}

TEST_F(ExploreViewTest, ChoosingAFolderLoadsItsRowsCountsIconsAndStatus)
{
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    const CUUID sub = AddContainer(folder, "empty folder", 1);
    const CUUID project = AddContainer(folder, "Project A", 2);
    // Gives the project something inside, so that it shows the image for a container that is not
    // empty, while the folder beside it stays empty.
    AddContainer(project, "inside", 1);
    const std::vector<CUUID> files = AddFiles(
        folder, {File("b.scn", kTypeScene, 10), File("a.png", kTypeImage, 20), File("empty.scn", kTypeScene, 0)});
    ASSERT_EQ(files.size(), 3u);
    // Has to be set before the load, which looks for the object once the rows are there.
    view->SetObjectToSelect(files[1]);

    ASSERT_TRUE(Load(folder));
    EXPECT_EQ(view->GetCurrentServer(), serverId);
    EXPECT_EQ(view->GetCurrentFolder(), folder);
    EXPECT_EQ(view->GetListCtrl().GetItemCount(), 5);
    // Projects, then folders, then files, each by name.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Project A", L"empty folder", L"a.png", L"b.scn", L"empty.scn"}));
    EXPECT_EQ(view->GetProjectCount(), 1u);
    EXPECT_EQ(view->GetFolderCount(), 1u);
    EXPECT_EQ(view->GetFileCount(), 3u);
    EXPECT_EQ(view->GetStatusText(), L"5 objects (1 project, 1 folder, 3 files)");

    auto* projectRow = Row(L"Project A");
    auto* folderRow = Row(L"empty folder");
    // The small and the large image are separate values of a row, so they are tested separately
    // for the containers.
    auto* scene = Row(L"b.scn");
    auto* image = Row(L"a.png");
    auto* empty = Row(L"empty.scn");
    ASSERT_TRUE(projectRow && folderRow && scene && image && empty);
    EXPECT_EQ(projectRow->GetImageSmall(), 20); // not empty
    EXPECT_EQ(projectRow->CImageable::GetImage(), 4);
    EXPECT_EQ(folderRow->GetImageSmall(), 6);
    EXPECT_EQ(folderRow->CImageable::GetImage(), 1);
    EXPECT_EQ(scene->GetImageSmall(), 112);
    EXPECT_EQ(image->GetImageSmall(), 64);
    // A file without content is light red; a folder never is.
    EXPECT_TRUE(empty->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    EXPECT_FALSE(scene->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    EXPECT_FALSE(folderRow->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    // The object to select is selected, then forgotten.
    std::vector<CRowFiles*> selected;
    // Asks the control's selection and not the object that was set, so it proves that the row
    // really was selected.
    CRowFilesForVListCtrlHelper::GetSelectedRowFiles(view->GetListCtrl(), selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->GetName().GetText(), L"a.png");
    // If the id were kept, the next load would select the object again against the user's later
    // choice.
    EXPECT_TRUE(view->GetObjectToSelect().IsNull());
    EXPECT_EQ(view->GetColumnServerIndex(), serverId);
    (void)sub;

    // Choosing the container already shown does nothing.
    view->LoadInternal(serverId, folder, true, false, false, 4, 4);
    EXPECT_FALSE(view->IsLoading());
}

TEST_F(ExploreViewTest, ARefreshOfTheShownContainerReloadsItAndKeepsTheSelection)
{
    const CUUID folder = AddContainer(CUUID(), "kept", 1);
    const std::vector<CUUID> files = AddFiles(folder, {File("one.scn", kTypeScene, 1), File("two.scn", kTypeScene, 2)});
    ASSERT_EQ(files.size(), 2u);
    ASSERT_TRUE(Load(folder));
    view->SelectObject(files[1]);
    // Kept to compare the address after the refresh: the selection survives because the row does.
    const CRowForVListCtrl* selectedRow = Row(L"two.scn");
    AddFiles(folder, {File("three.scn", kTypeScene, 3)});

    // The file added just before has not reached the list through a notification when the refresh
    // is asked for, and the load then reads it from the server.
    view->ReloadCurrentFolder(false, false, 4, 4);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"one.scn", L"three.scn", L"two.scn"}));
    EXPECT_EQ(view->GetFileCount(), 3u);
    std::vector<CRowFiles*> selected;
    CRowFilesForVListCtrlHelper::GetSelectedRowFiles(view->GetListCtrl(), selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), selectedRow);
}

TEST_F(ExploreViewTest, TheExplorersRefreshReloadsTheListAndTheTree)
{
    // The frame gives back its tree pane as a general type; the cast makes sure that the real tree
    // is there.
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
    ASSERT_NE(tree, nullptr);
    const CUUID folder = AddContainer(CUUID(), "shown", 1);
    ASSERT_TRUE(tree->AttachServer(serverId, false));
    ASSERT_TRUE(Load(folder));
    // Made behind the console's back; no notice of them is handled before the refresh.
    const CUUID later = AddContainer(CUUID(), "later", 1);
    AddFiles(folder, {File("new.scn", kTypeScene, 1)});
    // Makes sure that the folder is not in the tree yet, so that finding it below is the work of
    // the command.
    ASSERT_EQ(tree->GetItemOfServerAndUUID(serverId, later), nullptr);

    mainFrame->SendMessage(WM_COMMAND, kCommandRefreshExplorer, 0);
    // The tree is refreshed within the command and is up to date when SendMessage returns. The
    // list only starts its load there, which is why it is still loading at this point.
    EXPECT_NE(tree->GetItemOfServerAndUUID(serverId, later), nullptr);
    EXPECT_TRUE(view->IsLoading());
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"new.scn"});
}

TEST_F(ExploreViewTest, ARefreshWhoseEnumerationFailsPartWayKeepsTheListAndSaysSo)
{
    // More files than the engine reads in one batch, so the session can go between batches.
    constexpr std::size_t kFiles = kez::engine::FilePool::kBatch + 52;
    const CUUID folder = AddContainer(CUUID(), "partial", 1);
    AddContainer(folder, "inner", 1);
    const std::vector<CUUID> files = AddManyFiles(folder, static_cast<int>(kFiles), "f");
    ASSERT_TRUE(Load(folder));
    const std::vector<std::wstring> before = Names();
    // The inner folder is one row more than the files.
    ASSERT_EQ(before.size(), kFiles + 1);
    view->SelectObject(files.back());
    // The last file by number, so the selected row is one that the broken enumeration may not have
    // reached.
    const CRowForVListCtrl* selectedRow = Row(L"f" + std::to_wstring(kFiles - 1) + L".scn");
    ASSERT_NE(selectedRow, nullptr);

    // An administrator disconnects the list's session once the first objects are read.
    bool disconnected = false;
    // The hook is called with the loader's session and the number of objects reported so far.
    // Acting at exactly 100 disconnects once, after a part was read and before the end. The id of
    // the list's session has to be asked from the session itself, as the test has no other way to
    // know it.
    CExploreListLoader::SetRecordHook([&](CKezDbI& db, std::uint64_t reported) {
        std::shared_ptr<kez::engine::IServerEngine> listEngine;
        kez::engine::SessionId listSession = 0;
        CVDBConstants::DBERROR error;
        if (reported == 100 && db.GetEngineSession(listEngine, listSession))
            disconnected = engine->DisconnectSession(session, listSession, error);
    });
    view->ReloadCurrentFolder(false, false, 4, 4);
    const bool ended = WaitForLoad();
    // Cleared before the first ASSERT, because the hook refers to local variables and a failed
    // ASSERT would leave the function with the hook still set.
    CExploreListLoader::SetRecordHook(nullptr);
    ASSERT_TRUE(ended);
    // Without this, a refresh that simply succeeded would pass most of the checks below.
    ASSERT_TRUE(disconnected);

    // The files not yet read look the same to the list as deleted ones. A partial result therefore
    // must not be compared with the rows, or it would drop the rest of the folder.
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(view->GetFileCount(), kFiles);
    EXPECT_EQ(view->GetFolderCount(), 1u);
    std::vector<CRowFiles*> selected;
    CRowFilesForVListCtrlHelper::GetSelectedRowFiles(view->GetListCtrl(), selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), selectedRow);
    const std::wstring status = explore->GetStatusBar().GetPaneText(0);
    // A result of 0 means that the text begins with the message; what follows it may vary.
    EXPECT_EQ(status.rfind(CVExploreView::kLoadIncomplete, 0), 0u) << std::string(status.begin(), status.end());
}

TEST_F(ExploreViewTest, ARefreshBringsTheChangesInAndKeepsSelectionFocusAndOrder)
{
    const CUUID folder = AddContainer(CUUID(), "changing", 1);
    AddContainer(folder, "sub", 1);
    const std::vector<CUUID> files = AddFiles(folder, {File("a.scn", kTypeScene, 1), File("b.scn", kTypeScene, 2),
                                                       File("c.scn", kTypeScene, 3), File("d.scn", kTypeScene, 4)});
    ASSERT_EQ(files.size(), 4u);
    ASSERT_TRUE(Load(folder));
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"sub", L"a.scn", L"b.scn", L"c.scn", L"d.scn"}));
    CVListCtrl& list = view->GetListCtrl();
    const CRowForVListCtrl* b = Row(L"b.scn");
    const CRowForVListCtrl* d = Row(L"d.scn");
    // The rows are counted from 0 with the folder first, so 2 is b.scn and 4 is d.scn. The focus
    // goes to d.scn as well, to be followed separately from the selection.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    // Made behind the console's back: one renamed to the end, one removed, one added.
    CVDBConstants::DBERROR error;
    // The file a.scn becomes z.scn and so has to travel from the head of the files to their end,
    // past rows that are kept.
    ASSERT_TRUE(engine->RenameLink(session, folder, files[0], "z.scn", error)) << error.GetText();
    ASSERT_TRUE(engine->Remove(session, files[2], folder, error)) << error.GetText();
    AddFiles(folder, {File("bb.scn", kTypeScene, 5)});

    view->ReloadCurrentFolder(false, false, 4, 4);
    ASSERT_TRUE(WaitForLoad());
    // From a, b, c, d: a is renamed to z, c is removed and bb is added, which leaves b, bb, d, z
    // after the folder.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"sub", L"b.scn", L"bb.scn", L"d.scn", L"z.scn"}));
    EXPECT_EQ(view->GetFileCount(), 4u);
    EXPECT_EQ(view->GetFolderCount(), 1u);
    EXPECT_EQ(view->GetStatusText(), L"5 objects (1 folder, 4 files)");
    EXPECT_EQ(Row(L"b.scn"), b);
    EXPECT_EQ(Row(L"d.scn"), d);
    std::vector<CRowFiles*> selected;
    CRowFilesForVListCtrlHelper::GetSelectedRowFiles(list, selected);
    // Compared as sets, since the order in which the selected rows are given does not matter here.
    EXPECT_EQ(std::set<const CRowForVListCtrl*>(selected.begin(), selected.end()),
              (std::set<const CRowForVListCtrl*>{b, d}));
    const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
    ASSERT_GE(focused, 0);
    // The focus belongs to the row and not to its position: d.scn was at index 4 and is at 3 now.
    EXPECT_EQ(list.GetRowAt(static_cast<std::uint64_t>(focused)), d);
    // The control's count and the number of rows are kept separately; if they differed, the
    // control would ask for rows that are not there.
    EXPECT_EQ(static_cast<std::size_t>(list.GetItemCount()), list.GetRowCount());
}

TEST_F(ExploreViewTest, ARefreshOfALargeFolderLeavesTheGuiThreadServingItsEvents)
{
    const CUUID folder = AddContainer(CUUID(), "large", 1);
    AddManyFiles(folder, 50000, "f");
    ASSERT_TRUE(Load(folder, 60000));
    const std::vector<std::wstring> before = Names();
    ASSERT_EQ(before.size(), 50000u);

    // The most processor time the GUI thread spends between two ticks of one of its timers
    // while the refresh runs: time the thread waits for a processor on a busy machine is no
    // work of the refresh.
    const auto threadMs = [] {
        timespec now{};
        // The clock of the calling thread, so it gives the time of the GUI thread only because the
        // timer's handler and the test run on it.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // Seconds and nanoseconds to milliseconds: 1 s and 250,000,000 ns give 1250.
        return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    qint64 last = threadMs();
    qint64 longest = 0;
    QTimer ticks;
    // One millisecond makes the timer fire nearly whenever the event loop gets its turn, so the
    // time between two ticks is about the longest piece of work without a pause.
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = threadMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    view->ReloadCurrentFolder(false, false, 4, 4);
    ASSERT_TRUE(WaitForLoad(60000));
    // Adds the stretch after the last tick, which would otherwise go unmeasured if the load's
    // final step was the long one.
    longest = std::max(longest, threadMs() - last);
    ticks.stop();

    EXPECT_EQ(Names(), before);
    EXPECT_EQ(view->GetStatusText(), L"50,000 files");
    EXPECT_LT(longest, 100) << "ms";
    // More than one step shows that the comparison of the rows was divided up, independently of
    // how fast the machine is.
    EXPECT_GT(view->GetLastLoadPhaseTimes().keySyncSteps, 1u);
}

// A first load of a large folder puts its rows in order on a thread of its own and ends once
// they are; a new selection meanwhile cancels that sort with the load.
TEST_F(ExploreViewTest, AFirstLoadOfALargeFolderEndsSortedAndANewSelectionCancelsItsSort)
{
    const CUUID big = AddContainer(CUUID(), "big", 1);
    const CUUID small = AddContainer(CUUID(), "small", 1);
    AddManyFiles(big, 30000, "f");
    AddFiles(small, {File("only.scn", kTypeScene, 5)});
    CVListCtrl& list = view->GetListCtrl();

    ASSERT_TRUE(Load(big, 60000));
    EXPECT_FALSE(list.IsBackgroundSortRunning());
    EXPECT_EQ(list.GetRowCount(), 30000u);
    // Tests the rows against the list's present sort keys, which costs far less than reading and
    // comparing 30,000 names.
    EXPECT_TRUE(list.AreRowsInOrder(list.ResolveSortKeys()));
    EXPECT_EQ(view->GetStatusText(), L"30,000 files");

    ASSERT_TRUE(Load(small));
    // Taken while the small folder is shown and nothing loads, as the level to which the thread
    // count has to return.
    const std::size_t threads = ThreadCount();
    view->LoadInternal(serverId, big, true, false, false, 4, 4);
    // Waits for the sort to start or the load to end, whichever is seen first. On a fast machine
    // the sort can come and go between two rounds, and waiting for it alone could then last until
    // the time is up.
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            app->OnIdle(0);
            return list.IsBackgroundSortRunning() || !view->IsLoading();
        },
        60000));
    if (list.IsBackgroundSortRunning()) {
        // A load counts as running until its rows are in order, so IsLoading covers the sort as
        // well.
        EXPECT_TRUE(view->IsLoading());
    }
    ASSERT_TRUE(Load(small));
    EXPECT_FALSE(list.IsBackgroundSortRunning());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"only.scn"}));
    // Cancelling only asks the thread to stop; it may take a moment to end, so the count is
    // polled.
    EXPECT_TRUE(RunLoopUntil([&] { return ThreadCount() <= threads; }));
}

TEST_F(ExploreViewTest, TheEmptyTopLevelIsStillEnumerated)
{
    // The null id is the top level of the server, which is no object and still has to be read like
    // a folder.
    ASSERT_TRUE(Load(CUUID()));
    // The "/data" project of every new server.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"data"}));
    EXPECT_EQ(view->GetStatusText(), L"1 project");
}

TEST_F(ExploreViewTest, AContainerWithFoldersButNoFilesListsItsFolders)
{
    const CUUID project = AddContainer(CUUID(), "only folders", 2);
    AddContainer(project, "Images", 1);
    AddContainer(project, "Audio", 1);
    ASSERT_TRUE(Load(project));
    // Shows that the folders are read even though the project has no file of its own.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Audio", L"Images"}));
    EXPECT_EQ(view->GetStatusText(), L"2 folders");

    // Without projects and folders shown, nothing is left to list.
    const CUUID other = AddContainer(CUUID(), "other", 2);
    AddContainer(other, "inside", 1);
    ASSERT_NE(ToolBar(), nullptr);
    // The toggle returns the new state, so false means that projects and folders are hidden from
    // now on. The setting is read by the next load, hence a second container: the first is already
    // shown and would not be loaded again.
    ASSERT_FALSE(ToolBar()->ToggleShowProjectsAndFolders());
    ASSERT_TRUE(Load(other));
    EXPECT_TRUE(Names().empty());
}

TEST_F(ExploreViewTest, ANewSelectionRefreshOrDetachDuringALoadCancelsItAndLeavesNoThread)
{
    const CUUID big = AddContainer(CUUID(), "big", 1);
    const CUUID small = AddContainer(CUUID(), "small", 1);
    AddManyFiles(big, 20000, "f");
    AddFiles(small, {File("only.scn", kTypeScene, 5)});
    ASSERT_TRUE(Load(small));
    const std::size_t threads = ThreadCount();

    // The three ways in which a load that is under way loses its purpose. Each starts from the
    // small folder and has to leave no thread behind.
    enum class EInterrupt
    {
        eSelection,
        eRefresh,
        eDetach,
    };
    for (EInterrupt interrupt : {EInterrupt::eSelection, EInterrupt::eRefresh, EInterrupt::eDetach}) {
        SCOPED_TRACE(static_cast<int>(interrupt));
        view->LoadInternal(serverId, big, true, false, false, 4, 4);
        // Makes sure that the interruption below really meets a running load.
        EXPECT_TRUE(view->IsLoading());
        switch (interrupt) {
        case EInterrupt::eSelection:
            view->LoadInternal(serverId, small, true, false, false, 4, 4);
            ASSERT_TRUE(WaitForLoad());
            EXPECT_EQ(Names(), (std::vector<std::wstring>{L"only.scn"}));
            break;
        case EInterrupt::eRefresh:
            // The container being loaded is the one to refresh, so the load begins again from the
            // start. Exactly 20,000 rows at the end show that nothing of the first attempt was
            // added twice.
            view->ReloadCurrentFolder(false, false, 4, 4);
            ASSERT_TRUE(WaitForLoad(60000));
            EXPECT_EQ(view->GetListCtrl().GetRowCount(), 20000u);
            EXPECT_EQ(view->GetFileCount(), 20000u);
            EXPECT_EQ(view->GetStatusText(), L"20,000 files");
            break;
        case EInterrupt::eDetach:
            // A detach takes effect at once: load, rows, current server and status are all tested
            // without waiting.
            view->ClearServer(serverId);
            EXPECT_FALSE(view->IsLoading());
            EXPECT_EQ(view->GetListCtrl().GetRowCount(), 0u);
            EXPECT_EQ(view->GetCurrentServer(), 0);
            EXPECT_EQ(view->GetStatusText(), L"0 objects");
            break;
        }
        EXPECT_TRUE(RunLoopUntil([&] { return ThreadCount() <= threads; }));
        // Brings the next round back to the same starting point. Without it the refresh and the
        // detach would begin from what the round before left.
        ASSERT_TRUE(Load(small));
    }
}

TEST_F(ExploreViewTest, NarrowingByTypeAndTogglingContainersKeepsTheRestOfTheRows)
{
    const CUUID folder = AddContainer(CUUID(), "mixed", 1);
    AddContainer(folder, "sub", 1);
    AddFiles(folder, {File("a.scn", kTypeScene, 1), File("b.png", kTypeImage, 2), File("c.scn", kTypeScene, 3)});
    ASSERT_TRUE(Load(folder));
    ASSERT_EQ(view->GetListCtrl().GetRowCount(), 4u);

    // From all types to one: the other files go, folders stay.
    view->ReloadCurrentFolder(false, false, kTypeScene, 4);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"sub", L"a.scn", L"c.scn"}));
    EXPECT_EQ(view->GetFileCount(), 2u);
    EXPECT_EQ(view->GetFolderCount(), 1u);

    // Back to all types: a full load.
    view->ReloadCurrentFolder(false, false, 4, kTypeScene);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), 4u);

    // Containers off: only folders and projects go.
    CVExploreToolBarFoldersAndFiles* toolBar = ToolBar();
    ASSERT_NE(toolBar, nullptr);
    ASSERT_FALSE(toolBar->ToggleShowProjectsAndFolders());
    // The first flag says that containers were switched off. They are taken out of the loaded
    // rows, again without a wait.
    view->ReloadCurrentFolder(true, false, 4, 4);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a.scn", L"b.png", L"c.scn"}));
    EXPECT_EQ(view->GetFolderCount(), 0u);
    // And on again: they come back without the files being loaded again.
    const CRowForVListCtrl* fileRow = Row(L"a.scn");
    ASSERT_TRUE(toolBar->ToggleShowProjectsAndFolders());
    // The second flag says that containers were switched on. They have to be read from the server,
    // and the file's row must be the same object afterwards.
    view->ReloadCurrentFolder(false, true, 4, 4);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Names().size(), 4u);
    EXPECT_EQ(Row(L"a.scn"), fileRow);
    EXPECT_EQ(view->GetFolderCount(), 1u);
    EXPECT_EQ(view->GetFileCount(), 3u);
}

TEST_F(ExploreViewTest, ColumnsSortAndViewPersistPerLayout)
{
    const std::wstring layoutA = L"layouts\\Alpha";
    const std::wstring layoutB = L"layouts\\Beta";
    CVListCtrl& list = view->GetListCtrl();
    // Layout A gets three things that differ from a new list: a removed column, a descending sort
    // by size and the icon view. Layout B is saved after switching the view back, so the two
    // differ in the view only.
    list.RemoveColumn(CRowFiles::eColOwner);
    list.SortByColumn(CRowFiles::eColSizeAndType, true, false, false, false);
    view->SwitchView();
    ASSERT_TRUE(view->IsIconView());
    view->SaveListSettings(layoutA);
    view->SwitchView();
    view->SaveListSettings(layoutB);

    // A new view of the same frame kind takes the settings of its layout.
    mainFrame->DestroyWindow();
    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    explore = mainFrame->GetExploreFrame();
    view = CVExploreView::GetFromFrame(explore);
    ASSERT_NE(view, nullptr);
    // The new view still has the column, so its absence after the next call comes from the saved
    // settings and not from a default.
    EXPECT_TRUE(view->GetListCtrl().IsColumnDisplayed(CRowFiles::eColOwner));
    view->LoadListSettings(layoutA);
    EXPECT_TRUE(view->IsIconView());
    EXPECT_FALSE(view->GetListCtrl().IsColumnDisplayed(CRowFiles::eColOwner));
    ASSERT_FALSE(view->GetListCtrl().GetSortKeys().empty());
    EXPECT_EQ(view->GetListCtrl().GetSortKeys().front().m_iColumnId, CRowFiles::eColSizeAndType);
    EXPECT_FALSE(view->GetListCtrl().GetSortKeys().front().m_bAscending);
    ASSERT_NE(ToolBar(), nullptr);
    // The view switched by itself while loading the settings, so the tool bar's button has to be
    // told and must not lag behind.
    EXPECT_TRUE(ToolBar()->IsIconView());
    view->LoadListSettings(layoutB);
    EXPECT_FALSE(view->IsIconView());
}

TEST_F(ExploreViewTest, ColumnSettingsWithDuplicateIdsOrNegativeWidthsAreRefusedSanely)
{
    const std::wstring layout = L"layouts\\Broken";
    // Saves proper settings first, so that the two values written below are the only damage.
    view->SaveListSettings(layout);
    const std::wstring columns =
        GetRegistryRootKeyPath() + L"\\" + layout + L"\\" + CVExploreView::kListSettingsKey + L"\\columns";
    CRegistryUtilityCU key(columns);
    std::vector<std::wstring> names;
    key.GetSubKeys(names, false, false);
    ASSERT_GE(names.size(), 2u);
    // The second entry names the first's column again; the first gets a negative width.
    std::sort(names.begin(), names.end());
    {
        // The first entry is the name column (id 2).
        CRegistryUtilityCU first(columns + L"\\" + names[0]);
        // The two faults meet on one column: its own entry has a width that cannot be used, and
        // the other entry claims the same id.
        ASSERT_TRUE(first.WriteInt(L"Width", -40, false, false));
        CRegistryUtilityCU second(columns + L"\\" + names[1]);
        ASSERT_TRUE(second.WriteInt(L"Id", CRowFiles::eColName, false, false));
    }
    KezDebug::GetRecordingErrorReportUi().Reset();
    view->LoadListSettings(layout);
    CVListCtrl& list = view->GetListCtrl();
    // Each column shows once, with a usable width.
    std::set<std::int32_t> ids;
    for (int i = 0; i < list.GetColumnCount(); ++i) {
        // The insertion reports false for an id that is there already, so a column shown twice
        // fails here.
        EXPECT_TRUE(ids.insert(list.GetColumnIdAt(i)).second);
        EXPECT_GT(list.GetColumnWidthById(list.GetColumnIdAt(i)), 0);
    }
    // Refusing both entries would also leave no duplicates, so this makes sure that the damaged
    // name column is still shown.
    EXPECT_TRUE(list.IsColumnDisplayed(CRowFiles::eColName));
}

} // namespace

// ---- Changes the server reports while a folder is shown ----

class ExploreViewChangesTest : public ExploreViewTest
{
protected:
    // Like a plain wait, but each round first runs the idle passes, in which the reported changes
    // are applied. The pass limit of 1000 keeps an idle handler that always wants more from
    // blocking the event loop.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return RunLoopUntil(
            [&] {
                for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
                }
                // The load is tested first, so the condition looks at the rows only when no load
                // is changing them.
                return !view->IsLoading() && condition();
            },
            timeoutMs);
    }
    // Tells whether a cell has the background of a changed value. A null row counts as not marked,
    // so a test for "not marked" should know from another check that the row exists.
    static bool IsMarked(const CRowForVListCtrl* row, unsigned int column)
    {
        CVListCtrlColor color;
        return row && row->GetColor(color, column, CVListCtrlColorInfo::kBackgroundColor, true) &&
               color.GetColor() == kez::explore::kChangedCellBackground;
    }
    std::set<std::wstring> SelectedKeys()
    {
        std::set<std::wstring> keys;
        view->GetListCtrl().GetSelectedRowKeys(&keys, false);
        return keys;
    }
};

TEST_F(ExploreViewChangesTest, AChangeMadeWhileAFolderLoadsIsInTheListAfterwards)
{
    constexpr int kFiles = 500;
    const CUUID big = AddContainer(CUUID(), "big", 1);
    AddManyFiles(big, kFiles, "f");
    // The file is added once the load has read the last of the others, so only its change
    // brings it; a reload adds nothing.
    std::atomic<bool> asked{false};
    std::atomic<bool> added{false};
    // Acts when the last of the 500 files has been reported. The hook may be called again with the
    // same number by a later load, so the exchange lets only the first call add the file; this
    // keeps a reload from hiding a lost change.
    CExploreListLoader::SetRecordHook([&](CKezDbI&, std::uint64_t reported) {
        if (reported == kFiles && !asked.exchange(true))
            added = AddFiles(big, {File("late.scn", kTypeScene, 7)}).size() == 1;
    });
    view->LoadInternal(serverId, big, true, false, false, 4, 4);
    const bool listed = WaitFor([&] { return Row(L"late.scn") != nullptr; }, 30000);
    CExploreListLoader::SetRecordHook(nullptr);
    // Separates the two ways to fail: the file never reached the server, or the list never showed
    // it.
    ASSERT_TRUE(added);
    EXPECT_TRUE(listed);
    EXPECT_EQ(view->GetFileCount(), kFiles + 1u);
}

// Pools whose execute pool keeps one session of a server, so that one borrow leaves none;
// installed for their lifetime.
class OneExecuteSessionPools : public ISessionPools
{
public:
    OneExecuteSessionPools() : m_previous(KezServers::SetSessionPools(this)) {}
    ~OneExecuteSessionPools() override { KezServers::SetSessionPools(m_previous); }
    // The interface asks for a const method that gives out a changeable pool, which is why the
    // member is mutable.
    CVExecuteSessions* GetExecuteSessions() const override { return &m_execute; }
    // Only the execute pool is replaced; work sessions still come from the pools installed before,
    // or are null if there were none.
    CVExecuteSessions* GetWorkSessions() const override { return m_previous ? m_previous->GetWorkSessions() : nullptr; }

private:
    ISessionPools* m_previous;
    // Room for one session. While a test or the loader holds it, the next one to ask gets none.
    mutable CVExecuteSessions m_execute{1, false, L"one"};
};

TEST_F(ExploreViewChangesTest, ARefreshThatGetsNoSessionKeepsTheListItsCountsAndItsChanges)
{
    const CUUID folder = AddContainer(CUUID(), "kept", 1);
    AddFiles(folder, {File("a.scn", kTypeScene, 5), File("b.scn", kTypeScene, 6)});
    ASSERT_TRUE(Load(folder));
    {
        OneExecuteSessionPools pools;
        // Takes the only session, so that the refresh finds the pool empty. Declared after the
        // pools, it is destroyed before them and gives the session back while the pool still
        // exists.
        CVAcquireExecuteSession borrowed(serverId, L"explore test", nullptr);
        EXPECT_NE(borrowed.GetSession(), nullptr);
        view->ReloadCurrentFolder(false, false, 4, 4);
        // The refresh gives up before a load begins, so there is nothing to wait for, and the old
        // rows have to be still in place.
        EXPECT_FALSE(view->IsLoading());
    }
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a.scn", L"b.scn"}));
    EXPECT_EQ(view->GetCurrentFolder(), folder);
    EXPECT_EQ(view->GetFileCount(), 2u);
    EXPECT_EQ(view->GetStatusText(), L"2 files");

    // The list still hears of the server's changes.
    AddFiles(folder, {File("c.scn", kTypeScene, 7)});
    // A refresh usually starts the list's change handling afresh. One that fails must not leave it
    // switched off, which shows only with a later change.
    EXPECT_TRUE(WaitFor([&] { return Row(L"c.scn") != nullptr; }));
    EXPECT_EQ(view->GetFileCount(), 3u);
}

TEST_F(ExploreViewChangesTest, NewFilesAndFoldersAppearAsRowsAndAreCounted)
{
    const CUUID folder = AddContainer(CUUID(), "shots", 1);
    AddFiles(folder, {File("b.scn", kTypeScene, 10)});
    ASSERT_TRUE(Load(folder));
    ASSERT_EQ(Names().size(), 1u);

    AddFiles(folder, {File("a.scn", kTypeScene, 5)});
    AddContainer(folder, "sub", 1);
    // Waits for both rows together, since the two notifications may be handled in different idle
    // passes.
    ASSERT_TRUE(WaitFor([&] { return Row(L"a.scn") && Row(L"sub"); }));
    EXPECT_EQ(view->GetFileCount(), 2u);
    EXPECT_EQ(view->GetFolderCount(), 1u);
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), 3u);
    EXPECT_EQ(Row(L"a.scn")->GetFolderUUID(), folder);
    // The mark is for a changed value in a known row; a new row has no earlier value.
    EXPECT_FALSE(IsMarked(Row(L"a.scn"), CRowFiles::eColName));
}

TEST_F(ExploreViewChangesTest, ARenameChangesTheNameCellAndMarksIt)
{
    const CUUID folder = AddContainer(CUUID(), "names", 1);
    const std::vector<CUUID> files =
        AddFiles(folder, {File("old.scn", kTypeScene, 5), File("keep.scn", kTypeScene, 6)});
    const CUUID sub = AddContainer(folder, "subold", 1);
    ASSERT_TRUE(Load(folder));
    CVDBConstants::DBERROR error;
    // The two renames reach the list as different changes: the file gets a new name for its link
    // in this folder, the subfolder a new name of its own.
    ASSERT_TRUE(engine->RenameLink(session, folder, files[0], "new.scn", error)) << error.GetText();
    ASSERT_TRUE(engine->Rename(session, sub, "subnew", error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return Row(L"new.scn") && Row(L"subnew"); }));
    EXPECT_TRUE(IsMarked(Row(L"new.scn"), CRowFiles::eColName));
    EXPECT_TRUE(IsMarked(Row(L"subnew"), CRowFiles::eColName));
    EXPECT_FALSE(IsMarked(Row(L"keep.scn"), CRowFiles::eColName));
    EXPECT_EQ(Row(L"old.scn"), nullptr);
    // The count shows that the renamed rows were changed in place and that no second row was added
    // under the new name.
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), 3u);
}

TEST_F(ExploreViewChangesTest, RemovingAFileOrFolderDropsItsRowAndKeepsTheOtherSelection)
{
    const CUUID folder = AddContainer(CUUID(), "gone", 1);
    const std::vector<CUUID> files = AddFiles(folder, {File("a.scn", kTypeScene, 5), File("b.scn", kTypeScene, 6)});
    const CUUID sub = AddContainer(folder, "sub", 1);
    ASSERT_TRUE(Load(folder));
    view->SelectObject(files[0]);
    view->SelectObject(files[1]);
    std::set<std::wstring> keep;
    // Takes what is selected now as the base, so the test does not depend on whether the second
    // SelectObject adds to the first or replaces it.
    view->GetListCtrl().GetSelectedRowKeys(&keep, false);
    ASSERT_FALSE(keep.empty());

    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->Remove(session, files[1], folder, error)) << error.GetText();
    ASSERT_TRUE(engine->Remove(session, sub, folder, error)) << error.GetText();
    // One wait for both removals, the file's and the folder's, as each lowers a different count.
    ASSERT_TRUE(WaitFor([&] { return !Row(L"b.scn") && !Row(L"sub"); }));
    EXPECT_NE(Row(L"a.scn"), nullptr);
    EXPECT_EQ(view->GetFileCount(), 1u);
    EXPECT_EQ(view->GetFolderCount(), 0u);
    EXPECT_EQ(view->GetStatusText(), L"1 file");
    // Everything selected now must have been selected before. A list that keeps the selection by
    // position would fail here, because the rows after a removed one move up.
    for (const std::wstring& key : SelectedKeys())
        EXPECT_TRUE(keep.count(key)) << "a row not selected before is selected";
}

TEST_F(ExploreViewChangesTest, ADeleteOfALargeSelectionStopsBetweenEntriesAndItsRowsGoInBatches)
{
    constexpr std::size_t kFiles = 1000;
    const CUUID folder = AddContainer(CUUID(), "many", 1);
    const std::vector<CUUID> files = AddManyFiles(folder, static_cast<int>(kFiles), "f");
    ASSERT_EQ(files.size(), kFiles);
    ASSERT_TRUE(Load(folder));
    CVListCtrl& list = view->GetListCtrl();
    // The index -1 applies the state to every item in one call.
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(list.GetSelectedCount(), kFiles);
    // Every change of the window's selection is told to the view, which walks the selection.
    int selectionChanges = 0;
    // Counts the changes the window reports, and not the calls made by the code that removes the
    // rows. The lambda refers to a local variable, so it is disconnected before the test ends.
    const QMetaObject::Connection counting = QObject::connect(
        list.View()->selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++selectionChanges; });

    CDlgActionLog* window = CActionLogWorkerDeleteRowFiles::OpenActionLogForSelection(
        serverId, &list, -1, nullptr, false, nullptr, kez::actionlog::eDeleteFolderLinks);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), kFiles);
    // Both parts are needed: the run is over, and the window has put its buttons back, without
    // which the next OnAction could come too early.
    const auto ended = [&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); };
    // Asks the server for each file, since an object that is gone has type 0. This checks the
    // deletion itself, independently of the list and the window.
    const auto onServer = [&] {
        std::size_t count = 0;
        for (const CUUID& file : files)
            count += connection->GetTypeEx(file) != 0 ? 1 : 0;
        return count;
    };

    // Stopped after the first entries, the run ends before the next one. The stop follows the
    // third entry as closely as the event loop allows: the idle passes of WaitFor apply the
    // deletions' notifications, during which the processing thread could delete every file.
    window->OnAction();
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetProcessedTotal() >= 3; }, 20000));
    // The same command starts, stops and continues the run, depending on the window's state.
    window->OnAction();
    ASSERT_TRUE(WaitFor(ended));
    // If the run stops after three entries, 997 files are left. The exact number depends on
    // timing, so it is taken from the window and then compared with server, rows, selection and
    // count.
    const std::size_t left = kFiles - window->GetProcessedTotal();
    // More than half left shows that the stop took effect and the run did not just finish.
    EXPECT_GT(left, kFiles / 2);
    EXPECT_EQ(onServer(), left);
    EXPECT_TRUE(WaitFor([&] { return list.GetRowCount() == left; }));
    // The rows that remain are all still selected although hundreds of positions may have changed
    // around them.
    EXPECT_EQ(list.GetSelectedCount(), left);
    EXPECT_EQ(view->GetFileCount(), left);

    // Going on deletes the rest, and the list empties.
    window->OnAction();
    ASSERT_TRUE(WaitFor(ended));
    EXPECT_EQ(onServer(), 0u);
    EXPECT_TRUE(WaitFor([&] { return list.GetRowCount() == 0; }));
    EXPECT_EQ(view->GetStatusText(), L"0 objects");
    EXPECT_EQ(view->GetSelectionText(), L"");
    QObject::disconnect(counting);
    // Selecting the remaining rows again after each deleted one changes the selection about
    // kFiles * kFiles / 2 times.
    EXPECT_LT(selectionChanges, static_cast<int>(kFiles));
    window->DestroyWindow();
}

TEST_F(ExploreViewChangesTest, AFolderCreatedInAShownSubfolderCountsIntoItsRow)
{
    const CUUID folder = AddContainer(CUUID(), "top", 1);
    const CUUID sub = AddContainer(folder, "sub", 1);
    ASSERT_TRUE(Load(folder));
    const CRowFilesForVListCtrlIIS* row = Row(L"sub");
    ASSERT_NE(row, nullptr);
    // For a container this number is the count of what it holds, so the value before is kept and
    // an increase by exactly one is expected.
    const std::uint64_t before = row->GetSizeAndType().m_ui64Size;
    AddContainer(sub, "inner", 1);
    ASSERT_TRUE(WaitFor([&] { return Row(L"sub") && Row(L"sub")->GetSizeAndType().m_ui64Size == before + 1; }));
    EXPECT_EQ(Row(L"inner"), nullptr);
    // The subfolder was empty when it was loaded, so its icon has to change together with the
    // number.
    EXPECT_EQ(Row(L"sub")->GetImageSmall(), kez::explore::GetSmallImageOfObject(1, true, false, false, false));
}

TEST_F(ExploreViewChangesTest, AChangeOfAnotherFolderLeavesTheListAlone)
{
    const CUUID shown = AddContainer(CUUID(), "shown", 1);
    const CUUID other = AddContainer(CUUID(), "other", 1);
    AddFiles(shown, {File("a.scn", kTypeScene, 5)});
    ASSERT_TRUE(Load(shown));
    AddFiles(other, {File("x.scn", kTypeScene, 5)});
    AddFiles(shown, {File("z.scn", kTypeScene, 5)});
    // The file in the shown folder is added last and serves as a marker. Once it is there, the
    // earlier change in the other folder has been dealt with too, so its absence means something.
    ASSERT_TRUE(WaitFor([&] { return Row(L"z.scn") != nullptr; }));
    EXPECT_EQ(Row(L"x.scn"), nullptr);
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), 2u);
}

namespace {

using SChangeMessage = IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged;

// A change record the way the distributor posts it, with a copy of the row to change.
std::unique_ptr<SChangeMessage> ChangeOfRow(std::uint16_t serverId, const CRowFiles& row, std::uint32_t code,
                                            std::uint32_t event)
{
    // The message owns a copy of the row, so a test can alter the copy without touching the row on
    // show.
    auto message = std::make_unique<SChangeMessage>(row);
    message->serverId = serverId;
    message->event = event;
    message->para.kind = code;
    // Fits the changes that name the object first. For those that name the container first, the
    // test has to set both ids itself.
    message->para.first = row.GetUUID();
    return message;
}

TEST_F(ExploreViewChangesTest, TheRelevanceTestFollowsCodeParentRowAndColumns)
{
    const CUUID shown = AddContainer(CUUID(), "shown", 1);
    const CUUID other = AddContainer(CUUID(), "other", 1);
    const CUUID sub = AddContainer(shown, "sub", 1);
    const CUUID file = AddFiles(shown, {File("a.scn", kTypeScene, 5)}).front();
    const CUUID elsewhere = AddFiles(other, {File("x.scn", kTypeScene, 5)}).front();
    ASSERT_TRUE(Load(shown));

    // One change and whether the view should want it. The text is shown when the answer is wrong,
    // as the codes alone say little.
    struct SCase
    {
        const char* what;
        std::uint32_t code;
        CUUID first, second;
        bool wanted;
    };
    const CUUID none;
    // Changes of containers and links name the parent first and the object second, but a folder's
    // rename has them the other way round. A change elsewhere still counts if a shown row depends
    // on it: a link made in another folder alters the file's link count, and a folder created in a
    // shown subfolder alters that row's number. A change of a column the row lacks is not wanted.
    const SCase cases[] = {
        {"record of the session", 13, file, none, false},
        {"file created here", 106, shown, file, true},
        {"file created elsewhere", 106, other, elsewhere, false},
        {"folder created here", 100, shown, sub, true},
        {"folder created in a shown folder", 100, sub, CUUID(0xABCDu), true},
        {"folder created elsewhere", 100, other, CUUID(0xABCDu), false},
        {"folder removed without parent", 101, none, sub, false},
        {"folder moved", 102, shown, other, false},
        {"file linked elsewhere", 110, other, file, true},
        {"file unlinked elsewhere", 107, other, file, true},
        {"folder row without links unlinked elsewhere", 107, other, sub, false},
        {"link renamed here", 111, shown, file, true},
        {"link renamed elsewhere", 111, other, file, false},
        {"content of a shown file", 109, file, none, true},
        {"content of a file not shown", 109, elsewhere, none, false},
        {"own name of a shown file", 112, file, none, true},
        {"locked, the row has the column", 113, file, none, true},
        {"keywords, the row lacks the columns", 117, file, none, false},
        {"owner", 124, file, none, true},
        {"folder renamed here", 103, sub, shown, true},
        {"folder renamed, parent elsewhere", 103, sub, other, false},
        {"unknown code", 140, file, none, false},
        {"null object", 109, none, none, false},
    };
    for (const SCase& c : cases) {
        CKezDbI::SUpdateInDBEngine item;
        item.kind = c.code;
        item.first = c.first;
        item.second = c.second;
        EXPECT_EQ(view->IsWanted(serverId, item), c.wanted) << c.what;
    }

    CKezDbI::SUpdateInDBEngine content;
    content.kind = 109;
    content.first = elsewhere;
    EXPECT_FALSE(view->IsWanted(static_cast<std::uint16_t>(serverId + 1), content)) << "another server";
    // Off the user-interface thread only the server and the container count; the rows are
    // left to the handler.
    bool offThread = false;
    bool otherServer = true;
    CKezDbI::SUpdateInDBEngine elsewhereCreated;
    elsewhereCreated.kind = 106;
    elsewhereCreated.first = other;
    elsewhereCreated.second = elsewhere;
    bool otherFolder = true;
    // Joined at once, so the view is never asked by two threads together and the results can be
    // read without a lock.
    std::thread([&] {
        // The same change was refused above, on the thread that may look at the rows. Here the
        // rows may not be touched, so the view has to say yes and leave the decision to the
        // handler.
        offThread = view->IsWanted(serverId, content);
        otherServer = view->IsWanted(static_cast<std::uint16_t>(serverId + 1), content);
        otherFolder = view->IsWanted(serverId, elsewhereCreated);
    }).join();
    EXPECT_TRUE(offThread);
    EXPECT_FALSE(otherServer);
    EXPECT_FALSE(otherFolder);

    // With projects and folders hidden no container change is wanted.
    ASSERT_FALSE(ToolBar()->ToggleShowProjectsAndFolders());
    view->ReloadCurrentFolder(true, false, 4, 4);
    CKezDbI::SUpdateInDBEngine created;
    created.kind = 100;
    created.first = shown;
    created.second = CUUID(0xABCDu);
    // The same kind of change was wanted in the table, with the shown folder as parent. Only the
    // hidden containers make the difference.
    EXPECT_FALSE(view->IsWanted(serverId, created));
    // Switches the setting back on, so that it does not stay changed after the test.
    EXPECT_TRUE(ToolBar()->ToggleShowProjectsAndFolders());
}

TEST_F(ExploreViewChangesTest, CheckingOutAndInFillsAndEmptiesTheCellAndTheIconVariant)
{
    const CUUID folder = AddContainer(CUUID(), "held", 1);
    AddFiles(folder, {File("a.scn", kTypeScene, 5)});
    ASSERT_TRUE(Load(folder));
    CRowFilesForVListCtrlIIS* row = Row(L"a.scn");
    ASSERT_NE(row, nullptr);
    const int plain = row->GetImageSmall();
    const UINT message = IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId;

    struct SCase
    {
        std::uint32_t code;
        unsigned short user;
        int image;
    };
    const int held = kez::explore::GetSmallImageOfObject(kTypeScene, false, false, true, false);
    // Two pairs, each setting a user and then clearing it: 115 and 116 for checking out and in,
    // 113 and 114 for locking and unlocking. Every pair ends with the plain icon, so the next
    // starts from a clean row.
    for (const SCase& c : {SCase{115, 1, held}, SCase{116, 0, plain}, SCase{113, 1, held}, SCase{114, 0, plain}}) {
        SCOPED_TRACE(c.code);
        auto change = ChangeOfRow(serverId, *row, c.code, SChangeMessage::eChanged);
        // The codes 113 and 114 belong to the locked cell, 115 and 116 to the checked-out cell.
        const unsigned int column = c.code < 115 ? CRowFiles::eColLockedBy : CRowFiles::eColCheckedOutBy;
        // Only the setting codes put a user into the copied row. For 116 and 114 the copy still
        // carries user 1 from the step before, so the expected 0 shows that the code decides and
        // not the copy.
        if (c.code == 115)
            change->row.SetCheckedOutBy(c.user, false);
        if (c.code == 113)
            change->row.SetLockedBy(c.user, false);
        // Paints the cell white first, so a mark left from the other code of the pair cannot pass
        // for a new one.
        row->SetColor(CVListCtrlColor(0xFFFFFF, true), column, CVListCtrlColorInfo::kBackgroundColor);
        // The release hands the message over to the view, which deletes it; the unique_ptr must
        // not keep it.
        EXPECT_EQ(view->SendMessage(message, reinterpret_cast<WPARAM>(change.release()), 0), 1);
        ASSERT_EQ(Row(L"a.scn"), row);
        EXPECT_EQ(row->GetColumn<unsigned short>(column), c.user);
        EXPECT_TRUE(IsMarked(row, column));
        EXPECT_EQ(row->GetImageSmall(), c.image);
    }

    // A record with a stray lParam or of another server changes nothing, and is deleted.
    auto stray = ChangeOfRow(serverId, *row, 115, SChangeMessage::eChanged);
    stray->row.SetCheckedOutBy(1, false);
    // The answer is 0 for a message that is not of the expected form, whereas the record of
    // another server below is accepted with 1 and just not applied.
    EXPECT_EQ(view->SendMessage(message, reinterpret_cast<WPARAM>(stray.release()), 1), 0);
    auto foreign = ChangeOfRow(static_cast<std::uint16_t>(serverId + 1), *row, 115, SChangeMessage::eChanged);
    foreign->row.SetCheckedOutBy(1, false);
    EXPECT_EQ(view->SendMessage(message, reinterpret_cast<WPARAM>(foreign.release()), 0), 1);
    // Both records carried user 1, so the cell would show it if either had been applied.
    EXPECT_EQ(row->GetColumn<unsigned short>(CRowFiles::eColCheckedOutBy), 0);
}

TEST_F(ExploreViewChangesTest, AChangeHeldDuringALoadIsAppliedWhenTheRefreshAfterItGetsNoSession)
{
    const CUUID folder = AddContainer(CUUID(), "held", 1);
    AddFiles(folder, {File("a.scn", kTypeScene, 5)});
    OneExecuteSessionPools pools;
    // The loader waits at its one object, which it reads with the whole folder, until the
    // server has reported the next file.
    std::atomic<bool> reading{false};
    std::atomic<bool> reported{false};
    // Polls once a millisecond, 20,000 times at most, and returns the flag's final value, so a
    // wait that ran out can be told. It does not run the event loop, so the list handles nothing
    // while the test's thread waits here.
    const auto waitFor = [](const std::atomic<bool>& flag) {
        for (int i = 0; i < 20000 && !flag; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return flag.load();
    };
    // Called on the loader's side, it first says that the reading has begun and then holds the
    // loader there. The load stays under way for as long as the test needs to send its change.
    CExploreListLoader::SetRecordHook([&](CKezDbI&, std::uint64_t) {
        reading = true;
        waitFor(reported);
    });
    view->LoadInternal(serverId, folder, true, false, false, 4, 4);
    const bool read = waitFor(reading);

    const CUUID added = AddFiles(folder, {File("b.scn", kTypeScene, 6)}).front();
    auto change = ChangeOfRow(serverId, CRowFiles(serverId, added, L"b.scn", kTypeScene, 6, false),
                              kez::explore::kChangeFileCreated, SChangeMessage::eNew);
    // For a created file the folder comes first and the file second, so the id that ChangeOfRow
    // put first is replaced.
    change->para.first = folder;
    change->para.second = added;
    // Noted now and asserted later. An ASSERT here could leave the test while the loader still
    // waits in a hook that refers to local variables.
    const bool loading = view->IsLoading();
    // The message is accepted with 1 although the load is still running, so the view has to keep
    // it until the rows are there.
    EXPECT_EQ(view->SendMessage(IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId,
                                reinterpret_cast<WPARAM>(change.release()), 0),
              1);
    reported = true;

    // Once the loader has given its session back, the refresh the held change asks for
    // finds none.
    std::unique_ptr<CVAcquireExecuteSession> borrowed;
    // Tries for the pool's only session until the loader has returned it. No event loop runs in
    // between, so the list cannot start its refresh before the test holds the session. Each try
    // makes a new object, because one that got no session does not get it later.
    for (int attempt = 0; attempt < 20000 && !(borrowed && borrowed->GetSession()); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        borrowed = std::make_unique<CVAcquireExecuteSession>(serverId, L"explore test", nullptr);
    }
    CExploreListLoader::SetRecordHook(nullptr);
    ASSERT_TRUE(read);
    ASSERT_TRUE(loading);
    ASSERT_NE(borrowed->GetSession(), nullptr);
    ASSERT_TRUE(WaitForLoad());
    // The folder was read before b.scn was there and the refresh got no session, so the row can
    // come only from the record that was held.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a.scn", L"b.scn"}));
    EXPECT_EQ(view->GetFileCount(), 2u);
    EXPECT_EQ(view->GetStatusText(), L"2 files");
}

TEST_F(ExploreViewChangesTest, LinksInAnotherFolderCountInAndOutAndTheRowStays)
{
    const CUUID shown = AddContainer(CUUID(), "shown", 1);
    const CUUID other = AddContainer(CUUID(), "other", 1);
    const CUUID file = AddFiles(shown, {File("a.scn", kTypeScene, 5)}).front();
    ASSERT_TRUE(Load(shown));
    // The starting point for the counts below: one link, the one in the shown folder.
    ASSERT_EQ(Row(L"a.scn")->GetFolderLinkCount(), 1u);
    const int plain = Row(L"a.scn")->GetImageSmall();

    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->AddLink(session, file, other, "alias.scn", error)) << error.GetText();
    ASSERT_TRUE(WaitFor([&] { return Row(L"a.scn") && Row(L"a.scn")->GetFolderLinkCount() == 2; }));
    EXPECT_TRUE(IsMarked(Row(L"a.scn"), CRowFiles::eColFolderLinks));
    // A file linked more than once has an icon of its own, so the icon has to follow the count,
    // and back again further down.
    EXPECT_EQ(Row(L"a.scn")->GetImageSmall(),
              kez::explore::GetSmallImageOfObject(kTypeScene, false, true, false, false));

    // Renaming the link elsewhere is no change of the name shown here.
    ASSERT_TRUE(engine->RenameLink(session, other, file, "alias2.scn", error)) << error.GetText();
    ASSERT_TRUE(engine->Remove(session, file, other, error)) << error.GetText();
    // Reaching 1 again also proves that the rename of the foreign link, made before the removal,
    // has been handled, so the checks on the name below are not too early.
    ASSERT_TRUE(WaitFor([&] { return Row(L"a.scn") && Row(L"a.scn")->GetFolderLinkCount() == 1; }));
    EXPECT_EQ(Row(L"a.scn")->GetImageSmall(), plain);
    // The file was removed from the other folder only. A list that looked just at the file's id
    // would drop the row here.
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), 1u);
    EXPECT_FALSE(IsMarked(Row(L"a.scn"), CRowFiles::eColName));
}

TEST_F(ExploreViewChangesTest, RenamingAFileLinkedElsewhereShowsTheNameOfThisFolder)
{
    // The file's first link lies in another folder, so its row as the server gives it by
    // itself carries the name of that folder.
    const CUUID first = AddContainer(CUUID(), "first", 1);
    const CUUID shown = AddContainer(CUUID(), "shown", 1);
    const CUUID file = AddFiles(first, {File("there.scn", kTypeScene, 5)}).front();
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->AddLink(session, file, shown, "here.scn", error)) << error.GetText();
    ASSERT_TRUE(Load(shown));
    ASSERT_NE(Row(L"here.scn"), nullptr);
    // Two links, so the server has two names for one file and the list has to show that of its own
    // folder.
    ASSERT_EQ(Row(L"here.scn")->GetFolderLinkCount(), 2u);

    // Renames the file as such and not its link in the shown folder, so the name on show must
    // stay.
    ASSERT_TRUE(engine->Rename(session, file, "own.scn", error)) << error.GetText();
    // Changes arrive in order: once the later file is there, the rename has been applied.
    AddFiles(shown, {File("later.scn", kTypeScene, 5)});
    ASSERT_TRUE(WaitFor([&] { return Row(L"later.scn") != nullptr; }));
    EXPECT_NE(Row(L"here.scn"), nullptr);
    // This would appear if the row were replaced by the one the server gives for the file alone.
    EXPECT_EQ(Row(L"there.scn"), nullptr);
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), 2u);
}

} // namespace
