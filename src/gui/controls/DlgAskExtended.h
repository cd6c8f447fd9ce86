#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Static.h"

#include <array>
#include <string>

// A modal question with up to five answers, for batch operations that ask once per item
// and let the user answer for all remaining items at once. DoModal answers the result
// code of the pressed button. With the Cancel button hidden the dialog cannot be left
// without an answer.
class CDlgAskExtended : public CDialog
{
public:
    enum EResult : UINT
    {
        eCancel = 0,
        eYes = 1,
        eYesToAll = 2,
        eNo = 3,
        eNoToAll = 4,
    };
    enum EIconKind : UINT
    {
        eIconWarning = 0,
        eIconInformation = 1,
        eIconQuestion = 2,
        eIconError = 3,
    };
    static constexpr UINT IDD = 316;
    static constexpr int IDC_ST_ICON = 1527;
    static constexpr int IDC_ST_QUESTION = 1526;
    static constexpr int IDC_PB_CANCEL = 117;
    static constexpr int IDC_PB_YES = 111;
    static constexpr int IDC_PB_YES_TO_ALL = 114;
    static constexpr int IDC_PB_NO = 1525;
    static constexpr int IDC_PB_NO_TO_ALL = 115;

    CDlgAskExtended(CWnd* pParent, const std::wstring& strQuestion, const std::wstring& strCaption, UINT uiIconKind,
                    bool bEscapeCancels);
    ~CDlgAskExtended() override;

    // Each takes a result code; a code outside 0 to 4 does nothing. They act on the
    // live dialog and are kept for OnInitDialog. An empty text keeps the template's.
    void ButtonText(UINT uiResult, const std::wstring& strText);
    void HideButton(UINT uiResult, bool bHide);
    void DefaultButton(UINT uiResult);

    // The control id of the button of a result code; 0 for another code.
    static int ButtonId(UINT uiResult);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    // The close command.
    void OnCancel() override;

    void OnPbCancel();
    void OnPbYes() { EndDialog(eYes); }
    void OnPbYesToAll() { EndDialog(eYesToAll); }
    void OnPbNo() { EndDialog(eNo); }
    void OnPbNoToAll() { EndDialog(eNoToAll); }

    DECLARE_MESSAGE_MAP()

private:
    static constexpr std::size_t kButtons = 5;

    // The button of a result code while the dialog's window exists.
    CButton* LiveButton(UINT uiResult);
    void ApplyHide(UINT uiResult);
    void ApplyText(UINT uiResult);
    // Takes Close from the window's system menu.
    void RemoveCloseCommand();

    std::wstring m_strQuestion;
    std::wstring m_strTitle;
    UINT m_uiIconKind;
    bool m_bEscapeCancels;
    std::array<bool, kButtons> m_abHide{};
    std::array<std::wstring, kButtons> m_astrText;
    UINT m_uiDefaultButton = eNo;
    bool m_bCloseRemoved = false;

    CStatic m_stIcon;
    CStatic m_stQuestion;
    // Live while the dialog's window exists.
    std::array<CButton, kButtons> m_aButtons;
};
