/*
 * Checks the feature frames and their dockable panes: creation, closing, tabs, auto-hide, inner
 * frames with their bars, and how a view inside a pane finds the frame that holds it. Frames are
 * filled by a test panes manager through a static build function, which the fixture sets to put
 * three recording panes into the frame. The panes write to one shared log, which the tests clear
 * just before the step they watch. Since the hook, the log and several settings outlive a test,
 * SetUp resets them each time.
 */
#include "PaneTestClasses.h"

#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/ToolBarTemplate.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kez::shell;
using namespace kez::shell::test;

namespace {

constexpr UINT kStatusBarId = 213;

// The inner frame's manager: a status bar only, or nothing at all.
class CStatusOnlyManager : public CVDockablePanesManagerInnerStandard<CFMFCToolBarNonFloatable>
{
public:
    // The inner frame makes its manager itself, so a test sets the id here before it creates the
    // frame. With 0 the frame gets no status bar.
    static inline unsigned statusBarId = 0;
    unsigned GetStatusBarId() override { return statusBarId; }
};

class CTestInnerFeatureFrame : public CVFrameWndExInner<CTestView, CStatusOnlyManager>
{
};

class CInnerWithOtherManager : public CVFrameWndExInner<CTestView, CStatusOnlyManager>
{
protected:
    // Gives the frame a manager that is not of its declared type, for the test that then finds no
    // bars.
    CVDockablePanesManagerBase* CreateDockablePanesManager() override { return new CTestPanesManager; }
};

class FrameWndBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().Clear();
        CTestPane::deleted = 0;
        CTestInnerFrame::allowClose = true;
        CTestPanesManager::useBase = false;
        // Runs while a frame is being created and refers to this fixture, so TearDown has to take
        // it out again.
        CTestPanesManager::build = [this](CTestPanesManager& manager, CFrameWndEx* frame) {
            for (UINT i = 0; i < 3; ++i) {
                panes.push_back(new CTestPane("pane" + std::to_string(i)));
                // The manager knows the pane before its window exists. It files the panes under 1
                // to 3, while their windows get the control ids 900 to 902.
                manager.AddPane(i + 1, panes.back());
                if (!panes.back()->CreateIn(frame, 900 + i))
                    return false;
            }
            return true;
        };
        CStatusOnlyManager::statusBarId = 0;
    }

    void TearDown() override
    {
        // Cleared first, so that no later frame calls a function that refers to a fixture already
        // gone.
        CTestPanesManager::build = nullptr;
        // Null when a test created no frame or has already destroyed it.
        if (frame) {
            // The panes go while their frame still exists.
            frame->GetPanesManager()->DestroyAllPanes(false, false);
            frame->DestroyWindow();
        }
    }

    CTestFeatureFrame* frame = nullptr;
    std::vector<CTestPane*> panes;
};

TEST_F(FrameWndBaseTest, CreatesItsViewAndPanes)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetPanesManager(), nullptr);
    EXPECT_EQ(frame->GetPanesManager()->GetPanes().size(), 3u);
    ASSERT_NE(frame->GetViewTyped(), nullptr);
    EXPECT_EQ(frame->GetView(), frame->GetViewTyped());
    // Exactly one initial update: a second one would make a view set itself up twice.
    EXPECT_EQ(frame->GetViewTyped()->initialUpdates, 1);
    EXPECT_EQ(frame->GetDockingManager()->GetEnabledDockingAlignment(), CBRS_ALIGN_ANY);
    EXPECT_EQ(frame->GetDockingManager()->GetEnabledAutoHideAlignment(), CBRS_ALIGN_ANY);
    EXPECT_EQ(frame->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    // With this style the frame does not paint over its child windows.
    EXPECT_NE(frame->GetStyle() & WS_CLIPCHILDREN, 0u);
}

