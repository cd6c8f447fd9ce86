#include "gui/archiveswindow/ArchivesFrame.h"

#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetHeader.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/archiveswindow/ArchivesPanes.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewDetails.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

using namespace kez::archiveswindow;
using kez::shell::kIdToggleDetailsPane;
using kez::shell::kIdToggleFilterPane;
using kez::shell::kIdToggleStatusBar;
using kez::shell::kIdToggleToolBar;

namespace {

// The archives window with its switch's work on the archive tree counted.
class CCountingArchivesFrame : public CVArchivesFrame
{
public:
    int switchedOn = 0;
    int switchedOff = 0;

protected:
    void OnSwitchedOn(CVArchivesViewFilter& tree) override
    {
        ++switchedOn;
        CVArchivesFrame::OnSwitchedOn(tree);
    }
    void OnSwitchedOff(CVArchivesViewFilter& tree) override
    {
        ++switchedOff;
        CVArchivesFrame::OnSwitchedOff(tree);
    }
};

const std::wstring& SearchHistoryKey()
{
    static const std::wstring key = GetRegistryRootKeyPath() + L"\\settings\\archives\\lru_freetextsearches";
    return key;
}

class ArchivesFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CRegistryUtilityCU(SearchHistoryKey()).DeleteSubKey(false, false);
        frame = new CCountingArchivesFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr,
                                  0, nullptr));
        frame->ShowWindow(SW_SHOW);
        inner = frame->GetArchivesInnerFrame();
        ASSERT_NE(inner, nullptr);
        bars = inner->GetBarsManager();
        ASSERT_NE(bars, nullptr);
        types = frame->GetObjectTypeToolBar();
        ASSERT_NE(types, nullptr);
        mainToolBar = inner->GetToolBar();
        ASSERT_NE(mainToolBar, nullptr);
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();
        if (CVArchivesInterface* door = CVArchivesInterface::PeekInstance())
            door->Shutdown();
    }

    CVDockablePaneBase* Pane(unsigned id) { return frame->GetArchivesPane(id); }
    bool PartVisible(UINT command)
    {
        switch (command) {
        case kIdToggleSearchPane:
            return frame->IsSearchPaneVisible();
        case kIdToggleFilterPane:
            return inner->IsFilterPaneVisible();
        case kIdToggleDetailsPane:
            return inner->IsDetailsPaneVisible();
        case kIdToggleToolBar:
            return inner->IsToolBarVisible();
        default:
            return inner->IsStatusBarVisible();
        }
    }
    std::wstring ToolTip(CMFCToolBar* toolBar, UINT id)
    {
        CMFCToolBarButton* button = toolBar->GetButton(toolBar->CommandToIndex(id));
        std::wstring text;
        if (!button || !inner->GetToolbarButtonToolTipText(button, text))
            return L"none";
        return text;
    }
    // The button as "[x]" when pressed, "[-]" when disabled, then its text.
    std::wstring ButtonState(CMFCToolBar* toolBar, UINT id)
    {
        const int index = toolBar->CommandToIndex(id);
        const UINT style = toolBar->GetButtonStyle(index);
        return std::wstring((style & TBBS_CHECKED) ? L"[x]" : L"") + ((style & TBBS_DISABLED) ? L"[-]" : L"") +
               toolBar->GetButtonText(index);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        CVArchivesView* list = frame->GetContentView();
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list->GetWidget(), key, modifiers);
    }
    std::vector<std::wstring> ComboTexts()
    {
        std::vector<std::wstring> texts;
        CVToolBarComboBoxButtonObjectTypes* combo = types->GetObjectTypeComboButton();
        for (int i = 0; combo && i < static_cast<int>(combo->GetCount()); ++i)
            texts.push_back(std::wstring(combo->GetItem(i)) + L"=" + std::to_wstring(combo->GetItemData(i)));
        return texts;
    }
    static SFilePathParts Location(const std::wstring& folder, const std::wstring& name = L"a")
    {
        SFilePathParts parts;
        parts.m_Folder = folder;
        parts.m_Name = name;
        parts.m_Extension = L".kza";
        return parts;
    }

    CCountingArchivesFrame* frame = nullptr;
    CVArchivesFrameInner* inner = nullptr;
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = nullptr;
    CVArchivesToolBarObjectTypesAndViewType* types = nullptr;
    CMFCToolBar* mainToolBar = nullptr;
};

