/*
 * Creates the finished, running and scheduled deploy-task frames and checks their parts, toggles,
 * keys, activation and agent search. Describe turns each frame type into the same SWindow, so that
 * most tests can loop over one vector; its order of finished, running, scheduled is relied on
 * wherever a test uses an index. The pointers and callbacks in an SWindow refer to live frames and
 * hold only until TearDown destroys them. Error reports go to a shared recorder that SetUp resets,
 * so a test can demand at its end that nothing was reported.
 */
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/frames/DeployTaskFrameIds.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewDetails.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "support/MessageBoxResponder.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kez::taskviews;
using kez::shell::kIdToggleDetailsPane;
using kez::shell::kIdToggleFilterPane;
using kez::shell::kIdToggleStatusBar;
using kez::shell::kIdToggleToolBar;

namespace {

// One window as the tests see it, whatever its classes.
struct SWindow
{
    const char* name = "";
    CVFrameWndExBase* frame = nullptr;
    // inner, toggles and bars are the same object seen through three of its base classes, each
    // giving access to different members.
    CFrameWnd* inner = nullptr;
    CVFrameWndExInnerStandardBase* toggles = nullptr;
    CVFrameWndExInnerBase* bars = nullptr;
    // Null when the frame's manager is of another type, as it comes from a dynamic_cast; tests
    // assert it before use.
    CVDockablePanesManagerStandard* panes = nullptr;
    CWnd* filter = nullptr;
    CWnd* details = nullptr;
    CWnd* main = nullptr;
    // The toolbar through the outer frame's accessor.
    CMFCToolBar* toolBar = nullptr;
    // These callbacks reach members through the concrete frame type, which an SWindow does not
    // know. They hold raw pointers and must not be called once the frame is destroyed.
    std::function<bool()> activated;
    std::function<void(bool)> updateActivation;
    std::function<BOOL(CMFCToolBarButton*, std::wstring&)> toolTip;
};

// Works for any frame type that has these accessors. The frame must not be null, which SetUp
// asserts before it calls this.
template <class Frame> SWindow Describe(const char* name, Frame* frame)
{
    SWindow window;
    window.name = name;
    window.frame = frame;
    auto* inner = frame->GetFrameInner();
    window.inner = inner;
    window.toggles = inner;
    window.bars = inner;
    window.panes = dynamic_cast<CVDockablePanesManagerStandard*>(frame->GetPanesManager());
    window.filter = frame->GetViewFilter();
    window.details = frame->GetViewDetails();
    window.main = frame->GetViewMain();
    window.toolBar = frame->GetToolBar();
    // The lambdas copy the frame pointer and do not refer to the local window, so they stay valid
    // when the SWindow is returned and copied into the vector.
    window.activated = [frame] { return frame->IsActivated(); };
    window.updateActivation = [frame](bool visible) { frame->UpdateActivation(visible); };
    window.toolTip = [inner](CMFCToolBarButton* button, std::wstring& text) {
        return inner->GetToolbarButtonToolTipText(button, text);
    };
    return window;
}

// Returns null when the window cannot be created; SetUp turns that into a fatal failure. On
// success the caller ends the frame through DestroyWindow.
template <class Frame> Frame* CreateFrame(const wchar_t* title)
{
    auto* frame = new Frame;
    if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr, 0, nullptr)) {
        delete frame;
        return nullptr;
    }
    frame->ShowWindow(SW_SHOW);
    return frame;
}

// Lists the command ids in order with 0 for a separator, so one comparison checks the grouping as
// well: {33394, 0, 33392} is a button, a gap and a button. A null toolbar gives an empty list.
std::vector<UINT> ButtonIds(CMFCToolBar* toolBar)
{
    std::vector<UINT> ids;
    for (int i = 0; toolBar && i < toolBar->GetCount(); ++i)
        ids.push_back(toolBar->GetButton(i)->IsSeparator() ? 0 : toolBar->GetButton(i)->m_nID);
    return ids;
}

