#include "gui/tasks/agent/PropPageDeployAgentHA.h"

#include "base/abstractdata/DeployAgentFeature.h"
#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/tasks/agent/PropPageDeployAgentConfigure.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"

#include <memory>

namespace {

using kez::preferences::CreatePageControl;

constexpr wchar_t kUseIPAddress[] = L"Use IP address instead of host name";
constexpr wchar_t kNoPartner[] = L"No deploy agent configured yet";
constexpr wchar_t kSelectPartner[] = L"Please select a partner deploy agent.";

std::wstring AgentVersionText(const DBVERSION& version)
{
    const std::string text = version.ToString(true);
    return std::wstring(text.begin(), text.end());
}

std::wstring WindowText(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

std::wstring VisibleText(const CWnd& window)
{
    return window.GetSafeHwnd() != nullptr && window.IsWindowVisible() ? WindowText(window) : std::wstring();
}

// The decimal number of the text; a text that is none counts as 0.
std::uint32_t PortOf(const std::wstring& text)
{
    std::uint64_t value = 0;
    if (text.empty() || text.size() > 10)
        return 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(value);
}

std::wstring MinimumVersionText(unsigned feature)
{
    SDeployAgentFeatureCheck check;
    IsDeployAgentFeatureSupported(DBVERSION(), feature, &check);
    return AgentVersionText(check.m_versionMin);
}

} // namespace

BEGIN_MESSAGE_MAP(CPropPageDeployAgentHA, CVPropPageBase)
ON_WM_DESTROY()
ON_COMMAND(CPropPageDeployAgentHA::IDC_CB_ENABLE_HA, &CPropPageDeployAgentHA::OnBnClickedCbEnableHA)
ON_COMMAND(CPropPageDeployAgentHA::IDC_PB_SET_DEFAULT_PORT_TCP, &CPropPageDeployAgentHA::OnBnClickedPbSetDefaultPortTCP)
ON_COMMAND(CPropPageDeployAgentHA::IDC_CB_USE_IP_ADDRESS, &CPropPageDeployAgentHA::OnBnClickedCbUseIPAddress)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeployAgentHA::IDC_CB_PARTNER,
           &CPropPageDeployAgentHA::OnCbnSelchangeCbDeployAgentPartner)
ON_CONTROL(EN_CHANGE, CPropPageDeployAgentHA::IDC_ED_PORT_TCP, &CPropPageDeployAgentHA::OnEnChangeEdPortTCP)
ON_REGISTERED_MESSAGE(CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed,
                      &CPropPageDeployAgentHA::OnDeployAgentsRefreshed)
END_MESSAGE_MAP()

CPropPageDeployAgentHA::CPropPageDeployAgentHA(CPropSheetDeployAgent* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeployAgent>(pSheet, IDD)
{
    m_strCaption = L"High availability";
    m_psp.hIcon = ::LoadIcon(kIcon);
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 234, 254);
}

CPropPageDeployAgentHA::~CPropPageDeployAgentHA() = default;

void CPropPageDeployAgentHA::SetHAData(const SHAData& data)
{
    m_loaded = data;
    m_edited = data;
}

bool CPropPageDeployAgentHA::GetHAPartner(SHAPartner& partner) const
{
    if (m_edited.haMode != eHAModeUsesPartner || m_loaded.haMode == eHAModeUsesPartner) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return false;
    }
    partner = SHAPartner(m_edited.partner, m_edited.tcpPort, m_edited.partnerIPAddress);
    return true;
}

