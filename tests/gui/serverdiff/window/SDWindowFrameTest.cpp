/*
 * Opens the window and checks what a user meets: title, tabs, position, tool bar, options pane,
 * closing and the F5 and F6 keys. The fixture class reads button states and tips, and it can make
 * the window busy without any kind by parking a thread in the run rendezvous. Button states are
 * refreshed by an update pass, so the tests call UpdateToolBar after a change and before they read
 * them. The key test uses real runs of test kinds instead, held at the closed gate.
 */
#include "SDWindowFixture.h"

#include "gui/platform/ui/BarDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/WindowDefs.h"

#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace kez::serverdiff::test {

namespace {

std::wstring Text(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

class SDWindowFrameTest : public SDWindowTest
{
protected:
    // Runs the command update at once instead of waiting for the idle loop. FALSE keeps buttons
    // without a handler from being disabled.
    void UpdateToolBar() { toolBar->OnUpdateCmdUI(window->GetFrameInner(), FALSE); }
    UINT ButtonStyle(UINT id)
    {
        const int index = toolBar->CommandToIndex(id);
        // An id that is not on the bar gives style 0, so Disabled() answers false for it as well.
        // A false there doesn't prove that the button exists.
        return index < 0 ? 0 : toolBar->GetButtonStyle(index);
    }
    bool Disabled(UINT id) { return (ButtonStyle(id) & TBBS_DISABLED) != 0; }
    std::wstring Tip(UINT id)
    {
        // A bare button that carries only the id: its text is empty, so a tip has to come from the
        // frame's own lookup by id.
        CMFCToolBarButton button(id, -1, L"");
        std::wstring text;
        return window->GetFrameInner()->GetToolbarButtonToolTipText(&button, text) ? text : L"<none>";
    }
    // A thread in the run rendezvous that stays alive until the test lets it go.
    void HoldRunThread()
    {
        // Manual reset and not signalled, so the thread blocks from its start until
        // ReleaseRunThread sets the event.
        m_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(
            window->GetRunRendezVous()->AddThread(&Hold, false, reinterpret_cast<DWORD_PTR>(m_release), "hold"));
        ASSERT_TRUE(window->IsRunning());
    }
    void ReleaseRunThread()
    {
        ::SetEvent(m_release);
        // The order matters: the thread waits on m_release, so the handle may be closed only after
        // the thread has ended. The wait runs the message loop, which lets the window handle
        // events meanwhile.
        ASSERT_TRUE(Until([this] { return !window->IsRunning(); }));
        window->GetRunRendezVous()->RemoveAllThreads();
        ::CloseHandle(m_release);
        m_release = nullptr;
    }

private:
    // Waits for its own event only and ignores the stop event, so cancelling doesn't end it. A
    // test that calls HoldRunThread must call ReleaseRunThread before the window can close.
    static unsigned Hold(void* record)
    {
        auto* thread = static_cast<RendezVous::CBaseThread*>(record);
        ::WaitForSingleObject(reinterpret_cast<HANDLE>(thread->GetParam()), INFINITE);
        return 0;
    }
    HANDLE m_release = nullptr;
};

} // namespace

TEST_F(SDWindowFrameTest, OpensOnceWithItsTabsAndIsBroughtBack)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Text(*window), L"Server diff");
    // This style gives the window a taskbar button although it has an owner.
    EXPECT_NE(window->GetExStyle() & WS_EX_APPWINDOW, 0U);
    ASSERT_NE(window->GetMainWindowWidget(), nullptr);
    EXPECT_EQ(window->GetMainWindowWidget()->minimumSize(), QSize(600, 600));
    ASSERT_NE(window->GetOptionsPane(), nullptr);
    EXPECT_EQ(Text(*window->GetOptionsPane()), L"Options");
    EXPECT_NE(window->GetOptionsView(), nullptr);
    ASSERT_NE(window->GetFrameInner(), nullptr);
    EXPECT_EQ(window->GetFrameInner()->GetpServerDiffFrameI(), window);

    // The position in this list is the kind number. Tab i and GetPaneText(i) must both give entry
    // i, so a reordered tab fails here.
    const std::vector<std::wstring> texts = {L"Files",        L"Folders",           L"Keywords",
                                             L"Deploy tasks", L"Kez user settings", L"Kez VR Studio Setups",
                                             L"Add-ons",      L"Assigned add-ons"};
    ASSERT_EQ(view->GetTabCtrl().GetItemCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(TabText(i), texts[static_cast<std::size_t>(i)]);
        EXPECT_EQ(CServerDiffView::GetPaneText(static_cast<std::uint32_t>(i)), texts[static_cast<std::size_t>(i)]);
        // No kind has a test frame here: every tab frame exists without a kind frame.
        ASSERT_NE(view->GetpTabFrame(i), nullptr);
        EXPECT_EQ(view->GetpTabFrame(i)->GetKindFrame(), nullptr);
        COLORREF color = 0;
        // False means that the tab sets no colour of its own and keeps the normal one.
        EXPECT_FALSE(view->GetTabCtrl().GetItemTextColor(i, color));
    }
    // 8 is the first number past the eight kinds and gets the fallback text.
    EXPECT_EQ(CServerDiffView::GetPaneText(8), L"Unknown");
    EXPECT_EQ(view->GetTabCtrl().GetCurSel(), 0);
    EXPECT_EQ(view->GetCurrentTab(), 0);

    // A second Display makes no second window; a minimised one is restored.
    CServerDiffFrame* first = window;
    CServerDiffFrame::Display(nullptr);
    EXPECT_EQ(CServerDiffFrame::FindOpen(), first);
    EXPECT_EQ(CVWindowsManager::GetManagedWindows().count(718), 1U);
    window->GetMainWindowWidget()->setWindowState(Qt::WindowMinimized);
    // The window state changes through the event loop, so both the minimising and the restoring
    // are waited for.
    ASSERT_TRUE(Until([&] { return window->IsIconic() != FALSE; }));
    CServerDiffFrame::Display(nullptr);
    EXPECT_TRUE(Until([&] { return window->IsIconic() == FALSE; }));
    EXPECT_EQ(CServerDiffFrame::FindOpen(), first);
}

