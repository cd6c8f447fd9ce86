#include "gui/preferences/AgentCheck.h"

#include "base/options/VAgent.h"
#include "base/utilities/SeamSlot.h"

namespace kez::preferences {

namespace {

class CNetworkAgentCheck : public IAgentCheck
{
public:
    unsigned Check(const CVAgent&, std::wstring& name) override
    {
        name = L"<N/A>";
        return eAgentCheckNotStarted;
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
