/*
 * Builds a masked password dialog from code and runs it in one of three modes, picked by two flags
 * that the constructors set. OnInitDialog creates all the rows, then hides the unneeded ones and
 * closes the gap. OnOK passes the entries to Validate, which compares them with the given password
 * or collects a confirmed new one; in change mode the server is asked next. Counted failures share
 * one try counter, and OnOK cancels the dialog when it reaches the limit. Finish wipes the edits
 * and the given password before the dialog ends, so results must be read from the edits earlier.
 */
#include "gui/login/DlgPassword.h"

#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/login/SecretText.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

// The template, in dialog units.
constexpr int kLabelX = 7;
constexpr int kLabelWidth = 80;
constexpr int kEditX = 90;
constexpr int kEditWidth = 93;
constexpr int kRowY[3] = {7, 25, 43};
// The last row starts at 43 and its edit is 14 high, so it ends at 57 and leaves 6 units above the
// buttons.
constexpr int kButtonY = 63;
constexpr int kButtonHeight = 14;
// The template's size: its left and top margin again right of the rows and below the buttons.
constexpr int kTemplateWidth = kEditX + kEditWidth + kLabelX;
// 63 + 14 + 7 = 84 units high; the width above is 90 + 93 + 7 = 190.
constexpr int kTemplateHeight = kButtonY + kButtonHeight + kRowY[0];

// The size of the full three-row layout in pixels. The constructors store it as the initial
// rectangle, and ShrinkAndCentre later takes off the height of the hidden rows.
RECT TemplateRect()
{
    return ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
}

// The "Last" texts are shown alone when the tries are used up; the "Body" texts get a note with
// the remaining tries appended by CountFailedTry.
constexpr const wchar_t* kWrongLast =
    L"The password you have entered is wrong again.\nYou failed to enter a valid password!";
constexpr const wchar_t* kWrongBody = L"The password you have entered is wrong.\nPlease correct it and try again.";
constexpr const wchar_t* kCurrentWrongLast =
    L"The current password you have entered is wrong again.\nYou failed to enter a valid current password!";
constexpr const wchar_t* kCurrentWrongBody =
    L"The current password you have entered is wrong.\nPlease correct it and try again.";
constexpr const wchar_t* kStoredFormBody = L"Sorry mate!\nThis was a nice try, but you must not enter a encrypted "
                                           L"password!\nPlease correct it and try again.";

} // namespace

// An empty new password is allowed in this mode, so ValidateNewPassword lets it through to the
// server once the confirmation is empty too.
CDlgPassword::CDlgPassword(CWnd* pParent, CKezDbServer* pServer, const std::wstring& strUserName, std::uint32_t uUserId,
                           bool bAskCurrent, std::uint8_t ucMaxTries)
    : CDialog(IDD, pParent), m_pServer(pServer), m_strUserName(strUserName), m_uUserId(uUserId), m_bEmptyAllowed(TRUE),
      m_bAskCurrent(bAskCurrent), m_ucMaxTries(ucMaxTries), m_bChangePasswordMode(true)
{
    m_strCaption = L"Change password";
    m_rcInitial = TemplateRect();
}

CDlgPassword::CDlgPassword(CWnd* pParent, const std::wstring& strGiven, const std::wstring& strCaption,
                           BOOL bEmptyAllowed, std::uint8_t ucMaxTries)
    : CDialog(IDD, pParent), m_bEmptyAllowed(bEmptyAllowed), m_strGivenPassword(strGiven), m_ucMaxTries(ucMaxTries),
      m_bEnterPasswordMode(true)
{
    m_strCaption = strCaption;
    m_rcInitial = TemplateRect();
}

