/*
 * Follows the worker that sets creation and modification dates from the opening of its window to
 * the finished run. Opening hands reduced copies of the selected rows to a date dialog, played
 * here by a fake that keeps pointers to the worker's settings and rows. Finish writes through
 * these pointers and posts the closing message, so entries appear, or the window goes, only after
 * the message loop has run. The run then sets the dates that each row carries, and the tests
 * compare the engine's objects and history with their state before. Each test therefore opens,
 * finishes and waits, in that order.
 */
#include "gui/actionlog/ActionLogWorkerCreateDate.h"
#include "gui/actionlog/ActionLogExploreOperations.h"

#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "support/MessageBoxResponder.h"

#include <functional>

namespace kez::actionlog::test {
namespace {

constexpr std::int64_t kDate1 = 1262347200; // 2010-01-01 12:00:00 UTC
constexpr std::int64_t kDate2 = 1420113600; // 2015-01-01 12:00:00 UTC

// Plays the date dialog: records what the worker hands over; the case then writes the
// user's choice and finishes it.
class CFakeDateDialogs : public CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
    // Keeps the pointers it receives instead of copying what they point to. They belong to the
    // worker, so Finish may be called only while the window of that call is still open.
    bool CreateCreateDate(CWnd* parentWindow, const UINT* finishedMessage, SCreateDateSettings* chosen,
                          std::vector<CRowFiles*>* preparedRows, bool suppressRecursion) override
    {
        ++calls;
        parent = parentWindow;
        message = finishedMessage;
        settings = chosen;
        prepared = preparedRows;
        suppressed = suppressRecursion;
        // False plays a dialog that could not be created.
        return answer;
    }

    // Writes the choice, lets date give each row its dates and posts go on (or cancel).
    void Finish(const SCreateDateSettings& choice, const std::function<void(CRowFiles&)>& date, bool goOn = true)
    {
        *settings = choice;
        // The dates are written into the worker's own rows before the message goes out, because
        // the worker reads them when it handles it. The message is posted and not sent, so nothing
        // has happened yet when Finish returns and the caller must run the loop.
        for (CRowFiles* row : *prepared)
            date(*row);
        ::PostMessageW(parent->GetSafeHwnd(), *message, goOn ? 1 : 0, 0);
    }

    bool answer = true;
    // Tests with several cases set this back to 0 before each opening.
    int calls = 0;
    CWnd* parent = nullptr;
    // Points to the message number, which is read when Finish posts and not when the dialog is
    // made.
    const UINT* message = nullptr;
    SCreateDateSettings* settings = nullptr;
    std::vector<CRowFiles*>* prepared = nullptr;
    bool suppressed = false;
};

class CreateDateWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, since it provides the serverId used for the worker type
        // below.
        ServerWorkerFixture::SetUp();
        previous = SetPreparationDialogs(&dialogs);
        workerTypes = {CDlgActionLog::GetWorkerTypeName(CActionLogWorkerCreateDate(serverId))};
    }
    void TearDown() override
    {
        // The base goes first, while the fake dialogs and bob's connection still exist. The
        // application was given bob's server as a raw pointer, so it must not be destroyed before
        // the base has finished.
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
        bob.reset();
    }

    CDlgActionLog* Open(const std::vector<CRow*>& rows, bool hideRecursion = false)
    {
        // The last argument asks for the recursion choice to be hidden, which the worker does not
        // follow in every case.
        return CActionLogWorkerCreateDate::OpenActionLog(serverId, rows, nullptr, true, nullptr, hideRecursion);
    }

    static CActionLogWorkerCreateDate* WorkerOf(CDlgActionLog* window)
    {
        // Returns null for a null window as well as for a window with another kind of worker.
        return window ? dynamic_cast<CActionLogWorkerCreateDate*>(window->GetWorker()) : nullptr;
    }

    // Opens for the rows and finishes the dialog with the dates; null when no entries came.
    CDlgActionLog* Prepare(const std::vector<CRow*>& rows, const std::function<void(CRowFiles&)>& date)
    {
        CDlgActionLog* window = Open(rows);
        // Without prepared rows Finish would have nothing to write to, so this ends early with
        // null.
        if (!window || !dialogs.prepared)
            return nullptr;
        dialogs.Finish(SCreateDateSettings{kDate1, 0, 0, 0, L"*"}, date);
        // Entries are created when the posted message is handled. Waiting for one entry per row
        // makes sure that callers can index them.
        if (!kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == rows.size(); }))
            return nullptr;
        return window;
    }

    std::vector<kez::engine::HistoryRecord> History(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        std::vector<kez::engine::HistoryRecord> history;
        // Reads from the engine as administrator and not through the worker's connection, so the
        // result does not depend on the rights of the user under test.
        EXPECT_TRUE(engine->GetHistory(admin, uuid, history, error)) << error.GetText();
        return history;
    }

    CFakeDateDialogs dialogs;
    IPreparationDialogs* previous = nullptr;
    std::unique_ptr<CKezDbServer> bob;
};

