#include "gui/properties/DlgPropPageServerGeneral.h"

#include "base/abstractdata/RowFiles.h"
#include "base/monitor/DiskUsagePie.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsMonitorDisplay.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PageControlCreation.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/PropertiesDispatcher.h"

#include <cstdio>

namespace {

using ServerGeneralPage = CDlgPropPageServerGeneral;
using kez::monitor::ELevel;
using kez::monitor::PercentOf;

constexpr wchar_t kOwner[] = L"CDlgPropPageServerGeneral";
constexpr COLORREF kOrange = RGB(233, 131, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDefault = CLR_DEFAULT;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// How a descriptor label is coloured: not, at initialisation, or as a header descriptor
// on the first activation.
enum class ELabelColor
{
    eNone,
    eInit,
    eHeader,
};

struct SGeneralLabel
{
    UINT id;
    const wchar_t* text;
    int x, y, cx;
    ELabelColor color;
};

constexpr int kValueX = 58;
constexpr int kRightX = 226;

// The descriptor labels and captions of the page, in dialog units.
constexpr SGeneralLabel kGeneralLabels[] = {
    {ServerGeneralPage::IDC_ST_NAME_LABEL, L"Name:", 7, 7, 48, ELabelColor::eHeader},
    {ServerGeneralPage::IDC_ST_TYPE_LABEL, L"Type:", 7, 18, 48, ELabelColor::eHeader},
    {ServerGeneralPage::IDC_ST_VERSION_LABEL, L"Version:", 7, 29, 48, ELabelColor::eHeader},
    {ServerGeneralPage::IDC_ST_FILE_INFO_GROUP, L"File info:", 7, 46, 60, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_PROJECTS_LABEL, L"Projects:", 14, 57, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_FOLDERS_LABEL, L"Folders:", 14, 67, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_FILES_LABEL, L"Files:", 14, 77, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_SIZE_LABEL, L"Size:", 14, 87, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_CLUSTER_GROUP, L"Cluster info:", 132, 46, 60, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_PARTNER_LABEL, L"Partner:", 132, 57, 32, ELabelColor::eHeader},
    {ServerGeneralPage::IDC_ST_PARTNER_TYPE_LABEL, L"Type:", 132, 67, 32, ELabelColor::eHeader},
    {ServerGeneralPage::IDC_ST_DISK_GROUP, L"Disk:", 7, 116, 60, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_DISK_TOTAL_LABEL, L"Total:", 14, 127, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_DISK_USED_LABEL, L"Used:", 14, 137, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_DISK_FREE_LABEL, L"Free:", 14, 147, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_DISK_FREE_PERCENT_LABEL, L"Free %:", 14, 157, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_DISK_LIMIT_LABEL, L"Limit:", 14, 167, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_MEMORY_GROUP, L"Memory:", 7, 194, 60, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_MEMORY_TOTAL_LABEL, L"Total:", 14, 205, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_MEMORY_FREE_LABEL, L"Free:", 14, 215, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_MEMORY_USED_LABEL, L"Used:", 14, 225, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_MEMORY_USED_PERCENT_LABEL, L"Used %:", 14, 235, 40, ELabelColor::eInit},
    {ServerGeneralPage::IDC_ST_HEALTH_LED_LABEL, L"Health", kRightX + 12, 7, 50, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_DISK_LED_LABEL, L"Disk", kRightX + 12, 18, 50, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_MEMORY_LED_LABEL, L"Memory", kRightX + 12, 29, 50, ELabelColor::eNone},
    {ServerGeneralPage::IDC_ST_CLUSTER_LED_LABEL, L"Cluster", kRightX + 12, 40, 50, ELabelColor::eNone},
};
static_assert(std::size(kGeneralLabels) == 26);

std::wstring Printf(const wchar_t* format, double value)
{
    wchar_t buffer[64] = {};
    std::swprintf(buffer, std::size(buffer), format, value);
    return buffer;
}

std::wstring Printf(const wchar_t* format, int value)
{
    wchar_t buffer[64] = {};
    std::swprintf(buffer, std::size(buffer), format, value);
    return buffer;
}

std::wstring ByteSize(std::int64_t mib)
{
    return KezUtilities::FormatByteSize(mib * kMiB);
}

std::wstring Percent(double value)
{
    return KezUtilities::FormatNumber(value, 2) + L" %";
}

std::wstring TimeSpanText(std::int64_t seconds)
{
    return KezUtilities::FormatDuration(static_cast<std::uint64_t>(seconds), false, true);
}

void ShowLed(CLed& led, kez::monitor::SLedState state)
{
    led.SetLed(state.color, state.mode, CLed::eRound);
}

COptionsMonitorDisplay* DisplayOptions()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::PeekInstance();
    return options ? options->GetOptionsMonitorDisplay() : nullptr;
}

void LoadGraphSizes(HistoryGraphCtrl::CWndHistoryGraph& graph)
{
    unsigned int length = 200;
    unsigned int rate = 10;
    if (COptionsMonitorDisplay* display = DisplayOptions()) {
        length = display->GetValue<unsigned short>(COptionsMonitorDisplay::idHistoryLength);
        rate = display->GetValue<unsigned char>(COptionsMonitorDisplay::idRefreshRate);
    }
    graph.m_uiCapacity = length;
    graph.m_uiPixelsPerValue = rate;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPropPageServerGeneral, CDlgPropertyPageBase)
ON_COMMAND(CDlgPropPageServerGeneral::IDC_PB_DETAILS, &CDlgPropPageServerGeneral::OnDetails)
ON_COMMAND(CDlgPropPageServerGeneral::IDC_PB_REFRESH, &CDlgPropPageServerGeneral::OnRefresh)
ON_COMMAND(CDlgPropPageServerGeneral::IDC_PB_MONITOR, &CDlgPropPageServerGeneral::OnMonitor)
ON_COMMAND(CDlgPropPageServerGeneral::IDC_PB_PARTNER_PROPERTIES, &CDlgPropPageServerGeneral::OnServerPartnerInfo)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_MESSAGE(CChartCtrl::kMsgGetPopupText, &CDlgPropPageServerGeneral::OnGetPopupTextForDiskUsageAs3DPie)
END_MESSAGE_MAP()

CDlgPropPageServerGeneral::CDlgPropPageServerGeneral(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'G', IDD, L"&General", kTreeIcon), m_graphMemory(100, 5, 100.0, 0.0, RGB(0, 0, 0))
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 260);
    m_ledHealth.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    m_ledDisk.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    m_ledMemory.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    m_ledCluster.SetLed(CLed::eYellow, CLed::eOff, CLed::eRound);
}

