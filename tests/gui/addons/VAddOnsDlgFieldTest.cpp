/*
 * Drives the add-on field dialog through its own window messages and controls, then checks what
 * the controls show against the entry being edited. Entry() builds the input, Open() copies it
 * into the fixture and creates the dialog on that copy, and helpers such as Click() and Select()
 * act as the user. Results are read from two sides: the widgets, through Items(), Chosen() and
 * Proposals(), and the data, through Edited() and SubEntryNames(). The derived rename fixture adds
 * real key events for the in-place edit of a proposal, where the outcome has to be awaited in the
 * event loop. The application object has to outlive the dialog, which the order in SetUp() and
 * TearDown() ensures.
 */
#include "gui/addons/VAddOnsDlgField.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "support/MessageBoxResponder.h"
#include "support/TimeZoneFixture.h"
#include "support/UiTestSupport.h"

#include <QDateTimeEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace NVQZAddons;
using Dlg = CVAddOnsDlgField;
using Texts = std::vector<std::wstring>;

// The same call supplies the stored input and the expected output, so the cases do not depend on
// how the token is spelled.
const std::string& UserToken()
{
    return CVQZAddonTokens::GetTokenCurrentUser();
}
const std::string& TimeToken()
{
    return CVQZAddonTokens::GetTokenDateTime();
}

// Proposals become sub-entries of the entry's own type, without a default of their own. Only the
// outer entry carries defaultValue. An empty defaultValue means that no default is stored.
CVQZTemplateEntry Entry(const std::string& name, EVDataType type, const std::vector<std::string>& proposals = {},
                        const std::string& defaultValue = "")
{
    CVQZTemplateEntry entry(CVQZTemplateEntryBase(name, type, false, "", defaultValue));
    for (const std::string& proposal : proposals)
        EXPECT_TRUE(entry.AddSubEntry(CVQZTemplateEntryBase(proposal, type, false, "", "")));
    // The dialog writes the file sub-entries itself when an XML entry is confirmed. Adding them
    // here gives the tests an entry in that same form.
    if (type == eDataTypeXML)
        entry.SetXMLFileSubEntries();
    return entry;
}