TEST_F(CreateDateWorkerTest, PreparationHandsReducedRowsAndTheSettingsToTheDialog)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID file = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    auto fileRow = Row(file, L"a.scn");
    // Columns the dialog must not see.
    fileRow->AddDateCreated(CTimeVQZA(kDate2));
    fileRow->AddColumn<unsigned short>(CRowFiles::eColOwner, 1);
    auto folderRow = Row(sub, L"sub", CRowFiles::kTypeFolder);
    // The count 7 is there to be dropped: the dialog must find a null value in its place.
    folderRow->AddFolderLinks(7);

    CDlgActionLog* window = Open({fileRow.get(), folderRow.get()});
    ASSERT_NE(window, nullptr);
    CActionLogWorkerCreateDate* worker = WorkerOf(window);
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(dialogs.calls, 1);
    // Addresses are compared, not contents. The dialog has to write straight into the worker's
    // settings and prepared rows, so a copy would lose the user's choice.
    EXPECT_EQ(dialogs.parent, window);
    EXPECT_EQ(dialogs.message, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished);
    EXPECT_EQ(dialogs.settings, &worker->GetSettings());
    // These are the values before the user has chosen anything: -1 in the second field and an
    // empty text.
    EXPECT_EQ(*dialogs.settings, (SCreateDateSettings{0, -1, 0, 0, L""}));
    EXPECT_EQ(dialogs.prepared, &worker->GetPreparedItems());
    ASSERT_EQ(dialogs.prepared->size(), 2u);

    const CRowFiles& a = *(*dialogs.prepared)[0];
    const CRowFiles& b = *(*dialogs.prepared)[1];
    EXPECT_EQ(a.GetUUID(), file);
    EXPECT_EQ(a.GetName().GetText(), L"a.scn");
    EXPECT_EQ(a.GetServerIndex(), serverId);
    // A file's folder-link count comes from the server; a folder's stays null.
    ASSERT_TRUE(a.HasColumn(CRowFiles::eColFolderLinks));
    // The selected row went in without a count added by this test, and the file lies in one
    // folder.
    EXPECT_EQ(a.GetFolderLinkCount(), 1u);
    EXPECT_FALSE(a.HasColumn(CRowFiles::eColDateCreated));
    EXPECT_FALSE(a.HasColumn(CRowFiles::eColOwner));
    EXPECT_EQ(b.GetType(), CRowFiles::kTypeFolder);
    ASSERT_TRUE(b.HasColumn(CRowFiles::eColFolderLinks));
    // The column exists but holds a null value, which HasColumn alone cannot tell apart from a
    // number. The typed cast gives access to the pointer behind it.
    const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(b.FindValue(CRowFiles::eColFolderLinks));
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->Get(), nullptr);
    // Opening adds nothing yet; entries have to wait for the dialog to finish.
    EXPECT_EQ(window->GetEntryCount(), 0u);

    // Cancelled: nothing is added and the hidden window goes.
    dialogs.Finish(
        SCreateDateSettings{}, [](CRowFiles&) {}, false);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType(workerTypes[0], windows) == 0;
    }));
    // Cancelling is the user's own choice and is not reported.
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CreateDateWorkerTest, OnlyASingleFolderOrProjectGetsTheRecursionChoiceBack)
{
    const CUUID file = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    const CUUID project = AddContainer(folder, "proj", 2);
    auto fileRow = Row(file, L"a.scn");
    auto folderRow = Row(sub, L"sub", CRowFiles::kTypeFolder);
    auto projectRow = Row(project, L"proj", CRowFiles::kTypeProject);
    struct Case
    {
        const char* name;
        std::vector<CRow*> rows;
        bool hide;
        bool suppressed;
    };
    // With hiding requested, the choice stays suppressed for a file and for two containers, and
    // comes back for exactly one folder or project. Without the request it is shown even for a
    // file.
    const Case cases[] = {
        {"one folder", {folderRow.get()}, true, false},
        {"one project", {projectRow.get()}, true, false},
        {"one file", {fileRow.get()}, true, true},
        {"two folders", {folderRow.get(), projectRow.get()}, true, true},
        {"not hidden", {fileRow.get()}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls = 0;
        CDlgActionLog* window = Open(c.rows, c.hide);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(dialogs.calls, 1);
        EXPECT_EQ(dialogs.suppressed, c.suppressed);
        // Each case cancels and waits until its window is gone, so the next opening starts with no
        // window left from the one before.
        dialogs.Finish(
            SCreateDateSettings{}, [](CRowFiles&) {}, false);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType(workerTypes[0], windows) == 0;
        }));
    }
}