// Sets neither mode flag: both keep their false default from the header, and that combination is
// what selects the set-new mode.
CDlgPassword::CDlgPassword(CWnd* pParent, const std::wstring& strCurrent, bool bAskCurrent,
                           const std::wstring& strCaption, BOOL bEmptyAllowed, std::uint8_t ucMaxTries)
    : CDialog(IDD, pParent), m_bEmptyAllowed(bEmptyAllowed), m_strGivenPassword(strCurrent), m_bAskCurrent(bAskCurrent),
      m_ucMaxTries(ucMaxTries)
{
    m_strCaption = strCaption;
    m_rcInitial = TemplateRect();
}

CDlgPassword::~CDlgPassword()
{
    // Covers a dialog that is destroyed without passing through Finish. WipeEdits skips edits that
    // have no window, so a dialog that was never shown can be destroyed as well.
    WipeEdits();
    kez::login::WipeText(m_strGivenPassword);
    kez::login::WipeText(m_strNewPassword);
}

std::wstring CDlgPassword::TakeNewPassword()
{
    // Copied, not moved: a short text moves by copy and would stay behind unwiped.
    std::wstring taken(m_strNewPassword);
    kez::login::WipeText(m_strNewPassword);
    return taken;
}

// Creates every row whatever the mode, because OnInitDialog measures the distances between the
// rows to find how far the remaining controls move. The three arrays run in parallel: one index
// stands for the label, edit, ids and text of the same row.
void CDlgPassword::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    CStatic* labels[3] = {&m_stCurrent, &m_stNew, &m_stConfirm};
    CEdit* edits[3] = {&m_edCurrent, &m_edNew, &m_edConfirm};
    const int labelIds[3] = {IDC_ST_CURRENT, IDC_ST_NEW, IDC_ST_CONFIRM};
    const int editIds[3] = {IDC_ED_CURRENT, IDC_ED_NEW, IDC_ED_CONFIRM};
    const wchar_t* texts[3] = {L"Current password:", L"New password:", L"Confirm new password:"};
    for (int row = 0; row < 3; ++row) {
        // The label is 8 units high and starts 3 below the top of the 14-unit edit, which centres
        // it: 3 + 8 + 3 = 14.
        CreateDialogStatic(*labels[row], *this, labelIds[row], texts[row], SS_LEFT, kLabelX, kRowY[row] + 3,
                           kLabelWidth, 8);
        edits[row]->Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD,
                           ::DialogUnitsToPixels(kEditX, kRowY[row], kEditWidth, 14), this,
                           static_cast<UINT>(editIds[row]));
    }
    // Both buttons are aligned to the right edge of the edits at 183: OK spans 79 to 129 and
    // Cancel 133 to 183, with 4 units between them.
    kez::controls::CreateDialogButton(m_pbOK, *this, IDOK, L"OK", kEditX + kEditWidth - 104, kButtonY, 50,
                                      kButtonHeight);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", kEditX + kEditWidth - 50, kButtonY, 50,
                                      kButtonHeight);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);
}

BOOL CDlgPassword::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    // The controls must exist before the branches below, which hide, rename and move them.
    CreateControls();

    if (m_bEnterPasswordMode) {
        HideRow(m_stNew, m_edNew);
        HideRow(m_stConfirm, m_edConfirm);
        m_stCurrent.SetWindowText(L"Password:");
        // From the first row to the third, 43 - 7 = 36 dialog units, taken in pixels from the
        // created labels. The buttons rise by this amount and the dialog loses the same height.
        const int cy = LabelBottom(m_stConfirm) - LabelBottom(m_stCurrent);
        MoveUp(m_pbOK, cy);
        MoveUp(m_pbCancel, cy);
        ShrinkAndCentre(cy);
    } else if (!m_bAskCurrent) {
        HideRow(m_stCurrent, m_edCurrent);
        m_stNew.SetWindowText(L"Password:");
        m_stConfirm.SetWindowText(L"Confirm password:");
        // One row, 25 - 7 = 18 dialog units in pixels. It has to be measured before the loop,
        // which moves the label it is read from.
        const int cy = LabelBottom(m_stNew) - LabelBottom(m_stCurrent);
        for (CWnd* control :
             std::initializer_list<CWnd*>{&m_stNew, &m_edNew, &m_stConfirm, &m_edConfirm, &m_pbOK, &m_pbCancel})
            MoveUp(*control, cy);
        ShrinkAndCentre(cy);
    } else {
        // Nothing is hidden here, so the call just centres the dialog at its full height.
        ShrinkAndCentre(0);
    }

    if (m_bChangePasswordMode)
        SetWindowText((L"Change password for user '" + m_strUserName + L"'").c_str());
    else
        SetWindowText(m_strCaption.c_str());

    // The focus goes to the first visible edit: the current-password edit serves as the single
    // entry of enter mode, and it is hidden when the current password is not asked for.
    FocusEdit(m_bEnterPasswordMode || m_bAskCurrent ? m_edCurrent : m_edNew, false);
    // FALSE tells the dialog that the focus was set here; TRUE would let it put the focus on its
    // own first control.
    return FALSE;
}

