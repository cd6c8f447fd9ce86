/*
 * Exercises MFC-style window classes and Win32 calls from a Qt test program: handle lifetime,
 * visibility, command routing, control updates, messages, timers and destruction. The fixture
 * builds a frame with a view as its child, and both write to one log through a global pointer, so
 * tests can compare the order of calls as strings. Commands sent to the frame are offered to the
 * view first. Posted messages and timers are delivered only while events are processed, so tests
 * pump the loop before they check results. The last tests need no frame and create their own
 * windows.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using kez::ui::test::RunLoopUntil;
using kez::ui::test::TrackedParam;

namespace {

// The ids keep the routes apart: 102 appears in neither message map, 200 to 205 fall to the
// frame's range entry, and 300 is handled by the view alone.
constexpr UINT ID_FILE_OPEN = 100;
constexpr UINT ID_FILE_SAVE = 101;
constexpr UINT ID_FILE_NO_HANDLER = 102;
constexpr UINT ID_VIEW_FIRST = 200;
constexpr UINT ID_VIEW_LAST = 205;
constexpr UINT ID_VIEW_ONLY = 300;

// Set from SetUp to TearDown and null otherwise, in which case Log drops the line.
std::vector<std::string>* g_log = nullptr;

void Log(std::string line)
{
    if (g_log)
        g_log->push_back(std::move(line));
}

// A child that handles one command of its own and sees the idle update pass.
class CTestView : public CWnd
{
public:
    int idleUpdates = 0;
    void OnViewOnly() { Log("view:only"); }
    void OnUpdateViewOnly(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    void OnIdleUpdateCmdUI() { ++idleUpdates; }
    void OnDestroy() { Log("view:destroy"); }
    void PostNcDestroy() override { Log("view:postncdestroy"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestView, CWnd)
ON_COMMAND(ID_VIEW_ONLY, &CTestView::OnViewOnly)
ON_UPDATE_COMMAND_UI(ID_VIEW_ONLY, &CTestView::OnUpdateViewOnly)
ON_MESSAGE_VOID(WM_IDLEUPDATECMDUI, &CTestView::OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

UINT RegisteredPing()
{
    static const UINT id = ::RegisterWindowMessageW(L"CTestFrame::m_stcuiPing");
    return id;
}
// Zero until SetUp fills it, which must happen before the frame exists, because the frame's
// message map refers to this variable.
UINT g_pingId = 0;

// A frame that routes commands to its view first, as frames do, then to itself.
class CTestFrame : public CWnd
{
public:
    CTestView* m_pView = nullptr;
    bool saveEnabled = false;
    std::vector<UINT> rangeIds;
    std::vector<UINT_PTR> timerIds;
    int pings = 0;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // TRUE from the view ends the route, so the frame never sees that command: 300 stops here,
        // while 100 is declined and goes on to the frame's own map. The pointer is null until
        // SetUp has created the view.
        if (m_pView && m_pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    void OnFileOpen() { Log("frame:open"); }
    void OnFileSave() { Log("frame:save"); }
    void OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(saveEnabled); }
    void OnViewRange(UINT nID) { rangeIds.push_back(nID); }
    void OnTimer(UINT_PTR nIDEvent) { timerIds.push_back(nIDEvent); }
    LRESULT OnPing(WPARAM wParam, LPARAM lParam)
    {
        ++pings;
        // Doubling ties the answer to the argument, so a caller can tell that its own wParam
        // arrived: 21 gives 42.
        return static_cast<LRESULT>(wParam * 2);
    }
    void OnDestroy() { Log("frame:destroy"); }
    void PostNcDestroy() override { Log("frame:postncdestroy"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CWnd)
ON_COMMAND(ID_FILE_OPEN, &CTestFrame::OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, &CTestFrame::OnFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CTestFrame::OnUpdateFileSave)
ON_COMMAND_RANGE(ID_VIEW_FIRST, ID_VIEW_LAST, &CTestFrame::OnViewRange)
ON_REGISTERED_MESSAGE(g_pingId, &CTestFrame::OnPing)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const RECT kRect{0, 0, 200, 100};

// The log is declared before the windows, so it is destroyed after them and outlives whatever they
// still write.
class WndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pingId = RegisteredPing();
        g_log = &log;
        // The frame is created without WS_VISIBLE and starts hidden. The view has the style but
        // cannot be seen until its parent is shown.
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_OVERLAPPED, kRect, nullptr, 0));
        ASSERT_TRUE(view.Create(L"View", L"", WS_VISIBLE, kRect, &frame, 59648));
        frame.m_pView = &view;
    }
    void TearDown() override
    {
        // Destroying the frame takes the view with it. Some tests have already done so, and this
        // is then a second call on an object without a window. The log pointer is cleared
        // afterwards because the destroy handlers still write to it.
        frame.DestroyWindow();
        g_log = nullptr;
    }

    std::vector<std::string> log;
    CTestFrame frame;
    CTestView view;
};

TEST_F(WndTest, HandlesExistOnlyWhileWindowsLive)
{
    EXPECT_NE(frame.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindow(view.m_hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(view.m_hWnd), &view);
    EXPECT_EQ(view.GetParent(), &frame);
    EXPECT_EQ(frame.GetDlgItem(59648), &view);

    // Destruction resets m_hWnd, so the old value is kept to show that the handle itself is dead.
    const HWND viewHandle = view.m_hWnd;
    log.clear();
    ASSERT_TRUE(frame.DestroyWindow());
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(view.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(viewHandle));
    EXPECT_EQ(CWnd::FromHandlePermanent(viewHandle), nullptr);
    EXPECT_FALSE(::PostMessageW(viewHandle, WM_USER, 0, 0));
    // The destroy notice runs from parent to child, but the final cleanup runs from child to
    // parent, so a parent's PostNcDestroy comes when its children are already gone.
    const std::vector<std::string> expected{"frame:destroy", "view:destroy", "view:postncdestroy",
                                            "frame:postncdestroy"};
    EXPECT_EQ(log, expected);
}

TEST_F(WndTest, TheHandleIsVisibleExactlyWhileTheWidgetIsShown)
{
    const HWND frameHandle = frame.m_hWnd;
    EXPECT_FALSE(::IsWindowVisible(frameHandle));
    EXPECT_FALSE(::IsWindowVisible(view.m_hWnd));
    frame.ShowWindow(SW_SHOW);
    EXPECT_TRUE(::IsWindowVisible(frameHandle));
    EXPECT_TRUE(::IsWindowVisible(view.m_hWnd));
    frame.ShowWindow(SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(frameHandle));
    // Shown again so that the last check proves destruction hides the handle; after SW_HIDE it
    // would hold anyway.
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(frame.DestroyWindow());
    EXPECT_FALSE(::IsWindowVisible(frameHandle));
}

TEST_F(WndTest, AChildMadeHiddenStaysHiddenWhenItsParentIsShown)
{
    CWnd hidden;
    ASSERT_TRUE(hidden.Create(nullptr, L"hidden", WS_CHILD, RECT{0, 0, 20, 20}, &frame, 77));
    frame.ShowWindow(SW_SHOW);
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_FALSE(hidden.IsWindowVisible());
    hidden.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hidden.IsWindowVisible());
}

TEST_F(WndTest, CommandsRouteThroughViewThenFrame)
{
    struct Case
    {
        UINT id;
        bool fromControl;
        bool saveEnabled;
        std::vector<std::string> expectedLog;
        std::vector<UINT> expectedRange;
    };
    // Id 203 lies inside the range entry, so the handler receives that exact id and nothing is
    // logged. Id 102 is sent too and must leave both records empty.
    const std::vector<Case> cases = {
        {ID_VIEW_ONLY, false, false, {"view:only"}, {}},
        {ID_FILE_OPEN, false, false, {"frame:open"}, {}},
        // A menu command whose update handler disables it does not run.
        {ID_FILE_SAVE, false, false, {}, {}},
        {ID_FILE_SAVE, false, true, {"frame:save"}, {}},
        // A control's notification is not subject to the update handler.
        {ID_FILE_SAVE, true, false, {"frame:save"}, {}},
        {ID_VIEW_FIRST + 3, false, false, {}, {ID_VIEW_FIRST + 3}},
        {ID_FILE_NO_HANDLER, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        frame.rangeIds.clear();
        frame.saveEnabled = c.saveEnabled;
        // A non-zero lParam marks WM_COMMAND as coming from a control, and zero as coming from a
        // menu. The view's handle merely serves as a control handle here.
        const LPARAM control = c.fromControl ? reinterpret_cast<LPARAM>(view.m_hWnd) : 0;
        frame.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), 0), control);
        EXPECT_EQ(log, c.expectedLog);
        EXPECT_EQ(frame.rangeIds, c.expectedRange);
    }
}

TEST_F(WndTest, UpdateUiEnablesControlsByRoute)
{
    // Children named after commands: one with an update rule, one with a handler only, one
    // with neither.
    CWnd save, open, none;
    // The buttons are children of the view, whose children UpdateDialogControls walks, and their
    // control ids double as command ids.
    ASSERT_TRUE(save.Create(L"Button", L"Save", WS_VISIBLE, kRect, &view, ID_FILE_SAVE));
    ASSERT_TRUE(open.Create(L"Button", L"Open", WS_VISIBLE, kRect, &view, ID_FILE_OPEN));
    ASSERT_TRUE(none.Create(L"Button", L"None", WS_VISIBLE, kRect, &view, ID_FILE_NO_HANDLER));

    struct Case
    {
        bool saveEnabled;
        BOOL disableIfNoHandler;
        BOOL expectSave, expectOpen, expectNone;
    };
    // In the second row Save is disabled by its update handler, Open stays enabled because a
    // command handler exists, and None is disabled because nothing handles it.
    const std::vector<Case> cases = {
        {true, TRUE, TRUE, TRUE, FALSE},
        {false, TRUE, FALSE, TRUE, FALSE},
        {true, FALSE, TRUE, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        // Earlier rows leave this button disabled, and the last row expects the update to leave it
        // alone, so it has to start enabled.
        none.EnableWindow(TRUE);
        frame.saveEnabled = c.saveEnabled;
        view.UpdateDialogControls(&frame, c.disableIfNoHandler);
        EXPECT_EQ(save.IsWindowEnabled(), c.expectSave);
        EXPECT_EQ(open.IsWindowEnabled(), c.expectOpen);
        EXPECT_EQ(none.IsWindowEnabled(), c.expectNone);
    }
}

TEST_F(WndTest, RegisteredMessagesReachTheirHandlerPostedOrSent)
{
    EXPECT_EQ(frame.SendMessage(g_pingId, 21, 0), 42);
    ASSERT_TRUE(frame.PostMessage(g_pingId, 1, 0));
    // Still 1, from the send above: the posted message waits in the queue until events are
    // processed.
    EXPECT_EQ(frame.pings, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame.pings, 2);

    LRESULT fromWorker = 0;
    // A send from another thread blocks until the window's thread has handled it. This thread must
    // therefore run its loop before joining, or both would wait for each other.
    std::thread worker([&] { fromWorker = ::SendMessageW(frame.m_hWnd, g_pingId, 5, 0); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.pings == 3; }, 5000));
    worker.join();
    EXPECT_EQ(fromWorker, 10);
}

TEST_F(WndTest, TimersFireRepeatedlyAndStop)
{
    EXPECT_EQ(frame.SetTimer(7, 10), 7u);
    EXPECT_TRUE(RunLoopUntil([&] { return frame.timerIds.size() >= 3; }));
    EXPECT_TRUE(frame.KillTimer(7));
    EXPECT_FALSE(frame.KillTimer(7));
    // More than three expiries may have arrived by now, so the actual count is kept and compared
    // at the end.
    const std::size_t fired = frame.timerIds.size();
    // Another timer's expiries show that the loop ran on while timer 7 stayed quiet.
    frame.SetTimer(8, 10);
    EXPECT_TRUE(RunLoopUntil([&] { return std::count(frame.timerIds.begin(), frame.timerIds.end(), 8u) >= 3; }));
    frame.KillTimer(8);
    EXPECT_EQ(std::count(frame.timerIds.begin(), frame.timerIds.end(), 7u), static_cast<long>(fired));
}

TEST_F(WndTest, TimerSetFromWorkerRunsOnWindowThread)
{
    // Atomic because the worker writes it while this thread polls it.
    std::atomic<UINT_PTR> set{0};
    std::thread worker([&] { set = frame.SetTimer(3, 10); });
    // The loop runs before the join, so a SetTimer call that waits for the window's thread can
    // complete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return set.load() == 3; }, 5000));
    worker.join();
    EXPECT_TRUE(RunLoopUntil([&] { return !frame.timerIds.empty(); }));
    EXPECT_EQ(frame.timerIds.front(), 3u);
    frame.KillTimer(3);
}

TEST_F(WndTest, TimersStopWhenWindowIsDestroyed)
{
    frame.SetTimer(1, 1);
    frame.DestroyWindow();
    // Without a window there is nothing to attach a timer to, so the call answers 0 and killing
    // the old id fails as well.
    EXPECT_EQ(frame.SetTimer(1, 1), 0u);
    EXPECT_FALSE(frame.KillTimer(1));
}

// A window that owns itself, as modeless windows do.
class CSelfDeleting : public CWnd
{
public:
    // Static, because the count must be readable after the object has gone.
    static inline int deleted = 0;
    ~CSelfDeleting() override { ++deleted; }
    // Nothing may touch the object after this call, and it has to be allocated with new.
    void PostNcDestroy() override { delete this; }
};

TEST(WndLifetimeTest, CloseDestroysAndPostNcDestroyMayDeleteObject)
{
    CSelfDeleting::deleted = 0;
    auto* wnd = new CSelfDeleting;
    ASSERT_TRUE(wnd->CreateEx(0, L"Popup", L"Popup", WS_POPUP | WS_VISIBLE, kRect, nullptr, 0));
    // Copied now, since the object behind wnd is gone once the close has been processed.
    const HWND hwnd = wnd->m_hWnd;
    ASSERT_TRUE(::PostMessageW(hwnd, WM_CLOSE, 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([] { return CSelfDeleting::deleted == 1; }, 5000));
    EXPECT_FALSE(::IsWindow(hwnd));
}

class CFailsCreation : public CWnd
{
public:
    // Answering -1 to WM_CREATE makes the system abandon the window, so CreateEx fails and no
    // handle remains.
    int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFailsCreation, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WndLifetimeTest, CreateAnsweringMinusOneFails)
{
    CFailsCreation wnd;
    EXPECT_FALSE(wnd.CreateEx(0, L"X", L"X", WS_POPUP, kRect, nullptr, 0));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST(WndLifetimeTest, PendingOwnedMessagesAreFreedWithTheWindow)
{
    // Registering the message with LParam as owner makes the pointer in lParam belong to the
    // message, so the test never deletes what it has posted.
    static const UINT owned =
        kez::win::RegisterWindowMessageOwned<TrackedParam>(L"WndTest::m_owned", kez::win::EParamOwner::LParam);
    TrackedParam::deleted = 0;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());
    ASSERT_TRUE(wnd.PostMessage(owned, 0, reinterpret_cast<LPARAM>(new TrackedParam(1))));
    ASSERT_TRUE(wnd.PostMessage(owned, 0, reinterpret_cast<LPARAM>(new TrackedParam(2))));
    // Neither message has been delivered yet, so destroying the window has to free both
    // parameters.
    wnd.DestroyWindow();
    EXPECT_EQ(TrackedParam::deleted.load(), 2);
    // Processing the queue afterwards shows that no parameter is freed a second time: the count
    // stays at 2.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(TrackedParam::deleted.load(), 2);
}

} // namespace
