/*
 * Asks for the folder to import into and for two options, and hands the answers back through
 * pointers to the caller's variables. The constructor stores the pointers and the window size,
 * OnInitDialog builds and fills the controls, and OnOK checks the name, writes the options and
 * closes with IDOK. The folder edit starts out disabled: it is opened at once when the warning
 * option is off, otherwise only after the user confirms the question in OnPbModify. The import
 * folder option decides in OnOK which combinations of folder and lowercase need one more
 * confirmation.
 */
#include "gui/import/DlgInput.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/DialogControls.h"
#include "gui/import/DlgImportIds.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"

#include <QPushButton>

namespace ids = kez::import::ids;

namespace {

constexpr const wchar_t* kDefaultImportDir = L"Kez_2x";

constexpr const wchar_t* kInfoText =
    L"The data will be imported into the folder shown below.\nYou must not change the name of this folder as long as "
    L"you want to run external control in 2.x mode.";

constexpr const wchar_t* kModifyWarning =
    L"ATTENTION!\n\nKez 2.x data imported to a folder named other than 'Kez_2x'\ncannot be externally controlled with "
    L"2.x mode,\nunless you specify a different folder in the appropriate setting\nin zorvan's configuration!\n\nAre "
    L"you really sure you want to change the name of the import folder?";

constexpr const wchar_t* kInvalidName =
    L"This is not a valid name for the Database!\nA corrected version of the name you entered will be proposed "
    L"now!\n(All invalid characters will be replaced by '_'!)";

constexpr const wchar_t* kOtherFolderButLowercase =
    L"You have specified NOT to import to the predefined Kez 2.x compatibility folder ('Kez_2x').\n\nOn the other "
    L"hand you specified to convert the imported objects to lowercase.\n\nAre you really sure you want to start the "
    L"import now with those settings?";

constexpr const wchar_t* kCompatibilityFolderButNoLowercase =
    L"You have specified to import to the 'Kez_2x' folder\nwhich is the predefined Kez 2.x compatibility "
    L"folder.\nImporting to this folder should warrant existing external control to work correctly.\n\nOn the other "
    L"hand you specified NOT to convert the imported objects to lowercase.\nThis could lead to problems for existing "
    L"external control!\n\nAre you really sure you want to start the import now with those settings?";

// The second button, No, is the default, so pressing Enter by reflex confirms nothing.
constexpr UINT kQuestionStyle = MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2;

// Does nothing for a control that has no QPushButton behind it.
void SetDefaultStyle(CButton& button, bool isDefault)
{
    if (QPushButton* push = button.Button())
        push->setDefault(isDefault);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgInput, CDialog)
ON_COMMAND(ids::IDC_IN_MODIFY, &CDlgInput::OnPbModify)
END_MESSAGE_MAP()

CDlgInput::CDlgInput(std::wstring* folderName, std::uint32_t* convertToLowercase,
                     std::uint32_t* importExternalReferences, CWnd* pParent)
    : CDialog(ids::IDD_INPUT, pParent), m_pFolderName(folderName), m_pConvertToLowercase(convertToLowercase),
      m_pImportExternalReferences(importExternalReferences)
{
    // This report does not replace the tests in OnInitDialog and OnOK, which check the same three
    // pointers again before they use them.
    if (!m_pFolderName || !m_pConvertToLowercase || !m_pImportExternalReferences)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"CDlgInput needs all three variables.", true);
    m_strCaption = L"Specify import folder (+ additional options)";
    // The controls in CreateControls are laid out for this size in dialog units: Modify starts at
    // 155 and is 50 wide, so it ends at 205 and leaves a margin of 7 to the width of 212.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 212, 102);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

void CDlgInput::CreateControls()
{
    using kez::controls::CreateDialogButton;
    kez::controls::CreateDialogStatic(m_stInfo, *this, kez::controls::kUnnamedControlId, kInfoText, SS_LEFT, 7, 7, 198,
                                      32);
    m_edFolder.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL,
                      ::DialogUnitsToPixels(7, 42, 144, 14), this, static_cast<UINT>(ids::IDC_IN_FOLDER));
    CreateDialogButton(m_pbModify, *this, ids::IDC_IN_MODIFY, L"Modify", 155, 42, 50, 14);
    // Both check boxes are created disabled and become usable in OnInitDialog after their states
    // have been set.
    m_chkLowercase.Create(L"Button", L"Convert all objects to lowercase",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, ::DialogUnitsToPixels(7, 61, 198, 10), this,
                          static_cast<UINT>(ids::IDC_IN_LOWERCASE));
    m_chkExternalReferences.Create(
        L"Button", L"Import external references (if accessible)", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED,
        ::DialogUnitsToPixels(7, 73, 198, 10), this, static_cast<UINT>(ids::IDC_IN_EXTERNAL_REFERENCES));
    CreateDialogButton(m_pbOk, *this, IDOK, L"OK", 101, 84, 50, 14);
    CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 155, 84, 50, 14);
    SetDefaultStyle(m_pbOk, true);
}

void CDlgInput::DoDataExchange(CDataExchange* pDX)
{
    // The controls are made in CreateControls and bound to their members there.
    CDialog::DoDataExchange(pDX);
}

