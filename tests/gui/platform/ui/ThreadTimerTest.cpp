/*
 * Tests timers that belong to a thread instead of a window: through SetThreadTimer on the test's
 * own loop, and through SetTimer with a null window on a CTimerThread. That thread counts an
 * expiry first in PreTranslateMessage and again in its message map, and the tests compare the two
 * counts. As timers can be set and killed only on their own thread, OnThread posts work to it and
 * waits. The last tests cover threads that can't have timers and timers of windows.
 */
#include "gui/platform/ui/ThreadTimer.h"
#include "support/UiTestSupport.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/WinThread.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;

// A timer procedure is a plain function without a context argument, so its results go to a global.
// Both sides run on the test's thread, so it needs no lock.
std::vector<UINT_PTR> g_expiries;

void Record(HWND hWnd, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(hWnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    g_expiries.push_back(id);
}

TEST(ThreadTimerTest, RepeatsUntilKilledOnItsOwnThread)
{
    g_expiries.clear();
    EXPECT_EQ(kez::ui::SetThreadTimer(10, nullptr), 0u);
    const UINT_PTR id = kez::ui::SetThreadTimer(10, &Record);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([] { return g_expiries.size() >= 2; }, 3000));
    EXPECT_EQ(g_expiries[0], id);
    BOOL killedElsewhere = TRUE;
    // Joined at once, so the result is complete when it is read. A kill from another thread
    // doesn't find the timer.
    std::thread([&] { killedElsewhere = kez::ui::KillThreadTimer(id); }).join();
    EXPECT_FALSE(killedElsewhere);
    EXPECT_TRUE(kez::ui::KillThreadTimer(id));
    EXPECT_FALSE(kez::ui::KillThreadTimer(id));
    const size_t count = g_expiries.size();
    // Runs the loop for five of the timer's 10 ms intervals, enough for a surviving timer to show
    // up.
    kez::ui::test::RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(g_expiries.size(), count);
    // Ids are not reused.
    const UINT_PTR next = kez::ui::SetThreadTimer(1000, &Record);
    EXPECT_NE(next, id);
    EXPECT_TRUE(kez::ui::KillThreadTimer(next));
}

UINT RunMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"ThreadTimerTest.Run");
    return id;
}
// Set in SetUp before the thread is created, so the map entry for OnRun has its id when the first
// message comes.
UINT g_runId = 0;

constexpr UINT_PTR kInitTimer = 7;

// Atomic because the timer thread counts while the test reads.
std::atomic<int> g_procedureCalls{0};
void CountProcedure(HWND hWnd, UINT message, UINT_PTR id, DWORD)
{
    // A call with a window or another message isn't counted, so a wrong argument shows as a wait
    // that fails.
    if (hWnd == nullptr && message == WM_TIMER)
        ++g_procedureCalls;
}

// A user-interface thread that sets a timer in InitInstance and counts WM_TIMER where
// PreTranslateMessage sees it and where its message map gets it.
class CTimerThread : public CWinThread
{
public:
    std::atomic<UINT_PTR> initTimer{0};
    std::atomic<bool> swallow{false};
    // Killed in ExitInstance, after the loop.
    std::atomic<UINT_PTR> killAtExit{0};
    // Starts as TRUE, so reading FALSE proves that ExitInstance made the call and found no timer.
    std::atomic<BOOL> killedAtExit{TRUE};

    BOOL InitInstance() override
    {
        const UINT_PTR id = ::SetTimer(nullptr, kInitTimer, 10, nullptr);
        // 0 means "not run yet" to the waiting SetUp. A failed SetTimer is stored as -1, so the
        // wait ends and the id check reports it.
        initTimer = id != 0 ? id : UINT_PTR(-1);
        return TRUE;
    }
    int ExitInstance() override
    {
        if (killAtExit != 0)
            killedAtExit = ::KillTimer(nullptr, killAtExit);
        return 0;
    }
    // Sees an expiry before it is dispatched. Returning TRUE ends it here, so neither OnTimer nor
    // a timer procedure gets it. The lParam holds the procedure, or 0 if there is none.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != WM_TIMER)
            return FALSE;
        std::lock_guard lock(m_mutex);
        if (pMsg->hwnd != nullptr)
            ++m_wrongWindow;
        ++m_seen[pMsg->wParam];
        m_lastProcedure[pMsg->wParam] = pMsg->lParam;
        return swallow ? TRUE : FALSE;
    }
    void OnTimer(WPARAM wParam, LPARAM)
    {
        std::lock_guard lock(m_mutex);
        ++m_mapped[wParam];
    }
    // The message carries just the address of a function object on the poster's stack, so the
    // poster has to wait until it has run.
    void OnRun(WPARAM, LPARAM lParam) { (*reinterpret_cast<std::function<void()>*>(lParam))(); }

    // operator[] adds a zero for an id not seen yet, so even this read changes the map and needs
    // the lock.
    int Seen(UINT_PTR id)
    {
        std::lock_guard lock(m_mutex);
        return m_seen[id];
    }
    int Mapped(UINT_PTR id)
    {
        std::lock_guard lock(m_mutex);
        return m_mapped[id];
    }
    LPARAM LastProcedure(UINT_PTR id)
    {
        std::lock_guard lock(m_mutex);
        return m_lastProcedure[id];
    }
    int WrongWindow()
    {
        std::lock_guard lock(m_mutex);
        return m_wrongWindow;
    }

    DECLARE_MESSAGE_MAP()

