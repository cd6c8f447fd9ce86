/*
 * Runs the copy and delete workers against a test server through their action log windows and
 * compares the entry texts with what the server holds afterwards. A case opens a window with
 * OpenActionLog, runs it to its end, checks texts and objects, and destroys the window. The cases
 * of one test share the server state, so their order matters. Completion notices go to a recording
 * window, and a lock held by a second user provokes a refused delete.
 */
#include "actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "actionlog/ServerWorkerFixture.h"
#include "platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"

#include <algorithm>

namespace kez::actionlog::test {
namespace {

using kez::ui::test::RunLoopUntil;

// Under /work: the folders "a" and "b", the scene "s.scn" listed in both.
class CopyEtcAndDeleteWorkersTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerCopyEtcRowFiles", "CActionLogWorkerDeleteRowFiles"};
        a = AddContainer(folder, "a", 1);
        b = AddContainer(folder, "b", 1);
        scene = AddFile("s.scn");
        ASSERT_TRUE(connection->WriteFolderLinkEx(scene, a, "s.scn")) << connection->GetLastErrorStr();
    }

    // A row that also knows the folder it is listed in, which tells the workers the link that is
    // meant and not just the object.
    std::unique_ptr<CRowFiles> ListedRow(const CUUID& uuid, const std::wstring& name, const CUUID& in)
    {
        auto row = Row(uuid, name);
        row->AddFolderUUID(in);
        return row;
    }

    // The client library's own calls, not the connection's wide forms.
    CKezDbI& Db() { return *connection; }

    // The texts in entry order, so that comparing them also checks the order in which the entries
    // stand.
    std::vector<std::wstring> Infos(const CDlgActionLog& window)
    {
        std::vector<std::wstring> infos;
        for (std::size_t i = 0; i < window.GetEntryCount(); ++i)
            infos.push_back(Info(window, i));
        return infos;
    }

    CUUID a;
    CUUID b;
    CUUID scene;
};

// The result of one case is the ground for the next, on the same scene and target folder b.
TEST_F(CopyEtcAndDeleteWorkersTest, EachModeChangesTheServerAndNotifies)
{
    struct Case
    {
        const char* label;
        std::uint32_t mode;
        std::wstring info;
        std::function<void()> check;
    };
    // Link puts s.scn into b. Duplicate then finds that name taken and has to use s.scn(1). Move
    // is refused for the same reason, so the scene must still be listed in a. In another order
    // these texts would not hold.
    const Case cases[] = {
        {"link", eCopyEtcLink, L"Linked successfully!", [&] { EXPECT_EQ(Db().GetName(b, scene), "s.scn"); }},
        {"duplicate", eCopyEtcDuplicate, L"Duplicated successfully! (Renamed to 's.scn(1)')",
         [&] { EXPECT_FALSE(Db().GetUuid(b, "s.scn(1)").IsNull()); }},
        {"move", eCopyEtcMove, L"Move NOT successful! (Reason: The file named 's.scn' is already linked to 'b'!)",
         [&] { EXPECT_EQ(Db().GetName(a, scene), "s.scn"); }},
    };
    int done = 0;
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([&](const MSG& msg) -> LRESULT {
        if (msg.message == CActionLogWorkerCopyEtcRowFiles::GetMessageIdCopyEtcDone())
            ++done;
        return 0;
    });
    const HWND notify = kez::win::CreateWindowHandle(target);
    int expectedDone = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto row = ListedRow(scene, L"s.scn", a);
        // Starts at a value other than the expected 0, so that the check proves the call wrote it.
        int result = -1;
        CDlgActionLog* window = CActionLogWorkerCopyEtcRowFiles::OpenActionLog(serverId, {row.get()}, serverId, b,
                                                                               c.mode, nullptr, false, notify, &result);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(window->GetEntryCount(), 1u);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.info);
        c.check();
        // A refused action sends no completion notice: the expected count goes 1, 2 and stays 2
        // for the move.
        if (c.info.find(L"NOT") == std::wstring::npos)
            ++expectedDone;
        // The notices wait in the recording target until they are delivered, so the counter is
        // right only after this call.
        target->DeliverAll();
        EXPECT_EQ(done, expectedDone);
        // The next case passes the same handle again, so it is taken off before this window goes.
        CDlgActionLog::RemoveNotifyWindow(notify);
        window->DestroyWindow();
    }
}

