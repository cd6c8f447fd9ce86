#pragma once

// The sockets of the peer programs.

#include <netinet/in.h>

#include <string>

namespace kez::peerkit {

// Sends all of bytes, without SIGPIPE; false when the peer is gone or the send fails.
bool SendAll(int fd, const std::string& bytes);

// A socket of type (SOCK_STREAM or SOCK_DGRAM) bound to address; a stream socket also listens
// with backlog. reuseAddress sets SO_REUSEADDR, broadcast SO_BROADCAST. -1 on failure, with
// errno set by the call that failed.
int BoundSocket(int type, const sockaddr_in& address, bool reuseAddress, bool broadcast, int backlog);

} // namespace kez::peerkit