TEST_F(CreateDateWorkerTest, APreparationThatCannotStartAddsNothing)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID file = AddFile("a.scn");
    auto fileRow = Row(file, L"a.scn");
    // A plain row without the file row type.
    CRow notAFile;
    struct Case
    {
        const char* name;
        std::vector<CRow*> rows;
        bool dialogMade;
        int dialogCalls;
    };
    // The number of calls tells the two failures apart. The wrong row stops the preparation before
    // the dialog is asked for, although a good row stands before it; in the second case the dialog
    // is asked for once and declines.
    const Case cases[] = {
        {"a row that is no file row", {fileRow.get(), &notAFile}, true, 0},
        {"no dialog", {fileRow.get()}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls = 0;
        dialogs.answer = c.dialogMade;
        // The returned window is not used, since it may already be on its way out. The wait below
        // checks the outcome.
        Open(c.rows);
        EXPECT_EQ(dialogs.calls, c.dialogCalls);
        // The hidden, empty window goes with the end of the preparation.
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType(workerTypes[0], windows) == 0;
        }));
    }
}

TEST_F(CreateDateWorkerTest, TheServerGoingWhileTheDialogIsOpenAddsNoEntries)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID file = AddFile("a.scn");
    auto fileRow = Row(file, L"a.scn");
    CDlgActionLog* window = Open({fileRow.get()});
    ASSERT_NE(window, nullptr);
    // The expected message still names the server, although it is no longer registered by then.
    const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
    CKezDbServers::Instance()->UnregisterServer(name);
    // The user confirms with a valid date, so the missing server is the sole reason for adding
    // nothing.
    dialogs.Finish(SCreateDateSettings{kDate1, 0, 0, 0, L"*"}, [](CRowFiles& row) { row.SetOrAddDateCreated(kDate1); });
    // The check for the server happens when the posted message is handled, so the box appears only
    // while the loop runs.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server '" + name + L"' is not available anymore!");
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType(workerTypes[0], windows) == 0;
    }));
}