CDlgPropPageServerGeneral::~CDlgPropPageServerGeneral() = default;

std::wstring CDlgPropPageServerGeneral::RoleText(int code)
{
    switch (code) {
    case -4:
    case 3:
        return L"Main";
    case -3:
    case 4:
        return L"Replication";
    case 0:
        return L"Localhost";
    case 1:
        return L"5-4-free";
    case 2:
        return L"Multiuser";
    default:
        return L"";
    }
}

void CDlgPropPageServerGeneral::CreateControls()
{
    for (std::size_t i = 0; i < std::size(kGeneralLabels); ++i) {
        const SGeneralLabel& l = kGeneralLabels[i];
        CreateAt(m_labels[i], *this, L"Static", l.text, SS_LEFT, l.id, l.x, l.y, l.cx, 8);
    }
    const DWORD value = SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
    CreateAt(m_stName, *this, L"Static", L"", value, IDC_ST_NAME, kValueX, 7, 160, 8);
    CreateAt(m_stType, *this, L"Static", L"", value, IDC_ST_TYPE, kValueX, 18, 160, 8);
    CreateAt(m_edVersion, *this, L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL, IDC_ED_VERSION, kValueX, 28, 160, 11);

    CreateAt(m_stProjects, *this, L"Static", kNA, value, IDC_ST_PROJECTS, kValueX, 57, 64, 8);
    CreateAt(m_stFolders, *this, L"Static", kNA, value, IDC_ST_FOLDERS, kValueX, 67, 64, 8);
    CreateAt(m_stFiles, *this, L"Static", kNA, value, IDC_ST_FILES, kValueX, 77, 64, 8);
    CreateAt(m_stSize, *this, L"Static", kNA, value, IDC_ST_SIZE, kValueX, 87, 64, 8);
    CreateAt(m_pbDetails, *this, L"Button", L"Details...", WS_TABSTOP, IDC_PB_DETAILS, 14, 98, 50, 14);

    CreateAt(m_stClusterLine, *this, L"Static", L"", SS_ETCHEDVERT, IDC_ST_CLUSTER_LINE, 127, 46, 1, 66);
    CreateAt(m_stPartner, *this, L"Static", L"", value, IDC_ST_PARTNER, 166, 57, 58, 8);
    CreateAt(m_stPartnerType, *this, L"Static", L"", value, IDC_ST_PARTNER_TYPE, 166, 67, 58, 8);
    CreateAt(m_pbPartner, *this, L"Button", L"Properties...", WS_TABSTOP, IDC_PB_PARTNER_PROPERTIES, 166, 78, 58, 14);

    CreateAt(m_stRunning, *this, L"Static", L"", value, IDC_ST_RUNNING, 132, 96, 161, 8);
    CreateAt(m_stStarted, *this, L"Static", L"", value, IDC_ST_STARTED, 132, 106, 161, 8);

    CreateAt(m_stDiskTotal, *this, L"Static", kNA, value, IDC_ST_DISK_TOTAL, kValueX, 127, 64, 8);
    CreateAt(m_stDiskUsed, *this, L"Static", kNA, value, IDC_ST_DISK_USED, kValueX, 137, 64, 8);
    CreateAt(m_stDiskFree, *this, L"Static", kNA, value, IDC_ST_DISK_FREE, kValueX, 147, 64, 8);
    CreateAt(m_stDiskFreePercent, *this, L"Static", kNA, value, IDC_ST_DISK_FREE_PERCENT, kValueX, 157, 64, 8);
    CreateAt(m_stDiskLimit, *this, L"Static", kNA, value, IDC_ST_DISK_LIMIT, kValueX, 167, 64, 8);
    CreateAt(m_stDiskWarning, *this, L"Static", L"", value, IDC_ST_DISK_WARNING, 14, 179, 279, 8);
    CreateAt(m_stPiePlace, *this, L"Static", L"", 0, IDC_ST_DISK_PIE, 132, 116, 90, 60);

    CreateAt(m_stMemoryTotal, *this, L"Static", kNA, value, IDC_ST_MEMORY_TOTAL, kValueX, 205, 64, 8);
    CreateAt(m_stMemoryFree, *this, L"Static", kNA, value, IDC_ST_MEMORY_FREE, kValueX, 215, 64, 8);
    CreateAt(m_stMemoryUsed, *this, L"Static", kNA, value, IDC_ST_MEMORY_USED, kValueX, 225, 64, 8);
    CreateAt(m_stMemoryUsedPercent, *this, L"Static", kNA, value, IDC_ST_MEMORY_USED_PERCENT, kValueX, 235, 64, 8);
    CreateAt(m_stMemoryWarning, *this, L"Static", L"", value, IDC_ST_MEMORY_WARNING, 14, 247, 279, 8);
    CreateAt(m_stGraphPlace, *this, L"Static", L"", 0, IDC_ST_MEMORY_GRAPH, 132, 194, 161, 50);

    CreateAt(m_ledHealth, *this, L"Static", L"", 0, IDC_LED_HEALTH, kRightX, 6, 10, 10);
    CreateAt(m_ledDisk, *this, L"Static", L"", 0, IDC_LED_DISK, kRightX, 17, 10, 10);
    CreateAt(m_ledMemory, *this, L"Static", L"", 0, IDC_LED_MEMORY, kRightX, 28, 10, 10);
    CreateAt(m_ledCluster, *this, L"Static", L"", 0, IDC_LED_CLUSTER, kRightX, 39, 10, 10);
    CreateAt(m_pbRefresh, *this, L"Button", L"Refresh", WS_TABSTOP, IDC_PB_REFRESH, 243, 57, 50, 14);
    CreateAt(m_pbMonitor, *this, L"Button", L"Monitor...", WS_TABSTOP, IDC_PB_MONITOR, 243, 74, 50, 14);
}

