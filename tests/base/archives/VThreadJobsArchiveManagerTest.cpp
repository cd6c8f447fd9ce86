/*
 * Tests a manager that queues jobs per archive and runs each archive's queue on its own thread,
 * using test jobs that can be held until their control is released. A test typically adds jobs,
 * waits on a control until one is running, acts on the manager, then collects the finished
 * messages from a test window and checks statuses, handles and the shared log of names that ran. A
 * static count of living user data objects runs through the tests and has to be back at zero after
 * each one, however its jobs ended.
 */
#include "ArchiveJobTestSupport.h"

#include "base/archives/VThreadJobsArchiveManager.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::CArchiveMessageWindow;
using kez::test::CCountedUserData;
using kez::test::CRunLog;
using kez::test::CVJobArchiveHeld;
using kez::test::Released;
using kez::test::SJobControl;
using kez::test::SReceived;
using Manager = CVThreadJobsArchiveManager;

// gtest builds a new fixture for each test, so directory, window, log and manager start anew. The
// static s_alive carries over, so user data leaked by one test also fails the checks of those that
// follow.
class VThreadJobsArchiveManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kez::test::WriteTestArchive(m_dir / "a.kza"));
        ASSERT_TRUE(kez::test::WriteTestArchive(m_dir / "b.kza"));
        ASSERT_TRUE(m_manager.Start());
    }
    void TearDown() override
    {
        // Stopping comes before the count is read, because a job still queued or running could
        // hold user data.
        EXPECT_TRUE(m_manager.Stop());
        EXPECT_EQ(CCountedUserData::s_alive, 0);
    }

    SFilePathParts A() const { return kez::test::PartsOf(m_dir / "a.kza"); }
    SFilePathParts B() const { return kez::test::PartsOf(m_dir / "b.kza"); }

    // By default the control is already released, so the job runs straight through, and a null
    // hWnd becomes the fixture's window. A test that must catch a job while it runs passes a fresh
    // SJobControl and releases it later.
    CVJobArchiveHeld Job(const SFilePathParts& archive, const std::string& name,
                         std::shared_ptr<SJobControl> control = Released(), std::uint32_t jobType = 1,
                         bool abortable = false, CVJobUserData* pUserData = nullptr, HWND hWnd = nullptr,
                         int loadLevel = 0)
    {
        return CVJobArchiveHeld(archive, jobType, hWnd != nullptr ? hWnd : m_window.Handle(), pUserData, abortable,
                                name, std::move(control), m_log, loadLevel);
    }

    // Waits until the window has count finished messages pending, then delivers them all.
    std::vector<SReceived> Finished(std::size_t count, CArchiveMessageWindow* pWindow = nullptr)
    {
        CArchiveMessageWindow& window = pWindow != nullptr ? *pWindow : m_window;
        // Messages of other types can be pending too, so only those with type 0 count towards the
        // target. The message object is read through wParam while it is still pending, before
        // Deliver takes it.
        const auto finishedPending = [&window] {
            std::size_t n = 0;
            for (const MSG& msg : window.Target().Pending())
                if (reinterpret_cast<CVJobMessage*>(msg.wParam)->m_uiMessageType == 0)
                    ++n;
            return n;
        };
        // A timeout is recorded as a failure but does not end the function, and more than count
        // messages may have come in. Callers therefore check the size of the result before they
        // index it.
        EXPECT_TRUE(kez::test::WaitUntil([&] { return finishedPending() >= count; }));
        std::vector<SReceived> finished;
        for (const SReceived& r : window.Deliver())
            if (r.messageType == 0)
                finished.push_back(r);
        window.Forget();
        return finished;
    }

    // A finished message can arrive before the job's thread has ended, so a test that needs a new
    // thread for the archive has to poll here after Finished.
    bool WaitIdle(const SFilePathParts& archive)
    {
        return kez::test::WaitUntil([&] { return !m_manager.IsArchiveBusy(archive); });
    }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("jobmanager");
    CArchiveMessageWindow m_window;
    std::shared_ptr<CRunLog> m_log = std::make_shared<CRunLog>();
    // Declared last and so destroyed first, while the window that receives the jobs' messages and
    // the log they write to still exist.
    Manager m_manager;
};

