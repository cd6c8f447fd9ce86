#pragma once

// "Deploy agent": adds or edits one configured deploy agent. The Check button asks the
// agent over UDP and takes the name it reports. OK ends the dialog with IDOK only when
// the agent differs from the given one (the name does not count); GetAgent then gives
// the edited agent.

#include "base/options/VAgent.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"

#include <string>

class CCmdUI;

class CDlgAgent : public CDialog
{
public:
    static constexpr UINT IDD = 692;
    static constexpr int IDC_ED_IP_ADDRESS = 3019;
    static constexpr int IDC_ED_NAME = 3021;
    static constexpr int IDC_ED_UDP_PORT = 3022;
    static constexpr int IDC_ED_UDP_RECEIVE_TIMEOUT = 3023;
    static constexpr int IDC_PB_CHECK = 3024;
    static constexpr int IDC_ED_TRANSFER_BUFFER_SIZE = 3025;
    static constexpr int IDC_ST_TRANSFER_BUFFER_SIZE = 3026;
    static constexpr int IDC_SP_TRANSFER_BUFFER_SIZE = 2930;

    // Check state bits.
    static constexpr unsigned kCheckRun = 0x1;
    static constexpr unsigned kCheckSucceeded = 0x2;

    static constexpr unsigned short kMinUDPPort = 1;
    static constexpr unsigned kMinReceiveTimeout = 10;
    static constexpr unsigned kMaxReceiveTimeout = 10000;
    // A first check that answered too late within this time-out is retried with kRetryTimeout.
    static constexpr unsigned kRetryBelowTimeout = 900;
    static constexpr unsigned kRetryTimeout = 1000;
    static constexpr int kMinTransferBufferSize = 1;
    static constexpr int kMaxTransferBufferSize = 100;

    // The given agent is compared with, never written.
    CDlgAgent(CWnd* pParent, const CVAgent* pGivenAgent);
    ~CDlgAgent() override;

    const CVAgent& GetAgent() const { return m_agent; }
    unsigned GetCheckState() const { return m_uiCheckState; }
    const CSpinButtonCtrl& GetTransferBufferSpin() const { return m_spTransferBufferSize; }

    BOOL OnInitDialog() override;

    // With silent no message; the number read is kept either way.
    bool ValidateUDPPort(bool silent);
    bool ValidateUDPReceiveTimeoutInMSecs(bool silent);

    void OnEnChangeEdIPAddress();
    void OnEnChangeEdName();
    void OnEnChangeEdUDPPort();
    void OnEnChangeEdUDPReceiveTimeoutInMSecs();
    void OnEnChangeEdTransferBufferSize();
    void OnEnKillfocusEdTransferBufferSize();
    void OnBnClickedPbCheck();
    void OnOK() override;

    // "(" + the size of the blocks as a file-size text + ")".
    static std::wstring FormatBufferSize(unsigned blocks);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnUpdateOK(CCmdUI* pCmdUI);
    void OnUpdateCheck(CCmdUI* pCmdUI);
    void OnUpdateTransferBufferSize(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void RefreshEnableStates();
    void NormalizeTransferBufferSize();
    void Focus(CWnd& control);
    void ShowFailure(const wchar_t* text);

    const CVAgent* m_pGivenAgent;
    CVAgent m_agent;
    std::wstring m_strBufferSize;
    unsigned m_uiCheckState = 0;
    // The dialog writes into its own edits; their notifications change nothing then.
    bool m_bUpdating = false;

    CStatic m_stIPAddress;
    CEdit m_edIPAddress;
    CStatic m_stUDPPort;
    CEdit m_edUDPPort;
    CButton m_pbCheck;
    CStatic m_stReceiveTimeout;
    CEdit m_edReceiveTimeout;
    CStatic m_stMilliseconds;
    CStatic m_stTransferBuffer;
    CEdit m_edTransferBufferSize;
    CSpinButtonCtrl m_spTransferBufferSize;
    CStatic m_stBufferSize;
    CStatic m_stName;
    CEdit m_edName;
    CButton m_pbOK;
    CButton m_pbCancel;
};
