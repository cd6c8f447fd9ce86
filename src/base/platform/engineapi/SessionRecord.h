#pragma once

#include "base/platform/dbcommon/DBVersion.h"

#include <cstdint>
#include <string>

namespace kez::engine {

using SessionId = std::int32_t;

// An online session as every process sees it in the server's session table.
struct SessionRecord
{
    SessionId id = 0;
    int userId = 0; // 0 while the session is open but not logged in
    std::uint32_t openFiles = 0;
    std::uint32_t lockedFiles = 0;
    std::int64_t loginTime = 0;    // seconds since 1970, 0 before the login
    std::int64_t lastActivity = 0; // seconds since 1970
    std::string host;              // the machine of the session's process
    std::int64_t processId = 0;
    std::string address; // the client's IP address as text
    std::string appName;
    DBVERSION appVersion;
    std::string extraInfo;
    std::uint32_t priority = 0;
    std::uint32_t access = 0;
    std::uint32_t notificationMask = 0;
    std::uint32_t state = 0;
};

} // namespace kez::engine
