#pragma once

// The handshake values the agent admits for a challenge: those of the protocol's three
// variants, from the handshake setting that the console reads too.

#include <cstdint>
#include <string>
#include <vector>

namespace kez::qzagent {

std::vector<std::string> AdmittedHandshakeValues(std::uint32_t challenge);

} // namespace kez::qzagent