void CPropPageDeployAgentHA::CreateControls()
{
    constexpr DWORD kNumber = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
    CreatePageControl(m_gbHA, *this, L"Button", L"", 0, IDC_GB_HA, 6, 6, 222, 130);
    CreatePageControl(m_cbEnableHA, *this, L"Button", L"", WS_TABSTOP, IDC_CB_ENABLE_HA, 12, 6, 10, 10);
    CreatePageControl(m_stTitle, *this, L"Static", L"Configure high availability partner", SS_LEFT, IDC_ST_TITLE, 24, 7,
                      196, 8);
    CreatePageControl(m_stPartner, *this, L"Static", L"Partner:", SS_LEFT, IDC_ST_PARTNER, 12, 24, 50, 8);
    CreatePageControl(m_cbPartner, *this, L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, IDC_CB_PARTNER,
                      66, 22, 156, 80);
    CreatePageControl(m_stPortTCP, *this, L"Static", L"TCP port:", SS_LEFT, IDC_ST_PORT_TCP, 12, 42, 50, 8);
    CreatePageControl(m_edPortTCP, *this, L"Edit", L"", kNumber, IDC_ED_PORT_TCP, 66, 40, 40, 12);
    CreatePageControl(m_pbSetDefault, *this, L"Button", L"Set default", WS_TABSTOP, IDC_PB_SET_DEFAULT_PORT_TCP, 112,
                      39, 50, 14);
    CreatePageControl(m_cbUseIPAddress, *this, L"Button", kUseIPAddress, WS_TABSTOP, IDC_CB_USE_IP_ADDRESS, 12, 58, 210,
                      10);
    CreatePageControl(m_stStatus, *this, L"Static", L"Status:", SS_LEFT, IDC_ST_STATUS, 12, 76, 50, 8);
    CreatePageControl(m_stStatusText, *this, L"Static", L"", SS_LEFT, IDC_ST_STATUS_TEXT, 66, 76, 156, 8);
    CreatePageControl(m_stInfo, *this, L"Static", L"Info:", SS_LEFT, IDC_ST_INFO, 12, 92, 50, 8);
    CreatePageControl(m_stInfoText, *this, L"Static", L"", SS_LEFT, IDC_ST_INFO_TEXT, 66, 92, 156, 40);
}

BOOL CPropPageDeployAgentHA::OnInitDialog()
{
    CreateControls();
    CVPropPageBase::OnInitDialog();
    AddAnchor(IDC_GB_HA, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_INFO_TEXT, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_CB_PARTNER, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_STATUS_TEXT, TOP_LEFT, TOP_RIGHT);

    m_cbEnableHA.SetCheck(m_edited.haMode != eHAModeNone ? BST_CHECKED : BST_UNCHECKED);
    m_edPortTCP.SetWindowText(std::to_wstring(m_edited.tcpPort).c_str());
    m_cbUseIPAddress.EnableWindow(FALSE);
    m_cbUseIPAddress.SetCheck(BST_UNCHECKED);
    if (m_loaded.haMode != eHAModeNone)
        m_cbUseIPAddress.ShowWindow(SW_HIDE);
    else
        m_cbUseIPAddress.SetWindowText(kUseIPAddress);

    if (m_edited.haMode != eHAModeNone) {
        switch (m_edited.haStatus) {
        case eHAStatusUnknown:
            m_stStatusText.SetWindowText(L"Unknown");
            m_stStatusText.SetTextColor(kRed);
            break;
        case eHAStatusConnected:
            m_stStatusText.SetWindowText(L"Connected");
            m_stStatusText.SetTextColor(kGreen);
            break;
        case eHAStatusDisconnected:
            m_stStatusText.SetWindowText(L"Disconnected");
            m_stStatusText.SetTextColor(kRed);
            break;
        default:
            m_stStatusText.SetWindowText(L"");
            m_stStatusText.SetDefaultColors();
            break;
        }
    } else {
        m_stStatus.ShowWindow(SW_HIDE);
        m_stStatusText.ShowWindow(SW_HIDE);
    }
    AdjustForHAMode();
    if (!Sheet().IsWizard() && Sheet().IsInViewMode()) {
        for (CWnd* control : std::initializer_list<CWnd*>{&m_cbEnableHA, &m_cbPartner, &m_edPortTCP, &m_pbSetDefault,
                                                          &m_cbUseIPAddress})
            control->EnableWindow(FALSE);
        EnableWindow(FALSE);
    }
    return TRUE;
}

