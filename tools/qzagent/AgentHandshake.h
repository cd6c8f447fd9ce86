#pragma once

// The agent's side of the handshake: whether a console's value answers the challenge under one
// of the three variants of the handshake setting that the console reads too.

#include "base/deploy/protocol/DeployAgentHandshakeSetting.h"

#include <cstdint>
#include <string>

namespace kez::qzagent {

bool IsAdmittedHandshakeValue(const std::string& value, std::uint32_t challenge,
                              const SDeployAgentHandshakeSetting& setting);

} // namespace kez::qzagent
