#include "gui/preferences/AgentCheck.h"

#include "base/deploy/connection/VAgentChecker.h"
#include "base/options/VAgent.h"
#include "base/utilities/SeamSlot.h"

namespace kez::preferences {

namespace {

class CNetworkAgentCheck : public IAgentCheck
{
public:
    unsigned Check(const CVAgent& agent, std::wstring& name) override
    {
        CVAgentChecker checker;
        const unsigned result = *checker.Check(agent);
        const CKezQZDeployAgentName* found = checker.GetAgentName();
        name = found ? found->GetName() : L"<unknown>";
        return result;
    }
};

TSeamSlot<IAgentCheck, CNetworkAgentCheck> g_agentCheck;

} // namespace

IAgentCheck& GetAgentCheck()
{
    return g_agentCheck.Get();
}

IAgentCheck* SetAgentCheck(IAgentCheck* check)
{
    return g_agentCheck.Set(check);
}

} // namespace kez::preferences
