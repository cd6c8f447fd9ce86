// The agents pane's side of the agents' TCP connections: the connection state of each row,
// the registrations, the answers and the switch of polling by the check boxes.

#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"

#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/taskviews/agents/AgentCommunication.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using AgentRow = CRowDeployAgent;
using ConnectionThread = CThreadDeployAgentTCPCommunication;

// Gives null when the answer carries a value of a type other than T, so callers test the pointer
// before they read it. The pointer leads into the answer itself and is good only as long as the
// answer lives.
template <class T> const T* Payload(const ConnectionThread::SAnswerBase& answer)
{
    const auto* typed = dynamic_cast<const ConnectionThread::SAnswer<T>*>(&answer);
    return typed != nullptr ? &typed->m_value : nullptr;
}

} // namespace

const std::set<int>& CVDeployTasksRunningViewFilter::GetAnswerCodes()
{
    // Built once, on the first call, and kept for the life of the program, so the connecting
    // threads in ConnectPendingRegistrations can share it by reference. A code added here also
    // needs a case in HandleAnswerOfName, and one in HandleAnswer if it concerns every name at the
    // address.
    static const std::set<int> codes = {419, 211, 212, 213, 205, 605, 606, 614, 615};
    return codes;
}

// ---- Registrations ----

bool CVDeployTasksRunningViewFilter::EstablishTCPConnection(const ACE_INET_Addr& address, const std::wstring& name,
                                                            bool* outOfMemory)
{
    if (outOfMemory != nullptr)
        *outOfMemory = false;
    if (!GetSafeHwnd())
        return false;
    // 0 means that no registration was found to join, so no stored registration may have the key
    // 0.
    std::uint64_t key = 0;
    for (auto& [existing, userData] : m_mapUserData) {
        if (userData.m_addrAgent != address || userData.HasName(name))
            continue;
        // Another name at a registered address joins its registration, which is made again so
        // that the handshake's result comes for it too.
        userData.m_vecAgentNames.push_back(name);
        key = existing;
        break;
    }
    if (key == 0) {
        // A registration replaces the window's earlier one at the address, with its names.
        CDeployAgentTCPCommunicationUserData fresh(name, address);
        // Reached for a new address and also when the name is registered at its address already.
        // With the names X and Y at one address, a call for X starts a fresh entry with X and
        // takes Y over from the old one. The names are collected before ForgetUserDataOf, which
        // erases the entries they are read from.
        for (const auto& [existing, userData] : m_mapUserData)
            if (userData.m_addrAgent == address)
                for (const std::wstring& other : userData.m_vecAgentNames)
                    if (!fresh.HasName(other))
                        fresh.m_vecAgentNames.push_back(other);
        ForgetUserDataOf(address);
        // The fresh entry gets a new number, so an answer still queued under the replaced one
        // finds nothing in FindUserData and is dropped.
        key = m_ui64NextUserData++;
        m_mapUserData.emplace(key, std::move(fresh));
    }
    // A key waits at most once: two names that join the same address during a merge lead to one
    // connection, not two.
    if (std::find(m_vecPendingRegistrations.begin(), m_vecPendingRegistrations.end(), key) ==
        m_vecPendingRegistrations.end())
        m_vecPendingRegistrations.push_back(key);
    // During a merge the connections are made together once it has ended.
    if (!m_bSearchRunning)
        ConnectPendingRegistrations();
    // True says that the registration was noted, not that the connection stands. A failed
    // connection is erased in ConnectPendingRegistrations, and the result of the handshake comes
    // later as answer 101.
    return true;
}

