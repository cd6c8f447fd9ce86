/*
 * Opens IPv4 sockets and writes whole strings to connected ones. ListenOnLoopback checks its
 * address, has BoundSocket make the listening socket and then asks the system which port it got.
 * Failures come back as -1 or false; a descriptor that is returned belongs to the caller, and one
 * opened on a failing path is closed first.
 */
#include "Sockets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kez::peerkit {

bool SendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes: if 3 of 10 went, the next turn starts at offset 3
        // with 7 left. An empty string succeeds without a call.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int BoundSocket(int type, const sockaddr_in& address, bool reuseAddress, bool broadcast, int backlog)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (reuseAddress)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (broadcast)
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // listen runs only for a stream socket, and only once bind has succeeded; backlog has no
    // effect for a datagram socket.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, backlog) != 0)) {
        // Callers read errno for the reason, so it is put back after close, which may change it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int ListenOnLoopback(const std::string& address, std::uint16_t port, int backlog, std::uint16_t& boundPort,
                     std::string& problem)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1 ||
        (ntohl(socketAddress.sin_addr.s_addr) >> 24) != 127) {
        problem = "not a loopback address: " + address;
        return -1;
    }
    const int listening = BoundSocket(SOCK_STREAM, socketAddress, true, false, backlog);
    socklen_t size = sizeof socketAddress;
    // getsockname overwrites socketAddress with the address really bound, so a request for port 0
    // yields the port the system chose. The problem text still names the port asked for.
    if (listening < 0 || ::getsockname(listening, reinterpret_cast<sockaddr*>(&socketAddress), &size) != 0) {
        problem = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (listening >= 0)
            ::close(listening);
        return -1;
    }
    boundPort = ntohs(socketAddress.sin_port);
    return listening;
}

} // namespace kez::peerkit
