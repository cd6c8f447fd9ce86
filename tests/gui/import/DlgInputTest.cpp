/*
 * Drives the import folder dialog against three variables that the fixture owns: folder name,
 * lowercase switch and external references switch. A test first stores the configured import
 * folder and the warning switch in the global options, then makes the dialog on pointers to the
 * variables, works its controls or calls its handlers, and compares the variables, the window
 * state and the message boxes with what is expected. The handlers mostly run on a dialog that is
 * made but not modal, so a test can look at it after OK; one case runs the real modal loop. Boxes
 * are answered from a queue or a default answer, set before the handler that raises them.
 */
#include "gui/import/DlgInput.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/DialogControls.h"
#include "gui/import/DlgImportIds.h"
#include "gui/platform/ui/LabelFit.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace ids = kez::import::ids;
using Import = COptionsImportGeneral;

// MB_DEFBUTTON2 makes No the preselected button, so pressing Enter on one of these questions does
// not confirm it. The tests compare the whole type value, so a change of icon, buttons or default
// shows up.
constexpr UINT kQuestion = MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2;

const std::wstring kModifyWarning =
    L"ATTENTION!\n\nKez 2.x data imported to a folder named other than 'Kez_2x'\ncannot be externally controlled with "
    L"2.x mode,\nunless you specify a different folder in the appropriate setting\nin zorvan's configuration!\n\nAre "
    L"you really sure you want to change the name of the import folder?";
const std::wstring kInvalidName =
    L"This is not a valid name for the Database!\nA corrected version of the name you entered will be proposed "
    L"now!\n(All invalid characters will be replaced by '_'!)";
const std::wstring kOtherFolderButLowercase =
    L"You have specified NOT to import to the predefined Kez 2.x compatibility folder ('Kez_2x').\n\nOn the other "
    L"hand you specified to convert the imported objects to lowercase.\n\nAre you really sure you want to start the "
    L"import now with those settings?";
// The name 'Kez_2x' is fixed text here and in the question above: the same wording is expected
// when the options name another import folder, such as "Mine".
const std::wstring kCompatibilityFolderButNoLowercase =
    L"You have specified to import to the 'Kez_2x' folder\nwhich is the predefined Kez 2.x compatibility "
    L"folder.\nImporting to this folder should warrant existing external control to work correctly.\n\nOn the other "
    L"hand you specified NOT to convert the imported objects to lowercase.\nThis could lead to problems for existing "
    L"external control!\n\nAre you really sure you want to start the import now with those settings?";

// The dialog with its handlers reachable, as its buttons press them.
class InputDialog : public CDlgInput
{
public:
    using CDlgInput::CDlgInput;
    using CDlgInput::OnOK;
};

// Holds what the dialog reads and writes, so one test can open several dialogs in turn: set
// options and variables, Open, act, compare, TearDownDialog.
class DlgInputTest : public ::testing::Test
{
protected:
    // The options object is shared by the whole process, so the known state is stored before a
    // test and again after it; otherwise a case with "Mine" or without the warning would change
    // what later tests start from.
    void SetUp() override { StoreOptions(L"Kez_2x", true); }
    void TearDown() override
    {
        StoreOptions(L"Kez_2x", true);
        KezDebug::GetRecordingErrorReportUi().Reset();
    }

    static void StoreOptions(const std::wstring& importDir, bool warn)
    {
        // A new option set, not a copy of the current one: options other than the two set below
        // get what this constructor gives them.
        Import set(HKEY_CURRENT_USER);
        set.SetOptionValue<std::wstring>(Import::idImportDir, importDir);
        set.SetOptionValue<bool>(Import::idDoWarnMeAboutImportDir, warn);
        CKezDbManagerOptions::Instance()->SetOptionsImportGeneral(set);
    }
    // The dialog made (not modal) on the three variables.
    void Open()
    {
        // The dialog receives addresses, not values. Variables and options therefore have to be
        // set before this call, and the results are read from the same members afterwards.
        dialog.emplace(&folder, &lowercase, &externalReferences, nullptr);
        ASSERT_TRUE(dialog->Create(ids::IDD_INPUT, nullptr));
    }
    void TearDownDialog()
    {
        // The window may already be gone or never have been made, hence the handle check; the
        // window is destroyed before the object that owns it. Calling this without a dialog does
        // nothing.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
    }

