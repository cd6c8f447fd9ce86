/*
 * Tests of the direct copy of files from the fixture's server to other embedded servers, driven
 * through the action log window and its worker, with a fake in place of the analysis dialog. A
 * typical test sets dialogs.analyse, opens the window, pumps messages until the analysis has
 * turned the prepared rows into entries, runs them, and then compares the entry texts with what
 * the target server really holds. The analyse callback has to be set before the window opens,
 * because the entries are made from the rows and options it leaves behind. The targets, the fake
 * dialogs and the window registry are shared by the helpers of the fixture, so TearDown undoes
 * them in a fixed order. Windows opened in a loop are destroyed at the end of a pass so that the
 * next pass gets its own.
 */
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/platform/engineapi/BytesUnit.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ActionLogWork.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/ServerCopyDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/WorkerColumns.h"
#include "support/ServerDamage.h"

#include <cstring>
#include <map>
#include <optional>

namespace kez::actionlog::test {
namespace {

using CWorker = CActionLogWorkerCopyEtcRowFiles;
using kez::ui::test::RunLoopUntil;

// "Studio" (the fixture's) copies to further embedded servers of the same root, each logged in
// as the administrator with a folder "inbox".
class DeployDirectCopyTest : public ServerWorkerFixture
{
protected:
    // Holds a unique_ptr, so it can be moved but not copied. It enters the list only after its
    // server is connected, logged in and attached.
    struct STarget
    {
        // The target owns the connection while the console gets the raw pointer, so the server has
        // to be unregistered before this is destroyed.
        std::unique_ptr<CKezDbServer> connection;
        // The number under which the console attached the server. Rows store it as unsigned char,
        // so it has to stay within 0 to 255 for the comparisons in the tests to hold.
        std::uint16_t id = 0;
        CUUID inbox;
    };

    // The base goes first because AddTarget uses its app and frame. Tests that need more than one
    // target call AddTarget again themselves.
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerCopyEtcRowFiles"};
        // The fake has to be in place before a window opens. The pointer returned is the one
        // TearDown puts back.
        previousDialogs = SetPreparationDialogs(&dialogs);
        // A failed ASSERT inside AddTarget leaves only AddTarget. Without this wrapper the test
        // would go on with an empty list, and First() would call front() on it.
        ASSERT_NO_FATAL_FAILURE(AddTarget("Target"));
    }
    // The order runs from user to used: first a pending analysis, then the base fixture, then the
    // servers' registration, then the connections, and last the dialogs.
    void TearDown() override
    {
        // Ends an analysis that a test left open as cancelled, so that its window does not go on
        // waiting for a result.
        dialogs.Finish(false);
        // The condition is never true, so the loop pumps messages until its limit of 50 is used
        // up. That gives messages still queued after the cancelled analysis a chance to be handled
        // before the base is torn down.
        RunLoopUntil([] { return false; }, 50);
        ServerWorkerFixture::TearDown();
        // Unregistering comes before clear(), since the registry must not be left with a pointer
        // to a deleted connection. A test may already have unregistered a server itself; its name
        // is then passed here a second time.
        for (STarget& target : targets)
            if (target.connection)
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(target.connection.get()));
        targets.clear();
        // The fake is a member of the fixture and dies with it, so the global pointer must not
        // keep pointing there.
        SetPreparationDialogs(previousDialogs);
    }

