#pragma once

// The agent's sessions on the servers it serves and on the targets of its tasks: opened through
// the client library and logged in with the credentials file's entry for that server. The
// local computer's names and "127.0.0.1" are the naming service "LOCALHOST".

#include "Credentials.h"

#include <cstdint>
#include <memory>
#include <string>

class CKezDbI;

namespace kez::qzagent {

// The naming service's key for comparisons and look-ups: upper case, the local names
// "LOCALHOST".
std::string NamingServiceOf(const std::wstring& namingService);
bool SameNamingService(const std::wstring& a, const std::wstring& b);

// A logged-in session; null with the reason (which names no password) when the credentials
// file has no entry for the server or the server refuses. Port 0 is the naming service's
// default port.
std::unique_ptr<CKezDbI> OpenAgentSession(const CCredentials& credentials, const std::wstring& server,
                                          const std::wstring& namingService, std::uint32_t port, std::string& problem);

// The servers of naming services on the network are trusted as the credentials file says.
void InstallAgentTrust(const CCredentials& credentials);

} // namespace kez::qzagent
