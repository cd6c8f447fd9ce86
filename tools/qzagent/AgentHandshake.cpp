#include "AgentHandshake.h"

#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/utilities/TextConversion.h"

namespace kez::qzagent {

bool IsAdmittedHandshakeValue(const std::string& value, std::uint32_t challenge,
                              const SDeployAgentHandshakeSetting& setting)
{
    const std::wstring wide = kez::utils::FromUtf8(value);
    bool admitted = false;
    // Every variant is compared, so the time taken does not tell which one came close.
    for (const std::uint32_t variant : {setting.variant1, setting.variant2, setting.variant3})
        admitted = IsExpectedHandshakeValue(wide, challenge, variant, setting) || admitted;
    return admitted;
}

} // namespace kez::qzagent