    // Creates a server, connects and logs in, makes its inbox and attaches it to the console. Any
    // failed ASSERT returns early with the list unchanged, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void AddTarget(const char* name)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        STarget target;
        target.connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(target.connection->OpenServerAny(Wide(name), L"localhost", kez::test::kPort))
            << target.connection->GetLastErrorStr();
        ASSERT_TRUE(target.connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        // A null UUID as the parent stands for the top level of the server.
        target.inbox = target.connection->AddFolder(CUUID(), "inbox");
        ASSERT_FALSE(target.inbox.IsNull());
        // The id is not returned by the call but read from the end of frame.attached. Comparing
        // the size before and after proves that the last element is new and not the id of an
        // earlier server.
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(target.connection.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        target.id = frame.attached.back();
        // Growing the vector moves its elements, so a reference to an STarget does not survive a
        // further AddTarget. A reference to the connection object does, because only the
        // unique_ptr moves.
        targets.push_back(std::move(target));
    }
    // Needs a non-empty list, which SetUp guarantees by adding "Target".
    STarget& First() { return targets.front(); }

    // A file of the source in work with one content unit of size bytes.
    CUUID MakeFile(const std::string& name, std::size_t size, const std::vector<CUUID>& references = {},
                   std::uint16_t type = kTypeScene)
    {
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = type;
        file.references = references;
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
        // Byte i is i * 7 plus the length of the name, cut to 8 bits. For "a.scn" (5 characters)
        // that gives 5, 12, 19 and so on, and at i = 36 the sum 257 wraps to 1. Two files differ
        // in content if their sizes or name lengths do; equal size and equal name length would
        // give equal bytes.
        for (std::size_t i = 0; i < size; ++i)
            (*bytes)[i] = static_cast<std::uint8_t>(i * 7 + name.size());
        kez::engine::NewUnit unit = kez::engine::MakeBytesUnit(bytes);
        file.units.push_back(std::move(unit));
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        // An ASSERT cannot be used in a function that returns a value. After a failure the test
        // therefore goes on with whatever UUID created holds.
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // The target's own file in its inbox: other content under another UUID.
    static CUUID MakeTargetFile(STarget& target, const std::string& name, std::uint16_t type)
    {
        kez::engine::NewFileWithContent file;
        file.folder = target.inbox;
        file.name = name;
        file.type = type;
        // 64 bytes of one value differ in size and content from the files of 400 bytes and more
        // that the font test copies over them.
        file.units.push_back(kez::engine::MakeBytesUnit(std::make_shared<std::vector<std::uint8_t>>(64, 0x5A)));
        kez::engine::CreatedFile created;
        EXPECT_TRUE(target.connection->CreateFileWithContent(file, created)) << target.connection->GetLastErrorStr();
        return created.uuid;
    }
    // With position 0 as the limit rfind can match only at the very start, so it does not search
    // the rest of the text. An empty start matches any text.
    static bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

    // Adds the source folder to the fixture's plain row, which is what the prepared row later
    // returns as its folder UUID. The caller owns the row; the window is given raw pointers.
    std::unique_ptr<CRowFiles> FileRow(const CUUID& uuid, const std::wstring& name)
    {
        auto row = Row(uuid, name);
        row->AddFolderUUID(folder);
        return row;
    }
    // Opens the copy to the target (0: several), lets the analysis run and waits for entries.
    CDlgActionLog* Open(const std::vector<CRow*>& rows, std::uint16_t target, const CUUID& targetFolder,
                        std::size_t entries, std::uint32_t mode = eCopyEtcDuplicate)
    {
        // The window is returned before the analysis has produced entries, so the count is awaited
        // below by pumping messages.
        CDlgActionLog* window =
            CWorker::OpenActionLog(serverId, rows, target, targetFolder, mode, nullptr, false, nullptr);
        EXPECT_NE(window, nullptr);
        if (window) {
            // The count has to match exactly. If it does not in time, the failure is recorded but
            // the window is still returned, and the test runs on with fewer or more entries than
            // it expects.
            EXPECT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == entries; }));
        }
        return window;
    }
    // Gives null if the window's worker is of another type, so a test that gets past this also
    // knows that the right worker was created.
    static CWorker* WorkerOf(CDlgActionLog& window) { return dynamic_cast<CWorker*>(window.GetWorker()); }
    static std::wstring Progress(const CDlgActionLog& window, std::size_t entry)
    {
        return window.GetEntryAt(entry)->GetText(CDlgActionLog::eColProgress);
    }

    // Stands in for the analysis dialog. With finishAtOnce false the analysis stays open until
    // Finish is called, with makes false there is no dialog at all, and analyse edits the rows and
    // options as a user would.
    CServerCopyDialogsFake dialogs;
    IPreparationDialogs* previousDialogs = nullptr;
    // In the order of the AddTarget calls: index 0 is "Target", and in the tests that add them 1
    // is "Third" and 2 is "Fourth".
    std::vector<STarget> targets;
};

