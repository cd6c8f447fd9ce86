#pragma once

#include <cstdint>
#include <string>

namespace kez::engine {

// A user of a server's directory. Ids are 16-bit; 1 is the Administrator.
struct UserRecord
{
    int id = 0;
    std::string name; // the login name, unique per server
    std::string fullName;
    std::uint32_t rights = 0;
    int groupId = 0;
    std::string groupName; // read with the user, ignored on writes
    bool active = true;

    bool operator==(const UserRecord& other) const = default;
};

} // namespace kez::engine