TEST_F(SDWindowFrameTest, FirstOpeningSitsBelowAndRightOfItsParent)
{
    // Frames delete themselves with their windows.
    auto* parentFrame = new CFrameWnd;
    CFrameWnd& parent = *parentFrame;
    ASSERT_TRUE(parent.Create(nullptr, L"parent", WS_OVERLAPPEDWINDOW, CRect(100, 50, 700, 450)));
    parent.ShowWindow(SW_SHOW);
    RECT parentRect{};
    parent.GetWindowRect(&parentRect);
    // Called directly because Open() passes no parent. The position is the default one only
    // because SetUp has removed the stored frame state.
    CServerDiffFrame::Display(&parent);
    window = CServerDiffFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    // Its own taskbar entry: a top-level widget without a Qt parent, still owned.
    EXPECT_EQ(window->GetWidget()->parentWidget(), nullptr);
    EXPECT_TRUE(window->GetWidget()->isWindow());
    EXPECT_EQ(window->GetParent(), &parent);
    // Moved right and down by a caption and a sizing frame, at its default size, as far as the
    // work area holds it with its decoration.
    const RECT expected = CServerDiffFrame::GetDefaultRect(&parent);
    QMainWindow* widget = window->GetMainWindowWidget();
    const QRect area = widget->screen()->availableGeometry();
    // Title bar and borders together. With a work area of 1920 x 1040 and a decoration of 16 x 39
    // the default 1200 x 800 fits. With 1024 x 768 the expected size shrinks to 1008 x 729.
    const QSize decoration = widget->frameGeometry().size() - widget->size();
    const int width = std::min(1200, area.width() - decoration.width());
    const int height = std::min(800, area.height() - decoration.height());
    EXPECT_EQ(expected.right - expected.left, width);
    EXPECT_EQ(expected.bottom - expected.top, height);
    // The shift is checked only at full size, where it must be the same to the right and down: a
    // parent at (100, 50) and a shift of 30 give (130, 80).
    if (width == 1200 && height == 800) {
        const int offset = expected.left - parentRect.left;
        EXPECT_GT(offset, 0);
        EXPECT_EQ(expected.top, parentRect.top + offset);
    }
    // The frame's own geometry; its window rectangle adds the border.
    EXPECT_EQ(widget->geometry(), QRect(expected.left, expected.top, width, height));
    // Checked with the decoration, so the title bar and borders must lie inside the work area too.
    EXPECT_TRUE(area.contains(widget->frameGeometry()));
    EXPECT_TRUE(widget->frameGeometry().intersects(parent.GetWidget()->frameGeometry()));
    // The owned window goes before its owner. TearDown then finds no open window and skips its own
    // closing.
    window->DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(SDWindowFrameTest, ToolBarTextsTipsAndEnablingFollowTheRunKind)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(toolBar->GetDiffAllText(), L"Diff all!");
    EXPECT_EQ(toolBar->GetDiffSelectedText(), L"Diff selected!");
    UpdateToolBar();
    EXPECT_FALSE(Disabled(kIdPbDiffAll));
    EXPECT_FALSE(Disabled(kIdPbDiffSelected));
    EXPECT_EQ(Tip(kIdPbDiffAll), L"Diff all!\tF5");
    EXPECT_EQ(Tip(kIdPbDiffSelected), L"Diff selected!\tF6");
    // An id without a tip makes the lookup return false, which shows as the marker.
    EXPECT_EQ(Tip(1), L"<none>");

    struct SCase
    {
        const char* name;
        bool all;
        std::wstring diffAll, diffSelected, tipAll, tipSelected;
        bool allDisabled, selectedDisabled;
    };
    // The button that did not start the run becomes the cancel button. While "Diff all" runs,
    // "Diff selected" reads "Cancel", stays enabled and has the tip "Cancel diff all!", and "Diff
    // all" itself is disabled. The second case is the mirror image.
    const SCase cases[] = {
        {"Diff all runs", true, L"Diff all!", L"Cancel", L"Diff all!\tF5", L"Cancel diff all!", true, false},
        {"Diff selected runs", false, L"Cancel", L"Diff selected!", L"Cancel diff selected!", L"Diff selected!\tF6",
         false, true},
    };
    for (const SCase& c : cases) {
        // No run is started: setting the text to "Cancel" is enough to move tips and enabling,
        // since they follow from the button texts.
        if (c.all)
            toolBar->SetDiffSelectedText(kTextCancel);
        else
            toolBar->SetDiffAllText(kTextCancel);
        UpdateToolBar();
        EXPECT_EQ(toolBar->GetDiffAllText(), c.diffAll) << c.name;
        EXPECT_EQ(toolBar->GetDiffSelectedText(), c.diffSelected) << c.name;
        EXPECT_EQ(Tip(kIdPbDiffAll), c.tipAll) << c.name;
        EXPECT_EQ(Tip(kIdPbDiffSelected), c.tipSelected) << c.name;
        EXPECT_EQ(Disabled(kIdPbDiffAll), c.allDisabled) << c.name;
        EXPECT_EQ(Disabled(kIdPbDiffSelected), c.selectedDisabled) << c.name;
        // The end of a run puts back the text of the button that read "Cancel".
        window->OnDiffFinished(1, 0);
        EXPECT_EQ(toolBar->GetDiffAllText(), L"Diff all!") << c.name;
        EXPECT_EQ(toolBar->GetDiffSelectedText(), L"Diff selected!") << c.name;
    }
    // "Cancel" is compared exactly.
    toolBar->SetDiffSelectedText(L"cancel");
    EXPECT_FALSE(toolBar->IsDiffSelectedCancel());
    toolBar->SetDiffSelectedText(kTextDiffSelected);
    // Pins the count at zero first, so the single report below can only come from the call with
    // bad parameters.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U) << Reports();
    // Bad parameters of the end message are reported and handled all the same.
    window->OnDiffFinished(0, 0);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1U);
    // The report was expected, so it is dropped and doesn't count against later checks.
    KezDebug::GetRecordingErrorReportUi().Reset();
}

