#pragma once

// Whether the TCP listener that a connection to 127.0.0.1:<port> reaches belongs to a given
// process (or a process it started): the inodes of the listening sockets in /proc/net/tcp and
// /proc/net/tcp6 against the sockets the processes hold (/proc/<pid>/fd).

#include <cstdint>
#include <set>
#include <string>

#include <sys/types.h>

namespace kez::import {

// The inodes of the sockets in LISTEN state that accept connections to 127.0.0.1:port (bound
// to it, to 0.0.0.0, to "::" or to the mapped 127.0.0.1), read from a /proc/net/tcp or
// /proc/net/tcp6 table's text.
std::set<std::uint64_t> ListenerInodesOf(const std::string& table, std::uint16_t port);

// True when there is such a listener and every one of them is held by the process or one of
// its descendants.
bool IsListenerOfProcess(std::uint16_t port, pid_t processId);

} // namespace kez::import