// The analysis is held open so that what the dialog was given can be inspected before any entry is
// made from it.
TEST_F(DeployDirectCopyTest, TheWindowHandsTheRowsAndTheDirectCopyDefaultsToTheAnalysis)
{
    const CUUID file = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    auto fileRow = FileRow(file, L"a.scn");
    // A column set by the caller, used below to show that a prepared row keeps such values
    // although it is a separate object.
    fileRow->AddColumn<bool>(CWorker::kColAcceptAll, true);
    auto subRow = Row(sub, L"sub", 1);
    dialogs.finishAtOnce = false;
    CDlgActionLog* window = CWorker::OpenActionLog(serverId, {fileRow.get(), subRow.get()}, First().id, First().inbox,
                                                   eCopyEtcDuplicate, nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParams().m_strProgressCaption, L"Deploy Direct Copy...");
    EXPECT_EQ(window->GetParams().m_strTitle,
              L"Deploy Direct Copy... (from '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"')");
    EXPECT_EQ(window->GetParams().m_strActionButtonText, L"&Deploy");
    EXPECT_TRUE(window->GetParams().m_bProgressColumn);
    EXPECT_FALSE(window->GetParams().m_bSkipDuplicates);
    ASSERT_TRUE(dialogs.opened.has_value());
    const CServerCopyDialogsFake::SOpened& opened = *dialogs.opened;
    CWorker* worker = WorkerOf(*window);
    ASSERT_NE(worker, nullptr);
    EXPECT_FALSE(opened.severalServers);
    // The dialog is modeless, so OpenActionLog returns while it is still open. The parent window
    // and the message id are what it is given to report its end.
    EXPECT_EQ(opened.parent, window);
    EXPECT_EQ(opened.message, CDlgActionLog::GetMessageIdModelessPreparationFinished());
    EXPECT_EQ(opened.sourceServerId, serverId);
    EXPECT_EQ(opened.targetFolder, First().inbox);
    // The addresses are compared, not the values: the dialog works on the worker's own options, so
    // a change made there needs no copying back.
    EXPECT_EQ(opened.options, &worker->GetOptions());
    // The direct copy's preferences.
    const COptionsGeneralDDC& ddc = *CKezDbManagerOptions::Instance()->GetDDCOptions();
    // Expected values are read from the preferences rather than written as literals, so the test
    // holds whatever defaults are set where it runs.
    const SServerCopyOptions& options = *opened.options;
    EXPECT_EQ(options.targetServerId, First().id);
    EXPECT_EQ(options.structureMode,
              static_cast<std::uint32_t>(ddc.GetValue<int>(COptionsGeneralDDC::idDefaultCopyMode)));
    EXPECT_EQ(options.overwrite, ddc.GetValue<bool>(COptionsGeneralDDC::idDefaultUseOverwrite));
    EXPECT_EQ(options.useSourceOwner, ddc.GetValue<bool>(COptionsGeneralDDC::idDefaultUseSourceOwner));
    EXPECT_EQ(options.overwriteCreationDate, ddc.GetValue<bool>(COptionsGeneralDDC::idDefaultOverwriteCreationDate));
    ASSERT_EQ(opened.prepared->size(), 2u);
    const CRowFiles& first = *(*opened.prepared)[0];
    EXPECT_EQ(first.GetUUID(), file);
    EXPECT_EQ(first.GetFolderUUID(), folder);
    EXPECT_TRUE(first.GetColumn<bool>(CWorker::kColAcceptAll));
    // The analysis may change or even delete the prepared rows, as the test with several servers
    // does, so they must not be the caller's objects.
    EXPECT_NE(&first, fileRow.get());
    EXPECT_EQ((*opened.prepared)[1]->GetType(), 1);
    // A second addition waits for this analysis.
    EXPECT_FALSE(worker->IsSameSource(worker));
    // A cancelled analysis closes the window. This happens through the message loop, so the loop
    // is pumped until no window of this worker type is found.
    dialogs.Finish(false);
    EXPECT_TRUE(RunLoopUntil([] {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType("CActionLogWorkerCopyEtcRowFiles", windows) == 0;
    }));
}

// Takes the same selection through three copy modes and checks both the texts shown and the values
// stored behind them.
TEST_F(DeployDirectCopyTest, EntriesCarryTheChosenOptionsAndNameTheTargetByCopyMode)
{
    const CUUID file = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    const std::wstring target = CKezDbServerBase::GetDisplayName(First().connection.get());
    struct Case
    {
        std::uint32_t copyMode;
        std::wstring to;
    };
    // The same inbox is passed each time, but mode 2 leaves it out of the text because the
    // structure is rebuilt from the top of the server. Modes 1 and 3 both name it, and mode 3 adds
    // that the structure is built below it.
    const Case cases[] = {
        {1, target + L":inbox"},
        {2, target + L": (Build original structure!)"},
        {3, target + L":inbox (Build original structure below!)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyMode);
        // The case is captured by reference and the callback is set anew in each pass, before the
        // window opens, so the analysis sees the mode of the current case.
        dialogs.analyse = [&](std::vector<CRowFiles*>& rows, SServerCopyOptions& options) {
            options.structureMode = c.copyMode;
            options.overwrite = true;
            // One option is false between two that are true, so a column that showed its
            // neighbour's value would be noticed.
            options.overwriteReferences = false;
            options.overwriteModificationDate = true;
            for (CRowFiles* row : rows) {
                row->AddColumn<unsigned>(CWorker::kColObjects, 3);
                // 3 * 1024 * 1024 is 3145728 bytes and is expected as "3.00 MB", so the display
                // counts a megabyte as 1024 * 1024 bytes.
                row->AddColumn<std::uint64_t>(CWorker::kColSize, 3 * 1024 * 1024);
            }
        };
        auto fileRow = FileRow(file, L"a.scn");
        auto subRow = Row(sub, L"sub", 1);
        CDlgActionLog* window = Open({subRow.get(), fileRow.get()}, First().id, First().inbox, 1);
        ASSERT_NE(window, nullptr);
        // The folder was expanded by the analysis: it has no entry of its own.
        ASSERT_EQ(window->GetEntryCount(), 1u);
        // "work" is the name of the source folder. Source owner and source creation date are left
        // out because this analysis does not set them and their values come from the preferences.
        const std::map<std::int32_t, std::wstring> expected = {
            {CWorker::kColObjects, L"3"},
            {CWorker::kColSize, L"3.00 MB"},
            {CWorker::kColFrom, L"work"},
            {CWorker::kColTo, c.to},
            {CWorker::kColOverwrite, L"Yes"},
            {CWorker::kColOverwriteReferences, L"No"},
            {CWorker::kColOverwriteModificationDate, L"Yes"},
        };
        for (const auto& [column, text] : expected)
            EXPECT_EQ(CellText(*window, 0, column), text) << column;
        const auto* entry = dynamic_cast<const CRowFiles*>(window->GetEntryAt(0)->GetItem());
        ASSERT_NE(entry, nullptr);
        // The action column carries a text and a mode number. A copy to another server keeps the
        // mode eCopyEtcDuplicate but is shown as "Deploy".
        EXPECT_EQ(entry->GetColumn<CTextWithUShort>(CWorker::kColAction).GetText(), L"Deploy");
        EXPECT_EQ(entry->GetColumn<CTextWithUShort>(CWorker::kColAction).GetUShort(), eCopyEtcDuplicate);
        EXPECT_EQ(entry->GetColumn<unsigned char>(CWorker::kColTargetServer), First().id);
        EXPECT_EQ(entry->GetColumn<unsigned char>(CWorker::kColCopyMode), c.copyMode);
        // The target folder stays stored in mode 2 as well, although the text of the "To" column
        // does not mention it there.
        EXPECT_EQ(entry->GetColumn<CUUID>(CWorker::kColTargetFolder), First().inbox);
        // Once the entries exist no prepared row may be left over.
        EXPECT_TRUE(WorkerOf(*window)->GetPreparedRows().empty());
        // Copies from the same source can share a window, so without this the next case could add
        // to this window and the expected count of 1 would fail.
        window->DestroyWindow();
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// A duplicate with all references on one server is analysed by the same dialog; the window's
// mode tells it which.
TEST_F(DeployDirectCopyTest, ADuplicateWithAllReferencesIsAnalysedBeforeItsEntriesAreMade)
{
    const CUUID file = AddFile("a.scn");
    auto fileRow = FileRow(file, L"a.scn");
    dialogs.finishAtOnce = false;
    // Source and target server are the same here. The mode alone makes the window a duplicate
    // instead of a deployment.
    CDlgActionLog* window = CWorker::OpenActionLog(serverId, {fileRow.get()}, serverId, folder,
                                                   eCopyEtcDuplicateAllReferences, nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(dialogs.opened.has_value());
    EXPECT_FALSE(dialogs.opened->severalServers);
    EXPECT_EQ(dialogs.opened->parent, window);
    // The action mode is a set of bits, so a single flag is tested rather than the whole value.
    EXPECT_NE(window->GetActionMode() & CDlgActionLog::eModeDuplicateWithReferences, 0u);
    EXPECT_EQ(window->GetParams().m_strTitle,
              L"Duplicate... (on server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"')");
    // While the dialog is open the window stays empty. The entry appears only after Finish has
    // been called and its message handled.
    EXPECT_EQ(window->GetEntryCount(), 0u);
    dialogs.Finish();
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 1u; }));
    const auto* entry = dynamic_cast<const CRowFiles*>(window->GetEntryAt(0)->GetItem());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetColumn<CTextWithUShort>(CWorker::kColAction).GetText(), L"Duplicate with references");
    ASSERT_TRUE(Run(*window));
    // The copy goes into the folder that already holds "a.scn", so it gets the suffix "(1)"
    // instead of replacing the file.
    EXPECT_EQ(Info(*window, 0), L"Duplicated successfully! (Renamed to 'a.scn(1)')");
}

TEST_F(DeployDirectCopyTest, ColumnsDependOnTheNumberOfTargets)
{
    // The workers are built without a window, since the column definitions depend only on how a
    // worker was constructed.
    CWorker one(serverId, First().id);
    const ColumnTable oneTarget = {{2, L"File", 200},
                                   {1, L"UUID", 230},
                                   {4712, L"Objects", 55},
                                   {4713, L"Size", 70},
                                   {4716, L"From", 130},
                                   {4715, L"To", 130},
                                   {4719, L"Overwrite", 55},
                                   {4720, L"Overwrite references", 70},
                                   {4721, L"Source owner?", 55},
                                   {4722, L"Source creation Date", 55},
                                   {4723, L"Source modifcation date", 55},
                                   {25, L"UUID of source folder", 230},
                                   {4714, L"UUID of target folder", 230}};
    EXPECT_EQ(ColumnsOf(one), oneTarget);
    // A target id of 0 means several servers. The table then shrinks from 13 columns to 9: object
    // count, size and both folder UUIDs are gone, and "To" grows from 130 to 180.
    CWorker several(serverId, 0);
    const ColumnTable severalTargets = {{2, L"File", 200},
                                        {1, L"UUID", 230},
                                        {4716, L"From", 130},
                                        {4715, L"To", 180},
                                        {4719, L"Overwrite", 55},
                                        {4720, L"Overwrite references", 70},
                                        {4721, L"Source owner", 55},
                                        {4722, L"Source creation Date", 55},
                                        {4723, L"Source modifcation date", 55}};
    EXPECT_EQ(ColumnsOf(several), severalTargets);
    EXPECT_EQ(one.GetWorkerName(), L"DeployDirectCopyOfFiles");
    EXPECT_FALSE(one.NeedsWorkerSession());
    EXPECT_TRUE(one.IsPreparationModeless());
    // Copies from the same source share a window while no analysis waits.
    EXPECT_TRUE(one.IsSameSource(&several));
    // A worker whose source and target are one server duplicates instead of deploying, so it gets
    // no shared window although the source matches.
    const CWorker same(serverId, serverId);
    EXPECT_FALSE(one.IsSameSource(&same));
}

TEST_F(DeployDirectCopyTest, WithoutTheAnalysisDialogNothingIsAdded)
{
    const CUUID file = AddFile("a.scn");
    auto fileRow = FileRow(file, L"a.scn");
    dialogs.makes = false;
    // Starts with a value other than the expected one, so that a call that leaves the result
    // untouched is noticed.
    int result = -1;
    EXPECT_EQ(CWorker::OpenActionLog(serverId, {fileRow.get()}, First().id, First().inbox, eCopyEtcDuplicate, nullptr,
                                     false, nullptr, &result),
              nullptr);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(boxes.Last().text, CWorker::kNotAvailable);
    // Returning null is not enough: a window made before the dialog was asked for has to disappear
    // too, which can take some turns of the message loop.
    EXPECT_TRUE(RunLoopUntil([] {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType("CActionLogWorkerCopyEtcRowFiles", windows) == 0;
    }));
}

TEST_F(DeployDirectCopyTest, AFileIsCopiedWithWhatItReferencesAndTheProgressCountsEachObject)
{
    // The texture is made first because the scene needs its UUID as a reference. The row list
    // names only the scene.
    const CUUID texture = MakeFile("wood.tex", 2000);
    const CUUID scene = MakeFile("a.scn", 5000, {texture});
    dialogs.analyse = [](std::vector<CRowFiles*>& rows, SServerCopyOptions& options) {
        options.structureMode = CVDBConstants::eServerCopyToTargetFolderOnly;
        // The count from the analysis is the number after "of" in the progress text. Here it is 2,
        // the scene and its texture.
        rows.front()->AddColumn<unsigned>(CWorker::kColObjects, 2);
    };
    auto row = std::make_unique<CRowFiles>(serverId, scene, L"a.scn", kTypeScene, 5000, false);
    row->AddFolderUUID(folder);
    CDlgActionLog* window = Open({row.get()}, First().id, First().inbox, 1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Deploy Direct Copy successful!");
    EXPECT_EQ(ErrorCode(*window, 0), L"");
    EXPECT_EQ(Progress(*window, 0), L"2 of 2");
    // The last object copied, its type and the bytes so far.
    const std::wstring info = window->GetEntryAt(0)->GetText(CDlgActionLog::eColProgressInfo);
    // Only the piece between the type and the bytes is compared, so the test does not depend on
    // which object came last or how its size is written.
    EXPECT_NE(info.find(L");  "), std::wstring::npos) << info;
    EXPECT_EQ(window->GetFailedLastRun(), 0u);
    CKezDbServer& target = *First().connection;
    const CUUID copy = target.GetUuid(First().inbox, "a.scn");
    ASSERT_FALSE(copy.IsNull()) << target.GetLastErrorStr();
    // The checksums are read over each server's own connection, which compares the stored content
    // of both sides and not just the entry's success text.
    EXPECT_EQ(CVDBFile(&target).GetCheckSum(copy), CVDBFile(connection.get()).GetCheckSum(scene));
    // No row named the texture; it is on the target only because the scene references it.
    EXPECT_FALSE(target.GetUuid(First().inbox, "wood.tex").IsNull());
    // Independent servers copy on the console's own connections, decided once.
    CWorker* worker = WorkerOf(*window);
    // The state starts as 0xFF, undecided, and the first copy sets it. A count of 0 below means
    // that no special session was opened.
    EXPECT_EQ(worker->GetSpecialSessionState(), 1);
    EXPECT_EQ(worker->GetSpecialSessionCount(), 0u);
}

TEST_F(DeployDirectCopyTest, AFailedCopyShowsTheTargetsReasonAndTheProgressStaysAtZero)
{
    // An object the source does not hold: the copy fails on the target side.
    const CUUID gone(4242);
    // Only the first row gets an object count. The second stays without one, so both forms of the
    // progress text are covered.
    dialogs.analyse = [](std::vector<CRowFiles*>& rows, SServerCopyOptions&) {
        rows.front()->AddColumn<unsigned>(CWorker::kColObjects, 2);
    };
    auto goneRow = FileRow(gone, L"gone.scn");
    auto plainRow = FileRow(CUUID(4243), L"other.scn");
    CDlgActionLog* window = Open({goneRow.get(), plainRow.get()}, First().id, First().inbox, 2);
    ASSERT_NE(window, nullptr);
    // Run being true means that the run came to its end, not that the copies succeeded: both
    // entries fail here.
    ASSERT_TRUE(Run(*window));
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Info(*window, i).rfind(L"Deploy Direct Copy NOT successful! (Reason: ", 0), 0u) << Info(*window, i);
        EXPECT_FALSE(ErrorCode(*window, i).empty());
    }
    // "0 of" the analysed count; without a count the bare number.
    EXPECT_EQ(Progress(*window, 0), L"0 of 2");
    EXPECT_EQ(Progress(*window, 1), L"0");
    EXPECT_EQ(window->GetFailedLastRun(), 2u);
}

TEST_F(DeployDirectCopyTest, TheTargetsRefusalShowsOnItsEntryAndTheRunGoesOn)
{
    const CUUID refused = MakeFile("refused.scn", 100);
    const CUUID copied = MakeFile("copied.scn", 100);
    dialogs.analyse = [](std::vector<CRowFiles*>&, SServerCopyOptions& options) {
        options.structureMode = CVDBConstants::eServerCopyToTargetFolderOnly;
    };
    // The target already holds a folder named like the first file.
    ASSERT_FALSE(First().connection->AddFolder(First().inbox, "refused.scn").IsNull());
    // The refused file comes first on purpose. If it were last, the test could not show that the
    // run goes on after a failure.
    auto first = FileRow(refused, L"refused.scn");
    auto second = FileRow(copied, L"copied.scn");
    CDlgActionLog* window = Open({first.get(), second.get()}, First().id, First().inbox, 2);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0).rfind(L"Deploy Direct Copy NOT successful! (Reason: ", 0), 0u) << Info(*window, 0);
    EXPECT_FALSE(ErrorCode(*window, 0).empty());
    EXPECT_EQ(Info(*window, 1), L"Deploy Direct Copy successful!");
    EXPECT_EQ(window->GetFailedLastRun(), 1u);
}

