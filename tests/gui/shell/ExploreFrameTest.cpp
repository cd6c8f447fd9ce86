/*
 * Drives the explore frame inside a real main frame and checks its tooltips, its command routing
 * and what happens when panes go. ExploreFrameTest loads the main frame and takes the explore
 * frame and its panes manager from it, so both pointers are good only while that frame lives.
 * Tests set the state through the helpers, which change panes, toolbar buttons, the layout name or
 * a fake search, and then ask the frame. The routing test works without the fixture, because its
 * own toolbar has to be in place before the main frame loads.
 */
#include "gui/shell/frame/ExploreFrame.h"
#include "FakeExploreSearch.h"
#include "PaneTestClasses.h"

#include "gui/platform/ui/CmdUI.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using kez::ui::test::RunLoopUntil;

namespace {

class CNamedLayout : public kez::shell::ILayoutManagerAccess
{
public:
    // The only answer that matters here; it is read from the public field, so a test can rename
    // the layout at any moment. The other methods just refuse.
    std::wstring GetCurrentLayoutName() const override { return current; }
    bool IsLayoutLocked(const std::wstring&) const override { return false; }
    bool SetCurrentLayout(const std::wstring&, bool) override { return false; }
    bool ExistsLayout(const std::wstring&) const override { return false; }
    bool SaveLayoutAs(const std::wstring&, bool, bool) override { return false; }

    std::wstring current;
};

class ExploreFrameTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        // Keeps reported errors from being echoed during the test; TearDown turns the echo on
        // again.
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        frame->ShowWindow(SW_SHOW);
        // Borrowed from the main frame, as is the manager below; neither is freed here.
        explore = frame->GetExploreFrame();
        ASSERT_NE(explore, nullptr);
        manager = CVExploreFrame::GetExplorePanesManager(explore);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // The installed object is a member of this fixture, so the previous one must be back
        // before the fixture goes. The flag and the search are reset too, because one test calls
        // TearDown and SetUp in a loop.
        if (layoutsInstalled)
            kez::shell::SetLayoutManagerAccess(previousLayouts);
        search.reset();
        layoutsInstalled = false;
        if (frame)
            frame->DestroyWindow();
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    void UseLayout(const wchar_t* name)
    {
        layouts.current = name;
        // Installing twice would return our own object as the previous one, and TearDown would
        // then leave a pointer to a fixture that is gone.
        if (!layoutsInstalled)
            previousLayouts = kez::shell::SetLayoutManagerAccess(&layouts);
        layoutsInstalled = true;
    }
    void UseSearch(bool form, bool running)
    {
        // The fake is made once; later calls change its two flags and leave its count of stops
        // alone.
        if (!search)
            search.emplace();
        search->form = form;
        search->running = running;
    }
    // Shows or hides the pane and checks that it took the state.
    void ShowPane(unsigned key, bool show)
    {
        CVDockablePaneBase* pane = explore->GetPanesManager()->GetPane(key);
        // A failed ASSERT returns from this helper only, so a caller that must not go on wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(pane, nullptr);
        pane->ShowPane(show ? TRUE : FALSE, FALSE, TRUE);
        ASSERT_EQ(pane->IsVisible() != FALSE, show) << "pane " << key;
    }
    // Sets the check of the folders-and-files toolbar's button; removes it with -1.
    void SetFoldersAndFilesButton(UINT id, int checked)
    {
        CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBarFoldersAndFiles(manager);
        ASSERT_NE(toolBar, nullptr);
        const int index = toolBar->CommandToIndex(id);
        ASSERT_GE(index, 0);
        // Removing the button lets a test see which tip the frame falls back on when there is no
        // state to read.
        if (checked < 0) {
            ASSERT_TRUE(toolBar->RemoveButton(index));
            return;
        }
        // The checked bit is cleared first and added back on request, so the other style bits
        // survive.
        const UINT style = toolBar->GetButtonStyle(index) & ~TBBS_CHECKED;
        toolBar->SetButtonStyle(index, checked ? (style | TBBS_CHECKED) : style);
    }

    CMainFrame* frame = nullptr;
    CVExploreFrame* explore = nullptr;
    CVExploreDockablePanesManager* manager = nullptr;
    CNamedLayout layouts;
    std::optional<kez::test::FakeExploreSearch> search;
    // What UseLayout replaced; meaningful only while layoutsInstalled is true, since null may be a
    // valid previous value.
    kez::shell::ILayoutManagerAccess* previousLayouts = nullptr;
    bool layoutsInstalled = false;
};