void CPropPageDeployAgentHA::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBase::DoDataExchange(pDX);
}

void CPropPageDeployAgentHA::OnDestroy() {}

void CPropPageDeployAgentHA::SetInfo(const wchar_t* label, const std::wstring& text)
{
    m_stInfo.SetWindowText(label);
    m_stInfoText.SetWindowText(text.c_str());
    m_stInfo.ShowWindow(SW_SHOW);
    m_stInfoText.ShowWindow(SW_SHOW);
}

void CPropPageDeployAgentHA::HideInfo()
{
    m_stInfo.ShowWindow(SW_HIDE);
    m_stInfoText.ShowWindow(SW_HIDE);
}

void CPropPageDeployAgentHA::ResetUseIPAddressText()
{
    m_cbUseIPAddress.SetWindowText(kUseIPAddress);
}

void CPropPageDeployAgentHA::EmptyPartners()
{
    m_pValidatedPartner = nullptr;
    if (m_cbPartner.GetSafeHwnd() != nullptr)
        m_cbPartner.ResetContent();
    m_vecPartnerData.clear();
}

void CPropPageDeployAgentHA::UpdateModified()
{
    SetModified(IsModifiedNow() ? TRUE : FALSE);
}

void CPropPageDeployAgentHA::AdjustForHAMode()
{
    if (m_edited.haMode == eHAModeIsPartner)
        m_stTitle.SetWindowText(L"Used as high availability partner");
    else
        m_stTitle.SetWindowText(m_loaded.haMode != eHAModeNone ? L"Use high availability partner"
                                                               : L"Configure high availability partner");
    const bool configuring = m_cbEnableHA.GetCheck() == BST_CHECKED && m_loaded.haMode == eHAModeNone;
    m_pbSetDefault.EnableWindow(configuring && m_edited.tcpPort != kDefaultPortTCP ? TRUE : FALSE);
    m_edPortTCP.EnableWindow(configuring ? TRUE : FALSE);
    m_cbPartner.EnableWindow(FALSE);
    if (configuring) {
        SetInfo(L"Info:", L"Searching for available deploy agents. Please stay patient...");
        CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(GetSafeHwnd(), !m_bSearchCompleted, false);
        return;
    }
    m_cbEnableHA.EnableWindow(m_edited.haMode != eHAModeIsPartner ? TRUE : FALSE);
    if (m_edited.haMode == eHAModeIsPartner)
        SetInfo(L"Info:", L"To dissolve this high availability partnership,\nplease open the properties of the deploy "
                          L"agent '" +
                              m_edited.partner + L"'.");
    else
        HideInfo();
    EmptyPartners();
    if (!m_edited.partner.empty())
        m_cbPartner.AddString(m_edited.partner.c_str());
    m_cbPartner.SetCurSel(0);
}

void CPropPageDeployAgentHA::OnBnClickedCbEnableHA()
{
    const bool checked = m_cbEnableHA.GetCheck() == BST_CHECKED;
    if (!checked)
        m_edited.haMode = eHAModeNone;
    else
        m_edited.haMode = m_loaded.haMode != eHAModeNone ? m_loaded.haMode : eHAModeUsesPartner;
    AdjustForHAMode();
    if (m_edited.haMode != m_loaded.haMode)
        m_stTitle.SetTextColor(kRed);
    else
        m_stTitle.SetDefaultColors();
    UpdateModified();
}

void CPropPageDeployAgentHA::OnEnChangeEdPortTCP()
{
    m_edited.tcpPort = PortOf(WindowText(m_edPortTCP));
    m_pbSetDefault.EnableWindow(m_edited.tcpPort != kDefaultPortTCP ? TRUE : FALSE);
    if (m_edited.tcpPort != m_loaded.tcpPort)
        m_stPortTCP.SetTextColor(kRed);
    else
        m_stPortTCP.SetDefaultColors();
    UpdateModified();
}

