#include "gui/tasks/agent/PropSheetDeployAgent.h"

#include "base/abstractdata/DeployAgentFeature.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsAgentsDeploy.h"
#include "base/options/OptionsInternal.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/agent/PropPageDeployAgentConfigure.h"
#include "gui/tasks/agent/PropPageDeployAgentHA.h"
#include "gui/tasks/agent/PropPageDeployAgentStatistics.h"
#include "gui/tasks/agent/PropPageDeployAgentVersionInfo.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <new>

namespace {

// The first agent version that reports journal levels above 1.
constexpr unsigned kFeatureJournalLevels = 0;

bool ShowSheet(CPropSheetDeployAgent* sheet, CWnd* pParent, UINT nNotifyMessage)
{
    if (nNotifyMessage != 0) {
        // Modeless: the sheet deletes itself with its window.
        if (!sheet->Create(pParent, static_cast<DWORD>(-1), 0)) {
            delete sheet;
            return false;
        }
        sheet->ShowWindow(SW_SHOW);
        return true;
    }
    const INT_PTR result = sheet->DoModal();
    delete sheet;
    return result != -1;
}

} // namespace

BEGIN_MESSAGE_MAP(CPropSheetDeployAgent, CVPropSheetBase)
ON_COMMAND(ID_APPLY_NOW, &CPropSheetDeployAgent::OnApplyNow)
END_MESSAGE_MAP()

CPropSheetDeployAgent::CPropSheetDeployAgent(LPCWSTR pszCaption, bool bViewModePossible, bool bEditable,
                                             const std::wstring& agentName, const ACE_INET_Addr& agentAddress,
                                             CWnd* pParent, UINT nNotifyMessage, UINT nFirstPage)
    : CVPropSheetBase(pszCaption, pParent, nNotifyMessage, /*bWizard=*/false, /*bTree=*/true, /*bResizable=*/true,
                      /*bViewOnly=*/bViewModePossible && !bEditable, /*bKeepButtons=*/false, nFirstPage),
      m_bViewModePossible(bViewModePossible), m_bEditable(bEditable), m_strAgentName(ToUpper(agentName)),
      m_agentVersion(GetUnknownVersion()), m_agentAddress(agentAddress)
{
    // An editable sheet applies with its own Apply button.
    if (!IsInViewMode())
        m_psh.dwFlags &= ~PSH_NOAPPLYNOW;
}

CPropSheetDeployAgent::~CPropSheetDeployAgent()
{
    // A sheet whose window never existed still has its pages.
    if (!m_bPagesDeleted)
        DeletePages();
}

void CPropSheetDeployAgent::PostNcDestroy()
{
    // The base deletes the pages, and a modeless sheet itself.
    m_bPagesDeleted = true;
    m_pPageStatistics = nullptr;
    m_pPageConfigure = nullptr;
    m_pPageVersionInfo = nullptr;
    m_pPageHA = nullptr;
    CVPropSheetBase::PostNcDestroy();
}

std::wstring CPropSheetDeployAgent::CaptionFor(const std::wstring& agentName)
{
    return L"Properties of Deploy Agent '" + agentName + L"'";
}

DBVERSION CPropSheetDeployAgent::GetUnknownVersion()
{
    return DBVERSION(255, 255, 65535, 4294967295u, false);
}

bool CPropSheetDeployAgent::IsAgentEditable(const std::wstring& agentName)
{
    if (ToUpper(agentName) == ToUpper(GetLocalComputerName()))
        return true;
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    COptionsInternal* internal = options ? options->GetOptionsInternal() : nullptr;
    return internal != nullptr && internal->CopyValue<bool>(COptionsInternal::idAllowConfiguringOfNonLocalDeployAgents);
}

SDeployAgentConfiguration CPropSheetDeployAgent::ToPageConfiguration(const SDeployAgentConfiguration& config,
                                                                     const DBVERSION& agentVersion, bool bLocal)
{
    SDeployAgentConfiguration page = config;
    page.sleepInMsBetweenReconnectTries /= 1000;
    page.timeoutInMsForFailover /= 1000;
    page.defaultGlobalTimeoutInMs /= 1000;
    page.defaultOpenServerTimeoutInMs /= 1000;
    if (!bLocal && IsDeployAgentFeatureSupported(agentVersion, kFeatureJournalLevels)) {
        if (page.journalLogLevel > 1)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
    } else if (page.journalLogLevel > 1) {
        page.journalLogLevel = 1;
    }
    return page;
}

