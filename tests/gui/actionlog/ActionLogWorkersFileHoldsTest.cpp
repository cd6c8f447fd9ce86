/*
 * Opens action log windows for checking files out and in and for locking and unlocking them, runs
 * them against the fixture's server and compares the window's entries with the object records the
 * server keeps. OpenActionLog only prepares entries; work begins with Run or OnAction. Tests that
 * must act during a run call OnAction and then pump the message loop with RunLoopUntil, while the
 * others let Run do both. Rows are passed as raw pointers, so the tests hold their owners for as
 * long as the window is in use.
 */
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "base/platform/win/Messages.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "support/RecordingWindowTarget.h"

#include <functional>
#include <thread>

namespace kez::actionlog::test {
namespace {

using kez::ui::test::RunLoopUntil;

// Lists the worker types this suite opens. The strings are the class names, the same form that
// FindByWorkerType is given in the last but one test.
class FileHoldWorkersTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerCheckInRowFiles", "CActionLogWorkerCheckOutRowFiles",
                       "CActionLogWorkerLockRowFiles", "CActionLogWorkerUnLockRowFiles"};
    }
};

using OpenRows = std::function<CDlgActionLog*(std::uint16_t, const std::vector<CRow*>&, HWND)>;

// Wraps a worker's static OpenActionLog in one std::function type, so that a table can hold
// workers of different classes. The unvaried arguments are fixed here; the table cases differ only
// in server, rows and notify window.
template <typename Worker> OpenRows Opener()
{
    return [](std::uint16_t server, const std::vector<CRow*>& rows, HWND notify) {
        return Worker::OpenActionLog(server, rows, nullptr, true, notify);
    };
}

TEST_F(FileHoldWorkersTest, EachOperationChangesTheHoldWritesHistoryAndNotifies)
{
    struct Case
    {
        const char* name;
        OpenRows open;
        // Taken beforehand by the administrator: 1 check-out, 2 lock.
        int before;
        // Only the start of the title, because the server's name follows it.
        const wchar_t* title;
        const wchar_t* success;
        // Expected for the folder row that goes into the window next to the file row.
        const wchar_t* folderText;
        const wchar_t* message;
        // State of the file after the run. Check in and unlock expect false for both flags, since
        // they release the hold taken beforehand.
        bool checkedOut;
        bool locked;
    };
    const Case cases[] = {
        {"check out", Opener<CActionLogWorkerCheckOutRowFiles>(), 0, L"Check out... (on server '",
         L"Checked out successfully!", L"Not checked out! (Reason: Folders cannot be checked out!)",
         L"KezDbManagerCActionLogWorkerCheckOutRowFilesCheckedOut", true, false},
        {"check in", Opener<CActionLogWorkerCheckInRowFiles>(), 1, L"Check in... (on server '",
         L"Checked in successfully!", L"Not checked in! (Reason: Folders cannot be checked in!)",
         L"KezDbManagerCActionLogWorkerCheckInRowFilesCheckedIn", false, false},
        {"lock", Opener<CActionLogWorkerLockRowFiles>(), 0, L"Lock... (on server '", L"Locked successfully!",
         L"Not locked! (Reason: Folders cannot be locked!)", L"KezDbManagerCActionLogWorkerLockRowFilesLocked", false,
         true},
        {"unlock", Opener<CActionLogWorkerUnLockRowFiles>(), 2, L"Unlock... (on server '", L"Unlocked successfully!",
         L"Not unlocked! (Reason: Folders cannot be unlocked!)", L"KezDbManagerCActionLogWorkerUnLockRowFilesUnLocked",
         false, false},
    };
    std::vector<CUUID> notified;
    std::vector<UINT> messages;
    // The wParam points to a CUUID on the heap that the receiver must delete. The value is copied
    // into notified before the unique_ptr frees it at the end of the handler.
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([&](const MSG& msg) -> LRESULT {
        std::unique_ptr<CUUID> uuid(reinterpret_cast<CUUID*>(msg.wParam));
        messages.push_back(msg.message);
        notified.push_back(*uuid);
        return 0;
    });
    const HWND notify = kez::win::CreateWindowHandle(target);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file and folder per case keep the hold of one case out of the next. The increment
        // happens here, so the first case uses "file0.scn" and "sub1".
        const CUUID file = AddFile("file" + std::to_string(index++) + ".scn");
        const CUUID sub = AddContainer(folder, "sub" + std::to_string(index), 1);
        CVDBConstants::DBERROR error;
        if (c.before) {
            // Taken as the administrator, so that check in (1, a check-out) and unlock (2, a lock)
            // have a hold to release.
            ASSERT_TRUE(engine->SetHold(admin, file,
                                        c.before == 1 ? kez::engine::IServerEngine::EHold::checkOut
                                                      : kez::engine::IServerEngine::EHold::lock,
                                        true, error));
        }
        // Read after the preparatory hold, so the expected increase of one counts only what the
        // run writes.
        const std::size_t history = HistoryCount(file);
        const auto fileRow = Row(file, L"file.scn");
        const auto folderRow = Row(sub, L"sub", CRowFiles::kTypeFolder);
        CDlgActionLog* window = c.open(serverId, {fileRow.get(), folderRow.get()}, notify);
        ASSERT_NE(window, nullptr);
        std::wstring title;
        window->GetWindowText(title);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the title begins with the expected text.
        EXPECT_EQ(title.rfind(c.title, 0), 0u) << std::string(title.begin(), title.end());
        ASSERT_EQ(window->GetEntryCount(), 2u);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.success);
        EXPECT_EQ(Info(*window, 1), c.folderText);
        // The refused folder counts as succeeded and leaves the failed total at 0; only its text
        // tells that nothing was done.
        EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eSucceeded);
        EXPECT_EQ(window->GetFailedTotal(), 0u);
        const kez::engine::ObjectRecord object = Object(file);
        EXPECT_EQ(object.checkedOutBy != 0, c.checkedOut);
        EXPECT_EQ(object.lockedBy != 0, c.locked);
        EXPECT_EQ(HistoryCount(file), history + 1);
        // Drops what the previous case left. Without this the second case would find two uuids,
        // the first of them from the wrong file.
        messages.clear();
        notified.clear();
        target->DeliverAll();
        ASSERT_EQ(notified.size(), 1u);
        EXPECT_EQ(notified[0], file);
        // Registering the same string again yields the same message number, so the expected value
        // can be computed from the name alone.
        EXPECT_EQ(messages[0], ::RegisterWindowMessageW(c.message));
        // The handle is taken off the list before this case's window goes, and the next case
        // registers it again.
        CDlgActionLog::RemoveNotifyWindow(notify);
        window->DestroyWindow();
    }
    kez::win::DestroyWindowHandle(notify);
    // Check-in and check-out borrowed a work session each run and gave it back.
    EXPECT_FALSE(
        KezServers::GetWorkSessions()->IsAnySessionInUse(serverId, nullptr, false, CVExecuteSessions::eInUseAll));
}

