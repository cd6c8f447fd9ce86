#pragma once

#include <cstdint>

// A server's shutdown task as the shutdown task dialog edits it. Trigger modes and interval
// units are those of CDBTask (2 once, 3 recurring, 4 recurring forever; units 1 seconds to 11
// yearly, 0 none). Times are seconds since 1970-01-01 UTC; end equals start for "once" and
// is 0 for "recurring forever". Notification: 0 none, 1 five minutes before, 2 every 5 of the
// last 15 minutes, 3 every 10 of the last 30, 4 every 15 of the last 60 minutes.
struct SShutdownTaskSettings
{
    bool paused;
    std::uint32_t triggerMode, intervalUnit, intervalCount;
    std::int64_t start, end;
    std::uint32_t notificationMode;
};