// Holds at most one open dialog at a time, together with the entry it was opened on. Tests can
// call Open() repeatedly, and each call starts from a fresh dialog, while the application and the
// box recorder live for the whole test.
class VAddOnsDlgFieldTest : public kez::test::TimeZoneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the application second, so both exist before a test
        // creates its dialog. TearDown() undoes this in the opposite order.
        TimeZoneFixture::SetUp();
        app = std::make_unique<kez::test::TestKezDbManagerApp>();
    }
    void TearDown() override
    {
        // The dialog goes first, while the application still exists. Reports raised during closing
        // are therefore included in the count that follows.
        Close();
        // No flow of these cases is an internal inconsistency.
        EXPECT_EQ(ReportCount(), 0u);
        app.reset();
        TimeZoneFixture::TearDown();
    }

    // Fatal assertions leave only this helper, so a failed Create() is recorded here but does not
    // by itself end the calling test.
    void Open(const CVQZTemplateEntry& edited, const std::set<std::wstring>& others = {},
              EAddOnDlgMode mode = eAddOnDlgModeEdit)
    {
        // The old dialog was constructed with `given`, so it has to be gone before `given` is
        // overwritten. As a result, `edited` must not refer into the old dialog.
        Close();
        given = edited;
        dialog = std::make_unique<Dlg>(mode, L"News", given, &others, nullptr);
        ASSERT_TRUE(dialog->Create(Dlg::IDD, nullptr));
    }
    void Close()
    {
        // The handle check covers a dialog that was constructed but has no window. Calling Close()
        // again after the reset does nothing, so both Open() and TearDown() can call it
        // unconditionally.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
    }

    CWnd* Item(int id) const { return dialog->GetDlgItem(id); }
    // The cast is unchecked: the id has to belong to a combo box.
    CComboBox* Combo(int id) const { return static_cast<CComboBox*>(Item(id)); }
    bool Enabled(int id) const { return Item(id)->IsWindowEnabled() != FALSE; }
    bool OkEnabled() const { return Enabled(IDOK); }
    const CVQZTemplateEntry& Edited() const { return *dialog->GetEditedEntry(); }
    std::wstring Title() const
    {
        std::wstring title;
        dialog->GetWindowText(title);
        return title;
    }
    // Yields an empty text while the line is hidden, whatever text it still holds, so an expected
    // L"" means that the user sees no error.
    std::wstring Error() const
    {
        CWnd* line = Item(Dlg::IDC_ST_ERROR);
        std::wstring text;
        if (line->IsWindowVisible())
            line->GetWindowText(text);
        return text;
    }

    // The command goes to the dialog, not to the button, and is handled before SendMessage
    // returns. The high word 0 is BN_CLICKED.
    void Click(int id) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void SetCheck(int id, bool checked)
    {
        // The state is set before the command is sent, because the command only tells the dialog
        // about a click and does not toggle the box. In the reverse order the handler would still
        // read the old state.
        static_cast<CCheckButton*>(Item(id))->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        Click(id);
    }
    bool Checked(int id) const { return static_cast<CCheckButton*>(Item(id))->GetCheck() == BST_CHECKED; }
    void Select(int id, int index)
    {
        // Refuses the -1 that a failed FindStringExact() hands over, so a missing item fails the
        // test instead of clearing the selection.
        ASSERT_GE(index, 0);
        Combo(id)->SetCurSel(index);
        // SetCurSel() by itself does not notify the parent, so the selection change is sent
        // explicitly as a user's choice would send it.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)->m_hWnd));
    }
    // Looks the type up by item data, so the cases depend neither on the displayed names nor on
    // their order.
    void ChooseType(EVDataType type)
    {
        CComboBox* combo = Combo(Dlg::IDC_CB_DATA_TYPE);
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemData(i) == static_cast<DWORD_PTR>(type))
                return Select(Dlg::IDC_CB_DATA_TYPE, i);
        FAIL() << "no data type " << type;
    }
    void ChooseDefault(const std::wstring& text)
    {
        // The start index -1 makes the search begin at the first item. If the text is not offered,
        // the result is negative and Select() reports the failure.
        Select(Dlg::IDC_CB_DEFAULT_VALUE, Combo(Dlg::IDC_CB_DEFAULT_VALUE)->FindStringExact(-1, text.c_str()));
    }
    Texts Items(int id) const
    {
        Texts texts;
        for (int i = 0; i < Combo(id)->GetCount(); ++i) {
            std::wstring text;
            Combo(id)->GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }
    std::wstring Chosen(int id) const
    {
        const int index = Combo(id)->GetCurSel();
        std::wstring text;
        if (index >= 0)
            Combo(id)->GetLBText(index, text);
        return text;
    }
    void AddProposal(const std::wstring& text)
    {
        // The edit is fetched anew each time because it depends on the current data type: Number
        // has a different proposal edit from String.
        dialog->GetProposalEditOfType()->SetWindowTextW(text.c_str());
        Click(Dlg::IDC_PB_ADD_PROPOSAL);
    }
    // Reads the rows as the list shows them. SubEntryNames() reads the same proposals from the
    // entry, so comparing both reveals a list and an entry that have drifted apart.
    Texts Proposals() const
    {
        Texts texts;
        for (std::size_t i = 0; i < dialog->GetProposalsList().GetRowCount(); ++i)
            texts.push_back(dialog->GetProposalText(static_cast<int>(i)));
        return texts;
    }
    void SelectProposals(const std::vector<int>& rows)
    {
        CVListCtrl& list = dialog->GetProposalsList();
        // Clearing first makes `rows` the complete selection, so an empty vector leaves nothing
        // selected.
        list.DeselectAllRows();
        for (int row : rows)
            list.SelectRowAt(static_cast<std::uint64_t>(row), false, false);
    }
    std::vector<std::string> SubEntryNames() const
    {
        std::vector<std::string> names;
        for (const CVQZTemplateEntryBase& sub : Edited().GetSubEntries())
            names.push_back(sub.GetName());
        return names;
    }
    // OK; whether the dialog ended.
    bool Ok()
    {
        // Sent straight to the dialog, so it also arrives while the OK button is disabled. That
        // lets a test check that the dialog itself refuses.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        // Ending the dialog hides the window but leaves the object in place, so Edited() can still
        // be read after a successful OK.
        return !dialog->IsWindowVisible();
    }
    bool DefaultControlShown() const { return dialog->GetDefaultControlOfType()->IsWindowVisible() != FALSE; }
    std::wstring DefaultControlText() const
    {
        std::wstring text;
        dialog->GetDefaultControlOfType()->GetWindowText(text);
        return text;
    }

    // Members are destroyed in reverse order of declaration, so the dialog would go before `given`
    // and the application even without TearDown().
    std::unique_ptr<kez::test::TestKezDbManagerApp> app;
    kez::test::MessageBoxResponder boxes;
    // The copy the dialog is opened on. Comparing it with the test's own entry afterwards shows
    // whether the dialog wrote to its caller's data.
    CVQZTemplateEntry given;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(VAddOnsDlgFieldTest, NameIsCheckedAgainstTheOtherEntries)
{
    Open(CVQZTemplateEntry{}, {L"Title", L"Date"});
    EXPECT_EQ(Title(), L"Create entry of add-on 'News'");
    EXPECT_FALSE(OkEnabled());
    // A new entry starts as the first data type offered.
    EXPECT_EQ(Chosen(Dlg::IDC_CB_DATA_TYPE), L"Number");

    const std::wstring duplicate = L"ERROR: Duplicate add-on entry name!";
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* title;
        bool ok;
        std::wstring error;
    };
    // The rows run in one dialog, so each also checks that the state of the row before is
    // replaced: "title" follows "Title" and has to clear the duplicate error. The pair also fixes
    // that names are compared with regard to case. An empty name disables OK without showing an
    // error.
    for (const Case& c : std::vector<Case>{
             {L"Author", L"Create entry 'Author' of add-on 'News'", true, L""},
             {L"Title", L"Create entry 'Title' of add-on 'News'", false, duplicate},
             {L"title", L"Create entry 'title' of add-on 'News'", true, L""},
             {L"Date", L"Create entry 'Date' of add-on 'News'", false, duplicate},
             {L"", L"Create entry of add-on 'News'", false, L""},
         }) {
        // Nothing else is sent after the text is set, so the change of text alone has to update
        // the title, the OK button and the error line.
        Item(Dlg::IDC_ED_NAME)->SetWindowTextW(c.typed);
        EXPECT_EQ(Title(), c.title) << c.typed;
        EXPECT_EQ(OkEnabled(), c.ok) << c.typed;
        EXPECT_EQ(Error(), c.error) << c.typed;
    }
    // Another change does not enable OK while the name is taken.
    Item(Dlg::IDC_ED_NAME)->SetWindowTextW(L"Title");
    SetCheck(Dlg::IDC_CB_IS_MANDATORY, true);
    EXPECT_FALSE(OkEnabled());
    EXPECT_FALSE(Ok());
    // A refused OK opens no message box here; the blinking error line is the answer to the user.
    EXPECT_TRUE(static_cast<Dlg::CErrorLine*>(Item(Dlg::IDC_ST_ERROR))->IsTextBlinking());
}