std::wstring CDlgInput::GetImportDirOption()
{
    // Either the options object or its import section may be missing; both cases end in the
    // default folder name.
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    return general != nullptr ? general->CopyValue<std::wstring>(COptionsImportGeneral::idImportDir)
                              : std::wstring(kDefaultImportDir);
}

bool CDlgInput::GetWarnAboutImportDirOption()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    // Without options the answer is true, so the user is asked rather than let through silently.
    return general == nullptr || general->CopyValue<bool>(COptionsImportGeneral::idDoWarnMeAboutImportDir);
}

BOOL CDlgInput::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Must run before the first use of the edit, the check boxes or the Modify button below,
    // because their windows are created here.
    CreateControls();
    if (!m_pFolderName || !m_pConvertToLowercase || !m_pImportExternalReferences) {
        // Nothing to show or to hand back.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // Both icons are borrowed from the main window; this is skipped when there is none or when
    // this dialog is itself the main window.
    if (CWnd* main = AfxGetMainWnd(); main && main != this) {
        SendMessage(WM_SETICON, ICON_BIG, main->SendMessage(WM_GETICON, ICON_BIG, 0));
        SendMessage(WM_SETICON, ICON_SMALL, main->SendMessage(WM_GETICON, ICON_SMALL, 0));
    }

    m_edFolder.SetWindowTextW(m_pFolderName->c_str());
    // An empty selection at the end places the caret behind the last character: 'Kez_2x' has
    // length 6, which gives SetSel(6, 6).
    const int length = m_edFolder.GetWindowTextLength();
    m_edFolder.SetSel(length, length);
    m_edFolder.ScrollCaret();

    // Any value other than 0 checks the box, while OnOK hands back exactly 1 or 0.
    m_chkLowercase.SetCheck(static_cast<int>(*m_pConvertToLowercase != 0 ? BST_CHECKED : BST_UNCHECKED));
    m_chkExternalReferences.SetCheck(static_cast<int>(*m_pImportExternalReferences != 0 ? BST_CHECKED : BST_UNCHECKED));
    m_chkLowercase.EnableWindow(TRUE);
    m_chkExternalReferences.EnableWindow(TRUE);

    if (!GetWarnAboutImportDirOption()) {
        m_pbModify.ShowWindow(SW_HIDE);
        m_edFolder.EnableWindow(TRUE);
        m_edFolder.SetFocus();
        // FALSE tells the dialog code that the focus was already set here; with TRUE it would pick
        // the control itself and the edit could lose it.
        return FALSE;
    }
    return TRUE;
}

void CDlgInput::OnPbModify()
{
    // OK gives up its role as default button while the question is open and gets it back below,
    // whatever the answer was.
    SetDefID(0);
    SetDefaultStyle(m_pbModify, false);

    // With the warning option off, the first operand is already true and the message box is not
    // shown.
    if (!GetWarnAboutImportDirOption() || AfxMessageBox(kModifyWarning, kQuestionStyle) == IDYES) {
        m_pbModify.EnableWindow(FALSE);
        m_edFolder.EnableWindow(TRUE);
    }

    SetDefID(IDOK);
    SetDefaultStyle(m_pbOk, true);
    // The disabled Modify button doubles as the sign that the edit was unlocked; after a No the
    // button is still enabled and the focus goes to OK.
    if (!m_pbModify.IsWindowEnabled())
        m_edFolder.SetFocus();
    else
        m_pbOk.SetFocus();
}

void CDlgInput::OnOK()
{
    if (!m_pFolderName || !m_pConvertToLowercase || !m_pImportExternalReferences) {
        EndDialog(IDCANCEL);
        return;
    }
    m_edFolder.GetWindowText(*m_pFolderName);

    std::wstring corrected;
    // The last argument is the character put in place of invalid ones; corrected receives the
    // resulting proposal.
    if (!kez::utils::IsValidDbName(*m_pFolderName, CVDBConstants::eValidatePath, &corrected, nullptr, nullptr, L'_')) {
        AfxMessageBox(kInvalidName, MB_ICONEXCLAMATION | MB_OK);
        *m_pFolderName = corrected;
        m_edFolder.SetWindowTextW(corrected.c_str());
        // The dialog stays open with the proposal in the edit, so the user sees it and the next OK
        // checks it again.
        return;
    }

    *m_pImportExternalReferences = m_chkExternalReferences.GetCheck() == BST_CHECKED ? 1U : 0U;
    *m_pConvertToLowercase = m_chkLowercase.GetCheck() == BST_CHECKED ? 1U : 0U;

    // The comparison is exact, including case: if the option is 'Kez_2x', the name 'kez_2x' counts
    // as another folder and, with lowercase on, leads to the first question. 'Kez_2x' with
    // lowercase on needs no question.
    const bool compatibilityFolder = *m_pFolderName == GetImportDirOption();
    const bool lowercase = *m_pConvertToLowercase != 0;
    const wchar_t* question = nullptr;
    if (!compatibilityFolder && lowercase)
        question = kOtherFolderButLowercase;
    else if (compatibilityFolder && !lowercase)
        question = kCompatibilityFolderButNoLowercase;
    // Any answer but Yes keeps the dialog open so that the settings can be changed.
    if (question != nullptr && AfxMessageBox(question, kQuestionStyle) != IDYES)
        return;
    EndDialog(IDOK);
}
