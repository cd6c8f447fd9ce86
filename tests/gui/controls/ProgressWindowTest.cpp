/*
 * Exercises the progress window from its update throttle up to worker threads that drive it
 * through a handle. The throttle tests use a fake clock and a bare handle without a window, so
 * their timing is exact. The window tests open a real window and run the event loop until a state
 * is reached, because showing and delays depend on it. The worker tests hand the handle or window
 * to the GUI thread through atomics and keep the loop running until the worker reports that it is
 * done. A handle is used from opening until CloseProgressWindow and not after it.
 */
#include "gui/controls/ProgressWindow.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/ThreadProgress.h"
#include "gui/controls/WndProgress.h"
#include "gui/platform/ui/SystemMenu.h"
#include "support/FakeClock.h"
#include "support/UiTestSupport.h"

#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using kez::ui::test::RunLoopUntil;
using namespace std::chrono_literals;

namespace {

// An upper limit for slow machines, not a fixed pause: the wait ends as soon as its condition
// holds.
constexpr int kLongWaitMs = 10000;

std::wstring TextOf(CWnd* wnd)
{
    std::wstring text;
    wnd->GetWindowText(text);
    return text;
}

// Asks the Qt widget itself, which can differ from wnd->IsShown(): after the user closes the
// window the widget is hidden while IsShown stays true. Accepts null.
bool IsVisible(CWndProgress* wnd)
{
    return wnd && wnd->GetWidget() && wnd->GetWidget()->isVisible();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The filter does not own the widget, and Qt removes it when the counter is destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        // False passes the event on, so the widget still paints.
        return false;
    }

private:
    int m_count = 0;
};

} // namespace

// ---- the update throttle -------------------------------------------------------------

struct ThrottleCall
{
    UINT item;
    // Only multiples of this pass the count test; 0 and 1 let every item through.
    UINT step;
    // The least time between two due results; 0 leaves the time test out.
    WORD seconds;
    int advanceSeconds; // moved before the call
    bool due;
};

struct ThrottleCase
{
    const char* name;
    // Run in order on one handle, so a result can depend on the calls before it.
    std::vector<ThrottleCall> calls;
};

// Traces the order of the two tests: with step 50 and one second, item 50 is due. Item 51 comes
// five seconds later but fails the count test, and so does not use up the elapsed time. Item 100
// then passes both tests without a further advance, and item 150 fails the time test because no
// second has gone by since item 100.
TEST(ProgressThrottle, CountAndTimeRules)
{
    const std::vector<ThrottleCase> cases = {
        {"seconds 0: item 0 and multiples of the step",
         {{0, 20, 0, 0, true}, {20, 20, 0, 0, true}, {21, 20, 0, 0, false}, {40, 20, 0, 0, true}}},
        {"seconds 0: step 0 or 1 lets every item pass", {{7, 0, 0, 0, true}, {8, 1, 0, 0, true}, {9, 1, 0, 0, true}}},
        {"the first time test after a reset passes, then once per interval",
         {{1, 1, 1, 0, true}, {2, 1, 1, 0, false}, {3, 1, 1, 1, true}, {4, 1, 1, 0, false}}},
        {"count test before time test",
         {{50, 50, 1, 0, true}, {51, 50, 1, 5, false}, {100, 50, 1, 0, true}, {150, 50, 1, 0, false}}},
        {"item 0 with a step still takes the time test",
         {{0, 20, 2, 0, true}, {0, 20, 2, 1, false}, {0, 20, 2, 1, true}}},
    };
    for (const ThrottleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and handle for each case, so no stored time carries over.
        kez::test::FakeClock clock;
        SProgressWindowHandle handle;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            const ThrottleCall& call = c.calls[i];
            clock.Advance(std::chrono::seconds(call.advanceSeconds));
            const bool due = handle.IsProgressUpdateDueByCountAndTime(call.item, call.step, call.seconds);
            EXPECT_EQ(due, call.due) << "call " << i;
            // The handle keeps the last answer, which must match the returned one.
            EXPECT_EQ(handle.m_bDue, call.due) << "call " << i;
        }
    }
}

