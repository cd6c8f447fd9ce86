#pragma once

#include <cstdint>
#include <ctime>

namespace kez::qzagent {

// Seconds since the epoch, the time that task records and journal entries carry.
inline std::int64_t SecondsNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace kez::qzagent
