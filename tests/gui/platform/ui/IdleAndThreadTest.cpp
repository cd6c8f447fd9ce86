/*
 * Exercises idle processing, threads with their own message loop, and the nested wait cursor.
 * CIdleThread records the counts it is called with while an IdleDriver decides, from the messages
 * passing through, when idle starts again. CTestUiThread runs on a second thread, so the test
 * learns about it through atomics, posted messages and its exit code. RunLoopUntil pumps events
 * until a condition holds, which keeps the tests free of fixed delays.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinThread.h"
#include "gui/platform/ui/Wnd.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// Registration happens on the first call; the id is chosen at run time and so cannot be a
// constant.
UINT FilteredMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"IdleTest::m_stcuiNotIdle");
    return id;
}
UINT OrdinaryMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"IdleTest::m_stcuiOrdinary");
    return id;
}

// Wants idle time for the first few counts, and filters one id the way an application
// keeps its own notifications from restarting idle.
class CIdleThread : public CWinThread
{
public:
    std::vector<LONG> counts;
    LONG wantMoreUntil = 3;

    BOOL OnIdle(LONG lCount) override
    {
        counts.push_back(lCount);
        // TRUE asks for another call with a higher count. With the limit at 3, the counts 0, 1 and
        // 2 ask for more and 3 ends the round, which records {0, 1, 2, 3}.
        return lCount < wantMoreUntil;
    }
    BOOL IsIdleMessage(MSG* pMsg) override
    {
        if (pMsg->message == FilteredMessage())
            return FALSE;
        return CWinThread::IsIdleMessage(pMsg);
    }
};

TEST(IdleDriverTest, AModalLoopHoldsTheThreadsIdleUntilItEnds)
{
    CIdleThread thread;
    // The very first call then declines more, so one recorded count is enough to show that idle
    // ran.
    thread.wantMoreUntil = 0;
    kez::ui::IdleDriver driver(&thread);
    // Has to come before any event is processed, or the thread's first idle round could already
    // have run.
    driver.EnterModal();
    // The loop blocks several times (the check timer) without the thread's idle running.
    int ticks = 0;
    ASSERT_TRUE(RunLoopUntil([&] { return ++ticks > 5; }));
    EXPECT_TRUE(thread.counts.empty());
    driver.LeaveModal();
    ASSERT_TRUE(RunLoopUntil([&] { return !thread.counts.empty(); }));
    EXPECT_EQ(thread.counts.front(), 0);
}

TEST(IdleDriverTest, IdleRunsWhenQueueEmptiesAndFilterSkipsListedIds)
{
    CIdleThread thread;
    kez::ui::IdleDriver driver(&thread);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());

    // The first idle round has to be over before the cases start; otherwise its counts would mix
    // with theirs.
    ASSERT_TRUE(RunLoopUntil([&] { return !driver.IsIdle(); }));
    EXPECT_EQ(thread.counts, (std::vector<LONG>{0, 1, 2, 3}));

    struct Case
    {
        // A registered id is fetched through the function, a fixed one is taken from plain; a null
        // pointer selects plain.
        UINT (*message)();
        UINT plain;
        bool restarts;
    };
    const std::vector<Case> cases = {
        {&FilteredMessage, 0, false},
        {nullptr, WM_TIMER, false},
        {&OrdinaryMessage, 0, true},
    };
    for (const Case& c : cases) {
        const UINT message = c.message ? c.message() : c.plain;
        SCOPED_TRACE(message);
        thread.counts.clear();
        bool delivered = false;
        ASSERT_TRUE(wnd.PostMessage(message, 0, 0));
        // A marker after it shows the message has been dispatched.
        QTimer::singleShot(0, [&] { delivered = true; });
        // The idle state alone would not do: it is already false after the previous round, so the
        // wait could end before the message was handled.
        ASSERT_TRUE(RunLoopUntil([&] { return delivered && !driver.IsIdle(); }));
        if (c.restarts)
            EXPECT_EQ(thread.counts, (std::vector<LONG>{0, 1, 2, 3}));
        else
            EXPECT_TRUE(thread.counts.empty());
    }
}

class CCountingWnd : public CWnd
{
public:
    int updates = 0;
    void OnIdleUpdateCmdUI() { ++updates; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
ON_MESSAGE_VOID(WM_IDLEUPDATECMDUI, &CCountingWnd::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

TEST(IdleDriverTest, BaseIdleSendsUpdatePassToTopLevelWindowsAndDescendants)
{
    CWinThread thread;
    CCountingWnd top, child, grandchild;
    const RECT rect{0, 0, 10, 10};
    // A popup without a parent is a top-level window, which is where the update pass has to begin;
    // the other two windows can be reached only through it.
    ASSERT_TRUE(top.CreateEx(0, L"Top", L"Top", WS_POPUP, rect, nullptr, 0));
    ASSERT_TRUE(child.Create(L"Child", L"", 0, rect, &top, 1));
    ASSERT_TRUE(grandchild.Create(L"Child", L"", 0, rect, &child, 2));
    // The first call asks for another and the second does not. Each window still counts one
    // update, so only one of the two calls may send the pass.
    EXPECT_TRUE(thread.OnIdle(0));
    EXPECT_FALSE(thread.OnIdle(1));
    EXPECT_EQ(top.updates, 1);
    EXPECT_EQ(child.updates, 1);
    EXPECT_EQ(grandchild.updates, 1);
}

// A user-interface thread with a thread message map.
UINT ThreadWork()
{
    static const UINT id = ::RegisterWindowMessageW(L"CTestUiThread::g_uiMessageAction");
    return id;
}
// The message map names this variable, so it must hold the registered id before the thread is
// created.
UINT g_threadWorkId = 0;

// The counters are atomic because the new thread writes them while the test's thread is reading.
class CTestUiThread : public CWinThread
{
public:
    std::atomic<int> received{0};
    std::atomic<DWORD> ranOn{0};
    std::atomic<int> idleCalls{0};

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override { return 17; }
    BOOL OnIdle(LONG lCount) override
    {
        ++idleCalls;
        return FALSE;
    }
    void OnWork(WPARAM wParam, LPARAM lParam)
    {
        // Adds up the payloads, so the total also shows that no message was lost or handled twice:
        // 2 and then 3 make 5.
        received += static_cast<int>(wParam);
        ranOn = ::GetCurrentThreadId();
        if (lParam == 1)
            PostQuitMessage(0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestUiThread, CWinThread)
ON_REGISTERED_THREAD_MESSAGE(g_threadWorkId, &CTestUiThread::OnWork)
END_MESSAGE_MAP()

TEST(UiThreadTest, ThreadMessagesRunOnItsLoopUntilQuit)
{
    g_threadWorkId = ThreadWork();
    auto* thread = new CTestUiThread;
    // The object must outlive its thread, because its handle, id and counters are read after the
    // loop has ended. The test therefore deletes it itself.
    thread->m_bAutoDelete = FALSE;
    thread->SetThreadName("TestUiThread");
    ASSERT_TRUE(thread->CreateThread());
    // Posted straight after creation, with no wait for the loop to start; the message must still
    // arrive.
    EXPECT_TRUE(thread->PostThreadMessage(g_threadWorkId, 2, 0));
    // The thread's loop goes idle once its queue is empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->received == 2 && thread->idleCalls > 0; }, 5000));
    EXPECT_TRUE(thread->PostThreadMessage(g_threadWorkId, 3, 1));
    // Waiting for the end comes first, since the exit code is final only then. The 17 is what
    // ExitInstance returned.
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ASSERT_TRUE(::GetExitCodeThread(thread->m_hThread, &exitCode));
    EXPECT_EQ(exitCode, 17u);
    EXPECT_EQ(thread->received.load(), 5);
    EXPECT_EQ(thread->ranOn.load(), thread->m_nThreadID);
    EXPECT_NE(thread->ranOn.load(), ::GetCurrentThreadId());
    // The receiver is gone with the loop.
    EXPECT_FALSE(thread->PostThreadMessage(g_threadWorkId, 1, 0));
    delete thread;
}

TEST(UiThreadTest, SuspendedThreadStartsOnResume)
{
    std::atomic<bool> ran{false};
    CWinThread* thread = AfxBeginThread(
        [](LPVOID p) -> UINT {
            static_cast<std::atomic<bool>*>(p)->store(true);
            return 4;
        },
        &ran, 0, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // The thread is still suspended, so it cannot finish and delete its object before this is set.
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(::WaitForSingleObject(thread->m_hThread, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(ran.load());
    // The result is the suspend count before the call: 1 means that this single call lets the
    // thread run.
    EXPECT_EQ(thread->ResumeThread(), 1u);
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    delete thread;
}

TEST(WaitCursorTest, NestedRequestsKeepTheCursorUntilTheLastEnds)
{
    // The count is shared by the whole process, so a wait left over from elsewhere would upset the
    // numbers below.
    ASSERT_EQ(CWaitCursor::ActiveCount(), 0);
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(CWaitCursor::ActiveCount(), 2);
        }
        // The inner request has ended here but the outer one has not, so the cursor must still be
        // overridden.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(CWaitCursor::ActiveCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // One call too many must leave the count at 0 and not push it below.
    CWaitCursor::EndWait();
    EXPECT_EQ(CWaitCursor::ActiveCount(), 0);
}

} // namespace
