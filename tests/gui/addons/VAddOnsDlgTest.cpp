/*
 * Drives the add-on template dialog through window messages and checks what it shows, which
 * buttons it enables and what ends up in its working copy. The shared fixture opens the dialog
 * modeless on a template, stands in for the nested entry dialog with a scripted step, and answers
 * message boxes from a queue. Tests mostly open a template, act through commands, then compare two
 * views that must agree: the rows of the list and the entries of the working copy. The OK button
 * serves as the probe for "valid and different from the template given". The last test runs the
 * dialog modally and looks at the result it returns.
 */
#include "gui/addons/VAddOnsDlg.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "gui/addons/RowAddOnTemplateEntry.h"
#include "gui/addons/VAddOnsDlgField.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuDefs.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace addonsdlg {
namespace {

using namespace NVQZAddons;
using Dlg = CVAddOnsDlg;
using Names = std::vector<std::wstring>;

// The default identifier for built templates. A non-null one makes the dialog title read "Modify";
// a test that wants "Create" passes a null CUUID instead.
const CUUID kTemplateId(std::string("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"));
const CUUID kNewsGroup(std::string("FABE68A4-B008-4451-9AACD19685DE9047"));
const CUUID kSportGroup(std::string("3C8B1F52-6E0D-4A37-9B15D2E47A60C911"));

CVQZTemplateEntry Entry(const std::string& name, EVDataType type = eDataTypeString)
{
    return CVQZTemplateEntry(CVQZTemplateEntryBase(name, type, false, "", ""));
}

// A template of the server; its entries are added one by one, as the model keeps names unique.
CVQZTemplate Template(const std::string& name, EVStage stage, const std::vector<std::string>& entries,
                      const CUUID& id = kTemplateId, const CUUID& group = kNewsGroup)
{
    // EXPECT_TRUE is used below because the fatal ASSERT macros return without a value and do not
    // compile in a function that returns one. A refused entry is therefore reported, and the
    // template comes back without it.
    CVQZTemplate made;
    made.GetValues().SetID(id);
    made.GetValues().SetName(name);
    made.GetValues().SetStage(stage);
    made.GetValues().SetGroupID(group);
    made.GetValues().SetComment("Info");
    for (const std::string& entry : entries)
        EXPECT_TRUE(made.AddSubEntry(Entry(entry)));
    return made;
}

// Holds the data the dialog is opened on and what the entry dialog was last handed. The dialog
// receives pointers to the groups and the given template, so both have to stay alive and in place
// while it is open.
class VAddOnsDlgTest : public kez::test::AppFixture
{
protected:
    void TearDown() override
    {
        // The dialog goes first, so that reports raised while it closes are counted too. A test
        // that provokes a report on purpose has to reset the count itself, or the check below
        // fails.
        Close();
        EXPECT_EQ(Reports().GetReportCount(), 0u);
        AppFixture::TearDown();
    }

    void Open(const CVQZTemplate& edited, const std::set<std::wstring>& others = {L"Weather"})
    {
        // The previous dialog was given the address of the same member that is overwritten next,
        // so it must be gone before the assignment. This also lets one test open several templates
        // in turn.
        Close();
        given = edited;
        dialog = std::make_unique<Dlg>(&groups, &given, &others, nullptr);
        // Replaces the way the entry dialog is run, so that Add and Modify call RunField
        // synchronously and no nested modal loop waits for a user.
        dialog->SetEntryDialogRunner([this](CVAddOnsDlgField& field) { return RunField(field); });
        // A failed ASSERT leaves just this function; the calling test goes on.
        ASSERT_TRUE(dialog->Create(Dlg::IDD, nullptr));
    }
    void Close()
    {
        // Does nothing when no dialog exists, so it can run before the first Open and again in
        // TearDown. The window is destroyed before its object is released.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
    }