TEST(ProgressThrottle, TimesAreStoredOnlyByTheTimeTest)
{
    kez::test::FakeClock clock;
    SProgressWindowHandle handle;
    // The handle stores whole seconds since the epoch, so the expected value is cut down to the
    // same unit.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock.SystemNow().time_since_epoch()).count();
    handle.IsProgressUpdateDueByCountAndTime(0, 0, 0);
    EXPECT_EQ(handle.m_tLastCheck, 0);
    EXPECT_EQ(handle.m_tLastDue, 0);
    // Item 3 is no multiple of 2, so the call ends at the count test and the stored times stay 0.
    // Item 4 passes it, reaches the time test and stores both times.
    handle.IsProgressUpdateDueByCountAndTime(3, 2, 1);
    EXPECT_EQ(handle.m_tLastCheck, 0);
    handle.IsProgressUpdateDueByCountAndTime(4, 2, 1);
    EXPECT_EQ(handle.m_tLastCheck, now);
    EXPECT_EQ(handle.m_tLastDue, now);
    // Item 6 passes the count test, but the clock has not moved, so the time of the last due
    // result stays as it was.
    handle.IsProgressUpdateDueByCountAndTime(6, 2, 1);
    EXPECT_EQ(handle.m_tLastDue, now);
}

TEST(ProgressWindow, NullHandleDoesNothing)
{
    // Callers may go on with the handle unchecked after a failed opening: the calls without a
    // result do nothing and the others return false.
    SetProgressText(nullptr, L"x");
    SetProgressPos(nullptr, 3);
    StepProgress(nullptr);
    EXPECT_FALSE(IsProgressUpdateDue(nullptr, 0, 0, 0));
    EXPECT_FALSE(HideProgressWindow(nullptr));
    EXPECT_FALSE(ShowProgressWindow(nullptr, L"x", 1, 0, false));
    CloseProgressWindow(nullptr);
}

// ---- the window ------------------------------------------------------------------------

class ProgressWindowFixture : public ::testing::Test
{
protected:
    // Closes the window of a test that ended early or did not close it itself. A test that does
    // close it must set m_handle to null, or it would be closed twice here.
    void TearDown() override
    {
        if (m_handle)
            CloseProgressWindow(m_handle);
        m_handle = nullptr;
    }

    // Overwrites m_handle, so an earlier window has to be closed first. The returned pointer is
    // null when the opening fails and must not be used once the handle is closed.
    CWndProgress* Open(const std::wstring& caption, UINT total, int delayMs, bool allowClose = false,
                       CWnd* parent = nullptr, bool waitCursor = false)
    {
        m_handle = OpenProgressWindow(caption, parent, total, allowClose, delayMs, QIcon(), waitCursor);
        return m_handle ? m_handle->GetWindow() : nullptr;
    }

    SProgressWindowHandle* m_handle = nullptr;
};

TEST_F(ProgressWindowFixture, OpensFromTheTemplate)
{
    // The delay of five seconds keeps the window pending while its parts are checked.
    CWndProgress* wnd = Open(L"Copying", 10, 5000);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetState(), CWndProgress::StateShowPending);
    EXPECT_FALSE(IsVisible(wnd));
    EXPECT_EQ(TextOf(wnd), L"Copying");
    EXPECT_EQ(TextOf(wnd->GetTextLine()), L"");
    EXPECT_EQ(wnd->GetTextLine()->GetDlgCtrlID(), CWndProgress::kIdText);
    EXPECT_EQ(wnd->GetBar()->GetDlgCtrlID(), CWndProgress::kIdBar);
    EXPECT_EQ(wnd->GetCloseButton()->GetDlgCtrlID(), IDCANCEL);
    EXPECT_EQ(wnd->GetDlgItem(CWndProgress::kIdBar), wnd->GetBar());
    // Starts at -1, so a call that leaves the values untouched cannot pass for a range beginning
    // at 0.
    int lower = -1;
    int upper = -1;
    wnd->GetBar()->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 10);
    EXPECT_FALSE(wnd->GetBar()->GetMarquee());
    EXPECT_TRUE(wnd->GetWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// An empty caption means "Progress" at the opening, but in a later show it keeps the text already
// there.
TEST_F(ProgressWindowFixture, CaptionRules)
{
    CWndProgress* wnd = Open(L"", 5, 5000);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(TextOf(wnd), L"Progress");
    ASSERT_TRUE(ShowProgressWindow(m_handle, L"Phase 2", 5, -1, false));
    EXPECT_EQ(TextOf(wnd), L"Phase 2");
    ASSERT_TRUE(ShowProgressWindow(m_handle, L"", 5, -1, false));
    EXPECT_EQ(TextOf(wnd), L"Phase 2");
}

TEST_F(ProgressWindowFixture, CentredOnTheParentWithoutActivating)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"Frame", L"Parent", WS_POPUP, RECT{100, 200, 700, 600}, nullptr, 0));
    CWndProgress* wnd = Open(L"c", 1, 5000, false, &parent);
    ASSERT_NE(wnd, nullptr);
    const QRect outer = parent.GetWidget()->frameGeometry();
    // Written with the width because QRect's right is one less than left + width. For a frame from
    // 100 to 700 this gives (100 + 100 + 600) / 2 = 400.
    const int cx = (outer.left() + outer.left() + outer.width()) / 2;
    const int cy = (outer.top() + outer.top() + outer.height()) / 2;
    QWidget* widget = wnd->GetWidget();
    EXPECT_EQ(widget->x(), cx - widget->width() / 2);
    EXPECT_EQ(widget->y(), cy - widget->height() / 2);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_ShowWithoutActivating));
    // The parent is a local window, so the progress window is closed before it is destroyed
    // instead of being left to TearDown.
    CloseProgressWindow(m_handle);
    m_handle = nullptr;
    parent.DestroyWindow();
}