bool CDlgPropPageServerGeneral::HasPartner(CKezDbServer* server) const
{
    return server && !server->GetDeployPartnerInfo().host.empty();
}

BOOL CDlgPropPageServerGeneral::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    CreateControls();

    CRect rect;
    m_stGraphPlace.ShowWindow(SW_HIDE);
    m_stGraphPlace.GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_graphMemory.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, this, IDC_MEMORY_GRAPH);
    m_stPiePlace.ShowWindow(SW_HIDE);
    m_stPiePlace.GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_chartDisk.Create(WS_CHILD | WS_VISIBLE, rect, this, IDC_DISK_PIE);

    CDlgPropertyPageBase::OnInitDialog();

    if (!HasPartner(GetConnectedServer(true))) {
        for (UINT id : {IDC_ST_CLUSTER_LINE, IDC_ST_CLUSTER_GROUP, IDC_PB_PARTNER_PROPERTIES, IDC_ST_PARTNER,
                        IDC_ST_PARTNER_TYPE, IDC_ST_PARTNER_LABEL, IDC_ST_PARTNER_TYPE_LABEL}) {
            if (CWnd* control = GetDlgItem(static_cast<int>(id)))
                control->ShowWindow(SW_HIDE);
        }
    }

    for (UINT id : {IDC_ST_NAME, IDC_ST_TYPE, IDC_ED_VERSION, IDC_ST_PARTNER, IDC_ST_PARTNER_TYPE, IDC_ST_DISK_WARNING,
                    IDC_ST_MEMORY_WARNING, IDC_MEMORY_GRAPH})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    for (UINT id : {IDC_LED_HEALTH, IDC_LED_DISK, IDC_LED_MEMORY, IDC_LED_CLUSTER, IDC_ST_HEALTH_LED_LABEL,
                    IDC_ST_DISK_LED_LABEL, IDC_ST_MEMORY_LED_LABEL, IDC_ST_CLUSTER_LED_LABEL, IDC_ST_RUNNING,
                    IDC_ST_STARTED, IDC_PB_REFRESH, IDC_PB_MONITOR, IDC_PB_PARTNER_PROPERTIES})
        AddAnchor(id, TOP_RIGHT);

    for (std::size_t i = 0; i < std::size(kGeneralLabels); ++i) {
        if (kGeneralLabels[i].color == ELabelColor::eInit)
            m_labels[i].SetTextColor(kPropLabelColor);
    }
    return TRUE;
}

