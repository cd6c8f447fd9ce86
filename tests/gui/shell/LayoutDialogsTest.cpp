/*
 * Drives the dialogs for maintaining and saving window layouts while they run modally, against a
 * CVLayoutManager built on a fake host. The host keeps the windows' state as one text per layout,
 * so comparing strings shows which layout was saved, loaded or copied. The fixture installs its
 * manager through SetLayoutManager before a test builds a dialog, since the dialogs are not handed
 * one. Steps passed to RunModalWithSteps select rows or type names, call the handlers directly and
 * then close the dialog, while a responder records and answers the message boxes. The tests
 * compare names, locks, host texts and box texts.
 */
#include "gui/shell/layouts/DlgMaintainLayouts.h"
#include "gui/shell/layouts/DlgSaveLayoutAs.h"

#include "FakeLayoutHost.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/ModalDriver.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/layouts/RowLayout.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using kez::shell::CVLayoutManager;
using kez::shell::kCleanLayoutName;
using kez::shell::kDefaultLayoutName;
using kez::test::RunModalWithSteps;

namespace {

// Lies one level below the key that SetUp and TearDown delete as a tree. If this path moves, both
// deletions have to move with it, or values from one run reach the next.
constexpr wchar_t kRoot[] = L"SOFTWARE\\KezLayoutDialogsTest\\manager";

// The application as the layouts see it: the windows' state is one text per layout.
class CLayoutHost : public kez::test::CFakeLayoutHostBase
{
public:
    CLayoutHost() : CFakeLayoutHostBase(kRoot) {}
    // Files the current text under whatever layout the manager calls current at the moment of the
    // call, so the manager has to switch names before it saves.
    void SaveWindowStates() override
    {
        if (saveState)
            states[manager->GetCurrentLayoutName()] = windows;
    }
    // A layout without a stored text leaves the windows as they are, so a test sees the previous
    // text rather than an empty one.
    void LoadWindowStates() override
    {
        const auto found = states.find(manager->GetCurrentLayoutName());
        if (found != states.end())
            windows = found->second;
    }

    // This starting text is what SetUp stores for System-Clean, and so what an initialized layout
    // is expected to hold afterwards.
    std::wstring windows = L"clean";
    std::map<std::wstring, std::wstring> states;
};

// Replaces the nested save-as dialog with a recorded call and a fixed answer, so the maintenance
// dialog can be tested without a second modal loop inside the first.
class CTestMaintainDialog : public CVDlgMaintainLayouts
{
public:
    using CVDlgMaintainLayouts::GetSelectedIndices;
    // Holds one entry per request in call order. A handler that stops early for lack of a
    // selection adds nothing here.
    std::vector<std::wstring> saveAsAsked;
    INT_PTR saveAsAnswer = IDCANCEL;

protected:
    INT_PTR RunSaveLayoutAs(const std::wstring& name) override
    {
        saveAsAsked.push_back(name);
        return saveAsAnswer;
    }
};

class LayoutDialogsTest : public ::testing::Test
{
protected:
    // The order matters: the old key goes first, then the manager is built, linked to the host,
    // given its System-Clean layout, and only then installed for the dialogs.
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutDialogsTest");
        KezDebug::GetRecordingErrorReportUi().Reset();
        manager = std::make_unique<CVLayoutManager>(kez::shell::kMaxLayouts, host);
        // The host asks the manager for the current layout name in both callbacks, so this link
        // must exist before the first save or load below.
        host.manager = manager.get();
        // Stored while the host's text is still "clean"; InitializeLeavesOutSystemCleanAndSaysSo
        // relies on that value.
        ASSERT_TRUE(manager->SaveLayoutAs(kCleanLayoutName, true, true));
        previous = kez::shell::SetLayoutManager(manager.get());
    }
    void TearDown() override
    {
        // The former manager is put back before this one is destroyed, so the installed pointer
        // never refers to a deleted object.
        kez::shell::SetLayoutManager(previous);
        manager.reset();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutDialogsTest");
    }

