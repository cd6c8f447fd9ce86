#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <string>

class CPropSheetDeploy;
class CRowFiles;
struct VDBFD;

// The basic criteria of a search-based deploy task: a name pattern or a free text, the
// object type, created/modified intervals, the user criteria and the folder to search in.
struct SDeploySearchBasicCriteria
{
    // True: the text is a free text; false: a name pattern.
    bool bFreeText = true;
    std::wstring strText;
    // Object type id, 0 = any type.
    std::uint16_t usTypeValue = 0;
    // Created (modified) within the last N units: -N x unit seconds; 0 = no criterion.
    std::int64_t llCreatedFrom = 0;
    std::int64_t llCreatedTo = 0;
    std::int64_t llModifiedFrom = 0;
    std::int64_t llModifiedTo = 0;
    // The three user criteria name groups instead of users.
    bool bUseGroups = false;
    // User or group ids; 0 = anyone.
    std::uint16_t usOwner = 0;
    std::uint16_t usModifier = 0;
    std::uint16_t usCheckedOutBy = 0;
    // Folder or project of the source server; null = everywhere.
    CUUID uuidFolder;
    bool bIncludeSubfolders = true;
    // For a free text: 0 everywhere, 1 in objects only, 2 in add-ons only.
    std::uint32_t uiWhereMode = 0;

    bool operator==(const SDeploySearchBasicCriteria&) const = default;
};

// The page "Search criteria::Basic" of a search-based deploy-task sheet.
class CPropPageDeploySearchBasic : public CVPropPageBaseSpecial<CPropSheetDeploy>, public ClipboardUtility::CKezDropable
{
public:
    enum : UINT
    {
        IDD = 522,
        kTabIcon = 455,
    };
    // Control ids of dialog 522.
    enum EControlId : UINT
    {
        IDC_GB_SETTINGS = 2500,
        IDC_CB_FREETEXT = 2501,
        IDC_ED_NAME = 2502,
        IDC_ST_TYPE = 2503,
        IDC_CB_TYPE = 2504,
        IDC_CB_CREATED = 2505,
        IDC_ED_CREATED = 2506,
        IDC_CB_CREATED_UNIT = 2507,
        IDC_CB_MODIFIED = 2508,
        IDC_ED_MODIFIED = 2509,
        IDC_CB_MODIFIED_UNIT = 2510,
        IDC_ST_WHERE = 2512,
        IDC_CB_USE_GROUPS = 2515,
        IDC_ST_OWNED_BY = 2516,
        IDC_CB_OWNED_BY = 2517,
        IDC_ST_MODIFIED_BY = 2518,
        IDC_CB_MODIFIED_BY = 2519,
        IDC_ST_CHECKED_OUT_BY = 2520,
        IDC_CB_CHECKED_OUT_BY = 2521,
        IDC_GB_FOLDER = 2522,
        IDC_CB_SEARCH_IN_FOLDER = 2523,
        IDC_TC_FOLDERS = 2524,
        IDC_CB_SEARCH_IN_SUBFOLDERS = 2525,
        IDC_GB_PROCEED = 2526,
        IDC_CB_MORE_CRITERIA = 2527,
        IDC_CB_IS_TO_SEE_ANALYZE = 2528,
        IDC_ST_SEARCH_IN_FOLDER = 3050,
        IDC_CB_WHERE = 5102,
    };
    // Interval units (item data of both unit lists).
    enum EIntervalUnit : std::uint32_t
    {
        eUnitMinute = 2,
        eUnitHour = 3,
        eUnitDay = 4,
        eUnitWeek = 5,
    };
    static constexpr std::uint32_t kMinIntervalCount = 1;
    static constexpr std::uint32_t kMaxIntervalCount = 9999;
    static constexpr COLORREF kChangedColor = 0x0083E9;
    static constexpr COLORREF kPromptColor = 0x0000FF;
    static constexpr COLORREF kDefaultColor = 0xFF000000;

    explicit CPropPageDeploySearchBasic(CPropSheetDeploy* pSheet);
    ~CPropPageDeploySearchBasic() override;

