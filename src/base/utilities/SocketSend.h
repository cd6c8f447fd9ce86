#pragma once

#include <ace/SOCK_Stream.h>

#include <cstddef>

// WinTypes.h restores the wait limit that ACE defines as 0 on this platform.
#include "base/platform/win/WinTypes.h"

namespace kez::utils {

// Sends all bytes, looping over partial writes; with a time-out, the whole send must end
// within it (null waits without limit). Leaves the descriptor's blocking mode alone, since
// another thread may be receiving on it at the same time, and never raises SIGPIPE.
bool SendAllBytes(ACE_HANDLE handle, const char* data, std::size_t size, const DWORD* pdwTimeoutMs);

// Waits up to the time-out for bytes (or the end) to read: 1 ready, 0 timed out, -1 failed
// with errno set.
int WaitReadable(ACE_HANDLE handle, DWORD dwTimeoutMs);

} // namespace kez::utils
