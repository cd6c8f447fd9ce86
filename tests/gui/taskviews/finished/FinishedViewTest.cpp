/*
 * Runs the finished deploy tasks window against a test server: entries are written to the journal,
 * a search reads them back and the list, filter, details pane and menus are checked. Most tests
 * connect first, write entries, create the windows and then search, since the search covers the
 * servers connected by then. Searching happens on threads that post rows to the window, so results
 * count only once the message loop has run until the search is over. The view, filter and details
 * pane are reached through the fixture's links, except in the last test, which builds the real
 * frame.
 */
#include "FinishedViewsFixture.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/VThreadManager.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Menu.h"
#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"
#include "gui/taskviews/finished/ThreadSearchFinishedDeployTasks.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "support/DropSession.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <chrono>
#include <ctime>
#include <initializer_list>
#include <map>
#include <thread>

namespace kez::taskviews::test {
namespace {

using Names = std::multiset<std::wstring>;
using Filter = CVDeployTasksFinishedViewFilter;
using Details = CVDeployTasksFinishedViewDetails;

// Turns UNIX seconds into the local time that the date pickers take. The seconds are left at 0, so
// only whole minutes survive the conversion.
SYSTEMTIME LocalTimeOf(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&time, &parts);
    SYSTEMTIME result{};
    // The C library counts years from 1900 and months from 0, while SYSTEMTIME uses the full year
    // and months from 1, so tm_mon 10 becomes wMonth 11.
    result.wYear = static_cast<WORD>(parts.tm_year + 1900);
    result.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    result.wDay = static_cast<WORD>(parts.tm_mday);
    result.wHour = static_cast<WORD>(parts.tm_hour);
    result.wMinute = static_cast<WORD>(parts.tm_min);
    return result;
}

// Whole minutes, so that the pickers hold them exactly.
constexpr std::int64_t kFirst = 1700000040;
// An hour has 3600 seconds, so kSecond and kThird stay whole minutes as long as kFirst is a
// multiple of 60.
constexpr std::int64_t kSecond = kFirst + 3600;
constexpr std::int64_t kThird = kFirst + 7200;

// Compares a search of one server with a search of all: the rows listed, the count, the server
// named in the status bar and the source server column.
TEST_F(FinishedViewsTest, SearchListsTheDeployTaskEntriesOfOneOrAllServers)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    WriteEntry(*studio, {L"Nightly", L"anna"});
    WriteEntry(*studio, {L"Weekly", L"bob", 97});
    // An entry of another application is no deploy task.
    SSysJournalEntry other;
    // Written with the same date and storage as a task entry, so only the application id can keep
    // it out of the list.
    other.date = kFirst;
    other.applicationId = CUUID(0x77u);
    other.alertLevel = 10;
    other.data = L"<NKEZXML version=\"1\"/>";
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(WriteSysJournalEntry(studio, other, error)) << error.GetText();
    std::uint16_t annexId = 0;
    CKezDbServer* annex = Connect(L"Annex", L"Administrator", kez::test::kAdminPassword, annexId);
    ASSERT_NE(annex, nullptr);
    WriteEntry(*annex, {L"Annex copy", L"anna"});
    CreateWindows();

