/*
 * Checks the error texts, sessions, entry rows, context menu and pasting of the file row workers,
 * driven through the check-in and lock workers. The window tests open a CDlgActionLog with
 * OpenActionLog and then call its worker directly: FillContextMenu builds the menu,
 * ExecuteContextMenuCommand runs a command and PrepareAddToActionLog adds rows. Property sheets go
 * to a recorder, so a test can read which row and which parent window were asked for. The recorder
 * and the main window are set globally, so the fixture has to put the earlier ones back in
 * TearDown.
 */
#include "base/servers/VExecuteSessions.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/PropertySheetsSeam.h"

#include <QTableView>
#include <QTest>

#include <memory>
#include <ostream>

namespace kez::actionlog::test {
namespace {

TEST(ActionLogWorkerBasesTexts, EachAcquireFailureHasItsMessage)
{
    struct Case
    {
        std::uint32_t kind;
        CVDBConstants::DBERROR error;
        const wchar_t* text;
    };
    // Each case passes an empty error and server handle 77. The handle shows up in the texts for a
    // failed login and for a vanished server, while the other texts ignore it. The kind 42 matches
    // none of the known kinds and must end in the general text instead of an empty one.
    const Case cases[] = {
        {CVExecuteSessions::eResultNoFreeSession,
         {},
         L"Sorry,\nthere is no free session available at the moment.\n\nPlease try again later!"},
        {CVExecuteSessions::eResultOutOfMemory,
         {},
         L"Sorry,\nthere is not enough memory available at the moment.\n\nClose some programs and then try again!"},
        {CVExecuteSessions::eResultLoginFailed,
         {},
         L"Sorry,\na needed session required for doing this job could not be created, because an error occured "
         L"while connecting to server with server handle '77'.\nUnfortunately no more details for this error are "
         L"known."},
        {CActionLogWorkerBaseForOneSourceServer::eAcquireServerGone,
         {},
         L"Sorry,\nthe server with server handle '77' is not available anymore!"},
        {CActionLogWorkerBaseForOneSourceServer::eAcquireInvalidServer,
         {},
         L"Sorry,\na severe error occurred.\n\nAn invalid server handle was used to acquire a new session!"},
        {42, {}, L"Sorry,\na severe error occurred.\n\nUnfortunately the type of error is unknown!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CActionLogWorkerBaseForOneSourceServer::GetAcquireErrorText(c.kind, 77, c.error), c.text) << c.kind;
    // A known error adds its text.
    const std::wstring open = CActionLogWorkerBaseForOneSourceServer::GetAcquireErrorText(
        CVExecuteSessions::eResultOpenFailed, 77, CVDBConstants::DBERROR(-5, {}, "no route"));
    // With a filled error the sentence about missing details gives way to an introduction and the
    // error's own text. Searching for the two parts leaves the rest of the wording open, so this
    // check does not fix how the error formats its code.
    EXPECT_NE(open.find(L"'.\nThe following error occured:\n"), std::wstring::npos);
    EXPECT_NE(open.find(L"no route"), std::wstring::npos);
}

class ActionLogWorkerBasesTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the names assigned next cannot be overwritten by it.
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerCheckInRowFiles", "CActionLogWorkerLockRowFiles"};
    }
};

TEST_F(ActionLogWorkerBasesTest, AcquiringNeedsAConnectedServerWithAValidId)
{
    struct Case
    {
        std::uint16_t server;
        std::uint32_t kind; // 0: a session
    };
    // Both 0 and kNoServer are refused as invalid. 200 is a usable number with no server behind
    // it, so it must be reported as gone and not as invalid. The last case is the one that yields
    // a session.
    const Case cases[] = {
        {0, CActionLogWorkerBaseForOneSourceServer::eAcquireInvalidServer},
        {CActionLogWorkerBase::kNoServer, CActionLogWorkerBaseForOneSourceServer::eAcquireInvalidServer},
        {200, CActionLogWorkerBaseForOneSourceServer::eAcquireServerGone},
        {serverId, 0},
    };
    for (const Case& c : cases) {
        CActionLogWorkerCheckInRowFiles worker(c.server);
        // Starts at 0 because success leaves the kind untouched or zero; the expected kind of the
        // good case is 0 as well.
        std::uint32_t kind = 0;
        CVDBConstants::DBERROR error;
        CKezDbServerBase* session = worker.AcquireExecuteSession(kind, error);
        EXPECT_EQ(kind, c.kind) << c.server;
        EXPECT_EQ(session != nullptr, c.kind == 0) << c.server;
        // Release is called for the failed cases too, so it must accept a null session and still
        // return true. It takes the pointer by reference and clears it, which keeps a caller from
        // using a session it has given back.
        EXPECT_TRUE(worker.ReleaseExecuteSession(session));
        EXPECT_EQ(session, nullptr);
    }
}

TEST_F(ActionLogWorkerBasesTest, EntriesAreReducedFileRowsUnderFileAndUuid)
{
    const CUUID file = AddFile("entry.scn");
    auto row = Row(file, L"entry.scn");
    // The caller owns the row that CreateEntryRow returns, hence the unique_ptr. The source row
    // stays with the test.
    std::unique_ptr<CRowFiles> entry(CActionLogWorkerBaseRowFiles::CreateEntryRow(row.get()));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetUUID(), file);
    EXPECT_EQ(entry->GetName().GetText(), L"entry.scn");
    EXPECT_EQ(entry->GetType(), kTypeScene);
    EXPECT_EQ(entry->GetSizeAndType().m_ui64Size, 10u);
    EXPECT_EQ(entry->GetServerIndex(), serverId);

