// The agents pane's threads that contact unreachable agents by UDP, and what it does when
// one of them answers.

#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"

#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/utilities/KezDebug.h"
#include "gui/taskviews/agents/ThreadForContactingLostDeployAgent.h"

#include <memory>

namespace {

using AgentRow = CRowDeployAgent;
using LostAgentThread = CVThreadForContactingLostDeployAgent;

// Asks the thread to stop and waits for it; the thread goes with the pointer.
void StopThread(std::unique_ptr<LostAgentThread>& thread)
{
    if (thread && thread->IsRunning())
        thread->Stop(nullptr, 1);
    // The destructor stops a thread that still runs and waits without a time limit, so this call
    // lasts until a check under way is over.
    thread.reset();
}

} // namespace

CVThreadForContactingLostDeployAgent*
CVDeployTasksRunningViewFilter::FindThreadForContactingLostDeployAgent(const std::wstring& name) const
{
    const auto found = m_mapThreadsContactingLostAgents.find(name);
    return found != m_mapThreadsContactingLostAgents.end() ? found->second.get() : nullptr;
}

// Replaces a contacting thread the agent may already have, sets the row to a contacting state and
// starts the checks. The map is keyed by the row's name at this moment, so the thread must later
// be stopped under that same name.
void CVDeployTasksRunningViewFilter::StartThreadForContactingLostDeployAgent(CRowDeployAgent& row)
{
    const std::wstring name = row.GetName();
    StopPossiblyRunningThreadForContactingLostDeployAgent(name);
    auto thread = std::make_unique<LostAgentThread>(m_hWnd, row, GetLostContactIntervalMs());
    LostAgentThread* started = thread.get();
    if (!m_mapThreadsContactingLostAgents.emplace(name, std::move(thread)).second) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The agent has a contacting thread already!", true);
        return;
    }
    // eTCPNone becomes eTCPNoneContacting and any other state, such as eTCPLost, becomes
    // eTCPLostContacting. The difference counts later: on the connection SetETCPConnectionStatus
    // ticks the first kind of row but leaves the tick of the second as it is.
    SetETCPConnectionStatus(row, row.GetTCPConnectionStatus() == AgentRow::eTCPNone ? AgentRow::eTCPNoneContacting
                                                                                    : AgentRow::eTCPLostContacting);
    int result = 0;
    started->Start(&result);
}

void CVDeployTasksRunningViewFilter::StopPossiblyRunningThreadForContactingLostDeployAgent(const std::wstring& name)
{
    const auto found = m_mapThreadsContactingLostAgents.find(name);
    if (found == m_mapThreadsContactingLostAgents.end())
        return;
    // Taken out of the map before the wait, so the map never shows a thread that is being stopped.
    // A name without a thread is no error.
    std::unique_ptr<LostAgentThread> thread = std::move(found->second);
    m_mapThreadsContactingLostAgents.erase(found);
    StopThread(thread);
}

void CVDeployTasksRunningViewFilter::StopAllThreadsForContactingLostDeployAgents()
{
    // Takes the first entry anew in each round instead of iterating, so no iterator is held while
    // a thread is waited for.
    while (!m_mapThreadsContactingLostAgents.empty()) {
        std::unique_ptr<LostAgentThread> thread = std::move(m_mapThreadsContactingLostAgents.begin()->second);
        m_mapThreadsContactingLostAgents.erase(m_mapThreadsContactingLostAgents.begin());
        StopThread(thread);
    }
}

LRESULT CVDeployTasksRunningViewFilter::OnLostDeployAgentContactedSuccessfully(WPARAM wParam, LPARAM)
{
    std::unique_ptr<LostAgentThread::SMessage> message(reinterpret_cast<LostAgentThread::SMessage*>(wParam));
    if (!message) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A contacted agent without message!", true);
        return 0;
    }
    const CKezQZDeployAgentInfo& info = message->m_info;
    // Keeps the name under which the row was found, which is also the key of its thread. If the
    // row is named after host H and the agent calls itself X, the row becomes X below while the
    // thread is still filed under H.
    std::wstring foundBy = message->m_strAgentName;
    CRowDeployAgent* row = FindAgentRow(foundBy);
    if (row == nullptr) {
        foundBy = info.m_strHostNetworkIP;
        row = FindAgentRow(foundBy);
    }
    if (row == nullptr)
        return 0;

    // A row with a TCP port is known already and has only its changeable values refreshed. One
    // without is a placeholder and is filled in completely.
    if (row->GetTCPPort() != nullptr) {
        if (row->SetVersion(info.m_version))
            m_lcDeployAgents.RedrawRowCell(row, AgentRow::eColVersion, false);
        if (row->SetHAInfo(CHAInfo(info.m_uiHAMode, info.m_uiHAStatus, info.m_strHAPartnerName)))
            m_lcDeployAgents.RedrawRowCell(row, AgentRow::eColHAInfo, false);
        if (row->SetPaused(info.m_bPaused)) {
            ColourPaused(*row, info.m_bPaused);
            m_lcDeployAgents.RedrawRow(row, false);
        }
    } else {
        if (foundBy != message->m_strAgentName) {
            // The placeholder named after its configured host takes the agent's own name.
            auto renamed = std::make_unique<CRowDeployAgent>(*row);
            renamed->SetName(message->m_strAgentName);
            m_lcDeployAgents.SetRedraw(FALSE);
            // The old row is gone after this line, so its copy is made before. The list takes the
            // copy over only when InsertRow succeeds; otherwise the unique_ptr keeps it and frees
            // it.
            m_lcDeployAgents.DeleteRowByPointer(row, false, false, false);
            row = renamed.get();
            if (m_lcDeployAgents.InsertRow(renamed.get(), true, false) != nullptr)
                renamed.release();
            else
                row = nullptr;
            m_lcDeployAgents.SetRedraw(TRUE);
            m_lcDeployAgents.Invalidate();
            if (row == nullptr) {
                // Without a row there is nothing left to connect, so its thread must not go on.
                StopPossiblyRunningThreadForContactingLostDeployAgent(foundBy);
                return 0;
            }
        }
        row->SetAgentAddress(info.m_addrAgent);
        row->SetVersion(info.m_version);
        row->SetUDPPort(info.m_usUDPPort);
        ColourFixedPort(*row);
        row->SetTCPPort(info.m_usTCPPort);
        // A listener for the host is added only when SetHostNetworkIP reports true.
        if (row->SetHostNetworkIP(info.m_strHostNetworkIP))
            AddHostListener(info.m_strHostNetworkIP);
        row->SetHAInfo(CHAInfo(info.m_uiHAMode, info.m_uiHAStatus, info.m_strHAPartnerName));
        row->SetPaused(info.m_bPaused);
        row->SetHostNameReference(info.m_pHostNetworkName);
        row->SetHostNameDurationReference(info.m_pHostNetworkNameDuration);
        if (info.m_bPaused)
            ColourPaused(*row, true);
        m_lcDeployAgents.RedrawRow(row, false);
        const unsigned char state = row->GetTCPConnectionStatus();
        if (state != AgentRow::eTCPEstablished && state != AgentRow::eTCPLostContacting)
            CKezQZDeployAgents::Instance()->AddDeployAgent(message->m_strAgentName, info, 0);
    }
    // Copied before the message goes, as info refers into it and must not be used after the reset.
    // The thread is stopped before the connection is made, under the name it was filed with.
    const ACE_INET_Addr address = row->GetAgentAddress();
    const std::wstring name = row->GetName();
    message.reset();
    StopPossiblyRunningThreadForContactingLostDeployAgent(foundBy);
    EstablishTCPConnection(address, name);
    return 0;
}
