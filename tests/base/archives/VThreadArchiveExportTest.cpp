/*
 * Runs a real export thread against an in-process test server and checks the messages it posts,
 * its exit code, the pooled sessions it borrows and the archive it leaves on disk. A test fills
 * the object list and settings in the fixture, builds the thread from their addresses, starts it
 * and waits for its end or for a given message. The window's target records what is posted under
 * one mutex, which ties the test thread to the export thread. The last test runs the export in a
 * child process, so that it can be killed in the middle of writing.
 */
#include "base/archives/VThreadArchiveExport.h"

#include "RegisteredServerFixture.h"

#include "../servers/ServersTestSupport.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "support/MessageBoxResponder.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kez::test::servers;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Thread = CVThreadArchiveExport;

// What the export thread posted to its window, taken as it comes (on the export thread).
class ExportWindowTarget : public kez::win::IWindowTarget
{
public:
    // Runs on whichever thread posts: a pause request arrives from the test's own thread, the rest
    // of a run from the export thread. The lock is held during onPost, so a hook that called Types
    // or WaitForType would block on itself.
    DWORD Post(const MSG& msg) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (onPost)
                onPost(msg);
            auto* object = reinterpret_cast<CDynamicCastEnabler*>(msg.wParam);
            if (msg.message == Thread::m_stcuiMessageThread) {
                // The message arrives as a raw pointer in wParam and is owned from here on. What
                // the tests need is copied out before the owner frees it at the end of this
                // branch.
                std::unique_ptr<CDynamicCastEnabler> owned(object);
                auto* message = dynamic_cast<Thread::SMessageBase*>(object);
                // A thread message that is not an SMessageBase is recorded as 0 instead of being
                // dropped, so it still shows up when the whole sequence is compared.
                types.push_back(message != nullptr ? message->m_uiType : 0);
                if (auto* error = dynamic_cast<Thread::SMessageError*>(object))
                    errors.push_back(error->m_strText);
                if (auto* finished = dynamic_cast<Thread::SMessageFinished*>(object))
                    results.push_back(finished->m_uiResult);
            } else {
                // Anything else, such as a progress update, is discarded and counted. It stays out
                // of types, which lets tests compare that list exactly however many updates
                // arrive.
                kez::win::DiscardMessage(msg.message, msg.wParam, msg.lParam);
                ++updates;
            }
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex. Updates wake waiters too; the predicate simply looks again.
        m_signal.notify_all();
        return ERROR_SUCCESS;
    }
    // Both ways of sending end in the same record, so the order in types does not depend on which
    // one the sender picks.
    DWORD SendNotify(const MSG& msg) override { return Post(msg); }
    bool Dispatch(const MSG&, LRESULT&) override { return false; }
    bool SendAndWait(const MSG&, LRESULT&) override { return false; }
    std::size_t RemovePosted(UINT) override { return 0; }
    void Detached() override {}

    // Waits for the count-th thread message of the type (a guard against a hang, no timing).
    bool WaitForType(std::uint32_t type, std::size_t count = 1)
    {
        // The count covers everything recorded since types was last cleared, not just what arrives
        // during the wait. To see a second pause after a first one, a test therefore asks for 2;
        // asking for 1 would return at once. After 60 seconds without a match the result is false.
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(
            lock, 60s, [&] { return static_cast<std::size_t>(std::count(types.begin(), types.end(), type)) >= count; });
    }
    // Returns a copy, so a test can compare it while the export thread goes on posting. The errors
    // and results lists have no such accessor: read them after the thread has ended, or under
    // m_mutex.
    std::vector<std::uint32_t> Types()
    {
        std::lock_guard lock(m_mutex);
        return types;
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<std::uint32_t> types;
    std::vector<std::wstring> errors;
    // Holds one entry for each finished message, so comparing it with a one-element list also
    // shows that the run reported its end exactly once.
    std::vector<std::uint32_t> results;
    std::size_t updates = 0;
    // Runs on the posting thread, under the lock, before the message is taken.
    std::function<void(const MSG&)> onPost;
};

// Stands in for the export's window: its handle leads to the recording target, and the password
// callback is kept for the tests to inspect or to block in. The other callbacks do nothing.
class TestExportWindow : public IVArchiveExportWindow
{
public:
    TestExportWindow() : target(std::make_shared<ExportWindowTarget>()), hwnd(kez::win::CreateWindowHandle(target)) {}
    ~TestExportWindow() override { kez::win::DestroyWindowHandle(hwnd); }