    // The entry dialog opens modeless; the step works it and OK answers IDOK when it ends.
    INT_PTR RunField(CVAddOnsDlgField& field)
    {
        // Counted before the window is created, so even a failed creation shows that the dialog
        // asked for an entry dialog.
        ++fieldRuns;
        if (!field.Create(CVAddOnsDlgField::IDD, nullptr))
            return -1;
        // Recorded before the step runs, so tests see what the caller handed over and not what the
        // step made of it.
        fieldMode = field.GetMode();
        fieldNames = field.GetOtherNames();
        fieldTitle = field.GetTemplateName();
        // Cancel is the default answer. It stays when no step is set, and also when the entry
        // dialog is still visible after OK, which means that it refused the input.
        INT_PTR result = IDCANCEL;
        if (fieldStep) {
            fieldStep(field);
            field.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            if (!field.IsWindowVisible())
                result = IDOK;
        }
        field.DestroyWindow();
        return result;
    }
    static void Rename(CVAddOnsDlgField& field, const wchar_t* name)
    {
        field.GetDlgItem(CVAddOnsDlgField::IDC_ED_NAME)->SetWindowTextW(name);
    }

    CWnd* Item(int id) const { return dialog->GetDlgItem(id); }
    bool Enabled(int id) const { return Item(id)->IsWindowEnabled() != FALSE; }
    bool Visible(int id) const { return Item(id)->IsWindowVisible() != FALSE; }
    bool OkEnabled() const { return Enabled(IDOK); }
    // Dereferences without a check, so a dialog must be open.
    const CVQZTemplate& Working() const { return *dialog->GetWorkingCopy(); }
    std::wstring Text(int id) const
    {
        std::wstring text;
        Item(id)->GetWindowText(text);
        return text;
    }
    std::wstring Title() const
    {
        std::wstring title;
        dialog->GetWindowText(title);
        return title;
    }
    // A hidden message reads as empty, whatever text the control still holds. Comparing with an
    // empty string thus means "no error is shown".
    std::wstring Error() const { return Visible(Dlg::IDC_ST_ERROR) ? Text(Dlg::IDC_ST_ERROR) : std::wstring(); }
    // Sends the command straight to the dialog, not through the button. The handler is reached
    // even when the button is hidden or disabled, which the limited-template test relies on. It
    // also does not toggle a check box, so the check state has to be set beforehand.
    void Click(int id) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CVListCtrl& List() { return dialog->GetEntryList(); }
    void SelectRows(const std::vector<int>& rows)
    {
        // Clears the old selection first, so the rows passed become the whole selection. An empty
        // list selects nothing.
        List().DeselectAllRows();
        for (int row : rows)
            List().SelectRowAt(static_cast<std::uint64_t>(row), false, false);
    }
    Names Rows()
    {
        // Reads the names from the list rows, while WorkingEntries reads them from the working
        // copy. Comparing both catches a change that reached one and not the other.
        Names names;
        for (std::size_t i = 0; i < List().GetRowCount(); ++i)
            names.push_back(dialog->GetpRowAddOnTemplateEntry(static_cast<int>(i))->GetName());
        return names;
    }
    std::vector<std::string> WorkingEntries() const
    {
        std::vector<std::string> names;
        for (const CVQZTemplateEntry& entry : Working().GetTemplateData().GetSubEntries())
            names.push_back(entry.GetName());
        return names;
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        // The search starts after the index passed, so -1 includes row 0. A negative result ends
        // the loop, and the rows come out in ascending order.
        for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }
    // The text colour of a row's name; 0xFFFFFFFF for none.
    unsigned long NameColor(int row)
    {
        // The marker for "no colour" cannot clash with a real one, as RGB leaves the highest byte
        // zero.
        CVListCtrlColor color;
        if (!dialog->GetpRowAddOnTemplateEntry(row)->GetColor(color, CRowAddOnTemplateEntry::eColName, 1, true))
            return 0xFFFFFFFF;
        return color.GetColor();
    }
    std::wstring ChosenGroup() const
    {
        auto* combo = static_cast<CComboBox*>(Item(Dlg::IDC_CB_GROUPS));
        std::wstring text;
        // Without a selection the index is negative and the result stays empty, which differs from
        // the "<ungrouped>" item.
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }
    // Each item of the context menu: its text, and "-" before it when disabled.
    Names Menu()
    {
        CMenu popup;
        EXPECT_TRUE(popup.CreatePopupMenu());
        // The dialog fills an empty popup with texts and states for the current selection, so rows
        // must be selected before this helper is called.
        dialog->PrepareContextMenu(popup);
        Names items;
        for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
            const UINT id = popup.GetMenuItemID(i);
            std::wstring text;
            popup.GetMenuString(id, text, MF_BYCOMMAND);
            const bool grayed = (popup.GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
            items.push_back((grayed ? L"-" : L"") + text);
        }
        return items;
    }

