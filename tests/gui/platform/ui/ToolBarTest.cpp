/*
 * Exercises toolbars, their buttons and their combos on live Qt widgets, with small windows that
 * record what reaches them. A template registered once for the whole program supplies the button
 * ids; the fixtures create a window, then a bar on it, then load the template, in that order. A
 * click goes from the QAction through a posted message to the owner's message map, so tests run
 * the event loop before they look. Button states go the other way: an update message makes the bar
 * ask its owner's route. Later tests cover combo text, widths, orientation and tooltips.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/platform/ui/ToolBarComboBoxButton.h"
#include "gui/platform/ui/ToolBarTemplate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QMainWindow>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolTip>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT IDR_TEST_TOOLBAR = 60901;
constexpr UINT ID_OPEN = 164;     // "...\nDo you want to create it?" in the string table
constexpr UINT ID_CHOOSE = 165;   // no string: no tip
constexpr UINT ID_ORPHAN = 172;   // "Folder links": a prompt, no tip
constexpr UINT ID_DISABLED = 173; // its update handler disables it

// The order of this list fixes the indexes the tests use: 0 open, 1 choose, 2 separator (id 0), 3
// orphan, 4 disabled. The trailing 1 adds one picture beyond those of the buttons, so the image
// count is 4 + 1 = 5. As a namespace-scope object it registers before main() runs the tests.
const kez::ui::CToolBarTemplateRegistrar g_testToolBar(IDR_TEST_TOOLBAR,
                                                       {{ID_OPEN, ID_CHOOSE, 0, ID_ORPHAN, ID_DISABLED}, 0, 1});

// Stands for the application window behind a bar. Its handlers only append to vectors, so a test
// can tell both that a message arrived and how often. Notifications keep the control id first and
// the code second.
class COwnerWnd : public CWnd
{
public:
    std::vector<UINT> commands;
    std::vector<std::pair<UINT, UINT>> notifications;
    // Read afresh by OnUpdateDisabled() in each update pass; flipping it changes the button's
    // state at the next pass, not at once.
    bool disable = true;

    void OnOpen() { commands.push_back(ID_OPEN); }
    void OnDisabled() { commands.push_back(ID_DISABLED); }
    void OnChooseChange() { notifications.emplace_back(ID_CHOOSE, CBN_SELCHANGE); }
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(!disable); }
    // Sets the check and never calls Enable(). The button still ends up enabled, because finding a
    // handler in the route is enough for that.
    void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }

    DECLARE_MESSAGE_MAP()
};

// ID_ORPHAN has no entry here on purpose of the update test: a command without a handler in the
// route must come out disabled. Adding one would change what that test sees.
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_COMMAND(ID_OPEN, &COwnerWnd::OnOpen)
ON_COMMAND(ID_DISABLED, &COwnerWnd::OnDisabled)
ON_CONTROL(CBN_SELCHANGE, ID_CHOOSE, &COwnerWnd::OnChooseChange)
ON_UPDATE_COMMAND_UI(ID_DISABLED, &COwnerWnd::OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_OPEN, &COwnerWnd::OnUpdateOpen)
END_MESSAGE_MAP()

// Replaces its second button by a combo on every reset, as the console's toolbars do.
class CTestToolBar : public CMFCToolBar
{
public:
    // Counts the OnReset() calls, one for each successful LoadToolBar().
    int resets = 0;
    int replaced = 0;

    // Runs inside LoadToolBar(), after the template's buttons exist, since ReplaceButton() has to
    // find ID_CHOOSE among them. The combo is a local that dies on return, so what the bar holds
    // afterwards is its own object, with the two items carried over.
    void OnReset() override
    {
        ++resets;
        CMFCToolBarComboBoxButton combo(ID_CHOOSE, -1, CBS_DROPDOWNLIST, 120);
        combo.AddItem(L"one", 1);
        combo.AddItem(L"two", 2);
        // The result is the number of buttons replaced: 1 here, and 0 when no button has the id.
        replaced = ReplaceButton(ID_CHOOSE, combo);
    }
};

class ToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ASSERT macros end the set-up at the first failure, and GoogleTest then skips the
        // test body, so the tests can rely on a loaded bar.
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 600, 100}, nullptr, 0));
        ASSERT_TRUE(bar.CreateEx(&owner, TBSTYLE_FLAT | TBSTYLE_AUTOSIZE, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                                 CRect(1, 1, 1, 1), 216));
        // The last argument locks the bar, which IsLocked() reports later. By the end of this call
        // OnReset() has run once and the combo is in place.
        ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR, 0, 0, TRUE));
    }

    // Looks the combo up again on each call. A missing id gives index -1, for which GetButton()
    // returns null, and the cast passes null on; a button that is no combo gives null as well.
    CMFCToolBarComboBoxButton* Combo() const
    {
        return dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_CHOOSE)));
    }

    // Members are destroyed in reverse order, so the bar goes before the window that owns it. Keep
    // this order.
    COwnerWnd owner;
    CTestToolBar bar;
};

TEST_F(ToolBarTest, LoadsTheTemplateAndReplacesButtonsInOnReset)
{
    EXPECT_EQ(bar.resets, 1);
    EXPECT_EQ(bar.replaced, 1);
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetResourceID(), IDR_TEST_TOOLBAR);
    EXPECT_TRUE(bar.IsLocked());
    const UINT ids[] = {ID_OPEN, ID_CHOOSE, 0, ID_ORPHAN, ID_DISABLED};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
    EXPECT_TRUE(bar.GetButton(2)->IsSeparator());
    EXPECT_EQ(bar.CommandToIndex(0), -1) << "separators are no commands";
    EXPECT_EQ(bar.CommandToIndex(ID_ORPHAN), 3);
    // The second argument is the index where the search starts. ID_OPEN sits at 0, so a search
    // from 1 misses it.
    EXPECT_EQ(bar.CommandToIndex(ID_OPEN, 1), -1);
    EXPECT_EQ(bar.GetButton(5), nullptr);
    EXPECT_EQ(bar.GetButton(-1), nullptr);
    // One picture per non-separator button in order, then the extra one.
    EXPECT_EQ(bar.GetImages()->GetImageCount(), 5);
    // The separator at index 2 uses up no picture: buttons 0, 3 and 4 have pictures 0, 2 and 3.
    // Picture 1 stays set aside for ID_CHOOSE, although the combo that took its place was built
    // with -1.
    EXPECT_EQ(bar.GetButton(0)->GetImage(), 0);
    EXPECT_EQ(bar.GetButton(3)->GetImage(), 2);
    EXPECT_EQ(bar.GetButton(4)->GetImage(), 3);

    CMFCToolBarComboBoxButton* combo = Combo();
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->GetComboBox(), nullptr);
    EXPECT_EQ(combo->GetComboBox()->GetCount(), 2) << "the kept items fill the new window";
    EXPECT_EQ(combo->GetComboBox()->GetDlgCtrlID(), static_cast<int>(ID_CHOOSE));
    // Qt hosts a foreign widget in a toolbar through a QWidgetAction. The separator has an action
    // too, hence five actions for five buttons.
    EXPECT_NE(qobject_cast<QWidgetAction*>(combo->GetAction()), nullptr);
    EXPECT_EQ(bar.GetToolBarWidget()->actions().size(), 5);

    // A reset builds the buttons anew: the replaced combo is a new object again.
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    EXPECT_EQ(bar.resets, 2);
    EXPECT_EQ(bar.GetCount(), 5);
    // The pointer in combo belongs to the buttons before the reset and must not be used from here
    // on, so the checks call Combo() again.
    ASSERT_NE(Combo(), nullptr);
    EXPECT_EQ(Combo()->GetCount(), 2);
    EXPECT_FALSE(bar.LoadToolBar(60999)) << "no such template";
}

// Follows the count through the edits: 5 buttons from the template, 6 after the insertion at 0, 5
// again after RemoveButton(0). Refused calls must leave it alone, which the check for 6 proves for
// the insertion at 99.
TEST_F(ToolBarTest, ReplaceInsertAndRemoveKeepTheActionsInOrder)
{
    EXPECT_EQ(bar.ReplaceButton(64998, CMFCToolBarButton(64998, -1)), 0);
    CMFCToolBarButton text(ID_ORPHAN, -1, L"Orphan");
    EXPECT_EQ(bar.InsertButton(text, 0), 0);
    EXPECT_EQ(bar.InsertButton(CMFCToolBarButton(ID_ORPHAN, -1), 99), -1);
    // TRUE asks for every match and not just the first. Two buttons carry ID_ORPHAN by now, the
    // one inserted at 0 and the template's own, pushed from 3 to 4.
    EXPECT_EQ(bar.ReplaceButton(ID_ORPHAN, CMFCToolBarButton(ID_ORPHAN, 1), TRUE), 2);
    EXPECT_EQ(bar.GetCount(), 6);
    EXPECT_TRUE(bar.RemoveButton(0));
    // Five buttons are left, so 6 is past the end and nothing is removed.
    EXPECT_FALSE(bar.RemoveButton(6));
    ASSERT_EQ(bar.GetCount(), 5);

    // Compares pointers index by index. An action left over from a replaced button, or one added
    // at the end instead of at its place, would break the match even with the right count.
    const QList<QAction*> actions = bar.GetToolBarWidget()->actions();
    ASSERT_EQ(actions.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(actions[i], bar.GetButton(i)->GetAction()) << i;

    // With the inserted button gone, index 0 is ID_OPEN again and index 2 the separator, which
    // takes no text. The flags ask for the text to be shown and the picture not.
    EXPECT_TRUE(bar.SetToolBarBtnText(0, L"Open it", TRUE, FALSE));
    EXPECT_EQ(bar.GetButtonText(0), L"Open it");
    EXPECT_EQ(bar.GetButton(0)->GetAction()->iconText(), QStringLiteral("Open it"));
    EXPECT_FALSE(bar.SetToolBarBtnText(2, L"separator"));
}

TEST_F(ToolBarTest, ButtonsPostTheirCommandToTheOwner)
{
    bar.GetButton(0)->GetAction()->trigger();
    // The command is posted, not sent: it reaches the owner only when the loop runs, and a check
    // straight after trigger() would find nothing.
    ASSERT_TRUE(RunLoopUntil([&] { return !owner.commands.empty(); }));
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_OPEN});

    // A disabled button posts nothing.
    bar.SetButtonStyle(4, bar.GetButtonStyle(4) | TBBS_DISABLED);
    // A disabled QAction ignores trigger(), which would hide what is tested here. Enabling it
    // behind the bar's back lets the click through to the bar, whose own TBBS_DISABLED style must
    // then stop it.
    bar.GetButton(4)->GetAction()->setEnabled(true);
    bar.GetButton(4)->GetAction()->trigger();
    // The condition is never true, so the loop runs for the whole limit and gives a wrongly posted
    // command time to arrive. The result is of no interest.
    RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_OPEN});
}

TEST_F(ToolBarTest, UpdatePassEnablesAndChecksThroughTheOwnersRoute)
{
    // TRUE asks for commands without a handler to be disabled, as button 3 shows. The message is
    // sent and not posted, so the states can be read right after it.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_CHECKED);
    EXPECT_TRUE(bar.GetButton(0)->GetAction()->isChecked());
    EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_DISABLED) << "no handler in the route";
    EXPECT_FALSE(bar.GetButton(3)->GetAction()->isEnabled());
    EXPECT_TRUE(bar.GetButtonStyle(4) & TBBS_DISABLED) << "its update handler disables it";

    owner.disable = false;
    // Nothing in the bar itself has changed since the last pass. The style follows because the
    // owner is asked again.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar.GetButtonStyle(4) & TBBS_DISABLED);
    EXPECT_TRUE(bar.GetButton(4)->GetAction()->isEnabled());

    // Another owner: its route decides.
    COwnerWnd other;
    ASSERT_TRUE(other.CreateEx(0, L"Other", L"Other", 0, RECT{0, 0, 10, 10}, nullptr, 0));
    // The first owner now answers "enabled" and this one "disabled", so a disabled button 4 can
    // only come from the new owner.
    other.disable = true;
    bar.SetOwner(&other);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(bar.GetButtonStyle(4) & TBBS_DISABLED);
    // The bar belongs to the fixture and outlives this local window, so it has to let go of it
    // before the scope ends.
    bar.SetOwner(nullptr);
}

TEST_F(ToolBarTest, ComboSelectionNotifiesTheOwner)
{
    CMFCToolBarComboBoxButton* combo = Combo();
    ASSERT_NE(combo, nullptr);
    // The second argument decides whether the owner hears of the selection. TRUE posts
    // CBN_SELCHANGE, which arrives through ON_CONTROL once the loop runs.
    EXPECT_TRUE(combo->SelectItem(1, TRUE));
    ASSERT_TRUE(RunLoopUntil([&] { return !owner.notifications.empty(); }));
    EXPECT_EQ(owner.notifications.front(), std::make_pair(ID_CHOOSE, static_cast<UINT>(CBN_SELCHANGE)));
    EXPECT_EQ(combo->GetComboBox()->GetCurSel(), 1);
    EXPECT_EQ(std::wstring(combo->GetText()), L"two");

    // Emptied first, so that an entry found below could only stem from the silent selection.
    owner.notifications.clear();
    EXPECT_TRUE(combo->SelectItem(0, FALSE));
    RunLoopUntil([] { return false; }, 50);
    EXPECT_TRUE(owner.notifications.empty());
}

// One string holds both texts: the part before the line break is the prompt, the part after it the
// tip. Without a break there is a prompt and no tip, and an id without a string, or 0, gives two
// empty texts.
TEST_F(ToolBarTest, TipsAndPromptsComeFromTheStringTable)
{
    struct Case
    {
        UINT id;
        const wchar_t* prompt;
        const wchar_t* tip;
    };
    const Case cases[] = {
        {ID_OPEN, L"The user '%s' does not exist anymore.", L"Do you want to create it?"},
        {ID_ORPHAN, L"Folder links", L""},
        {64999, L"", L""},
        {0, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CMFCToolBar::GetPromptText(c.id), c.prompt);
        EXPECT_EQ(CMFCToolBar::GetToolTipText(c.id), c.tip);
    }
    // Loading the template has already passed the texts on to Qt: the tip becomes the action's
    // toolTip, the prompt its statusTip.
    EXPECT_EQ(bar.GetButton(0)->GetAction()->toolTip(), QStringLiteral("Do you want to create it?"));
    EXPECT_EQ(bar.GetButton(3)->GetAction()->statusTip(), QStringLiteral("Folder links"));
}

TEST_F(ToolBarTest, FloatingFollowsTheControlBarStyle)
{
    EXPECT_FALSE(CMFCToolBar::m_bCustomizeMode);
    EXPECT_TRUE(bar.CanFloat());
    EXPECT_TRUE(bar.DoesAllowDynInsertBefore());
    EXPECT_TRUE(bar.GetToolBarWidget()->isFloatable());
    // Clearing the style takes away floating and dynamic insertion together, and the Qt widget has
    // to follow at once, without a new layout or a reload.
    bar.SetControlBarStyle(0);
    EXPECT_FALSE(bar.CanFloat());
    EXPECT_FALSE(bar.DoesAllowDynInsertBefore());
    EXPECT_FALSE(bar.GetToolBarWidget()->isFloatable());

    bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
    // Each CBRS_ALIGN flag maps to one Qt area. The sides left out, right and bottom, must not be
    // allowed.
    EXPECT_EQ(bar.GetToolBarWidget()->allowedAreas(), Qt::TopToolBarArea | Qt::LeftToolBarArea);
    // CTestToolBar declares no runtime class of its own, so it answers with that of its base.
    EXPECT_EQ(bar.GetRuntimeClass(), RUNTIME_CLASS(CMFCToolBar));
}

// The frame itself is the command target here, with a handler for ID_OPEN alone; the other buttons
// stay without one in its route.
class CTestFrame : public CFrameWndEx
{
public:
    std::vector<UINT> commands;

    void OnOpen() { commands.push_back(ID_OPEN); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWndEx)
ON_COMMAND(ID_OPEN, &CTestFrame::OnOpen)
END_MESSAGE_MAP()

TEST(ToolBarInFrame, DocksAtTheTopAndTalksToTheFrame)
{
    // Made with new and never deleted here. As usual for MFC frames, the object goes with its
    // window, so nothing may touch frame after DestroyWindow().
    auto* frame = new CTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 300}));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    CWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, frame, 1));
    CMFCToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, 0x810, 0x50002804, CRect(1, 1, 1, 1), 216));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // Docking comes after both sides have called EnableDocking(). It moves the bar's widget into
    // the top area of the frame's QMainWindow.
    frame->DockPane(&bar, AFX_IDW_DOCKBAR_TOP);
    QMainWindow* main = frame->GetMainWindowWidget();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->toolBarArea(bar.GetToolBarWidget()), Qt::TopToolBarArea);
    EXPECT_EQ(bar.GetOwner(), frame);

    CMFCStatusBar status;
    ASSERT_TRUE(status.Create(frame, 0x56008202, 213));
    // Makes the bar's widget the main window's own status bar, so that QMainWindow::statusBar()
    // returns it.
    EXPECT_TRUE(status.PlaceInMainWindow(main, CBRS_ALIGN_BOTTOM));
    EXPECT_EQ(main->statusBar(), status.GetStatusBarWidget());
    EXPECT_EQ(status.GetOwner(), frame);

    // The frame's route decides and receives.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_DISABLED);
    bar.GetButton(0)->GetAction()->trigger();
    EXPECT_TRUE(RunLoopUntil([&] { return !frame->commands.empty(); }));

    // A child window of the frame routes to the frame too.
    CMFCToolBar innerBar;
    ASSERT_TRUE(innerBar.CreateEx(&inner));
    // The parent is inner, yet the owner is the frame: the bar looks past a plain child window for
    // the frame above it.
    EXPECT_EQ(innerBar.GetOwner(), frame);
    // The bars are locals and outlive the frame's window. Their handles have to be cleared by its
    // destruction, or their destructors would work on a dead window.
    frame->DestroyWindow();
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
}

// Buttons may be added before the bar has a window. They are held without a Qt action, and
// Create() later makes the action and, for a combo, its window with the items kept so far.
TEST(ToolBarWithoutWindow, KeepsButtonsAndAttachesThemWhenCreated)
{
    CMFCToolBar bar;
    CMFCToolBarComboBoxButton combo(ID_CHOOSE, -1, CBS_DROPDOWN, 90);
    combo.AddItem(L"kept");
    EXPECT_EQ(bar.InsertButton(combo), 0);
    EXPECT_EQ(bar.InsertSeparator(), 1);
    EXPECT_EQ(bar.GetButton(0)->GetAction(), nullptr);

    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    ASSERT_TRUE(bar.Create(&owner));
    // Fetched from the bar and not taken from the local combo, which was only the pattern and
    // never gets a window.
    auto* made = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(0));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetComboBox(), nullptr);
    EXPECT_EQ(made->GetComboBox()->GetCount(), 1);
    EXPECT_EQ(bar.GetToolBarWidget()->actions().size(), 2);
    EXPECT_FALSE(CMFCToolBar().CreateEx(nullptr)) << "a toolbar needs a parent";
}

// Covers what registration refuses: id 0, a negative number of extra pictures and an id already
// taken. A refused call leaves the id free, as the next call with 60950 shows.
TEST(ToolBarTemplates, RegistrationKeepsTheFirstAndCountsPictures)
{
    EXPECT_FALSE(kez::ui::RegisterToolBarTemplate(0, {{1}, 0, 0}));
    EXPECT_FALSE(kez::ui::RegisterToolBarTemplate(60950, {{1}, 0, -1}));
    ASSERT_TRUE(kez::ui::RegisterToolBarTemplate(60950, {{33676, 33677, 33678, 33679}, 0, 1}));
    EXPECT_FALSE(kez::ui::RegisterToolBarTemplate(60950, {{1}, 0, 0}));
    const auto found = kez::ui::FindToolBarTemplate(60950);
    // Four buttons prove that the refused second registration, with its single button, did not
    // overwrite the first. The pictures are 4 + 1 = 5.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->buttons.size(), 4u);
    EXPECT_EQ(found->GetImageCount(), 5);
    // Zeros are separators and carry no picture, so the list 1, 0, 2, 0 counts two.
    EXPECT_EQ((kez::ui::ToolBarTemplate{{1, 0, 2, 0}, 0, 0}.GetImageCount()), 2);
    // The registry is shared by the whole program, so the test gives its id back. The bar template
    // the other tests load must still be there.
    EXPECT_TRUE(kez::ui::UnregisterToolBarTemplate(60950));
    EXPECT_FALSE(kez::ui::FindToolBarTemplate(60950).has_value());
    EXPECT_TRUE(g_testToolBar.IsRegistered());
}

} // namespace

namespace {

TEST(ToolBarComboFlatMode, TheEditWindowCarriesTheTypedText)
{
    // The flag is static and shared by all combos in the program. It is set before the combo gets
    // its window and put back at the end, so that later tests meet the mode they expect.
    const BOOL previous = CMFCToolBarComboBoxButton::m_bFlat;
    CMFCToolBarComboBoxButton::m_bFlat = TRUE;
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    CMFCToolBar bar;
    ASSERT_TRUE(bar.Create(&owner));
    CMFCToolBarComboBoxButton combo(ID_CHOOSE, -1, CBS_DROPDOWN, 100);
    combo.AddItem(L"first");
    ASSERT_EQ(bar.InsertButton(combo), 0);
    auto* made = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(0));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetEditCtrl(), nullptr);
    // In flat mode the edit window is what the user sees, while the hidden combo still holds the
    // list and the selection.
    EXPECT_FALSE(made->GetComboBox()->GetStyle() & WS_VISIBLE) << "flat mode hides the combo";
    EXPECT_TRUE(made->GetEditCtrl()->GetStyle() & WS_VISIBLE);

    // Text has to travel both ways. Typing into the edit reaches the button and the hidden combo;
    // a selection in the combo, below, comes back to the edit.
    made->GetEditCtrl()->SetWindowTextW(L"typed");
    EXPECT_EQ(std::wstring(made->GetText()), L"typed");
    std::wstring comboText;
    made->GetComboBox()->GetWindowText(comboText);
    EXPECT_EQ(comboText, L"typed");

    EXPECT_TRUE(made->SelectItem(0, FALSE));
    std::wstring editText;
    made->GetEditCtrl()->GetWindowText(editText);
    EXPECT_EQ(editText, L"first");
    CMFCToolBarComboBoxButton::m_bFlat = previous;
}

// Two strings are compared without regard to case first, and only a tie is settled by case, lower
// before upper. So "alpha" comes before "Beta", and "a" before "A". Null counts as an empty
// string. The last pair is one letter in both cases whose capital lies outside Latin-1.
TEST(ToolBarComboCompare, SortsWithoutCaseAndPutsLowerCaseFirst)
{
    CMFCToolBarComboBoxButton combo;
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    };
    const Case cases[] = {
        {L"alpha", L"Beta", -1}, {L"Beta", L"alpha", 1}, {L"a", L"A", -1},  {L"A", L"a", 1},
        {L"same", L"same", 0},   {L"ab", L"abc", -1},    {nullptr, L"", 0}, {L"\u00FF", L"\u0178", -1},
    };
    for (const Case& c : cases) {
        const int result = combo.Compare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so Compare() is free to return any magnitude.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? QString::fromWCharArray(c.a).toStdString() : "null");
    }
    // Four strings go in and three stay: "alpha" matches "Alpha", which was there first and keeps
    // its spelling. The order is Alpha, beta, gamma.
    for (const wchar_t* item : {L"gamma", L"Alpha", L"beta", L"alpha"})
        combo.AddSortedItem(item);
    ASSERT_EQ(combo.GetCount(), 3) << "alpha is Alpha to the library's list";
    EXPECT_EQ(std::wstring(combo.GetItem(0)), L"Alpha");
    EXPECT_EQ(std::wstring(combo.GetItem(2)), L"gamma");
}

} // namespace

namespace {

// Fills the toolbar's width but for 95 pixels, as the search toolbar's text combo does.
class CFillingCombo : public CMFCToolBarComboBoxButton
{
public:
    CFillingCombo() : CMFCToolBarComboBoxButton(ID_CHOOSE, -1, CBS_DROPDOWN, 100) {}

    SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz) override
    {
        // Null before the button is on a toolbar; the base class then sizes it with the width it
        // was given.
        if (auto* bar = dynamic_cast<CMFCToolBar*>(GetParentWnd())) {
            CRect client;
            bar->GetClientRect(&client);
            // The width is stored before AdjustLayout(), which can lead back into this method. The
            // second time the comparison finds them equal and the recursion ends. An empty client
            // area is left out, as 0 - 95 would give a negative width.
            if (client.right > 0 && client.bottom > 0 && client.Width() - 95 != m_iWidth) {
                m_iWidth = client.Width() - 95;
                bar->AdjustLayout();
            }
        }
        return CMFCToolBarComboBoxButton::OnCalculateSize(pDC, sizeDefault, bHorz);
    }
};

TEST(ToolBarLayout, ButtonsSizedByTheToolBarFollowItsWidth)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 800, 100}, nullptr, 0));
    CMFCToolBar bar;
    ASSERT_TRUE(bar.Create(&owner));
    // Handed over as a pointer, and not deleted here. The cast below shows that the bar holds a
    // CFillingCombo, so its override takes part in the layout.
    ASSERT_EQ(bar.InsertButton(new CFillingCombo), 0);
    auto* combo = dynamic_cast<CFillingCombo*>(bar.GetButton(0));
    ASSERT_NE(combo, nullptr);
    // Grows and then shrinks, so a width that could only increase would fail. The combo should be
    // 305, 505 and 205 wide, and MoveWindow() alone has to bring that about.
    for (int width : {400, 600, 300}) {
        SCOPED_TRACE(width);
        bar.MoveWindow(0, 0, width, 30);
        EXPECT_EQ(combo->GetWidth(), width - 95);
        CRect window;
        // The stored width is not enough: the combo's window must have been resized with it.
        combo->GetComboBox()->GetWindowRect(&window);
        EXPECT_EQ(window.Width(), width - 95);
    }
}

} // namespace

namespace {

// Room for the text of an entry in a combo's field.
int FieldWidth(QComboBox& combo)
{
    // The style knows how much the frame and the arrow take away. initFrom() copies the general
    // state such as size and font, but not the combo's own fields, so those are set by hand.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

// The width given to a drop-down list is a lower bound: the button widens until its longest entry
// fits. The cases cover entries present at the start and one that is added to a live combo.
TEST(ToolBarComboWidth, ADropDownListShowsItsWidestItemWhole)
{
    struct Case
    {
        const char* name;
        int width;
        std::vector<std::wstring> items;
        // Added once the combo window exists.
        std::vector<std::wstring> later;
    };
    const Case cases[] = {
        {"short label", 20, {L"Freetext:", L"Name:"}, {}},
        {"narrow default", 69, {L"Freetext:", L"Name:"}, {}},
        {"long item", 60, {L"Everywhere (objects and add-ons)"}, {}},
        {"item added later", 60, {L"Name:"}, {L"In objects (files/folders) only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COwnerWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 600, 100}, nullptr, 0));
        CMFCToolBar bar;
        ASSERT_TRUE(bar.Create(&owner));
        CMFCToolBarComboBoxButton button(ID_CHOOSE, -1, CBS_DROPDOWNLIST, c.width);
        for (const std::wstring& item : c.items)
            button.AddItem(item.c_str());
        ASSERT_EQ(bar.InsertButton(button), 0);
        auto* made = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(0));
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->GetComboBox(), nullptr);
        // Goes to the bar's own button and not to the pattern, since the window that has to widen
        // belongs to that one.
        for (const std::wstring& item : c.later)
            made->AddItem(item.c_str());
        auto* combo = qobject_cast<QComboBox*>(made->GetComboBox()->GetWidget());
        ASSERT_NE(combo, nullptr);
        const QFontMetrics metrics(combo->font());
        // Measures with the combo's own font, so the check holds on platforms with different fonts
        // and needs no fixed pixel numbers.
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_LE(metrics.horizontalAdvance(combo->itemText(i)), FieldWidth(*combo))
                << combo->itemText(i).toStdString();
        EXPECT_GE(made->GetWidth(), c.width);
        EXPECT_EQ(made->GetWidth(), combo->width());
    }
}

// The counterpart of the case "long item", with the same text and the same width. With
// CBS_DROPDOWN the field can be typed in and the width stays at 60.
TEST(ToolBarComboWidth, AComboToTypeInKeepsItsWidth)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 600, 100}, nullptr, 0));
    CMFCToolBar bar;
    ASSERT_TRUE(bar.Create(&owner));
    CMFCToolBarComboBoxButton button(ID_CHOOSE, -1, CBS_DROPDOWN, 60);
    button.AddItem(L"Everywhere (objects and add-ons)");
    ASSERT_EQ(bar.InsertButton(button), 0);
    auto* made = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWidth(), 60);
}

TEST(ToolBarLayout, AVerticalToolBarHidesItsCombos)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
    CMFCToolBar bar;
    // The alignment flag alone makes the Qt toolbar vertical, and the combo inserted afterwards
    // has to come up hidden.
    ASSERT_TRUE(bar.Create(&owner, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT));
    ASSERT_EQ(bar.GetToolBarWidget()->orientation(), Qt::Vertical);
    ASSERT_EQ(bar.InsertButton(CMFCToolBarComboBoxButton(ID_CHOOSE, -1, CBS_DROPDOWNLIST, 80)), 0);
    auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(0));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->IsHorizontal());
    EXPECT_FALSE(combo->GetComboBox()->GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(combo->GetAction()->isVisible());

    // Turned through the Qt widget and not through the bar, as when the user docks it elsewhere.
    // The bar has to notice this itself and show the combo again, in its window style and its
    // action alike.
    bar.GetToolBarWidget()->setOrientation(Qt::Horizontal);
    EXPECT_TRUE(combo->IsHorizontal());
    EXPECT_TRUE(combo->GetComboBox()->GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(combo->GetAction()->isVisible());

    // An invisible button takes no room either way.
    combo->SetVisible(FALSE);
    bar.AdjustLayout();
    EXPECT_FALSE(combo->GetAction()->isVisible());
    EXPECT_FALSE(combo->GetComboBox()->GetStyle() & WS_VISIBLE);
}

} // namespace

namespace {

// A frame that gives the tips of the ids in its table, read when it is asked.
class CTipFrame : public CFrameWndEx
{
public:
    std::map<UINT, std::wstring> texts;
    // Lets a test tell an answer from the frame apart from a text that was merely kept: a request
    // over a button must raise it by one.
    int asked = 0;

    // FALSE hands the question on to the string table. TRUE with an empty text is an answer too,
    // and means that no tip is shown.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override
    {
        ++asked;
        const auto found = texts.find(pButton->m_nID);
        if (found == texts.end())
            return FALSE;
        strTTText = found->second;
        return TRUE;
    }
};

// Sends a tip request to the widget at the position (its centre by default), as the
// platform does when the mouse rests there, and answers the text the toolbar showed.
std::wstring TipOver(const CMFCToolBar& bar, QWidget* widget, QPoint pos = QPoint(-1, -1))
{
    // A negative x is the mark for "no position given".
    if (pos.x() < 0)
        pos = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    // sendEvent() delivers at once, so the text can be read without running the loop. If no button
    // is found, the text read is still that of the request before.
    QApplication::sendEvent(widget, &event);
    return bar.GetShownToolTipText();
}

// Puts the bar into a shown frame, because these tests need real positions and a frame to ask for
// texts. The bar is a CTestToolBar, so ID_CHOOSE is a combo here as well.
class ToolBarTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CTipFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 300}));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(bar.CreateEx(frame, 0x810, 0x50002804, CRect(1, 1, 1, 1), 216));
        ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
        bar.EnableDocking(CBRS_ALIGN_ANY);
        frame->DockPane(&bar, AFX_IDW_DOCKBAR_TOP);
        frame->RecalcLayout();
        // The row is laid out once the frame shows it; positions on the bar need that.
        ASSERT_TRUE(RunLoopUntil([this] { return bar.GetToolBarWidget()->isVisible(); }, 2000));
    }
    // Frees the frame along with its window, while the bar object stays until the fixture itself
    // is destroyed.
    void TearDown() override { frame->DestroyWindow(); }

    // Gives the widget Qt made for the button, or null for an id that is not on the bar. Ask for
    // it again after a reload, which replaces the buttons.
    QWidget* WidgetOf(UINT id) const
    {
        CMFCToolBarButton* button = bar.GetButton(bar.CommandToIndex(id));
        return button ? bar.GetToolBarWidget()->widgetForAction(button->GetAction()) : nullptr;
    }

    CTipFrame* frame = nullptr;
    CTestToolBar bar;
};

TEST_F(ToolBarTipTest, TheFramesTextWinsAndFalseFallsBackToTheStringTable)
{
    ASSERT_EQ(bar.GetOwnerFrame(), frame);
    QWidget* open = WidgetOf(ID_OPEN);
    QWidget* orphan = WidgetOf(ID_ORPHAN);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(orphan, nullptr);

    // The rows go through the order of precedence: a TRUE from the frame wins even with an empty
    // text, a FALSE leads to the string table, and if that has nothing the tip is empty.
    struct Case
    {
        const char* name;
        std::map<UINT, std::wstring> frameTexts;
        QWidget* widget;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"string table tip", {}, open, L"Do you want to create it?"},
        {"frame's text", {{ID_OPEN, L"Open it now"}}, open, L"Open it now"},
        {"no tip anywhere", {{ID_OPEN, L"Open it now"}}, orphan, L""},
        {"frame's text for a button without entry", {{ID_ORPHAN, L"Orphan tip"}}, orphan, L"Orphan tip"},
        {"frame answers TRUE without text", {{ID_OPEN, L""}}, open, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->texts = c.frameTexts;
        // Taken before each request, since the count runs on over the rows. A difference of
        // exactly one rules out both a skipped question and a repeated one.
        const int asked = frame->asked;
        EXPECT_EQ(TipOver(bar, c.widget), c.shown);
        EXPECT_EQ(frame->asked, asked + 1);
        // With an empty text no new tip comes up, and QToolTip may still hold the one from the row
        // before.
        if (*c.shown) {
            EXPECT_EQ(QToolTip::text(), QString::fromWCharArray(c.shown));
        }
    }
}

TEST_F(ToolBarTipTest, EveryRequestAsksAgain)
{
    QWidget* open = WidgetOf(ID_OPEN);
    ASSERT_NE(open, nullptr);
    frame->texts[ID_OPEN] = L"Hide the list";
    EXPECT_EQ(TipOver(bar, open), L"Hide the list");
    // The widget and the button stay the same and only the frame's answer changes, so a text kept
    // from the first request would show up here.
    frame->texts[ID_OPEN] = L"Show the list";
    EXPECT_EQ(TipOver(bar, open), L"Show the list");
    EXPECT_EQ(bar.GetButtonToolTipText(bar.GetButton(bar.CommandToIndex(ID_OPEN))), L"Show the list");
    frame->texts.erase(ID_OPEN);
    EXPECT_EQ(TipOver(bar, open), L"Do you want to create it?");
}

TEST_F(ToolBarTipTest, RequestsOverTheToolBarOrAComboFindTheirButton)
{
    frame->texts[ID_OPEN] = L"Open";
    frame->texts[ID_CHOOSE] = L"Choose one";
    CMFCToolBarComboBoxButton* combo =
        dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_CHOOSE)));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->GetComboBox(), nullptr);
    // The box inside the button has no tip of its own: the request reaches the button.
    QWidget* box = combo->GetComboBox()->GetWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TipOver(bar, box), L"Choose one");

    QToolBar* widget = bar.GetToolBarWidget();
    QWidget* open = WidgetOf(ID_OPEN);
    ASSERT_NE(open, nullptr);
    // This request goes to the toolbar itself, which has to find the button from the position. The
    // geometry of a child is in its parent's coordinates, so the point fits as it is.
    EXPECT_EQ(TipOver(bar, widget, open->geometry().center()), L"Open");

    // Where no button is, nothing is asked and the last text stays.
    const int asked = frame->asked;
    // Two pixels from the right end, beyond the last button. "Open" is left from the request
    // before, and the unchanged count shows that the frame was not asked.
    EXPECT_EQ(TipOver(bar, widget, QPoint(widget->width() - 2, 2)), L"Open");
    EXPECT_EQ(frame->asked, asked);

    EXPECT_EQ(bar.GetButtonToolTipText(nullptr), L"");
    EXPECT_EQ(bar.GetButtonToolTipText(bar.GetButton(2)), L"") << "a separator has no tip";
}

TEST_F(ToolBarTipTest, TheOwnersFrameAnswersAndNoFrameMeansTheStringTable)
{
    // An owner that is no frame: the frame that holds it.
    CWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, frame, 1));
    bar.SetOwner(&inner);
    // The owner is a plain window, so the search goes up from it to the frame.
    EXPECT_EQ(bar.GetOwnerFrame(), frame);
    frame->texts[ID_OPEN] = L"Through the owner";
    EXPECT_EQ(TipOver(bar, WidgetOf(ID_OPEN)), L"Through the owner");

    COwnerWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    CMFCToolBar loose;
    ASSERT_TRUE(loose.Create(&plain));
    ASSERT_TRUE(loose.LoadToolBar(IDR_TEST_TOOLBAR));
    // There is no frame anywhere above this owner, so nobody can be asked and the string table's
    // tip is used.
    EXPECT_EQ(loose.GetOwnerFrame(), nullptr);
    CMFCToolBarButton* open = loose.GetButton(loose.CommandToIndex(ID_OPEN));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(TipOver(loose, loose.GetToolBarWidget()->widgetForAction(open->GetAction())),
              L"Do you want to create it?");
    // The inner window ends with this test body, before TearDown() and the bar, so the bar must
    // not keep it as owner.
    bar.SetOwner(nullptr);
}

} // namespace