TEST_F(ProgressWindowFixture, DelayedShowWaitsForItsDelay)
{
    // Taken before the opening, so the measured time cannot come out shorter than the delay.
    const auto start = std::chrono::steady_clock::now();
    CWndProgress* wnd = Open(L"d", 3, 300);
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(wnd->IsShown());
    ASSERT_TRUE(RunLoopUntil([&] { return wnd->IsShown(); }, kLongWaitMs));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(IsVisible(wnd));
    EXPECT_EQ(wnd->GetState(), CWndProgress::StateShown);
}

TEST_F(ProgressWindowFixture, HiddenWithinTheDelayNeverShows)
{
    CWndProgress* wnd = Open(L"h", 3, 150, false, nullptr, true);
    ASSERT_NE(wnd, nullptr);
    // The wait cursor belongs to the pending state too: it is there before the window becomes
    // visible, and hiding takes it away.
    EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 1);
    EXPECT_TRUE(HideProgressWindow(m_handle));
    EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 0);
    EXPECT_EQ(wnd->GetState(), CWndProgress::StateHidden);
    // Three times the delay: long enough for a timer that was not stopped to fire.
    EXPECT_FALSE(RunLoopUntil([&] { return IsVisible(wnd) || wnd->IsShown(); }, 450));
    // The throttle may say due; a hidden window still is not.
    EXPECT_FALSE(IsProgressUpdateDue(m_handle, 0, 0, 0));
    // The throttle's own answer is kept apart from the returned one, which also takes into account
    // whether the window is shown.
    EXPECT_TRUE(m_handle->m_bDue);

    // Shown again with a negative delay: the delay given at opening.
    ASSERT_TRUE(ShowProgressWindow(m_handle, L"", 3, -1, true));
    EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 1);
    EXPECT_EQ(wnd->GetState(), CWndProgress::StateShowPending);
    EXPECT_TRUE(RunLoopUntil([&] { return wnd->IsShown(); }, kLongWaitMs));
    // The same arguments as before now give true, as the window is shown.
    EXPECT_TRUE(IsProgressUpdateDue(m_handle, 0, 0, 0));
    CloseProgressWindow(m_handle);
    m_handle = nullptr;
    EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 0);
}

// In a later show a negative delay refers back to the opening delay. At the opening there is none
// to refer to, so it counts as 0.
TEST_F(ProgressWindowFixture, NegativeOpeningDelayIsZero)
{
    CWndProgress* wnd = Open(L"z", 3, -500);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetDelay(), 0);
    EXPECT_TRUE(RunLoopUntil([&] { return wnd->IsShown(); }, kLongWaitMs));
}

