#pragma once

// "Create entry ... of add-on '...'": one entry of an add-on template, created, changed or
// looked at: its name, data type, mandatory flag, proposals (typed by hand or the server's
// users), whether values are restricted to the proposals, its default value and info text.
// Every control writes into a copy of the caller's entry at once; OK rebuilds the proposals,
// settles the default and closes, and the caller reads the copy after IDOK. The dialog never
// talks to a server.
//
// Outside input is checked here: a name another entry of the template has (exact comparison)
// keeps OK disabled, a Number proposal must survive the number edit's round trip, a proposal
// text may exist once only (also when renamed in place), and a user defined Number or UUID
// default must read as one.

#include "base/platform/dbcommon/VQZTemplateEntry.h"
#include "gui/addons/AddOnDlgMode.h"
#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/LabelEdit.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

class CVAddOnsDlgField : public CResizableDialog
{
public:
    static constexpr UINT IDD = 670;
    static constexpr int IDC_ST_NAME = 2870;
    static constexpr int IDC_ED_NAME = 2871;
    static constexpr int IDC_ST_DATA_TYPE = 2872;
    static constexpr int IDC_CB_DATA_TYPE = 2873;
    static constexpr int IDC_CB_CAN_BE_NULL = 2892;
    static constexpr int IDC_CB_IS_MANDATORY = 2891;
    static constexpr int IDC_CB_PROPOSALS_SOURCE = 2893;
    static constexpr int IDC_ST_PROPOSALS = 2880;
    static constexpr int IDC_LC_PROPOSALS = 2881;
    // The proposal edits (the text and the number edit) share this id.
    static constexpr int IDC_ED_PROPOSAL = 2883;
    static constexpr int IDC_PB_ADD_PROPOSAL = 2882;
    static constexpr int IDC_PB_REMOVE_PROPOSAL = 2884;
    static constexpr int IDC_PB_REMOVE_ALL_PROPOSALS = 2885;
    static constexpr int IDC_PB_MOVE_UP = 2886;
    static constexpr int IDC_PB_MOVE_TO_TOP = 2887;
    static constexpr int IDC_PB_MOVE_DOWN = 2889;
    static constexpr int IDC_PB_MOVE_TO_BOTTOM = 2888;
    static constexpr int IDC_CB_IS_RESTRICTED = 2890;
    static constexpr int IDC_ST_DEFAULT_VALUE = 2874;
    static constexpr int IDC_CB_DEFAULT_VALUE = 2875;
    // The default edits (text, number and UUID) share this id; the date control has its own.
    static constexpr int IDC_ED_USER_DEFAULT_VALUE = 2876;
    static constexpr int IDC_DP_USER_DEFAULT_VALUE = 2894;
    static constexpr int IDC_ST_INFO = 2877;
    static constexpr int IDC_RE_INFO = 2878;
    static constexpr int IDC_ST_ERROR = 2879;
    // The proposals list's notification for the Delete key.
    static constexpr UINT kNotifyDeleteKey = 33129;

    static constexpr COLORREF kErrorColor = 0x0000FF;
    static constexpr UINT kBlinkPeriod = 500;
    // The proposals list's column: the text; the hidden second one keeps the sub-entry's id.
    static constexpr unsigned int kColProposal = 1;
    static constexpr unsigned int kColProposalId = 2;

    using CErrorLine = CColorCtrl<CFontCtrl<CStatic>>;

    // The texts of the dialog and the markers that tell the "<none>" and "<user defined>"
    // items of the default list from proposals of the same text.
    static const std::wstring& GetTextError();
    static const std::wstring& GetTextAllUsers();
    static const std::wstring& GetTextNone();
    static const std::wstring& GetTextUserDefined();
    static const std::string& GetMarkerNone();
    static const std::string& GetMarkerUserDefined();

    // otherNames: the names of the template's other entries, null for none; copied.
    CVAddOnsDlgField(EAddOnDlgMode mode, std::wstring templateName, const CVQZTemplateEntry& entry,
                     const std::set<std::wstring>* otherNames, CWnd* parent);
    ~CVAddOnsDlgField() override;
    CVAddOnsDlgField(const CVAddOnsDlgField&) = delete;
    CVAddOnsDlgField& operator=(const CVAddOnsDlgField&) = delete;

    BOOL OnInitDialog() override;

    // The copy every control writes into; the caller reads it after IDOK.
    const CVQZTemplateEntry* GetEditedEntry() const { return m_pEditedEntry.get(); }
    EAddOnDlgMode GetMode() const { return m_eMode; }
    const std::set<std::wstring>& GetOtherNames() const { return m_setOtherNames; }
    const std::wstring& GetTemplateName() const { return m_strTemplateName; }

