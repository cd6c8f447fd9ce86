#pragma once

// The style the shell tests make main frames with, the notifications their sessions log in
// for, and the application's name as the console's texts carry it.

#include "gui/platform/ui/FrameDefs.h"

#include <cstdint>
#include <string>

namespace kez::test::shell {

inline constexpr DWORD kMainFrameStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
inline constexpr std::uint32_t kLoginMask = 0x43F;
inline const std::wstring kApp = L"Kez QZ Manager";

} // namespace kez::test::shell
