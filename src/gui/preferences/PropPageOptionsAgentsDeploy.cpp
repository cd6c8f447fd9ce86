/*
 * Runs the preferences page for finding deploy agents: the UDP ports to search, a receive timeout,
 * two intervals and a hand-kept agent list. Edits go into the working copy m_options, which
 * OnApply hands to the options manager if it differs from the stored options. The first
 * OnSetActive fills the controls; after that the handlers carry changes back into m_options and
 * refresh buttons and modified flag. Adding, removing or moving entries ends in a ReactOn...Change
 * method, which rebuilds the matching vector from the rows. Agent rows come from the options
 * sheet, so agent changes go to it too.
 */
#include "gui/preferences/PropPageOptionsAgentsDeploy.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADUShort.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/preferences/DeployAgentSearchAgain.h"
#include "gui/preferences/DlgAgent.h"
#include "gui/preferences/ListButtons.h"
#include "gui/preferences/OptionsPageHelpers.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/preferences/RowAgent.h"

#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <cwctype>
#include <set>

namespace {

using kez::preferences::CreatePageControl;
using Deploy = COptionsAgentsDeploy;

// Gives a reference to the manager's own options, not a copy. The page reads and compares through
// it; changes are handed over in OnApply with SetOptionsAgentsDeploy.
COptionsAgentsDeploy& StoredOptions()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
}

// The leading digits of the text; none give 0, more than fit give the largest value.
unsigned long long LeadingNumber(const std::wstring& text)
{
    unsigned long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<unsigned>(c - L'0');
        // Stopping here keeps the 64-bit value from overflowing on long input. The result is one
        // above the 32-bit maximum, so it fails every upper bound checked on this page:
        // "4294967296" and a string of thirty nines both give 4294967296, while "12a3" gives 12.
        if (value > 0xFFFFFFFFull)
            return 0x100000000ull;
    }
    return value;
}

// Lower-cases character by character, so two addresses that differ just in case compare equal in
// IsAgentListed. The result is for comparing, not for display.
std::wstring Folded(const std::wstring& text)
{
    std::wstring folded = text;
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

// A port as plain decimal digits, without grouping.
struct ADTexterDataDecimalPort
{
    std::wstring& GetText(std::wstring& out, const unsigned short& port) const
    {
        out = std::to_wstring(port);
        return out;
    }
};

// The transfer blocks of an agent as the size of its buffer.
struct ADTexterDataTransferSizeInKBOrMBFromSizeInBytes
{
    std::wstring& GetText(std::wstring& out, const unsigned int& blocks) const
    {
        // The cast comes before the multiplication, so the product is computed in 64 bits and a
        // large block count does not wrap.
        out = KezUtilities::FormatByteSize(static_cast<std::int64_t>(blocks) * CVAgent::kTransferBlockBytes);
        return out;
    }
};

// Builds a column that can be neither removed nor sorted. The order of the rows is data here: the
// move buttons change it and the vectors in m_options keep it, so sorting by a column would
// destroy what the user arranged.
SVListCtrlColumn MakeColumn(int id, const wchar_t* title, std::uint32_t width, std::uint32_t alignment,
                            const KezAD::ADTexterBase& texter)
{
    const SVListCtrlColumnADInfo text(texter, KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, title, width, alignment, /*removable=*/false, text, order, /*ownTextColor=*/false, 0,
                            /*ownBackgroundColor=*/false, 0, /*shadeAsSortColumn=*/false,
                            /*shadeAlternateRows=*/false, /*sortable=*/false);
}

// Qt may give the focus to an inner widget of a control, such as the viewport of a list, so a
// focused descendant counts as well. False when the control has no widget yet or nothing in the
// application has the focus.
bool HasFocus(const CWnd& control)
{
    QWidget* widget = control.GetWidget();
    QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

// Reports a state that the page's own logic rules out, such as a row without a port or a row of
// the wrong type. Callers then leave their work undone.
void ReportInvalidCase()
{
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid case value", true);
}

} // namespace

// Edits report through EN_CHANGE, buttons through their command, lists through notifications. The
// ports list has no double-click entry because a port cannot be modified, just removed and added
// again.
BEGIN_MESSAGE_MAP(CPropPageOptionsAgentsDeploy, CPropPageOptionsBase)
ON_CONTROL(EN_CHANGE, CPropPageOptionsAgentsDeploy::IDC_ED_UDP_PORT, &CPropPageOptionsAgentsDeploy::OnEnChangeEdUDPPort)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_UDP_PORT_ADD, &CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortAdd)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_UDP_PORTS_REMOVE,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsRemove)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_UDP_PORTS_UP,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveUp)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_UDP_PORTS_TOP,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveToTop)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_UDP_PORTS_DOWN,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveDown)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_UDP_PORTS_BOTTOM,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveToBottom)
ON_NOTIFY(NM_CLICK, CPropPageOptionsAgentsDeploy::IDC_LC_UDP_PORTS, &CPropPageOptionsAgentsDeploy::OnClickLcUDPPorts)
ON_NOTIFY(NM_RCLICK, CPropPageOptionsAgentsDeploy::IDC_LC_UDP_PORTS, &CPropPageOptionsAgentsDeploy::OnRclickLcUDPPorts)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENT_ADD, &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentAdd)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENT_MODIFY,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentModify)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENTS_REMOVE,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsRemove)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENTS_UP,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveUp)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENTS_TOP,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveToTop)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENTS_DOWN,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveDown)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_AGENTS_BOTTOM,
           &CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveToBottom)
