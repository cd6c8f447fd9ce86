#include "gui/explore/tree/VCheckServerHealthThread.h"

#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using kez::test::RecordingWindowTarget;

class CFixedHealth : public kez::explore::IServerHealthCheck
{
public:
    int CheckServerHealth(std::uint16_t) override
    {
        ++calls;
        return state.load();
    }
    std::atomic<int> state{CVCheckServerHealthThread::eWarning};
    std::atomic<int> calls{0};
};

class HealthThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_target = std::make_shared<RecordingWindowTarget>();
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
        m_previous = kez::explore::SetServerHealthCheck(&m_health);
    }
    void TearDown() override
    {
        kez::explore::SetServerHealthCheck(m_previous);
        kez::win::DestroyWindowHandle(m_window);
    }
    bool WaitForPosts(std::size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_target->PendingCount() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_target->PendingCount() >= count;
    }

    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    CFixedHealth m_health;
    kez::explore::IServerHealthCheck* m_previous = nullptr;
};

TEST_F(HealthThreadTest, NamedAfterItsServerAndPostsTheFirstCheckAtOnce)
{
    CVCheckServerHealthThread thread(7, m_window);
    EXPECT_EQ(thread.GetName(), "CheckServerHealth-7");
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    ASSERT_TRUE(WaitForPosts(1));
    thread.Stop();
    thread.WaitForThreadEnd();
    EXPECT_FALSE(thread.IsRunning());

    const auto pending = m_target->Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].message, CVCheckServerHealthThread::m_stcuiMessage);
    EXPECT_EQ(pending[0].lParam, CVCheckServerHealthThread::kCheckDone);
    auto* base = reinterpret_cast<CVCheckServerHealthThread::SMessage*>(pending[0].wParam);
    auto* done = dynamic_cast<CVCheckServerHealthThread::SMessageCheckDone*>(base);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->usServerId, 7);
    EXPECT_EQ(done->iHealthState, CVCheckServerHealthThread::eWarning);
    // What is left pending is deleted with the window.
}

TEST_F(HealthThreadTest, ChecksOncePerPeriodUntilStopped)
{
    CVCheckServerHealthThread thread(3, m_window, 5, 0);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(WaitForPosts(3));
    thread.Stop();
    thread.WaitForThreadEnd();
    const std::size_t afterStop = m_target->PendingCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(m_target->PendingCount(), afterStop);
}

TEST_F(HealthThreadTest, StopWakesALongWaitAtOnce)
{
    CVCheckServerHealthThread thread(4, m_window, CVCheckServerHealthThread::kPeriodMs,
                                     CVCheckServerHealthThread::kPeriodMs);
    ASSERT_TRUE(thread.Start());
    const auto begin = std::chrono::steady_clock::now();
    thread.Stop();
    thread.WaitForThreadEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(m_health.calls.load(), 0);
}

TEST_F(HealthThreadTest, ARefusedPostKeepsNothing)
{
    m_target->FailNextPosts(1000, ERROR_INVALID_WINDOW_HANDLE);
    CVCheckServerHealthThread thread(5, m_window, 1, 0);
    ASSERT_TRUE(thread.Start());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_health.calls.load() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.Stop();
    thread.WaitForThreadEnd();
    EXPECT_GE(m_health.calls.load(), 3);
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(HealthThreadTest, TheSetHoldsOneThreadPerServerAndJoinsOnRemove)
{
    CVCheckServerHealthThreads threads;
    EXPECT_TRUE(threads.Start(1, m_window));
    EXPECT_FALSE(threads.Start(1, m_window));
    EXPECT_TRUE(threads.Start(2, m_window));
    EXPECT_TRUE(threads.Contains(1));

    EXPECT_TRUE(threads.StopAndRemove(1));
    EXPECT_FALSE(threads.Contains(1));
    EXPECT_FALSE(threads.StopAndRemove(1));
    EXPECT_FALSE(threads.Stop(9));
    EXPECT_FALSE(threads.Remove(9));

    EXPECT_TRUE(threads.Stop(2));
    EXPECT_TRUE(threads.Remove(2));
    EXPECT_FALSE(threads.Contains(2));
    // A server may be attached again after its detach.
    EXPECT_TRUE(threads.Start(1, m_window));
}

TEST(HealthCheckSeam, TheDefaultAnswersHealthy)
{
    EXPECT_EQ(kez::explore::GetServerHealthCheck().CheckServerHealth(1), CVCheckServerHealthThread::eHealthy);
}

} // namespace