// OK depends on a comparison with the entry as opened, not on whether something was touched.
// Setting Mandatory enables OK and clearing it again disables it; the same holds for typing "Tip"
// and emptying the text.
TEST_F(VAddOnsDlgFieldTest, UnchangedEntryCannotBeConfirmed)
{
    Open(Entry("Title", eDataTypeString, {"A", "B"}, "A"));
    EXPECT_EQ(Title(), L"Modify entry 'Title' of add-on 'News'");
    EXPECT_FALSE(OkEnabled());
    SetCheck(Dlg::IDC_CB_IS_MANDATORY, true);
    EXPECT_TRUE(OkEnabled());
    SetCheck(Dlg::IDC_CB_IS_MANDATORY, false);
    EXPECT_FALSE(OkEnabled());
    Item(Dlg::IDC_RE_INFO)->SetWindowTextW(L"Tip");
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(Edited().GetComment(), "Tip");
    Item(Dlg::IDC_RE_INFO)->SetWindowTextW(L"");
    EXPECT_FALSE(OkEnabled());
    // Moving a proposal is a change.
    SelectProposals({1});
    // Row 1 is "B", so the order goes from A, B to B, A. The set of proposals stays the same,
    // which shows that their order is part of the comparison.
    Click(Dlg::IDC_PB_MOVE_TO_TOP);
    EXPECT_EQ(Proposals(), (Texts{L"B", L"A"}));
    EXPECT_TRUE(OkEnabled());
}

TEST_F(VAddOnsDlgFieldTest, ProposalsAreValidatedWhenAdded)
{
    const std::wstring format =
        L"The 'proposal value' does not have a correct format!\nIt therefore cannot be added to the list of proposals!";
    const std::wstring exists = L"A proposal with this value does already exist!";
    struct Case
    {
        EVDataType type;
        const wchar_t* typed;
        std::wstring message; // empty: no box
        Texts proposals;
    };
    // An empty message does not imply that the text was added: empty input is ignored silently and
    // leaves just "5". The value 99999999999 lies above 2147483647, the largest signed 32-bit
    // number, and is refused with the format message, as "12a" is.
    for (const Case& c : std::vector<Case>{
             {eDataTypeNumber, L"12", L"", {L"5", L"12"}},
             {eDataTypeNumber, L"-3", L"", {L"5", L"-3"}},
             {eDataTypeNumber, L"12a", format, {L"5"}},
             // 007 does not survive the number edit's round trip.
             {eDataTypeNumber, L"007", format, {L"5"}},
             {eDataTypeNumber, L"99999999999", format, {L"5"}},
             {eDataTypeNumber, L"5", exists, {L"5"}},
             {eDataTypeNumber, L"", L"", {L"5"}},
             {eDataTypeString, L"b", L"", {L"5", L"b"}},
             {eDataTypeString, L"5", exists, {L"5"}},
             {eDataTypeString, L"", L"", {L"5"}},
         }) {
        // Reopening gives each row a list with just "5", and clearing the boxes afterwards limits
        // the count to what AddProposal() causes.
        Open(Entry("E", c.type, {"5"}));
        boxes.Clear();
        AddProposal(c.typed);
        EXPECT_EQ(boxes.Count(), c.message.empty() ? 0u : 1u) << c.typed;
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.Last().text, c.message) << c.typed;
        }
        EXPECT_EQ(Proposals(), c.proposals) << c.typed;
        // The entry has to follow the list at once, without waiting for OK.
        EXPECT_EQ(SubEntryNames().size(), c.proposals.size()) << c.typed;
    }
}

