#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CPropSheetDeploy;
class CRowFiles;

// The advanced criteria of a search-based deploy task: a size range, an access-rights
// filter, keywords and referenced/referencing files.
struct SDeploySearchAdvancedCriteria
{
    // Bytes; 0 = no bound.
    std::uint32_t uiSizeFrom = 0;
    std::uint32_t uiSizeTo = 0;
    bool bUseRights = false;
    // One pair of bits per class: UW 0x0002/0x0001, GW 0x0020/0x0010, WW 0x0200/0x0100.
    std::uint16_t usRights = 0;
    std::vector<std::wstring> vecKeywords;
    // True: all keywords must match; false: any.
    bool bKeywordsAll = true;
    std::vector<CUUID> vecReferences;
    bool bReferencesAll = true;
    // 1 "Uses", 2 "Used by".
    std::uint32_t uiLinkType = 1;

    bool operator==(const SDeploySearchAdvancedCriteria&) const = default;
};

// The page "Search criteria::Advanced" of a search-based deploy-task sheet.
class CPropPageDeploySearchAdvanced : public CVPropPageBaseSpecial<CPropSheetDeploy>,
                                      public ClipboardUtility::CKezDropable
{
public:
    enum : UINT
    {
        IDD = 523,
        kTabIcon = 455,
    };
    // Control ids of dialog 523.
    enum EControlId : UINT
    {
        IDC_GB_SETTINGS = 2541,
        IDC_ST_SIZE = 2542,
        IDC_CB_SIZE = 2543,
        IDC_SP_SIZE1 = 2544,
        IDC_ED_SIZE1 = 2545,
        IDC_ST_SIZE_AND = 2546,
        IDC_ED_SIZE2 = 2547,
        IDC_SP_SIZE2 = 2548,
        IDC_CB_SEARCH_BY_ACCESS_RIGHTS = 2549,
        IDC_CB_UW = 2550,
        IDC_CB_GW = 2551,
        IDC_CB_WW = 2552,
        IDC_GB_KEYWORDS = 2553,
        IDC_CB_SEARCH_BY_KEYWORDS = 2554,
        IDC_ED_KEYWORD_SEARCH = 2555,
        IDC_LC_KEYWORDS = 2556,
        IDC_CB_KEYWORDS_ALL = 2557,
        IDC_GB_REFERENCES = 2558,
        IDC_CB_SEARCH_BY_REFERENCES = 2559,
        IDC_LC_REFERENCES = 2560,
        IDC_CB_REFERENCES_ALL = 2561,
        IDC_CB_REFERENCE_TYPE = 2562,
        IDC_PB_REMOVE_ALL_REFERENCES = 2563,
        IDC_GB_PROCEED = 2564,
        IDC_CB_IS_TO_SEE_ANALYZE = 2565,
        IDC_ST_KEYWORDS = 3049,
        IDC_ST_REFERENCES = 3050,
    };
    // Size modes (item data of the size-mode list).
    enum ESizeMode : std::uint32_t
    {
        eSizeAny = 0,
        eSizeAtLeast = 1,
        eSizeAtMost = 2,
        eSizeBetween = 3,
    };
    // Commands of the references' context menu.
    enum : UINT
    {
        ID_POPUP_REMOVE_SELECTED = 32870,
        ID_POPUP_OPEN_IN_EXPLORER = 32871,
        ID_POPUP_PROPERTIES = 32872,
    };
    static constexpr std::uint16_t kRightUW = 0x0002;
    static constexpr std::uint16_t kRightGW = 0x0020;
    static constexpr std::uint16_t kRightWW = 0x0200;
    static constexpr COLORREF kChangedColor = 0x0083E9;
    static constexpr COLORREF kDefaultColor = 0xFF000000;
    static constexpr int kNotifyCheckedCountChanged = -197;

    // The drop target of the references list: files of the task's server.
    class CKezDropTargetLcReferences : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles
    {
    public:
        ~CKezDropTargetLcReferences() override;
        DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;
        ClipboardUtility::CKezDropTarget* Clone() const override { return new CKezDropTargetLcReferences(*this); }
    };

    explicit CPropPageDeploySearchAdvanced(CPropSheetDeploy* pSheet);
    ~CPropPageDeploySearchAdvanced() override;

    // Takes the criteria as stored and as working copy; before the window exists.
    void SetCriteria(const SDeploySearchAdvancedCriteria& criteria);
    const SDeploySearchAdvancedCriteria& GetStoredCriteria() const { return m_criteriaStored; }
    // The working criteria, as the sheet stores them.
    const SDeploySearchAdvancedCriteria& GetCriteria() const { return m_criteriaWork; }
    SDeploySearchAdvancedCriteria& GetCriteria() { return m_criteriaWork; }

    // The basic page's search mode changed.
    void HandleIsToUseFreetextChange(bool bIsToUseFreetext);
    // The add-ons page's switch changed.
    void HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns);
    // Applies the enable state to the criteria controls; nothing before the window exists.
    void HandleIsToUseFreetextOrIsToSearchInAddOnsChange(bool bEnable);

    // "any size" clears both sizes; accepts every combination of criteria.
    bool Validate() override;

    // The rights mask after ticking (or clearing) one class box: upper bit set (cleared,
    // lower bit set).
    static std::uint16_t ApplyRightsBox(std::uint16_t mask, std::uint16_t upperBit, bool ticked);
    // The size mode of a size range.
    static std::uint32_t GetSizeModeOf(std::uint32_t sizeFrom, std::uint32_t sizeTo);
    // Digits only, one leading zero dropped, empty made "0"; caret where the next character
    // goes, and whether non-digits were removed.
    static std::wstring CleanSizeText(const std::wstring& text, int& caret, bool& removed);
    // Upper-cased, "*" appended when it holds none; false when the pattern is empty or holds
    // "[" without "]".
    static bool PrepareKeywordPattern(std::wstring& pattern);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

    // Handlers, public so that the sheet's tests can drive them as the controls do.
    void OnSelchangeCbSize();
    void OnChangeEdSize1();
    void OnKillfocusEdSize1();
    void OnChangeEdSize2();
    void OnKillfocusEdSize2();
    void OnBnClickedCbSearchByAccessRights();
    void OnBnClickedCbAccessRight(UINT nID);
    void OnBnClickedCbUW();
    void OnBnClickedCbGW();
    void OnBnClickedCbWW();
    void OnBnClickedCbSearchByKeywords();
    void OnChangeEdKeywordSearch();
    void OnNumberOfCheckedKeywordsChanged();
    void OnBnClickedCbKeywordsAll();
    void OnBnClickedCbSearchByReferences();
    void OnBnClickedCbReferencesAll();
    void OnSelchangeCbReferenceType();
    void OnBnClickedPbRemoveAllReferences();
    void OnBnClickedCbIsToSeeAnalyze();
    void OnPopupReferences(UINT nID);
    void DoRemoveSelectedReferences();
    // Merges dropped rows (files of the task's server) into the references list.
    void AddDroppedReferences(const std::vector<const CRowFiles*>& rows);
    // The list shows the two instruction rows (one column).
    bool IsReferencesInstructionMode() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    using CColorStatic = CColorCtrl<CStatic>;

    bool CreateControls();
    void SetUpAnchors();
    void HideProceedGroup();
    void SetUpSizeControls();
    void SetUpKeywords();
    // False when no session could be borrowed for the stored references.
    bool SetUpReferences();
    std::uint32_t GetSelectedSizeMode() const;
    std::uint32_t GetSizeFromEdit(CEdit& edit);
    static void SetEditKb(CEdit& edit, CSpinButtonCtrl& spin, std::uint32_t bytes);
    void FillLcKeywords(const std::wstring& pattern, const std::set<std::wstring>& checked);
    void PrepareLcReferences();
    void SetReferencesInstructionMode();
    void AddInstructionRows();
    void FillVectorOfReferencesWork();
    void DisplayContextMenuForLcReferences(CPoint point, bool bInScreen);
    void OnRclickLcReferences();
    void OnDblclkLcReferences();
    void OnBegindragLcKeywords();
    void OnNotifyCheckedCount(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    void OnNotifyBegindrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNotifyRclick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNotifyDblclk(NMHDR* pNMHDR, LRESULT* pResult);
    bool IsExistingTask() const;
    bool IsWizard() const;
    void SetWizardButtons();
    bool IsEnabledByOtherPages() const;
    // Marks the page modified when the field differs, else as the criteria differ.
    void ApplyModified(bool bFieldDiffers);

    SDeploySearchAdvancedCriteria m_criteriaStored;
    SDeploySearchAdvancedCriteria m_criteriaWork;
    std::uint32_t m_uiPreviousSizeMode = eSizeAny;
    bool m_bInitialised = false;
    bool m_bIsToUseFreetext = false;
    bool m_bIsToUseSearchInAddOns = false;

    kez::preferences::CGroupBox m_gbSettings;
    CStatic m_stSize;
    CComboBox m_cbSize;
    CEdit m_edSize1;
    CSpinButtonCtrl m_spSize1;
    CStatic m_stSizeAnd;
    CEdit m_edSize2;
    CSpinButtonCtrl m_spSize2;
    CCheckButton m_cbSearchByAccessRights;
    CCheckButton m_cbUW;
    CCheckButton m_cbGW;
    CCheckButton m_cbWW;
    kez::preferences::CGroupBox m_gbKeywords;
    CCheckButton m_cbSearchByKeywords;
    CColorStatic m_stKeywords;
    CEdit m_edKeywordSearch;
    CVListCtrl m_lcKeywords;
    CCheckButton m_cbKeywordsAll;
    kez::preferences::CGroupBox m_gbReferences;
    CCheckButton m_cbSearchByReferences;
    CColorStatic m_stReferences;
    CVListCtrl m_lcReferences;
    CCheckButton m_cbReferencesAll;
    CComboBox m_cbReferenceType;
    CButton m_pbRemoveAllReferences;
    kez::preferences::CGroupBox m_gbProceed;
    CCheckButton m_cbIsToSeeAnalyze;
};
