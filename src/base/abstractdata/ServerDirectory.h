#pragma once

// The connected servers as the data layer sees them: the display name of a server
// index ("name@host") and the index of a display name. The server-connections layer
// implements this and installs it at start-up; until then there are no servers: every
// display name is empty and every look-up gives 0.

#include <string>

namespace KezAD {

class IServerDirectory
{
public:
    virtual ~IServerDirectory() = default;

    // The display name of a connected server (1 to 254); empty when no server has the index.
    virtual std::wstring GetDisplayName(unsigned short serverIndex) const = 0;
    // The index of the connected server of that display name; 0 when there is none.
    virtual unsigned short GetServerIdByName(const std::wstring& displayName) const = 0;
};

// Installs the process-wide directory (null removes it); the caller keeps it alive
// until it is removed.
void SetServerDirectory(const IServerDirectory* directory);
const IServerDirectory* GetServerDirectory();

// Empty for index 0, for 255 and above, and without a directory.
std::wstring GetServerDisplayName(unsigned short serverIndex);
// 0 for an empty name, a name without host part ("name@host") and without a directory.
unsigned short GetServerIdByName(const std::wstring& displayName);

} // namespace KezAD