TEST_F(ProgressWindowFixture, ShowOnAShownWindowRestartsTheBarOnly)
{
    CWndProgress* wnd = Open(L"a", 10, 0);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return wnd->IsShown(); }, kLongWaitMs));
    SetProgressPos(m_handle, 7);
    EXPECT_EQ(wnd->GetBar()->GetPos(), 7);
    // A value other than 0, so that the check below proves the show has reset the throttle.
    m_handle->m_tLastDue = 12345;

    // The delay of five seconds must have no effect: a window that is already shown stays shown
    // and does not go back to pending.
    ASSERT_TRUE(ShowProgressWindow(m_handle, L"b", 40, 5000, false));
    EXPECT_EQ(wnd->GetState(), CWndProgress::StateShown);
    EXPECT_TRUE(IsVisible(wnd));
    EXPECT_EQ(TextOf(wnd), L"b");
    EXPECT_EQ(wnd->GetTotal(), 40u);
    EXPECT_EQ(m_handle->m_uiTotal, 40u);
    EXPECT_EQ(m_handle->m_tLastDue, 0);
    EXPECT_EQ(wnd->GetBar()->GetPos(), 0);
    int lower = -1;
    int upper = -1;
    wnd->GetBar()->GetRange(lower, upper);
    EXPECT_EQ(upper, 40);
}

TEST_F(ProgressWindowFixture, TotalZeroIsAMarqueeThatIgnoresPositions)
{
    CWndProgress* wnd = Open(L"m", 0, 0);
    ASSERT_NE(wnd, nullptr);
    CXPStyleTextProgressCtrl* bar = wnd->GetBar();
    EXPECT_TRUE(bar->GetMarquee());
    const auto* widget = qobject_cast<QProgressBar*>(bar->GetWidget());
    ASSERT_NE(widget, nullptr);
    // Qt shows a busy indicator when minimum and maximum are both 0.
    EXPECT_EQ(widget->minimum(), 0);
    EXPECT_EQ(widget->maximum(), 0);
    EXPECT_EQ(bar->GetMarqueeBlockSize(), 30);
    EXPECT_EQ(bar->GetMarqueeInterval(), 30);
    ASSERT_TRUE(RunLoopUntil([&] { return wnd->IsShown(); }, kLongWaitMs));
    // The animation is recognised by an offset that changes, whatever value it starts from.
    const int offset = bar->GetMarqueeOffset();
    EXPECT_TRUE(RunLoopUntil([&] { return bar->GetMarqueeOffset() != offset; }, kLongWaitMs));

    // Positions are refused both through the handle functions and by the window's own Apply
    // methods.
    SetProgressPos(m_handle, 5);
    StepProgress(m_handle);
    wnd->ApplyPos(5);
    wnd->ApplyStep();
    EXPECT_EQ(bar->GetPos(), 0);

    // A known total switches the marquee off again.
    ASSERT_TRUE(ShowProgressWindow(m_handle, L"", 8, -1, false));
    EXPECT_FALSE(bar->GetMarquee());
    EXPECT_EQ(widget->maximum(), 8);
    // One step leads to 1 and not 6, so the position 5 sent during the marquee was not kept for
    // later.
    StepProgress(m_handle);
    EXPECT_EQ(bar->GetPos(), 1);
}

TEST_F(ProgressWindowFixture, KeysAndCloseWithoutClosing)
{
    CWndProgress* wnd = Open(L"k", 3, 0);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return IsVisible(wnd); }, kLongWaitMs));
    // Without permission to close, all three ways are shut: the button, the title bar's close
    // button and the system menu command.
    EXPECT_FALSE(wnd->GetCloseButton()->IsWindowVisible());
    EXPECT_FALSE(wnd->GetCloseButton()->IsWindowEnabled());
    EXPECT_FALSE(wnd->GetWidget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The system menu's Close is greyed: the window system's close request is refused.
    EXPECT_FALSE(kez::ui::IsCloseCommandEnabled(*wnd->GetWidget()));

    QWidget* widget = wnd->GetWidget();
    QTest::keyClick(widget, Qt::Key_Escape);
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Pause, Qt::ControlModifier);
    widget->close();
    // Lets events queued by the keys and the close request run, so a late closing would be noticed
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsVisible(wnd));
    EXPECT_TRUE(wnd->IsShown());
}