// Makes the waiting connections in parallel, one thread for each registration, and blocks until
// all have succeeded or failed. The time taken is therefore about that of the slowest agent and
// not the sum of all.
void CVDeployTasksRunningViewFilter::ConnectPendingRegistrations()
{
    std::vector<std::uint64_t> keys;
    // The member is emptied before the wait, so a key queued in the meantime stays for the next
    // call and is neither lost nor connected twice.
    keys.swap(m_vecPendingRegistrations);
    struct SRegistration
    {
        std::uint64_t key;
        ACE_INET_Addr address;
        std::wstring name;
        bool registered = false;
    };
    std::vector<SRegistration> registrations;
    // A key whose registration was forgotten while it waited is passed over. Address and name are
    // copied, as the threads must not read the map. Registering takes the first name alone, so the
    // list of names must not be empty.
    for (const std::uint64_t key : keys)
        if (const CDeployAgentTCPCommunicationUserData* userData = FindUserData(key))
            registrations.push_back({key, userData->m_addrAgent, userData->m_vecAgentNames.front()});
    if (registrations.empty())
        return;
    const HWND hwnd = m_hWnd;
    const std::set<int>& codes = GetAnswerCodes();
    // Connecting waits on the network: the windows keep painting meanwhile.
    kez::ui::RunAwayFromUiThread([&] {
        std::vector<std::thread> threads;
        threads.reserve(registrations.size());
        // The vector no longer grows here, so the references hold. Each thread writes the flag of
        // its own element only, and the joins below bring these writes before the loop that reads
        // them.
        for (SRegistration& registration : registrations)
            threads.emplace_back([&registration, hwnd, &codes] {
                registration.registered =
                    Manager().Register(registration.address, registration.name, hwnd, codes, registration.key);
            });
        for (std::thread& thread : threads)
            thread.join();
    });
    // A connection that could not be made hands its number back never.
    for (const SRegistration& registration : registrations)
        if (!registration.registered)
            m_mapUserData.erase(registration.key);
}

// The pointer leads into the map and dies with its entry, which is why the handlers copy the names
// before they do anything that may end the registration. Null means that the registration has
// ended.
const CDeployAgentTCPCommunicationUserData* CVDeployTasksRunningViewFilter::FindUserData(std::uint64_t key) const
{
    const auto found = m_mapUserData.find(key);
    return found != m_mapUserData.end() ? &found->second : nullptr;
}

// Drops the pane's own notes about the address, whatever names they hold. The connection itself is
// ended by UnregisterFromAgent, not here.
void CVDeployTasksRunningViewFilter::ForgetUserDataOf(const ACE_INET_Addr& address)
{
    for (auto entry = m_mapUserData.begin(); entry != m_mapUserData.end();)
        entry = entry->second.m_addrAgent == address ? m_mapUserData.erase(entry) : std::next(entry);
}

// Ends the registration for all names at the address, not just for one. Answers that are still
// queued for it are dropped afterwards, because their key is no longer found.
void CVDeployTasksRunningViewFilter::UnregisterFromAgent(const ACE_INET_Addr& address)
{
    if (GetSafeHwnd())
        Manager().UnRegister(address, m_hWnd);
    ForgetUserDataOf(address);
}

// ---- The connection state ----

void CVDeployTasksRunningViewFilter::SetETCPConnectionStatus(CRowDeployAgent& row, unsigned char status)
{
    // Starts with the present state and is passed on to receive the former one. When the row
    // reports no change, nothing below runs: no colour, no tick and no reaction to a loss.
    std::uint32_t previous = row.GetTCPConnectionStatus();
    if (!row.SetTCPConnectionStatus(status, &previous))
        return;
    // From eTCPEstablished to eTCPLost, for example, the name is coloured, both cells are redrawn
    // and the loss is reacted to. From eTCPFailed to eTCPNone only the cells are redrawn.
    switch (status) {
    case AgentRow::eTCPNone:
    case AgentRow::eTCPInvalidHandshake:
    case AgentRow::eTCPFailed:
    case AgentRow::eTCPLost:
    case AgentRow::eTCPNoneContacting:
    case AgentRow::eTCPLostContacting:
        if (previous == AgentRow::eTCPEstablished)
            ColourName(row, true);
        break;
    case AgentRow::eTCPEstablished:
        ColourName(row, false);
        // An agent regained after a loss keeps the tick it has, so one the user unticked is not
        // polled again unasked; any other way into this state ticks the row. The row has its new
        // state already, so CheckRowChange finds it established and does not take the tick away
        // again.
        if (previous != AgentRow::eTCPLostContacting)
            m_lcDeployAgents.SetRowCheckByPointer(&row, true);
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Unknown state of a deploy agent's connection!", true);
        break;
    }
    m_lcDeployAgents.RedrawRowCell(&row, AgentRow::eColName, false);
    m_lcDeployAgents.RedrawRowCell(&row, AgentRow::eColTCPConnectionStatus, false);
    // Comes last, as the row is not touched after the call. The other states without a connection
    // do not bring this reaction.
    if (status == AgentRow::eTCPLost)
        CallDoReactOnConnectionLost(row.GetName(), true);
}

