/*
 * Runs the verify/restore worker on stored files in different states and checks, entry by entry,
 * the message, the status and the content left on the server. The cases build files through the
 * fixture, damage the stored bytes or narrow the rights, open the action log window for the rows
 * and let Run play it to the end. Entries come out in the order of the rows, so an index names the
 * same object in both. One case takes the explorer's way in instead, through the installed
 * operations, and stops at the opened window.
 */
#include "gui/actionlog/ActionLogWorkerRestoreRowFiles.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ContentWorkerFixture.h"

#include <string>
#include <vector>

namespace kez::actionlog::test {
namespace {

class VerifyRestoreWorkerTest : public ContentWorkerFixture
{
};

TEST_F(VerifyRestoreWorkerTest, VerifiesSoundFilesRestoresDamagedOnesAndTellsTheRest)
{
    const Bytes earlier = Pattern(500, 1);
    const CUUID healthy = AddFileWith("healthy.scn", Pattern(300, 2));
    const CUUID restorable = AddFileWith("restorable.scn", earlier);
    // Only this file gets a second write, so it has 500 earlier bytes behind its 400 current ones.
    // The file lost is written once and has nothing to fall back on after the damage.
    ASSERT_NO_FATAL_FAILURE(Write(restorable, Pattern(400, 3)));
    const CUUID lost = AddFileWith("lost.scn", Pattern(200, 4));
    const CUUID sub = AddContainer(folder, "sub", CRowFiles::kTypeFolder);
    const CUUID project = AddContainer(folder, "show", CRowFiles::kTypeProject);
    std::string failure;
    for (const CUUID& file : {restorable, lost})
        ASSERT_TRUE(kez::test::DamageStoredContent("Studio", file, kez::test::EContentDamage::alterBytes, failure))
            << failure;
    // Counted before the run, to show later that verifying a sound file adds no history entry.
    const std::size_t healthyHistory = HistoryCount(healthy);

    const auto healthyRow = Row(healthy, L"healthy.scn");
    const auto restorableRow = Row(restorable, L"restorable.scn");
    const auto lostRow = Row(lost, L"lost.scn");
    const auto folderRow = Row(sub, L"sub", CRowFiles::kTypeFolder);
    const auto projectRow = Row(project, L"show", CRowFiles::kTypeProject);
    CDlgActionLog* window = CActionLogWorkerRestoreRowFiles::OpenActionLog(
        serverId, {healthyRow.get(), restorableRow.get(), lostRow.get(), folderRow.get(), projectRow.get()}, nullptr,
        true, nullptr);
    ASSERT_NE(window, nullptr);
    std::wstring title;
    window->GetWindowText(title);
    EXPECT_EQ(title.rfind(L"Verify/restore... (on server '", 0), 0u);
    ASSERT_EQ(window->GetEntryCount(), 5u);
    // Taken after the opening, so the comparison at the end covers just the boxes of the run.
    const std::size_t boxesBefore = boxes.Count();
    ASSERT_TRUE(Run(*window));

    struct SExpected
    {
        const wchar_t* info;
        CDlgActionLog::EStatus status;
    };
    // Folders and projects are passed over with a reason and still count as succeeded, which is
    // why five entries give a failed total of 1.
    const SExpected expected[] = {
        {L"Verified/restored successfully!", CDlgActionLog::eSucceeded},
        {L"Verified/restored successfully!", CDlgActionLog::eSucceeded},
        {L"Restore failed!", CDlgActionLog::eFailed},
        {L"Not restored! (Reason: Folders cannot be restored!)", CDlgActionLog::eSucceeded},
        {L"Not restored! (Reason: Projects cannot be restored!)", CDlgActionLog::eSucceeded},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Info(*window, i), expected[i].info);
        EXPECT_EQ(window->GetEntryAt(i)->GetStatus(), expected[i].status);
    }
    // The short error text: the message, then the four codes.
    const std::wstring code = ErrorCode(*window, 2);
    EXPECT_NE(code.find(L"no earlier content"), std::wstring::npos) << std::string(code.begin(), code.end());
    EXPECT_NE(code.find(L" - Error code = ["), std::wstring::npos) << std::string(code.begin(), code.end());
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    EXPECT_EQ(boxes.Count(), boxesBefore) << "a failure asks nothing";

    // The sound file is unchanged, the restorable one holds its earlier content again.
    EXPECT_EQ(HistoryCount(healthy), healthyHistory);
    EXPECT_EQ(Object(restorable).checksum, Crc(earlier));
    EXPECT_EQ(Object(restorable).size, earlier.size());
}

TEST_F(VerifyRestoreWorkerTest, TheExploreOperationOpensItForTheRows)
{
    // The installed operations are shared beyond this case, so the previous ones are kept and put
    // back at its end.
    kez::explore::IExploreOperations* previous = InstallActionLogExploreOperations();
    const CUUID file = AddFileWith("one.scn", Pattern(10, 1));
    const auto row = Row(file, L"one.scn");
    kez::explore::SExploreOperationRequest request;
    request.operation = kez::explore::EExploreOperation::eRestore;
    request.serverId = serverId;
    request.rows = {row.get()};
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(request.operation));
    EXPECT_TRUE(kez::explore::OpenOrReport(request));
    std::vector<CDlgActionLog*> windows;
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerRestoreRowFiles", windows), 1u);
    EXPECT_EQ(windows[0]->GetEntryCount(), 1u);
    kez::explore::SetExploreOperations(previous);
}

class VerifyRestoreAsPlainUserTest : public ContentWorkerFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the name is already in place when that runs.
        consoleUser = "paul";
        ContentWorkerFixture::SetUp();
    }
};

TEST_F(VerifyRestoreAsPlainUserTest, AFileWithoutTheWriteBitFailsWithTheEnginesReason)
{
    const CUUID closed = AddFileWith("closed.scn", Pattern(30, 1));
    const CUUID open = AddFileWith("open.scn", Pattern(40, 2));
    CVDBConstants::DBERROR error;
    // The lowest digit holds the user's bits, the next the group's, the third the world's, with 1
    // for read and 2 for write. 0x133 and 0x333 differ only in the world write bit 0x200, so that
    // bit alone decides between the two results. Neither file is damaged: the right to write is
    // asked for even when nothing has to be restored.
    ASSERT_TRUE(engine->SetRights(admin, closed, 0x133, error)) << error.GetText();
    ASSERT_TRUE(engine->SetRights(admin, open, 0x333, error)) << error.GetText();
    const auto closedRow = Row(closed, L"closed.scn");
    const auto openRow = Row(open, L"open.scn");
    CDlgActionLog* window = CActionLogWorkerRestoreRowFiles::OpenActionLog(serverId, {closedRow.get(), openRow.get()},
                                                                           nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Restore failed!");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    const std::wstring code = ErrorCode(*window, 0);
    EXPECT_NE(code.find(L"no right to change this object - Error code = ["), std::wstring::npos)
        << std::string(code.begin(), code.end());
    EXPECT_EQ(Info(*window, 1), L"Verified/restored successfully!");
    EXPECT_EQ(window->GetFailedTotal(), 1u);
}

} // namespace
} // namespace kez::actionlog::test