    ASSERT_TRUE(Search(serverId));
    EXPECT_EQ(ListedNames(), (Names{L"Nightly", L"Weekly"}));
    EXPECT_EQ(PaneText(0), L"2 finished deploy tasks");
    EXPECT_EQ(PaneText(1), *CKezDbServers::Instance()->GetServerName(serverId));
    CVListCtrl& list = links.view->GetList();
    // Width 0 hides the column, as with one server each row would repeat the same name. Searching
    // all servers brings it back.
    EXPECT_EQ(list.GetColumnWidthById(CVDeployTasksFinishedView::eColSourceServer), 0);
    for (const CRowForVListCtrl* row : list.GetRows()) {
        const auto* task = dynamic_cast<const CRowJournalDeployTaskFinished*>(row);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->GetHost(), L"agent-host");
        // The owner is compared for each row by its task name, because the order of the rows is
        // not fixed here.
        EXPECT_EQ(task->GetTaskOwner(), task->GetTaskName() == L"Nightly" ? L"anna" : L"bob");
    }

    ASSERT_TRUE(Search(CCbServerBase::kAllServers));
    EXPECT_EQ(ListedNames(), (Names{L"Annex copy", L"Nightly", L"Weekly"}));
    EXPECT_EQ(PaneText(0), L"3 finished deploy tasks");
    EXPECT_EQ(PaneText(1), L"All servers");
    EXPECT_GT(list.GetColumnWidthById(CVDeployTasksFinishedView::eColSourceServer), 0);

    // The toolbar's detach of a server takes its rows only.
    const std::uint16_t shown = CCbServerBase::kAllServers;
    // The second argument tells the view what the toolbar currently shows. With all servers shown,
    // Annex's row stays and the count text is updated at once.
    links.view->HandlePreDetachServer(studio, &shown);
    EXPECT_EQ(ListedNames(), (Names{L"Annex copy"}));
    EXPECT_EQ(PaneText(0), L"1 finished deploy task");

    // Returning to one server has to hide the column again, not just leave it as the search of all
    // servers set it.
    ASSERT_TRUE(Search(serverId));
    EXPECT_EQ(list.GetColumnWidthById(CVDeployTasksFinishedView::eColSourceServer), 0);
}

// The rows show batch by batch while the search runs, with the count every 100 rows; its end
// sorts them newest first.
TEST_F(FinishedViewsTest, RowsShowWhileTheSearchRunsAndAreSortedAtItsEnd)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    // Large enough for several batches and for the count text to pass 100 and 200. The entries lie
    // a minute apart, which makes the order by date unambiguous.
    const std::size_t entries = 250;
    for (std::size_t i = 0; i < entries; ++i)
        WriteEntry(*studio, {L"Task " + std::to_wstring(i), L"anna", 2, kFirst + static_cast<std::int64_t>(i) * 60});
    CreateWindows();
    CVListCtrl& list = links.view->GetList();
    QAbstractItemModel* model = list.View() ? list.View()->model() : nullptr;
    ASSERT_NE(model, nullptr);
    struct SSeen
    {
        bool running;
        int count;
        std::wstring status;
    };
    std::vector<SSeen> seen;
    // The slot runs inside the insertion, on the thread that inserts. It sees the new row count
    // but still the status text left by the batch before, and the checks below rely on that.
    const QMetaObject::Connection inserted =
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int, int) {
            seen.push_back({links.view->IsSearchRunning(), list.GetItemCount(), PaneText(0)});
        });
    const bool searched = Search(serverId);
    // Disconnected before any assertion can leave the test, because the slot refers to local
    // variables.
    QObject::disconnect(inserted);
    ASSERT_TRUE(searched);

    ASSERT_GE(seen.size(), 2u) << "the rows come in batches";
    EXPECT_TRUE(seen.front().running) << "the first rows show before the search ends";
    EXPECT_GT(seen.front().count, 0);
    // The first batch is limited so that something shows early; later batches only have to make
    // the count grow.
    EXPECT_LE(seen.front().count, static_cast<int>(CVThreadSearchFinishedDeployTasks::kFirstBatchRows));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].running);
        EXPECT_GT(seen[i].count, seen[i - 1].count) << "the count grows with each batch";
        // The status text the batch before left.
        const int before = seen[i - 1].count;
        // The text follows in steps of 100: with 120 rows before the batch it reads 120 - 20, so
        // "100 of 250". Below 100 rows nothing is expected of it.
        if (before >= 100) {
            EXPECT_EQ(seen[i].status, std::to_wstring(before - before % 100) + L" of 250 finished deploy tasks");
        }
    }
    EXPECT_EQ(seen.back().count, static_cast<int>(entries));
    EXPECT_EQ(list.GetItemCount(), static_cast<int>(entries));
    EXPECT_EQ(PaneText(0), L"250 finished deploy tasks");
    ASSERT_EQ(list.GetRowCount(), entries);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const auto* task = dynamic_cast<const CRowJournalDeployTaskFinished*>(list.GetRowAt(i));
        ASSERT_NE(task, nullptr);
        // Row 0 must be Task 249, the latest one, and row 249 must be Task 0.
        EXPECT_EQ(task->GetTaskName(), L"Task " + std::to_wstring(entries - 1 - i)) << "newest first";
        EXPECT_EQ(task->GetHost(), L"agent-host");
    }
}

