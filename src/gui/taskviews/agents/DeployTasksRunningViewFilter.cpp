#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataTCPConnectionStatus.h"
#include "base/abstractdata/DeployAgentFeature.h"
#include "base/abstractdata/VHosts.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/preferences/PageControls.h"
#include "gui/taskviews/ListLayout.h"
#include "gui/taskviews/agents/ThreadForContactingLostDeployAgent.h"

#include <arpa/inet.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

constexpr int kFormWidth = CVDeployTasksRunningViewFilter::kTemplateWidth;
constexpr int kFormHeight = CVDeployTasksRunningViewFilter::kTemplateHeight;
constexpr int kButtonHeight = 14;
constexpr const wchar_t* kMissing = L"N/A";

const UINT g_msgHostResolved = CVHosts::GetMessageSentWhenResolved();

using AgentRow = CRowDeployAgent;

using CAgentsFilterBase = CVViewWithMasterFrameBase<CVDeployTasksRunningFrame, CVDeployTasksRunningView>;

} // namespace

IMPLEMENT_DYNCREATE(CVDeployTasksRunningViewFilter, "CVDeployTasksRunningViewFilter", CView)

BEGIN_MESSAGE_MAP(CVDeployTasksRunningViewFilter, CAgentsFilterBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_COMMAND(CVDeployTasksRunningViewFilter::kIdPbPreferences,
           &CVDeployTasksRunningViewFilter::OnBnClickedPbPreferencesForScanningAgents)
ON_NOTIFY(NM_DBLCLK, CVDeployTasksRunningViewFilter::kIdLcDeployAgents,
          &CVDeployTasksRunningViewFilter::OnDblclkLcDeployAgents)
// The list names the row whose check box changed in the identifier field.
ON_NOTIFY_RANGE(CVDeployTasksRunningViewFilter::kNotifyCheckedCountChanged, 0, 0xFFFFFFFF,
                &CVDeployTasksRunningViewFilter::OnNumberOfCheckedDeployAgentsChangedRange)
ON_COMMAND_RANGE(CVDeployTasksRunningViewFilter::ID_PAUSE_DEPLOY_AGENT,
                 CVDeployTasksRunningViewFilter::ID_DEPLOY_AGENT_PROPERTIES,
                 &CVDeployTasksRunningViewFilter::OnContextMenuCommands)
ON_REGISTERED_MESSAGE(CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed,
                      &CVDeployTasksRunningViewFilter::OnAgentsAreCollected)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedAnswer,
                      &CVDeployTasksRunningViewFilter::OnHasReceivedAnswerFromDeployAgent)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiConnectionIsClosed,
                      &CVDeployTasksRunningViewFilter::OnConnectionIsClosed)
ON_REGISTERED_MESSAGE(CVThreadForContactingLostDeployAgent::m_stcuiMessageLostDeployAgentContactedSuccessfully,
                      &CVDeployTasksRunningViewFilter::OnLostDeployAgentContactedSuccessfully)
ON_REGISTERED_MESSAGE(g_msgHostResolved, &CVDeployTasksRunningViewFilter::OnHostResolved)
END_MESSAGE_MAP()

CVDeployTasksRunningViewFilter::CVDeployTasksRunningViewFilter() : CAgentsFilterBase(kTemplateId) {}

CVDeployTasksRunningViewFilter::~CVDeployTasksRunningViewFilter()
{
    StopAllThreadsForContactingLostDeployAgents();
    m_lcDeployAgents.DeleteAllRows(false, false);
}

// ---- Creating ----

int CVDeployTasksRunningViewFilter::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CAgentsFilterBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kFormWidth, kFormHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    const RECT list = ::DialogUnitsToPixels(4, 4, kFormWidth - 8, kFormHeight - kButtonHeight - 12);
    if (!m_lcDeployAgents.Create(L"ListView", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA |
                                     LVS_SHOWSELALWAYS,
                                 list, this, static_cast<UINT>(kIdLcDeployAgents)))
        return -1;
    if (!kez::preferences::CreatePageControl(m_pbPreferences, *this, L"Button", L"Deploy agent preferences...",
                                             WS_TABSTOP, kIdPbPreferences, 4, kFormHeight - kButtonHeight - 4, 100,
                                             kButtonHeight))
        return -1;
    return 0;
}

