/*
 * Feeds pairs of source and target rows to the overwrite action log, runs the collected entries,
 * and checks the outcome both in the window's cells and in the engine's objects. Checksums and
 * sizes are compared because a success text in the window would not prove that content moved.
 * Requests made while a window is open join that window, so entry indexes follow the order of the
 * Overwrite calls. One fixture switches the console user before set-up, so that rights on a file
 * decide the outcome.
 */
#include "gui/actionlog/ActionLogOverwriteFile.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ContentWorkerFixture.h"

#include <string>
#include <vector>

namespace kez::actionlog::test {
namespace {

// The window for one request to overwrite target with source.
CDlgActionLog* Overwrite(std::uint16_t server, const CRowFiles& source, const CRowFiles& target)
{
    // Source comes first and target second. The result is handed on unchecked: null tells a caller
    // that the request was refused, and an equal pointer tells it that an open window was reused.
    return CActionLogOverwriteFile::OpenActionLog(server, &source, &target, nullptr, true, nullptr);
}

class OverwriteWorkerTest : public ContentWorkerFixture
{
};

TEST_F(OverwriteWorkerTest, ReplacesTheTargetsContentAndShowsBothFiles)
{
    // The two contents differ in length (800 and 100 bytes) and in pattern, so neither the size
    // nor the checksum check below can pass on the target's old content.
    const Bytes sourceBytes = Pattern(800, 5);
    const CUUID source = AddFileWith("source.scn", sourceBytes);
    const CUUID target = AddFileWith("target.scn", Pattern(100, 6));
    // Taken before the run because the check at the end is relative: one overwrite must add
    // exactly one history record, however many the set-up left.
    const std::size_t history = HistoryCount(target);
    // RowIn gives the source a folder while Row leaves the target without one, so one window shows
    // both the filled and the "N/A" form of the path and folder cells.
    const auto sourceRow = RowIn(source, L"source.scn", folder);
    const auto targetRow = Row(target, L"target.scn");
    CDlgActionLog* window = Overwrite(serverId, *sourceRow, *targetRow);
    ASSERT_NE(window, nullptr);
    std::wstring title;
    window->GetWindowText(title);
    // rfind with position 0 tests for a prefix: it returns 0 when the title begins with this text.
    // The server name after the quote is left open.
    EXPECT_EQ(title.rfind(L"Overwrite... (on server '", 0), 0u);
    ASSERT_EQ(window->GetEntryCount(), 1u);
    struct SCell
    {
        std::int32_t column;
        std::wstring text;
    };
    const SCell cells[] = {
        {CRowFiles::eColName, L"target.scn"},
        {CActionLogOverwriteFile::kColSourceName, L"source.scn"},
        // The folder's path "/work" without its slash; a target picked without a folder has none.
        {CActionLogOverwriteFile::kColSourcePath, L"work"},
        {CActionLogOverwriteFile::kColTargetPath, L"N/A"},
        {CActionLogOverwriteFile::kColTargetFolder, L"N/A"},
        {CActionLogOverwriteFile::kColSourceUUID, Text(source)},
        {CActionLogOverwriteFile::kColTargetUUID, Text(target)},
        {CActionLogOverwriteFile::kColSourceFolder, Text(folder)},
    };
    // Checked before Run, so these texts have to come from the request itself and not from
    // processing it.
    for (const SCell& cell : cells) {
        SCOPED_TRACE(cell.column);
        EXPECT_EQ(CellText(*window, 0, cell.column), cell.text);
    }

    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Overwrite file successful.");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_EQ(Object(target).checksum, Crc(sourceBytes));
    EXPECT_EQ(Object(target).size, sourceBytes.size());
    EXPECT_EQ(HistoryCount(target), history + 1);
    // The source must come through unchanged; equal checksums on both objects mean a copy, not a
    // swap.
    EXPECT_EQ(Object(source).checksum, Crc(sourceBytes));
}

TEST_F(OverwriteWorkerTest, RefusesTheSameFileAndFilesOfAnotherServer)
{
    const CUUID file = AddFileWith("self.scn", Pattern(10, 1));
    const CUUID other = AddFileWith("other.scn", Pattern(10, 2));
    const auto row = Row(file, L"self.scn");
    const auto otherRow = Row(other, L"other.scn");
    // A relative count again: the first refusal adds one box, and the second must leave the total
    // at before + 1.
    const std::size_t before = boxes.Count();
    EXPECT_EQ(Overwrite(serverId, *row, *row), nullptr);
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Boxes().back().text, L"Can not overwrite the file with itself");
    // A server id that is not the rows' opens nothing and says nothing.
    EXPECT_EQ(Overwrite(static_cast<std::uint16_t>(serverId + 1), *row, *otherRow), nullptr);
    EXPECT_EQ(boxes.Count(), before + 1);
    std::vector<CDlgActionLog*> windows;
    // A refused request must not leave an empty window behind either.
    EXPECT_EQ(CDlgActionLog::FindByWorkerType("CActionLogOverwriteFile", windows), 0u);
}

TEST_F(OverwriteWorkerTest, EntriesTheEngineRefusesFailAndTheRunGoesOn)
{
    ASSERT_TRUE(AddJane());
    const CUUID source = AddFileWith("source.scn", Pattern(50, 1));
    const CUUID held = AddFileWith("held.scn", Pattern(60, 2));
    const CUUID free = AddFileWith("free.scn", Pattern(70, 3));
    const CUUID sub = AddContainer(folder, "sub", CRowFiles::kTypeFolder);
    CVDBConstants::DBERROR error;
    // The lock is taken in Jane's session, so the run meets a hold that belongs to somebody else.
    // Her id returns as the last field of the error code: with id 7 the cell would read
    // "[1,0,0,7]".
    ASSERT_TRUE(engine->SetHold(jane, held, kez::engine::IServerEngine::EHold::lock, true, error)) << error.GetText();
    const auto sourceRow = Row(source, L"source.scn");
    const auto heldRow = Row(held, L"held.scn");
    const auto freeRow = Row(free, L"free.scn");
    const auto folderRow = Row(sub, L"sub", CRowFiles::kTypeFolder);
    // One reused window collects the requests.
    CDlgActionLog* window = Overwrite(serverId, *sourceRow, *heldRow);
    ASSERT_NE(window, nullptr);
    // A folder as target is accepted when the request is made and turned down when its entry is
    // processed, which is why it still counts among the three entries.
    ASSERT_EQ(Overwrite(serverId, *sourceRow, *folderRow), window);
    ASSERT_EQ(Overwrite(serverId, *sourceRow, *freeRow), window);
    ASSERT_EQ(window->GetEntryCount(), 3u);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Overwrite file NOT successful!");
    EXPECT_EQ(ErrorCode(*window, 0), L"[1,0,0," + std::to_wstring(janeId) + L"]");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(Info(*window, 1), L"File not overwritten! (Reason: Folders cannot be overwritten!)");
    // The skipped folder ends as succeeded although nothing was written, so the failed total below
    // is 1 (the held file) and not 2.
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_EQ(Info(*window, 2), L"Overwrite file successful.");
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    EXPECT_EQ(Object(held).checksum, Crc(Pattern(60, 2)));
    // The free file is processed after the failed and the skipped entry; carrying the source's 50
    // bytes shows that neither stopped the run.
    EXPECT_EQ(Object(free).checksum, Crc(Pattern(50, 1)));
}

TEST_F(OverwriteWorkerTest, TheFileColumnSortsProjectsThenFoldersThenFiles)
{
    const CUUID source = AddFileWith("source.scn", Pattern(5, 1));
    const auto sourceRow = Row(source, L"source.scn");
    // The names run against the expected order: by name alone "a.scn" would come first, so the
    // checks pass only if the kind of row outranks its name.
    const auto fileRow = Row(AddFile("a.scn"), L"a.scn");
    const auto folderRow =
        Row(AddContainer(folder, "z folder", CRowFiles::kTypeFolder), L"z folder", CRowFiles::kTypeFolder);
    const auto projectRow =
        Row(AddContainer(folder, "Z project", CRowFiles::kTypeProject), L"Z project", CRowFiles::kTypeProject);
    CDlgActionLog* window = Overwrite(serverId, *sourceRow, *fileRow);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Overwrite(serverId, *sourceRow, *folderRow), window);
    ASSERT_EQ(Overwrite(serverId, *sourceRow, *projectRow), window);
    const SVListCtrlColumn* column = window->GetList().GetColumn(CRowFiles::eColName);
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->m_bRemovable);
    // Asks the column's order directly about two entries, so the list need not be sorted and the
    // indexes stay those of insertion.
    const auto less = [&](std::size_t a, std::size_t b) {
        return column->m_ValueOrder.IsLess(window->GetEntryAt(a)->FindValue(CRowFiles::eColName),
                                           window->GetEntryAt(b)->FindValue(CRowFiles::eColName));
    };
    // Entries in the order added: the file, the folder, the project.
    EXPECT_TRUE(less(2, 1));
    EXPECT_TRUE(less(1, 0));
    // The reverse question must be false: an order that said yes both ways would not be strict and
    // could not be used for sorting.
    EXPECT_FALSE(less(0, 1));
}

