#pragma once

#include "base/platform/dbcommon/DBVersion.h"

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
};

} // namespace kez::engine