void CVDeployTasksRunningViewFilter::OnInitialUpdate()
{
    CAgentsFilterBase::OnInitialUpdate();
    AddAnchor(&m_lcDeployAgents, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_pbPreferences, BOTTOM_LEFT);
    if (m_lcDeployAgents.GetColumnDefinitions().empty())
        DefineColumns();
}

void CVDeployTasksRunningViewFilter::DefineColumns()
{
    m_lcDeployAgents.SetExtendedStyle(m_lcDeployAgents.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                                      LVS_EX_HEADERDRAGDROP);
    m_lcDeployAgents.SetCheckNotificationPerRow(true);
    const KezAD::ADTexterNull missing(kMissing);
    const auto info = [&](const KezAD::ADTexterBase& texter) {
        return SVListCtrlColumnADInfo(texter, missing, kMissing);
    };
    const SVListCtrlColumnADInfo own = info(KezAD::GetPlainTexter());
    const SVListCtrlColumnADInfo digits = info(ADTexter<unsigned short, ADTexterDataUnformatted>());
    const SVListCtrlColumnADInfo status = info(ADTexter<unsigned char, ADTexterDataTCPConnectionStatus>());
    const SVListCtrlColumnADInfo duration = info(ADTexter<unsigned long, ADTexterDataDurationInSecondsFromTicks>());
    const SVListCtrlColumnADInfo behaviour = info(ADTexter<bool, ADTexterDataUsesOriginalDDCBehavior>());
    const SVListCtrlColumnNullInfo ownOrder(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumnNullInfo caseOrder(
        ADLesser<std::wstring, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(false)),
        KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumn common;
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    const struct
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t alignment;
        const SVListCtrlColumnADInfo& texts;
        const SVListCtrlColumnNullInfo& order;
    } columns[] = {
        {AgentRow::eColName, L"Deploy agent", 130, left, own, caseOrder},
        {AgentRow::eColTCPPort, L"TCP port", 55, right, digits, ownOrder},
        {AgentRow::eColTCPConnectionStatus, L"TCP connection", 91, left, status, ownOrder},
        {AgentRow::eColPolling, L"Polling?", 51, left, own, ownOrder},
        {AgentRow::eColHostNetworkIP, L"Host network IP", 135, right, own, caseOrder},
        {AgentRow::eColHostNetworkName, L"Host network name", 180, left, own, ownOrder},
        {AgentRow::eColHostNetworkNameDuration, L"Host network name duration", 195, right, duration, ownOrder},
        {AgentRow::eColPaused, L"Paused?", 53, left, own, ownOrder},
        {AgentRow::eColUDPPort, L"UDP port", 55, left, digits, ownOrder},
        {AgentRow::eColUDPPortFixed, L"UDP port fixed", 86, left, digits, ownOrder},
        {AgentRow::eColUDPPortIsFixed, L"Fixed?", 50, left, own, ownOrder},
        {AgentRow::eColVersion, L"Version", 76, left, own, ownOrder},
        {AgentRow::eColHAInfo, L"High availability", 91, left, own, ownOrder},
        {AgentRow::eColUsesOriginalDDCBehavior, L"Deploy behavior", 90, left, behaviour, ownOrder},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const auto& column : columns)
        definitions.emplace_back(column.id,
                                 SVListCtrlColumn(column.id, column.title, column.width, column.alignment,
                                                  column.id != AgentRow::eColName, column.texts, column.order, false, 0,
                                                  false, common.m_uiBackgroundColor, true, true, true));
    m_lcDeployAgents.SetColumns(definitions);
    for (const std::int32_t id : {AgentRow::eColName, AgentRow::eColTCPConnectionStatus, AgentRow::eColPaused,
                                  AgentRow::eColVersion, AgentRow::eColUsesOriginalDDCBehavior, AgentRow::eColHAInfo})
        m_lcDeployAgents.DisplayColumn(id, false);
    m_lcDeployAgents.SortByColumn(AgentRow::eColName, false, false, false, true);
}

// ---- Rows ----

