#pragma once

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/engineapi/SessionRecord.h"

#include <cstdint>
#include <string>

namespace kez::engine {

// What a session announces when it opens.
struct SessionOpenRequest
{
    std::string appName;
    DBVERSION appVersion;
    std::string extraInfo;
    std::uint32_t priority = 0;
    std::uint32_t access = 0;
    std::uint32_t notificationMask = 0;
    std::uint32_t state = 0;
    std::string address = "127.0.0.1";
    // An open session of the same caller whose connection the new one joins (a console's
    // sessions of one server: its main session and those it opens beside it); 0 for a
    // connection of its own. A disconnect of a connection's first session ends all of them.
    SessionId connectionOf = 0;
};

} // namespace kez::engine
