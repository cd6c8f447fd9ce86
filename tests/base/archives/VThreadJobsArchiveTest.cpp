#include "ArchiveJobTestSupport.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/archives/VDBArchiveForJobs.h"
#include "base/archives/VThreadJobsArchive.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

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
using kez::test::SJobControl;

class VThreadJobsArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kez::test::WriteTestArchive(m_dir / "a.kza"));
        m_handle.SetFileName((m_dir / "a.kza").string());
    }
    void TearDown() override { EXPECT_EQ(CCountedUserData::s_alive, 0); }

    CVJobArchiveHeld Job(const std::string& name, std::shared_ptr<SJobControl> control = nullptr,
                         CVJobUserData* pUserData = nullptr, bool abortable = false, HWND hWnd = nullptr,
                         int loadLevel = 0)
    {
        return CVJobArchiveHeld(kez::test::PartsOf(m_dir / "a.kza"), 7, hWnd != nullptr ? hWnd : m_window.Handle(),
                                pUserData, abortable, name, std::move(control), m_log, loadLevel);
    }

    // Waits for the thread's end; false when it runs on.
    static bool Ended(CVThreadJobsArchive& thread)
    {
        return WaitForSingleObject(thread.GetThreadHandle(), static_cast<DWORD>(kez::test::kWaitLimit.count())) ==
               WAIT_OBJECT_0;
    }

    std::vector<kez::test::SReceived> Finished()
    {
        std::vector<kez::test::SReceived> finished;
        for (const auto& r : m_window.Deliver())
            if (r.messageType == 0)
                finished.push_back(r);
        return finished;
    }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("jobthread");
    CArchiveMessageWindow m_window;
    std::shared_ptr<CRunLog> m_log = std::make_shared<CRunLog>();
    CVDBArchiveForJobs m_handle;
};

TEST_F(VThreadJobsArchiveTest, RunsItsQueueInOrderAndEndsWhenItIsEmpty)
{
    auto control = std::make_shared<SJobControl>();
    auto thread = std::make_unique<CVThreadJobsArchive>(Job("first", control, nullptr, false, nullptr, 1), &m_handle);
    EXPECT_EQ(thread->GetName(), "CVThreadJobsArchive");
    EXPECT_EQ(m_handle.GetJobThread(), thread.get());
    ASSERT_TRUE(thread->HasJobs());
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(control->WaitStarted());
    EXPECT_EQ(control->pHandle.load(), &m_handle);
    EXPECT_TRUE(control->bLoaded);
    EXPECT_EQ(control->iLevelAfter, 1);

    // The queue changes only while the thread stands.
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    EXPECT_TRUE(thread->IsStandingAtPausePoint());
    thread->m_queJobs.push_back(static_cast<CVJobArchive*>(Job("second").Clone()));
    thread->m_queJobs.push_back(static_cast<CVJobArchive*>(Job("third", nullptr, new CCountedUserData).Clone()));
    ASSERT_TRUE(thread->Continue(nullptr));
    control->Release();

    ASSERT_TRUE(Ended(*thread));
    EXPECT_EQ(m_log->Names(), (std::vector<std::string>{"first", "second", "third"}));
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 3u);
    for (const auto& r : finished)
        EXPECT_EQ(r.status, 0u);
    EXPECT_FALSE(control->bStopped);
    thread.reset();
    EXPECT_EQ(m_handle.GetJobThread(), nullptr);
    EXPECT_EQ(m_handle.GetLoadLevel(), 1);
}

TEST_F(VThreadJobsArchiveTest, AStopEndsTheRunningJobWithStatus2AndDropsTheQueue)
{
    auto control = std::make_shared<SJobControl>();
    auto thread = std::make_unique<CVThreadJobsArchive>(Job("held", control, new CCountedUserData), &m_handle);
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(control->WaitStarted());
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    thread->m_queJobs.push_back(static_cast<CVJobArchive*>(Job("queued", nullptr, new CCountedUserData).Clone()));
    EXPECT_TRUE(thread->Stop(nullptr, 1));
    EXPECT_TRUE(control->bStopped);
    EXPECT_EQ(m_log->Names(), std::vector<std::string>{"held"});
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].status, 2u);
    // The queued job goes with the thread object, unrun and silent.
    EXPECT_EQ(CCountedUserData::s_alive, 1);
    thread.reset();
    EXPECT_EQ(CCountedUserData::s_alive, 0);
    EXPECT_TRUE(m_window.Deliver().size() == 1);
}

TEST_F(VThreadJobsArchiveTest, RemovingAWindowsJobsDeletesQueuedOnesAndSilencesTheRunningOne)
{
    CArchiveMessageWindow other;
    struct Case
    {
        const char* what;
        bool abortable;
    };
    const Case cases[] = {{"abortable", true}, {"not abortable", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = std::make_shared<SJobControl>();
        m_window.Forget();
        other.Forget();
        CVThreadJobsArchive thread(Job("running", control, new CCountedUserData, c.abortable), &m_handle);
        ASSERT_TRUE(thread.Start(nullptr));
        ASSERT_TRUE(control->WaitStarted());
        ASSERT_TRUE(thread.Pause(nullptr, 1));
        thread.m_queJobs.push_back(static_cast<CVJobArchive*>(Job("mine", nullptr, new CCountedUserData).Clone()));
        thread.m_queJobs.push_back(
            static_cast<CVJobArchive*>(Job("other's", nullptr, new CCountedUserData, false, other.Handle()).Clone()));
        thread.m_queJobs.push_back(static_cast<CVJobArchive*>(Job("mine too").Clone()));
        EXPECT_TRUE(thread.RemoveJobsOfWindow(m_window.Handle()));
        EXPECT_EQ(thread.m_queJobs.size(), 1u);
        EXPECT_EQ(CCountedUserData::s_alive, 2);
        ASSERT_TRUE(thread.Continue(nullptr));
        if (!c.abortable) {
            control->Release();
        }
        ASSERT_TRUE(Ended(thread));
        EXPECT_EQ(control->bStopped, c.abortable);
        EXPECT_EQ(m_log->Names().back(), "other's");
        EXPECT_TRUE(m_window.Deliver().empty());
        const auto received = other.Deliver();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].status, 0u);
        EXPECT_EQ(CCountedUserData::s_alive, 0);
    }
}

TEST_F(VThreadJobsArchiveTest, OutsideItsThreadNoJobIsToGoOn)
{
    CVThreadJobsArchive thread(Job("never started"), &m_handle);
    EXPECT_TRUE(thread.ShouldStopJob());
    std::uint32_t jobType = 0;
    EXPECT_FALSE(thread.GetCurrentJobType(jobType));
    EXPECT_EQ(thread.GetMessageId(), KezAD::GetArchiveJobMessage());
    EXPECT_EQ(thread.GetArchiveHandle(), &m_handle);
}

TEST_F(VThreadJobsArchiveTest, AJobThatCannotBeClonedLeavesTheQueueEmpty)
{
    kez::test::CVJobArchiveUnclonable job(kez::test::PartsOf(m_dir / "a.kza"), 7, m_window.Handle());
    CVThreadJobsArchive thread(job, &m_handle);
    EXPECT_FALSE(thread.HasJobs());
}

} // namespace
