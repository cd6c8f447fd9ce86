#pragma once

#include "base/options/OptionsImportGeneral.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>

// "Import": the root folders of the log and temporary files of 2.x imports, whether a
// resumed import starts by itself, an explicit import executable and the quality of
// imported images. The imports read them when they run; applying changes nothing at once.
// The folders and the executable change only through their buttons.
class CPropPageOptionsImportGeneral : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 443,
        IDC_GB_DIRECTORIES = 1712,
        IDC_ED_LOG_FOLDER = 1713,
        IDC_ED_TEMP_FOLDER = 1714,
        IDC_PB_BROWSE_LOG_FOLDER = 1715,
        IDC_PB_BROWSE_TEMP_FOLDER = 1716,
        IDC_ST_LOG_FOLDER = 1717,
        IDC_ST_TEMP_FOLDER = 1718,
        IDC_PB_SET_DEFAULTS = 1719,
        IDC_CB_AUTO_START_RESUME = 1720,
        IDC_GB_BEHAVIOR = 1721,
        IDC_GB_TROUBLESHOOTING = 1722,
        IDC_ST_IMPORT_EXE = 1723,
        IDC_ED_IMPORT_EXE = 1724,
        IDC_PB_BROWSE_IMPORT_EXE = 1725,
        IDC_PB_CLEAR_IMPORT_EXE = 1726,
        IDC_CB_IMAGE_QUALITY = 5121,
        IDC_ST_IMAGE_QUALITY = 5122,
        IDC_GB_IMAGE_IMPORT = 5123,
    };
    static constexpr UINT kTreeIcon = 455;

    // The stored image qualities of the list's entries.
    static constexpr int kImageQualityLow = 0;
    static constexpr int kImageQualityMedium = 5;
    static constexpr int kImageQualityHigh = 6;

    // The import engine's executable name, the one the regular import runs.
    static constexpr const wchar_t* kDefaultKezImportExe = L"kez_import.exe";
    static constexpr const wchar_t* kImportExeTitle =
        L"Please select the import executable you want to use for 2.x imports";
    static constexpr const wchar_t* kLogFolderTitle = L"Please select a log folder for the import";
    static constexpr const wchar_t* kTempFolderTitle = L"Please select a temporary folder for the import";

    CPropPageOptionsImportGeneral();
    ~CPropPageOptionsImportGeneral() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    const COptionsImportGeneral& GetWorkingOptions() const { return m_options; }
    // The working copy shown in the controls.
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnBnClickedBrowseLogFolder();
    void OnBnClickedBrowseTempFolder();
    void OnBnClickedBrowseImportExe();
    void OnBnClickedClearImportExe();
    void OnBnClickedAutoStartResume();
    void OnCbnSelchangeImageQuality();
    void OnBnClickedSetDefaults();
    void OnUpdateSetDefaults(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // "Set defaults" follows the difference from the built-in defaults, the modified state
    // the difference from the current set.
    void UpdateState();
    void StoreText(unsigned int optionId, CEdit& edit, const std::wstring& text);
    // The process's working directory back at the application's start-up folder.
    static void RestoreWorkingDirectory();

    COptionsImportGeneral m_options;
    kez::preferences::CGroupBox m_gbDirectories;
    CStatic m_stLogFolder;
    CEdit m_edLogFolder;
    CButton m_pbBrowseLogFolder;
    CStatic m_stTempFolder;
    CEdit m_edTempFolder;
    CButton m_pbBrowseTempFolder;
    kez::preferences::CGroupBox m_gbBehavior;
    CCheckButton m_cbAutoStartResume;
    kez::preferences::CGroupBox m_gbTroubleshooting;
    CStatic m_stImportExe;
    CEdit m_edImportExe;
    CButton m_pbClearImportExe;
    CButton m_pbBrowseImportExe;
    kez::preferences::CGroupBox m_gbImageImport;
    CStatic m_stImageQuality;
    CComboBox m_cbImageQuality;
    CButton m_pbSetDefaults;
    // The controls exist and show the working copy.
    bool m_bShown = false;
    // UpdateControls fills the list; its selection changes are not the user's.
    bool m_bFilling = false;
};