TEST_F(FileHoldWorkersTest, AFileAnotherUserHoldsIsRefusedAndTheRunGoesOn)
{
    ASSERT_TRUE(AddJane());
    const CUUID held = AddFile("held.scn");
    const CUUID free = AddFile("free.scn");
    CVDBConstants::DBERROR error;
    // Jane's lock has to be in place before the run, as the worker locks under a different user.
    ASSERT_TRUE(engine->SetHold(jane, held, kez::engine::IServerEngine::EHold::lock, true, error)) << error.GetText();
    const auto heldRow = Row(held, L"held.scn");
    const auto freeRow = Row(free, L"free.scn");
    CDlgActionLog* window =
        CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {heldRow.get(), freeRow.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Locked NOT successfully!");
    EXPECT_NE(ErrorCode(*window, 0).find(L"file is locked by another user"), std::wstring::npos);
    EXPECT_EQ(ErrorCode(*window, 0).rfind(L"[", 0), 0u);
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(Info(*window, 1), L"Locked successfully!");
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    // The refusal must leave Jane as the holder and not hand the lock over.
    EXPECT_EQ(Object(held).lockedBy, janeId);
    EXPECT_NE(Object(free).lockedBy, 0);
}

TEST_F(FileHoldWorkersTest, AServerGoneBeforeTheRunEndsItAtTheFirstEntry)
{
    const CUUID file = AddFile("gone.scn");
    const auto row = Row(file, L"gone.scn");
    // Both windows are opened while the server is still registered, so that its loss falls between
    // opening and running. The two workers react differently: unlock starts and fails its first
    // entry, check in does not start and leaves its entry unprocessed.
    CDlgActionLog* unlock =
        CActionLogWorkerUnLockRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr);
    CDlgActionLog* checkIn =
        CActionLogWorkerCheckInRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr);
    ASSERT_NE(unlock, nullptr);
    ASSERT_NE(checkIn, nullptr);
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get())));
    ASSERT_TRUE(Run(*unlock));
    EXPECT_EQ(Info(*unlock, 0), L"Server not available anymore!!");
    EXPECT_EQ(unlock->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    // The session worker does not start: the user is told why.
    checkIn->OnAction();
    EXPECT_FALSE(checkIn->IsRunning());
    ASSERT_FALSE(boxes.Boxes().empty());
    const std::wstring text = boxes.Boxes().back().text;
    EXPECT_EQ(text.rfind(L"Sorry,\nthe server '", 0), 0u);
    EXPECT_NE(text.find(L"' is not available anymore!"), std::wstring::npos);
    EXPECT_EQ(checkIn->GetEntryAt(0)->GetStatus(), CDlgActionLog::eNotProcessed);
}