// ---- Answers ----

LRESULT CVDeployTasksRunningViewFilter::OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM lParam)
{
    // The message brings a heap object that belongs to this handler from here on; the pointer
    // frees it on every return, also when the registration has ended. lParam is the key that was
    // given to Register.
    std::unique_ptr<ConnectionThread::SAnswerBase> answer(reinterpret_cast<ConnectionThread::SAnswerBase*>(wParam));
    if (!answer) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"An agent's answer without content!", true);
        return 0;
    }
    const CDeployAgentTCPCommunicationUserData* userData = FindUserData(static_cast<std::uint64_t>(lParam));
    // The answer of a registration that has ended since.
    if (userData == nullptr)
        return 0;
    HandleAnswer(*userData, answer->m_uiCode, answer.get());
    return 0;
}

// Decides for how many names an answer counts. With X and Y at one address, 605 marks both rows as
// paused, while 419 is handled for X alone.
void CVDeployTasksRunningViewFilter::HandleAnswer(const CDeployAgentTCPCommunicationUserData& userData,
                                                  std::uint32_t code, const void* payload)
{
    // Copies: a handler below may end the registration.
    const std::vector<std::wstring> names = userData.m_vecAgentNames;
    switch (code) {
    case 101:
    case 205:
    case 605:
    case 606:
    case 614:
    case 615:
        // What the connection tells holds for every name at its address.
        for (const std::wstring& name : names)
            HandleAnswerOfName(name, code, payload);
        return;
    default:
        // Handled once, under the first name, so that a failed pause at an address with two names
        // brings one message box and not two.
        HandleAnswerOfName(names.front(), code, payload);
        return;
    }
}

