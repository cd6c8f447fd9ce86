#pragma once

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/options/VAgent.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThreadWaitableTimerBased.h"

#include <atomic>
#include <string>

class CRowDeployAgent;

// Checks one unreachable deploy agent by UDP every interval until it answers, then posts
// the answer to the agents pane once; afterwards it ticks idly until it is stopped. The
// pane owns the thread.
class CVThreadForContactingLostDeployAgent : public CVThreadWaitableTimerBased
{
public:
    static constexpr const char* kNamePrefix = "ContactLostDA-";

    // The answer of the agent: wParam a heap SMessage the window deletes, lParam 0.
    struct SMessage
    {
        SMessage(const std::wstring& name, const CKezQZDeployAgentInfo& info) : m_strAgentName(name), m_info(info) {}

        std::wstring m_strAgentName;
        CKezQZDeployAgentInfo m_info;
    };
    static const UINT m_stcuiMessageLostDeployAgentContactedSuccessfully;

    // The agent of the row: its IP text, name, actual UDP port and receive time-out (the
    // options' one when the row has none). intervalMs 0 takes the options' interval.
    CVThreadForContactingLostDeployAgent(HWND hwnd, const CRowDeployAgent& row, ULONGLONG intervalMs = 0);
    ~CVThreadForContactingLostDeployAgent() override;

    bool ExecuteTimedAction() override;

    const CVAgent& GetAgent() const { return m_agent; }
    bool HasContacted() const { return m_bContacted.load(); }

    // The interval of the options, in milliseconds.
    static ULONGLONG GetOptionsIntervalMs();

private:
    const HWND m_hwnd;
    CVAgent m_agent;
    CKezQZDeployAgentInfo m_info;
    std::atomic<bool> m_bContacted{false};
};