TEST_F(CopyEtcAndDeleteWorkersTest, DeletesByModeInTypeOrder)
{
    struct Case
    {
        const char* label;
        unsigned mode;
        std::vector<std::wstring> infos;
        bool sceneExists;
    };
    // The first case must leave the scene linked in a, because the second deletes folder a and
    // expects the scene in it to go first. That is why the texts name the file before the folder.
    const Case cases[] = {
        {"everywhere else", eDeleteEverywhereElse, {L"File deleted successfully"}, true},
        {"physically, the folder with its scene",
         eDeletePhysically,
         {L"File deleted successfully", L"Folder deleted successfully"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto folderRow = Row(a, L"a", 1);
        auto sceneRow = ListedRow(scene, L"s.scn", a);
        std::vector<CRow*> rows = {sceneRow.get()};
        // Only the folder is handed over here, yet two entries are expected: the worker has to
        // find the scene inside by itself.
        if (c.mode == eDeletePhysically)
            rows = {folderRow.get()};
        CDlgActionLog* window =
            CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, rows, nullptr, false, nullptr, c.mode);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Infos(*window), c.infos);
        // A type of 0 means that the server no longer knows the object.
        EXPECT_EQ(Db().GetTypeEx(scene) != 0, c.sceneExists);
        window->DestroyWindow();
    }
    EXPECT_EQ(Db().GetTypeEx(a), 0);
}

TEST_F(CopyEtcAndDeleteWorkersTest, RefusedDeleteIsRetriedAfterARunThatDeleted)
{
    ASSERT_TRUE(AddJane());
    const CUUID other = AddFile("o.scn");
    CVDBConstants::DBERROR error;
    // Jane's lock on the scene is what makes the server refuse its deletion by the user of this
    // connection.
    ASSERT_TRUE(engine->SetHold(jane, scene, kez::engine::IServerEngine::EHold::lock, true, error)) << error.GetText();
    auto held = Row(scene, L"s.scn");
    auto free = Row(other, L"o.scn");
    // The held row is passed first, so entry 0 is the refused file and entry 1 the deleted one.
    CDlgActionLog* window = CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, {held.get(), free.get()}, nullptr,
                                                                          false, nullptr, eDeletePhysically);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), 2u);
    ASSERT_TRUE(Run(*window));
    // The run deleted o.scn, so the refused s.scn runs once more by itself, fails again, and
    // then the window rests: a run that deleted nothing starts no further one.
    const auto* worker = dynamic_cast<CActionLogWorkerDeleteRowFiles*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    // Not running is not enough: between the first run and the retry the window stands still while
    // a retry is pending, and that must not count as rest.
    const auto idle = [&] {
        return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled() && !worker->IsRetryPending();
    };
    EXPECT_TRUE(RunLoopUntil(idle, 15000));
    // Expected to time out: for half a second nothing may start again.
    EXPECT_FALSE(RunLoopUntil([&] { return !idle(); }, 500));
    // s.scn was tried twice but counts once, giving 2 processed and 1 failed.
    EXPECT_EQ(window->GetProcessedTotal(), 2u);
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    EXPECT_EQ(Info(*window, 1), L"File deleted successfully");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the server's reason open.
    EXPECT_EQ(Info(*window, 0).rfind(L"File could not be deleted! (Reason: ", 0), 0u) << Info(*window, 0);
    EXPECT_FALSE(ErrorCode(*window, 0).empty());
    EXPECT_NE(Db().GetTypeEx(scene), 0);
    EXPECT_EQ(Db().GetTypeEx(other), 0);
}

} // namespace
} // namespace kez::actionlog::test