    // Creates a layout whose stored text is "windows of " plus its name, then returns to the
    // layout that was current before. A failed assertion here leaves only this helper, and the
    // calling test goes on.
    void AddLayout(const std::wstring& name, bool locked)
    {
        // Remembered first because the save stores the text under the current name, which means
        // the new layout becomes current on the way.
        const std::wstring current = manager->GetCurrentLayoutName();
        host.windows = L"windows of " + name;
        ASSERT_TRUE(manager->SaveLayoutAs(name, locked, false));
        // Going back also reloads the former layout's text if it has one, so tests that need
        // particular windows set host.windows after the last AddLayout.
        ASSERT_TRUE(manager->LoadLayout(current));
    }
    // Gives the layouts in the manager's order, with a star after each locked one: a locked
    // Morning reads "Morning*". One comparison thus covers presence, order and lock.
    static std::vector<std::wstring> Names(CVLayoutManager& m)
    {
        CVLayoutManager::LayoutSet layouts;
        m.GetLayouts(layouts, true, true, true);
        std::vector<std::wstring> names;
        for (const auto& layout : layouts)
            names.push_back(layout.name + (layout.locked ? L"*" : L""));
        return names;
    }
    // Selects exactly the rows of the names and lets the buttons follow.
    static void Select(CTestMaintainDialog& dialog, std::initializer_list<const wchar_t*> names)
    {
        CVListCtrl& list = dialog.GetList();
        // Old selections are cleared first, since setting a row's state does not deselect the
        // others. An empty name list therefore ends with nothing selected.
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, 0, LVIS_SELECTED);
        // A name that matches no row is skipped without a failure, so a misspelt one shows up only
        // in the later expectations.
        for (const wchar_t* name : names)
            for (std::size_t i = 0; i < list.GetRowCount(); ++i)
                if (auto* row = dynamic_cast<CRowLayout*>(list.GetRowAt(i)); row && row->GetName() == name)
                    list.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
        // The notification names row 0 whatever was selected. The expected captions for several
        // rows hold only because the handler reads the list's selection and not this row.
        NMLISTVIEW change{};
        change.iItem = 0;
        change.uChanged = LVIF_STATE;
        change.uNewState = LVIS_SELECTED;
        LRESULT result = 0;
        dialog.OnItemchangedLcLayouts(&change.hdr, &result);
    }
    // Folds state and caption into one text: "+Close" is an enabled button, "-Close" a disabled
    // one, and "missing" means the dialog has no such control.
    static std::wstring Button(CTestMaintainDialog& dialog, int id)
    {
        CWnd* button = dialog.GetDlgItem(id);
        if (!button)
            return L"missing";
        std::wstring text;
        button->GetWindowText(text);
        return (button->IsWindowEnabled() ? L"+" : L"-") + text;
    }
    // Runs the maintenance dialog with the step inside it, then closes it.
    void RunMaintain(CTestMaintainDialog& dialog, const std::function<void()>& step)
    {
        // Shows that the dialog really opened and reached the step; without it, expectations
        // inside a step that never ran would pass unnoticed. A failed ASSERT in the step only
        // returns from the step, so the flag is still set.
        bool ran = false;
        const INT_PTR result = RunModalWithSteps(dialog, {[&](QWidget&) {
                                                              step();
                                                              ran = true;
                                                          },
                                                          [&](QWidget&) { dialog.EndDialog(IDCANCEL); }});
        EXPECT_TRUE(ran);
        EXPECT_EQ(result, IDCANCEL);
    }

    // Declared ahead of the manager that is built on it, so it is destroyed after it.
    CLayoutHost host;
    std::unique_ptr<CVLayoutManager> manager;
    CVLayoutManager* previous = nullptr;
};

TEST_F(LayoutDialogsTest, ListShowsEveryLayoutWithItsLockAndColours)
{
    AddLayout(L"Evening", false);
    AddLayout(L"Morning", true);
    // Makes Evening current, which gives its row a background different from that of Morning, an
    // ordinary layout that is not current.
    ASSERT_TRUE(manager->LoadLayout(L"Evening"));
    CTestMaintainDialog dialog;
    RunMaintain(dialog, [&] {
        CVListCtrl& list = dialog.GetList();
        ASSERT_EQ(list.GetRowCount(), 4u);
        std::vector<std::wstring> rows;
        std::vector<unsigned long> backgrounds;
        std::vector<unsigned long> lockColours;
        for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
            auto* row = dynamic_cast<CRowLayout*>(list.GetRowAt(i));
            ASSERT_NE(row, nullptr);
            rows.push_back(row->GetName() + (row->IsLocked() ? L"*" : L""));
            CVListCtrlColor colour;
            // 0xFFFFFFFF marks a row that supplies no colour of its own, as Morning does below.
            backgrounds.push_back(
                row->GetColor(colour, 0, CVListCtrlColorInfo::kBackgroundColor, true) ? colour.GetColor() : 0xFFFFFFFF);
            lockColours.push_back(row->GetColor(colour, CRowLayout::eColLocked, CVListCtrlColorInfo::kTextColor, true)
                                      ? colour.GetColor()
                                      : 0xFFFFFFFF);
        }
        EXPECT_EQ(rows, (std::vector<std::wstring>{L"System-Clean*", L"System-Default", L"Evening", L"Morning*"}));
        EXPECT_EQ(backgrounds, (std::vector<unsigned long>{0x9999FF, 0x9999FF, 0xBFFFFF, 0xFFFFFFFF}));
        // The lock colour depends on the lock alone: System-Clean and Morning share one value,
        // System-Default and Evening the other.
        EXPECT_EQ(lockColours, (std::vector<unsigned long>{0x08E4C9, 0xC16E1F, 0xC16E1F, 0x08E4C9}));
        // No row has been selected yet, so the buttons start disabled, with a singular caption for
        // loading and a plural one for the lock.
        EXPECT_EQ(Button(dialog, CVDlgMaintainLayouts::IDC_PB_LOAD), L"-Load selected layout");
        EXPECT_EQ(Button(dialog, CVDlgMaintainLayouts::IDC_PB_TOGGLE_LOCK), L"-Toggle lock of selected layouts");
    });
}

