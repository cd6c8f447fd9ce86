#pragma once

// Loopback ports of a test's own for the peers it starts: each could be bound on 127.0.0.1 a
// moment ago. Ranges start at a point chosen from the process id, so parallel test programs
// rarely probe the same ports.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace kez::test {

inline bool CanBindLoopback(std::uint16_t port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return bound;
}

// A port the system chose as free.
inline std::uint16_t FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The first port the system hands out to outgoing connections (ip_local_port_range): any
// connection of another program may take one of those at any moment.
inline unsigned FirstEphemeralPort()
{
    unsigned low = 32768;
    if (std::FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        unsigned read = 0;
        if (std::fscanf(range, "%u", &read) == 1)
            low = read;
        std::fclose(range);
    }
    return low;
}

// The first port of `count` free ports in a row, below the ports of outgoing connections; 0
// when none were found. The well-known ports of the servers (1939x) lie below.
inline std::uint16_t FindFreePortRange(unsigned count)
{
    constexpr unsigned kFirst = 20000;
    // A system whose outgoing ports start lower leaves nothing below them: probing must do.
    const unsigned low = FirstEphemeralPort();
    const unsigned end = low > kFirst + 1000 + count ? low : kFirst + 30000;
    const unsigned span = end - kFirst;
    const unsigned start = kFirst + (static_cast<unsigned>(::getpid()) * 97u) % span;
    for (unsigned offset = 0; offset < span; offset += count) {
        const unsigned base = kFirst + (start - kFirst + offset) % (span - count);
        bool free = true;
        for (unsigned i = 0; i < count && free; ++i)
            free = CanBindLoopback(static_cast<std::uint16_t>(base + i));
        if (free)
            return static_cast<std::uint16_t>(base);
    }
    return 0;
}

} // namespace kez::test
