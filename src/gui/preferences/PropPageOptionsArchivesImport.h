#pragma once

#include "base/options/OptionsArchivesImport.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/ToolTipCtrl.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <memory>

// "Archives::Import": the mode, overwrite mode and flags an archive import starts with.
// The import reads them when it is prepared; applying changes nothing at once.
class CPropPageOptionsArchivesImport : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 880,
        IDC_GB_DEFAULTS = 3601,
        IDC_ST_IMPORT_MODE = 3602,
        IDC_CB_IMPORT_MODE = 3603,
        IDC_CB_OVERWRITE_MODE = 3604,
        IDC_ST_OVERWRITE_MODE = 3605,
        IDC_CB_OVERWRITE_BY_NAME = 3606,
        IDC_CB_FORCE_LINK_NAMES = 3608,
        IDC_CB_TRY_CONTINUE = 3609,
        IDC_GB_IMPORT = 3610,
        IDC_CB_KEEP_CREATE_DATE = 3611,
        IDC_CB_KEEP_OWNER = 3612,
        IDC_CB_KEEP_NAMES = 3613,
        IDC_CB_KEEP_ACCESS_RIGHTS = 3614,
        IDC_CB_IMPORT_ADD_ONS = 3615,
        IDC_CB_IMPORT_KEYWORDS = 3616,
        IDC_PB_SET_DEFAULTS = 3617,
        IDC_CB_KEEP_MODIFY_DATE = 3618,
    };
    static constexpr UINT kTreeIcon = 922;
    static constexpr int kMaxTipWidth = 300;
    static constexpr const wchar_t* kTipTailKeepNames =
        L"'\nKeep names from QZ instead of using the names from archive.";
    static constexpr const wchar_t* kTipTailForceLinkNames =
        L"'\nThis will force link name creation for multiple names in entrypoints.";

    CPropPageOptionsArchivesImport();
    ~CPropPageOptionsArchivesImport() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const COptionsArchivesImport& GetWorkingOptions() const { return m_options; }
    // Null until the first activation, or when it could not be made.
    CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }
    // The working copy shown in the controls.
    void UpdateControls();

protected:
    // The tool tip control under the page; null when it cannot be made.
    virtual std::unique_ptr<CToolTipCtrl> CreateToolTip();

    void DoDataExchange(CDataExchange* pDX) override;

    void OnBnClickedOverwriteByName();
    void OnBnClickedForceLinkNames();
    void OnBnClickedTryContinue();
    void OnBnClickedKeepCreateDate();
    void OnBnClickedKeepOwner();
    void OnBnClickedKeepNames();
    void OnBnClickedKeepAccessRights();
    void OnBnClickedImportAddOns();
    void OnBnClickedImportKeywords();
    void OnBnClickedKeepModifyDate();
    void OnCbnSelchangeImportMode();
    void OnCbnSelchangeOverwriteMode();
    void OnBnClickedSetDefaults();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void FillLists();
    void AddToolTips();
    void StoreCheck(const CCheckButton& check, unsigned int optionId);
    void StoreSelection(const CComboBox& list, unsigned int optionId);
    // "Set defaults" follows the difference from the built-in defaults, the modified state
    // the difference from the current set.
    void UpdateState();

    COptionsArchivesImport m_options;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    kez::preferences::CGroupBox m_gbDefaults;
    CStatic m_stImportMode;
    CComboBox m_cbImportMode;
    CStatic m_stOverwriteMode;
    CComboBox m_cbOverwriteMode;
    CCheckButton m_cbOverwriteByName;
    CCheckButton m_cbForceLinkNames;
    CCheckButton m_cbTryContinue;
    kez::preferences::CGroupBox m_gbImport;
    CCheckButton m_cbKeepOwner;
    CCheckButton m_cbKeepCreateDate;
    CCheckButton m_cbKeepNames;
    CCheckButton m_cbKeepModifyDate;
    CCheckButton m_cbKeepAccessRights;
    CCheckButton m_cbImportAddOns;
    CCheckButton m_cbImportKeywords;
    CButton m_pbSetDefaults;
    bool m_bActivated = false;
};