TEST_F(LayoutDialogsTest, ButtonsFollowTheSelectionAndTheProtectionRules)
{
    AddLayout(L"Evening", false);
    AddLayout(L"Morning", true);
    CTestMaintainDialog dialog;
    RunMaintain(dialog, [&] {
        using D = CVDlgMaintainLayouts;
        // System-Clean can be loaded but not unlocked, removed or initialized.
        Select(dialog, {kCleanLayoutName});
        EXPECT_EQ(Button(dialog, D::IDC_PB_TOGGLE_LOCK), L"-Unlock selected layout");
        EXPECT_EQ(Button(dialog, D::IDC_PB_REMOVE), L"-Remove selected layout...");
        EXPECT_EQ(Button(dialog, D::IDC_PB_INITIALIZE), L"-Initialize selected layout...");
        EXPECT_EQ(Button(dialog, D::IDC_PB_LOAD), L"+Load selected layout");

        // System-Default is protected only against removal; its lock and content may change.
        Select(dialog, {kDefaultLayoutName});
        EXPECT_EQ(Button(dialog, D::IDC_PB_TOGGLE_LOCK), L"+Lock selected layout");
        EXPECT_EQ(Button(dialog, D::IDC_PB_REMOVE), L"-Remove selected layout...");
        EXPECT_EQ(Button(dialog, D::IDC_PB_INITIALIZE), L"+Initialize selected layout...");

        // One unlocked and one locked row give the neutral "Toggle" caption. Loading and saving
        // need exactly one row, so they are disabled and keep their singular captions.
        Select(dialog, {L"Evening", L"Morning"});
        EXPECT_EQ(Button(dialog, D::IDC_PB_TOGGLE_LOCK), L"+Toggle lock of selected layouts");
        EXPECT_EQ(Button(dialog, D::IDC_PB_REMOVE), L"+Remove selected layouts...");
        EXPECT_EQ(Button(dialog, D::IDC_PB_LOAD), L"-Load selected layout");
        EXPECT_EQ(Button(dialog, D::IDC_PB_SAVE_AS), L"-Save selected layout as...");

        // Both rows are locked, so the caption says "Unlock". The button is enabled although
        // System-Clean must stay locked, because one changeable row is enough.
        Select(dialog, {kCleanLayoutName, L"Morning"});
        EXPECT_EQ(Button(dialog, D::IDC_PB_TOGGLE_LOCK), L"+Unlock selected layouts");
        Select(dialog, {kDefaultLayoutName, L"Evening"});
        EXPECT_EQ(Button(dialog, D::IDC_PB_TOGGLE_LOCK), L"+Lock selected layouts");
        // Neither row may be removed, which disables removal, while System-Default alone keeps
        // initializing enabled.
        Select(dialog, {kCleanLayoutName, kDefaultLayoutName});
        EXPECT_EQ(Button(dialog, D::IDC_PB_REMOVE), L"-Remove selected layouts...");
        EXPECT_EQ(Button(dialog, D::IDC_PB_INITIALIZE), L"+Initialize selected layouts...");
        EXPECT_EQ(Button(dialog, IDCANCEL), L"+Close");
    });
}