// Three fonts meet files of the same names but other UUIDs on the target, first without and then
// with permission to overwrite.
TEST_F(DeployDirectCopyTest, FontsWhoseNamesAreTakenOnTheTargetAreOverwrittenWhenAsked)
{
    constexpr std::uint16_t kTypeFont = 148;
    const std::vector<std::string> names = {"Serif.fnt", "Sans.fnt", "Mono.fnt"};
    std::vector<CUUID> fonts;
    std::vector<CUUID> theirs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        fonts.push_back(MakeFile(names[i], 400 + 100 * i, {}, kTypeFont));
        theirs.push_back(MakeTargetFile(First(), names[i], kTypeFont));
    }
    CKezDbServer& target = *First().connection;
    // Taken before any copy, so that the last check can tell that the overwriting pass really
    // changed the file.
    const CCRC64 theirSum = CVDBFile(&target).GetCheckSum(theirs.front());
    // The pass that keeps the files has to come first. After overwriting, the contents would be
    // equal and the check that the checksums differ could no longer hold.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        dialogs.analyse = [&](std::vector<CRowFiles*>&, SServerCopyOptions& options) {
            options.structureMode = CVDBConstants::eServerCopyToTargetFolderOnly;
            options.overwrite = overwrite;
        };
        std::vector<std::unique_ptr<CRowFiles>> rows;
        // The window takes raw pointers, while rows keeps the objects alive until the end of the
        // pass.
        std::vector<CRow*> pointers;
        for (std::size_t i = 0; i < names.size(); ++i) {
            rows.push_back(std::make_unique<CRowFiles>(serverId, fonts[i], Wide(names[i].c_str()), kTypeFont,
                                                       400 + 100 * i, false));
            rows.back()->AddFolderUUID(folder);
            pointers.push_back(rows.back().get());
        }
        CDlgActionLog* window = Open(pointers, First().id, First().inbox, names.size());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const CCRC64 sum = CVDBFile(&target).GetCheckSum(theirs[i]);
            if (overwrite) {
                EXPECT_EQ(Info(*window, i), L"Deploy Direct Copy successful!");
                // The content now equals the source's, yet it is read under the target's own UUID:
                // overwriting replaces the content and not the identity.
                EXPECT_EQ(sum, CVDBFile(connection.get()).GetCheckSum(fonts[i]));
            } else {
                EXPECT_TRUE(StartsWith(Info(*window, i), L"Deploy Direct Copy NOT successful! (Reason: "))
                    << Info(*window, i);
                EXPECT_NE(Info(*window, i).find(L"; nothing was copied)"), std::wstring::npos) << Info(*window, i);
                EXPECT_FALSE(ErrorCode(*window, i).empty());
                EXPECT_NE(sum, CVDBFile(connection.get()).GetCheckSum(fonts[i]));
            }
            // The file there keeps its UUID; none is made under the source's.
            EXPECT_EQ(target.GetUuid(First().inbox, names[i].c_str()), theirs[i]);
            // A type of 0 means that the server has no object under this UUID.
            EXPECT_EQ(target.GetTypeEx(fonts[i]), 0);
        }
        EXPECT_EQ(window->GetFailedLastRun(), overwrite ? 0u : names.size());
        // Still three files, so neither pass put a renamed copy next to an existing one.
        EXPECT_EQ(target.GetFileCount(First().inbox), static_cast<int>(names.size()));
        window->DestroyWindow();
    }
    EXPECT_NE(CVDBFile(&target).GetCheckSum(theirs.front()), theirSum);
}