// Sets the filter's controls, searches and compares the names. Alpha succeeded with status 2,
// while Beta (97) and Gam'ma (4, canceled) both count as unsuccessful.
TEST_F(FinishedViewsTest, TheFilterSelectsByOutcomeTextAndDate)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    WriteEntry(*studio, {L"Alpha", L"anna", 2, kFirst});
    WriteEntry(*studio, {L"Beta", L"bob", 97, kSecond});
    WriteEntry(*studio, {L"Gam'ma", L"anna", 4, kThird});
    CreateWindows();
    CVDeployTasksFinishedViewFilter& filter = *links.filter;

    // Date mode 1 is from, 2 is until and 3 is between, and the limits are inclusive: kSecond
    // keeps Beta in both single-date modes. Until takes its date from the first picker, so its
    // value stands in the from column. The patterns also match the owner, as *anna* shows, and a
    // quote is ordinary text, so the pattern that tries to end the string finds nothing.
    const struct
    {
        const char* name;
        UINT outcome;
        const wchar_t* like;
        const wchar_t* unlike;
        std::uint32_t dateMode;
        std::int64_t from;
        std::int64_t to;
        Names expected;
    } cases[] = {
        {"everything", Filter::kIdRbBoth, L"", L"", 0, 0, 0, {L"Alpha", L"Beta", L"Gam'ma"}},
        {"only unsuccessful", Filter::kIdRbOnlyNotSuccessfully, L"", L"", 0, 0, 0, {L"Beta", L"Gam'ma"}},
        {"only successful", Filter::kIdRbOnlySuccessfully, L"", L"", 0, 0, 0, {L"Alpha"}},
        {"like", Filter::kIdRbBoth, L"*Beta*", L"", 0, 0, 0, {L"Beta"}},
        {"unlike", Filter::kIdRbBoth, L"", L"*Beta*", 0, 0, 0, {L"Alpha", L"Gam'ma"}},
        {"like and unlike", Filter::kIdRbBoth, L"*anna*", L"*Alpha*", 0, 0, 0, {L"Gam'ma"}},
        {"a quote in the pattern", Filter::kIdRbBoth, L"*Gam'ma*", L"", 0, 0, 0, {L"Gam'ma"}},
        {"a quote that tries to end the pattern",
         Filter::kIdRbBoth,
         L"*' OR [sys_Journal].[Data] RQLLIKE '*",
         L"",
         0,
         0,
         0,
         {}},
        {"from", Filter::kIdRbBoth, L"", L"", 1, kSecond, 0, {L"Beta", L"Gam'ma"}},
        {"until", Filter::kIdRbBoth, L"", L"", 2, kSecond, 0, {L"Alpha", L"Beta"}},
        {"between", Filter::kIdRbBoth, L"", L"", 3, kSecond, kSecond + 60, {L"Beta"}},
        {"between with an outcome", Filter::kIdRbOnlySuccessfully, L"", L"", 3, kSecond, kThird, {}},
    };
    // The same windows serve all cases, so each case sets the radios, both patterns and the date
    // mode anew. The pickers are touched only for a non-zero date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRadioButton* radios[] = {&filter.GetRbOnlyNotSuccessfully(), &filter.GetRbOnlySuccessfully(),
                                  &filter.GetRbBoth()};
        // Compares control ids, so exactly one of the three buttons ends up checked.
        for (CRadioButton* radio : radios)
            radio->SetCheck(static_cast<UINT>(radio->GetDlgCtrlID()) == c.outcome ? BST_CHECKED : BST_UNCHECKED);
        filter.GetEdDataLike().SetWindowText(c.like);
        filter.GetEdDataNotLike().SetWindowText(c.unlike);
        filter.GetDateCombo().SetCurSel(static_cast<int>(c.dateMode));
        // Called after the mode is set and before the dates are entered, as it is the handler that
        // enables the pickers.
        filter.OnSelchangeCbDate();
        if (c.from) {
            const SYSTEMTIME from = LocalTimeOf(c.from);
            filter.GetDateFrom().SetTime(&from);
        }
        if (c.to) {
            const SYSTEMTIME to = LocalTimeOf(c.to);
            filter.GetDateTo().SetTime(&to);
        }
        ASSERT_TRUE(Search(serverId));
        EXPECT_EQ(ListedNames(), c.expected);
    }
}