TEST_F(CreateDateWorkerTest, TheRunSetsTheDatesEachRowCarries)
{
    struct Case
    {
        const char* name;
        bool folder;
        std::int64_t created; // 0: the row carries none
        std::int64_t modified;
        const wchar_t* info;
        bool succeeded;
    };
    // With both dates the text of the modification remains, as it is set last. A row without a
    // date counts as a success with an empty text if it is a file, but as a failure if it is a
    // folder. The case after that folder must still succeed, so a skipped folder does not pause
    // the run.
    const Case cases[] = {
        {"creation date", false, kDate1, 0, L"Creation date set successfully!", true},
        {"modification date", false, 0, kDate2, L"Modification date set successfully!", true},
        {"both dates", false, kDate1, kDate2, L"Modification date set successfully!", true},
        {"no date", false, 0, 0, L"", true},
        {"folder without a date", true, 0, 0, L"Not a file - skipped!", false},
        {"folder with a creation date", true, kDate1, 0, L"Creation date set successfully!", true},
    };
    std::vector<CUUID> uuids;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> selection;
    for (const Case& c : cases) {
        // The names come from the index, for example 0.scn for the first case, so they stay unique
        // in the folder.
        const std::string name = std::string(c.name) == "no date" ? "plain.scn" : std::to_string(uuids.size()) + ".scn";
        uuids.push_back(c.folder ? AddContainer(folder, "dir" + std::to_string(uuids.size()), 1) : AddFile(name));
        rows.push_back(Row(uuids.back(), kez::utils::FromUtf8(name),
                           c.folder ? CRowFiles::kTypeFolder : ServerWorkerFixture::kTypeScene));
        selection.push_back(rows.back().get());
    }
    // Taken before the run, because a date that a row does not carry must keep its old value and
    // new history entries are counted from here.
    std::vector<kez::engine::ObjectRecord> before;
    std::vector<std::size_t> historyBefore;
    for (const CUUID& uuid : uuids) {
        before.push_back(Object(uuid));
        historyBefore.push_back(History(uuid).size());
    }

    // The prepared rows are copies, so they are matched by UUID and not by address. A 0 in the
    // case adds no column at all, which differs from adding a date of 0.
    CDlgActionLog* window = Prepare(selection, [&](CRowFiles& row) {
        for (std::size_t i = 0; i < uuids.size(); ++i) {
            if (row.GetUUID() != uuids[i])
                continue;
            if (cases[i].created)
                row.SetOrAddDateCreated(cases[i].created);
            if (cases[i].modified)
                row.SetOrAddDateModified(cases[i].modified);
        }
    });
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Entry i belongs to case i, as the selection was built in the order of the cases.
        EXPECT_EQ(Info(*window, i), c.info);
        EXPECT_EQ(window->GetEntryAt(i)->GetStatus(), c.succeeded ? CDlgActionLog::eSucceeded : CDlgActionLog::eFailed);
        const kez::engine::ObjectRecord after = Object(uuids[i]);
        EXPECT_EQ(after.created, c.created ? c.created : before[i].created);
        EXPECT_EQ(after.modified, c.modified ? c.modified : before[i].modified);
        // One date entry in the history per date set.
        const std::vector<kez::engine::HistoryRecord> history = History(uuids[i]);
        // Setting both dates gives 1 + 1 = 2 new entries, and a skipped folder gives 0.
        const std::size_t set = (c.created ? 1 : 0) + (c.modified ? 1 : 0);
        ASSERT_EQ(history.size(), historyBefore[i] + set);
        // Looks at the new entries alone, which stand behind the old ones.
        for (std::size_t k = historyBefore[i]; k < history.size(); ++k)
            EXPECT_NE(history[k].changes & CVHistoryBaseTypes::eChangeDate, 0u);
    }
    // The skipped folder shows its current dates.
    const std::size_t skipped = 4;
    std::wstring shown;
    // A date of 0 has a text of its own in this column, so the comparison below needs a real date.
    ASSERT_NE(before[skipped].created, 0);
    EXPECT_EQ(CellText(*window, skipped, CRowFiles::eColDateCreated),
              ADTexterCreateDateSet().GetText(shown, before[skipped].created));
}

TEST_F(CreateDateWorkerTest, ARefusedDatePausesTheRunAndLeavesTheOtherDate)
{
    CVDBConstants::DBERROR error;
    int bobId = 0;
    ASSERT_TRUE(engine->AddUser(admin, {0, "bob", "Bob", 0, 2, {}, true}, "Bob-Passw0rd!", bobId, error))
        << error.GetText();
    const CUUID locked = AddFile("locked.scn");
    const CUUID second = AddFile("second.scn");
    // Nobody but an administrator may write them.
    ASSERT_TRUE(engine->SetRights(admin, locked, 0x111, error)) << error.GetText();
    ASSERT_TRUE(engine->SetRights(admin, second, 0x111, error)) << error.GetText();
    const kez::engine::ObjectRecord lockedBefore = Object(locked);
    const kez::engine::ObjectRecord secondBefore = Object(second);

    bob = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                         static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    ASSERT_TRUE(bob->OpenServerAny(L"Studio", L"localhost", kez::test::kPort)) << bob->GetLastErrorStr();
    ASSERT_TRUE(bob->DoLogin(L"bob", L"Bob-Passw0rd!"));
    // The administrator's connection leaves the list so that the worker runs with bob's rights.
    // The list of attached servers is then emptied, which makes its front the id of bob's server
    // after it has been added.
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    frame.attached.clear();
    ASSERT_TRUE(app->AddToAvailableServers(bob.get(), false));
    ASSERT_FALSE(frame.attached.empty());
    // Everything that follows, including Row and Open, must use bob's server and no longer the one
    // from the set-up.
    serverId = frame.attached.front();
    workerTypes = {CDlgActionLog::GetWorkerTypeName(CActionLogWorkerCreateDate(serverId))};

    auto a = Row(locked, L"locked.scn");
    auto b = Row(second, L"second.scn");
    CDlgActionLog* window = Prepare({a.get(), b.get()}, [](CRowFiles& row) {
        row.SetOrAddDateCreated(kDate1);
        row.SetOrAddDateModified(kDate2);
    });
    ASSERT_NE(window, nullptr);
    // A pause counts as a completed run here, so the outcome is read from the entries.
    ASSERT_TRUE(Run(*window));
    // Both dates were requested, but the creation date is tried first and its refusal ends the
    // work on this entry. The modification date therefore stays unchanged too, as checked below.
    EXPECT_EQ(Info(*window, 0), L"Failed to set file creation date!");
    EXPECT_EQ(ErrorCode(*window, 0), L"");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    // Paused after the refused entry.
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eNotProcessed);
    const kez::engine::ObjectRecord lockedAfter = Object(locked);
    EXPECT_EQ(lockedAfter.created, lockedBefore.created);
    EXPECT_EQ(lockedAfter.modified, lockedBefore.modified);
    // The second file was never reached, so its date is the old one.
    EXPECT_EQ(Object(second).created, secondBefore.created);
}

