#pragma once

#include "base/options/OptionsGeneralDDC.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

// "General::Deploy Direct Copy": the defaults preset whenever files are copied to other
// servers (copy mode, what a copy overwrites, the order of a copy to several servers).
// They are read by the next copy that is prepared; applying changes nothing at once.
class CPropPageOptionsGeneralDDC : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 492,
        IDC_GB_BEHAVIOR = 2025,
        IDC_CB_COPY_MODE = 2030,
        IDC_CB_OVERWRITE = 2026,
        IDC_CB_OVERWRITE_REFERENCES = 2027,
        IDC_CB_SOURCE_OWNER = 2028,
        IDC_CB_CREATION_DATE = 2035,
        IDC_CB_MODIFICATION_DATE = 2034,
        IDC_PB_SET_DEFAULTS = 2029,
        IDC_GB_MULTI_SERVER = 2173,
        IDC_RB_SERVERS_FILES = 2171,
        IDC_RB_FILES_SERVERS = 2172,
    };
    static constexpr UINT kTreeIcon = 454;

    CPropPageOptionsGeneralDDC();
    ~CPropPageOptionsGeneralDDC() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    const COptionsGeneralDDC& GetWorkingOptions() const { return m_options; }
    // The working copy shown in the controls.
    void UpdateControls();

protected:
    void OnCbnSelchangeCopyMode();
    void OnBnClickedOverwrite();
    void OnBnClickedOverwriteReferences();
    void OnBnClickedSourceOwner();
    void OnBnClickedCreationDate();
    void OnBnClickedModificationDate();
    void OnBnClickedServersFiles();
    void OnBnClickedFilesServers();
    void OnBnClickedSetDefaults();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void StoreCheck(const CCheckButton& check, unsigned int optionId);
    // "Set defaults" and the modified state after a change of the working copy.
    void UpdateState();

    COptionsGeneralDDC m_options;
    kez::preferences::CGroupBox m_gbBehavior;
    CComboBox m_cbCopyMode;
    CCheckButton m_cbOverwrite;
    CCheckButton m_cbOverwriteReferences;
    CCheckButton m_cbSourceOwner;
    CCheckButton m_cbCreationDate;
    CCheckButton m_cbModificationDate;
    CButton m_pbSetDefaults;
    kez::preferences::CGroupBox m_gbMultiServer;
    CRadioButton m_rbServersFiles;
    CRadioButton m_rbFilesServers;
    // The controls exist and the working copy is shown.
    bool m_bShown = false;
};
