/*
 * Tests frame windows: loading them with menu, accelerators, icons and a view, routing commands,
 * activation and stacking, closing, and nesting one frame in another's view. Message-map handlers
 * of the view, frame and application write short tags such as "view:both" through one shared log
 * pointer, so a test can compare who answered a command. The suite registers its menu and
 * accelerator tables once, and each test of the fixture aims the pointer at its own vector. Frames
 * are made with new and go away with their window, so a test ends them through DestroyWindow or
 * WM_CLOSE and not with delete.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WinApp.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT IDR_TEST_FRAME = 61136;
constexpr UINT IDR_INNER_FRAME = 61137;
constexpr UINT ID_FILE_NEW = 61001;
constexpr UINT ID_FILE_QUIT = 61002;
constexpr UINT ID_VIEW_ONLY = 61003;
constexpr UINT ID_FRAME_ONLY = 61004;
constexpr UINT ID_APP_ONLY = 61005;
constexpr UINT ID_NOBODY = 61006;
constexpr UINT ID_BOTH = 61007;
constexpr UINT ID_INNER_CMD = 61008;
constexpr UINT ID_OUTER_CMD = 61009;

// Points at the running test's vector and is null outside a test, when Log drops its line.
std::vector<std::string>* g_log = nullptr;

void Log(std::string line)
{
    if (g_log)
        g_log->push_back(std::move(line));
}

class CTestView : public CView
{
    // Gives the class run-time creation, which a frame needs to make the view from the
    // RUNTIME_CLASS in its create context.
    DECLARE_DYNCREATE(CTestView)

public:
    // Counts how often the initial update arrives, to show that repeated frame updates do not
    // repeat it.
    int initialUpdates = 0;
    void OnInitialUpdate() override { ++initialUpdates; }
    void OnViewOnly() { Log("view:only"); }
    void OnBoth() { Log("view:both"); }
    void OnInnerCmd() { Log("view:inner"); }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CTestView, "CTestView", CView)

BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_ONLY, &CTestView::OnViewOnly)
ON_COMMAND(ID_BOTH, &CTestView::OnBoth)
END_MESSAGE_MAP()

class CFrameWndTestFrame : public CFrameWnd
{
public:
    // The name becomes the prefix of the log lines, which tells two frames of this class apart:
    // "frame:outer" against "inner:inner".
    explicit CFrameWndTestFrame(const char* name = "frame") : m_name(name) {}
    bool frameOnlyEnabled = true;
    int barUpdates = 0;
    // Optional flag owned by the test and written by the destructor, so it has to outlive the
    // frame. With null nothing is reported.
    bool* destroyed = nullptr;

    void OnFrameOnly() { Log(m_name + ":frame"); }
    void OnBoth() { Log(m_name + ":both"); }
    void OnInner() { Log(m_name + ":inner"); }
    void OnOuter() { Log(m_name + ":outer"); }
    // The frame's own rule for this command; tests switch the member to see a disabled command
    // stay silent.
    void OnUpdateFrameOnly(CCmdUI* pCmdUI) { pCmdUI->Enable(frameOnlyEnabled); }
    // Only counts the call and does not pass it to the base class.
    void OnUpdateFrameBars(BOOL bDisableIfNoHndler) override { ++barUpdates; }
    ~CFrameWndTestFrame() override
    {
        if (destroyed)
            *destroyed = true;
    }

    DECLARE_MESSAGE_MAP()

private:
    std::string m_name;
};

// ID_BOTH is mapped here as well as in the view and the application, so its log line depends on
// routing order alone.
BEGIN_MESSAGE_MAP(CFrameWndTestFrame, CFrameWnd)
ON_COMMAND(ID_FRAME_ONLY, &CFrameWndTestFrame::OnFrameOnly)
ON_COMMAND(ID_BOTH, &CFrameWndTestFrame::OnBoth)
ON_COMMAND(ID_INNER_CMD, &CFrameWndTestFrame::OnInner)
ON_COMMAND(ID_OUTER_CMD, &CFrameWndTestFrame::OnOuter)
ON_UPDATE_COMMAND_UI(ID_FRAME_ONLY, &CFrameWndTestFrame::OnUpdateFrameOnly)
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    // Tests that need an application at the end of the command route construct one before the
    // frame and keep it in scope until the frame is gone.
    CTestApp() : CWinApp(L"frame test") {}
    void OnAppOnly() { Log("app:only"); }
    void OnBoth() { Log("app:both"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_ONLY, &CTestApp::OnAppOnly)
ON_COMMAND(ID_BOTH, &CTestApp::OnBoth)
END_MESSAGE_MAP()

// A class that is no window: a frame must refuse to make a view of it.
class CNotAWindow : public CObject
{
    // Run-time creation works for this class as it does for a view, so a refusal has to come from
    // its not being a window.
    DECLARE_DYNCREATE(CNotAWindow)
};
IMPLEMENT_DYNCREATE(CNotAWindow, "CNotAWindow", CObject)

class FrameWndTest : public ::testing::Test
{
protected:
    // Registered once for all tests of the suite. The File popup holds three entries because the
    // separator counts, which puts the quit item at position 2.
    static void SetUpTestSuite()
    {
        kez::ui::RegisterMenuTemplate(
            IDR_TEST_FRAME,
            {kez::ui::MenuPopup(L"&File", {kez::ui::MenuItem(ID_FILE_NEW, L"&New\tCtrl+N"), kez::ui::MenuSeparator(),
                                           kez::ui::MenuItem(ID_FILE_QUIT, L"E&xit")}),
             kez::ui::MenuPopup(L"&View", {kez::ui::MenuItem(ID_VIEW_ONLY, L"&Only")})});
        // The outer table has Ctrl+K and Ctrl+J, the inner one only Ctrl+K with a different
        // command. The nested-frame test relies on this overlap.
        kez::ui::RegisterAcceleratorTable(
            IDR_TEST_FRAME, {{FVIRTKEY | FCONTROL, 'K', ID_OUTER_CMD}, {FVIRTKEY | FCONTROL, 'J', ID_OUTER_CMD}});
        kez::ui::RegisterAcceleratorTable(IDR_INNER_FRAME, {{FVIRTKEY | FCONTROL, 'K', ID_INNER_CMD}});
    }

    void SetUp() override { g_log = &log; }
    // Clears the pointer before the fixture and its vector are destroyed, so it is never left
    // dangling between tests.
    void TearDown() override { g_log = nullptr; }

    // A top-level frame loaded from the test resources with a view of the test class.
    CFrameWndTestFrame* MakeFrame(CTestApp* app = nullptr)
    {
        auto* frame = new CFrameWndTestFrame;
        CCreateContext context;
        // LoadFrame makes the view from this class while it creates the frame; the context is
        // needed only during that call.
        context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a pointer. Callers therefore still get the frame when loading failed.
        EXPECT_TRUE(frame->LoadFrame(IDR_TEST_FRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
        return frame;
    }

    std::vector<std::string> log;
};

TEST_F(FrameWndTest, LoadFrameBringsMenuIconAcceleratorsAndView)
{
    CFrameWndTestFrame* frame = MakeFrame();
    ASSERT_NE(frame->GetSafeHwnd(), nullptr);

    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 2);
    ASSERT_NE(menu->GetSubMenu(0), nullptr);
    EXPECT_EQ(menu->GetSubMenu(0)->GetMenuItemID(2), ID_FILE_QUIT);
    QMainWindow* main = frame->GetMainWindowWidget();
    ASSERT_NE(main, nullptr);
    // The Qt menu bar has to mirror the menu: two popups give two actions.
    EXPECT_EQ(main->menuBar()->actions().size(), 2);
    EXPECT_EQ(main->menuBar()->actions().at(0)->text(), QStringLiteral("&File"));

    const auto big = reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_BIG));
    const auto small = reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_SMALL));
    EXPECT_NE(big, nullptr);
    EXPECT_NE(small, nullptr);
    EXPECT_FALSE(main->windowIcon().isNull());
    // Equal handles show that the frame took the table registered under its own resource ID.
    EXPECT_EQ(frame->GetDefaultAccelerator(), ::LoadAccelerators(IDR_TEST_FRAME));

    // The client is the view of the context's class, as the first pane and central widget.
    auto* view = dynamic_cast<CTestView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(main->centralWidget(), view->GetWidget());
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(AfxGetParentFrame(view), frame);
    // Loading only creates the view; the initial update waits for InitialUpdateFrame.
    EXPECT_EQ(view->initialUpdates, 0);

    // Each view hears WM_INITIALUPDATE once, however often the frame is updated.
    frame->InitialUpdateFrame(nullptr, TRUE);
    frame->InitialUpdateFrame(nullptr, TRUE);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_TRUE(frame->IsWindowVisible());
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, LoadedFrameTakesThreeQuartersOfTheScreenCentred)
{
    CFrameWndTestFrame* frame = MakeFrame();
    QMainWindow* main = frame->GetMainWindowWidget();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->screen(), nullptr);
    const QRect area = main->screen()->availableGeometry();
    const QRect placed = main->geometry();
    // Integer arithmetic as in the expected size: an available width of 1366 gives 4098 / 4 =
    // 1024, rounded down.
    EXPECT_EQ(placed.width(), area.width() * 3 / 4);
    EXPECT_EQ(placed.height(), area.height() * 3 / 4);
    // Centring and QRect::center both round to whole pixels, so the centres may lie one pixel
    // apart.
    EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 1);
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, MenuEditsAndIconMessagesWork)
{
    CFrameWndTestFrame* frame = MakeFrame();
    // The item sits inside the File popup, so deletion by command has to search submenus. Three
    // entries become two.
    ASSERT_TRUE(frame->GetMenu()->DeleteMenu(ID_FILE_QUIT, MF_BYCOMMAND));
    EXPECT_EQ(frame->GetMenu()->GetSubMenu(0)->GetMenuItemCount(), 2);
    // By position, 1 is the whole View popup. DrawMenuBar follows before the Qt menu bar is
    // checked for the single popup left.
    frame->GetMenu()->DeleteMenu(1, MF_BYPOSITION);
    frame->DrawMenuBar();
    EXPECT_EQ(frame->GetMainWindowWidget()->menuBar()->actions().size(), 1);

    HICON mine = ::LoadIcon(61999);
    // WM_SETICON answers with the icon it replaces, here the small one that came with the loaded
    // frame.
    const auto previous =
        reinterpret_cast<HICON>(frame->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(mine)));
    EXPECT_NE(previous, mine);
    EXPECT_EQ(reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_SMALL)), mine);
    EXPECT_EQ(reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_SMALL2)), mine);
    frame->DestroyWindow();

    // Any window keeps its icons; the small form falls back to the big one.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, L"plain", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // A window without icons answers 0, and so does the first WM_SETICON, as there is nothing to
    // replace.
    EXPECT_EQ(plain.SendMessage(WM_GETICON, ICON_BIG), 0);
    EXPECT_EQ(plain.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(mine)), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(plain.SendMessage(WM_GETICON, ICON_BIG)), mine);
    // Only ICON_SMALL2 falls back to the big icon; ICON_SMALL still reports that no small icon was
    // set.
    EXPECT_EQ(plain.SendMessage(WM_GETICON, ICON_SMALL), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(plain.SendMessage(WM_GETICON, ICON_SMALL2)), mine);
    EXPECT_FALSE(plain.GetWidget()->windowIcon().isNull());
    plain.DestroyWindow();
}

TEST_F(FrameWndTest, ViewOfAClassThatIsNoWindowIsRefused)
{
    auto* frame = new CFrameWndTestFrame;
    // Created without a context, so the frame has no view of its own and the failed attempts below
    // must leave the first pane empty.
    ASSERT_TRUE(frame->Create(nullptr, L"plain"));
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CNotAWindow);
    EXPECT_EQ(frame->CreateView(&context), nullptr);
    EXPECT_EQ(frame->CreateView(nullptr), nullptr);
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), nullptr);
    EXPECT_EQ(frame->GetActiveView(), nullptr);
    frame->DestroyWindow();

    // A frame whose client cannot be made is not created.
    auto* failing = new CFrameWndTestFrame;
    EXPECT_FALSE(failing->LoadFrame(IDR_TEST_FRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    EXPECT_EQ(failing->GetSafeHwnd(), nullptr);
    // No window came into being whose destruction would free the object, so here the test deletes
    // it itself.
    delete failing;
}

TEST_F(FrameWndTest, CommandsRouteViewThenFrameThenApplication)
{
    CTestApp app;
    CFrameWndTestFrame* frame = MakeFrame();
    frame->InitialUpdateFrame(nullptr, FALSE);

    struct Case
    {
        UINT id;
        std::vector<std::string> expected;
    };
    // One log entry for ID_BOTH shows that routing stops at the first handler, although three
    // classes map the command. ID_NOBODY is in no map and leaves the log empty.
    const Case cases[] = {
        {ID_VIEW_ONLY, {"view:only"}},
        {ID_FRAME_ONLY, {"frame:frame"}},
        {ID_APP_ONLY, {"app:only"}},
        {ID_BOTH, {"view:both"}}, // the view comes first
        {ID_NOBODY, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), 0), 0);
        EXPECT_EQ(log, c.expected) << c.id;
    }

    // Update UI: items without any handler in the route are disabled; a handler's own
    // rule decides where there is one.
    struct UpdateCase
    {
        UINT id;
        BOOL expected;
    };
    // Gives the frame's update handler a negative answer, both for the update table and for the
    // command sent after it.
    frame->frameOnlyEnabled = false;
    const UpdateCase updates[] = {
        {ID_VIEW_ONLY, TRUE}, {ID_APP_ONLY, TRUE}, {ID_NOBODY, FALSE}, {ID_FRAME_ONLY, FALSE}};
    for (const UpdateCase& c : updates) {
        CCmdUI ui;
        ui.m_nID = c.id;
        // TRUE asks for commands without a handler to be disabled. A command handler is enough to
        // stay enabled, as ID_VIEW_ONLY and ID_APP_ONLY have no update handler.
        ui.DoUpdate(frame, TRUE);
        EXPECT_EQ(ui.m_bEnabled, c.expected) << c.id;
    }
    // A command its update rule disables does not run.
    log.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_FRAME_ONLY), 0), 0);
    EXPECT_TRUE(log.empty());
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, MenuItemsWithoutHandlersAreDisabled)
{
    CTestApp app;
    CFrameWndTestFrame* frame = MakeFrame();
    frame->InitialUpdateFrame(nullptr, FALSE);
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    CMenu* view = frame->GetMenu()->GetSubMenu(1);
    file->UpdateMenuItems(frame, TRUE);
    view->UpdateMenuItems(frame, TRUE);
    // The state may carry other flags, so only the gray bit is compared. No map holds ID_FILE_NEW,
    // while the view handles ID_VIEW_ONLY.
    EXPECT_EQ(file->GetMenuState(ID_FILE_NEW, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(view->GetMenuState(ID_VIEW_ONLY, MF_BYCOMMAND) & MF_GRAYED, 0u);
    frame->DestroyWindow();
}

// Activation changes of top-level frames arrive as WM_ACTIVATE.
class CActivationFrame : public CFrameWnd
{
public:
    std::vector<UINT> states;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the activation state; the high word, which tells whether the
        // window is minimized, is left out. The message then takes its normal course.
        if (message == WM_ACTIVATE)
            states.push_back(LOWORD(wParam));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(FrameWndTest, ActivationIsTold)
{
    auto* first = new CActivationFrame;
    auto* second = new CActivationFrame;
    ASSERT_TRUE(first->Create(nullptr, L"first", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(second->Create(nullptr, L"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    first->ActivateFrame();
    // The window system activates asynchronously, so the event loop has to run until Qt reports
    // the change. Without this wait the second activation could overtake the first.
    ASSERT_TRUE(RunLoopUntil([&] { return first->GetMainWindowWidget()->isActiveWindow(); }));
    second->ActivateFrame();
    ASSERT_TRUE(RunLoopUntil([&] { return second->GetMainWindowWidget()->isActiveWindow(); }));
    ASSERT_TRUE(RunLoopUntil([&] { return !first->states.empty() && first->states.back() == WA_INACTIVE; }));
    // Searched in the whole list, because by now the last state of the first frame is WA_INACTIVE.
    EXPECT_NE(std::find(first->states.begin(), first->states.end(), WA_ACTIVE), first->states.end());
    EXPECT_EQ(second->states.back(), WA_ACTIVE);
    first->DestroyWindow();
    second->DestroyWindow();
}

// Counts the raises a widget hears.
class RaiseCounter : public QObject
{
public:
    int raises = 0;
    // Returns false so that the widget still gets the event it is being watched for.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return false;
    }
};

// A window owned by a frame stays above it when the frame comes to the front: those with a
// taskbar entry of their own (no Qt parent) and those owned through them, never a stranger's.
TEST_F(FrameWndTest, ActivatedFrameRaisesTheWindowsItOwns)
{
    auto* owner = new CFrameWnd;
    auto* stranger = new CFrameWnd;
    ASSERT_TRUE(owner->Create(nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(stranger->Create(nullptr, L"stranger", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    struct Case
    {
        const char* name;
        CFrameWnd* parent;
        bool raised;
    };
    std::vector<CFrameWnd*> windows;
    const Case cases[] = {
        {"owned", owner, true}, {"owned by the owned", nullptr, true}, {"stranger's", stranger, false}};
    for (const Case& c : cases) {
        auto* window = new CFrameWnd;
        // A null parent in the table stands for the window created first, so the second case is
        // owned by "owned" and only indirectly by the owner.
        CFrameWnd* parent = c.parent ? c.parent : windows.front();
        ASSERT_TRUE(window->Create(nullptr, L"window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rectDefault, parent, nullptr,
                                   WS_EX_APPWINDOW))
            << c.name;
        // Without a Qt parent, Qt has no parent link by which to keep this window above its owner,
        // so the frame has to raise it.
        ASSERT_EQ(window->GetWidget()->parentWidget(), nullptr) << c.name;
        windows.push_back(window);
    }
    // A QObject cannot be copied or moved, so the vector holds pointers; the filters also stay at
    // fixed addresses while it grows.
    std::vector<std::unique_ptr<RaiseCounter>> counters;
    for (CFrameWnd* window : windows) {
        counters.push_back(std::make_unique<RaiseCounter>());
        window->GetWidget()->installEventFilter(counters.back().get());
    }
    // Takes activation away from the owner, so that activating it below is a real change. The
    // raises this step causes are cleared before the measurement starts.
    windows.front()->ActivateFrame();
    ASSERT_TRUE(RunLoopUntil([&] { return windows.front()->GetMainWindowWidget()->isActiveWindow(); }));
    for (auto& counter : counters)
        counter->raises = 0;
    owner->ActivateFrame();
    ASSERT_TRUE(RunLoopUntil([&] { return owner->GetMainWindowWidget()->isActiveWindow(); }));
    // Counters were added in the order of the cases, so one index serves both.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(counters[i]->raises > 0, cases[i].raised) << cases[i].name;
    // A click into the frame that is active already raises it on the screen as well.
    for (auto& counter : counters)
        counter->raises = 0;
    // The owner is already active and gets no new activation, so the raises counted now come from
    // the click.
    QTest::mouseClick(owner->GetMainWindowWidget(), Qt::LeftButton);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(counters[i]->raises > 0, cases[i].raised) << "click, " << cases[i].name;
    // The owners take their windows along.
    stranger->DestroyWindow();
    owner->DestroyWindow();
}

TEST_F(FrameWndTest, IdleUpdateReachesTheFrameBars)
{
    CFrameWndTestFrame* frame = MakeFrame();
    // Sent directly, so the test does not depend on when the application becomes idle.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(frame->barUpdates, 1);
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, TitleShowsTheFrameNameWithAddToTitle)
{
    CFrameWndTestFrame* frame = MakeFrame();
    frame->SetTitle(L"Kez frame");
    // TRUE asks for the document name to be added, but the frame has no document, so the title is
    // the frame name alone.
    frame->OnUpdateFrameTitle(TRUE);
    std::wstring text;
    frame->GetWindowText(text);
    EXPECT_EQ(text, L"Kez frame");
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, CloseOfTheMainWindowDestroysItAndLeavesNoMainWindow)
{
    CTestApp app;
    bool destroyed = false;
    CFrameWndTestFrame* frame = MakeFrame();
    frame->destroyed = &destroyed;
    app.m_pMainWnd = frame;
    frame->ActivateFrame();
    // Copied before the close, because the frame object is gone once WM_CLOSE returns and may not
    // be touched after that. The stale handle must then be refused by DestroyWindow.
    const HWND hWnd = frame->GetSafeHwnd();
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_FALSE(::DestroyWindow(hWnd));
}

// A frame that refuses to close keeps its window.
class CStubbornFrame : public CFrameWndTestFrame
{
public:
    BOOL CanCloseFrame() override { return FALSE; }
};

TEST_F(FrameWndTest, RefusedCloseKeepsTheFrame)
{
    auto* frame = new CStubbornFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"stubborn"));
    frame->SendMessage(WM_CLOSE);
    EXPECT_NE(frame->GetSafeHwnd(), nullptr);
    // DestroyWindow does not ask CanCloseFrame, so it ends even a frame that refuses to close.
    frame->DestroyWindow();
}

// The outer frame's view hosts an inner frame, as a feature window in a view does.
TEST_F(FrameWndTest, NestedFrameHasItsOwnMainWindowAndTranslatesKeysFirst)
{
    CFrameWndTestFrame* outer = MakeFrame();
    outer->InitialUpdateFrame(nullptr, TRUE);
    auto* host = dynamic_cast<CView*>(outer->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(host, nullptr);

    auto* inner = new CFrameWndTestFrame("inner");
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
    // As a child of the outer frame's view, the inner main window is an embedded widget and not a
    // top-level one, which is what isWindow checks below.
    ASSERT_TRUE(inner->LoadFrame(IDR_INNER_FRAME, WS_CHILD | WS_VISIBLE, host, &context));
    inner->InitialUpdateFrame(nullptr, TRUE);
    EXPECT_EQ(inner->GetMenu(), nullptr);
    ASSERT_NE(inner->GetMainWindowWidget(), nullptr);
    EXPECT_FALSE(inner->GetMainWindowWidget()->isWindow());
    EXPECT_EQ(inner->GetParentFrame(), outer);
    // The search for the top-level frame passes over the inner frame, although that is a frame
    // itself.
    EXPECT_EQ(AfxGetTopLevelFrame(inner), outer);
    auto* innerView = dynamic_cast<CTestView*>(inner->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(innerView, nullptr);
    EXPECT_EQ(innerView->GetParentFrame(), inner);
    EXPECT_EQ(innerView->initialUpdates, 1);

    // Ctrl+K is in both tables: the inner frame's wins; Ctrl+J only the outer has.
    ASSERT_TRUE(kez::ui::IsPreTranslateWalkInstalled());
    QWidget* target = innerView->GetWidget();
    log.clear();
    // Goes to the inner view, whose nearest frame is asked first. Its table turns Ctrl+K into
    // ID_INNER_CMD, which the view does not map, so the inner frame's handler logs it.
    QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(log, std::vector<std::string>{"inner:inner"});
    log.clear();
    // The inner table has no Ctrl+J, so the key goes on to the outer frame. The inner frame also
    // maps ID_OUTER_CMD, but the command is sent to the frame whose table matched, hence
    // "frame:outer".
    QTest::keyClick(target, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(log, std::vector<std::string>{"frame:outer"});
    log.clear();
    // The table entry requires Ctrl, so the bare key must run no command.
    QTest::keyClick(target, Qt::Key_J);
    EXPECT_TRUE(log.empty());

    // The walk gives each window the message once, the focus window first.
    MSG msg;
    msg.hwnd = innerView->m_hWnd;
    msg.message = WM_KEYDOWN;
    // Neither table has an entry for Q, so no window claims the message and the walk returns
    // FALSE.
    msg.wParam = 'Q';
    EXPECT_FALSE(kez::ui::WalkPreTranslateTree(&msg));
    outer->DestroyWindow();
}

} // namespace
