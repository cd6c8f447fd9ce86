// The journal window against an embedded server: the list's search, delete, export and
// import, the mode switches and the live feed of entries written by another connection.

#include "gui/journalwin/view/JournalServerFixture.h"

#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/journal/JournalRow.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/journalwin/details/JournalViewDetails.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/frame/JournalFrame.h"
#include "gui/journalwin/view/JournalFeed.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/journalwin/view/ThreadFillListForJournalView.h"
#include "gui/platform/ui/Menu.h"
#include "support/DropSession.h"
#include "support/MessageBoxResponder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace kez::journalwin;

namespace {

// Runs a real journal frame against a server and drives it by calling its methods and handlers
// directly, then checks the list, the status texts, the message boxes and the server's own table.
// The fixture connects first and then builds the window, whose filter pane names one server and
// one object, so the counts cover the test's entries only. Searches and the feed finish later than
// the call that starts them, so helpers run the event loop until a condition holds or a timeout
// ends the wait. Feed entries are written over a second connection, reach the view's pending queue
// in the application's idle processing and reach the list once the window's idle processing drains
// that queue. Answers to message boxes and the file chooser have to be in place before the command
// that needs them.
constexpr std::int64_t kDay = 1'700'000'000;
// The object every entry of the tests is about.
constexpr const char* kSystemText = "5E1A0003-0000-4000-8000000000000003";

// The static is built on the first call, so the id is ready whenever a test first asks for it, and
// later calls return the same object by reference.
const CUUID& System()
{
    static const CUUID s_system(kSystemText);
    return s_system;
}

std::wstring W(const char* text)
{
    return kez::utils::Utf8ToWide(text);
}

// Owns the window, the second connection and the temporary files of one test. The connection, the
// server id and WriteEntry come from the base fixture, so nothing here works before its SetUp has
// passed.
class JournalWindowTest : public kez::journalwin::test::JournalServerTest
{
protected:
    void SetUp() override
    {
        JournalServerTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check
        // MakeWindow would go on with a server that never connected.
        if (HasFatalFailure())
            return;
        MakeWindow();
    }

    // The window, with the test's server chosen in its filter pane and shown.
    void MakeWindow()
    {
        // The frame is held by a raw pointer and never deleted through it; DestroyWindow ends it,
        // in TearDown or in a test that replaces the window. Calling MakeWindow again sets window,
        // view and filter anew, which is needed because view and filter are found through the
        // frame.
        window = new CVJournalFrame;
        ASSERT_TRUE(window->Create(nullptr, L"Journal", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr,
                                   0, nullptr));
        window->ShowWindow(SW_SHOW);
        view = window->GetViewMain();
        filter = window->GetViewFilter();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(filter, nullptr);
        // The filter pane has to know the server before it can be selected, and the selection is
        // then announced by calling the handler directly, as a user's choice in the box would. The
        // assertion on GetServerId at the end proves that the choice arrived.
        filter->AttachServer(serverId, true);
        filter->SelectServer(serverId);
        filter->OnSelchangeCbServer();
        // The test's entries only: the server journals its own events (logins, sessions) too.
        filter->GetEdSystemId().SetWindowText(W(kSystemText).c_str());
        // The tests call the change handler themselves after setting a text, so the filter takes
        // the new text in whether or not SetWindowText alone would cause that.
        filter->OnChangeEdSystemID();
        // Activation comes last, when server and object are already set. The feed depends on it:
        // deactivating the window empties the list of attached servers.
        window->UpdateActivation(true);
        ASSERT_TRUE(window->IsActive());
        ASSERT_EQ(filter->GetServerId(), serverId);
    }

    void TearDown() override
    {
        // The chooser is static and outlives the test, while the lambdas put into it capture
        // locals of the test by reference. Resetting it first keeps a later call from reaching
        // variables that are gone.
        CVJournalView::SetFileChooser({});
        // The window goes before the connections it works with: first the frame, then the writer,
        // and the base fixture's connection last.
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        window = nullptr;
        writer.reset();
        // Paths are registered when they are handed out, so some may never have become files.
        // Removing a path that does not exist only returns false.
        for (const auto& path : files)
            std::filesystem::remove(path);
        JournalServerTest::TearDown();
    }

    // Entries with levels 0, 850 and 950 on three days.
    void WriteThree()
    {
        // The dates count in seconds, so 86400 is one day. The levels rise with the dates, which
        // lets a test read the order by date from the levels: 0, 850, 950 is oldest first.
        WriteEntry(kDay, kDeployment, 0, System(), L"<first/>");
        WriteEntry(kDay + 86400, kDeployment, 850, System(), L"<second/>");
        WriteEntry(kDay + 2 * 86400, kDeployment, 950, System(), L"<third/>");
    }

    // Runs a search to its end.
    void SearchToEnd()
    {
        view->StartSearch();
        // The search is still running when StartSearch returns, and its rows are in the list only
        // after the loop has run. If the 15 seconds pass, the ASSERT leaves only this helper, so
        // tests check the row count themselves afterwards.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !view->IsSearchRunning(); }, 15000));
    }

    void SelectAll()
    {
        // With false as second argument a row is added to the selection; with true, as other tests
        // pass for a first row, it replaces what was selected before.
        CVListCtrl& list = view->GetList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            list.SelectRowAt(i, false, false);
    }

    // Reads the levels in the list's order from top to bottom. A row of another type, or one
    // without a level, gives -1, which none of the tests writes, so it shows up as a mismatch
    // instead of being skipped.
    std::vector<short> Levels()
    {
        std::vector<short> levels;
        CVListCtrl& list = view->GetList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CJournalRow*>(list.GetRowAt(i));
            const auto* level =
                row ? dynamic_cast<const AD<short>*>(row->FindValue(CJournalRow::eColAlertLevel)) : nullptr;
            levels.push_back(level && !level->IsNull() ? *level->Get() : -1);
        }
        return levels;
    }