CPropSheetDeployAgent* CPropSheetDeployAgent::MakeFull(CWnd* pParent, UINT nNotifyMessage, const ACE_INET_Addr& address,
                                                       const SDeployAgentProperties& properties, UINT nFirstPage)
{
    const std::wstring& name = properties.statistics.general.text;
    const bool editable = IsAgentEditable(name);
    std::unique_ptr<CPropSheetDeployAgent> sheet(new (std::nothrow) CPropSheetDeployAgent(
        CaptionFor(name).c_str(), true, editable, name, address, pParent, nNotifyMessage, nFirstPage));
    if (!sheet)
        return nullptr;
    sheet->m_agentVersion = properties.versionInfo.version1;

    auto* statistics = new (std::nothrow) CPropPageDeployAgentStatistics(sheet.get());
    auto* configure = new (std::nothrow) CPropPageDeployAgentConfigure(sheet.get());
    auto* versionInfo = new (std::nothrow) CPropPageDeployAgentVersionInfo(sheet.get());
    auto* ha = new (std::nothrow) CPropPageDeployAgentHA(sheet.get());
    if (!statistics || !configure || !versionInfo || !ha) {
        delete statistics;
        delete configure;
        delete versionInfo;
        delete ha;
        return nullptr;
    }
    statistics->SetStatistics(properties.statistics);
    const SDeployAgentConfiguration page =
        ToPageConfiguration(properties.configuration, sheet->m_agentVersion, /*bLocal=*/false);
    configure->SetConfigurations(page, page);
    versionInfo->SetVersionInfo(properties.versionInfo);
    const SDeployAgentConfiguration& config = properties.configuration;
    ha->SetHAData(CPropPageDeployAgentHA::SHAData{config.haPortTCP, config.haPartner, std::wstring(),
                                                  config.haModeOriginal, properties.statistics.general.lastValue});

    sheet->m_pPageStatistics = statistics;
    sheet->m_pPageConfigure = configure;
    sheet->m_pPageVersionInfo = versionInfo;
    sheet->m_pPageHA = ha;
    sheet->AddPage(statistics);
    sheet->AddPage(configure);
    sheet->AddPage(versionInfo);
    sheet->AddPage(ha);
    sheet->m_bCreateConfigurePageWithSheet = editable;
    return sheet.release();
}

CPropSheetDeployAgent* CPropSheetDeployAgent::MakeLocal(CWnd* pParent, UINT nNotifyMessage,
                                                        const SDeployAgentConfiguration& config,
                                                        const std::vector<SDeployAgentServer>& servers)
{
    const std::wstring name = GetLocalComputerName();
    std::unique_ptr<CPropSheetDeployAgent> sheet(new (std::nothrow) CPropSheetDeployAgent(
        CaptionFor(ToUpper(name)).c_str(), true, true, name, ACE_INET_Addr(), pParent, nNotifyMessage, 0));
    if (!sheet)
        return nullptr;
    auto* configure = new (std::nothrow) CPropPageDeployAgentConfigure(sheet.get());
    if (!configure)
        return nullptr;
    const SDeployAgentConfiguration page = ToPageConfiguration(config, sheet->m_agentVersion, /*bLocal=*/true);
    configure->SetConfigurations(page, page);
    configure->SetServersToListen(servers);
    sheet->m_pPageConfigure = configure;
    sheet->AddPage(configure);
    return sheet.release();
}

bool CPropSheetDeployAgent::Display(CWnd* pParent, UINT nNotifyMessage, const ACE_INET_Addr& address,
                                    const SDeployAgentProperties& properties, UINT nFirstPage)
{
    CPropSheetDeployAgent* sheet = MakeFull(pParent, nNotifyMessage, address, properties, nFirstPage);
    return sheet != nullptr && ShowSheet(sheet, pParent, nNotifyMessage);
}

bool CPropSheetDeployAgent::DisplayLocalConfiguration(CWnd* pParent, UINT nNotifyMessage,
                                                      const SDeployAgentConfiguration& config,
                                                      const std::vector<SDeployAgentServer>& servers)
{
    CPropSheetDeployAgent* sheet = MakeLocal(pParent, nNotifyMessage, config, servers);
    return sheet != nullptr && ShowSheet(sheet, pParent, nNotifyMessage);
}

BOOL CPropSheetDeployAgent::OnInitDialog()
{
    const BOOL result = CVPropSheetBase::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (IsInViewMode()) {
        std::wstring caption;
        GetWindowText(caption);
        SetWindowText((caption + L" (View mode!)").c_str());
    }
    // Its window and its answer handling exist even when the user never opens it.
    if (m_bCreateConfigurePageWithSheet && m_pPageConfigure && !m_pPageConfigure->GetSafeHwnd()) {
        const int first = GetActiveIndex();
        SetActivePage(m_pPageConfigure);
        SetActivePage(first);
    }
    return result;
}