class OverwriteAsPlainUserTest : public ContentWorkerFixture
{
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, so that the name is already in place when the base
        // sets things up.
        consoleUser = "paul";
        ContentWorkerFixture::SetUp();
    }
};

TEST_F(OverwriteAsPlainUserTest, AFileWithoutTheWriteBitIsNotOverwritten)
{
    const CUUID source = AddFileWith("source.scn", Pattern(50, 1));
    const CUUID closed = AddFileWith("closed.scn", Pattern(60, 2));
    const CUUID open = AddFileWith("open.scn", Pattern(70, 3));
    CVDBConstants::DBERROR error;
    // The rights of the closed and the open file differ in the single bit 0x200, so their
    // different outcomes can be put down to it. The source lacks that bit too, which shows that it
    // is needed on the target alone.
    ASSERT_TRUE(engine->SetRights(admin, closed, 0x133, error)) << error.GetText();
    ASSERT_TRUE(engine->SetRights(admin, open, 0x333, error)) << error.GetText();
    ASSERT_TRUE(engine->SetRights(admin, source, 0x133, error)) << error.GetText();
    const auto sourceRow = Row(source, L"source.scn");
    const auto closedRow = Row(closed, L"closed.scn");
    const auto openRow = Row(open, L"open.scn");
    CDlgActionLog* window = Overwrite(serverId, *sourceRow, *closedRow);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Overwrite(serverId, *sourceRow, *openRow), window);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Overwrite file NOT successful!");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(ErrorCode(*window, 0).rfind(L"[", 0), 0u);
    EXPECT_EQ(Info(*window, 1), L"Overwrite file successful.") << "reading the source is enough";
    EXPECT_EQ(Object(closed).checksum, Crc(Pattern(60, 2)));
    EXPECT_EQ(Object(open).checksum, Crc(Pattern(50, 1)));
}