// Journal entries are deleted by the server's administrators only, also the user's own tasks'.
TEST_F(FinishedViewsTest, DeleteRemovesEntriesForAdministratorsOnly)
{
    {
        // The entries are written as administrator. The pointer is confined to this block because
        // the loop below disconnects and logs in anew for each user.
        CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
        ASSERT_NE(studio, nullptr);
        for (const wchar_t* owner : {L"anna", L"bob"})
            WriteEntry(*studio, {std::wstring(L"Task of ") + owner, owner});
        WriteEntry(*studio, {L"Task of nobody", L""});
    }
    // Bob and anna keep all three entries, their own included. The administrator has to come last,
    // since that case empties the journal.
    const struct
    {
        const wchar_t* login;
        const char* password;
        Names remaining;
    } cases[] = {
        {L"bob", kBobPassword, {L"Task of anna", L"Task of bob", L"Task of nobody"}},
        {L"anna", kAnnaPassword, {L"Task of anna", L"Task of bob", L"Task of nobody"}},
        {L"Administrator", kez::test::kAdminPassword, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.login)));
        // The windows go before the connection they use, and new ones are created after the next
        // login.
        DestroyWindows();
        Disconnect();
        ASSERT_NE(Connect(c.login, c.password), nullptr);
        CreateWindows();
        ASSERT_TRUE(Search(serverId));
        SelectNames({L"Task of anna", L"Task of bob", L"Task of nobody"});

        // Asked first; No keeps everything.
        boxes.Clear();
        // The answer is queued before the command, because the question is asked and answered
        // inside it.
        boxes.QueueAnswer(IDNO);
        links.view->OnContextMenuCommands(CVDeployTasksFinishedView::kCmdDelete);
        ASSERT_EQ(boxes.Count(), 1u);
        const std::size_t listed = ListedNames().size();
        // The noun follows the number of selected rows, which here equals the number listed.
        const std::wstring what =
            listed == 1 ? L"entry for a finished deploy task" : L"entries for finished deploy tasks";
        EXPECT_EQ(boxes.Last().text, L"You are about to delete " + std::to_wstring(listed) + L" selected journal " +
                                         what + L".\nAre you sure you want to do so?");
        EXPECT_EQ(ListedNames().size(), listed);

        boxes.QueueAnswer(IDYES);
        links.view->OnContextMenuCommands(CVDeployTasksFinishedView::kCmdDelete);
        // For bob and anna the confirmed delete must leave the list unchanged; for the
        // administrator it must be empty without a new search.
        EXPECT_EQ(ListedNames(), c.remaining);
        // The server keeps what the list keeps.
        ASSERT_TRUE(Search(serverId));
        // Searching again reads the journal itself, so a row that was only removed from the list
        // would reappear here.
        EXPECT_EQ(ListedNames(), c.remaining);
    }
}