TEST_F(ProgressWindowFixture, AllowedCloseHidesWithoutTellingTheCaller)
{
    struct Case
    {
        const char* name;
        bool viaButton;
    };
    for (const Case& c : {Case{"Close button", true}, Case{"window close", false}}) {
        SCOPED_TRACE(c.name);
        CWndProgress* wnd = Open(L"x", 3, 0, true);
        ASSERT_NE(wnd, nullptr);
        ASSERT_TRUE(RunLoopUntil([&] { return IsVisible(wnd); }, kLongWaitMs));
        EXPECT_TRUE(wnd->GetCloseButton()->IsWindowVisible());
        EXPECT_TRUE(wnd->GetWidget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(kez::ui::IsCloseCommandEnabled(*wnd->GetWidget()));
        // Escape does not hide the window even when closing is allowed; only the button and the
        // window's close do.
        QTest::keyClick(wnd->GetWidget(), Qt::Key_Escape);
        EXPECT_TRUE(IsVisible(wnd));
        if (c.viaButton)
            static_cast<QPushButton*>(wnd->GetCloseButton()->GetWidget())->click();
        else
            wnd->GetWidget()->close();
        // The user's close hides the widget only. The state still reads as shown and the handle
        // remains in use, so the caller has to close it as usual.
        EXPECT_FALSE(IsVisible(wnd));
        EXPECT_TRUE(wnd->IsShown());
        // Closed within the loop because the next Open overwrites m_handle.
        CloseProgressWindow(m_handle);
        m_handle = nullptr;
    }
}

// A GUI-thread caller that never returns to the event loop still sees the window appear
// after its delay and repaint with each update.
TEST_F(ProgressWindowFixture, BusyGuiThreadCallerSeesTheWindow)
{
    // The delay counts from the opening, so the clock starts before it.
    const auto start = std::chrono::steady_clock::now();
    CWndProgress* wnd = Open(L"busy", 1000000, 100);
    ASSERT_NE(wnd, nullptr);
    // Counts on the text line, as that widget has to repaint when the text changes.
    PaintCounter labelPaints(wnd->GetTextLine()->GetWidget());
    // Ends the busy loop if the window never appears; the assertion after it then reports the
    // failure.
    const auto giveUp = start + 10s;
    UINT item = 0;
    while (!wnd->IsShown() && std::chrono::steady_clock::now() < giveUp) {
        ++item;
        // Step 0 and seconds 0 let every item through the throttle, so the answer depends on the
        // window alone. While it is hidden this is the only progress call in the loop, so the
        // overdue show has to happen here.
        if (IsProgressUpdateDue(m_handle, item, 0, 0)) {
            SetProgressText(m_handle, L"Item " + std::to_wstring(item));
            StepProgress(m_handle);
        }
    }
    ASSERT_TRUE(wnd->IsShown());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_TRUE(IsVisible(wnd));
    // The first item found due is also the last one, since the loop ends once the window is shown.
    // Its number is therefore in the text, and the bar has made exactly one step.
    EXPECT_EQ(TextOf(wnd->GetTextLine()), L"Item " + std::to_wstring(item));
    EXPECT_EQ(wnd->GetBar()->GetPos(), 1);

    // The first paint of a new window waits for the window system's expose, which only
    // the event loop delivers; once exposed, every update paints before the call returns.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd->GetWidget()));
    for (int i = 0; i < 3; ++i) {
        // Taken anew for each update, so each one must cause a paint of its own without the event
        // loop running in between.
        const int paints = labelPaints.Count();
        SetProgressText(m_handle, L"Next " + std::to_wstring(i));
        SetProgressPos(m_handle, 500 + i);
        EXPECT_EQ(TextOf(wnd->GetTextLine()), L"Next " + std::to_wstring(i));
        EXPECT_EQ(wnd->GetBar()->GetPos(), 500 + i);
        EXPECT_GT(labelPaints.Count(), paints);
    }
}

// A worker drives the window through its handle; the GUI thread shows the values.
TEST(ProgressWindowWorker, WorkerUpdatesReachTheWindow)
{
    // Set only after the updates have been sent, so the GUI thread gets a handle whose values are
    // already on their way.
    std::atomic<SProgressWindowHandle*> shared{nullptr};
    // Keeps the worker from hiding and closing the window while the GUI thread still reads it.
    std::atomic<bool> release{false};
    // Set even when the opening fails, so the wait for the handle ends in that case too.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        SProgressWindowHandle* handle = OpenProgressWindow(L"Worker", nullptr, 100, false, 0, QIcon(), false);
        if (handle) {
            SetProgressText(handle, L"Step 41");
            // Position 40 and one step give the 41 the GUI thread waits for, which also shows that
            // the updates arrive in the order they were sent.
            SetProgressPos(handle, 40);
            StepProgress(handle);
            shared = handle;
            while (!release)
                std::this_thread::yield();
            EXPECT_TRUE(IsProgressUpdateDue(handle, 0, 0, 0));
            EXPECT_TRUE(HideProgressWindow(handle));
            // Hiding turns the same call from true to false, although the throttle arguments would
            // let it pass.
            EXPECT_FALSE(IsProgressUpdateDue(handle, 0, 0, 0));
            CloseProgressWindow(handle);
        }
        done = true;
    });
    ASSERT_TRUE(RunLoopUntil([&] { return shared.load() != nullptr || done.load(); }, kLongWaitMs));
    SProgressWindowHandle* handle = shared.load();
    CWndProgress* wnd = handle ? handle->GetWindow() : nullptr;
    // An EXPECT, because returning here would leave the worker spinning on release and its thread
    // not joined.
    EXPECT_NE(wnd, nullptr);
    if (wnd) {
        EXPECT_TRUE(RunLoopUntil(
            [&] { return wnd->IsShown() && TextOf(wnd->GetTextLine()) == L"Step 41" && wnd->GetBar()->GetPos() == 41; },
            kLongWaitMs));
        EXPECT_TRUE(IsVisible(wnd));
    }
    release = true;
    // The loop goes on running while the worker hides and closes its window; a bare join would
    // block the GUI thread during that time.
    EXPECT_TRUE(RunLoopUntil([&] { return done.load(); }, kLongWaitMs));
    worker.join();
}