TEST_F(LayoutDialogsTest, ToggleLockSwapsEachLayoutAndRefusesSystemClean)
{
    AddLayout(L"Evening", false);
    AddLayout(L"Morning", true);
    kez::test::MessageBoxResponder boxes;
    CTestMaintainDialog dialog;
    RunMaintain(dialog, [&] {
        // Opposite locks show that each row is flipped by itself: Evening becomes locked and
        // Morning unlocked, rather than both taking one common state.
        Select(dialog, {L"Evening", L"Morning"});
        dialog.OnBnClickedPbToggleIsLockedForSelectedLayouts();
        EXPECT_EQ(boxes.Count(), 0u);
        // The selection survives the refill.
        EXPECT_EQ(dialog.GetSelectedIndices(), (std::vector<int>{2, 3}));
        // Flips Evening back to unlocked while System-Clean is refused, so the final list has a
        // star on System-Clean only and exactly one box appears.
        Select(dialog, {kCleanLayoutName, L"Evening"});
        dialog.OnBnClickedPbToggleIsLockedForSelectedLayouts();
    });
    EXPECT_EQ(Names(*manager),
              (std::vector<std::wstring>{L"System-Clean*", L"System-Default", L"Evening", L"Morning"}));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The layout 'System-Clean' has not been unlocked.\n\nNote:\nThis layout is a system "
                                 L"layout and must always stay locked.");
}

TEST_F(LayoutDialogsTest, RemoveAsksAndRefusesTheSystemLayouts)
{
    AddLayout(L"Evening", false);
    AddLayout(L"Morning", true);
    AddLayout(L"Night", false);
    kez::test::MessageBoxResponder boxes;
    CTestMaintainDialog dialog;
    RunMaintain(dialog, [&] {
        Select(dialog, {L"Night"});
        // Queued before the handler runs, because the box is answered inside that call. With No,
        // Night has to survive to the final list.
        boxes.QueueAnswer(IDNO);
        dialog.OnBnClickedPbRemoveSelectedLayouts();
        // A protected row does not stop the rest: Evening and Morning go, and System-Default is
        // reported afterwards.
        Select(dialog, {kDefaultLayoutName, L"Evening", L"Morning"});
        boxes.QueueAnswer(IDYES);
        dialog.OnBnClickedPbRemoveSelectedLayouts();
    });
    EXPECT_EQ(Names(*manager), (std::vector<std::wstring>{L"System-Clean*", L"System-Default", L"Night"}));
    const auto shown = boxes.Boxes();
    // Two questions and one refusal: the declined removal of Night gives the first, the second
    // removal gives the other two.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, L"If you remove the selected layout, it will under no cirumstances be available "
                             L"anymore.\nAre you sure you really want to remove it?");
    // MB_DEFBUTTON2 makes No the default, so pressing Enter does not remove anything.
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_NE(shown[1].text.find(L"remove them?"), std::wstring::npos);
    EXPECT_EQ(shown[2].text, L"The layout 'System-Default' has not been removed.\n\nNote:\nThis layout is a system "
                             L"layout and must always be available.");
}

TEST_F(LayoutDialogsTest, InitializeLeavesOutSystemCleanAndSaysSo)
{
    AddLayout(L"Evening", false);
    kez::test::MessageBoxResponder boxes(IDYES);
    CTestMaintainDialog dialog;
    RunMaintain(dialog, [&] {
        Select(dialog, {kCleanLayoutName, L"Evening"});
        dialog.OnBnClickedPbInitializeSelectedLayouts();
    });
    // The text was "windows of Evening" after AddLayout; "clean" proves that System-Clean's stored
    // state was copied over it.
    EXPECT_EQ(host.states[L"Evening"], L"clean");
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find(L"initial layout as 'System-Clean'"), std::wstring::npos);
    EXPECT_EQ(shown[1].text, L"The layout 'System-Clean' has not been initialized.\n\nNote:\nThis layout is a system "
                             L"layout and it has to always stay the same.");
}

TEST_F(LayoutDialogsTest, LoadAndSaveAsActOnTheSelectedLayout)
{
    AddLayout(L"Evening", false);
    kez::test::MessageBoxResponder boxes;
    CTestMaintainDialog dialog;
    RunMaintain(dialog, [&] {
        // With no selection each of the two handlers shows its own box, which accounts for the
        // count of 2 checked at the end.
        Select(dialog, {});
        dialog.OnBnClickedPbLoadSelectedLayout();
        dialog.OnBnClickedPbSaveSelectedLayoutAs();
        Select(dialog, {L"Evening"});
        dialog.OnBnClickedPbLoadSelectedLayout();
        EXPECT_EQ(manager->GetCurrentLayoutName(), L"Evening");
        // The row is not selected again after loading, so the recorded name also shows that
        // loading keeps the selection.
        dialog.OnBnClickedPbSaveSelectedLayoutAs();
        EXPECT_EQ(Button(dialog, IDCANCEL), L"+Close");
    });
    EXPECT_EQ(host.windows, L"windows of Evening");
    EXPECT_EQ(dialog.saveAsAsked, std::vector<std::wstring>{L"Evening"});
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, L"No layout selected!");
}

