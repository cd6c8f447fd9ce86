/*
 * Sends the periodic queries for one deploy agent from a timer thread. A tick asks for the
 * positions of the running tasks, then for the details of one chosen task if there is one. The
 * chosen thread id is the state shared with other threads, so it is read and written under its
 * lock. The sender can be replaced; by default the process's agent connections are used.
 */
#include "gui/taskviews/running/ThreadGetActualInfoForRunningTasks.h"

#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsAgentsDeploy.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>

namespace {

bool SendThroughConnections(const ACE_INET_Addr& address, const std::string& command)
{
    return CDeployAgentTCPCommunication::Instance()->GetManager().Send(
        address, command, CDeployAgentTCPCommunicationManager::kSendTimeoutMs);
}

} // namespace

CVThreadGetActualInfoForRunningTasks::CVThreadGetActualInfoForRunningTasks(const ACE_INET_Addr& address,
                                                                           const std::wstring& agentName,
                                                                           ULONGLONG intervalMs, Sender sender)
    : CVThreadWaitableTimerBased(kNamePrefix + kez::utils::WideToUtf8(agentName), /*bSelfDeleting=*/false, intervalMs,
                                 /*ullInitialDelayMs=*/0, /*ullTickLimit=*/0, CVThreadBase::kNormalPriorityLevel,
                                 /*dwStackSize=*/0),
      m_addrAgent(address), m_strAgentName(agentName),
      m_sender(sender ? std::move(sender) : Sender(&SendThroughConnections))
{
}

CVThreadGetActualInfoForRunningTasks::~CVThreadGetActualInfoForRunningTasks()
{
    // The action uses this object's members: stop before they go.
    if (IsRunning())
        Stop(nullptr, 0);
}

ULONGLONG CVThreadGetActualInfoForRunningTasks::GetOptionIntervalMs()
{
    // One second stands in when the options can't be had.
    unsigned short seconds = 1;
    if (CKezDbManagerOptions* options = CKezDbManagerOptions::Instance())
        if (const COptionsAgentsDeploy* deploy = options->GetOptionsAgentsDeploy())
            seconds = deploy->CopyValue<unsigned short>(
                COptionsAgentsDeploy::idDefaultIntervalForGettingRunningTasksUpdatesInSecs);
    // An option of 0 is raised to 1, giving 1000 ms, so the timer never gets a zero interval.
    return static_cast<ULONGLONG>(std::max<unsigned short>(seconds, 1)) * 1000;
}

bool CVThreadGetActualInfoForRunningTasks::ExecuteTimedAction()
{
    m_sender(m_addrAgent, BuildCommandGetAllRunningTasksCurrentPosition());
    // Copied once under the lock, so the test and the command use the same id even if another
    // thread changes the choice meanwhile. The lock is not held while sending.
    const std::uint32_t tid = GetTaskForAdvancedInfo();
    if (tid != 0)
        m_sender(m_addrAgent, BuildCommandGetTaskAdvancedInfo(tid));
    // A failed send is tried again on the next tick; the agents pane notices a lost connection.
    return true;
}

ULONGLONG CVThreadGetActualInfoForRunningTasks::GetIntervalMs()
{
    // Reads the option anew on each call, so a changed setting applies without making a new
    // thread.
    return GetOptionIntervalMs();
}

void CVThreadGetActualInfoForRunningTasks::SetTaskForAdvancedInfo(std::uint32_t threadId)
{
    CVLightLockGuard guard(m_lockAdvancedInfo);
    m_uiAdvancedInfoThreadId = threadId;
}

std::uint32_t CVThreadGetActualInfoForRunningTasks::GetTaskForAdvancedInfo()
{
    CVLightLockGuard guard(m_lockAdvancedInfo);
    return m_uiAdvancedInfoThreadId;
}