    // Asks the server's table directly and not the view, so a test can tell a row that left the
    // list from an entry that was really deleted. It counts the entries about System() only, which
    // leaves out what the server journals by itself.
    std::size_t CountOnServer()
    {
        CVDBEngine engine(connection.get());
        CVDBResult result;
        const std::string statement =
            "SELECT [sys_Journal].[Date] FROM [sys_Journal] WHERE [sys_Journal].[SystemID] = {" + System().ToString() +
            "}";
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), 1);
        return engine.GetDBResultInfo().GetNoOfDBRows();
    }

    // A second connection of the same user: the feed hears its entries as another program's.
    void OpenWriter()
    {
        writer = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                                static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
        // Builds the wide password by widening each char of the narrow one, from its first
        // character to its end. That is right for plain ASCII only.
        const std::wstring password(kez::test::kAdminPassword,
                                    kez::test::kAdminPassword +
                                        std::char_traits<char>::length(kez::test::kAdminPassword));
        // The login is tried only after the server has been opened, since && stops at the first
        // failure.
        ASSERT_TRUE(writer->OpenServerAny(L"Ledger", L"localhost", kez::test::kPort) &&
                    writer->DoLogin(L"Administrator", password));
    }

    void WriteByWriter(std::int16_t level, const std::wstring& data)
    {
        SSysJournalEntry entry;
        // All entries of the writer carry the same date, so the date gives no order among them.
        // Where a feed test expects the newest on top, that order has to come from their arrival.
        entry.date = kDay;
        entry.applicationId = CUUID(kDeployment);
        entry.alertLevel = level;
        entry.systemId = System();
        entry.data = data;
        CVDBConstants::DBERROR error;
        // ASSERT leaves this helper only, so a failed write is reported with the server's text
        // while the calling test goes on and then misses the entry.
        ASSERT_TRUE(WriteSysJournalEntry(writer.get(), entry, error)) << error.GetText();
    }

    // Idle processing as the application runs it: the server's notifications, then the feed.
    bool FeedUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        // Returns false when the timeout passes first. With a condition that is never true it
        // serves as a plain wait during which notifications and feed keep working.
        return kez::ui::test::RunLoopUntil(
            [&] {
                // A check makes up to 16 idle passes and stops early once neither the application
                // nor the window asks for more. The bound keeps the loop from hanging when one of
                // them keeps asking, and done() is asked after the passes so that it sees their
                // result.
                for (LONG count = 0; count < 16; ++count) {
                    const bool more = app->OnIdle(count) != FALSE;
                    const bool feed = window->ProcessOnIdle(count);
                    if (!more && !feed)
                        break;
                }
                return done();
            },
            timeoutMs);
    }

    std::filesystem::path TempFile(const char* name)
    {
        // The process id in the name keeps test processes that run at the same time apart. A
        // leftover of the same name is removed, so the returned path does not exist yet and a test
        // may take its existence as proof of an export.
        auto path = std::filesystem::temp_directory_path() /
                    (std::string("kez-journal-") + name + "-" + std::to_string(::getpid()) + ".xml");
        std::filesystem::remove(path);
        files.push_back(path);
        return path;
    }

    // The recorder is shared by the whole process, so a test that provokes a report on purpose has
    // to reset it before it goes on.
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }

    // Answers the message boxes in place of a user and records them. QueueAnswer has to come
    // before the command that opens the box; a box without a queued answer is recorded as well.
    kez::test::MessageBoxResponder boxes;
    CVJournalFrame* window = nullptr;
    CVJournalView* view = nullptr;
    CVJournalViewFilter* filter = nullptr;
    std::unique_ptr<CKezDbServer> writer;
    std::vector<std::filesystem::path> files;
};

TEST_F(JournalWindowTest, TheListHasItsColumnsAndTheWindowItsParts)
{
    CVListCtrl& list = view->GetList();
    EXPECT_TRUE(list.IsColumnDisplayed(CVJournalView::eColServer));
    // The server column counts as displayed but has width 0: in the normal mode it is hidden by
    // its width and not removed. The details column, in contrast, is not displayed at all.
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), 0);
    EXPECT_FALSE(list.IsColumnDisplayed(CVJournalView::eColDetails));
    ASSERT_FALSE(list.GetSortKeys().empty());
    EXPECT_EQ(list.GetSortKeys().front().m_iColumnId, CVJournalView::eColDate);
    EXPECT_EQ(list.GetUniqueKeyMode(), CVListCtrl::eKeyModePlain);
    EXPECT_NE(window->GetViewDetails(), nullptr);
    ASSERT_NE(window->GetToolBar(), nullptr);
    EXPECT_NE(window->GetToolBar()->GetServerCombo(), nullptr);
    EXPECT_FALSE(window->IsFeedMode());
}

// Until the user sizes them, the shown columns fit their headers and the texts of the rows a
// search shows first: no date, application or level is cut.
TEST_F(JournalWindowTest, TheColumnsShowTheirHeadersAndFirstRowsWhole)
{
    // The application and the alert get readable names first, so the rows of level 850 show longer
    // texts than bare ids or numbers would give for the columns to fit.
    ASSERT_NO_FATAL_FAILURE(
        AddApplicationAndAlert("Deployment Agent", 850, "Deploy task failed", "A deploy task failed."));
    // The offset puts this entry 37 days and 13:45:58 after kDay, so its date and time differ in
    // every part from those of the three entries that follow.
    WriteEntry(kDay + 37 * 86400 + 13 * 3600 + 45 * 60 + 58, kDeployment, 850, System(), L"<e/>");
    WriteThree();
    SearchToEnd();
    CVListCtrl& list = view->GetList();
    ASSERT_EQ(list.GetRowCount(), 4u);
    // Events still waiting after the search are handled before anything is measured, so the widths
    // read below are the settled ones.
    QApplication::processEvents();
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        // Columns of width 0 are hidden, such as the server column in the normal mode. Their texts
        // would always be cut.
        if (list.GetColumnWidth(column) == 0)
            continue;
        wchar_t name[128] = {};
        LVCOLUMN header{};
        header.mask = LVCF_TEXT;
        header.pszText = name;
        // The size counts characters, not bytes, so it is the number of elements of the buffer.
        header.cchTextMax = static_cast<int>(std::size(name));
        ASSERT_TRUE(list.GetColumn(column, &header));
        SCOPED_TRACE(kez::utils::WideToUtf8(name));
        EXPECT_GE(list.GetColumnWidth(column), list.GetStringWidth(name) + 10);
        for (int row = 0; row < static_cast<int>(list.GetRowCount()); ++row)
            EXPECT_TRUE(list.CutCellText(row, column).isEmpty()) << list.CutCellText(row, column).toStdString();
    }
}