    std::set<CVQZTemplateGroup> groups = {CVQZTemplateGroup(kSportGroup, "Sport", 2, CUUID()),
                                          CVQZTemplateGroup(kNewsGroup, "News", 1, CUUID())};
    kez::test::MessageBoxResponder boxes;
    CVQZTemplate given;
    // Declared after the groups and the given template. Members are destroyed in reverse order, so
    // the dialog would still go before the data it was given pointers to.
    std::unique_ptr<Dlg> dialog;
    // Acts as the user inside the entry dialog; RunField presses OK after it. Left empty, the
    // entry dialog is cancelled.
    std::function<void(CVAddOnsDlgField&)> fieldStep;
    // This and the records below are not reset by Open, so they carry over between dialogs within
    // one test.
    int fieldRuns = 0;
    EAddOnDlgMode fieldMode = eAddOnDlgModeView;
    std::set<std::wstring> fieldNames;
    std::wstring fieldTitle;
};

TEST_F(VAddOnsDlgTest, StageDecidesTitleAndControls)
{
    struct Case
    {
        CUUID id;
        EVStage stage;
        const wchar_t* title;
        bool listButtons;
        bool nameAndFlags;
        const wchar_t* modifyText;
    };
    // The published case has to stay last: the dialog it opens is still there after the loop and
    // is used for the check on the info text. A null identifier with the draft stage gives
    // "Create", the same stage with an identifier gives "Modify", and published gives "View". The
    // list buttons appear for drafts alone.
    for (const Case& c : std::vector<Case>{
             {CUUID(), eStageDraft, L"Create add-on 'Traffic'", true, true, L"&Modify..."},
             {kTemplateId, eStageDraft, L"Modify add-on 'Traffic'", true, true, L"&Modify..."},
             {kTemplateId, eStageRetired, L"Modify add-on 'Traffic'", false, true, L"&Modify..."},
             {kTemplateId, eStageImported, L"Modify add-on 'Traffic'", false, true, L"&Modify..."},
             {kTemplateId, eStageCopied, L"Modify add-on 'Traffic'", false, true, L"&Modify..."},
             {kTemplateId, eStageFromArchive, L"Modify add-on 'Traffic'", false, true, L"&Modify..."},
             {kTemplateId, eStagePublished, L"View add-on 'Traffic'", false, false, L"View..."},
         }) {
        Open(Template("Traffic", c.stage, {"A"}, c.id));
        EXPECT_EQ(Title(), c.title) << c.stage;
        for (int id : {Dlg::IDC_PB_ADD_ENTRY, Dlg::IDC_PB_MOVE_TO_TOP, Dlg::IDC_PB_MOVE_UP, Dlg::IDC_PB_MOVE_DOWN,
                       Dlg::IDC_PB_MOVE_TO_BOTTOM, Dlg::IDC_PB_REMOVE_ENTRY})
            EXPECT_EQ(Visible(id), c.listButtons) << c.stage << " " << id;
        EXPECT_TRUE(Visible(Dlg::IDC_PB_MODIFY_ENTRY)) << c.stage;
        EXPECT_EQ(Text(Dlg::IDC_PB_MODIFY_ENTRY), c.modifyText) << c.stage;
        for (int id : {Dlg::IDC_ED_NAME, Dlg::IDC_CB_ALLOW_DDC, Dlg::IDC_CB_ALLOW_ARCHIVING})
            EXPECT_EQ(Enabled(id), c.nameAndFlags) << c.stage << " " << id;
        EXPECT_TRUE(Enabled(Dlg::IDC_CB_GROUPS)) << c.stage;
        EXPECT_TRUE(Enabled(Dlg::IDC_RE_INFO)) << c.stage;
        // Nothing has been changed yet, so OK is disabled even for a new template that already has
        // a name and an entry.
        EXPECT_FALSE(OkEnabled()) << c.stage;
    }
    // A published template: group and info can change, and then OK is enabled.
    Item(Dlg::IDC_RE_INFO)->SetWindowTextW(L"New info");
    EXPECT_TRUE(OkEnabled());
}

TEST_F(VAddOnsDlgTest, GroupsAreOfferedSortedAfterUngrouped)
{
    Open(Template("Traffic", eStageDraft, {"A"}, kTemplateId, kSportGroup));
    auto* combo = static_cast<CComboBox*>(Item(Dlg::IDC_CB_GROUPS));
    Names items;
    for (int i = 0; i < combo->GetCount(); ++i) {
        std::wstring text;
        combo->GetLBText(i, text);
        items.push_back(text);
    }
    EXPECT_EQ(items, (Names{L"<ungrouped>", L"News", L"Sport"}));
    EXPECT_EQ(ChosenGroup(), L"Sport");
    EXPECT_FALSE(OkEnabled());

    // In Win32, setting the selection from code sends no CBN_SELCHANGE, so the notification is
    // sent by hand. Index 1 is "News" in the order checked above.
    combo->SetCurSel(1);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_CB_GROUPS, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(combo->m_hWnd));
    EXPECT_EQ(Working().GetGroupID(), kNewsGroup);
    EXPECT_TRUE(OkEnabled());
    // Index 0 is "<ungrouped>", which must store a null group identifier and not leave the News
    // one behind.
    combo->SetCurSel(0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_CB_GROUPS, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(combo->m_hWnd));
    EXPECT_TRUE(Working().GetGroupID().IsNull());