BOOL CDlgPropPageServerGeneral::OnSetActive()
{
    CDlgPropertyPageBase::OnSetActive();
    if (!m_bFirstActivation || IsLoadFailed())
        return TRUE;
    m_bFirstActivation = false;

    for (CPropLabel* warning : {&m_stDiskWarning, &m_stMemoryWarning}) {
        warning->SetWindowTextW(L"");
        warning->ShowWindow(SW_HIDE);
    }
    for (std::size_t i = 0; i < std::size(kGeneralLabels); ++i) {
        if (kGeneralLabels[i].color == ELabelColor::eHeader)
            SetFontColorForHeaderDescriptors(&m_labels[i], nullptr, nullptr);
    }
    m_ledCluster.ShowWindow(SW_HIDE);
    if (CWnd* label = GetDlgItem(IDC_ST_CLUSTER_LED_LABEL))
        label->ShowWindow(SW_HIDE);
    m_stRunning.SetWindowTextW(L"Running since: N/A");
    m_stStarted.SetWindowTextW(L"Started at: N/A");

    m_chartDisk.Set3DPieParams(70.0, 28.0);
    m_chartDisk.SetChartType(CChartCtrl::eChart3DPie);
    m_chartDisk.SetBackgroundColor(::GetSysColor(COLOR_INACTIVECAPTION));
    m_chartDisk.ShowLegend(false);
    m_chartDisk.ShowTexts(false);
    m_chartDisk.ShowLabels(false);
    m_chartDisk.Refresh();

    HistoryGraphCtrl::CWndHistoryGraph& graph = m_graphMemory.m_wndGraph;
    LoadGraphSizes(graph);
    graph.m_uiGridLines = 6;
    graph.m_crGrid = RGB(101, 104, 107);
    graph.m_crText = RGB(172, 174, 175);
    graph.m_strUnit = L" %";
    graph.SetMaximum(100.0);
    graph.SetMinimum(0.0);
    if (!graph.FindSeries(0))
        graph.AddDataSeries(HistoryGraphCtrl::CDataSeries(RGB(255, 0, 0)), 0);

    if (m_pSheet)
        m_pSheet->ShowProgress(L"Getting data...");
    RefreshDisplayOfMonitorData();
    if (m_pSheet)
        m_pSheet->HideProgress();
    return TRUE;
}