    CActionLogWorkerCheckInRowFiles worker(serverId);
    CVListCtrl::ColumnDefinitions columns;
    // The column order matters here: the name comes first, the UUID second.
    worker.DefineColumns(columns);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].second.m_strName, L"File");
    EXPECT_EQ(columns[0].first, static_cast<std::int32_t>(CRowFiles::eColName));
    EXPECT_EQ(columns[1].second.m_strName, L"UUID");
    // GetColumnIds fills the set of columns that start hidden. It has to be handed over empty, and
    // the UUID column is defined above yet hidden.
    CVListCtrl::ColumnSet hidden;
    EXPECT_TRUE(worker.GetColumnIds(hidden));
    EXPECT_EQ(hidden, CVListCtrl::ColumnSet{CRowFiles::eColUUID});
    EXPECT_EQ(worker.GetDoubleClickCommand(), 4);
}

TEST_F(ActionLogWorkerBasesTest, ARowThatIsNoFileRowAddsNothing)
{
    const auto good = Row(AddFile("good.scn"), L"good.scn");
    const auto first = Row(AddFile("first.scn"), L"first.scn");
    // The window opens with one entry, which is the count that the refused addition must leave
    // unchanged.
    CDlgActionLog* window =
        CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {first.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), 1u);
    // It carries the UUID of the good row, so the refusal can rest on the type of the row and not
    // on an unknown object.
    CRowFilesPrimaryKey notAFileRow(good->GetUUID());
    // The good row stands first in the list and is still not added. One row of the wrong type
    // rejects the whole batch, so the entry count stays at 1 and not at 2.
    EXPECT_EQ(window->GetWorker()->PrepareAddToActionLog({good.get(), &notAFileRow}),
              CActionLogWorkerBase::eNotPrepared);
    EXPECT_EQ(window->GetEntryCount(), 1u);
}

// Records the property sheets asked for and makes none.
class CRecordingPropertySheets : public IPropertySheets
{
public:
    IPropertySheetWindow* NewSheet(CWnd* pParent, const std::wstring&, const std::vector<CRowFiles*>& rows,
                                   std::uint32_t) override
    {
        parents.push_back(pParent);
        // A call without rows records an empty UUID, so parents and uuids keep the same length and
        // the same index in both belongs to one call.
        uuids.push_back(rows.empty() ? CUUID() : rows.front()->GetUUID());
        // Null tells the caller that no sheet was made, so the code under test must cope without a
        // window to show.
        return nullptr;
    }
    bool DoesAtLeastOneDuplicateExist(const CRowFiles&) override { return false; }
    std::vector<CWnd*> parents;
    std::vector<CUUID> uuids;
};