ON_NOTIFY(NM_CLICK, CPropPageOptionsAgentsDeploy::IDC_LC_AGENTS, &CPropPageOptionsAgentsDeploy::OnClickLcDeployAgents)
ON_NOTIFY(NM_DBLCLK, CPropPageOptionsAgentsDeploy::IDC_LC_AGENTS, &CPropPageOptionsAgentsDeploy::OnDblclkLcDeployAgents)
ON_NOTIFY(NM_RCLICK, CPropPageOptionsAgentsDeploy::IDC_LC_AGENTS, &CPropPageOptionsAgentsDeploy::OnRclickLcDeployAgents)
ON_CONTROL(EN_CHANGE, CPropPageOptionsAgentsDeploy::IDC_ED_UDP_RECEIVE_TIMEOUT,
           &CPropPageOptionsAgentsDeploy::OnEnChangeEdUDPReceiveTimeout)
ON_CONTROL(EN_CHANGE, CPropPageOptionsAgentsDeploy::IDC_ED_INTERVAL_RUNNING_TASKS,
           &CPropPageOptionsAgentsDeploy::OnEnChangeEdIntervalRunningTasks)
ON_CONTROL(EN_CHANGE, CPropPageOptionsAgentsDeploy::IDC_ED_INTERVAL_LOST_AGENTS,
           &CPropPageOptionsAgentsDeploy::OnEnChangeEdIntervalLostAgents)