// Runs three searches over a growing table, so the wording is checked for none, one and several
// entries, and a new search is shown to replace the rows of the one before.
TEST_F(JournalWindowTest, SearchFindsTheEntriesSortedByDateAndCountsThem)
{
    struct SCase
    {
        int entries;
        const wchar_t* text;
    };
    const SCase cases[] = {
        {0, L"0 journal entries found"}, {1, L"1 journal entry found"}, {3, L"3 journal entries found"}};
    // Carried over between the cases: the inner loop writes only what is missing, so 0, then 1,
    // then 2 entries are added. The cases therefore have to stay in rising order of entries.
    int written = 0;
    for (const SCase& c : cases) {
        for (; written < c.entries; ++written)
            WriteEntry(kDay + written * 60, kDeployment, static_cast<std::int16_t>(written), System(), L"<e/>");
        SearchToEnd();
        EXPECT_EQ(view->GetList().GetRowCount(), static_cast<std::size_t>(c.entries));
        EXPECT_EQ(view->GetStatusText(0), c.text);
        // The server, then its user after a blank, as the server boxes name them.
        const std::wstring server = view->GetStatusText(1);
        // The suffix with its leading blank has 16 characters. Requiring more than that proves a
        // server name in front of it and keeps the start position for substr from wrapping around.
        ASSERT_GT(server.size(), 16u);
        EXPECT_EQ(server.substr(server.size() - 16), L" (Administrator)") << server;
    }
    // Level and minute both rise with the number of the entry, so 0, 1, 2 shows the list sorted by
    // date with the oldest first.
    EXPECT_EQ(Levels(), (std::vector<short>{0, 1, 2}));
    EXPECT_FALSE(view->IsFromFile());
}

// Goes through the states in which commands are refused: first no chosen server, which is told in
// a box, then the feed mode, which greys the commands instead.
TEST_F(JournalWindowTest, RefusalsAreTold)
{
    // No server chosen in the filter pane.
    filter->DetachServer(serverId, false);
    // A server id of 0 means that none is chosen; StartSearch then shows its box and starts
    // nothing.
    ASSERT_EQ(filter->GetServerId(), 0);
    view->StartSearch();
    EXPECT_FALSE(view->IsSearchRunning());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"No server selected!\nPlease select a server and try again!");
    // In feed mode nothing of the list's commands is offered.
    window->DoToggleBetweenNormalAndRSSFeedMode();
    EXPECT_FALSE(view->CanSearch());
    EXPECT_FALSE(view->CanImport());
    EXPECT_FALSE(view->CanExportOrDelete());
    EXPECT_FALSE(view->CanDelete());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(CVJournalView::kMenuResource));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // The popup comes straight from the resource. Only PrepareContextMenu greys the items to suit
    // the view's state and adds those of the window, so both checks below depend on this call.
    view->PrepareContextMenu(*popup);
    for (const UINT id : {CVJournalView::kCmdSearch, CVJournalView::kCmdImport, CVJournalView::kCmdExport,
                          CVJournalView::kCmdExportAndDelete, CVJournalView::kCmdDelete, CVJournalView::kCmdProperties})
        EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
    // The window's show and hide items follow the list's own.
    std::vector<UINT> ids;
    for (int i = 0; i < popup->GetMenuItemCount(); ++i)
        ids.push_back(popup->GetMenuItemID(i));
    // The ids are compared in order and in full, so a moved, added or lost item fails here. The
    // zeros are the separators.
    EXPECT_EQ(ids,
              (std::vector<UINT>{33153, 33154, 0, 33151, 33152, 0, 33150, 0, 33155, 0, 33392, 33391, 0, 33390, 33389}));
    menu.DestroyMenu();
    // F6 while the feed runs does nothing but is taken.
    MSG key{};
    key.message = WM_KEYDOWN;
    // 0x75 is the virtual key code of F6. A true result from PreTranslateMessage means that the
    // key is used up and not passed on.
    key.wParam = 0x75;
    EXPECT_TRUE(window->PreTranslateMessage(&key));
    EXPECT_FALSE(view->IsImportRunning());
}

// Three entries wait on the server, so a search started by mistake would have something to find.
// The empty list and the idle view together show that choosing the current server again changes
// nothing.
TEST_F(JournalWindowTest, ChoosingTheServerTheToolbarShowsStartsNoSearch)
{
    WriteThree();
    CVJournalToolBar* toolBar = window->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    CCbServerInToolBar* combo = toolBar->GetServerCombo();
    ASSERT_NE(combo, nullptr);
    // Stays -1 when the box does not list the server; the assertion after the loop then ends the
    // test before the value is used as an index.
    int item = -1;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (combo->GetServerOfItem(i) == serverId)
            item = i;
    }
    ASSERT_GE(item, 0);
    ASSERT_EQ(toolBar->GetCurrentServer(), serverId);
    // Setting the selection from code sends no change notification, so the handler is called by
    // hand in the next step.
    combo->SetCurSel(item);
    toolBar->ProcessOnSelchangeCbServer();
    EXPECT_FALSE(view->IsSearchRunning());
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    EXPECT_EQ(filter->GetServerId(), serverId);
}

TEST_F(JournalWindowTest, DeleteAsAdministratorAsksAndDeletesTheSelectedEntries)
{
    WriteThree();
    SearchToEnd();
    ASSERT_EQ(view->GetList().GetRowCount(), 3u);
    EXPECT_TRUE(view->IsAdministrator());
    // The first call starts a new selection and the second adds to it. Rows 0 and 2 hold the
    // levels 0 and 950, which is why 850 is the one left after the deletion.
    view->GetList().SelectRowAt(0, true, false);
    view->GetList().SelectRowAt(2, false, false);
    ASSERT_TRUE(view->CanDelete());

    // No keeps them.
    boxes.QueueAnswer(IDNO);
    view->OnPopupLcJournalEntries(CVJournalView::kCmdDelete);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"You are about to delete 2 selected journal entries.\nAre you sure you want to do so?");
    EXPECT_EQ(view->GetList().GetRowCount(), 3u);
    EXPECT_EQ(CountOnServer(), 3u);

    // Nothing is selected again here: the selection has to survive the refused deletion for this
    // second command to find its two entries.
    boxes.QueueAnswer(IDYES);
    view->OnPopupLcJournalEntries(CVJournalView::kCmdDelete);
    EXPECT_EQ(view->GetList().GetRowCount(), 1u);
    EXPECT_EQ(Levels(), (std::vector<short>{850}));
    EXPECT_EQ(CountOnServer(), 1u);

    // With a single row left the question has to use the singular. Answering No is enough, since
    // only the text is checked.
    view->GetList().SelectRowAt(0, true, false);
    boxes.QueueAnswer(IDNO);
    view->OnPopupLcJournalEntries(CVJournalView::kCmdDelete);
    EXPECT_EQ(boxes.Last().text, L"You are about to delete 1 selected journal entry.\nAre you sure you want to do so?");
}

