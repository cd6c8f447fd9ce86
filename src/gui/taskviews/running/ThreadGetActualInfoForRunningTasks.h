#pragma once

// The polling of one watched deploy agent: on every tick it asks the agent for the positions
// of all its running tasks and, while one is chosen, for the advanced information of that one
// task. It only sends; the answers go to the running-tasks view as its connection's messages.

#include "base/utilities/LightLock.h"
#include "base/utilities/VThreadWaitableTimerBased.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <functional>
#include <string>

class CVThreadGetActualInfoForRunningTasks : public CVThreadWaitableTimerBased
{
public:
    static constexpr const char* kNamePrefix = "GetAIRunTasks-";

    // Sends one command to the agent; true when it went out.
    using Sender = std::function<bool(const ACE_INET_Addr& address, const std::string& command)>;

    // intervalMs: the interval at creation; later ticks follow the option. Without sender the
    // process's agent connections send.
    CVThreadGetActualInfoForRunningTasks(const ACE_INET_Addr& address, const std::wstring& agentName,
                                         ULONGLONG intervalMs, Sender sender = {});
    ~CVThreadGetActualInfoForRunningTasks() override;

    // The polling interval of the deploy-agent options, in milliseconds (at least 1 s).
    static ULONGLONG GetOptionIntervalMs();

    bool ExecuteTimedAction() override;
    ULONGLONG GetIntervalMs() override;

    // The task whose advanced information each tick asks for; 0 for none. Any thread.
    void SetTaskForAdvancedInfo(std::uint32_t threadId);
    void ClearTaskForAdvancedInfo() { SetTaskForAdvancedInfo(0); }
    std::uint32_t GetTaskForAdvancedInfo();

    const ACE_INET_Addr& GetAgentAddress() const { return m_addrAgent; }
    const std::wstring& GetAgentName() const { return m_strAgentName; }

private:
    const ACE_INET_Addr m_addrAgent;
    const std::wstring m_strAgentName;
    Sender m_sender;
    std::uint32_t m_uiAdvancedInfoThreadId = 0;
    CVLightLock m_lockAdvancedInfo;
};