    const HWND* GetWnd() override { return &hwnd; }
    void OnNotifyMessage(const SArchiveUpdateRecord&) override {}
    void OnFileErrorMessage(const SArchiveUpdateRecord&) override {}
    void OnRestoreMessage(const SArchiveUpdateRecord&) override {}
    bool CanStopThread() override { return true; }
    void WaitForThreadEnd() override {}
    // Called on the export thread. The map is guarded by the target's mutex, but onRemember runs
    // after that lock is released. This matters because a hook may block here while the test calls
    // Pause, whose request message needs the same mutex in Post.
    void RememberArchivePassword(const std::wstring& fullPath, const CVPWD& password) override
    {
        {
            std::lock_guard lock(target->m_mutex);
            remembered[fullPath] = password.Unscrambled();
        }
        if (onRemember)
            onRemember();
    }

    // Must stay declared before hwnd: members are initialised in declaration order, and the handle
    // is created from this target.
    std::shared_ptr<ExportWindowTarget> target;
    HWND hwnd;
    std::map<std::wstring, std::string> remembered;
    // Runs on the export thread after the objects were added, before the archive is saved.
    std::function<void()> onRemember;
};

// A logged-in console server "Studio" with its work pool, a tree of objects below "/data" made
// through an engine session of its own:
//   /data/work: scene.ma (also listed in /data/shots as shot.ma), notes.txt
//   /data/empty (folder), /data/plan (project holding plan.txt)
class VThreadArchiveExportTest : public RegisteredServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // The 3 has to agree with the test that takes every session of the work pool, which
        // borrows exactly three.
        ASSERT_NO_FATAL_FAILURE(SetUpRegisteredServer(2, 3));

        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kPort, m_engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "export test";
        kez::engine::UserRecord user;
        ASSERT_TRUE(m_engine->OpenSession(request, m_admin, error) &&
                    m_engine->Login(m_admin, "Administrator", kAdminPassword, user, error))
            << error.GetText();
        bool found = false;
        ASSERT_TRUE(m_engine->ResolvePath(m_admin, "/data", 3, m_data, found, error) && found);
        // The last number is the kind of container, 1 for a folder and 2 for a project. List takes
        // the same numbers for its rows.
        m_work = AddContainer(m_data, "work", 1);
        m_shots = AddContainer(m_data, "shots", 1);
        m_empty = AddContainer(m_data, "empty", 1);
        m_plan = AddContainer(m_data, "plan", 2);
        m_scene = AddFile(m_work, "scene.ma");
        m_notes = AddFile(m_work, "notes.txt");
        m_planFile = AddFile(m_plan, "plan.txt");
        // The link gives one file two names, /data/work/scene.ma and /data/shots/shot.ma, which is
        // what the setting for all link names is tested on.
        ASSERT_TRUE(m_engine->AddLink(m_admin, m_scene, m_shots, "shot.ma", error)) << error.GetText();

        m_dir = kez::test::TestEnvironment::MakeTempDir("archive-export");
        m_path = SFilePathParts(m_dir.wstring(), L"studio.kza", true);
    }
    // Also runs when SetUp stopped halfway, hence the checks on the engine and the session. The
    // session is closed while the engine is still there, and the engine is let go before the
    // server is torn down.
    void TearDown() override
    {
        m_rows.clear();
        if (m_engine && m_admin)
            m_engine->CloseSession(m_admin, true);
        m_engine.reset();
        TearDownRegisteredServer();
    }

    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(m_engine->AddContainer(m_admin, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }
    // Size 10 and type 48 match the defaults that List gives its rows, so a row describes the file
    // as the server holds it.
    CUUID AddFile(const CUUID& folder, const std::string& name)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = 48;
        file.size = 10;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(m_engine->AddFiles(m_admin, folder, {file}, uuids, error)) << error.GetText();
        // A failed EXPECT does not leave the function, so the list may be empty here and front()
        // would be undefined.
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // A row as the explore list holds it: the object, listed in folder.
    void List(const CUUID& uuid, const CUUID& folder, std::uint16_t type = 48)
    {
        auto row = std::make_unique<CRowFiles>(m_id, uuid, L"row", type, 10, false);
        row->AddFolderUUID(folder);
        // The thread gets the raw pointers and m_rows keeps the objects alive. Each row is
        // allocated on its own, so growing m_rows moves the owners but not the rows, and earlier
        // pointers stay valid.
        m_objects.push_back(row.get());
        m_rows.push_back(std::move(row));
    }

    // Passes addresses of fixture members, so a test sets m_serverId, m_objects, m_allLinkNames
    // and m_path before calling this. Without a password the archive is written unprotected.
    std::unique_ptr<Thread> MakeThread(const char* password = nullptr)
    {
        return std::make_unique<Thread>(m_window, &m_serverId, &m_objects, &m_allLinkNames, &m_path, password);
    }
    // Runs the thread to its end; its exit code.
    DWORD RunToEnd(Thread& thread)
    {
        EXPECT_TRUE(thread.Start(nullptr));
        WaitForSingleObject(thread.GetThreadHandle(), INFINITE);
        // The tests expect 0 or 1, so 99 shows that the exit code could not be read.
        DWORD code = 99;
        GetExitCodeThread(thread.GetThreadHandle(), &code);
        return code;
    }
    // Asks the fixture's work pool about this server's sessions. Once a run has ended, true would
    // mean that the export kept the session it had borrowed.
    bool SessionInUse()
    {
        return m_pools->m_work.IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll);
    }
    std::string FullPath() const { return kez::utils::ToUtf8(m_path.GetFullPath()); }

    // The names each file of the archive has, as "/folder/name" paths.
    static std::map<CUUID, std::set<std::string>> ArchivedFiles(const std::string& path, const char* password = nullptr)
    {
        // Keyed by file, not by path, so a file with two names is one entry holding two paths.
        // With all link names, scene.ma gives one entry with /work/scene.ma and /shots/shot.ma.
        // Folders without files leave no trace in the result.
        std::map<CUUID, std::set<std::string>> files;
        CVDBArchive archive;
        EXPECT_TRUE(archive.Load(path.c_str(), CVDBArchive::eModeContent)) << archive.GetLastErrorStr();
        if (password != nullptr) {
            // The archive must ask for a password before one is tried; otherwise an unprotected
            // archive could pass as a protected one.
            EXPECT_TRUE(archive.NeedPassword());
            EXPECT_TRUE(archive.Approve(password));
        }
        for (const CAFileHeader* file : archive.GetContent())
            for (const CAFileName* name : file->GetPathNames().Unsorted())
                files[file->GetUuid()].insert(name->GetPathName());
        return files;
    }

    kez::test::MessageBoxResponder m_boxes;
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    // 0 means that no session was opened, which TearDown relies on.
    kez::engine::SessionId m_admin = 0;
    CUUID m_data, m_work, m_shots, m_empty, m_plan, m_scene, m_notes, m_planFile;
    fs::path m_dir;

    TestExportWindow m_window;
    std::uint16_t m_serverId = 0;
    // Owns the rows until TearDown. A test that clears m_objects between rounds leaves the old
    // rows here, which does no harm because the thread gets m_objects alone.
    std::vector<std::unique_ptr<CRowFiles>> m_rows;
    std::vector<const CRowFiles*> m_objects;
    bool m_allLinkNames = true;
    SFilePathParts m_path;
};