void CPropPageDeployAgentHA::OnBnClickedPbSetDefaultPortTCP()
{
    m_edPortTCP.SetWindowText(std::to_wstring(kDefaultPortTCP).c_str());
    OnEnChangeEdPortTCP();
}

int CPropPageDeployAgentHA::AddDeployAgentPartner(const std::wstring& name, const std::wstring& ipAddress,
                                                  const DBVERSION& version, std::uint32_t haMode, std::int32_t idle,
                                                  std::uint16_t tcpPort)
{
    if (name == Sheet().GetAgentName())
        return -1;
    const int index = m_cbPartner.AddString(name.c_str());
    if (index < 0)
        return -1;
    m_vecPartnerData.push_back(std::make_unique<SCbDeployAgentPartnerData>(ipAddress, version, haMode, idle, tcpPort));
    m_cbPartner.SetItemDataPtr(index, m_vecPartnerData.back().get());
    return index;
}

LRESULT CPropPageDeployAgentHA::OnDeployAgentsRefreshed(WPARAM wParam, LPARAM)
{
    std::unique_ptr<CKezQZDeployAgents::CMapNameToIP> found(
        reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(wParam));
    if (!found)
        return 0;
    m_bSearchCompleted = true;
    EmptyPartners();
    for (const auto& [name, ip] : *found) {
        std::wstring upper = name.GetName();
        KezUtilities::ToUpper(upper);
        CKezQZDeployAgentInfo info;
        DWORD timeoutMs = 0;
        if (CKezQZDeployAgents::Instance()->GetDeployAgent(upper, info, timeoutMs))
            AddDeployAgentPartner(name.GetName(), ip, info.m_version, info.m_uiHAMode, info.m_iValue3,
                                  info.m_usTCPPort);
    }
    found.reset();
    if (!m_edited.partner.empty()) {
        int at = -1;
        for (int i = 0; i < m_cbPartner.GetCount() && at < 0; ++i) {
            std::wstring text;
            m_cbPartner.GetLBText(i, text);
            if (text == m_edited.partner)
                at = i;
        }
        if (at < 0)
            at = m_cbPartner.GetCount() == 0 ? m_cbPartner.InsertString(0, m_edited.partner.c_str())
                                             : m_cbPartner.AddString(m_edited.partner.c_str());
        m_cbPartner.SetCurSel(at);
    } else {
        m_cbPartner.InsertString(0, kNoPartner);
        m_cbPartner.SetCurSel(0);
        SetInfo(L"Attention:", kSelectPartner);
    }
    OnCbnSelchangeCbDeployAgentPartner();
    m_cbPartner.EnableWindow(TRUE);
    return 0;
}

void CPropPageDeployAgentHA::OnCbnSelchangeCbDeployAgentPartner()
{
    int index = -1;
    if (ValidateDeployAgentPartner(-1, false, &index)) {
        std::wstring text;
        m_cbPartner.GetLBText(index, text);
        m_edited.partner = text;
    }
    UpdateModified();
}

void CPropPageDeployAgentHA::OnBnClickedCbUseIPAddress()
{
    if (m_cbUseIPAddress.GetCheck() != BST_CHECKED)
        m_edited.partnerIPAddress.clear();
    else if (m_pValidatedPartner != nullptr)
        m_edited.partnerIPAddress = m_pValidatedPartner->ipAddress;
    UpdateModified();
}