namespace {

// The list's row as an agent's row; a row of another type is reported and answers null.
CRowDeployAgent* AsAgentRow(CRowForVListCtrl* row)
{
    if (row == nullptr)
        return nullptr;
    auto* agent = dynamic_cast<CRowDeployAgent*>(row);
    if (agent == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A row of the deploy agents is of another type!", true);
    return agent;
}

} // namespace

CRowDeployAgent* CVDeployTasksRunningViewFilter::FindAgentRow(const std::wstring& name) const
{
    const CRowDeployAgent probe(ACE_INET_Addr(), std::wstring(), name, 0, 0);
    return AsAgentRow(m_lcDeployAgents.FindMatchingRow(probe));
}

CRowDeployAgent* CVDeployTasksRunningViewFilter::GetAgentRowAt(std::uint64_t index) const
{
    return AsAgentRow(m_lcDeployAgents.GetRowAt(index));
}

void CVDeployTasksRunningViewFilter::ColourName(CRowDeployAgent& row, bool red)
{
    if (red)
        row.SetColor(CVListCtrlColor(kColorNotConnected, true), AgentRow::eColName, CVListCtrlColorInfo::kTextColor);
    else
        row.RemoveColor(AgentRow::eColName, CVListCtrlColorInfo::kTextColor);
}

void CVDeployTasksRunningViewFilter::ColourPaused(CRowDeployAgent& row, bool paused)
{
    if (paused)
        row.SetColor(CVListCtrlColor(kColorPaused, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    else
        row.RemoveColor(0, CVListCtrlColorInfo::kBackgroundColor);
}

void CVDeployTasksRunningViewFilter::ColourFixedPort(CRowDeployAgent& row)
{
    if (row.GetFixedUDPPort() != 0 && row.GetFixedUDPPort() != row.GetUDPPort()) {
        row.SetColor(CVListCtrlColor(kColorFixedPortDiffers, true), AgentRow::eColUDPPortFixed,
                     CVListCtrlColorInfo::kBackgroundColor);
        row.SetColor(CVListCtrlColor(kColorFixedPortDiffers, true), AgentRow::eColUDPPort,
                     CVListCtrlColorInfo::kBackgroundColor);
    }
}

void CVDeployTasksRunningViewFilter::AddHostListener(const std::wstring& ip)
{
    if (ip.empty() || !GetSafeHwnd())
        return;
    CVHosts::RegisterWindow(m_hWnd, ip);
    m_setHostListeners.insert(ip);
}

void CVDeployTasksRunningViewFilter::RemoveHostListener(const std::wstring& ip)
{
    if (!GetSafeHwnd())
        return;
    CVHosts::UnregisterWindowForHost(m_hWnd, ip);
    m_setHostListeners.erase(ip);
}

// ---- Searching and merging ----

std::map<std::wstring, CVAgent> CVDeployTasksRunningViewFilter::BuildConfiguredAgents()
{
    std::map<std::wstring, CVAgent> configured;
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    if (options == nullptr)
        return configured;
    std::vector<CVAgent> agents;
    std::wstring profile;
    if (!GetCurrentLoginProfileName(profile) ||
        !options->GetOptionsLoginProfiles()->GetDeployAgentsOfProfile(profile, agents))
        agents = options->GetOptionsAgentsDeploy()->m_vecAgents;
    for (CVAgent agent : agents) {
        agent.m_strIPAddress = CKezQZDeployAgentName(agent.m_strIPAddress).GetName();
        configured.emplace(agent.m_strIPAddress, agent);
    }
    return configured;
}

void CVDeployTasksRunningViewFilter::StartAgentSearch()
{
    CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(m_hWnd, true, false);
}

void CVDeployTasksRunningViewFilter::DoSearchForRunningDeployAgents()
{
    // A second request would wait on the UI thread for the running search.
    if (m_bSearchRunning || !GetSafeHwnd())
        return;
    m_lcDeployAgents.EnableWindow(FALSE);
    m_lcDeployAgents.SetNotifyCheckCountChanged(0);
    m_bSearchRunning = true;
    StartAgentSearch();
}

void CVDeployTasksRunningViewFilter::RemoveAgentRow(CRowDeployAgent* row)
{
    const std::wstring name = row->GetName();
    const std::wstring ip = row->GetHostNetworkIP();
    StopPossiblyRunningThreadForContactingLostDeployAgent(name);
    if (row->IsPolling())
        CallDoReactOnConnectionLost(name, false);
    // Also after the view let go: nothing else would end the pane's registration.
    UnregisterFromAgent(row->GetAgentAddress());
    SetETCPConnectionStatus(*row, AgentRow::eTCPNone);
    if (m_lcDeployAgents.DeleteRowByPointer(row, false, false, false))
        RemoveHostListener(ip);
}

bool CVDeployTasksRunningViewFilter::ConnectRow(CRowDeployAgent& row)
{
    if (row.GetFixedUDPPort() != 0) {
        StartThreadForContactingLostDeployAgent(row);
        return true;
    }
    bool outOfMemory = false;
    EstablishTCPConnection(row.GetAgentAddress(), row.GetName(), &outOfMemory);
    return !outOfMemory;
}

LRESULT CVDeployTasksRunningViewFilter::OnAgentsAreCollected(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CKezQZDeployAgents::CMapNameToIP> found(
        reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(wParam));
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (!found)
        return 0;
    m_lcDeployAgents.SetRedraw(FALSE);
    const std::map<std::wstring, CVAgent> configured = BuildConfiguredAgents();

    // The rows of agents neither found nor configured go.
    const std::vector<CRowForVListCtrl*> before(m_lcDeployAgents.GetRows().begin(), m_lcDeployAgents.GetRows().end());
    for (CRowForVListCtrl* listed : before) {
        auto* row = dynamic_cast<CRowDeployAgent*>(listed);
        if (row == nullptr)
            continue;
        if (found->count(CKezQZDeployAgentName(row->GetName())) != 0 ||
            configured.count(row->GetHostNetworkIP()) != 0 || configured.count(row->GetName()) != 0)
            continue;
        RemoveAgentRow(row);
    }

    // The found agents: new rows, or rows brought up to date.
    CKezQZDeployAgents* registry = CKezQZDeployAgents::Instance();
    for (const auto& [agentName, ip] : *found) {
        const std::wstring& name = agentName.GetName();
        CKezQZDeployAgentInfo info;
        DWORD wait = INFINITE;
        if (!registry->GetDeployAgent(name, info, wait))
            continue;
        CRowDeployAgent* row = FindAgentRow(name);
        if (row == nullptr) {
            auto fresh = std::make_unique<CRowDeployAgent>(name, info);
            if (m_lcDeployAgents.InsertRow(fresh.get(), true, false) == nullptr)
                continue;
            row = fresh.release();
            AddHostListener(ip);
            ColourName(*row, true);
            if (info.m_bPaused)
                ColourPaused(*row, true);
            auto entry = configured.find(ip);
            if (entry == configured.end())
                entry = configured.find(name);
            if (entry != configured.end()) {
                row->SetFixedUDPPort(entry->second.m_usUDPPort);
                row->SetUDPReceiveTimeout(entry->second.m_uiUDPReceiveTimeout);
                ColourFixedPort(*row);
            }
            if (!ConnectRow(*row))
                break;
            continue;
        }
        const ACE_INET_Addr previousAddress = row->GetAgentAddress();
        row->SetAgentAddress(info.m_addrAgent);
        row->SetVersion(info.m_version);
        row->SetUDPPort(info.m_usUDPPort);
        ColourFixedPort(*row);
        if (row->SetTCPPort(info.m_usTCPPort)) {
            if (row->IsPolling())
                CallDoReactOnConnectionLost(name, false);
            // The registration is the one at the address the row had.
            UnregisterFromAgent(previousAddress);
            SetETCPConnectionStatus(*row, AgentRow::eTCPNone);
        }
        if (row->SetHostNetworkIP(info.m_strHostNetworkIP))
            AddHostListener(info.m_strHostNetworkIP);
        row->SetHAInfo(CHAInfo(info.m_uiHAMode, info.m_uiHAStatus, info.m_strHAPartnerName));
        row->SetPaused(info.m_bPaused);
        row->SetHostNameReference(info.m_pHostNetworkName);
        row->SetHostNameDurationReference(info.m_pHostNetworkNameDuration);
        if (IsDeployAgentFeatureSupported(info.m_version, AgentRow::kFeatureUsesOriginalDDCBehavior))
            row->SetUsesOriginalDDCBehavior(info.m_bUsesOriginalDDCBehavior);
        else
            row->RemoveUsesOriginalDDCBehavior();
        // A row that is no longer paused keeps its colour until the service says it continued.
        if (info.m_bPaused)
            ColourPaused(*row, true);
        const unsigned char state = row->GetTCPConnectionStatus();
        if (state != AgentRow::eTCPEstablished && state != AgentRow::eTCPNoneContacting &&
            state != AgentRow::eTCPLostContacting) {
            bool listed = false;
            m_lcDeployAgents.SetRowCheckByPointer(row, true, &listed);
            if (listed && !ConnectRow(*row))
                break;
        }
    }
    found.reset();

    // Configured agents without a row get a placeholder that is contacted by UDP.
    for (const auto& [host, agent] : configured) {
        bool listed = false;
        for (CRowForVListCtrl* listedRow : m_lcDeployAgents.GetRows()) {
            const auto* row = dynamic_cast<const CRowDeployAgent*>(listedRow);
            if (row != nullptr && (row->GetName() == host || row->GetHostNetworkIP() == host)) {
                listed = true;
                break;
            }
        }
        if (listed)
            continue;
        // A numeric address only: a host name is resolved by the contacting thread.
        ACE_INET_Addr address;
        in_addr numeric{};
        if (::inet_pton(AF_INET, kez::utils::WideToUtf8(host).c_str(), &numeric) == 1)
            address.set(agent.m_usUDPPort, ntohl(numeric.s_addr));
        auto placeholder =
            std::make_unique<CRowDeployAgent>(address, host, host, agent.m_usUDPPort, agent.m_uiUDPReceiveTimeout);
        if (m_lcDeployAgents.InsertRow(placeholder.get(), true, false) == nullptr)
            continue;
        CRowDeployAgent* row = placeholder.release();
        ColourName(*row, true);
        StartThreadForContactingLostDeployAgent(*row);
    }

    m_lcDeployAgents.Sort(false);
    m_lcDeployAgents.SetRedraw(TRUE);
    m_lcDeployAgents.Invalidate();
    m_bSearchRunning = false;
    m_lcDeployAgents.SetNotifyCheckCountChanged(kNotifyCheckedCountChanged);
    m_lcDeployAgents.EnableWindow(TRUE);
    ConnectPendingRegistrations();
    return 0;
}

// ---- Host names ----

LRESULT CVDeployTasksRunningViewFilter::OnHostResolved(WPARAM wParam, LPARAM)
{
    std::unique_ptr<CVHosts::CVMessageHostResolved> message(reinterpret_cast<CVHosts::CVMessageHostResolved*>(wParam));
    if (!message) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    if (!IsWindowVisible())
        return 0;
    std::vector<std::uint64_t> visible;
    m_lcDeployAgents.GetVisibleRowIndices(visible);
    for (const std::uint64_t index : visible) {
        const CRowDeployAgent* row = GetAgentRowAt(index);
        if (row == nullptr || row->GetHostNetworkIP() != message->m_strAddress)
            continue;
        m_lcDeployAgents.RedrawCell(index, AgentRow::eColHostNetworkName, false);
        m_lcDeployAgents.RedrawCell(index, AgentRow::eColHostNetworkNameDuration, false);
        break;
    }
    return 0;
}

// ---- Layout ----

// The list's name goes without its leading separator: the list joins the two with one.
void CVDeployTasksRunningViewFilter::LoadListSettings(const std::wstring& section)
{
    kez::taskviews::LoadListLayout(m_lcDeployAgents, section, kListKey + 1, KezDebug::eInvalidCaseValue);
}

void CVDeployTasksRunningViewFilter::SaveListSettings(const std::wstring& section)
{
    kez::taskviews::SaveListLayout(m_lcDeployAgents, section, kListKey + 1, KezDebug::eInvalidCaseValue);
}

// ---- Cleaning and destroying ----

void CVDeployTasksRunningViewFilter::DoClean()
{
    if (GetSafeHwnd())
        CVHosts::UnregisterWindow(m_hWnd);
    m_setHostListeners.clear();
    CallDoCleanOfRunningView();
    StopAllThreadsForContactingLostDeployAgents();
    m_lcDeployAgents.DeleteAllRows(true, true);
}

void CVDeployTasksRunningViewFilter::OnDestroy()
{
    ShowWindow(SW_HIDE);
    StopAllThreadsForContactingLostDeployAgents();
    if (GetSafeHwnd())
        CVHosts::UnregisterWindow(m_hWnd);
    // The connections would go on posting to a window that is gone.
    for (const auto& [key, userData] : m_mapUserData)
        CDeployAgentTCPCommunication::GetInstance()->GetManager().UnRegister(userData.m_addrAgent, m_hWnd);
    m_mapUserData.clear();
    CAgentsFilterBase::OnDestroy();
}