// A null window gives an empty text, so a comparison with a caption fails instead of crashing.
std::wstring TextOf(CWnd* wnd)
{
    std::wstring text;
    if (wnd)
        wnd->GetWindowText(text);
    return text;
}

// The three windows, each a top-level frame of its own.
class DeployTaskFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before the frames are made, so that reports raised while they are created count
        // too, and none left by an earlier test does.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        finished = CreateFrame<CVDeployTasksFinishedFrame>(L"Finished");
        running = CreateFrame<CVDeployTasksRunningFrame>(L"Running");
        scheduled = CreateFrame<CVDeployTasksScheduledFrame>(L"Scheduled");
        ASSERT_NE(finished, nullptr);
        ASSERT_NE(running, nullptr);
        ASSERT_NE(scheduled, nullptr);
        // The order matters: tests use index 0 for finished, 1 for running and 2 for scheduled,
        // and the table of expected parts has its rows in the same order.
        windows = {Describe("finished", finished), Describe("running", running), Describe("scheduled", scheduled)};
    }
    void TearDown() override
    {
        // The casts give the list one element type. A frame that is null or has no window is
        // skipped, which covers a SetUp that failed early.
        for (CFrameWnd* frame :
             {static_cast<CFrameWnd*>(finished), static_cast<CFrameWnd*>(running), static_cast<CFrameWnd*>(scheduled)})
            if (frame && frame->GetSafeHwnd())
                frame->DestroyWindow();
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    static bool PartVisible(const SWindow& window, UINT command)
    {
        // Any id other than the first three is answered with the state of the status bar, so pass
        // only the four toggle ids.
        switch (command) {
        case kIdToggleFilterPane:
            return window.toggles->IsFilterPaneVisible();
        case kIdToggleDetailsPane:
            return window.toggles->IsDetailsPaneVisible();
        case kIdToggleToolBar:
            return window.toggles->IsToolBarVisible();
        default:
            return window.toggles->IsStatusBarVisible();
        }
    }
    static std::wstring ToolTip(const SWindow& window, UINT id)
    {
        CMFCToolBar* toolBar = window.bars->GetToolBar();
        CMFCToolBarButton* button = toolBar ? toolBar->GetButton(toolBar->CommandToIndex(id)) : nullptr;
        // L"none" stands for both a missing button and a button for which the frame gives no text,
        // so either shows up as a mismatch with the expected tip.
        std::wstring text;
        if (!button || !window.toolTip(button, text))
            return L"none";
        return text;
    }

    // Constructed with the fixture and so in place before SetUp creates any window. Its count lets
    // a test check that no message box came up.
    kez::test::MessageBoxResponder boxes;
    CVDeployTasksFinishedFrame* finished = nullptr;
    CVDeployTasksRunningFrame* running = nullptr;
    CVDeployTasksScheduledFrame* scheduled = nullptr;
    std::vector<SWindow> windows;
};