TEST_F(ArchivesFrameTest, BuildsTheFourPanesAsTheTableSays)
{
    struct SCase
    {
        unsigned id;
        const wchar_t* caption;
        int controlId;
        DWORD side;
        bool visible;
    };
    const SCase cases[] = {
        {CVArchivesDockablePanesManager::ePaneFilter, L"Archives", 623, CBRS_ALIGN_LEFT, true},
        {CVArchivesDockablePanesManager::ePaneDetails, L"Details", 622, CBRS_ALIGN_RIGHT, true},
        {CVArchivesDockablePanesManager::ePaneSearch, L"Search", 624, CBRS_ALIGN_LEFT, true},
        // Hidden after creation although it is docked at the bottom.
        {CVArchivesDockablePanesManager::ePaneSearchResult, L"Search result", 625, CBRS_ALIGN_BOTTOM, false},
    };
    for (const SCase& c : cases) {
        CVDockablePaneBase* pane = Pane(c.id);
        ASSERT_NE(pane, nullptr) << c.id;
        std::wstring caption;
        pane->GetWindowText(caption);
        EXPECT_EQ(caption, c.caption) << c.id;
        EXPECT_EQ(pane->GetDlgCtrlID(), c.controlId) << c.id;
        EXPECT_NE(pane->GetStyle() & c.side, 0u) << c.id;
        EXPECT_EQ(pane->GetEnabledAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_ANY) << c.id;
        if (c.id != CVArchivesDockablePanesManager::ePaneSearch) {
            EXPECT_EQ(pane->IsVisible() != FALSE, c.visible) << c.id;
        }
    }
    // The search pane is a tab behind the archive tree.
    EXPECT_NE(Pane(CVArchivesDockablePanesManager::ePaneSearch)->GetParentTabbedPane(), nullptr);
    EXPECT_FALSE(Pane(CVArchivesDockablePanesManager::ePaneSearch)->IsPaneShown(true, true));
    CSize minimum;
    Pane(CVArchivesDockablePanesManager::ePaneSearchResult)->GetMinSize(minimum);
    EXPECT_EQ(minimum, CSize(400, 200));

    EXPECT_NE(frame->GetViewFilter(), nullptr);
    EXPECT_NE(frame->GetViewDetails(), nullptr);
    EXPECT_NE(frame->GetContentView(), nullptr);
    EXPECT_EQ(CVArchivesFrame::FindFrameOf(frame->GetContentView()), frame);
    EXPECT_EQ(CVArchivesFrame::FindFrameOf(frame->GetViewFilter()), frame);
    // The search pane and the search results hold their views.
    ASSERT_NE(frame->GetSearchView(), nullptr);
    EXPECT_EQ(CVArchivesFrame::FindFrameOf(frame->GetSearchView()), frame);
    ASSERT_NE(frame->GetSearchResultPane(), nullptr);
    EXPECT_NE(frame->GetSearchResultPane()->GetResultView(), nullptr);
    EXPECT_NE(frame->GetSearchResultPane()->GetResultStatusBar(), nullptr);
}

TEST_F(ArchivesFrameTest, CreationFailsWhenAToolbarCannotBeLoaded)
{
    for (UINT resource :
         {kMainToolBarResourceId, CVArchivesDockablePanesManagerToolBarAndStatusBar::kObjectTypeToolBarResourceId}) {
        const std::optional<kez::ui::ToolBarTemplate> buttons = kez::ui::FindToolBarTemplate(resource);
        ASSERT_TRUE(buttons.has_value()) << resource;
        ASSERT_TRUE(kez::ui::UnregisterToolBarTemplate(resource));
        auto* failed = new CVArchivesFrame;
        EXPECT_FALSE(failed->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr,
                                    0, nullptr))
            << resource;
        // A frame whose creation failed does not delete itself.
        delete failed;
        EXPECT_TRUE(kez::ui::RegisterToolBarTemplate(resource, *buttons)) << resource;
    }
}