void CDlgPropPageServerGeneral::OnRefresh()
{
    m_pbRefresh.EnableWindow(FALSE);
    InitDisplayOfMonitorData();
    RefreshDisplayOfMonitorData();
    m_pbRefresh.EnableWindow(TRUE);
}

void CDlgPropPageServerGeneral::InitDisplayOfMonitorData()
{
    m_stDiskWarning.ShowWindow(SW_HIDE);
    m_stMemoryWarning.ShowWindow(SW_HIDE);
    for (CPropLabel* blinking : {&m_stDiskWarning, &m_stMemoryWarning, &m_stRunning, &m_stStarted}) {
        blinking->StopTextBlink();
        blinking->Invalidate();
    }
    m_stDiskWarning.SetWindowTextW(L"");
    m_stMemoryWarning.SetWindowTextW(L"");
    m_chartDisk.Refresh();
    for (CPropLabel* field : {&m_stProjects, &m_stFolders, &m_stFiles, &m_stSize, &m_stDiskTotal, &m_stDiskUsed,
                              &m_stDiskFree, &m_stDiskFreePercent, &m_stDiskLimit, &m_stMemoryTotal, &m_stMemoryFree,
                              &m_stMemoryUsed, &m_stMemoryUsedPercent})
        field->SetWindowTextW(kNA);
    for (CPropLabel* field : {&m_stDiskFreePercent, &m_stDiskLimit, &m_stMemoryUsedPercent})
        field->SetTextColor(kDefault);
}

void CDlgPropPageServerGeneral::RefreshDisplayOfMonitorData()
{
    CKezDbServer* server = GetConnectedServer();
    if (!server)
        return;
    server->FillServerDeployInfo();
    m_stName.SetWindowTextW(CKezDbServerBase::GetDisplayName(server).c_str());
    const CVDBConstants::CLUSTER_STATE state = server->ClusterState();
    std::wstring type = RoleText(state.firstRole);
    if (state.secondRole != state.firstRole)
        type += L" (" + RoleText(state.secondRole) + L")";
    m_stType.SetWindowTextW(type.c_str());
    m_edVersion.SetWindowTextW(kez::utils::Utf8ToWide(server->GetServerVersion(false).ToString(true)).c_str());

    SServerMonitorData data;
    GetMonitorServerCheckInfo(data);
    if (data.nServerId != 0) {
        ShowDiskStatus(data);
        ShowDiskGraphStatus(data);
        ShowMemoryStatus(data);
        ShowMemoryGraphStatus(data);
    } else {
        data.bClusterConnected = false;
    }
    ShowClusterStatus(data);
    ShowLEDStatus(data);
}