TEST_F(SDWindowFrameTest, OptionsToggleFollowsThePane)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CVServerDiffOptionsPane* pane = window->GetOptionsPane();
    ASSERT_NE(pane, nullptr);
    UpdateToolBar();
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_TRUE(toolBar->IsOptionsChecked());
    EXPECT_EQ(Tip(kIdPbOptions), L"Hide options");
    // Calls the command handler itself. It hides the pane, and the button's check mark is read
    // only after the update pass that follows.
    window->GetFrameInner()->OnCommandPbOptions();
    UpdateToolBar();
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_FALSE(toolBar->IsOptionsChecked());
    EXPECT_EQ(Tip(kIdPbOptions), L"Show options");
    // Shown again by the pane itself: the toggle follows at the next update.
    pane->ShowPane(TRUE, FALSE, TRUE);
    UpdateToolBar();
    EXPECT_TRUE(toolBar->IsOptionsChecked());
}

TEST_F(SDWindowFrameTest, CloseGuardKeepsARunningWindowOpen)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // One live thread in the run rendezvous is enough to make the window busy; no kind takes part.
    ASSERT_NO_FATAL_FAILURE(HoldRunThread());
    EXPECT_TRUE(window->IsDiffBusy());
    boxes.Clear();
    EXPECT_FALSE(window->CanClose());
    ASSERT_EQ(boxes.Count(), 1U);
    const std::wstring text = boxes.Boxes().front().text;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with this text".
    EXPECT_EQ(text.rfind(L"A server diff is still executing!\nPlease cancel this one first or wait until it's "
                         L"finished\nand then try again to exit '",
                         0),
              0U)
        << std::string(text.begin(), text.end());
    // Only the end is checked, so the name between the quotes is left open.
    EXPECT_EQ(text.substr(text.size() - 2), L"'.");
    // Neither the close command nor Esc closes it.
    window->OnClose();
    QTest::keyClick(view->GetWidget(), Qt::Key_Escape);
    // One box each for CanClose, OnClose and Esc, which shows that all three ways go through the
    // same guard.
    EXPECT_EQ(boxes.Count(), 3U);
    EXPECT_EQ(CServerDiffFrame::FindOpen(), window);
    ASSERT_NO_FATAL_FAILURE(ReleaseRunThread());
    EXPECT_TRUE(window->CanClose());
    // Esc closes the idle window.
    QTest::keyClick(view->GetWidget(), Qt::Key_Escape);
    EXPECT_EQ(CServerDiffFrame::FindOpen(), nullptr);
    // The window is gone, so the member must not keep pointing at it.
    window = nullptr;
}

