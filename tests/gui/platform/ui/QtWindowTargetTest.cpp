/*
 * Posts and sends messages to window handles backed by a Qt target, and checks on which thread
 * they arrive, in what order, and who frees their parameters. A posted message waits until the GUI
 * thread dispatches it, so a test can remove it or destroy the window in between. A sent message
 * blocks its worker, so the GUI thread has to keep serving events before it joins that worker.
 * TrackedParam::deleted is shared by the tests, and those that check it reset it first. The last
 * tests cover moving work onto and away from the GUI thread.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/QtWindowTarget.h"
#include "gui/platform/ui/UiThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using kez::ui::QtWindowTarget;
using kez::ui::test::RunLoopUntil;
using kez::ui::test::TrackedParam;
using kez::win::EParamOwner;

namespace {

// Registration happens on the first call and the static keeps the id. Tying the id to a type and a
// parameter tells the layer which pointer to delete when a message is never delivered.
UINT OwnedLParamMessage()
{
    static const UINT id =
        kez::win::RegisterWindowMessageOwned<TrackedParam>(L"QtTargetTest::m_owned", EParamOwner::LParam);
    return id;
}
UINT OwnedWParamMessage()
{
    static const UINT id =
        kez::win::RegisterWindowMessageOwned<TrackedParam>(L"QtTargetTest::m_ownedW", EParamOwner::WParam);
    return id;
}
// Registered without an owner, so both parameters are plain numbers and nothing is freed for them.
UINT PlainMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"QtTargetTest::m_plain");
    return id;
}

// A window handle over a Qt target whose handler records and frees what it owns.
struct Window
{
    // Holds copies of the messages. An owned pointer in such a copy is stale once the handler has
    // discarded the message, so tests read plain values from here.
    std::vector<MSG> delivered;
    std::vector<DWORD> threads;
    HWND hwnd = nullptr;

    Window()
    {
        // The handler keeps this, so a Window must stay at its address as long as its handle
        // lives.
        hwnd = kez::win::CreateWindowHandle(QtWindowTarget::Create([this](const MSG& msg) {
            delivered.push_back(msg);
            threads.push_back(::GetCurrentThreadId());
            kez::win::DiscardMessage(msg.message, msg.wParam, msg.lParam);
            // The result depends on the input, so a sender can tell that its own message was
            // handled: 41 comes back as 42.
            return static_cast<LRESULT>(msg.wParam + 1);
        }));
    }
    ~Window()
    {
        // Some tests destroy the handle themselves, and it must not be destroyed twice.
        if (::IsWindow(hwnd))
            kez::win::DestroyWindowHandle(hwnd);
    }
};

// What happens to a message around its post: a dead handle refuses it, while removal and
// destruction strike after it was queued and before it is dispatched.
enum class EFate
{
    Delivered,
    WindowDestroyed,
    Removed,
    PostToDeadHandle,
};

struct MessageCase
{
    std::string name;
    // A function and not an id, because the table is built during static initialisation and
    // registration should wait until a test runs.
    UINT (*message)();
    bool ownedInLParam;
    bool ownedInWParam;
    EFate fate;
    // Parameters deleted by the layer or the receiver; a refused post deletes nothing.
    int expectedDeleted;
    std::size_t expectedDelivered;
};

class QtWindowTargetMessageTest : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(QtWindowTargetMessageTest, ParameterIsDeliveredOrFreedExactlyOnce)
{
    const MessageCase& c = GetParam();
    TrackedParam::deleted = 0;
    Window window;
    // Allocated for the plain cases too, where it is never handed over and the end of the test
    // frees it.
    auto* owned = new TrackedParam(7);
    const WPARAM wParam = c.ownedInWParam ? reinterpret_cast<WPARAM>(owned) : 3;
    const LPARAM lParam = c.ownedInLParam ? reinterpret_cast<LPARAM>(owned) : 4;
    const bool ownsSomething = c.ownedInLParam || c.ownedInWParam;

    if (c.fate == EFate::PostToDeadHandle) {
        kez::win::DestroyWindowHandle(window.hwnd);
        // A refused post leaves ownership with the caller, so the parameter must still be alive
        // after this.
        ASSERT_FALSE(::PostMessageW(window.hwnd, c.message(), wParam, lParam));
        EXPECT_EQ(::GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    } else {
        ASSERT_TRUE(::PostMessageW(window.hwnd, c.message(), wParam, lParam));
        if (c.fate == EFate::WindowDestroyed)
            kez::win::DestroyWindowHandle(window.hwnd);
        if (c.fate == EFate::Removed) {
            EXPECT_EQ(kez::win::RemovePostedMessages(window.hwnd, c.message()), 1u);
        }
        // Dispatches the queue at once, without an event loop. After a removal or destruction it
        // also shows that nothing arrives late.
        QCoreApplication::sendPostedEvents();
    }

    EXPECT_EQ(window.delivered.size(), c.expectedDelivered);
    EXPECT_EQ(TrackedParam::deleted.load(), c.expectedDeleted);
    // A count of zero means that the test still owns the object, as with a refused post or plain
    // values. Otherwise the layer or the handler has freed it, and a second delete would be a
    // double free.
    if (TrackedParam::deleted.load() == 0) {
        delete owned;
    } else {
        EXPECT_TRUE(ownsSomething);
    }
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtWindowTargetMessageTest,
    ::testing::Values(
        MessageCase{"OwnedLParamDelivered", &OwnedLParamMessage, true, false, EFate::Delivered, 1, 1},
        MessageCase{"OwnedLParamWindowGone", &OwnedLParamMessage, true, false, EFate::WindowDestroyed, 1, 0},
        MessageCase{"OwnedLParamRemoved", &OwnedLParamMessage, true, false, EFate::Removed, 1, 0},
        MessageCase{"OwnedLParamDeadHandle", &OwnedLParamMessage, true, false, EFate::PostToDeadHandle, 0, 0},
        MessageCase{"OwnedWParamWindowGone", &OwnedWParamMessage, false, true, EFate::WindowDestroyed, 1, 0},
        MessageCase{"PlainValuesWindowGone", &PlainMessage, false, false, EFate::WindowDestroyed, 0, 0},
        MessageCase{"PlainValuesRemoved", &PlainMessage, false, false, EFate::Removed, 0, 0}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// Four messages alternate between two ids. Removing the owned id takes out and frees two, and the
// plain ones must still arrive as 1, then 2.
TEST(QtWindowTargetTest, RemovingOneIdLeavesOthersAndOrder)
{
    TrackedParam::deleted = 0;
    Window window;
    ASSERT_TRUE(::PostMessageW(window.hwnd, PlainMessage(), 1, 0));
    ASSERT_TRUE(::PostMessageW(window.hwnd, OwnedLParamMessage(), 0, reinterpret_cast<LPARAM>(new TrackedParam(1))));
    ASSERT_TRUE(::PostMessageW(window.hwnd, PlainMessage(), 2, 0));
    ASSERT_TRUE(::PostMessageW(window.hwnd, OwnedLParamMessage(), 0, reinterpret_cast<LPARAM>(new TrackedParam(2))));

    EXPECT_EQ(kez::win::RemovePostedMessages(window.hwnd, OwnedLParamMessage()), 2u);
    EXPECT_EQ(TrackedParam::deleted.load(), 2);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.delivered.size(), 2u);
    EXPECT_EQ(window.delivered[0].wParam, 1u);
    EXPECT_EQ(window.delivered[1].wParam, 2u);
}

TEST(QtWindowTargetTest, FullQueueRefusesWithQuotaError)
{
    Window window;
    // Nothing is dispatched inside this loop, so each post uses up one place of the quota.
    for (std::size_t i = 0; i < QtWindowTarget::kPostQuota; ++i)
        ASSERT_TRUE(::PostMessageW(window.hwnd, PlainMessage(), i, 0));
    EXPECT_FALSE(::PostMessageW(window.hwnd, PlainMessage(), 0, 0));
    EXPECT_EQ(::GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.delivered.size(), QtWindowTarget::kPostQuota);
    // Dispatching has emptied the queue, so there is room again.
    EXPECT_TRUE(::PostMessageW(window.hwnd, PlainMessage(), 0, 0));
    QCoreApplication::sendPostedEvents();
}

TEST(QtWindowTargetTest, SendFromWorkerRunsOnGuiThreadWhileWorkerWaits)
{
    Window window;
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = ::SendMessageW(window.hwnd, PlainMessage(), 41, 0);
        // Set after the answer, so whoever sees done also sees the final answer.
        done = true;
    });
    // Processes events while waiting. Joining straight away would block the thread that has to run
    // the handler.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    ASSERT_EQ(window.threads.size(), 1u);
    EXPECT_EQ(window.threads[0], ::GetCurrentThreadId());
}

TEST(QtWindowTargetTest, GuiThreadKernelWaitServesWorkerSend)
{
    Window window;
    // Manual-reset and initially unsignalled, so it stays set once the worker's send has returned.
    HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        answer = ::SendMessageW(window.hwnd, PlainMessage(), 9, 0);
        ::SetEvent(finished);
    });
    // Without serving sends in the wait this would deadlock.
    EXPECT_EQ(::WaitForSingleObject(finished, 10000), WAIT_OBJECT_0);
    worker.join();
    ::CloseHandle(finished);
    EXPECT_EQ(answer.load(), 10);
    ASSERT_EQ(window.threads.size(), 1u);
    EXPECT_EQ(window.threads[0], ::GetCurrentThreadId());
}

TEST(QtWindowTargetTest, SendToWindowDestroyedBeforeItRunsFails)
{
    Window window;
    std::atomic<bool> done{false};
    // Starts at -1 so that the expected 0 can only come from the failed send.
    std::atomic<LRESULT> answer{-1};
    std::atomic<DWORD> error{0};
    std::thread worker([&] {
        answer = ::SendMessageW(window.hwnd, PlainMessage(), 1, 0);
        // Read on the worker, because the last error belongs to the thread that made the call.
        error = ::GetLastError();
        done = true;
    });
    // The worker's call sits in Qt's queue until the GUI thread dispatches; the window
    // goes first.
    kez::win::DestroyWindowHandle(window.hwnd);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    // Nothing orders the worker's send against the destruction, so these checks expect the same
    // result whichever comes first.
    EXPECT_TRUE(window.delivered.empty());
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(error.load(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(QtWindowTargetTest, RunOnUiThreadFromWorkerRunsThere)
{
    DWORD ranOn = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        kez::ui::RunOnUiThread([&] { ranOn = ::GetCurrentThreadId(); });
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    // The join comes before this read, and the writer is expected to be this same thread, so a
    // plain variable will do.
    EXPECT_EQ(ranOn, ::GetCurrentThreadId());
}

} // namespace

// A wait away from the GUI thread leaves its timers running (the windows paint meanwhile).
TEST(RunAwayFromUiThreadTest, TheWorkRunsElsewhereWhileTheGuiThreadsTimersFire)
{
    ASSERT_TRUE(kez::ui::IsUiThread());
    std::atomic<bool> fired{false};
    // Armed before the work starts. It can fire only if this thread still runs its events while
    // the work is under way.
    QTimer::singleShot(0, [&fired] { fired = true; });
    std::thread::id ranOn;
    bool sawTimer = false;
    kez::ui::RunAwayFromUiThread([&] {
        ranOn = std::this_thread::get_id();
        // The limit turns a stalled GUI thread into a failed check instead of an endless wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fired && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Taken inside the work, so it proves that the timer fired before the work ended and not
        // afterwards.
        sawTimer = fired;
    });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(sawTimer);

    // Off the GUI thread the caller just waits for it.
    bool ranAway = false;
    // This thread sits in join() and handles no events, so the call has to finish without any help
    // from the GUI thread.
    std::thread([&] { kez::ui::RunAwayFromUiThread([&] { ranAway = true; }); }).join();
    EXPECT_TRUE(ranAway);
}