void CPropSheetDeployAgent::OnOK()
{
    if (IsInViewMode()) {
        CVPropSheetBase::OnOK();
        return;
    }
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    if (apply == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return;
    }
    if (!apply->IsWindowEnabled()) {
        CVPropSheetBase::OnCancel();
        return;
    }
    m_bCloseAfterApply = true;
    OnApplyNow();
}

void CPropSheetDeployAgent::OnApplyNow()
{
    m_bApplying = true;
    m_bForcedAtApplyStart = IsForcedRemoveOfScheduleServer();
    EnableWindow(FALSE);
    if (m_pPageHA && m_pPageHA->GetSafeHwnd() && !m_pPageHA->OnApply()) {
        OnApplyFinished(false);
        return;
    }
    if (m_pPageConfigure)
        m_pPageConfigure->OnApply();
    else
        OnApplyFinished(true);
    if (GetSafeHwnd())
        EnableWindow(TRUE);
}

void CPropSheetDeployAgent::OnApplyFinished(bool bSucceeded)
{
    // A page may report the end of an apply that another step has already ended.
    if (!m_bApplying)
        return;
    m_bApplying = false;
    if (m_usChangedUDPPort != 0) {
        const std::uint16_t port = m_usChangedUDPPort;
        m_usChangedUDPPort = 0;
        CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
        if (COptionsAgentsDeploy* current = options ? options->GetOptionsAgentsDeploy() : nullptr) {
            COptionsAgentsDeploy copy(*current);
            if (std::find(copy.m_vecUDPPorts.begin(), copy.m_vecUDPPorts.end(), port) == copy.m_vecUDPPorts.end()) {
                const std::wstring question =
                    L"You changed the UDP port of this deploy agent to " + std::to_wstring(port) +
                    L".\nThis UDP port is not yet in the list of UDP ports used to search for deploy agents. "
                    L"('Preferences'->'Agents'->'Deploy')\n\nDo you want to automatically insert it into this list?";
                if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                    copy.m_vecUDPPorts.push_back(port);
                    options->SetOptionsAgentsDeploy(copy);
                }
            }
        }
    }
    if (m_bCloseAfterApply && bSucceeded) {
        m_bCloseAfterApply = false;
        CVPropSheetBase::OnOK();
        return;
    }
    // The user just chose to force a removal the agent could not check: send it again.
    if (IsForcedRemoveOfScheduleServer() && !m_bForcedAtApplyStart) {
        OnApplyNow();
        return;
    }
    m_bCloseAfterApply = false;
    if (GetSafeHwnd())
        EnableWindow(TRUE);
}

const SDeployAgentServer* CPropSheetDeployAgent::GetPendingScheduleServerToAdd() const
{
    return HasPendingScheduleServerToAdd() ? &m_pPageStatistics->GetScheduleServerToAdd() : nullptr;
}

const SDeployAgentServer* CPropSheetDeployAgent::GetPendingScheduleServerToRemove() const
{
    return HasPendingScheduleServerToRemove() ? &m_pPageStatistics->GetScheduleServerToRemove() : nullptr;
}

bool CPropSheetDeployAgent::HasPendingScheduleServerToAdd() const
{
    return m_pPageStatistics != nullptr && m_pPageStatistics->HasScheduleServerToAdd();
}

bool CPropSheetDeployAgent::HasPendingScheduleServerToRemove() const
{
    return m_pPageStatistics != nullptr && m_pPageStatistics->HasScheduleServerToRemove();
}

bool CPropSheetDeployAgent::IsForcedRemoveOfScheduleServer() const
{
    return HasPendingScheduleServerToRemove() && m_pPageStatistics->IsForcedRemove();
}

bool CPropSheetDeployAgent::ForceRemoveOfScheduleServer()
{
    if (!HasPendingScheduleServerToRemove() || m_pPageStatistics->IsForcedRemove())
        return false;
    m_pPageStatistics->SetForcedRemove(true);
    return true;
}

void CPropSheetDeployAgent::DeletePages()
{
    delete m_pPageStatistics;
    delete m_pPageConfigure;
    delete m_pPageVersionInfo;
    delete m_pPageHA;
    m_pPageStatistics = nullptr;
    m_pPageConfigure = nullptr;
    m_pPageVersionInfo = nullptr;
    m_pPageHA = nullptr;
}
