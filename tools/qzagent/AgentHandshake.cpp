#include "AgentHandshake.h"

namespace kez::qzagent {

std::vector<std::string> AdmittedHandshakeValues(std::uint32_t)
{
    return {};
}

} // namespace kez::qzagent
