#pragma once

#include <cstdint>
#include <string>

namespace kez::engine {

// A group of a server's directory; group 1 holds the administrators.
struct GroupRecord
{
    static constexpr unsigned kAdministrators = 1;
    // The write bits of the rights, as a user's (UserRecord::kWriteRights).
    static constexpr std::uint32_t kWriteRights = 0x222;

    unsigned id = 0;
    std::string name; // unique per server
    std::uint32_t rights = 0;
    bool active = true;

    bool operator==(const GroupRecord& other) const = default;
};

} // namespace kez::engine