TEST_F(OverwriteWorkerTest, TheExploreOperationOverwritesTheTargetRowWithTheFirstRow)
{
    // The installed operations are shared by the whole process, so the earlier ones are kept here
    // and put back at the end for whatever runs next.
    kez::explore::IExploreOperations* previous = InstallActionLogExploreOperations();
    const CUUID source = AddFileWith("source.scn", Pattern(5, 1));
    const CUUID target = AddFileWith("target.scn", Pattern(6, 2));
    const auto sourceRow = Row(source, L"source.scn");
    const auto targetRow = Row(target, L"target.scn");
    kez::explore::SExploreOperationRequest request;
    request.operation = kez::explore::EExploreOperation::eOverwriteFile;
    request.serverId = serverId;
    request.targetServerId = serverId;
    // The request holds plain pointers; the rows stay owned by the local smart pointers, which
    // must outlive its use.
    request.rows = {sourceRow.get()};
    request.targetRow = targetRow.get();
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(request.operation));
    EXPECT_TRUE(kez::explore::OpenOrReport(request));
    std::vector<CDlgActionLog*> windows;
    // OpenOrReport returns a bool and no window, so the window is looked up by its worker's type
    // name.
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogOverwriteFile", windows), 1u);
    ASSERT_EQ(windows[0]->GetEntryCount(), 1u);
    EXPECT_EQ(CellText(*windows[0], 0, CRowFiles::eColName), L"target.scn");
    EXPECT_EQ(CellText(*windows[0], 0, CActionLogOverwriteFile::kColSourceName), L"source.scn");
    kez::explore::SetExploreOperations(previous);
}

} // namespace
} // namespace kez::actionlog::test