void CVDeployTasksRunningViewFilter::HandleAnswerOfName(const std::wstring& name, std::uint32_t code,
                                                        const void* payload)
{
    // The void pointer must have been made from an SAnswerBase pointer, as in
    // OnHasReceivedAnswerFromDeployAgent. A pointer to the bare value would be misread here.
    const auto& answer = *static_cast<const ConnectionThread::SAnswerBase*>(payload);
    // May be null when the agent has no row. Each case that needs the row tests for it; 419 can do
    // without.
    CRowDeployAgent* row = FindAgentRow(name);
    switch (code) {
    case 101: {
        const EValidateHandshakeError* error = Payload<EValidateHandshakeError>(answer);
        if (row == nullptr || error == nullptr)
            return;
        if (*error != eValidateHandshakeOk) {
            SetETCPConnectionStatus(*row, AgentRow::eTCPInvalidHandshake);
            return;
        }
        SetETCPConnectionStatus(*row, AgentRow::eTCPEstablished);
        // Looked up again, since the change of state ticks the row and runs the handlers behind
        // that, so the earlier pointer is not relied on.
        if ((row = FindAgentRow(name)) != nullptr)
            Manager().Send(row->GetAgentAddress(), BuildCommandSetReceiveEvents(1, 1), kSendTimeoutMs);
        return;
    }
    // Polling starts for a ticked row only; for an unticked one the answer has no effect.
    case 205:
        if (row != nullptr && row->IsChecked())
            CallInitiatePollingOfOneDeployAgent(row->GetAgentAddress(), name);
        return;
    case 211:
    case 212:
    case 213: {
        const int* error = nullptr;
        if (code == 211)
            error = reinterpret_cast<const int*>(Payload<EPauseServiceError>(answer));
        else if (code == 212)
            error = reinterpret_cast<const int*>(Payload<EContinueServiceError>(answer));
        else
            error = reinterpret_cast<const int*>(Payload<EStopServiceError>(answer));
        // 0 is success and passes in silence, as does an answer with another type of value.
        if (error == nullptr || *error == 0)
            return;
        ShowMessage(code == 211   ? L"The deploy agent could not be paused!"
                    : code == 212 ? L"The deploy agent could not be continued!"
                                  : L"The deploy agent could not be stopped!",
                    MB_OK);
        return;
    }
    case 419: {
        const SDeployAgentProperties* properties = Payload<SDeployAgentProperties>(answer);
        if (properties == nullptr)
            return;
        // The default address stands for "not found". The row's address is preferred, and without
        // a row the agents' registry is asked; if neither knows the agent, no properties are
        // shown.
        ACE_INET_Addr address;
        if (row != nullptr) {
            address = row->GetAgentAddress();
        } else {
            CKezQZDeployAgentInfo info;
            DWORD wait = kRegistryWaitMs;
            if (CKezQZDeployAgents::Instance()->GetDeployAgent(name, info, wait))
                address = info.m_addrAgent;
        }
        if (address != ACE_INET_Addr())
            DisplayDeployAgentProperties(address, *properties, m_bPropertiesForThisMachine);
        return;
    }
    case 605:
    case 606: {
        if (row == nullptr)
            return;
        // 605 sets the pause and 606 ends it. Colour and drawing follow only when SetPaused
        // reports true.
        const bool paused = code == 605;
        if (row->SetPaused(paused)) {
            ColourPaused(*row, paused);
            m_lcDeployAgents.RedrawRow(row, false);
        }
        return;
    }
    case 614: {
        const SHAStatus* status = Payload<SHAStatus>(answer);
        if (row != nullptr && status != nullptr &&
            row->SetHAInfo(CHAInfo(status->status1, status->status2, status->partnerName)))
            m_lcDeployAgents.RedrawRowCell(row, AgentRow::eColHAInfo, false);
        return;
    }
    case 615: {
        const bool* original = Payload<bool>(answer);
        if (row != nullptr && original != nullptr && row->SetUsesOriginalDDCBehavior(*original))
            m_lcDeployAgents.RedrawRowCell(row, AgentRow::eColUsesOriginalDDCBehavior, false);
        return;
    }
    default:
        return;
    }
}

// The entry is erased before the rows change their state, so a registration made anew while
// reacting to the loss gets its own entry and is not erased with the old one. The names are copied
// first, as they go with the entry.
LRESULT CVDeployTasksRunningViewFilter::OnConnectionIsClosed(WPARAM, LPARAM lParam)
{
    const auto key = static_cast<std::uint64_t>(lParam);
    const CDeployAgentTCPCommunicationUserData* userData = FindUserData(key);
    if (userData == nullptr)
        return 0;
    const std::vector<std::wstring> names = userData->m_vecAgentNames;
    m_mapUserData.erase(key);
    for (const std::wstring& name : names)
        if (CRowDeployAgent* row = FindAgentRow(name))
            SetETCPConnectionStatus(*row, AgentRow::eTCPLost);
    return 0;
}

// ---- Polling ----

void CVDeployTasksRunningViewFilter::SetPollingStatus(const std::wstring& name, bool polling, bool release)
{
    CRowDeployAgent* row = FindAgentRow(name);
    if (row == nullptr)
        return;
    if (row->SetPolling(polling))
        m_lcDeployAgents.RedrawRowCell(row, AgentRow::eColPolling, false);
    // The registration ends first, so a late closing message finds no entry and cannot set the row
    // to eTCPLost. The contacting thread then starts and moves the row to a contacting state.
    if (!polling && release) {
        UnregisterFromAgent(row->GetAgentAddress());
        StartThreadForContactingLostDeployAgent(*row);
    }
}