TEST_F(FrameWndBaseTest, FrameWhosePanesFailIsNotCreated)
{
    struct Case
    {
        const char* name;
        bool useBase;
        bool failBuild;
    };
    const std::vector<Case> cases = {{"base manager", true, false}, {"failing manager", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case the fixture's build function is still set, and the base manager alone
        // makes the creation fail; in the second the build function itself answers false. Either
        // way the caller must get null and not a frame without panes.
        CTestPanesManager::useBase = c.useBase;
        if (c.failBuild)
            CTestPanesManager::build = [](CTestPanesManager&, CFrameWndEx*) { return false; };
        EXPECT_EQ(CreateFeatureFrame(), nullptr);
    }
}

TEST_F(FrameWndBaseTest, ClosingADockedPaneAsksThePane)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    CTestPane* pane = panes[0];
    pane->allowClose = false;
    // The frame answers for the pane, and RequestClose below must come to the same result and
    // leave the pane visible when it is refused.
    EXPECT_FALSE(frame->OnCloseDockingPane(pane));
    EXPECT_FALSE(pane->RequestClose());
    EXPECT_TRUE(pane->IsVisible());
    pane->allowClose = true;
    EXPECT_TRUE(pane->RequestClose());
    EXPECT_FALSE(pane->IsVisible());

    CFDockablePane plain;
    EXPECT_TRUE(frame->OnCloseDockingPane(&plain)) << "a pane of no framework class may close";
    // Null counts as nothing to object, so closing may go on.
    EXPECT_TRUE(frame->OnCloseDockingPane(nullptr));
}

TEST_F(FrameWndBaseTest, ClosingATabbedGroupAsksOnlyTheActiveTab)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    // Attaching one pane to another yields the tabbed pane that holds both.
    auto* tabbed = dynamic_cast<CTabbedPane*>(panes[1]->AttachToTabWnd(panes[0], DM_SHOW, TRUE));
    ASSERT_NE(tabbed, nullptr);
    ASSERT_TRUE(tabbed->IsKindOf(RUNTIME_CLASS(CVTabbedPane)));
    // Which pane becomes active on attaching is not taken for granted; the test finds it out and
    // works with the other one as the inactive pane.
    const int active = tabbed->GetUnderlyingWindow()->GetActiveTab();
    auto* activePane = dynamic_cast<CTestPane*>(tabbed->GetTabWnd(active));
    ASSERT_NE(activePane, nullptr);
    CTestPane* inactive = activePane == panes[0] ? panes[1] : panes[0];

    // The inactive pane would refuse, yet the group may close, because that pane is not asked.
    inactive->allowClose = false;
    Log().Clear();
    EXPECT_TRUE(frame->OnCloseDockingPane(tabbed));
    // The log must hold one question only. If pane0 is active, it reads "pane0:canClose" and
    // nothing from pane1.
    EXPECT_EQ(Log().calls,
              std::vector<std::string>{"pane" + std::string(activePane == panes[0] ? "0" : "1") + ":canClose"});
    activePane->allowClose = false;
    EXPECT_FALSE(frame->OnCloseDockingPane(tabbed));
}

TEST_F(FrameWndBaseTest, ClosingAFloatingFrameAsksItsPane)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    CTestPane* pane = panes[2];
    // Floating puts the pane into a mini frame. Closing can then start from the feature frame,
    // from the mini frame or from the pane itself, and all three must respect the pane's refusal.
    ASSERT_TRUE(pane->FloatPane(CRect(100, 100, 300, 300)));
    CPaneFrameWnd* miniFrame = pane->GetParentMiniFrame();
    ASSERT_NE(miniFrame, nullptr);
    pane->allowClose = false;
    EXPECT_FALSE(frame->OnCloseMiniFrame(miniFrame));
    EXPECT_FALSE(miniFrame->CanCloseMiniFrame());
    EXPECT_FALSE(pane->RequestClose());
    EXPECT_TRUE(pane->IsVisible());
    pane->allowClose = true;
    EXPECT_TRUE(miniFrame->CanCloseMiniFrame());
    EXPECT_TRUE(frame->OnCloseMiniFrame(nullptr));
}

TEST_F(FrameWndBaseTest, ClosingAGroupOfPanesTellsEachPane)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    CVMultiPaneFrameWnd group;
    // The group is made by hand here and not by docking panes together, so it has to be told which
    // docking manager it belongs to.
    group.SetDockingManager(frame->GetDockingManager());
    ASSERT_TRUE(group.Create(L"Group", 0, CRect(10, 10, 300, 300), frame));
    group.AddPane(panes[0]);
    group.AddPane(panes[1]);
    Log().Clear();
    group.CloseMiniFrame();
    // Order matters: a pane goes through all three steps before the next one starts, and its child
    // panes are hidden between its own two notifications.
    const std::vector<std::string> expected = {"pane0:beforeHide", "pane0:hideChildren", "pane0:afterHide",
                                               "pane1:beforeHide", "pane1:hideChildren", "pane1:afterHide"};
    EXPECT_EQ(Log().calls, expected);
    EXPECT_FALSE(panes[0]->IsVisible());
    EXPECT_FALSE(panes[1]->IsVisible());
    EXPECT_TRUE(panes[2]->IsVisible());
    // The group is a local object and the panes belong to the frame's manager, so they are taken
    // out before the group's window is destroyed.
    group.RemovePane(panes[0]);
    group.RemovePane(panes[1]);
    group.DestroyWindow();
}