std::wstring CPropPageDeployAgentHA::PartnerRefusal(const SCbDeployAgentPartnerData& partner, std::uint32_t ownPortTCP)
{
    SDeployAgentFeatureCheck check;
    if (!IsDeployAgentFeatureSupported(partner.version, kFeatureHighAvailability, &check))
        return L"The deploy agent selected as high availability partner has version '" +
               AgentVersionText(partner.version) +
               L"' and is therefore not a valid deploy agent for a high availabilty partner.\n\nA deploy agent must "
               L"at least have version '" +
               AgentVersionText(check.m_versionMin) +
               L"' to be able to serve as a partner in a high availability configuration.";
    if (partner.haMode != eHAModeNone)
        return L"The deploy agent selected as high availability partner cannot be configured as such,\nbecause it is "
               L"already configured in a high availability partnership.";
    if (partner.idle != 1)
        return L"The deploy agent selected as high availability partner cannot serve this function,\nbecause it has "
               L"already tasks running on it.";
    if (partner.tcpPort != ownPortTCP)
        return L"The deploy agent selected as high availability partner cannot be configured as such,\nbecause it does "
               L"not have the same standard TCP port as this deploy agent.\n\nTo be able to configure the high "
               L"availability partnership this is a neccessary prerequisite.";
    return {};
}

std::uint32_t CPropPageDeployAgentHA::OwnEditedPortTCP() const
{
    CPropPageDeployAgentConfigure* configure = Sheet().GetConfigurePage();
    if (configure == nullptr)
        return 0;
    if (configure->GetSafeHwnd() != nullptr)
        configure->UpdateData(TRUE);
    return configure->GetEditedConfiguration().portTCP;
}

bool CPropPageDeployAgentHA::ValidateDeployAgentPartner(int index, bool showMessage, int* outIndex)
{
    m_pValidatedPartner = nullptr;
    if (m_loaded.haMode == eHAModeNone) {
        m_cbUseIPAddress.EnableWindow(FALSE);
        ResetUseIPAddressText();
    }
    const int used = index == -1 ? m_cbPartner.GetCurSel() : index;
    if (outIndex != nullptr)
        *outIndex = used;
    const auto refuse = [&](const std::wstring& message) {
        SetInfo(L"Attention:", message);
        if (showMessage) {
            Sheet().SetActivePage(this);
            AfxMessageBox(message.c_str(), MB_OK);
            m_cbPartner.SetFocus();
        }
        return false;
    };
    if (used < 0)
        return showMessage ? refuse(L"No valid high availability partner selected.")
                           : (SetInfo(L"Attention:", kSelectPartner), false);
    const auto* partner = static_cast<const SCbDeployAgentPartnerData*>(m_cbPartner.GetItemDataPtr(used));
    if (partner == nullptr || Sheet().GetConfigurePage() == nullptr)
        return false;
    if (const std::wstring refusal = PartnerRefusal(*partner, OwnEditedPortTCP()); !refusal.empty())
        return refuse(refusal);
    m_pValidatedPartner = partner;
    if (m_loaded.haMode == eHAModeNone && Sheet().IsAgentVersionKnown()) {
        const bool own = IsDeployAgentFeatureSupported(Sheet().GetAgentVersion(), kFeaturePartnerByIPAddress);
        if (own && IsDeployAgentFeatureSupported(partner->version, kFeaturePartnerByIPAddress)) {
            m_cbUseIPAddress.EnableWindow(TRUE);
            HideInfo();
            return true;
        }
        m_cbUseIPAddress.SetWindowText((std::wstring(kUseIPAddress) + L" *").c_str());
        const std::wstring minimum = MinimumVersionText(kFeaturePartnerByIPAddress);
        if (own)
            SetInfo(L"Info:", L"*) The version of the partner must be at least " + minimum +
                                  L" for this to be available.\nIts actual version is " +
                                  AgentVersionText(partner->version) + L".");
        else
            SetInfo(L"Info:", L"*) The version of this deploy agent as well as the one of the partner must be at "
                              L"least " +
                                  minimum + L" for this to be available.");
        return true;
    }
    HideInfo();
    return true;
}

