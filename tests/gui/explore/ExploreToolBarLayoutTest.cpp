/*
 * Tests the toolbar that lists, loads and saves window layouts, against five layouts saved by the
 * fixture. The tests fill the combo, choose an entry by its layout name, and trigger the action by
 * a direct call or by the command message sent to the explorer frame. The outcome is read from the
 * layout store, from the counters of the host and from the message boxes that were answered. The
 * save-as dialog runs a modal loop of its own, so a timer answers it from inside that loop.
 */
#include "ExploreToolBarsTestSupport.h"

#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/controls/ModalDriver.h"
#include "gui/explore/toolbars/ExploreToolBarLayout.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/shell/layouts/DlgSaveLayoutAs.h"
#include "support/MessageBoxResponder.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Texts = std::vector<std::wstring>;

// Adds the five layouts and the pointers to the toolbar and its combo to the shared explorer
// fixture. The pointers are not owned here.
class ExploreToolBarLayoutTest : public kez::test::explore::ExploreToolBarsFixture
{
protected:
    void SetUp() override
    {
        ExploreToolBarsFixture::SetUp();
        // The second argument locks the layout, so System-Clean and beta are locked. The last
        // three are saved in reverse order of their names, which makes the sorting of the list
        // visible. Alpha is saved last and is therefore the current layout when a test begins.
        ASSERT_TRUE(layouts->SaveLayoutAs(L"System-Clean", true, true));
        ASSERT_TRUE(layouts->SaveLayoutAs(L"System-Default", false, false));
        ASSERT_TRUE(layouts->SaveLayoutAs(L"gamma", false, false));
        ASSERT_TRUE(layouts->SaveLayoutAs(L"beta", true, false));
        ASSERT_TRUE(layouts->SaveLayoutAs(L"Alpha", false, false));
        toolBar = Bar<CVExploreToolBarLayout>(IDT_EXPLORE_LAYOUT);
        ASSERT_NE(toolBar, nullptr);
        combo = toolBar->GetLayoutComboButton();
        ASSERT_NE(combo, nullptr);
    }

    // Returns the texts as shown, marks included; GetLayoutNameOfEntry gives the bare name
    // instead.
    Texts Entries() const
    {
        Texts texts;
        for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i)
            texts.emplace_back(combo->GetItem(i));
        return texts;
    }
    void Choose(const wchar_t* name)
    {
        // Compares layout names, not shown texts, because an entry may read "Alpha (as last
        // saved)" while its layout is "Alpha". SelectItem gets FALSE for its notify argument, so
        // the tests themselves call or send what a choice sets off.
        for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
            if (toolBar->GetLayoutNameOfEntry(i) == name) {
                ASSERT_TRUE(combo->SelectItem(i, FALSE));
                return;
            }
        }
        FAIL() << "no entry for the layout";
    }
    bool IsSaveEnabled()
    {
        CCmdUI state;
        state.m_nID = ID_EXPLORE_SAVE_LAYOUT;
        // TRUE disables a command that nobody handles, so a lost handler also reads as disabled.
        state.DoUpdate(explore, TRUE);
        return state.m_bEnabled != FALSE;
    }

    CVExploreToolBarLayout* toolBar = nullptr;
    CFMFCToolBarComboBoxButton* combo = nullptr;
};

TEST_F(ExploreToolBarLayoutTest, ListsTheSystemLayoutsFirstThenTheOthersWithTheirMarks)
{
    toolBar->FillLayouts();
    EXPECT_EQ(Entries(), (Texts{L"System-Clean (locked)", L"System-Default", L"Alpha (as last saved)", L"beta (locked)",
                                L"gamma"}));
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(2), L"Alpha");
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(3), L"beta");
    // An index past the five entries gives an empty name and no error.
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(9), L"");
    // Without a remembered entry the current layout is selected.
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"Alpha");

    // The current layout's mark follows it; a locked current layout shows its lock.
    layouts->SetCurrentLayoutName(L"beta");
    // Alpha loses its mark now, and beta shows only "(locked)": the lock takes the place of the
    // mark for the current layout.
    toolBar->FillLayouts();
    EXPECT_EQ(Entries(), (Texts{L"System-Clean (locked)", L"System-Default", L"Alpha", L"beta (locked)", L"gamma"}));
}