// Runs the same selection twice. The scene is listed in /data/work alone, so its name in
// /data/shots can come into the archive just through the setting for all link names. The paths
// expected start below /data.
TEST_F(VThreadArchiveExportTest, ExportsFilesFoldersAndProjectsWithAndWithoutEveryLinkName)
{
    struct Case
    {
        const char* what;
        bool allLinkNames;
        std::map<CUUID, std::set<std::string>> expected;
    };
    const Case cases[] = {
        {"every name",
         true,
         {{m_scene, {"/work/scene.ma", "/shots/shot.ma"}},
          {m_notes, {"/work/notes.txt"}},
          {m_planFile, {"/plan/plan.txt"}}}},
        {"listed names",
         false,
         {{m_scene, {"/work/scene.ma"}}, {m_notes, {"/work/notes.txt"}}, {m_planFile, {"/plan/plan.txt"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_serverId = m_id;
        // Starts the round with a fresh selection; otherwise the second round would list every
        // object twice.
        m_objects.clear();
        List(m_scene, m_work);
        List(m_notes, m_work);
        List(m_empty, m_data, 1);
        List(m_plan, m_data, 2);
        m_allLinkNames = c.allLinkNames;
        // Done without the lock, which is fine here because the previous round's thread has ended
        // and the new one does not exist yet.
        m_window.target->types.clear();
        auto thread = MakeThread();
        EXPECT_EQ(RunToEnd(*thread), 0u);
        const std::vector<std::uint32_t> types = m_window.target->Types();
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.front(), Thread::eMsgStarted);
        EXPECT_EQ(types, (std::vector<std::uint32_t>{Thread::eMsgStarted, Thread::eMsgFinished}))
            << "the empty folder is skipped without an error";
        EXPECT_EQ(m_window.target->results.back(), Thread::eResultWritten);
        EXPECT_GT(m_window.target->updates, 0u);
        EXPECT_FALSE(SessionInUse());
        // Both rounds write to the same path. That /shots/shot.ma is missing after the second
        // shows that the new archive replaced the first and was not merged into it.
        EXPECT_EQ(ArchivedFiles(FullPath()), c.expected);
        EXPECT_TRUE(m_window.remembered.empty());
    }
    // The pooled session went back as it came: its own name, the top level as root.
    CVAcquireWorkerSession borrow(m_id, L"check", nullptr);
    ASSERT_NE(borrow.GetSession(), nullptr);
    // The name passed to the borrow, "check", does not become the session's app name, so this
    // still reads the name that the session has in the pool.
    EXPECT_EQ(borrow.GetSession()->GetAppName(), "Kez work 1");
    EXPECT_TRUE(borrow.GetSession()->GetRoot().IsNull());
}

// Checks the password from both sides: the written archive accepts it and refuses another one, and
// the window is told it under the archive's full path.
TEST_F(VThreadArchiveExportTest, APasswordProtectsTheArchiveAndIsRemembered)
{
    m_serverId = m_id;
    List(m_notes, m_work);
    auto thread = MakeThread("s3cret");
    EXPECT_EQ(RunToEnd(*thread), 0u);
    EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{Thread::eResultWritten}));
    EXPECT_EQ(ArchivedFiles(FullPath(), "s3cret").size(), 1u);
    // A fresh archive object, so that the wrong password is tried on one that has not been
    // approved with the right one before.
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(FullPath().c_str(), CVDBArchive::eModeContent));
    EXPECT_FALSE(archive.Approve("wrong"));
    EXPECT_EQ(m_window.remembered, (std::map<std::wstring, std::string>{{m_path.GetFullPath(), "s3cret"}}));
}

