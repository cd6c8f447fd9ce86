/*
 * Sends and waits on a raw socket handle with poll, so time limits work without switching the
 * descriptor to non-blocking mode.
 */
#include "base/utilities/SocketSend.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace kez::utils {

bool SendAllBytes(ACE_HANDLE handle, const char* data, std::size_t size, const DWORD* pdwTimeoutMs)
{
    if (handle == ACE_INVALID_HANDLE)
        return false;
    using Clock = std::chrono::steady_clock;
    // One fixed deadline on a steady clock; each round waits only for what is left, so partial
    // writes cannot stretch the limit.
    const auto deadline = pdwTimeoutMs ? Clock::now() + std::chrono::milliseconds(*pdwTimeoutMs) : Clock::time_point{};
    std::size_t sent = 0;
    while (sent < size) {
        int waitMs = -1;
        if (pdwTimeoutMs != nullptr) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd entry{handle, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // MSG_DONTWAIT keeps a full send buffer from blocking past the deadline; EAGAIN then leads
        // back to poll.
        const ssize_t written = ::send(handle, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

int WaitReadable(ACE_HANDLE handle, DWORD dwTimeoutMs)
{
    pollfd entry{handle, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(dwTimeoutMs));
    if (ready > 0)
        return 1;
    // An interrupted wait is reported as 0, like a time-out, so callers may see 0 early.
    return ready == 0 || errno == EINTR ? 0 : -1;
}

} // namespace kez::utils
