#pragma once

// The sockets of the peer programs.

#include <string>

namespace kez::peerkit {

// Sends all of bytes, without SIGPIPE; false when the peer is gone or the send fails.
bool SendAll(int fd, const std::string& bytes);

} // namespace kez::peerkit