TEST_F(VThreadArchiveExportTest, APausedExportHoldsNoSessionAndGoesOnWhenContinued)
{
    m_serverId = m_id;
    List(m_scene, m_work);
    List(m_notes, m_work);
    auto thread = MakeThread();
    // Requested before the start, the pause is taken at the first pause point of the run.
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(m_window.target->WaitForType(Thread::eMsgPaused));
    // The request comes before the start message because Pause was called before Start. The order
    // shows that an early request is kept and not lost when the thread begins.
    EXPECT_EQ(m_window.target->Types(),
              (std::vector<std::uint32_t>{Thread::eMsgPauseRequested, Thread::eMsgStarted, Thread::eMsgPaused}));
    // A pause between two steps gives the session back to the pool, so a paused export does not
    // keep other work waiting.
    EXPECT_EQ(thread->GetHeldSession(), nullptr);
    EXPECT_FALSE(SessionInUse());
    EXPECT_FALSE(fs::exists(FullPath()));

    ASSERT_TRUE(thread->Continue(nullptr));
    WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
    const std::vector<std::uint32_t> types = m_window.target->Types();
    // The first three entries were compared above while the thread was paused; the list just
    // grows, so the rest is what followed Continue.
    EXPECT_EQ(std::vector<std::uint32_t>(types.begin() + 3, types.end()),
              (std::vector<std::uint32_t>{Thread::eMsgContinued, Thread::eMsgFinished}));
    EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{Thread::eResultWritten}));
    EXPECT_EQ(ArchivedFiles(FullPath()).size(), 2u);
    EXPECT_FALSE(SessionInUse());
}

// A pause that falls into the library's saving differs from one between steps: the library is
// still working on the session, so the thread keeps it. The test holds the export thread in
// onRemember until the pause is requested, which fixes the moment without any sleeping.
TEST_F(VThreadArchiveExportTest, APauseInsideTheLibraryKeepsTheSessionItWorksOn)
{
    m_serverId = m_id;
    List(m_notes, m_work);
    std::mutex mutex;
    std::condition_variable signal;
    bool reached = false;
    bool release = false;
    // Runs on the export thread: it reports its arrival, then waits. The wait gives up the mutex,
    // so the test thread can read reached and later set release. These locals are declared before
    // the thread object and are therefore destroyed after it.
    m_window.onRemember = [&] {
        std::unique_lock lock(mutex);
        reached = true;
        signal.notify_all();
        signal.wait(lock, [&] { return release; });
    };
    // The password is needed for the hook as well: without one the window is not asked to remember
    // anything and onRemember would not run.
    auto thread = MakeThread("pw");
    ASSERT_TRUE(thread->Start(nullptr));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(signal.wait_for(lock, 60s, [&] { return reached; }));
    }
    // Requested before the save, the pause is taken at the save's first progress notification.
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    signal.notify_all();
    ASSERT_TRUE(m_window.target->WaitForType(Thread::eMsgPaused));
    EXPECT_NE(thread->GetHeldSession(), nullptr);
    EXPECT_TRUE(SessionInUse());
    ASSERT_TRUE(thread->Continue(nullptr));
    WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
    const std::vector<std::uint32_t> types = m_window.target->Types();
    // Here the start message comes first, the reverse of the test above, because the pause is
    // requested in the middle of the run.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{Thread::eMsgStarted, Thread::eMsgPauseRequested, Thread::eMsgPaused,
                                                 Thread::eMsgContinued, Thread::eMsgFinished}));
    EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{Thread::eResultWritten}));
    EXPECT_EQ(ArchivedFiles(FullPath(), "pw").size(), 1u);
    EXPECT_FALSE(SessionInUse());
}