// The rights of the user are asked from the connection, so a session that was cut must not leave
// the view without its delete command.
TEST_F(JournalWindowTest, DeleteIsOfferedAgainOverAReestablishedConnection)
{
    WriteThree();
    SearchToEnd();
    ASSERT_EQ(view->GetList().GetRowCount(), 3u);
    view->GetList().SelectRowAt(0, true, false);
    ASSERT_TRUE(view->CanDelete());
    CKezDbI admin;
    ASSERT_TRUE(admin.openServer(connection.get()));
    ASSERT_TRUE(admin.Login("Administrator", kez::test::kAdminPassword)) << admin.GetLastErrorStr();
    std::string problem;
    // Ends the session of the test's own connection from outside while the window still uses it.
    ASSERT_TRUE(kez::test::DropSession(admin, *connection, problem)) << problem;

    // The order counts: the view is asked first, with the session gone, and the connection is
    // checked for being valid after that. The row selected before the cut is still selected, so
    // one entry goes and two stay.
    EXPECT_TRUE(view->IsAdministrator());
    EXPECT_TRUE(connection->IsValid());
    ASSERT_TRUE(view->CanDelete());
    boxes.QueueAnswer(IDYES);
    view->OnPopupLcJournalEntries(CVJournalView::kCmdDelete);
    EXPECT_EQ(view->GetList().GetRowCount(), 2u);
    EXPECT_EQ(CountOnServer(), 2u);
}

// Follows one file through export, plain import, filtered import and a cancelled import. Both
// dialogs get the same path, so the import reads exactly what the export wrote.
TEST_F(JournalWindowTest, ExportedEntriesComeBackThroughImportAndTheFilter)
{
    WriteThree();
    SearchToEnd();
    SelectAll();
    const auto exported = TempFile("export");
    std::vector<std::wstring> proposals;
    // The first argument tells the dialogs apart: true for opening, false for saving. Only names
    // proposed for saving are kept, so the imports later on do not add to the list.
    CVJournalView::SetFileChooser([&](bool open, const std::wstring& name, const std::wstring&) {
        if (!open)
            proposals.push_back(name);
        return exported.wstring();
    });
    // Without Data read and fewer than 1000 entries nothing is asked.
    EXPECT_FALSE(view->IsDataRead());
    ASSERT_TRUE(view->DoExport());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(view->IsExportRunning());
    ASSERT_TRUE(std::filesystem::exists(exported));
    ASSERT_EQ(proposals.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the name
    // begins with this text.
    EXPECT_EQ(proposals.front().rfind(L"KezDbJournalLog_", 0), 0u) << proposals.front();
    EXPECT_EQ(proposals.front().find(L'/'), std::wstring::npos);

    view->StartImport();
    // An import is over when StartImport returns, unlike a search, so no event loop has to run
    // before the list is checked.
    EXPECT_FALSE(view->IsImportRunning());
    EXPECT_TRUE(view->IsFromFile());
    // The search had left Data unread, while rows from the file bring theirs along. Row 1 is the
    // entry of level 850, whose text the file has to give back.
    EXPECT_TRUE(view->IsDataRead());
    EXPECT_EQ(view->GetServerId(), serverId);
    EXPECT_EQ(Levels(), (std::vector<short>{0, 850, 950}));
    EXPECT_EQ(view->GetStatusText(0), L"3 of 3 journal entries imported");
    const auto* row = dynamic_cast<const CJournalRow*>(view->GetList().GetRowAt(1));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->GetData(), nullptr);
    EXPECT_NE(row->GetData()->find(L"second"), std::wstring::npos);
    // A list of a file is neither exported nor deleted.
    SelectAll();
    EXPECT_FALSE(view->CanExportOrDelete());
    EXPECT_FALSE(view->CanDelete());

    // The filter pane's like text holds back the entries without it.
    filter->GetEdLike().SetWindowText(L"THIRD");
    filter->OnChangeEdLike();
    // The text is compared without regard to case: THIRD keeps the entry with <third/>. The status
    // counts what was taken against what the file holds, here 1 of 3.
    ASSERT_TRUE(view->DoImport());
    EXPECT_EQ(Levels(), (std::vector<short>{950}));
    EXPECT_EQ(view->GetStatusText(0), L"1 of 3 journal entries imported");
    filter->GetEdLike().SetWindowText(L"nowhere");
    filter->OnChangeEdLike();
    // A filter that matches nothing is no failure: DoImport still returns true and the list is
    // emptied. Only a cancelled dialog or an unreadable file makes it return false.
    ASSERT_TRUE(view->DoImport());
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    EXPECT_EQ(view->GetStatusText(0), L"0 of 3 journal entries imported");

    // A cancelled dialog leaves the list.
    CVJournalView::SetFileChooser([](bool, const std::wstring&, const std::wstring&) { return std::wstring(); });
    // An empty path from the chooser stands for a cancelled dialog.
    EXPECT_FALSE(view->DoImport());
    EXPECT_FALSE(view->IsImportRunning());
}

// A file that cannot be read or written ends its command with the reason, and an import
// of it leaves the list as it was.
TEST_F(JournalWindowTest, AFailedImportOrExportSaysWhy)
{
    WriteThree();
    SearchToEnd();
    const auto damaged = TempFile("damaged");
    {
        // The inner block closes the stream, so the cut off XML is on disk before the import opens
        // it.
        std::ofstream out(damaged, std::ios::binary);
        out << "<KezDbJournal><Application";
    }
    std::filesystem::path chosen = damaged;
    // The lambda captures chosen by reference, so assigning a new path later redirects the next
    // dialog without setting another chooser.
    CVJournalView::SetFileChooser([&](bool, const std::wstring&, const std::wstring&) { return chosen.wstring(); });
    EXPECT_FALSE(view->DoImport());
    EXPECT_FALSE(view->IsImportRunning());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"Sorry, the import failed!\n\nReason:\n", 0), 0u) << boxes.Last().text;
    // A text longer than the fixed part proves that a reason follows, without tying the test to
    // the wording of the XML reader.
    EXPECT_GT(boxes.Last().text.size(), std::wstring(L"Sorry, the import failed!\n\nReason:\n").size());
    EXPECT_EQ(view->GetList().GetRowCount(), 3u);
    // The list still counts as read from the server. The export below needs that, since a list
    // taken from a file cannot be exported.
    EXPECT_FALSE(view->IsFromFile());

    SelectAll();
    // TempFile only hands out a name and creates nothing, so the folder in this path does not
    // exist and the export has nowhere to write.
    chosen = TempFile("missing-folder") / "export.xml";
    EXPECT_FALSE(view->DoExport());
    EXPECT_FALSE(view->IsExportRunning());
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text.rfind(L"Sorry, the export failed!\n\nReason:\n", 0), 0u) << boxes.Last().text;
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