    // A group the server does not have: "<ungrouped>", which is a change.
    Open(Template("Traffic", eStageDraft, {"A"}, kTemplateId,
                  CUUID(std::string("A41E7D09-28C6-4F5B-8E73B0C95D1A2F48"))));
    // The given template keeps its unknown identifier while the working copy gets a null one. The
    // two differ from the start, so OK is enabled before anything is touched.
    EXPECT_EQ(ChosenGroup(), L"<ungrouped>");
    EXPECT_TRUE(Working().GetGroupID().IsNull());
    EXPECT_TRUE(OkEnabled());
    // Without a group: "<ungrouped>" and no change.
    Open(Template("Traffic", eStageDraft, {"A"}, kTemplateId, CUUID()));
    EXPECT_EQ(ChosenGroup(), L"<ungrouped>");
    // Here both identifiers are null from the start, so the same displayed item counts as
    // unchanged.
    EXPECT_FALSE(OkEnabled());
}

TEST_F(VAddOnsDlgTest, OkNeedsAFreeNameEntriesAndAChange)
{
    Open(Template("Traffic", eStageDraft, {"A"}), {L"Weather", L"Sport news"});
    const std::wstring taken = L"ERROR: Duplicate add-on name!";
    struct Case
    {
        const wchar_t* typed;
        bool ok;
        std::wstring error;
    };
    // The rows run in one dialog, each typing over the last name. "weather" passes although
    // "Weather" is taken, as names are compared with case. An empty name blocks OK without a
    // message. "Traffic" is the name given, so it is valid but no change.
    for (const Case& c : std::vector<Case>{
             {L"Traffic 2", true, L""},
             {L"Weather", false, taken},
             {L"weather", true, L""},
             {L"Sport news", false, taken},
             {L"", false, L""},
             {L"Traffic", false, L""},
         }) {
        // No command is sent after this: setting the text alone is expected to make the dialog
        // check again, unlike the combo box selection.
        Item(Dlg::IDC_ED_NAME)->SetWindowTextW(c.typed);
        EXPECT_EQ(OkEnabled(), c.ok) << c.typed;
        EXPECT_EQ(Error(), c.error) << c.typed;
    }
    // The info text, typed back, is no change.
    Item(Dlg::IDC_RE_INFO)->SetWindowTextW(L"Other");
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(Working().GetValues().GetComment(), "Other");
    Item(Dlg::IDC_RE_INFO)->SetWindowTextW(L"Info");
    // OK depends on comparing with the given template, not on a flag that some edit took place:
    // "Info" is the comment Template sets, so typing it again disables OK.
    EXPECT_FALSE(OkEnabled());
    // The transfer flags.
    static_cast<CCheckButton*>(Item(Dlg::IDC_CB_ALLOW_DDC))->SetCheck(BST_CHECKED);
    // The state was set first because Click sends just the command, and the handler takes the new
    // flag from the control.
    Click(Dlg::IDC_CB_ALLOW_DDC);
    EXPECT_TRUE(Working().GetValues().GetTransferByDDC());
    EXPECT_TRUE(OkEnabled());
    static_cast<CCheckButton*>(Item(Dlg::IDC_CB_ALLOW_ARCHIVING))->SetCheck(BST_CHECKED);
    Click(Dlg::IDC_CB_ALLOW_ARCHIVING);
    EXPECT_TRUE(Working().GetValues().GetTransferByArchive());

    // A template without entries cannot be confirmed.
    Open(Template("Traffic", eStageDraft, {}), {});
    // The new name is free and differs from the given one, which leaves the missing entries as the
    // reason for OK being disabled.
    Item(Dlg::IDC_ED_NAME)->SetWindowTextW(L"Traffic 2");
    EXPECT_FALSE(OkEnabled());
    // Nor a new one without a name.
    Open(Template("", eStageDraft, {"A"}, CUUID()), {});
    // With an empty name the title drops the quoted part altogether.
    EXPECT_EQ(Title(), L"Create add-on");
    EXPECT_FALSE(OkEnabled());
}

