#pragma once

#include <cstdint>
#include <string>

namespace kez::engine {

// A user of a server's directory. Ids are 16-bit; 1 is the Administrator.
struct UserRecord
{
    static constexpr int kAdministrator = 1;
    // The write bits of the rights: user 0x002, group 0x020, world 0x200.
    static constexpr std::uint32_t kWriteRights = 0x222;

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