// Stop has to wake a thread that is waiting in a pause. The run then ends normally with exit code
// 0 and the result eResultStopped, without an error text.
TEST_F(VThreadArchiveExportTest, StoppingAPausedExportLetsItGoAndEndsItWithoutAnArchive)
{
    m_serverId = m_id;
    List(m_notes, m_work);
    auto thread = MakeThread();
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(m_window.target->WaitForType(Thread::eMsgPaused));
    ASSERT_TRUE(thread->Stop(nullptr, 1)) << "answers at once";
    WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
    DWORD code = 99;
    GetExitCodeThread(thread->GetThreadHandle(), &code);
    EXPECT_EQ(code, 0u);
    // Nobody calls Continue here; eMsgContinued comes from Stop letting the paused thread go.
    EXPECT_EQ(m_window.target->Types(),
              (std::vector<std::uint32_t>{Thread::eMsgPauseRequested, Thread::eMsgStarted, Thread::eMsgPaused,
                                          Thread::eMsgContinued, Thread::eMsgFinished}));
    EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{Thread::eResultStopped}));
    EXPECT_TRUE(m_window.target->errors.empty());
    EXPECT_FALSE(fs::exists(FullPath()));
    EXPECT_FALSE(SessionInUse());
}

// A thread that gave its session back needs a new one to go on. If the pool has none, it reports
// that and returns to its pause instead of ending, so the user can try again later.
TEST_F(VThreadArchiveExportTest, WithoutASessionAfterAPauseTheExportStaysPausedUntilOneIsFree)
{
    m_serverId = m_id;
    List(m_notes, m_work);
    auto thread = MakeThread();
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(m_window.target->WaitForType(Thread::eMsgPaused));
    {
        // Every session of the pool is taken while the thread is let go.
        std::vector<std::unique_ptr<CVAcquireWorkerSession>> holders;
        for (int i = 0; i < 3; ++i) {
            holders.push_back(std::make_unique<CVAcquireWorkerSession>(m_id, L"busy", nullptr));
            ASSERT_NE(holders.back()->GetSession(), nullptr);
        }
        // Continue succeeds although no session is free. The failure shows in the messages that
        // follow, not in this return value.
        ASSERT_TRUE(thread->Continue(nullptr));
        // The first pause is still in the list, so the wait is for the second.
        ASSERT_TRUE(m_window.target->WaitForType(Thread::eMsgPaused, 2));
        EXPECT_EQ(m_window.target->Types(),
                  (std::vector<std::uint32_t>{Thread::eMsgPauseRequested, Thread::eMsgStarted, Thread::eMsgPaused,
                                              Thread::eMsgContinued, Thread::eMsgNoSession, Thread::eMsgPauseRequested,
                                              Thread::eMsgPaused}));
        // The thread is alive and merely paused, so errors is read under the lock. At the end of
        // this block the lock goes first and then the holders, which frees the three sessions for
        // the next Continue.
        std::lock_guard lock(m_window.target->m_mutex);
        ASSERT_EQ(m_window.target->errors.size(), 1u);
        EXPECT_EQ(m_window.target->errors.front(),
                  L"Sorry,\nthe export to archive cannot be continued!\n\nReason:\nThere is no additional worker "
                  L"session available right now.\n\nPlease try again after some other actions have finished.");
    }
    ASSERT_TRUE(thread->Continue(nullptr));
    WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
    EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{Thread::eResultWritten}));
    EXPECT_EQ(ArchivedFiles(FullPath()).size(), 1u);
}