TEST_F(CreateDateWorkerTest, TheDateColumnsShowFromHistoryTheDateOrNA)
{
    const CUUID file = AddFile("a.scn");
    const CUUID other = AddFile("b.scn");
    auto a = Row(file, L"a.scn");
    auto b = Row(other, L"b.scn");
    // The first row gets a creation date of 0 and no modification date, the second a modification
    // date and no creation date. This separates a date of 0 from a missing column.
    CDlgActionLog* window = Prepare({a.get(), b.get()}, [&](CRowFiles& row) {
        if (row.GetUUID() == file)
            row.SetOrAddDateCreated(0);
        else
            row.SetOrAddDateModified(kDate2);
    });
    ASSERT_NE(window, nullptr);
    const SVListCtrlColumn* created = window->GetList().GetColumn(CRowFiles::eColDateCreated);
    const SVListCtrlColumn* modified = window->GetList().GetColumn(CRowFiles::eColDateModified);
    ASSERT_NE(created, nullptr);
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(created->m_strName, L"Set create date");
    EXPECT_EQ(modified->m_strName, L"Set modify date");
    EXPECT_TRUE(created->m_bSortable);

    // The text depends on the locale, so it is built with a formatter instead of being written
    // out.
    std::wstring expected;
    ADTexterDataLocaleDateTime(true, false, false, L" ", L"", L"N/A", true, true, true)
        .GetText(expected, CTimeVQZA(kDate2));
    struct Case
    {
        std::size_t entry;
        std::int32_t column;
        std::wstring text;
    };
    // A creation date of 0 reads "from history", while a date that the row does not carry reads
    // "N/A" in both columns.
    const Case cases[] = {
        {0, CRowFiles::eColDateCreated, L"from history"},
        {0, CRowFiles::eColDateModified, L"N/A"},
        {1, CRowFiles::eColDateCreated, L"N/A"},
        {1, CRowFiles::eColDateModified, expected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellText(*window, c.entry, c.column), c.text) << c.entry << " " << c.column;
}

TEST_F(CreateDateWorkerTest, TheExplorersCommandOpensTheDateDialogWhenItIsThere)
{
    // Installing replaces the global operations and returns the earlier ones, which are put back
    // at the end of the test.
    kez::explore::IExploreOperations* before = InstallActionLogExploreOperations();
    const CUUID file = AddFile("a.scn");
    auto row = Row(file, L"a.scn");
    kez::explore::SExploreOperationRequest request;
    request.operation = kez::explore::EExploreOperation::eSetCreationDate;
    request.serverId = serverId;
    request.rows = {row.get()};
    // The command counts as available here while the fake dialogs, which report themselves as
    // available, are installed.
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(request.operation));
    EXPECT_TRUE(kez::explore::OpenOrReport(request));
    EXPECT_EQ(dialogs.calls, 1);
    ASSERT_NE(dialogs.prepared, nullptr);
    EXPECT_EQ(dialogs.prepared->size(), 1u);
    // The command does not ask to hide the recursion choice, so it stays visible even for a single
    // file.
    EXPECT_FALSE(dialogs.suppressed);
    dialogs.Finish(
        SCreateDateSettings{}, [](CRowFiles&) {}, false);
    kez::explore::SetExploreOperations(before);
}

} // namespace
} // namespace kez::actionlog::test