TEST_F(FrameWndBaseTest, ActiveTabRestoresItsChildPanesAndHidesTheOthers)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    auto* tabbed = dynamic_cast<CVTabbedPane*>(panes[1]->AttachToTabWnd(panes[0], DM_SHOW, TRUE));
    ASSERT_NE(tabbed, nullptr);
    Log().Clear();
    // Picks the tab that was not active last, because a change to the same tab is ignored, as the
    // end of this test shows.
    const int tab = tabbed->GetLastActiveTab() == 0 ? 1 : 0;
    tabbed->OnChangeActiveTab(static_cast<WPARAM>(tab), 0);
    auto* activePane = dynamic_cast<CTestPane*>(tabbed->GetTabWnd(tab));
    ASSERT_NE(activePane, nullptr);
    const std::string active = activePane == panes[0] ? "pane0" : "pane1";
    const std::string other = activePane == panes[0] ? "pane1" : "pane0";
    // The calls come in tab order and not with the active pane first. If tab 1 is chosen, the hide
    // of tab 0 comes before the restore of tab 1.
    std::vector<std::string> expected;
    for (int i = 0; i < tabbed->GetTabsNum(); ++i)
        expected.push_back(i == tab ? active + ":restoreChildren" : other + ":hideChildren");
    EXPECT_EQ(Log().calls, expected);
    Log().Clear();
    tabbed->OnChangeActiveTab(static_cast<WPARAM>(tab), 0);
    EXPECT_TRUE(Log().calls.empty()) << "the same tab again tells nobody";
}

TEST_F(FrameWndBaseTest, InnerFrameHasItsStatusBarWithTheDefaultIndicators)
{
    // Must be set before the inner frame is created, since the bar is made along with it.
    CStatusOnlyManager::statusBarId = kStatusBarId;
    // The outer frame only serves as a parent here and needs no panes.
    CTestPanesManager::build = nullptr;
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    auto* inner = new CTestInnerFeatureFrame;
    ASSERT_TRUE(CreateFrameWithin(inner, frame->GetViewWnd()));
    CVFrameWndExInnerBase* bars = inner;
    CFMFCStatusBar* statusBar = bars->GetStatusBar();
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(bars->GetToolBar(), nullptr);
    EXPECT_EQ(statusBar->GetDlgCtrlID(), static_cast<int>(kStatusBarId));
    ASSERT_EQ(statusBar->GetCount(), 3);
    // Starts at 1 so that the 0 expected of the last indicator has to come from the status bar and
    // not from the initial value.
    UINT id = 1;
    UINT style = 0;
    int width = 0;
    statusBar->GetPaneInfo(0, id, style, width);
    EXPECT_EQ(width, 344);
    statusBar->GetPaneInfo(1, id, style, width);
    EXPECT_EQ(width, 266);
    statusBar->GetPaneInfo(2, id, style, width);
    // The first two indicators have fixed widths; the third stretches over the space that is left.
    EXPECT_EQ(style, SBPS_STRETCH | SBPS_DISABLED);
    EXPECT_EQ(id, 0u);
    inner->DestroyWindow();
}

TEST_F(FrameWndBaseTest, InnerFrameWithoutIdsHasNoBars)
{
    CTestPanesManager::build = nullptr;
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    auto* inner = new CTestInnerFeatureFrame;
    ASSERT_TRUE(CreateFrameWithin(inner, frame->GetViewWnd()));
    // SetUp left the status bar id at 0, and this manager gives no tool bar id of its own.
    EXPECT_EQ(inner->GetStatusBar(), nullptr);
    EXPECT_EQ(inner->GetToolBar(), nullptr);
    inner->DestroyWindow();

    auto* other = new CInnerWithOtherManager;
    ASSERT_TRUE(CreateFrameWithin(other, frame->GetViewWnd()));
    EXPECT_EQ(other->GetStatusBar(), nullptr) << "the panes manager is of another type";
    other->DestroyWindow();
}

