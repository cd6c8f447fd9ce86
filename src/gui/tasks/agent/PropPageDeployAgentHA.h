#pragma once

// The "High availability" page of the deploy-agent sheet: whether the agent takes part in a
// partnership, and setting one up with a found agent as partner on a TCP port of its own. The
// page edits and validates; the configuration page sends the change when the sheet applies
// and reports the agent's confirmation back here.

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataExchange;
class CPropSheetDeployAgent;

class CPropPageDeployAgentHA : public CVPropPageBaseSpecial<CPropSheetDeployAgent>
{
public:
    enum : UINT
    {
        IDD = 712,
        kIcon = 453,
        IDC_GB_HA = 3267,
        IDC_CB_ENABLE_HA = 3268,
        IDC_ST_TITLE = 3269,
        IDC_ST_PARTNER = 3270,
        IDC_CB_PARTNER = 3271,
        IDC_ST_PORT_TCP = 3272,
        IDC_ED_PORT_TCP = 3273,
        IDC_PB_SET_DEFAULT_PORT_TCP = 3274,
        IDC_CB_USE_IP_ADDRESS = 3552,
        IDC_ST_STATUS = 3275,
        IDC_ST_STATUS_TEXT = 3276,
        IDC_ST_INFO = 3277,
        IDC_ST_INFO_TEXT = 3278,
    };
    static constexpr std::uint32_t kDefaultPortTCP = 19391;
    static constexpr unsigned kFeatureHighAvailability = 2;
    static constexpr unsigned kFeaturePartnerByIPAddress = 11;
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kGreen = RGB(0, 125, 64);

    enum EHAMode : std::uint32_t
    {
        eHAModeNone = 0,
        eHAModeUsesPartner = 1,
        eHAModeIsPartner = 2,
    };
    enum EHAStatus : std::uint32_t
    {
        eHAStatusNone = 0,
        eHAStatusUnknown = 1,
        eHAStatusConnected = 2,
        eHAStatusDisconnected = 3,
    };

    // The partnership as loaded and as edited.
    struct SHAData
    {
        std::uint32_t tcpPort = kDefaultPortTCP;
        std::wstring partner;
        std::wstring partnerIPAddress;
        std::uint32_t haMode = eHAModeNone;
        std::uint32_t haStatus = eHAStatusNone;

        bool operator==(const SHAData&) const = default;
    };

    // The data of a partner entry made from a found agent.
    struct SCbDeployAgentPartnerData : public CDynamicCastEnabler
    {
        SCbDeployAgentPartnerData(std::wstring ip, const DBVERSION& agentVersion, std::uint32_t mode,
                                  std::int32_t idleIndicator, std::uint16_t port)
            : ipAddress(std::move(ip)), version(agentVersion), haMode(mode), idle(idleIndicator), tcpPort(port)
        {
        }

        std::wstring ipAddress;
        DBVERSION version;
        std::uint32_t haMode = 0;
        // 1 when the agent has no task running.
        std::int32_t idle = 0;
        // The agent's standard TCP port.
        std::uint16_t tcpPort = 0;
    };

    explicit CPropPageDeployAgentHA(CPropSheetDeployAgent* pSheet);
    ~CPropPageDeployAgentHA() override;

    // Sets both the loaded and the edited record.
    void SetHAData(const SHAData& data);
    const SHAData& GetLoadedHAData() const { return m_loaded; }
    const SHAData& GetEditedHAData() const { return m_edited; }
    std::uint32_t GetLoadedHAMode() const { return m_loaded.haMode; }
    std::uint32_t GetEditedHAMode() const { return m_edited.haMode; }
    // The partner of a new partnership (edited mode 1, loaded not 1); otherwise a failed
    // assertion and false.
    bool GetHAPartner(SHAPartner& partner) const;
    // The agent confirmed the configured or dissolved partnership.
    void OnHAModificationApplied();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnApply() override;

    // Adds an entry for a found agent unless it is the sheet's own; the entry's index or -1.
    int AddDeployAgentPartner(const std::wstring& name, const std::wstring& ipAddress, const DBVERSION& version,
                              std::uint32_t haMode, std::int32_t idle, std::uint16_t tcpPort);
    // Validates the entry (index -1: the selection); outIndex gets the index used.
    bool ValidateDeployAgentPartner(int index, bool showMessage, int* outIndex = nullptr);
    // Why the partner cannot be one of this agent's, or empty when it can.
    static std::wstring PartnerRefusal(const SCbDeployAgentPartnerData& partner, std::uint32_t ownPortTCP);
    // The message of an HA port equal to the agent's TCP or UDP port, or empty.
    static std::wstring PortConflict(std::uint32_t haPort, std::uint32_t portTCP, std::uint32_t portUDP);

    void OnBnClickedCbEnableHA();
    void OnBnClickedPbSetDefaultPortTCP();
    void OnBnClickedCbUseIPAddress();
    void OnCbnSelchangeCbDeployAgentPartner();
    void OnEnChangeEdPortTCP();
    LRESULT OnDeployAgentsRefreshed(WPARAM wParam, LPARAM lParam);

    CCheckButton& GetEnableCheckBox() { return m_cbEnableHA; }
    CCheckButton& GetUseIPAddressCheckBox() { return m_cbUseIPAddress; }
    CButton& GetSetDefaultButton() { return m_pbSetDefault; }
    CComboBox& GetPartnerCombo() { return m_cbPartner; }
    CEdit& GetPortEdit() { return m_edPortTCP; }
    // The texts the page shows (empty for a hidden one).
    std::wstring GetTitleText() const;
    std::wstring GetStatusText() const;
    std::wstring GetInfoLabelText() const;
    std::wstring GetInfoText() const;
    std::wstring GetUseIPAddressText() const;
    bool IsModifiedNow() const { return !(m_edited == m_loaded); }

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CPropSheetDeployAgent& Sheet() const { return *GetTypedSheet(); }
    void CreateControls();
    void AdjustForHAMode();
    void SetInfo(const wchar_t* label, const std::wstring& text);
    void HideInfo();
    void ResetUseIPAddressText();
    void EmptyPartners();
    void UpdateModified();
    std::uint32_t OwnEditedPortTCP() const;

    SHAData m_loaded;
    SHAData m_edited;
    // The data of the partner entries; the combo's items point into it. It outlives the
    // combo's window, which the sheet destroys before it deletes the page.
    std::vector<std::unique_ptr<SCbDeployAgentPartnerData>> m_vecPartnerData;
    const SCbDeployAgentPartnerData* m_pValidatedPartner = nullptr;
    bool m_bSearchCompleted = false;

    kez::preferences::CGroupBox m_gbHA;
    CCheckButton m_cbEnableHA, m_cbUseIPAddress;
    CButton m_pbSetDefault;
    CColorCtrl<CStatic> m_stTitle, m_stPartner, m_stPortTCP, m_stStatus, m_stStatusText, m_stInfo, m_stInfoText;
    CComboBox m_cbPartner;
    CEdit m_edPortTCP;
};
