#pragma once

// Tells the service manager that started the program that it is ready: the datagram "READY=1"
// to the socket that $NOTIFY_SOCKET names (a path, or '@' and an abstract name). Without the
// variable nothing is sent.

#include <string>

namespace kez::peerkit {

// False with the reason in problem when the variable is set and the datagram cannot be sent.
bool NotifyServiceReady(std::string* problem = nullptr);

} // namespace kez::peerkit