TEST_F(FileHoldWorkersTest, ALostSessionAbortsTheRun)
{
    std::vector<CUUID> files;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> items;
    // Enough files that the run is still going when the sessions are taken away below. The items
    // point at the row objects, which stay in place when the vector of unique_ptr grows.
    for (int i = 0; i < 200; ++i) {
        files.push_back(AddFile("many" + std::to_string(i) + ".scn"));
        rows.push_back(Row(files.back(), L"many"));
        items.push_back(rows.back().get());
    }
    CDlgActionLog* window = CActionLogWorkerCheckOutRowFiles::OpenActionLog(serverId, items, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    window->OnAction();
    ASSERT_TRUE(window->IsRunning());
    // The pool takes its sessions of the server back, as a logout does.
    KezServers::GetWorkSessions()->StopSessionHolders(serverId);
    // Waits for the end of the run and for the Cancel button, so the status text is read only once
    // the window has settled.
    ASSERT_TRUE(RunLoopUntil([&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }));
    EXPECT_EQ(window->GetStatusText(1), L"Aborted, because server is not available anymore!");
    // The last of the 200 entries is still unprocessed, which shows that the run stopped early and
    // did not simply finish.
    EXPECT_EQ(window->GetEntryAt(items.size() - 1)->GetStatus(), CDlgActionLog::eNotProcessed);
    EXPECT_FALSE(
        KezServers::GetWorkSessions()->IsAnySessionInUse(serverId, nullptr, false, CVExecuteSessions::eInUseAll));
}

TEST_F(FileHoldWorkersTest, OpeningWithoutASelectionOpensNothing)
{
    CVListCtrl list;
    // Covers both overloads: an empty list control with index -1, and an empty vector of rows.
    EXPECT_EQ(CActionLogWorkerLockRowFiles::OpenActionLog(serverId, &list, -1, nullptr, true, nullptr), nullptr);
    EXPECT_EQ(CActionLogWorkerCheckInRowFiles::OpenActionLog(serverId, std::vector<CRow*>{}, nullptr, true, nullptr),
              nullptr);
    std::vector<CDlgActionLog*> windows;
    EXPECT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerLockRowFiles", windows), 0u);
}

TEST_F(FileHoldWorkersTest, ALockRunKeepsItsServerBusy)
{
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> items;
    for (int i = 0; i < 100; ++i) {
        rows.push_back(Row(AddFile("busy" + std::to_string(i) + ".scn"), L"busy"));
        items.push_back(rows.back().get());
    }
    CDlgActionLog* window = CActionLogWorkerLockRowFiles::OpenActionLog(serverId, items, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    // An opened window that was not started does not make the server busy.
    EXPECT_FALSE(CActionLogWorkerLockRowFiles::IsRunningOnServer(serverId));
    window->OnAction();
    // Checked straight after the start, before the loop is pumped again. The unlock worker reports
    // false for the same server, so the answer is kept per worker type.
    EXPECT_TRUE(CActionLogWorkerLockRowFiles::IsRunningOnServer(serverId));
    EXPECT_FALSE(CActionLogWorkerUnLockRowFiles::IsRunningOnServer(serverId));
    ASSERT_TRUE(RunLoopUntil([&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }));
    EXPECT_FALSE(CActionLogWorkerLockRowFiles::IsRunningOnServer(serverId));
}

} // namespace
} // namespace kez::actionlog::test