// Export and delete: an entry whose Data cannot be read fails the export, and nothing is deleted.
TEST_F(JournalWindowTest, ExportAndDeleteDeletesNothingWhenDataCannotBeRead)
{
    WriteThree();
    SearchToEnd();
    ASSERT_EQ(view->GetList().GetRowCount(), 3u);
    // With Data unread the export has to fetch it from the server entry by entry. That is what can
    // fail here; a list that already held its Data would not notice the missing entry.
    ASSERT_FALSE(view->IsDataRead());
    SelectAll();
    const auto exported = TempFile("unread");
    CVJournalView::SetFileChooser([&](bool, const std::wstring&, const std::wstring&) { return exported.wstring(); });

    // The second entry goes behind the view's back: its Data can no longer be read.
    const auto* second = dynamic_cast<const CJournalRow*>(view->GetList().GetRowAt(1));
    ASSERT_NE(second, nullptr);
    CVDBEngine engine(connection.get());
    // Addresses a single row by the id of the date column, which belongs to the journal's table,
    // and the id of the row itself.
    const std::string statement =
        "RQL DEL {" + CJournalRow::GetDescription().GetColumn(CJournalRow::eColDate).m_uuidColumn.ToString() + "}.{" +
        second->GetRowUUID().ToString() + "}";
    ASSERT_NE(engine.ExecuteRQLStatement(statement.c_str()), -1);
    // Fetches the result of the statement if there is one, so the deletion is finished before the
    // entries are counted. The view is not told: it still lists three rows while the server has
    // two.
    if (engine.Proceed()) {
        CVDBResult result;
        engine.GetDBResult(result, 10, 30000);
    }
    ASSERT_EQ(CountOnServer(), 2u);

    view->OnPopupLcJournalEntries(CVJournalView::kCmdExportAndDelete);
    // One box means that the failure was told and no question about deleting was asked. The
    // message counts from 1, so list row 1 is named entry 2.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry, the export failed!\n\nReason:\nentry 2: its data could not be read from the server");
    EXPECT_FALSE(view->IsExportRunning());
    // The first entry could be read, yet no partial file stays behind, and the two entries still
    // on the server are not deleted.
    EXPECT_FALSE(std::filesystem::exists(exported));
    EXPECT_EQ(CountOnServer(), 2u);
}

// Switches to the feed and back and checks list, column, receivers and toolbar button after both
// switches, since they have to change together.
TEST_F(JournalWindowTest, ModeSwitchesShowTheServerColumnAndMoveTheReceivers)
{
    CVListCtrl& list = view->GetList();
    WriteThree();
    SearchToEnd();
    ASSERT_EQ(list.GetRowCount(), 3u);

    window->DoToggleBetweenNormalAndRSSFeedMode();
    EXPECT_TRUE(window->IsFeedMode());
    // The rows found by the search go when the feed starts. The key mode turns to unique at the
    // same time and returns to plain with the normal mode.
    EXPECT_EQ(list.GetRowCount(), 0u);
    EXPECT_EQ(list.GetUniqueKeyMode(), CVListCtrl::eKeyModeUnique);
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), CVJournalView::kServerColumnWidth);
    // Receivers are attached for the feed only, so the list of attached servers is a direct sign
    // of whether the feed is listening.
    EXPECT_EQ(window->GetAttachedServers(), (std::vector<std::uint16_t>{serverId}));
    EXPECT_TRUE(window->GetToolBar()->IsButtonChecked(kIdFeedMode));

    window->DoToggleBetweenNormalAndRSSFeedMode();
    EXPECT_FALSE(window->IsFeedMode());
    EXPECT_EQ(list.GetUniqueKeyMode(), CVListCtrl::eKeyModePlain);
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), 0);
    EXPECT_TRUE(window->GetAttachedServers().empty());
    EXPECT_FALSE(window->GetToolBar()->IsButtonChecked(kIdFeedMode));
    EXPECT_TRUE(Reports().GetReports().empty());
}

TEST_F(JournalWindowTest, ServersAttachAndDetachThroughTheFrame)
{
    // Id 0 names no server. The call attaches nothing and leaves one report, which is reset so
    // that it does not count later.
    window->AttachUpdateReceivers(0);
    ASSERT_EQ(Reports().GetReportCount(), 1u);
    Reports().Reset();
    EXPECT_TRUE(window->GetAttachedServers().empty());

    // In the normal mode an attached server only joins the combos.
    window->OnServerAttached(serverId);
    EXPECT_TRUE(window->GetAttachedServers().empty());
    // Entering the feed attaches the server that had only joined the combos before. From here on,
    // detaching and attaching take effect on the receivers at once.
    window->PrepareMode(true, true);
    EXPECT_EQ(window->GetAttachedServers(), (std::vector<std::uint16_t>{serverId}));
    window->OnServerDetached(serverId);
    EXPECT_TRUE(window->GetAttachedServers().empty());
    window->OnServerAttached(serverId);
    EXPECT_EQ(window->GetAttachedServers(), (std::vector<std::uint16_t>{serverId}));
    // Hiding the pane stops the feed.
    window->UpdateActivation(false);
    EXPECT_FALSE(window->IsActive());
    EXPECT_TRUE(window->GetAttachedServers().empty());
}