// Updates still queued, or a window destroyed under a posting worker: every text is freed
// and nothing touches a window that is gone.
TEST(ProgressWindowWorker, ClosingWhileTheWorkerPostsIsSafe)
{
    struct Case
    {
        const char* name;
        bool destroyWindowMidway;
    };
    for (const Case& c : {Case{"close right after a burst", false}, Case{"window destroyed while posting", true}}) {
        SCOPED_TRACE(c.name);
        std::atomic<CWndProgress*> window{nullptr};
        std::atomic<bool> halfway{false};
        // Starts as true when nothing is to be destroyed, so the worker passes its halfway stop
        // without waiting.
        std::atomic<bool> destroyed{!c.destroyWindowMidway};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            SProgressWindowHandle* handle = OpenProgressWindow(L"Burst", nullptr, 5000, false, 0, QIcon(), false);
            window = handle ? handle->GetWindow() : nullptr;
            // Three updates per pass make 15000 in all, sent without a pause, so many can still be
            // queued when the window is closed.
            for (int i = 0; i < 5000 && handle; ++i) {
                SetProgressText(handle, L"Text " + std::to_wstring(i));
                StepProgress(handle);
                SetProgressPos(handle, i);
                // The worker stops here until the GUI thread has destroyed the window. The passes
                // from 2501 to 4999 then send their updates to a window that no longer exists.
                if (i == 2500) {
                    halfway = true;
                    while (!destroyed)
                        std::this_thread::yield();
                }
            }
            // The handle outlives its window: it reports null for it, and hide and show return
            // false, but it still has to be closed.
            if (c.destroyWindowMidway && handle) {
                EXPECT_EQ(handle->GetWindow(), nullptr);
                EXPECT_FALSE(HideProgressWindow(handle));
                EXPECT_FALSE(ShowProgressWindow(handle, L"", 1, 0, false));
            }
            // Read before the closing, as the handle must not be used afterwards. With no handle
            // or no thread it stays null, which IsWindow reports as no window.
            const HWND hwnd = handle && handle->m_pThread ? handle->m_pThread->GetWindowHandle() : nullptr;
            CloseProgressWindow(handle);
            // The progress thread ended in time and took its window with it, also when
            // its queue was full when the quit was posted.
            EXPECT_FALSE(::IsWindow(hwnd));
            done = true;
        });
        if (c.destroyWindowMidway) {
            EXPECT_TRUE(RunLoopUntil([&] { return halfway.load(); }, kLongWaitMs));
            // Destroyed on the GUI thread while the worker is held at its halfway stop, so the
            // window goes away between two updates.
            if (CWndProgress* wnd = window.load())
                wnd->DestroyWindow();
            // Set even if the wait failed or there was no window, as the worker would otherwise
            // spin forever and the join below would not return.
            destroyed = true;
        }
        // A longer limit than elsewhere, as the worker has thousands of updates to send before it
        // closes the window.
        EXPECT_TRUE(RunLoopUntil([&] { return done.load(); }, 30000));
        worker.join();
        // Forwarded updates still queued for the GUI thread find no window.
        QCoreApplication::processEvents();
    }
}