TEST_F(ExploreToolBarLayoutTest, ARebuiltListKeepsTheChosenLayoutWhileItExists)
{
    toolBar->FillLayouts();
    Choose(L"gamma");
    // The current layout is still Alpha, so gamma can stay selected only because the rebuild looks
    // up the name chosen before.
    toolBar->FillLayouts();
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"gamma");
    // Its list drops down: the same rebuild through the frame.
    explore->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EXPLORE_LAYOUT, CBN_DROPDOWN),
                         reinterpret_cast<LPARAM>(combo->GetHwnd()));
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"gamma");

    // With gamma gone the remembered name finds no entry, and the selection falls back to the
    // current layout.
    ASSERT_TRUE(layouts->RemoveLayout(L"gamma"));
    toolBar->FillLayouts();
    EXPECT_EQ(Entries(),
              (Texts{L"System-Clean (locked)", L"System-Default", L"Alpha (as last saved)", L"beta (locked)"}));
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"Alpha");
}

TEST_F(ExploreToolBarLayoutTest, ChoosingALayoutLoadsItUnlessItIsTheCurrentOne)
{
    kez::test::MessageBoxResponder boxes;
    toolBar->FillLayouts();
    Choose(L"Alpha");
    toolBar->LoadSelectedLayout();
    EXPECT_EQ(layouts->GetCurrentLayoutName(), L"Alpha");
    // The host counts one save for each SaveLayoutAs of the set-up, so a sixth would mean that
    // choosing a layout had saved something.
    EXPECT_EQ(host->saves, 5) << "only the five saves of the set-up stored window state";

    // A choice reaches the toolbar through the frame.
    Choose(L"beta");
    explore->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EXPLORE_LAYOUT, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo->GetHwnd()));
    EXPECT_EQ(layouts->GetCurrentLayoutName(), L"beta");
    EXPECT_EQ(boxes.Count(), 0u);

    // A layout that is gone cannot be loaded; the entry stays chosen.
    Choose(L"gamma");
    // The list is not refilled after the removal, so its entry still names a layout that the store
    // no longer has.
    ASSERT_TRUE(layouts->RemoveLayout(L"gamma"));
    toolBar->LoadSelectedLayout();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Layout could not be loaded!");
    // The low four bits hold the button set of a message box; the mask leaves the icon out of the
    // comparison.
    EXPECT_EQ(boxes.Last().type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(layouts->GetCurrentLayoutName(), L"beta");
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"gamma");
}

TEST_F(ExploreToolBarLayoutTest, SavingKeepsTheCurrentLayoutsLock)
{
    struct Case
    {
        const wchar_t* current;
        bool locked;
    };
    for (const Case& c : {Case{L"beta", true}, Case{L"Alpha", false}}) {
        SCOPED_TRACE(std::string(c.current, c.current + std::wcslen(c.current)));
        layouts->SetCurrentLayoutName(c.current);
        // Taken anew for each case, since the count already includes the saves of the set-up and
        // of the case before.
        const int saves = host->saves;
        explore->SendMessage(WM_COMMAND, ID_EXPLORE_SAVE_LAYOUT, 0);
        EXPECT_EQ(host->saves, saves + 1);
        // Saving writes the layout again, and the lock must come through that unchanged in both
        // states.
        EXPECT_EQ(layouts->IsLayoutLocked(c.current), c.locked);
        EXPECT_EQ(layouts->GetCurrentLayoutName(), c.current);
    }
}

TEST_F(ExploreToolBarLayoutTest, SaveIsDisabledOnlyWhileTheCleanLayoutIsCurrent)
{
    EXPECT_TRUE(IsSaveEnabled());
    layouts->SetCurrentLayoutName(L"System-Clean");
    // Makes sure the change of layout took effect, so that the disabled state below has the right
    // cause.
    ASSERT_EQ(layouts->GetCurrentLayoutName(), L"System-Clean");
    EXPECT_FALSE(IsSaveEnabled());
    const int saves = host->saves;
    // A sent message does not pass through the disabled button, so the command must also save
    // nothing when it arrives directly.
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_SAVE_LAYOUT, 0);
    EXPECT_EQ(host->saves, saves);
}