// The server diff copies to the target's top level and rebuilds the original structure there.
TEST_F(DeployDirectCopyTest, AFailedCopyLeavesNothingOnTheTargetAndItsEntrySaysSo)
{
    const CUUID part = MakeFile("part.tex", 300);
    // The reference matters: the part is copied before the damaged file fails, so there is
    // something to remove again.
    const CUUID damaged = MakeFile("damaged.scn", 900, {part});
    kez::test::ServerDamage damage("Studio");
    // Makes the stored checksum disagree with the content on the source server, so the copy fails
    // on this file after its reference has gone through.
    ASSERT_TRUE(damage.ChecksumDiffersFromContent(damaged)) << damage.Failure();
    // A size without content.
    const CUUID declared = AddFile("declared.scn");
    struct Case
    {
        const char* label;
        std::uint32_t copyMode;
        bool intoInbox;
        std::wstring damagedNote;
        std::wstring declaredNote;
    };
    // The notes count what was made before the failure. Into the inbox, the damaged file had only
    // its part copied (1) and the declared file nothing. From the top, the folder "work" is made
    // first and counts too: 2 for the damaged file, the folder and the part, and 1 for the
    // declared file, the folder alone.
    const Case cases[] = {
        {"into the target folder", CVDBConstants::eServerCopyToTargetFolderOnly, true,
         L"; the object copied before was removed again)", L"; nothing was copied)"},
        {"rebuilding the original structure from the top", CVDBConstants::eServerCopyRebuildOriginalStructure, false,
         L"; the 2 objects copied before were removed again)", L"; the object copied before was removed again)"},
    };
    CKezDbServer& target = *First().connection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.analyse = [&](std::vector<CRowFiles*>&, SServerCopyOptions& options) {
            options.structureMode = c.copyMode;
        };
        auto damagedRow = FileRow(damaged, L"damaged.scn");
        auto declaredRow = FileRow(declared, L"declared.scn");
        // A null target folder stands for the top level, where the original structure is rebuilt.
        CDlgActionLog* window =
            Open({damagedRow.get(), declaredRow.get()}, First().id, c.intoInbox ? First().inbox : CUUID(), 2);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        const std::wstring notes[] = {c.damagedNote, c.declaredNote};
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const std::wstring info = Info(*window, i);
            EXPECT_TRUE(StartsWith(info, L"Deploy Direct Copy NOT successful! (Reason: ")) << info;
            EXPECT_NE(info.find(notes[i]), std::wstring::npos) << info;
            EXPECT_FALSE(ErrorCode(*window, i).empty());
        }
        EXPECT_EQ(window->GetFailedLastRun(), 2u);
        // Neither the two files nor the reference may remain, since leftovers would also change
        // the counts in the next case.
        for (const CUUID& uuid : {part, damaged, declared})
            EXPECT_EQ(target.GetTypeEx(uuid), 0);
        EXPECT_EQ(target.GetFileCount(First().inbox), 0);
        // The folder made to rebuild the structure has to be gone as well, not only the files in
        // it.
        EXPECT_TRUE(target.GetUuid(CUUID(), "work", 3).IsNull());
        window->DestroyWindow();
    }
}