TEST_F(ExploreFrameTest, ToolTipsFollowTheStateOfPanesBarsLayoutAndSearch)
{
    using Setup = std::function<void(ExploreFrameTest&)>;
    struct Case
    {
        const char* name;
        UINT id;
        Setup setup;
        // Null: the frame gives no tip of its own.
        const wchar_t* tip;
    };
    // For tips that do not depend on any state, and for the defaults of a freshly loaded frame.
    const Setup none = [](ExploreFrameTest&) {};
    // A tip names what a click would do, so a shown pane gives "Hide" and a checked icon view
    // gives "Display details". The two toolbar buttons fall back differently when removed:
    // projects and folders answers as if checked, the view type as if unchecked. A search counts
    // as running only with a form, so the running flag alone still gives "Start search".
    const Case cases[] = {
        {"tree shown", 33413, [](ExploreFrameTest& t) { t.ShowPane(IDP_EXPLORE_SERVERS_AND_FOLDERS, true); },
         L"Hide servers and folders"},
        {"tree hidden", 33413, [](ExploreFrameTest& t) { t.ShowPane(IDP_EXPLORE_SERVERS_AND_FOLDERS, false); },
         L"Show servers and folders"},
        {"search shown", 33524, [](ExploreFrameTest& t) { t.ShowPane(IDP_EXPLORE_SEARCH, true); }, L"Hide search"},
        {"search hidden", 33524, [](ExploreFrameTest& t) { t.ShowPane(IDP_EXPLORE_SEARCH, false); }, L"Show search"},
        {"add-ons shown", 33525, [](ExploreFrameTest& t) { t.ShowPane(IDP_EXPLORE_ADDONS, true); }, L"Hide add-ons"},
        {"add-ons hidden", 33525, [](ExploreFrameTest& t) { t.ShowPane(IDP_EXPLORE_ADDONS, false); }, L"Show add-ons"},
        {"projects and folders shown", 33420, [](ExploreFrameTest& t) { t.SetFoldersAndFilesButton(33420, 1); },
         L"Hide projects and folders"},
        {"projects and folders left out", 33420, [](ExploreFrameTest& t) { t.SetFoldersAndFilesButton(33420, 0); },
         L"Show projects and folders"},
        {"projects and folders without button", 33420,
         [](ExploreFrameTest& t) { t.SetFoldersAndFilesButton(33420, -1); }, L"Hide projects and folders"},
        {"icon view", 33421, [](ExploreFrameTest& t) { t.SetFoldersAndFilesButton(33421, 1); }, L"Display details"},
        {"details view", 33421, [](ExploreFrameTest& t) { t.SetFoldersAndFilesButton(33421, 0); }, L"Display icons"},
        {"view type without button", 33421, [](ExploreFrameTest& t) { t.SetFoldersAndFilesButton(33421, -1); },
         L"Display icons"},
        {"default layout", 33424, none, L"Save current layout 'System-Default'"},
        {"named layout", 33424, [](ExploreFrameTest& t) { t.UseLayout(L"Review"); }, L"Save current layout 'Review'"},
        {"clean layout", 33424, [](ExploreFrameTest& t) { t.UseLayout(L"System-Clean"); },
         L"Save current layout 'System-Clean'"},
        {"layout saved as", 33425, [](ExploreFrameTest& t) { t.UseLayout(L"Review"); },
         L"Save current layout 'Review' under a different name"},
        {"no search form", 33679, none, L"Start search"},
        {"no form, flag set", 33679, [](ExploreFrameTest& t) { t.UseSearch(false, true); }, L"Start search"},
        {"form idle", 33679, [](ExploreFrameTest& t) { t.UseSearch(true, false); }, L"Start search"},
        {"form searching", 33679, [](ExploreFrameTest& t) { t.UseSearch(true, true); }, L"Cancel search"},
        {"one level up", 33414, none, L"One level up"},
        {"address label", 33415, none, L"Select or type an address to go to"},
        {"go to address", 33417, none, L"Go to address"},
        {"object type label", 33418, none, L"Select an object type to show"},
        {"layout label", 33422, none, L"Select a layout to load"},
        {"quick search label", 33676, none, L"Quick search"},
        {"quick search server", 33677, none, L"Select a server where you want to search in"},
        {"quick search text", 33678, none, L"Enter freetext search string here"},
        {"address combo", 33416, none, nullptr},
        {"object type combo", 33419, none, nullptr},
        {"layout combo", 33423, none, nullptr},
        {"hidden main button", 33526, none, nullptr},
        {"no command", 0, none, nullptr},
        {"unknown command", 33680, none, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh frame, since a removed button, a hidden pane or an installed
        // layout would otherwise leak into the next. The frame of the last case is left to the
        // regular TearDown.
        TearDown();
        SetUp();
        c.setup(*this);
        // This button is in no toolbar, so the tip has to follow from its command id and the state
        // of the frame.
        CMFCToolBarButton button(c.id, -1);
        // A marker value: when the frame has no tip it must return FALSE and also leave the
        // caller's text as it was.
        std::wstring text = L"untouched";
        const BOOL answered = explore->GetToolbarButtonToolTipText(&button, text);
        if (c.tip) {
            EXPECT_TRUE(answered);
            EXPECT_EQ(text, c.tip);
        } else {
            EXPECT_FALSE(answered);
            EXPECT_EQ(text, L"untouched");
        }
    }
    std::wstring text;
    EXPECT_FALSE(explore->GetToolbarButtonToolTipText(nullptr, text));
}

TEST_F(ExploreFrameTest, TheShownTipChangesWithThePaneAndTheLayout)
{
    CMFCToolBar* main = CVExploreDockablePanesManager::GetToolBarMain(manager);
    CMFCToolBar* layout = CVExploreDockablePanesManager::GetToolBarLayout(manager);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(layout, nullptr);
    // The tips are asked for over the buttons' widgets, so the event loop runs until the toolbar
    // is really visible.
    ASSERT_TRUE(RunLoopUntil([&] { return main->GetToolBarWidget()->isVisible(); }, 2000));
    // Sends a tooltip event straight to the widget of the button, as hovering would, and returns
    // the text the toolbar then shows. A missing button or widget gives "no button", which fails
    // the comparison with a readable message instead of crashing.
    const auto tipOver = [](CMFCToolBar* toolBar, UINT id) {
        CMFCToolBarButton* button = toolBar->GetButton(toolBar->CommandToIndex(id));
        QWidget* widget = button ? toolBar->GetToolBarWidget()->widgetForAction(button->GetAction()) : nullptr;
        if (!widget)
            return std::wstring(L"no button");
        QHelpEvent event(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
        QApplication::sendEvent(widget, &event);
        return toolBar->GetShownToolTipText();
    };

    ShowPane(IDP_EXPLORE_ADDONS, true);
    EXPECT_EQ(tipOver(main, ID_EXPLORE_TOGGLE_ADDONS), L"Hide add-ons");
    // Nothing tells the toolbar about the change, so the second tip is right only if the text is
    // worked out anew for each event.
    explore->TogglePane(IDP_EXPLORE_ADDONS);
    EXPECT_EQ(tipOver(main, ID_EXPLORE_TOGGLE_ADDONS), L"Show add-ons");

    EXPECT_EQ(tipOver(layout, ID_EXPLORE_SAVE_LAYOUT), L"Save current layout 'System-Default'");
    UseLayout(L"Evening");
    EXPECT_EQ(tipOver(layout, ID_EXPLORE_SAVE_LAYOUT), L"Save current layout 'Evening'");
    // Changes the name without installing the object again, which proves that the name is read
    // when the tip is shown.
    layouts.current = L"Morning";
    EXPECT_EQ(tipOver(layout, ID_EXPLORE_SAVE_LAYOUT_AS), L"Save current layout 'Morning' under a different name");
}

} // namespace

namespace {

// A folders-and-files toolbar that counts its own command and decides its button's state.
class CCountingToolBar : public CFMFCToolBar
{
public:
    int commands = 0;
    // Read by the update handler each time it is asked, so a test can switch the command off
    // between two messages.
    bool enable = true;

protected:
    void OnProjectsAndFolders() { ++commands; }
    // The routing asks this before it carries out the command; with enable false the count in
    // commands must not move.
    void OnUpdateProjectsAndFolders(CCmdUI* pCmdUI) { pCmdUI->Enable(enable ? TRUE : FALSE); }

    DECLARE_MESSAGE_MAP()
};

// Names CFMFCToolBar as the base map, so commands other than the one below are still looked up
// there.
BEGIN_MESSAGE_MAP(CCountingToolBar, CFMFCToolBar)
ON_COMMAND(ID_EXPLORE_PROJECTS_AND_FOLDERS, &CCountingToolBar::OnProjectsAndFolders)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_PROJECTS_AND_FOLDERS, &CCountingToolBar::OnUpdateProjectsAndFolders)
END_MESSAGE_MAP()

class CCountingExploreWindows : public kez::shell::IExploreWindows
{
public:
    // Puts itself in place for its lifetime and the destructor restores the former object, so it
    // must outlive the loading of the frame.
    CCountingExploreWindows() { m_previous = kez::shell::SetExploreWindows(this); }
    ~CCountingExploreWindows() override { kez::shell::SetExploreWindows(m_previous); }
    const CRuntimeClass* GetViewClass(kez::shell::EExploreView) override { return nullptr; }
    CMFCToolBar* NewToolBar(UINT toolBarId) override
    {
        // Only the folders-and-files toolbar is replaced; null for the others leaves the frame to
        // load without a toolbar from here.
        if (toolBarId != IDT_EXPLORE_FOLDERS_AND_FILES)
            return nullptr;
        made = new CCountingToolBar;
        return made;
    }

    // Borrowed and not deleted here. The test reads it only before it destroys the frame.
    CCountingToolBar* made = nullptr;

private:
    kez::shell::IExploreWindows* m_previous = nullptr;
};

TEST(ExploreFrameRouting, TheToolBarsCarryOutAndUpdateTheirOwnCommands)
{
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    // Must exist before LoadMainFrame, because the toolbar is requested during loading. It leaves
    // scope after the frame has been destroyed.
    CCountingExploreWindows windows;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    CVExploreFrame* explore = frame->GetExploreFrame();
    ASSERT_NE(explore, nullptr);
    ASSERT_NE(windows.made, nullptr);

    // SendMessage returns after the handler has run, so the count can be checked at once. The
    // message goes to the explore frame, yet the toolbar's handler has to be the one that counts
    // it.
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_PROJECTS_AND_FOLDERS, 0);
    EXPECT_EQ(windows.made->commands, 1);
    // A command its toolbar disables is not carried out.
    windows.made->enable = false;
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_PROJECTS_AND_FOLDERS, 0);
    EXPECT_EQ(windows.made->commands, 1);
    // Commands of no toolbar find no handler.
    EXPECT_FALSE(explore->OnCmdMsg(ID_EXPLORE_SAVE_LAYOUT, CN_COMMAND, nullptr, nullptr));
    frame->DestroyWindow();
    KezDebug::GetRecordingErrorReportUi().SetEcho(true);
}

} // namespace

