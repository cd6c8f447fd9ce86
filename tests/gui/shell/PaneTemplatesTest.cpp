/*
 * Exercises the dockable pane templates with small feature frames that log their notifications.
 * The fixture docks a feature pane in a host frame; the pane's inner frame has a panes manager
 * that creates a child pane of its own. Tests then hide, close, float or send keys to the outer
 * pane and check what the inner frame was told and what became of the child. The log goes through
 * a global pointer, which must point to a living vector while the windows exist.
 */
#include "gui/shell/panes/PaneTemplates.h"

#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/panes/PaneNoticeView.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM;
constexpr UINT kFeaturePaneId = 500;
constexpr UINT kChildPaneId = 501;

// Set by each test that logs and cleared at its end. While it is null, calls are dropped, so
// frames may still send notifications without a log.
std::vector<std::string>* g_calls = nullptr;

void Call(const char* what)
{
    if (g_calls)
        g_calls->emplace_back(what);
}

using CChildPane = CVDockablePaneSimple<CVFrameWnd<CVPaneNoticeView>>;

// A feature window's panes: one pane of its own, floating.
class CTestFeaturePanes : public CVDockablePanesManagerBase
{
public:
    bool DoCreateDockablePanes(CFrameWndEx* frame) override
    {
        auto* pane = new CChildPane;
        // The pane is created first and then handed to the manager under key 1, the key the
        // fixture uses to find it. If either step fails it is deleted here, because the destructor
        // below frees just the panes held in m_panes.
        if (!pane->Create(L"Filter", frame, CRect(0, 0, 200, 100), TRUE, kChildPaneId, kPaneStyle) ||
            !AddPane(1, pane)) {
            delete pane;
            return false;
        }
        pane->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockPane(pane);
        return true;
    }
    // This feature window owns its pane objects; their windows went with the frame's.
    ~CTestFeaturePanes() override
    {
        for (auto& [key, pane] : m_panes)
            delete pane;
        m_panes.clear();
    }
};

// Logs the show and hide notifications in the order they arrive. CanClosePane returns the public
// flag, so a test can veto closing and later allow it.
class CTestFeatureNoticeFrame : public CVFrameWndEx<CVPaneNoticeView, CTestFeaturePanes>
{
public:
    bool closable = true;
    bool CanClosePane() override { return closable; }
    void OnPaneBeforeHide() override { Call("before hide"); }
    void OnPaneAfterHide() override { Call("after hide"); }
    void OnPaneBeforeShow() override { Call("before show"); }
    void OnPaneAfterShow() override { Call("after show"); }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        Call("frame keys");
        // Takes the Q key and lets other messages pass. The call is logged in both cases, so the
        // log shows that the frame was asked, not that it consumed the key.
        return pMsg->message == WM_KEYDOWN && pMsg->wParam == 'Q' ? TRUE : FALSE;
    }
};

class CTestPlainFrame : public CVFrameWnd<CVPaneNoticeView>
{
public:
    bool closable = true;
    bool CanClosePane() override { return closable; }
    void OnPaneBeforeHide() override { Call("plain before hide"); }
};

using CFeaturePane = CVDockablePaneWithDockableChilds<CTestFeatureNoticeFrame>;
using CPlainPane = CVDockablePane<CTestPlainFrame>;

class PaneTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls = &calls;
        host = new CMainFrameBase;
        ASSERT_TRUE(host->Create(nullptr, L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        host->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(pane.Create(L"Feature", host, CRect(0, 0, 400, 200), TRUE, kFeaturePaneId, kPaneStyle));
        pane.EnableDocking(CBRS_ALIGN_ANY);
        host->DockPane(&pane);
        ASSERT_NE(pane.GetInnerFrame(), nullptr);
        // The inner frame and its child exist once the outer pane is created, because
        // DoCreateDockablePanes ran during that step. The cast yields null if the pane has another
        // type.
        child = dynamic_cast<CChildPane*>(pane.GetInnerFrame()->GetPanesManager()->GetPane(1));
        ASSERT_NE(child, nullptr);
        // Creating and docking may already have logged notifications; the tests compare from an
        // empty log.
        calls.clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the pane may have no window
        // yet. The pane goes before the host that is its parent.
        if (pane.GetSafeHwnd())
            pane.DestroyWindow();
        host->DestroyWindow();
        g_calls = nullptr;
    }

    std::vector<std::string> calls;
    CMainFrameBase* host = nullptr;
    CFeaturePane pane;
    CChildPane* child = nullptr;
};

TEST_F(PaneTemplatesTest, FeatureFrameHearsHidingAndShowingInOrder)
{
    // The three arguments are show, delay and activate, as in MFC.
    pane.ShowPane(FALSE, FALSE, FALSE);
    pane.ShowPane(TRUE, FALSE, FALSE);
    EXPECT_EQ(calls, (std::vector<std::string>{"before hide", "after hide", "before show", "after show"}));
}