TEST_F(DeployTaskFramesTest, EachWindowHasThePartsOfItsTable)
{
    struct SCase
    {
        const wchar_t* filterCaption;
        int filterId;
        const wchar_t* detailsCaption;
        int detailsId;
        int statusBarId;
        int toolBarId;
        // Written the way ButtonIds returns it, with 0 for a separator. The finished and scheduled
        // rows begin with one more button and a separator that the running row does not have.
        std::vector<UINT> buttons;
    };
    const SCase cases[] = {
        {L"Filter for finished deploy tasks",
         342,
         L"Details of finished deploy task",
         343,
         350,
         351,
         {33371, 0, 33394, 0, 33392, 33391, 0, 33390, 33389}},
        {L"Filter for running deploy tasks",
         302,
         L"Details of running deploy task",
         303,
         310,
         311,
         {33394, 0, 33392, 33391, 0, 33390, 33389}},
        {L"Filter for scheduled deploy tasks",
         322,
         L"Details of scheduled deploy task",
         323,
         330,
         331,
         {33370, 0, 33394, 0, 33392, 33391, 0, 33390, 33389}},
    };
    // The index is shared by both lists. A fourth window would need a fourth row in cases, or
    // cases[i] would read past its end.
    for (size_t i = 0; i < windows.size(); ++i) {
        const SWindow& w = windows[i];
        const SCase& c = cases[i];
        ASSERT_NE(w.inner, nullptr) << w.name;
        ASSERT_NE(w.panes, nullptr) << w.name;
        EXPECT_NE(w.filter, nullptr) << w.name;
        EXPECT_NE(w.details, nullptr) << w.name;
        EXPECT_NE(w.main, nullptr) << w.name;
        EXPECT_EQ(w.main->GetParent(), w.inner) << w.name;

        CVDockablePaneBase* filterPane = w.panes->GetFilterPane();
        CVDockablePaneBase* detailsPane = w.panes->GetDetailsPane();
        // Fatal, because the panes are dereferenced right below; a null pane would otherwise crash
        // the run instead of failing this test.
        ASSERT_NE(filterPane, nullptr) << w.name;
        ASSERT_NE(detailsPane, nullptr) << w.name;
        EXPECT_EQ(TextOf(filterPane), c.filterCaption) << w.name;
        EXPECT_EQ(filterPane->GetDlgCtrlID(), c.filterId) << w.name;
        EXPECT_NE(filterPane->GetStyle() & CBRS_ALIGN_LEFT, 0u) << w.name;
        EXPECT_EQ(TextOf(detailsPane), c.detailsCaption) << w.name;
        EXPECT_EQ(detailsPane->GetDlgCtrlID(), c.detailsId) << w.name;
        EXPECT_NE(detailsPane->GetStyle() & CBRS_ALIGN_RIGHT, 0u) << w.name;

        CFMFCStatusBar* status = w.bars->GetStatusBar();
        ASSERT_NE(status, nullptr) << w.name;
        EXPECT_EQ(status->GetDlgCtrlID(), c.statusBarId) << w.name;
        ASSERT_EQ(status->GetCount(), 3) << w.name;
        EXPECT_EQ(status->GetPaneWidth(0), 344) << w.name;
        EXPECT_EQ(status->GetPaneWidth(1), 266) << w.name;
        // Masks out the two bits and compares with both. A plain test for non-zero would also pass
        // for a pane that has only one of them.
        EXPECT_EQ(status->GetPaneStyle(2) & (SBPS_STRETCH | SBPS_DISABLED),
                  static_cast<UINT>(SBPS_STRETCH | SBPS_DISABLED))
            << w.name;

        CMFCToolBar* toolBar = w.bars->GetToolBar();
        ASSERT_NE(toolBar, nullptr) << w.name;
        EXPECT_EQ(toolBar->GetDlgCtrlID(), c.toolBarId) << w.name;
        EXPECT_EQ(ButtonIds(toolBar), c.buttons) << w.name;
        EXPECT_FALSE(toolBar->CanFloat()) << w.name;
        // The outer frame's accessor must hand out the very bar that the inner frame holds, not a
        // second one.
        EXPECT_EQ(w.toolBar, toolBar) << w.name;
    }
    // The server combos stand in place of their placeholders.
    for (CVDeployTasksToolBarWithServers* toolBar :
         {static_cast<CVDeployTasksToolBarWithServers*>(finished->GetToolBar()),
          static_cast<CVDeployTasksToolBarWithServers*>(scheduled->GetToolBar())}) {
        // Only the finished and scheduled toolbars are of the type with a server combo, so the
        // running one is not in this loop.
        CCbServerInToolBar* combo = toolBar->GetServerCombo();
        ASSERT_NE(combo, nullptr) << toolBar->GetComboId();
        EXPECT_EQ(toolBar->GetComboBox(), combo);
        EXPECT_EQ(combo->GetWidth(), kServerComboWidth);
    }
    // Covers everything since the reset in SetUp, the creation of the three frames included.
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(DeployTaskFramesTest, TogglesAndTheirShortcutsShowAndHideEachPart)
{
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    struct SToggle
    {
        UINT id;
        Qt::Key key;
        // The tip names what the button would do next, so tipHide is expected while the part is
        // visible and tipShow while it is hidden.
        const wchar_t* tipHide;
        const wchar_t* tipShow;
    };
    const SToggle toggles[] = {
        {kIdToggleFilterPane, Qt::Key_F, L"Hide the filter\tShift+Ctrl+F", L"Show the filter\tShift+Ctrl+F"},
        {kIdToggleDetailsPane, Qt::Key_D, L"Hide the details\tShift+Ctrl+D", L"Show the details\tShift+Ctrl+D"},
        {kIdToggleStatusBar, Qt::Key_S, L"Hide the statusbar\tShift+Ctrl+S", L"Show the statusbar\tShift+Ctrl+S"},
        {kIdToggleToolBar, Qt::Key_T,
         L"Hide this toolbar\tShift+Ctrl+T\nNote: Use the shortcut or the context menu to show it again!",
         L"Show this toolbar\tShift+Ctrl+T"},
    };
    // Each part goes from visible to hidden by its shortcut, stays hidden under the Alt variant,
    // and is brought back by the command. It therefore ends as it began, and the next toggle
    // starts with all parts visible.
    for (const SWindow& w : windows) {
        for (const SToggle& t : toggles) {
            // Fatal, since from a hidden start every later expectation in this round would be
            // reversed.
            ASSERT_TRUE(PartVisible(w, t.id)) << w.name << t.id;
            EXPECT_EQ(ToolTip(w, t.id), t.tipHide) << w.name << t.id;
            // The key goes to the main view's widget, not to the frame, so this also checks that
            // the frame gets shortcuts typed in a child window.
            QTest::keyClick(w.main->GetWidget(), t.key, shiftCtrl);
            EXPECT_FALSE(PartVisible(w, t.id)) << w.name << t.id;
            // For the toolbar itself the tip is read while the bar is hidden; its buttons still
            // exist then.
            EXPECT_EQ(ToolTip(w, t.id), t.tipShow) << w.name << t.id;
            // With Alt the key is not the frame's.
            QTest::keyClick(w.main->GetWidget(), t.key, shiftCtrl | Qt::AltModifier);
            EXPECT_FALSE(PartVisible(w, t.id)) << w.name << t.id;
            // Sends the command with the same id directly, which tests the second way to the
            // toggle apart from the keyboard.
            w.inner->SendMessage(WM_COMMAND, t.id, 0);
            EXPECT_TRUE(PartVisible(w, t.id)) << w.name << t.id;
        }
    }
    EXPECT_EQ(ToolTip(windows[1], kIdSearch), L"Refresh");
    EXPECT_EQ(ToolTip(windows[2], kIdSearch), L"Start a search with the filter settings applied.");
    EXPECT_EQ(ToolTip(windows[0], kIdSearch), L"Start a search with the filter settings applied.");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Only the letters toggle: keys whose virtual key is a lower-case letter's code (F4 's',
// F5 't') leave every part as it is.
TEST_F(DeployTaskFramesTest, ShiftCtrlWithAKeyThatIsNoLetterTogglesNothing)
{
    // On Windows the virtual key of F4 is 0x73, the character code of 's', while the S key is
    // 0x53. Code that treated key codes as characters and ignored case would take F4 for S and
    // hide the status bar; F5, 0x74, would likewise pass for T.
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_F4, shiftCtrl},
        {Qt::Key_F5, shiftCtrl},
    };
    for (const SWindow& w : windows) {
        for (const auto& k : keys) {
            QTest::keyClick(w.main->GetWidget(), k.key, k.modifiers);
            // All four parts are checked after each key, because a wrong match could hide any of
            // them. They are all visible at the start, so one toggle is enough to fail.
            for (const UINT part : {kIdToggleFilterPane, kIdToggleDetailsPane, kIdToggleStatusBar, kIdToggleToolBar})
                EXPECT_TRUE(PartVisible(w, part)) << w.name << " " << k.key << " " << part;
        }
    }
}