// A copy the target keeps (its UUID there, not overwritten) whose content is another than the
// source's: the entry fails its checksum, and the target's object stays as it was.
TEST_F(DeployDirectCopyTest, AKeptCopyOfOtherContentFailsItsChecksum)
{
    const CUUID file = MakeFile("a.scn", 500);
    CKezDbServer& target = *First().connection;
    // The passes build on each other: the first puts the file on the target, the second finds it
    // there under the same UUID after the source has changed.
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "first copy" : "kept");
        // Replaces the source's 500 bytes with 300 bytes of another value, so the target's copy is
        // out of date before the second pass.
        if (!overwrite) {
            std::vector<kez::engine::NewUnit> units;
            units.push_back(kez::engine::MakeBytesUnit(std::make_shared<std::vector<std::uint8_t>>(300, 0x11)));
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(engine->WriteUnits(admin, file, units, std::nullopt, {}, error)) << error.GetText();
        }
        dialogs.analyse = [&](std::vector<CRowFiles*>&, SServerCopyOptions& options) {
            options.structureMode = CVDBConstants::eServerCopyToTargetFolderOnly;
            options.overwrite = overwrite;
        };
        auto row = FileRow(file, L"a.scn");
        // Compared only in the second pass; in the first the target does not have the file yet.
        const CCRC64 before = CVDBFile(&target).GetCheckSum(file);
        CDlgActionLog* window = Open({row.get()}, First().id, First().inbox, 1);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        if (overwrite) {
            EXPECT_EQ(Info(*window, 0), L"Deploy Direct Copy successful!");
        } else {
            // Keeping the target's object is not reported as a success: the two checksums are
            // compared, and a difference fails the entry.
            EXPECT_EQ(Info(*window, 0), L"Deploy Direct Copy NOT successful! (Reason: Checksum differs)");
            EXPECT_EQ(ErrorCode(*window, 0), L"Checksum mismatch");
            EXPECT_EQ(CVDBFile(&target).GetCheckSum(file), before);
            EXPECT_NE(CVDBFile(&target).GetCheckSum(file), CVDBFile(connection.get()).GetCheckSum(file));
        }
        window->DestroyWindow();
    }
}