private:
    std::mutex m_mutex;
    std::map<UINT_PTR, int> m_seen;
    std::map<UINT_PTR, int> m_mapped;
    std::map<UINT_PTR, LPARAM> m_lastProcedure;
    int m_wrongWindow = 0;
};

BEGIN_MESSAGE_MAP(CTimerThread, CWinThread)
ON_THREAD_MESSAGE(WM_TIMER, &CTimerThread::OnTimer)
ON_REGISTERED_THREAD_MESSAGE(g_runId, &CTimerThread::OnRun)
END_MESSAGE_MAP()

class ThreadTimerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_runId = RunMessage();
        m_thread = new CTimerThread;
        // Without this the object would delete itself when the thread ends, and the tests still
        // read its handle and counters afterwards. It has to be set before the thread starts.
        m_thread->m_bAutoDelete = FALSE;
        ASSERT_TRUE(m_thread->CreateThread());
        // InitInstance runs after CreateThread has returned.
        ASSERT_TRUE(WaitUntil([&] { return m_thread->initTimer != 0; }));
    }
    void TearDown() override
    {
        // Null when a test has already ended and deleted the thread itself.
        if (!m_thread)
            return;
        m_thread->PostThreadMessage(WM_QUIT, 0, 0);
        EXPECT_EQ(::WaitForSingleObject(m_thread->m_hThread, 10000), WAIT_OBJECT_0);
        delete m_thread;
    }

    // Runs work on the timer thread, between its messages.
    void OnThread(std::function<void()> work)
    {
        // Both objects live on this stack and the thread uses them by address, so the function
        // waits for done, which is set after the work.
        std::atomic<bool> done{false};
        std::function<void()> run = [&] {
            work();
            done = true;
        };
        ASSERT_TRUE(m_thread->PostThreadMessage(g_runId, 0, reinterpret_cast<LPARAM>(&run)));
        ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    }

    // Whether the count stays the same for a while.
    static bool Stays(const std::function<int()>& count)
    {
        // The pause covers about ten expiries of a 10 ms timer.
        const int before = count();
        std::this_thread::sleep_for(100ms);
        return count() == before;
    }

    // Owned by the fixture; a test that deletes it must set it to null for TearDown.
    CTimerThread* m_thread = nullptr;
};

TEST_F(ThreadTimerThreadTest, ExpiriesReachPreTranslateMessageThenTheMapUntilKilled)
{
    EXPECT_EQ(m_thread->initTimer.load(), kInitTimer) << "the requested id, set before the loop ran";
    ASSERT_TRUE(WaitUntil([&] { return m_thread->Seen(kInitTimer) >= 3; }));
    EXPECT_EQ(::KillTimer(nullptr, kInitTimer), FALSE) << "another thread's timer";
    BOOL killed = FALSE;
    BOOL killedTwice = TRUE;
    OnThread([&] {
        killed = ::KillTimer(nullptr, kInitTimer);
        killedTwice = ::KillTimer(nullptr, kInitTimer);
    });
    EXPECT_TRUE(killed);
    EXPECT_FALSE(killedTwice);
    EXPECT_TRUE(Stays([&] { return m_thread->Seen(kInitTimer); }));
    // Compared only once the timer is dead and the count at rest, since an expiry is seen slightly
    // before it is mapped.
    EXPECT_EQ(m_thread->Mapped(kInitTimer), m_thread->Seen(kInitTimer));
    EXPECT_EQ(m_thread->LastProcedure(kInitTimer), 0);
    EXPECT_EQ(m_thread->WrongWindow(), 0);
}

