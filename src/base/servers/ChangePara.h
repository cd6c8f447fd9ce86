#pragma once

#include <cstdint>

// A user, group, keyword or object type that changed on the server.
struct SChangePara
{
    enum EAction : std::uint32_t
    {
        eAdded = 0,
        eModified = 1,
        eDeleted = 2,
        // Users only.
        eLoggedIn = 3,
        eLoggedOut = 4,
    };

    std::uint32_t action = eAdded;
    // The library's id of the user, group, keyword or type.
    std::int16_t id = 0;
};