TEST_F(DeployTaskFramesTest, OnlyTheScheduledWindowTakesPlainSpaceAndPauseEvenInAnEdit)
{
    struct SCase
    {
        const char* name;
        CWnd* filter;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // True when the key reaches the edit and leaves one space in it; false when the frame
        // takes the key first and the edit stays empty.
        bool typed;
    };
    const SCase cases[] = {
        {"finished Space", windows[0].filter, Qt::Key_Space, Qt::NoModifier, true},
        {"running Space", windows[1].filter, Qt::Key_Space, Qt::NoModifier, true},
        {"scheduled Space", windows[2].filter, Qt::Key_Space, Qt::NoModifier, false},
        {"scheduled Shift+Space", windows[2].filter, Qt::Key_Space, Qt::ShiftModifier, true},
    };
    // The Pause key reaches the frames as its virtual key, like Space.
    EXPECT_EQ(kez::ui::ListCtrlBridge::VirtualKeyOf(Qt::Key_Pause), kKeyPause);
    for (const SCase& c : cases) {
        ASSERT_NE(c.filter, nullptr) << c.name;
        // A new edit for each case, so its text starts out empty. It is a child of the filter
        // view, which puts the focus where a user would type.
        CEdit edit;
        ASSERT_TRUE(edit.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, c.filter, 4711));
        QTest::keyClick(edit.GetWidget(), c.key, c.modifiers);
        EXPECT_EQ(TextOf(&edit), c.typed ? L" " : L"") << c.name;
        // The edit lives on the stack, so its window is taken down before the object goes out of
        // scope.
        edit.DestroyWindow();
    }
}