TEST_F(VThreadJobsArchiveManagerTest, TwoJobsOfOneArchiveRunInOrderOnOneThread)
{
    // The first job is held, so the second is added while the archive already has work, which
    // makes it share the queue instead of finding the archive idle.
    auto first = std::make_shared<SJobControl>();
    auto second = Released();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "first", first)));
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "second", second)));
    ASSERT_TRUE(first->WaitStarted());
    EXPECT_TRUE(m_manager.IsArchiveBusy(A()));
    first->Release();
    const auto finished = Finished(2);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(m_log->Names(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(first->dwThreadId.load(), second->dwThreadId.load());
    EXPECT_EQ(first->pHandle.load(), second->pHandle.load());
    for (const auto& r : finished)
        EXPECT_EQ(r.status, 0u);
}

TEST_F(VThreadJobsArchiveManagerTest, JobsOfTwoArchivesRunAtTheSameTime)
{
    auto a = std::make_shared<SJobControl>();
    auto b = std::make_shared<SJobControl>();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "a", a)));
    ASSERT_TRUE(m_manager.AddJob(Job(B(), "b", b)));
    // Neither is let go before both run.
    ASSERT_TRUE(a->WaitStarted());
    // Both waits can succeed only if the two jobs overlap: run one after the other, the second
    // would never start, because the first is still held.
    ASSERT_TRUE(b->WaitStarted());
    EXPECT_NE(a->dwThreadId.load(), b->dwThreadId.load());
    EXPECT_NE(a->pHandle.load(), b->pHandle.load());
    a->Release();
    b->Release();
    EXPECT_EQ(Finished(2).size(), 2u);
}

TEST_F(VThreadJobsArchiveManagerTest, AThreadEndsWithItsQueueAndTheNextOneKeepsTheLoadedHandle)
{
    auto first = Released();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "first", first, 1, false, new CCountedUserData, nullptr, 2)));
    EXPECT_EQ(Finished(1).size(), 1u);
    EXPECT_TRUE(first->bLoaded);
    // The first thread must be gone before the next job is added, or that job could simply join
    // the old queue and prove nothing about a kept handle.
    ASSERT_TRUE(WaitIdle(A()));
    EXPECT_EQ(CCountedUserData::s_alive, 0);

    auto second = Released();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "second", second, 1, false, nullptr, nullptr, 2)));
    EXPECT_EQ(Finished(1).size(), 1u);
    EXPECT_EQ(second->pHandle.load(), first->pHandle.load());
    // The first job loaded the handle to level 2, and the second finds that level before doing any
    // loading of its own.
    EXPECT_EQ(second->iLevelBefore, 2);
}

TEST_F(VThreadJobsArchiveManagerTest, ANewContentListingCancelsTheRunningOneOfAnotherArchive)
{
    struct Case
    {
        const char* what;
        std::uint32_t runningType;
        bool runningAbortable;
        std::uint32_t newType;
        bool newAbortable;
        bool cancelled;
    };
    // Types 7, 8 and 9 act as listings here, 4 and 5 do not. Cancelling takes two listings and an
    // abortable new one; whether the running one is abortable decides only how it ends, not
    // whether it is cancelled.
    const Case cases[] = {
        {"abortable listing", 8, true, 8, true, true},           {"listing that runs on", 7, false, 9, true, true},
        {"new listing not abortable", 8, true, 8, false, false}, {"new job not a listing", 8, true, 5, true, false},
        {"running job not a listing", 4, true, 7, true, false},
    };
    // The running job reports to a window of its own, so Finished(1) on the fixture's window can
    // pick up only the new job's message.
    CArchiveMessageWindow listing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto running = std::make_shared<SJobControl>();
        ASSERT_TRUE(m_manager.AddJob(
            Job(A(), "running", running, c.runningType, c.runningAbortable, nullptr, listing.Handle())));
        ASSERT_TRUE(running->WaitStarted());
        ASSERT_TRUE(m_manager.AddJob(Job(B(), "new", Released(), c.newType, c.newAbortable)));
        // The new job finishes while the old one may still be held, since they belong to different
        // archives.
        auto newFinished = Finished(1);
        ASSERT_EQ(newFinished.size(), 1u);
        EXPECT_EQ(newFinished[0].jobType, c.newType);
        // An abortable job stops at its next check; another runs to its end.
        if (!c.cancelled || !c.runningAbortable)
            running->Release();
        ASSERT_TRUE(running->WaitEnded());
        EXPECT_EQ(running->bStopped.load(), c.cancelled && c.runningAbortable);
        const auto finished = Finished(1, &listing);
        ASSERT_EQ(finished.size(), 1u);
        // Status 1 marks a cancelled job even if it ran to its end: the second row (7, not
        // abortable) gives bStopped false with status 1, while the last three rows give status 0.
        EXPECT_EQ(finished[0].status, c.cancelled ? 1u : 0u);
        // The next row adds its held job to the same archive and needs it to start on an idle
        // queue.
        ASSERT_TRUE(WaitIdle(A()));
    }
}