TEST_F(VAddOnsDlgTest, DuplicateEntryNamesAreMarkedInGroups)
{
    // The entry dialog refuses another entry's name, so only rows put into the list directly
    // can share one; the verification still guards the working copy against them.
    Open(Template("Traffic", eStageDraft, {"A", "B"}));
    const std::wstring duplicates = L"ERROR: At least two entries have the same name!";
    // Adding to the list directly bypasses the dialog's own handling, so the verification has to
    // be called by hand. The ASSERT works in this lambda because it returns nothing; on failure it
    // leaves the lambda alone.
    const auto append = [this](const char* name) {
        ASSERT_NE(List().AddRowCopy(CRowAddOnTemplateEntry(Entry(name))), nullptr);
        dialog->DoEntriesVerification();
    };
    append("A");
    EXPECT_EQ(Rows(), (Names{L"A", L"B", L"A"}));
    // Rows 0 and 2 share "A" and are both marked, the first occurrence as well as the later one.
    // Row 1 has a unique name and gets no colour.
    EXPECT_EQ(NameColor(0), Dlg::kErrorColor);
    EXPECT_EQ(NameColor(2), Dlg::kErrorColor);
    EXPECT_EQ(NameColor(1), 0xFFFFFFFFul);
    EXPECT_EQ(Error(), duplicates);
    EXPECT_TRUE(dialog->HasDuplicateEntries());
    EXPECT_FALSE(OkEnabled());
    // The duplicate stays out of the working copy.
    EXPECT_EQ(WorkingEntries(), (std::vector<std::string>{"A", "B"}));

    // Now the rows are A, B, A, B, which makes two groups of duplicates. Each group has its own
    // shade: the A rows get red 255 and the B rows 16 less, 239, so a user can see which rows
    // belong together.
    append("B");
    EXPECT_EQ(NameColor(0), RGB(255, 0, 0));
    EXPECT_EQ(NameColor(2), RGB(255, 0, 0));
    EXPECT_EQ(NameColor(1), RGB(239, 0, 0));
    EXPECT_EQ(NameColor(3), RGB(239, 0, 0));
    // The entries' message wins over a taken template name.
    Item(Dlg::IDC_ED_NAME)->SetWindowTextW(L"Weather");
    // "Weather" is in the default set of other names, so both errors apply at once and the order
    // of precedence shows.
    dialog->DoEntriesVerification();
    EXPECT_EQ(Error(), duplicates);

    // Removing one A and one B clears the marks and the message.
    Item(Dlg::IDC_ED_NAME)->SetWindowTextW(L"Traffic");
    // The answer is queued before the click, since the question is asked and answered while the
    // command is still being handled.
    boxes.QueueAnswers({IDYES});
    // Rows 2 and 3 are the appended copies, which never reached the working copy. Removing them
    // must therefore leave its A and B alone.
    SelectRows({2, 3});
    Click(Dlg::IDC_PB_REMOVE_ENTRY);
    EXPECT_EQ(boxes.Last().text, L"Do you really want to delete the selected entry(s)?");
    EXPECT_EQ(boxes.Last().type & MB_ICONQUESTION, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(Rows(), (Names{L"A", L"B"}));
    EXPECT_EQ(NameColor(0), 0xFFFFFFFFul);
    EXPECT_EQ(NameColor(1), 0xFFFFFFFFul);
    EXPECT_EQ(Error(), L"");
    EXPECT_FALSE(dialog->HasDuplicateEntries());
    EXPECT_EQ(WorkingEntries(), (std::vector<std::string>{"A", "B"}));
    // Back to the template given.
    EXPECT_FALSE(OkEnabled());

    // The shade is 255 minus 16 times the group index, held at zero. Index 15 gives 255 - 240 =
    // 15; index 16 would give -1 and so becomes 0, as does any larger one.
    EXPECT_EQ(Dlg::DuplicateColor(15), RGB(15, 0, 0));
    EXPECT_EQ(Dlg::DuplicateColor(16), RGB(0, 0, 0));
    EXPECT_EQ(Dlg::DuplicateColor(40), RGB(0, 0, 0));
}

TEST_F(VAddOnsDlgTest, RemovingSelectsTheRowAfterTheRemovedOnes)
{
    struct Case
    {
        std::vector<int> removed;
        Names left;
        std::vector<int> selected;
    };
    // The row that followed the removed ones is selected at its new index. Removing rows 1 and 2
    // moves D from 3 to 1, so 1 is selected. When nothing follows, as with rows 3 and 4 or row 4
    // alone, the selection goes to row 0. An emptied list has no selection.
    for (const Case& c : std::vector<Case>{
             {{3, 4}, {L"A", L"B", L"C"}, {0}},
             {{1, 2}, {L"A", L"D", L"E"}, {1}},
             {{0}, {L"B", L"C", L"D", L"E"}, {0}},
             {{4}, {L"A", L"B", L"C", L"D"}, {0}},
             {{0, 1, 2, 3, 4}, {}, {}},
         }) {
        // Opened afresh per case, as the previous removal has changed the list.
        Open(Template("Traffic", eStageDraft, {"A", "B", "C", "D", "E"}));
        boxes.QueueAnswers({IDYES});
        SelectRows(c.removed);
        Click(Dlg::IDC_PB_REMOVE_ENTRY);
        EXPECT_EQ(Rows(), c.left);
        EXPECT_EQ(SelectedRows(), c.selected);
        EXPECT_EQ(WorkingEntries().size(), c.left.size());
    }
    // No keeps every row; the Delete key asks the same.
    Open(Template("Traffic", eStageDraft, {"A", "B"}));
    // Drops what the loop above left behind, so the count below covers this one question.
    boxes.Clear();
    boxes.QueueAnswers({IDNO});
    SelectRows({0});
    // The key reaches the dialog as a notification from the list, with the remove command as its
    // code, so the message is built here by hand.
    NMHDR hdr{Item(Dlg::IDC_LC_ENTRIES)->m_hWnd, static_cast<UINT_PTR>(Dlg::IDC_LC_ENTRIES), Dlg::ID_REMOVE_ENTRIES};
    dialog->SendMessage(WM_NOTIFY, Dlg::IDC_LC_ENTRIES, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(Rows(), (Names{L"A", L"B"}));
}

TEST_F(VAddOnsDlgTest, AddAndModifyGoThroughTheEntryDialog)
{
    Open(Template("Traffic", eStageDraft, {"A", "B"}));
    fieldStep = [](CVAddOnsDlgField& field) { Rename(field, L"New"); };
    Click(Dlg::IDC_PB_ADD_ENTRY);
    EXPECT_EQ(fieldRuns, 1);
    EXPECT_EQ(fieldMode, eAddOnDlgModeEdit);
    // A new entry may not take any existing name, so both are passed on. Modify leaves out the
    // row's own name, so that an entry can keep it.
    EXPECT_EQ(fieldNames, (std::set<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(fieldTitle, L"Traffic");
    EXPECT_EQ(Rows(), (Names{L"A", L"B", L"New"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(WorkingEntries(), (std::vector<std::string>{"A", "B", "New"}));
    // The new entry keeps the identifier the working copy gave it.
    const CUUID id = Working().GetSubEntry(2)->GetID();
    EXPECT_FALSE(id.IsNull());
    // The row must carry the same identifier as the working copy's entry, not one of its own, or
    // the two would no longer describe the same entry.
    EXPECT_EQ(dialog->GetpRowAddOnTemplateEntry(2)->GetEntry().GetID(), id);
    EXPECT_TRUE(OkEnabled());

    // Modify hands the row's entry and the other names; Cancel changes nothing.
    SelectRows({0});
    // Without a step RunField answers IDCANCEL, so the row and the working copy must stay as they
    // are.
    fieldStep = nullptr;
    Click(Dlg::IDC_PB_MODIFY_ENTRY);
    EXPECT_EQ(fieldNames, (std::set<std::wstring>{L"B", L"New"}));
    EXPECT_EQ(Rows(), (Names{L"A", L"B", L"New"}));
    fieldStep = [](CVAddOnsDlgField& field) { Rename(field, L"Z"); };
    Click(Dlg::IDC_PB_MODIFY_ENTRY);
    EXPECT_EQ(Rows(), (Names{L"Z", L"B", L"New"}));
    EXPECT_EQ(WorkingEntries(), (std::vector<std::string>{"Z", "B", "New"}));
    // Renaming changes the entry in place: it still has the identifier from the given template and
    // is not a new entry.
    EXPECT_EQ(Working().GetSubEntry(0)->GetID(), given.GetSubEntry(0)->GetID());

    // A row index past the end is an internal fault.
    dialog->DoModifyEntry(7);
    // The list has three rows, so index 7 is rejected with a report. The count is reset afterwards
    // because TearDown expects none.
    EXPECT_EQ(Reports().GetReportCount(), 1u);
    Reports().Reset();
}

TEST_F(VAddOnsDlgTest, LimitedTemplatesChangeEntriesButNotTheList)
{
    Open(Template("Traffic", eStageImported, {"A", "B"}));
    Click(Dlg::IDC_PB_ADD_ENTRY);
    // The command was delivered although the button is hidden, so the handler itself has to refuse
    // it.
    EXPECT_EQ(fieldRuns, 0);
    SelectRows({1});
    // Yes is queued so that a removal would go through if it were asked for. A box count of zero
    // shows that the command stops before the question.
    boxes.QueueAnswers({IDYES});
    Click(Dlg::IDC_PB_REMOVE_ENTRY);
    EXPECT_EQ(boxes.Count(), 0u);
    // Row 1 is selected, so a move that took effect would show up as B, A.
    Click(Dlg::IDC_PB_MOVE_TO_TOP);
    // Ctrl+1 moves nothing either.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::ID_MOVE_TO_TOP, 0), 0);
    EXPECT_EQ(Rows(), (Names{L"A", L"B"}));
    EXPECT_FALSE(Enabled(Dlg::IDC_PB_REMOVE_ENTRY));

    // The entry dialog opens in the limited mode.
    fieldStep = [](CVAddOnsDlgField& field) { Rename(field, L"C"); };
    Click(Dlg::IDC_PB_MODIFY_ENTRY);
    EXPECT_EQ(fieldMode, eAddOnDlgModeLimited);
    EXPECT_EQ(Rows(), (Names{L"A", L"C"}));
    EXPECT_TRUE(OkEnabled());
}

TEST_F(VAddOnsDlgTest, MovesFollowTheButtonsAndTheWorkingCopy)
{
    Open(Template("Traffic", eStageDraft, {"A", "B", "C", "D"}));
    // C is in the middle with neighbours on both sides, so moves in both directions are possible.
    SelectRows({2});
    EXPECT_TRUE(Enabled(Dlg::IDC_PB_MOVE_UP));
    EXPECT_TRUE(Enabled(Dlg::IDC_PB_MOVE_DOWN));
    Click(Dlg::IDC_PB_MOVE_TO_TOP);
    EXPECT_EQ(Rows(), (Names{L"C", L"A", L"B", L"D"}));
    EXPECT_EQ(WorkingEntries(), (std::vector<std::string>{"C", "A", "B", "D"}));
    EXPECT_FALSE(Enabled(Dlg::IDC_PB_MOVE_UP));
    EXPECT_FALSE(Enabled(Dlg::IDC_PB_MOVE_TO_TOP));
    EXPECT_TRUE(OkEnabled());
    // The rows are not selected again between the moves: the selection follows C to its new place,
    // and each click goes on moving the same entry.
    Click(Dlg::IDC_PB_MOVE_DOWN);
    EXPECT_EQ(Rows(), (Names{L"A", L"C", L"B", L"D"}));
    Click(Dlg::IDC_PB_MOVE_TO_BOTTOM);
    EXPECT_EQ(Rows(), (Names{L"A", L"B", L"D", L"C"}));
    EXPECT_FALSE(Enabled(Dlg::IDC_PB_MOVE_DOWN));
    Click(Dlg::IDC_PB_MOVE_UP);
    // Back in the order given: no change.
    EXPECT_EQ(Rows(), (Names{L"A", L"B", L"C", L"D"}));
    // The order counts as part of the comparison, so moving C away enabled OK and bringing it back
    // disables it.
    EXPECT_FALSE(OkEnabled());
}

TEST_F(VAddOnsDlgTest, ContextMenuNamesTheSelectedEntry)
{
    Open(Template("Traffic", eStageDraft, {"A", "B"}));
    SelectRows({1});
    // B is the last row, so the two downward moves are disabled. A single selection puts the
    // entry's name into the texts.
    EXPECT_EQ(Menu(), (Names{L"&Add entry...\tAlt+A", L"&Modify entry 'B'...\tAlt+M", L"Move entry 'B' to &top\tCtrl+1",
                             L"Move entry 'B' &up\tCtrl+2", L"-Move entry 'B' &down\tCtrl+3",
                             L"-Move entry 'B' to &bottom\tCtrl+4", L"Remove entry 'B'...\tDel"}));
    SelectRows({0, 1});
    // With two rows selected the names disappear. Modify and the moves work on one entry and are
    // disabled, while Remove takes several.
    EXPECT_EQ(Menu(), (Names{L"&Add entry...\tAlt+A", L"-&Modify entry...\tAlt+M", L"-Move entries to &top\tCtrl+1",
                             L"-Move entries &up\tCtrl+2", L"-Move entries &down\tCtrl+3",
                             L"-Move entries to &bottom\tCtrl+4", L"Remove entries...\tDel"}));

    Open(Template("Traffic", eStagePublished, {"A", "B"}));
    SelectRows({0});
    // For a published template the stage overrides the position: even the downward moves are
    // disabled for the first row, and viewing is what remains.
    EXPECT_EQ(Menu(), (Names{L"-&Add entry...\tAlt+A", L"&View entry 'A'...\tAlt+M", L"-Move entry 'A' to &top\tCtrl+1",
                             L"-Move entry 'A' &up\tCtrl+2", L"-Move entry 'A' &down\tCtrl+3",
                             L"-Move entry 'A' to &bottom\tCtrl+4", L"-Remove entry 'A'...\tDel"}));
}

TEST_F(VAddOnsDlgTest, ModalRoundTripHandsBackTheWorkingCopy)
{
    using kez::test::ButtonOf;
    using kez::test::DlgItemOf;
    using kez::test::WindowOf;
    const std::set<std::wstring> others = {L"Weather"};
    const CVQZTemplate original = Template("Traffic", eStageDraft, {"A", "B"});

    // The dialog gets the addresses of these locals, so they are declared before it and outlive
    // it.
    Dlg modal(&groups, &original, &others, nullptr);
    // The steps run in order while the modal loop is active. If the first one closed the dialog,
    // the later ones would find no controls to work on.
    const INT_PTR result = kez::test::RunModalWithSteps(
        modal, {
                   // Enter while OK is disabled leaves the dialog open.
                   [](QWidget& w) { WindowOf(w)->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); },
                   [](QWidget& w) { DlgItemOf(w, Dlg::IDC_ED_NAME)->SetWindowTextW(L"Traffic jams"); },
                   [](QWidget& w) { DlgItemOf(w, Dlg::IDC_RE_INFO)->SetWindowTextW(L"Where it is slow"); },
                   [](QWidget& w) { ButtonOf(w, IDOK)->click(); },
               });
    EXPECT_EQ(result, IDOK);
    // A fatal check, because the pointer is dereferenced below. The working copy must still be
    // available after the modal loop has ended.
    ASSERT_NE(modal.GetWorkingCopy(), nullptr);
    // Starts as a copy with the two edited values replaced, so the comparison also shows that the
    // identifier, stage, group and entries came through unchanged.
    CVQZTemplate expected = original;
    expected.GetValues().SetName("Traffic jams");
    expected.GetValues().SetComment("Where it is slow");
    EXPECT_EQ(*modal.GetWorkingCopy(), expected);

    Dlg cancelled(&groups, &original, &others, nullptr);
    EXPECT_EQ(kez::test::RunModalWithSteps(cancelled,
                                           {[](QWidget& w) { DlgItemOf(w, Dlg::IDC_ED_NAME)->SetWindowTextW(L"X"); },
                                            [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }}),
              IDCANCEL);
    // Edits go to the working copy, so the typed "X" must not show up in the template passed in.
    EXPECT_EQ(original.GetName(), "Traffic");

    Dlg none(&groups, nullptr, &others, nullptr);
    // Without a template there is nothing to edit, and the dialog answers -1, which is neither
    // IDOK nor IDCANCEL.
    EXPECT_EQ(none.DoModal(), -1);
}

} // namespace
} // namespace addonsdlg