// Nine entries are written and eight arrive, because the unlike text holds one back. The order,
// the colours and the selection are then read from the same list.
TEST_F(JournalWindowTest, FeedShowsEntriesOfAnotherConnectionNewestOnTopThroughTheFilter)
{
    OpenWriter();
    window->DoToggleBetweenNormalAndRSSFeedMode();
    ASSERT_TRUE(window->IsFeedMode());
    // Set before anything is written, since the filter applies to entries as they come in. SECRET
    // also stops the entry with secret, so case does not matter here either.
    filter->GetEdUnlike().SetWindowText(L"SECRET");
    filter->OnChangeEdUnlike();

    WriteByWriter(0, L"<a/>");
    WriteByWriter(850, L"<b>secret</b>");
    WriteByWriter(950, L"<c/>");
    for (int i = 0; i < 6; ++i)
        WriteByWriter(1000, L"<d/>");
    CVListCtrl& list = view->GetList();
    // Waits for exactly eight rows: one of level 0, one of 950 and six of 1000. If the filter let
    // the entry of level 850 through, the count could settle at nine and the checks below would
    // fail.
    ASSERT_TRUE(FeedUntil([&] { return list.GetRowCount() == 8; })) << list.GetRowCount();
    EXPECT_TRUE(view->GetPendingRows().empty());
    // Newest on top; the entry with the unlike text never came.
    EXPECT_EQ(Levels(), (std::vector<short>{1000, 1000, 1000, 1000, 1000, 1000, 950, 0}));
    EXPECT_EQ(view->GetStatusText(0), L"8 journal entries");
    // Only the five newest carry the mark; levels colour Level and Subject.
    const unsigned long green = kNewRowBackground;
    const int background = CVListCtrlColorInfo::kBackgroundColor;
    // Row 5 has level 1000 like the five above it but is older, so it must have lost the mark: the
    // mark depends on age and not on level.
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
        EXPECT_EQ(list.GetRowAt(i)->HasColor(0, background, &green), i < 5) << i;
    EXPECT_EQ(view->GetHighlightQueue().Size(), kHighlightedRows);
    const unsigned long red = kLevelErrorBackground;
    const unsigned long yellow = kLevelZeroBackground;
    // Row 6 holds level 950 and row 7 level 0, the two levels with colours of their own. Row 0
    // with level 1000 must have no background on its level column.
    EXPECT_TRUE(list.GetRowAt(6)->HasColor(CJournalRow::eColAlertLevel, background, &red));
    EXPECT_TRUE(list.GetRowAt(7)->HasColor(CJournalRow::eColAlertSubject, background, &yellow));
    EXPECT_FALSE(list.GetRowAt(0)->HasColor(CJournalRow::eColAlertLevel, background));
    // The selection followed the newest row; once the user picks another it stays there.
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    list.SelectRowAt(3, true, false);
    // The row is remembered by its pointer because its index changes: the new entry on top moves
    // it from 3 to 4. Comparing indexes would miss a selection that stayed at its position and
    // slid to another entry.
    const CRowForVListCtrl* picked = list.GetRowAt(3);
    WriteByWriter(900, L"<e/>");
    ASSERT_TRUE(FeedUntil([&] { return list.GetRowCount() == 9; }));
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetRowAt(static_cast<std::uint64_t>(list.GetNextItem(-1, LVNI_SELECTED))), picked);

    // Back in the normal mode entries are not queued.
    window->DoToggleBetweenNormalAndRSSFeedMode();
    WriteByWriter(0, L"<late/>");
    // The condition never holds, so this just keeps idle processing going for half a second, time
    // enough for a wrongly queued entry to show. The result is of no interest.
    FeedUntil([] { return false; }, 500);
    EXPECT_TRUE(view->GetPendingRows().empty());
    EXPECT_EQ(list.GetRowCount(), 0u);
    EXPECT_TRUE(Reports().GetReports().empty());
}

TEST_F(JournalWindowTest, TheDrainTakesSmallBatchesAndALoggedOutServerTakesItsQueue)
{
    OpenWriter();
    window->DoToggleBetweenNormalAndRSSFeedMode();
    for (int i = 0; i < 200; ++i)
        WriteByWriter(static_cast<std::int16_t>(i), L"<x/>");
    // The notifications queue up without the feed's drain.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            // Only the application's idle processing runs here and not the window's ProcessOnIdle,
            // so the notifications fill the queue and nothing takes rows out. At least 200 are
            // awaited, since entries of the server itself may be among them.
            for (LONG count = 0; count < 16 && app->OnIdle(count); ++count) {
            }
            return view->GetPendingRows().size() >= 200;
        },
        15000))
        << view->GetPendingRows().size();
    // Twelve a pass while more than 120 wait, the oldest first.
    const std::size_t queued = view->GetPendingRows().size();
    // Two passes take 24 rows, for example from 200 to 188 and then to 176. The result is true
    // because rows are still waiting.
    EXPECT_TRUE(view->OnIdleDrainPendingRows(0));
    EXPECT_EQ(view->GetPendingRows().size(), queued - 12);
    EXPECT_TRUE(view->OnIdleDrainPendingRows(0));
    EXPECT_EQ(view->GetPendingRows().size(), queued - 24);
    // The server's own entries (the writer's login) pass the queue too and are filtered out.
    kez::ui::test::RunLoopUntil([] { return false; }, 300);
    const std::vector<short> levels = Levels();
    // At most the 24 drained rows can be listed. The lower bound of 20 leaves room for entries of
    // the server itself that the object filter removes.
    EXPECT_GE(levels.size(), 20u);
    EXPECT_LE(levels.size(), 24u);
    // Read from the bottom up the levels must rise, so the newest entry is on top. The bottom row
    // has level 0, the first one written, which shows that the queue gives out its oldest entries
    // first.
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend())) << ::testing::PrintToString(levels);
    EXPECT_EQ(levels.back(), 0);

    // The server logs out: its queue, its entries and its feed go.
    window->OnServerDetached(serverId);
    EXPECT_TRUE(view->GetPendingRows().empty());
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    // With one server the toolbar offers no "all servers" entry: it showed that server.
    EXPECT_EQ(view->GetStatusText(0), L"");
    EXPECT_TRUE(window->GetAttachedServers().empty());
    EXPECT_FALSE(view->OnIdleDrainPendingRows(0));
    EXPECT_TRUE(Reports().GetReports().empty());
}

TEST_F(JournalWindowTest, TheFrameDrainsTheQueueTogetherAtMostOncePerInterval)
{
    OpenWriter();
    window->DoToggleBetweenNormalAndRSSFeedMode();
    // Writes the entries (levels from first on) and runs the notifications until they are
    // queued, then for settleMs more (the writer's login entry may come late).
    const auto queue = [&](int first, int entries, int settleMs) {
        // Levels continue from first, so the two batches of this test, 0 to 149 and 150 to 154, do
        // not overlap.
        for (int i = 0; i < entries; ++i)
            WriteByWriter(static_cast<std::int16_t>(first + i), L"<x/>");
        const auto notifications = [&] {
            for (LONG count = 0; count < 16 && app->OnIdle(count); ++count) {
            }
        };
        // Compares with >=, because the queue may hold the writer's login entry besides the test's
        // own.
        const bool queued = kez::ui::test::RunLoopUntil(
            [&] {
                notifications();
                return view->GetPendingRows().size() >= static_cast<std::size_t>(entries);
            },
            15000);
        kez::ui::test::RunLoopUntil(
            [&] {
                notifications();
                return false;
            },
            settleMs);
        return queued;
    };
    // An empty queue does not yet mean a filled list: the rows arrive there through the event
    // loop, so the list is waited for separately.
    const auto listedAfter = [&](std::size_t rows) {
        return kez::ui::test::RunLoopUntil([&] { return view->GetList().GetRowCount() >= rows; }, 5000);
    };
    ASSERT_TRUE(queue(0, 150, 100)) << view->GetPendingRows().size();
    // Every queued entry goes at once, in the drain's batches of twelve.
    const std::size_t first = view->GetPendingRows().size();
    // A single call has to empty the whole queue, while OnIdleDrainPendingRows called directly
    // takes one batch.
    window->ProcessOnIdle(0);
    const auto drained = std::chrono::steady_clock::now();
    EXPECT_TRUE(view->GetPendingRows().empty());
    ASSERT_TRUE(listedAfter(150)) << first << " " << view->GetList().GetRowCount();
    const std::size_t listed = view->GetList().GetRowCount();
    // Within the interval the next entries wait and the frame asks for no more idle time (a
    // timer wakes the idle processing when the interval is over).
    ASSERT_TRUE(queue(150, 5, 0));
    const std::size_t second = view->GetPendingRows().size();
    // On a slow machine the interval may have passed while the five entries were written. The
    // check is then left out, since a drain would be correct by that time.
    if (std::chrono::steady_clock::now() - drained < kFeedDrainInterval) {
        EXPECT_FALSE(window->ProcessOnIdle(0));
        EXPECT_EQ(view->GetPendingRows().size(), second);
    }
    // Sleeping for the full interval makes sure that it is over, however much of it had passed
    // before.
    std::this_thread::sleep_for(kFeedDrainInterval);
    window->ProcessOnIdle(0);
    EXPECT_TRUE(view->GetPendingRows().empty());
    ASSERT_TRUE(listedAfter(listed + 5)) << second << " " << view->GetList().GetRowCount();
    EXPECT_TRUE(Reports().GetReports().empty());
}