// Writes one failed task with three files and one successful task without any, then switches the
// selection between them and checks what the pane shows.
TEST_F(FinishedViewsTest, TheDetailsPaneShowsTheSelectedTaskWithItsFailedFiles)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    STaskEntry failed{L"Failed", L"anna", 97};
    // The second character of the name picks the id: '3' gives 0x33, the other two get 0x11. All
    // three files carry the same error time.
    for (const wchar_t* name : {L"e1.scn", L"e2.scn", L"e3.scn"}) {
        SDeployTaskUnsuccessfulFile file;
        file.fileName = name;
        file.fileType = L"Scene";
        file.destinationServer = L"Target";
        // e1 and e2 are the same object.
        file.fileId = CUUID(name[1] == L'3' ? 0x33u : 0x11u);
        file.errorMessage = L"Disk full";
        file.errorTime = kFirst;
        failed.files.push_back(file);
    }
    WriteEntry(*studio, failed);
    WriteEntry(*studio, {L"Fine", L"bob"});
    CreateWindows();
    ASSERT_TRUE(Search(serverId));
    CVDeployTasksFinishedViewDetails& details = *links.details;
    // The list's selection changes drive the pane.
    const auto show = [&](const wchar_t* name) { SelectNames({name}); };
    const auto text = [&](UINT id) {
        std::wstring value;
        if (CWnd* control = details.GetDlgItem(static_cast<int>(id)))
            control->GetWindowText(value);
        return value;
    };

    show(L"Failed");
    EXPECT_FALSE(details.GetEntryUuid().IsNull());
    // The task's sheet is asked for; the task is not stored, which the sheet says.
    boxes.Clear();
    links.view->OnContextMenuCommands(CVDeployTasksFinishedView::kCmdProperties);
    // The list's command and the pane's button lead to the same sheet, so two boxes are expected,
    // one for each.
    details.OnPbProperties();
    ASSERT_EQ(boxes.Count(), 2u);
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text.rfind(L"This task does not exist on the server anymore!", 0), 0u) << box.text;
    EXPECT_EQ(links.captions.back(), L"Details of finished deploy task 'Failed'");
    EXPECT_EQ(text(Details::kIdName), L"Failed");
    EXPECT_EQ(text(Details::kIdOwner), L"anna");
    EXPECT_EQ(text(Details::kIdStatus), L"Finished unexpectedly");
    EXPECT_EQ(text(Details::kIdProcessed),
              L"Task finished unexpected because task does not exist on source server anymore");
    EXPECT_EQ(text(Details::kIdGbErrors), L"Errors && Warnings (3)");
    std::vector<std::wstring> files;
    for (const CRowForVListCtrl* row : details.GetList().GetRows())
        files.push_back(static_cast<const CRowDeployTaskFinishedError*>(row)->GetName());
    // All three files are listed although two share an id, in the reverse of the order in which
    // they were written.
    EXPECT_EQ(files, (std::vector<std::wstring>{L"e3.scn", L"e2.scn", L"e1.scn"}));

    // Several rows empty the pane; a task without failed files shows an empty list.
    SelectNames({L"Failed", L"Fine"});
    EXPECT_TRUE(details.GetEntryUuid().IsNull());
    EXPECT_EQ(links.captions.back(), Details::kNoneSelectedCaption);
    EXPECT_EQ(details.GetList().GetRowCount(), 0u);
    show(L"Fine");
    EXPECT_EQ(text(Details::kIdStatus), L"Finished successfully");
    // The number of processed objects is independent of the failed files, of which there are none
    // here.
    EXPECT_EQ(text(Details::kIdProcessed), L"3 objects processed");
    EXPECT_EQ(text(Details::kIdGbErrors), L"Errors && Warnings (0)");
    EXPECT_TRUE(details.GetList().IsWindowEnabled());
}

// Covers three moments of a search: started by the filter's combo, losing one of its servers
// halfway, and ending because the window goes away.
TEST_F(FinishedViewsTest, ChoosingAServerSearchesAndADetachedServerLeavesTheSearch)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    for (int i = 0; i < 30; ++i)
        WriteEntry(*studio, {L"Studio " + std::to_wstring(i), L"anna"});
    std::uint16_t annexId = 0;
    CKezDbServer* annex = Connect(L"Annex", L"Administrator", kez::test::kAdminPassword, annexId);
    ASSERT_NE(annex, nullptr);
    WriteEntry(*annex, {L"Annex copy", L"anna"});
    CreateWindows();
    CVDeployTasksFinishedViewFilter& filter = *links.filter;
    // The filter learns about the servers one by one; the combo can select only those attached to
    // it.
    for (std::uint16_t id : attachedIds)
        filter.AttachServer(id, false);

    // Choosing a server in the filter's combo searches it.
    CCbServer& combo = filter.GetServerCombo();
    // Setting the selection alone starts nothing. The handler called next is what begins the
    // search.
    combo.SetCurSel(CCbServerBase::GetIndexOfServer(&combo, annexId));
    filter.OnSelchangeCbServer();
    EXPECT_EQ(filter.GetServerId(), annexId);
    // The loop has to run here, as the rows posted by the threads are listed only when the window
    // handles its messages.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return !links.view->IsSearchRunning(); }));
    EXPECT_EQ(ListedNames(), (Names{L"Annex copy"}));

    // Studio goes while all servers are searched: its thread stops, its queued rows are dropped and
    // its listed rows removed; the search ends with Annex's rows.
    combo.SetCurSel(CCbServerBase::GetIndexOfServer(&combo, CCbServerBase::kAllServers));
    filter.OnSelchangeCbServer();
    ASSERT_TRUE(links.view->IsSearchRunning());
    // The threads post everything while the window handles nothing.
    CVThreadManager* threads = links.view->GetSearchManager();
    // Waits without running the message loop, so when the threads are done their results are still
    // queued. That is the state the detach has to cope with. The limit of ten seconds keeps a
    // hanging thread from blocking the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threads->AreThreadsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(threads->AreThreadsRunning());
    // The server leaves the filter first and the view second. The view still gets the pointer to
    // it, so the detach comes before the connection is given up.
    ASSERT_TRUE(filter.DetachServer(serverId, false));
    const std::uint16_t shown = CCbServerBase::kAllServers;
    links.view->HandlePreDetachServer(studio, &shown);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return !links.view->IsSearchRunning(); }));
    // Any of Studio's 30 rows that was still queued and got listed after the detach would show up
    // here.
    EXPECT_EQ(ListedNames(), (Names{L"Annex copy"}));
    EXPECT_EQ(PaneText(0), L"1 finished deploy task");

    // A window that goes while it searches stops the threads and gives the sessions back.
    filter.AttachServer(serverId, false);
    combo.SetCurSel(CCbServerBase::GetIndexOfServer(&combo, serverId));
    filter.OnSelchangeCbServer();
    ASSERT_TRUE(links.view->IsSearchRunning());
    // Destroyed with the search still marked as running and without handling messages in between.
    DestroyWindows();
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    ASSERT_NE(pool, nullptr);
    // A session still in use would mean that a search thread did not hand it back to the pool.
    EXPECT_FALSE(pool->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseAll));
    EXPECT_FALSE(pool->IsAnySessionInUse(annexId, nullptr, true, CVExecuteSessions::eInUseAll));
}

