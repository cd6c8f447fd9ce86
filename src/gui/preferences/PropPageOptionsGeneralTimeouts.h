#pragma once

#include "base/options/OptionsGeneralTimeouts.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>

class CCmdUI;

// "General::Timeouts and buffer settings": the server communication, connection and
// cluster fail-over time-outs and the transfer buffer size (a multiplier of 50 KB). Apply
// hands the first two to the client library at once; the others are read at the next
// login or connection.
class CPropPageOptionsGeneralTimeouts : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 804,
        IDC_GB_COMMUNICATION = 3374,
        IDC_ST_COMMUNICATION_TIMEOUT = 3375,
        IDC_ED_COMMUNICATION_TIMEOUT = 3376,
        IDC_ST_OPEN_TIMEOUT = 3377,
        IDC_ED_OPEN_TIMEOUT = 3378,
        IDC_ST_FAILOVER_TIMEOUT = 3379,
        IDC_ED_FAILOVER_TIMEOUT = 3380,
        IDC_ST_TRANSFER_BUFFER = 2278,
        IDC_ST_TRANSFER_BUFFER_SIZE = 3026,
        IDC_ED_TRANSFER_BUFFER_SIZE = 3025,
        IDC_SP_TRANSFER_BUFFER_SIZE = 2930,
        IDC_PB_SET_DEFAULTS = 3381,
    };
    static constexpr UINT kTreeIcon = 454;

    // The lowest time-outs accepted, in seconds.
    static constexpr unsigned int kMinCommunicationTimeout = 15;
    static constexpr unsigned int kMinOpenTimeout = 3;
    static constexpr unsigned int kMinFailoverTimeout = 3;

    CPropPageOptionsGeneralTimeouts();
    ~CPropPageOptionsGeneralTimeouts() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnValidate() override;

    const COptionsGeneralTimeouts& GetWorkingOptions() const { return m_options; }
    // The working copy shown in the controls.
    void UpdateControls();

    // "(" + the buffer size in the shared byte-size format + ")".
    static std::wstring FormatBufferSize(int multiplier);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnEnChangeCommunicationTimeout();
    void OnEnChangeOpenTimeout();
    void OnEnChangeFailoverTimeout();
    void OnEnChangeTransferBufferSize();
    void OnBnClickedSetDefaults();
    void OnUpdateSetDefaults(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void StoreTimeout(UINT nIDEdit, unsigned int optionId);
    void TransferBufferSizeChanged();

    COptionsGeneralTimeouts m_options;
    kez::preferences::CGroupBox m_gbCommunication;
    CStatic m_stCommunication;
    CStatic m_stOpen;
    CStatic m_stFailover;
    CStatic m_stTransferBuffer;
    CStatic m_stTransferBufferSize;
    CEdit m_edCommunication;
    CEdit m_edOpen;
    CEdit m_edFailover;
    CEdit m_edTransferBufferSize;
    CSpinButtonCtrl m_spTransferBufferSize;
    CButton m_pbSetDefaults;
    std::wstring m_strTransferBufferSize = L"(50 KB)";
    int m_iTransferBufferSize = 1;
    // The controls exist and the working copy is shown; changes before that are the
    // page's own filling.
    bool m_bShown = false;
    bool m_bExchanging = false;
};