    // Gives null for an unknown id or a control without a widget. The helpers below that use
    // GetDlgItem directly have no such check, so their ids must belong to the dialog.
    QWidget* Widget(int id) const
    {
        CWnd* control = dialog->GetDlgItem(id);
        return control ? control->GetWidget() : nullptr;
    }
    bool Enabled(int id) const { return dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool Visible(int id) const { return dialog->GetDlgItem(id)->IsWindowVisible() != FALSE; }
    std::wstring Text(int id) const
    {
        std::wstring text;
        dialog->GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    // Sets the text by program, which also works while the folder box is disabled. Cases can
    // therefore enter a name without going through Modify and its question.
    void Type(const std::wstring& text) { dialog->GetDlgItem(ids::IDC_IN_FOLDER)->SetWindowTextW(text.c_str()); }
    void SetChecked(int id, bool checked)
    {
        auto* box = qobject_cast<QCheckBox*>(Widget(id));
        ASSERT_NE(box, nullptr);
        box->setChecked(checked);
    }
    bool IsDefault(int id) const
    {
        auto* button = qobject_cast<QPushButton*>(Widget(id));
        return button && button->isDefault();
    }
    // The end of the dialog is read from its window being hidden, so this has to be asked before
    // TearDownDialog, while the dialog object still exists.
    bool Ended() const { return dialog->IsWindowVisible() == FALSE; }

    // Declared before the dialog so that they outlive it: members are destroyed in reverse order,
    // and the dialog holds pointers to these three.
    std::wstring folder = L"Kez_2x";
    std::uint32_t lowercase = 1;
    std::uint32_t externalReferences = 1;
    std::optional<InputDialog> dialog;
    kez::test::MessageBoxResponder boxes;
};

TEST_F(DlgInputTest, OpensOnTheVariablesWithTheFolderLockedUntilModify)
{
    folder = L"Kez_2x/incoming";
    lowercase = 0;
    externalReferences = 1;
    Open();
    EXPECT_EQ(dialog->m_strCaption, L"Specify import folder (+ additional options)");
    // The template size is given in dialog units, 212 by 102, and converted to pixels before it is
    // compared with the initial rectangle.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 212, 102);
    EXPECT_EQ(dialog->m_rcInitial.right - dialog->m_rcInitial.left, size.width());
    EXPECT_EQ(dialog->m_rcInitial.bottom - dialog->m_rcInitial.top, size.height());

    EXPECT_EQ(Text(ids::IDC_IN_FOLDER), L"Kez_2x/incoming");
    auto* edit = qobject_cast<QLineEdit*>(Widget(ids::IDC_IN_FOLDER));
    ASSERT_NE(edit, nullptr);
    // The cursor stands behind the last character: "Kez_2x" has 6, the slash 1 and "incoming" 8,
    // together 15.
    EXPECT_EQ(edit->cursorPosition(), 15);
    EXPECT_FALSE(Enabled(ids::IDC_IN_FOLDER));
    EXPECT_TRUE(Visible(ids::IDC_IN_MODIFY));
    EXPECT_TRUE(Enabled(ids::IDC_IN_MODIFY));
    EXPECT_EQ(Text(ids::IDC_IN_MODIFY), L"Modify");
    EXPECT_EQ(Text(ids::IDC_IN_LOWERCASE), L"Convert all objects to lowercase");
    EXPECT_EQ(Text(ids::IDC_IN_EXTERNAL_REFERENCES), L"Import external references (if accessible)");
    EXPECT_TRUE(Enabled(ids::IDC_IN_LOWERCASE));
    EXPECT_TRUE(Enabled(ids::IDC_IN_EXTERNAL_REFERENCES));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(Widget(ids::IDC_IN_LOWERCASE))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(Widget(ids::IDC_IN_EXTERNAL_REFERENCES))->isChecked());
    EXPECT_EQ(Text(IDOK), L"OK");
    EXPECT_EQ(Text(IDCANCEL), L"Cancel");
    EXPECT_TRUE(IsDefault(IDOK));
    EXPECT_EQ(boxes.Count(), 0u);
    TearDownDialog();

    // Without the warning the name can be edited at once.
    StoreOptions(L"Kez_2x", false);
    Open();
    EXPECT_FALSE(Visible(ids::IDC_IN_MODIFY));
    EXPECT_TRUE(Enabled(ids::IDC_IN_FOLDER));
    // Asks the dialog's widget for its own focus child, which does not depend on the window being
    // the active one.
    EXPECT_EQ(dialog->GetWidget()->focusWidget(), Widget(ids::IDC_IN_FOLDER));
    TearDownDialog();
}

TEST_F(DlgInputTest, TheControlsFitTheDialogWithoutOverlap)
{
    Open();
    QWidget* client = dialog->GetWidget();
    std::vector<std::pair<int, QWidget*>> controls;
    for (CWnd* control : dialog->GetChildren())
        if (QWidget* widget = control->GetWidget())
            controls.emplace_back(control->GetDlgCtrlID(), widget);
    // The fixed count keeps the loop below from passing on an empty or shortened list, since
    // children without a widget were left out above.
    ASSERT_EQ(controls.size(), 7u);
    // Child geometry is relative to the parent, the same coordinates as the client's rect.
    // Starting j at i + 1 compares each pair once, 21 pairs for 7 controls.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(client->rect().contains(controls[i].second->geometry())) << controls[i].first;
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i].second->geometry().intersects(controls[j].second->geometry()))
                << controls[i].first << " " << controls[j].first;
    }
    TearDownDialog();
}