TEST_F(ExploreToolBarLayoutTest, SelectingANameChoosesItsEntryWithoutRegardToCase)
{
    // The test has not filled the list before this call; SelectLayout brings it up to date itself.
    toolBar->SelectLayout(L"GAMMA");
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"gamma");
    ASSERT_NE(combo->GetComboBox(), nullptr);
    // Index 4 follows from the order System-Clean, System-Default, Alpha, beta, gamma. The combo's
    // window is asked here, so button and window must agree.
    EXPECT_EQ(combo->GetComboBox()->GetCurSel(), 4);
    // An unknown name leaves the rebuilt list's selection.
    toolBar->SelectLayout(L"Night");
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"gamma");
    // The shell reaches the selection through its interface.
    EXPECT_TRUE(kez::shell::SelectLayoutInToolBar(toolBar, L"beta"));
    EXPECT_EQ(toolBar->GetLayoutNameOfEntry(), L"beta");
    // A toolbar without layouts, like a null pointer, is answered with false, so the caller need
    // not check the kind of toolbar first.
    EXPECT_FALSE(kez::shell::SelectLayoutInToolBar(CVExploreDockablePanesManager::GetToolBarMain(panes), L"beta"));
    EXPECT_FALSE(kez::shell::SelectLayoutInToolBar(nullptr, L"beta"));
}

// Answers the next modal dialog from inside its loop: types the name into the control and
// sends the command to the dialog. False when no dialog came.
bool AnswerNextDialog(int nameId, const std::wstring& name, UINT command, const std::function<void()>& open)
{
    bool answered = false;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        CWnd* wnd = dialog ? kez::test::WindowOf(*dialog) : nullptr;
        // The timer keeps ticking until this function returns, so later ticks must do nothing. A
        // dialog that is not visible yet is left for the next tick.
        if (answered || !wnd || !dialog->isVisible())
            return;
        // Set before the messages are sent, because handling them may run events and let the timer
        // fire again inside this call.
        answered = true;
        // The command is sent even when the control is missing, so the dialog can still close and
        // the test does not hang in its loop.
        if (CWnd* field = wnd->GetDlgItem(nameId))
            field->SetWindowTextW(name.c_str());
        wnd->SendMessage(WM_COMMAND, command, 0);
    });
    // The timer must run before open(), which returns only after the dialog has closed. When no
    // dialog appears, open() returns at once and the result stays false.
    ticks.start();
    open();
    return answered;
}

TEST_F(ExploreToolBarLayoutTest, SaveAsStoresTheLayoutUnderTheNewNameAndShowsIt)
{
    host->mainWindow = true;
    ASSERT_TRUE(AnswerNextDialog(CVDlgSaveLayoutAs::IDC_CB_LAYOUT_NAME, L"Delta", IDOK,
                                 [&] { explore->SendMessage(WM_COMMAND, ID_EXPLORE_SAVE_LAYOUT_AS, 0); }));
    EXPECT_TRUE(layouts->FindLayout(L"Delta"));
    EXPECT_EQ(layouts->GetCurrentLayoutName(), L"Delta");
    EXPECT_EQ(host->selected, (std::vector<std::wstring>{L"Delta"})) << "the display shows the new current layout";

    // A cancelled dialog saves nothing and refreshes nothing.
    ASSERT_TRUE(AnswerNextDialog(CVDlgSaveLayoutAs::IDC_CB_LAYOUT_NAME, L"Epsilon", IDCANCEL,
                                 [&] { toolBar->SaveCurrentLayoutAs(); }));
    EXPECT_FALSE(layouts->FindLayout(L"Epsilon"));
    // The one entry is still Delta from the first half of the test.
    EXPECT_EQ(host->selected.size(), 1u);
}

} // namespace