void CVDeployTasksRunningViewFilter::OnNumberOfCheckedDeployAgentsChangedRange(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    OnNumberOfCheckedDeployAgentsChanged(pNMHDR, pResult);
}

void CVDeployTasksRunningViewFilter::OnNumberOfCheckedDeployAgentsChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (pNMHDR == nullptr || pNMHDR->hwndFrom != m_lcDeployAgents.GetSafeHwnd())
        return;
    // For this notification idFrom carries no control id but the index of the changed row, or one
    // of the special values that the called method tells apart.
    ReactOnNumberOfCheckedDeployAgentsChanged(static_cast<std::uint64_t>(pNMHDR->idFrom));
}

// Brings polling in line with the tick. Unticking a polled row ends its polling, ticking an
// established row starts it, and ticking a row without a connection is undone and reported through
// unticked. A row that already agrees with its tick is left alone.
void CVDeployTasksRunningViewFilter::CheckRowChange(CRowDeployAgent& row, bool several, bool& unticked)
{
    if (!row.IsChecked()) {
        if (row.IsPolling())
            CallDoReactOnConnectionLost(row.GetName(), false);
        return;
    }
    if (row.GetTCPConnectionStatus() == AgentRow::eTCPEstablished) {
        if (!row.IsPolling())
            CallInitiatePollingOfOneDeployAgent(row.GetAgentAddress(), row.GetName());
        return;
    }
    // Only an established agent can be polled.
    const UINT code = m_lcDeployAgents.GetNotifyCheckCountChanged();
    // The notification is switched off around the untick, since it would otherwise lead back here
    // for a change the pane made itself. The former code must be restored, or later ticks by the
    // user would go unnoticed.
    m_lcDeployAgents.SetNotifyCheckCountChanged(0);
    m_lcDeployAgents.SetRowCheckByPointer(&row, false);
    m_lcDeployAgents.SetNotifyCheckCountChanged(code);
    unticked = true;
    // For several rows the caller beeps once after the last one.
    if (!several)
        Beep();
}

// An index of all one bits asks without changing anything, kNotifyManyRows goes through all rows,
// and any other value means one row. The result tells whether a tick remains after the changes
// made here.
bool CVDeployTasksRunningViewFilter::ReactOnNumberOfCheckedDeployAgentsChanged(std::uint64_t index)
{
    if (index == ~0ULL)
        return m_lcDeployAgents.GetCheckedCount() != 0;
    bool unticked = false;
    if (index == CVListCtrl::kNotifyManyRows) {
        // The loop runs over a copy, so a change of the list's own container during the calls
        // cannot break the iteration.
        const std::vector<CRowForVListCtrl*> rows(m_lcDeployAgents.GetRows().begin(), m_lcDeployAgents.GetRows().end());
        for (CRowForVListCtrl* listed : rows)
            if (auto* row = dynamic_cast<CRowDeployAgent*>(listed))
                CheckRowChange(*row, true, unticked);
        if (unticked)
            Beep();
    } else if (CRowDeployAgent* row = GetAgentRowAt(index)) {
        CheckRowChange(*row, false, unticked);
    }
    return m_lcDeployAgents.GetCheckedCount() != 0;
}

void CVDeployTasksRunningViewFilter::Beep()
{
    MessageBeep(MB_ICONEXCLAMATION);
}

int CVDeployTasksRunningViewFilter::ShowMessage(const std::wstring& text, UINT type)
{
    // The icon is the caller's: none unless given.
    return MessageBoxW(GetSafeHwnd(), text.c_str(), kez::win::GetApplicationCaption().c_str(), type);
}