    // Takes the criteria as loaded and as edited; before the window exists.
    void SetCriteria(const SDeploySearchBasicCriteria& criteria);
    const SDeploySearchBasicCriteria& GetLoadedCriteria() const { return m_criteriaLoaded; }
    // The edited criteria, as the sheet stores them.
    const SDeploySearchBasicCriteria& GetCriteria() const { return m_criteriaEdited; }
    SDeploySearchBasicCriteria& GetCriteria() { return m_criteriaEdited; }
    // "Freetext:" selected while the window exists, else the edited free-text flag.
    bool IsToUseFreetext() const;
    // The search in add-ons was switched on or off.
    void HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns);
    bool IsToUseSearchInAddOns() const { return m_bIsToUseSearchInAddOns; }
    // Accepts every combination of criteria.
    bool Validate() override;

    // The display count and unit of a stored interval (-N x unit seconds); 1 day otherwise.
    static void GetDisplayIntervalAndEIntervalUnitFromDateInterval(std::int64_t value, std::uint32_t& count,
                                                                   std::uint32_t& unit);
    // -count x unit seconds; 0 for an unknown unit.
    static std::int64_t GetDateIntervalFromDisplayInterval(std::uint32_t count, std::uint32_t unit);
    static std::int64_t GetUnitSeconds(std::uint32_t unit);

    std::uint32_t GetCreatedCount() const { return m_uiCreatedCount; }
    std::uint32_t GetModifiedCount() const { return m_uiModifiedCount; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

    // Handlers, public so that the sheet's tests can drive them as the controls do.
    void OnCbnSelchangeCbFreetext();
    void OnEnChangeEdName();
    void OnCbnSelchangeCbType();
    // The where-mode follows the "Where:" list.
    void OnCbnSelchangeCbWhere();
    void OnBnClickedCbCreated();
    void OnEnChangeEdCreated();
    void OnSelchangeCbCreatedUnit();
    void OnBnClickedCbModified();
    void OnEnChangeEdModified();
    void OnSelchangeCbModifiedUnit();
    void OnBnClickedCbUseGroups();
    void OnCbnSelchangeCbOwnedBy();
    void OnCbnSelchangeCbModifiedBy();
    void OnCbnSelchangeCbCheckedOutBy();
    void OnBnClickedCbSearchInFolder();
    void OnBnClickedCbSearchInSubfolders();
    void OnItemexpandingTcFolders(HTREEITEM hItem, UINT action);
    void OnTvnSelchangedTcFolders(HTREEITEM hItem);
    void OnBnClickedCbIsToSeeAnalyze();
    // Runs the update handlers of the interval and user controls.
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    using CColorStatic = CColorCtrl<CStatic>;
    using CColorCheck = CColorCtrl<CCheckButton>;

    bool CreateControls();
    void SetUpAnchors();
    void HideProceedGroup();
    void FillTypeCombo();
    void FillWhereCombo();
    static void FillUnitCombo(CComboBox& combo);
    void FillCbOwnerEtc();
    void ClearUserCombos();
    static void SelectUser(CComboBox& combo, std::uint16_t id);
    static bool SelectByItemData(CComboBox& combo, DWORD_PTR data);
    void PrepareTypeRespWhereStuff(bool bFreeText);
    void PostTimespanChanged(bool bCreated);
    void ColorLabels();
    void ColorFolderLabel();
    void SetFolderPrompt(bool bPrompt);
    // For an existing task: modified while the edited criteria differ from the loaded ones.
    void ApplyModified();
    bool IsExistingTask() const;
    bool IsWizard() const;
    void SetWizardButtons();
    void FillTcFolders(HTREEITEM hParent);
    void WalkToFolder();
    void OnNotifyItemexpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNotifySelchanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNotifyDeleteitem(NMHDR* pNMHDR, LRESULT* pResult);

    SDeploySearchBasicCriteria m_criteriaLoaded;
    SDeploySearchBasicCriteria m_criteriaEdited;
    std::uint32_t m_uiCreatedCount = 1;
    std::uint32_t m_uiModifiedCount = 1;
    HTREEITEM m_hInsertItem = nullptr;
    bool m_bIsToUseSearchInAddOns = false;
    bool m_bFolderPrompt = false;
    bool m_bInitialising = false;
    bool m_bWalking = false;
    bool m_bFilling = false;

    kez::preferences::CGroupBox m_gbSettings;
    CComboBox m_cbFreeText;
    CEdit m_edName;
    CColorStatic m_stType;
    CComboBox m_cbType;
    CColorStatic m_stWhere;
    CComboBox m_cbWhere;
    CColorCheck m_cbCreated;
    CEdit m_edCreated;
    CComboBox m_cbCreatedUnit;
    CColorCheck m_cbModified;
    CEdit m_edModified;
    CComboBox m_cbModifiedUnit;
    CCheckButton m_cbUseGroups;
    CColorStatic m_stOwnedBy;
    CComboBox m_cbOwnedBy;
    CColorStatic m_stModifiedBy;
    CComboBox m_cbModifiedBy;
    CColorStatic m_stCheckedOutBy;
    CComboBox m_cbCheckedOutBy;
    kez::preferences::CGroupBox m_gbFolder;
    CCheckButton m_cbSearchInFolder;
    CColorStatic m_stSearchInFolder;
    CVTreeCtrlEx m_tcFolders;
    CCheckButton m_cbSearchInSubfolders;
    kez::preferences::CGroupBox m_gbProceed;
    CCheckButton m_cbMoreCriteria;
    CCheckButton m_cbIsToSeeAnalyze;
};
