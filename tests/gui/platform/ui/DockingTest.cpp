/*
 * Drives a docking frame and its panes through real windows and checks that two views of the
 * layout agree: the docking manager's own lists and the areas, geometry and tab groups of the
 * QMainWindow underneath. The fixture makes a new frame for each test, and a test then makes
 * panes, docks, floats, tabs, hides or pins them, lets the event loop run, and compares both
 * views. Subclasses of the engine's classes record what the engine asked or made. State is shared
 * between tests through static switches of the pane classes and one registry tree under the
 * current user, so tests that run at the same time for one user would disturb each other.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Registry.h"
#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/PaneDialog.h"
#include "gui/platform/ui/PaneDivider.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/PaneState.h"
#include "gui/platform/ui/TabbedPane.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// Classes the test hands to the engine, to see that the engine makes them.
class CTestMiniFrame : public CPaneFrameWnd
{
    // Gives the class its own CRuntimeClass with a creating function, which is what lets the
    // engine make one from nothing but the RUNTIME_CLASS pointer handed to it.
    DECLARE_SERIAL(CTestMiniFrame)
};
IMPLEMENT_SERIAL(CTestMiniFrame, "CTestMiniFrame", CPaneFrameWnd, 2)

class CTestMultiMiniFrame : public CMultiPaneFrameWnd
{
    DECLARE_SERIAL(CTestMultiMiniFrame)

public:
    // Counts the call before the base closes the frame, so a test can tell that one request on a
    // group of panes arrives here once and not once for each pane.
    void CloseMiniFrame() override
    {
        ++closed;
        CMultiPaneFrameWnd::CloseMiniFrame();
    }
    int closed = 0;
};
IMPLEMENT_SERIAL(CTestMultiMiniFrame, "CTestMultiMiniFrame", CMultiPaneFrameWnd, 2)

class CTestTabbedPane : public CTabbedPane
{
    DECLARE_SERIAL(CTestTabbedPane)

public:
    // The count is static because the object is gone when a test looks at it. It is not reset
    // between tests, so compare it with a value taken just before the deletion.
    ~CTestTabbedPane() override { ++deleted; }
    // Records the tab index carried in wParam. The base is not called, so its own handling of the
    // change does not run for this class.
    LRESULT OnChangeActiveTab(WPARAM wParam, LPARAM lParam) override
    {
        activated.push_back(static_cast<int>(wParam));
        return 0;
    }
    std::vector<int> activated;
    static inline int deleted = 0;
};
IMPLEMENT_SERIAL(CTestTabbedPane, "CTestTabbedPane", CTabbedPane, 2)

class CTestDivider : public CPaneDivider
{
    DECLARE_SERIAL(CTestDivider)
};
IMPLEMENT_SERIAL(CTestDivider, "CTestDivider", CPaneDivider, 1)

class CTestContainerManager : public CPaneContainerManager
{
    DECLARE_SERIAL(CTestContainerManager)
};
IMPLEMENT_SERIAL(CTestContainerManager, "CTestContainerManager", CPaneContainerManager, 1)

// A bar over a tool bar or a status bar, as the bar classes make them.
class CTestBar : public CPane
{
public:
    explicit CTestBar(bool statusBar) : m_statusBar(statusBar) {}

protected:
    // Decides by the constructor's flag which Qt bar backs the pane. For a child window hMenu
    // carries the control id, so a tool bar made with 0xE800 is named "Bar-59392". QMainWindow
    // recognizes tool bars by object name when it saves and restores state, so two bars of one
    // frame must not share an id.
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override
    {
        if (m_statusBar)
            return new QStatusBar(parentWidget);
        auto* bar = new QToolBar(parentWidget);
        bar->setObjectName(QStringLiteral("Bar-%1").arg(static_cast<qulonglong>(cs.hMenu)));
        return bar;
    }

private:
    bool m_statusBar;
};

// Stands in for the application's frame: it records whom the engine asks before closing something
// and answers with allowClose. Docked and floating questions go to separate lists, so a test can
// also show that the other question was not asked.
class CTestFrame : public CFrameWndEx
{
public:
    BOOL OnCloseDockingPane(CDockablePane* pWnd) override
    {
        askedDocked.push_back(pWnd);
        return allowClose;
    }
    BOOL OnCloseMiniFrame(CPaneFrameWnd* pWnd) override
    {
        askedFloating.push_back(pWnd);
        return allowClose;
    }
    // The low word of wParam is the command id. TRUE reports the command as handled, so it ends
    // here.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    // One switch for both close questions; FALSE vetoes docked and floating closes alike.
    BOOL allowClose = TRUE;
    std::vector<UINT> commands;
    std::vector<CDockablePane*> askedDocked;
    // The recorded pointers serve to compare identity. Nothing here keeps their targets alive, so
    // do not dereference them after a close or a change of layout.
    std::vector<CPaneFrameWnd*> askedFloating;
};

// CBRS_BOTTOM is more than decoration: a pane docked without a named dock bar goes to the side
// given in its style. WS_VISIBLE makes panes start shown, and the test of a hidden pane masks it
// out.
constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM | CBRS_TOOLTIPS;
// Lies below the tree that SetUp deletes, so saved state does not reach the next test. The frame's
// save and load take this path as it is; code that opens sections beneath it appends a backslash
// first.
constexpr wchar_t kStatePath[] = L"Software\\KezDockingTest\\layouts\\test\\main";

// Gives the widget's rectangle in screen coordinates, so it can be compared with GetWindowRect and
// the cursor position. A plain geometry() is relative to the parent and would not match them.
QRect GlobalRect(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Owns the frame and the panes of one test. Panes come from MakePane and live in the panes vector;
// a pane that a test makes on its own must have its window destroyed by that test while the frame
// still stands.
class DockingTest : public ::testing::Test
{
protected:
    // The static switches are set before any pane exists, and the old registry tree is removed
    // before anything is saved or loaded. A failed ASSERT here makes gtest skip the test body, so
    // the tests may count on a created frame.
    void SetUp() override
    {
        // Without animation a slide is complete when the call returns, so tests can check the
        // result at once. The test of the animation itself turns it back on.
        CDockablePane::m_bDisableAnimation = TRUE;
        CDockablePane::m_bHideInAutoHideMode = TRUE;
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KezDockingTest");
        // Held by a raw pointer and ended with DestroyWindow, not with delete. A test that
        // destroys the frame early must also set this pointer to null, because TearDown would
        // otherwise ask a dead frame for its handle.
        frame = new CTestFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(300, 200, 1200, 900)));
        // Docking and auto-hide are enabled for all four sides before the first pane is made, so a
        // test may use any dock bar without further setup.
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->EnableAutoHidePanes(CBRS_ALIGN_ANY);
        RunLoopUntil([] { return false; }, 20);
    }

    void TearDown() override
    {
        // The panes go while their frame still exists. The reverse order has a test of its own,
        // FrameDestroyedWithItsPanesInPlace.
        panes.clear();
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
        // Lets posted messages and deferred deletions of this test run before the static switches
        // change for the next one.
        RunLoopUntil([] { return false; }, 20);
        CDockablePane::m_bDisableAnimation = FALSE;
        CDockablePane::m_bHideInAutoHideMode = FALSE;
    }

    // Makes a visible pane of 200 by 150, enables docking for it and returns a pointer that the
    // panes vector owns. The pointer stays valid until TearDown even when the vector grows, since
    // only the unique_ptr moves. The id must be unique within the frame: it names the dock widget
    // and the registry sections and is the key for GetPane. The pane is not docked yet. A null
    // miniFrame or tabbed leaves the engine's own choice of class.
    CDockablePane* MakePane(UINT id, const wchar_t* title, DWORD extraStyle = 0,
                            const CRuntimeClass* miniFrame = nullptr, const CRuntimeClass* tabbed = nullptr)
    {
        auto pane = std::make_unique<CDockablePane>();
        EXPECT_TRUE(pane->Create(title, frame, CRect(0, 0, 200, 150), TRUE, id, kPaneStyle | extraStyle,
                                 AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE));
        // The classes are set before the pane is handed out, so the choice is in place when a test
        // first floats or tabs it.
        if (miniFrame)
            pane->SetMiniFrameRTC(miniFrame);
        if (tabbed)
            pane->SetTabbedPaneRTC(tabbed);
        pane->EnableDocking(CBRS_ALIGN_ANY);
        panes.push_back(std::move(pane));
        return panes.back().get();
    }

    QMainWindow* MainWindow() const { return frame->GetMainWindowWidget(); }

    // The predicate stays false, so the loop runs until its time is spent and queued layout work,
    // posted messages and deferred deletions get their turn. Use it before reading geometry. Where
    // the awaited condition is known, pass it to RunLoopUntil, which can then return early and
    // report whether it was met.
    void Settle()
    {
        RunLoopUntil([] { return false; }, 30);
    }

    CTestFrame* frame = nullptr;
    // Holds the pane objects, not their windows: when the frame is destroyed first, the windows go
    // and the objects stay here.
    std::vector<std::unique_ptr<CDockablePane>> panes;
};

TEST_F(DockingTest, PaneIsADockWidgetNamedAfterItsId)
{
    CDockablePane* pane = MakePane(621, L"Archives");
    ASSERT_NE(nullptr, pane->GetDockWidget());
    // QMainWindow finds dock widgets by object name when it restores state, so the name must be
    // the same in every run. Id 621 gives "Pane-621".
    EXPECT_EQ(QStringLiteral("Pane-621"), pane->GetDockWidget()->objectName());
    EXPECT_EQ(QStringLiteral("Archives"), pane->GetDockWidget()->windowTitle());
    EXPECT_EQ(pane->GetDockWidget()->widget(), pane->GetWidget());
    EXPECT_EQ(AFX_DEFAULT_DOCKING_PANE_STYLE, pane->GetControlBarStyle());
    // The side bit comes from CBRS_BOTTOM in kPaneStyle, which includes CBRS_ALIGN_BOTTOM.
    EXPECT_TRUE(pane->GetPaneStyle() & CBRS_ALIGN_BOTTOM);
    EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(CPane)));
    EXPECT_GT(pane->GetCaptionHeight(), 0);
}

// Each pane docked later on a side stands nearer the client area.
TEST_F(DockingTest, PanesDockAtEachSideInDockPaneOrder)
{
    struct Case
    {
        UINT dockBar;
        DWORD alignment;
        Qt::DockWidgetArea area;
    };
    const Case cases[] = {
        {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, Qt::LeftDockWidgetArea},
        {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, Qt::TopDockWidgetArea},
        {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, Qt::RightDockWidgetArea},
        {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, Qt::BottomDockWidgetArea},
    };
    // Ids keep rising over the cases, 301 and 302 on the left, then 303 and 304 at the top,
    // because the panes of earlier cases stay in the frame.
    UINT id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dockBar);
        CDockablePane* outer = MakePane(++id, L"outer");
        CDockablePane* inner = MakePane(++id, L"inner");
        frame->DockPane(outer, c.dockBar);
        frame->DockPane(inner, c.dockBar);
        Settle();
        EXPECT_EQ(c.area, MainWindow()->dockWidgetArea(outer->GetDockWidget()));
        EXPECT_EQ(c.area, MainWindow()->dockWidgetArea(inner->GetDockWidget()));
        EXPECT_EQ(c.alignment, inner->GetCurrentAlignment());
        EXPECT_TRUE(inner->IsDocked());
        const std::vector<CBasePane*> docked = frame->GetDockingManager()->GetDockedPanes(c.alignment);
        // The earlier panes are still docked, but on other sides, so this side's list holds just
        // the two of this case. The outermost pane comes first.
        ASSERT_EQ(2u, docked.size());
        EXPECT_EQ(outer, docked[0]);
        EXPECT_EQ(inner, docked[1]);
        const QRect o = outer->GetDockWidget()->geometry();
        const QRect i = inner->GetDockWidget()->geometry();
        // Nearer the client means a greater left or top edge on the left and top sides, but a
        // smaller one on the right and bottom sides, so the comparison turns round there.
        switch (c.alignment) {
        case CBRS_ALIGN_LEFT:
            EXPECT_LT(o.left(), i.left());
            break;
        case CBRS_ALIGN_TOP:
            EXPECT_LT(o.top(), i.top());
            break;
        case CBRS_ALIGN_RIGHT:
            EXPECT_GT(o.left(), i.left());
            break;
        default:
            EXPECT_GT(o.top(), i.top());
            break;
        }
    }
}

// A shrinking frame takes the space from its docked panes first, down to their smallest
// sizes; only then does the client give way.
TEST_F(DockingTest, ShrinkingFrameTakesSpaceFromThePanesBeforeTheClient)
{
    // The main window takes ownership of its central widget, so nothing here deletes it.
    auto* client = new QWidget;
    MainWindow()->setCentralWidget(client);
    CDockablePane* side = MakePane(331, L"side");
    CDockablePane* bottom = MakePane(332, L"bottom");
    frame->DockPane(side, AFX_IDW_DOCKBAR_RIGHT);
    frame->DockPane(bottom, AFX_IDW_DOCKBAR_BOTTOM);
    Settle();
    // The panes are made larger than their made size first, so that they have room to give.
    // resizeDocks is only a request, which is why the sizes reached are read back and asserted
    // below.
    MainWindow()->resizeDocks({side->GetDockWidget()}, {300}, Qt::Horizontal);
    MainWindow()->resizeDocks({bottom->GetDockWidget()}, {250}, Qt::Vertical);
    Settle();
    const QSize clientBefore = client->size();
    const int sideBefore = side->GetDockWidget()->width();
    const int bottomBefore = bottom->GetDockWidget()->height();
    ASSERT_GT(sideBefore, 200);
    ASSERT_GT(bottomBefore, 150);

    const QSize frameBefore = MainWindow()->size();
    // Each direction has one pane to pay for it: the right pane gives the 100 in width and the
    // bottom pane the 80 in height. With widths and heights of 300 and 250 reached, they end at
    // 200 and 170, and the client keeps its size to the pixel.
    MainWindow()->resize(frameBefore - QSize(100, 80));
    Settle();
    EXPECT_EQ(clientBefore, client->size());
    EXPECT_EQ(sideBefore - 100, side->GetDockWidget()->width());
    EXPECT_EQ(bottomBefore - 80, bottom->GetDockWidget()->height());

    // Far beyond what the panes hold: they stop at their smallest, the client gives the rest.
    MainWindow()->resize(MainWindow()->size() - QSize(600, 0));
    // The side pane has given 100 already, so another 600 is more than it has left and the
    // remainder has to come from the client.
    Settle();
    const QDockWidget* dock = side->GetDockWidget();
    // Qt's lower bound for a dock widget is the larger of its minimum size hint and its set
    // minimum, taken for each direction. The pane must stop exactly there.
    EXPECT_EQ(dock->minimumSizeHint().expandedTo(dock->minimumSize()).width(), dock->width());
    EXPECT_LT(client->width(), clientBefore.width());
}

// A pane opened on a visible frame takes its room from the other docked panes across the
// same direction, down to their smallest sizes, before the client gives any.
TEST_F(DockingTest, OpeningAPaneTakesSpaceFromTheOtherPanesBeforeTheClient)
{
    struct Case
    {
        const char* name;
        DWORD otherBar;
        DWORD openedBar;
        // When true, the other pane has nothing left to give, so the client is expected to shrink
        // instead of it.
        bool otherAtSmallest;
    };
    const Case cases[] = {
        {"right pane beside a left one", AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, false},
        {"left pane beside a right one", AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_LEFT, false},
        {"bottom pane with a top one", AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, false},
        {"other pane already at its smallest", AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, true},
    };
    auto* client = new QWidget;
    MainWindow()->setCentralWidget(client);
    UINT id = 340;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left and right panes compete with the client for width, top and bottom panes for height.
        // The flag picks which one extent measures and the direction for resizeDocks.
        const bool across = c.openedBar == AFX_IDW_DOCKBAR_LEFT || c.openedBar == AFX_IDW_DOCKBAR_RIGHT;
        const auto extent = [across](const QWidget* widget) { return across ? widget->width() : widget->height(); };
        CDockablePane* other = MakePane(++id, L"other");
        CDockablePane* opened = MakePane(++id, L"opened");
        frame->DockPane(other, c.otherBar);
        frame->DockPane(opened, c.openedBar);
        // Docked first and then hidden, so that showing it later opens it at a known side while
        // the other pane is already laid out.
        opened->ShowPane(FALSE, FALSE, FALSE);
        Settle();
        QDockWidget* otherDock = other->GetDockWidget();
        // The smallest size the dock widget can take, which is both the starting size of the last
        // case and the point where a pane stops giving.
        const QSize least = otherDock->minimumSizeHint().expandedTo(otherDock->minimumSize());
        const int smallest = across ? least.width() : least.height();
        MainWindow()->resizeDocks({otherDock}, {c.otherAtSmallest ? smallest : 300},
                                  across ? Qt::Horizontal : Qt::Vertical);
        Settle();
        const int clientBefore = extent(client);
        const int otherBefore = extent(otherDock);

        // From here only the opening itself changes the layout, so any difference from the two
        // sizes just read comes from making room for it.
        opened->ShowPane(TRUE, FALSE, TRUE);
        Settle();
        const int openedExtent = extent(opened->GetDockWidget());
        EXPECT_GT(openedExtent, 0);
        // The two outcomes exclude each other: either the other pane pays and the client keeps its
        // size exactly, or the other pane stays as it was and the client pays.
        if (c.otherAtSmallest) {
            EXPECT_EQ(otherBefore, extent(otherDock));
            EXPECT_LT(extent(client), clientBefore);
        } else {
            EXPECT_EQ(clientBefore, extent(client)) << "opened " << openedExtent;
            EXPECT_LT(extent(otherDock), otherBefore);
        }
        // Both panes are hidden so that they take no room in the next case. They stay in the
        // frame, which is why the next case makes new panes with new ids.
        opened->ShowPane(FALSE, FALSE, FALSE);
        other->ShowPane(FALSE, FALSE, FALSE);
        Settle();
    }
}

TEST_F(DockingTest, DockPaneWithoutSiteUsesThePaneStyleSide)
{
    // The main frame's order: all six take CBRS_BOTTOM; the last one docked is innermost.
    const UINT ids[] = {241, 221, 301, 321, 341, 621};
    std::vector<CDockablePane*> made;
    for (UINT id : ids)
        made.push_back(MakePane(id, L"pane", CBRS_FLOAT_MULTI));
    // No dock bar is given, so the CBRS_BOTTOM of kPaneStyle decides the side, and the order of
    // these calls decides the places.
    for (CDockablePane* pane : made)
        frame->DockPane(pane);
    Settle();
    const auto docked = frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_BOTTOM);
    ASSERT_EQ(made.size(), docked.size());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i], docked[i]);
    EXPECT_EQ(made.back(), frame->GetPane(621));
    // An id that no pane has gives null.
    EXPECT_EQ(nullptr, frame->GetPane(999));
}

TEST_F(DockingTest, DockPaneLeftOfPutsThePaneBeforeTheTarget)
{
    CDockablePane* a = MakePane(401, L"a");
    CDockablePane* b = MakePane(402, L"b");
    CDockablePane* c = MakePane(403, L"c");
    frame->DockPane(a, AFX_IDW_DOCKBAR_TOP);
    frame->DockPane(b, AFX_IDW_DOCKBAR_TOP);
    // With a and b docked in that order, c must land at index 1, giving a, c, b. A pane put at the
    // front or at the end would fail the checks below.
    EXPECT_TRUE(frame->DockPaneLeftOf(c, b));
    const auto docked = frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_TOP);
    ASSERT_EQ(3u, docked.size());
    EXPECT_EQ(a, docked[0]);
    EXPECT_EQ(c, docked[1]);
    EXPECT_EQ(b, docked[2]);
}

TEST_F(DockingTest, DockToWindowSplitsTheTargetsPlace)
{
    struct Case
    {
        DWORD side;
        // True when the docked pane should stand above or to the left of its target. The vertical
        // flag tells which of these two is meant.
        bool before;
        bool vertical;
    };
    const Case cases[] = {
        {CBRS_ALIGN_TOP, true, true},
        {CBRS_ALIGN_BOTTOM, false, true},
        {CBRS_ALIGN_LEFT, true, false},
        {CBRS_ALIGN_RIGHT, false, false},
    };
    UINT id = 450;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        CDockablePane* target = MakePane(++id, L"target");
        CDockablePane* pane = MakePane(++id, L"pane");
        frame->DockPane(target, AFX_IDW_DOCKBAR_LEFT);
        // The pane was not docked before. It must join the target's area, the left one, whichever
        // side of the target is asked for.
        ASSERT_TRUE(pane->DockToWindow(target, c.side));
        Settle();
        EXPECT_EQ(Qt::LeftDockWidgetArea, MainWindow()->dockWidgetArea(pane->GetDockWidget()));
        const QRect t = target->GetDockWidget()->geometry();
        const QRect p = pane->GetDockWidget()->geometry();
        // Compares along the axis of the split only. For CBRS_ALIGN_BOTTOM, before is false, so
        // the test passes when the pane's top is not above the target's.
        if (c.vertical)
            EXPECT_EQ(c.before, p.top() < t.top());
        else
            EXPECT_EQ(c.before, p.left() < t.left());
        // Clears the left area for the next case, as a leftover pair would share the room being
        // split.
        frame->ShowPane(target, FALSE, FALSE, FALSE);
        frame->ShowPane(pane, FALSE, FALSE, FALSE);
    }
    CDockablePane* lone = MakePane(++id, L"lone");
    // A pane cannot be its own target, and a null target is refused with FALSE.
    EXPECT_FALSE(lone->DockToWindow(lone, CBRS_ALIGN_LEFT));
    EXPECT_FALSE(lone->DockToWindow(nullptr, CBRS_ALIGN_LEFT));
}

TEST_F(DockingTest, FloatingChoosesTheFrameClassOfThePane)
{
    struct Case
    {
        DWORD style;
        const CRuntimeClass* set;
        const CRuntimeClass* expected;
    };
    // Without a class set, the style decides: CBRS_FLOAT_MULTI gives the frame that can hold
    // several panes. A class set on the pane wins over that default, in both styles.
    const Case cases[] = {
        {0, nullptr, RUNTIME_CLASS(CPaneFrameWnd)},
        {CBRS_FLOAT_MULTI, nullptr, RUNTIME_CLASS(CMultiPaneFrameWnd)},
        {0, RUNTIME_CLASS(CTestMiniFrame), RUNTIME_CLASS(CTestMiniFrame)},
        {CBRS_FLOAT_MULTI, RUNTIME_CLASS(CTestMultiMiniFrame), RUNTIME_CLASS(CTestMultiMiniFrame)},
    };
    UINT id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected->m_lpszClassName);
        CDockablePane* pane = MakePane(++id, L"floating", c.style, c.set);
        frame->DockPane(pane, AFX_IDW_DOCKBAR_RIGHT);
        EXPECT_EQ(nullptr, pane->GetParentMiniFrame());
        ASSERT_TRUE(pane->FloatPane(CRect(100, 100, 400, 300)));
        EXPECT_TRUE(pane->IsFloating());
        EXPECT_FALSE(pane->IsDocked());
        CPaneFrameWnd* mini = pane->GetParentMiniFrame();
        ASSERT_NE(nullptr, mini);
        // Each class has one CRuntimeClass object, so comparing the pointers checks for the exact
        // class. A derived class would not pass, as it would with IsKindOf.
        EXPECT_EQ(c.expected, mini->GetRuntimeClass());
        EXPECT_EQ(1, mini->GetPaneCount());
        EXPECT_EQ(pane, mini->GetPane());
        EXPECT_EQ(frame->GetDockingManager(), kez::ui::FindDockingManager(mini));
        // Floating must take the pane out of its side's list, or the manager would count it as
        // docked and floating at once.
        const auto right = frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_RIGHT);
        EXPECT_EQ(right.end(), std::find(right.begin(), right.end(), pane));
        // Back where it was docked; the floating frame goes.
        EXPECT_TRUE(pane->DockToRecentPos());
        EXPECT_FALSE(pane->IsFloating());
        EXPECT_EQ(nullptr, pane->GetParentMiniFrame());
        EXPECT_EQ(Qt::RightDockWidgetArea, MainWindow()->dockWidgetArea(pane->GetDockWidget()));
    }
    // Each of the four panes was docked again, so no floating frame may be left registered.
    EXPECT_TRUE(frame->GetDockingManager()->GetMiniFrames().empty());
}

TEST_F(DockingTest, MultiPaneFrameHoldsSeveralPanesAndClosesThemTogether)
{
    // Only a names the test's frame class. Since a floats first and b joins it, b needs none.
    CDockablePane* a = MakePane(601, L"a", CBRS_FLOAT_MULTI, RUNTIME_CLASS(CTestMultiMiniFrame));
    CDockablePane* b = MakePane(602, L"b", CBRS_FLOAT_MULTI);
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(b, AFX_IDW_DOCKBAR_LEFT);
    ASSERT_TRUE(a->FloatPane(CRect(50, 50, 300, 250)));
    auto* mini = dynamic_cast<CTestMultiMiniFrame*>(a->GetParentMiniFrame());
    ASSERT_NE(nullptr, mini);
    // Moves b straight from the left side into the floating frame, without b ever getting a frame
    // of its own; the manager therefore still knows one frame.
    ASSERT_TRUE(mini->DockPane(b));
    EXPECT_EQ(mini, b->GetParentMiniFrame());
    EXPECT_EQ(2, mini->GetPaneCount());
    EXPECT_EQ(2, mini->GetVisiblePaneCount());
    EXPECT_EQ(a, mini->GetFirstVisiblePane());
    EXPECT_EQ(1u, frame->GetDockingManager()->GetMiniFrames().size());

    // Closing a floating pane asks the frame about its floating frame and closes it whole.
    frame->allowClose = FALSE;
    // The request is made on b, but the question concerns the frame that holds both panes. With
    // the veto nothing may change, which the still visible a shows.
    EXPECT_FALSE(b->RequestClose());
    ASSERT_EQ(1u, frame->askedFloating.size());
    EXPECT_EQ(mini, frame->askedFloating[0]);
    EXPECT_TRUE(a->IsVisible());
    frame->allowClose = TRUE;
    EXPECT_TRUE(b->RequestClose());
    // One, although two requests were made: the vetoed one must not reach CloseMiniFrame.
    EXPECT_EQ(1, mini->closed);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    // The frame object is still in use here after its close, with no pane showing.
    EXPECT_EQ(0, mini->GetVisiblePaneCount());
    EXPECT_TRUE(frame->askedDocked.empty());
}

TEST_F(DockingTest, EmptyFloatingFrameGoesOnItsCheck)
{
    CDockablePane* a = MakePane(651, L"a", CBRS_FLOAT_MULTI);
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    ASSERT_TRUE(a->FloatPane(CRect(50, 50, 300, 250)));
    auto* mini = dynamic_cast<CMultiPaneFrameWnd*>(a->GetParentMiniFrame());
    ASSERT_NE(nullptr, mini);
    // Takes the pane out of the container directly, which leaves an empty frame still registered
    // with the manager, the state this test needs.
    mini->GetPaneContainerManager().RemovePane(a);
    EXPECT_EQ(0, mini->GetPaneCount());
    // The frame posts itself the check and goes once it runs.
    mini->SetDockState(frame->GetDockingManager());
    // Still registered right after the call, because the check is only posted. The frame goes when
    // the loop runs below.
    EXPECT_EQ(1u, frame->GetDockingManager()->GetMiniFrames().size());
    EXPECT_TRUE(RunLoopUntil([&] { return frame->GetDockingManager()->GetMiniFrames().empty(); }));
    // The pane must have let go of the frame, or it would keep a pointer to an object that is
    // gone.
    EXPECT_EQ(nullptr, a->GetMiniFrameObject());
    Settle();
}

TEST_F(DockingTest, TabbedPanesUseTheTabbedClassOfTheTarget)
{
    // Only a, the target of both attachments, names the tabbed class. b and c name none, so
    // getting a CTestTabbedPane shows that the target decides.
    CDockablePane* a = MakePane(701, L"a", 0, nullptr, RUNTIME_CLASS(CTestTabbedPane));
    CDockablePane* b = MakePane(702, L"b");
    CDockablePane* c = MakePane(703, L"c");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(b, AFX_IDW_DOCKBAR_RIGHT);
    frame->DockPane(c, AFX_IDW_DOCKBAR_RIGHT);
    CDockablePane* tabbedOut = nullptr;
    // The group comes back twice, as the result and through the out pointer, and both must be the
    // same object.
    CDockablePane* result = b->AttachToTabWnd(a, DM_SHOW, TRUE, &tabbedOut);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(result, tabbedOut);
    auto* tabbed = dynamic_cast<CTestTabbedPane*>(result);
    ASSERT_NE(nullptr, tabbed);
    // The target is inside a group by now, so c must join that group and not start a second one
    // around a.
    EXPECT_EQ(tabbed, c->AttachToTabWnd(a, DM_SHOW, TRUE));
    Settle();
    EXPECT_EQ(3, tabbed->GetTabsNum());
    EXPECT_TRUE(a->IsTabbed());
    EXPECT_TRUE(c->IsTabbed());
    EXPECT_EQ(tabbed, c->GetParentTabbedPane());
    // Qt lists the other members and leaves out the widget it was asked about, so a group of three
    // gives two.
    EXPECT_EQ(2u, MainWindow()->tabifiedDockWidgets(a->GetDockWidget()).size());
    EXPECT_EQ(Qt::LeftDockWidgetArea, MainWindow()->dockWidgetArea(c->GetDockWidget()));
    // The group stands where the first pane stood; the others left their sites.
    const auto left = frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_LEFT);
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(tabbed, left[0]);
    EXPECT_TRUE(frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_RIGHT).empty());

    CMFCBaseTabCtrl* tabs = tabbed->GetUnderlyingWindow();
    // Tabs are numbered in the order of attachment, a 0, b 1, c 2, and the one attached last is
    // active.
    EXPECT_EQ(2, tabs->GetActiveTab());
    // A tab behind the active one is still a visible pane.
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(tabs->IsTabVisible(0));
    EXPECT_EQ(3, tabs->GetVisibleTabsNum());
    EXPECT_EQ(c, tabs->GetActiveWnd());
    EXPECT_EQ(1, tabs->GetTabFromHwnd(b->GetSafeHwnd()));
    HWND hwndTab = nullptr;
    EXPECT_EQ(tabs, b->GetParentTabWnd(hwndTab));
    // The call reports the handle of the tab within the group through its argument, in addition to
    // returning the tab window.
    EXPECT_EQ(b->GetSafeHwnd(), hwndTab);

    // Attaching may already have recorded activations, so the list is emptied to show only the
    // switch that follows.
    tabbed->activated.clear();
    ASSERT_TRUE(tabs->SetActiveTab(0));
    ASSERT_TRUE(RunLoopUntil([&] { return tabs->GetActiveTab() == 0; }));
    EXPECT_EQ(a, tabs->GetActiveWnd());
    ASSERT_FALSE(tabbed->activated.empty());
    EXPECT_EQ(0, tabbed->activated.back());

    // A tab leaves the group when the pane floats, and docks back on its own.
    ASSERT_TRUE(b->FloatPane(CRect(100, 100, 300, 300)));
    EXPECT_FALSE(b->IsTabbed());
    // Two tabs remain, so the group lives on, and only b leaves it.
    EXPECT_EQ(2, tabbed->GetTabsNum());
    EXPECT_TRUE(b->DockToFrameWindow(CBRS_ALIGN_RIGHT));
    EXPECT_EQ(Qt::RightDockWidgetArea, MainWindow()->dockWidgetArea(b->GetDockWidget()));
}

TEST_F(DockingTest, EmptiedTabbedPaneGoes)
{
    CDockablePane* a = MakePane(751, L"a");
    CDockablePane* b = MakePane(752, L"b");
    frame->DockPane(a, AFX_IDW_DOCKBAR_TOP);
    frame->DockPane(b, AFX_IDW_DOCKBAR_TOP);
    CDockablePane* tabbed = b->AttachToTabWnd(a, DM_SHOW, TRUE);
    ASSERT_NE(nullptr, tabbed);
    CDockingManager* manager = frame->GetDockingManager();
    EXPECT_TRUE(manager->OwnsTabbedPane(tabbed));
    ASSERT_TRUE(a->FloatPane(CRect(10, 10, 200, 200)));
    ASSERT_TRUE(b->FloatPane(CRect(30, 30, 200, 200)));
    // From here on, tabbed is only a pointer value to search for. The object may be deleted as
    // soon as the loop runs, so it must not be dereferenced.
    EXPECT_FALSE(manager->OwnsTabbedPane(tabbed));
    Settle();
    std::vector<CBasePane*> all;
    // Auto-hidden panes and tabs are asked for as well, so the group could not be missing from the
    // list merely because it was filtered out. What remains is the two floating panes.
    manager->GetPaneList(all, TRUE, nullptr, TRUE);
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), tabbed));
    EXPECT_EQ(nullptr, a->GetParentTabbedPane());
    EXPECT_EQ(2u, all.size());
}

TEST_F(DockingTest, EmptiedTabbedPaneGoesWhenItsWindowGoesFirst)
{
    CDockablePane* a = MakePane(753, L"a", 0, nullptr, RUNTIME_CLASS(CTestTabbedPane));
    CDockablePane* b = MakePane(754, L"b");
    frame->DockPane(a, AFX_IDW_DOCKBAR_TOP);
    frame->DockPane(b, AFX_IDW_DOCKBAR_TOP);
    auto* tabbed = dynamic_cast<CTestTabbedPane*>(b->AttachToTabWnd(a, DM_SHOW, TRUE));
    ASSERT_NE(nullptr, tabbed);
    ASSERT_TRUE(a->FloatPane(CRect(10, 10, 200, 200)));
    ASSERT_TRUE(b->FloatPane(CRect(30, 30, 200, 200)));
    // Taken just before the deletion because the static count also includes groups deleted earlier
    // in the run.
    const int before = CTestTabbedPane::deleted;
    // Deletes the window of the emptied group before the loop has run, so the window goes ahead of
    // the pane object. The object must still be deleted, and only once: the count has to rise by
    // exactly one.
    delete tabbed->GetWidget();
    Settle();
    EXPECT_EQ(before + 1, CTestTabbedPane::deleted);
}

TEST_F(DockingTest, BarsTakeTheirPlaceWhenAdded)
{
    // The bars are local objects outside the panes vector, so TearDown does not handle them and
    // the test destroys their windows itself.
    CTestBar toolBar(false);
    ASSERT_TRUE(toolBar.CreateEx(0, nullptr, L"bar", WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), frame, 0xE800));
    CTestBar second(false);
    ASSERT_TRUE(second.CreateEx(0, nullptr, L"second", WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), frame, 0xE803));
    CTestBar statusBar(true);
    ASSERT_TRUE(statusBar.CreateEx(0, nullptr, L"status", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, CRect(), frame, 0xE801));
    EXPECT_EQ(CBRS_ALIGN_TOP, toolBar.GetPaneStyle() & CBRS_ALIGN_ANY);
    EXPECT_TRUE(frame->AddPane(&toolBar));
    // Adding the same bar a second time is refused with FALSE.
    EXPECT_FALSE(frame->AddPane(&toolBar));
    EXPECT_TRUE(frame->AddPane(&statusBar));
    // The second bar was not added beforehand. Placing it relative to a known bar is enough to
    // dock it.
    EXPECT_TRUE(frame->DockPaneLeftOf(&second, &toolBar));
    auto* qtBar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    ASSERT_NE(nullptr, qtBar);
    EXPECT_EQ(Qt::TopToolBarArea, MainWindow()->toolBarArea(qtBar));
    EXPECT_EQ(CBRS_ALIGN_TOP, toolBar.GetCurrentAlignment());
    // The status bar must become the main window's own status bar and not just some widget at the
    // bottom.
    EXPECT_EQ(statusBar.GetWidget(), MainWindow()->statusBar());
    EXPECT_EQ(CBRS_ALIGN_BOTTOM, statusBar.GetCurrentAlignment());
    EXPECT_EQ(&toolBar, frame->GetPane(0xE800));
    Settle();
    EXPECT_LT(second.GetWidget()->x(), toolBar.GetWidget()->x());
    // Takes the bar out of the manager's lookup only. Its window still exists and is destroyed
    // below.
    frame->RemovePaneFromDockManager(&statusBar, FALSE);
    EXPECT_EQ(nullptr, frame->GetPane(0xE801));
    // Tear down the bars before the frame, whose main window holds the status bar.
    toolBar.DestroyWindow();
    second.DestroyWindow();
    statusBar.DestroyWindow();
}

// Moves made in the main window itself (the user's drags) reach the manager.
TEST_F(DockingTest, ManagerFollowsMovesMadeInTheMainWindow)
{
    CDockablePane* a = MakePane(771, L"a");
    CDockablePane* b = MakePane(772, L"b");
    CDockablePane* c = MakePane(773, L"c");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(b, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(c, AFX_IDW_DOCKBAR_BOTTOM);
    Settle();
    // Goes to the main window directly, past the frame and the manager, the way a drag does. The
    // manager has to notice the move by itself, so the loop runs before its lists are read.
    MainWindow()->addDockWidget(Qt::RightDockWidgetArea, a->GetDockWidget());
    Settle();
    CDockingManager* manager = frame->GetDockingManager();
    EXPECT_EQ((std::vector<CBasePane*>{b}), manager->GetDockedPanes(CBRS_ALIGN_LEFT));
    EXPECT_EQ((std::vector<CBasePane*>{a}), manager->GetDockedPanes(CBRS_ALIGN_RIGHT));
    EXPECT_EQ(CBRS_ALIGN_RIGHT, a->GetCurrentAlignment());

    // Qt puts b behind c, so the group belongs to the bottom side where c stood. No pane object
    // for the group exists yet; the manager has to make one that matches.
    MainWindow()->tabifyDockWidget(c->GetDockWidget(), b->GetDockWidget());
    Settle();
    ASSERT_TRUE(b->IsTabbed());
    CBaseTabbedPane* tabbed = b->GetParentTabbedPane();
    EXPECT_EQ(tabbed, c->GetParentTabbedPane());
    EXPECT_EQ(2, tabbed->GetTabsNum());
    EXPECT_TRUE(manager->GetDockedPanes(CBRS_ALIGN_LEFT).empty());
    EXPECT_EQ((std::vector<CBasePane*>{tabbed}), manager->GetDockedPanes(CBRS_ALIGN_BOTTOM));

    // A tab dragged out of the group floats on its own; the group of one left goes.
    b->GetDockWidget()->setFloating(true);
    Settle();
    EXPECT_FALSE(b->IsTabbed());
    EXPECT_NE(nullptr, b->GetParentMiniFrame());
    EXPECT_FALSE(c->IsTabbed());
    EXPECT_FALSE(manager->OwnsTabbedPane(tabbed));
    EXPECT_EQ((std::vector<CBasePane*>{c}), manager->GetDockedPanes(CBRS_ALIGN_BOTTOM));
}

TEST_F(DockingTest, ShowPaneHidesShowsAndActivatesATab)
{
    CDockablePane* a = MakePane(801, L"a");
    CDockablePane* b = MakePane(802, L"b");
    frame->DockPane(a, AFX_IDW_DOCKBAR_BOTTOM);
    frame->DockPane(b, AFX_IDW_DOCKBAR_BOTTOM);
    auto* tabbed = dynamic_cast<CBaseTabbedPane*>(b->AttachToTabWnd(a, DM_SHOW, TRUE));
    ASSERT_NE(nullptr, tabbed);
    Settle();
    // The pane attached last is the active one, so a starts behind b.
    EXPECT_EQ(b, tabbed->GetUnderlyingWindow()->GetActiveWnd());

    frame->ShowPane(a, FALSE, FALSE, FALSE);
    EXPECT_FALSE(a->IsVisible());
    // isHidden reports an explicit hide. A tab that merely stands behind another is not hidden in
    // this sense, so the check tells the two apart.
    EXPECT_TRUE(a->GetDockWidget()->isHidden());
    EXPECT_FALSE(a->GetRecentVisibleState());
    // The hidden tab stays a member of the group and just drops out of the visible count.
    EXPECT_EQ(1, tabbed->GetVisibleTabsNum());

    // The last argument asks for activation, so a must come to the front of b as well as reappear.
    frame->ShowPane(a, TRUE, FALSE, TRUE);
    EXPECT_TRUE(a->IsVisible());
    ASSERT_TRUE(RunLoopUntil([&] { return tabbed->GetUnderlyingWindow()->GetActiveWnd() == a; }));

    // Hiding the pane's window directly hides its dock widget too.
    a->ShowWindow(SW_HIDE);
    EXPECT_FALSE(a->IsVisible());
    a->ShowPane(TRUE, FALSE, FALSE);
    EXPECT_TRUE(a->IsVisible());
    // ShowWindow hid the pane's own window, so showing the pane must undo that too. A shown dock
    // widget around a hidden inner window would look empty.
    EXPECT_FALSE(a->GetWidget()->isHidden());
}

TEST_F(DockingTest, CloseAsksTheFrameAndHonoursItsVeto)
{
    CDockablePane* a = MakePane(901, L"a");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    Settle();
    frame->allowClose = FALSE;
    // The dock widget's own close request (the window system's close) is asked too.
    a->GetDockWidget()->close();
    // The question comes up once for one close, and the veto keeps the pane on show.
    ASSERT_EQ(1u, frame->askedDocked.size());
    EXPECT_EQ(a, frame->askedDocked[0]);
    EXPECT_TRUE(a->IsVisible());
    frame->allowClose = TRUE;
    // With the veto lifted the same pane closes. The frame was asked again, which is why the list
    // is cleared before the next part counts its questions.
    ASSERT_TRUE(a->RequestClose());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(frame->askedFloating.empty());

    // A tab's close asks about its tabbed pane and hides only that tab.
    CDockablePane* b = MakePane(902, L"b");
    CDockablePane* c = MakePane(903, L"c");
    frame->DockPane(b, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(c, AFX_IDW_DOCKBAR_LEFT);
    CDockablePane* tabbed = c->AttachToTabWnd(b, DM_SHOW, TRUE);
    ASSERT_NE(nullptr, tabbed);
    frame->askedDocked.clear();
    // The frame hears about the whole group, yet only c goes and b stays visible.
    ASSERT_TRUE(c->RequestClose());
    ASSERT_EQ(1u, frame->askedDocked.size());
    EXPECT_EQ(tabbed, frame->askedDocked[0]);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(b->IsVisible());

    // Floating alone: the frame is asked about the floating frame.
    CDockablePane* d = MakePane(904, L"d");
    frame->DockPane(d, AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_TRUE(d->FloatPane(CRect(200, 200, 400, 400)));
    frame->allowClose = FALSE;
    EXPECT_FALSE(d->RequestClose());
    ASSERT_EQ(1u, frame->askedFloating.size());
    // The question names the floating frame and not the pane inside it.
    EXPECT_EQ(d->GetParentMiniFrame(), frame->askedFloating[0]);
    EXPECT_TRUE(d->IsVisible());
}

TEST_F(DockingTest, CaptionRightClickOpensTheDockingMenuOnlyThere)
{
    CDockablePane* a = MakePane(1001, L"a");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    Settle();
    QStringList shown;
    bool sawMenu = false;
    // Must be called before the action that opens the menu: that call does not return until the
    // menu closes, so the choice has to come from a timer firing inside the menu's loop. It lists
    // the items, triggers the one with the given text and closes the menu. The menu is closed also
    // when no text matches, so the test cannot hang on it. The text is captured by value because
    // pick has returned when the timer fires.
    auto pick = [&](const QString& text) {
        QTimer::singleShot(50, [&, text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            sawMenu = true;
            for (QAction* action : menu->actions())
                shown << action->text();
            for (QAction* action : menu->actions()) {
                if (action->text() == text) {
                    action->trigger();
                    // Triggering an action from code does not close the menu, so it is closed here
                    // to let the waiting call return.
                    menu->close();
                    return;
                }
            }
            menu->close();
        });
    };
    QWidget* caption = a->GetDockWidget()->titleBarWidget();
    ASSERT_NE(nullptr, caption);
    const QPoint onCaption = caption->mapToGlobal(caption->rect().center());
    // HitTest gets screen coordinates, hence the mapToGlobal above.
    EXPECT_EQ(static_cast<int>(HTCAPTION), a->HitTest(CPoint(onCaption.x(), onCaption.y()), TRUE));
    pick(QStringLiteral("Floating"));
    // WM_CONTEXTMENU carries the screen position as two 16-bit halves of lParam. The call returns
    // after the timer has picked "Floating".
    a->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(a->GetSafeHwnd()),
                   MAKELPARAM(static_cast<WORD>(onCaption.x()), static_cast<WORD>(onCaption.y())));
    EXPECT_TRUE(sawMenu);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((QStringList{"Floating", "Docking", "Auto Hide", "Hide"}), shown);
    EXPECT_TRUE(a->IsFloating());

    // Inside the pane the click stays with the inner window.
    sawMenu = false;
    const QPoint inside = a->GetWidget()->mapToGlobal(a->GetWidget()->rect().center());
    EXPECT_EQ(static_cast<int>(HTCLIENT), a->HitTest(CPoint(inside.x(), inside.y()), TRUE));
    // Only takes effect if a menu opens against expectation. It would then hide the pane, which
    // the visibility check below would also show.
    pick(QStringLiteral("Hide"));
    a->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(a->GetSafeHwnd()),
                   MAKELPARAM(static_cast<WORD>(inside.x()), static_cast<WORD>(inside.y())));
    // The wait is meant to outlast the 50 ms timer, so that the search for a menu has been made
    // before sawMenu is read.
    RunLoopUntil([] { return false; }, 100);
    EXPECT_FALSE(sawMenu);
    EXPECT_TRUE(a->IsVisible());

    // The menu's command is run without the menu here and must bring the pane back to the left
    // side it floated from.
    a->OnDockingMenuCommand(CDockablePane::DockingMenuItem::Docking);
    EXPECT_FALSE(a->IsFloating());
    EXPECT_EQ(Qt::LeftDockWidgetArea, MainWindow()->dockWidgetArea(a->GetDockWidget()));

    // With the dock-bar menu switch on, the caption's menu button opens the same menu.
    EXPECT_FALSE(caption->findChild<QToolButton*>(QStringLiteral("PaneMenuButton"))->isVisibleTo(caption));
    // The switch is read when a pane is made: b gets its button although the switch is off again
    // before b is docked, and a keeps none.
    CDockingManager::m_bDockBarMenu = TRUE;
    CDockablePane* b = MakePane(1002, L"b");
    CDockingManager::m_bDockBarMenu = FALSE;
    frame->DockPane(b, AFX_IDW_DOCKBAR_LEFT);
    Settle();
    auto* menuButton = b->GetDockWidget()->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("PaneMenuButton"));
    ASSERT_NE(nullptr, menuButton);
    EXPECT_TRUE(menuButton->isVisibleTo(b->GetDockWidget()->titleBarWidget()));
    sawMenu = false;
    // The list still holds the four texts of the first menu; pick only appends.
    shown.clear();
    pick(QStringLiteral("Auto Hide"));
    menuButton->click();
    EXPECT_TRUE(sawMenu);
    EXPECT_TRUE(b->IsAutoHideMode());
}

TEST_F(DockingTest, AutoHideMovesThePaneToAButtonAndSlidesIt)
{
    CDockablePane* a = MakePane(1101, L"Journal");
    CDockablePane* b = MakePane(1102, L"other");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(b, AFX_IDW_DOCKBAR_RIGHT);
    Settle();
    ASSERT_TRUE(a->CanAutoHide());
    ASSERT_NE(nullptr, a->GetDefaultPaneDivider());
    EXPECT_EQ(CBRS_ALIGN_LEFT, a->GetDefaultPaneDivider()->GetCurrentAlignment());

    // The pin button of the caption.
    auto* pin = a->GetDockWidget()->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("PanePinButton"));
    ASSERT_NE(nullptr, pin);
    pin->click();
    ASSERT_TRUE(a->IsAutoHideMode());
    Settle();
    CMFCAutoHideBar* bar = a->GetAutoHideToolBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(CBRS_ALIGN_LEFT, bar->GetCurrentAlignment());
    CMFCAutoHideButton* button = a->GetAutoHideButton();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(a, button->GetAutoHideWindow());
    EXPECT_TRUE(button->IsVisible());
    EXPECT_FALSE(button->IsActive());
    // An auto-hidden pane still counts as visible although its dock widget is hidden. Code that
    // needs to know whether it is on screen must ask the dock widget or IsSlidOut.
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(a->GetDockWidget()->isHidden());
    EXPECT_TRUE(frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_LEFT).empty());
    EXPECT_EQ(Qt::ToolBarArea::LeftToolBarArea,
              MainWindow()->toolBarArea(qobject_cast<QToolBar*>(bar->GetDockingWidget())));

    // Sliding out puts the pane beyond the bar's inner edge.
    button->ShowAttachedWindow(TRUE);
    Settle();
    EXPECT_TRUE(a->IsSlidOut());
    EXPECT_TRUE(button->IsActive());
    EXPECT_FALSE(a->GetDockWidget()->isHidden());
    CRect paneRect;
    a->GetWindowRect(&paneRect);
    CRect barRect;
    bar->GetWindowRect(&barRect);
    // The right edge of a CRect lies one past the last column. For a bar ending at 20 the last
    // column is 19, so a pane starting at 20 passes and one that overlaps the bar fails.
    EXPECT_GT(paneRect.left, barRect.right - 1);
    // The slid-out pane follows its bar when the frame changes size.
    frame->MoveWindow(300, 200, 800, 500);
    Settle();
    CRect barNow;
    bar->GetWindowRect(&barNow);
    const QRect dockGeometry = GlobalRect(a->GetDockWidget());
    EXPECT_EQ(barNow.top, dockGeometry.top());
    // The heights are compared instead of the bottoms, because QRect::bottom() is one less than
    // top plus height while a CRect bottom is not.
    EXPECT_EQ(barNow.Height(), dockGeometry.height());

    // Away from it (focus and cursor elsewhere) it slides back; the frame stands away
    // from the screen's origin, where the cursor rests.
    b->GetWidget()->setFocus();
    // Two pixels in from the corner, so the point lies within the other pane, on the far side of
    // the frame from the slid-out one.
    QCursor::setPos(GlobalRect(b->GetWidget()).topRight() + QPoint(-2, 2));
    Settle();
    // Some platforms do not let a program move the cursor or the focus. The slide back depends on
    // both being elsewhere, so the test is skipped there and not failed.
    if (GlobalRect(a->GetDockWidget()).contains(QCursor::pos()))
        GTEST_SKIP() << "the cursor rests on the pane";
    if (a->GetDockWidget()->isAncestorOf(QApplication::focusWidget()))
        GTEST_SKIP() << "the platform kept the focus in the pane";
    EXPECT_TRUE(a->CheckAutoHideCondition());
    EXPECT_FALSE(a->IsSlidOut());
    EXPECT_TRUE(a->GetDockWidget()->isHidden());
    // The first check slid the pane in and said so; with nothing slid out any more, a second one
    // reports FALSE.
    EXPECT_FALSE(a->CheckAutoHideCondition());

    // The pin brings it back to its side.
    a->ToggleAutoHide();
    EXPECT_FALSE(a->IsAutoHideMode());
    EXPECT_EQ(nullptr, a->GetAutoHideToolBar());
    EXPECT_EQ(Qt::LeftDockWidgetArea, MainWindow()->dockWidgetArea(a->GetDockWidget()));
    EXPECT_FALSE(a->GetDockWidget()->isHidden());
    // The bar object outlives the button, so the bar must be left without any.
    EXPECT_EQ(0, bar->GetButtonCount());
}

TEST_F(DockingTest, PinWithCtrlHidesTheWholeSideAndBringsItBack)
{
    CDockablePane* a = MakePane(1151, L"a");
    CDockablePane* b = MakePane(1152, L"b");
    CDockablePane* c = MakePane(1153, L"c");
    CDockablePane* other = MakePane(1154, L"other");
    for (CDockablePane* pane : {a, b, c})
        frame->DockPane(pane, AFX_IDW_DOCKBAR_RIGHT);
    frame->DockPane(other, AFX_IDW_DOCKBAR_TOP);
    // The right side now holds two entries, a alone and a group of b and c, so the test covers
    // both kinds.
    ASSERT_NE(nullptr, c->AttachToTabWnd(b, DM_SHOW, TRUE));
    Settle();
    // TRUE stands for the Ctrl key being held: the press on a takes along everything docked on the
    // same side.
    a->OnPressPinButton(TRUE);
    for (CDockablePane* pane : {a, b, c})
        EXPECT_TRUE(pane->IsAutoHideMode());
    EXPECT_FALSE(other->IsAutoHideMode());
    // One button for each pane, the two tabs included, and not one for the group.
    EXPECT_EQ(3, a->GetAutoHideToolBar()->GetButtonCount());
    EXPECT_TRUE(frame->GetDockingManager()->GetDockedPanes(CBRS_ALIGN_RIGHT).empty());
    // Pressed on a different pane of the side than before; any member brings all of them back.
    b->OnPressPinButton(TRUE);
    for (CDockablePane* pane : {a, b, c}) {
        EXPECT_FALSE(pane->IsAutoHideMode());
        EXPECT_EQ(Qt::RightDockWidgetArea, MainWindow()->dockWidgetArea(pane->GetDockWidget()));
    }
    // Without Ctrl only the pane itself.
    a->OnPressPinButton(FALSE);
    EXPECT_TRUE(a->IsAutoHideMode());
    EXPECT_FALSE(b->IsAutoHideMode());
}

TEST_F(DockingTest, AnimatedSlideReportsItsStates)
{
    // TearDown sets the switch to FALSE as well, and SetUp turns it on again, so the following
    // tests are not animated.
    CDockablePane::m_bDisableAnimation = FALSE;
    // Long enough for the sliding state to be read before the slide is over.
    CDockablePane::m_nSlideDuration = 60;
    CDockablePane* a = MakePane(1201, L"a");
    frame->DockPane(a, AFX_IDW_DOCKBAR_BOTTOM);
    Settle();
    ASSERT_NE(nullptr, a->SetAutoHideMode(TRUE, CBRS_ALIGN_BOTTOM));
    Settle();
    a->Slide(TRUE, FALSE);
    // Read before the loop runs, so the slide has started but cannot have finished. IsHiding tells
    // the direction, and on the way out it is FALSE.
    EXPECT_TRUE(a->IsSliding());
    EXPECT_FALSE(a->IsHiding());
    ASSERT_TRUE(RunLoopUntil([&] { return !a->IsSliding(); }));
    EXPECT_FALSE(a->GetDockWidget()->isHidden());
    a->Slide(FALSE, FALSE);
    EXPECT_TRUE(a->IsSliding());
    EXPECT_TRUE(a->IsHiding());
    ASSERT_TRUE(RunLoopUntil([&] { return !a->IsSliding(); }));
    // The hiding flag belongs to the movement and must fall back when it ends; the hidden dock
    // widget is what remains.
    EXPECT_FALSE(a->IsHiding());
    EXPECT_TRUE(a->GetDockWidget()->isHidden());
}

TEST_F(DockingTest, StateRoundTripRestoresFloatingHiddenAndPinnedPanes)
{
    CDockablePane* floating = MakePane(221, L"floating");
    CDockablePane* pinned = MakePane(241, L"pinned");
    CDockablePane* hidden = MakePane(301, L"hidden");
    for (CDockablePane* pane : {floating, pinned, hidden})
        frame->DockPane(pane, AFX_IDW_DOCKBAR_BOTTOM);
    Settle();
    // The three panes take different states on purpose: one floating, one pinned and one hidden.
    ASSERT_TRUE(floating->FloatPane(CRect(120, 130, 420, 330)));
    ASSERT_NE(nullptr, pinned->SetAutoHideMode(TRUE, CBRS_ALIGN_BOTTOM));
    EXPECT_EQ(CBRS_ALIGN_BOTTOM, pinned->GetCurrentAlignment());
    hidden->ShowPane(FALSE, FALSE, FALSE);
    Settle();
    ASSERT_TRUE(frame->SaveFrameState(kStatePath));

    {
        const std::wstring base = std::wstring(kStatePath) + L"\\";
        // The second argument FALSE opens an existing section for reading; writers pass TRUE. The
        // block closes the sections before the state is loaded again.
        kez::ui::StateSection pane(base + L"Panes\\Pane-221", false);
        ASSERT_TRUE(pane.IsOpen());
        int value = 0;
        EXPECT_TRUE(pane.Read(L"ID", value));
        EXPECT_EQ(221, value);
        EXPECT_TRUE(pane.Read(L"IsFloating", value));
        EXPECT_EQ(1, value);
        CRect rect;
        EXPECT_TRUE(pane.Read(L"RectRecentFloat", rect));
        for (const wchar_t* name : {L"RectRecentDocked"}) {
            CRect any;
            EXPECT_TRUE(pane.Read(name, any)) << name;
        }
        // Only the presence of these values is checked, as their contents depend on the layout
        // reached on the screen at hand.
        for (const wchar_t* name : {L"RecentFrameAlignment", L"RecentRowIndex", L"MRUWidth", L"PinState"})
            EXPECT_TRUE(pane.Read(name, value)) << name;
        kez::ui::StateSection pinnedValues(base + L"Panes\\Pane-241", false);
        EXPECT_TRUE(pinnedValues.Read(L"PinState", value));
        EXPECT_EQ(1, value);
        // Visibility is kept apart from the docking values: those lie under Panes, this one under
        // BasePanes, both named by the pane's id.
        kez::ui::StateSection basePane(base + L"BasePanes\\BasePane-301", false);
        EXPECT_TRUE(basePane.Read(L"IsVisible", value));
        EXPECT_EQ(0, value);
    }

    // Another arrangement, then the saved one back.
    pinned->SetAutoHideMode(FALSE, CBRS_ALIGN_ANY);
    // Every pane is moved out of its saved state, so each check after the load can only pass if
    // the load really restored that pane.
    pinned->DockToFrameWindow(CBRS_ALIGN_TOP);
    floating->DockToFrameWindow(CBRS_ALIGN_LEFT);
    hidden->ShowPane(TRUE, FALSE, FALSE);
    Settle();
    ASSERT_FALSE(floating->IsFloating());
    ASSERT_TRUE(frame->LoadFrameState(kStatePath));
    Settle();
    EXPECT_TRUE(floating->IsFloating());
    EXPECT_NE(nullptr, floating->GetParentMiniFrame());
    EXPECT_TRUE(pinned->IsAutoHideMode());
    EXPECT_EQ(CBRS_ALIGN_BOTTOM, pinned->GetCurrentAlignment());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(hidden->IsRestoredFromRegistry());
}

TEST_F(DockingTest, StateThatDoesNotReadIsRefused)
{
    CDockablePane* a = MakePane(341, L"a");
    CDockablePane* b = MakePane(321, L"b");
    CDockablePane* pinned = MakePane(301, L"pinned");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    frame->DockPane(b, AFX_IDW_DOCKBAR_RIGHT);
    frame->DockPane(pinned, AFX_IDW_DOCKBAR_TOP);
    Settle();
    ASSERT_TRUE(frame->SaveFrameState(kStatePath));
    // Pinned only after the save, so the saved layout has this pane docked. A refused load that
    // still applied a part of it would show up as a pane no longer pinned.
    ASSERT_NE(nullptr, pinned->SetAutoHideMode(TRUE, CBRS_ALIGN_TOP));
    Settle();
    const std::wstring path = std::wstring(kStatePath) + L"\\";
    std::vector<BYTE> good;
    std::vector<BYTE> goodPlacement;
    {
        kez::ui::StateSection section(path, false);
        // The last argument is the greatest size accepted, 1048576 bytes for the docking state and
        // 4096 for the placement.
        ASSERT_TRUE(section.ReadBinary(L"DockingState", good, 1 << 20));
        ASSERT_TRUE(section.ReadBinary(L"Placement", goodPlacement, 4096));
    }
    struct Case
    {
        const char* name;
        std::vector<BYTE> dockingState;
        std::vector<BYTE> placement;
    };
    std::vector<BYTE> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<BYTE> flipped = good;
    // Changes every third byte and keeps the length, so the damage lies in the contents alone. XOR
    // with a value other than zero alters every byte it touches.
    for (size_t i = 0; i < flipped.size(); i += 3)
        flipped[i] = static_cast<BYTE>(flipped[i] ^ 0x5A);
    // Each case spoils one of the two values and keeps the other one good, so a refusal can be
    // traced to that value. The oversized state is 1048577 bytes, one more than the limit used for
    // reading above.
    const Case cases[] = {
        {"garbage", {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x02}, goodPlacement},
        {"truncated", truncated, goodPlacement},
        {"flipped", flipped, goodPlacement},
        {"empty", {}, goodPlacement},
        {"oversized", std::vector<BYTE>((1 << 20) + 1, 0xFF), goodPlacement},
        {"no placement", good, {}},
        {"garbage placement", good, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {"truncated placement", good,
         std::vector<BYTE>(goodPlacement.begin(), goodPlacement.begin() + static_cast<long>(goodPlacement.size() / 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            kez::ui::StateSection section(path, true);
            ASSERT_TRUE(section.WriteBinary(L"DockingState", c.dockingState));
            ASSERT_TRUE(section.WriteBinary(L"Placement", c.placement));
        }
        // An empty placement stands for a missing one here, so the value just written is deleted
        // again. An empty docking state, in contrast, stays in place with zero length.
        if (c.placement.empty()) {
            HKEY key = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &key));
            ::RegDeleteValueW(key, L"Placement");
            ::RegCloseKey(key);
        }
        // The serialized layout is compared byte for byte around the load, which catches changes
        // that the separate checks below do not look at. The same version number must be used both
        // times.
        const QByteArray before = MainWindow()->saveState(1);
        EXPECT_FALSE(frame->LoadFrameState(kStatePath));
        Settle();
        EXPECT_EQ(before, MainWindow()->saveState(1));
        EXPECT_EQ(Qt::LeftDockWidgetArea, MainWindow()->dockWidgetArea(a->GetDockWidget()));
        EXPECT_EQ(Qt::RightDockWidgetArea, MainWindow()->dockWidgetArea(b->GetDockWidget()));
        EXPECT_TRUE(pinned->IsAutoHideMode());
        EXPECT_EQ(CBRS_ALIGN_TOP, pinned->GetCurrentAlignment());
    }
    // A path that was not saved is refused in the same way.
    EXPECT_FALSE(frame->LoadFrameState(L"Software\\KezDockingTest\\no such layout"));
}

// A pane's state needs both of its sections; values missing from an opened one stay.
TEST_F(DockingTest, PaneStateLoadsOnlyWithBothSections)
{
    // The fixture has removed the registry tree, so the sections of this pane hold only what the
    // test writes.
    CDockablePane* a = MakePane(241, L"a");
    frame->DockPane(a, AFX_IDW_DOCKBAR_LEFT);
    const std::wstring profile = std::wstring(kStatePath) + L"\\";
    {
        kez::ui::StateSection panes(profile + L"Panes\\Pane-241", true);
        ASSERT_TRUE(panes.Write(L"MRUWidth", 321));
        ASSERT_TRUE(panes.Write(L"RecentFrameAlignment", static_cast<int>(CBRS_ALIGN_TOP)));
        // Three bytes cannot hold a rectangle. The value is unusable, so the pane must keep the
        // floating rectangle it had.
        ASSERT_TRUE(panes.WriteBinary(L"RectRecentFloat", {1, 2, 3}));
    }
    const CRect floatBefore = a->GetRecentDockSiteInfo().m_rectRecentFloatingRect;
    // Fails because the BasePanes section does not exist, but the usable values of the first
    // section have been taken over by then, as the next checks show. The path ends with a
    // backslash here, unlike the one for LoadFrameState.
    EXPECT_FALSE(a->LoadState(profile.c_str()));
    EXPECT_EQ(321, a->GetMRUWidth());
    EXPECT_EQ(CBRS_ALIGN_TOP, a->GetRecentDockSiteInfo().m_dwRecentAlignmentToFrame);
    EXPECT_TRUE(floatBefore == a->GetRecentDockSiteInfo().m_rectRecentFloatingRect);
    EXPECT_FALSE(a->IsRestoredFromRegistry());
    {
        kez::ui::StateSection basePanes(profile + L"BasePanes\\BasePane-241", true);
        ASSERT_TRUE(basePanes.Write(L"IsVisible", 0));
    }
    // With the second section present the load succeeds, and only now is the pane marked as
    // restored.
    EXPECT_TRUE(a->LoadState(profile.c_str()));
    EXPECT_FALSE(a->GetRecentVisibleState());
    EXPECT_TRUE(a->IsRestoredFromRegistry());
}

TEST_F(DockingTest, FloatingFrameSearchStopsAtTheFirstFrame)
{
    CDockablePane* outer = MakePane(1301, L"outer");
    frame->DockPane(outer, AFX_IDW_DOCKBAR_LEFT);
    ASSERT_TRUE(outer->FloatPane(CRect(10, 10, 300, 300)));
    CPaneFrameWnd* mini = outer->GetParentMiniFrame();
    ASSERT_NE(nullptr, mini);
    EXPECT_EQ(mini, kez::ui::FindParentMiniFrame(outer));

    // A pane inside an inner frame inside the floating pane has no floating frame of its own.
    auto* inner = new CFrameWndEx;
    ASSERT_TRUE(inner->Create(nullptr, L"inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), outer));
    // A local object inside the inner frame, so its window is destroyed at the end of the test,
    // before the object and the frames around it go.
    CDockablePane innerPane;
    ASSERT_TRUE(innerPane.Create(L"nested", inner, CRect(0, 0, 100, 100), TRUE, 1302, kPaneStyle));
    inner->EnableDocking(CBRS_ALIGN_ANY);
    innerPane.EnableDocking(CBRS_ALIGN_ANY);
    inner->DockPane(&innerPane, AFX_IDW_DOCKBAR_LEFT);
    // Going up from the pane, the search meets the inner frame before the floating frame around
    // outer, and it has to stop there. Otherwise the nested pane would take itself for floating
    // because its host floats.
    EXPECT_EQ(nullptr, kez::ui::FindParentMiniFrame(&innerPane));
    EXPECT_EQ(nullptr, innerPane.GetParentMiniFrame());
    EXPECT_EQ(inner->GetDockingManager(), kez::ui::FindDockingManager(&innerPane));
    // The same rule from the other side: each pane finds the frame nearest to it, so outer,
    // although floating, still belongs to the main frame.
    EXPECT_EQ(inner, kez::ui::FindOwnerFrame(&innerPane));
    EXPECT_EQ(frame, kez::ui::FindOwnerFrame(outer));
    innerPane.DestroyWindow();
}

TEST_F(DockingTest, PaneDialogHoldsItsDialogAndSendsCommandsToTheFrame)
{
    CPaneDialog pane;
    ASSERT_TRUE(pane.Create(L"Dialog pane", frame, TRUE, 300, kPaneStyle, 1401));
    // The template id 300 given to Create belongs to the inner dialog, and the pane itself reports
    // 0. The last argument, 1401, is the pane's own id.
    EXPECT_EQ(0u, pane.GetTemplateId());
    CDialog* dialog = pane.GetDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(300u, dialog->GetTemplateID());
    EXPECT_EQ(pane.GetWidget(), dialog->GetWidget()->parentWidget());
    frame->DockPane(&pane, AFX_IDW_DOCKBAR_LEFT);
    Settle();
    // The dialog takes on the pane's size, but not necessarily at once, so the test waits for the
    // sizes to match.
    ASSERT_TRUE(RunLoopUntil([&] { return dialog->GetWidget()->size() == pane.GetWidget()->size(); }));
    // Sent to the dialog and expected at the frame, where OnCommand records the low word of
    // wParam.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(33700, 0), 0);
    ASSERT_EQ(1u, frame->commands.size());
    EXPECT_EQ(33700u, frame->commands[0]);
    // The pane is a local object, so its window must go while the frame still exists.
    pane.DestroyWindow();
}

TEST_F(DockingTest, DockingSwitchesKeepTheirValues)
{
    CDockingManager::SetDockingMode(DT_SMART);
    EXPECT_EQ(DT_SMART, CDockingManager::GetDockingMode());
    // The mode is static, so it is changed again here to keep DT_SMART from reaching the tests
    // that follow.
    CDockingManager::SetDockingMode(DT_IMMEDIATE);
    CTabbedPane::m_bTabsAlwaysTop = TRUE;
    CTabbedPane::ResetTabs();
    // Changing the static switch alone does not move the tabs; the manager has to apply it to its
    // main window each time.
    frame->GetDockingManager()->ApplyTabPosition();
    EXPECT_EQ(QTabWidget::North, MainWindow()->tabPosition(Qt::LeftDockWidgetArea));
    CTabbedPane::m_bTabsAlwaysTop = FALSE;
    frame->GetDockingManager()->ApplyTabPosition();
    EXPECT_EQ(QTabWidget::South, MainWindow()->tabPosition(Qt::LeftDockWidgetArea));
    EXPECT_EQ(CBRS_ALIGN_ANY, frame->GetDockingManager()->GetEnabledAutoHideAlignment());
    // The divider and container manager classes chosen at start-up are the ones made.
    CPaneDivider::m_pSliderRTC = RUNTIME_CLASS(CTestDivider);
    CPaneContainerManager::m_pContainerManagerRTC = RUNTIME_CLASS(CTestContainerManager);
    // Made after both class pointers were set, since the engine consults them when it makes a
    // divider or a container manager.
    CDockablePane* pane = MakePane(1501, L"pane", CBRS_FLOAT_MULTI);
    frame->DockPane(pane, AFX_IDW_DOCKBAR_BOTTOM);
    CPaneDivider* made = pane->GetDefaultPaneDivider();
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestDivider)));
    EXPECT_EQ(CBRS_ALIGN_BOTTOM, made->GetCurrentAlignment());
    // A bottom pane is separated from the client by a line running across, so its divider is
    // horizontal.
    EXPECT_TRUE(made->IsHorizontal());
    ASSERT_TRUE(pane->FloatPane(CRect(10, 10, 200, 200)));
    // The divider belongs to the docked place, so a floating pane has none.
    EXPECT_EQ(nullptr, pane->GetDefaultPaneDivider());
    auto* multi = dynamic_cast<CMultiPaneFrameWnd*>(pane->GetParentMiniFrame());
    ASSERT_NE(nullptr, multi);
    EXPECT_TRUE(multi->GetPaneContainerManager().IsKindOf(RUNTIME_CLASS(CTestContainerManager)));
    // Null puts the engine's own classes back; the pointers are static and would otherwise affect
    // later tests.
    CPaneDivider::m_pSliderRTC = nullptr;
    CPaneContainerManager::m_pContainerManagerRTC = nullptr;

    // A divider without a window or a frame must still answer: it has no floating frame and
    // refuses to float.
    CPaneDivider divider;
    EXPECT_FALSE(divider.CanFloat());
    EXPECT_EQ(nullptr, divider.GetParentMiniFrame());
    EXPECT_FALSE(divider.FloatPane(CRect(0, 0, 10, 10)));
}

// The frame goes while its panes are docked, floating and tabbed; their windows go with it
// and the pane objects outlive them.
TEST_F(DockingTest, FrameDestroyedWithItsPanesInPlace)
{
    CDockablePane* docked = MakePane(720, L"Docked");
    frame->DockPane(docked);
    CDockablePane* tabbed = MakePane(721, L"Tabbed");
    frame->DockPane(tabbed);
    CDockablePane* tab = MakePane(722, L"Tab");
    frame->DockPane(tab);
    // The group is made by the engine and is not in the panes vector, so the loop at the end does
    // not look at it.
    CDockablePane* tabbedPane = nullptr;
    tab->AttachToTabWnd(tabbed, DM_SHOW, TRUE, &tabbedPane);
    CDockablePane* floating = MakePane(723, L"Floating");
    frame->DockPane(floating);
    floating->FloatPane(CRect(100, 100, 300, 300));
    Settle();

    // The opposite order to TearDown: the frame goes while the pane objects still refer to it.
    frame->DestroyWindow();
    // Tells TearDown that there is no frame left to destroy.
    frame = nullptr;
    Settle();
    // The objects are still owned by the fixture, and their handles must have been cleared when
    // the windows went.
    for (const auto& pane : panes)
        EXPECT_EQ(nullptr, pane->GetSafeHwnd());
}

// A pane made hidden takes the height it was made with when it first shows docked.
TEST_F(DockingTest, HiddenPaneShowsWithTheSizeItWasMadeWith)
{
    // A client that would take all the room it is given.
    auto* client = new QWidget;
    // An expanding client competes for all the room, so the pane gets its height only if the
    // engine asks for it.
    client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    client->setMinimumSize(300, 300);
    MainWindow()->setCentralWidget(client);
    auto pane = std::make_unique<CDockablePane>();
    // Masking WS_VISIBLE makes the pane start hidden. It is docked in that state, so no layout has
    // given it a height before it first shows.
    ASSERT_TRUE(pane->Create(L"Hidden", frame, CRect(0, 0, 400, 240), TRUE, 730, kPaneStyle & ~WS_VISIBLE,
                             AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE));
    pane->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockPane(pane.get());
    Settle();
    EXPECT_FALSE(pane->IsVisible());
    pane->ShowPane(TRUE, FALSE, TRUE);
    Settle();
    ASSERT_TRUE(pane->IsVisible());
    // At least the 240 of the creation rectangle; the layout may give it more.
    EXPECT_GE(pane->GetDockWidget()->height(), 240);
    // This pane is not in the panes vector, so the test destroys its window while the frame still
    // stands.
    pane->DestroyWindow();
}

// A docked pane opened where it had only about its caption's room (closed at its smallest, or
// a layout saved while its side was empty) opens at the size it was made with; a room the
// user left usable stays as it was.
TEST_F(DockingTest, PaneOpenedIntoTooLittleRoomTakesItsMadeSize)
{
    struct Case
    {
        const char* name;
        DWORD bar;
        bool throughState;
        int closedAt; // 0: the smallest the pane can be
        // True when the pane should open at its made size, false when it should keep the size it
        // was closed at.
        bool made;
    };
    const Case cases[] = {
        {"bottom pane closed at its smallest", AFX_IDW_DOCKBAR_BOTTOM, false, 0, true},
        {"left pane closed at its smallest", AFX_IDW_DOCKBAR_LEFT, false, 0, true},
        {"bottom pane of a layout saved that small", AFX_IDW_DOCKBAR_BOTTOM, true, 0, true},
        {"bottom pane closed at a usable size", AFX_IDW_DOCKBAR_BOTTOM, false, 190, false},
    };
    auto* client = new QWidget;
    client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    MainWindow()->setCentralWidget(client);
    UINT id = 760;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool across = c.bar == AFX_IDW_DOCKBAR_LEFT;
        auto pane = std::make_unique<CDockablePane>();
        ASSERT_TRUE(pane->Create(L"Room", frame, CRect(0, 0, 300, 240), TRUE, ++id, kPaneStyle, AFX_CBRS_REGULAR_TABS,
                                 AFX_DEFAULT_DOCKING_PANE_STYLE));
        pane->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockPane(pane.get(), c.bar);
        pane->ShowPane(TRUE, FALSE, TRUE);
        Settle();
        QDockWidget* dock = pane->GetDockWidget();
        const auto extent = [dock, across] { return across ? dock->width() : dock->height(); };
        // Measured after docking and not taken from the creation rectangle, because the layout
        // decides what the pane really gets.
        const int made = extent();
        const QSize least = dock->minimumSizeHint().expandedTo(dock->minimumSize());
        MainWindow()->resizeDocks({dock}, {c.closedAt > 0 ? c.closedAt : (across ? least.width() : least.height())},
                                  across ? Qt::Horizontal : Qt::Vertical);
        Settle();
        const int closed = extent();
        // If the pane had not become smaller, both expected outcomes would look the same and the
        // case would prove nothing.
        ASSERT_LT(closed, made);
        pane->ShowPane(FALSE, FALSE, FALSE);
        Settle();
        // Saves the layout with the small room, then grows the pane to its made size and hides it
        // again. The small room can therefore only come back through the load, which is the way in
        // that this case tests.
        if (c.throughState) {
            ASSERT_TRUE(frame->SaveFrameState(kStatePath));
            pane->ShowPane(TRUE, FALSE, FALSE);
            // The direction is fixed because the one case that goes through the saved state uses a
            // bottom pane.
            MainWindow()->resizeDocks({dock}, {made}, Qt::Vertical);
            pane->ShowPane(FALSE, FALSE, FALSE);
            Settle();
            ASSERT_TRUE(frame->LoadFrameState(kStatePath));
            Settle();
            ASSERT_FALSE(pane->IsVisible());
        }
        pane->ShowPane(TRUE, FALSE, TRUE);
        Settle();
        // One pixel of slack is allowed for the made size, whereas a usable size chosen by the
        // user must return exactly.
        if (c.made)
            EXPECT_GE(extent(), made - 1);
        else
            EXPECT_EQ(extent(), closed);
        // The pane must not push the client out altogether.
        EXPECT_GT(across ? client->width() : client->height(), 0);
        // Removes the pane before the next case, so that each case starts with the client alone.
        pane->DestroyWindow();
        Settle();
    }
}

} // namespace