// The title bar shows "Specify import folder (+ additional options)" whole.
TEST_F(DlgInputTest, TheWindowIsWideEnoughForItsTitle)
{
    Open();
    QWidget* window = dialog->GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Specify import folder (+ additional options)"));
    EXPECT_GE(window->width(), kez::ui::TitleWidth(*window));
    TearDownDialog();
}

TEST_F(DlgInputTest, ModifyAsksFirstWhileTheWarningIsOn)
{
    struct Case
    {
        const char* label;
        bool warn;
        // 0 means that no answer is queued, because no box is expected.
        int answer;
        bool unlocked;
    };
    const Case cases[] = {
        {"answered No", true, IDNO, false},
        {"answered Yes", true, IDYES, true},
        {"no warning", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreOptions(L"Kez_2x", c.warn);
        Open();
        // Cleared after Open so that the counts below cover just what the Modify handler raises.
        boxes.Clear();
        if (c.answer != 0)
            boxes.QueueAnswer(c.answer);
        dialog->OnPbModify();
        if (c.warn) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, kModifyWarning);
            EXPECT_EQ(boxes.Last().type, kQuestion);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        // Folder box and Modify button are in opposite states: a Yes, or no warning at all,
        // unlocks the name and disables Modify, while a No leaves both as they were.
        EXPECT_EQ(Enabled(ids::IDC_IN_FOLDER), c.unlocked);
        EXPECT_EQ(Enabled(ids::IDC_IN_MODIFY), !c.unlocked);
        EXPECT_EQ(dialog->GetWidget()->focusWidget(), Widget(c.unlocked ? ids::IDC_IN_FOLDER : IDOK));
        // Both records of the default button are checked, the dialog's default id and the flag of
        // the push button, because Enter must still mean OK after Modify was used.
        EXPECT_EQ(dialog->GetDefID(), static_cast<DWORD>(IDOK));
        EXPECT_TRUE(IsDefault(IDOK));
        EXPECT_FALSE(IsDefault(ids::IDC_IN_MODIFY));
        EXPECT_FALSE(Ended());
        TearDownDialog();
    }
}

