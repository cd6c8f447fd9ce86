/*
 * Shows a deploy agent's run time, task counts, memory and disk use, and edits the list of Kez
 * Quozens it uses. Opening the page turns the loaded statistics into texts and each server into a
 * list row. Adding or removing a server changes nothing at the agent here: it marks a row and
 * keeps the entry in m_serverToAdd or m_serverToRemove. The sheet's modified mark follows these
 * two fields. An undo takes the mark back, while OnScheduleServerAdded and OnScheduleServerRemoved
 * settle it once the change has gone through. Button, menu, Delete key and shortcuts end in the
 * same few methods.
 */
#include "gui/tasks/agent/PropPageDeployAgentStatistics.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/DeployAgentFeature.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LightLock.h"
#include "gui/controls/KeyState.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"
#include "gui/users/VQZServerSelectionDlg.h"

#include <ctime>
#include <set>

namespace {

using StatisticsPage = CPropPageDeployAgentStatistics;
using CScheduleServerRow = CRowDeployAgentScheduleServer;
using kez::preferences::CreatePageControl;

// Stands in for a value that cannot be computed, and fills the memory and disk boxes until
// OnInitDialog writes the real texts.
constexpr wchar_t kNA[] = L"N/A";

// Writes the port as bare digits: std::to_wstring adds no grouping, so 19391 reads "19391".
struct ADTexterDataPlainPort
{
    std::wstring& GetText(std::wstring& out, const unsigned short& port) const
    {
        out = std::to_wstring(port);
        return out;
    }
};

// Builds a column that can be neither removed nor sorted and has no colors of its own; the only
// row color comes from CRowDeployAgentScheduleServer::SetStatus. Id, title, width, alignment and
// texter are what differ between the columns.
SVListCtrlColumn MakeColumn(int id, const wchar_t* title, std::uint32_t width, std::uint32_t alignment,
                            const KezAD::ADTexterBase& texter)
{
    const SVListCtrlColumnADInfo text(texter, KezAD::GetGlobalDefaultNullTexter(), L"");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, title, width, alignment, /*removable=*/false, text, order, /*ownTextColor=*/false, 0,
                            /*ownBackgroundColor=*/false, 0, /*shadeAsSortColumn=*/false,
                            /*shadeAlternateRows=*/false, /*sortable=*/false);
}

std::wstring Upper(std::wstring text)
{
    KezUtilities::ToUpper(text);
    return text;
}

// Works in 64 bits because usual sizes overflow 32: 8192 MB times 1048576 is 8589934592 bytes. A
// negative count stays negative.
std::int64_t MegabytesToBytes(std::int64_t megabytes)
{
    return megabytes * (std::int64_t{1} << 20);
}

} // namespace

// ---- Rows

const CRowDeployAgentScheduleServerPrimaryKey::CKey& CRowDeployAgentScheduleServerPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

// Copies the entry first and then binds the columns, since these refer to the row's own copy and
// not to the caller's object.
CRowDeployAgentScheduleServerPrimaryKey::CRowDeployAgentScheduleServerPrimaryKey(const SDeployAgentServer& server)
    : m_server(server)
{
    SetColumnsFromServer();
}

CRowDeployAgentScheduleServerPrimaryKey::CRowDeployAgentScheduleServerPrimaryKey(
    const CRowDeployAgentScheduleServerPrimaryKey& other)
    : CRowSpecialized(other), m_server(other.m_server)
{
    // The copied columns still refer to the other row's entry.
    SetColumnsFromServer();
}

// Binds each column to the address of a member of this row, so a column shows whatever the member
// holds at the time. This is why each constructor, the copying one included, has to call it for
// its own object.
void CRowDeployAgentScheduleServerPrimaryKey::SetColumnsFromServer()
{
    // The port column is typed unsigned short while the entry keeps a wider number, so the column
    // needs a 16-bit member of its own to point to. It is a copy: a later change of
    // m_server.tcpPort would not reach it.
    m_usPort = static_cast<std::uint16_t>(m_server.tcpPort);
    SetOrAddHolder(eColNamingService, ADp<std::wstring>(&m_server.namingServiceHost));
    SetOrAddHolder(eColServerName, ADp<std::wstring>(&m_server.serverName));
    SetOrAddHolder(eColTCPPort, ADp<unsigned short>(&m_usPort));
    SetOrAddHolder(eColEntryStatus, ADp<std::int32_t>(&m_server.status));
}

// Sets the status but no color. A row that starts in a marked state needs a SetStatus call with
// applyColor as well, as AddChosenScheduleServer does.
CRowDeployAgentScheduleServer::CRowDeployAgentScheduleServer(const SDeployAgentServer& server, unsigned char status)
    : CRowDeployAgentScheduleServerPrimaryKey(server), m_ucStatus(status)
{
    SetOrAddHolder(eColStatus, ADp<unsigned char>(&m_ucStatus));
}

CRowDeployAgentScheduleServer::CRowDeployAgentScheduleServer(const CRowDeployAgentScheduleServer& other)
    : CRowDeployAgentScheduleServerPrimaryKey(other), CColorable(other), m_ucStatus(other.m_ucStatus)
{
    // The base constructor rebinds only its own columns. Without this line the status column of
    // the copy would still point into the row it was copied from.
    SetOrAddHolder(eColStatus, ADp<unsigned char>(&m_ucStatus));
}