// The save-as dialog with a name typed, then Save pressed.
INT_PTR SaveAs(CVDlgSaveLayoutAs& dialog, const std::wstring& name, int locked = -1,
               std::function<void(QWidget&)> check = nullptr)
{
    // A refused save leaves the dialog open, and the second step closes it with IDCANCEL. IDOK as
    // the result therefore means the save was accepted.
    return RunModalWithSteps(dialog,
                             {[&](QWidget& widget) {
                                  CWnd* combo = kez::test::DlgItemOf(widget, CVDlgSaveLayoutAs::IDC_CB_LAYOUT_NAME);
                                  ASSERT_NE(combo, nullptr);
                                  combo->SetWindowTextW(name.c_str());
                                  // Called directly so that the locked check follows the typed
                                  // name before anything looks at it.
                                  dialog.OnEditchangeCbLayoutName();
                                  // Runs before the check box is overridden and before Save, so it
                                  // sees the value derived from the name.
                                  if (check)
                                      check(widget);
                                  // BST_UNCHECKED is 0, so -1 is the value for leaving the box
                                  // alone. Setting it has to come after the edit handler, which
                                  // would otherwise overwrite it.
                                  if (locked >= 0)
                                      if (auto* box = dynamic_cast<CCheckButton*>(
                                              kez::test::DlgItemOf(widget, CVDlgSaveLayoutAs::IDC_CB_SAVE_LOCKED)))
                                          box->SetCheck(locked);
                                  dialog.OnBnClickedPbSave();
                              },
                              [&](QWidget&) { dialog.EndDialog(IDCANCEL); }});
}

// Returns -1 if the control is absent or not a check box, which matches neither BST_CHECKED nor
// BST_UNCHECKED and so fails the comparison.
int Checked(QWidget& widget)
{
    auto* box = dynamic_cast<CCheckButton*>(kez::test::DlgItemOf(widget, CVDlgSaveLayoutAs::IDC_CB_SAVE_LOCKED));
    return box ? box->GetCheck() : -1;
}

