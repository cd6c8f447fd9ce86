#pragma once

#include "base/options/OptionsGeneralLook.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

// "General::Look": the console's visual style and whether docked tabs are coloured.
// Applying a change stores it and has the application apply the look at once.
class CPropPageOptionsGeneralLook : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 536,
        IDC_GB_APPEARANCE = 2751,
        IDC_ST_VISUAL_STYLE = 2752,
        IDC_CB_VISUAL_STYLE = 2753,
        IDC_CB_DOCKED_TAB_COLORS = 2754,
        IDC_PB_SET_DEFAULTS = 2755,
    };
    static constexpr UINT kTreeIcon = 454;

    CPropPageOptionsGeneralLook();
    ~CPropPageOptionsGeneralLook() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    const COptionsGeneralLook& GetWorkingOptions() const { return m_options; }
    // The working copy shown in the controls. A style that no entry has is reported as a
    // failed postcondition (continuable) and leaves the selection as it is.
    void UpdateControls();

protected:
    void OnCbnSelchangeVisualStyle();
    void OnBnClickedDockedTabColors();
    void OnBnClickedSetDefaults();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // "Set defaults" and the modified state after a change of the working copy.
    void UpdateState();

    COptionsGeneralLook m_options;
    kez::preferences::CGroupBox m_gbAppearance;
    CStatic m_stVisualStyle;
    CComboBox m_cbVisualStyle;
    CCheckButton m_cbDockedTabColors;
    CButton m_pbSetDefaults;
    // The controls exist and the working copy is shown.
    bool m_bShown = false;
};
