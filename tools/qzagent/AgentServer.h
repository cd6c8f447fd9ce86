#pragma once

// The agent's sockets: the UDP port that answers the agent search, and the TCP port whose
// connections start with the handshake and then take commands. One thread per connection and
// one for UDP; every event is one log line with the wire text. Each task event (600 to 604)
// sent to a console adds "tcp ID event CODE tid TID monotonic_us US": US the CLOCK_MONOTONIC
// time in microseconds just before the send, for timing the event on the console's side.

#include "AgentFaults.h"
#include "AgentState.h"
#include "peerkit/EventLog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kez::qzagent {

// Whether a handshake value admits a console for the challenge.
using HandshakeCheck = std::function<bool(const std::string& value, std::uint32_t challenge)>;

struct SListenSpec
{
    std::string address; // IPv4; 0.0.0.0 for every interface
    std::uint16_t tcpPort = 0;
    std::uint16_t udpPort = 0;
};

// Listens, prints "listening tcp=PORT udp=PORT" and serves until stopFd becomes readable or a
// console stops the service. 0 on a clean end, 1 when the ports cannot be opened.
int ServeAgent(const SListenSpec& spec, CAgentState& state, CAgentFaults& faults, peerkit::CEventLog& log,
               const HandshakeCheck& handshake, int stopFd);

// A line longer than this ends the connection.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} * 1024;
// A console that does not answer the challenge within this time is dropped.
inline constexpr int kHandshakeTimeoutMs = 10000;

} // namespace kez::qzagent
