// The agents pane's commands to the deploy agents: pausing, continuing and stopping a
// service, and the properties of an agent, also of the one on this computer.

#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"

#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuDefs.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/taskviews/agents/AgentCommunication.h"

#include <chrono>
#include <thread>

namespace {

using AgentRow = CRowDeployAgent;
using AgentsFilter = CVDeployTasksRunningViewFilter;

constexpr const wchar_t* kCannotContinue = L"Could not connect to the deploy agent service.\nIt cannot be continued "
                                           L"right now!";
constexpr const wchar_t* kCannotStop =
    L"Could not connect to the deploy agent service.\nIt cannot be stopped right now!";
constexpr const wchar_t* kNoProperties =
    L"Failed to communicate with the deploy agent service.\nIts properties cannot be displayed right now!";
constexpr const wchar_t* kLocalNotFound =
    L"Failed to contact the locally running deploy agent service.\nIts properties cannot be displayed right "
    L"now!\n\nEither stop the deploy agent service and try again\nor edit the UDP port(s) in the deploy agent "
    L"preferences so that it can be contacted.";
constexpr const wchar_t* kLocalOutOfMemory =
    L"Out of memory.\nThe locally running deploy agent service cannot be contacted.\nIts properties cannot be "
    L"displayed right now!\n\nEither stop the deploy agent service and try again\nor edit the UDP port(s) in the "
    L"deploy agent preferences so that it can be contacted.";

void RegisterContextMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    static const bool registered = kez::ui::RegisterMenuTemplate(
        AgentsFilter::kIdMenuDeployAgents,
        {MenuPopup(L"Popup DeployTasksRunning FilterView LcDeployAgents",
                   {
                       MenuItem(AgentsFilter::ID_PAUSE_DEPLOY_AGENT, L"P&ause this deploy agent"),
                       MenuItem(AgentsFilter::ID_STOP_DEPLOY_AGENT, L"&Stop this deploy agent"),
                       MenuItem(AgentsFilter::ID_DEPLOY_AGENT_PROPERTIES, L"&Properties..."),
                   })});
    (void)registered;
}

std::wstring Upper(const std::wstring& text)
{
    return CKezQZDeployAgentName(text).GetName();
}

} // namespace

bool CVDeployTasksRunningViewFilter::IsLocalAgent(const std::wstring& name)
{
    // Agent names are kept in upper case.
    return Upper(name) == Upper(GetLocalComputerName());
}

std::uint64_t CVDeployTasksRunningViewFilter::GetSelectedCount() const
{
    return m_lcDeployAgents.GetSafeHwnd() ? m_lcDeployAgents.GetSelectedCount() : 0;
}

CRowDeployAgent* CVDeployTasksRunningViewFilter::GetFirstSelectedRow() const
{
    if (!m_lcDeployAgents.GetSafeHwnd())
        return nullptr;
    const int index = m_lcDeployAgents.GetNextItem(-1, LVNI_SELECTED);
    return index >= 0 ? GetAgentRowAt(static_cast<std::uint64_t>(index)) : nullptr;
}

bool CVDeployTasksRunningViewFilter::BuildContextMenu(CMenu& menu)
{
    RegisterContextMenu();
    if (!menu.LoadMenu(kIdMenuDeployAgents) || menu.GetSubMenu(0) == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    CMenu& popup = *menu.GetSubMenu(0);
    constexpr UINT kGrey = MF_BYCOMMAND | MF_GRAYED;
    constexpr UINT kEnable = MF_BYCOMMAND | MF_ENABLED;
    const CRowDeployAgent* row = GetSelectedCount() == 1 ? GetFirstSelectedRow() : nullptr;
    if (row == nullptr) {
        if (GetSelectedCount() == 1)
            return false;
        for (const UINT id : {ID_PAUSE_DEPLOY_AGENT, ID_STOP_DEPLOY_AGENT, ID_DEPLOY_AGENT_PROPERTIES})
            popup.EnableMenuItem(id, kGrey);
        return true;
    }
    const std::wstring& name = row->GetName();
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    const COptionsInternal* internal = options != nullptr ? options->GetOptionsInternal() : nullptr;
    const bool established = row->GetTCPConnectionStatus() == AgentRow::eTCPEstablished;
    const bool commandable =
        established &&
        (IsLocalAgent(name) || (internal != nullptr &&
                                internal->CopyValue<bool>(COptionsInternal::idAllowConfiguringOfNonLocalDeployAgents)));
    popup.SetDefaultItem(ID_DEPLOY_AGENT_PROPERTIES);
    const std::wstring pause =
        row->IsPaused() ? L"&Continue deploy agent '" + name + L"'..." : L"&Pause deploy agent '" + name + L"'...";
    popup.ModifyMenu(ID_PAUSE_DEPLOY_AGENT, MF_BYCOMMAND | MF_STRING, ID_PAUSE_DEPLOY_AGENT, pause.c_str());
    popup.ModifyMenu(ID_STOP_DEPLOY_AGENT, MF_BYCOMMAND | MF_STRING, ID_STOP_DEPLOY_AGENT,
                     (L"&Stop deploy agent '" + name + L"'...").c_str());
    popup.ModifyMenu(ID_DEPLOY_AGENT_PROPERTIES, MF_BYCOMMAND | MF_STRING, ID_DEPLOY_AGENT_PROPERTIES,
                     (L"&Properties of deploy agent '" + name + L"'...").c_str());
    popup.EnableMenuItem(ID_PAUSE_DEPLOY_AGENT, commandable ? kEnable : kGrey);
    popup.EnableMenuItem(ID_STOP_DEPLOY_AGENT, commandable && !row->IsPaused() ? kEnable : kGrey);
    popup.EnableMenuItem(ID_DEPLOY_AGENT_PROPERTIES, established ? kEnable : kGrey);
    return true;
}

void CVDeployTasksRunningViewFilter::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != m_lcDeployAgents.GetSafeHwnd())
        return;
    POINT at{point.x, point.y};
    if (point.x == -1 && point.y == -1) {
        GetCursorPos(&at);
        RECT window;
        m_lcDeployAgents.GetWindowRect(&window);
        if (at.x < window.left || at.x >= window.right || at.y < window.top || at.y >= window.bottom)
            return;
    }
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
    menu.DestroyMenu();
}

