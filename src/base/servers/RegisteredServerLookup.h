#pragma once

// The server registry as a connection's callbacks see it: the registered login connection of
// a full name ("name@HOST"). The registry installs its implementation when it is created;
// without one no server counts as registered.

#include <string>

class CKezDbServer;

class IRegisteredServerLookup
{
public:
    virtual ~IRegisteredServerLookup() = default;

    // Read under the registry's lock; null for a name never registered or logged out. The
    // connection stays valid until its receivers are unregistered, which the main frame does
    // before it deletes a logged-out server.
    virtual CKezDbServer* GetRegisteredServerByName(const std::wstring& fullName) const = 0;
};

namespace KezServers {

// Not owned. Returns the one it replaces.
IRegisteredServerLookup* SetRegisteredServerLookup(IRegisteredServerLookup* lookup);
CKezDbServer* GetRegisteredServerByName(const std::wstring& fullName);

} // namespace KezServers