// Exactly one selected row sets the position; with none or several the proposal goes to the end.
// With A, C and row 0 selected, B lands between them. With rows 0 and 1 selected, the result is A,
// C, B.
TEST_F(VAddOnsDlgFieldTest, ProposalGoesAfterTheOneSelectedRow)
{
    struct Case
    {
        std::vector<int> selected;
        Texts order;
    };
    for (const Case& c : std::vector<Case>{
             {{0}, {L"A", L"B", L"C"}},
             {{}, {L"A", L"C", L"B"}},
             {{0, 1}, {L"A", L"C", L"B"}},
             {{1}, {L"A", L"C", L"B"}},
         }) {
        Open(Entry("E", eDataTypeString, {"A", "C"}));
        SelectProposals(c.selected);
        AddProposal(L"B");
        EXPECT_EQ(Proposals(), c.order);
        // The new row is the selection; the default list offers it.
        EXPECT_EQ(dialog->GetProposalsList().GetSelectedCount(), 1u);
        const Texts items = Items(Dlg::IDC_CB_DEFAULT_VALUE);
        // This also holds for the first row, where the proposals read A, B, C: the default list
        // appends a new proposal at its end and does not repeat the order of the proposals.
        EXPECT_EQ(items.back(), L"B");
        EXPECT_TRUE(OkEnabled());
    }
}

TEST_F(VAddOnsDlgFieldTest, DefaultListFollowsTypeSourceAndRestrict)
{
    const std::wstring none = L"<none>", user = L"<user defined>", me = L"<current user>", now = L"<current time>";
    struct Case
    {
        const char* label;
        EVDataType type;
        std::vector<std::string> proposals;
        bool allUsers;
        bool restricted;
        Texts items;
    };
    for (const Case& c : std::vector<Case>{
             {"string", eDataTypeString, {"A", "B"}, false, false, {none, user, me, L"A", L"B"}},
             {"string restricted", eDataTypeString, {"A", "B"}, false, true, {none, L"A", L"B"}},
             {"users restricted", eDataTypeString, {}, true, true, {none, me}},
             {"users", eDataTypeString, {}, true, false, {none, user, me}},
             {"number", eDataTypeNumber, {"1", "2"}, false, false, {none, user, L"1", L"2"}},
             {"number restricted", eDataTypeNumber, {"1", "2"}, false, true, {none, L"1", L"2"}},
             {"date", eDataTypeDate, {}, false, false, {none, user, now}},
             {"uuid", eDataTypeUUID, {}, false, false, {none, user}},
             {"xml", eDataTypeXML, {}, false, false, {none}},
         }) {
        CVQZTemplateEntry entry = Entry("E", c.type, c.proposals);
        entry.SetEntrySource(c.allUsers ? eEntrySourceAllUsers : eEntrySourceManual);
        entry.SetEntryRestricted(c.restricted);
        Open(entry);
        EXPECT_EQ(Items(Dlg::IDC_CB_DEFAULT_VALUE), c.items) << c.label;
        EXPECT_EQ(Checked(Dlg::IDC_CB_IS_RESTRICTED), c.restricted) << c.label;
        // Without all users, the expected source is "manual" for the two types that take
        // proposals, String and Number, and "none" for the others.
        EXPECT_EQ(Chosen(Dlg::IDC_CB_PROPOSALS_SOURCE),
                  c.allUsers ? L"<all users>"
                             : (c.type == eDataTypeString || c.type == eDataTypeNumber ? L"manual" : L"none"))
            << c.label;
    }

    // Clearing Restrict brings "<user defined>" and "<current user>" back.
    Open([] {
        CVQZTemplateEntry entry = Entry("E", eDataTypeString, {"A", "B"});
        entry.SetEntryRestricted(true);
        return entry;
    }());
    SetCheck(Dlg::IDC_CB_IS_RESTRICTED, false);
    EXPECT_EQ(Items(Dlg::IDC_CB_DEFAULT_VALUE), (Texts{none, user, me, L"A", L"B"}));
    EXPECT_FALSE(Edited().GetIsRestricted());
}

TEST_F(VAddOnsDlgFieldTest, StoredDefaultsReappearUnderTheirItem)
{
    struct Case
    {
        EVDataType type;
        std::vector<std::string> proposals;
        bool restricted;
        std::string stored;
        std::wstring chosen;
        bool controlShown;
        std::wstring controlText;
    };
    const std::wstring none = L"<none>", user = L"<user defined>";
    for (const Case& c : std::vector<Case>{
             {eDataTypeString, {}, false, "", none, false, L""},
             {eDataTypeString, {}, false, UserToken(), L"<current user>", false, L""},
             {eDataTypeString, {}, false, "Smith", user, true, L"Smith"},
             {eDataTypeString, {"A", "B"}, false, "B", L"B", false, L""},
             // A proposal of the marker's own text is still a proposal.
             {eDataTypeString, {"<user defined>"}, true, "<user defined>", L"<user defined>", false, L""},
             {eDataTypeString, {"A", "B"}, true, "Smith", none, false, L""},
             // A token the list does not offer now.
             {eDataTypeString, {}, false, TimeToken(), none, false, L""},
             {eDataTypeNumber, {}, false, "42", user, true, L"42"},
             {eDataTypeNumber, {"1"}, false, UserToken(), none, false, L""},
             {eDataTypeUUID,
              {},
              false,
              "3C8B1F52-6E0D-4A37-9B15-D2E47A60C913",
              user,
              true,
              L"3C8B1F52-6E0D-4A37-9B15-D2E47A60C913"},
             {eDataTypeDate, {}, false, TimeToken(), L"<current time>", false, L""},
             {eDataTypeXML, {}, false, "<a/>", none, false, L""},
         }) {
        CVQZTemplateEntry entry = Entry("E", c.type, c.proposals, c.stored);
        entry.SetEntryRestricted(c.restricted);
        Open(entry);
        EXPECT_EQ(Chosen(Dlg::IDC_CB_DEFAULT_VALUE), c.chosen) << c.stored;
        // The control's visibility separates the marker item from a proposal with the same text:
        // both read "<user defined>", but only the marker shows the control.
        EXPECT_EQ(DefaultControlShown(), c.controlShown) << c.stored;
        if (c.controlShown) {
            EXPECT_EQ(DefaultControlText(), c.controlText) << c.stored;
        }
        // Nothing was changed by opening.
        EXPECT_FALSE(OkEnabled()) << c.stored;
    }
}

