#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"
#include "gui/sessions/DlgTerminals.h"

#include <string>

// The terminal search's settings: the UDP port the search is broadcast to (1 to 65535) and
// the wait for answers (10 to 10000 ms). Modal; OK copies the entered pair to the caller's,
// Cancel leaves it alone. A port at which a service of this computer answers is refused.
class CDlgTerminalsAdvancedOptions : public CDialog
{
public:
    static constexpr UINT IDD = 398;
    static constexpr int IDC_PB_SET_DEFAULT = 1041;
    static constexpr int IDC_ED_PORT_UDP = 1584;
    static constexpr int IDC_ST_PORT_UDP = 1585;
    static constexpr int IDC_ST_TIMEOUT = 1586;
    static constexpr int IDC_ED_TIMEOUT = 1587;

    CDlgTerminalsAdvancedOptions(const std::wstring& caption, CDlgTerminals::SSettings* settings, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnChangeEdPortUDP();
    void OnPbSetPortUDPDefault();
    // The entered values are taken and the port tested; false keeps the dialog open.
    bool Validate();

    const CDlgTerminals::SSettings& GetWorkingSettings() const { return m_settings; }
    CEdit& GetPortEdit() { return m_edPort; }
    CEdit& GetTimeoutEdit() { return m_edTimeout; }
    CButton& GetSetDefaultButton() { return m_pbSetDefault; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_strTitle;
    CDlgTerminals::SSettings m_settings;
    CDlgTerminals::SSettings* m_pCallerSettings;
    bool m_bLoading = false;
    CStatic m_stPort;
    CEdit m_edPort;
    CButton m_pbSetDefault;
    CStatic m_stTimeout;
    CEdit m_edTimeout;
    CButton m_pbOk;
    CButton m_pbCancel;
};