TEST_F(ThreadTimerThreadTest, TimersRunSideBySideAndAnIdSetAgainIsReplaced)
{
    constexpr UINT_PTR kSecond = 8;
    UINT_PTR fresh = 0;
    UINT_PTR second = 0;
    OnThread([&] {
        // Id 0 asks for a new id, which must not collide with 7 or 8.
        fresh = ::SetTimer(nullptr, 0, 15, nullptr);
        second = ::SetTimer(nullptr, kSecond, 10, nullptr);
    });
    EXPECT_EQ(second, kSecond);
    EXPECT_NE(fresh, 0u);
    EXPECT_NE(fresh, kInitTimer);
    EXPECT_NE(fresh, kSecond);
    ASSERT_TRUE(WaitUntil([&] { return m_thread->Seen(fresh) >= 2 && m_thread->Seen(kSecond) >= 2; }));

    OnThread([&] { ::KillTimer(nullptr, kInitTimer); });
    // The check after Stays relies on its 100 ms pause, in which the 15 ms timer must have gone
    // on.
    const int freshBefore = m_thread->Seen(fresh);
    EXPECT_TRUE(Stays([&] { return m_thread->Seen(kInitTimer); }));
    EXPECT_GT(m_thread->Seen(fresh), freshBefore) << "the other timers go on";

    UINT_PTR again = 0;
    // Setting id 8 again replaces its 10 ms interval with a minute, so no expiry may come during
    // the pause.
    OnThread([&] { again = ::SetTimer(nullptr, kSecond, 60000, nullptr); });
    EXPECT_EQ(again, kSecond);
    EXPECT_TRUE(Stays([&] { return m_thread->Seen(kSecond); })) << "the long interval replaced the short one";

    // The timers end with the loop: a kill afterwards finds none.
    m_thread->killAtExit = fresh;
    m_thread->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(m_thread->m_hThread, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(m_thread->killedAtExit.load());
    delete m_thread;
    m_thread = nullptr;
}

TEST_F(ThreadTimerThreadTest, PreTranslateMessageCanTakeTheExpiryAndAProcedureReplacesTheMap)
{
    constexpr UINT_PTR kWithProcedure = 9;
    g_procedureCalls = 0;
    OnThread([&] { ::SetTimer(nullptr, kWithProcedure, 10, &CountProcedure); });
    ASSERT_TRUE(WaitUntil([&] { return g_procedureCalls >= 2; }));
    // The procedure's address travels in the lParam, and the procedure is called in place of the
    // map entry, which therefore counts 0.
    EXPECT_EQ(m_thread->LastProcedure(kWithProcedure), reinterpret_cast<LPARAM>(&CountProcedure));
    EXPECT_EQ(m_thread->Mapped(kWithProcedure), 0);

    m_thread->swallow = true;
    const int seen = m_thread->Seen(kInitTimer);
    // Three further expiries make sure that one already past the swallow check has been delivered
    // before the counts are compared.
    ASSERT_TRUE(WaitUntil([&] { return m_thread->Seen(kInitTimer) >= seen + 3; }));
    // The sum covers both routes: timer 7 goes to the map, timer 9 to the procedure.
    EXPECT_TRUE(Stays([&] { return m_thread->Mapped(kInitTimer) + g_procedureCalls; }));
}

TEST(ThreadTimerFailureTest, NeedsAUserInterfaceThreadOrAWindow)
{
    std::vector<std::pair<UINT_PTR, DWORD>> results;
    std::function<void()> tryTimer = [&] {
        // Clears an old error, so the code read below comes from SetTimer. It is read on the same
        // thread, as the last error is kept per thread, and before KillTimer can change it.
        SetLastError(0);
        const UINT_PTR id = ::SetTimer(nullptr, 5, 10, nullptr);
        results.emplace_back(id, GetLastError());
        EXPECT_FALSE(::KillTimer(nullptr, 5));
    };
    std::thread(tryTimer).join();
    CWinThread* worker = AfxBeginThread(
        [](LPVOID work) -> UINT {
            (*static_cast<std::function<void()>*>(work))();
            return 0;
        },
        &tryTimer, 0, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    // The thread was created suspended so that this is set before it can run and delete its
    // object.
    worker->m_bAutoDelete = FALSE;
    worker->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(worker->m_hThread, 10000), WAIT_OBJECT_0);
    delete worker;
    ASSERT_EQ(results.size(), 2u);
    for (const auto& [id, error] : results) {
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    }

    CWnd gone;
    ASSERT_TRUE(gone.CreateMessageOnly());
    // Copied while the window exists, to have a handle that is stale after DestroyWindow.
    const HWND stale = gone.m_hWnd;
    gone.DestroyWindow();
    SetLastError(0);
    EXPECT_EQ(::SetTimer(stale, 5, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(::KillTimer(stale, 5));
}

std::vector<HWND> g_windowExpiries;
void RecordWindow(HWND hWnd, UINT, UINT_PTR id, DWORD)
{
    if (id == 3)
        g_windowExpiries.push_back(hWnd);
}

TEST(ThreadTimerWindowTest, AWindowsTimerIsItsObjects)
{
    g_windowExpiries.clear();
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());
    EXPECT_EQ(::SetTimer(wnd.m_hWnd, 3, 10, &RecordWindow), 3u);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([] { return !g_windowExpiries.empty(); }, 3000));
    EXPECT_EQ(g_windowExpiries.front(), wnd.m_hWnd);
    EXPECT_TRUE(::KillTimer(wnd.m_hWnd, 3));
    // The kill by handle above already removed the timer, so the object's own KillTimer finds
    // none: both work on the same one.
    EXPECT_FALSE(wnd.KillTimer(3));
}

} // namespace
