#pragma once

// The sessions of the connected servers as the data layer reaches them: the session of a
// server index and the server's text with the logged-in user. The server-connections
// layer implements this over its server list and installs it at start-up; until then no
// server is connected and every look-up gives null or an empty text.

#include <string>

class CKezDbI;

namespace KezAD {

class IServerConnections
{
public:
    virtual ~IServerConnections() = default;

    // The logged-in session of the connected server of that one-based index; null when no
    // server has the index. The session stays the server list's.
    virtual CKezDbI* GetServer(unsigned short serverIndex) const = 0;
    // The server's display text followed by the logged-in user's name in parentheses.
    virtual std::wstring GetNameAndUser(unsigned short serverIndex) const = 0;
};

// Installs the process-wide look-up (null removes it); the caller keeps it alive until it
// is removed.
void SetServerConnections(const IServerConnections* connections);
const IServerConnections* GetServerConnections();

// Null for index 0, for 255 and above, and without an installed look-up.
CKezDbI* GetConnectedServer(unsigned short serverIndex);
// Empty in the same cases.
std::wstring GetServerNameAndUser(unsigned short serverIndex);

} // namespace KezAD