    CVListCtrl& GetProposalsList() { return m_lcProposals; }
    // The value controls of the data type: the proposal edit and the default control.
    CWnd* GetProposalEditOfType() const;
    CWnd* GetDefaultControlOfType() const;
    CEdit* GetTextProposalEdit() const { return m_pEdProposalText.get(); }
    CEditLong* GetNumberProposalEdit() const { return m_pEdProposalNumber.get(); }
    CEdit* GetTextDefaultEdit() const { return m_pEdDefaultText.get(); }
    CEditLong* GetNumberDefaultEdit() const { return m_pEdDefaultNumber.get(); }
    CEditUUIDDropable* GetUUIDDefaultEdit() const { return m_pEdDefaultUUID.get(); }
    CDateTimeCtrl* GetDateDefaultControl() const { return m_pDpDefault.get(); }
    // The text of a proposals row; empty, reported, when the row cannot be read.
    std::wstring GetProposalText(int index) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnEnChangeEdName();
    void OnCbnSelchangeCbDataType();
    void OnBnClickedCbIsMandatory();
    void OnCbnSelchangeCbProposalsSource();
    void OnEnChangeEdProposal();
    void OnBnClickedPbAddProposal();
    void OnBnClickedPbRemoveProposal();
    void OnRemoveFromLcProposals(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedPbMoveProposalUp();
    void OnBnClickedPbMoveProposalToTop();
    void OnBnClickedPbMoveProposalDown();
    void OnBnClickedPbMoveProposalToBottom();
    void OnClickLcProposals(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcProposals(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginLabelEditLcProposals(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndLabelEditLcProposals(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnEditLabel(WPARAM wParam, LPARAM lParam);
    void OnBnClickedCbIsRestrictedToProposals();
    void OnCbnSelchangeCbDefaultValue();
    void OnEnChangeEdUserDefaultValue();
    void OnDatetimechangeDpCreateDate1(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEnChangeReInfo();
    void OnBnClickedPbOK();

    void RefillCbProposalsSource();
    void SelectCbDataType();
    void SelectCbProposalsSource();
    void EnDisableProposalStuff();
    void HandleProposalStuffAfterTypeChange();
    void ReactOnSelchangeLcProposals();
    void DoRemoveFromLcProposals();
    void DoRemoveAllFromLcProposals();
    // Refills the default list, from the entry's stored default or from the current choice;
    // the index chosen.
    int RefillCbDefaultValue(bool fromStoredDefault);
    void UpdateOkButton();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetUpProposalsList();
    void FillDataTypes();
    void ApplyMode();
    // Adds a proposals row with the text and the sub-entry's id (null for a new one); the index
    // or -1.
    int InsertProposalRow(const std::wstring& text, const CUUID& id, bool append, int position);
    // The entry's sub-entries as its data type has them: the proposals rows in order (up to a
    // row without text) for Number and String, the two file sub-entries for XML, none else.
    void RebuildSubEntries();
    bool IsProposalTextTaken(const std::wstring& text, int skipIndex) const;
    bool IsProposalEditable() const;
    bool HasProposals() const { return m_lcProposals.GetRowCount() > 0; }
    void SetRestrict(bool restricted);
    // The default text the current "<user defined>" control stands for; none when the date
    // control holds no valid time.
    std::optional<std::string> UserDefaultValue() const;
    // The default of the chosen item into the entry; false when no item is chosen.
    bool StoreDefaultOfChoice();
    void ShowDefaultControl(bool show, bool focus);
    void SetDefaultControlValue(const std::wstring& stored);
    const std::string* ItemMarker(int index) const;
    static bool IsProposalType(NVQZAddons::EVDataType type);

    EAddOnDlgMode m_eMode;
    std::wstring m_strTemplateName;
    const CVQZTemplateEntry* m_pGivenEntry;
    std::unique_ptr<CVQZTemplateEntry> m_pEditedEntry;
    std::set<std::wstring> m_setOtherNames;

    CLabelEdit m_editLabel;
    std::wstring m_strTextBeforeRename;
    bool m_bRenamePending = false;
    bool m_bInitialized = false;

    CStatic m_stName;
    CEdit m_edName;
    CStatic m_stDataType;
    CComboBox m_cbDataType;
    CCheckButton m_chkCanBeNull;
    CCheckButton m_chkMandatory;
    CComboBox m_cbProposalsSource;
    CStatic m_stProposals;
    CVListCtrl m_lcProposals;
    CButton m_pbAddProposal;
    CButton m_pbRemoveProposal;
    CButton m_pbRemoveAllProposals;
    CButton m_pbMoveUp;
    CButton m_pbMoveToTop;
    CButton m_pbMoveDown;
    CButton m_pbMoveToBottom;
    CCheckButton m_chkRestrict;
    CStatic m_stDefaultValue;
    CComboBox m_cbDefaultValue;
    CStatic m_stInfo;
    CRichEditCtrl m_reInfo;
    CErrorLine m_stError;
    CButton m_pbOK;
    CButton m_pbCancel;

    std::unique_ptr<CEdit> m_pEdProposalText;
    std::unique_ptr<CEditLong> m_pEdProposalNumber;
    std::unique_ptr<CEdit> m_pEdDefaultText;
    std::unique_ptr<CEditLong> m_pEdDefaultNumber;
    std::unique_ptr<CEditUUIDDropable> m_pEdDefaultUUID;
    std::unique_ptr<CDateTimeCtrl> m_pDpDefault;
};
