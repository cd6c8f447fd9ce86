#pragma once

// "Create add-on" / "Modify add-on" / "View add-on": an add-on template with its name, group,
// info text, the two transfer flags and its ordered list of entries. Every change goes into a
// working copy of the caller's template at once; the entry list is written back into it by
// every entry verification. OK only ends the dialog: the caller reads the working copy after
// IDOK and stores it. The dialog never talks to a server.
//
// A template name another template of the server has (exact comparison), an empty name,
// entries of the same name (shown in red) and an empty entry list keep OK disabled, and so
// does a working copy equal to the template given. The template's stage decides the mode: a
// draft can be changed in full; a retired, imported, copied or archived one in everything
// but the entry list's members and order; a published one only in group, info and defaults.

#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "gui/addons/AddOnDlgMode.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class CMenu;
class CRowAddOnTemplateEntry;
class CVAddOnsDlgField;

class CVAddOnsDlg : public CResizableDialog
{
public:
    static constexpr UINT IDD = 669;
    static constexpr int IDC_ST_NAME = 2852;
    static constexpr int IDC_ED_NAME = 2853;
    static constexpr int IDC_ST_GROUP = 2854;
    static constexpr int IDC_CB_GROUPS = 2855;
    static constexpr int IDC_CB_ALLOW_DDC = 3012;
    static constexpr int IDC_CB_ALLOW_ARCHIVING = 3013;
    static constexpr int IDC_ST_ENTRIES = 2858;
    static constexpr int IDC_LC_ENTRIES = 2859;
    static constexpr int IDC_PB_ADD_ENTRY = 2860;
    static constexpr int IDC_PB_MODIFY_ENTRY = 2861;
    static constexpr int IDC_PB_MOVE_TO_TOP = 2862;
    static constexpr int IDC_PB_MOVE_TO_BOTTOM = 2863;
    static constexpr int IDC_PB_MOVE_UP = 2864;
    static constexpr int IDC_PB_MOVE_DOWN = 2865;
    static constexpr int IDC_PB_REMOVE_ENTRY = 2866;
    static constexpr int IDC_ST_INFO = 2867;
    static constexpr int IDC_RE_INFO = 2868;
    static constexpr int IDC_ST_ERROR = 2869;

    // The context menu's commands; the entry list sends the last one for the Delete key.
    static constexpr UINT ID_ADD_ENTRY = 33121;
    static constexpr UINT ID_MODIFY_ENTRY = 33122;
    static constexpr UINT ID_MOVE_TO_TOP = 33123;
    static constexpr UINT ID_MOVE_UP = 33124;
    static constexpr UINT ID_MOVE_DOWN = 33125;
    static constexpr UINT ID_MOVE_TO_BOTTOM = 33126;
    static constexpr UINT ID_REMOVE_ENTRIES = 33127;

    static constexpr COLORREF kErrorColor = RGB(255, 0, 0);
    static constexpr UINT kBlinkPeriod = 1000;
    // The red of the names of the n-th group of duplicate entries: 255 - 16 n.
    static COLORREF DuplicateColor(unsigned int group);

    using CErrorLine = CColorCtrl<CFontCtrl<CStatic>>;
    // Runs an entry dialog and answers its result; DoModal unless a test replaces it.
    using EntryDialogRunner = std::function<INT_PTR(CVAddOnsDlgField&)>;

    // groups: the server's groups (not owned; null for none); edited: the template (not owned,
    // never changed; null opens no dialog); otherNames: the names of the server's other
    // templates, null for none, copied.
    CVAddOnsDlg(const std::set<CVQZTemplateGroup>* groups, const CVQZTemplate* edited,
                const std::set<std::wstring>* otherNames, CWnd* parent);
    ~CVAddOnsDlg() override;
    CVAddOnsDlg(const CVAddOnsDlg&) = delete;
    CVAddOnsDlg& operator=(const CVAddOnsDlg&) = delete;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The working copy, which the caller takes after IDOK; null when there was no template.
    const CVQZTemplate* GetWorkingCopy() const { return m_pWorkingCopy.get(); }
    EAddOnDlgMode GetMode() const { return m_eMode; }
    bool HasDuplicateEntries() const { return m_bDuplicateEntries; }
    CVListCtrl& GetEntryList() { return m_lcEntries; }
    void SetEntryDialogRunner(EntryDialogRunner runner) { m_runEntryDialog = std::move(runner); }

    // The row at the index (negative: the first selected row); null, reported when the list
    // holds a row of another kind, when there is none.
    CRowAddOnTemplateEntry* GetpRowAddOnTemplateEntry(int index) const;
    // Fills popup (an empty popup menu) with the context menu's items for the selection.
    void PrepareContextMenu(CMenu& popup) const;

    void DoAddEntry();
    void DoModifyEntry(int index);
    void DoRemoveEntries();
    void DoEntriesVerification();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnEnChangeEdName();
    void OnCbnSelchangeCbGroups();
    void OnBnClickedCbAllowDDC();
    void OnBnClickedCbAllowArchiving();
    void OnEnChangeReInfo();
    void OnBnClickedPbAddEntry();
    void OnBnClickedPbModifyEntry();
    void OnBnClickedPbMoveEntriesToTop();
    void OnBnClickedPbMoveEntriesUp();
    void OnBnClickedPbMoveEntriesDown();
    void OnBnClickedPbMoveEntriesToBottom();
    void OnBnClickedPbRemoveEntry();
    void OnBnClickedPbOK();
    void OnNMDblclkLcEntries(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNMRclickLcEntries(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLvnItemchangedLcEntries(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRemoveFromLcEntries(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPopupLcEntries(UINT nID);

    void UpdateOKButton();
    void ReactOnSelectionChange();
    void DisplayContextMenu(CPoint point, bool screen);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetUpEntryList();
    void FillGroups();
    void ApplyMode();
    void FillEntryList();
    // The names of the list's entries but the one at skip (-1: all of them).
    std::set<std::wstring> GetAllEntriesInfo(int skip) const;
    bool IsNameTaken() const;
    void ShowError();
    // Moves the selected rows with the list's move, in the draft mode only.
    void MoveEntries(bool (CVListCtrl::*move)());
    // "Modify " for the stages -1 to 3, "View " for the others.
    bool IsModifyStage() const;
    INT_PTR RunEntryDialog(CVAddOnsDlgField& dialog);

    const std::set<CVQZTemplateGroup>* m_pGroups;
    CVQZTemplateGroup m_ungrouped;
    const CVQZTemplate* m_pGivenTemplate;
    std::unique_ptr<CVQZTemplate> m_pWorkingCopy;
    bool m_bDuplicateEntries = false;
    std::set<std::wstring> m_setOtherNames;
    EAddOnDlgMode m_eMode;
    EntryDialogRunner m_runEntryDialog;

    CStatic m_stName;
    CEdit m_edName;
    CStatic m_stGroup;
    CComboBox m_cbGroups;
    CCheckButton m_chkAllowDDC;
    CCheckButton m_chkAllowArchiving;
    CStatic m_stEntries;
    CVListCtrl m_lcEntries;
    CButton m_pbAdd;
    CButton m_pbModify;
    CButton m_pbTop;
    CButton m_pbUp;
    CButton m_pbBottom;
    CButton m_pbDown;
    CButton m_pbRemove;
    CStatic m_stInfo;
    CRichEditCtrl m_reInfo;
    CErrorLine m_stError;
    CButton m_pbOK;
    CButton m_pbCancel;
};