TEST_F(LayoutDialogsTest, SaveAsOffersTheLayoutsWithoutSystemCleanAndNamesTheSource)
{
    AddLayout(L"Evening", true);
    CVDlgSaveLayoutAs dialog(L"");
    const INT_PTR result = RunModalWithSteps(
        dialog, {[&](QWidget& widget) {
            std::wstring title;
            dialog.GetWindowText(title);
            // Names the current layout here, while the second dialog below names the layout it was
            // given.
            EXPECT_EQ(title, L"Save current layout 'System-Default' as");
            auto* combo = dynamic_cast<CComboBox*>(kez::test::DlgItemOf(widget, CVDlgSaveLayoutAs::IDC_CB_LAYOUT_NAME));
            ASSERT_NE(combo, nullptr);
            std::vector<std::wstring> items;
            for (int i = 0; i < combo->GetCount(); ++i) {
                std::wstring item;
                combo->GetLBText(i, item);
                items.push_back(item);
            }
            EXPECT_EQ(items, (std::vector<std::wstring>{L"System-Default", L"Evening"}));
            EXPECT_EQ(Checked(widget), BST_CHECKED);
            // Item 0 is System-Default, which is unlocked, so the box has to change from its
            // initial checked state once the handler has run.
            combo->SetCurSel(0);
            dialog.OnSelchangeCbLayoutName();
            EXPECT_EQ(Checked(widget), BST_UNCHECKED);
            dialog.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(result, IDCANCEL);
    CVDlgSaveLayoutAs other(L"Evening");
    RunModalWithSteps(other, {[&](QWidget&) {
                          std::wstring title;
                          other.GetWindowText(title);
                          EXPECT_EQ(title, L"Save layout 'Evening' as");
                          other.EndDialog(IDCANCEL);
                      }});
}

TEST_F(LayoutDialogsTest, TypedNamesSetTheLockedCheck)
{
    AddLayout(L"Locked one", true);
    AddLayout(L"Open one", false);
    // SaveAs still presses Save after each check. Answering No to the overwrite question keeps the
    // two prepared layouts unchanged for the following cases.
    kez::test::MessageBoxResponder boxes(IDNO);
    const struct
    {
        // "open ONE" is the telling case: it must find "Open one" regardless of case, since a name
        // taken as new, like "Brand new", gives a checked box.
        const wchar_t* name;
        int checked;
    } cases[] = {
        {L"Locked one", BST_CHECKED}, {L"open ONE", BST_UNCHECKED}, {L"Brand new", BST_CHECKED}, {L"", BST_CHECKED}};
    for (const auto& c : cases) {
        CVDlgSaveLayoutAs dialog(L"");
        SaveAs(dialog, c.name, -1, [&](QWidget& widget) { EXPECT_EQ(Checked(widget), c.checked) << c.name; });
    }
}

TEST_F(LayoutDialogsTest, SaveRefusesEmptyReservedUnsafeAndTooManyNames)
{
    kez::test::MessageBoxResponder boxes;
    for (const wchar_t* name : {L"", L"System-Clean", L"a\\b", L".."}) {
        CVDlgSaveLayoutAs dialog(L"");
        EXPECT_EQ(SaveAs(dialog, name), IDCANCEL) << name;
    }
    const auto shown = boxes.Boxes();
    // One box per rejected name, in the order of the loop, so the indices below follow that list.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text,
              L"Sorry,\nbut you did not yet give the layout a name.\n\nPlease enter a name for it first.");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_NE(shown[1].text.find(L"is a reserved name that the Kez QZ Manager uses internally."), std::wstring::npos);
    EXPECT_EQ(Names(*manager), (std::vector<std::wstring>{L"System-Clean*", L"System-Default"}));

    // The running number makes each name new, so the count grows with every pass until the limit
    // is reached and the next new name must be refused.
    for (int i = 0; manager->GetLayoutCount() < kez::shell::kMaxLayouts; ++i)
        AddLayout(L"Layout " + std::to_wstring(i), false);
    // Drops the four earlier refusals so that the count below covers only the attempt beyond the
    // limit.
    boxes.Clear();
    CVDlgSaveLayoutAs dialog(L"");
    EXPECT_EQ(SaveAs(dialog, L"One too many"), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut the 'Kez QZ Manager' cannot handle more than 20 layouts!\nPlease remove "
                                 L"one or more of the existing layouts first.");
}

TEST_F(LayoutDialogsTest, OverwritingAsksUnlessItIsTheLockedCurrentLayout)
{
    AddLayout(L"Evening", false);
    AddLayout(L"Locked", true);
    kez::test::MessageBoxResponder boxes;
    // Evening is current but unlocked, so being current is not enough to skip the question.
    ASSERT_TRUE(manager->LoadLayout(L"Evening"));
    {
        CVDlgSaveLayoutAs dialog(L"");
        boxes.QueueAnswer(IDNO);
        EXPECT_EQ(SaveAs(dialog, L"Evening"), IDCANCEL);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text,
                  L"A layout with this name does already exist!\nDo you really want to overwrite it?");
    }
    ASSERT_TRUE(manager->LoadLayout(L"Locked"));
    boxes.Clear();
    // Set after loading, because the load replaces the windows with the stored "windows of
    // Locked". Finding "changed" in the host then proves that the save overwrote it.
    host.windows = L"changed";
    CVDlgSaveLayoutAs dialog(L"");
    EXPECT_EQ(SaveAs(dialog, L"Locked"), IDOK);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(host.states[L"Locked"], L"changed");
}

TEST_F(LayoutDialogsTest, SavingAnotherLayoutKeepsTheCurrentOneAndItsWindows)
{
    AddLayout(L"Evening", false);
    // Differs from Evening's stored text, so the copy's content tells whether the dialog took the
    // named source or the windows on screen.
    host.windows = L"current windows";
    CVDlgSaveLayoutAs dialog(L"Evening");
    // The unchecked box is passed explicitly because a new name checks it by itself, and the copy
    // would otherwise be locked.
    EXPECT_EQ(SaveAs(dialog, L"Copy of evening", BST_UNCHECKED), IDOK);
    EXPECT_EQ(manager->GetCurrentLayoutName(), kDefaultLayoutName);
    EXPECT_EQ(host.states[L"Copy of evening"], L"windows of Evening");
    EXPECT_FALSE(manager->IsLayoutLocked(L"Copy of evening"));
}

} // namespace