TEST_F(VThreadJobsArchiveManagerTest, RemovingAWindowsJobsDeletesQueuedOnesAndSilencesTheRunningOne)
{
    CArchiveMessageWindow other;
    auto running = std::make_shared<SJobControl>();
    auto queued = Released();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "running", running, 1, true, new CCountedUserData)));
    ASSERT_TRUE(running->WaitStarted());
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "queued", queued, 1, false, new CCountedUserData)));
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "other's", Released(), 1, false, nullptr, other.Handle())));
    // The temporary jobs passed to AddJob are already destroyed, and the count of 2 shows that
    // their user data outlived them.
    EXPECT_EQ(CCountedUserData::s_alive, 2);

    EXPECT_TRUE(m_manager.RemoveJobsOfWindow(A(), m_window.Handle()));
    // The control is never released, so the job can end only because the removal stopped it.
    ASSERT_TRUE(running->WaitEnded());
    EXPECT_TRUE(running->bStopped);
    // The other window's job comes last in the same queue. Once its message is in, the earlier
    // jobs have been dealt with, so the empty delivery checked below is not just a message still
    // on its way.
    EXPECT_EQ(Finished(1, &other).size(), 1u);
    EXPECT_EQ(m_log->Names(), (std::vector<std::string>{"running", "other's"}));
    EXPECT_TRUE(m_window.Deliver().empty());
    EXPECT_TRUE(kez::test::WaitUntil([] { return CCountedUserData::s_alive == 0; }));
    // An archive without an entry has nothing to remove.
    EXPECT_TRUE(m_manager.RemoveJobsOfWindow(B(), m_window.Handle()));
}

TEST_F(VThreadJobsArchiveManagerTest, AnArchiveIsBusyWhileItsThreadRuns)
{
    EXPECT_FALSE(m_manager.IsArchiveBusy(A()));
    auto running = std::make_shared<SJobControl>();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "running", running)));
    ASSERT_TRUE(running->WaitStarted());
    EXPECT_TRUE(m_manager.IsArchiveBusy(A()));
    // The result code is read directly after the call that set it, before the manager is asked
    // about the other archive.
    EXPECT_EQ(m_manager.GetResult(), Manager::eResultBusy);
    EXPECT_FALSE(m_manager.IsArchiveBusy(B()));
    running->Release();
    EXPECT_EQ(Finished(1).size(), 1u);
    EXPECT_TRUE(WaitIdle(A()));
}

TEST_F(VThreadJobsArchiveManagerTest, ClosingAnArchiveStopsItsJobAndForgetsItsHandle)
{
    auto running = std::make_shared<SJobControl>();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "running", running, 1, false, new CCountedUserData, nullptr, 3)));
    ASSERT_TRUE(running->WaitStarted());
    // The level is reached before the job reports that it has started, so it can be read while the
    // job is held.
    EXPECT_EQ(running->iLevelAfter, 3);
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "queued", Released(), 1, false, new CCountedUserData)));

    EXPECT_TRUE(m_manager.CloseArchive(A()));
    // Checked without waiting: the job has stopped by the time CloseArchive returns, although it
    // was added as not abortable and never released.
    EXPECT_TRUE(running->bStopped);
    const auto finished = Finished(1);
    ASSERT_EQ(finished.size(), 1u);
    // Status 2 tells a job stopped by closing from a cancelled listing, which gets 1. The message
    // is still delivered, unlike after RemoveJobsOfWindow.
    EXPECT_EQ(finished[0].status, 2u);
    EXPECT_EQ(m_log->Names(), std::vector<std::string>{"running"});
    EXPECT_FALSE(m_manager.IsArchiveBusy(A()));
    EXPECT_TRUE(kez::test::WaitUntil([] { return CCountedUserData::s_alive == 0; }));

    auto next = Released();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "next", next, 1, false, nullptr, nullptr, 1)));
    EXPECT_EQ(Finished(1).size(), 1u);
    // Level 0 shows that a new handle is in use; the one loaded to level 3 would have shown 3.
    EXPECT_EQ(next->iLevelBefore, 0);
    EXPECT_EQ(next->iLevelAfter, 1);
    // Closing an archive without an entry does nothing.
    EXPECT_TRUE(m_manager.CloseArchive(B()));
}