TEST_F(DeployDirectCopyTest, SpecialSessionsAreDecidedOnceAndOnlyForDeployPartners)
{
    // The UUID belongs to no file, which does not matter because the window is never run; only its
    // worker is asked for sessions.
    auto row = FileRow(CUUID(4242), L"gone.scn");
    CDlgActionLog* window = Open({row.get()}, First().id, First().inbox, 1);
    ASSERT_NE(window, nullptr);
    CWorker* worker = WorkerOf(*window);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->GetSpecialSessionState(), 0xFF);
    // Independent servers copy on the console's own connections.
    CKezDbServerBase* source = nullptr;
    CKezDbServerBase* target = nullptr;
    ASSERT_TRUE(worker->GetDeployDirectCopySessions(&source, &target, connection.get(), First().connection.get(),
                                                    serverId, First().id, window));
    EXPECT_EQ(source, connection.get());
    EXPECT_EQ(target, First().connection.get());
    // Kept to show that the second request for the same servers leaves the decision as it is.
    const std::uint8_t decided = worker->GetSpecialSessionState();
    EXPECT_NE(decided, 0xFF);
    EXPECT_EQ(worker->GetSpecialSessionCount(), 0u);
    // Without this the second call would be refused, because the first one filled both pointers.
    source = target = nullptr;
    ASSERT_TRUE(worker->GetDeployDirectCopySessions(&source, &target, connection.get(), First().connection.get(),
                                                    serverId, First().id, window));
    EXPECT_EQ(worker->GetSpecialSessionState(), decided);
    EXPECT_EQ(worker->GetSpecialSessionCount(), 0u);
    // Sessions handed in already set are refused.
    KezDebug::GetRecordingErrorReportUi().Reset();
    EXPECT_FALSE(worker->GetDeployDirectCopySessions(&source, &target, connection.get(), First().connection.get(),
                                                     serverId, First().id, window));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

TEST_F(DeployDirectCopyTest, ARunningCopyBlocksItsServersAndOnlyThose)
{
    ASSERT_NO_FATAL_FAILURE(AddTarget("Third"));
    ASSERT_NO_FATAL_FAILURE(AddTarget("Fourth"));
    auto row = FileRow(CUUID(4242), L"gone.scn");
    CDlgActionLog* window = Open({row.get()}, First().id, First().inbox, 1);
    ASSERT_NE(window, nullptr);
    // It is given no window or worker. Its answers still follow the open window, through the state
    // of the cancel button and the worker's servers.
    CActionLogWork work;
    EXPECT_FALSE(work.IsDirectDeployCopyRunning(serverId));
    // A run disables the cancel button until its end.
    window->GetCancelButton().EnableWindow(FALSE);
    EXPECT_TRUE(work.IsDirectDeployCopyRunning(serverId));
    EXPECT_TRUE(work.IsDirectDeployCopyRunning(First().id));
    // "Third" is attached but takes no part in this copy, so it must not be blocked by it.
    EXPECT_FALSE(work.IsDirectDeployCopyRunning(targets[1].id));
    // A copy to several servers counts the targets its entries still wait for.
    CWorker* worker = WorkerOf(*window);
    worker->SetTargetServerId(0);
    // The same server is added twice, as for two entries. The waiting count goes from 2 to 1 with
    // the first removal, so the server is still blocked, and to 0 with the second, which releases
    // it.
    worker->AddTargetServerItem(targets[2].id);
    worker->AddTargetServerItem(targets[2].id);
    EXPECT_TRUE(work.IsDirectDeployCopyRunning(targets[2].id));
    worker->RemoveTargetServerItem(targets[2].id);
    EXPECT_TRUE(worker->HasTargetServer(targets[2].id));
    worker->RemoveTargetServerItem(targets[2].id);
    EXPECT_FALSE(worker->HasTargetServer(targets[2].id));
    EXPECT_FALSE(work.IsDirectDeployCopyRunning(targets[2].id));
    // With the button enabled again the source counts as free too, so the end of the run is
    // recognised by the button alone.
    window->GetCancelButton().EnableWindow(TRUE);
    EXPECT_FALSE(work.IsDirectDeployCopyRunning(serverId));
    worker->SetTargetServerId(First().id);
}