namespace {

// A running search stops once the search pane goes while no result pane shows it.
TEST_F(ExploreFrameTest, HidingTheSearchPaneStopsASearchNoResultPaneShows)
{
    struct SCase
    {
        const char* name;
        bool running;
        bool resultShown;
        int stops;
    };
    const SCase cases[] = {
        {"running, no result pane", true, false, 1},
        {"running, the result pane shown", true, true, 0},
        {"no search running", false, false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseSearch(true, c.running);
        // The cases share one frame and one fake, so the count starts again from zero for each.
        search->stops = 0;
        // The result pane is set first because its state decides whether hiding the search pane
        // stops the search.
        ASSERT_NO_FATAL_FAILURE(ShowPane(IDP_EXPLORE_SEARCH_RESULT_MAIN, c.resultShown));
        ASSERT_NO_FATAL_FAILURE(ShowPane(IDP_EXPLORE_SEARCH, true));
        // Reports the pane as shown, so that the later call sees it go from shown to hidden. Being
        // shown must not stop anything, even with a search running.
        explore->NotifySearchPaneVisibility();
        EXPECT_EQ(search->stops, 0);
        ASSERT_NO_FATAL_FAILURE(ShowPane(IDP_EXPLORE_SEARCH, false));
        explore->NotifySearchPaneVisibility();
        // With a search running and no result pane the count goes from 0 to 1; a shown result pane
        // or an idle search keeps it at 0.
        EXPECT_EQ(search->stops, c.stops);
        // Staying hidden stops nothing more.
        explore->NotifySearchPaneVisibility();
        EXPECT_EQ(search->stops, c.stops);
    }
}

// A per-server search-result pane the frame still keeps is deleted with the frame.
TEST_F(ExploreFrameTest, PerServerResultPanesGoWithTheFrame)
{
    using kez::shell::test::CTestPane;
    // A static count shared by all tests that use this pane class, so it is cleared first.
    CTestPane::deleted = 0;
    // The manager takes the pane from here on; the test never deletes it and checks only that the
    // frame's end does.
    ASSERT_TRUE(explore->GetSearchResultsServerManager().AddPane(IDP_EXPLORE_SEARCH_RESULT_SERVER_BASE + 7,
                                                                 new CTestPane("server 7")));
    frame->DestroyWindow();
    // Keeps TearDown from destroying the same frame a second time.
    frame = nullptr;
    EXPECT_EQ(CTestPane::deleted, 1);
}

} // namespace