// Each case fails at a different stage: before a session is borrowed, while objects are added, and
// while the archive is saved. Exit code 1 belongs to the first alone; later failures end with 0
// and are told by the result message.
TEST_F(VThreadArchiveExportTest, FailuresAreReportedAndLeaveNoArchive)
{
    struct Case
    {
        const char* what;
        bool knownServer;
        bool missingObject;
        bool missingFolder;
        DWORD exitCode;
        std::vector<std::uint32_t> types;
        std::uint32_t result;
        // Empty where the text is not fixed; the test then just requires something other than the
        // placeholder "N/A".
        std::wstring error;
    };
    const Case cases[] = {
        {"server not logged in",
         false,
         false,
         false,
         1,
         {Thread::eMsgNoSession, Thread::eMsgFinished},
         Thread::eResultStopped,
         L"Sorry,\nthe export to archive cannot be done!\n\nReason:\nYou are not anymore logged into the Kez QZ "
         L"Server."},
        {"object gone",
         true,
         true,
         false,
         0,
         {Thread::eMsgStarted, Thread::eMsgAddFailed, Thread::eMsgFinished},
         Thread::eResultFailed,
         L"Object not found"},
        {"folder gone",
         true,
         false,
         true,
         0,
         {Thread::eMsgStarted, Thread::eMsgSaveFailed, Thread::eMsgFinished},
         Thread::eResultFailed,
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_window.target->types.clear();
        m_window.target->errors.clear();
        m_window.target->results.clear();
        m_objects.clear();
        // 77 is no registered server, which is also why the expected text names none.
        m_serverId = c.knownServer ? m_id : 77;
        List(m_notes, m_work);
        // Listed after a valid file, so the run fails when one object has already been added. No
        // archive may be left with just that part in it.
        if (c.missingObject)
            List(CUUID(0x1234), m_work);
        // The folder "gone" is not created. The expected messages show that this comes up while
        // saving, after the objects were added. The path is set anew each round, so the order of
        // the cases does not matter.
        m_path = SFilePathParts((c.missingFolder ? m_dir / "gone" : m_dir).wstring(), L"studio.kza", true);
        auto thread = MakeThread();
        EXPECT_EQ(RunToEnd(*thread), c.exitCode);
        EXPECT_EQ(m_window.target->Types(), c.types);
        EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{c.result}));
        ASSERT_EQ(m_window.target->errors.size(), 1u);
        if (!c.error.empty())
            EXPECT_EQ(m_window.target->errors.front(), c.error);
        else
            EXPECT_NE(m_window.target->errors.front(), L"N/A");
        EXPECT_FALSE(fs::exists(FullPath()));
        EXPECT_FALSE(SessionInUse());
    }
}

// The export with a library callback that throws at its n-th notification.
class ThrowingExport : public Thread
{
public:
    using Thread::Thread;
    // Counts before comparing, so the first notification is number 1 and an m_throwAt of 0 does
    // not throw. The chosen notification throws before the base class sees it.
    void OnNotify(CAFileNameBase* entry, std::uint32_t flags) override
    {
        if (++m_notified == m_throwAt)
            throw std::runtime_error("the library failed");
        Thread::OnNotify(entry, flags);
    }
    int m_throwAt = 1;
    std::atomic<int> m_notified{0};
};

// A first run without a throw counts the notifications; two more runs then throw at the first and
// at the last one. The selection stays the same in between, so the count holds for all runs.
TEST_F(VThreadArchiveExportTest, AnExceptionInTheLibraryEndsTheRunWithItsText)
{
    m_serverId = m_id;
    List(m_notes, m_work);
    List(m_plan, m_data, 2);
    ThrowingExport counting(m_window, &m_serverId, &m_objects, &m_allLinkNames, &m_path, nullptr);
    counting.m_throwAt = 0;
    EXPECT_EQ(RunToEnd(counting), 0u);
    const int notifications = counting.m_notified;
    // With a single notification the first and the last would be the same and the second round
    // would test nothing new.
    ASSERT_GT(notifications, 1);
    // The counting run wrote a complete archive. It has to go, or the later check that no archive
    // exists would find this one.
    ASSERT_TRUE(fs::remove(FullPath()));
    for (const int at : {1, notifications}) {
        SCOPED_TRACE(at);
        m_window.target->types.clear();
        m_window.target->errors.clear();
        m_window.target->results.clear();
        ThrowingExport thread(m_window, &m_serverId, &m_objects, &m_allLinkNames, &m_path, nullptr);
        thread.m_throwAt = at;
        EXPECT_EQ(RunToEnd(thread), 0u);
        const std::vector<std::uint32_t> types = m_window.target->Types();
        ASSERT_EQ(types.size(), 3u);
        // Which step the throw hits depends on the notification chosen, so either message is
        // accepted.
        EXPECT_TRUE(types[1] == Thread::eMsgAddFailed || types[1] == Thread::eMsgSaveFailed) << types[1];
        EXPECT_EQ(types.back(), Thread::eMsgFinished);
        EXPECT_EQ(m_window.target->results, (std::vector<std::uint32_t>{Thread::eResultFailed}));
        EXPECT_EQ(m_window.target->errors, (std::vector<std::wstring>{L"the library failed"}));
        EXPECT_FALSE(fs::exists(FullPath()));
        EXPECT_FALSE(SessionInUse());
    }
}