bool CDlgPropPageServerGeneral::GetMonitorServerCheckInfo(SServerMonitorData& data)
{
    const CRowFiles* row = GetFirstRow();
    const std::uint16_t serverId = row ? row->GetServerIndex() : 0;
    SServerMonitorData head;
    if (!kez::monitor::MakeHead(serverId, head))
        return false;
    CVQZServersData::NameMap types;
    CVQZServersData::GetTypeNames(serverId, &types);
    types.erase(1);
    types.erase(2);

    CKezDbServer* server = nullptr;
    CVAcquireExecuteSession borrow(serverId, kez::monitor::ActivityText(kOwner), nullptr, false, &server);
    CKezDbServerBase* session = borrow.GetSession();
    if (!session || !server)
        return false;
    CVDBAdmin admin(session);
    if (const int projects = admin.GetTotalFiles(2); projects >= 0)
        m_stProjects.SetWindowTextW(KezUtilities::FormatNumber(projects).c_str());
    if (const int folders = admin.GetTotalFiles(1); folders >= 0)
        m_stFolders.SetWindowTextW(KezUtilities::FormatNumber(folders).c_str());
    bool anyCount = false;
    std::int64_t sum = 0;
    for (const auto& [typeId, name] : types) {
        const int count = admin.GetTotalFiles(typeId);
        if (count < 0)
            continue;
        anyCount = true;
        sum += count;
    }
    if (anyCount && static_cast<std::int32_t>(sum) >= 0)
        m_stFiles.SetWindowTextW(KezUtilities::FormatNumber(static_cast<std::int32_t>(sum)).c_str());
    if (const auto kib = static_cast<std::int32_t>(admin.GetTotalFileSize(0)); kib >= 0)
        m_stSize.SetWindowTextW(KezUtilities::FormatByteSize(std::int64_t{kib} * 1024).c_str());

    if (m_nRunningSeconds == 0) {
        std::int64_t start = 0;
        std::int64_t now = 0;
        if (admin.GetOnlineUser(&start, &now, nullptr)) {
            if (now - start < 0) {
                m_stRunning.SetWindowTextW(L"Running since: N/A (System time of server dated back!)");
            } else {
                m_nRunningSeconds = now - start;
                SetTimer(kRunningTimer, 1000);
                ShowRunningTime();
            }
            m_stStarted.SetWindowTextW(
                (L"Started at: " + KezUtilities::FormatDateTime(start, true, true, false, L" ", L"", kNA, true))
                    .c_str());
        }
    }
    return kez::monitor::ReadSample(*server, *session, head, data);
}

void CDlgPropPageServerGeneral::ShowRunningTime()
{
    m_stRunning.SetWindowTextW((L"Running since: " + TimeSpanText(m_nRunningSeconds)).c_str());
}

void CDlgPropPageServerGeneral::ShowDiskStatus(const SServerMonitorData& data)
{
    const std::int64_t total = data.GetDiskTotalMB();
    const std::int64_t free = data.GetDiskFreeMB();
    m_stDiskTotal.SetWindowTextW(ByteSize(total).c_str());
    m_stDiskUsed.SetWindowTextW(ByteSize(total - free).c_str());
    m_stDiskFree.SetWindowTextW(ByteSize(free).c_str());
    // A total of 0 leaves the percentage at "N/A".
    if (total != 0)
        m_stDiskFreePercent.SetWindowTextW(
            Percent(static_cast<double>(free) * 100.0 / static_cast<double>(total)).c_str());
    m_stDiskLimit.SetWindowTextW(ByteSize(data.GetDiskLimitMB()).c_str());
}

void CDlgPropPageServerGeneral::ShowMemoryStatus(const SServerMonitorData& data)
{
    const std::int64_t total = data.GetMemoryTotalMB();
    const std::int64_t free = data.GetMemoryFreeMB();
    m_stMemoryTotal.SetWindowTextW(ByteSize(total).c_str());
    m_stMemoryFree.SetWindowTextW(ByteSize(free).c_str());
    m_stMemoryUsed.SetWindowTextW(ByteSize(total - free).c_str());
    if (total != 0)
        m_stMemoryUsedPercent.SetWindowTextW(
            Percent(static_cast<double>(total - free) * 100.0 / static_cast<double>(total)).c_str());
}

void CDlgPropPageServerGeneral::ShowDiskGraphStatus(const SServerMonitorData& data)
{
    m_chartDisk.RemoveAllPoints();
    m_chartDisk.RemoveAllTexts();
    const kez::monitor::SPieSlices slices = kez::monitor::DiskPieSlices(data);
    for (const kez::monitor::SPieSlice& slice : {slices.first, slices.second})
        m_chartDisk.AddPoint(CChartCtrl::SChartPoint{slice.id, slice.value, slice.color, slice.label});
    m_chartDisk.Refresh();
}

