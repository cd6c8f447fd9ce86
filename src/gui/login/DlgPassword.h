#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <functional>
#include <string>

class CKezDbServer;

// Asks for a password outside the login, in one of three modes chosen by the constructor:
// - change password: a user's password on a server, which checks the current one;
// - enter password: a text that must equal a given password, with limited tries;
// - set new password: a new password with its confirmation, optionally after the current
//   one, which the dialog checks itself with limited tries.
// DoModal answers IDOK when the server took the new password, the right password was
// entered, or GetNewPassword holds the accepted new password; IDCANCEL when the user
// cancels or the tries are used up. All three edits are masked.
//
// The dialog's plain copies are wiped: the edits and the given password when the dialog
// ends, the new password when a try fails, on Cancel, when it is taken and when the dialog
// is destroyed, and every temporary copy after its comparison. A caller that takes or
// copies the new password wipes its copy.
class CDlgPassword : public CDialog
{
public:
    static constexpr UINT IDD = 261;
    static constexpr int IDC_ST_CURRENT = 2110;
    static constexpr int IDC_ED_CURRENT = 1263;
    static constexpr int IDC_ST_NEW = 2112;
    static constexpr int IDC_ED_NEW = 1262;
    static constexpr int IDC_ST_CONFIRM = 2111;
    static constexpr int IDC_ED_CONFIRM = 1261;

    // Change password of user id on the server; bAskCurrent shows the current-password row.
    CDlgPassword(CWnd* pParent, CKezDbServer* pServer, const std::wstring& strUserName, std::uint32_t uUserId,
                 bool bAskCurrent, std::uint8_t ucMaxTries);
    // Enter password: strGiven is plain or in the stored form.
    CDlgPassword(CWnd* pParent, const std::wstring& strGiven, const std::wstring& strCaption, BOOL bEmptyAllowed,
                 std::uint8_t ucMaxTries);
    // Set new password: strCurrent is the plain current password.
    CDlgPassword(CWnd* pParent, const std::wstring& strCurrent, bool bAskCurrent, const std::wstring& strCaption,
                 BOOL bEmptyAllowed, std::uint8_t ucMaxTries);
    ~CDlgPassword() override;

    BOOL OnInitDialog() override;

    // Enter mode: each entered text is checked by check instead of being compared with the
    // given password (an object that knows whether a text opens it, keeping no password).
    void SetEnteredPasswordCheck(std::function<bool(const std::wstring&)> check)
    {
        m_fnEnteredCheck = std::move(check);
    }

    // The accepted new password after IDOK in the change and set-new modes.
    const std::wstring& GetNewPassword() const noexcept { return m_strNewPassword; }
    // Hands the new password over; the dialog keeps no copy.
    std::wstring TakeNewPassword();
    std::uint8_t GetTriesUsed() const noexcept { return m_ucTriesUsed; }
    bool IsEnterPasswordMode() const noexcept { return m_bEnterPasswordMode; }
    bool IsChangePasswordMode() const noexcept { return m_bChangePasswordMode; }

protected:
    void OnOK() override;
    void OnCancel() override;

    // Checks the entries; false keeps the dialog open (or ends it once the tries are used up).
    virtual bool Validate();
    // Change password only: sends the change; true when the server took it.
    virtual bool SetNewPassword(const std::wstring& strNew, const std::wstring& strCurrent);

private:
    bool ValidateEnteredPassword();
    bool ValidateNewPassword();
    // The entered text against the given password, plain or stored.
    bool MatchesGivenPassword(const std::wstring& strEntered) const;
    // Counts a failed try and answers the try message: the last try's text, or the body with
    // the number of tries left.
    std::wstring CountFailedTry(const wchar_t* pszLastTry, const wchar_t* pszBody);
    int ShowMessage(const std::wstring& strText, UINT nType) const;
    void FocusEdit(CEdit& edit, bool bSelectAll);
    void CreateControls();
    void HideRow(CStatic& label, CEdit& edit);
    // Moves the window of the control up by cy pixels.
    void MoveUp(CWnd& control, int cy);
    int LabelBottom(const CStatic& label) const;
    void ShrinkAndCentre(int cy);
    // Empties the edits and ends the dialog.
    void Finish(int nResult);
    void WipeEdits();
    std::wstring EditText(const CEdit& edit) const;

    CKezDbServer* m_pServer = nullptr;
    std::wstring m_strUserName;
    std::uint32_t m_uUserId = 0;
    BOOL m_bEmptyAllowed = FALSE;
    std::wstring m_strGivenPassword;
    std::function<bool(const std::wstring&)> m_fnEnteredCheck;
    bool m_bAskCurrent = false;
    std::wstring m_strNewPassword;
    std::uint8_t m_ucMaxTries = 0;
    std::uint8_t m_ucTriesUsed = 0;
    bool m_bEnterPasswordMode = false;
    bool m_bChangePasswordMode = false;

    CStatic m_stCurrent;
    CEdit m_edCurrent;
    CStatic m_stNew;
    CEdit m_edNew;
    CStatic m_stConfirm;
    CEdit m_edConfirm;
    CButton m_pbOK;
    CButton m_pbCancel;
};
