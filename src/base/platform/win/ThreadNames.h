#pragma once

#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kez::win {

// The system keeps 15 bytes of a thread's name; the full name stays in a process-wide
// registry, by thread id, for logs and crash reports. Full names are kept up to this many
// bytes; both cuts fall on a UTF-8 character boundary.
constexpr std::size_t kMaxThreadFullNameBytes = 255;
constexpr std::size_t kMaxSystemThreadNameBytes = 15;

// Names the calling thread; false when the system refused the name (the full name is
// kept all the same). The registry entry ends with the thread.
bool SetCurrentThreadName(std::string_view name);

// The full name of a live thread of this process: the registered name, else the name the
// system has for it, else empty.
std::string GetThreadFullName(DWORD threadId);

// For signal handlers (async-signal-safe, no allocation, no lock): copies the registered
// full name with a terminator into buffer, cut to fit; false when the thread registered
// none or its name was being changed at that moment.
bool CopyThreadFullName(DWORD threadId, char* buffer, std::size_t size);

} // namespace kez::win