LRESULT CDlgPropPageServerGeneral::OnGetPopupTextForDiskUsageAs3DPie(WPARAM wParam, LPARAM lParam)
{
    const auto* point = reinterpret_cast<const CChartCtrl::SChartPoint*>(wParam);
    auto* text = reinterpret_cast<std::wstring*>(lParam);
    if (!point || !text) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return 0;
    }
    std::wstring label;
    if (point->dIndex == kPieUsed)
        label = L" used";
    else if (point->dIndex == kPieFree)
        label = L" free";
    else
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    *text = Printf(L"%.2f", point->dValue) + L" %" + label;
    return 0;
}

void CDlgPropPageServerGeneral::ShowMemoryGraphStatus(const SServerMonitorData& data)
{
    HistoryGraphCtrl::CWndHistoryGraph& graph = m_graphMemory.m_wndGraph;
    LoadGraphSizes(graph);
    const HistoryGraphCtrl::CDataValue value(static_cast<double>(data.GetMemoryUsedPercent()));
    for (unsigned int i = 0; i < graph.m_uiCapacity; ++i)
        graph.AddDataValue(value, 0);
    m_graphMemory.Invalidate();
    m_graphMemory.UpdateWindow();
}

void CDlgPropPageServerGeneral::ShowClusterStatus(const SServerMonitorData& data)
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!HasPartner(server))
        return;
    m_ledCluster.ShowWindow(SW_SHOW);
    if (CWnd* label = GetDlgItem(IDC_ST_CLUSTER_LED_LABEL))
        label->ShowWindow(SW_SHOW);
    if (data.bClusterConnected)
        m_ledCluster.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    else
        m_ledCluster.SetLed(CLed::eRed, CLed::eOn, CLed::eRound);

    const CKezDbI::SDeployPartnerInfo partner = server->GetDeployPartnerInfo();
    std::wstring name;
    CKezDbServerBase::BuildServerDisplayName(kez::utils::Utf8ToWide(partner.serverName),
                                             kez::utils::Utf8ToWide(partner.host), name, true);
    m_stPartner.SetWindowTextW(name.c_str());
    const CVDBConstants::CLUSTER_STATE state = server->ClusterState();
    std::wstring type = RoleText(-state.firstRole);
    if (state.linkState == 0)
        type += L" (Recovering)";
    else if (state.linkState == 2)
        type += L" (Disconnected)";
    m_stPartnerType.SetWindowTextW(type.c_str());
}

