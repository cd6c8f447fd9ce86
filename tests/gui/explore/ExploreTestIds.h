#pragma once

// The object types and the log-in rights of the explorer tests' objects and sessions.

#include <cstdint>

namespace kez::test::explore {

inline constexpr std::uint16_t kTypeScene = 48;
inline constexpr std::uint16_t kTypeImage = 49;
inline constexpr std::uint32_t kLoginMask = 0x43F;

} // namespace kez::test::explore