// A window of the lock worker over two files, the main frame showing property sheets.
class ActionLogEntryPropertiesTest : public ActionLogWorkerBasesTest
{
protected:
    void SetUp() override
    {
        ActionLogWorkerBasesTest::SetUp();
        // A failed ASSERT in the base set-up leaves just that function. Without this check the
        // lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The setter returns the recorder's predecessor, which TearDown needs to restore it.
        previousSheets = kez::shell::SetPropertySheets(&sheets);
        previousMainWindow = app->m_pMainWnd;
        app->m_pMainWnd = &mainFrame;
        // The index is shared: uuids[i], rows[i] and entry i of the window mean the same file, and
        // the tests rely on that to name the expected sheet.
        uuids = {AddFile("first.scn"), AddFile("second.scn")};
        rows.push_back(Row(uuids[0], L"first.scn"));
        rows.push_back(Row(uuids[1], L"second.scn"));
        window = CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {rows[0].get(), rows[1].get()}, nullptr, true,
                                                             nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetEntryCount(), 2u);
    }
    void TearDown() override
    {
        // Both globals point to members of this fixture, so they must be reset before the object
        // is destroyed. The application is tested for null because TearDown also runs after a
        // set-up that stopped early.
        if (app)
            app->m_pMainWnd = previousMainWindow;
        kez::shell::SetPropertySheets(previousSheets);
        ActionLogWorkerBasesTest::TearDown();
    }

    // Only the entry, if any, has the focus.
    void Focus(int entry)
    {
        // The focus is cleared on every other entry as well, and -1 matches no index and so clears
        // them all. The mask limits the change to the focus bit, so a selection stays as it is.
        for (int i = 0; i < static_cast<int>(window->GetEntryCount()); ++i)
            window->GetList().SetItemState(i, i == entry ? LVIS_FOCUSED : 0, LVIS_FOCUSED);
    }

    struct SEntry
    {
        std::wstring text;
        bool enabled = false;
        bool isDefault = false;
        // Compares all three members, so a single EXPECT_EQ covers text, state and default mark
        // together.
        bool operator==(const SEntry&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& out, const SEntry& entry)
    {
        // Each wide character is narrowed to one byte, which is enough for the plain ASCII labels
        // of these cases. GoogleTest uses this operator to print a mismatch.
        return out << std::string(entry.text.begin(), entry.text.end()) << (entry.enabled ? " enabled" : " grayed")
                   << (entry.isDefault ? " default" : "");
    }
    // Fills a new menu on each call, so the result reflects the focus and the server at that
    // moment and nothing is left over from an earlier case.
    SEntry PropertiesEntry()
    {
        CMenu menu;
        EXPECT_TRUE(menu.CreatePopupMenu());
        window->GetWorker()->FillContextMenu(&menu, window, nullptr);
        SEntry entry;
        const unsigned id = CActionLogWorkerBaseRowFiles::kCommandProperties;
        menu.GetMenuString(id, entry.text, MF_BYCOMMAND);
        entry.enabled = (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
        // The item is looked up by its command and not by its position, so other entries of the
        // menu may move without affecting this.
        entry.isDefault = menu.GetDefaultItem(0) == id;
        menu.DestroyMenu();
        return entry;
    }

    CRecordingPropertySheets sheets;
    IPropertySheets* previousSheets = nullptr;
    CWnd* previousMainWindow = nullptr;
    CMainFrame mainFrame;
    std::vector<CUUID> uuids;
    // Owns the rows whose raw pointers are handed to OpenActionLog.
    std::vector<std::unique_ptr<CRowFiles>> rows;
    CDlgActionLog* window = nullptr;
};

TEST_F(ActionLogEntryPropertiesTest, TheMenuOffersThePropertiesOfTheFocusedEntry)
{
    struct Case
    {
        const char* name;
        int focused;
        bool serverGone;
        SEntry expected;
    };
    // The server goes in the last case.
    const Case cases[] = {
        {"no entry focused", -1, false, {L"Properties...", false, false}},
        {"the first focused", 0, false, {L"Properties of 'first.scn' ...", true, true}},
        {"the second focused", 1, false, {L"Properties of 'second.scn' ...", true, true}},
        {"no entry, the server gone", -1, true, {L"Properties... (Server not available anymore!)", false, false}},
        {"focused, the server gone",
         1,
         true,
         {L"Properties of 'second.scn' ... (Server not available anymore!)", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unregistering lasts for the rest of the loop, so the cases without a server must stand
        // after the others. The lookup keeps the second of them from unregistering again. A
        // focused entry keeps its name in the label when the server is gone, but the command is
        // grayed and no longer the default.
        if (c.serverGone && CKezDbServers::Instance()->GetServer(serverId))
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        Focus(c.focused);
        EXPECT_EQ(PropertiesEntry(), c.expected);
    }
}

TEST_F(ActionLogEntryPropertiesTest, CommandAndDoubleClickShowTheFocusedEntrysSheet)
{
    const unsigned command = CActionLogWorkerBaseRowFiles::kCommandProperties;
    // Without a focused entry the command shows nothing.
    Focus(-1);
    window->GetWorker()->ExecuteContextMenuCommand(&command, window);
    // Neither a sheet nor a message box: a missing focus is silently ignored.
    EXPECT_TRUE(sheets.uuids.empty());
    EXPECT_EQ(boxes.Count(), 0u);

    // Entry 1 comes before entry 0, so a worker that simply took the first row would fail at once.
    // In the second round uuids already holds a record, and the comparison with the last one
    // proves that a new call came: it must be uuids[0], no longer uuids[1].
    for (int entry : {1, 0}) {
        SCOPED_TRACE(entry);
        Focus(entry);
        window->GetWorker()->ExecuteContextMenuCommand(&command, window);
        ASSERT_FALSE(sheets.uuids.empty());
        EXPECT_EQ(sheets.uuids.back(), uuids[static_cast<std::size_t>(entry)]);
        EXPECT_EQ(sheets.parents.back(), static_cast<CWnd*>(window));
    }

    // A double click on an entry focuses it and asks for its sheet.
    sheets.uuids.clear();
    // The records of the commands above are dropped, otherwise the wait for a sheet below would
    // end before the click had any effect.
    sheets.parents.clear();
    // With no focus left, the sheet can refer to the second entry only if the click itself moved
    // the focus there.
    Focus(-1);
    window->ShowWindow(SW_SHOW);
    QTableView* view = window->GetList().View();
    ASSERT_NE(view, nullptr);
    // The view needs its layout before the position of a row can be asked for.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->isVisible(); }));
    // Row 1 is the second entry. visualRect answers in viewport coordinates, which is why the
    // click goes to the viewport and not to the view.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !sheets.uuids.empty(); }));
    EXPECT_EQ(sheets.uuids.back(), uuids[1]);
    EXPECT_EQ(sheets.parents.back(), static_cast<CWnd*>(window));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ActionLogEntryPropertiesTest, AnEntryWithoutAServerShowsWhyNot)
{
    // An entry whose row names no server.
    const auto orphan = std::make_unique<CRowFiles>(0, AddFile("orphan.scn"), L"orphan.scn", kTypeScene, 10, false);
    // Adding accepts a row whose server index is 0, so the missing server shows up first when the
    // properties are asked for.
    ASSERT_EQ(window->GetWorker()->PrepareAddToActionLog({orphan.get()}), CActionLogWorkerBase::eAdded);
    ASSERT_EQ(window->GetEntryCount(), 3u);
    // The new entry went to the end, behind the two of the fixture.
    Focus(2);
    const unsigned command = CActionLogWorkerBaseRowFiles::kCommandProperties;
    window->GetWorker()->ExecuteContextMenuCommand(&command, window);
    // The worker stops before it asks for a sheet and explains itself in a box, unlike the case
    // without a focus, which stays silent.
    EXPECT_TRUE(sheets.uuids.empty());
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nthe properties for this object cannot be shown.\nReason: Server could not be evaluated.");
}

TEST_F(ActionLogWorkerBasesTest, PastedFilesOfTheSameServerOnlyAreAdded)
{
    const CUUID first = AddFile("first.scn");
    const CUUID pasted = AddFile("pasted.scn");
    const auto row = Row(first, L"first.scn");
    CDlgActionLog* window = CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    struct Case
    {
        const char* name;
        std::wstring source;
        const wchar_t* menuText;
        bool enabled;
        std::size_t entries;
    };
    // The order counts: the refused paste leaves the one entry of the window, then the accepted
    // one makes it two.
    const Case cases[] = {
        {"another server", L"Other@ELSEWHERE", L"Add 'pasted.scn' (Not the same server!)\tCtrl+V", false, 1},
        {"this server", CKezDbServerBase::GetDisplayName(connection.get()), L"Add 'pasted.scn'\tCtrl+V", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardUtility::CClipboardKezFiles object(c.source, ClipboardUtility::kOperationNone, false);
        // The row carries the same server index in both cases, so the source name of the clipboard
        // object alone decides whether the paste is allowed.
        object.AddRow(CRowFiles(serverId, pasted, L"pasted.scn", kTypeScene, 10, false));
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(object, false, nullptr));
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        window->GetWorker()->FillContextMenu(&menu, window, nullptr);
        std::wstring text;
        menu.GetMenuString(CActionLogWorkerBaseRowFiles::kCommandPaste, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.menuText);
        EXPECT_EQ((menu.GetMenuState(CActionLogWorkerBaseRowFiles::kCommandPaste, MF_BYCOMMAND) & MF_GRAYED) == 0,
                  c.enabled);
        menu.DestroyMenu();
        const unsigned command = CActionLogWorkerBaseRowFiles::kCommandPaste;
        // The command is run even where the menu shows it grayed, so the worker has to refuse it
        // on its own: for the other server the count stays at 1.
        window->GetWorker()->ExecuteContextMenuCommand(&command, window);
        EXPECT_EQ(window->GetEntryCount(), c.entries);
    }
    // The clipboard outlives the test, so it is emptied to keep these files from being offered in
    // a later one.
    ClipboardUtility::EmptyClipboard();
}

} // namespace
} // namespace kez::actionlog::test