void CDlgPropPageServerGeneral::ShowLEDStatus(const SServerMonitorData& data)
{
    const kez::monitor::SThresholds t = kez::monitor::SThresholds::Current();
    const double free = data.GetDiskFreeMB();
    const double quoted = data.GetDiskFreeQuotedMB();
    const double total = data.GetDiskTotalMB();
    const double limit = data.GetDiskLimitMB();

    const ELevel disk = kez::monitor::EvaluateDisk(data, t);
    ShowLed(m_ledDisk, kez::monitor::LedOf(disk));
    UINT diskPeriod = 1000;
    if (disk == ELevel::eNormal) {
        m_stDiskFreePercent.SetTextColor(kDefault);
        m_stDiskLimit.SetTextColor(kDefault);
        m_stDiskWarning.ShowWindow(SW_HIDE);
    } else {
        const bool emergency = disk == ELevel::eEmergency;
        diskPeriod = emergency ? 500 : 1000;
        m_stDiskWarning.SetTextBlinkColors(emergency ? kRed : kOrange, kDefault);
        std::wstring text;
        double available = 0.0;
        if (free < PercentOf(t.diskFreeWarning, total)) {
            const bool below = free < PercentOf(t.diskFreeEmergency, total);
            m_stDiskFreePercent.SetTextColor(below ? kRed : kOrange);
            text = Printf(L"Less than %d%% free!", static_cast<int>(below ? t.diskFreeEmergency : t.diskFreeWarning));
            available = quoted - limit;
        } else {
            m_stDiskFreePercent.SetTextColor(kDefault);
        }
        if (free < PercentOf(t.diskNearLimitWarning, limit)) {
            m_stDiskLimit.SetTextColor(free < PercentOf(t.diskNearLimitEmergency, limit) ? kRed : kOrange);
            if (free >= PercentOf(t.diskFreeEmergency, total))
                text = Printf(L"Less than %.1f%% free!", total == 0 ? 0.0 : quoted / (total / 100.0));
            available = quoted - limit;
        } else {
            m_stDiskLimit.SetTextColor(kDefault);
        }
        if (available > 0)
            text += L" (Only " + ByteSize(static_cast<std::int64_t>(available)) + L" available!)";
        if (text.empty())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (limit >= free)
            text += L" Server limit reached!";
        m_stDiskWarning.SetWindowTextW(text.c_str());
        m_stDiskWarning.ShowWindow(SW_SHOW);
    }

    const ELevel memory = kez::monitor::EvaluateMemory(data, t);
    ShowLed(m_ledMemory, kez::monitor::LedOf(memory));
    UINT memoryPeriod = 1000;
    if (memory == ELevel::eNormal) {
        m_stMemoryUsedPercent.SetTextColor(kDefault);
        m_stMemoryWarning.ShowWindow(SW_HIDE);
    } else {
        const bool emergency = memory == ELevel::eEmergency;
        memoryPeriod = emergency ? 500 : 1000;
        m_stMemoryUsedPercent.SetTextColor(emergency ? kRed : kOrange);
        m_stMemoryWarning.SetWindowTextW(
            Printf(L"More than %d%% used!", static_cast<int>(emergency ? t.memoryUsedEmergency : t.memoryUsedWarning))
                .c_str());
        m_stMemoryWarning.SetTextBlinkColors(emergency ? kRed : kOrange, kDefault);
        m_stMemoryWarning.ShowWindow(SW_SHOW);
    }

    ShowLed(m_ledHealth, kez::monitor::LedOf(kez::monitor::EvaluateHealth(data)));

    if (disk != ELevel::eNormal)
        m_stDiskWarning.StartTextBlink(diskPeriod);
    if (memory != ELevel::eNormal)
        m_stMemoryWarning.StartTextBlink(memoryPeriod);
}

void CDlgPropPageServerGeneral::OnDetails()
{
    const CRowFiles* row = GetFirstRow();
    if (!GetConnectedServer(true) || !row) {
        std::wstring name;
        m_stName.GetWindowText(name);
        AfxMessageBox((L"Please log-in into \"" + name + L"\" to see monitor details!").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    kez::properties::IServerPageWindows& windows = kez::properties::GetServerPageWindows();
    if (!windows.IsMonitorDetailsAvailable()) {
        AfxMessageBox(L"Sorry, the monitor details are not available.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!windows.ShowMonitorDetails(row->GetServerIndex()))
        AfxMessageBox(L"Sorry,\nthe details can not be shown right now,\nbecause the system seems to be out of memory.",
                      MB_OK | MB_ICONEXCLAMATION);
}

void CDlgPropPageServerGeneral::OnMonitor()
{
    if (!GetConnectedServer(true)) {
        std::wstring name;
        m_stName.GetWindowText(name);
        AfxMessageBox((L"Please log-in into \"" + name + L"\" to see monitor information!").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->OpenMonitorServers();
}

void CDlgPropPageServerGeneral::OnServerPartnerInfo()
{
    std::wstring partner;
    m_stPartner.GetWindowText(partner);
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = nullptr;
    const std::uint16_t id = servers ? servers->GetServerIdByName(partner, &server) : 0;
    if (id == 0 || !server) {
        AfxMessageBox((L"Please log-in into \"" + partner + L"\" to see server information!").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CRowFiles row(id, kez::shell::ServerObjectUUID(), partner, 0, 0, false);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(this, &row);
}

void CDlgPropPageServerGeneral::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRunningTimer)
        return;
    ++m_nRunningSeconds;
    ShowRunningTime();
}

HBRUSH CDlgPropPageServerGeneral::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDlgPropertyPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd == &m_stName && brush && brush != m_chartDisk.GetBackgroundBrush()) {
        m_chartDisk.SetBackgroundBrush(brush);
        m_chartDisk.Refresh();
    }
    return brush;
}

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageServerGeneral(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageServerGeneral(pSheet);
}

} // namespace kez::properties