TEST_F(DeployDirectCopyTest, ACopyToSeveralServersFailsTheEntriesOfAServerThatWent)
{
    ASSERT_NO_FATAL_FAILURE(AddTarget("Third"));
    ASSERT_NO_FATAL_FAILURE(AddTarget("Fourth"));
    const CUUID file = MakeFile("a.scn", 100);
    // The analysis makes one row per chosen server.
    dialogs.analyse = [&](std::vector<CRowFiles*>& rows, SServerCopyOptions& options) {
        options.structureMode = CVDBConstants::eServerCopyRebuildOriginalStructure;
        std::vector<CRowFiles*> multiplied;
        for (CRowFiles* row : rows) {
            for (const STarget& target : targets) {
                // Clone returns a more general type, hence the cast. The clones pass to the list,
                // which holds plain pointers.
                auto* copy = static_cast<CRowFiles*>(row->Clone());
                copy->AddColumn<unsigned char>(CWorker::kColTargetServer, static_cast<unsigned char>(target.id));
                multiplied.push_back(copy);
            }
            // The original row is replaced by its clones and leaves the list, so it has to be
            // deleted here.
            delete row;
        }
        rows = multiplied;
    };
    auto fileRow = FileRow(file, L"a.scn");
    CDlgActionLog* window =
        CWorker::OpenActionLog(serverId, {fileRow.get()}, 0, CUUID(), eCopyEtcDuplicate, nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    // The fake ends this analysis by itself, so the test reads the record in last and not the one
    // of an open dialog.
    ASSERT_TRUE(dialogs.last && dialogs.last->severalServers);
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 3u; }));
    CWorker* worker = WorkerOf(*window);
    for (std::size_t i = 0; i < 3; ++i) {
        // Every entry has registered its server as still awaited, which is what keeps that server
        // blocked during a run.
        EXPECT_TRUE(worker->HasTargetServer(targets[i].id));
        EXPECT_EQ(CellText(*window, i, CWorker::kColTo),
                  CKezDbServerBase::GetDisplayName(targets[i].connection.get()) + L": (Build original structure!)");
    }
    // "Third" goes before the run.
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(targets[1].connection.get()));
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 1), L"Target Server not available anymore!");
    // The others got the file in its own folder's path.
    for (const std::size_t i : {0u, 2u}) {
        EXPECT_EQ(Info(*window, i), L"Deploy Direct Copy successful!") << i;
        // The structure is rebuilt from the top, so the file is looked up inside a folder "work"
        // that the copy itself had to make.
        const CUUID work = targets[i].connection->GetUuid(CUUID(), "work");
        EXPECT_FALSE(work.IsNull()) << i;
        EXPECT_FALSE(targets[i].connection->GetUuid(work, "a.scn").IsNull()) << i;
        EXPECT_FALSE(worker->HasTargetServer(targets[i].id)) << i;
    }
    // The entry of the server that went still waits.
    EXPECT_TRUE(worker->HasTargetServer(targets[1].id));
}

// The explorer's paste, drop and Deploy command of files of another server all arrive as
// this request.
TEST_F(DeployDirectCopyTest, TheExplorersDeployRequestOpensTheCopyWindow)
{
    using kez::explore::EExploreOperation;
    // The handler installed before is returned and put back at the end, since the explorer
    // operations are shared beyond this test.
    kez::explore::IExploreOperations* previous = InstallActionLogExploreOperations();
    const CUUID file = AddFile("a.scn");
    auto fileRow = FileRow(file, L"a.scn");
    struct Case
    {
        const char* label;
        std::uint16_t targetServer;
        CUUID targetFolder;
        bool opens;
        bool severalServers;
    };
    const Case cases[] = {
        {"paste or drop into a folder of another server", First().id, First().inbox, true, false},
        {"the Deploy command asks for the servers", 0, CUUID(), true, true},
        {"the same server is no direct copy", serverId, folder, false, false},
    };
    // The servers chosen for a copy to several: the one target.
    dialogs.analyse = [&](std::vector<CRowFiles*>& rows, SServerCopyOptions& options) {
        if (options.targetServerId == 0)
            for (CRowFiles* row : rows)
                row->AddColumn<unsigned char>(CWorker::kColTargetServer, static_cast<unsigned char>(First().id));
    };
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(EExploreOperation::eDeployDirectCopy));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the record of the previous case, which would otherwise pass for a dialog opened
        // by this one.
        dialogs.last.reset();
        kez::explore::SExploreOperationRequest request;
        request.operation = EExploreOperation::eDeployDirectCopy;
        request.serverId = serverId;
        request.rows = {fileRow.get()};
        request.targetServerId = c.targetServer;
        request.targetFolder = c.targetFolder;
        EXPECT_EQ(kez::explore::OpenOrReport(request), c.opens);
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType("CActionLogWorkerCopyEtcRowFiles", windows);
        // A refused request must leave no trace: neither an analysis nor an empty window.
        if (!c.opens) {
            EXPECT_FALSE(dialogs.last.has_value());
            EXPECT_TRUE(windows.empty());
            continue;
        }
        // Exactly one window also proves that the one from the previous case is gone.
        ASSERT_EQ(windows.size(), 1u);
        CWorker* worker = WorkerOf(*windows[0]);
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(worker->GetTargetServerId(), c.targetServer);
        EXPECT_EQ(worker->GetTargetFolder(), c.targetFolder);
        ASSERT_TRUE(dialogs.last.has_value());
        EXPECT_EQ(dialogs.last->severalServers, c.severalServers);
        ASSERT_TRUE(RunLoopUntil([&] { return windows[0]->GetEntryCount() == 1u; }));
        // The next case counts the windows again, so this one must not stay open.
        windows[0]->DestroyWindow();
    }
    // Without the analysis dialog the command is unavailable.
    CNoPreparationDialogs none;
    // Both commands that need the analysis ask for the dialogs now installed, so exchanging them
    // is enough to change their availability.
    SetPreparationDialogs(&none);
    EXPECT_FALSE(kez::explore::GetExploreOperations().IsAvailable(EExploreOperation::eDeployDirectCopy));
    EXPECT_FALSE(kez::explore::GetExploreOperations().IsAvailable(EExploreOperation::eDuplicateAllReferences));
    // none is a local object, so the pointer to it has to be replaced before the test body ends.
    SetPreparationDialogs(&dialogs);
    kez::explore::SetExploreOperations(previous);
}

} // namespace
} // namespace kez::actionlog::test
