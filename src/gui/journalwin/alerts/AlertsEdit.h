#pragma once

// "Configure": the modal editor of one or several alerts of the alerts window's server.
// Each field has a box that marks it for saving; OK writes the marked fields of every
// edited alert, one RQL SET statement per field and alert, with every text literal escaped.
// With several alerts only the recipients and the minutes can be changed; values that
// differ between them start empty.

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CRowSysAlert;
class CKezDbServer;

class CAlertsEdit : public CResizableDialog
{
public:
    static constexpr int IDC_ST_SUBJECT = 2121;
    static constexpr int IDC_CB_SUBJECT = 2111;
    static constexpr int IDC_ED_SUBJECT = 2112;
    static constexpr int IDC_ST_DESCRIPTION = 2122;
    static constexpr int IDC_CB_DESCRIPTION = 2113;
    static constexpr int IDC_RE_DESCRIPTION = 2114;
    static constexpr int IDC_ST_MAIL = 2123;
    static constexpr int IDC_CB_MAIL = 2115;
    static constexpr int IDC_LC_MAIL = 2128;
    static constexpr int IDC_PB_ADD = 2116;
    static constexpr int IDC_CO_MAIL = 2110;
    static constexpr int IDC_PB_REMOVE = 2117;
    static constexpr int IDC_PB_UP = 2127;
    static constexpr int IDC_PB_TOP = 2129;
    static constexpr int IDC_PB_DOWN = 2130;
    static constexpr int IDC_PB_BOTTOM = 2131;
    static constexpr int IDC_PB_REMOVE_ALL = 2125;
    static constexpr int IDC_ST_COLLECT = 2124;
    static constexpr int IDC_CB_COLLECT = 2118;
    static constexpr int IDC_ED_MINUTES = 2120;
    static constexpr int IDC_ST_MIN = 2126;
    static constexpr int IDC_CO_DURATIONS = 2119;
    static constexpr UINT kNotifyDeleteKey = 33170;

    struct SDuration
    {
        const wchar_t* text;
        long minutes;
    };
    static const std::vector<SDuration>& Durations();

    // The dialog edits copies of the rows, so that a list refilled meanwhile frees none of
    // them under it; null rows are left out. proposals may be null.
    CAlertsEdit(CWnd* pParent, const std::vector<CRowSysAlert*>& rows, std::set<std::wstring>* proposals);
    ~CAlertsEdit() override;

    // Empties pieces; a non-empty text gives one piece per blank-separated part (two blanks
    // in a row give an empty piece). The number of pieces.
    static std::size_t SplitMailString(const std::wstring& text, std::vector<std::wstring>& pieces);
    // The non-empty recipients of the list joined by single blanks.
    std::wstring GetMailStringFromLcMail() const;
    // "RQL SET {column}.{row} = 'text'" with the text's single quotes doubled.
    static std::string BuildSetTextStatement(const CUUID& column, const CUUID& row, const std::wstring& text);
    // "RQL SET {column}.{row} = " and the minutes as a decimal number, or NULL for an empty
    // text; none (empty) for a text that is not a number of minutes.
    static std::string BuildSetMinutesStatement(const CUUID& column, const CUUID& row, const std::wstring& minutes);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- Reactions to the user ----
    void OnChangeSubject();
    void OnChangeDescription();
    void OnChangeMinutes();
    void OnClickedSubjectBox();
    void OnClickedBox();
    void OnSelchangeDurations();
    void OnRecipientTextChanged();
    void OnAdd();
    void OnRemove();
    void OnRemoveAll();
    void OnMoveUp();
    void OnMoveTop();
    void OnMoveDown();
    void OnMoveBottom();
    void ReactOnSelchangeLcMail();
    void UpdateMoveButtons();
    void UpdateOkButton();
    // Loads menu 454 into menu and answers its popup with the items' states; null when it
    // cannot be loaded.
    CMenu* PrepareRecipientsMenu(CMenu& menu);
    void OnRecipientsMenuCommand(UINT id);

    const std::wstring& GetInitialSubject() const { return m_strInitialSubject; }
    const std::wstring& GetInitialDescription() const { return m_strInitialDescription; }
    const std::wstring& GetInitialMinutes() const { return m_strInitialMinutes; }
    const std::wstring& GetInitialRecipients() const { return m_strInitialRecipients; }
    bool HaveEqualRecipients() const { return m_bEqualRecipients; }
    CVListCtrl& GetRecipientsList() { return m_lcMail; }
    // Whether the last OnOK's statements all succeeded.
    bool AllWritten() const { return m_bAllWritten; }
    // Whether OnOK or OnCancel ended the dialog.
    bool HasEnded() const { return m_bEnded; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The question of OnCancel with modifications: CDlgAskExtended's answer; tests replace it.
    virtual UINT AskSaveChanges();
    void OnItemchangedLcMail(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyLcMail(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcMail(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMenuRange(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SelectMatchingDuration();
    void SetTitle(const std::wstring& subject);
    std::wstring TextOf(const CWnd& wnd) const;
    bool IsAnyBoxChecked() const;
    // The server the edited alerts belong to when the user may write there; otherwise the
    // refusal is shown and null returned.
    CKezDbServer* ServerToWrite();
    bool Run(CKezDbServer& server, const std::string& statement, std::wstring& failure);
    void DisplayRecipientsMenu(CPoint point, bool screen);
    void End(int result);

    std::vector<std::unique_ptr<CRowSysAlert>> m_rows;
    std::set<std::wstring>* m_pProposals = nullptr;
    std::wstring m_strInitialSubject;
    std::wstring m_strInitialDescription;
    std::wstring m_strInitialMinutes;
    std::wstring m_strInitialRecipients;
    bool m_bEqualRecipients = true;
    bool m_bInitialising = false;
    bool m_bAllWritten = true;
    bool m_bEnded = false;

    CStatic m_stSubject;
    CCheckButton m_cbSubject;
    CEdit m_edSubject;
    CStatic m_stDescription;
    CCheckButton m_cbDescription;
    CRichEditCtrl m_reDescription;
    CStatic m_stMail;
    CCheckButton m_cbMail;
    CVListCtrl m_lcMail;
    CButton m_pbAdd;
    CComboBox m_coMail;
    CButton m_pbRemove;
    CButton m_pbUp;
    CButton m_pbTop;
    CButton m_pbDown;
    CButton m_pbBottom;
    CButton m_pbRemoveAll;
    CStatic m_stCollect;
    CCheckButton m_cbCollect;
    CEdit m_edMinutes;
    CStatic m_stMin;
    CComboBox m_coDurations;
    CButton m_pbCancel;
    CButton m_pbOK;
};