std::wstring CPropPageDeployAgentHA::PortConflict(std::uint32_t haPort, std::uint32_t portTCP, std::uint32_t portUDP)
{
    const wchar_t* kind = haPort == portTCP ? L"TCP" : (haPort == portUDP ? L"UDP" : nullptr);
    if (kind == nullptr)
        return {};
    return std::wstring(L"The ") + kind +
           L" port for the high availability communication is the same as the TCP port for communication with the " +
           GetApplicationName() + L".\n\nThis is not allowed.\n\nPlease modify it to be different.";
}

BOOL CPropPageDeployAgentHA::OnApply()
{
    if (GetSafeHwnd() != nullptr && !UpdateData(TRUE))
        return FALSE;
    if (m_edited.haMode == eHAModeIsPartner)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
    if (m_edited.haMode != eHAModeUsesPartner || m_loaded.haMode == eHAModeUsesPartner)
        return TRUE;
    if (!ValidateDeployAgentPartner(-1, true))
        return FALSE;
    CPropPageDeployAgentConfigure* configure = Sheet().GetConfigurePage();
    if (configure == nullptr)
        return TRUE;
    if (configure->GetSafeHwnd() != nullptr)
        configure->UpdateData(TRUE);
    const SDeployAgentConfiguration& config = configure->GetEditedConfiguration();
    const std::wstring conflict = PortConflict(m_edited.tcpPort, config.portTCP, config.portUDP);
    if (conflict.empty())
        return TRUE;
    Sheet().SetActivePage(this);
    AfxMessageBox(conflict.c_str(), MB_OK);
    m_edPortTCP.SetFocus();
    Sheet().OnApplyFinished(false);
    return FALSE;
}

void CPropPageDeployAgentHA::OnHAModificationApplied()
{
    const bool dissolved = m_edited.haMode == eHAModeNone && m_loaded.haMode != eHAModeNone;
    const bool configured = m_edited.haMode == eHAModeUsesPartner && m_loaded.haMode != eHAModeUsesPartner;
    m_loaded = m_edited;
    if (GetSafeHwnd() != nullptr) {
        m_cbEnableHA.EnableWindow(FALSE);
        if (dissolved) {
            m_stTitle.SetWindowText(L"High availability partnership dissolved");
            EmptyPartners();
            m_stStatus.ShowWindow(SW_SHOW);
            m_stStatusText.ShowWindow(SW_SHOW);
            m_stStatusText.SetWindowText(L"Partnership dissolved");
            m_stStatusText.SetTextColor(kGreen);
        } else if (configured) {
            m_stTitle.SetWindowText(L"High availability partnership configured");
            m_cbPartner.EnableWindow(FALSE);
            m_edPortTCP.EnableWindow(FALSE);
            m_cbUseIPAddress.EnableWindow(FALSE);
            m_stStatus.ShowWindow(SW_SHOW);
            m_stStatusText.ShowWindow(SW_SHOW);
            m_stStatusText.SetWindowText(L"Partnership configured");
            m_stStatusText.SetTextColor(kGreen);
        }
        m_stTitle.SetDefaultColors();
        m_stPartner.SetDefaultColors();
        m_stPortTCP.SetDefaultColors();
    }
    SetModified(FALSE);
}

std::wstring CPropPageDeployAgentHA::GetTitleText() const
{
    return VisibleText(m_stTitle);
}

std::wstring CPropPageDeployAgentHA::GetStatusText() const
{
    return VisibleText(m_stStatusText);
}

std::wstring CPropPageDeployAgentHA::GetInfoLabelText() const
{
    return VisibleText(m_stInfo);
}

std::wstring CPropPageDeployAgentHA::GetInfoText() const
{
    return VisibleText(m_stInfoText);
}

std::wstring CPropPageDeployAgentHA::GetUseIPAddressText() const
{
    return VisibleText(m_cbUseIPAddress);
}