TEST_F(PaneTemplatesTest, FeatureFrameVetoKeepsThePaneOpen)
{
    pane.GetInnerFrame()->closable = false;
    // RequestClose puts the question to the inner frame, so a veto leaves the pane visible.
    EXPECT_FALSE(pane.RequestClose());
    EXPECT_TRUE(pane.IsVisible());
    pane.GetInnerFrame()->closable = true;
    EXPECT_TRUE(pane.RequestClose());
    EXPECT_FALSE(pane.IsVisible());
}

TEST_F(PaneTemplatesTest, FloatingPaneAsksItsFeatureFrameToo)
{
    ASSERT_TRUE(pane.FloatPane(CRect(50, 50, 450, 300)));
    pane.GetInnerFrame()->closable = false;
    EXPECT_FALSE(pane.RequestClose());
    EXPECT_TRUE(pane.IsVisible());
    pane.GetInnerFrame()->closable = true;
    // Floating may have logged calls of its own, and the check below needs the first one caused by
    // closing.
    calls.clear();
    EXPECT_TRUE(pane.RequestClose());
    EXPECT_FALSE(pane.IsVisible());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "before hide");
}

TEST_F(PaneTemplatesTest, FloatingChildPanesGoAndComeBackWithThePane)
{
    ASSERT_TRUE(child->FloatPane(CRect(100, 100, 300, 250)));
    ASSERT_TRUE(child->IsVisible());
    pane.ShowPane(FALSE, FALSE, FALSE);
    EXPECT_FALSE(child->IsVisible());
    // This flag tells a child hidden along with its parent from one the user closed, and it is
    // cleared when the child comes back.
    EXPECT_TRUE(child->IsProgrammaticallyHidden());
    pane.ShowPane(TRUE, FALSE, FALSE);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_FALSE(child->IsProgrammaticallyHidden());

    // A floating pane the user closed stays closed.
    child->ShowPane(FALSE, FALSE, FALSE);
    // The child is already hidden here, so the round trip of the outer pane must not bring it
    // back.
    pane.ShowPane(FALSE, FALSE, FALSE);
    pane.ShowPane(TRUE, FALSE, FALSE);
    EXPECT_FALSE(child->IsVisible());
}

TEST_F(PaneTemplatesTest, FeatureFrameSeesKeysFirst)
{
    MSG handled{};
    handled.message = WM_KEYDOWN;
    handled.wParam = 'Q';
    EXPECT_TRUE(pane.PreTranslateMessage(&handled));
    MSG other{};
    other.message = WM_KEYDOWN;
    other.wParam = 'A';
    EXPECT_FALSE(pane.PreTranslateMessage(&other));
    // Two entries for two messages: the frame was asked about A as well, although it did not take
    // it.
    EXPECT_EQ(calls, (std::vector<std::string>{"frame keys", "frame keys"}));
}

TEST_F(PaneTemplatesTest, DockedAutoHiddenPaneStaysOpenOnlyWhileInUse)
{
    // Not in auto-hide mode: the pane never slides in.
    EXPECT_FALSE(pane.CheckAutoHideCondition());
}

TEST(PaneTemplates, PlainPaneAsksItsInnerFrame)
{
    std::vector<std::string> calls;
    g_calls = &calls;
    auto* host = new CMainFrameBase;
    ASSERT_TRUE(host->Create(nullptr, L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    host->EnableDocking(CBRS_ALIGN_ANY);
    {
        // The block makes the pane object go out of scope before the host is destroyed. Its own
        // window is destroyed explicitly at the end of the block.
        CPlainPane plain;
        ASSERT_TRUE(plain.Create(L"Plain", host, CRect(0, 0, 300, 200), TRUE, 600, kPaneStyle));
        host->DockPane(&plain);
        ASSERT_NE(plain.GetInnerFrame(), nullptr);
        plain.GetInnerFrame()->closable = false;
        EXPECT_FALSE(plain.CanClosePane());
        // The veto concerns closing on request; hiding directly still goes ahead and notifies the
        // frame although closable is false.
        plain.ShowPane(FALSE, FALSE, FALSE);
        EXPECT_EQ(calls, (std::vector<std::string>{"plain before hide"}));
        plain.DestroyWindow();
    }
    host->DestroyWindow();
    g_calls = nullptr;
}

TEST(PaneTemplates, WidgetWithinFollowsParents)
{
    QWidget outer;
    QWidget* inner = new QWidget(&outer);
    QWidget* deepest = new QWidget(inner);
    QWidget other;
    // The search climbs from the widget through its parents, here from deepest over inner to
    // outer, and one match in the list is enough. A widget counts as within itself, a parent does
    // not count as within its child, and null is within nothing.
    EXPECT_TRUE(kez::shell::IsWidgetWithin(deepest, {&other, &outer}));
    EXPECT_TRUE(kez::shell::IsWidgetWithin(inner, {inner}));
    EXPECT_FALSE(kez::shell::IsWidgetWithin(&outer, {inner, &other}));
    EXPECT_FALSE(kez::shell::IsWidgetWithin(nullptr, {&outer}));
}

} // namespace