TEST_F(VAddOnsDlgFieldTest, ChosenDefaultsAreStoredAsTokensOrTexts)
{
    Open(Entry("E", eDataTypeString, {"A"}, "A"));
    struct Case
    {
        std::wstring item;
        std::string stored;
    };
    for (const Case& c : std::vector<Case>{
             {L"<current user>", UserToken()},
             {L"<none>", ""},
             {L"A", "A"},
         }) {
        ChooseDefault(c.item);
        EXPECT_EQ(Edited().GetDefaultUninterpreted(), c.stored);
        EXPECT_FALSE(DefaultControlShown());
    }
    ChooseDefault(L"<user defined>");
    EXPECT_TRUE(DefaultControlShown());
    dialog->GetTextDefaultEdit()->SetWindowTextW(L"Gr\u00fc\u00dfe");
    // The wide text is stored as UTF-8: U+00FC becomes C3 BC and U+00DF becomes C3 9F. The literal
    // is split before the "e" because a hex escape takes in every hex digit that follows, so
    // "\x9fe" would be read as one escape.
    EXPECT_EQ(Edited().GetDefaultUninterpreted(), "Gr\xc3\xbc\xc3\x9f"
                                                  "e");
    EXPECT_TRUE(Ok());
    EXPECT_EQ(Edited().GetDefaultUninterpreted(), "Gr\xc3\xbc\xc3\x9f"
                                                  "e");
}

// Removing a proposal must not lose a default that used it. The stored text stays "B", but as the
// list no longer offers it, it moves to "<user defined>".
TEST_F(VAddOnsDlgFieldTest, RemovingTheChosenProposalKeepsItAsLiteral)
{
    Open(Entry("E", eDataTypeString, {"A", "B"}, "B"));
    SelectProposals({1});
    Click(Dlg::IDC_PB_REMOVE_PROPOSAL);
    EXPECT_EQ(Proposals(), (Texts{L"A"}));
    EXPECT_EQ(Chosen(Dlg::IDC_CB_DEFAULT_VALUE), L"<user defined>");
    EXPECT_EQ(DefaultControlText(), L"B");
    EXPECT_EQ(SubEntryNames(), (std::vector<std::string>{"A"}));
    // The first remaining row is selected.
    EXPECT_EQ(dialog->GetProposalsList().GetSelectedCount(), 1u);

    // With Restrict, removing the last proposal clears it.
    SetCheck(Dlg::IDC_CB_IS_RESTRICTED, true);
    EXPECT_EQ(Chosen(Dlg::IDC_CB_DEFAULT_VALUE), L"<none>");
    SelectProposals({0});
    Click(Dlg::IDC_PB_REMOVE_PROPOSAL);
    EXPECT_FALSE(Checked(Dlg::IDC_CB_IS_RESTRICTED));
    EXPECT_FALSE(Edited().GetIsRestricted());
    // With a manual source and no proposals there is nothing to restrict to, so the box is
    // disabled as well as cleared.
    EXPECT_FALSE(Enabled(Dlg::IDC_CB_IS_RESTRICTED));
}