TEST_F(ArchivesFrameTest, BuildsTheTwoToolbarsAndTheStatusBar)
{
    std::wstring text;
    mainToolBar->GetWindowText(text);
    EXPECT_EQ(text, L"Main");
    EXPECT_EQ(mainToolBar->GetDlgCtrlID(), 631);
    std::vector<UINT> buttons;
    for (int i = 0; i < mainToolBar->GetCount(); ++i)
        buttons.push_back(mainToolBar->GetButton(i)->IsSeparator() ? 0 : mainToolBar->GetButton(i)->m_nID);
    EXPECT_EQ(buttons, (std::vector<UINT>{33395, 33392, 33391, 0, 33390, 33389}));
    EXPECT_EQ(mainToolBar->GetEnabledAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_ANY);

    types->GetWindowText(text);
    EXPECT_EQ(text, L"Details");
    EXPECT_EQ(types->GetDlgCtrlID(), 632);
    // Only the top or the bottom.
    EXPECT_EQ(types->GetEnabledAlignment() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM));
    EXPECT_NE(types->GetObjectTypeComboButton(), nullptr);

    CFMFCStatusBar* status = frame->GetContentStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetDlgCtrlID(), 630);
    ASSERT_EQ(status->GetCount(), 2);
    EXPECT_NE(status->GetPaneStyle(0) & SBPS_STRETCH, 0u);
    EXPECT_NE(status->GetPaneStyle(1) & SBPS_DISABLED, 0u);
    EXPECT_EQ(status->GetPaneWidth(1), 160);
}

TEST_F(ArchivesFrameTest, EachToggleHidesItsPartAndShowsItAgainWithItsTexts)
{
    struct SCase
    {
        UINT id;
        const wchar_t* tipHide;
        const wchar_t* tipShow;
        const wchar_t* buttonHide;
        const wchar_t* buttonShow;
    };
    const SCase cases[] = {
        {kIdToggleFilterPane, L"Hide the archives pane\tShift+Ctrl+F", L"Show the archives pane\tShift+Ctrl+F",
         L"Hide filter", L"Show filter"},
        {kIdToggleDetailsPane, L"Hide the details\tShift+Ctrl+D", L"Show the details\tShift+Ctrl+D", L"Hide details",
         L"Show details"},
        {kIdToggleStatusBar, L"Hide the statusbar\tShift+Ctrl+S", L"Show the statusbar\tShift+Ctrl+S",
         L"Hide statusbar", L"Show statusbar"},
        {kIdToggleSearchPane, L"Hide the search pane\tShift+Ctrl+E", L"Show the search pane\tShift+Ctrl+E",
         L"Hide search pane", L"Show search pane"},
    };
    for (const SCase& c : cases) {
        // The search pane starts behind the archive tree; its first toggle brings it forward.
        if (c.id == kIdToggleSearchPane && !PartVisible(c.id))
            inner->SendMessage(WM_COMMAND, c.id, 0);
        ASSERT_TRUE(PartVisible(c.id)) << c.id;
        mainToolBar->OnUpdateCmdUI(inner, TRUE);
        EXPECT_EQ(ToolTip(mainToolBar, c.id), c.tipHide) << c.id;
        EXPECT_EQ(ButtonState(mainToolBar, c.id), std::wstring(L"[x]") + c.buttonHide) << c.id;

        inner->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_FALSE(PartVisible(c.id)) << c.id;
        mainToolBar->OnUpdateCmdUI(inner, TRUE);
        EXPECT_EQ(ToolTip(mainToolBar, c.id), c.tipShow) << c.id;
        EXPECT_EQ(ButtonState(mainToolBar, c.id), c.buttonShow) << c.id;

        inner->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_TRUE(PartVisible(c.id)) << c.id;
    }
    // The main toolbar hidden by its own button.
    inner->SendMessage(WM_COMMAND, kIdToggleToolBar, 0);
    EXPECT_FALSE(inner->IsToolBarVisible());
    EXPECT_EQ(ToolTip(mainToolBar, kIdToggleToolBar), L"Show this toolbar\tShift+Ctrl+T");
}