TEST_F(VThreadJobsArchiveManagerTest, RefusedJobsLeaveNothingAndTheirUserDataGoesOnce)
{
    // A refused job's user data is deleted unless AddJob gets true as its second argument, in
    // which case it stays with the caller. The counts trace this: 0 after the first refusal, then
    // 1 for pKept.
    kez::test::CVJobArchiveUnclonable unclonable(A(), 1, m_window.Handle(), new CCountedUserData);
    EXPECT_FALSE(m_manager.AddJob(unclonable));
    EXPECT_EQ(m_manager.GetResult(), Manager::eResultCloneFailed);
    EXPECT_EQ(CCountedUserData::s_alive, 0);

    auto* pKept = new CCountedUserData;
    kez::test::CVJobArchiveUnclonable kept(A(), 1, m_window.Handle(), pKept);
    EXPECT_FALSE(m_manager.AddJob(kept, true));
    EXPECT_EQ(CCountedUserData::s_alive, 1);

    // A stopped manager refuses with the base's code.
    Manager stopped;
    auto control = Released();
    EXPECT_FALSE(stopped.AddJob(Job(A(), "refused", control, 1, false, new CCountedUserData)));
    EXPECT_EQ(stopped.GetResult(), Manager::eResultNotRunning);
    // The new object raised the count to 2 and its single deletion brings it back to 1, which is
    // pKept. A second deletion would show as 0.
    EXPECT_EQ(CCountedUserData::s_alive, 1);
    EXPECT_FALSE(stopped.AddJob(Job(A(), "refused", control, 1, false, pKept), true));
    EXPECT_EQ(CCountedUserData::s_alive, 1);
    // Both refusals left the object to the test, so it has to be deleted here for the count to
    // reach zero in TearDown.
    delete pKept;
    EXPECT_TRUE(m_log->Names().empty());
    EXPECT_TRUE(m_window.Deliver().empty());
}

TEST_F(VThreadJobsArchiveManagerTest, AJobThreadBeyondTheWaitListsRoomIsRefusedUnrun)
{
    // 60 watched handles fill the list.
    auto held = std::make_shared<SJobControl>();
    const auto path = [this](int i) { return kez::test::PartsOf(m_dir / ("full" + std::to_string(i) + ".kza")); };
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(m_manager.AddJob(Job(path(i), "held", held))) << i;
    ASSERT_TRUE(held->WaitStarted());

    EXPECT_FALSE(m_manager.AddJob(Job(path(60), "refused", Released(), 1, false, new CCountedUserData)));
    EXPECT_EQ(m_manager.GetResult(), Manager::eResultThreadRefused);
    EXPECT_EQ(CCountedUserData::s_alive, 0);
    // The refused archive must not stay behind as busy, or a later job for it would join a queue
    // that no thread serves.
    EXPECT_FALSE(m_manager.IsArchiveBusy(path(60)));

    held->Release();
    EXPECT_EQ(Finished(60).size(), 60u);
    const auto names = m_log->Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "refused"), 0);
    // Room again once the threads have ended; no half-made entry stood in the way.
    auto later = Released();
    // Finished messages can arrive before the threads have left the wait list, so adding is
    // retried until it succeeds. Each try builds a new job, and refused tries post no finished
    // message, which leaves exactly one to collect.
    EXPECT_TRUE(kez::test::WaitUntil([&] { return m_manager.AddJob(Job(path(60), "later", later)); }));
    EXPECT_EQ(Finished(1).size(), 1u);
}

TEST_F(VThreadJobsArchiveManagerTest, StoppingTheManagerStopsItsJobsAndAStartBeginsAfresh)
{
    auto running = std::make_shared<SJobControl>();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "running", running, 1, false, new CCountedUserData, nullptr, 2)));
    ASSERT_TRUE(running->WaitStarted());
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "queued", Released(), 1, false, new CCountedUserData)));
    EXPECT_TRUE(m_manager.Stop());
    EXPECT_TRUE(running->bStopped);
    const auto finished = Finished(1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].status, 2u);
    // No wait is needed here: when Stop returns, the data of both the running and the queued job
    // is gone.
    EXPECT_EQ(CCountedUserData::s_alive, 0);
    EXPECT_FALSE(m_manager.AddJob(Job(A(), "late")));

    ASSERT_TRUE(m_manager.Start());
    auto again = Released();
    ASSERT_TRUE(m_manager.AddJob(Job(A(), "again", again, 1, false, nullptr, nullptr, 2)));
    EXPECT_EQ(Finished(1).size(), 1u);
    // The earlier run had loaded the archive to level 2, so level 0 shows that no handle survives
    // a stop and restart.
    EXPECT_EQ(again->iLevelBefore, 0);
    EXPECT_EQ(m_log->Names(), (std::vector<std::string>{"running", "again"}));
}

} // namespace