TEST_F(JournalWindowTest, TheListLayoutKeepsTheServerColumnsVisibilityOfTheMode)
{
    CVListCtrl& list = view->GetList();
    // SetColumnWidth takes a position while the getter used here takes a column id, so the
    // position is looked up again for each call.
    const auto indexOf = [&list](std::int32_t id) { return static_cast<int>(list.GetColumnIndexById(id)); };
    list.SetColumnWidth(indexOf(CVJournalView::eColDate), 150);
    window->SaveListLayout(L"layouts\\journal-test");
    // Saving shows no hidden column.
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), 0);
    // A width other than the saved one, so that 150 afterwards can come only from the loaded
    // layout.
    list.SetColumnWidth(indexOf(CVJournalView::eColDate), 90);
    window->LoadListLayout(L"layouts\\journal-test");
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColDate), 150);
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), 0);
    // The feed mode shows the server column, with the layout's width.
    window->DoToggleBetweenNormalAndRSSFeedMode();
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), CVJournalView::kServerColumnWidth);
    // The layout was saved while the server column was hidden. Loading it in the feed mode must
    // not hide the column, because the mode decides about that and not the layout.
    window->LoadListLayout(L"layouts\\journal-test");
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColServer), CVJournalView::kServerColumnWidth);
    // An empty key does nothing.
    list.SetColumnWidth(indexOf(CVJournalView::eColDate), 70);
    window->LoadListLayout(L"");
    EXPECT_EQ(list.GetColumnWidthById(CVJournalView::eColDate), 70);
}

TEST_F(JournalWindowTest, ExportingAThousandEntriesWithoutDataAsksFirst)
{
    // 1000 is the first number that brings up the question, so the test sits right on the limit.
    // The dates are one second apart.
    for (int i = 0; i < 1000; ++i)
        WriteEntry(kDay + i, kDeployment, 1, System(), L"<e/>");
    SearchToEnd();
    ASSERT_EQ(view->GetList().GetRowCount(), 1000u);
    ASSERT_FALSE(view->IsDataRead());
    SelectAll();
    const auto exported = TempFile("thousand");
    int dialogs = 0;
    CVJournalView::SetFileChooser([&](bool, const std::wstring&, const std::wstring&) {
        ++dialogs;
        return exported.wstring();
    });

    // Closing the box exports nothing.
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(view->DoExport());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"You have selected 1,000 entries for export.\n", 0), 0u) << boxes.Last().text;
    EXPECT_EQ(boxes.Last().buttonTexts[IDYES], L"C&ontinue");
    EXPECT_EQ(boxes.Last().buttonTexts[IDNO], L"&Optimize");
    // The question comes before the file dialog, so cancelling it must not have opened one.
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(view->IsExportRunning());

    // Optimize searches again with the Data; the export afterwards asks nothing.
    boxes.QueueAnswer(IDNO);
    // Returns false because nothing is exported yet: the answer only starts a new search, which
    // runs on after the call and has to be waited for.
    EXPECT_FALSE(view->DoExport());
    EXPECT_TRUE(window->IsOptimizeForExport());
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !view->IsSearchRunning(); }, 15000));
    EXPECT_TRUE(view->IsDataRead());
    ASSERT_EQ(view->GetList().GetRowCount(), 1000u);
    // The new search replaced the rows and with them the selection, so all rows are selected again
    // before the export.
    SelectAll();
    EXPECT_TRUE(view->DoExport());
    // Still the two boxes from before: with the Data read even 1000 entries are exported without a
    // question, and the file dialog opens for the first time.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(std::filesystem::exists(exported));
}

TEST_F(JournalWindowTest, RowsOfAServerThatLeftAreDroppedWhenTheirMessageArrives)
{
    using Message = CVThreadFillListForJournalView::CVMessageAddEntriesToList;
    // Hands the view one finished row as the fill thread would and returns the number of rows
    // listed afterwards. SendMessage returns only when the message has been handled, so no loop
    // has to run in between.
    const auto post = [&](std::uint16_t rowServer, LPARAM source) {
        auto* message = new Message;
        SVSysJournalData record;
        record.ApplicationID = CUUID(kDeployment);
        record.AlertLevel = 900;
        // The test frees neither the message nor the row after sending them. The record names no
        // object, yet the row can be listed, so the object filter is not applied at this stage.
        message->m_deqEntries.push_back(new CJournalRow(rowServer, serverName, record));
        // A WPARAM carries no type. The pointer is therefore turned into its CDynamicCastEnabler
        // base first, and the receiver has to take it back as that same type.
        view->SendMessage(CVThreadFillListForJournalView::m_stcuiAddEntriesToList,
                          reinterpret_cast<WPARAM>(static_cast<CDynamicCastEnabler*>(message)), source);
        return view->GetList().GetRowCount();
    };
    // Just an id that no attached server has; no such server needs to exist for its rows to be
    // refused.
    constexpr std::uint16_t kGone = 77;
    window->DoToggleBetweenNormalAndRSSFeedMode();
    EXPECT_EQ(post(kGone, CVThreadFillListForJournalView::kFromFeed), 0u);
    EXPECT_EQ(post(serverId, CVThreadFillListForJournalView::kFromFeed), 1u);
    // Live rows that reach the normal mode are not listed either.
    window->DoToggleBetweenNormalAndRSSFeedMode();
    // The server is still known here, so it is the source that rules the row out: live rows belong
    // to the feed mode only. The next call shows the reverse, an allowed source with an unknown
    // server.
    EXPECT_EQ(post(serverId, CVThreadFillListForJournalView::kFromFeed), 0u);
    EXPECT_EQ(post(kGone, CVThreadFillListForJournalView::kFromSearch), 0u);
    EXPECT_TRUE(Reports().GetReports().empty());
}