CRowDeployAgentScheduleServer::~CRowDeployAgentScheduleServer() = default;

CRow* CRowDeployAgentScheduleServer::CreateNew() const
{
    return new CRowDeployAgentScheduleServer(StatisticsPage::EmptyServer(), eStatusInUse);
}

CRow* CRowDeployAgentScheduleServer::Clone() const
{
    return new CRowDeployAgentScheduleServer(*this);
}

// Returns whether the status differs from before, but applies the color regardless of that. A row
// built as "to be added" and then set to the same status returns false and still gets its
// background. Redrawing is left to the caller.
bool CRowDeployAgentScheduleServer::SetStatus(unsigned char status, bool applyColor)
{
    // Compared before the assignment, which would otherwise make the two equal in every case.
    const bool changed = m_ucStatus != status;
    m_ucStatus = status;
    if (applyColor) {
        if (status == eStatusToBeAdded)
            SetColor(CVListCtrlColor(kToBeAddedColor, true), 0, CVListCtrlColorInfo::kBackgroundColor);
        else if (status == eStatusToBeRemoved)
            SetColor(CVListCtrlColor(kToBeRemovedColor, true), 0, CVListCtrlColorInfo::kBackgroundColor);
        else if (status == eStatusInUse)
            RemoveColor(0, CVListCtrlColorInfo::kBackgroundColor);
    }
    return changed;
}

// Gives the text of the status column. An unknown status yields an empty text, and out is cleared
// so that nothing from an earlier call remains in it.
std::wstring& ADTexterDataScheduleServerStatus::GetText(std::wstring& out, const unsigned char& status) const
{
    switch (status) {
    case CScheduleServerRow::eStatusInUse:
        out = L"in use";
        break;
    case CScheduleServerRow::eStatusToBeAdded:
        out = L"to be added";
        break;
    case CScheduleServerRow::eStatusToBeRemoved:
        out = L"to be removed";
        break;
    default:
        out.clear();
        break;
    }
    return out;
}

// ---- Page

BEGIN_MESSAGE_MAP(CPropPageDeployAgentStatistics, CVPropPageBase)
ON_COMMAND(CPropPageDeployAgentStatistics::IDC_PB_ADD, &CPropPageDeployAgentStatistics::AddScheduleServer)
ON_COMMAND(CPropPageDeployAgentStatistics::ID_ADD, &CPropPageDeployAgentStatistics::AddScheduleServer)
ON_COMMAND(CPropPageDeployAgentStatistics::IDC_PB_REMOVE, &CPropPageDeployAgentStatistics::RemoveSelectedScheduleServer)
ON_COMMAND(CPropPageDeployAgentStatistics::ID_REMOVE_SELECTED,
           &CPropPageDeployAgentStatistics::RemoveSelectedScheduleServer)
ON_NOTIFY(CPropPageDeployAgentStatistics::ID_REMOVE_SELECTED, CPropPageDeployAgentStatistics::IDC_LC_SCHEDULERS,
          &CPropPageDeployAgentStatistics::OnDeleteKeyLcSchedulers)