TEST_F(FrameWndBaseTest, PlaceholderViewKeepsItsInnerFrameAtItsSize)
{
    CTestPanesManager::build = nullptr;
    auto* outer = new CVFrameWnd<CVViewInner>;
    ASSERT_TRUE(outer->Create(nullptr, L"Outer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
    CVViewInner* view = outer->GetViewTyped();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOuterFrame(), outer);
    EXPECT_EQ(view->GetStyle() & WS_BORDER, 0u);

    auto* manager = new CVFrameManager<CTestInnerFrame>;
    view->SetFrameManager(manager);
    // The window has to be stored in the manager, because that is where the view finds the inner
    // frame it must resize.
    manager->window = manager->CreateWindowIn(view);
    ASSERT_NE(manager->window, nullptr);
    view->SetWindowPos(nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOMOVE);
    // Sent by hand, so the check does not depend on when SetWindowPos delivers its own message.
    // The low word carries the width 320, the high word the height 240.
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(320, 240));
    CRect rect;
    manager->window->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 320);
    EXPECT_EQ(rect.Height(), 240);
    outer->DestroyWindow();

    // A view without a window has no parent to climb to and must answer null.
    CVViewInner orphan;
    EXPECT_EQ(orphan.GetOuterFrame(), nullptr);
}

// A view inside a pane's inner frame, reaching the feature frame.
class CMasterView : public CView
{
public:
    CVMasterFrameAccessor<CTestFeatureFrame, CTestView> accessor;
};

TEST_F(FrameWndBaseTest, MasterFrameIsFoundThroughThePane)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    // The way up that the accessor has to follow: from the view to its inner frame, from there to
    // the pane, and from the pane to the feature frame.
    auto* inner = dynamic_cast<CVFrameWndBase*>(panes[0]->GetInnerWindow());
    ASSERT_NE(inner, nullptr);
    CView* view = inner->GetView();
    ASSERT_NE(view, nullptr);
    CVMasterFrameAccessor<CTestFeatureFrame, CTestView> accessor;
    EXPECT_EQ(accessor.GetMasterFrame(view), frame);
    EXPECT_EQ(accessor.GetMasterFrameTyped(view), frame);
    EXPECT_EQ(accessor.GetMasterView(view), nullptr) << "the frame's view is no placeholder";
}

TEST_F(FrameWndBaseTest, BrokenChainIsLookedUpAgainButANonDockingFrameIsRemembered)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    auto* inner = dynamic_cast<CVFrameWndBase*>(panes[0]->GetInnerWindow());
    ASSERT_NE(inner, nullptr);
    CView* goodView = inner->GetView();
    ASSERT_NE(goodView, nullptr);

    // One accessor serves all three lookups, since the point is what it remembers from the first
    // two failures: nothing.
    CVMasterFrameAccessorBase retried;
    // The frame's own view: the frame around it sits in no pane.
    EXPECT_EQ(retried.GetMasterFrame(frame->GetView()), nullptr);
    EXPECT_EQ(retried.GetMasterFrame(nullptr), nullptr);
    EXPECT_EQ(retried.GetMasterFrame(goodView), frame) << "a missing link is looked up again";

    // A pane of a plain frame: the frame that holds the pane is no docking frame.
    auto* plain = new CFrameWnd;
    ASSERT_TRUE(plain->Create(nullptr, L"Plain", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    // A local object with a window of its own, which is why it is destroyed by hand before the
    // plain frame that is its parent.
    CTestPane pane("plain");
    ASSERT_TRUE(pane.Create(L"Pane", plain, CRect(0, 0, 100, 100), TRUE, 950, WS_CHILD | WS_VISIBLE));
    auto* plainInner = dynamic_cast<CVFrameWndBase*>(pane.GetInnerWindow());
    ASSERT_NE(plainInner, nullptr);
    CView* plainView = plainInner->GetView();
    ASSERT_NE(plainView, nullptr);
    // A fresh accessor, as the one above has already found a frame.
    CVMasterFrameAccessorBase remembered;
    // Here the chain up to the holding frame is complete, and only the kind of that frame is
    // wrong. This counts as a final answer, unlike a missing link.
    EXPECT_EQ(remembered.GetMasterFrame(plainView), nullptr);
    // The same view gave the feature frame above. An accessor that has settled on null keeps it
    // even for a view that would lead to a frame, so it should serve one view only.
    EXPECT_EQ(remembered.GetMasterFrame(goodView), nullptr) << "not found is not searched again";
    pane.DestroyWindow();
    plain->DestroyWindow();
}

} // namespace