void CVDeployTasksRunningViewFilter::OnContextMenuCommands(UINT id)
{
    CRowDeployAgent* row = GetFirstSelectedRow();
    if (row == nullptr || row->GetTCPConnectionStatus() != AgentRow::eTCPEstablished)
        return;
    const std::wstring name = row->GetName();
    const ACE_INET_Addr address = row->GetAgentAddress();
    switch (id) {
    case ID_PAUSE_DEPLOY_AGENT: {
        const bool paused = row->IsPaused();
        const std::wstring question = paused ? L"Are you sure you want to continue the deploy agent '" + name + L"'?"
                                             : L"Are you sure you want to pause the deploy agent '" + name + L"'?";
        if (ShowMessage(question, MB_YESNO | MB_ICONQUESTION | (paused ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) != IDYES)
            return;
        const std::string command = paused ? BuildCommandContinueService(1) : BuildCommandPauseService(1);
        if (!Manager().Send(address, command, kSendTimeoutMs))
            ShowMessage(kCannotContinue, MB_OK);
        return;
    }
    case ID_STOP_DEPLOY_AGENT:
        if (ShowMessage(L"Are you sure you want to stop the deploy agent '" + name + L"'?",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        if (!Manager().Send(address, BuildCommandStopService(1), kSendTimeoutMs))
            ShowMessage(kCannotStop, MB_OK);
        return;
    case ID_DEPLOY_AGENT_PROPERTIES:
        DoInitiateDisplayDeployAgentProperties(address, 0);
        return;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Unknown command of the deploy agents!", true);
        return;
    }
}

void CVDeployTasksRunningViewFilter::OnDblclkLcDeployAgents(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (pNMHDR == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR)->iItem != -1)
        OnContextMenuCommands(ID_DEPLOY_AGENT_PROPERTIES);
}

void CVDeployTasksRunningViewFilter::DoInitiateDisplayDeployAgentProperties(const ACE_INET_Addr& address,
                                                                            std::uint32_t onThisMachine)
{
    m_bPropertiesForThisMachine = onThisMachine == 1;
    if (!Manager().Send(address, BuildCommandGetProperties(), kSendTimeoutMs))
        ShowMessage(kNoProperties, MB_OK);
}

void CVDeployTasksRunningViewFilter::DoInitiateDisplayDeployAgentPropertiesOfAgentOnThisMachine()
{
    CPersistentWaitCursor wait;
    CKezQZDeployAgentInfo info;
    // Bounded, since before the first search the registry never answers; the windows keep
    // painting meanwhile.
    bool found = false;
    kez::ui::RunAwayFromUiThread([&] {
        DWORD timeoutMs = kRegistryWaitMs;
        found = CKezQZDeployAgents::Instance()->GetDeployAgent(GetLocalComputerName(), info, timeoutMs);
    });
    if (!found) {
        ShowMessage(kLocalNotFound, MB_OK);
        return;
    }
    if (!Manager().IsRegistered(info.m_addrAgent, m_hWnd)) {
        bool outOfMemory = false;
        EstablishTCPConnection(info.m_addrAgent, Upper(GetLocalComputerName()), &outOfMemory);
        if (outOfMemory) {
            ShowMessage(kLocalOutOfMemory, MB_OK);
            return;
        }
        // The handshake needs a moment before the agent takes commands.
        kez::ui::RunAwayFromUiThread([] { std::this_thread::sleep_for(std::chrono::milliseconds(kSendTimeoutMs)); });
    }
    DoInitiateDisplayDeployAgentProperties(info.m_addrAgent, 1);
}

void CVDeployTasksRunningViewFilter::OnBnClickedPbPreferencesForScanningAgents()
{
    OpenDeployAgentPreferences();
}