ON_NOTIFY(LVN_ITEMCHANGED, CPropPageDeployAgentStatistics::IDC_LC_SCHEDULERS,
          &CPropPageDeployAgentStatistics::OnItemchangedLcSchedulers)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CPropPageDeployAgentStatistics::CPropPageDeployAgentStatistics(CPropSheetDeployAgent* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeployAgent>(pSheet, IDD)
{
    m_strCaption = L"Statistics";
    m_psp.hIcon = ::LoadIcon(kIcon);
    // The size in dialog units follows from the group boxes made in CreateControls, with a margin
    // of 6 on each side: 6 + 222 + 6 = 234 wide and 168 + 80 + 6 = 254 high. Moving the outer
    // boxes means changing these numbers too.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 234, 254);
}

CPropPageDeployAgentStatistics::~CPropPageDeployAgentStatistics() = default;

// The value that m_serverToAdd and m_serverToRemove are reset to when a change is undone or
// confirmed. Its status is 1, the same as NormalizedServer gives, so status does not set it apart
// from a real entry.
const SDeployAgentServer& CPropPageDeployAgentStatistics::EmptyServer()
{
    static const SDeployAgentServer s_empty{L"", L"", 0, 1};
    return s_empty;
}

// Brings an entry into the form in which the page stores and compares servers: host in upper case,
// status fixed at 1. Hosts "db1" and "DB1" thus give equal entries, while the case of the server
// name is kept. Rows and both pending entries hold this form, and FindRow expects it from its
// callers.
SDeployAgentServer CPropPageDeployAgentStatistics::NormalizedServer(const SDeployAgentServer& server)
{
    return {server.serverName, Upper(server.namingServiceHost), server.tcpPort, 1};
}

std::wstring CPropPageDeployAgentStatistics::DisplayName(const SDeployAgentServer& server)
{
    std::wstring text;
    CKezDbServerBase::BuildServerDisplayName(server.serverName, server.namingServiceHost, text, true);
    return text;
}

std::wstring CPropPageDeployAgentStatistics::RunningSinceText(std::int64_t uptime)
{
    // The uptime comes from a subtraction in MakeTexts and is negative when value2 exceeds value1.
    // The check also has to come before the cast below, which would turn -1 into a huge unsigned
    // duration.
    if (uptime < 0)
        return std::wstring(L"Running since: ") + kNA;
    return L"Running since: " + KezUtilities::FormatDuration(static_cast<std::uint64_t>(uptime), false, true);
}

std::wstring CPropPageDeployAgentStatistics::PercentText(double part, double total)
{
    // A total of 0 has no share to show.
    if (total == 0)
        return kNA;
    // Multiplying by 100.0 keeps the division in floating point: 50 of 200 gives 25, shown with
    // the precision of 2 passed here.
    return KezUtilities::FormatNumber(part * 100.0 / total, 2) + L" %";
}

// Computes all texts from the record and a given time without touching a window, so the result
// depends on the arguments alone. OnInitDialog passes the current time.
CPropPageDeployAgentStatistics::STexts
CPropPageDeployAgentStatistics::MakeTexts(const SDeployAgentStatistics& statistics, std::int64_t now)
{
    const SDeployAgentStatisticsGeneral& general = statistics.general;
    STexts texts;
    // The start in the console's clock: the agent's clock may differ.
    const std::int64_t started =
        now - static_cast<std::int64_t>(general.value1) + static_cast<std::int64_t>(general.value2);
    texts.startedAt = L"Started at: " + KezUtilities::FormatDateTime(started, true, true, false, L" ", L"", L"", true);
    texts.runningSince = RunningSinceText(now - started);
    texts.tasks = L"No. of tasks executed since start: " + KezUtilities::FormatNumber(general.tasksExecuted);
    // The amounts are multiplied by 1024 before formatting, so the record counts them in units of
    // 1024 bytes, unlike the memory and disk values, which are in megabytes.
    texts.succeeded = L"Successfully processed: " + KezUtilities::FormatNumber(general.filesSucceeded) +
                      L" files with " + KezUtilities::FormatByteSize(general.amountSucceeded * 1024);
    texts.failed = L"Unsuccessfully processed: " + KezUtilities::FormatNumber(general.filesFailed) + L" files with " +
                   KezUtilities::FormatByteSize(general.amountFailed * 1024);

    const auto& memory = statistics.health.memory;
    const auto memTotal = static_cast<std::uint32_t>(memory.value2);
    const auto memFree = static_cast<std::uint32_t>(memory.value3);
    texts.memTotal = KezUtilities::FormatByteSize(MegabytesToBytes(memTotal));
    texts.memFree = KezUtilities::FormatByteSize(MegabytesToBytes(memFree));
    // The subtraction is unsigned and its result is read as signed: 100 total and 150 free give
    // -50 and not a number near four billion.
    texts.memUsed = KezUtilities::FormatByteSize(MegabytesToBytes(static_cast<std::int32_t>(memTotal - memFree)));
    // Memory shows the used share, disk the free share. The total becomes a double before the
    // subtraction, so no unsigned wrap can occur: 16000 total with 4000 free gives 12000 of 16000,
    // which is 75 percent.
    texts.memUsedPercent = PercentText(static_cast<double>(memTotal) - memFree, memTotal);

    const auto& disk = statistics.health.diskSpace;
    const auto diskTotal = static_cast<std::uint32_t>(disk.value2);
    const auto diskFree = static_cast<std::uint32_t>(disk.value3);
    texts.diskTotal = KezUtilities::FormatByteSize(MegabytesToBytes(diskTotal));
    texts.diskUsed = KezUtilities::FormatByteSize(MegabytesToBytes(static_cast<std::int32_t>(diskTotal - diskFree)));
    texts.diskFree = KezUtilities::FormatByteSize(MegabytesToBytes(diskFree));
    texts.diskFreePercent = PercentText(diskFree, diskTotal);
    return texts;
}

// Creates the controls in code, with positions and sizes in dialog units. The texts given here for
// the statistics are placeholders that OnInitDialog overwrites.
void CPropPageDeployAgentStatistics::CreateControls()
{
    constexpr DWORD kPush = WS_TABSTOP;
    constexpr DWORD kValue = SS_LEFT | SS_SUNKEN;
    // With LVS_OWNERDATA the window stores no items of its own: it asks for the contents of the
    // rows it draws and has to be told their number through SetItemCount.
    constexpr DWORD kList = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    CreatePageControl(m_gbGeneral, *this, L"Button", L"General", 0, IDC_GB_GENERAL, 6, 6, 222, 37);
    CreatePageControl(m_stStartedAt, *this, L"Static", L"Started at:", SS_LEFT, IDC_ST_STARTED_AT, 12, 18, 210, 8);
    CreatePageControl(m_stRunningSince, *this, L"Static", L"Running since:", SS_LEFT, IDC_ST_RUNNING_SINCE, 12, 30, 210,
                      8);
    CreatePageControl(m_gbTasks, *this, L"Button", L"Tasks", 0, IDC_GB_TASKS, 6, 48, 222, 48);
    CreatePageControl(m_stTasks, *this, L"Static", L"No. of tasks triggered since start:", SS_LEFT, IDC_ST_TASKS, 12,
                      60, 210, 8);
    CreatePageControl(m_stSucceeded, *this, L"Static", L"Successfully transferred:", SS_LEFT, IDC_ST_SUCCEEDED, 12, 72,
                      210, 8);
    CreatePageControl(m_stFailed, *this, L"Static", L"Unsuccessfully transferred:", SS_LEFT, IDC_ST_FAILED, 12, 84, 210,
                      8);
    CreatePageControl(m_gbMemory, *this, L"Button", L"Memory", 0, IDC_GB_MEMORY, 6, 102, 102, 60);
    CreatePageControl(m_gbDisk, *this, L"Button", L"Disk", 0, IDC_GB_DISK, 126, 102, 102, 60);
    // The two orders differ: memory lists free before used, disk used before free. The pointer
    // arrays in OnInitDialog must follow the same orders, or values end up beside the wrong
    // labels.
    static constexpr const wchar_t* kMemLabels[] = {L"Total:", L"Free:", L"Used:", L"Used %:"};
    static constexpr const wchar_t* kDiskLabels[] = {L"Total:", L"Used:", L"Free:", L"Free %:"};
    for (int i = 0; i < 4; ++i) {
        const int y = 114 + 12 * i;
        CreatePageControl(m_stMemLabels[i], *this, L"Static", kMemLabels[i], SS_LEFT,
                          static_cast<UINT>(IDC_ST_MEM_TOTAL + i), 12, y, 30, 8);
        CreatePageControl(m_stMemValues[i], *this, L"Static", kNA, kValue,
                          static_cast<UINT>(IDC_ST_MEM_TOTAL_VALUE + i), 54, y, 48, 8);
        CreatePageControl(m_stDiskLabels[i], *this, L"Static", kDiskLabels[i], SS_LEFT,
                          static_cast<UINT>(IDC_ST_DISK_TOTAL + i), 132, y, 30, 8);
        CreatePageControl(m_stDiskValues[i], *this, L"Static", kNA, kValue,
                          static_cast<UINT>(IDC_ST_DISK_TOTAL_VALUE + i), 174, y, 48, 8);
    }
    CreatePageControl(m_gbServers, *this, L"Button", L"Kez Quozens currently in use", 0, IDC_GB_SERVERS, 6, 168, 222,
                      80);
    CreatePageControl(m_lcSchedulers, *this, L"SysListView32", L"", kList, IDC_LC_SCHEDULERS, 12, 180, 210, 48);
    CreatePageControl(m_pbRemove, *this, L"Button", L"Remove", kPush, IDC_PB_REMOVE, 132, 232, 48, 12);
    CreatePageControl(m_pbAdd, *this, L"Button", L"Add...", kPush, IDC_PB_ADD, 186, 232, 36, 12);
}

void CPropPageDeployAgentStatistics::DefineColumns()
{
    using Row = CRowDeployAgentScheduleServerPrimaryKey;
    // Static, so that the texters live on after this method returns, however long the columns
    // refer to them.
    static const ADTexter<unsigned char, ADTexterDataScheduleServerStatus> s_statusTexter;
    static const ADTexter<unsigned short, ADTexterDataPlainPort> s_portTexter;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    m_lcSchedulers.SetExtendedStyle(m_lcSchedulers.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_lcSchedulers.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // Rows keep the order in which they were added. AddChosenScheduleServer relies on this when it
    // selects the last row as the new one.
    m_lcSchedulers.SetSortOnHeaderClick(false);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(Row::eColServerName, MakeColumn(Row::eColServerName, L"Server", 70, left, plain));
    columns.emplace_back(Row::eColNamingService,
                         MakeColumn(Row::eColNamingService, L"NamingService", 122, left, plain));
    columns.emplace_back(CScheduleServerRow::eColStatus,
                         MakeColumn(CScheduleServerRow::eColStatus, L"Status", 82, left, s_statusTexter));
    columns.emplace_back(Row::eColTCPPort, MakeColumn(Row::eColTCPPort, L"TCP port", 54, right, s_portTexter));
    m_lcSchedulers.SetColumns(columns);
    m_lcSchedulers.DisplayAllColumns();
}

BOOL CPropPageDeployAgentStatistics::OnInitDialog()
{
    // The controls have to exist before the base class initializes the page and before the anchors
    // and texts below refer to them.
    CreateControls();
    CVPropPageBase::OnInitDialog();

    // One time value serves all texts, so the start and the running time shown belong to the same
    // moment.
    const STexts texts = MakeTexts(m_statistics, static_cast<std::int64_t>(std::time(nullptr)));
    m_stStartedAt.SetWindowText(texts.startedAt.c_str());
    m_stRunningSince.SetWindowText(texts.runningSince.c_str());
    m_stTasks.SetWindowText(texts.tasks.c_str());
    m_stSucceeded.SetWindowText(texts.succeeded.c_str());
    m_stFailed.SetWindowText(texts.failed.c_str());
    const std::wstring* memory[] = {&texts.memTotal, &texts.memFree, &texts.memUsed, &texts.memUsedPercent};
    const std::wstring* disk[] = {&texts.diskTotal, &texts.diskUsed, &texts.diskFree, &texts.diskFreePercent};
    for (int i = 0; i < 4; ++i) {
        m_stMemValues[i].SetWindowText(memory[i]->c_str());
        m_stDiskValues[i].SetWindowText(disk[i]->c_str());
    }

    AddAnchor(IDC_GB_GENERAL, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_TASKS, TOP_LEFT, TOP_RIGHT);
    for (UINT id : {IDC_ST_STARTED_AT, IDC_ST_RUNNING_SINCE, IDC_ST_TASKS, IDC_ST_SUCCEEDED, IDC_ST_FAILED})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    // The memory and disk boxes share the width: one stretches to the center, the other starts
    // there. Their labels keep their size, and the value boxes take up the extra width.
    AddAnchor(IDC_GB_MEMORY, TOP_LEFT, TOP_CENTER);
    AddAnchor(IDC_GB_DISK, TOP_CENTER, TOP_RIGHT);
    for (UINT i = 0; i < 4; ++i) {
        AddAnchor(IDC_ST_MEM_TOTAL + i, TOP_LEFT);
        AddAnchor(IDC_ST_MEM_TOTAL_VALUE + i, TOP_LEFT, TOP_CENTER);
        AddAnchor(IDC_ST_DISK_TOTAL + i, TOP_CENTER);
        AddAnchor(IDC_ST_DISK_TOTAL_VALUE + i, TOP_CENTER, TOP_RIGHT);
    }
    AddAnchor(IDC_GB_SERVERS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_LC_SCHEDULERS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_REMOVE, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_ADD, BOTTOM_RIGHT);

    DefineColumns();
    // Without a known agent version the list is not asked to report the Delete key, in line with
    // IsEditable, which is false in that case.
    if (Sheet().IsAgentVersionKnown())
        m_lcSchedulers.SetNotifyDeleteKey(ID_REMOVE_SELECTED);
    // Servers from the statistics start as "in use" and are normalized first, so that later
    // lookups match them.
    for (const SDeployAgentServer& server : m_statistics.general.servers) {
        auto* row = new CScheduleServerRow(NormalizedServer(server), CScheduleServerRow::eStatusInUse);
        // A row belongs to the list only once AddRow has accepted it; a refused one has to be
        // deleted here.
        if (!m_lcSchedulers.AddRow(row, false))
            delete row;
    }
    // The rows were added with false as the second argument, and the list window gets its item
    // count once, after the loop.
    m_lcSchedulers.SetItemCount(static_cast<int>(m_lcSchedulers.GetRowCount()));

    // Nothing is selected yet. OnItemchangedLcSchedulers enables the button when a selection
    // allows it.
    m_pbRemove.EnableWindow(FALSE);
    m_pbAdd.EnableWindow(IsEditable() ? TRUE : FALSE);
    return 1;
}

void CPropPageDeployAgentStatistics::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBase::DoDataExchange(pDX);
}

// Tells whether the list may be edited, without showing a message. It turns false for good once
// IsScheduleServerEditingBlocked has found the agent's version unsuitable.
bool CPropPageDeployAgentStatistics::IsEditable() const
{
    const CPropSheetDeployAgent& sheet = Sheet();
    return !m_bEditingBlocked && sheet.IsAgentVersionKnown() && sheet.CanSwitchToViewMode() && sheet.IsEditable();
}

// Checks the agent's version when the user tries to edit. The first refusal shows a message,
// disables both buttons and is remembered, so later calls return true silently. A positive answer
// is not stored; the check runs again on the next call.
bool CPropPageDeployAgentStatistics::IsScheduleServerEditingBlocked()
{
    if (m_bEditingBlocked)
        return true;
    SDeployAgentFeatureCheck check;
    if (IsDeployAgentFeatureSupported(Sheet().GetAgentVersion(), kFeatureScheduleServers, &check))
        return false;
    m_bEditingBlocked = true;
    // The refusal may come from either end of the supported range. An agent above the maximum is
    // told "or smaller" with the highest version, otherwise "or higher" with the lowest.
    const bool maximum = check.m_uiResult == SDeployAgentFeatureCheck::eAgentNewerThanMaximum;
    const DBVERSION& limit = maximum ? check.m_versionMax : check.m_versionMin;
    const std::string version = limit.ToString(true);
    // The version text is narrow and is widened character by character, which is enough for plain
    // ASCII text such as digits and dots.
    const std::wstring message = L"Sorry,\nbut a deploy agent must be of version " +
                                 std::wstring(version.begin(), version.end()) + L" or " +
                                 (maximum ? L"smaller" : L"higher") +
                                 L" to be able to add or remove a Kez Quozen.\nIf you want or need to do so please "
                                 L"upgrade this deploy agent.";
    AfxMessageBox(message.c_str(), MB_OK);
    // The check can run before the page has a window, and then there are no buttons to disable.
    if (GetSafeHwnd() != nullptr) {
        m_pbRemove.EnableWindow(FALSE);
        m_pbAdd.EnableWindow(FALSE);
    }
    return true;
}

// Searches with a temporary row, because the list compares rows with rows. The match uses the
// primary key, so the status given to the probe is of no importance. The result points to the
// list's own row, or is null when there is no match; the entry passed in must be normalized.
CRowDeployAgentScheduleServer* CPropPageDeployAgentStatistics::FindRow(const SDeployAgentServer& server) const
{
    const CScheduleServerRow probe(server, CScheduleServerRow::eStatusInUse);
    return dynamic_cast<CScheduleServerRow*>(
        m_lcSchedulers.FindMatchingRowByKey(probe, CRowDeployAgentScheduleServerPrimaryKey::GetKey()));
}

// Returns the row only if exactly one is selected. Null covers both none and several, and the
// optional count lets a caller tell these apart, as RemoveSelectedScheduleServer does for its
// message.
CRowDeployAgentScheduleServer* CPropPageDeployAgentStatistics::SelectedRow(std::size_t* count) const
{
    const UINT selected = m_lcSchedulers.GetSelectedCount();
    if (count != nullptr)
        *count = selected;
    if (selected != 1)
        return nullptr;
    const int item = m_lcSchedulers.GetNextItem(-1, LVNI_SELECTED);
    return item < 0 ? nullptr
                    : dynamic_cast<CScheduleServerRow*>(m_lcSchedulers.GetRowAt(static_cast<std::uint64_t>(item)));
}

// Needed after SetStatus, which changes the row's data but does not repaint it. A row that is not
// in the list is ignored.
void CPropPageDeployAgentStatistics::RedrawRow(const CRowDeployAgentScheduleServer& row)
{
    std::uint64_t index = 0;
    if (m_lcSchedulers.FindRowIndexByPointer(&row, index))
        m_lcSchedulers.RedrawItems(static_cast<int>(index), static_cast<int>(index));
}

// The reference must not be used after this call. Callers that still need the entry take it from
// elsewhere, such as m_serverToRemove.
void CPropPageDeployAgentStatistics::DeleteRow(const CRowDeployAgentScheduleServer& row)
{
    m_lcSchedulers.DeleteRowByPointer(&row);
}

void CPropPageDeployAgentStatistics::UpdateModifiedMark()
{
    SetModified(HasScheduleServerToAdd() || HasScheduleServerToRemove() ? TRUE : FALSE);
}

// Offers the logged-in servers that the agent does not use yet and passes the chosen one to
// AddChosenScheduleServer. One addition can be pending at a time, so a second is refused until the
// first is applied or undone.
void CPropPageDeployAgentStatistics::AddScheduleServer()
{
    if (IsScheduleServerEditingBlocked())
        return;
    if (HasScheduleServerToAdd()) {
        AfxMessageBox(L"Sorry,\nbut you may not add another Kez Quozen at this time.\nIf you need to do so, please "
                      L"press 'Apply' first.",
                      MB_OK);
        return;
    }
    std::set<CKezDbServer*> candidates;
    {
        // The lock covers only the walk through the server table. The block ends before any
        // message box or the selection dialog opens, so the table is not locked while the user
        // decides.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        const CKezDbServersNoTS& table = CKezDbServers::GetTable();
        std::set<std::uint16_t> ids;
        table.GetServerIndexes(ids, 0);
        for (const std::uint16_t id : ids) {
            CKezDbServer* server = table.GetSlot(id);
            if (server == nullptr)
                continue;
            std::uint32_t port = server->GetActualPortNumber();
            // A redirected server is known by its partner's naming service port. The same choice
            // is made again after the dialog, so that the entry tested here and the one added
            // agree.
            if (server->IsRedirectedToDeployPartner())
                port = server->GetDeployPartnerInfo().namingServicePort;
            const SDeployAgentServer entry{server->GetServerName(), Upper(server->GetHost()), port, 1};
            const CScheduleServerRow* row = FindRow(entry);
            // A server already marked for removal is offered again, because choosing it is a way
            // to undo the removal.
            if (row == nullptr || row->GetStatus() == CScheduleServerRow::eStatusToBeRemoved)
                candidates.insert(server);
        }
    }
    if (candidates.empty()) {
        AfxMessageBox(L"Sorry,\nbut you are not logged into any Kez Quozen that could be added.", MB_OK);
        return;
    }
    CVQZServerSelectionDlg picker(&candidates, false, this);
    picker.m_strCaptionText = L"Select Kez Quozen to add";
    if (picker.DoModal() != IDOK || picker.GetResult() == nullptr)
        return;
    // The dialog returns a name, and the server is looked up again by it, since it may have gone
    // while the dialog was open.
    CKezDbServer* server = CKezDbServers::Instance()->GetServerByName(*picker.GetResult());
    if (server == nullptr) {
        AfxMessageBox(L"Sorry,\nthe selected Kez Quozen is not available anymore and thus cannot be added.", MB_OK);
        return;
    }
    std::uint32_t port = server->GetActualPortNumber();
    if (server->IsRedirectedToDeployPartner())
        port = server->GetDeployPartnerInfo().namingServicePort;
    // The host is passed as it is; AddChosenScheduleServer puts it into upper case.
    AddChosenScheduleServer({server->GetServerName(), server->GetHost(), port, 1});
}

// Marks a server for addition, or takes back its pending removal. Returns false when the server is
// already listed or the list refuses the row; the pending fields are then unchanged.
bool CPropPageDeployAgentStatistics::AddChosenScheduleServer(const SDeployAgentServer& chosen)
{
    const SDeployAgentServer entry = NormalizedServer(chosen);
    if (entry == m_serverToRemove) {
        // Adding the server marked for removal undoes the removal.
        if (CScheduleServerRow* row = FindRow(entry)) {
            row->SetStatus(CScheduleServerRow::eStatusInUse, true);
            RedrawRow(*row);
        }
        m_serverToRemove = EmptyServer();
        m_pbRemove.SetWindowText(L"Remove");
        SetModified(HasScheduleServerToAdd() ? TRUE : FALSE);
        return true;
    }
    if (FindRow(entry) != nullptr)
        return false;
    auto* row = new CScheduleServerRow(entry, CScheduleServerRow::eStatusToBeAdded);
    // The constructor sets the status without a color, so this call is there for the background.
    row->SetStatus(CScheduleServerRow::eStatusToBeAdded, true);
    if (!m_lcSchedulers.AddRow(row)) {
        delete row;
        return false;
    }
    // Clears the old selection so that the new row is the only one selected and SelectedRow can
    // return it.
    m_lcSchedulers.DeselectAllRows();
    m_lcSchedulers.SelectRowAt(m_lcSchedulers.GetRowCount() - 1, true, true);
    // Stays disabled until the addition is undone or confirmed, since m_serverToAdd holds a single
    // entry.
    m_pbAdd.EnableWindow(FALSE);
    m_serverToAdd = entry;
    SetModified(TRUE);
    return true;
}

// Serves the button, the menu command and the Delete key. For a row with a pending change it acts
// as undo; for a row in use it marks the removal. Exactly one row must be selected.
void CPropPageDeployAgentStatistics::RemoveSelectedScheduleServer()
{
    // The selection is tested first, so that pressing Delete with nothing selected does not bring
    // up the version message.
    if (m_lcSchedulers.GetSelectedCount() == 0 || IsScheduleServerEditingBlocked())
        return;
    std::size_t count = 0;
    CScheduleServerRow* row = SelectedRow(&count);
    if (count >= 2) {
        AfxMessageBox(L"Sorry,\nbut you may only remove a single Kez Quozen at a time.", MB_OK);
        return;
    }
    if (row == nullptr)
        return;
    if (row->GetStatus() == CScheduleServerRow::eStatusToBeAdded ||
        row->GetStatus() == CScheduleServerRow::eStatusToBeRemoved) {
        UndoScheduleServerChange(*row);
        return;
    }
    const SDeployAgentServer entry = row->GetServer();
    // m_serverToRemove holds a single entry, so marking a second server would lose the first.
    if (HasScheduleServerToRemove()) {
        if (entry == m_serverToRemove) {
            AfxMessageBox((L"Sorry,\nbut you did already remove the Kez Quozen '" + DisplayName(entry) + L"'.").c_str(),
                          MB_OK);
            return;
        }
        if (!(entry == m_serverToAdd)) {
            AfxMessageBox(L"Sorry,\nbut you may not remove another Kez Quozen at this time.\nIf you need to do so, "
                          L"please press 'Apply' first.",
                          MB_OK);
            return;
        }
    }
    if (entry == m_serverToAdd) {
        m_serverToAdd = EmptyServer();
        DeleteRow(*row);
        SetModified(HasScheduleServerToRemove() ? TRUE : FALSE);
        return;
    }
    m_serverToRemove = entry;
    // The row stays in the list with its mark, so the removal can still be undone;
    // OnScheduleServerRemoved deletes it after confirmation.
    row->SetStatus(CScheduleServerRow::eStatusToBeRemoved, true);
    RedrawRow(*row);
    m_pbRemove.SetWindowText(L"Undo remove");
    SetModified(TRUE);
}

// Takes back the pending change of one row. A removal only loses its mark and the row stays
// selected, so the button returns to "Remove". An addition deletes the row, which ends the
// selection, so Remove is disabled and Add enabled again. For a row in use only the modified mark
// is refreshed.
void CPropPageDeployAgentStatistics::UndoScheduleServerChange(CRowDeployAgentScheduleServer& row)
{
    if (row.GetStatus() == CScheduleServerRow::eStatusToBeRemoved) {
        row.SetStatus(CScheduleServerRow::eStatusInUse, true);
        RedrawRow(row);
        m_pbRemove.SetWindowText(L"Remove");
        m_serverToRemove = EmptyServer();
    } else if (row.GetStatus() == CScheduleServerRow::eStatusToBeAdded) {
        // The row is found through m_serverToAdd; with one pending addition at a time this is the
        // row passed in.
        if (CScheduleServerRow* added = FindRow(m_serverToAdd)) {
            DeleteRow(*added);
            m_pbRemove.SetWindowText(L"Remove");
            m_pbRemove.EnableWindow(FALSE);
            m_pbAdd.EnableWindow(TRUE);
            m_serverToAdd = EmptyServer();
        }
    }
    UpdateModifiedMark();
}

// Undoes the change of the selected row, not the latest change. With no row or several selected
// nothing happens.
void CPropPageDeployAgentStatistics::UndoSelectedScheduleServerChange()
{
    if (CScheduleServerRow* row = SelectedRow())
        UndoScheduleServerChange(*row);
}

// Turns the pending addition into a normal entry. The row is looked up before m_serverToAdd is
// reset, because that field is the search key; if no row matches, the page stays as it is.
void CPropPageDeployAgentStatistics::OnScheduleServerAdded()
{
    CScheduleServerRow* row = FindRow(m_serverToAdd);
    if (row == nullptr)
        return;
    row->SetStatus(CScheduleServerRow::eStatusInUse, true);
    RedrawRow(*row);
    m_serverToAdd = EmptyServer();
    m_pbRemove.SetWindowText(L"Remove");
    m_pbAdd.EnableWindow(TRUE);
    UpdateModifiedMark();
}

// Completes a pending removal by deleting its row. m_serverToRemove is the search key, so it is
// reset only after the lookup.
void CPropPageDeployAgentStatistics::OnScheduleServerRemoved()
{
    CScheduleServerRow* row = FindRow(m_serverToRemove);
    if (row == nullptr)
        return;
    DeleteRow(*row);
    m_bForcedRemove = false;
    m_serverToRemove = EmptyServer();
    m_pbRemove.SetWindowText(L"Remove");
    // The selection may have changed since the removal was marked, so the button follows what is
    // selected after the deletion.
    m_pbRemove.EnableWindow(m_lcSchedulers.GetSelectedCount() == 1 ? TRUE : FALSE);
    UpdateModifiedMark();
}

// Sets the button's text and state from the selected row. If A is marked for removal, selecting A
// offers "Undo remove", while selecting B, which is in use, shows a disabled "Remove" until A is
// applied or undone.
void CPropPageDeployAgentStatistics::UpdateRemoveButton()
{
    std::size_t count = 0;
    const CScheduleServerRow* row = SelectedRow(&count);
    if (row == nullptr) {
        m_pbRemove.SetWindowText(L"Remove");
        m_pbRemove.EnableWindow(FALSE);
        return;
    }
    switch (row->GetStatus()) {
    case CScheduleServerRow::eStatusToBeAdded:
        m_pbRemove.SetWindowText(L"Undo add");
        m_pbRemove.EnableWindow(TRUE);
        break;
    case CScheduleServerRow::eStatusToBeRemoved:
        m_pbRemove.SetWindowText(L"Undo remove");
        m_pbRemove.EnableWindow(TRUE);
        break;
    default:
        m_pbRemove.SetWindowText(L"Remove");
        m_pbRemove.EnableWindow(HasScheduleServerToRemove() ? FALSE : TRUE);
        break;
    }
}

void CPropPageDeployAgentStatistics::OnItemchangedLcSchedulers(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The list also reports changes other than of item state; only those with LVIF_STATE can mean
    // a new selection. On a page that cannot be edited the button keeps its state.
    if (change == nullptr || (change->uChanged & LVIF_STATE) == 0 || !IsEditable())
        return;
    UpdateRemoveButton();
}

void CPropPageDeployAgentStatistics::OnDeleteKeyLcSchedulers(NMHDR*, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    RemoveSelectedScheduleServer();
}

// Applies the same rules as UpdateRemoveButton to the context menu, and names the server in the
// undo texts. Remove is gray without a single selected row, and for a row in use while another
// removal is pending.
CPropPageDeployAgentStatistics::SMenuState CPropPageDeployAgentStatistics::GetMenuState() const
{
    SMenuState state;
    state.removeText = L"&Remove selected\tDel";
    std::size_t count = 0;
    const CScheduleServerRow* row = SelectedRow(&count);
    if (row != nullptr) {
        if (row->GetStatus() == CScheduleServerRow::eStatusToBeAdded)
            state.removeText = L"Undo add '" + DisplayName(row->GetServer()) + L"'\tCtrl+Z";
        else if (row->GetStatus() == CScheduleServerRow::eStatusToBeRemoved)
            state.removeText = L"Undo remove '" + DisplayName(row->GetServer()) + L"'\tCtrl+Z";
    }
    state.removeGrayed =
        row == nullptr || (row->GetStatus() == CScheduleServerRow::eStatusInUse && HasScheduleServerToRemove());
    state.addGrayed = HasScheduleServerToAdd();
    return state;
}

void CPropPageDeployAgentStatistics::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != m_lcSchedulers.GetSafeHwnd() || !IsEditable())
        return;
    // Windows passes -1, -1 when the menu is opened from the keyboard. It then appears just below
    // the selected row, which is scrolled into view first, or below the header when no row is
    // selected.
    if (point.x == -1 && point.y == -1) {
        CRect rect;
        const int item = m_lcSchedulers.GetNextItem(-1, LVNI_SELECTED);
        if (item >= 0) {
            m_lcSchedulers.EnsureVisible(item, FALSE);
            m_lcSchedulers.GetItemRect(item, &rect, LVIR_LABEL);
        } else if (CHeaderCtrl* header = m_lcSchedulers.GetHeaderCtrl()) {
            header->GetClientRect(&rect);
        }
        point = CPoint(4, rect.bottom + 4);
        m_lcSchedulers.ClientToScreen(&point);
    } else if (CHeaderCtrl* header = m_lcSchedulers.GetHeaderCtrl()) {
        CRect headerRect;
        // A right click on the header is left without this menu, since its commands concern rows.
        // Both rectangle and point are in screen coordinates.
        header->GetWindowRect(&headerRect);
        if (headerRect.PtInRect(point))
            return;
    }
    const SMenuState state = GetMenuState();
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The command ids are the ones in the message map, so a menu choice runs the same handlers as
    // the buttons.
    menu.AppendMenu(MF_STRING | (state.removeGrayed ? MF_GRAYED : 0), ID_REMOVE_SELECTED, state.removeText.c_str());
    menu.AppendMenu(MF_STRING | (state.addGrayed ? MF_GRAYED : 0), ID_ADD, L"&Add...\tCtrl+1");
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Handles the shortcuts shown in the context menu before the focused control gets the key. Ctrl
// has to be down without Shift or Alt, and the sheet must be editable.
BOOL CPropPageDeployAgentStatistics::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && IsDown(VK_CONTROL) && !IsDown(VK_SHIFT) && !IsDown(VK_MENU) &&
        Sheet().CanSwitchToViewMode() && Sheet().IsEditable()) {
        // 0x31 is the key code of 1 and 0x5A that of Z. Returning TRUE marks the key as handled,
        // so it goes no further.
        if (pMsg->wParam == 0x31) {
            AddScheduleServer();
            return TRUE;
        }
        if (pMsg->wParam == 0x5A) {
            UndoSelectedScheduleServerChange();
            return TRUE;
        }
    }
    return CVPropPageBase::PreTranslateMessage(pMsg);
}
