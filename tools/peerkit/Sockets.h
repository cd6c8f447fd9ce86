#pragma once

// The sockets of the peer programs.

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace kez::peerkit {

// Sends all of bytes, without SIGPIPE; false when the peer is gone or the send fails.
bool SendAll(int fd, const std::string& bytes);

// A socket of type (SOCK_STREAM or SOCK_DGRAM) bound to address; a stream socket also listens
// with backlog. reuseAddress sets SO_REUSEADDR, broadcast SO_BROADCAST. -1 on failure, with
// errno set by the call that failed.
int BoundSocket(int type, const sockaddr_in& address, bool reuseAddress, bool broadcast, int backlog);

// A stream socket listening on a loopback address (127.x.x.x) and port (0: any) with backlog;
// the port it got in boundPort. -1 with the reason in problem.
int ListenOnLoopback(const std::string& address, std::uint16_t port, int backlog, std::uint16_t& boundPort,
                     std::string& problem);

} // namespace kez::peerkit