ON_COMMAND(CPropPageOptionsAgentsDeploy::IDC_PB_SET_DEFAULTS, &CPropPageOptionsAgentsDeploy::OnBnClickedPbSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsAgentsDeploy::CPropPageOptionsAgentsDeploy()
    : CPropPageOptionsBase(IDD, L"Agents::Deploy", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    // The page size in dialog units has to hold the layout in CreateControls: the group boxes end
    // at 7 + 302 = 309 of 316 across, and the lowest button ends at 247 + 14 = 261 of 264 down.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 316, 264);
}

CPropPageOptionsAgentsDeploy::~CPropPageOptionsAgentsDeploy() = default;

// Creates the controls at fixed dialog-unit positions, which stand in for a dialog template. The
// IDs given here are the ones the message map, the anchors and FocusControl use, so they must stay
// in step.
void CPropPageOptionsAgentsDeploy::CreateControls()
{
    constexpr DWORD kPush = WS_TABSTOP;
    constexpr DWORD kNumber = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
    // LVS_OWNERDATA makes the lists virtual: the rows live in the CVListCtrl object and the
    // control has to be told how many there are. LVS_SHOWSELALWAYS keeps the selection visible
    // while the focus is on one of the buttons that act on it.
    constexpr DWORD kList = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    CreatePageControl(m_gbSearch, *this, L"Button", L"Settings to use for searching for running deploy agents", 0,
                      IDC_GB_SEARCH, 7, 7, 302, 192);
    CreatePageControl(m_stUDPPorts, *this, L"Static", L"Search for deploy agents on those UDP ports:", SS_LEFT,
                      IDC_ST_UDP_PORTS, 14, 19, 288, 8);
    CreatePageControl(m_lcUDPPorts, *this, L"SysListView32", L"", kList | LVS_NOCOLUMNHEADER, IDC_LC_UDP_PORTS, 14, 29,
                      82, 56);
    CreatePageControl(m_pbUDPPortAdd, *this, L"Button", L"<       Add", kPush, IDC_PB_UDP_PORT_ADD, 100, 29, 50, 14);
    CreatePageControl(m_edUDPPort, *this, L"Edit", L"", kNumber, IDC_ED_UDP_PORT, 154, 30, 36, 12);
    CreatePageControl(m_pbUDPPortsRemove, *this, L"Button", L"Remove >", kPush, IDC_PB_UDP_PORTS_REMOVE, 100, 47, 50,
                      14);
    CreatePageControl(m_pbUDPPortsUp, *this, L"Button", L"Up", kPush, IDC_PB_UDP_PORTS_UP, 100, 71, 26, 14);
    CreatePageControl(m_pbUDPPortsTop, *this, L"Button", L"Top", kPush, IDC_PB_UDP_PORTS_TOP, 128, 71, 26, 14);
    CreatePageControl(m_pbUDPPortsDown, *this, L"Button", L"Dn.", kPush, IDC_PB_UDP_PORTS_DOWN, 156, 71, 26, 14);
    CreatePageControl(m_pbUDPPortsBottom, *this, L"Button", L"Bot.", kPush, IDC_PB_UDP_PORTS_BOTTOM, 184, 71, 26, 14);
    CreatePageControl(m_stUDPReceiveTimeout, *this, L"Static",
                      L"Use this timeout for receiving answers from deploy agents:", SS_LEFT,
                      IDC_ST_UDP_RECEIVE_TIMEOUT, 14, 91, 288, 8);
    CreatePageControl(m_edUDPReceiveTimeout, *this, L"Edit", L"", kNumber, IDC_ED_UDP_RECEIVE_TIMEOUT, 14, 101, 40, 12);
    CreatePageControl(m_stMilliseconds, *this, L"Static", L"(milliseconds)", SS_LEFT, IDC_ST_MILLISECONDS, 58, 103, 80,
                      8);
    CreatePageControl(m_stAgents, *this, L"Static",
                      L"Deploy agents not reachable via UDP broadcast\nand/or for use in Login profiles:", SS_LEFT,
                      IDC_ST_AGENTS, 14, 119, 288, 18);
    CreatePageControl(m_lcAgents, *this, L"SysListView32", L"", kList, IDC_LC_AGENTS, 14, 139, 232, 38);
    CreatePageControl(m_pbAgentAdd, *this, L"Button", L"<    Add...", kPush, IDC_PB_AGENT_ADD, 250, 139, 52, 14);
    CreatePageControl(m_pbAgentModify, *this, L"Button", L"Modify...", kPush, IDC_PB_AGENT_MODIFY, 250, 155, 52, 14);
    CreatePageControl(m_pbAgentsRemove, *this, L"Button", L"Remove >", kPush, IDC_PB_AGENTS_REMOVE, 250, 171, 52, 14);
    CreatePageControl(m_pbAgentsUp, *this, L"Button", L"Up", kPush, IDC_PB_AGENTS_UP, 134, 181, 26, 14);
    CreatePageControl(m_pbAgentsTop, *this, L"Button", L"Top", kPush, IDC_PB_AGENTS_TOP, 162, 181, 26, 14);
    CreatePageControl(m_pbAgentsDown, *this, L"Button", L"Dn.", kPush, IDC_PB_AGENTS_DOWN, 190, 181, 26, 14);
    CreatePageControl(m_pbAgentsBottom, *this, L"Button", L"Bot.", kPush, IDC_PB_AGENTS_BOTTOM, 218, 181, 26, 14);
    CreatePageControl(m_gbIntervals, *this, L"Button", L"Intervals (in seconds)", 0, IDC_GB_INTERVALS, 7, 203, 302, 40);
    CreatePageControl(m_stIntervalRunningTasks, *this, L"Static", L"Interval to get updated info for running tasks:",
                      SS_LEFT, IDC_ST_INTERVAL_RUNNING_TASKS, 14, 216, 220, 8);
    CreatePageControl(m_edIntervalRunningTasks, *this, L"Edit", L"", kNumber, IDC_ED_INTERVAL_RUNNING_TASKS, 240, 214,
                      36, 12);
    CreatePageControl(m_stIntervalLostAgents, *this, L"Static", L"Interval to try to reconnect to 'lost' agents:",
                      SS_LEFT, IDC_ST_INTERVAL_LOST_AGENTS, 14, 229, 220, 8);
    CreatePageControl(m_edIntervalLostAgents, *this, L"Edit", L"", kNumber, IDC_ED_INTERVAL_LOST_AGENTS, 240, 227, 36,
                      12);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", kPush, IDC_PB_SET_DEFAULTS, 245, 247, 64, 14);
    // These buttons need a selection or a typed port, and at creation there is neither. "Add..."
    // for agents stays enabled since it opens a dialog of its own, and "Set defaults" gets its
    // state in UpdateSetDefaultsButton.
    for (CButton* button : {&m_pbUDPPortAdd, &m_pbUDPPortsRemove, &m_pbUDPPortsUp, &m_pbUDPPortsTop, &m_pbUDPPortsDown,
                            &m_pbUDPPortsBottom, &m_pbAgentModify, &m_pbAgentsRemove, &m_pbAgentsUp, &m_pbAgentsTop,
                            &m_pbAgentsDown, &m_pbAgentsBottom})
        button->EnableWindow(FALSE);
}

BOOL CPropPageOptionsAgentsDeploy::OnInitDialog()
{
    // The controls have to exist before the anchors below refer to them by ID.
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();
    // Takes the working copy that the page edits. Nothing is shown yet; the controls are filled on
    // the first activation.
    m_options = StoredOptions();

    // Extra width and height go to the agents list and the search frame around it. The ports list
    // keeps its size, the buttons beside the agents list follow its right edge, and those below it
    // follow its bottom right corner, so no control runs into another when the page grows.
    AddAnchor(IDC_GB_SEARCH, TOP_LEFT, BOTTOM_RIGHT);
    for (UINT id : {IDC_ST_UDP_PORTS, IDC_ST_AGENTS})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    for (UINT id : {IDC_LC_UDP_PORTS, IDC_PB_UDP_PORT_ADD, IDC_ED_UDP_PORT, IDC_PB_UDP_PORTS_REMOVE,
                    IDC_PB_UDP_PORTS_UP, IDC_PB_UDP_PORTS_TOP, IDC_PB_UDP_PORTS_DOWN, IDC_PB_UDP_PORTS_BOTTOM,
                    IDC_ST_UDP_RECEIVE_TIMEOUT, IDC_ED_UDP_RECEIVE_TIMEOUT, IDC_ST_MILLISECONDS})
        AddAnchor(id, TOP_LEFT);
    AddAnchor(IDC_LC_AGENTS, TOP_LEFT, BOTTOM_RIGHT);
    for (UINT id : {IDC_PB_AGENT_ADD, IDC_PB_AGENT_MODIFY, IDC_PB_AGENTS_REMOVE})
        AddAnchor(id, TOP_RIGHT);
    for (UINT id : {IDC_PB_AGENTS_UP, IDC_PB_AGENTS_TOP, IDC_PB_AGENTS_DOWN, IDC_PB_AGENTS_BOTTOM, IDC_PB_SET_DEFAULTS})
        AddAnchor(id, BOTTOM_RIGHT);
    AddAnchor(IDC_GB_INTERVALS, BOTTOM_LEFT, BOTTOM_RIGHT);
    for (UINT id : {IDC_ST_INTERVAL_RUNNING_TASKS, IDC_ED_INTERVAL_RUNNING_TASKS, IDC_ST_INTERVAL_LOST_AGENTS,
                    IDC_ED_INTERVAL_LOST_AGENTS})
        AddAnchor(id, BOTTOM_LEFT);
    return TRUE;
}

void CPropPageOptionsAgentsDeploy::DoDataExchange(CDataExchange* pDX)
{
    // No fields are exchanged here: the change handlers copy values into m_options as they are
    // typed, and OnValidate reads the edits itself.
    CPropPageOptionsBase::DoDataExchange(pDX);
}

// Sets up both lists once, before the first rows go in. Called from the first OnSetActive, ahead
// of DisplayOptions.
void CPropPageOptionsAgentsDeploy::DefineColumns()
{
    // The texters are static so that they outlive this call, whatever reference to them the column
    // definitions keep.
    static const ADTexter<unsigned int, ADTexterDataTransferSizeInKBOrMBFromSizeInBytes> s_sizeTexter;
    static const ADTexter<unsigned short, ADTexterDataDecimalPort> s_portTexter;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    constexpr DWORD kExtended = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
    for (CVListCtrl* list : {&m_lcUDPPorts, &m_lcAgents}) {
        list->SetExtendedStyle((list->GetExtendedStyle() | kExtended) & ~LVS_EX_CHECKBOXES);
        list->SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
        // A click on a header must not reorder the rows, because their order is copied into the
        // options.
        list->SetSortOnHeaderClick(false);
    }
    CVListCtrl::ColumnDefinitions ports;
    // The column ID is also the key under which a row stores its port. DisplayOptions, the Add
    // handler and ReactOnLcUDPPortsChange have to use the same one.
    ports.emplace_back(kColUDPPort, MakeColumn(kColUDPPort, L"UDP-Port", 116, right, s_portTexter));
    m_lcUDPPorts.SetColumns(ports);
    m_lcUDPPorts.DisplayAllColumns();

    using Row = CRowAgentPrimaryKey;
    CVListCtrl::ColumnDefinitions agents;
    agents.emplace_back(Row::eColIPAddress, MakeColumn(Row::eColIPAddress, L"IP address", 80, left, plain));
    agents.emplace_back(Row::eColName, MakeColumn(Row::eColName, L"Name", 80, left, plain));
    agents.emplace_back(Row::eColUDPPort, MakeColumn(Row::eColUDPPort, L"UDP port", 56, right, s_portTexter));
    agents.emplace_back(Row::eColUDPReceiveTimeout,
                        MakeColumn(Row::eColUDPReceiveTimeout, L"Receive timeout (in ms)", 122, right, plain));
    agents.emplace_back(Row::eColTransferBufferSize,
                        MakeColumn(Row::eColTransferBufferSize, L"Tranfer buffer size", 122, right, s_sizeTexter));
    m_lcAgents.SetColumns(agents);
    m_lcAgents.DisplayAllColumns();
}

// Fills the page the first time it is shown. Later activations leave the controls alone, so edits
// not yet applied survive a switch to another page and back. OnValidate relies on m_bActivated to
// know whether the edits hold values.
BOOL CPropPageOptionsAgentsDeploy::OnSetActive()
{
    if (!CPropPageOptionsBase::OnSetActive())
        return FALSE;
    if (!m_bActivated) {
        m_bActivated = true;
        DefineColumns();
        DisplayOptions();
    }
    return TRUE;
}

// Shows m_options in the controls, on first activation and after a reset to defaults. It replaces
// the rows of both lists and then recomputes the button states, but leaves the modified flag to
// the caller.
void CPropPageOptionsAgentsDeploy::DisplayOptions()
{
    // Setting an edit's text raises EN_CHANGE. Without this flag the handlers would take the
    // page's own filling for user input, write the values back and update the modified state with
    // the page half filled.
    m_bDisplaying = true;
    m_lcUDPPorts.DeleteAllRows(false, false);
    for (unsigned short port : m_options.m_vecUDPPorts) {
        auto* row = new CRowForVListCtrl;
        row->AddColumn<unsigned short>(kColUDPPort, port);
        // A row that the list does not accept still belongs to this method and has to be deleted
        // here.
        if (!m_lcUDPPorts.AddRow(row, false))
            delete row;
    }
    // The rows were added with false as second argument, so the virtual list gets its item count
    // once for all of them, followed by one repaint.
    m_lcUDPPorts.SetItemCount(static_cast<int>(m_lcUDPPorts.GetRowCount()));
    m_lcUDPPorts.Invalidate();

    // The agent rows are made by the sheet, not here. Without a sheet the agents list stays as it
    // is.
    if (CPropSheetOptions* sheet = GetOptionsSheet()) {
        sheet->LoadDeployAgents();
        CVListCtrl::Rows rows;
        for (CRowForVListCtrl* row : sheet->GetDeployAgentRows())
            if (row)
                rows.push_back(row);
        m_lcAgents.DeleteAllRows(false, false);
        m_lcAgents.SetRows(rows);
    }

    m_edUDPReceiveTimeout.SetWindowText(
        std::to_wstring(m_options.GetValue<unsigned int>(Deploy::idUDPReceiveTimeoutInMSecs)).c_str());
    m_edIntervalRunningTasks.SetWindowText(
        std::to_wstring(
            m_options.GetValue<unsigned short>(Deploy::idDefaultIntervalForGettingRunningTasksUpdatesInSecs))
            .c_str());
    m_edIntervalLostAgents.SetWindowText(
        std::to_wstring(
            m_options.GetValue<unsigned short>(Deploy::idDefaultIntervalForContactingLostDeployAgentsInSecs))
            .c_str());
    m_bDisplaying = false;
    // With the rows replaced, the earlier selection no longer counts, so the buttons of both lists
    // are recomputed.
    ReactOnSelchangeLcUDPPorts();
    ReactOnSelchangeLcDeployAgents();
    UpdateSetDefaultsButton();
}

// Enables "Set defaults" when the working copy differs from a newly constructed options object.
// The agents are emptied on both sides because the reset keeps them: a page with three agents and
// otherwise default values leaves the button disabled.
void CPropPageOptionsAgentsDeploy::UpdateSetDefaultsButton()
{
    COptionsAgentsDeploy defaults(HKEY_CURRENT_USER);
    COptionsAgentsDeploy working = m_options;
    defaults.m_vecAgents.clear();
    working.m_vecAgents.clear();
    m_pbSetDefaults.EnableWindow(defaults != working ? TRUE : FALSE);
}

// Compares with the stored options instead of just setting the flag, so undoing an edit by hand,
// such as typing 500, then the old value again, clears the modified state.
void CPropPageOptionsAgentsDeploy::UpdateModifiedState()
{
    SetModified(m_options != StoredOptions() ? TRUE : FALSE);
}

// Puts the keyboard focus on a control of the page, used after a refused input so the user can
// correct it at once. Does nothing if the ID has no control or the control has no widget.
void CPropPageOptionsAgentsDeploy::FocusControl(UINT id)
{
    CWnd* control = GetDlgItem(static_cast<int>(id));
    if (QWidget* widget = control ? control->GetWidget() : nullptr)
        widget->setFocus(Qt::OtherFocusReason);
}

// ---- Values

void CPropPageOptionsAgentsDeploy::OnEnChangeEdUDPReceiveTimeout()
{
    if (m_bDisplaying)
        return;
    const unsigned long long value = LeadingNumber(TextOf(m_edUDPReceiveTimeout));
    // The value is taken as typed, even when it is out of range or half entered; refusing it here
    // would disturb typing. OnValidate checks the range before anything is stored.
    m_options.SetOptionValue<unsigned int>(Deploy::idUDPReceiveTimeoutInMSecs, static_cast<unsigned int>(value));
    UpdateSetDefaultsButton();
    UpdateModifiedState();
}

void CPropPageOptionsAgentsDeploy::OnEnChangeEdIntervalRunningTasks()
{
    if (m_bDisplaying)
        return;
    const unsigned long long value = LeadingNumber(TextOf(m_edIntervalRunningTasks));
    // The cast keeps the low 16 bits, so a typed 65537 arrives as 1. The range check in OnValidate
    // therefore reads the edit's text and not this value.
    m_options.SetOptionValue<unsigned short>(Deploy::idDefaultIntervalForGettingRunningTasksUpdatesInSecs,
                                             static_cast<unsigned short>(value));
    UpdateSetDefaultsButton();
    UpdateModifiedState();
}

void CPropPageOptionsAgentsDeploy::OnEnChangeEdIntervalLostAgents()
{
    if (m_bDisplaying)
        return;
    const unsigned long long value = LeadingNumber(TextOf(m_edIntervalLostAgents));
    // Narrowed in the same way as the running tasks interval, with the text checked in OnValidate.
    m_options.SetOptionValue<unsigned short>(Deploy::idDefaultIntervalForContactingLostDeployAgentsInSecs,
                                             static_cast<unsigned short>(value));
    UpdateSetDefaultsButton();
    UpdateModifiedState();
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbSetDefaults()
{
    COptionsAgentsDeploy defaults(HKEY_CURRENT_USER);
    // The agents are the user's own entries and have no default, so they are carried over before
    // the working copy is replaced.
    defaults.m_vecAgents = m_options.m_vecAgents;
    m_options = defaults;
    DisplayOptions();
    m_pbSetDefaults.EnableWindow(FALSE);
    // DisplayOptions ignores the change events it causes, so the modified state has to be brought
    // up to date here. Nothing is stored until the page is applied.
    UpdateModifiedState();
}

// ---- UDP ports

void CPropPageOptionsAgentsDeploy::OnEnChangeEdUDPPort()
{
    // This handler needs no m_bDisplaying check, since it changes no option and DisplayOptions
    // does not fill this edit. Any text enables the button; range and duplicates are checked on
    // the click.
    m_pbUDPPortAdd.EnableWindow(TextOf(m_edUDPPort).empty() ? FALSE : TRUE);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortAdd()
{
    const std::wstring text = TextOf(m_edUDPPort);
    if (text.empty()) {
        FocusControl(IDC_ED_UDP_PORT);
        return;
    }
    const unsigned long long port = LeadingNumber(text);
    // Checked on the wide value before it is narrowed: 65536 would become 0 and 65537 would become
    // 1 as an unsigned short. Text without leading digits gives 0 and is refused too.
    if (port < 1 || port > 65535) {
        AfxMessageBox(L"This port is not in the range of values allowed for communication-ports.\nPlease enter a valid "
                      L"port.",
                      MB_OK);
        FocusControl(IDC_ED_UDP_PORT);
        return;
    }
    for (const CRowForVListCtrl* row : m_lcUDPPorts.GetRows()) {
        // A row without a port value is passed over, as GetColumn is called just for a column that
        // was found.
        if (row && row->FindValue(kColUDPPort) && row->GetColumn<unsigned short>(kColUDPPort) == port) {
            AfxMessageBox(L"This port is already in the list of UDP ports.\nIt has not been added to it a second "
                          L"time.\nPlease specify a different port.",
                          MB_OK);
            FocusControl(IDC_ED_UDP_PORT);
            return;
        }
    }
    auto* row = new CRowForVListCtrl;
    row->AddColumn<unsigned short>(kColUDPPort, static_cast<unsigned short>(port));
    if (!m_lcUDPPorts.AddRow(row)) {
        // The list did not take the row, so it is freed here. The typed port stays in the edit and
        // the options are unchanged.
        delete row;
        return;
    }
    m_lcUDPPorts.AutoSizeColumns();
    // The first port is selected at once, which gives the Remove button something to act on.
    if (m_lcUDPPorts.GetRowCount() == 1)
        m_lcUDPPorts.SelectRowAt(0, true, true);
    // Must follow the selection, because it also recomputes the buttons from it.
    ReactOnLcUDPPortsChange();
    m_pbUDPPortAdd.EnableWindow(FALSE);
    m_edUDPPort.SetWindowText(L"");
    // The edit is emptied and focused again so that several ports can be entered one after
    // another.
    FocusControl(IDC_ED_UDP_PORT);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsRemove()
{
    if (m_lcUDPPorts.HasSelection())
        m_lcUDPPorts.DeleteSelectedRows();
    ReactOnLcUDPPortsChange();
}

// Common path for the four move buttons and their Ctrl+digit keys; the caller picks the list
// operation by member pointer. The result is not needed: if nothing moved, the same order is
// copied back and the modified state stays right.
void CPropPageOptionsAgentsDeploy::MoveUDPPorts(bool (CVListCtrl::*move)())
{
    (m_lcUDPPorts.*move)();
    ReactOnLcUDPPortsChange();
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveUp()
{
    MoveUDPPorts(&CVListCtrl::MoveSelectedUp);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveToTop()
{
    MoveUDPPorts(&CVListCtrl::MoveSelectedToTop);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveDown()
{
    MoveUDPPorts(&CVListCtrl::MoveSelectedDown);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbUDPPortsMoveToBottom()
{
    MoveUDPPorts(&CVListCtrl::MoveSelectedToBottom);
}

// Recomputes the buttons that depend on the selection in the ports list. Has to run after each
// change of rows or selection made in code, as such changes do not pass through the click handler.
void CPropPageOptionsAgentsDeploy::ReactOnSelchangeLcUDPPorts()
{
    m_pbUDPPortsRemove.EnableWindow(m_lcUDPPorts.HasSelection() ? TRUE : FALSE);
    kez::preferences::EnableMoveButtons(m_lcUDPPorts, m_pbUDPPortsTop, m_pbUDPPortsUp, m_pbUDPPortsDown,
                                        m_pbUDPPortsBottom);
}

// Makes m_options follow the ports list after a change. The vector gets the ports in row order, so
// moving 7000 above 6000 turns {6000, 7000} into {7000, 6000} and counts as a modification.
void CPropPageOptionsAgentsDeploy::ReactOnLcUDPPortsChange()
{
    ReactOnSelchangeLcUDPPorts();
    std::vector<unsigned short> ports;
    for (std::uint64_t i = 0; i < m_lcUDPPorts.GetRowCount(); ++i) {
        const CRowForVListCtrl* row = m_lcUDPPorts.GetRowAt(i);
        // The ports are gathered in a local vector first, so a bad row leaves m_options as it was
        // instead of half rebuilt.
        if (!row || !row->FindValue(kColUDPPort)) {
            ReportInvalidCase();
            return;
        }
        ports.push_back(row->GetColumn<unsigned short>(kColUDPPort));
    }
    m_options.m_vecUDPPorts = ports;
    UpdateSetDefaultsButton();
    UpdateModifiedState();
}

void CPropPageOptionsAgentsDeploy::OnClickLcUDPPorts(NMHDR*, LRESULT* pResult)
{
    ReactOnSelchangeLcUDPPorts();
    if (pResult)
        *pResult = 0;
}

// A right click on the list has no action of its own; result 0 leaves the default handling in
// place.
void CPropPageOptionsAgentsDeploy::OnRclickLcUDPPorts(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
}

// ---- Agents

bool CPropPageOptionsAgentsDeploy::IsAgentListed(const std::wstring& address, const CRowForVListCtrl* except) const
{
    // Compares without regard to case. The Modify handler passes its own row as the exception,
    // since otherwise an agent would collide with itself; Add passes null, which excludes no row.
    const std::wstring folded = Folded(address);
    for (const CRowForVListCtrl* row : m_lcAgents.GetRows()) {
        const auto* agent = dynamic_cast<const CRowAgent*>(row);
        if (agent && row != except && Folded(agent->GetAgent().m_strIPAddress) == folded)
            return true;
    }
    return false;
}

// Gives the row to modify, or null unless exactly one is selected. No or several selected rows are
// a normal case and stay silent; one selected item without an agent row behind it is reported.
CRowAgent* CPropPageOptionsAgentsDeploy::GetSelectedAgentRow()
{
    if (m_lcAgents.GetSelectedCount() != 1)
        return nullptr;
    // Starting at -1 makes the search include item 0.
    const int index = m_lcAgents.GetNextItem(-1, LVNI_SELECTED);
    auto* row = index >= 0 ? dynamic_cast<CRowAgent*>(m_lcAgents.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
    if (!row)
        ReportInvalidCase();
    return row;
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentAdd()
{
    const CVAgent fresh;
    CDlgAgent dialog(this, &fresh);
    if (dialog.DoModal() != IDOK)
        return;
    const CVAgent& edited = dialog.GetAgent();
    // The address identifies an agent in the list, so a second one is refused. The dialog is
    // already closed then, and its input is dropped.
    if (IsAgentListed(edited.m_strIPAddress, nullptr)) {
        AfxMessageBox(L"This IP address is already in the list of deploy agents.\nIt has not been added to it a second "
                      L"time.\nPlease specify a different IP address.",
                      MB_OK);
        FocusControl(IDC_PB_AGENT_ADD);
        return;
    }
    CPropSheetOptions* sheet = GetOptionsSheet();
    // The sheet creates the row, as it does for the loaded agents. Null without a sheet or when
    // the sheet gives no row, and then the list stays unchanged.
    CRowForVListCtrl* row = sheet ? sheet->AddDeployAgent(edited) : nullptr;
    if (!row)
        return;
    m_lcAgents.AddRow(row);
    if (m_lcAgents.GetRowCount() == 1)
        m_lcAgents.SelectRowAt(0, true, true);
    // Copies the agents into m_options, passes them to the sheet and refills the list, so row is
    // not used after this.
    ReactOnLcDeployAgentsChange();
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentModify()
{
    CRowAgent* row = GetSelectedAgentRow();
    if (!row)
        return;
    // A copy, because the row is changed below while the values from before the dialog are needed
    // for comparison.
    const CVAgent given = row->GetAgent();
    CDlgAgent dialog(this, &given);
    const INT_PTR result = dialog.DoModal();
    const CVAgent& edited = dialog.GetAgent();
    // Marks the row as not reachable when the name is the placeholder for an agent that did not
    // answer, and clears the mark for any other name.
    const auto colour = [row](const std::wstring& name) {
        if (name == kNotAnswering)
            row->MarkNotReachable();
        else
            row->ClearNotReachable();
    };
    // Closing the dialog without OK drops the edits but keeps a name that changed while it was
    // open. Just the row is updated and redrawn; m_options and the modified state are not touched
    // here.
    if (result != IDOK) {
        if (edited.m_strName != given.m_strName) {
            row->SetName(edited.m_strName);
            colour(edited.m_strName);
            m_lcAgents.RedrawRow(row, true);
        }
        return;
    }
    // An unchanged address needs no search. A changed one is compared with the other rows, so
    // changing just the case of this agent's own address is allowed.
    if (edited.m_strIPAddress != given.m_strIPAddress && IsAgentListed(edited.m_strIPAddress, row)) {
        AfxMessageBox(L"This IP address is already in the list of deploy agents.\nThe modifications were not applied.",
                      MB_OK);
        FocusControl(IDC_PB_AGENT_MODIFY);
        return;
    }
    // The row has to hold the new values before ReactOnLcDeployAgentsChange, which reads the
    // agents from the rows. That call also empties and refills the list, so row is used up to
    // there and no further.
    row->SetAgent(edited);
    colour(edited.m_strName);
    m_lcAgents.RedrawRow(row, true);
    ReactOnLcDeployAgentsChange();
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsRemove()
{
    RemoveDeployAgents();
}

// Removes the selected agents, after a confirmation step that covers login profiles using them. If
// that is declined, rows, options and sheet stay as they are.
void CPropPageOptionsAgentsDeploy::RemoveDeployAgents()
{
    if (!m_lcAgents.HasSelection())
        return;
    COptionsLoginProfiles* profiles = nullptr;
    CPropSheetOptions* sheet = GetOptionsSheet();
    // Without a sheet or its login profiles there is nothing to confirm against, and the rows are
    // removed straight away.
    if (sheet && sheet->GetLoginProfiles(&profiles) && profiles) {
        // Tells the shared helper what to call an entry, which set of a profile holds it and how
        // to take it out of the profiles, so that the helper needs no knowledge of agents.
        const kez::preferences::SProfileEntryKind kind{L"deploy agent",
                                                       &COptionsLoginProfiles::SProfile::m_setDeployAgents,
                                                       &COptionsLoginProfiles::RemoveDeployAgent};
        // Returns a pointer into the row's own agent, valid while that row exists, and null for a
        // row that is not an agent.
        const auto addressOf = [](const CRowForVListCtrl* row) -> const std::wstring* {
            const auto* agent = dynamic_cast<const CRowAgent*>(row);
            return agent ? &agent->GetAgent().m_strIPAddress : nullptr;
        };
        if (!kez::preferences::ConfirmRemovalFromProfiles(*this, m_lcAgents, *profiles, kind, addressOf))
            return;
    }
    m_lcAgents.DeleteSelectedRows();
    ReactOnLcDeployAgentsChange();
}

// The agents' counterpart of MoveUDPPorts, shared by the four buttons and by Ctrl+5 to Ctrl+8.
void CPropPageOptionsAgentsDeploy::MoveDeployAgents(bool (CVListCtrl::*move)())
{
    (m_lcAgents.*move)();
    ReactOnLcDeployAgentsChange();
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveUp()
{
    MoveDeployAgents(&CVListCtrl::MoveSelectedUp);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveToTop()
{
    MoveDeployAgents(&CVListCtrl::MoveSelectedToTop);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveDown()
{
    MoveDeployAgents(&CVListCtrl::MoveSelectedDown);
}

void CPropPageOptionsAgentsDeploy::OnBnClickedPbDeployAgentsMoveToBottom()
{
    MoveDeployAgents(&CVListCtrl::MoveSelectedToBottom);
}

void CPropPageOptionsAgentsDeploy::ReactOnSelchangeLcDeployAgents()
{
    m_pbAgentsRemove.EnableWindow(m_lcAgents.HasSelection() ? TRUE : FALSE);
    // Modify edits one agent at a time, so two selected rows allow Remove but not Modify.
    m_pbAgentModify.EnableWindow(m_lcAgents.GetSelectedCount() == 1 ? TRUE : FALSE);
    kez::preferences::EnableMoveButtons(m_lcAgents, m_pbAgentsTop, m_pbAgentsUp, m_pbAgentsDown, m_pbAgentsBottom);
}

// Carries the agents list into m_options and the sheet, then shows the sheet's rows again. Rows
// changed by the caller must be complete by now, because the list is emptied and refilled and row
// pointers held before the call should not be used afterwards.
void CPropPageOptionsAgentsDeploy::ReactOnLcDeployAgentsChange()
{
    ReactOnSelchangeLcDeployAgents();
    std::vector<CVAgent> agents;
    for (const CRowForVListCtrl* row : m_lcAgents.GetRows()) {
        const auto* agent = dynamic_cast<const CRowAgent*>(row);
        // Leaves before m_options or the sheet is touched, so both keep their former agents.
        if (!agent) {
            ReportInvalidCase();
            return;
        }
        agents.push_back(agent->GetAgent());
    }
    m_options.m_vecAgents = agents;
    if (CPropSheetOptions* sheet = GetOptionsSheet()) {
        std::set<std::wstring> keys;
        // The selection has to be saved before the rows go. It is kept by row key, not by index,
        // so it follows an agent that was moved: the row moved from position 3 to 2 is selected at
        // 2.
        m_lcAgents.GetSelectedRowKeys(&keys, false);
        // Painting is off while the list is emptied and refilled, which avoids flicker; it is
        // turned on again before the repaint below.
        m_lcAgents.SetRedraw(FALSE);
        m_lcAgents.DeleteAllRows(false, false);
        // The sheet must get the new agents before it is asked to load its rows, or the list would
        // show the previous ones.
        sheet->SetDeployAgents(agents, false);
        sheet->LoadDeployAgents();
        CVListCtrl::Rows rows;
        for (CRowForVListCtrl* row : sheet->GetDeployAgentRows())
            if (row)
                rows.push_back(row);
        m_lcAgents.SetRows(rows, false, false);
        m_lcAgents.SelectRowsByKey(keys, true, true);
        m_lcAgents.SetRedraw(TRUE);
        m_lcAgents.Invalidate();
        // Needed a second time, because the first call saw the selection before the rows were
        // replaced.
        ReactOnSelchangeLcDeployAgents();
    }
    // The "Set defaults" button needs no update, as its comparison leaves the agents out.
    UpdateModifiedState();
}

void CPropPageOptionsAgentsDeploy::OnClickLcDeployAgents(NMHDR*, LRESULT* pResult)
{
    ReactOnSelchangeLcDeployAgents();
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsAgentsDeploy::OnDblclkLcDeployAgents(NMHDR*, LRESULT* pResult)
{
    // Has the same condition as the Modify button, so a double click with no row or several rows
    // selected does nothing.
    if (m_lcAgents.GetSelectedCount() == 1)
        OnBnClickedPbDeployAgentModify();
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsAgentsDeploy::OnRclickLcDeployAgents(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
}

// ---- Keys, validation and apply

BOOL CPropPageOptionsAgentsDeploy::PreTranslateMessage(MSG* pMsg)
{
    const bool alt = IsKeyDown(VK_MENU);
    const bool ctrl = IsKeyDown(VK_CONTROL);
    const bool shift = IsKeyDown(VK_SHIFT);
    const bool listHasFocus = HasFocus(m_lcUDPPorts) || HasFocus(m_lcAgents);
    // Swallows the two keyboard ways to open a context menu while a list has the focus, in line
    // with the right click that does nothing. F10 is a system key, so Shift+F10 arrives as
    // WM_SYSKEYDOWN and not as WM_KEYDOWN.
    if (listHasFocus && ((pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F10 && shift) ||
                         (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_APPS && !alt)))
        return TRUE;
    // Ctrl must be the sole modifier. AltGr is reported as Ctrl+Alt on Windows, so excluding Alt
    // also leaves characters typed with AltGr alone.
    if (pMsg->message != WM_KEYDOWN || !ctrl || shift || alt)
        return CPropPageOptionsBase::PreTranslateMessage(pMsg);
    // Key codes of the upper digit row equal the characters '0' to '9'; the numeric pad has other
    // codes and does not match. The keys work wherever the focus is on the page, and they call the
    // handlers directly, so a disabled button does not stop them.
    switch (pMsg->wParam) {
    case '1':
        OnBnClickedPbUDPPortsMoveToTop();
        return TRUE;
    case '2':
        OnBnClickedPbUDPPortsMoveUp();
        return TRUE;
    case '3':
        OnBnClickedPbUDPPortsMoveDown();
        return TRUE;
    case '4':
        OnBnClickedPbUDPPortsMoveToBottom();
        return TRUE;
    case '5':
        OnBnClickedPbDeployAgentsMoveToTop();
        return TRUE;
    case '6':
        OnBnClickedPbDeployAgentsMoveUp();
        return TRUE;
    case '7':
        OnBnClickedPbDeployAgentsMoveDown();
        return TRUE;
    case '8':
        OnBnClickedPbDeployAgentsMoveToBottom();
        return TRUE;
    default:
        return CPropPageOptionsBase::PreTranslateMessage(pMsg);
    }
}

// Checks the three number edits and stops at the first one out of range. Ports and agents need no
// check here, since they are tested when they are added or modified.
bool CPropPageOptionsAgentsDeploy::OnValidate()
{
    // Edits never filled hold nothing to refuse.
    if (!IsApplyEnabled() || !m_bActivated)
        return true;
    struct SBound
    {
        const CEdit* edit;
        UINT id;
        unsigned long long minimum;
        unsigned long long maximum;
        const wchar_t* message;
    };
    // Both limits are inclusive: a timeout of 10 or 10000 passes, 9 or 10001 does not. An empty
    // edit reads as 0 and is below every minimum. The limits are repeated in the message texts, so
    // change them together.
    const SBound bounds[] = {
        {&m_edUDPReceiveTimeout, IDC_ED_UDP_RECEIVE_TIMEOUT, 10, 10000,
         L"This timeout is not in the range of values allowed.\nPlease enter a valid timeout (10 - 10000)."},
        {&m_edIntervalRunningTasks, IDC_ED_INTERVAL_RUNNING_TASKS, 1, 300,
         L"The interval for getting updates for running tasks\nis not in the range of values allowed.\nPlease enter a "
         L"valid interval(1 - 300)."},
        {&m_edIntervalLostAgents, IDC_ED_INTERVAL_LOST_AGENTS, 1, 300,
         L"The interval for contacting deploy agents to which the connection has been lost\nis not in the range of "
         L"values allowed.\nPlease enter a valid interval(1 - 300)."},
    };
    for (const SBound& bound : bounds) {
        // Reads the text again because m_options may hold a narrowed value: 65537 typed as an
        // interval is stored there as 1, which would pass, while the text gives 65537 and is
        // refused.
        const unsigned long long value = LeadingNumber(TextOf(*bound.edit));
        if (value < bound.minimum || value > bound.maximum)
            return RefuseInput(bound.message, bound.id);
    }
    return true;
}

// Validates, then stores the working copy. FALSE means an input was refused and nothing was
// stored; TRUE also covers the case where there was nothing to apply.
BOOL CPropPageOptionsAgentsDeploy::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    if (!OnValidate())
        return FALSE;
    // Unchanged options are neither stored again nor do they start a new search. The search comes
    // after the store, so that the new settings are in place when it is requested.
    if (m_options != StoredOptions()) {
        CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(m_options);
        kez::preferences::SearchForDeployAgentsAgain();
    }
    UpdateSetDefaultsButton();
    return TRUE;
}