TEST_F(DlgInputTest, AnInvalidNameIsReplacedByItsCorrectionAndTheDialogStays)
{
    struct Case
    {
        std::wstring typed;
        std::wstring corrected; // empty: valid
    };
    // Doubled separators collapse to the first one, so a\/b becomes a\b, while a colon, an
    // asterisk or a tab each turn into an underscore: a:b*c gives a_b_c. Spaces, single separators
    // of both kinds and letters outside ASCII are valid.
    const Case cases[] = {
        {L"a//b", L"a/b"}, {L"a\\/b", L"a\\b"},          {L"a:b*c", L"a_b_c"}, {L"in\tout", L"in_out"},
        {L"Kez_2x", L""},  {L"Kez 2x/sub\\folder", L""}, {L"Ölbilder", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        lowercase = 0;
        externalReferences = 0;
        Open();
        // The box is checked while the variable is 0, so the variable tells whether OK took the
        // options over.
        SetChecked(ids::IDC_IN_LOWERCASE, true);
        boxes.Clear();
        // A valid name other than Kez_2x with lowercase on brings up the question about another
        // folder; the default Yes lets those cases through. The invalid names must not get that
        // far, which the count of exactly one box confirms.
        boxes.SetDefaultAnswer(IDYES);
        Type(c.typed);
        dialog->OnOK();
        if (c.corrected.empty()) {
            EXPECT_EQ(folder, c.typed);
            EXPECT_EQ(lowercase, 1u);
        } else {
            ASSERT_GE(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes().front().text, kInvalidName);
            EXPECT_EQ(boxes.Boxes().front().type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
            EXPECT_EQ(boxes.Count(), 1u);
            // The correction goes into the variable as well as into the edit box, although the
            // dialog stays open.
            EXPECT_EQ(folder, c.corrected);
            EXPECT_EQ(Text(ids::IDC_IN_FOLDER), c.corrected);
            EXPECT_FALSE(Ended());
            // The options are taken only with a valid name.
            EXPECT_EQ(lowercase, 0u);
        }
        TearDownDialog();
    }
    boxes.SetDefaultAnswer(0);
}

TEST_F(DlgInputTest, OkAsksWhenFolderAndLowercaseDoNotFit)
{
    const std::wstring none;
    struct Case
    {
        const char* label;
        std::wstring importDir;
        std::wstring typed;
        bool lowercase;
        int answer;
        std::wstring question; // empty: none
        bool ends;
    };
    // The question comes when "typed name equals the configured folder" and "lowercase" disagree.
    // With "Mine" configured, typing "Mine" without lowercase asks, and so does "Kez_2x" with
    // lowercase, since it now counts as another folder. The comparison is case-sensitive: "kez_2x"
    // is not "Kez_2x".
    const Case cases[] = {
        {"compatibility folder in lower case", L"Kez_2x", L"Kez_2x", true, 0, none, true},
        {"other folder as typed", L"Kez_2x", L"Projects", false, 0, none, true},
        {"other folder in lower case, Yes", L"Kez_2x", L"Projects", true, IDYES, kOtherFolderButLowercase, true},
        {"other folder in lower case, No", L"Kez_2x", L"Projects", true, IDNO, kOtherFolderButLowercase, false},
        {"compatibility folder as typed, Yes", L"Kez_2x", L"Kez_2x", false, IDYES, kCompatibilityFolderButNoLowercase,
         true},
        {"compatibility folder as typed, No", L"Kez_2x", L"Kez_2x", false, IDNO, kCompatibilityFolderButNoLowercase,
         false},
        {"letter case differs", L"Kez_2x", L"kez_2x", true, IDNO, kOtherFolderButLowercase, false},
        {"configured folder counts", L"Mine", L"Mine", false, IDNO, kCompatibilityFolderButNoLowercase, false},
        {"the built-in name is no longer it", L"Mine", L"Kez_2x", true, IDNO, kOtherFolderButLowercase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreOptions(c.importDir, false);
        // The starting values differ from what OK should write: another folder name, the opposite
        // lowercase value and 1 for a box that gets unchecked. A variable left unwritten therefore
        // fails the comparison.
        folder = L"before";
        lowercase = c.lowercase ? 0 : 1;
        externalReferences = 1;
        Open();
        Type(c.typed);
        SetChecked(ids::IDC_IN_LOWERCASE, c.lowercase);
        SetChecked(ids::IDC_IN_EXTERNAL_REFERENCES, false);
        boxes.Clear();
        if (c.answer != 0)
            boxes.QueueAnswer(c.answer);
        dialog->OnOK();
        if (c.question.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.question);
            EXPECT_EQ(boxes.Last().type, kQuestion);
        }
        EXPECT_EQ(Ended(), c.ends);
        // Written before the question, so a No keeps them for the next time.
        EXPECT_EQ(folder, c.typed);
        EXPECT_EQ(lowercase, c.lowercase ? 1u : 0u);
        EXPECT_EQ(externalReferences, 0u);
        TearDownDialog();
    }
}

TEST_F(DlgInputTest, TheButtonsRunTheModalDialog)
{
    struct Case
    {
        const char* label;
        int button;
        INT_PTR result;
        std::wstring folder;
    };
    const Case cases[] = {
        {"OK", IDOK, IDOK, L"Kez_2x/new"},
        {"Cancel", IDCANCEL, IDCANCEL, L"Kez_2x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set again for each case, because the OK case writes its results into the same variables.
        folder = L"Kez_2x";
        lowercase = 1;
        InputDialog modal(&folder, &lowercase, &externalReferences, nullptr);
        boxes.Clear();
        // Modify, then the question about another folder in lower case.
        boxes.QueueAnswers({IDYES, IDYES});
        // DoModal does not return until the dialog ends, so the clicks are scheduled beforehand;
        // the zero timer fires once the modal event loop runs and the controls exist. The captured
        // references stay valid because DoModal returns within this same round.
        QTimer::singleShot(0, [&modal, &c] {
            auto click = [&modal](int id) {
                auto* button = qobject_cast<QAbstractButton*>(modal.GetDlgItem(id)->GetWidget());
                ASSERT_NE(button, nullptr) << id;
                button->click();
            };
            click(ids::IDC_IN_MODIFY);
            modal.GetDlgItem(ids::IDC_IN_FOLDER)->SetWindowTextW(L"Kez_2x/new");
            click(c.button);
        });
        EXPECT_EQ(modal.DoModal(), c.result);
        // At least one, not an exact number: both cases raise the Modify warning, but Cancel
        // leaves without the second question.
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text, kModifyWarning);
        // Cancel drops the edited text: the box held "Kez_2x/new", yet the variable is still
        // "Kez_2x".
        EXPECT_EQ(folder, c.folder);
    }
}

TEST_F(DlgInputTest, AMissingVariableIsReportedAndNothingIsShown)
{
    auto& reports = KezDebug::GetRecordingErrorReportUi();
    reports.Reset();
    reports.SetEcho(false);
    InputDialog broken(&folder, nullptr, &externalReferences, nullptr);
    // The null pointer is reported by the constructor, before any attempt to show the dialog.
    ASSERT_EQ(reports.GetReportCount(), 1u);
    EXPECT_EQ(reports.GetLastReport().report.kind, KezDebug::eFailedPrecondition);
    // DoModal has to return at once here: nothing is scheduled to close the dialog, so a shown one
    // would block the test.
    EXPECT_EQ(broken.DoModal(), IDCANCEL);
    EXPECT_EQ(folder, L"Kez_2x");
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
