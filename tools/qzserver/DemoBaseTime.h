#pragma once

#include <cstdint>

namespace kez::qzserver {

// 2025-03-01 00:00:00 UTC: the demo's files are made after it and its add-on dates count from it.
inline constexpr std::int64_t kDemoBaseTime = 1740787200;

} // namespace kez::qzserver
