#pragma once

#include "base/options/OptionsKezGeneral.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>

// "Kez::General": the TCP port of the renderer's text protocol and the renderer program.
// Both are read when the renderer is next started; applying changes nothing at once. The
// program is chosen with "Browse" or put back to the installed one with "Default"; its
// edit cannot be typed into.
class CPropPageOptionsKez : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 444,
        IDC_GB_COMMUNICATION = 2177,
        IDC_ST_PORT = 2178,
        IDC_ED_PORT = 2179,
        IDC_PB_PORT_SET_DEFAULT = 2180,
        IDC_ED_KEZ_EXE = 2181,
        IDC_PB_EXE_DEFAULT = 2182,
        IDC_ST_KEZ_EXE = 2183,
        IDC_GB_KEZ_EXE = 2184,
        IDC_PB_BROWSE = 2185,
        IDC_ST_NOTE = 2186,
    };
    static constexpr UINT kTreeIcon = 455;
    // The port a fresh set holds.
    static constexpr unsigned short kDefaultPort = 6100;

    CPropPageOptionsKez();
    ~CPropPageOptionsKez() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    // Refuses an empty port, 0, and a number that no port can be.
    bool OnValidate() override;

    const COptionsKezGeneral& GetWorkingOptions() const { return m_options; }
    // The working copy shown in the controls; the placeholder program is shown as the
    // installed one (whose path is read afresh).
    void UpdateControls();

protected:
    void OnEnChangePort();
    void OnBnClickedPortSetDefault();
    void OnBnClickedExeDefault();
    void OnBnClickedBrowse();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // The port text as the handler and the check read it: its leading digits, 0 without
    // any; every number above 65535 gives 65536.
    static unsigned long ReadPort(const std::wstring& text);
    std::wstring PortText() const;
    void PortTextChanged();
    void UpdateModified();
    // Where the file dialog starts: the folder of the chosen program, else the import folder.
    std::wstring BrowseStartFolder() const;
    static void RestoreWorkingDirectory();

    COptionsKezGeneral m_options;
    kez::preferences::CGroupBox m_gbCommunication;
    CStatic m_stPort;
    CEdit m_edPort;
    CButton m_pbPortSetDefault;
    kez::preferences::CGroupBox m_gbKezExe;
    CStatic m_stKezExe;
    CEdit m_edKezExe;
    CButton m_pbBrowse;
    CButton m_pbExeDefault;
    CStatic m_stNote;
    // The controls exist and the working copy is shown.
    bool m_bShown = false;
    // UpdateControls writes the port text; it runs the port handler itself once.
    bool m_bWritingPort = false;
};