void CDlgPassword::HideRow(CStatic& label, CEdit& edit)
{
    label.ShowWindow(SW_HIDE);
    edit.ShowWindow(SW_HIDE);
}

// The value is in screen coordinates, so it is useful as a difference between two labels, not as a
// position inside the dialog.
int CDlgPassword::LabelBottom(const CStatic& label) const
{
    RECT rect{};
    label.GetWindowRect(&rect);
    return rect.bottom;
}

void CDlgPassword::MoveUp(CWnd& control, int cy)
{
    RECT rect{};
    control.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates while MoveWindow places a child relative to the
    // dialog, so the rectangle is converted first. Without this the control would shift by the
    // dialog's own screen position.
    ScreenToClient(&rect);
    control.MoveWindow(rect.left, rect.top - cy, rect.right - rect.left, rect.bottom - rect.top);
}

// Takes cy pixels off the height and centres the result over the parent, or on the primary screen
// when there is no parent window. The reduced height is used for centring too, so the dialog is
// placed by its final size.
void CDlgPassword::ShrinkAndCentre(int cy)
{
    RECT rect{};
    GetWindowRect(&rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top - cy;
    // Stays invalid when neither a parent window nor a screen is found; the dialog then keeps its
    // present left and top.
    QRect area;
    if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd()) {
        RECT outer{};
        parent->GetWindowRect(&outer);
        area = QRect(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Example: a parent at left 100 with width 800 and a dialog 300 wide give 100 + (800 - 300) /
    // 2 = 350.
    const int x = area.isValid() ? area.left() + (area.width() - width) / 2 : rect.left;
    const int y = area.isValid() ? area.top() + (area.height() - height) / 2 : rect.top;
    MoveWindow(x, y, width, height);
}

void CDlgPassword::FocusEdit(CEdit& edit, bool bSelectAll)
{
    // Selecting the whole text lets the next typed character replace the wrong entry.
    if (bSelectAll)
        edit.SetSel(0, -1);
    if (QWidget* widget = edit.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

// Returns a plain copy of a password, so each caller here puts it under a CWipeOnScopeExit at
// once; a new caller has to do the same.
std::wstring CDlgPassword::EditText(const CEdit& edit) const
{
    std::wstring text;
    edit.GetWindowText(text);
    return text;
}

int CDlgPassword::ShowMessage(const std::wstring& strText, UINT nType) const
{
    // The icon bits share nType with the button bits, so they are masked out before the
    // comparison. Any icon but the information one gets the "Error" caption.
    const wchar_t* caption = (nType & MB_ICONMASK) == MB_ICONINFORMATION ? L"Information" : L"Error";
    return ShowAppMessageBox(strText.c_str(), caption, nType, 0);
}

// With a limit of 3, the first failure leaves 2 tries, the second shows the "only 1 more try" note
// and the third returns the last-try text. The caller only shows the text; OnOK compares the same
// counter with the limit to end the dialog.
std::wstring CDlgPassword::CountFailedTry(const wchar_t* pszLastTry, const wchar_t* pszBody)
{
    // Stops at 255, since the 8-bit counter would otherwise wrap to 0 and the tries would start
    // again.
    if (m_ucTriesUsed < 0xFF)
        ++m_ucTriesUsed;
    if (m_ucTriesUsed >= m_ucMaxTries)
        return pszLastTry;
    const unsigned left = static_cast<unsigned>(m_ucMaxTries - m_ucTriesUsed);
    if (left == 1)
        return std::wstring(pszBody) + L"\n\nNote: You have only 1 more try left.";
    return std::wstring(pszBody) + L"\n\nNote: You have " + std::to_wstring(left) + L" more tries left.";
}

// Picks the comparison by what is available: an installed check decides alone, a plain given
// password is compared as text, and a stored form goes through PasswordScrambler. The UTF-8 copies
// made on the way are wiped on every return.
bool CDlgPassword::MatchesGivenPassword(const std::wstring& strEntered) const
{
    if (m_fnEnteredCheck)
        return m_fnEnteredCheck(strEntered);
    std::string given = kez::utils::ToUtf8(m_strGivenPassword);
    kez::login::CWipeOnScopeExit wipeGiven(given);
    if (!PasswordScrambler::IsScrambled(given.c_str()))
        return kez::login::EqualTexts(strEntered, m_strGivenPassword);
    // A stored form is compared as stored: it is never opened into a plain copy here.
    if (given == PasswordScrambler::GetNoPasswordValue())
        return strEntered.empty();
    std::string entered = kez::utils::ToUtf8(strEntered);
    kez::login::CWipeOnScopeExit wipeEntered(entered);
    return PasswordScrambler::Matches(entered.c_str(), given.c_str());
}

bool CDlgPassword::ValidateEnteredPassword()
{
    std::wstring entered = EditText(m_edCurrent);
    kez::login::CWipeOnScopeExit wipeEntered(entered);
    if (MatchesGivenPassword(entered))
        return true;
    ShowMessage(CountFailedTry(kWrongLast, kWrongBody), MB_OK | MB_ICONERROR);
    FocusEdit(m_edCurrent, true);
    return false;
}

// Checks in a fixed order: empty password, current password, confirmation. Only a wrong current
// password costs a try; an empty new password or a differing confirmation can be corrected without
// using one. On success m_strNewPassword holds the text that OnOK sends or the caller takes.
bool CDlgPassword::ValidateNewPassword()
{
    // An earlier attempt may have left its text here, so it is wiped before the new entry is
    // stored.
    kez::login::WipeText(m_strNewPassword);
    {
        // The inner block ends the life of this copy early, so it is wiped before a message box
        // can hold the method up.
        std::wstring entered = EditText(m_edNew);
        kez::login::CWipeOnScopeExit wipeEntered(entered);
        m_strNewPassword.assign(entered);
    }
    if (m_strNewPassword.empty() && !m_bEmptyAllowed) {
        ShowMessage(L"It is not allowed to use an empty password!\nPlease enter a valid password.",
                    MB_OK | MB_ICONERROR);
        FocusEdit(m_edNew, true);
        return false;
    }
    // In change mode the current password is left to the server, which receives it through
    // SetNewPassword; the dialog has no given password to compare it with.
    if (!m_bChangePasswordMode && m_bAskCurrent) {
        std::wstring current = EditText(m_edCurrent);
        kez::login::CWipeOnScopeExit wipeCurrent(current);
        std::string currentUtf8 = kez::utils::ToUtf8(current);
        kez::login::CWipeOnScopeExit wipeCurrentUtf8(currentUtf8);
        // An entry in stored form is refused before the comparison, so it costs a try even if it
        // equals the given text. The edit is emptied here instead of selected.
        if (PasswordScrambler::IsScrambled(currentUtf8.c_str())) {
            ShowMessage(CountFailedTry(kCurrentWrongLast, kStoredFormBody), MB_OK | MB_ICONERROR);
            m_edCurrent.SetWindowText(L"");
            FocusEdit(m_edCurrent, false);
            return false;
        }
        if (!kez::login::EqualTexts(current, m_strGivenPassword)) {
            ShowMessage(CountFailedTry(kCurrentWrongLast, kCurrentWrongBody), MB_OK | MB_ICONERROR);
            FocusEdit(m_edCurrent, true);
            return false;
        }
    }
    std::wstring confirmation = EditText(m_edConfirm);
    kez::login::CWipeOnScopeExit wipeConfirmation(confirmation);
    if (!kez::login::EqualTexts(m_strNewPassword, confirmation)) {
        ShowMessage(L"The new password differs from what you specified as confirmation!", MB_OK | MB_ICONERROR);
        FocusEdit(m_edConfirm, true);
        return false;
    }
    return true;
}

bool CDlgPassword::Validate()
{
    return m_bEnterPasswordMode ? ValidateEnteredPassword() : ValidateNewPassword();
}

// The dialog ends with IDOK after a valid entry, or with IDCANCEL once the tries are used up;
// otherwise it stays open for a correction.
void CDlgPassword::OnOK()
{
    if (Validate()) {
        if (m_bChangePasswordMode) {
            // The current password is read again here because Validate keeps no copy of it, and it
            // must be read before Finish empties the edits.
            std::wstring current = EditText(m_edCurrent);
            kez::login::CWipeOnScopeExit wipeCurrent(current);
            // A refusal by the server keeps the dialog open and uses no try, as counting happens
            // in the validation methods.
            if (!SetNewPassword(m_strNewPassword, current))
                return;
        }
        Finish(IDOK);
        return;
    }
    kez::login::WipeText(m_strNewPassword);
    if (m_ucTriesUsed >= m_ucMaxTries)
        Finish(IDCANCEL);
}

void CDlgPassword::OnCancel()
{
    kez::login::WipeText(m_strNewPassword);
    Finish(IDCANCEL);
}

bool CDlgPassword::SetNewPassword(const std::wstring& strNew, const std::wstring& strCurrent)
{
    // Without a server the error is reported and the method fails, so OnOK leaves the dialog open.
    if (!m_pServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The password dialog has no server connection", true);
        return false;
    }
    std::string fresh = kez::utils::ToUtf8(strNew);
    kez::login::CWipeOnScopeExit wipeFresh(fresh);
    std::string current = kez::utils::ToUtf8(strCurrent);
    kez::login::CWipeOnScopeExit wipeCurrent(current);
    const int result =
        CVDBUserTable(m_pServer).SetNewPassword(static_cast<int>(m_uUserId), fresh.c_str(), current.c_str());
    if (result == CVDBUserTable::kWrongCurrentPassword) {
        ShowMessage(L"The new password could not be set!\nYou have specified a wrong current password.",
                    MB_OK | MB_ICONERROR);
        FocusEdit(m_edCurrent, false);
        return false;
    }
    if (result != 0) {
        ShowMessage(L"The new password could not be set!\nAn unknown error occurred.", MB_OK | MB_ICONERROR);
        return false;
    }
    // When users change their own password, the connection receives the new one as its login
    // password; a change for another user leaves the connection's password as it is.
    if (m_strUserName == m_pServer->GetUserName())
        m_pServer->SetLoginPassword(strNew);
    ShowMessage(L"The new password has been set successfully!", MB_OK | MB_ICONINFORMATION);
    return true;
}

void CDlgPassword::WipeEdits()
{
    for (CEdit* edit : {&m_edCurrent, &m_edNew, &m_edConfirm}) {
        // An edit has no window before OnInitDialog has created it, and the destructor may also
        // run in that state.
        if (edit->GetSafeHwnd())
            edit->SetWindowText(L"");
    }
}

void CDlgPassword::Finish(int nResult)
{
    // Wiping comes before EndDialog, while the edits still have their windows.
    WipeEdits();
    kez::login::WipeText(m_strGivenPassword);
    EndDialog(nResult);
}