TEST_F(VThreadArchiveExportTest, WithoutAFreeWorkerSessionTheExportDoesNotStart)
{
    // The old pools are destroyed before the new ones are built. A plain assignment would
    // construct the new object while the old one still existed.
    m_pools.reset();
    m_pools = std::make_unique<FakePools>(2, 1);
    // Takes the one session of the new work pool and keeps it to the end of the test.
    CVAcquireWorkerSession holder(m_id, L"busy", nullptr);
    ASSERT_NE(holder.GetSession(), nullptr);
    m_serverId = m_id;
    List(m_notes, m_work);
    auto thread = MakeThread();
    EXPECT_EQ(RunToEnd(*thread), 1u);
    // There is no eMsgStarted: a run without a session reports the lack of it and finishes, with
    // exit code 1.
    EXPECT_EQ(m_window.target->Types(), (std::vector<std::uint32_t>{Thread::eMsgNoSession, Thread::eMsgFinished}));
    ASSERT_EQ(m_window.target->errors.size(), 1u);
    EXPECT_EQ(m_window.target->errors.front(),
              L"Sorry,\nthe export to archive cannot be done!\n\nReason:\nThere is no additional worker session "
              L"available right now.\n\nPlease try again after some other actions have finished.");
}

// Checks the text for each state of a borrow. Example: state 1 for server 200, continued, gives
// "cannot be continued!" and a reason without a name, because 200 is not registered; with m_id the
// reason ends in the name in quotes.
TEST_F(VThreadArchiveExportTest, TheTextOfAFailedBorrowNamesTheReason)
{
    const std::wstring head = L"Sorry,\nthe export to archive cannot be ";
    const std::wstring* name = CKezDbServers::GetInstance()->GetServerName(m_id);
    ASSERT_NE(name, nullptr);
    const std::wstring server = *name;
    struct Case
    {
        std::uint32_t state;
        std::uint16_t server;
        bool continued;
        std::wstring reason;
    };
    const Case cases[] = {
        {1, m_id, false, L"You are not anymore logged into the Kez QZ Server '" + server + L"'."},
        {1, 200, true, L"You are not anymore logged into the Kez QZ Server."},
        {2, m_id, false,
         L"There is no additional worker session available right now.\n\nPlease try again after some other actions "
         L"have finished."},
        {3, m_id, true, L"There is no free memory available on the system anymore."},
        {6, m_id, false, L"An unknown error occurred while trying to acquire a worker session."},
        {4, m_id, false, L"A severe error occurred while trying to acquire a worker session."},
        {9, m_id, true, L"A severe error occurred while trying to acquire a worker session."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Starts with old content to show that the text is replaced and not appended to.
        std::wstring text = L"old";
        EXPECT_TRUE(Thread::GetAcquireWorkerSessionErrorString(c.state, c.server, text, c.continued));
        EXPECT_EQ(text, head + (c.continued ? L"continued" : L"done") + L"!\n\nReason:\n" + c.reason);
    }
    std::wstring text = L"old";
    // State 0 is no error: the result is false and the old text is cleared, so a caller does not
    // show a stale message.
    EXPECT_FALSE(Thread::GetAcquireWorkerSessionErrorString(0, m_id, text, false));
    EXPECT_TRUE(text.empty());
}

// The child's side of the killed export: a server with a folder and a project in it, and an
// export thread that stops for good in the post of its first notification of writing the
// archive, while the new file is being written.
struct SKilledRun
{
    // Answers one letter for the step reached: 'w' once the archive is being written, another
    // letter for the setup step that failed. When the parent's comparison with 'w' fails, the
    // letter tells where the child stopped.
    char Run(const fs::path& dir)
    {
        CVDBConstants::DBERROR error;
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            return 'c';
        kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
            std::vector<kez::win::NameResolutionTable::SHost>{{"localhost", {"127.0.0.1"}, {}}}));
        server = MakeLoginConnection();
        if (!server->OpenServerAny(L"Studio", L"localhost", kPort) ||
            !server->DoLogin(L"Administrator", kAdminPasswordWide))
            return 'l';
        id = CKezDbServers::GetInstance()->RegisterServer(server.get());
        CUUID folder;
        {
            // Borrowed in a scope of its own, so the session is back in the pool before the export
            // asks for one.
            CVAcquireWorkerSession maker(id, L"maker", nullptr);
            if (maker.GetSession() == nullptr)
                return 's';
            CKezDbServerBase& session = *maker.GetSession();
            folder = session.AddFolder(session.GetUuidFast("/data", -1), "work");
            if (folder.IsNull() || session.AddProject(folder, "plan").IsNull())
                return 'f';
        }
        // Set before the thread starts, since Post reads the hook on the export thread.
        window.target->onPost = [this](const MSG& msg) {
            if (msg.message != IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate)
                return;
            // Only looks at the message; Post still owns it and would dispose of it after the
            // hook.
            const auto* update = dynamic_cast<const IVQZMArchiveUpdateReceiverWinDistributor::SMessage*>(
                reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
            if (update == nullptr || (update->m_uiFlags & CVDBArchive::eNotifyWriting) == 0)
                return;
            {
                // Written under this struct's own mutex. Post holds the target's mutex during the
                // hook, and as the hook does not return, a wait that used that one could not go
                // on.
                std::lock_guard lock(mutex);
                seen = true;
            }
            writing.notify_all();
            // pause returns when a signal handler has run, so the loop keeps the thread here until
            // the process is killed.
            for (;;)
                ::pause();
        };
        rows.push_back(std::make_unique<CRowFiles>(id, folder, L"work", 1, 0, false));
        objects.push_back(rows.back().get());
        target = SFilePathParts(dir.wstring(), L"studio.kza", true);
        thread = std::make_unique<CVThreadArchiveExport>(window, &id, &objects, &all, &target, nullptr);
        if (!thread->Start(nullptr))
            return 't';
        std::unique_lock lock(mutex);
        // Has no time limit of its own; the alarm set in the child ends a wait that is not
        // answered.
        writing.wait(lock, [this] { return seen; });
        return 'w';
    }

    kez::test::TestServerRoot root{"naming"};
    FakeShell shell;
    FakeRegistry registry;
    FakePools pools{2, 2};
    std::unique_ptr<CKezDbServer> server;
    std::uint16_t id = 0;
    TestExportWindow window;
    // Guards seen, apart from the window target's mutex, which stays locked once the hook has
    // stalled.
    std::mutex mutex;
    std::condition_variable writing;
    bool seen = false;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<const CRowFiles*> objects;
    const bool all = true;
    SFilePathParts target;
    std::unique_ptr<CVThreadArchiveExport> thread;
};