TEST_F(VAddOnsDlgFieldTest, TypeChangeRemovesProposalsAndResetsTheSource)
{
    CVQZTemplateEntry entry = Entry("E", eDataTypeString, {"A", "B"}, "A");
    entry.SetEntryRestricted(true);
    Open(entry);
    // The entry starts restricted, with proposals and a default among them, so the change of type
    // has something to reset in each of these places.
    ChooseType(eDataTypeNumber);
    EXPECT_EQ(Proposals(), Texts{});
    EXPECT_EQ(Edited().SizeOfSubEntries(), 0u);
    EXPECT_EQ(Items(Dlg::IDC_CB_PROPOSALS_SOURCE), (Texts{L"manual"}));
    EXPECT_EQ(Edited().GetEntrySource(), eEntrySourceManual);
    EXPECT_EQ(Items(Dlg::IDC_CB_DEFAULT_VALUE), (Texts{L"<none>", L"<user defined>"}));
    EXPECT_FALSE(Checked(Dlg::IDC_CB_IS_RESTRICTED));
    // Compares the control objects themselves, so that AddProposal() is known to type into the
    // edit that is visible for Number.
    EXPECT_EQ(dialog->GetProposalEditOfType(), dialog->GetNumberProposalEdit());
    EXPECT_TRUE(dialog->GetNumberProposalEdit()->IsWindowVisible());
    EXPECT_FALSE(dialog->GetTextProposalEdit()->IsWindowVisible());

    // UUID, Date and XML take no proposals.
    for (EVDataType type : {eDataTypeUUID, eDataTypeDate, eDataTypeXML}) {
        // The types are chosen one after another in the same dialog, so each has to set up its
        // state regardless of the type before.
        ChooseType(type);
        EXPECT_FALSE(Enabled(Dlg::IDC_PB_ADD_PROPOSAL)) << type;
        EXPECT_FALSE(dialog->GetTextProposalEdit()->IsWindowEnabled()) << type;
        EXPECT_EQ(Items(Dlg::IDC_CB_PROPOSALS_SOURCE), (Texts{L"none"})) << type;
        EXPECT_FALSE(Enabled(Dlg::IDC_CB_PROPOSALS_SOURCE)) << type;
    }

    // Only String offers the server's users; choosing them removes the proposals.
    ChooseType(eDataTypeString);
    // "X" is there so that the switch to all users has a proposal to remove.
    AddProposal(L"X");
    EXPECT_EQ(Items(Dlg::IDC_CB_PROPOSALS_SOURCE), (Texts{L"manual", L"<all users>"}));
    Select(Dlg::IDC_CB_PROPOSALS_SOURCE, 1);
    EXPECT_EQ(Edited().GetEntrySource(), eEntrySourceAllUsers);
    EXPECT_EQ(Proposals(), Texts{});
    EXPECT_FALSE(Enabled(Dlg::IDC_PB_ADD_PROPOSAL));
    // The proposal list is empty here too, but the users are a source of values of their own, so
    // Restrict stays available.
    EXPECT_TRUE(Enabled(Dlg::IDC_CB_IS_RESTRICTED));
}

TEST_F(VAddOnsDlgFieldTest, XmlEntryGetsTheFileSubEntriesAtOk)
{
    Open(Entry("E", eDataTypeString, {"A"}));
    ChooseType(eDataTypeXML);
    EXPECT_TRUE(Ok());
    // The reference points into the dialog object, which stays alive after OK until the next
    // Open() or Close().
    const CVQZTemplateEntry& xml = Edited();
    EXPECT_EQ(xml.GetType(), eDataTypeXML);
    // "A" was dropped with the change of type. The two sub-entries are the file ones, title before
    // extension, each identified by its fixed ID.
    ASSERT_EQ(xml.SizeOfSubEntries(), 2u);
    EXPECT_EQ(xml.GetSubEntry(0)->GetName(), "File Title:");
    EXPECT_EQ(xml.GetSubEntry(0)->GetID(), CVQZAddonTokens::GetFileTitleID());
    EXPECT_EQ(xml.GetSubEntry(0)->GetType(), eDataTypeString);
    EXPECT_EQ(xml.GetSubEntry(1)->GetName(), "File Extension:");
    EXPECT_EQ(xml.GetSubEntry(1)->GetID(), CVQZAddonTokens::GetFileExtensionID());
    EXPECT_EQ(xml.GetDefaultUninterpreted(), "");

    // An XML entry opened again is unchanged.
    const CVQZTemplateEntry stored = xml;
    // Takes a copy rather than `xml`, because Open() destroys the dialog that `xml` refers into
    // before it reads its argument.
    Open(stored);
    EXPECT_FALSE(OkEnabled());
}

TEST_F(VAddOnsDlgFieldTest, UserDefinedDefaultsAreCheckedAtOk)
{
    const std::wstring format = L"The 'user defined default value' does not have a correct format!";
    struct Case
    {
        EVDataType type;
        const wchar_t* typed;
        bool accepted;
        std::string stored;
    };
    // The shortened UUID lacks its last group of twelve digits. For refused rows `stored` is not
    // compared; they are judged by the box and by the dialog staying open.
    for (const Case& c : std::vector<Case>{
             {eDataTypeNumber, L"42", true, "42"},
             {eDataTypeNumber, L"12a", false, ""},
             {eDataTypeNumber, L"", true, ""},
             {eDataTypeUUID, L"3C8B1F52-6E0D-4A37-9B15-D2E47A60C913", true, "3C8B1F52-6E0D-4A37-9B15-D2E47A60C913"},
             {eDataTypeUUID, L"3C8B1F52-6E0D-4A37-9B15", false, ""},
             {eDataTypeString, L"anything", true, "anything"},
         }) {
        Open(Entry("E", c.type));
        boxes.Clear();
        // Makes sure the entry differs from the one opened. Otherwise the row with an empty number
        // would leave the entry unchanged, and an unchanged entry cannot be confirmed.
        SetCheck(Dlg::IDC_CB_IS_MANDATORY, true);
        ChooseDefault(L"<user defined>");
        dialog->GetDefaultControlOfType()->SetWindowTextW(c.typed);
        EXPECT_EQ(Ok(), c.accepted) << c.typed;
        EXPECT_EQ(boxes.Count(), c.accepted ? 0u : 1u) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(boxes.Last().text, format) << c.typed;
        } else {
            EXPECT_EQ(Edited().GetDefaultUninterpreted(), c.stored) << c.typed;
        }
    }
}

