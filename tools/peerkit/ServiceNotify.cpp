/*
 * Sends one readiness datagram to the Unix socket named in the environment, or does nothing and
 * succeeds when no name is set. The name is checked and made into a socket address, then a socket
 * is opened for this one message and closed again.
 */
#include "peerkit/ServiceNotify.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kez::peerkit {

bool NotifyServiceReady(std::string* problem)
{
    const char* target = std::getenv("NOTIFY_SOCKET");
    if (target == nullptr || *target == 0)
        return true;
    const auto fail = [problem](const std::string& why) {
        if (problem != nullptr)
            *problem = "cannot tell the service manager it is ready: " + why;
        return false;
    };
    const std::string_view name(target);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The name must be shorter than sun_path, so at least one zero of the cleared address stays
    // behind it and ends a path.
    if ((name[0] != '/' && name[0] != '@') || name.size() >= sizeof address.sun_path)
        return fail("NOTIFY_SOCKET is neither an absolute path nor an abstract name");
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@')
        address.sun_path[0] = 0;
    // A path counts its ending zero, an abstract name does not, since there a further zero would
    // be part of the name: "/run/n" counts 7 bytes, "@n" counts 2, the first being the zero put in
    // place of '@'.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] == '/'));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(std::strerror(errno));
    static constexpr char kReady[] = "READY=1";
    const ssize_t sent =
        ::sendto(fd, kReady, sizeof kReady - 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (sent != static_cast<ssize_t>(sizeof kReady - 1))
        return fail(sent < 0 ? std::strerror(error) : "the datagram was cut short");
    return true;
}

} // namespace kez::peerkit