TEST_F(JournalWindowTest, TheFeedModeLeavesOnlyTheModeSwitchAndTheBarsEnabled)
{
    CVJournalFrameInner* inner = window->GetFrameInner();
    ASSERT_NE(inner, nullptr);
    using Handler = void (CVJournalFrameInner::*)(CCmdUI*);
    struct SCase
    {
        UINT id;
        Handler handler;
        bool normal;
        bool feed;
    };
    // Export is off in both modes because no search has run and the list is empty. The feed mode
    // switch must stay on in both, or there would be no way back.
    const SCase cases[] = {
        {kIdSearch, &CVJournalFrameInner::OnUpdateSearch, true, false},
        {kIdOptimizeForExport, &CVJournalFrameInner::OnUpdateOptimize, true, false},
        {kIdImport, &CVJournalFrameInner::OnUpdateImport, true, false},
        {kIdExport, &CVJournalFrameInner::OnUpdateExport, false, false},
        {kIdBackupTask, &CVJournalFrameInner::OnUpdateBackupTask, true, false},
        {kIdFeedMode, &CVJournalFrameInner::OnUpdateFeedMode, true, true},
    };
    // Calls the update handler directly with a fresh CCmdUI and reads back what it decided, so no
    // toolbar or idle pass is involved.
    const auto enabled = [&](const SCase& c) {
        CCmdUI ui;
        ui.m_nID = c.id;
        (inner->*c.handler)(&ui);
        return ui.m_bEnabled != FALSE;
    };
    for (const SCase& c : cases)
        EXPECT_EQ(enabled(c), c.normal) << c.id;
    window->DoToggleBetweenNormalAndRSSFeedMode();
    for (const SCase& c : cases)
        EXPECT_EQ(enabled(c), c.feed) << c.id;
    std::wstring tip;
    CMFCToolBarButton button;
    button.m_nID = kIdFeedMode;
    EXPECT_TRUE(inner->GetToolbarButtonToolTipText(&button, tip));
    // The text names what the button would do next and not the current mode, and the window is in
    // the feed mode at this point.
    EXPECT_EQ(tip, L"Switch to normal mode");
    button.m_nID = kIdSearch;
    EXPECT_TRUE(inner->GetToolbarButtonToolTipText(&button, tip));
    // The shortcut follows the text after a tab.
    EXPECT_EQ(tip, L"Search for journal entries with the filter settings applied\tF5");
    button.m_nID = kIdCbServer;
    // The server box is no button with a text of its own: false tells the caller that there is
    // none.
    EXPECT_FALSE(inner->GetToolbarButtonToolTipText(&button, tip));
}

TEST_F(JournalWindowTest, ACancelledSearchSaysItStopped)
{
    for (int i = 0; i < 150; ++i)
        WriteEntry(kDay + i, kDeployment, 1, System(), L"<e/>");
    // The event loop does not run between the start and the cancel, so the command meets a search
    // that is still under way.
    view->StartSearch();
    ASSERT_TRUE(view->IsSearchRunning());
    // The search button cancels a running search.
    window->GetFrameInner()->OnCommandStartOrCancelSearch();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !view->IsSearchRunning(); }, 15000));
    const std::wstring counted = view->GetStatusText(0);
    const std::wstring server = view->GetStatusText(1);
    // How many rows arrive before the stop is not fixed. The shortened text fits both entry and
    // entries, and no number is checked.
    EXPECT_NE(counted.find(L" journal entr"), std::wstring::npos) << counted;
    EXPECT_NE(counted.find(L" read in"), std::wstring::npos) << counted;
    // The suffix with its leading blank has 18 characters; a shorter text would make the start
    // position for substr wrap around.
    ASSERT_GE(server.size(), 18u);
    EXPECT_EQ(server.substr(server.size() - 18), L" (Search stopped!)") << server;
    // The view must have let go of its thread once the search counts as ended, also after a
    // cancel.
    EXPECT_EQ(view->GetFillThread(), nullptr);
}

TEST_F(JournalWindowTest, APlainUserDeletesNothing)
{
    static constexpr const char* kPaulPassword = "Paul-Passw0rd!";
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    // Group and user are set up over a separate engine session, apart from the window's
    // connection, and that session is closed before the user logs in.
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Ledger", kez::test::kPort, engine, error));
    kez::engine::SessionOpenRequest request;
    request.appName = "journal window test";
    kez::engine::SessionId admin = 0;
    kez::engine::UserRecord record;
    ASSERT_TRUE(engine->OpenSession(request, admin, error) &&
                engine->Login(admin, "Administrator", kez::test::kAdminPassword, record, error))
        << error.GetText();
    unsigned artists = 0;
    // The group comes first because the user's record needs its id.
    ASSERT_TRUE(engine->AddGroup(admin, {0, "Artists", 0, true}, artists, error)) << error.GetText();
    int paulId = 0;
    ASSERT_TRUE(engine->AddUser(admin, {0, "paul", "Paul Miller", 0, static_cast<int>(artists), {}, true},
                                kPaulPassword, paulId, error))
        << error.GetText();
    engine->CloseSession(admin, true);
    WriteThree();

    // The console logs in as paul instead.
    window->DestroyWindow();
    Disconnect();
    connection = kez::taskviews::test::ConnectAndAttach(*app, frame, L"Ledger", L"paul", W(kPaulPassword),
                                                        kez::taskviews::test::kConnectionNotifications, serverId);
    ASSERT_NE(connection, nullptr);
    MakeWindow();
    SearchToEnd();
    ASSERT_EQ(view->GetList().GetRowCount(), 3u);
    SelectAll();
    EXPECT_FALSE(view->IsAdministrator());
    // Exporting stays open to a plain user and only deleting is withheld. The list therefore gets
    // no delete key to report either.
    EXPECT_TRUE(view->CanExportOrDelete());
    EXPECT_FALSE(view->CanDelete());
    EXPECT_EQ(view->GetList().GetNotifyDeleteKey(), 0u);
    view->OnPopupLcJournalEntries(CVJournalView::kCmdDelete);
    view->OnPopupLcJournalEntries(CVJournalView::kCmdExportAndDelete);
    // Both commands end before any question or file dialog, even when they are called past the
    // greyed menu.
    EXPECT_EQ(boxes.Count(), 0u);
    // Past the view's rule the server refuses: nothing leaves the list or the table.
    EXPECT_EQ(view->DoDelete(), 0u);
    EXPECT_EQ(view->GetList().GetRowCount(), 3u);
    EXPECT_EQ(CountOnServer(), 3u);
}

} // namespace