TEST_F(DeployTaskFramesTest, ShowingAWindowActivatesItAndHidingItCleansIt)
{
    for (const SWindow& w : windows) {
        // The second round shows that hiding resets the state: a window shown again after that is
        // activated anew.
        for (int round = 0; round < 2; ++round) {
            // Uses the minimum size as a probe. Activation sets it to 180 x 80, so a pane put to
            // 10 x 10 beforehand tells whether the activation code ran.
            for (CVDockablePaneBase* pane : {w.panes->GetFilterPane(), w.panes->GetDetailsPane()})
                pane->SetMinSize(CSize(10, 10));
            w.updateActivation(true);
            EXPECT_TRUE(w.activated()) << w.name << round;
            for (CVDockablePaneBase* pane : {w.panes->GetFilterPane(), w.panes->GetDetailsPane()}) {
                CSize minimum;
                pane->GetMinSize(minimum);
                EXPECT_EQ(minimum, CSize(180, 80)) << w.name << round;
            }
            // Shown again: nothing changes.
            w.panes->GetFilterPane()->SetMinSize(CSize(10, 10));
            // A second true without a false in between must leave the probe at 10 x 10, since only
            // the change from hidden to shown acts.
            w.updateActivation(true);
            CSize minimum;
            w.panes->GetFilterPane()->GetMinSize(minimum);
            EXPECT_EQ(minimum, CSize(10, 10)) << w.name << round;
            w.updateActivation(false);
            EXPECT_FALSE(w.activated()) << w.name << round;
        }
    }
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(DeployTaskFramesTest, TheRunningWindowSearchesAgentsOnlyThroughItsShownPane)
{
    CVDeployTasksRunningViewFilter* agents = running->GetViewFilter();
    ASSERT_NE(agents, nullptr);
    // Never shown: the registry is asked, the pane is left alone.
    running->SearchForRunningDeployAgents(true);
    // The window has not been activated yet, so the call above must not have started a search in
    // its pane.
    EXPECT_FALSE(agents->IsSearchRunning());
    // Shown with the flag set: each showing searches.
    running->SetSearchOnActivation(true);
    running->UpdateActivation(true);
    EXPECT_TRUE(agents->IsSearchRunning());
    // While it runs the search button is disabled.
    CMFCToolBar* toolBar = running->GetFrameInner()->GetToolBar();
    // Button states are refreshed by command updates, which MFC normally runs when idle. The test
    // asks for one by hand, so the style read next reflects the running search.
    toolBar->OnUpdateCmdUI(running->GetFrameInner(), TRUE);
    EXPECT_NE(toolBar->GetButtonStyle(toolBar->CommandToIndex(kIdSearch)) & TBBS_DISABLED, 0u);
}

} // namespace