namespace {

constexpr UINT kToolBarId = 61001;
constexpr UINT kToolBarResourceId = 61002;
// No template is registered under this id, so a tool bar that asks for it cannot load.
constexpr UINT kMissingToolBarResourceId = 61003;

// Registers the template when the program starts, before any test runs. The 0 between the two
// commands counts as an item, which gives the three buttons expected below.
const kez::ui::CToolBarTemplateRegistrar g_innerToolBar(kToolBarResourceId, {{32771, 0, 32772}, 0, 0});

class CToolBarManager : public CVDockablePanesManagerInnerStandard<CFMFCToolBarNonFloatable>
{
public:
    // Shared by all managers of this class, so a test that changes it has to put it back.
    static inline unsigned resourceId = kToolBarResourceId;
    unsigned GetToolBarId() override { return kToolBarId; }
    unsigned GetToolBarResourceId() override { return resourceId; }
    unsigned GetStatusBarId() override { return kStatusBarId; }
};

class CToolBarInnerFrame : public CVFrameWndExInner<CTestView, CToolBarManager>
{
};

TEST_F(FrameWndBaseTest, InnerFrameDocksItsToolBarAboveAndItsStatusBarBelow)
{
    CTestPanesManager::build = nullptr;
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    // Set before the frame is created, because the tool bar is loaded along with it.
    CToolBarManager::resourceId = kToolBarResourceId;
    auto* inner = new CToolBarInnerFrame;
    ASSERT_TRUE(CreateFrameWithin(inner, frame->GetViewWnd()));
    auto* toolBar = dynamic_cast<CFMFCToolBarNonFloatable*>(inner->GetToolBar());
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->GetDlgCtrlID(), static_cast<int>(kToolBarId));
    EXPECT_EQ(toolBar->GetCount(), 3);
    // The bar is docked at the top but may be docked at any side.
    EXPECT_EQ(toolBar->GetCurrentAlignment(), CBRS_ALIGN_TOP);
    EXPECT_EQ(toolBar->GetEnabledAlignment(), CBRS_ALIGN_ANY);
    ASSERT_NE(inner->GetStatusBar(), nullptr);
    inner->DestroyWindow();
}

TEST_F(FrameWndBaseTest, InnerFrameWhoseToolBarDoesNotLoadIsNotCreated)
{
    CTestPanesManager::build = nullptr;
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    CToolBarManager::resourceId = kMissingToolBarResourceId;
    CVFrameManager<CToolBarInnerFrame> manager;
    // Creation must fail as a whole: a missing tool bar yields null and not a frame without one.
    EXPECT_EQ(manager.CreateWindowIn(frame->GetViewWnd()), nullptr);
    CToolBarManager::resourceId = kToolBarResourceId;
}

TEST_F(FrameWndBaseTest, PanesOfTheManagerGoWithTheFrame)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    frame->DestroyWindow();
    // The frame is gone, so TearDown must not touch it again.
    frame = nullptr;
    // The test deletes no pane itself; the count shows that destroying the frame also deleted all
    // three panes of its manager.
    EXPECT_EQ(CTestPane::deleted, 3);
}

TEST_F(FrameWndBaseTest, ShowingATabTellsItsPane)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    auto* tabbed = dynamic_cast<CVTabbedPane*>(panes[1]->AttachToTabWnd(panes[0], DM_SHOW, TRUE));
    ASSERT_NE(tabbed, nullptr);
    Log().Clear();
    // Hiding comes first, so that the later call with TRUE is a real change from hidden to shown.
    EXPECT_TRUE(tabbed->ShowTab(panes[0], FALSE, FALSE, FALSE));
    EXPECT_EQ(Log().calls, std::vector<std::string>{"pane0:hideChildren"});
    Log().Clear();
    EXPECT_TRUE(tabbed->ShowTab(panes[0], TRUE, FALSE, TRUE));
    // Activating the tab tells the tabs first; the shown pane restores its panes last.
    ASSERT_FALSE(Log().calls.empty());
    // Only the last entry is checked, since the activation adds calls of its own before it.
    EXPECT_EQ(Log().calls.back(), "pane0:restoreChildren");
    Log().Clear();
    EXPECT_FALSE(tabbed->ShowTab(panes[2], TRUE, FALSE, FALSE)) << "not a tab of this group";
    EXPECT_TRUE(Log().calls.empty());
}