TEST_F(ArchivesFrameTest, ShortcutsToggleTheirPartsOrOpenTheSearch)
{
    kez::test::MessageBoxResponder boxes;
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    struct SToggle
    {
        Qt::Key key;
        UINT id;
    };
    for (const SToggle& c : {SToggle{Qt::Key_F, kIdToggleFilterPane}, SToggle{Qt::Key_D, kIdToggleDetailsPane},
                             SToggle{Qt::Key_T, kIdToggleToolBar}}) {
        Key(c.key, shiftCtrl);
        EXPECT_FALSE(PartVisible(c.id)) << c.id;
        Key(c.key, shiftCtrl | Qt::AltModifier);
        EXPECT_FALSE(PartVisible(c.id)) << c.id;
        Key(c.key, shiftCtrl);
        EXPECT_TRUE(PartVisible(c.id)) << c.id;
    }
    Key(Qt::Key_E, shiftCtrl);
    EXPECT_TRUE(frame->IsSearchPaneVisible());
    Key(Qt::Key_E, shiftCtrl);
    EXPECT_FALSE(frame->IsSearchPaneVisible());
    EXPECT_EQ(boxes.Count(), 0u);

    struct SSearch
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // With nothing selected in the archive tree only the search in all archives opens the pane.
    const SSearch searches[] = {
        {"Ctrl+S, no selection", Qt::Key_S, Qt::ControlModifier, false},
        {"F3, no selection", Qt::Key_F3, Qt::NoModifier, false},
        {"Shift+Ctrl+S", Qt::Key_S, shiftCtrl, true},
        {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, true},
        {"Ctrl+F3 is passed on", Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Alt+S is passed on", Qt::Key_S, shiftCtrl | Qt::AltModifier, false},
    };
    for (const SSearch& c : searches) {
        if (frame->IsSearchPaneVisible())
            frame->ToggleSearchPane();
        boxes.Clear();
        Key(c.key, c.modifiers);
        EXPECT_EQ(boxes.Count(), 0u) << c.name;
        EXPECT_EQ(frame->IsSearchPaneVisible(), c.opens) << c.name;
        // Shift+Ctrl+S never hides the status bar here.
        EXPECT_TRUE(inner->IsStatusBarVisible()) << c.name;
    }
}

TEST_F(ArchivesFrameTest, SwitchingOnAndOffFillsAndEmptiesTheTreeAndStopsTheArchiveJobs)
{
    {
        CRegistryUtilityCU key(SearchHistoryKey());
        ASSERT_TRUE(key.WriteString(L"0", L"newest", false, false));
        ASSERT_TRUE(key.WriteString(L"1", L"", false, false));
        ASSERT_TRUE(key.WriteString(L"2", L"older", false, false));
    }
    EXPECT_FALSE(frame->IsActive());
    frame->SetActive(true);
    frame->SetActive(true);
    EXPECT_TRUE(frame->IsActive());
    EXPECT_EQ(frame->switchedOn, 1);
    EXPECT_EQ(frame->GetSearchHistory().m_dequeTexts, (std::deque<std::wstring>{L"newest", L"older"}));

    // A job for an archive records the window; switching off stops the jobs and forgets it.
    SFilePathParts archive = Location(kez::test::TestEnvironment::MakeTempDir("archivesframe").wstring(), L"none");
    CVArchivesView* list = frame->GetContentView();
    CVJobArchiveGetHeader job(archive, list->GetSafeHwnd());
    ASSERT_TRUE(CVArchivesInterface::GetInstance()->AddJob(&job));
    EXPECT_TRUE(CVArchivesInterface::GetInstance()->IsArchiveInUse(archive));

    frame->SetActive(false);
    frame->SetActive(false);
    EXPECT_FALSE(frame->IsActive());
    EXPECT_EQ(frame->switchedOff, 1);
    EXPECT_FALSE(CVArchivesInterface::GetInstance()->IsArchiveInUse(archive));
    CVArchivesInterface::DiscardPendingMessages(list->GetSafeHwnd());
    // Saved again without the empty text, from "0" on.
    CRegistryUtilityCU key(SearchHistoryKey());
    EXPECT_EQ(key.NoOfValues(false, false), 2u);
    EXPECT_EQ(key.GetString(L"1", L"", false, false, false), L"older");

    // On again: filled again.
    frame->SetActive(true);
    EXPECT_EQ(frame->switchedOn, 2);
}

TEST_F(ArchivesFrameTest, DestroyingAnActiveFrameStopsTheJobsWithoutSavingTheHistory)
{
    frame->SetActive(true);
    SFilePathParts archive = Location(kez::test::TestEnvironment::MakeTempDir("archivesframe").wstring(), L"gone");
    CVJobArchiveGetHeader job(archive, frame->GetContentView()->GetSafeHwnd());
    ASSERT_TRUE(CVArchivesInterface::GetInstance()->AddJob(&job));
    CVArchivesInterface::DiscardPendingMessages(frame->GetContentView()->GetSafeHwnd());
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_FALSE(CVArchivesInterface::GetInstance()->IsArchiveInUse(archive));
    EXPECT_FALSE(CRegistryUtilityCU(SearchHistoryKey()).ExistsKey());
}

TEST_F(ArchivesFrameTest, FillsTheObjectTypesOfTheShownArchive)
{
    struct SCase
    {
        const char* name;
        std::wstring folder;
        std::map<std::uint16_t, std::string> types;
        bool canShowAll;
        std::vector<std::wstring> combo;
        bool choice;
    };
    const SCase cases[] = {
        {"no location", L"", {{5, "Image"}}, false, {}, false},
        {"no types", L"/data", {}, false, {}, false},
        {"only folders and projects", L"/data", {{1, "Folder"}, {2, "Project"}}, true, {L"ALL=4"}, false},
        {"sorted by name, from 3 on",
         L"/data",
         {{2, "Project"},
          {3, "Clip"},
          {7, "Video"},
          {5, "Audio"},
          {9, "B\xc3\xbc"
              "cher"}},
         true,
         {L"ALL=4", L"Audio=5", L"B\u00fccher=9", L"Clip=3", L"Video=7"},
         true},
    };
    for (const SCase& c : cases) {
        types->SetShownLocation(Location(c.folder, L"shown"));
        types->SetObjectTypes(c.types);
        EXPECT_EQ(types->CanShowAll(), c.canShowAll) << c.name;
        types->FillObjectTypes();
        EXPECT_EQ(ComboTexts(), c.combo) << c.name;
        EXPECT_EQ(types->HasObjectTypeChoice(), c.choice) << c.name;
        // The stored types went into the combo.
        EXPECT_FALSE(types->CanShowAll()) << c.name;
        // The label and the combo are enabled only with a choice; the toggles always.
        types->OnUpdateCmdUI(inner, TRUE);
        for (UINT id : {kIdObjectTypeLabel, kIdObjectType})
            EXPECT_EQ((types->GetButtonStyle(types->CommandToIndex(id)) & TBBS_DISABLED) == 0, c.choice)
                << c.name << " " << id;
        for (UINT id : {kIdProjectsAndFolders, kIdViewType})
            EXPECT_EQ(types->GetButtonStyle(types->CommandToIndex(id)) & TBBS_DISABLED, 0u) << c.name << " " << id;
    }
}

TEST_F(ArchivesFrameTest, AChosenTypeFallsBackToAllWhenTheNextArchiveLacksIt)
{
    types->SetShownLocation(Location(L"/data", L"first"));
    types->SetObjectTypes({{5, "Audio"}, {7, "Video"}});
    types->FillObjectTypes();
    CVToolBarComboBoxButtonObjectTypes* combo = types->GetObjectTypeComboButton();
    ASSERT_NE(combo, nullptr);
    // The user's choice reaches the toolbar through the inner frame.
    combo->SelectItem(2, TRUE);
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return types->GetObjectType() == 7; }));

    // The same location again keeps the stored types.
    types->SetObjectTypes({{7, "Video"}});
    EXPECT_FALSE(types->SetShownLocation(Location(L"/data", L"first")));
    EXPECT_TRUE(types->CanShowAll());
    // An empty location drops them.
    EXPECT_TRUE(types->SetShownLocation(Location(L"")));
    EXPECT_FALSE(types->CanShowAll());

    EXPECT_TRUE(types->SetShownLocation(Location(L"/data", L"second")));
    types->SetObjectTypes({{5, "Audio"}});
    types->FillObjectTypes();
    EXPECT_EQ(types->GetObjectType(), 4);
    EXPECT_EQ(types->GetPreviousObjectType(), 7);
    EXPECT_EQ(combo->GetCurSel(), 0);
}

TEST_F(ArchivesFrameTest, ObjectTypeToolBarTipsFollowItsToggles)
{
    struct SCase
    {
        UINT id;
        const wchar_t* before;
        const wchar_t* after;
    };
    const SCase cases[] = {
        {kIdObjectTypeLabel, L"Select an object type to show", L"Select an object type to show"},
        {kIdProjectsAndFolders, L"Hide projects and folders", L"Show projects and folders"},
        {kIdViewType, L"Display icons", L"Display details"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ToolTip(types, c.id), c.before) << c.id;
        if (c.id != kIdObjectTypeLabel)
            inner->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(ToolTip(types, c.id), c.after) << c.id;
    }
    EXPECT_FALSE(types->IsShowProjectsAndFolders());
    EXPECT_TRUE(types->IsIconView());
    EXPECT_EQ(ToolTip(types, kIdObjectType), L"none");
}

} // namespace