// Calls the real lookup for a stored file, a stored folder, an unknown id and an unknown server.
// The pane tests script these answers; here they come from the engine.
TEST_F(FinishedViewsTest, AFailedFileIsLookedUpOnTheServerItNames)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    CVDBConstants::DBERROR error;
    CUUID folder;
    // The file needs a container to live in, and the container doubles as the folder case.
    ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "work", 1, folder, error)) << error.GetText();
    kez::engine::NewFileRecord record;
    record.name = "shot.scn";
    record.type = 48;
    record.size = 10;
    std::vector<CUUID> added;
    ASSERT_TRUE(engine->AddFiles(admin, folder, {record}, added, error)) << error.GetText();
    CreateWindows();
    // The cast is unchecked and relies on the fixture creating its details pane as
    // CTestFinishedDetails.
    auto& details = static_cast<CTestFinishedDetails&>(*links.details);
    const std::wstring studioName = L"Studio@LOCALHOST";
    using Outcome = Details::EOutcome;
    // The last row uses the id of a file that does exist on Studio. The outcome is still not
    // logged in, because the lookup is bound to the server named and does not fall back to another
    // one.
    const struct
    {
        const char* name;
        std::wstring server;
        CUUID file;
        Outcome outcome;
    } cases[] = {
        {"on the server", studioName, added.front(), Outcome::eDone},
        {"a folder", studioName, folder, Outcome::eDone},
        {"not on the server", studioName, CUUID(0x4242u), Outcome::eNotThere},
        {"a server not logged into", L"Elsewhere@LOCALHOST", added.front(), Outcome::eNotLoggedIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lookups must judge the same file alike, so one expected outcome serves the two.
        EXPECT_EQ(details.OpenInExplorerOnServer(c.server, c.file, L""), c.outcome);
        EXPECT_EQ(details.ShowPropertiesOnServer(c.server, c.file, L"", L""), c.outcome);
    }
}

// The states of a context menu's items once prepared.
struct SMenuStates
{
    // Holds only the ids that were asked for, so reading another one with at() throws.
    std::map<UINT, bool> greyed;
    // This is the value GetDefaultItem gives for a menu without a default item, and it also stays
    // in place if the menu cannot be loaded.
    UINT defaultItem = 0xFFFFFFFF;
};

