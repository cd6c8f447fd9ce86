// Pausing a run suspends the load balancer's thread: a thread with a message loop that
// takes nothing while it is held and everything queued meanwhile once it is resumed.

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/ThreadSuspension.h"
#include "gui/platform/ui/WinThread.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// RegisterWindowMessageW gives the same id for the same string, and the local static keeps it
// after the first call.
UINT CountMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"ImportRunControlSuspension::Count");
    return id;
}
// Zero until SetUp stores the id, which happens before CreateThread, so the new thread starts with
// the final value in place.
UINT g_countId = 0;

class CCountingThread : public CWinThread
{
public:
    // Sum of the posted values, not a number of messages: 1, 10 and 100 add up to a total that
    // tells which of them arrived. Atomic, since the test thread reads it while the counting
    // thread adds.
    std::atomic<int> received{0};

    // TRUE lets the thread go on into its message loop; FALSE would end it at once.
    BOOL InitInstance() override { return TRUE; }
    void OnCount(WPARAM wParam, LPARAM lParam) { received += static_cast<int>(wParam); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingThread, CWinThread)
ON_REGISTERED_THREAD_MESSAGE(g_countId, &CCountingThread::OnCount)
END_MESSAGE_MAP()

class ImportRunControlSuspension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_countId = CountMessage();
        m_thread = new CCountingThread;
        // The fixture keeps the object, so its handle is still valid for the wait in TearDown,
        // which then deletes it.
        m_thread->m_bAutoDelete = FALSE;
        ASSERT_TRUE(m_thread->CreateThread());
    }
    void TearDown() override
    {
        // ResumeThread returns the count from before the call. A test that stopped early with a
        // count of 2 gets 2, then 1, and the loop ends with the thread running. Still held, it
        // would never take the WM_QUIT below.
        while (kez::ui::ResumeThread(*m_thread) > 1) {
        }
        m_thread->PostThreadMessage(WM_QUIT, 0, 0);
        EXPECT_EQ(::WaitForSingleObject(m_thread->m_hThread, 10000), WAIT_OBJECT_0);
        delete m_thread;
    }
    bool Post(int value) { return m_thread->PostThreadMessage(g_countId, static_cast<WPARAM>(value), 0) != FALSE; }

    CCountingThread* m_thread = nullptr;
};

TEST_F(ImportRunControlSuspension, HeldThreadTakesNothingUntilResumed)
{
    // Proves that the loop is already taking messages, so the later silence can only come from the
    // suspension.
    ASSERT_TRUE(Post(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_thread->received == 1; }, 5000));

    EXPECT_EQ(kez::ui::SuspendThread(*m_thread), 0u);
    // The test polls here instead of expecting the thread to be held the moment SuspendThread
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kez::ui::IsThreadHeldInSuspension(*m_thread); }, 5000));
    ASSERT_TRUE(Post(10));
    ASSERT_TRUE(Post(100));
    // Held: the thread waits in the suspension and cannot have taken them.
    EXPECT_TRUE(kez::ui::IsThreadHeldInSuspension(*m_thread));
    EXPECT_EQ(m_thread->received.load(), 1);

    EXPECT_EQ(kez::ui::ResumeThread(*m_thread), 1u);
    // 1 from before the suspension plus the queued 10 and 100: nothing was lost or taken twice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_thread->received == 111; }, 5000));
    EXPECT_FALSE(kez::ui::IsThreadHeldInSuspension(*m_thread));
    // Resuming a running thread changes nothing.
    EXPECT_EQ(kez::ui::ResumeThread(*m_thread), 0u);
}

TEST_F(ImportRunControlSuspension, RunsAgainWhenTheCountReachesZero)
{
    EXPECT_EQ(kez::ui::SuspendThread(*m_thread), 0u);
    EXPECT_EQ(kez::ui::SuspendThread(*m_thread), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kez::ui::IsThreadHeldInSuspension(*m_thread); }, 5000));
    ASSERT_TRUE(Post(5));
    // Two suspensions need two resumes: this one returns 2 and leaves a count of 1, so the thread
    // stays held and the 5 stays queued.
    EXPECT_EQ(kez::ui::ResumeThread(*m_thread), 2u);
    EXPECT_TRUE(kez::ui::IsThreadHeldInSuspension(*m_thread));
    EXPECT_EQ(m_thread->received.load(), 0);
    EXPECT_EQ(kez::ui::ResumeThread(*m_thread), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_thread->received == 5; }, 5000));
}

TEST(ImportRunControlSuspensionLoopless, WorkerAndUnstartedThreadsAreRefused)
{
    CWinThread unstarted;
    EXPECT_EQ(kez::ui::SuspendThread(unstarted), static_cast<DWORD>(-1));
    EXPECT_EQ(kez::ui::ResumeThread(unstarted), 0u);

    // Static because the thread function must be a lambda without captures to convert to a plain
    // function pointer.
    static std::atomic<bool> release{false};
    CWinThread* worker = AfxBeginThread(
        [](LPVOID) -> UINT {
            while (!release)
                ::Sleep(1);
            return 0;
        },
        nullptr, 0, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    // Set while the worker is still suspended from its creation; once it runs, it could end and
    // delete itself first.
    worker->m_bAutoDelete = FALSE;
    worker->ResumeThread();
    EXPECT_EQ(kez::ui::SuspendThread(*worker), static_cast<DWORD>(-1));
    release = true;
    EXPECT_EQ(::WaitForSingleObject(worker->m_hThread, 10000), WAIT_OBJECT_0);
    delete worker;
}

} // namespace