TEST_F(VAddOnsDlgFieldTest, DateDefaultIsStoredAsUtcText)
{
    // Fixes the zone before the dialog opens, so the result does not depend on the machine. One
    // date in winter and one in summer show that the offset is taken from the date itself: one
    // hour in March, two in July.
    SetTimeZone(kCentralEurope);
    Open(Entry("E", eDataTypeDate));
    ChooseDefault(L"<user defined>");
    // The user picks 10:00 on 1 March 2024, local time (one hour ahead of UTC).
    dialog->GetDateDefaultControl()->Editor()->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)));
    EXPECT_EQ(Edited().GetDefaultUninterpreted(), "2024-03-01T09:00:00Z");
    EXPECT_TRUE(Ok());
    EXPECT_EQ(Edited().GetDefaultUninterpreted(), "2024-03-01T09:00:00Z");

    // Stored in summer: 2024-07-01 09:00 UTC is 11:00 local.
    Open(Entry("E", eDataTypeDate, {}, "2024-07-01T09:00:00Z"));
    EXPECT_EQ(Chosen(Dlg::IDC_CB_DEFAULT_VALUE), L"<user defined>");
    SYSTEMTIME shown{};
    // Fatal, because the fields compared below mean nothing unless the control holds a valid date.
    ASSERT_EQ(dialog->GetDateDefaultControl()->GetTime(&shown), GDT_VALID);
    EXPECT_EQ(shown.wHour, 11);
    EXPECT_EQ(shown.wDay, 1);
    // Converting the stored text to local time for display must not make the entry look changed.
    EXPECT_FALSE(OkEnabled());
}