// Loads a fresh copy of the menu, lets the pane prepare it and reads the states without showing
// it. It works for any pane that offers PrepareContextMenu.
template <class Pane> SMenuStates PreparedMenu(Pane& pane, UINT resource, std::initializer_list<UINT> ids)
{
    SMenuStates states;
    CMenu menu;
    if (!menu.LoadMenu(resource))
        return states;
    // The resource is a menu bar whose first submenu is the actual context menu.
    CMenu* popup = menu.GetSubMenu(0);
    pane.PrepareContextMenu(*popup);
    for (UINT id : ids)
        states.greyed[id] = (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    states.defaultItem = popup->GetDefaultItem(0);
    menu.DestroyMenu();
    return states;
}

// Checks the list's menu for a user without administrator rights, then the menu of the failed
// files, and last the messages of the direct copy.
TEST_F(FinishedViewsTest, ContextMenusFollowTheSelectionAndTheRights)
{
    {
        CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
        ASSERT_NE(studio, nullptr);
        WriteEntry(*studio, {L"Task of anna", L"anna"});
        WriteEntry(*studio, {L"Task of bob", L"bob"});
        Disconnect();
    }
    ASSERT_NE(Connect(L"anna", kAnnaPassword), nullptr);
    CreateWindows();
    ASSERT_TRUE(Search(serverId));
    using View = CVDeployTasksFinishedView;
    // Properties needs exactly one row and is then the default item. With no row, Delete and
    // Properties are both greyed. For anna a single row greys Delete, her own task included, while
    // two rows leave it enabled. Search is available in all cases.
    const struct
    {
        std::set<std::wstring> selected;
        bool deleteGreyed;
        bool propertiesGreyed;
        UINT defaultItem;
    } cases[] = {
        {{}, true, true, 0xFFFFFFFF},
        {{L"Task of anna"}, true, false, View::kCmdProperties},
        {{L"Task of bob"}, true, false, View::kCmdProperties},
        {{L"Task of anna", L"Task of bob"}, false, true, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        SelectNames(c.selected);
        const SMenuStates states =
            PreparedMenu(*links.view, View::kMenuResource, {View::kCmdSearch, View::kCmdDelete, View::kCmdProperties});
        EXPECT_FALSE(states.greyed.at(View::kCmdSearch));
        EXPECT_EQ(states.greyed.at(View::kCmdDelete), c.deleteGreyed);
        EXPECT_EQ(states.greyed.at(View::kCmdProperties), c.propertiesGreyed);
        EXPECT_EQ(states.defaultItem, c.defaultItem);
    }

    // The error list: a direct copy needs a selection and two logged-in servers.
    CVDeployTasksFinishedViewDetails& details = *links.details;
    // The source server is left empty, which the direct copy below depends on.
    SDeployTaskFinishedData record;
    record.taskName = L"Failed";
    std::vector<SDeployTaskUnsuccessfulFile> files(2);
    files[0].fileName = L"a.scn";
    files[1].fileName = L"b.scn";
    details.Set(CUUID(0x99u), record, &files);
    const std::initializer_list<UINT> ids{Details::kCmdDeploy, Details::kCmdOpenInExplorer, Details::kCmdProperties};
    // Exactly one file is selected, so opening it is possible and Properties is the default. The
    // direct copy stays greyed because Studio is the only server logged in.
    details.GetList().SelectRowAt(0, true, false);
    SMenuStates states = PreparedMenu(details, Details::kMenuResource, ids);
    EXPECT_TRUE(states.greyed.at(Details::kCmdDeploy));
    EXPECT_FALSE(states.greyed.at(Details::kCmdOpenInExplorer));
    EXPECT_EQ(states.defaultItem, Details::kCmdProperties);
    std::uint16_t annexId = 0;
    ASSERT_NE(Connect(L"Annex", L"Administrator", kez::test::kAdminPassword, annexId), nullptr);
    // The only change is the login to Annex, so it must be the second server that enables the
    // direct copy.
    EXPECT_FALSE(PreparedMenu(details, Details::kMenuResource, ids).greyed.at(Details::kCmdDeploy));
    // The second row is added to the selection, not put in place of the first. The commands for a
    // single file are greyed, while the direct copy accepts several files.
    details.GetList().SelectRowAt(1, false, false);
    states = PreparedMenu(details, Details::kMenuResource, ids);
    EXPECT_TRUE(states.greyed.at(Details::kCmdOpenInExplorer));
    EXPECT_TRUE(states.greyed.at(Details::kCmdProperties));
    EXPECT_FALSE(states.greyed.at(Details::kCmdDeploy));

    // Without a source server it may use, the direct copy says why.
    boxes.Clear();
    details.DoDeployDirectCopy(0);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nDDC is not possible,\nbecause we do not have a source server available.");
    // A name is now given but no such server is logged in, so the message changes from no source
    // server to the one that is missing.
    record.sourceServer = L"Nowhere";
    std::vector<SDeployTaskUnsuccessfulFile> more(1);
    // A new UUID is needed, since Set ignores an entry that is already shown and the pane would
    // keep the empty source server.
    details.Set(CUUID(0x9Au), record, &more);
    details.DoDeployDirectCopy(0);
    EXPECT_EQ(boxes.Last().text, L"DDC is not possible,\nbecause you are not logged into the source server 'Nowhere'.");
}

// Preparing the menu must cope with a session that was cut in the meantime and must not treat the
// administrator as someone without rights.
TEST_F(FinishedViewsTest, DeleteIsOfferedAgainOverAReestablishedConnection)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    WriteEntry(*studio, {L"Task of anna", L"anna"});
    CreateWindows();
    ASSERT_TRUE(Search(serverId));
    SelectNames({L"Task of anna"});
    using View = CVDeployTasksFinishedView;
    // Asserted before the session is dropped, so the later check compares with a known enabled
    // state.
    ASSERT_FALSE(PreparedMenu(*links.view, View::kMenuResource, {View::kCmdDelete}).greyed.at(View::kCmdDelete));
    std::string problem;
    ASSERT_TRUE(kez::test::DropSession(*engine, admin, *studio, problem)) << problem;

    EXPECT_FALSE(PreparedMenu(*links.view, View::kMenuResource, {View::kCmdDelete}).greyed.at(View::kCmdDelete));
    // The same server object must be valid again, so pointers held by the windows stay usable.
    EXPECT_TRUE(studio->IsValid());
}

// Uses the real frame because the behaviour depends on its activation: hiding empties the list,
// and showing it again repeats the search by itself.
TEST_F(FinishedViewsTest, ShownAgainTheWindowReadsTheJournalAgain)
{
    CKezDbServer* studio = Connect(L"Administrator", kez::test::kAdminPassword);
    ASSERT_NE(studio, nullptr);
    WriteEntry(*studio, {L"Nightly", L"anna"});
    auto* window = new CVDeployTasksFinishedFrame;
    ASSERT_TRUE(window->Create(nullptr, L"Finished", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 700), nullptr, nullptr, 0,
                               nullptr));
    CVDeployTasksFinishedView* view = window->GetViewMain();
    CVDeployTasksFinishedViewFilter* filter = window->GetViewFilter();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(filter, nullptr);
    // Attached before it is selected, as the combo can only choose a server it contains.
    ASSERT_TRUE(filter->AttachServer(serverId, false));
    ASSERT_TRUE(filter->SelectServer(serverId));
    // Waits for the end of a running search before reading the names. If none is running it
    // returns the present content at once, which is how the emptied list is checked.
    const auto listed = [view] {
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([view] { return !view->IsSearchRunning(); }, 10000));
        Names names;
        for (const CRowForVListCtrl* row : view->GetList().GetRows())
            if (const auto* task = dynamic_cast<const CRowJournalDeployTaskFinished*>(row))
                names.insert(task->GetTaskName());
        return names;
    };

    // The first activation must not search, so the test starts the first search itself.
    window->UpdateActivation(true);
    EXPECT_FALSE(view->IsSearchRunning()) << "the first showing leaves the search to the user";
    view->DoSearch();
    EXPECT_EQ(listed(), (Names{L"Nightly"}));
    window->UpdateActivation(false);
    EXPECT_EQ(listed(), Names{}) << "hiding empties the list";
    // Written while the window is hidden. Finding it afterwards without a call to DoSearch proves
    // that the journal was read anew and that old rows were not merely restored.
    WriteEntry(*studio, {L"Weekly", L"bob"});
    window->UpdateActivation(true);
    EXPECT_EQ(listed(), (Names{L"Nightly", L"Weekly"}));
    window->DestroyWindow();
}

} // namespace
} // namespace kez::taskviews::test