// An export into the place of an existing archive writes beside it: a process killed while the
// new archive is being written leaves the old one whole.
TEST(VThreadArchiveExportKilledTest, AKilledExportLeavesTheOldArchiveReadable)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("archive-export-killed");
    const std::string path = (dir / "studio.kza").string();
    {
        CVDBArchive old;
        // The comment marks this archive, so that it can be told from a new one after the kill.
        // The block closes it before its bytes are read.
        ASSERT_TRUE(old.Create(path.c_str(), 0, "the old archive")) << old.GetLastErrorStr();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream before;
    before << in.rdbuf();
    in.close();

    // Round 0 runs the whole export in the child and answers once the archive's writing has
    // begun; round 1 never comes, the kill does.
    kez::test::SteppedChild child(2, [&](int round) -> char {
        if (round != 0)
            return 'x';
        // A child that hangs ends by the alarm, so the parent's question fails instead of waiting.
        ::alarm(60);
        // Everything stays for the kill: the export thread never ends.
        auto* run = new SKilledRun;
        return run->Run(dir);
    });
    ASSERT_TRUE(child.Started());
    // Once this answer is in, the export thread stands still in the middle of writing, so the kill
    // hits that moment every time.
    EXPECT_EQ(child.Ask(), 'w');
    ::kill(child.Pid(), SIGKILL);
    // The child is killed before its second round, so it cannot finish properly.
    EXPECT_FALSE(child.Finish());

    std::ifstream again(path, std::ios::binary);
    std::stringstream after;
    after << again.rdbuf();
    // The bytes must be unchanged, which is more than the archive being loadable: even a harmless
    // rewrite of the old file would fail here.
    EXPECT_EQ(after.str(), before.str());
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(path.c_str(), CVDBArchive::eModeContent)) << archive.GetLastErrorStr();
    EXPECT_EQ(archive.GetComment(), "the old archive");
    // The new archive was on its way in a file of its own beside the old one.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.insert(entry.path().filename().string());
    files.erase("studio.kza");
    // Erasing a name that is not in the set does nothing, so a lock file may be left over but does
    // not have to be.
    files.erase("studio.kza.lock");
    ASSERT_EQ(files.size(), 1u);
    // rfind with position 0 can match at the start alone, so this tests for the prefix; what
    // follows "studio.kza." is left open.
    EXPECT_EQ(files.begin()->rfind("studio.kza.", 0), 0u) << *files.begin();
}

} // namespace
