/*
 * Asks one unreachable deploy agent by UDP on each tick of a timer until it answers, then posts
 * the agent's name and data to the pane's window. The constructor takes what it needs from the
 * row, with the options filling in a missing time-out or interval, so the thread keeps no pointer
 * to the row. The post hands the message to the window, and m_bContacted keeps later ticks from
 * checking again. The destructor waits for the thread, because a check works on the object's
 * members.
 */
#include "gui/taskviews/agents/ThreadForContactingLostDeployAgent.h"

#include "base/abstractdata/RowDeployAgent.h"
#include "base/deploy/connection/KezQZDeployAgentName.h"
#include "base/deploy/connection/VAgentChecker.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"

#include <new>

namespace {

COptionsAgentsDeploy* DeployOptions()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    return options != nullptr ? options->GetOptionsAgentsDeploy() : nullptr;
}

// The row's own value comes first, then the one of the options, then the built-in default; 0 in
// the row means that it has none.
unsigned int ReceiveTimeoutOf(const CRowDeployAgent& row)
{
    if (row.GetUDPReceiveTimeout() != 0)
        return row.GetUDPReceiveTimeout();
    const COptionsAgentsDeploy* options = DeployOptions();
    return options != nullptr ? options->CopyValue<unsigned int>(COptionsAgentsDeploy::idUDPReceiveTimeoutInMSecs)
                              : CVAgent::kDefaultUDPReceiveTimeout;
}

} // namespace

const UINT CVThreadForContactingLostDeployAgent::m_stcuiMessageLostDeployAgentContactedSuccessfully =
    kez::win::RegisterWindowMessageOwned<CVThreadForContactingLostDeployAgent::SMessage>(
        L"CVThreadForContactingLostDeployAgent::m_stcuiMessageLostDeployAgentContactedSuccessfully",
        kez::win::EParamOwner::WParam);

ULONGLONG CVThreadForContactingLostDeployAgent::GetOptionsIntervalMs()
{
    const COptionsAgentsDeploy* options = DeployOptions();
    const unsigned int seconds = options != nullptr
                                     ? options->CopyValue<unsigned int>(
                                           COptionsAgentsDeploy::idDefaultIntervalForContactingLostDeployAgentsInSecs)
                                     : 5;
    // The factor makes the product 64 bits wide. Without options the 5 seconds give 5000
    // milliseconds.
    return 1000ULL * seconds;
}

CVThreadForContactingLostDeployAgent::CVThreadForContactingLostDeployAgent(HWND hwnd, const CRowDeployAgent& row,
                                                                           ULONGLONG intervalMs)
    : CVThreadWaitableTimerBased(kNamePrefix + kez::utils::WideToUtf8(row.GetName()), false,
                                 intervalMs != 0 ? intervalMs : GetOptionsIntervalMs(), 0, 0,
                                 CVThreadBase::kNormalPriorityLevel, 0),
      m_hwnd(hwnd), m_agent(row.GetHostNetworkIP(), row.GetName(), row.GetUDPPort(), ReceiveTimeoutOf(row),
                            CVAgent::kDefaultTransferBufferSize)
{
}

CVThreadForContactingLostDeployAgent::~CVThreadForContactingLostDeployAgent()
{
    // The check uses this object's members; it ends before they go.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

// A silent agent is no failure: the result is true and the next tick asks again. False is returned
// when there is no window or the answer could not be handed over.
bool CVThreadForContactingLostDeployAgent::ExecuteTimedAction()
{
    if (m_hwnd == nullptr)
        return false;
    if (m_bContacted.load())
        return true;
    // The checker gets the address of m_info, from which the message is filled below.
    CVAgentChecker checker(&m_info);
    const std::uint32_t* result = checker.Check(m_agent);
    if (result == nullptr || *result != CVAgentChecker::eAnswered)
        return true;
    const CKezQZDeployAgentName* found = checker.GetAgentName();
    // If the checker has no name or only the placeholder kNoName, the name is formed from the one
    // the row had.
    const std::wstring name = found != nullptr && found->GetName() != CVAgentChecker::kNoName
                                  ? found->GetName()
                                  : CKezQZDeployAgentName(m_agent.m_strName).GetName();
    auto* message = new (std::nothrow) SMessage(name, m_info);
    if (message == nullptr)
        return false;
    if (!PostMessageW(m_hwnd, m_stcuiMessageLostDeployAgentContactedSuccessfully, reinterpret_cast<WPARAM>(message),
                      0)) {
        // The window has gone: nobody waits for the answer.
        delete message;
        return false;
    }
    // Set only after a successful post. From then on the message belongs to the window and must
    // not be touched here.
    m_bContacted.store(true);
    return true;
}