TEST_F(SDWindowFrameTest, F5AndF6StartRunsOnlyWithoutModifiersAndWhileIdle)
{
    // Two kinds far apart tell the keys apart: F5 runs all kinds and begins with 0, while F6 runs
    // the selected tab, 7. The gate is closed before the window opens, so a run stays at its first
    // kind.
    UseTestKinds({0, 7});
    ::ResetEvent(KindGate());
    ASSERT_NO_FATAL_FAILURE(Open());
    struct SCase
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* started;
    };
    const SCase cases[] = {
        {"F5", Qt::Key_F5, Qt::NoModifier, "start 0"},
        {"F6", Qt::Key_F6, Qt::NoModifier, "start 7"},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, nullptr},
        {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, nullptr},
        {"Alt+F6", Qt::Key_F6, Qt::AltModifier, nullptr},
        {"Ctrl+Shift+F6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
    };
    for (const SCase& c : cases) {
        KindLog().Clear();
        // A run's view follows its kinds: the tab of Diff selected is chosen again.
        view->OnSelchangeTabCtrl(7);
        QTest::keyClick(view->GetWidget(), c.key, c.modifiers);
        // No expected entry means that the key must start nothing. The gate doesn't matter then,
        // and the next case can follow at once.
        if (!c.started) {
            EXPECT_FALSE(window->IsRunning()) << c.name;
            continue;
        }
        ASSERT_TRUE(Until([] { return !KindLog().Events().empty(); })) << c.name;
        EXPECT_EQ(KindLog().Events().front(), c.started) << c.name;
        // While busy, F5 and F6 start nothing.
        QTest::keyClick(view->GetWidget(), Qt::Key_F5);
        QTest::keyClick(view->GetWidget(), Qt::Key_F6);
        // Still one entry: the closed gate keeps the F5 run from reaching kind 7, so a second
        // entry could come only from the extra key presses.
        EXPECT_EQ(KindLog().Events().size(), 1U) << c.name;
        ::SetEvent(KindGate());
        // With the gate open the run goes on to its end. It is closed again only when all threads
        // are gone, or the rest of this run would be caught by it.
        ASSERT_TRUE(UntilIdle()) << c.name;
        ::ResetEvent(KindGate());
    }
}

} // namespace kez::serverdiff::test