TEST_F(FrameWndBaseTest, SlidingAnAutoHiddenPaneHidesAndRestoresItsChildPanes)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    CTestPane* pane = panes[0];
    // Sliding belongs to auto-hidden panes, so the pane is put into that mode first, without
    // docking it elsewhere.
    ASSERT_NE(pane->SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT, nullptr, FALSE), nullptr);
    Log().Clear();
    pane->Slide(TRUE, FALSE);
    // Looks for the call anywhere in the log, as sliding may cause others whose number and order
    // do not matter here.
    EXPECT_NE(std::find(Log().calls.begin(), Log().calls.end(), "pane0:restoreChildren"), Log().calls.end());
    Log().Clear();
    pane->Slide(FALSE, FALSE);
    EXPECT_NE(std::find(Log().calls.begin(), Log().calls.end(), "pane0:hideChildren"), Log().calls.end());
}

TEST_F(FrameWndBaseTest, RecalcInnerLayoutKeepsTheEngineLock)
{
    frame = CreateFeatureFrame();
    ASSERT_NE(frame, nullptr);
    // The lock is a static that every docking manager in the program shares, so its value is kept
    // and put back at the end.
    const BOOL saved = CDockingManager::m_bDisableRecalcLayout;
    for (bool skip : {true, false}) {
        CDockingManager::m_bDisableRecalcLayout = TRUE;
        panes[0]->RecalcInnerLayout(skip);
        // The caller had locked the layout before the call and must find it still locked,
        // whichever way the argument is set. The check after the loop covers the opposite case, so
        // RecalcInnerLayout has to restore the earlier value and not simply set one.
        EXPECT_TRUE(CDockingManager::m_bDisableRecalcLayout);
    }
    CDockingManager::m_bDisableRecalcLayout = FALSE;
    panes[0]->RecalcInnerLayout(true);
    EXPECT_FALSE(CDockingManager::m_bDisableRecalcLayout);
    CDockingManager::m_bDisableRecalcLayout = saved;
}

class CFormNoScroll : public CVResizableFormViewWithNoScrollbars
{
public:
    // Uses template id 0, since these tests need no dialog resource.
    CFormNoScroll() : CVResizableFormViewWithNoScrollbars(0) {}
    using CVResizableFormViewWithNoScrollbars::PreCreateWindow;
};

TEST_F(FrameWndBaseTest, FormViewDropsItsBorderAndScrollBars)
{
    CFormNoScroll form;
    CREATESTRUCT cs;
    cs.style = WS_CHILD | WS_BORDER | WS_VISIBLE;
    EXPECT_TRUE(form.PreCreateWindow(cs));
    // Only the border bit is taken out; the visible bit below stands for the other styles, which
    // must stay.
    EXPECT_EQ(static_cast<DWORD>(cs.style) & WS_BORDER, 0u);
    EXPECT_NE(static_cast<DWORD>(cs.style) & WS_VISIBLE, 0u);
}

} // namespace

namespace {

// Whether any scroll bar of the window shows.
bool ShowsScrollBar(CWnd& wnd)
{
    for (QScrollBar* bar : wnd.GetWidget()->findChildren<QScrollBar*>()) {
        // The windows are built on Qt widgets, so their scroll bars can be found as child widgets.
        // Asking for visibility relative to the window gives the right answer even if the window
        // itself does not show on screen.
        if (bar->isVisibleTo(wnd.GetWidget()))
            return true;
    }
    return false;
}

TEST(ResizableFormViewWithNoScrollbars, ShowsNoScrollBarsWhenSmallerThanTheForm)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    struct Case
    {
        const char* name;
        bool noScrollbars;
    };
    // The plain form is the control case: it proves that scroll bars do appear at this size, so
    // their absence in the second case means something.
    for (const Case& c : {Case{"plain form", false}, Case{"without scroll bars", true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CResizableFormView> form;
        if (c.noScrollbars)
            form = std::make_unique<CFormNoScroll>();
        else
            form = std::make_unique<CResizableFormView>(0);
        ASSERT_TRUE(
            form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 400, 300), &parent, 1));
        // The form was created at 400 by 300 and is now shrunk to 100 by 80, too small for its
        // content, before the initial update.
        form->MoveWindow(0, 0, 100, 80);
        form->SendInitialUpdate();
        // Lets Qt handle its waiting events, so that the scroll bars have reached their final
        // state before they are looked for.
        QCoreApplication::processEvents();
        EXPECT_EQ(ShowsScrollBar(*form), !c.noScrollbars);
        EXPECT_EQ((form->GetStyle() & WS_BORDER) == 0, c.noScrollbars);
        // The object's own destructor takes the window down; a view destroyed that way
        // does not delete itself.
    }
    // Both forms are gone by now, each at the end of its turn of the loop, so the parent has no
    // child left that it would destroy a second time.
    parent.DestroyWindow();
}

} // namespace
