/*
 * Requests explore operations through OpenOrReport with the action-log implementation installed,
 * and checks which of them open a window with the expected worker and which end in a message box.
 * The fixture installs the implementation on top of the server fixture and puts the previous one
 * back afterwards. Windows are looked up by the class name of their worker. The second test also
 * installs fake preparation dialogs, which makes image compression available, and looks at what
 * reaches the dialog.
 */
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ActionLogWorkerBase.h"
#include "gui/actionlog/ImageCompressDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"

namespace kez::actionlog::test {
namespace {

using kez::explore::EExploreOperation;

// The installed operations are shared by the whole program, so each test remembers the previous
// ones and restores them.
class ActionLogExploreOperationsTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        previous = InstallActionLogExploreOperations();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the operations go back while the server fixture is
        // still up.
        kez::explore::SetExploreOperations(previous);
        ServerWorkerFixture::TearDown();
    }

    kez::explore::IExploreOperations* previous = nullptr;
};

// For each operation IsAvailable and the result of OpenOrReport must agree. An unavailable one has
// to add exactly one message box with the text for that operation; an available one has to open
// one window with one entry.
TEST_F(ActionLogExploreOperationsTest, TheHoldOperationsOpenTheirWorkersAndTheRestStaysUnavailable)
{
    struct Case
    {
        EExploreOperation operation;
        const char* worker; // null: not available
    };
    const Case cases[] = {
        {EExploreOperation::eCheckIn, "CActionLogWorkerCheckInRowFiles"},
        {EExploreOperation::eCheckOut, "CActionLogWorkerCheckOutRowFiles"},
        {EExploreOperation::eLock, "CActionLogWorkerLockRowFiles"},
        {EExploreOperation::eUnlock, "CActionLogWorkerUnLockRowFiles"},
        {EExploreOperation::eDelete, "CActionLogWorkerDeleteRowFiles"},
        {EExploreOperation::eDuplicate, "CActionLogWorkerCopyEtcRowFiles"},
        {EExploreOperation::eDeployDirectCopy, nullptr},
        // Their options are chosen in dialogs this program has not installed.
        {EExploreOperation::eSetExpirationDate, nullptr},
        {EExploreOperation::eSetCreationDate, nullptr},
        {EExploreOperation::eCompressImages, nullptr},
        {EExploreOperation::eResave, nullptr},
        {EExploreOperation::eRestore, "CActionLogWorkerRestoreRowFiles"},
        {EExploreOperation::eArchiveExport, nullptr},
    };
    const CUUID file = AddFile("menu.scn");
    // The request holds plain pointers to rows, so this owner has to live as long as the requests
    // made from it.
    const auto row = Row(file, L"menu.scn");
    for (const Case& c : cases) {
        SCOPED_TRACE(kez::explore::GetOperationName(c.operation));
        kez::explore::SExploreOperationRequest request;
        request.operation = c.operation;
        request.serverId = serverId;
        request.rows = {row.get()};
        request.targetFolder = folder;
        // The boxes of earlier cases stay in the list, so the check compares with the count before
        // this request.
        const std::size_t before = boxes.Count();
        const bool opened = kez::explore::OpenOrReport(request);
        EXPECT_EQ(kez::explore::GetExploreOperations().IsAvailable(c.operation), c.worker != nullptr);
        EXPECT_EQ(opened, c.worker != nullptr);
        if (!c.worker) {
            ASSERT_EQ(boxes.Count(), before + 1);
            EXPECT_EQ(boxes.Boxes().back().text, kez::explore::GetNotAvailableText(c.operation));
            continue;
        }
        workerTypes.push_back(c.worker);
        std::vector<CDlgActionLog*> windows;
        // Fatal on failure, because the lines below index the first window.
        ASSERT_EQ(CDlgActionLog::FindByWorkerType(c.worker, windows), 1u);
        ASSERT_EQ(windows[0]->GetEntryCount(), 1u);
        EXPECT_EQ(windows[0]->GetWorker()->GetSourceServerId(), serverId);
        // A second request for the same server goes into the same idle window.
        EXPECT_TRUE(kez::explore::OpenOrReport(request));
        windows.clear();
        EXPECT_EQ(CDlgActionLog::FindByWorkerType(c.worker, windows), 1u);
    }
}

// Image compression is unavailable in the test above; with dialogs installed the same operation
// opens, and its dialog receives the row and the recursion choice.
TEST_F(ActionLogExploreOperationsTest, CompressingImagesIsThereWithTheDialogsAndHandsOverTheRecursionChoice)
{
    CImageCompressDialogsFake dialogs;
    // The fake is a local object, and the returned pointer is what the end of the test installs
    // again.
    IPreparationDialogs* replaced = SetPreparationDialogs(&dialogs);
    workerTypes.push_back("CActionLogWorkerImageCompressRowFiles");
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(EExploreOperation::eCompressImages));
    const auto row = Row(AddFile("picture.png"), L"picture.png", 49);
    // Both choices run one after the other, so the second pass also shows that the value of the
    // first is not kept.
    for (const bool noRecursion : {false, true}) {
        SCOPED_TRACE(noRecursion);
        kez::explore::SExploreOperationRequest request;
        request.operation = EExploreOperation::eCompressImages;
        request.serverId = serverId;
        request.rows = {row.get()};
        request.noRecursion = noRecursion;
        EXPECT_TRUE(kez::explore::OpenOrReport(request));
        // Fatal on failure, because the optional is dereferenced from here on.
        ASSERT_TRUE(dialogs.opened.has_value());
        EXPECT_EQ(dialogs.opened->suppressRecursion, noRecursion);
        ASSERT_EQ(dialogs.opened->prepared->size(), 1u);
        // The rows are compared by UUID, so the prepared item need not be the same object as the
        // row of the request.
        EXPECT_EQ(dialogs.opened->prepared->front()->GetUUID(), row->GetUUID());
        dialogs.Finish(false);
        // The window goes away only while messages are being handled. Waiting until none of this
        // worker type is left lets the next pass start without a window from this one.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType("CActionLogWorkerImageCompressRowFiles", windows) == 0;
        }));
    }
    SetPreparationDialogs(replaced);
}

} // namespace
} // namespace kez::actionlog::test