TEST_F(VAddOnsDlgFieldTest, ModesLimitWhatCanBeChanged)
{
    struct Case
    {
        EAddOnDlgMode mode;
        bool name;
        bool dataType;
        bool mandatory;
        bool add;
        bool restrict;
        const wchar_t* title;
    };
    // View has to stay the last row: the checks after the loop use the dialog that it leaves open.
    for (const Case& c : std::vector<Case>{
             {eAddOnDlgModeEdit, true, true, true, true, true, L"Modify entry 'E' of add-on 'News'"},
             {eAddOnDlgModeLimited, true, false, true, true, true, L"Modify entry 'E' of add-on 'News'"},
             {eAddOnDlgModeView, false, false, false, false, false, L"View entry 'E' of add-on 'News'"},
         }) {
        Open(Entry("E", eDataTypeString, {"A"}), {}, c.mode);
        EXPECT_EQ(Enabled(Dlg::IDC_ED_NAME), c.name) << c.mode;
        EXPECT_EQ(Enabled(Dlg::IDC_CB_DATA_TYPE), c.dataType) << c.mode;
        EXPECT_EQ(Enabled(Dlg::IDC_CB_IS_MANDATORY), c.mandatory) << c.mode;
        EXPECT_EQ(Enabled(Dlg::IDC_PB_ADD_PROPOSAL), c.add) << c.mode;
        EXPECT_EQ(Enabled(Dlg::IDC_CB_IS_RESTRICTED), c.restrict) << c.mode;
        // The source is open in the Edit and Limited modes and locked in View. The mode has to be
        // tested as well because Limited locks the data type but not the source.
        EXPECT_EQ(Enabled(Dlg::IDC_CB_PROPOSALS_SOURCE), c.dataType || c.mode == eAddOnDlgModeLimited) << c.mode;
        EXPECT_TRUE(Enabled(Dlg::IDC_CB_DEFAULT_VALUE)) << c.mode;
        EXPECT_TRUE(Enabled(Dlg::IDC_RE_INFO)) << c.mode;
        EXPECT_EQ(Title(), c.title) << c.mode;
        // The control exists but is hidden, so the user cannot change whether the field can be
        // null.
        EXPECT_FALSE(Item(Dlg::IDC_CB_CAN_BE_NULL)->IsWindowVisible()) << c.mode;
    }
    // In the view mode the default can still be changed, and then confirmed.
    ChooseDefault(L"A");
    EXPECT_TRUE(OkEnabled());
    // The Delete key's notification removes nothing there.
    SelectProposals({0});
    // Built by hand as the list would send it: the sending window, its control id and the
    // notification code, in that order.
    NMHDR hdr{Item(Dlg::IDC_LC_PROPOSALS)->m_hWnd, static_cast<UINT_PTR>(Dlg::IDC_LC_PROPOSALS), Dlg::kNotifyDeleteKey};
    dialog->SendMessage(WM_NOTIFY, Dlg::IDC_LC_PROPOSALS, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(Proposals(), (Texts{L"A"}));
}

TEST_F(VAddOnsDlgFieldTest, RoundTripKeepsProposalIdsAndUnshownFields)
{
    CVQZTemplateEntry entry = Entry("Title", eDataTypeString, {"A", "B"}, "B");
    entry.SetID(CUUID(std::string("3C8B1F52-6E0D-4A37-9B15D2E47A60C911")));
    // The user cannot reach this flag in the dialog, so it has to be carried over unchanged from
    // the entry that was opened.
    entry.SetIsNullable(true);
    entry.SetEntryType(eDataEntryTypeList);
    entry.SetComment("Tip");
    Open(entry);
    AddProposal(L"C");
    SetCheck(Dlg::IDC_CB_IS_MANDATORY, true);
    EXPECT_TRUE(Ok());

    const CVQZTemplateEntry& result = Edited();
    EXPECT_EQ(result.GetID(), entry.GetID());
    EXPECT_TRUE(result.GetIsNullable());
    EXPECT_EQ(result.GetEntryType(), eDataEntryTypeList);
    EXPECT_EQ(result.GetComment(), "Tip");
    EXPECT_TRUE(result.GetIsMandatory());
    EXPECT_EQ(result.GetDefaultUninterpreted(), "B");
    ASSERT_EQ(result.SizeOfSubEntries(), 3u);
    // Existing proposals keep their IDs in their old positions, while the added one gets a new ID
    // that is not null.
    EXPECT_EQ(result.GetSubEntry(0)->GetID(), entry.GetSubEntry(0)->GetID());
    EXPECT_EQ(result.GetSubEntry(1)->GetID(), entry.GetSubEntry(1)->GetID());
    EXPECT_EQ(result.GetSubEntry(2)->GetName(), "C");
    EXPECT_FALSE(result.GetSubEntry(2)->GetID().IsNull());
    // The caller's entry stays as it was.
    EXPECT_EQ(given, entry);
}

// Adds in-place editing of a proposal with real key events. An editor that is null means that no
// edit is open, which the tests use as the sign that an edit has ended.
class VAddOnsDlgFieldRenameTest : public VAddOnsDlgFieldTest
{
protected:
    CEdit* Editor() { return dialog->GetProposalsList().GetEditControl(); }
    void StartEdit(int row)
    {
        ASSERT_NE(dialog->GetProposalsList().EditLabel(row), nullptr);
        ASSERT_NE(Editor(), nullptr);
    }
    void TypeAndEnd(const QString& text, Qt::Key key)
    {
        QWidget* editor = Editor()->GetWidget();
        // Selects the old text so that typing replaces it. An empty text types nothing, so the
        // selection has to be deleted explicitly. The last key then ends the edit: Return submits
        // the text, Escape abandons it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, key);
    }
};

TEST_F(VAddOnsDlgFieldRenameTest, RefusedTextsReopenTheEditAndEscapeRestores)
{
    using kez::ui::test::RunLoopUntil;
    struct Case
    {
        EVDataType type;
        QString typed;
        std::wstring message;
    };
    for (const Case& c : std::vector<Case>{
             {eDataTypeString, QString(), L"The name must not be empty!"},
             {eDataTypeString, QStringLiteral("B"), L"A proposal with this value does already exist!"},
             {eDataTypeNumber, QStringLiteral("x1"), L"The 'proposal value' does not have a correct format!"},
         }) {
        // Two proposals are needed, so that renaming the first to "B" collides with the second.
        Open(c.type == eDataTypeNumber ? Entry("E", c.type, {"1", "2"}) : Entry("E", c.type, {"A", "B"}));
        const Texts before = Proposals();
        boxes.Clear();
        StartEdit(0);
        TypeAndEnd(c.typed, Qt::Key_Return);
        // Waits for both conditions, because the box may be counted before the edit is open again,
        // and the next keys need an editor.
        ASSERT_TRUE(RunLoopUntil([this] { return boxes.Count() > 0 && Editor() != nullptr; })) << c.typed.toStdString();
        EXPECT_EQ(boxes.Last().text, c.message);
        // The text is emptied before Escape, so the unchanged list proves that the original value
        // returns and not the last one typed.
        TypeAndEnd(QString(), Qt::Key_Escape);
        ASSERT_TRUE(RunLoopUntil([this] { return Editor() == nullptr; }));
        EXPECT_EQ(Proposals(), before) << c.typed.toStdString();
    }
}

TEST_F(VAddOnsDlgFieldRenameTest, RenameReachesTheEntry)
{
    using kez::ui::test::RunLoopUntil;
    Open(Entry("E", eDataTypeString, {"A", "B"}, "A"));
    // Taken from the entry before the edit, to show that a rename changes the name and keeps the
    // identity of the sub-entry.
    const CUUID id = given.GetSubEntry(0)->GetID();
    StartEdit(0);
    TypeAndEnd(QStringLiteral("Z"), Qt::Key_Return);
    ASSERT_TRUE(RunLoopUntil([this] { return Editor() == nullptr; }));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Proposals(), (Texts{L"Z", L"B"}));
    EXPECT_EQ(SubEntryNames(), (std::vector<std::string>{"Z", "B"}));
    EXPECT_EQ(Edited().GetSubEntry(0)->GetID(), id);
    // The chosen proposal moved into "<user defined>" as a literal.
    EXPECT_EQ(Chosen(Dlg::IDC_CB_DEFAULT_VALUE), L"<user defined>");
    // The default does not follow the rename: it stays "A", which is no longer among the proposals
    // Z and B.
    EXPECT_EQ(DefaultControlText(), L"A");
    EXPECT_TRUE(OkEnabled());
}

} // namespace
